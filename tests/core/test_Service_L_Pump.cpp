// The message pump of long operations: nothing before start-up sets it.
#include "core/Service_L.h"
#include "core/Timer_L.h"

#include <gtest/gtest.h>

TEST(SvcMessagePump, CallsHookOnlyOnceSet)
{
    const TTimerIdleHook Saved = TimerIdleHook;
    TimerIdleHook = nullptr;
    SvcProcessMessages();
    int Calls = 0;
    TimerIdleHook = [&] { ++Calls; };
    SvcProcessMessages();
    SvcProcessMessages();
    EXPECT_EQ(Calls, 2);
    TimerIdleHook = Saved;
}
