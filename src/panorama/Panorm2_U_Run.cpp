// The headless align: the checks before anything changes, the steps from the
// reset of the tiles to their placement along the chain, with progress,
// Cancel and the clean-up on every way out.
#include "panorama/Panorm2_U.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/Img_H.h"
#include "core/ItemTraits_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "panorama/Panorm_H.h"
#include "panorama/PanormQuality_L.h"
#include "panorama/PanormTiles_L.h"
#include "services/LanguageTranslator_L.h"

#include <array>
#include <cmath>

namespace {

int32_t TileTotal()
{
    return NxPnrm * NyPnrm;
}

// The tiles' mount shifts, corrections and drawing order at the start, given
// back when the run does not end normally.
class TTilesAtStart {
public:
    // Has to be constructed before the run resets anything. The position in FShifts and FCorr is
    // the tile number, so the destructor can find each image again through PnrmTileImg.
    TTilesAtStart()
    {
        for (int32_t T = 0; T < TileTotal(); ++T) {
            TPoint P;
            ImgGetMountShift(ActImgBuff, PnrmTileImg[size_t(T)], P.X, P.Y);
            FShifts.push_back(P);
            double L = 0, H = 0;
            PanormGetTileCorr(T, L, H);
            FCorr.push_back({L, H});
        }
        FOrder = PnrmDrawOrder;
    }
    // Runs on a cancelled return and on an exception alike; only Kept stops it from undoing the
    // placement.
    ~TTilesAtStart()
    {
        if (Kept)
            return;
        for (size_t T = 0; T < FShifts.size(); ++T) {
            ImgSetMountShift(ActImgBuff, PnrmTileImg[T], FShifts[T].X, FShifts[T].Y);
            PanormSetTileCorr(int32_t(T), FCorr[T].first, FCorr[T].second);
        }
        PnrmDrawOrder = FOrder;
    }
    const std::vector<TPoint> &Shifts() const { return FShifts; }
    // A copy would put the old state back a second time, so copying is ruled out.
    TTilesAtStart(const TTilesAtStart &) = delete;
    TTilesAtStart &operator=(const TTilesAtStart &) = delete;
    // Set once the placement is complete; until then leaving the scope rolls the tiles back.
    bool Kept = false;

private:
    std::vector<TPoint> FShifts;
    std::vector<std::pair<double, double>> FCorr;
    std::array<int32_t, PnrmMaxTiles> FOrder{};
};

// Workers stopped and freed, the items' level data emptied, the level
// buffers destroyed: on every exit.
class TRunCleanup {
public:
    TRunCleanup() = default;
    ~TRunCleanup()
    {
        // The workers hold pointers to the items, so they must end before the lists below are
        // emptied. An exception leaving a destructor would terminate the program, hence the catch,
        // which also lets the rest of the clean-up run.
        try {
            Pool.Stop();
        } catch (...) {
        }
        // Only the lists are emptied: the items themselves and their Shift stay, as do the log,
        // the chain and the poor links.
        for (auto &Row : PnrmItems)
            for (TPnrmItem &I : Row) {
                I.hImg.clear();
                I.Size.clear();
                I.Neighbours.clear();
                I.ContrastInfo.clear();
                I.ContrastSum.clear();
                I.SlaveSide.clear();
                I.SlavePos.clear();
            }
        PanormFreeLevelBuffers();
        PnrmAligning = 0;
    }
    TRunCleanup(const TRunCleanup &) = delete;
    TRunCleanup &operator=(const TRunCleanup &) = delete;
    TPanormPool Pool;
};

QString Refuse(const char *Text)
{
    return LngTranslate(QString::fromLatin1(Text));
}

} // namespace

// Returns an empty string when the run may start, otherwise the reason from the first check that
// fails. It changes nothing, and the order matters: later checks index arrays and read fields that
// earlier ones have bounded.
QString PanormAlignRefusal()
{
    const TPnrmScheme *S = PnrmCurScheme;
    if (!S)
        return Refuse("<$No alignment scheme is chosen.$>");
    const int32_t L = S->nPnrmZoomLevelNum;
    if (L < 1 || size_t(L) > S->arrPnrmZoomLevelsValue.size())
        return Refuse("<$The alignment scheme has no zoom level.$>");
    // Level 0 is the tile at full size; without pre-filters the run uses the images themselves for
    // it, which fits only the factor 1.
    if (S->arrPnrmZoomLevelsValue[0] != 1)
        return Refuse("<$The first zoom level of the scheme must have the factor 1.$>");
    // The factors must grow strictly: 1, 2, 4 passes and 1, 2, 2 is refused.
    for (int32_t I = 1; I < L; ++I)
        if (S->arrPnrmZoomLevelsValue[size_t(I)] <= S->arrPnrmZoomLevelsValue[size_t(I - 1)])
            return Refuse("<$The zoom factors of the scheme must grow from level to level.$>");
    if (S->nLevelForFindContrast < 0 || S->nLevelForFindContrast >= L)
        return Refuse("<$The contrast level of the scheme is not one of its zoom levels.$>");
    for (const TPnrmFilter F : S->arrPredFilterList)
        if (F != pfLowPass)
            return Refuse("<$The scheme names an unknown pre-filter.$>");
    // The radius matters only when a filter is listed, so a scheme without filters passes with any
    // value.
    if (!S->arrPredFilterList.empty() && S->nFilterRaduisAperture < 0)
        return Refuse("<$The radius of the pre-filter must not be negative.$>");
    if (Overlapping < 1 || Overlapping > 30)
        return Refuse("<$The overlap must lie between 1 and 30 percent.$>");
    const int32_t N = TileTotal();
    // Besides an incomplete placement this rules out an empty grid and one larger than
    // PnrmTileImg, which the loop below and the run index by tile number.
    if (NxPnrm < 1 || NyPnrm < 1 || N > PnrmMaxTiles || PnrmTileCount != N)
        return Refuse("<$Place images again, please$>");
    // A tile that cannot be measured is named by its image number and cell.
    const auto Named = [](const char *Text, const QString &Which) { return Refuse(Text) + QLatin1Char('\n') + Which; };
    const int32_t I0 = PnrmTileImg[0];
    int32_t W = 0, H = 0, Type0 = 0;
    for (int32_t T = 0; T < N; ++T) {
        // Col and Row count from 1 for the message: with four columns, tile 6 is column 3, row 2.
        const int32_t I = PnrmTileImg[size_t(T)], Col = T % NxPnrm + 1, Row = T / NxPnrm + 1;
        if (!ImgIndexValid(ActImgBuff, I) || !ArrIsValid(ImgGetDataHandle(ActImgBuff, I)))
            return Refuse("<$Place images again, please$>");
        // Never written, an image has no pixels to reduce or compare.
        if (ImgIsEmpty(ActImgBuff, I))
            return Named("<$Image can not be empty!$>",
                         LngTranslateFmt(QStringLiteral("<$Image %d (column %d, row %d)$>"), {I + 1, Col, Row}));
        int32_t TW = 0, TH = 0;
        ImgGetSize(ActImgBuff, I, TW, TH);
        const int32_t Type = ArrGetItemType(ImgGetDataHandle(ActImgBuff, I));
        // The first tile sets the size and item type that the others must match, so the run can
        // later take both from tile 0 alone.
        if (T == 0)
            W = TW, H = TH, Type0 = Type;
        if (TW != W || TH != H)
            return Named("<$Images are not equal-sized!$>",
                         LngTranslateFmt(QStringLiteral("<$Image %d (column %d, row %d) is %d x %d, image %d is %d x %d$>"),
                                         {I + 1, Col, Row, TW, TH, I0 + 1, W, H}));
        // Tested before the comparison with the first tile, as a grid made up wholly of colour
        // images would pass that one.
        if (ItemTypeIsColour(Type))
            return Named("<$Only gray images of one item type can be aligned.$>",
                         LngTranslateFmt(QStringLiteral("<$Image %d (column %d, row %d) holds colour items$>"),
                                         {I + 1, Col, Row}));
        if (Type != Type0)
            return Named("<$Only gray images of one item type can be aligned.$>",
                         LngTranslateFmt(QStringLiteral("<$Image %d (column %d, row %d) holds other items than image %d$>"),
                                         {I + 1, Col, Row, I0 + 1}));
    }
    // The coarse window needs two columns (rows) of candidates.
    const TPoint C = PanormLevelSizes({W, H}, *S).back();
    // A direction with a single column or row has no neighbours to search for, so its reach is not
    // tested.
    const bool Wide = NxPnrm < 2 || PanormCoarseReach(C.X) >= 2;
    const bool High = NyPnrm < 2 || PanormCoarseReach(C.Y) >= 2;
    if (!Wide || !High)
        return Refuse("<$The overlap is too small for the coarsest zoom level of the scheme.$>");
    return {};
}

// Runs the stages in a fixed order, each reading what the one before it wrote: level images,
// contrasts, chain, merges, placement. Reason is filled only for Refused. Cancel is polled between
// and within stages, and each early return leaves the undoing to the two guard objects.
TPanormAlignResult PanormAlignRun(IPanormAlignDriver *Driver, QString &Reason)
{
    Reason = PanormAlignRefusal();
    if (!Reason.isEmpty())
        return TPanormAlignResult::Refused;
    const TPnrmScheme &S = *PnrmCurScheme;
    const int32_t Nx = NxPnrm, Ny = NyPnrm, N = TileTotal(), L = S.nPnrmZoomLevelNum;
    const std::vector<TPnrmFilter> Filters = S.arrPredFilterList;
    const int32_t F = int32_t(Filters.size());
    // Cleared only after the checks, so a refused run leaves the results of the previous one in
    // place.
    PnrmAlignLog.clear();
    PnrmAlignChain.clear();
    PnrmContrastChain.clear();
    PnrmPoorLinks.clear();
    PnrmCancelled = 0;

    // Locals are destroyed in reverse order: Run stops the workers first, and only then does Start
    // put the tiles back.
    TTilesAtStart Start;
    TRunCleanup Run;
    // The shares of the stages add up to 100: with filters 3 + 15 + 15 + 10 + 2 + 5 + 50, without
    // them 3 + 10 + 2 + 5 + 80. A changed share has to be balanced by another.
    double B = 0; // the progress of the finished steps
    // Driver may be null, and the run then goes on without reports.
    const auto Report = [&](double Position, int32_t Step) {
        if (Driver)
            Driver->Progress(int32_t(std::nearbyint(Position)), Step);
    };
    const auto Stopped = [] { return PnrmCancelled != 0; };
    // Tiles are numbered row by row. This works only after PnrmItems has been sized further down.
    const auto Tile = [](int32_t T) -> TPnrmItem & { return PnrmItems[size_t(T / NxPnrm)][size_t(T % NxPnrm)]; };

    // The tiles at their grid places, tile 0 on top, no corrections.
    for (int32_t T = 0; T < N; ++T) {
        ImgSetMountShift(ActImgBuff, PnrmTileImg[size_t(T)], 0, 0);
        // Each tile goes behind those sent before it, so three tiles end up as 0, 1, 2 from the
        // top.
        PanormSendToBack(T);
        PanormSetTileCorr(T, 0, 0);
    }
    TPoint Size0;
    ImgGetSize(ActImgBuff, PnrmTileImg[0], Size0.X, Size0.Y);
    const std::vector<TPoint> Sizes = PanormLevelSizes(Size0, S);
    PanormFreeLevelBuffers();
    const int32_t Type = PanormLevelItemType(S, ArrGetItemType(ImgGetDataHandle(ActImgBuff, PnrmTileImg[0])));
    // Filters change pixels, so with them level 0 needs a buffer of its own; without them level 0
    // is the image buffer itself and only the levels from 1 on are made.
    const int32_t First = F > 0 ? 0 : 1;
    PnrmLevelImages.assign(size_t(L), nullptr);
    if (F == 0)
        PnrmLevelImages[0] = ActImgBuff;
    Report(B, 10);
    if (Stopped())
        return TPanormAlignResult::Cancelled;
    // Stays set until TRunCleanup resets it, whichever way the run ends.
    PnrmAligning = -1;

    int32_t Made = 0;
    const int32_t Own = L - First;
    // Each call of the callback adds an equal part of the 3 percent: with two buffers to make, the
    // progress goes to 1.5 and then to 3.
    if (!PanormMakeLevelBuffers(First, Sizes, N, Type, [&] { Report(B + 3.0 * ++Made / Own, 11); }))
        PanormNoMemory();
    B += 3;
    Report(B, 11);
    if (Stopped())
        return TPanormAlignResult::Cancelled;

    // With one worker or none the stages below run in this thread; otherwise they go through Deal
    // and the pool.
    const int32_t T = PanormAlignWorkerCount(N);
    // From here on the grid must not be resized, since the work lists keep pointers to its items.
    PnrmItems.assign(size_t(Ny), std::vector<TPnrmItem>(size_t(Nx)));
    // Starts one stage on the pool: the unit numbers are split into groups, each group becomes a
    // list with its own copy of the filters, and Add puts in the items or links. The caller has to
    // wait for the pool before the next stage, which reads these results.
    const auto Deal = [&](TPnrmWorkList::TKind Kind, int32_t Units, const auto &Add) {
        std::vector<TPnrmWorkList> Lists;
        for (const std::vector<int32_t> &Units1 : PanormDealUnits(Units, T)) {
            TPnrmWorkList W;
            W.Kind = Kind;
            W.Filters = Filters;
            W.Radius = S.nFilterRaduisAperture;
            for (const int32_t U : Units1)
                Add(W, U);
            Lists.push_back(std::move(W));
        }
        Run.Pool.Start(std::move(Lists));
    };

    if (F > 0) {
        for (int32_t I = 0; I < N; ++I) {
            // The copy takes the values as they are, converted to Double.
            const int32_t Src = ImgGetDataHandle(ActImgBuff, PnrmTileImg[size_t(I)]);
            // The level buffers are indexed by tile number, the image buffer by the image number
            // from PnrmTileImg.
            const int32_t Dst = ImgGetDataHandle(PnrmLevelImages[0], I);
            if (!ArrReshape(Dst, Size0.X, Size0.Y, 1, Type))
                PanormNoMemory();
            TArrSessions Copy;
            // Close is called and tested here so that a failure on closing also ends the run and
            // is not lost when Copy goes out of scope.
            if (!Copy.Open({Src}, Dst) || !ArrCopyData(Dst, Src) || !Copy.Close())
                PanormNoMemory();
            Report(B + 15.0 * (I + 1) / N, 14);
            if (Stopped())
                return TPanormAlignResult::Cancelled;
        }
        B += 15;
    }

    for (int32_t I = 0; I < N; ++I) {
        TPnrmItem &It = Tile(I);
        It.bUsed = 0;
        It.Size = Sizes;
        It.Shift = {};
        // One handle per zoom level. The -1 entries are all replaced: level 0 by the image itself
        // when there are no filters, the others from the level buffers.
        It.hImg.assign(size_t(L), -1);
        if (F == 0)
            It.hImg[0] = ImgGetDataHandle(ActImgBuff, PnrmTileImg[size_t(I)]);
        for (int32_t Lv = First; Lv < L; ++Lv)
            It.hImg[size_t(Lv)] = ImgGetDataHandle(PnrmLevelImages[size_t(Lv)], I);
    }

    if (F > 0) {
        PnrmWorkDone = 0;
        if (T <= 1) {
            // The callback counts the progress and answers false once Cancel is set; a unit that
            // returns false ends the run as Cancelled. The reduce and merge stages work the same
            // way.
            for (int32_t I = 0; I < N; ++I)
                if (!PanormFilterUnit(Tile(I), Filters, S.nFilterRaduisAperture, [&] {
                        Report(B + 15.0 * double(++PnrmWorkDone) / (double(F) * N), 16);
                        return !Stopped();
                    }))
                    return TPanormAlignResult::Cancelled;
        } else {
            Deal(TPnrmWorkList::Filter, N, [&](TPnrmWorkList &W, int32_t U) { W.Items.push_back(&Tile(U)); });
            // The workers raise PnrmWorkDone while this thread waits and reports it. The counter
            // is therefore set to 0 before each stage starts.
            if (!Run.Pool.Wait([&] { Report(B + 15.0 * double(PnrmWorkDone) / N, 16); }))
                return TPanormAlignResult::Cancelled;
        }
        B += 15;
    }

    if (Stopped())
        return TPanormAlignResult::Cancelled;
    // Comes after the filters, so the coarser levels are made from filtered pixels. With a single
    // level there is nothing to reduce; otherwise the count runs over L - 1 levels per tile, 24
    // for three levels and 12 tiles.
    if (L > 1) {
        PnrmWorkDone = 0;
        const double Levels = double(L - 1) * N;
        if (T <= 1) {
            for (int32_t I = 0; I < N; ++I)
                if (!PanormReduceUnit(Tile(I), 0, [&] {
                        Report(B + 10.0 * double(++PnrmWorkDone) / Levels, 17);
                        return !Stopped();
                    }))
                    return TPanormAlignResult::Cancelled;
        } else {
            Deal(TPnrmWorkList::Reduce, N, [&](TPnrmWorkList &W, int32_t U) { W.Items.push_back(&Tile(U)); });
            if (!Run.Pool.Wait([&] { Report(B + 10.0 * double(PnrmWorkDone) / Levels, 17); }))
                return TPanormAlignResult::Cancelled;
        }
    }
    // Added even when the stage was skipped, so that the total stays at 100.
    B += 10;

    PnrmWorkDone = 0;
    for (int32_t Y = 0; Y < Ny; ++Y)
        for (int32_t X = 0; X < Nx; ++X) {
            // Lists the sides on which a tile meets others, vertical ones first. In a 3 by 3 grid
            // the upper left tile gets Bottom and Right, the middle one Top, Bottom, Left and
            // Right.
            std::vector<int32_t> Sides;
            if (Y == 0)
                Sides = {PnrmSideBottom};
            else if (Y == Ny - 1)
                Sides = {PnrmSideTop};
            else
                Sides = {PnrmSideTop, PnrmSideBottom};
            if (X == 0)
                Sides.push_back(PnrmSideRight);
            else if (X == Nx - 1)
                Sides.push_back(PnrmSideLeft);
            else
                Sides.insert(Sides.end(), {PnrmSideLeft, PnrmSideRight});
            PnrmItems[size_t(Y)][size_t(X)].Neighbours = Sides;
        }
    if (T <= 1) {
        for (int32_t I = 0; I < N; ++I) {
            PanormCalcContrast(&Tile(I));
            Report(B + 2.0 * double(++PnrmWorkDone) / N, 18);
            if (Stopped())
                return TPanormAlignResult::Cancelled;
        }
    } else {
        Deal(TPnrmWorkList::Contrast, N, [&](TPnrmWorkList &W, int32_t U) { W.Items.push_back(&Tile(U)); });
        if (!Run.Pool.Wait([&] { Report(B + 2.0 * double(PnrmWorkDone) / N, 18); }))
            return TPanormAlignResult::Cancelled;
    }
    if (Stopped())
        return TPanormAlignResult::Cancelled;
    B += 2;

    const bool Mult = S.PnrmContrastCoeffsType == ccMult;
    // With 0.5 and 0.2 the product form gives 1.5 * 1.2 = 1.8 and the sum 0.7. The added 1 keeps a
    // side of zero contrast from wiping out the other: 0 and 0.5 give 1.5.
    const auto Combine = [Mult](double A, double C) { return Mult ? (1 + A) * (1 + C) : A + C; };
    // Needs the contrasts of all tiles, as each edge joins two of them. An edge is computed once,
    // from its right or lower tile, and stored in both, so the two always hold the same value.
    for (int32_t Y = 0; Y < Ny; ++Y)
        for (int32_t X = 0; X < Nx; ++X) {
            TPnrmItem &It = PnrmItems[size_t(Y)][size_t(X)];
            if (X > 0) {
                TPnrmItem &Wt = PnrmItems[size_t(Y)][size_t(X - 1)];
                Wt.ContrastSum[PnrmSideRight] =
                    Combine(Wt.ContrastInfo[PnrmSideRight], It.ContrastInfo[PnrmSideLeft]);
                It.ContrastSum[PnrmSideLeft] = Wt.ContrastSum[PnrmSideRight];
            }
            if (Y > 0) {
                TPnrmItem &Nt = PnrmItems[size_t(Y - 1)][size_t(X)];
                Nt.ContrastSum[PnrmSideBottom] =
                    Combine(Nt.ContrastInfo[PnrmSideBottom], It.ContrastInfo[PnrmSideTop]);
                It.ContrastSum[PnrmSideTop] = Nt.ContrastSum[PnrmSideBottom];
            }
        }

    // Follows the sums, which rate the edges between tiles. The chain must not change while merges
    // run, because the work lists point into it.
    PanormBuildChain(PanormFindStartTile(), PnrmAlignChain);
    B += 5;
    Report(B, 20);

    // One step stands for one level of one tile: 80 percent over 4 by 3 tiles and two levels is
    // about 3.33. If the chain has fewer links than there are tiles, the rest is made up when
    // Share is added to B.
    const double Share = F > 0 ? 50 : 80, Step = Share / Nx / Ny / L;
    PnrmWorkDone = 0;
    if (T <= 1) {
        for (TContrastChainItem &Link : PnrmAlignChain)
            if (!PanormMergeUnit(Link, [&] {
                    Report(B + Step * double(++PnrmWorkDone), 21);
                    return !Stopped();
                }))
                return TPanormAlignResult::Cancelled;
    } else {
        // Links can be merged in any order, since a merge yields only the offset between two
        // tiles; the order of the chain counts first at the placement.
        Deal(TPnrmWorkList::Merge, int32_t(PnrmAlignChain.size()),
             [&](TPnrmWorkList &W, int32_t U) { W.Links.push_back(&PnrmAlignChain[size_t(U)]); });
        if (!Run.Pool.Wait([&] { Report(B + Step * double(PnrmWorkDone), 21); }))
            return TPanormAlignResult::Cancelled;
    }
    if (Stopped())
        return TPanormAlignResult::Cancelled;
    // Unlike in the destructor, an exception from Stop gets out here, and Start then restores the
    // tiles.
    Run.Pool.Stop();
    B += Share;

    // The shifts from before the run go along as the fallback for links that match poorly.
    PanormPlaceAlongChain(Size0.X, Size0.Y, Start.Shifts());
    Report(B, 22);
    // Set after the last step that could throw, so a failure in the placement or in the final
    // report still rolls back.
    Start.Kept = true;
    return TPanormAlignResult::Done;
}
