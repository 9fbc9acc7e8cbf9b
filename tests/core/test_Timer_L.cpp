#include "core/Errors_L.h"
#include "core/Timer_L.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double ElapsedMs(Clock::time_point Start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
}

double ThreadCpuMs()
{
    timespec Ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Ts);
    return double(Ts.tv_sec) * 1e3 + double(Ts.tv_nsec) / 1e6;
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { FSaved = TimerIdleHook; }
    void TearDown() override { TimerIdleHook = FSaved; }
    TTimerIdleHook FSaved;
};

TEST_F(TimerTest, DelayOfZeroOrLessReturnsAtOnce)
{
    int Calls = 0;
    TimerIdleHook = [&] { ++Calls; };
    for (int Ms : {0, -5}) {
        const Clock::time_point Start = Clock::now();
        TimerDelay(Ms, true);
        EXPECT_LT(ElapsedMs(Start), 50.0); // no wait at all; loose for busy machines
    }
    EXPECT_EQ(Calls, 0);
}

// The wait keeps the hook running but sleeps between calls instead of
// spinning a core for the whole time. A loaded machine only ever adds time
// and hook-free pauses, so the timing bounds must hold in one of a few
// tries; a spinning wait fails every one of them.
TEST_F(TimerTest, DelayWaitsSleepingAndCallsTheHook)
{
    struct TTry {
        int Calls = 0;
        double Wall = 0, Cpu = 0;
        bool Fits() const { return Wall < 1000.0 && Calls >= 2 && Calls <= 150 && Cpu < 40.0; }
    };
    std::vector<TTry> Tries;
    while (Tries.size() < 5 && (Tries.empty() || !Tries.back().Fits())) {
        TTry T;
        TimerIdleHook = [&] { ++T.Calls; };
        const double Cpu0 = ThreadCpuMs();
        const Clock::time_point Start = Clock::now();
        TimerDelay(100, true);
        T.Wall = ElapsedMs(Start);
        T.Cpu = ThreadCpuMs() - Cpu0;
        // Never shorter than asked, however busy the machine.
        EXPECT_GE(T.Wall, 100.0);
        EXPECT_GE(T.Calls, 1);
        Tries.push_back(T);
    }
    const TTry &Last = Tries.back();
    EXPECT_TRUE(Last.Fits()) << "last of " << Tries.size() << " tries: " << Last.Calls << " calls, " << Last.Wall
                             << " ms wall, " << Last.Cpu << " ms CPU";
}

TEST_F(TimerTest, DelayWithoutMessagesSkipsTheHook)
{
    int Calls = 0;
    TimerIdleHook = [&] { ++Calls; };
    const Clock::time_point Start = Clock::now();
    TimerDelay(30, false);
    EXPECT_GE(ElapsedMs(Start), 30.0);
    EXPECT_EQ(Calls, 0);

    TimerIdleHook = nullptr; // an empty hook is not called
    TimerDelay(5, true);
}

TEST_F(TimerTest, SleepAndTicks)
{
    EXPECT_THROW(TimerSleep(-1), ERangeError);
    const uint64_t T0 = TimerTickCount64();
    const Clock::time_point Start = Clock::now();
    TimerSleep(20);
    EXPECT_GE(ElapsedMs(Start), 20.0);
    EXPECT_GE(TimerTickCount64() - T0, 19u);
    TimerSleep(0);
}
} // namespace
