/*
 * Stores a row's integer through StoreValue and gives the same plain decimal text for both text
 * forms.
 */
#include "services/VarInteger.h"

TVarInteger::TVarInteger(const QString &varName, const QString &varIdent) : TVariable(varName, varIdent) {}

void TVarInteger::SetVariableVal(int32_t val)
{
    StoreValue(FVal, val);
}

QString TVarInteger::ToString()
{
    return QString::number(FVal);
}

QString TVarInteger::ToDisplayStr()
{
    return ToString();
}
