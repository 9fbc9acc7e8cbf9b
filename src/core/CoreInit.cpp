#include "core/CoreInit.h"

#include "core/Array_L.h"
#include "core/CopyVar_L.h"
#include "core/CritSect_L.h"
#include "core/ItemRW_L.h"
#include "core/MatFun_L.h"
#include "core/Memory_L.h"
#include "core/Service_L.h"
#include "core/Type_H.h"
#include "platform/FormatSettings.h"

void CoreInit()
{
    PlatFormatSettingsReset();
    TypeInit();
    CopyVarInit();
    ItemRWInit();
    MemInit();
    CritSectInit();
    ServiceInit();
    ArrInit();
}

void CoreDone()
{
    ArrDone();
    ServiceDone();
    MatFunDone();
    CopyVarDone();
    TypeDone();
    CritSectDone();
    MemDone();
}
