/*
 * Brings up protection, TIFF and GFL in that order; shutdown releases GFL before TIFF.
 */
#include "files/FilesInit.h"

#include "files/ImgLibGfl_L.h"
#include "files/ImgTiff_L.h"
#include "files/ProtectData_L.h"

void FilesInit()
{
    ProtectInit();
    ImgTiffInitialize();
    TiffInstallMessageHandlers();
    GflLoadLibrary();
}

void FilesDone()
{
    GflFreeLibrary();
    ImgTiffFinalize();
}
