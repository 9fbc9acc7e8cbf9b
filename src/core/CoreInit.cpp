#include "core/CoreInit.h"

#include "core/Type_H.h"
#include "platform/FormatSettings.h"

void CoreInit()
{
    PlatFormatSettingsReset();
    TypeInit();
}

void CoreDone()
{
    TypeDone();
}
