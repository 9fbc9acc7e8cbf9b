// The deferred start-up that brings the program to its working state once
// its window shows, and the 10-ms main timer that delivers every event.
#include "app/Main_U.h"

#include "app/Config_U.h"
#include "app/Main_F.h"
#include "app/ProgMain.h"
#include "app/Settings_U.h"
#include "core/Array_L.h"
#include "core/Config_H.h"
#include "core/Service_L.h"
#include "core/Timer_L.h"
#include "database/DBConfig_L.h"
#include "files/ImgFile_L.h"
#include "gallery/ImgBuff_F.h"
#include "gallery/ImgBuff_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "gallery/ImgTreeGallery_U.h"
#include "graphs/SpcBuff_F.h"
#include "imagebuffer/ImgList_L.h"
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/About_F.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Log_L.h"
#include "services/Mouse_L.h"
#include "services/Desktop_F.h"
#include "services/HookSysMsg_F.h"
#include "services/Msg_L.h"
#include "services/RecentFiles_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ImgTools_U.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>

QString MainUserLogonName;
bool MainTimerGuard = false;
std::function<void(PImgBuffer Buff, int32_t Index)> MainImgChangedHook;

namespace {

std::unique_ptr<tRecentFilesList> g_recentFiles;
std::unique_ptr<tRecentFilesList> g_recentGalleries;

void LogUserRights()
{
    if (!Logger.Started())
        return;
    const auto YesNo = [](bool B) { return B ? QStringLiteral("YES") : QStringLiteral("NO"); };
    Logger.AddLineToLog(QStringLiteral("Is Admin user? %1").arg(YesNo(SvcIsAdminUser)), 4, 0);
    Logger.AddLineToLog(QStringLiteral("Is Power user? %1").arg(YesNo(false)), 4, 0);
    gid_t Groups[256];
    const int N = getgroups(256, Groups);
    for (int I = 0; I < N; ++I)
        if (const group *G = getgrgid(Groups[I]))
            Logger.AddLineToLog(QStringLiteral("Member Of %1").arg(QString::fromLocal8Bit(G->gr_name)), 4, 0);
}

TMainForm *RunningForm() { return dynamic_cast<TMainForm *>(MainMsgTarget.data()); }

void RefreshSplash()
{
    if (TAboutForm::AboutVisible())
        TAboutForm::UpdateForm();
}

void LoadConfigurations()
{
    std::vector<TCfgLoad> PerSlot;
    if (CfgLoadAll(ProgSettingsFolder, &PerSlot)) {
        ProgProcessMessages();
        CfgFillBox();
        CfgApply(CfgActInd);
        return;
    }
    if (std::any_of(CfgNames.begin(), CfgNames.end(), [](const QString &N) { return !N.isEmpty(); }))
        MsgWarning({LngTranslate(QStringLiteral("<$Configurations were not loaded!$>")),
                    LngTranslate(QStringLiteral("<$Program can not work with configuration created with newer version of Pictora.$>"))});
    CfgSetCount(1);
    CfgActInd = 0;
    CfgSetDefault(0);
    CfgSetDefaultName(0);
    // A first start shows the tool-mode bar, so that the tools can be driven
    // before any configuration was stored.
    CfgArr[0].cfgModeToolVisible = true;
    CfgFillBox();
    CfgApply(0);
    if (ActImgBuff)
        ImgWndShow(ActImgBuff, 0, true);
}

} // namespace

void MainCreateBackdrops()
{
    // Nothing to sit behind on a screen nobody sees, unless asked for.
    if (QGuiApplication::platformName() == QLatin1String("offscreen") && ProgMonitorInd < 0) {
        DesktopDone();
        return;
    }
    DesktopCreateBackdrops(ProgMonitorInd);
}

void MainImgChanged(PImgBuffer Buff, int32_t Index)
{
    if (ImgBuffLive(EvtBufPrm(Buff)) == nullptr)
        return;
    EvtPostWnd(Buff, EvtWndRender, Index);
    EvtPostBuf(Buff, EvtBufStatusChanged, Index);
}

void MainCreateRecentLists()
{
    MainFreeRecentLists();
    g_recentFiles = std::make_unique<tRecentFilesList>(ProgRegKey, QStringLiteral("Main"), 10);
    g_recentFiles->OnSelectFile = [](const QString &File, bool &MoveUp) {
        MoveUp = true;
        PImgBuffer B = ImgBuffLive(EvtBufPrm(ActImgBuff));
        if (B && MainOpenImageHook)
            MainOpenImageHook(B, ImgBuffGetActive(B), File);
    };
    g_recentGalleries = std::make_unique<tRecentFilesList>(ProgRegKey, QStringLiteral("ImgGallery"), 10);
    g_recentGalleries->OnSelectFile = [](const QString &File, bool &MoveUp) {
        MoveUp = GalleryOpenFile(File, false);
    };
    g_recentGalleries->ResolvePath = GalleryResolveFileName;
    if (auto *Form = dynamic_cast<TMainForm *>(MainMsgTarget.data())) {
        if (QMenu *M = Form->Menu(QStringLiteral("mnuRecentFiles")))
            g_recentFiles->SetRecentMenu(M);
        if (QMenu *M = Form->Menu(QStringLiteral("mnuLastopened")))
            g_recentGalleries->SetRecentMenu(M);
    }
}

tRecentFilesList *MainRecentFiles() { return g_recentFiles.get(); }

void MainAddRecentFile(const QString &File)
{
    if (g_recentFiles)
        g_recentFiles->AddRecentFile(File);
}
tRecentFilesList *MainRecentGalleries() { return g_recentGalleries.get(); }

void MainFreeRecentLists()
{
    g_recentFiles.reset();
    g_recentGalleries.reset();
}

bool MainBackdropsInPlace(const std::vector<bool> &Kinds, int32_t AppPos, int32_t N)
{
    const int32_t Size = int32_t(Kinds.size());
    if (Size <= 1 || N <= 0)
        return true;
    // Without the application window in the list, the entries before the last.
    const int32_t End = (AppPos >= 0 && AppPos < Size) ? AppPos : Size - 1;
    // Fewer windows above it than backdrops: those there must all be backdrops.
    for (int32_t I = std::max(0, End - N); I < End; ++I)
        if (!Kinds[size_t(I)])
            return false;
    return true;
}

int32_t MainFilmNextIndex(PImgBuffer Buff)
{
    const int32_t Count = ImgBuffGetCount(Buff);
    const int32_t Act = ImgBuffGetActive(Buff);
    if (Count <= 0)
        return Act;
    if (ImgBuffCountSelected(Buff, 0) == 0)
        return (Act + 1) % Count;
    for (int32_t J = Act + 1; J < Count; ++J)
        if (ImgIsSelected(Buff, J))
            return J;
    for (int32_t J = 0; J < Count; ++J)
        if (ImgIsSelected(Buff, J))
            return J;
    return Act;
}

double MainFilmPeriodMs(double FramesPerSecond) { return ImgBuffFilmPeriodMs(FramesPerSecond); }

void MainCleanLogs(const QString &Root, const QDateTime &Now)
{
    const QString Logs = CfgFolderJoin(Root, QStringLiteral("Logs"));
    if (Logs.isEmpty() || !QFileInfo(Logs).isDir())
        return;
    // More than 10 whole days: the creation date lies before Now - 10 days.
    const QDateTime Limit = Now.addDays(-10);
    const auto Born = [](const QFileInfo &F) {
        const QDateTime B = F.birthTime();
        return B.isValid() ? B : F.lastModified();
    };
    const QDir D(Logs);
    for (const QFileInfo &F : D.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (Born(F) < Limit && !F.isSymLink())
            QDir(F.absoluteFilePath()).removeRecursively();
    for (const QFileInfo &F : D.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (Born(F) < Limit)
            QFile::remove(F.absoluteFilePath());
}

void MainDeferredStartUp()
{
    MouseSetHourGlass();
    // Until the files of the command line are open (OpenPending): the keys
    // go to the main window, and the layout's order waits for what the start
    // shows.
    WndStackHold();
    const QString Logs = CfgFolderJoin(ProgSettingsRoot, QStringLiteral("Logs"));
    DBLoadConfig(ProgSettingsFolder + QStringLiteral("Database.xml"));
    MainRegisterServers();
    LogUserRights();
    HookDeviceChangeProc = [](int32_t) { MainPostCommand(EvtCmdDeviceChange); };
    MainPostCommand(EvtCmdDeviceChange);
    MainCreateBackdrops();
    TMainForm *Form = RunningForm();
    if (Form) {
        // Its menus whole before it takes the keys: a menu's key typed as
        // soon as it shows finds its menu (the broadcast below applies them
        // again once the configuration is in).
        Form->MainApplyMenuVisibility();
        Form->show();
    }
    RefreshSplash();
    if (!WndLoadPlacements(ProgSettingsFolder + QStringLiteral("PCT_WND_%d.xml")))
        WndReadLegacyPlacements(ProgSettingsFolder + QStringLiteral("PCT_WND.CFG"));
    RefreshSplash();
    if (Form) {
        Form->MainLayoutToolPanels();
        Form->MainFitHeight();
    }
    LoadConfigurations();
    MainApplyImgViewDefaults();
    if (ProgCanWriteFolder(ProgSettingsFolder, false))
        SettingsWatchImgBuffDefaults();
    SettingsWatchToolProps();
    RefreshSplash();
    MainSyncSettingsViewChecks();
    WndPostToAll(MainMsgBroadcast, 10, 0);
    WndPostToAll(MainMsgBroadcast, 13, 0);
    RefreshSplash();
    MainImgChangedHook = MainImgChanged;
    if (TAboutForm::AboutVisible())
        TAboutForm::CloseAboutForm();
    if (ActImgBuff && ImgIndexValid(ActImgBuff, ImgBuffGetActive(ActImgBuff)))
        ImgWndShow(ActImgBuff, ImgBuffGetActive(ActImgBuff), false);
    // Made now, hidden, so that the view setters find their rows from here on.
    ImgToolsCreateForm();
    ImgBuffCreateForm()->show();
    // The graph buffer lives with its window: spectra opened from now on
    // have a place, shown or not.
    SpcBuffWndCreate();
    // The image menus show these again each time they open.
    ImgWndResFormGet();
    ImgWndResShowGraphItem(false);
    ImgWndResShowOverlayItem(false);
    MainCreateRecentLists();
    TimerDelay(200, true);
    EvtDispatch();
    EvtSend(CommonServerID, EvtCmdLastSession, EvtBufPrm(ActImgBuff));
    ArrCacheCleanup();
    ArrSwapInfoHook = ImgFileWriteSwapInfo;
    MainCleanLogs(ProgSettingsRoot, QDateTime::currentDateTime());
    Q_UNUSED(Logs);
    MainUserLogonName = SvcGetUserName();
    if (Form && Form->isMinimized())
        Form->showNormal();
    MainPostCommand(EvtCmdOpenPending);
    MouseSetDefault();
}

void MainTimerTick()
{
    if (MainTimerGuard)
        return;
    MainTimerGuard = true;
    PImgBuffer B = ImgBuffLive(EvtBufPrm(ActImgBuff));
    if (B && B->RepaintHistog) {
        const tImgToolState *State = ImgToolStateGet();
        if (State == nullptr || !State->MousePressed) {
            B->RepaintHistog = 0;
            for (int32_t J = 0; J < ImgBuffGetCount(B); ++J)
                ImgBuffInvalidateListItem(B, J);
            ImgBuffRepaintHistogram();
        }
    }
    if (B && B->FilmMode && ImgBuffGetCount(B) > 0) {
        const int32_t Next = MainFilmNextIndex(B);
        if (ImgBuffFilmFrameDue(B, uint32_t(TimerTickCount64())))
            ImgBuffActivate(B, Next, 1);
    }
    EvtDispatch();
    TMainForm *Form = RunningForm();
    if (!DesktopForms.empty() && Form && !Form->isMinimized()) {
        // The application's own window sits below every window of the program.
        std::vector<bool> Kinds;
        for (QWidget *W : SvcWindowStack())
            if (W->isVisible())
                Kinds.push_back(DesktopIsBackdrop(W));
        Kinds.push_back(false);
        const int32_t AppPos = int32_t(Kinds.size()) - 1;
        if (!MainBackdropsInPlace(Kinds, AppPos, int32_t(DesktopForms.size())))
            Form->ShowAllVisibleWindows();
    }
    MainTimerGuard = false;
}

void MainFreeBackdrops()
{
    DesktopDone();
}
