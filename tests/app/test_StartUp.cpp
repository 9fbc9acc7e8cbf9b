#include "services/ChmHelp_L.h"
#include "services/EventProc_L.h"
#include "services/ServicesInit.h"

#include <gtest/gtest.h>

// The program's service start-up runs and ends cleanly, twice in a row (tests
// and a restart reuse one process). A missing help engine is only recorded.
TEST(StartUp, ServicesStartAndEndTwice)
{
    const THelpWarning SavedWarning = HelpWarningHook;
    int warnings = 0;
    HelpWarningHook = [&](const QString &, const QString &) { ++warnings; };
    for (int run = 0; run < 2; ++run) {
        ServicesInit();
        EXPECT_TRUE(EvtIsPostingEnabled());
        ServicesDone();
    }
    EXPECT_LE(warnings, 2);
    HelpWarningHook = SavedWarning;
    ServicesInit(); // the tests after this one find the services running
}
