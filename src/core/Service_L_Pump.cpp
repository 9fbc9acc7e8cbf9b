/*
 * Calls the idle hook of Timer_L once, if one is set.
 */
#include "core/Service_L.h"

#include "core/Timer_L.h"

void SvcProcessMessages()
{
    if (TimerIdleHook)
        TimerIdleHook();
}
