#pragma once
// A row holding a 32-bit signed integer. Editing is left to its descendants:
// the editor operations stay those of the base and raise EAbstractError.
#include "services/VariableImpl.h"

class TVarInteger : public TVariable {
public:
    TVarInteger(const QString &varName, const QString &varIdent);

    int32_t GetVariableVal() const { return FVal; }
    // Nothing when val is the value held; otherwise BeforeValueChange, store,
    // AfterValueChange.
    void SetVariableVal(int32_t val);

    QString ToString() override;
    QString ToDisplayStr() override;

protected:
    int32_t FVal = 0;
};
