/*
 * Evens out the grey levels of neighbouring tiles by shifting the ends of each tile's display
 * range. PanormEqualize drives the work: it clears the corrections, rescales the pixels if
 * brightness levelling is on, weighs every pair of neighbours, has the chain built from those
 * weights and then corrects one slave after another against its master. Each correction comes from
 * PanormMatchOverlap, which compares histograms of the shared area. The order along the chain
 * matters, because a slave is matched to its master's range as already corrected.
 */
#include "panorama/PanormLevel_L.h"

#include "core/Array_L.h"
#include "core/Img_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgRescale_L.h"
#include "panorama/Panorm2_H.h"
#include "panorama/PanormChain_L.h"
#include "panorama/PanormTiles_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/PrgrsBar_L.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>

bool PnrmBrightnessLeveling = false;
double PnrmLevelLow = 0, PnrmLevelHigh = 0;

namespace {

constexpr int32_t LevelBins = 512;

double SafeDiv(double A, double B)
{
    return std::fabs(B) <= 1e-12 ? 0.0 : A / B;
}

// Intersection of two rectangles with inclusive right and bottom edges.
bool Intersect(const TRect &A, const TRect &B, TRect &R)
{
    // With inclusive edges a rectangle ending at 99 and one starting at 100 do not meet, while a
    // single shared column or row counts as an overlap.
    R = {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
    return R.Left <= R.Right && R.Top <= R.Bottom;
}

} // namespace

void PanormHistPercentiles(const std::vector<int64_t> &Hist, int32_t Bins, int64_t Count, int32_t &LowBin,
                           int32_t &HighBin)
{
    // Bins is the last index, not the number of entries. An empty histogram makes it -1, both
    // loops are skipped and both results are 0.
    Bins = std::min<int32_t>(Bins, int32_t(Hist.size()) - 1);
    // With a Count of 50 the threshold is 5: entries 3, 1, 4 sum to 3, 4, 8, so LowBin is 2. A
    // Count of 0 gives a threshold of 0 and the full span, 0 to Bins.
    const double Threshold = double(Count) / 100 * 10;
    LowBin = 0;
    HighBin = std::max(Bins, 0);
    double Sum = 0;
    for (int32_t I = 0; I <= Bins; ++I) {
        Sum += double(Hist[size_t(I)]);
        if (Sum >= Threshold) {
            LowBin = I;
            break;
        }
    }
    Sum = 0;
    for (int32_t I = Bins; I >= 0; --I) {
        Sum += double(Hist[size_t(I)]);
        if (Sum >= Threshold) {
            HighBin = I;
            break;
        }
    }
}

bool PanormMatchOverlap(int32_t MasterData, int32_t SlaveData, int32_t MasterX, int32_t MasterY, int32_t SlaveX,
                        int32_t SlaveY, double MasterLow, double MasterHigh, double SlaveLow, double SlaveHigh,
                        double &LowPct, double &HighPct)
{
    LowPct = HighPct = 0;
    int32_t W1 = 0, H1 = 0, W2 = 0, H2 = 0;
    if (!ArrGetSize(MasterData, W1, H1) || !ArrGetSize(SlaveData, W2, H2))
        return false;
    int64_t DX = int64_t(SlaveX) - MasterX, DY = int64_t(SlaveY) - MasterY;
    // Keeps the 32-bit corner sums in Moved from overflowing.
    if (std::llabs(DX) > INT32_MAX / 2 || std::llabs(DY) > INT32_MAX / 2)
        return false;
    const TRect M{0, 0, W1 - 1, H1 - 1};
    const auto Moved = [&] { return TRect{int32_t(DX), int32_t(DY), int32_t(DX) + W2 - 1, int32_t(DY) + H2 - 1}; };
    TRect R;
    if (!Intersect(M, Moved(), R)) {
        // Try a tenth of the slave's size as the overlap.
        const int32_t StepX = (W2 * 10) / 100, StepY = (H2 * 10) / 100;
        // Only one axis is moved, and the horizontal one goes first. A slave 1000 wide at DX =
        // 1000 beside a master 1000 wide moves to 900 and shares columns 900 to 999. Moved reads
        // DX and DY by reference, so the next test sees the new position.
        if (DX >= 1)
            DX -= StepX;
        else if (DX < 0)
            DX += StepX;
        else if (DY > 0)
            DY -= StepY;
        else if (DY < 0)
            DY += StepY;
        if (!Intersect(M, Moved(), R))
            return false;
    }
    std::vector<int64_t> HM(LevelBins + 1, 0), HS(LevelBins + 1, 0);
    const int32_t TM = ArrGetItemType(MasterData), TS = ArrGetItemType(SlaveData);
    const int32_t N = R.Right - R.Left + 1;
    std::vector<double> LM(static_cast<size_t>(N)), LS(static_cast<size_t>(N));
    int64_t Count = 0;
    for (int32_t Y = R.Top; Y <= R.Bottom; ++Y) {
        const void *PM = ArrGetLine(MasterData, Y);
        const void *PS = ArrGetLine(SlaveData, Y - int32_t(DY));
        // R is in master coordinates, so the slave's row and column are found by taking off DY and
        // DX. A row that fails in either tile is left out of both histograms, which keeps Count
        // valid for the two of them.
        if (!PM || !PS || !ArrConvertRun(LM.data(), 0, itFloat64, PM, uint32_t(R.Left), TM, uint32_t(N)) ||
            !ArrConvertRun(LS.data(), 0, itFloat64, PS, uint32_t(R.Left - DX), TS, uint32_t(N)))
            continue;
        for (int32_t I = 0; I < N; ++I) {
            // Bins are positions within the tile's range: in a range of 0 to 1000 the value 500
            // falls in bin 256. Values outside the range are gathered in the end bins, and a range
            // of zero width puts every pixel in bin 0.
            const double BM = std::round(SafeDiv(LM[size_t(I)] - MasterLow, MasterHigh - MasterLow) * LevelBins);
            const double BS = std::nearbyint(SafeDiv(LS[size_t(I)] - SlaveLow, SlaveHigh - SlaveLow) * LevelBins);
            ++HM[size_t(std::clamp(BM, 0.0, double(LevelBins)))];
            ++HS[size_t(std::clamp(BS, 0.0, double(LevelBins)))];
            ++Count;
        }
    }
    int32_t L1 = 0, Hi1 = 0, L2 = 0, Hi2 = 0;
    PanormHistPercentiles(HM, LevelBins, Count, L1, Hi1);
    PanormHistPercentiles(HS, LevelBins, Count, L2, Hi2);
    const double K = SafeDiv(Hi2 - L2, Hi1 - L1);
    // A flat overlap on either side gives K = 0, which would show the slave
    // as one grey: no correction then.
    if (K == 0)
        return true;
    // Solves for the slave range in which bins L2 and Hi2 appear where the master shows L1 and
    // Hi1. For L1 = 100, Hi1 = 300, L2 = 50, Hi2 = 150, K is 0.5, LowPct 0 and HighPct -50. The
    // slave's range then ends at bin 256, where bin 50 shows at 50 / 256 * 512 = 100, as in the
    // master.
    LowPct = (L2 - K * L1) * (100.0 / LevelBins);
    HighPct = K * 100 + LowPct - 100;
    return true;
}

void PanormTileCorrection(int32_t Master, int32_t Slave, double &LowPct, double &HighPct, bool IgnoreMasterCorr)
{
    LowPct = HighPct = 0;
    const int32_t IM = PanormTileImage(Master), IS = PanormTileImage(Slave);
    if (!ImgIndexValid(ActImgBuff, IM) || !ImgIndexValid(ActImgBuff, IS)) {
        PrgrsHide();
        return;
    }
    const int32_t DM = ImgGetDataHandle(ActImgBuff, IM), DS = ImgGetDataHandle(ActImgBuff, IS);
    TArrSessions Sessions;
    if (!Sessions.Open({DM, DS}, -1))
        return;
    int32_t MX = 0, MY = 0, SX = 0, SY = 0;
    PanormTilePos(Master, MX, MY);
    PanormTilePos(Slave, SX, SY);
    double ML = 0, MH = 0, SL = 0, SH = 0, CL = 0, CH = 0;
    PanormGetTileRange(Master, ML, MH);
    PanormGetTileRange(Slave, SL, SH);
    if (!IgnoreMasterCorr) {
        PanormGetTileCorr(Master, CL, CH);
        // The width is taken before either end moves, since both percentages refer to the
        // uncorrected range. A range of 0 to 200 with corrections 10 and -20 becomes 20 to 160.
        const double R = MH - ML;
        ML += R * CL / 100;
        MH += R * CH / 100;
    }
    // The slave goes in with its uncorrected range, so the result is a complete correction to be
    // set, not added to an earlier one. The return value is not needed: on failure both
    // percentages are 0.
    PanormMatchOverlap(DM, DS, MX, MY, SX, SY, ML, MH, SL, SH, LowPct, HighPct);
}

void PanormResetEqualization()
{
    for (int32_t T = 0; T < std::min(PnrmTileCount, PnrmMaxTiles); ++T)
        PanormSetTileCorr(T, 0, 0);
}

void PanormAddTileCorr(int32_t Tile, double DLow, double DHigh)
{
    const auto Add = [&](int32_t T) {
        double L = 0, H = 0;
        PanormGetTileCorr(T, L, H);
        PanormSetTileCorr(T, L + DLow, H + DHigh);
    };
    if (Tile == -1) {
        // Multiplied in 64 bits and capped at the size of the tile tables.
        const int64_t N = std::min<int64_t>(int64_t(NxPnrm) * NyPnrm, PnrmMaxTiles);
        for (int32_t T = 0; T < N; ++T)
            Add(T);
    } else {
        Add(Tile);
    }
}

void PanormCalcEqualization(tNeighboursArr &Neighbours, bool CalcWeights)
{
    const int32_t Nx = std::min<int32_t>(NxPnrm, int32_t(Neighbours.size()));
    if (Nx <= 0 || NyPnrm <= 0)
        return;
    PrgrsShow(-1, -1, LngTranslate(QStringLiteral("<$Calculate Equalization$>, %")), false, nullptr, false);
    const double Step = 100.0 / (double(NxPnrm) * NyPnrm);
    for (int32_t R = 0; R < NyPnrm && R < int32_t(Neighbours[0].size()); ++R)
        for (int32_t C = 0; C < Nx; ++C) {
            const int32_t M = R * NxPnrm + C;
            for (tNeighbourSide &Side : Neighbours[size_t(C)][size_t(R)].NBours) {
                const int32_t V = Side.Tile;
                if (V < 0 || V >= PnrmMaxTiles)
                    continue;
                int32_t MX = 0, MY = 0, VX = 0, VY = 0, W1 = 0, H1 = 0, W2 = 0, H2 = 0;
                PanormTilePos(M, MX, MY);
                PanormTilePos(V, VX, VY);
                PanormGetTileSize(M, W1, H1);
                PanormGetTileSize(V, W2, H2);
                const int64_t D = std::max({W1, H1, W2, H2});
                const TRect A{0, 0, W1 - 1, H1 - 1};
                const TRect B{VX - MX, VY - MY, VX - MX + W2 - 1, VY - MY + H2 - 1};
                TRect I;
                const bool Overlap = Intersect(A, B, I);
                const int64_t Area = Overlap ? int64_t(I.Right - I.Left + 1) * (I.Bottom - I.Top + 1) : 0;
                if (Overlap)
                    Side.Value = double(Area);
                if (CalcWeights) {
                    // The overlap must hold more than eight times the longest tile side. For tiles
                    // of 1000 x 1000 a full-height overlap of 8 columns is too small and one of 9
                    // is enough.
                    if (!Overlap || D * 8 >= Area) {
                        Side.Value = 1.7e38;
                    } else {
                        QCoreApplication::processEvents();
                        double L = 0, H = 0;
                        // Master corrections are ignored, so a weight does not depend on
                        // corrections already set or on the order in which the pairs are visited.
                        PanormTileCorrection(M, V, L, H, true);
                        // As HighPct is K * 100 + LowPct - 100, the second term equals |K + L /
                        // 100| for a matched pair. K = 0.5 with L = 0 weighs 0.5, and a pair that
                        // needs no correction weighs 1.
                        Side.Value = std::fabs(L / 100) + std::fabs(H / 100 + 1);
                    }
                }
            }
            PrgrsUpdate(int32_t(std::nearbyint(Step * M)), 100, false);
        }
    PrgrsHide();
}

void PanormEqualize()
{
    const int32_t N = std::min(PnrmTileCount, PnrmMaxTiles);
    PanormResetEqualization();
    const PImgBuffer Buff = ActImgBuff;
    if (PnrmBrightnessLeveling && Buff && N > 0) {
        std::vector<int32_t> Images;
        for (int32_t T = 0; T < N; ++T)
            if (ImgIndexValid(Buff, PnrmTileImg[size_t(T)]))
                Images.push_back(PnrmTileImg[size_t(T)]);
        // The medians must be taken before the loop below, which changes the minima and maxima
        // they come from.
        ImgMedianMinMax(Buff, Images, PnrmLevelLow, PnrmLevelHigh);
        PrgrsShow(-1, -1, LngTranslate(QStringLiteral("<$Brightness Leveling$>, %")), false, nullptr, false);
        PrgrsUpdate(1, 100, false);
        for (int32_t T = 0; T < N; ++T) {
            const int32_t I = PnrmTileImg[size_t(T)];
            if (ImgIndexValid(Buff, I)) {
                const int32_t H = ImgGetDataHandle(Buff, I);
                ImgRescaleValues(H, H, PnrmLevelLow, PnrmLevelHigh);
                // The statistics still describe the old pixels; they are marked undefined before
                // the update so that they are worked out anew. This has to precede the weighing,
                // which reads the tile ranges.
                ImgSetStatDefined(Buff, I, false);
                ImgUpdateStat(Buff, I);
            }
            PrgrsUpdate(T * 100 / N, 100, false);
        }
        EvtPostBuf(Buff, EvtBufImgDataChanged, Buff->iActImg);
        PrgrsHide();
    }
    tNeighboursArr Grid;
    PanormNeighboursInit(Grid);
    PanormCalcEqualization(Grid, true);
    tLinkDynPointArr Links;
    PanormBuildChain(Grid, NxPnrm, NyPnrm, Links);
    PnrmContrastChain.assign(Links.size(), {});
    for (size_t L = 0; L < Links.size(); ++L) {
        TContrastChainItem &Item = PnrmContrastChain[L];
        Item.MasterPos = Links[L].M;
        Item.SlavePos = Links[L].S;
        // The chain item holds a side index from 0 to 3, not the side code of the link; a code
        // without an index is stored as 0.
        Item.MergeSide = std::max(PanormSideOfCode(Links[L].Side), 0);
    }
    PrgrsShow(-1, -1, LngTranslate(QStringLiteral("<$Make Equalization$>, %")), false, nullptr, false);
    PrgrsUpdate(1, 100, false);
    for (size_t L = 0; L < Links.size(); ++L) {
        QCoreApplication::processEvents();
        const int32_t Master = Links[L].M.Y * NxPnrm + Links[L].M.X, Slave = Links[L].S.Y * NxPnrm + Links[L].S.X;
        double Lo = 0, Hi = 0;
        // The chain lists each master before its slaves, so the master's correction is final when
        // it is read here. The start tile is never a slave and keeps the 0 set by the reset.
        PanormTileCorrection(Master, Slave, Lo, Hi, false);
        PanormSetTileCorr(Slave, Lo, Hi);
        PrgrsUpdate(int32_t(L * 100 / Links.size()), 100, false);
    }
    PrgrsHide();
}
