#include "core/Service_L.h"

std::function<void()> SvcMessagePumpHook;

void SvcProcessMessages()
{
    if (SvcMessagePumpHook)
        SvcMessagePumpHook();
}
