#include "app/ProgMain.h"

#include "app/Config_U.h"
#include "app/Main_F.h"
#include "app/Main_U.h"
#include "app/Settings_F.h"
#include "app/Settings_U.h"
#include "core/Config_H.h"
#include "core/CoreInit.h"
#include "core/Events_H.h"
#include "core/Service_L.h"
#include "core/Timer_L.h"
#include "database/DBSettings_L.h"
#include "files/FilesInit.h"
#include "gallery/ImgBuffWnd_L.h"
#include "graphs/GraphsInit.h"
#include "imagebuffer/BmpReplace_L.h"
#include "imagebuffer/ImageBufferInit.h"
#include "imagebuffer/ImgSample_L.h"
#include "imagewindow/ImageWindowInit.h"
#include "imagewindow/ImgWnd_U.h"
#include "measure/MeasureParams_L.h"
#include "panorama/Panorm2_H.h"
#include "print/PrintInit.h"
#include "print/PrintSettings_L.h"
#include "services/About_F.h"
#include "services/Except_L.h"
#include "services/Resource_F.h"
#include "services/Service_L_Ctrl.h"
#include "services/ServicesInit.h"
#include "tools/ToolsInit.h"

#include "platform/Messages.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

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
    // services: the splash cannot be clicked away while the program starts
    AboutIsStartingHook = [] { return ProgIsStarting; };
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
    AboutIsStartingHook = nullptr;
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
    Panorm2Init();
    DBSettingsInit();
    ConfigUInit();
    SettingsUInit();
    SettingsFormInit();
}

void ProgDoneFolders()
{
    SettingsFormDone();
    SettingsUDone();
    ConfigUDone();
    Panorm2Done();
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

int32_t ProgExitSteps(int32_t LoopCode)
{
    try {
        SettingsSaveImgBuffDefaults();
        SettingsSaveToolProps();
        SettingsSaveFileDlg(ProgSettingsFolder);
    } catch (...) {
        ExceptShowStandardMessage(std::current_exception());
    }
    // Only a run that ended normally counts.
    if (LoopCode == 0)
        SvcWriteLastVersionRun(ProgRegKey, ProgVersionNum);
    return LoopCode;
}

int32_t ProgRunLoop()
{
    auto *Form = new TMainForm();
    SvcInstanceWindow = Form;
    Form->show();
    PlatPostMessage(Form, MainMsgDeferredStartUp);
    const int32_t Code = QApplication::exec();
    delete Form;
    return ProgExitSteps(Code);
}

int ProgMain(const QStringList &Args)
{
    const QString Title = QStringLiteral("Pictora Viewer");
    QCoreApplication::setApplicationName(Title);
    if (SvcActivateInstance(Title))
        return 10; // the first instance is brought forward; nothing was made
    ProgInit();
    ProgErrorBoxHook = [](const QString &Text) {
        QMessageBox::critical(nullptr, QStringLiteral("Error"), Text);
    };
    // A listen refused because another instance answers is a second start too.
    int32_t Code = 10;
    if (SvcInstanceListen(Title))
        Code = ProgStartSteps(Args, int32_t(QGuiApplication::screens().size()),
                              {SvcGetCommonAppDataFolder(), SvcGetDocumentsFolder(),
                               QCoreApplication::applicationFilePath()});
    if (Code == 0)
        Code = ProgRunLoop();
    ProgErrorBoxHook = nullptr;
    ExceptRemoveHandlers();
    ProgDone();
    return Code;
}
