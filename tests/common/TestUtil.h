#pragma once
// Small helpers shared by the tests.
#include "platform/FormatSettings.h"

#include <QtCore/QString>

#include <functional>
#include <type_traits>
#include <utility>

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
// Moves the root (PICTORA_ROOT, HOME, TMPDIR, XDG_RUNTIME_DIR) to Path;
// empty goes back to the run's own.
void SetRootFolder(const QString &Path);
// The temporary folder the test program was started with, outside the root.
QString OuterTempFolder();

// Runs Body where file rights bind: as the test's own user when that is not
// the superuser, otherwise in a forked child that has dropped to the user
// "nobody" and works below a fresh root folder it owns (RootFolder,
// MakeTempFolder and PICTORA_ROOT point there). The child's failed
// expectations are reported in the calling test; the child's memory, the
// folders it made and anything else it changed go with it.
void RunUnprivileged(const std::function<void()> &Body);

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

// Keeps a global's value for one scope and puts it back at the scope's end,
// also when the test fails on the way; the two-argument form sets it meanwhile.
template <class T>
class TKeep {
public:
    explicit TKeep(T &Var) : FVar(Var), FSaved(Var) {}
    TKeep(T &Var, std::type_identity_t<T> Value) : FVar(Var), FSaved(std::move(Var)) { FVar = std::move(Value); }
    ~TKeep() { FVar = std::move(FSaved); }
    TKeep(const TKeep &) = delete;
    TKeep &operator=(const TKeep &) = delete;
    const T &Saved() const { return FSaved; }

private:
    T &FVar;
    T FSaved;
};
} // namespace testutil
