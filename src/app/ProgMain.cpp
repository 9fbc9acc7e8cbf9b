#include "app/ProgMain.h"

#include "app/Config_U.h"
#include "app/Main_U.h"
#include "app/Settings_U.h"
#include "core/CoreInit.h"
#include "core/Timer_L.h"
#include "files/FilesInit.h"
#include "gallery/ImgBuffWnd_L.h"
#include "graphs/GraphsInit.h"
#include "imagebuffer/BmpReplace_L.h"
#include "imagebuffer/ImageBufferInit.h"
#include "imagebuffer/ImgSample_L.h"
#include "imagewindow/ImageWindowInit.h"
#include "imagewindow/ImgWnd_U.h"
#include "measure/MeasureParams_L.h"
#include "print/PrintInit.h"
#include "print/PrintSettings_L.h"
#include "services/Resource_F.h"
#include "services/Service_L_Ctrl.h"
#include "services/ServicesInit.h"
#include "tools/ToolsInit.h"

#include <QtCore/QCoreApplication>

bool ProgIsStarting = false;

void ProgProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ProgInstallHooks()
{
    // core: waits, the event channels and long operations keep windows alive
    TimerIdleHook = ProgProcessMessages;
    // services: glyph recolouring is done by the bitmap code of the image buffers
    SvcReplaceColorHook = BmpReplaceColor;
    // image buffers: the sampling step of statistics follows the window's reduction
    ImgSampleStepHook = ImgWndRenderDivisor;
    // the settings file keeps the user's configuration icons of the shared resources
    SettingsUserIconsHook = [] { return CfgUserGlyphs; };
}

void ProgRemoveHooks()
{
    SettingsUserIconsHook = nullptr;
    ImgSampleStepHook = nullptr;
    SvcReplaceColorHook = nullptr;
    TimerIdleHook = nullptr;
}

void ProgInitFolders()
{
    MainUInit(); // the program-wide settings the other folders read
    ImageBufferInit();
    ImageWindowInit();
    ToolsInit();
    FilesInit();
    GraphsInit();
    PrintInit();
    PrintSettingsInit();
    MeasureParamsInit();
    ImgBuffWndInit();
    ConfigUInit();
    SettingsUInit();
}

void ProgDoneFolders()
{
    SettingsUDone();
    ConfigUDone();
    ImgBuffWndDone();
    MeasureParamsDone();
    PrintSettingsDone();
    PrintDone();
    GraphsDone();
    FilesDone();
    ToolsDone();
    ImageWindowDone();
    ImageBufferDone();
    MainUDone();
}

void ProgInit()
{
    CoreInit();
    ProgInstallHooks();
    ServicesInit();
    ProgInitFolders();
}

void ProgDone()
{
    ProgDoneFolders();
    ServicesDone();
    ProgRemoveHooks();
    CoreDone();
}
