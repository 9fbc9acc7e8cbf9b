#pragma once
// A plain sleep and a wait that can keep the user interface alive through an
// idle hook.
#include <cstdint>
#include <functional>

// Set by the program's start-up to its message processing; empty until then.
// Waits here, the event channels and long operations (SvcProcessMessages)
// call it to keep the windows alive.
using TTimerIdleHook = std::function<void()>;
extern TTimerIdleHook TimerIdleHook;

// Milliseconds of a monotonic clock (never wraps in practice).
uint64_t TimerTickCount64();
// Raises ERangeError for a negative Ms.
void TimerSleep(int32_t Ms);
// Waits Ms milliseconds; with ProcessMessages the idle hook runs between
// short sleeps. Nothing happens for Ms <= 0.
void TimerDelay(int32_t Ms, bool ProcessMessages);
