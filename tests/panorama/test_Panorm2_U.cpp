// The scheme-based align engine: the merge search, contrasts and chain, the
// reducers and pre-filter, the level plan, the worker pool, the placement
// along the chain, and whole runs on tiles cut from one texture.
#include "panorama/Panorm2_U.h"

#include "KnownPanorama.h"
#include "PanoramaTestBuffer.h"
#include "TestArray.h"
#include "TestProcessors.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/Img_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Thread_L.h"
#include "panorama/Panorm_H.h"
#include "panorama/PanormTiles_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

// Exercises the align engine from its parts up to whole runs: the merge search, contrasts, chain,
// level reducers, worker dealing and placement are first called alone, then PanormAlignRun is run
// on tiles cut from one texture at known places. Expected values come from hand calculation or
// from a plain loop that repeats the rule one pixel at a time. The parts share global state,
// namely the current scheme, Overlapping, PnrmItems, the chain and the log, which the fixture or
// the test sets before a call. This printer lets a failed comparison show a point as coordinates,
// and it stands outside the unnamed namespace so that lookup by the argument's type finds it.
void PrintTo(const TPoint &P, std::ostream *Os)
{
    *Os << "(" << P.X << ", " << P.Y << ")";
}

namespace {

using testutil::LevelBufferLeft;
using testutil::TKnownPanorama;
using testutil::TPanoramaBuffer;
using testutil::NoiseHash;
using testutil::NoiseUnit;
using testutil::SmoothTexture;

// An array of W x H items of Type filled from F(x, y).
int32_t FilledArray(int32_t W, int32_t H, int32_t Type, const std::function<double(int32_t, int32_t)> &F)
{
    // The caller owns the returned handle and has to free it with ArrFree.
    int32_t A = -1;
    ArrCreate(A, W, H, 1, Type);
    const TArrSession S(A, ArrSessionWrite);
    // Rows are the outer loop. Several callers pass an F that advances a random seed, so another
    // order would give them other arrays.
    for (int32_t Y = 0; Y < H; ++Y)
        for (int32_t X = 0; X < W; ++X)
            ArrPutDoubleXY(A, X, Y, F(X, Y));
    return A;
}

double ItemValue(int32_t A, int32_t X, int32_t Y)
{
    // The session lasts for one item only, so the helper can be called anywhere without the caller
    // holding a session.
    const TArrSession S(A, ArrSessionRead);
    double V = 0;
    ArrGetDoubleXY(A, X, Y, V);
    return V;
}

// Records the steps it saw and cancels at one of them.
class TDriver : public IPanormAlignDriver {
public:
    void Progress(int32_t Position, int32_t Step) override
    {
        // Positions may repeat but never go back. Last starts at 0, so a negative first position
        // fails as well.
        EXPECT_GE(Position, Last);
        EXPECT_LE(Position, 100);
        Last = Position;
        Steps.push_back(Step);
        // The cancel is asked for from inside the callback, while the run is under way, which is
        // how a user's cancel would reach it.
        if (Step == CancelAt)
            PanormCancelAlign();
    }
    int32_t CancelAt = -1, Last = 0;
    std::vector<int32_t> Steps;
};

bool WorkerLeft()
{
    for (int32_t I = 0; I < ThreadTableLength(); ++I)
        if (ThreadSlot(I).InUse)
            return true;
    return false;
}

// Tests edit the current scheme and Overlapping in place, so both are reset before and after each
// one. PnrmItems is emptied at the end because some tests fill it by hand, and its items may hold
// handles of arrays already freed.
class Panorm2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Panorm2Init();
        Overlapping = 10;
    }
    void TearDown() override
    {
        Panorm2Init();
        Overlapping = 10;
        PnrmItems.clear();
    }
};

// ---- merge search ----------------------------------------------------------------

TEST_F(Panorm2Test, MergeSearchFindsTheOverlapOnEverySide)
{
    // The master's column (row) 0 lies on the slave's 90, or the other way.
    const auto Tex = [](int32_t DX, int32_t DY) {
        // Moving the texture by DX makes column 0 of the result equal column DX of the unmoved
        // one. With DX = 90 and 100 columns, the two images share 10 columns.
        return [=](int32_t X, int32_t Y) { return std::round(4000 * SmoothTexture(X + DX, Y + DY)); };
    };
    struct TCase {
        int32_t Side;
        bool Horizontal;
    };
    for (const TCase C : {TCase{PnrmSideLeft, true}, {PnrmSideTop, false}, {PnrmSideRight, true}, {PnrmSideBottom, false}}) {
        const int32_t First = FilledArray(100, 100, itWord, Tex(0, 0));
        const int32_t Second = FilledArray(100, 100, itWord, C.Horizontal ? Tex(90, 0) : Tex(0, 90));
        // Side 0 and 1: the slave is the first image.
        const bool SlaveFirst = C.Side == PnrmSideLeft || C.Side == PnrmSideTop;
        const int32_t Master = SlaveFirst ? Second : First, Slave = SlaveFirst ? First : Second;
        // The start value {5, 5} must have no effect: Prev = -1 marks the coarsest level, which
        // searches its whole window instead of the surroundings of Shift.
        TPoint Shift{5, 5}, Raw;
        int32_t Prev = -1, Area = 0;
        double Coeff = -1;
        PanormFindMerge(Master, Slave, C.Side, 3, Shift, Prev, Coeff, Area, Raw);
        // The expected shift is positive on all four sides. It gives the place of the right or
        // lower image within the left or upper one, whichever of the two is the master.
        const TPoint Want = C.Horizontal ? TPoint{90, 0} : TPoint{0, 90};
        EXPECT_EQ(Shift, Want) << "side " << C.Side;
        EXPECT_EQ(Raw, Want);
        // The shared strip is 10 pixels wide and 100 long, hence 1000 pixel pairs. They are
        // identical, so the score is exactly 0.
        EXPECT_EQ(Area, 1000);
        EXPECT_EQ(Coeff, 0);
        EXPECT_EQ(Prev, 3);
        // A finer level searches around the scaled result and keeps the
        // coarse results.
        Shift = C.Horizontal ? TPoint{29, 0} : TPoint{0, 29};
        // Marker values that a finer level must leave alone. The shift 29 found at zoom 3 becomes
        // 87 at zoom 1, and the search reaches 3 pixels further, so the true 90 lies on the last
        // candidate of the window.
        Coeff = 7, Area = 7, Raw = {7, 7};
        PanormFindMerge(Master, Slave, C.Side, 1, Shift, Prev, Coeff, Area, Raw);
        EXPECT_EQ(Shift, Want);
        EXPECT_EQ(Coeff, 7);
        EXPECT_EQ(Area, 7);
        EXPECT_EQ(Raw, (TPoint{7, 7}));
        ArrFree(First);
        ArrFree(Second);
    }
}

TEST_F(Panorm2Test, MergeSearchTiesWindowsAndEmptyOverlaps)
{
    const int32_t Flat = FilledArray(100, 100, itByte, [](int32_t, int32_t) { return 7; });
    TPoint Shift, Raw;
    int32_t Prev = -1, Area = 0;
    double Coeff = 0;
    // All scores equal: the first candidate, smallest ky then smallest kx
    // (the window reaches a quarter past the typed 10 % across the seam).
    PanormFindMerge(Flat, Flat, PnrmSideRight, 9, Shift, Prev, Coeff, Area, Raw);
    // Across the seam 10 % of 100 is 10, and a quarter more makes 12.5, so the window starts at
    // 88. Along the seam it starts at -10.
    EXPECT_EQ(Shift, (TPoint{88, -10}));
    // No overlap: the coarse window is empty, nothing changes but PrevZoom.
    Overlapping = 0;
    Shift = {3, 4}, Prev = -1;
    PanormFindMerge(Flat, Flat, PnrmSideRight, 9, Shift, Prev, Coeff, Area, Raw);
    EXPECT_EQ(Shift, (TPoint{3, 4}));
    EXPECT_EQ(Prev, 9);
    // A finer window that leaves the image is clipped: candidates without a
    // pixel pair never win.
    Overlapping = 10;
    // At zoom 1 the shift 32 found at zoom 3 becomes 96, and the window starts 3 before it. All
    // scores are equal on the flat image, so the first candidate {93, -3} wins.
    Shift = {32, 0}, Prev = 3;
    PanormFindMerge(Flat, Flat, PnrmSideRight, 1, Shift, Prev, Coeff, Area, Raw);
    EXPECT_EQ(Shift, (TPoint{93, -3}));
    // Here 100 times 9 puts the window around 900, far outside an image of 100 pixels, so no
    // candidate has a pixel pair.
    Shift = {100, 0}, Prev = 9;
    PanormFindMerge(Flat, Flat, PnrmSideRight, 1, Shift, Prev, Coeff, Area, Raw);
    EXPECT_EQ(Shift, (TPoint{100, 0})) << "a level without a score leaves Shift unscaled";
    // Sides other than 0..3 and invalid arrays do nothing.
    Prev = -1;
    // An accepted search sets Prev to its zoom, even with an empty window as above. Prev still at
    // -1 therefore shows that the call returned before doing anything.
    for (const auto &[Side, Other] : {std::pair{4, Flat}, {PnrmSideRight, -1}}) {
        PanormFindMerge(Flat, Other, Side, 1, Shift, Prev, Coeff, Area, Raw);
        EXPECT_EQ(Prev, -1);
    }
    ArrFree(Flat);
}

// Whatever the items and values, a candidate's score is its squared
// differences added row by row, left to right, in double, over its pixel
// count, and the first lowest score wins: full-range integers, negative ones,
// 16-bit items whose differences just fit a signed word (so that a 32-bit
// lane holds only two squares), whole doubles small and too large for an
// exact sum, fractions; on a side with short rows and on one with rows
// longer than a vector, with and without the wider vectors.
TEST_F(Panorm2Test, MergeScoresAreRowByRowSumsForEveryItemType)
{
    constexpr int32_t W = 60, H = 40;
    struct TCase {
        int32_t Type;
        double Lo, Hi;
        bool Whole;
        // The master near Lo, the slave near Hi: every square is close to
        // the largest.
        bool Apart = false;
        // The slave is the master seen from a candidate whose rows do not
        // end on a whole vector, plus or minus one.
        bool Shifted = false;
    };
    // The range limits decide which sums are possible. A difference of 32767 squares to
    // 1073676289, and two of those make 2147352578, just below 2^31, while a third would not fit a
    // signed 32-bit lane. Doubles up to 4000 keep every sum exact, but squares near 8.1e25 for
    // 9e12 lie far past 2^53, so there the order of adding shows.
    const TCase Cases[] = {{itWord, 0, 65535, true},         {itInt16, -32768, 32767, true},
                           {itWord, 0, 32767, true},         {itInt16, -16384, 16383, true},
                           {itWord, 0, 32767, true, true},   {itInt16, -16384, 16383, true, true},
                           {itWord, 30000, 30300, true},     {itByte, 0, 255, true},
                           {itWord, 0, 32767, true, false, true}, {itFloat64, 0, 4000, true, false, true},
                           {itFloat64, 0, 4000, true},       {itFloat64, 0, 9e12, true},
                           {itFloat64, -1, 1, false},        {itFloat32, -1000, 1000, false}};
    uint32_t Seed = 1;
    struct TRun {
        bool Wide;
        int32_t Side;
        TCase C;
    };
    std::vector<TRun> Runs;
    for (const bool Wide : {true, false})
        for (const int32_t Side : {PnrmSideRight, PnrmSideBottom})
            for (const TCase &C : Cases)
                Runs.push_back({Wide, Side, C});
    for (const auto &[Wide, Side, C] : Runs) {
        // The switch is global and returns its former setting, which is put back right after the
        // search, before any check.
        const bool Was = ArrAllowWideVectors(Wide);
        const auto Value = [&](int32_t, int32_t) {
            Seed = Seed * 1664525u + 1013904223u;
            // The upper 24 bits of the seed are scaled by 16777215, their largest value, so both
            // Lo and Hi can be reached. The seed runs on from case to case, so adding or moving a
            // case changes the data of those after it.
            const double V = C.Lo + (C.Hi - C.Lo) * (Seed >> 8) / 16777215.0;
            return C.Whole ? std::round(V) : V;
        };
        const auto Near = [&](double V) -> std::function<double(int32_t, int32_t)> {
            // V is captured by copy because the parameter is gone once Near returns. The random
            // bit moves the value by 0 or 1 towards the inside, up from Lo and down from Hi, so it
            // stays within the item type.
            return [&, V](int32_t, int32_t) {
                Seed = Seed * 1664525u + 1013904223u;
                return V + (V == C.Lo ? 1 : -1) * double(Seed >> 31);
            };
        };
        const int32_t Master = FilledArray(W, H, C.Type, C.Apart ? Near(C.Lo) : std::function<double(int32_t, int32_t)>(Value));
        // The planted place is {55, 1} on the right side, with rows of 5 shared pixels, or {-3,
        // 37} at the bottom, with rows of 57. Neither length is a multiple of 2 or 4, and both
        // places lie inside the coarse window.
        const TPoint At = Side == PnrmSideRight ? TPoint{W - 5, 1} : TPoint{-3, H - 3};
        const auto Seen = [&](int32_t X, int32_t Y) {
            const int32_t MX = X + At.X, MY = Y + At.Y;
            Seed = Seed * 1664525u + 1013904223u;
            const double Noise = double(Seed >> 31) - double((Seed >> 30) & 1);
            // Slave pixels that fall on the master copy it, with a noise of -1, 0 or 1 taken from
            // two bits of the seed. The others have no counterpart and get fresh random values.
            return MX >= 0 && MY >= 0 && MX < W && MY < H ? ItemValue(Master, MX, MY) + Noise : Value(X, Y);
        };
        const int32_t Slave = FilledArray(W, H, C.Type,
                                          C.Apart     ? Near(C.Hi)
                                          : C.Shifted ? std::function<double(int32_t, int32_t)>(Seen)
                                                      : std::function<double(int32_t, int32_t)>(Value));
        std::vector<double> A(size_t(W * H)), B(size_t(W * H));
        for (int32_t Y = 0; Y < H; ++Y)
            for (int32_t X = 0; X < W; ++X) {
                A[size_t(Y * W + X)] = ItemValue(Master, X, Y);
                B[size_t(Y * W + X)] = ItemValue(Slave, X, Y);
            }
        // The coarse window of the right side: kx 53 .. 58 (a quarter past
        // the typed 10 %), ky -4 .. 4; of the bottom: kx -6 .. 6, ky 35 .. 38.
        const bool Right = Side == PnrmSideRight;
        double Best = 1.7e308;
        TPoint Want{-1, -1};
        // The candidates run over ky outside and kx inside, and only a strictly lower score
        // replaces the best, so a tie goes to the smallest ky, then the smallest kx. For the right
        // side, 10 % of 60 plus a quarter is 7.5, which leaves 53 as the first kx.
        for (int32_t KY = Right ? -4 : H - 5; KY <= (Right ? 4 : H - 2); ++KY)
            for (int32_t KX = Right ? W - 7 : -6; KX <= (Right ? W - 2 : 6); ++KX) {
                double S = 0;
                for (int32_t Y = std::max(0, KY); Y < std::min(H, KY + H); ++Y)
                    for (int32_t X = std::max(0, KX); X < std::min(W, KX + W); ++X) {
                        // A shift {KX, KY} puts slave pixel (0, 0) on master pixel (KX, KY), so
                        // the slave is read at the master's place less the shift.
                        const double E = A[size_t(Y * W + X)] - B[size_t((Y - KY) * W + X - KX)];
                        S += E * E;
                    }
                // Dividing by the pair count makes overlaps of different size comparable. For kx =
                // 53 and ky = -4 the count is 7 * 36 = 252.
                const double Score = S / double((W - std::abs(KX)) * (H - std::abs(KY)));
                if (Score < Best)
                    Best = Score, Want = {KX, KY};
            }
        TPoint Shift, Raw;
        int32_t Prev = -1, Area = 0;
        double Coeff = 0;
        PanormFindMerge(Master, Slave, Side, 1, Shift, Prev, Coeff, Area, Raw);
        ArrAllowWideVectors(Was);
        if (C.Shifted) {
            // Guards the data itself: if random values beat the planted place, the case would no
            // longer test the row length it was made for.
            EXPECT_EQ(Want, At) << "the fixture's best candidate";
        }
        EXPECT_EQ(Raw, Want) << C.Type << " " << C.Hi << " side " << Side << " wide " << Wide;
        // The comparison is exact on purpose. A tolerance would hide a search that adds the
        // squares in another order.
        EXPECT_EQ(Coeff, Best) << C.Type << " " << C.Hi << " side " << Side << " wide " << Wide;
        ArrFree(Master);
        ArrFree(Slave);
    }
}

TEST_F(Panorm2Test, ZeroMeanFindsAShiftAcrossAGrayStep)
{
    // The slave is the master's texture 500 gray levels brighter.
    const auto Tex = [](int32_t DX, int32_t Lift) {
        return [=](int32_t X, int32_t Y) { return Lift + std::round(1000 * SmoothTexture(X + DX, Y + 7)); };
    };
    const int32_t Master = FilledArray(120, 80, itFloat64, Tex(0, 0)), Slave = FilledArray(120, 80, itFloat64, Tex(110, 500));
    // Without this flag the step alone would add 500 * 500 = 250000 to the score at the true
    // place, and a wrong place where the gray levels partly cancel the step could win. Column 0 of
    // the slave is column 110 of the master.
    PnrmCurScheme->bPnrmZeroMean = true;
    TPoint Shift, Raw;
    int32_t Prev = -1, Area = 0;
    double Coeff = 0;
    PanormFindMerge(Master, Slave, PnrmSideRight, 1, Shift, Prev, Coeff, Area, Raw);
    EXPECT_EQ(Shift, (TPoint{110, 0}));
    ArrFree(Master);
    ArrFree(Slave);
}

// ---- contrast and chain -------------------------------------------------------------

TEST_F(Panorm2Test, ContrastMeasuresOnlyTheListedStripes)
{
    // A ramp along x: horizontal and diagonal differences 2, vertical 0.
    const int32_t A = FilledArray(10, 10, itWord, [](int32_t X, int32_t) { return X * 2; });
    TPnrmItem I;
    // Both levels use the same array. The contrast is measured on level 1, so level 0 is there
    // only to give that index its place.
    I.hImg = {A, A};
    I.Size = {{10, 10}, {10, 10}};
    PnrmCurScheme->nLevelForFindContrast = 1;
    PnrmCurScheme->bNormalizeContrastCoeffs = false;
    PnrmCurScheme->PnrmContrastCalcType = ctDiffNeigbours;
    PanormCalcContrast(&I);
    EXPECT_EQ(I.ContrastInfo, std::vector<double>(4, 0.0)) << "no neighbours, no stripe";
    // PnrmNoEdge, not 0, marks a side without a neighbour, which keeps it apart from a side that
    // has a neighbour but no contrast.
    EXPECT_EQ(I.ContrastSum, std::vector<double>(4, PnrmNoEdge));
    // Left stripe: columns 0 .. Trunc(10 * 2 * 10 / 100) = 2, column 0 not
    // counted; rows 0 (d = 2) and 1 .. 9 (d = 2 + 0 + 2).
    I.Neighbours = {PnrmSideLeft, PnrmSideBottom};
    PanormCalcContrast(&I);
    // Two columns, 1 and 2, are counted. Row 0 has only the horizontal difference 2, and the nine
    // other rows have 4 per pixel, which makes 2 * (2 + 36) = 76.
    EXPECT_EQ(I.ContrastInfo[PnrmSideLeft], 2 * (2 + 9 * 4));
    EXPECT_EQ(I.ContrastInfo[PnrmSideRight], 0);
    // Bottom: rows 8 .. 9 and columns 1 .. 9, corners shared with the left.
    EXPECT_EQ(I.ContrastInfo[PnrmSideBottom], 2 * 9 * 4);
    // Normalised: by the range (2 .. 18), then the count.
    PnrmCurScheme->bNormalizeContrastCoeffs = true;
    // The item still holds the results of the call before. The sums have to start from zero again,
    // or the 72 found above would be counted twice. Normalised, it becomes 72 / 16 / 18 = 0.25.
    PanormCalcContrast(&I);
    EXPECT_DOUBLE_EQ(I.ContrastInfo[PnrmSideBottom], 2 * 9 * 4 / 16.0 / 18);
    // Mean absolute deviation over the stripe, both passes.
    PnrmCurScheme->PnrmContrastCalcType = ctDiffAverage;
    PnrmCurScheme->bNormalizeContrastCoeffs = false;
    I.Neighbours = {PnrmSideLeft};
    PanormCalcContrast(&I);
    // This measure needs no left neighbour pixel, so column 0 counts too. The stripe holds 0, 2
    // and 4 with mean 2, which gives a deviation of 4 per row and 40 over ten rows.
    EXPECT_DOUBLE_EQ(I.ContrastInfo[PnrmSideLeft], 10 * (2 + 0 + 2));
    PnrmCurScheme->PnrmContrastCalcType = TPnrmContrastCalcType(2);
    // The inner handler checks the text and throws the error on, so that the outer check still
    // sees its type.
    EXPECT_THROW(
        try { PanormCalcContrast(&I); } catch (const EPictoraError &E) {
            EXPECT_STREQ(E.what(), "Unknown Contrast Calculation Type");
            throw;
        },
        EPictoraError);
    ArrFree(A);
}

// Each stripe's sums take its pixels one at a time, row by row, left to
// right: on fractional values (where the order of adding shows) the results
// are those of that walk to the last bit, for both measures, with the
// stripes of opposite sides crossing at large overlaps.
TEST_F(Panorm2Test, ContrastSumsFollowThePixelWalk)
{
    constexpr int32_t W = 23, H = 17;
    uint32_t Seed = 5;
    const auto Value = [&](int32_t, int32_t) {
        Seed = Seed * 1664525u + 1013904223u;
        return 1000.0 * (Seed >> 8) / 16777215.0 - 300;
    };
    const int32_t A = FilledArray(W, H, itFloat64, Value);
    std::vector<double> P(size_t(W * H));
    for (int32_t Y = 0; Y < H; ++Y)
        for (int32_t X = 0; X < W; ++X)
            P[size_t(Y * W + X)] = ItemValue(A, X, Y);
    const auto V = [&](int32_t X, int32_t Y) { return P[size_t(Y * W + X)]; };
    // The walk over every pixel.
    const auto Walk = [&](int32_t Calc, const std::vector<int32_t> &Sides, int32_t Ov) {
        // Indexed by side: left, top, right, bottom. The start values lie outside the image, so a
        // side that is not listed never claims a pixel.
        int32_t Bound[4] = {-1, -1, W, H};
        for (const int32_t K : Sides) {
            const int32_t Len = K == PnrmSideLeft || K == PnrmSideRight ? W : H;
            // The stripe is twice the overlap. At 10 % of 23 columns it is 4.6 wide, so the left
            // one ends at column 4 and the right one starts at Trunc(18.4) = 18.
            const double Part = double(Len * 2 * Ov) / 100;
            Bound[K] = int32_t(std::trunc(K == PnrmSideLeft || K == PnrmSideTop ? Part : Len - Part));
        }
        std::vector<double> Info(4, 0.0), Sum(4, 0.0), Count(4, 0.0), Lo(4, 1.7e308), Hi(4, -1.7e308), Mean(4, 0.0);
        // The deviation measure needs the mean first: pass 0 gathers sum, count and range, and
        // pass 1 adds up the distances from the mean. The neighbour measure is done in one pass.
        for (int32_t Pass = 0; Pass < (Calc == ctDiffAverage ? 2 : 1); ++Pass) {
            for (int32_t K = 0; K < 4 && Pass == 1; ++K)
                Mean[size_t(K)] = Count[size_t(K)] > 0 ? Sum[size_t(K)] / Count[size_t(K)] : 0;
            for (int32_t Y = 0; Y < H; ++Y)
                for (int32_t X = Calc == ctDiffNeigbours ? 1 : 0; X < W; ++X) {
                    // Where opposite stripes cross, top wins over bottom and left over right. At
                    // 45 % of 17 rows the top reaches row 15 and the bottom would start at row 1,
                    // so only row 16 is left for the bottom.
                    const int32_t R = Y <= Bound[1] ? 1 : Y >= Bound[3] ? 3 : -1;
                    const int32_t C = X <= Bound[0] ? 0 : X >= Bound[2] ? 2 : -1;
                    // A pixel in a corner belongs to a row stripe and a column stripe and counts
                    // in full for both.
                    for (const int32_t K : {R, C}) {
                        if (K < 0)
                            continue;
                        const size_t k = size_t(K);
                        if (Calc == ctDiffNeigbours) {
                            double D = std::abs(V(X, Y) - V(X - 1, Y));
                            // Row 0 has no pixel above, so only the horizontal difference counts
                            // there. The three differences are added to each other before they go
                            // into the stripe's sum, and that grouping shows in the last bit.
                            if (Y > 0)
                                D = D + std::abs(V(X, Y) - V(X, Y - 1)) + std::abs(V(X, Y) - V(X - 1, Y - 1));
                            Info[k] += D;
                        } else if (Pass == 0) {
                            Sum[k] += V(X, Y);
                        } else {
                            Info[k] += std::abs(V(X, Y) - Mean[k]);
                            // Skips the count and range, which pass 0 has already taken. Counting
                            // again would halve the normalised result.
                            continue;
                        }
                        Count[k] += 1;
                        Lo[k] = std::min(Lo[k], V(X, Y));
                        Hi[k] = std::max(Hi[k], V(X, Y));
                    }
                }
        }
        // Two divisions in this order, range first, because a single division by their product
        // could round differently. A side without pixels is skipped and stays 0 instead of
        // becoming 0 / 0.
        for (size_t K = 0; K < 4; ++K)
            if (Count[K] > 0)
                Info[K] = Info[K] / (Hi[K] - Lo[K]) / Count[K];
        return Info;
    };
    TPnrmItem I;
    I.hImg = {A, A};
    I.Size = {{W, H}, {W, H}};
    PnrmCurScheme->nLevelForFindContrast = 1;
    PnrmCurScheme->bNormalizeContrastCoeffs = true;
    const std::vector<std::vector<int32_t>> SideSets = {
        {PnrmSideTop, PnrmSideBottom, PnrmSideLeft, PnrmSideRight}, {PnrmSideBottom, PnrmSideRight}, {PnrmSideLeft}};
    for (const int32_t Calc : {ctDiffNeigbours, ctDiffAverage})
        for (const int32_t Ov : {10, 30, 45})
            for (const std::vector<int32_t> &Sides : SideSets) {
                PnrmCurScheme->PnrmContrastCalcType = TPnrmContrastCalcType(Calc);
                Overlapping = Ov;
                I.Neighbours = Sides;
                PanormCalcContrast(&I);
                EXPECT_EQ(I.ContrastInfo, Walk(Calc, Sides, Ov)) << Calc << " " << Ov << " " << Sides.size();
            }
    ArrFree(A);
}

TEST_F(Panorm2Test, ChainGrowsAlongTheStrongestEdges)
{
    // 3 x 2 grid; edge strengths set by hand.
    const auto Grid = [](int32_t Nx, int32_t Ny) {
        // The grid is indexed row first, so tile {X, Y} is PnrmItems[Y][X].
        PnrmItems.assign(size_t(Ny), std::vector<TPnrmItem>(size_t(Nx)));
        for (auto &Row : PnrmItems)
            for (TPnrmItem &I : Row) {
                I.ContrastInfo.assign(4, 0.0);
                I.ContrastSum.assign(4, PnrmNoEdge);
            }
    };
    // An edge is stored twice, once in each of the two tiles it joins, under opposite sides.
    // Setting only one half would give a grid that the engine's two views disagree on.
    const auto Edge = [](TPoint A, int32_t K, double V) {
        const TPoint D = PanormSideOffset(K);
        PnrmItems[size_t(A.Y)][size_t(A.X)].ContrastSum[size_t(K)] = V;
        PnrmItems[size_t(A.Y + D.Y)][size_t(A.X + D.X)].ContrastSum[size_t(PanormOppositeSide(K))] = V;
    };
    Grid(1, 1);
    // The chain starts with three old entries, to show that a build that fails still empties it. A
    // single tile has no edge, so there is no start tile either.
    std::vector<TContrastChainItem> Chain(3);
    EXPECT_EQ(PanormFindStartTile(), (TPoint{-1, -1}));
    EXPECT_FALSE(PanormBuildChain(PanormFindStartTile(), Chain));
    EXPECT_TRUE(Chain.empty());

    Grid(3, 2);
    Edge({0, 0}, PnrmSideRight, 5);
    Edge({1, 0}, PnrmSideRight, 2);
    Edge({1, 0}, PnrmSideBottom, 9);
    Edge({0, 0}, PnrmSideBottom, 1);
    Edge({1, 1}, PnrmSideRight, 3);
    Edge({0, 1}, PnrmSideRight, 3);
    // Equal contrasts on the strongest edge: the neighbour is the root.
    EXPECT_EQ(PanormFindStartTile(), (TPoint{1, 1}));
    // The strongest edge, 9, joins {1, 0} and {1, 1}. Raising the contrast on the side of {1, 0}
    // breaks the tie and makes that tile the root.
    PnrmItems[0][1].ContrastInfo[PnrmSideBottom] = 0.5;
    const TPoint Root = PanormFindStartTile();
    EXPECT_EQ(Root, (TPoint{1, 0}));
    ASSERT_TRUE(PanormBuildChain(Root, Chain));
    struct TL {
        TPoint M, S;
        int32_t Side;
    };
    // Each step takes the strongest edge from a placed tile to one not yet placed: 9, then 5, then
    // the two edges of 3 with the left before the right, then 2. The edge of 1 is never used,
    // because by then both of its tiles are in the chain.
    const std::vector<TL> Want{{{1, 0}, {1, 1}, PnrmSideBottom}, {{1, 0}, {0, 0}, PnrmSideLeft},
                               {{1, 1}, {0, 1}, PnrmSideLeft}, {{1, 1}, {2, 1}, PnrmSideRight},
                               {{1, 0}, {2, 0}, PnrmSideRight}};
    ASSERT_EQ(Chain.size(), Want.size());
    for (size_t K = 0; K < Want.size(); ++K) {
        EXPECT_EQ(Chain[K].MasterPos, Want[K].M) << K;
        EXPECT_EQ(Chain[K].SlavePos, Want[K].S) << K;
        EXPECT_EQ(Chain[K].MergeSide, Want[K].Side) << K;
    }
    // The root's list of slave sides follows the order in which its links were made, not the order
    // of the side numbers.
    EXPECT_EQ(PnrmItems[0][1].SlaveSide, (std::vector<int32_t>{PnrmSideBottom, PnrmSideLeft, PnrmSideRight}));
}

// ---- levels and pre-filter ----------------------------------------------------------------

TEST_F(Panorm2Test, ReducersUseWholeBlocksOnly)
{
    // Column and row 99 hold a value no block may see.
    const int32_t Src = FilledArray(100, 100, itByte, [](int32_t X, int32_t Y) { return X == 99 || Y == 99 ? 255 : 100; });
    int32_t Sum = -1, Pick = -1;
    // Blocks of 3 fill 99 of 100 pixels, so 33 results per row are written. The target of 34 shows
    // that a larger destination is accepted.
    ArrCreate(Sum, 34, 34, 1, itFloat64);
    ArrCreate(Pick, 33, 33, 1, itWord);
    ASSERT_TRUE(PanormReduceSum(Src, Sum, 3));
    ASSERT_TRUE(PanormReduceResample(Src, Pick, 3));
    // Nine pixels of 100 sum to 900, while a block that touched column or row 99 would come out
    // higher.
    EXPECT_EQ(ItemValue(Sum, 0, 0), 900);
    EXPECT_EQ(ItemValue(Sum, 32, 32), 900);
    EXPECT_EQ(ItemValue(Pick, 32, 32), 100);
    const int32_t Ramp = FilledArray(10, 7, itWord, [](int32_t X, int32_t Y) { return X + 100 * Y; });
    ASSERT_TRUE(PanormReduceResample(Ramp, Pick, 3));
    // Item (2, 1) comes from source pixel (6, 3), the first of its block, with the value 6 + 300.
    // The middle of the block would give 407.
    EXPECT_EQ(ItemValue(Pick, 2, 1), 306);
    // Refused: a factor below 1, a destination too small.
    EXPECT_FALSE(PanormReduceSum(Src, Sum, 0));
    // Factor 2 needs a destination of 50 x 50, and this one has 33 x 33.
    EXPECT_FALSE(PanormReduceResample(Src, Pick, 2));
    for (const int32_t A : {Src, Sum, Pick, Ramp})
        ArrFree(A);
}

// Every integer item type summed at the ends of its range and in between:
// sums of 32-bit items do not fit 32 bits.
TEST_F(Panorm2Test, SummedLevelsAreExactSumsOfIntegerItems)
{
    const struct {
        int32_t Type;
        double Low, High;
    } Types[] = {{itByte, 0, 255},
                 {itWord, 0, 65535},
                 {itInt16, -32768, 32767},
                 {itWord32, 0, 4294967295.0},
                 {itInt32, -2147483648.0, 2147483647.0}};
    for (const bool Wide : {true, false})
        for (const auto &T : Types)
            for (const int32_t F : {1, 2, 3, 4, 7}) {
                SCOPED_TRACE(testing::Message() << "item type " << T.Type << ", factor " << F << ", wide " << Wide);
                const bool Was = ArrAllowWideVectors(Wide);
                const int32_t W = 37, H = 23;
                // Mostly the extremes, so that a block sum that wraps shows.
                const int32_t Src = FilledArray(W, H, T.Type, [&](int32_t X, int32_t Y) {
                    const uint32_t N = NoiseHash(uint32_t(X * 7919 + Y * 131 + F));
                    // A remainder of 0 gives the lowest value, 1 and 2 the highest, and 3
                    // something in between, so about half of the items are at the top of the
                    // range.
                    return N % 4 == 0 ? T.Low : N % 4 == 3 ? std::floor(T.Low + (T.High - T.Low) * (N % 1000) / 999) : T.High;
                });
                int32_t Sum = -1;
                ArrCreate(Sum, W / F, H / F, 1, itFloat64);
                ASSERT_TRUE(PanormReduceSum(Src, Sum, F));
                ArrAllowWideVectors(Was);
                for (int32_t Y = 0; Y < H / F; ++Y)
                    for (int32_t X = 0; X < W / F; ++X) {
                        // The largest block, 7 x 7 items of 4294967295, sums to about 2.1e11. That
                        // needs more than 32 bits but is far from the limit of a double.
                        double Want = 0; // whole numbers below 2^53: exact
                        for (int32_t I = 0; I < F; ++I)
                            for (int32_t J = 0; J < F; ++J)
                                Want += ItemValue(Src, F * X + J, F * Y + I);
                        ASSERT_EQ(ItemValue(Sum, X, Y), Want) << X << ", " << Y;
                    }
                ArrFree(Src);
                ArrFree(Sum);
            }
}

// Doubles, Singles and 64-bit integers round: each block is one sum from 0,
// row by row and item by item, whatever the vectors, the factor's loop and
// the number of workers; a Single level gets that sum rounded once.
TEST_F(Panorm2Test, SummedLevelsOfRoundingItemsAddEachBlockInOneOrder)
{
    uint32_t Seed = 12345;
    // Magnitudes far apart, so that another order of the adds rounds
    // differently.
    const auto Value = [&](int32_t Type) {
        return [&Seed, Type](int32_t, int32_t) {
            Seed = Seed * 1664525u + 1013904223u;
            const double Sign = (Seed >> 31) ? -1.0 : 1.0;
            // Mixes 2^60 with numbers below 1000. Doubles near 2^60 are 256 apart, so a small item
            // is rounded when it joins a large one, and the result depends on which items were
            // added before.
            if (Type == itInt64)
                return Sign * ((Seed >> 29) & 1 ? std::ldexp(1.0, 60) : double((Seed >> 8) % 1000));
            // The exponents run from -30 to 29. A value for a Single array is rounded to float
            // first, so that the array holds exactly what was generated.
            const double V = Sign * std::ldexp(1.0 + double((Seed >> 8) & 0xFFFF) / 65536.0, int32_t((Seed >> 4) % 60) - 30);
            return Type == itFloat32 ? double(float(V)) : V;
        };
    };
    const int32_t W = 53, H = 17;
    for (const int32_t Type : {itFloat64, itFloat32, itInt64}) {
        const int32_t Src = FilledArray(W, H, Type, Value(Type));
        for (const int32_t F : {1, 2, 3, 4, 5})
            for (const int32_t DstType : {itFloat64, itFloat32})
                for (const bool Wide : {true, false})
                    for (const int32_t Workers : {1, 0}) {
                        SCOPED_TRACE(testing::Message() << "item type " << Type << ", factor " << F << ", level type "
                                                        << DstType << ", wide " << Wide << ", workers " << Workers);
                        int32_t Sum = -1;
                        ArrCreate(Sum, W / F, H / F, 1, DstType);
                        const bool Was = ArrAllowWideVectors(Wide);
                        ASSERT_TRUE(PanormReduceSum(Src, Sum, F, Workers));
                        ArrAllowWideVectors(Was);
                        for (int32_t Y = 0; Y < H / F; ++Y)
                            for (int32_t X = 0; X < W / F; ++X) {
                                double Want = 0;
                                for (int32_t I = 0; I < F; ++I)
                                    for (int32_t J = 0; J < F; ++J)
                                        Want = Want + ItemValue(Src, F * X + J, F * Y + I);
                                // Rounded once, after the whole block. Keeping the running sum in
                                // a float would round at every add.
                                if (DstType == itFloat32)
                                    Want = double(float(Want));
                                ASSERT_EQ(ItemValue(Sum, X, Y), Want) << X << ", " << Y;
                            }
                        ArrFree(Sum);
                    }
        ArrFree(Src);
    }
}

TEST_F(Panorm2Test, PreFilterAveragesTheWindowInsideTheArray)
{
    // A pure function of the place, not a running seed, because the filter overwrites the array
    // and the expected means must still be computed from the old values.
    const auto V = [](int32_t X, int32_t Y) { return double(NoiseHash(uint32_t(X * 7 + Y * 131)) % 1000); };
    const int32_t A = FilledArray(5, 5, itFloat64, V);
    ASSERT_TRUE(PanormPreFilter(A, pfLowPass, 1));
    const auto Mean = [&](int32_t X0, int32_t X1, int32_t Y0, int32_t Y1) {
        double S = 0;
        for (int32_t Y = Y0; Y <= Y1; ++Y)
            for (int32_t X = X0; X <= X1; ++X)
                S += V(X, Y);
        return S / ((X1 - X0 + 1) * (Y1 - Y0 + 1));
    };
    // At the corner the window of radius 1 is cut to 2 x 2, and the mean divides by 4 rather than
    // 9.
    EXPECT_NEAR(ItemValue(A, 0, 0), Mean(0, 1, 0, 1), 1e-9);
    EXPECT_NEAR(ItemValue(A, 2, 2), Mean(1, 3, 1, 3), 1e-9);
    EXPECT_NEAR(ItemValue(A, 2, 0), Mean(1, 3, 0, 1), 1e-9);
    EXPECT_NEAR(ItemValue(A, 4, 3), Mean(3, 4, 2, 4), 1e-9);
    // An array smaller than the window: the whole array.
    const int32_t Small = FilledArray(2, 3, itFloat64, V);
    ASSERT_TRUE(PanormPreFilter(Small, pfLowPass, 2));
    // A window of radius 2 around (1, 2) would cover columns -1 to 3 and rows 0 to 4. Cut to the
    // array, that is all 2 x 3 items.
    EXPECT_NEAR(ItemValue(Small, 1, 2), Mean(0, 1, 0, 2), 1e-9);
    // Radius 0 keeps the values; other item types are refused unchanged.
    const int32_t Words = FilledArray(5, 5, itWord, V);
    EXPECT_TRUE(PanormPreFilter(Small, pfLowPass, 0));
    EXPECT_NEAR(ItemValue(Small, 1, 2), Mean(0, 1, 0, 2), 1e-9);
    EXPECT_FALSE(PanormPreFilter(Words, pfLowPass, 1));
    EXPECT_EQ(ItemValue(Words, 2, 2), V(2, 2));
    for (const int32_t H : {A, Small, Words})
        ArrFree(H);
}

TEST_F(Panorm2Test, LevelPlanFollowsTheScheme)
{
    // Works on a copy, so the changes below never reach the current scheme.
    TPnrmScheme S = *PnrmCurScheme; // 1, 3, 9, summing
    // Sizes are whole quotients of the full size: 1000 / 9 gives 111 and 700 / 9 gives 77, the
    // remainder being dropped.
    EXPECT_EQ(PanormLevelSizes({1000, 700}, S), (std::vector<TPoint>{{1000, 700}, {333, 233}, {111, 77}}));
    int32_t Source = 0, Factor = 0;
    PanormLevelSource(S, 2, Source, Factor);
    // Zoom 9 is a multiple of zoom 3, so level 2 can be built from level 1 with factor 3, which
    // has fewer pixels to read than the full tile.
    EXPECT_EQ(std::pair(Source, Factor), std::pair(1, 3));
    S.arrPnrmZoomLevelsValue = {1, 2, 5};
    PanormLevelSource(S, 2, Source, Factor);
    // Zoom 5 is no multiple of 2, so the level is built from the full tile, level 0, with factor
    // 5.
    EXPECT_EQ(std::pair(Source, Factor), std::pair(0, 5));
    // Double when summing or filtering, else the tiles' type with Single raised.
    EXPECT_EQ(PanormLevelItemType(S, itWord), itFloat64);
    S.nPnrmZoomType = pzResample;
    EXPECT_EQ(PanormLevelItemType(S, itWord), itWord);
    EXPECT_EQ(PanormLevelItemType(S, itFloat32), itFloat64);
    S.arrPredFilterList = {pfLowPass};
    EXPECT_EQ(PanormLevelItemType(S, itWord), itFloat64);
}

// ---- workers -------------------------------------------------------------------------

TEST_F(Panorm2Test, WorkerCountAndDealing)
{
    testutil::TProcessors Cores(8);
    struct TCase {
        int32_t Setting, Tiles, T;
    };
    // A setting of -1 takes the processor count, here 8. The number of tiles also sets a limit: 9
    // tiles give 4 workers although 12 are asked for, and 3 tiles give 1.
    for (const TCase C : {TCase{-1, 24, 8}, {12, 9, 4}, {1, 24, 1}, {0, 24, 0}, {-1, 3, 1}, {-1, 100, 8}}) {
        ThreadsCountMax = C.Setting;
        EXPECT_EQ(PanormAlignWorkerCount(C.Tiles), C.T) << C.Setting << ", " << C.Tiles;
    }
    const auto Lists = PanormDealUnits(17, 4);
    ASSERT_EQ(Lists.size(), 4u);
    // Units are dealt in turn, unit U going to list U % 4. With 17 units the first list gets one
    // more than the others.
    EXPECT_EQ(Lists[0], (std::vector<int32_t>{0, 4, 8, 12, 16}));
    EXPECT_EQ(Lists[3], (std::vector<int32_t>{3, 7, 11, 15}));
    EXPECT_EQ(PanormDealUnits(24, 8)[7], (std::vector<int32_t>{7, 15, 23}));
}

// ---- placement along the chain -----------------------------------------------------------------

TEST_F(Panorm2Test, PlacementTurnsShiftsIntoMountShiftsWithALogLine)
{
    TPanoramaBuffer P(6, 1000, 20);
    PanormPlace(3, 2, 0, 0);
    PnrmItems.assign(2, std::vector<TPnrmItem>(3));
    for (auto &Row : PnrmItems)
        for (TPnrmItem &I : Row) {
            I.ContrastInfo.assign(4, 0.0);
            I.ContrastSum.assign(4, 0.0);
        }
    // Tile 4, the master at column 1 of row 1, gets a shift of its own, to show that slaves are
    // placed relative to their master and not to their cell alone.
    ImgSetMountShift(P.Buff, 4, 10, 20);
    PnrmItems[1][1].ContrastInfo[PnrmSideRight] = 12.5;
    PnrmItems[1][1].ContrastSum[PnrmSideRight] = 22.75;
    PnrmItems[1][2].ContrastInfo[PnrmSideLeft] = 10.25;
    PnrmItems[1][2].Shift = {903, 4};
    PnrmItems[1][0].Shift = {903, 4};
    TContrastChainItem Right;
    Right.MasterPos = {1, 1}, Right.SlavePos = {2, 1}, Right.MergeSide = PnrmSideRight;
    Right.RawShift = {3, -1}, Right.nMergeArea = 1234, Right.dMergeCoeff = 0.25;
    TContrastChainItem Left = Right;
    Left.SlavePos = {0, 1}, Left.MergeSide = PnrmSideLeft;
    PnrmAlignChain = {Right, Left};
    PnrmAlignLog.clear();
    PanormPlaceAlongChain(1000, 20);
    int32_t X = 0, Y = 0;
    ImgGetMountShift(P.Buff, 5, X, Y);
    // The slave lies 903 pixels to the right of a master whose cell is 1000 wide, so it moves by
    // 903 - 1000 = -97 against its own cell, on top of the master's {10, 20}.
    EXPECT_EQ(std::pair(X, Y), std::pair(10 - 97, 20 + 4));
    ImgGetMountShift(P.Buff, 3, X, Y);
    // On the left side the shift gives the master's place within the slave, so both parts are
    // subtracted: -(-97) and -4.
    EXPECT_EQ(std::pair(X, Y), std::pair(10 + 97, 20 - 4));
    ASSERT_EQ(PnrmAlignLog.size(), 2);
    // Tiles are numbered from 1 in the log, so the link from tile 4 to tile 5 reads 05 ==> 06.
    EXPECT_EQ(PnrmAlignLog[0], QStringLiteral("01) 05 ==> 06 ( Right) <12.50 + 10.25 = 22.75> {3 : -1} [1234 : 0.25]"));
    EXPECT_TRUE(PnrmAlignLog[1].startsWith(QStringLiteral("02) 05 ==> 04 (  Left) <0.00 + 0.00 = 0.00>")));
    PnrmCurScheme->PnrmContrastCoeffsType = ccMult;
    PnrmAlignLog.clear();
    PnrmAlignChain = {Right};
    PanormPlaceAlongChain(1000, 20);
    // Only the formula's text changes with the type. The number after the equals sign is the
    // stored ContrastSum, still 22.75 from the setup, and is not worked out again from the two
    // contrasts.
    EXPECT_EQ(PnrmAlignLog[0],
              QStringLiteral("01) 05 ==> 06 ( Right) <(1+12.50) * (1+10.25) = 22.75> {3 : -1} [1234 : 0.25]"));
    // Vertical links.
    PnrmItems[0][1].Shift = {-6, 17};
    TContrastChainItem Up = Right;
    Up.SlavePos = {1, 0}, Up.MergeSide = PnrmSideTop;
    PnrmAlignChain = {Up};
    PanormPlaceAlongChain(1000, 20);
    ImgGetMountShift(P.Buff, 1, X, Y);
    // Across a top link the height counts instead of the width: 17 - 20 = -3, and with the sign
    // turned for a slave above its master this becomes +3, next to +6 across.
    EXPECT_EQ(std::pair(X, Y), std::pair(10 + 6, 20 + 3));
}

// ---- whole runs ---------------------------------------------------------------------------

TEST_F(Panorm2Test, EverySchemeFindsTheCutsOnSmallGrids)
{
    for (const int32_t Type : {itWord, itFloat32})
        for (const TPoint G : {TPoint{2, 1}, {1, 2}, {3, 2}, {3, 3}})
            for (int32_t Scheme = 0; Scheme < 3; ++Scheme) {
                // The scheme is selected before the tiles are made. The fixture's constructor sets
                // Overlapping to 10, so each round starts from the same overlap.
                PnrmSelectScheme(Scheme);
                TKnownPanorama K(G.X, G.Y, Type);
                QString Reason;
                TDriver D;
                ASSERT_EQ(PanormAlignRun(&D, Reason), TPanormAlignResult::Done) << Reason.toStdString();
                const std::string What = "scheme " + std::to_string(Scheme + 1) + ", " + std::to_string(G.X) + " x " +
                                         std::to_string(G.Y) + ", type " + std::to_string(Type);
                // "Scheme 3" smooths each tile on its own: near a tile's edge
                // its means cannot hold the pixels the neighbour's hold at the
                // same place (fewer, or repeated edge pixels alike), which can
                // pull a narrow overlap a pixel. Unfiltered, the cuts come back.
                K.ExpectFound(What.c_str(), Scheme == 2 ? 1 : 0);
                // Each link places one new tile and writes one line, so 3 x 3 tiles leave 8 lines.
                EXPECT_EQ(PnrmAlignLog.size(), G.X * G.Y - 1) << What;
                EXPECT_EQ(D.Last, 100) << What;
                EXPECT_FALSE(LevelBufferLeft()) << What;
            }
}

TEST_F(Panorm2Test, AnyNumberOfWorkersGivesTheSameAlignment)
{
    std::vector<TPoint> Shifts;
    QStringList Log;
    // One worker comes first and provides the reference. The runs with 2, 4 and 8 must match its
    // shifts and its log exactly.
    for (const uint32_t N : {1u, 2u, 4u, 8u}) {
        testutil::TProcessors Cores(N);
        for (int32_t Scheme : {1, 2}) {
            PnrmSelectScheme(Scheme);
            TKnownPanorama K(4, 4);
            QString Reason;
            ASSERT_EQ(PanormAlignRun(nullptr, Reason), TPanormAlignResult::Done);
            K.ExpectFound(Scheme == 1 ? "4 x 4, scheme 2" : "4 x 4, scheme 3", Scheme == 2 ? 1 : 0);
            // The filtered scheme is checked only against the cuts, within a pixel. The comparison
            // between worker counts is made for index 1.
            if (Scheme != 1)
                continue;
            if (N == 1) {
                Shifts = K.Shifts();
                Log = PnrmAlignLog;
            }
            EXPECT_EQ(K.Shifts(), Shifts) << N << " workers";
            EXPECT_EQ(PnrmAlignLog, Log) << N << " workers";
            EXPECT_FALSE(WorkerLeft());
        }
    }
}

// The reduced levels take blocks without clearing them: blocks of their sizes
// given back full of junk (NaN as Double) change nothing a later align finds.
TEST_F(Panorm2Test, JunkLeftInFreedBlocksNeverReachesAnAlign)
{
    for (const int32_t Scheme : {0, 1, 2}) {
        PnrmSelectScheme(Scheme);
        TKnownPanorama K(3, 2);
        QString Reason;
        ASSERT_EQ(PanormAlignRun(nullptr, Reason), TPanormAlignResult::Done) << Reason.toStdString();
        const std::vector<TPoint> Shifts = K.Shifts();
        const QStringList Log = PnrmAlignLog;

        std::vector<int32_t> Junk;
        // Takes blocks of every level size in both item types that a level of these tiles can
        // have, 12 of each for 6 tiles, so that the next align is likely to be given some of them.
        for (const TPoint Size : PanormLevelSizes({TKnownPanorama::Side, TKnownPanorama::Side}, *PnrmCurScheme))
            for (const int32_t Type : {itWord, itFloat64})
                for (int32_t I = 0; I < 12; ++I) {
                    Junk.push_back(-1);
                    ASSERT_TRUE(ArrCreate(Junk.back(), Size.X, Size.Y, 1, Type));
                    const TArrSession S(Junk.back(), ArrSessionWrite);
                    // Eight bytes of 0xFF read as a NaN, which would spread through any sum it
                    // entered. As Word items they are 65535.
                    std::memset(ArrGetData(Junk.back()), 0xFF, size_t(ArrGetDataSize(Junk.back())));
                }
        for (const int32_t H : Junk)
            ArrFree(H);

        // Runs on the same tiles again, which now carry the first run's shifts. Equal results also
        // show that an align does not build on the shifts it finds.
        ASSERT_EQ(PanormAlignRun(nullptr, Reason), TPanormAlignResult::Done) << Reason.toStdString();
        EXPECT_EQ(K.Shifts(), Shifts) << "scheme " << Scheme + 1;
        EXPECT_EQ(PnrmAlignLog, Log) << "scheme " << Scheme + 1;
    }
}

// Aligns of the same tiles at other overlaps, by other schemes and on
// other numbers of workers before leave no trace in the next one.
TEST_F(Panorm2Test, AnAlignDependsOnNoEarlierOne)
{
    TKnownPanorama K(3, 2);
    QString Reason;
    ASSERT_EQ(PanormAlignRun(nullptr, Reason), TPanormAlignResult::Done) << Reason.toStdString();
    const std::vector<TPoint> Shifts = K.Shifts();
    const QStringList Log = PnrmAlignLog;
    for (const uint32_t N : {1u, 4u})
        for (const int32_t Percent : {30, 20})
            for (const int32_t Scheme : {0, 2}) {
                testutil::TProcessors Cores(N);
                PnrmSelectScheme(Scheme);
                Overlapping = Percent;
                ASSERT_EQ(PanormAlignRun(nullptr, Reason), TPanormAlignResult::Done) << Reason.toStdString();
                // Scheme and overlap go back to the values of the reference run, since index 1 is
                // the scheme the fixture starts with.
                PnrmSelectScheme(1);
                Overlapping = 10;
                ASSERT_EQ(PanormAlignRun(nullptr, Reason), TPanormAlignResult::Done) << Reason.toStdString();
                EXPECT_EQ(K.Shifts(), Shifts) << N << " workers, " << Percent << " %, scheme " << Scheme + 1;
                EXPECT_EQ(PnrmAlignLog, Log);
            }
}

TEST_F(Panorm2Test, CancelAtAnyStepGivesTheTilesBack)
{
    for (const uint32_t N : {1u, 4u})
        for (const int32_t Scheme : {1, 2})
            for (const int32_t Step : {10, 11, 14, 16, 17, 18, 20, 21}) {
                // These two steps are left out for the scheme without pre-filters. A step that a
                // run does not report would never trigger the cancel, and the check for Cancelled
                // would fail.
                if (Scheme == 1 && (Step == 14 || Step == 16))
                    continue;
                testutil::TProcessors Cores(N);
                PnrmSelectScheme(Scheme);
                TKnownPanorama K(3, 3);
                // Each tile gets a shift of its own, so that shifts given back to the wrong tile
                // are noticed as well.
                for (int32_t T = 0; T < 9; ++T)
                    ImgSetMountShift(K.P.Buff, T, T, -T);
                // Makes the draw order and one tile's gray correction differ from their defaults,
                // so that a cancel that merely reset them would fail the checks below.
                PanormBringToFront(0);
                const auto Order = PnrmDrawOrder;
                PanormSetTileCorr(4, 1.5, -2);
                TDriver D;
                D.CancelAt = Step;
                QString Reason;
                EXPECT_EQ(PanormAlignRun(&D, Reason), TPanormAlignResult::Cancelled) << "step " << Step;
                for (int32_t T = 0; T < 9; ++T) {
                    int32_t X = 0, Y = 0;
                    ImgGetMountShift(K.P.Buff, T, X, Y);
                    EXPECT_EQ(std::pair(X, Y), std::pair(T, -T)) << "step " << Step;
                }
                double L = 0, H = 0;
                PanormGetTileCorr(4, L, H);
                EXPECT_EQ(std::pair(L, H), std::pair(1.5, -2.0));
                EXPECT_EQ(PnrmDrawOrder, Order);
                EXPECT_FALSE(LevelBufferLeft()) << "step " << Step;
                EXPECT_FALSE(WorkerLeft()) << "step " << Step;
                EXPECT_EQ(PnrmAligning, 0);
                EXPECT_TRUE(PnrmAlignLog.isEmpty());
            }
}

TEST_F(Panorm2Test, AFailingWorkerEndsTheRunWithItsError)
{
    for (const uint32_t N : {1u, 4u}) {
        testutil::TProcessors Cores(N);
        TKnownPanorama K(3, 3);
        ImgSetMountShift(K.P.Buff, 2, 5, 6);
        // A value outside the enumeration makes the contrast measurement throw in the middle of
        // the run.
        PnrmCurScheme->PnrmContrastCalcType = TPnrmContrastCalcType(7);
        QString Reason, Error;
        try {
            PanormAlignRun(nullptr, Reason);
        } catch (const EPictoraError &E) {
            Error = QString::fromUtf8(E.what());
        }
        // Error stays empty if nothing is thrown, so this check also fails when the worker's error
        // is swallowed instead of being passed on to the caller.
        EXPECT_EQ(Error, QStringLiteral("Unknown Contrast Calculation Type")) << N << " workers";
        int32_t X = 0, Y = 0;
        ImgGetMountShift(K.P.Buff, 2, X, Y);
        EXPECT_EQ(std::pair(X, Y), std::pair(5, 6));
        EXPECT_FALSE(LevelBufferLeft());
        EXPECT_FALSE(WorkerLeft());
        // Restores the contrast type before the next worker count, since the loop stays within one
        // test.
        Panorm2Init();
    }
}

// Tiles the align cannot measure are refused before anything changes, by a
// reason that names the image: one never written (of the right size, but
// without pixels), one of another size, one of another item type.
TEST_F(Panorm2Test, TilesThatCannotBeMeasuredAreRefusedByName)
{
    struct TCase {
        const char *Text;
        // Index of the image that is left without pixels, or -1 to write all four.
        int32_t Unwritten;
        std::function<void(TPanoramaBuffer &)> Break;
    };
    const TCase Cases[] = {
        {"Image can not be empty!\nImage 3 (column 1, row 2)", 2, [](TPanoramaBuffer &) {}},
        {"Image can not be empty!\nImage 1 (column 1, row 1)", 0, [](TPanoramaBuffer &) {}},
        {"Images are not equal-sized!\nImage 4 (column 2, row 2) is 256 x 240, image 1 is 256 x 256", -1,
         [](TPanoramaBuffer &P) { ArrReshape(ImgGetDataHandle(P.Buff, 3), 256, 240, 1, itWord); }},
        {"Only gray images of one item type can be aligned.\nImage 2 (column 2, row 1) holds other items than image 1", -1,
         [](TPanoramaBuffer &P) { ArrReshape(ImgGetDataHandle(P.Buff, 1), 256, 256, 1, itFloat32); }},
    };
    for (const TCase &C : Cases) {
        TPanoramaBuffer P(4, 256, 256);
        for (int32_t I = 0; I < 4; ++I)
            if (I != C.Unwritten)
                P.FillImage(I, [](int32_t X, int32_t Y) { return std::round(4000 * SmoothTexture(X, Y)); });
        PanormPlace(2, 2, 0, 0);
        // A shift other than zero, which must still be there after the refusal.
        ImgSetMountShift(P.Buff, 1, 3, 4);
        C.Break(P);
        QString Reason;
        EXPECT_EQ(PanormAlignRun(nullptr, Reason), TPanormAlignResult::Refused) << C.Text;
        EXPECT_EQ(Reason.toStdString(), C.Text);
        int32_t X = 0, Y = 0;
        ImgGetMountShift(P.Buff, 1, X, Y);
        EXPECT_EQ(std::pair(X, Y), std::pair(3, 4)) << C.Text;
        EXPECT_FALSE(LevelBufferLeft()) << C.Text;
    }
}

TEST_F(Panorm2Test, UnusableSchemesAndPlacementsAreRefusedUntouched)
{
    TKnownPanorama K(2, 1);
    ImgSetMountShift(K.P.Buff, 1, 3, 4);
    // Each entry spoils one condition: no levels, a first zoom other than 1, zooms that do not
    // rise, a zoom of 0, more levels than values, a contrast level past the last, too little
    // overlap, and too few tiles. The entries read PnrmCurScheme when they run, so they change the
    // scheme that was rebuilt just before.
    const std::vector<std::function<void()>> Breaks{
        [] { PnrmCurScheme->nPnrmZoomLevelNum = 0; },
        [] { PnrmCurScheme->arrPnrmZoomLevelsValue = {2, 3, 9}; },
        [] { PnrmCurScheme->arrPnrmZoomLevelsValue = {1, 9, 3}; },
        [] { PnrmCurScheme->arrPnrmZoomLevelsValue = {1, 0, 9}; },
        [] { PnrmCurScheme->nPnrmZoomLevelNum = 4; },
        [] { PnrmCurScheme->nLevelForFindContrast = 3; },
        [] { Overlapping = 0; },
        [] { Overlapping = 5; }, // two columns of 28 at the coarsest level
        [] { PnrmTileCount = 1; },
    };
    for (size_t I = 0; I < Breaks.size(); ++I) {
        // Undoes the entry before, so that each refusal is caused by one fault alone.
        Panorm2Init();
        Overlapping = 10;
        PnrmTileCount = 2;
        Breaks[I]();
        QString Reason;
        EXPECT_EQ(PanormAlignRun(nullptr, Reason), TPanormAlignResult::Refused) << I;
        EXPECT_FALSE(Reason.isEmpty()) << I;
        int32_t X = 0, Y = 0;
        ImgGetMountShift(K.P.Buff, 1, X, Y);
        EXPECT_EQ(std::pair(X, Y), std::pair(3, 4)) << I;
    }
    // The last entry leaves the count at 1, so it is set back to the grid's two tiles before the
    // buffer is torn down.
    PnrmTileCount = 2;
}

} // namespace

