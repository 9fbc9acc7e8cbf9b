// Linked into the test programs of subsystems 3 and up: they start and end
// the whole program's sequence (core, services, every folder, the hooks).
#include "TestUtil.h"
#include "app/ProgMain.h"
#include "services/ChmHelp_L.h"

#include <QtCore/QtDebug>

namespace {
void TestProgInit()
{
    // A missing help viewer would stop the run on a warning box.
    HelpWarningHook = [](const QString &Text, const QString &) { qWarning() << Text; };
    ProgInit();
}

const bool g_startUp = [] {
    testutil::StartUp = {TestProgInit, ProgDone};
    return true;
}();
} // namespace
