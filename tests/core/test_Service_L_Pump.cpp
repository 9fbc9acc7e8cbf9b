// The message pump of long operations: nothing before start-up sets it.
#include "core/Service_L.h"

#include <gtest/gtest.h>

TEST(SvcMessagePump, CallsHookOnlyOnceSet)
{
    SvcMessagePumpHook = nullptr;
    SvcProcessMessages();
    int Calls = 0;
    SvcMessagePumpHook = [&] { ++Calls; };
    SvcProcessMessages();
    SvcProcessMessages();
    EXPECT_EQ(Calls, 2);
    SvcMessagePumpHook = nullptr;
}
