// The command dispatcher of "COMMON_SERVER", with the display-range
// arithmetic of its range commands, the last-session check and the opening
// of what a second start handed over.
#include "app/Main_U.h"

#include "app/Config_U.h"
#include "app/Main_F.h"
#include "app/ProgMain.h"
#include "services/WndFunc_L.h"
#include "database/DataBase_F.h"
#include "core/Config_H.h"
#include "core/Format_L.h"
#include "core/Service_L.h"
#include "core/String_L.h"
#include "files/ImgFile_L.h"
#include "gallery/ImgBuff_U.h"
#include "gallery/ImgInfo_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/SpcBuff_U.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagewindow/BrightnessAndContrast_U.h"
#include "imagewindow/ImgWnd_U.h"
#include "measure/ImgCalibr_L.h"
#include "print/TxtBuff_L.h"
#include "measure/ImgCalibr_U.h"
#include "measure/Measuring_U.h"
#include "platform/FormatSettings.h"
#include "services/EventProc_L.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/LastSession_L.h"
#include "services/Msg_L.h"
#include "services/TEM_H.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtGui/QAction>
#include "panorama/Panorm_F.h"

#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <memory>

// Carries out numbered commands that other parts of the program post. MainCommand first handles
// those that need no image buffer, then requires a live one for the image and range commands. The
// range commands pick their images with Targets, compute new limits with the arithmetic functions
// and store them as a manual range. A hand-over from a second start is kept as text in
// ProgPendingCmdLine; the posted command later splits it and opens each file or folder through
// MainOpenImageHook. The session check must read the previous start time before it writes the new
// one.
QString MainCaptionText;
QString MainPendingCaption;
QStringList MainFilesToOpen;
// A list handed over (a second start's folder) becomes the open flow's list.
std::function<bool(PImgBuffer Buff, int32_t Index, const QString &FileName)> MainOpenImageHook =
    [](PImgBuffer Buff, int32_t Index, const QString &FileName) {
        // The marker stands in for a file name. It swaps the collected list into the open flow and
        // empties the collection, so the same files are not handed over again by a later marker.
        if (FileName.compare(QLatin1String(ImgFileOpenListMarker), Qt::CaseInsensitive) == 0 &&
            !MainFilesToOpen.isEmpty()) {
            ImgFileOpenList() = MainFilesToOpen;
            MainFilesToOpen.clear();
        }
        return ImgFileOpen(Buff, Index, FileName);
    };
std::function<bool(double Time)> MainHasRestoreDataHook = ImgFileHasRestoreData;
std::function<void(double Time)> MainRestoreImagesHook = [](double Time) { ImgFileRestoreImages(Time); };
std::unique_ptr<TLastSession> MainSession;

namespace {

// Just below the largest finite float, so clamped limits still fit into single precision.
constexpr double RangeLimit = 3.4e38;
// Rounds of the event queue (one a timer tick) the start waits for the
// consequences of its opening.
constexpr intptr_t MainStartRoundsMax = 100;

double Clamp(double V) { return std::clamp(V, -RangeLimit, RangeLimit); }

// The line through (0, A) and (200, B) at V, held at its ends.
double Lerp200(double V, double A, double B)
{
    // With A = 0 and B = 1000, V = 50 gives 250, while V = -5 gives 0 and V = 250 gives 1000.
    if (V < 0)
        return A;
    if (V > 200)
        return B;
    return A + (B - A) * V / 200.0;
}

// The new range L..H replaces Lo..Hi only when it is not empty or turned over.
bool Accept(double L, double H, double &Lo, double &Hi)
{
    // Written as a negated condition so that a NaN in either limit is refused too, since
    // comparisons with NaN are false. On refusal Lo and Hi keep their old values.
    if (!(std::fabs(H - L) > 1.5e-45 && H > L))
        return false;
    Lo = L;
    Hi = H;
    return true;
}

// The images 3028, 3029 and 3032 act on.
QVector<int32_t> Targets(PImgBuffer B, int32_t I)
{
    QVector<int32_t> T;
    // An index of 0 or more means that one image, or none if it is invalid. A negative index means
    // the active image together with all selected ones.
    if (I >= 0) {
        if (ImgIndexValid(B, I))
            T.append(I);
        return T;
    }
    for (int32_t J = 0; J < ImgBuffGetCount(B); ++J)
        if (J == ImgBuffGetActive(B) || ImgIsSelected(B, J))
            T.append(J);
    return T;
}

// The mode goes to manual along with the limits, and the change is announced last, when both are
// in place.
void SetManualRange(PImgBuffer B, int32_t J, double Lo, double Hi)
{
    ImgSetVisRange(B, J, Lo, Hi);
    B->ContrastMode = cmManual;
    MainRangeChanged(B, J);
}

// Each image is computed from its own visible range and Z range, so one slider value can give
// different limits for different images. An image whose new range is refused is left as it was.
void BrightnessContrast(PImgBuffer B, int32_t I, double V, bool Brightness)
{
    for (const int32_t J : Targets(B, I)) {
        double Lo = 0, Hi = 0, ZMin = 0, ZMax = 0;
        ImgGetVisRange(B, J, Lo, Hi);
        ImgGetRangeZ(B, J, ZMin, ZMax);
        const bool Ok = Brightness ? MainBrightnessRange(V, ZMin, ZMax, Lo, Hi)
                                   : MainContrastRange(V, ZMin, ZMax, Lo, Hi);
        if (Ok)
            SetManualRange(B, J, Lo, Hi);
    }
}

// Takes the limits from the image's statistics. The minimum and maximum are only the starting
// values: ImgAutoRange receives them and may narrow or change them before they become both the
// visible and the Z range.
void AutoRangeFromStat(PImgBuffer B, int32_t I)
{
    if (!ImgIndexValid(B, I))
        return;
    // The statistics are marked as undefined before the update, so that it does not rely on values
    // from earlier data.
    ImgSetStatDefined(B, I, false);
    ImgUpdateStat(B, I);
    TStatPrmImg Stat;
    ImgGetStat(B, I, Stat);
    double Lo = Stat.Min, Hi = Stat.Max;
    ImgAutoRange(B, I, Lo, Hi);
    // An image without counted pixels gets a mean of 0 instead of a division by zero.
    const double Mean = Stat.Num == 0 ? 0.0 : Stat.Sum / double(Stat.Num);
    ImgSetMinMaxMean(B, I, Stat.Min, Stat.Max, Mean, Stat.Sum);
    ImgSetVisRange(B, I, Lo, Hi);
    ImgSetRangeZ(B, I, Lo, Hi);
    B->ContrastMode = cmManual;
    MainRangeChanged(B, I);
}

void BitDepthRange(PImgBuffer B, int32_t I)
{
    if (!ImgIndexValid(B, I))
        return;
    double Min = 0, Max = 0, Mean = 0, Lo = 0, Hi = 0;
    ImgGetMinMaxMean(B, I, Min, Max, Mean);
    // The stored minimum and maximum serve only when the bit count gives no usable range.
    MainBitDepthRange(ImgGetNumBits(B, I), Min, Max, Lo, Hi);
    ImgSetVisRange(B, I, Lo, Hi);
    ImgSetRangeZ(B, I, Lo, Hi);
    B->ContrastMode = cmManual;
    for (int32_t J = 0; J < ImgBuffGetCount(B); ++J)
        ImgBuffInvalidateListItem(B, J);
    MainRangeChanged(B, I);
}

// 3235: the last-session check and the new session file.
void CheckLastSession()
{
    const QString AppName = QStringLiteral("Pictora Viewer");
    // The object outlives this function: it holds the session until the shut-down stops and frees
    // it.
    MainSession = std::make_unique<TLastSession>(ProgSettingsRoot + QStringLiteral("Session.xml"), AppName);
    QString Text;
    double Last = 0;
    // The conditions run left to right: Last is filled by the parse before the hook asks whether
    // restore data exists for that time. If any step fails, nothing is offered and the new session
    // simply starts.
    if (MainSession->CheckSession(QStringLiteral("LastStart"), QString(), Text) &&
        MainParseSessionTime(Text, Last) && MainHasRestoreDataHook && MainHasRestoreDataHook(Last)) {
        bool Restore = false;
        QString Auto;
        // A stored AutoRestore value answers in place of the user, and only "True" in any letter
        // case means yes. The question is put only when there is no such value.
        if (MainSession->CheckSession(QStringLiteral("AutoRestore"), QString(), Auto)) {
            Restore = Auto.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            ProgProcessMessages();
        } else {
            Restore = MsgConfirm({LngTranslate(QStringLiteral("<$%s has detect not valid previous exit.$>"))
                                      .replace(QLatin1String("%s"), AppName),
                                  LngTranslate(QStringLiteral("<$Do you want to try to restore previous session images?$>"))});
        }
        if (Restore && MainRestoreImagesHook)
            MainRestoreImagesHook(Last);
    }
    // Only after the check and a possible restore, because the new LastStart replaces the time
    // that both of them need.
    MainSession->StartSession();
    MainSession->SetSessionValue(QStringLiteral("LastStart"), QString(),
                                 FloatToStr(PlatNow()));
}

// A hand-over never replaces what the buffer holds: it opens from the active
// image when neither it nor any image after it holds data, else after the
// last image with data, one image added when that is the buffer's last (the
// open adds what else it needs). -1 when no image can be added.
int32_t HandOverTarget(PImgBuffer B)
{
    // With five images, data in 0 to 2 and image 1 active, the result is 3. With image 4 active it
    // is 4, as nothing from there on holds data. With three images that all hold data, one is
    // added and the result is 3.
    const int32_t N = ImgBuffGetCount(B);
    int32_t Last = N - 1;
    while (Last >= 0 && ImgIsEmpty(B, Last))
        --Last;
    const int32_t Active = ImgBuffGetActive(B);
    if (Last < Active)
        return Active;
    if (Last + 1 < N)
        return Last + 1;
    return ImgBuffAddImage(B) && ImgBuffGetCount(B) > N ? N : -1;
}

// Without a buffer, a hook or a usable target image the file is skipped silently.
void OpenInto(const QString &FileName)
{
    PImgBuffer B = ActImgBuff;
    if (B == nullptr || !MainOpenImageHook)
        return;
    const int32_t Index = HandOverTarget(B);
    if (Index >= 0)
        MainOpenImageHook(B, Index, FileName);
}

// 3236: the files the pending command text names.
void OpenPending()
{
    // The command text may still contain the program's own path, which is not a file to open.
    const QString Exe = QCoreApplication::applicationFilePath();
    // Taken once: a hand-over during the start-up must not open twice.
    const QString Pending = std::exchange(ProgPendingCmdLine, QString());
    for (const QString &Token : MainSplitCmdLine(Pending)) {
        if (Token.compare(Exe, Qt::CaseInsensitive) == 0)
            continue;
        if (Token.startsWith(QLatin1String("/dir:"))) {
            // Five characters are the length of "/dir:"; what follows must be an existing folder.
            const QString Folder = Token.mid(5);
            if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
                continue;
            // The list is cleared first, so that files of a previous folder are not opened with
            // this one.
            MainFilesToOpen.clear();
            const QStringList Masks{QStringLiteral("*.tif"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")};
            SvcFindFilesByMasks(CfgFolderJoin(Folder, QString()), &Masks, &MainFilesToOpen, true, {}, true);
            // Only the marker is passed on; MainOpenImageHook exchanges it for the list. An empty
            // folder opens nothing.
            if (!MainFilesToOpen.isEmpty())
                OpenInto(QString::fromLatin1(FileDlgFilesListReady));
        } else if (Token.startsWith(QLatin1String("/file:"))) {
            OpenInto(Token.mid(6));
        }
    }
}

} // namespace

// Moves the range without changing its width, unless a limit is clamped. A higher V moves the
// centre from ZMax towards ZMin. With Z from 0 to 1000, V = 50 puts the centre at 750, so a range
// of 200 to 400 becomes 650 to 850.
bool MainBrightnessRange(double V, double ZMin, double ZMax, double &Lo, double &Hi)
{
    const double C = Lerp200(V, ZMax, ZMin);
    const double D = C - (Lo + Hi) / 2;
    double L = Lo, H = Hi;
    if (std::fabs(D) > 0) {
        L = Clamp(L + D);
        H = Clamp(H + D);
    }
    return Accept(L, H, Lo, Hi);
}

// Changes the width around the unchanged middle, from the full Z span at V = 0 to 1/256 of it at V
// = 200. With a span of 256 and V = 100 the width is 128.5, so a range of 200 to 400 becomes
// 235.75 to 364.25.
bool MainContrastRange(double V, double ZMin, double ZMax, double &Lo, double &Hi)
{
    const double Span = ZMax - ZMin;
    const double W = Lerp200(V, Span, Span / 256.0);
    const double M = (Lo + Hi) / 2;
    const double L = Clamp(M - std::fabs(W / 2));
    const double H = Clamp(M + std::fabs(W / 2));
    return Accept(L, H, Lo, Hi);
}

// A depth of 8 bits gives 0 to 255 and 16 bits gives 0 to 65535, whatever values the image holds.
// Other depths, 0 included, fall back to the stored limits.
void MainBitDepthRange(int32_t NumBits, double StoredMin, double StoredMax, double &Lo, double &Hi)
{
    // Up to 53 bits 2^n - 1 is exact in a double; deeper counts are not
    // depths of any image this program holds.
    if (NumBits >= 1 && NumBits <= 53) {
        Lo = 0;
        Hi = std::ldexp(1.0, NumBits) - 1;
    } else {
        Lo = StoredMin;
        Hi = StoredMax;
    }
}

// False for text that is no number or not a finite one; Value is then left untouched.
bool MainParseSessionTime(const QString &Text, double &Value)
{
    // Written under either decimal separator.
    QString T = Text.trimmed();
    StrFixDecimalSeparator(T);
    double V = 0;
    if (!TryStrToFloat(T, V) || !std::isfinite(V))
        return false;
    Value = V;
    return true;
}

// Splits at blanks and control characters outside quotes. Quotes may stand inside a token and are
// dropped: /file:"a b.tif" c gives /file:a b.tif and c. A quote without its partner runs to the
// end of the text, and a token that is empty, such as "", is left out.
QStringList MainSplitCmdLine(const QString &Text)
{
    QStringList Tokens;
    const qsizetype N = Text.size();
    qsizetype I = 0;
    while (I < N) {
        while (I < N && Text[I].unicode() <= 32)
            ++I;
        if (I >= N)
            break;
        QString Token;
        while (I < N && Text[I].unicode() > 32) {
            if (Text[I] == QLatin1Char('"')) {
                ++I;
                while (I < N && Text[I] != QLatin1Char('"'))
                    Token.append(Text[I++]);
                if (I < N)
                    ++I; // the closing quote
            } else {
                Token.append(Text[I++]);
            }
        }
        if (!Token.isEmpty())
            Tokens.append(Token);
    }
    return Tokens;
}

// The counterpart of MainSplitCmdLine: an argument with a blank is quoted as a whole, so /file:/a
// b.tif comes back from the split in one piece. Quotes inside an argument are removed, as the
// split knows no escape for them, and empty arguments are dropped.
QString MainJoinCmdLine(const QStringList &Args)
{
    QStringList Out;
    for (QString A : Args) {
        A.remove(QLatin1Char('"'));
        if (A.isEmpty())
            continue;
        const bool Blank = std::any_of(A.begin(), A.end(), [](QChar C) { return C.unicode() <= 32; });
        Out.append(Blank ? QLatin1Char('"') + A + QLatin1Char('"') : A);
    }
    return Out.join(QLatin1Char(' '));
}

// Turns plain names of existing files into /file: arguments with absolute paths, so they still
// hold in a process with another working folder. With WorkDir /data, an existing b.tif becomes
// /file:/data/b.tif. Options and names that are not files pass unchanged.
QStringList MainPlainPathsAsFiles(const QStringList &Args, const QString &WorkDir)
{
    static const char *const Options[] = {"/mon:", "/restart", "/dir:", "/file:"};
    QStringList Out;
    for (const QString &A : Args) {
        const bool Option = std::any_of(std::begin(Options), std::end(Options), [&](const char *O) {
            return A.startsWith(QLatin1String(O), Qt::CaseInsensitive);
        });
        // A relative name is resolved against WorkDir and not against this process's own folder;
        // an absolute one ignores WorkDir.
        const QFileInfo F(QDir(WorkDir), A);
        Out << (!Option && !A.isEmpty() && F.isFile() ? QStringLiteral("/file:") + F.absoluteFilePath() : A);
    }
    return Out;
}

// The text is stored before the command is posted, because the command carries no text and its
// handler reads ProgPendingCmdLine.
void MainHandOver(const QString &CmdLine)
{
    ProgPendingCmdLine = CmdLine;
    MainPostCommand(EvtCmdOpenPending);
}

bool MainPostCaption(const QString &Caption)
{
    // The program keeps the text; the command only says that it changed, so
    // a collapsed or undelivered command loses nothing.
    MainPendingCaption = Caption;
    return MainPostCommand(EvtCmdCaption);
}

// The meaning of the parameters depends on the command: nPrm1 is the buffer, with 0 for the active
// one, nPrm2 is mostly an image index, and nPrm3 an extra value. Returns true for every command,
// including unknown ones and those that find no buffer.
bool MainCommand(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3, intptr_t,
                 double fPrm5, double fPrm6, uint32_t)
{
    // The handle goes through ImgBuffLive because a posted command can arrive after its buffer is
    // gone.
    PImgBuffer B = nPrm1 == 0 ? ImgBuffLive(EvtBufPrm(ActImgBuff)) : ImgBuffLive(nPrm1);
    const int32_t I = int32_t(nPrm2);
    const int32_t P3 = int32_t(nPrm3);
    switch (EventID) {
    case EvtCmdTimerTick:
        MainTimerTick();
        return true;
    case EvtCmdTextSave:
        TxtBuffSaveAs();
        return true;
    case EvtCmdTextPrint:
        TxtBuffPrint();
        return true;
    case EvtCmdTextCopy:
        TxtBuffCopyToClipboard();
        return true;
    case EvtCmdInfoCopy:
        ImgInfoCopyToClipboard();
        return true;
    case EvtCmdInfoPrint:
        ImgInfoPrint();
        return true;
    case EvtCmdInfoSpreadsheet:
        ImgInfoSendToExcel();
        return true;
    case EvtCmdInfoWordProcessor:
        ImgInfoSendToWord();
        return true;
    case EvtCmdInfoWordPad:
        ImgInfoSendToWordPad();
        return true;
    case EvtCmdInfoCommentCopy:
        ImgInfoCopyComment();
        return true;
    case EvtCmdMetricUnit:
        // The default unit is changed even when no buffer is live; only the notification needs
        // one.
        DefMetricUnit = P3;
        if (ImgBuffLive(EvtBufPrm(ActImgBuff)))
            EvtPostBuf(ActImgBuff, EvtBufMetricUnitChanged, I, P3);
        return true;
    case EvtCmdCaption:
        MainCaptionText = MainPendingCaption;
        if (auto *Form = qobject_cast<QWidget *>(MainMsgTarget.data()))
            Form->setWindowTitle(MainCaptionText);
        return true;
    case EvtCmdLastSession:
        CheckLastSession();
        return true;
    case EvtCmdOpenPending:
        OpenPending();
        // The start's own opening.
        if (!ProgIsStarting && WndStackHeld())
            MainPostCommand(EvtCmdStartShown);
        return true;
    case EvtCmdStartShown: {
        // Posted again until two rounds in a row found no other event
        // waiting, so that what the opening caused has happened.
        const intptr_t Quiet = EvtQueueCount() == 0 ? nPrm3 + 1 : 0;
        // nPrm2 counts the rounds and nPrm3 the quiet ones in a row. An empty queue takes Quiet
        // from 0 to 1 and then 2, and one waiting event sets it back to 0. After 100 rounds the
        // windows are released in any case, so a queue that stays busy cannot hold them back.
        if (Quiet < 2 && nPrm2 < MainStartRoundsMax)
            MainPostCommand(EvtCmdStartShown, 0, nPrm2 + 1, Quiet);
        else
            WndStackRelease();
        return true;
    }
    case EvtCmdSpcSaveActive:
        // An active spectrum is required here, unlike the group and series commands, which work on
        // the selected or active ones.
        if (SpcBuffGetActiveSpc() >= 0)
            SpcBuffSaveFile(SpcBuffGetHandle(), SpcBuffGetActivePkg(), SpcBuffGetActiveSpc(), QString());
        return true;
    case EvtCmdSpcSaveGroup:
        SpcBuffSaveGroup(SpcBuffGetHandle(), SpcBuffGetActivePkg(), SpcBuffSelectedOrActive(), QString());
        return true;
    case EvtCmdSpcSaveSeries:
        SpcBuffSaveSeries(SpcBuffGetHandle(), SpcBuffGetActivePkg(), SpcBuffSelectedOrActive(), QString());
        return true;
    case EvtCmdGraphPrint:
        GraphViewerPrint(I);
        return true;
    case EvtCmdGraphCopy:
    case EvtCmdGraphCopyAgain:
        GraphViewerCopyToClipboard(I);
        return true;
    case EvtCmdShowContrast:
        BCShowForm();
        return true;
    case EvtCmdShowPanorama:
        PanormShowForm(I != 0, P3 == 1);
        return true;
    case EvtCmdShowDatabase:
        DBShowForm();
        return true;
    case EvtCmdCloseContrast:
        if (BCFormIsShowing())
            BCCloseForm();
        return true;
    case EvtCmdShowMeasurement:
        MeasureShowForm();
        // Here nPrm2 is a tool type, not an image index. A value outside 0 to ttWaterMark just
        // shows the window without choosing a type.
        if (I >= 0 && I <= ttWaterMark && ImgBuffLive(EvtBufPrm(ActImgBuff))) {
            const int32_t A = ImgBuffGetActive(ActImgBuff);
            // As the window's own type buttons do: the Marker Settings
            // window follows, a type without tools arms their creation.
            if (ImgIndexValid(ActImgBuff, A))
                ToolModeSelectType(ActImgBuff, A, I);
        }
        MeasureUpdateActive();
        return true;
    case EvtCmdShowCalibration:
        // Bit 0 of nPrm2 is a flag, so 1 and 3 both set it.
        CalibrShowForm(MagnTable, (I & 1) != 0, P3);
        return true;
    case EvtCmdShowCalibrationItem:
        if (auto *Form = dynamic_cast<TMainForm *>(MainMsgTarget.data()))
            if (QAction *A = Form->Item(QStringLiteral("mniIMGcalibr")))
                A->setVisible(true);
        return true;
    case EvtCmdRestoreWindows:
        CfgRestoreImgWnds();
        if (ImgBuffLive(EvtBufPrm(ActImgBuff)))
            ImgWndUpdatePlacement(ActImgBuff, ImgBuffGetActive(ActImgBuff), true);
        return true;
    default:
        break;
    }
    // The commands below work on the buffer given by nPrm1; if it is gone, the command counts as
    // handled.
    if (B == nullptr)
        return true;
    switch (EventID) {
    case EvtCmdShowImage:
        if (!ImgIndexValid(B, I))
            break;
        // The image is activated and its window shown before the events are posted, so that their
        // receivers already find it active.
        ImgBuffActivate(B, I, 1);
        ImgWndShow(B, I, true);
        EvtPostBuf(B, EvtBufShowImage, I);
        EvtPostBuf(B, EvtBufImgDataChanged, I);
        EvtPostWnd(B, EvtWndRender, I);
        break;
    case EvtCmdMagnification: {
        // Diffraction-like images are scaled by the camera length.
        const int32_t S = ImgBuffGetScanImg(B);
        // The table is chosen by the scan image S, while the updates below go to image I, which
        // may be another one.
        const bool Reciprocal = ImgIndexValid(B, S) && (ImgIsFFT(B, S) || ImgHasCenterFlag(B, S));
        CurrMagnCalibr = MagnTableGetCalibr(Reciprocal ? CamLenTable : MagnTable, TEMGetMagnValue());
        if (ImgIndexValid(B, I)) {
            ImgToolNotifyActiveChanged(B, I, false);
            ImgWndUpdateStatusTexts(B, I);
        }
        CalibrUpdateForm();
        EvtPostBuf(B, EvtBufToolsChanged, I);
        break;
    }
    case EvtCmdBrightness:
        // The slider position, 0 to 200, comes in nPrm3; values beyond that are held at the ends
        // by Lerp200.
        BrightnessContrast(B, I, double(P3), true);
        break;
    case EvtCmdContrast:
        BrightnessContrast(B, I, double(P3), false);
        break;
    case EvtCmdAutoRange:
        AutoRangeFromStat(B, I);
        break;
    case EvtCmdStatReport:
        ImgBuffStatReport(B);
        break;
    case EvtCmdBitDepthRange:
        BitDepthRange(B, I);
        break;
    case EvtCmdSetRange:
        // fPrm5 is the lower and fPrm6 the upper limit, the same for all target images.
        for (const int32_t J : Targets(B, I))
            SetManualRange(B, J, fPrm5, fPrm6);
        break;
    default:
        break;
    }
    return true;
}
