/*
 * Lines up the tiles of a panorama by comparing the border strips of neighbours, and stores the
 * result as mount shifts of the images in ActImgBuff. PanormAlign sets the strip depth and the
 * largest shift, then hands over to the pair, line or grid process, or to nominal shifts when the
 * strips would be too thin. The three processes share PanormMeasurePair, which works through
 * global strip buffers, so one pair is measured at a time. Pairs that match poorly go to
 * PnrmPoorLinks and keep their earlier relative position, which is why the old shifts are saved
 * before they are reset.
 */
#include "panorama/PanormAlign_L.h"

#include "core/Array_L.h"
#include "core/Format_L.h"
#include "core/Img_H.h"
#include "core/Service_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "panorama/Panorm2_H.h"
#include "panorama/PanormChain_L.h"
#include "panorama/PanormLevel_L.h"
#include "panorama/PanormMatch_L.h"
#include "panorama/PanormQuality_L.h"
#include "panorama/PanormStitch_L.h"
#include "panorama/PanormTiles_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/PrgrsBar_L.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// The line and pair processes read this and then set the moved tile's correction from its master
// or fixed tile. The grid process just zeroes the corrections.
bool PnrmAutoEqualize = false;

namespace {

int32_t TileCount()
{
    return std::min(PnrmTileCount, PnrmMaxTiles);
}

// A tile without a valid image reads as 0, 0, and SetTileShift ignores it, so loops over the tiles
// need no test of their own.
void TileShift(int32_t Tile, int32_t &X, int32_t &Y)
{
    X = Y = 0;
    const int32_t I = PanormTileImage(Tile);
    if (ImgIndexValid(ActImgBuff, I))
        ImgGetMountShift(ActImgBuff, I, X, Y);
}

void SetTileShift(int32_t Tile, int32_t X, int32_t Y)
{
    const int32_t I = PanormTileImage(Tile);
    if (ImgIndexValid(ActImgBuff, I))
        ImgSetMountShift(ActImgBuff, I, X, Y);
}

bool TileHasImage(int32_t Tile)
{
    return ImgIndexValid(ActImgBuff, PanormTileImage(Tile));
}

// The tiles' mount shifts before PanormAlign reset them; empty otherwise.
std::vector<TPoint> AlignPlaced;

std::vector<TPoint> TileShifts()
{
    std::vector<TPoint> R(size_t(std::max(TileCount(), 0)));
    for (int32_t T = 0; T < TileCount(); ++T)
        TileShift(T, R[size_t(T)].X, R[size_t(T)].Y);
    return R;
}

// The positions before the align, a poor pair's and the anchor's.
class TPlacedShifts {
public:
    // Under PanormAlign the live shifts are already zero by now, so its saved copy is used.
    // Without that copy the shifts are read as they stand at construction.
    TPlacedShifts() : FShifts(AlignPlaced.empty() ? TileShifts() : AlignPlaced) {}
    TPoint At(int32_t T) const { return size_t(T) < FShifts.size() ? FShifts[size_t(T)] : TPoint{}; }
    // After poor pairs, every tile moves with Anchor to Anchor's position.
    void Anchor(int32_t Tile) const
    {
        if (PnrmPoorLinks.empty() || Tile < 0)
            return;
        // Read before the loop, which moves the anchor tile as well. An anchor now at 0, 0 that
        // stood at 40, 10 adds 40, 10 to every tile, so the relative positions stay as aligned.
        int32_t AX = 0, AY = 0;
        TileShift(Tile, AX, AY);
        const TPoint P = At(Tile);
        for (int32_t T = 0; T < TileCount(); ++T) {
            int32_t X = 0, Y = 0;
            TileShift(T, X, Y);
            SetTileShift(T, X + P.X - AX, Y + P.Y - AY);
        }
    }

private:
    std::vector<TPoint> FShifts;
};

// Takes tile numbers but records image numbers.
void NotePoor(int32_t Master, int32_t Slave, double Quality)
{
    PnrmPoorLinks.push_back({PanormTileImage(Master), PanormTileImage(Slave), Quality});
}

// The strip depth and the largest shift, as the process found them, back on
// every exit.
class TKeepSearch {
public:
    TKeepSearch() : FDepth(PnrmStripDepth), FShift(PnrmMaxShift) {}
    ~TKeepSearch()
    {
        PnrmStripDepth = FDepth;
        PnrmMaxShift = FShift;
    }
    TKeepSearch(const TKeepSearch &) = delete;
    TKeepSearch &operator=(const TKeepSearch &) = delete;

private:
    int32_t FDepth, FShift;
};

// The progress window of a process, hidden on every exit.
class TAlignProgress {
public:
    explicit TAlignProgress(bool CanCancel)
    {
        PrgrsUpdate(0, 100, false);
        PrgrsShow(-1, -1, LngTranslate(QStringLiteral("<$Align process$>, %")), CanCancel, nullptr, false);
        PrgrsUpdate(1, 100, false);
    }
    ~TAlignProgress() { PrgrsHide(); }
    TAlignProgress(const TAlignProgress &) = delete;
    TAlignProgress &operator=(const TAlignProgress &) = delete;
};

// The read session lasts for this call. A tile that cannot be opened gives 0, the same as a strip
// without texture.
double StripTextureOf(int32_t Tile, int32_t Code)
{
    const int32_t H = ImgGetDataHandle(ActImgBuff, PanormTileImage(Tile));
    const TArrSession S(H, ArrSessionRead);
    return S.Opened() ? PanormStripTexture(H, Code, PnrmStripDepth) : 0.0;
}

QString SideName(int32_t Code)
{
    switch (Code) {
    case PnrmCodeLeft:
        return QStringLiteral("Left");
    case PnrmCodeBottom:
        return QStringLiteral("Bottom");
    case PnrmCodeRight:
        return QStringLiteral("Right");
    case PnrmCodeTop:
        return QStringLiteral("Top");
    default:
        return {};
    }
}

} // namespace

void PanormSetBusy()
{
    ProgIsBusy = true;
    ImgBusyFlag = 1;
}

void PanormClearBusy()
{
    ProgIsBusy = false;
    ImgBusyFlag = 0;
    // Called after both flags are down, so that the hook finds the program idle.
    if (ImgBusyClearedHook)
        ImgBusyClearedHook();
}

TPanormBusyGuard::TPanormBusyGuard()
{
    PanormSetBusy();
}

// The progress window goes first, so it is already hidden when the hook in PanormClearBusy runs.
TPanormBusyGuard::~TPanormBusyGuard()
{
    PrgrsHide();
    PanormClearBusy();
}

// Event handlers run inside this call, in the middle of an align. The grid loops therefore look at
// PrgrsIsShown again after it.
void PanormProcessMessages()
{
    QCoreApplication::processEvents();
}

void PanormResetShifts()
{
    for (int32_t T = 0; T < TileCount(); ++T)
        SetTileShift(T, 0, 0);
}

void PanormResetTileCorr()
{
    for (int32_t T = 0; T < TileCount(); ++T)
        PanormSetTileCorr(T, 0, 0);
}

bool PanormHasShifts()
{
    // The product is formed in 64 bits, so large grid sizes cannot overflow before the limit is
    // applied.
    const int64_t N = std::min<int64_t>(int64_t(NxPnrm) * NyPnrm, PnrmMaxTiles);
    for (int32_t T = 0; T < N; ++T) {
        int32_t X = 0, Y = 0;
        TileShift(T, X, Y);
        if (X != 0 || Y != 0)
            return true;
    }
    return false;
}

void PanormSetNominalShifts(int32_t Percent)
{
    // Shifts already present win over a nominal overlap. Percent 0 passes this test and makes all
    // steps 0, so the tiles are put back without overlap.
    if (Percent != 0 && PanormHasShifts())
        return;
    if (NxPnrm <= 0 || NyPnrm <= 0 || int64_t(NxPnrm) * NyPnrm > PnrmMaxTiles)
        return;
    // Tile B steps from tile A by (-D.X, -D.Y).
    const auto Step = [Percent](int32_t A, int32_t B, bool Horizontal) {
        int32_t MX = 0, MY = 0, W = 0, H = 0;
        TileShift(A, MX, MY);
        // The size of B is asked while both shifts are 0, so that no mount shift can enter it; A
        // gets its own back below.
        SetTileShift(A, 0, 0);
        SetTileShift(B, 0, 0);
        PanormGetTileSize(B, W, H);
        // A vertical step takes three quarters of the percentage: at 20 percent, a tile 1000 wide
        // steps by 200 and one 1000 high by 150.
        const double D = Horizontal ? std::nearbyint(W / 100.0 * Percent) : std::nearbyint(H / 100.0 * Percent / 100 * 75);
        const int32_t Half = (Horizontal ? W : H) / 2;
        // Holds the step between 0 and half the tile: 60 percent of a width of 1000 would be 600
        // and becomes 500.
        const int32_t Di = int32_t(std::clamp(D, 0.0, double(Half)));
        SetTileShift(A, MX, MY);
        SetTileShift(B, Horizontal ? MX - Di : MX, Horizontal ? MY : MY - Di);
    };
    // The top row comes first, because each column below starts from the shift its top tile has
    // got here.
    for (int32_t I = 0; I + 1 < NxPnrm; ++I)
        Step(I, I + 1, true);
    for (int32_t I = 0; I < NxPnrm; ++I)
        for (int32_t J = 0; J + 1 < NyPnrm; ++J)
            Step(J * NxPnrm + I, (J + 1) * NxPnrm + I, false);
}

// A measured shift refers to the real edges of the two tiles, a mount shift to their grid cells;
// this is the difference to add. The function finds the left or upper tile itself, so A and B may
// come in either order.
TPoint PanormPairSizeCorrection(int32_t A, int32_t B)
{
    if (NxPnrm <= 0 || A < 0 || B < 0)
        return {};
    int32_t WA = 0, HA = 0, WB = 0, HB = 0, CW = 0, CH = 0;
    PanormGetTileSize(A, WA, HA);
    PanormGetTileSize(B, WB, HB);
    if (A / NxPnrm == B / NxPnrm) {
        const int32_t L = A % NxPnrm < B % NxPnrm ? A : B;
        int32_t WL = 0, HL = 0;
        PanormGetTileSize(L, WL, HL);
        PanormCellSize(L % NxPnrm, L / NxPnrm, CW, CH);
        // A left tile 1000 wide in a cell of 1200 gives -200: the right tile has to close the gap
        // that the cell leaves.
        return {WL - CW, 0};
    }
    const bool AUp = A / NxPnrm < B / NxPnrm;
    const int32_t U = AUp ? A : B;
    int32_t WU = AUp ? WA : WB, HU = AUp ? HA : HB, WD = AUp ? WB : WA;
    PanormCellSize(U % NxPnrm, U / NxPnrm, CW, CH);
    // Strips of a vertical pair are matched from the right edges, hence the width difference.
    // Widths 1000 over 900 and a height of 800 in a cell of 850 give 100, -50.
    return {WU - WD, HU - CH};
}

// Master must be the left or upper tile and Side PnrmCodeRight or PnrmCodeBottom; callers with the
// opposite case swap the tiles and negate the result. Prepared allows the mean subtraction and
// normalizing that the global settings ask for. DX and DY come without the size correction.
void PanormMeasurePair(int32_t Master, int32_t Slave, int32_t Side, bool Prepared, int32_t &DX, int32_t &DY,
                       double *Quality)
{
    DX = DY = 0;
    // NaN remains when the images cannot be opened, together with a shift of 0, 0.
    if (Quality)
        *Quality = std::numeric_limits<double>::quiet_NaN();
    // Set before the strips are cut, since the cutting calls are given just the handle.
    PnrmAlignSide = Side;
    const int32_t HM = ImgGetDataHandle(ActImgBuff, PanormTileImage(Master));
    const int32_t HS = ImgGetDataHandle(ActImgBuff, PanormTileImage(Slave));
    TArrSessions Sessions;
    if (HM < 0 || HS < 0 || !Sessions.Open({HM, HS}, -1))
        return;
    PanormCutMasterStrip(HM);
    PanormCutSlaveStrip(HS);
    // Both strips get the same treatment, or their values could no longer be compared. The mean
    // comes off before the normalizing.
    if (Prepared && PnrmZeroMean) {
        PanormSubtractMean(PnrmMasterStrip, PnrmMasterRows, PnrmMasterCols, PnrmMasterMean);
        PanormSubtractMean(PnrmSlaveStrip, PnrmSlaveRows, PnrmSlaveCols, PnrmSlaveMean);
    }
    if (Prepared && PnrmNormalize) {
        PanormNormalizeStrip(PnrmMasterStrip, PnrmMasterRows, PnrmMasterCols);
        PanormNormalizeStrip(PnrmSlaveStrip, PnrmSlaveRows, PnrmSlaveCols);
    }
    PanormPrepareCoarse(HM, HS);
    PanormDecimate(PnrmSlaveStrip, PnrmCoarseSlave, PnrmAlignZoom, PnrmCoarseSlaveSize);
    PanormFindShift(DX, DY);
    if (Quality) {
        const int32_t WM = ArrGetWidth(HM), HgM = ArrGetHeight(HM), WS = ArrGetWidth(HS);
        // Where the slave's corner falls in the master's pixels. To the right, WM 1000 and DX -150
        // give x 850; below, widths 1000 and 900 with DX 5 give x 105, as the right edges are the
        // reference.
        const TPoint At = Side == PnrmCodeRight ? TPoint{WM + DX, DY} : TPoint{WM - WS + DX, HgM + DY};
        *Quality = PanormMatchQuality(HM, HS, At);
    }
}

// Hangs each tile on its left or upper neighbour. Rising tile order matters: the master has its
// final shift before a tile is added to it.
void PanormAlignLine()
{
    if (PnrmTileCount <= 1)
        return;
    const TKeepSearch Keep;
    const TAlignProgress Progress(false);
    for (int32_t T = 0; T < TileCount(); ++T) {
        SetTileShift(T, 0, 0);
        PanormSendToBack(T);
        PanormSetTileCorr(T, 0, 0);
    }
    const int32_t N = TileCount();
    const TPlacedShifts Placed;
    PnrmPoorLinks.clear();
    for (int32_t T = 0; T < N; ++T) {
        const int32_t C = T % NxPnrm, R = T / NxPnrm;
        // The first tile has no neighbour before it and is the origin of the others.
        if (C == 0 && R == 0) {
            PanormSendToBack(T);
            continue;
        }
        if (!TileHasImage(T))
            continue;
        // A side without a neighbour gets -1, so even a strip of texture 0 beats it. The side with
        // more texture is taken, and a tie goes to the upper one.
        const double Left = C > 0 ? StripTextureOf(T, PnrmCodeLeft) : -1;
        const double Top = R > 0 ? StripTextureOf(T, PnrmCodeTop) : -1;
        const bool FromLeft = Left > Top;
        const int32_t Master = FromLeft ? T - 1 : T - NxPnrm;
        if (!TileHasImage(Master))
            continue;
        const TPoint Cs = PanormPairSizeCorrection(Master, T);
        int32_t MX = 0, MY = 0, DX = 0, DY = 0;
        double Q = 0;
        TileShift(Master, MX, MY);
        // The pair is measured with both shifts at 0; the master's is put back afterwards and
        // serves as the base for the new one.
        SetTileShift(Master, 0, 0);
        SetTileShift(T, 0, 0);
        PanormMeasurePair(Master, T, FromLeft ? PnrmCodeRight : PnrmCodeBottom, true, DX, DY, &Q);
        SetTileShift(Master, MX, MY);
        if (PanormMatchIsPoor(Q)) {
            NotePoor(Master, T, Q);
            // Keeps the old offset from the master at the master's new place: with the tile at
            // -120 and the master at -20 before, a master now at -30 puts the tile at -130.
            SetTileShift(T, MX + Placed.At(T).X - Placed.At(Master).X, MY + Placed.At(T).Y - Placed.At(Master).Y);
        } else {
            SetTileShift(T, MX + DX + Cs.X, MY + DY + Cs.Y);
        }
        if (PnrmAutoEqualize) {
            double L = 0, H = 0;
            PanormTileCorrection(Master, T, L, H, false);
            PanormSetTileCorr(T, L, H);
        }
        PanormSendToBack(T);
        PrgrsUpdate(int32_t(std::nearbyint(100.0 / N * (T + 1))), 100, false);
    }
    Placed.Anchor(0);
}

// Works in passes: measure the texture of the inner sides, build a chain of links from it, measure
// each link's shift, then place the tiles along the chain. Nothing is placed until the links are
// measured, so a cancel during measuring places no tile.
void PanormAlignGrid()
{
    if (PnrmTileCount <= 1)
        return;
    const TKeepSearch Keep;
    const TAlignProgress Progress(true);
    const int32_t N = TileCount();
    int32_t Counter = 0;
    const auto Advance = [&] {
        ++Counter;
        PrgrsUpdate(int32_t(std::nearbyint(100.0 / (2.0 * N) * Counter)), 100, false);
    };
    // Must come before the loop below, which zeroes the shifts.
    const TPlacedShifts Placed;
    PnrmPoorLinks.clear();
    for (int32_t T = 0; T < N; ++T) {
        SetTileShift(T, 0, 0);
        PanormSendToBack(T);
        PanormSetTileCorr(T, 0, 0);
    }
    tNeighboursArr Grid;
    PanormNeighboursInit(Grid);
    for (int32_t T = 0; T < N; ++T) {
        PanormProcessMessages();
        // A hidden window is the sign of a cancel. This leaves just the loop; the test ahead of
        // the placing ends the process.
        if (!PrgrsIsShown())
            break;
        if (!TileHasImage(T))
            return;
        const int32_t C = T % NxPnrm, R = T / NxPnrm;
        // The grid is indexed column first. NBours goes by side: 0 left, 1 top, 2 right, 3 bottom.
        tNeighbourItem &Cell = Grid[size_t(C)][size_t(R)];
        const int32_t H = ImgGetDataHandle(ActImgBuff, PanormTileImage(T));
        {
            // The session ends with this block, before the next events are processed.
            const TArrSession S(H, ArrSessionRead);
            for (int32_t K = 0; K < 4; ++K)
                if (Cell.NBours[size_t(K)].Tile >= 0)
                    Cell.NBours[size_t(K)].Value = PanormStripTexture(H, PanormSideCode(K), PnrmStripDepth);
        }
        SetTileShift(T, 0, 0);
        Advance();
        PanormProcessMessages();
    }
    PnrmContrastLog.clear();
    for (int32_t T = 0; T < N; ++T) {
        const int32_t C = T % NxPnrm, R = T / NxPnrm;
        const tNeighbourItem &Cell = Grid[size_t(C)][size_t(R)];
        for (const auto &[K, Name] : {std::pair{0, "L"}, {1, "T"}, {2, "R"}, {3, "B"}})
            PnrmContrastLog.append(Format(QStringLiteral("(%d-%d) : %s: %.7f"), C, R, QString::fromLatin1(Name),
                                          Cell.NBours[size_t(K)].Value));
        PnrmContrastLog.append(QStringLiteral("---"));
    }
    tLinkDynPointArr Links;
    PanormBuildChain(Grid, NxPnrm, NyPnrm, Links);
    Advance();
    PnrmAlignLog.clear();
    // Only links measured join the chain: a cancel leaves it as long as the log.
    PnrmAlignChain.clear();
    PnrmAlignChain.reserve(Links.size());
    // Here it merely chooses whether the log shows the product or the sum of the two textures.
    const bool Mult = PnrmCurScheme && PnrmCurScheme->PnrmContrastCoeffsType == ccMult;
    for (size_t L = 0; L < Links.size(); ++L) {
        PanormProcessMessages();
        if (!PrgrsIsShown())
            break;
        tNBPoint &Link = Links[L];
        const int32_t SlaveT = Link.S.Y * NxPnrm + Link.S.X, MasterT = Link.M.Y * NxPnrm + Link.M.X;
        const TPoint Cs = PanormPairSizeCorrection(MasterT, SlaveT);
        TContrastChainItem Item;
        // Only right and bottom pairs can be measured, so a link to the left or top is measured
        // with its tiles exchanged. A slave left of its master becomes the measured master, and a
        // DX of -100 then turns into a dX of 100, before size correction.
        const bool Swap = Link.Side == PnrmCodeLeft || Link.Side == PnrmCodeTop;
        const int32_t Side = Link.Side == PnrmCodeLeft ? PnrmCodeRight : Link.Side == PnrmCodeTop ? PnrmCodeBottom : Link.Side;
        Item.MasterPos = Swap ? Link.S : Link.M;
        Item.SlavePos = Swap ? Link.M : Link.S;
        if (!TileHasImage(SlaveT) || !TileHasImage(MasterT))
            return;
        const int32_t UsedMaster = Swap ? SlaveT : MasterT, UsedSlave = Swap ? MasterT : SlaveT;
        int32_t DX = 0, DY = 0;
        double Q = 0;
        PanormMeasurePair(UsedMaster, UsedSlave, Side, true, DX, DY, &Q);
        Item.MergeSide = PanormSideOfCode(Side);
        // The shift as measured, in the exchanged roles and without sign change or size
        // correction.
        Item.RawShift = {DX, DY};
        PnrmAlignChain.push_back(Item);
        const int32_t K = PanormSideOfCode(Link.Side);
        // The textures of the two sides that face each other. They follow the link's own side and
        // roles, not the exchanged ones.
        const double VM = Grid[size_t(Link.M.X)][size_t(Link.M.Y)].NBours[size_t(K)].Value;
        const double VS = Grid[size_t(Link.S.X)][size_t(Link.S.Y)].NBours[size_t(PanormOppositeSide(K))].Value;
        // The coarse figures are globals of the last measurement, so they are logged before the
        // next link overwrites them.
        PnrmAlignLog.append(Format(Mult ? QStringLiteral("%.2d) %.2d ==> %.2d (%6s) <%f * %f = %f> {%d : %d} [%d : %f]")
                                        : QStringLiteral("%.2d) %.2d ==> %.2d (%6s) <%f + %f = %f> {%d : %d} [%d : %f]"),
                                   int32_t(L + 1), PanormTileImage(UsedMaster) + 1, PanormTileImage(UsedSlave) + 1,
                                   SideName(Side), VM, VS, Mult ? VM * VS : VM + VS, PnrmCoarseBestOverlap,
                                   PnrmCoarseBestShift, PnrmCoarseBestCount, PnrmCoarseBestMean));
        // A slave left of or above its master takes the measured pair's
        // result negated, size correction included, as the pair process does.
        const int32_t Sign = Swap ? -1 : 1;
        Link.dX = Sign * (DX + Cs.X);
        Link.dY = Sign * (DY + Cs.Y);
        if (PanormMatchIsPoor(Q)) {
            NotePoor(UsedMaster, UsedSlave, Q);
            // Already slave minus master in the link's own roles, so no sign or size correction
            // applies.
            Link.dX = Placed.At(SlaveT).X - Placed.At(MasterT).X;
            Link.dY = Placed.At(SlaveT).Y - Placed.At(MasterT).Y;
        }
        Advance();
    }
    if (!PrgrsIsShown() || Links.empty()) {
        PnrmPoorLinks.clear(); // nothing was placed
        return;
    }
    // The first link's master is the root of the chain: it keeps shift 0 and the others are added
    // up from it.
    PanormBringToFront(Links[0].M.Y * NxPnrm + Links[0].M.X);
    // The chain's order is needed here, as a master must be placed before its slave is. Two links
    // in a row with dX -100 and -90 put the last tile at -190.
    for (const tNBPoint &Link : Links) {
        const int32_t SlaveT = Link.S.Y * NxPnrm + Link.S.X, MasterT = Link.M.Y * NxPnrm + Link.M.X;
        int32_t MX = 0, MY = 0;
        TileShift(MasterT, MX, MY);
        SetTileShift(SlaveT, MX + Link.dX, MY + Link.dY);
        PanormFixOverlapOrder(MasterT, SlaveT);
        Advance();
    }
    Placed.Anchor(Links[0].M.Y * NxPnrm + Links[0].M.X);
}

// Moves one tile against another that stays where it is. Tiles in the same row are matched side by
// side, others as one above the other.
void PanormAlignPair(int32_t Fixed, int32_t Moving)
{
    if (PnrmTileCount < 2 || Fixed < 0 || Moving < 0 || NxPnrm <= 0 || !TileHasImage(Fixed) || !TileHasImage(Moving))
        return;
    const TKeepSearch Keep;
    const int32_t FC = Fixed % NxPnrm, FR = Fixed / NxPnrm, MC = Moving % NxPnrm, MR = Moving / NxPnrm;
    const int32_t Side = FR == MR ? PnrmCodeRight : PnrmCodeBottom;
    const TPoint Cs = PanormPairSizeCorrection(Fixed, Moving);
    // The left or upper tile has to be the measured master. If that is Moving, the result tells
    // where Fixed lies from it, and is subtracted below instead of added.
    const bool FixedMaster = (FR == MR && MC > FC) || MR > FR;
    int32_t FX = 0, FY = 0, MX = 0, MY = 0, DX = 0, DY = 0;
    double Q = 0;
    PnrmPoorLinks.clear();
    TileShift(Fixed, FX, FY);
    TileShift(Moving, MX, MY);
    SetTileShift(Fixed, 0, 0);
    SetTileShift(Moving, 0, 0);
    PanormSetTileCorr(Moving, 0, 0);
    // Unlike the line and grid processes, this one compares the strips without mean subtraction or
    // normalizing.
    PanormMeasurePair(FixedMaster ? Fixed : Moving, FixedMaster ? Moving : Fixed, Side, false, DX, DY, &Q);
    SetTileShift(Fixed, FX, FY);
    if (PanormMatchIsPoor(Q)) {
        NotePoor(Fixed, Moving, Q);
        // A poor match puts the tile back where it was; its tile correction stays at the 0 set
        // above.
        SetTileShift(Moving, MX, MY);
    } else if (FixedMaster)
        SetTileShift(Moving, FX + DX + Cs.X, FY + DY + Cs.Y);
    else
        SetTileShift(Moving, FX - DX - Cs.X, FY - DY - Cs.Y);
    if (PnrmAutoEqualize) {
        double L = 0, H = 0;
        PanormTileCorrection(Fixed, Moving, L, H, false);
        PanormSetTileCorr(Moving, L, H);
    }
    PanormFixOverlapOrder(Fixed, Moving);
}

void PanormAlign()
{
    PnrmPoorLinks.clear();
    const int32_t N = TileCount();
    if (N <= 0)
        return;
    // The strip is the overlap percentage of the smallest side, widened by F and rounded down to
    // an even number. A side of 800 with Overlapping 20 and F 1.5 gives 240, and so a largest
    // shift of 120.
    const auto Depth = [](int32_t Smallest, double &F) {
        F = PnrmBadSuperposition || Smallest > 1024 ? 2.0 : 1.5;
        const int32_t S = int32_t(std::nearbyint(Smallest / 100.0 * Overlapping * F));
        return (S / 2) * 2;
    };
    const auto Smallest = [](std::initializer_list<int32_t> Tiles) {
        int32_t M = INT32_MAX;
        for (const int32_t T : Tiles) {
            int32_t W = 0, H = 0;
            PanormGetTileSize(T, W, H);
            M = std::min({M, W, H});
        }
        // No tiles at all give 0 instead of the start value.
        return M == INT32_MAX ? 0 : M;
    };
    std::vector<int32_t> All(static_cast<size_t>(N));
    for (int32_t T = 0; T < N; ++T)
        All[size_t(T)] = T;
    int32_t M = INT32_MAX;
    for (const int32_t T : All)
        M = std::min(M, Smallest({T}));
    double F = 1.5;
    PnrmStripDepth = Depth(M, F);
    PnrmMaxShift = PnrmStripDepth / 2;
    // Too thin to compare, so the tiles get the nominal overlap, widened by the same F, provided
    // that they have no shifts yet or the percentage is 0.
    if (PnrmStripDepth < 2) {
        PanormSetNominalShifts(int32_t(std::nearbyint(Overlapping * F)));
        return;
    }
    const TPanormBusyGuard Busy;
    if (const int32_t Pair = PanormGetPairTile(); PnrmCurTile >= 0 && Pair >= 0) {
        // Worked out again from the two tiles alone, so that a small tile elsewhere does not limit
        // their strips.
        PnrmStripDepth = Depth(Smallest({PnrmCurTile, Pair}), F);
        PnrmMaxShift = PnrmStripDepth / 2;
        PanormAlignPair(PnrmCurTile, Pair);
        return;
    }
    // Saved before the reset, for the poor pairs and the anchor in the line and grid processes.
    AlignPlaced = TileShifts();
    struct TForget {
        // Runs on exceptions too, so that a later direct call of the line or grid process does not
        // pick up old positions.
        ~TForget() { AlignPlaced.clear(); }
    } Forget;
    PanormResetShifts();
    PanormResetTileCorr();
    if (NxPnrm == 1 || NyPnrm == 1)
        PanormAlignLine();
    else
        PanormAlignGrid();
}
