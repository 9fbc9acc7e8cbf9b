#include "imagewindow/ImageWindowInit.h"

#include "imagewindow/BrightnessAndContrast_U.h"
#include "imagewindow/ImgWnd_U.h"
#include "imagewindow/LUTSelect_U.h"
#include "imagewindow/PaletteEdit_U.h"

void ImageWindowInit()
{
    LutRegisterCreator();
    ImgBCFormShowingHook = BCFormIsShowing;
}

void ImageWindowDone()
{
    ImgWndDone();
    ImgBCFormShowingHook = nullptr;
    BCDone();
    PalEdDone();
    LutDone();
}
