#pragma once
// Small helpers shared by the tests.
#include "platform/FormatSettings.h"

#include <QtCore/QString>

namespace testutil {
// The start-up and end that the test main runs around all tests: the core
// modules, or the whole program's sequence where the test program links it.
struct TStartUp {
    void (*Init)();
    void (*Done)();
};
extern TStartUp StartUp;

// The temporary folder that this test run uses as PICTORA_ROOT.
QString RootFolder();
// A fresh empty folder below the root, unique per call.
QString MakeTempFolder(const QString &hint);

// Sets the program's decimal separator for one test and restores it.
class UseDecimalSeparator {
public:
    explicit UseDecimalSeparator(QChar Sep) : FSaved(FormatSettings.DecimalSeparator)
    {
        FormatSettings.DecimalSeparator = Sep;
    }
    ~UseDecimalSeparator() { FormatSettings.DecimalSeparator = FSaved; }
    UseDecimalSeparator(const UseDecimalSeparator &) = delete;
    UseDecimalSeparator &operator=(const UseDecimalSeparator &) = delete;
    void Set(QChar Sep) { FormatSettings.DecimalSeparator = Sep; }

private:
    QChar FSaved;
};
} // namespace testutil
