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
#include "database/DBConfig_L.h"
#include "database/DataBaseCfg_L.h"
#include "database/DataBase_F.h"
#include "database/DBSettings_L.h"
#include "files/FilesInit.h"
#include "files/ImgFile_L.h"
#include "core/Format_L.h"
#include "gallery/FileFinder_U.h"
#include "gallery/ImgInfo_U.h"
#include "gallery/ImgBuffWnd_L.h"
#include "gallery/ImgBuff_F.h"
#include "gallery/ImgBuff_U.h"
#include "gallery/ImgTreeGallery_U.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/GraphViewer_L.h"
#include "graphs/GraphsInit.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "imagebuffer/BmpReplace_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImageBufferInit.h"
#include "imagebuffer/ImgSample_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgTransfer_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImageWindowInit.h"
#include "imagewindow/ImgWnd_U.h"
#include "imagewindow/PolygnGroup_U.h"
#include "measure/ImgCalibr_L.h"
#include "measure/MeasureInit.h"
#include "measure/Measuring_U.h"
#include "panorama/FFTWrapper_L.h"
#include "panorama/Panorm2_H.h"
#include "panorama/Panorm_F.h"
#include "panorama/Panorm_H.h"
#include "panorama/PanormConfig_L.h"
#include "print/PrintInit.h"
#include "print/PrintPreview_U.h"
#include "print/PrintSettings_L.h"
#include "print/ReportProg_L.h"
#include "print/TxtBuff_L.h"
#include "render/DrawImg_L.h"
#include "render/RangePalette_L.h"
#include "render/RenderInit.h"
#include "services/About_F.h"
#include "services/Except_L.h"
#include "services/Resource_F.h"
#include "services/Service_L_Ctrl.h"
#include "services/ServicesInit.h"
#include "services/WndFunc_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/SetMarker_F.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"
#include "tools/ImgTools_F.h"
#include "tools/ImgWndToolVis_U.h"
#include "tools/ToolsInit.h"

#include "platform/Messages.h"
#include "services/EventProc_L.h"
#include "services/Hint_L.h"
#include "services/Msg_L.h"

#include <QtCore/QDir>
#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>
#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

bool ProgIsStarting = false;

namespace {

// SIGTERM, SIGHUP and SIGINT close the main window through its close
// sequence: the handler only writes the signal's number to a socket the event
// loop watches.
int g_termFds[2] = {-1, -1};

void OnTermSignal(int Signal)
{
    const char B = char(Signal);
    if (g_termFds[0] >= 0)
        [[maybe_unused]] const ssize_t N = ::write(g_termFds[0], &B, 1);
}

constexpr int TermSignals[] = {SIGTERM, SIGHUP, SIGINT};

} // namespace

bool ProgOpenGLQuery(QString &Renderer, QString &Vendor, QString &Version, QString &Extensions)
{
    QOffscreenSurface Surface;
    Surface.create();
    QOpenGLContext Ctx;
    if (!Surface.isValid() || !Ctx.create() || !Ctx.makeCurrent(&Surface))
        return false;
    QOpenGLFunctions *F = Ctx.functions();
    const auto Text = [F](GLenum Name) {
        const GLubyte *P = F->glGetString(Name);
        return P ? QString::fromLatin1(reinterpret_cast<const char *>(P)) : QString();
    };
    Renderer = Text(GL_RENDERER);
    Vendor = Text(GL_VENDOR);
    Version = Text(GL_VERSION);
    Extensions = Text(GL_EXTENSIONS);
    Ctx.doneCurrent();
    return true;
}

void ProgProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ProgInstallHooks()
{
    // core: waits, the event channels and long operations keep windows alive
    TimerIdleHook = ProgProcessMessages;
    // print: the report program is started from the program's own folder
    ReportProgFolderHook = [] { return ProgExeFolder; };
    // services: the splash cannot be clicked away while the program starts
    AboutIsStartingHook = [] { return ProgIsStarting; };
    // graphs: a configuration being applied redraws its viewers once, at the end
    GraphViewerConfigApplyingHook = [] { return CfgIsApplying; };
    // graphs: printing a chart follows the main window's printer rule
    GraphViewerPrinterInstalledHook = MainPrinterInstalled;
    // gallery: the main menu lists the shown galleries; the windows share its
    // recent galleries
    MainGallerySlotHook = [](int32_t Slot, QString &Name, int32_t &Count) {
        if (!GalleryIsWndVisible(Slot, 0))
            return false;
        Name = GalleryGetFileName(Slot, 0);
        Count = GalleryGetCount(Slot, 0);
        return true;
    };
    GalleryRecentFilesHook = MainRecentGalleries;
    // graphs: the graph buffer window's visibility is one of the Buffers window's stored switches
    SpcBuffWndVisibleHook = [](bool Visible) { ImgBuffWndSwitches.GraphBufferVisible = Visible; };
    // print: the print object's settings are stored with the configuration
    MainExtraSettingsWriters.push_back([](const QString &Folder, int32_t Number) {
        if (PrintObject)
            PrintObject->StoreSettings(FormatFileNumber(Folder + QStringLiteral("PrintCfg_%d.xml"), Number), QString());
    });
    // gallery: the windows' layout is stored with the configuration
    MainExtraSettingsWriters.push_back([](const QString &Folder, int32_t Number) {
        GallerySaveLayout(FormatFileNumber(Folder + QStringLiteral("GlrConfig_%d.xml"), Number));
    });
    // imagewindow: a layout keeps the image windows' stacking places by their files
    WndStackKeyHook = ImgWndStackKey;
    // database: a settings file that asks for the window shows it
    DBShowFormHook = DBShowForm;
    DbWindowHooks.ProgKey = [] { return ProgRegKey; };
    DbWindowHooks.Busy = [] { return ProgIsStarting || CfgIsApplying; };
    // database: the window's settings join every settings file write
    MainExtraSettingsWriters.push_back(
        [](const QString &Folder, int32_t) { DBSaveConfig(Folder + QStringLiteral("Database.xml")); });
    // panorama: its settings are stored with the configuration
    MainExtraSettingsWriters.push_back([](const QString &Folder, int32_t Number) {
        PanormSaveConfig(FormatFileNumber(Folder + QStringLiteral("Panorama_%d.xml"), Number));
    });
    // services: glyph recolouring is done by the bitmap code of the image buffers
    SvcReplaceColorHook = BmpReplaceColor;
    // image buffers: their images' windows are made, shown, placed and dropped with them
    ImgWndHooks.Create = [](PImgBuffer Buff, int32_t Index) { ImgWndCreate(Buff, Index); };
    ImgWndHooks.Destroy = ImgWndDestroy;
    ImgWndHooks.Show = [](PImgBuffer Buff, int32_t Index, bool Create) { ImgWndShow(Buff, Index, Create); };
    ImgWndHooks.Hide = [](PImgBuffer Buff, int32_t Index) { ImgWndHide(Buff, Index); };
    ImgWndHooks.IsVisible = ImgWndIsVisible;
    ImgWndHooks.SetIndex = ImgWndSetIndex;
    ImgWndHooks.UpdatePlacement = ImgWndUpdatePlacement;
    ImgWndHooks.MagnifierVisible = ImgWndMagnifierVisible;
    ImgWndHooks.MagnUpdateCaption = ImgMagnUpdateCaption;
    ImgWndHooks.SetFilePanelVisible = ImgWndSetFilePanelVisible;
    ImgWndHooks.InfoTexts = ImgWndInfoTexts;
    ImgWndHooks.EmInfoDraw = EmInfoDraw;
    // image buffers: the sampling step of statistics follows the window's reduction
    ImgSampleStepHook = ImgWndRenderDivisor;
    // the Buffers window's magnifier contrast mode opens the image's magnifier
    ImgBuffMagnShowHook = [](PImgBuffer Buff, int32_t Index) { ImgMagnShow(Buff, Index, false); };
    // the main window's Buffer menu mirrors the Buffers window's image-list popup
    MainBuffersPopupHook = [] { return ImgBuffListPopup(); };
    // the Buffers window's commands go on the program's command channel
    ImgBuffCommandHook = [](int32_t Id, intptr_t P1, intptr_t P2, double F5, double F6, bool Send) {
        return Send ? EvtSend(CommonServerID, Id, P1, P2, 0, 0, F5, F6)
                    : EvtPost(CommonServerID, Id, P1, P2, 0, 0, F5, F6);
    };
    ImgBuffProgRegKeyHook = [] { return ProgRegKey; };
    // image windows: a repainted active image moves the Buffers window's preview frame
    ImgWndRepaintPreviewHook = ImgBuffRepaintPreview;
    // image buffers and tools: readouts go to the printing subsystem's text window
    ImgTextWndAddLineHook = [](const QString &Line, TImgTextClear Clear) {
        if (Clear == TImgTextClear::Clear || (Clear == TImgTextClear::AsWindowSays && TxtBuffClearOnAdd))
            TxtBuffClear();
        TxtBuffAddLine(Line);
        TxtBuffShow();
    };
    // image buffers: their data headers' range palettes are reset and copied by the renderer's palette code
    ImgRangePalInitHook = [](tRangePalette &Pal) { RangePalInit(Pal, -1); };
    ImgRangePalCopyHook = RangePalCopy;
    // image buffers: an image's list preview is drawn by the renderer
    ImgPreviewRenderHook = [](PImgBuffer Buff, int32_t Index, TBitmap &Bmp, TRect Rect, int32_t &Zoom) {
        return ImgRenderToBitmap(Buff, Index, &Bmp, Rect, Zoom, false, false, 255, false);
    };
    // image buffers: an uncalibrated image's pixel size is the calibration's magnification table's
    ImgMagnScaleHook = [](const QString &MagnName) { return MagnTableGetCalibr(MagnTable, MagnName); };
    // image buffers: their spectra are kept in spectrum data buffers
    ImgBuffSpcCreateHook = [](int32_t Length) {
        const int32_t Handle = SpcDataBuffCreate(1, 1, Length, BDT_FLOAT64);
        SpcDataBuffSetClbrMode(Handle, SDB_CM_MULTI);
        return Handle;
    };
    ImgBuffSpcFreeHook = SpcDataBuffFree;
    // image buffers: their spectrum windows are graph viewers
    ImgSpcWndVisibleHook = GraphViewerIsFormVisible;
    ImgSpcCursorVisibleHook = SpcWndIsCursorVisible;
    // tools: the logo picture of the microscope-information panel is opened by the image file code
    ImgToolsLogoOpenHook = [](PImgBuffer Buff) { return ImgFileOpen(Buff, 0, QString(), true, 0, false); };
    // tools: the Tool visibility pop-up's changes reach the measurement window's Summary
    ToolVisSummaryHook = [] { MeasureUpdateSummary(false); };
    // tool kinds: polygons of unselected groups are neither drawn nor burned
    PolygnGroupIsSelectedHook = PolygnGroupIsSelected;
    // the settings file keeps the user's configuration icons of the shared resources
    SettingsUserIconsHook = [] { return CfgUserGlyphs; };
    // the configuration store writes every settings file of the program
    CfgStoreFilesHook = [](bool AsDefault) { MainStoreSettingsFiles(AsDefault); };
    // an event client's exception reaches the user like any other: through the exception dialog
    EvtExceptionHook = [](const tMessageEP &, std::exception_ptr E) { TExceptionDialog::ExceptionHandler(nullptr, E); };
    // the exception dialog's report ends in the main window's crash report
    ExceptReportHook = MainCrashReport;
    // services: a mail notice shows in the program's message box
    SvcMailNoticeHook = [](const QString &Text, const QStringList &) { MsgInformation({Text}); };
    // services: the system report asks the program's own OpenGL context
    SvcOpenGLQueryHook = ProgOpenGLQuery;
    // a second start hands its command line over
    SvcInstanceCmdLineHook = MainHandOver;
    // saving asks in the program's dialogs, also when the main window closes
    ImgFileSeriesDialogHook = ImgFileSeriesDialog;
    MainSaveImageAsHook = [](tImgBuff &Buff, int32_t Index) {
        tSaveImgInfo Info;
        ImgFileInitSaveInfo(Info);
        return ImgFileSaveAs(&Buff, Index, Info, true);
    };
    MainSaveSeriesHook = [](tImgBuff &Buff) { return ImgFileSaveSeries(&Buff, QString(), true); };
    MainSaveGroupHook = [](tImgBuff &Buff) { return ImgFileSaveSelected(&Buff); };
    // files: an opened file joins the main window's recent list
    ImgFileAddRecentHook = MainAddRecentFile;
    // image buffers: the region of a tool is its outline from the tool model
    ImgTransferToolOutline = ImgToolGetOutline;
    // measurement: the Summary held back while the program was busy is built
    // once it is not; after the operation's own clean-up when a main window
    // takes the call
    ImgBusyClearedHook = [] {
        const auto Update = [] { MeasureUpdateSummary(false); };
        if (!TMainForm::MainPostCall(Update))
            Update();
    };
    // Two are installed later, by the deferred start-up, when what they call is ready: ArrSwapInfoHook
    // once the old cache files are gone, HookDeviceChangeProc once the command channel exists.
}

void ProgRemoveHooks()
{
    ImgBusyClearedHook = nullptr;
    ImgWndHooks = {};
    ImgTransferToolOutline = nullptr;
    ImgFileAddRecentHook = nullptr;
    MainBuffersPopupHook = nullptr;
    ImgBuffCommandHook = nullptr;
    ImgBuffProgRegKeyHook = nullptr;
    ImgWndRepaintPreviewHook = nullptr;
    ImgSpcWndVisibleHook = nullptr;
    ImgBuffSpcCreateHook = nullptr;
    ImgTextWndAddLineHook = nullptr;
    ImgMagnScaleHook = nullptr;
    ImgRangePalInitHook = nullptr;
    ImgRangePalCopyHook = nullptr;
    ImgPreviewRenderHook = nullptr;
    ToolVisSummaryHook = nullptr;
    ImgToolsLogoOpenHook = nullptr;
    ImgBuffSpcFreeHook = nullptr;
    ImgSpcCursorVisibleHook = nullptr;
    MainSaveGroupHook = nullptr;
    MainSaveSeriesHook = nullptr;
    MainSaveImageAsHook = nullptr;
    ImgFileSeriesDialogHook = nullptr;
    SvcInstanceCmdLineHook = nullptr;
    SvcOpenGLQueryHook = nullptr;
    SvcMailNoticeHook = nullptr;
    ExceptReportHook = nullptr;
    EvtExceptionHook = nullptr;
    CfgStoreFilesHook = nullptr;
    SettingsUserIconsHook = nullptr;
    ImgSampleStepHook = nullptr;
    ImgBuffMagnShowHook = nullptr;
    SvcReplaceColorHook = nullptr;
    TimerIdleHook = nullptr;
    AboutIsStartingHook = nullptr;
    MainGallerySlotHook = nullptr;
    GalleryRecentFilesHook = nullptr;
    SpcBuffWndVisibleHook = nullptr;
    MainExtraSettingsWriters.clear();
    DBShowFormHook = nullptr;
    DbWindowHooks = {};
}

void ProgInitFolders()
{
    MainUInit(); // the program-wide settings the other folders read
    ImageBufferInit();
    RenderInit();
    ImageWindowInit();
    ToolsInit();
    ToolKindsInit();
    SetMarkerInit();
    FilesInit();
    GraphsInit();
    PrintInit();
    PrintSettingsInit();
    MeasureInit();
    ImgBuffWndInit();
    GalleryInit();
    ImgInfoInit();
    FileFinderInit();
    Panorm2Init();
    PanormInit();
    PanormFormInit();
    FFTWrapperInit();
    DBSettingsInit();
    DataBaseCfgInit();
    ConfigUInit();
    SettingsUInit();
    SettingsFormInit();
}

void ProgDoneFolders()
{
    SettingsFormDone();
    SettingsUDone();
    ConfigUDone();
    FFTWrapperDone();
    DataBaseFormDone();
    PanormFormDone();
    PanormDone();
    Panorm2Done();
    FileFinderDone();
    ImgInfoDone();
    GalleryDoneAll();
    ImgBuffFormDone();
    ImgBuffWndDone();
    MeasureDone();
    PrintSettingsDone();
    PrintDone();
    GraphsDone();
    FilesDone();
    SetMarkerDone();
    ToolKindsDone();
    ToolsDone();
    ImageWindowDone();
    RenderDone();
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
    // The settings updates of the exit belong to the main window's shut-down,
    // which has run by now: written again here they would be written twice.
    // Only a run that ended normally counts.
    if (LoopCode == 0)
        SvcWriteLastVersionRun(ProgRegKey, ProgVersionNum);
    return LoopCode;
}

int32_t ProgRunLoop()
{
    ProgCreateBuffers();
    auto *Form = new TMainForm();
    SvcInstanceWindow = Form;
    HintInstall();
    WndPlacementInstall();
    std::unique_ptr<QSocketNotifier> Term;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_termFds) == 0) {
        Term = std::make_unique<QSocketNotifier>(g_termFds[1], QSocketNotifier::Read);
        QObject::connect(Term.get(), &QSocketNotifier::activated, [Form] {
            char B = 0;
            if (::read(g_termFds[1], &B, 1) != 1)
                return;
            // A stop by the desktop (a logout, a shutdown, kill) has nobody
            // to answer a question; Ctrl+C comes from someone at a terminal.
            if (B == SIGINT)
                Form->close();
            else
                Form->MainStopUnattended();
        });
        for (const int S : TermSignals)
            std::signal(S, OnTermSignal);
    }
    Form->show();
    PlatPostMessage(Form, MainMsgDeferredStartUp);
    const int32_t Code = QApplication::exec();
    for (const int S : TermSignals)
        std::signal(S, SIG_DFL);
    Term.reset();
    for (int &Fd : g_termFds) {
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
    }
    WndPlacementUninstall();
    HintUninstall();
    delete Form;
    const int32_t Result = ProgExitSteps(Code);
    // A loop that ended without the main window's close sequence still holds
    // the run's buffers; after it, this finds none.
    ProgFreeBuffers();
    return Result;
}

int ProgMain(const QStringList &Args)
{
    const QString Title = QStringLiteral("Pictora Viewer");
    QCoreApplication::setApplicationName(Title);
    // The first instance is brought forward and opens what this start names.
    if (SvcActivateInstance(Title, MainJoinCmdLine(QStringList{QCoreApplication::applicationFilePath()} +
                                                    MainPlainPathsAsFiles(Args, QDir::currentPath()))))
        return 10;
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
