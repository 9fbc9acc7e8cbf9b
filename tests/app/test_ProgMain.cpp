#include "app/ProgMain.h"
#include "core/Timer_L.h"
#include "services/About_F.h"

#include <QtCore/QTimer>
#include <gtest/gtest.h>

// A long wait on the main thread must still deliver the application's events.
TEST(ProgMain, TimerDelayKeepsEventsFlowing)
{
    ProgInstallHooks();
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    TimerDelay(200, true);
    EXPECT_TRUE(fired);

    fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    TimerDelay(100, false); // no message processing asked for
    EXPECT_FALSE(fired);
    // The waiting timer must not outlive the flag it writes.
    TimerDelay(50, true);
    EXPECT_TRUE(fired);
    TimerIdleHook = nullptr;
}

// The splash asks the program block whether it is still starting.
TEST(ProgMain, AboutAsksProgIsStarting)
{
    const bool Starting = ProgIsStarting;
    ProgInstallHooks();
    for (const bool B : {true, false}) {
        ProgIsStarting = B;
        ASSERT_TRUE(AboutIsStartingHook);
        EXPECT_EQ(AboutIsStartingHook(), B);
    }
    ProgIsStarting = Starting;
}
