#include "core/CoreInit.h"

#include "platform/FormatSettings.h"

void CoreInit()
{
    PlatFormatSettingsReset();
}

void CoreDone()
{
}
