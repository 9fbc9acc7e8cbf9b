// The buffers that live for the whole run, the print object with its image
// fields, and images put into the print preview.
#include "app/Main_U.h"

#include "core/MatFun_L.h"
#include "graphs/BandStat_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/RegionStat_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "platform/FormatSettings.h"
#include "core/Format_L.h"
#include "services/Except_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"
#include "print/PrintPreview_U.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QPainter>

#include <cmath>
#include <utility>

// The print object is handed the addresses of these elements as user data, so the array has to
// keep its place for as long as that object may use them.
std::array<TPrintSlot, 6> MainPrintSlots;
std::function<bool(const QString &FileName)> MainLoadImageFileHook;
std::array<int32_t, 16> MainPrintFieldIndex{};
std::function<bool()> MainPrinterInstalledHook;
int32_t MainColorBalanceSpc = -1;

namespace {

// The shut-down frees the run's buffers and the program block frees what a
// loop ended otherwise left: the second of the two finds nothing to free.
bool g_buffersLive = false;

// The position in this table is the field number that MainFillPrintFields passes to its helper F.
// Reordering the names without changing those numbers would put texts into the wrong fields.
const char *const PrintFieldNames[16] = {
    "<$Exposure$>", "<$Size$>",       "<$Data type$>",  "<$Magnification$>", "<$Minimum$>",  "<$Maximum$>",
    "<$Mean$>",     "<$RMS$>",        "<$Image Info$>", "<$Metric Units$>",  "<$Tool info$>", "<$Binning$>",
    "<$Sensor bits$>", "<$Spectrum magnification$>", "<$Energy loss$>", "<$High voltage$>"};

QString Tr(const char *Text) { return LngTranslate(QString::fromLatin1(Text)); }

// A number with thousand separators and two decimals.
QString NumberText(double V)
{
    QString S = FloatToStrF(V, ffFixed, 15, 2);
    const qsizetype Sep = S.indexOf(FormatSettings.DecimalSeparator);
    const qsizetype Start = S.startsWith(QLatin1Char('-')) ? 1 : 0;
    for (qsizetype P = (Sep < 0 ? S.size() : Sep) - 3; P > Start; P -= 3)
        S.insert(P, FormatSettings.ThousandSeparator);
    return S;
}

} // namespace

bool MainPrinterInstalled()
{
    if (MainPrinterInstalledHook)
        return MainPrinterInstalledHook();
    // A printer installed, or the print object printing to a PDF file.
    return PrintPrinterReady();
}

QString MainPrintValueText(double V, double RangeWidth)
{
    QString S = FloatToStrF(V, ffFixed, 10, RangeWidth > 100 ? 0 : 5);
    // Trailing zeros of the decimals go, and a bare separator with them.
    const QChar Sep = FormatSettings.DecimalSeparator;
    // Zeros are cut only behind a decimal separator; without this test a whole number such as
    // "100" would shrink to "1". With five decimals "12.50000" becomes "12.5", and "3.00000"
    // becomes "3." and then "3".
    if (S.contains(Sep)) {
        while (S.endsWith(QLatin1Char('0')))
            S.chop(1);
        if (S.endsWith(Sep))
            S.chop(1);
    }
    return S;
}

// DefImgDataType is read here, so MainUInit has to run first. The live flag is set as the last
// step, and until then ProgFreeBuffers does nothing.
void ProgCreateBuffers()
{
    ImgBuffCreate(&MainImgBuff, 1, 1024, 1024, QStringLiteral("BUFFER1"), DefImgDataType, true);
    // The buffer grows to ten images only when the check returns no text; otherwise it stays as it
    // was created.
    if (ImgBuffCheckResize(&MainImgBuff, 10, true, false).isEmpty())
        ImgBuffSetCount(&MainImgBuff, 10, 128, 128);
    MainImgBuff.bIsCanBeRenamed = 0;
    // Clearing this flag also keeps the buffer out of the loop in ProgFreeBuffers, which destroys
    // it in a step of its own.
    MainImgBuff.bIsCanBeDestroyed = 0;
    MainImgBuff.bIsCanBeRemoved = 0;
    MainImgBuffListIndex = ImgBuffListAdd(&MainImgBuff);
    ActImgBuff = &MainImgBuff;
    ImgBuffCreate(&TmpImgBuff, 1, 32, 32, QStringLiteral("TMP"), DefImgDataType, false);
    TmpImgBuff.bIsCanBeRenamed = 0;
    TmpImgBuff.bIsCanBeDestroyed = 0;
    TmpImgBuff.bIsCanBeRemoved = 0;
    ImgBuffRegister(&TmpImgBuff, false);
    MainColorBalanceSpc = SpcDataBuffCreate(1, 1, 2048, BDT_FLOAT64);
    // The active buffer is looked up at each call, not captured, so the hook follows later changes
    // of ActImgBuff. It gives false when that buffer is not live or MainOpenImageHook is still
    // empty.
    MainLoadImageFileHook = [](const QString &FileName) {
        PImgBuffer B = ImgBuffLive(EvtBufPrm(ActImgBuff));
        return B != nullptr && MainOpenImageHook && MainOpenImageHook(B, ImgBuffGetActive(B), FileName);
    };
    MathBuildSinCosTables();
    g_buffersLive = true;
}

void ProgFreeBuffers()
{
    // The flag is read and cleared in one step, so a repeated call returns here before it could
    // destroy a buffer twice.
    if (!std::exchange(g_buffersLive, false))
        return;
    BandStatFree();
    ExceptAddonText.clear();
    // Copy: destroying takes a buffer off the lists.
    const std::vector<TImgBuffListCandidate> Live = LiveImgBuffs;
    // The main and TMP buffers follow below in a fixed order, and the gallery buffer is left to
    // its galleries or to MainUDone.
    for (const TImgBuffListCandidate &C : Live)
        if (C.ImgBuff && C.ImgBuff->bIsCanBeDestroyed && C.ImgBuff != &MainImgBuff && C.ImgBuff != &TmpImgBuff &&
            C.ImgBuff != &GlrImgBuff)
            ImgBuffDestroy(C.ImgBuff);
    ImgBuffDestroy(&MainImgBuff);
    // The text names the step under way and is cleared after the last one, so it stays set only if
    // a step is left by an exception.
    ExceptAddonText = QStringLiteral("Destroying TmpBuffer\r\n");
    ImgBuffDestroy(&TmpImgBuff);
    ExceptAddonText = QStringLiteral("Destroying ColorBalance\r\n");
    if (MainColorBalanceSpc >= 0)
        SpcDataBuffFree(MainColorBalanceSpc);
    // Back to "none", so the freed handle cannot be used or freed again.
    MainColorBalanceSpc = -1;
    ExceptAddonText.clear();
    if (ActImgBuff == &MainImgBuff)
        ActImgBuff = nullptr;
}

void MainCreatePrintObject()
{
    // An existing object is kept, since adding the 16 fields to it again would duplicate them and
    // overwrite the indexes in MainPrintFieldIndex.
    if (PrintObject)
        return;
    PrintObject = std::make_unique<TPrintObject>();
    for (int32_t K = 0; K < 16; ++K)
        MainPrintFieldIndex[size_t(K)] = PrintObject->AddField(Tr(PrintFieldNames[K]), 0);
}

void MainFreePrintObject()
{
    PrintObject.reset();
}

void MainFillPrintFields(PImgBuffer B, int32_t I, int32_t K)
{
    // Without a print object or with an invalid image index, object K is left untouched.
    if (!PrintObject || !ImgIndexValid(B, I))
        return;
    TPrintObject &P = *PrintObject;
    const tImg &Img = ImgSlot(B, I);
    const TDataHdrImg &H = Img.DataHdrImg;
    P.SetTitle(K, ImgGetName(B, I));
    // An "am/pm" in either time format, in any case, selects the twelve-hour form; the time itself
    // has the fixed pattern h:nn:ss.
    const bool Twelve = FormatSettings.LongTimeFormat.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                        FormatSettings.ShortTimeFormat.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
    P.SetDateTime(K, PlatFormatDateTime(FormatSettings.ShortDateFormat + QStringLiteral(" h:nn:ss") +
                                            (Twelve ? QStringLiteral(" am/pm") : QString()),
                                        ImgGetDateTime(B, I)));
    // Translates a position in PrintFieldNames into the index AddField returned for it; the two
    // need not be equal.
    const auto F = [&](int32_t Field, const QString &Text) { P.SetField(K, MainPrintFieldIndex[size_t(Field)], Text); };
    double Lo = 0, Hi = 0;
    ImgGetVisRange(B, I, Lo, Hi);
    // The width of the visible range sets the decimals of minimum, maximum, mean and RMS alike: a
    // range 0..4095 prints whole numbers, 0..1 up to five decimals.
    const double Width = std::fabs(Hi - Lo);
    F(0, QStringLiteral("%1: %2 %3").arg(Tr("<$Exposure$>")).arg(H.DataExposure / 1000).arg(Tr("<$ms$>")));
    F(1, QStringLiteral("%1: %2 x %3").arg(Tr("<$Size$>")).arg(H.Xsize).arg(H.Ysize));
    F(2, QStringLiteral("%1: %2").arg(Tr("<$Data type$>"), ImgGetDataTypeName(B, I)));
    F(3, QStringLiteral("%1: %2").arg(Tr("<$Magnification$>"), ImgGetMagnName(B, I)));
    F(4, Tr("<$Minimum$>") + QStringLiteral(" : ") + MainPrintValueText(Lo, Width));
    F(5, Tr("<$Maximum$>") + QStringLiteral(" : ") + MainPrintValueText(Hi, Width));
    TStatPrmImg Stat;
    const int32_t Data = ImgGetDataHandle(B, I);
    if (Data >= 0)
        StatArrRect(Data, Stat, 0, 0, H.Xsize, H.Ysize);
    F(6, Tr("<$Mean$>") + QStringLiteral(" : ") + MainPrintValueText(Stat.Mean, Width));
    F(7, Tr("<$RMS$>") + QStringLiteral(" : ") + MainPrintValueText(Stat.Rms, Width));
    const QString Info = DataHdrImgGetDataInfo(H);
    F(8, Tr("<$Image Info$>") + QStringLiteral(" : ") + Info);
    const tInfoTool &Tool = Img.OprHdrImg.InfoToolCoord;
    F(9, Tr("<$Metric Units$>") + QStringLiteral(": ") + LngTranslate(Tool.ToolUnitName));
    F(10, Tr("<$Tool$>") + QStringLiteral(" : ") + Tool.ToolCoordInf);
    F(11, QStringLiteral("%1: %2 x %3").arg(Tr("<$Binning$>")).arg(H.HorzGrpImg).arg(H.VertGrpImg));
    F(12, QStringLiteral("%1: %2").arg(Tr("<$Sensor bits$>")).arg(H.NumBits));
    F(13, QStringLiteral("%1: %2").arg(Tr("<$Spectrum magnification$>")).arg(int64_t(std::nearbyint(H.EMSSpcMagn))));
    F(14, QStringLiteral("%1: %2").arg(Tr("<$Energy loss$>"), NumberText(H.EMSEnergy)));
    // Dividing by 1000.0 keeps the fraction until the rounding, which in the default mode takes
    // halves to the even number: 80500 gives 80.5 and prints as 80.
    F(15, QStringLiteral("%1: %2").arg(Tr("<$High voltage$>")).arg(int64_t(std::nearbyint(H.EMSHightVoltage / 1000.0))));
    // The comment comes from the first of three sources that is not empty: Info, then Wide, then
    // the long comment alone. The first two are passed on together with the long comment.
    const QString Wide = DataHdrImgGetDataInfoW(H);
    const QString Long = ImgGetLongComment(B, I);
    // The fixed fields may hold only the start of the comment: the page
    // prints it whole where its cell has room.
    if (!Info.isEmpty())
        P.SetComment(K, DataHdrImgWholeText(Info, Long));
    else if (!Wide.isEmpty())
        P.SetComment(K, DataHdrImgWholeText(Wide, Long));
    else if (!Long.isEmpty())
        P.SetComment(K, Long);
}

void MainPrintAfterDraw(int32_t, QPainter *, const QRect &Page, void *UserData)
{
    const auto *S = static_cast<const TPrintSlot *>(UserData);
    if (S == nullptr || !ImgIndexValid(ImgBuffLive(EvtBufPrm(S->ImgBuff)), S->ImgIndex))
        return;
    // The labels and the scale bar are drawn over the picture by the tool
    // kinds once they draw on a page; the picture already carries them.
    Q_UNUSED(Page);
}

// I = -1 stands for the active image and counts only when the selection is not used. Ask = 0 takes
// a selection without a question; otherwise a "no" falls back to the single image. False is
// returned before anything is put into the preview.
bool MainPrintImages(PImgBuffer B, int32_t I, int32_t Ask, int32_t Tools)
{
    if (!PrintObject || ImgBuffLive(EvtBufPrm(B)) == nullptr)
        return false;
    if (!MainPrinterInstalled()) {
        MsgError({Tr("<$Printer not installed!$>")});
        return false;
    }
    const int32_t N = ImgBuffCountSelected(B, 0);
    bool UseSelection = false;
    if (N > 0) {
        if (Ask == 0)
            UseSelection = true;
        else
            UseSelection = MsgConfirm({N > 5 ? Tr("<$Do you want to print first six Selected images?$>")
                                             : Tr("<$Do you want to print all Selected images?$>")});
    }
    MouseSetHourGlass();
    TPrintObject &P = *PrintObject;
    P.Prepare();
    P.OnAfterDrawObj = MainPrintAfterDraw;
    // K is the next free slot. An open preview is added to, a closed one starts again at 0: with 4
    // objects shown and 5 images selected, K runs from 4 to 6 and only the first two selected
    // images go in.
    int32_t K = P.Visible() ? P.ObjNum() : 0;
    if (K >= 6) {
        if (!MsgConfirm({Tr("<$Print Preview is full.$>"), Tr("<$Are you want clear it?$>")})) {
            // The hourglass is already on, so this early return has to take it off as well.
            MouseSetDefault();
            return false;
        }
        // Nothing is erased here: the new images overwrite the slots from the first on, and
        // SetObjNum later sets the count to the new ones.
        K = 0;
    }
    // The buffer's tool print mode decides; mode 0 asks when the caller wants tools.
    const int32_t Mode = ImgBuffGetToolPrintMode(B);
    // Mode 1 prints with tools and never asks; any mode other than 0 and 1 prints without them.
    bool WithTools = Mode == 1;
    if (Tools != 0 && Mode == 0)
        WithTools = MsgConfirm({Tr("<$Do you want to copy image(s) with tools (cursor,...)?$>")});
    // Fills slot K and moves K on, so K must be below 6 on entry or the slot array is overrun. K
    // is captured by reference, which lets SetObjNum below see the final count.
    const auto Put = [&](int32_t J) {
        QPicture Picture;
        TRect Whole, Inner;
        ImgWndSnapshotAll(B, J, WithTools, Picture, Whole, Inner, true, true);
        P.SetPrintObj(K, &Picture);
        MainPrintSlots[size_t(K)] = {B, J, WithTools, Whole, Inner};
        P.SetUserData(K, &MainPrintSlots[size_t(K)]);
        MainFillPrintFields(B, J, K);
        ++K;
    };
    if (UseSelection) {
        for (int32_t J = 0; J < ImgBuffGetCount(B) && K < 6; ++J)
            if (ImgIsSelected(B, J))
                Put(J);
        P.SetObjNum(K);
    } else {
        // No limit test is needed for the single image, because a K of 6 or more was either
        // refused or set to 0 above.
        const int32_t J = I == -1 ? ImgBuffGetActive(B) : I;
        Put(J);
        P.SetObjNum(K);
    }
    P.ShowPreview(false);
    MouseSetDefault();
    return true;
}
