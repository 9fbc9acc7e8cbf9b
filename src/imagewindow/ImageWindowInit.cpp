/*
 * Starts the image-window modules and connects them to the rest of the program through function
 * hooks, then undoes both at the end. ImageWindowDone must run while the modules still exist,
 * since it calls into each of them.
 */
#include "imagewindow/ImageWindowInit.h"

#include "imagewindow/BrightnessAndContrast_U.h"
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/ImgWndSwitches_U.h"
#include "imagewindow/ImgWnd_F_ToolSelect.h"
#include "imagewindow/ImgWnd_U.h"
#include "imagewindow/LUTSelect_U.h"
#include "imagewindow/PaletteEdit_U.h"
#include "imagewindow/PolygnGroup_U.h"

void ImageWindowInit()
{
    LutRegisterCreator();
    BCRegisterCreator();
    PolygnGroupInit();
    ImgWndRegisterClients();
    ImgBCFormShowingHook = BCFormIsShowing;
    // Open windows follow the Settings dialog's switches.
    ImgWndSyncToolButtonsHook = ImgWndSyncToolButtons;
    ImgBuffApplyPanelsHook = ImgBuffApplyPanels;
    ImgWndToolPopupHook = ImgWndResPopupToolMenu;
}

void ImageWindowDone()
{
    ImgWndDone();
    // Cleared before the forms behind them are freed, so code that tests a hook finds nothing to
    // call during the teardown.
    ImgBCFormShowingHook = nullptr;
    ImgWndSyncToolButtonsHook = nullptr;
    ImgBuffApplyPanelsHook = nullptr;
    ImgWndToolPopupHook = nullptr;
    ImgWndResFormDone();
    ImgWndToolSelectFree();
    PolygnGroupDone();
    BCDone();
    PalEdDone();
    LutDone();
}
