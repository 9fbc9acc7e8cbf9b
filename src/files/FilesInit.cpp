#include "files/FilesInit.h"

#include "files/Extension_L.h"
#include "files/Metric_H.h"
#include "files/ProtectData_L.h"

void FilesInit()
{
    MetricInit();
    ProtectInit();
    ExtensionInit();
}

void FilesDone()
{
    ExtensionDone();
    MetricDone();
}
