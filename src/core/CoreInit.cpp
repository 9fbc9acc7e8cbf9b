/*
 * Runs the start-up calls of the core modules in a fixed sequence, and their ends in roughly the
 * opposite one. Nothing is caught here, so a step that throws skips the rest and leaves the
 * earlier modules started.
 */
#include "core/CoreInit.h"

#include "core/Array_L.h"
#include "core/Config_H.h"
#include "core/CopyVar_L.h"
#include "core/CritSect_L.h"
#include "core/Extension_L.h"
#include "core/ImgToolMode_H.h"
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "core/ItemRW_L.h"
#include "core/MatFun_L.h"
#include "core/Memory_L.h"
#include "core/Metric_H.h"
#include "core/Rs232_L.h"
#include "core/Scan_H.h"
#include "core/Sensor_H.h"
#include "core/Service_L.h"
#include "core/Type_H.h"
#include "platform/FormatSettings.h"
#include "platform/Registry.h"

void CoreInit()
{
    PlatFormatSettingsReset();
    PlatSettingsPlaceInit();
    TypeInit();
    CopyVarInit();
    ItemRWInit();
    MemInit();
    CritSectInit();
    ServiceInit();
    SvcMailInit();
    ArrInit();
    ImgInit();
    ImgToolInit();
    ImgToolModeInit();
    SensorInit();
    ScanInit();
    Rs232Init();
    ConfigInit();
    MetricInit();
    ExtensionInit();
}

void CoreDone()
{
    ExtensionDone();
    MetricDone();
    ConfigDone();
    Rs232Done();
    ScanDone();
    SensorDone();
    ImgToolModeDone();
    ImgToolDone();
    ImgDone();
    ArrDone();
    SvcMailDone();
    ServiceDone();
    MatFunDone();
    CopyVarDone();
    TypeDone();
    // Deletes the pool, after which CritSectEnter throws ERangeError; ends of modules that still
    // enter critical sections therefore belong above this call.
    CritSectDone();
    MemDone();
}
