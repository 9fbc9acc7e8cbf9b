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
#include "imagebuffer/ImgList_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/About_F.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Log_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>

QString MainUserLogonName;
bool MainTimerGuard = false;

namespace {

// The backdrops behind the program's windows, one per monitor.
std::vector<std::unique_ptr<QWidget>> g_backdrops;

// Our own logo: the program's initials on a round plate.
QPixmap BackdropLogo()
{
    QPixmap P(160, 160);
    P.fill(Qt::transparent);
    QPainter G(&P);
    G.setRenderHint(QPainter::Antialiasing);
    G.setBrush(QColor(70, 90, 120));
    G.setPen(Qt::NoPen);
    G.drawEllipse(8, 8, 144, 144);
    G.setPen(QColor(230, 235, 245));
    QFont F = G.font();
    F.setPixelSize(56);
    F.setBold(true);
    G.setFont(F);
    G.drawText(QRect(0, 0, 160, 160), Qt::AlignCenter, QStringLiteral("PV"));
    return P;
}

void MakeBackdrops()
{
    g_backdrops.clear();
    if (QGuiApplication::platformName() == QLatin1String("offscreen") && ProgMonitorInd < 0)
        return; // nothing to sit behind without a screen
    for (const TBackdropPlace &P : MainBackdropPlaces(ProgMonitorInd)) {
        auto W = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
        W->setObjectName(QStringLiteral("DesktopForm"));
        W->setToolTip(QStringLiteral("not store"));
        W->setEnabled(false);
        W->setAutoFillBackground(true);
        W->setGeometry(P.Left, P.Top, P.Width, P.Height);
        auto *Logo = new QLabel(W.get());
        Logo->setPixmap(BackdropLogo());
        Logo->resize(Logo->pixmap().size());
        Logo->move(P.Width - Logo->width(), P.Height - Logo->height());
        W->show();
        g_backdrops.push_back(std::move(W));
    }
}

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
    CfgFillBox();
    CfgApply(0);
    DefMetricUnit = 3;
    if (ActImgBuff)
        ImgWndShow(ActImgBuff, 0, true);
}

} // namespace

std::vector<TBackdropPlace> MainBackdropPlaces(int32_t Count)
{
    const QList<QScreen *> Screens = QGuiApplication::screens();
    const int32_t N = Count < 0 ? int32_t(Screens.size()) : std::min<int32_t>(Count, int32_t(Screens.size()));
    int32_t Primary = 0;
    for (int32_t I = 0; I < int32_t(Screens.size()); ++I)
        if (Screens[I] == QGuiApplication::primaryScreen()) {
            Primary = I;
            break;
        }
    std::vector<TBackdropPlace> Places;
    for (int32_t I = 0; I < N; ++I) {
        const QRect R = (N == 1 || I == Primary) ? (N == 1 ? QGuiApplication::primaryScreen() : Screens[I])->availableGeometry()
                                                 : Screens[I]->geometry();
        Places.push_back({R.left(), R.top(), R.width(), R.height()});
    }
    return Places;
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

double MainFilmPeriodMs(double FramesPerSecond)
{
    const double Period = FramesPerSecond != 0 ? 1.0 / FramesPerSecond : 0.0;
    return (std::isfinite(Period) && Period >= 1.5e-45 ? Period : 1.0 / 18.0) * 1000.0;
}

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
    const QString Logs = CfgFolderJoin(ProgSettingsRoot, QStringLiteral("Logs"));
    DBLoadConfig(ProgSettingsFolder + QStringLiteral("Database.xml"));
    MainRegisterServers();
    LogUserRights();
    MainPostCommand(EvtCmdDeviceChange);
    MakeBackdrops();
    TMainForm *Form = RunningForm();
    if (Form)
        Form->show();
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
    WndPostToAll(MainMsgBroadcast, 10, 0);
    WndPostToAll(MainMsgBroadcast, 13, 0);
    RefreshSplash();
    if (TAboutForm::AboutVisible())
        TAboutForm::CloseAboutForm();
    if (ActImgBuff && ImgIndexValid(ActImgBuff, ImgBuffGetActive(ActImgBuff)))
        ImgWndShow(ActImgBuff, ImgBuffGetActive(ActImgBuff), false);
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
    PImgBuffer B = MainLiveBuff(EvtBufPrm(ActImgBuff));
    if (B && B->RepaintHistog) {
        const tImgToolState *State = ImgToolStateGet();
        if (State == nullptr || !State->MousePressed) {
            B->RepaintHistog = 0;
            for (int32_t J = 0; J < ImgBuffGetCount(B); ++J)
                ImgBuffInvalidateListItem(B, J);
        }
    }
    if (B && B->FilmMode && ImgBuffGetCount(B) > 0) {
        const int32_t Next = MainFilmNextIndex(B);
        const uint32_t Now = uint32_t(TimerTickCount64());
        if (double(uint32_t(Now - B->LastFrameTime)) >= MainFilmPeriodMs(B->FramesPerSecond)) {
            B->LastFrameTime = Now;
            ImgBuffActivate(B, Next, 1);
        }
    }
    EvtDispatch();
    TMainForm *Form = RunningForm();
    if (!g_backdrops.empty() && Form && !Form->isMinimized()) {
        // The application's own window sits below every window of the program.
        std::vector<bool> Kinds;
        for (QWidget *W : SvcWindowStack())
            if (W->isVisible())
                Kinds.push_back(W->objectName() == QLatin1String("DesktopForm"));
        Kinds.push_back(false);
        const int32_t AppPos = int32_t(Kinds.size()) - 1;
        if (!MainBackdropsInPlace(Kinds, AppPos, int32_t(g_backdrops.size())))
            Form->ShowAllVisibleWindows();
    }
    MainTimerGuard = false;
}

void MainFreeBackdrops()
{
    g_backdrops.clear();
}
