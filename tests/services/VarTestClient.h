#pragma once
// A property-grid client that records the value changes it is told of.
#include "services/VarInteger.h"

#include <QtCore/QString>
#include <vector>

class TRecordingClient : public IOnValueChange {
public:
    struct TCall {
        QString What;   // "Before" or "After"
        IVariable *Row; // the row handed over
        int32_t Value;  // the row's value at the call
    };

    void BeforeValueChange(const PVariable &pVar) override { Record("Before", pVar); }
    void AfterValueChange(const PVariable &pVar) override { Record("After", pVar); }

    std::vector<TCall> Calls;

private:
    void Record(const char *What, const PVariable &pVar)
    {
        const auto *Int = dynamic_cast<const TVarInteger *>(pVar.get());
        Calls.push_back({QString::fromLatin1(What), pVar.get(), Int ? Int->GetVariableVal() : 0});
    }
};
