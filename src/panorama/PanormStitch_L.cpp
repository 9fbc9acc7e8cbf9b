/*
 * Decides which of two overlapping tiles is drawn on top, works out the bounds of the placed tiles
 * and copies them into one new image. The stitch takes the bounds, reuses or appends a result
 * image, gives it the last tile's headers and item type, and then copies the tiles from back to
 * front, so a later tile overwrites an earlier one. The stitch and the bounds read the positions
 * stored with the images, while the seam comparison uses the cell origin plus the mount shift.
 */
#include "panorama/PanormStitch_L.h"

#include "core/Array_L.h"
#include "core/Img_H.h"
#include "core/Events_H.h"
#include "core/Memory_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"
#include "panorama/PanormTiles_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <vector>

// Works in A's pixels, with B offset by (DX, DY). If A is 100 wide and B starts at column 80 on
// side 6, the overlap is columns 80 to 99: S1 sums the differences in columns 80 and 81, S2 those
// in 98 and 99. Order is set to 1 first, so every early return leaves A and B as they are.
void PanormCompareSeams(int32_t DataA, int32_t DataB, int32_t AX, int32_t AY, int32_t BX, int32_t BY, int32_t Side,
                        int32_t &Order)
{
    Order = 1;
    int32_t WA = 0, HA = 0, WB = 0, HB = 0;
    if (!ArrGetSize(DataA, WA, HA) || !ArrGetSize(DataB, WB, HB))
        return;
    const int64_t DX = int64_t(BX) - AX, DY = int64_t(BY) - AY;
    const int64_t L = std::max<int64_t>(0, DX), T = std::max<int64_t>(0, DY);
    // R and B are the last shared column and row, inclusive, hence the + 1 in the sizes below.
    const int64_t R = std::min<int64_t>(WA - 1, DX + WB - 1), B = std::min<int64_t>(HA - 1, DY + HB - 1);
    if (R - L + 1 < 3 || B - T + 1 < 3)
        return;
    const int32_t W = int32_t(R - L + 1), H = int32_t(B - T + 1);
    const int32_t TypeA = ArrGetItemType(DataA), TypeB = ArrGetItemType(DataB);
    std::vector<double> VA(static_cast<size_t>(W)), VB(static_cast<size_t>(W));
    // Sums of A - B over the first two and the last two columns (sides 2, 6)
    // or rows (sides 4, 8) of the overlap.
    double S1 = 0, S2 = 0;
    const bool ByColumns = Side == 2 || Side == 6;
    for (int32_t Y = 0; Y < H; ++Y) {
        // In an overlap three rows high, row 1 is both among the first two and the last two and
        // counts in both sums.
        const bool RowFirst = Y < 2, RowLast = Y >= H - 2;
        if (!ByColumns && !RowFirst && !RowLast)
            continue;
        const void *PA = ArrGetLine(DataA, int32_t(T) + Y);
        const void *PB = ArrGetLine(DataB, int32_t(T - DY) + Y);
        // By columns only the two first and two last columns count: the
        // items between would add nothing but zeros.
        const auto Convert = [&](int32_t X, int32_t N) {
            // Index X means the same panorama column in both buffers: with DX 80, L is 80, so X =
            // 0 reads column 80 of A and column 0 of B.
            return ArrConvertRun(VA.data(), uint32_t(X), itFloat64, PA, uint32_t(L + X), TypeA, uint32_t(N)) &&
                   ArrConvertRun(VB.data(), uint32_t(X), itFloat64, PB, uint32_t(L - DX + X), TypeB, uint32_t(N));
        };
        // Up to four columns the two end pairs touch or overlap, so the row is converted in one
        // run.
        const bool Ends = ByColumns && W > 4;
        if (!PA || !PB || !(Ends ? Convert(0, 2) && Convert(W - 2, 2) : Convert(0, W)))
            continue;
        // Goes from column 1 straight to W - 2, because the columns between were not converted;
        // for W = 20 it visits 0, 1, 18 and 19.
        for (int32_t X = 0; X < W; X = Ends && X == 1 ? W - 2 : X + 1) {
            const double D = VA[size_t(X)] - VB[size_t(X)];
            const bool First = ByColumns ? X < 2 : RowFirst;
            const bool Last = ByColumns ? X >= W - 2 : RowLast;
            S1 += First ? D : 0.0;
            S2 += Last ? D : 0.0;
        }
    }
    // For partly overlapping neighbours, the sum that must be larger is the one along A's own
    // border: its left edge for side 2, bottom for 4, right for 6, top for 8. Equal sums keep
    // Order at 1.
    if ((Side == 2 && S1 > S2) || (Side == 4 && S2 > S1) || (Side == 6 && S2 > S1) || (Side == 8 && S1 > S2))
        Order = -1;
}

// Only ever raises B; an Order of 1 changes nothing. The side comes from the grid cells, tested in
// turn, and whatever is not left, above or below counts as right, so the two tiles must be grid
// neighbours.
void PanormFixOverlapOrder(int32_t TileA, int32_t TileB)
{
    const int32_t IA = PanormTileImage(TileA), IB = PanormTileImage(TileB);
    if (!ImgIndexValid(ActImgBuff, IA) || !ImgIndexValid(ActImgBuff, IB) || NxPnrm <= 0)
        return;
    const int32_t CA = TileA % NxPnrm, RA = TileA / NxPnrm, CB = TileB % NxPnrm, RB = TileB / NxPnrm;
    const int32_t Side = CA == CB + 1 ? 2 : RA == RB + 1 ? 8 : RB == RA + 1 ? 4 : 6;
    const int32_t DA = ImgGetDataHandle(ActImgBuff, IA), DB = ImgGetDataHandle(ActImgBuff, IB);
    int32_t AX = 0, AY = 0, BX = 0, BY = 0, Order = 1;
    PanormTilePos(TileA, AX, AY);
    PanormTilePos(TileB, BX, BY);
    {
        TArrSessions Sessions;
        if (!Sessions.Open({DA, DB}, -1))
            return;
        PanormCompareSeams(DA, DB, AX, AY, BX, BY, Side, Order);
    }
    if (Order == -1)
        PanormBringToFront(TileB);
}

// Each side of Crop is narrowed only by the tiles of its own border row or column. Two tiles 100
// high side by side, the second 5 lower, give Full rows 0 to 105 and Crop rows 5 to 100. The
// result speaks for Crop alone: Full can be usable when it is false.
bool PanormGetBounds(TRect &Full, TRect &Crop)
{
    Full = Crop = {0, 0, -1, -1};
    const int32_t N = std::min(PnrmTileCount, PnrmMaxTiles);
    if (N <= 0 || NxPnrm <= 0)
        return false;
    // A tile without a valid image yields an empty rectangle at the origin.
    const auto TileRect = [](int32_t T) {
        int32_t X = 0, Y = 0, W = 0, H = 0;
        const int32_t I = PanormTileImage(T);
        PanormGetImgPos(I, X, Y);
        PanormGetImgSize(I, W, H);
        return TRect{X, Y, X + W, Y + H};
    };
    for (int32_t T = 0; T < N; ++T) {
        const TRect R = TileRect(T);
        Full = T == 0 ? R
                      : TRect{std::min(Full.Left, R.Left), std::min(Full.Top, R.Top), std::max(Full.Right, R.Right),
                              std::max(Full.Bottom, R.Bottom)};
    }
    Crop = Full;
    for (int32_t R = 0; R < NyPnrm; ++R)
        for (int32_t C = 0; C < NxPnrm; ++C) {
            const int32_t T = R * NxPnrm + C;
            if (T >= N)
                continue;
            const TRect Q = TileRect(T);
            if (R == 0)
                Crop.Top = std::max(Crop.Top, Q.Top);
            if (R == NyPnrm - 1)
                Crop.Bottom = std::min(Crop.Bottom, Q.Bottom);
            if (C == 0)
                Crop.Left = std::max(Crop.Left, Q.Left);
            if (C == NxPnrm - 1)
                Crop.Right = std::min(Crop.Right, Q.Right);
        }
    return Crop.Right - Crop.Left > 0 && Crop.Bottom - Crop.Top > 0;
}

// The search starts behind the highest image in use as a tile: with images 0 to 3 placed, at 4.
// Free images before that are not considered, nor is one beyond the tile table's size.
int32_t PanormFindResultSlot()
{
    const PImgBuffer B = ActImgBuff;
    if (!B)
        return -1;
    const int32_t M = std::min(ImgBuffGetCount(B), PnrmMaxTiles);
    int32_t Start = 0;
    for (int32_t T = 0; T < M; ++T)
        Start = std::max(Start, PnrmTileImg[size_t(T)] + 1);
    for (int32_t I = Start; I < M; ++I)
        if (!ImgIsSelected(B, I) && !ImgIsLocked(B, I) && ImgIsEmpty(B, I))
            return I;
    return -1;
}

namespace {

// The hour-glass while the stitch copies.
class TWaitCursor {
public:
    TWaitCursor()
    {
        // The cast finds out whether a GUI application is running; the destructor repeats the test
        // so that each override set is also restored.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TWaitCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time.
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// One tile copied into the result at (X, Y), through its range [Lo', Hi']
// onto [Lo, Hi]; a flat range writes 0. Rows and columns outside the result
// are skipped.
void CopyTile(int32_t Dst, int32_t Src, int32_t X, int32_t Y, double TLo, double THi, double Lo, double Hi)
{
    int32_t W = 0, H = 0, DW = 0, DH = 0;
    ArrGetSize(Src, W, H);
    ArrGetSize(Dst, DW, DH);
    // The source columns that land inside the result. With X = -20, W = 100 and DW = 60 they run
    // from 20 up to 80, and the first goes to result column 0.
    const int64_t I0 = std::max<int64_t>(0, -int64_t(X)), I1 = std::min<int64_t>(W, int64_t(DW) - X);
    if (I1 <= I0)
        return;
    const int32_t N = int32_t(I1 - I0);
    const int32_t ST = ArrGetItemType(Src), DT = ArrGetItemType(Dst);
    std::vector<double> V(static_cast<size_t>(N));
    const bool Flat = THi == TLo;
    // Linear map of TLo to Lo and THi to Hi: from 100..300 to 0..1 the scale is 0.005 and 200
    // becomes 0.5. Values outside the tile's range are not clamped here.
    const double Scale = Flat ? 0.0 : (Hi - Lo) / (THi - TLo);
    for (int32_t K = 0; K < H; ++K) {
        const int64_t Row = int64_t(Y) + K;
        if (Row < 0 || Row >= DH)
            continue;
        const void *S = ArrGetLine(Src, K);
        if (Flat) {
            std::fill(V.begin(), V.end(), 0.0);
        } else {
            if (!S || !ArrConvertRun(V.data(), 0, itFloat64, S, uint32_t(I0), ST, uint32_t(N)))
                std::fill(V.begin(), V.end(), TLo); // an unreadable pixel takes the low end
            for (double &Px : V)
                Px = Lo + Scale * (Px - TLo);
        }
        void *D = ArrGetLine(Dst, int32_t(Row));
        if (D)
            ArrConvertRun(D, uint32_t(int64_t(X) + I0), DT, V.data(), 0, itFloat64, uint32_t(N));
    }
}

} // namespace

// The bounds and the last tile are checked before a slot is taken, so those refusals leave the
// buffer untouched. Once the slot is held, each early exit goes through Undo.
void PanormStitch(bool Crop)
{
    const PImgBuffer B = ActImgBuff;
    TRect Full, Cropped;
    const bool CropOk = PanormGetBounds(Full, Cropped);
    // Without cropping only the whole bounds must hold pixels.
    if (!B || PnrmTileCount <= 0 || (Crop && !CropOk))
        return;
    const TRect R = Crop ? Cropped : Full;
    const int64_t W = int64_t(R.Right) - R.Left, H = int64_t(R.Bottom) - R.Top;
    if (W <= 0 || H <= 0 || W > INT32_MAX || H > INT32_MAX)
        return;
    // The tile with the highest number serves as the model for the headers, the view settings and
    // the item type.
    const int32_t Last = PanormTileImage(std::min(PnrmTileCount, PnrmMaxTiles) - 1);
    if (!ImgIndexValid(B, Last))
        return;
    double Lo = 0, Hi = 0;
    PanormGetRange(Lo, Hi);
    const int32_t OldCount = ImgBuffGetCount(B);
    int32_t C = PanormFindResultSlot();
    const bool Appended = C < 0;
    if (Appended) {
        C = OldCount;
        if (!ImgBuffSetSize(B, OldCount + 1, int32_t(W), int32_t(H), false, false))
            return;
    }
    // A stitch that stops leaves no image named as a tile over unset pixels.
    const auto Undo = [&] {
        if (Appended)
            ImgBuffSetSize(B, OldCount, 0, 0, false, false);
        else
            ImgClear(B, C, 0, 0);
    };
    const int32_t Type = ArrGetItemType(ImgGetDataHandle(B, Last));
    ImgCopyHeader(B, C, B, Last);
    ImgCopyFileHdr(B, C, B, Last);
    ImgCopyViewSettings(B, C, B, Last);
    tOprHdrImg &Opr = B->ImgArr[size_t(C)].OprHdrImg;
    for (int32_t T = 0; T < int32_t(Opr.ToolImgArr.size()); ++T)
        if (ImgToolGetType(B, C, T) != 8)
            ImgToolSetVisible(B, C, T, false);
    Opr.CurrTypeTool = 0;
    ImgSetSelected(B, C, false);
    ImgSetLocked(B, C, false);
    const int32_t Dst = ImgGetDataHandle(B, C);
    ArrClear(Dst);
    ArrSetCanBeSwapped(Dst, false);
    if (!ImgSetSize(B, C, int32_t(W), int32_t(H), Type)) {
        Undo();
        return;
    }
    const TWaitCursor Wait;
    // An image of 10000 x 8000 with 2-byte items needs 160000000 bytes. The lower bound of 1 keeps
    // an item size of 0 or less from making the need vanish.
    const uint64_t Needed = uint64_t(W) * uint64_t(H) * uint64_t(std::max<int64_t>(TypeGetSize(Type), 1));
    const uint64_t Available = MemGetAvailable();
    if (Available < Needed && !ArrSwapOutOldest(Needed - Available)) {
        MsgError({LngTranslate(QStringLiteral("<$Not enough memory to perform operation$>"))});
        Undo();
        return;
    }
    {
        TArrSession Out(Dst, ArrSessionWrite);
        if (!Out.Opened()) {
            Undo();
            return;
        }
        // Pixels that no tile covers keep the low end of the panorama range.
        ArrFillDouble(Dst, Lo);
        for (int32_t J = 0; J < std::min(PnrmTileCount, PnrmMaxTiles); ++J) {
            const int32_t T = PnrmDrawOrder[size_t(J)];
            const int32_t I = PanormTileImage(T);
            if (T < 0 || !ImgIndexValid(B, I))
                continue;
            const int32_t Src = ImgGetDataHandle(B, I);
            const TArrSession In(Src, ArrSessionRead);
            if (!In.Opened())
                continue;
            int32_t X = 0, Y = 0;
            PanormGetImgPos(I, X, Y);
            double TL = 0, TH = 0, CL = 0, CH = 0;
            PanormGetTileRange(T, TL, TH);
            PanormGetTileCorr(T, CL, CH);
            // The corrections are percentages of the tile's own range: 100..300 with 10 and -5
            // becomes 120..290.
            const double Lt = TL + (TH - TL) / 100 * CL, Ht = TH + (TH - TL) / 100 * CH;
            // Subtracting the corner turns panorama positions into result positions; after
            // cropping they can be negative, which CopyTile clips.
            CopyTile(Dst, Src, X - R.Left, Y - R.Top, Lt, Ht, Lo, Hi);
        }
        // Writing ends here, before the statistics are taken from the finished pixels.
        Out.Close();
    }
    ImgUpdateStat(B, C);
    ImgClearName(B, C);
    EvtPost(EvtFindServer(QString::fromLatin1(EvtNameCommonServer)), EvtCmdShowImage, EvtBufPrm(B), C);
}
