#include "imagewindow/ImageWindowInit.h"

#include "imagewindow/DrawImg_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "imagewindow/LUTSelect_U.h"
#include "imagewindow/Palette_L.h"
#include "imagewindow/PaletteEdit_U.h"

void ImageWindowInit()
{
    DrawImgInit();
    LutRegisterCreator();
}

void ImageWindowDone()
{
    ImgWndDone();
    PalEdDone();
    LutDone();
    PalListDone();
    DrawImgDone();
}
