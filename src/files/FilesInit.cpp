#include "files/FilesInit.h"

#include "files/Extension_L.h"
#include "files/ImgLibGfl_L.h"
#include "files/ImgTiff_L.h"
#include "files/Metric_H.h"
#include "files/ProtectData_L.h"

void FilesInit()
{
    MetricInit();
    ProtectInit();
    ExtensionInit();
    ImgTiffInitialize();
    GflLoadLibrary();
}

void FilesDone()
{
    GflFreeLibrary();
    ImgTiffFinalize();
    ExtensionDone();
    MetricDone();
}
