/*
 * Provides a millisecond clock, a plain sleep and a wait that can call the idle hook between short
 * sleeps. Clock and wait use the steady clock, so changing the system time does not shift them.
 */
#include "core/Timer_L.h"

#include "core/Errors_L.h"

#include <algorithm>
#include <chrono>
#include <thread>

TTimerIdleHook TimerIdleHook;

uint64_t TimerTickCount64()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TimerSleep(int32_t Ms)
{
    if (Ms < 0)
        throw ERangeError();
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

void TimerDelay(int32_t Ms, bool ProcessMessages)
{
    if (Ms <= 0)
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point End = Clock::now() + std::chrono::milliseconds(Ms);
    // Short sleeps keep the hook responsive without burning a core.
    constexpr auto Slice = std::chrono::milliseconds(1);
    for (;;) {
        const bool Idle = ProcessMessages && TimerIdleHook;
        if (Idle)
            TimerIdleHook();
        // Read after the hook, so the hook's own run time counts towards the wait; a slow hook can
        // still make it end late.
        const Clock::time_point Now = Clock::now();
        if (Now >= End)
            break;
        if (Idle)
            std::this_thread::sleep_for(std::min<Clock::duration>(End - Now, Slice));
        else
            std::this_thread::sleep_until(End);
    }
}
