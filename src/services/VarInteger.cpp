#include "services/VarInteger.h"

TVarInteger::TVarInteger(const QString &varName, const QString &varIdent) : TVariable(varName, varIdent) {}

void TVarInteger::SetVariableVal(int32_t val)
{
    if (val == FVal)
        return;
    // A client may let go of the row while it is told; the row stays until
    // the change is complete.
    const std::shared_ptr<TVariable> Keep = weak_from_this().lock();
    BeforeValueChange();
    FVal = val;
    AfterValueChange();
}

QString TVarInteger::ToString()
{
    return QString::number(FVal);
}

QString TVarInteger::ToDisplayStr()
{
    return ToString();
}
