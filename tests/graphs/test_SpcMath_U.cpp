// Peak search, measure, fit and smoothing on spectra: small worked
// fixtures, plain loops written here from the steps of the search, and the
// reversible smoothing that gives a Double spectrum back bit for bit.
#include "graphs/SpcMath_U.h"

#include "core/MatFun_L.h"
#include "graphs/SpcDataBuffer_L.h"
#include "TestArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

namespace {

// The tests put value lists into a buffer through Spectra and Put, run one search, fit or
// smoothing call, and read the outcome back with Get or Flagged. Where the results are too many to
// write down, PlainSearch and PlainSmooth compute them from the values as stored, not as given,
// since a Single buffer rounds them. Each test starts with an empty buffer and ends by releasing
// the math state as well.
class SpcMathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SpcDataBuffDone();
        SpcDataBuffInit();
    }
    void TearDown() override
    {
        SpcDataBuffDone();
        MathD1Done();
    }

    // A buffer of one spectrum per value list, X = 1, 2, ...
    static int32_t Spectra(const std::vector<std::vector<double>> &Values, TBuffDataType Type = BDT_FLOAT64)
    {
        const int32_t h = SpcDataBuffCreate(1, 0, 0, Type);
        for (const auto &V : Values) {
            // -1 asks for a new spectrum, and the call puts its index here for the two lines that
            // follow.
            int32_t s = -1;
            EXPECT_TRUE(SpcDataBuffAllocSpc(h, 0, s, int32_t(V.size())));
            SpcDataBuffFillX(h, 0, s, 0);
            Put(h, s, SDB_KIND_Y, V);
        }
        return h;
    }
    // Overwrites from point 0 and leaves the length alone, so the array must already hold as many
    // points as V.
    static void Put(int32_t h, int32_t s, int32_t Kind, const std::vector<double> &V)
    {
        const int32_t a = SpcDataBuffGetArr(h, 0, s, Kind);
        const TArrSession S(a, ArrSessionWrite);
        for (size_t i = 0; i < V.size(); ++i)
            ArrPutDouble(a, int32_t(i), V[i]);
    }
    // Values of a Single spectrum come back widened to double, already rounded.
    static std::vector<double> Get(int32_t h, int32_t s, int32_t Kind = SDB_KIND_Y)
    {
        const int32_t a = SpcDataBuffGetArr(h, 0, s, Kind);
        const TArrSession S(a, ArrSessionRead);
        std::vector<double> R(size_t(ArrGetWidth(a)));
        for (size_t i = 0; i < R.size(); ++i)
            ArrGetDouble(a, int32_t(i), R[i]);
        return R;
    }
    // Points carrying each flag, in order.
    static std::vector<int32_t> Flagged(int32_t h, int32_t s, uint32_t Flag)
    {
        std::vector<int32_t> R;
        const int32_t a = SpcDataBuffGetArr(h, 0, s, SDB_KIND_MRK);
        const TArrSession S(a, ArrSessionRead);
        for (int32_t i = 0; i < ArrGetWidth(a); ++i) {
            TSpcMarkerItem Item;
            SpcDataBuffGetMarker(h, 0, s, i, Item);
            // A bit test, so a point carrying further flags is still listed.
            if (Item.dwMrkFlag & Flag)
                R.push_back(i);
        }
        return R;
    }
};

// The same bits item for item, any NaN matching a NaN.
testing::AssertionResult SameBits(const std::vector<double> &Got, const std::vector<double> &Want)
{
    if (Got.size() != Want.size())
        return testing::AssertionFailure() << Got.size() << " items, not " << Want.size();
    for (size_t i = 0; i < Got.size(); ++i)
        if (!(std::isnan(Got[i]) && std::isnan(Want[i])) && std::memcmp(&Got[i], &Want[i], sizeof(double)) != 0)
            return testing::AssertionFailure() << "item " << i << ": " << Got[i] << ", not " << Want[i];
    return testing::AssertionSuccess();
}

// The search written out as plain loops from its steps, over the whole run.
void PlainSearch(const std::vector<double> &Y, double Max, double Min, std::vector<int32_t> &Peaks,
                 std::vector<int32_t> &Edges)
{
    const int32_t n = int32_t(Y.size());
    // D at k is the step from point k - 1 to k. D[0] stays 0, since nothing comes before the first
    // point.
    std::vector<double> D(Y.size(), 0.0);
    for (int32_t k = 1; k < n; ++k)
        D[size_t(k)] = Y[size_t(k)] - Y[size_t(k - 1)];
    // Marks are kept by point and listed at the end, so an edge shared by two peaks appears once.
    // In 1, 3, 1, 3, 1, 1 point 2 is the right edge of one peak and the left edge of the next.
    std::vector<bool> P(Y.size()), E(Y.size());
    for (int32_t k = 0; k < n;) {
        const int32_t Count = n - k;
        int32_t i = 1;
        // i and j count from k, the start of what is left. Testing for not greater than 0 also
        // passes over NaN steps.
        while (i < Count && !(D[size_t(k + i)] > 0))
            ++i;
        // The rise needs at least two more points after it. In 1, 3, 1, 3, 1 the first peak leaves
        // k = 2 and Count = 3; the next rise is at i = 1, which is not below Count - 2, so the
        // scan ends with one peak.
        if (Count < 3 || i >= Count - 2)
            break;
        // f is where the current level run began, and f equal to i means none is open. A further
        // rise closes the run, so a step on the flank is not taken for the top.
        int32_t f = i, Pos = -1;
        for (int32_t j = i + 1; j < Count && Pos < 0; ++j) {
            const double v = D[size_t(k + j)];
            // Only the first level step moves f; later ones meet none of the three branches and
            // leave the run as it is.
            if (v == 0 && f == i)
                f = j;
            else if (v > 0)
                f = i;
            else if (v < 0)
                Pos = f == i ? k + j - 1 : k + f + (j - 1 - f) / 2;
        }
        // The values never fall again, so what is left has no complete peak.
        if (Pos < 0)
            break;
        // Both limits are inclusive. A peak outside them is left unmarked, but k still moves past
        // it below.
        if (Y[size_t(Pos)] >= Min && Y[size_t(Pos)] <= Max) {
            // The ends of the spectrum serve as edges if no foot is found on that side.
            int32_t L = 0, R = n - 1, q = Pos - 1;
            // From a peak inside a level top the walk first crosses the level steps, which would
            // otherwise pass for the foot at once.
            while (D[size_t(Pos)] == 0 && q >= 1 && D[size_t(q)] == 0)
                --q;
            // Going left, the edge is the first point whose own step does not rise. In the
            // example, the step at 2 is +2 and the one at 1 is 0, so L = 1.
            for (; q >= 1; --q)
                if (D[size_t(q)] <= 0) {
                    L = q;
                    break;
                }
            for (q = Pos + 1; q < n && D[size_t(q)] == 0;)
                ++q;
            for (; q < n; ++q)
                if (D[size_t(q)] >= 0) {
                    // The step into q no longer falls, so the last point of the flank is the one
                    // before it. In the example q stops at 6 and R = 5.
                    R = q - 1;
                    break;
                }
            if (L < Pos && Pos < R) {
                P[size_t(Pos)] = true;
                E[size_t(L)] = E[size_t(R)] = true;
            }
        }
        // The search restarts just after the peak, so the falling flank is passed over as no rise.
        k = Pos + 1;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (P[size_t(i)])
            Peaks.push_back(i);
        if (E[size_t(i)])
            Edges.push_back(i);
    }
}

TEST_F(SpcMathTest, PeakSearchMarksPeaksAndEdges)
{
    // To is the point after the last one searched. Ok is the expected return value, and Min comes
    // last with a very low default so that most cases can leave it out.
    struct Case {
        std::vector<double> Y;
        int32_t From, To;
        double Max;
        bool Ok;
        std::vector<int32_t> Peaks, Edges;
        double Min = -1e300;
    };
    const double Any = 1e300;
    const Case Cases[] = {
        {{1, 3, 1, 1, 3, 1, 1}, 0, 7, Any, true, {1, 4}, {0, 2, 3, 5}},
        // The second rise lies too near the end of the remaining range.
        {{1, 3, 1, 3, 1}, 0, 5, Any, true, {1}, {0, 2}},
        {{1, 3, 1, 3, 1}, 0, 2, Any, false, {}, {}},
        // A peak above MaxValue is not marked; the scan goes on after it.
        {{1, 9, 1, 1, 3, 1, 1}, 0, 7, 5, true, {4}, {3, 5}},
        // A caller's -1 and a range past the end are clamped into the
        // spectrum: no made-up zero before it makes an edge peak.
        {{5, 1, 1, 3, 1, 1}, -1, 6, Any, true, {3}, {2, 4}},
        {{1, 3, 1, 1, 3, 1, 1}, 3, 100, Any, true, {4}, {3, 5}},
        // Tops exactly at either level count.
        {{1, 3, 1, 1, 2, 1, 1}, 0, 7, 3, true, {1, 4}, {0, 2, 3, 5}, 2},
        // Level tops: the edges at the feet of their flanks.
        {{1, 1, 3, 3, 3, 1, 1}, 0, 7, Any, true, {3}, {1, 5}},
        {{0, 0, 4, 4, 4, 4, 0, 0}, 0, 8, Any, true, {4}, {1, 6}},
        // A level step on the rise is not the peak.
        {{0, 1, 1, 3, 0}, 0, 5, Any, true, {3}, {2, 4}},
    };
    for (const Case &C : Cases) {
        // A new buffer for every case keeps flags of one search from showing up in the next.
        const int32_t h = Spectra({C.Y});
        EXPECT_EQ(SpcMathFindPeaks(h, 0, 0, C.From, C.To, C.Max, C.Min), C.Ok) << C.Y.size() << " " << C.From;
        EXPECT_EQ(Flagged(h, 0, SpcMrkPeak), C.Peaks) << C.Y.size() << " " << C.From;
        EXPECT_EQ(Flagged(h, 0, SpcMrkEdge), C.Edges) << C.Y.size() << " " << C.From;
        SpcDataBuffFree(h);
    }
}

TEST_F(SpcMathTest, PeakSearchMatchesThePlainLoopsOnNoise)
{
    std::mt19937 Rng(7);
    std::uniform_real_distribution<double> U(0, 100);
    std::vector<double> Y(5000), Level(5000);
    for (size_t i = 0; i < Y.size(); ++i) {
        Y[i] = std::floor(U(Rng) / 10) + 40 * std::sin(double(i) / 50);
        // Whole numbers: level runs on tops, flanks and feet.
        Level[i] = std::round(Y[i] / 4);
    }
    // The three rounds take all levels, then only tops from 0 to 30, then the rounded signal with
    // its many level runs.
    for (auto [Max, Min, Signal] : {std::tuple{1e9, -1e9, &Y}, {30.0, 0.0, &Y}, {1e9, -1e9, &Level}}) {
        const int32_t h = Spectra({*Signal}, BDT_FLOAT32);
        // The plain loops must see the values after rounding to single, because rounding can make
        // two neighbouring doubles equal and so turn a small step into a level one.
        std::vector<double> Yf = Get(h, 0);
        std::vector<int32_t> Peaks, Edges;
        PlainSearch(Yf, Max, Min, Peaks, Edges);
        ASSERT_TRUE(SpcMathFindPeaks(h, 0, 0, 0, int32_t(Signal->size()), Max, Min));
        // Makes sure the comparison covers many peaks and does not pass on two empty lists.
        EXPECT_GT(Peaks.size(), 100u);
        EXPECT_EQ(Flagged(h, 0, SpcMrkPeak), Peaks);
        EXPECT_EQ(Flagged(h, 0, SpcMrkEdge), Edges);
        SpcDataBuffFree(h);
    }
}

TEST_F(SpcMathTest, MeasuringAndFittingAMarkedPeak)
{
    // Two peaks: a broad one and the narrow 1, 1, 3, 5, 3, 1, 1.
    const int32_t h = Spectra({{0, 2, 4, 6, 8, 6, 4, 2, 1, 1, 3, 5, 3, 1, 1}, std::vector<double>(15, -1),
                               std::vector<double>(15, -1)});
    ASSERT_TRUE(SpcMathFindPeaks(h, 0, 0, 0, 15, 1e9, -1e9));
    ASSERT_EQ(Flagged(h, 0, SpcMrkPeak), (std::vector<int32_t>{4, 11}));
    ASSERT_EQ(Flagged(h, 0, SpcMrkEdge), (std::vector<int32_t>{0, 8, 9, 13}));
    TPeakParams Narrow, Broad;
    ASSERT_TRUE(SpcMathPeakParams(h, 0, 0, 11, true, Narrow));
    // The narrow peak stands on 1 between edges 9 and 13: the height is 5 - 1 = 4, and above the
    // baseline the points are 0, 2, 4, 2, 0, which add up to 8. Half height, the value 3, is met
    // at points 10 and 12, a width of 2.
    EXPECT_EQ(Narrow.dbHeight, 4.0);
    EXPECT_EQ(Narrow.dbIntegral, 8.0);
    EXPECT_EQ(Narrow.PixelWidth[5], 2.0);
    EXPECT_EQ(Narrow.dbPosInd, 11.0);
    EXPECT_EQ(Narrow.dbWaveLen, 12.0) << "X counts from 1";
    EXPECT_FALSE(SpcMathPeakParams(h, 0, 0, 10, true, Narrow)) << "no peak flag";

    // The fit measures its own peak: measuring the broad one first changes nothing.
    ASSERT_TRUE(SpcMathPeakParams(h, 0, 0, 4, true, Broad));
    double CorrG = 0, CorrL = 0, CorrMix = 0;
    ASSERT_TRUE(SpcMathFitPeak(h, 0, 0, h, 0, 1, 2, 11, CorrG, CorrL, CorrMix));
    const std::vector<double> G = Get(h, 1), L = Get(h, 2);
    EXPECT_EQ(G[11], 5.0) << "height 4 over the baseline 1";
    EXPECT_EQ(G[10], 3.0) << "half height one half width away";
    EXPECT_EQ(L[12], 3.0);
    // Point 4 is the top of the other peak and lies outside edges 9 to 13.
    EXPECT_EQ(G[4], -1.0) << "outside the peak nothing is written";
    EXPECT_GT(CorrG, 0.99);

    // A profile spectrum of 5 points cannot take a fit of a 15-point one, so the call refuses.
    int32_t Short = -1;
    ASSERT_TRUE(SpcDataBuffAllocSpc(h, 0, Short, 5));
    EXPECT_FALSE(SpcMathFitPeak(h, 0, 0, h, 0, 1, Short, 11, CorrG, CorrL, CorrMix)) << "lengths differ";
}

// Every marked peak of a noisy spectrum measured and fitted at once, as one
// peak at a time gives it: a peak point that is an edge too, peaks without an
// edge after them, a point without the peak flag, X calibrated unevenly, on
// Double and Single spectra. Marking from another spectrum's values marks
// what that spectrum's own search does.
TEST_F(SpcMathTest, FittingAllPeaksAtOnceAsOneByOne)
{
    std::mt19937 Rng(3);
    std::uniform_real_distribution<double> U(0, 4);
    const int32_t n = 3000;
    std::vector<double> Y(n), X(n), Zero(n, 0.0);
    for (int32_t i = 0; i < n; ++i) {
        // A bump of height 50 every 64 points on a level of 100, with noise up to 4 that adds
        // small peaks between and on them.
        Y[size_t(i)] = 100 + 50 * std::exp(-std::pow(i % 64 - 32, 2) / 32.0) + U(Rng);
        X[size_t(i)] = 200 + 0.01 * i + 1e-6 * i * i;
    }
    for (TBuffDataType Type : {BDT_FLOAT64, BDT_FLOAT32}) testutil::ForBothVectorWidths([&] {
        // Values and their marks, the profiles of both ways, a shorter one.
        const int32_t h = Spectra({Y, Zero, Zero, Zero, Zero, Zero, {1, 2, 3}}, Type);
        Put(h, 0, SDB_KIND_X, X);
        ASSERT_TRUE(SpcMathFindPeaks(h, 0, 0, 0, n, 1e9, -1e9));
        // Searches the values of spectrum 0 but marks spectrum 1. The latter is all zeros, so a
        // search of its own values would find nothing.
        ASSERT_TRUE(SpcMathFindPeaksOn(h, 0, 0, 1, 0, n, 1e9, -1e9));
        std::vector<int32_t> Peaks = Flagged(h, 0, SpcMrkPeak);
        const std::vector<int32_t> Edges = Flagged(h, 0, SpcMrkEdge);
        EXPECT_EQ(Flagged(h, 1, SpcMrkPeak), Peaks);
        EXPECT_EQ(Flagged(h, 1, SpcMrkEdge), Edges);
        ASSERT_GT(Peaks.size(), 60u);
        {
            // The marks are changed only after those of both spectra were compared. One peak point
            // becomes an edge as well, and the last edge goes, leaving what follows the one before
            // it without a right edge.
            const TArrSession M(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_MRK), ArrSessionRead | ArrSessionWrite);
            ASSERT_TRUE(SpcMathSetEdge(h, 0, 0, Peaks[3], true));
            ASSERT_TRUE(SpcMathSetEdge(h, 0, 0, Edges.back(), false));
        }
        // The point after a peak is never a peak itself, so this entry must be refused. It goes in
        // before the peak it follows, so the list is not in ascending order here either.
        Peaks.insert(Peaks.begin() + 5, Peaks[5] + 1);

        // An entry still empty after the call means that peak was refused.
        std::vector<std::optional<TSpcPeakFit>> Got(Peaks.size());
        // The callback is given the place in the Peaks list, not the point number.
        SpcMathFitPeaks(h, 0, 0, h, 0, 2, 3, Peaks, [&](size_t k, const TSpcPeakFit &F) {
            ASSERT_LT(k, Got.size());
            EXPECT_FALSE(Got[k]) << "once a peak";
            Got[k] = F;
        });
        size_t Refused = 0;
        for (size_t k = 0; k < Peaks.size(); ++k) {
            const int32_t P = Peaks[k];
            TPeakParams M;
            double G = 0, L = 0, Mix = 0;
            // A peak counts as refused if either the measuring or the fit refuses; if the
            // measuring does, the fit is not tried and writes nothing.
            if (!SpcMathPeakParams(h, 0, 0, P, true, M) || !SpcMathFitPeak(h, 0, 0, h, 0, 4, 5, P, G, L, Mix)) {
                EXPECT_FALSE(Got[k]) << "point " << P;
                ++Refused;
                continue;
            }
            ASSERT_TRUE(Got[k]) << "point " << P;
            const TSpcPeakFit &F = *Got[k];
            // The X of the peak is checked against reading X at the measured position, which may
            // lie between two points.
            EXPECT_EQ(F.Params.dbWaveLen, SpcMathXAt(h, 0, 0, M.dbPosInd)) << P;
            EXPECT_EQ(F.Params.dbPosInd, M.dbPosInd) << P;
            EXPECT_EQ(F.Params.dbHeight, M.dbHeight) << P;
            EXPECT_EQ(F.Params.dbIntegral, M.dbIntegral) << P;
            EXPECT_EQ(F.Params.PixelWidth, M.PixelWidth) << P;
            EXPECT_EQ(F.Params.WL_Width, M.WL_Width) << P;
            EXPECT_EQ((std::array{F.CorrG, F.CorrL, F.CorrMix}), (std::array{G, L, Mix})) << P;
            // Both ways have to use the same edges. These searches count the starting point
            // itself, which matters for the peak that is also an edge.
            EXPECT_EQ(F.EdgeL, SpcMathPrevEdge(h, 0, 0, P)) << P;
            EXPECT_EQ(F.EdgeR, SpcMathNextEdge(h, 0, 0, P)) << P;
            EXPECT_EQ(F.XL, SpcMathXAt(h, 0, 0, F.EdgeL)) << P;
            EXPECT_EQ(F.XR, SpcMathXAt(h, 0, 0, F.EdgeR)) << P;
        }
        EXPECT_GE(Refused, 2u) << "the inserted point and the peaks past the last edge";
        ASSERT_TRUE(Got[3]);
        EXPECT_EQ(Got[3]->EdgeL, Peaks[3]) << "the peak point is an edge too";
        // Whole profiles are compared, so a point written by one way and not by the other shows up
        // as well.
        EXPECT_TRUE(SameBits(Get(h, 2), Get(h, 4)));
        EXPECT_TRUE(SameBits(Get(h, 3), Get(h, 5)));

        // Profiles of another length: every fit refuses.
        SpcMathFitPeaks(h, 0, 0, h, 0, 2, 6, Peaks, [](size_t k, const TSpcPeakFit &) { ADD_FAILURE() << k; });
        SpcDataBuffFree(h);
    });
}

TEST_F(SpcMathTest, SmoothingByPasses)
{
    const int32_t h = Spectra({{0, 3, 0}, {0, 0, 0}, {9, 9, 9, 9}});
    // The arguments name the destination spectrum and its first point, then the source likewise,
    // then the number of points, the passes, the width and whether to smooth or subtract.
    EXPECT_FALSE(SpcMathSmoothRange(h, 0, 1, 0, h, 0, 0, 0, 3, 1, 4, true)) << "even width";
    ASSERT_TRUE(SpcMathSmoothRange(h, 0, 1, 0, h, 0, 0, 0, 3, 0, 3, true));
    EXPECT_EQ(Get(h, 1), (std::vector<double>{0, 3, 0})) << "0 passes copy";
    // The window is cut short at the ends: 0, 3, 0 becomes 1.5, 1, 1.5 after one pass, and the
    // second gives (1.5 + 1) / 2 = 1.25 at the ends and 4 / 3 in the middle.
    ASSERT_TRUE(SpcMathSmoothRange(h, 0, 1, 0, h, 0, 0, 0, 3, 2, 3, true));
    const std::vector<double> Two = Get(h, 1);
    EXPECT_DOUBLE_EQ(Two[0], 1.25);
    EXPECT_DOUBLE_EQ(Two[1], 4.0 / 3);
    EXPECT_DOUBLE_EQ(Two[2], 1.25);
    EXPECT_EQ(Get(h, 0), (std::vector<double>{0, 3, 0})) << "the source stays";
    // With false the average is taken away from each value: 0 - 1.5, 3 - 1 and 0 - 1.5. Written
    // from point 1 on, it leaves the 9 at point 0 alone.
    ASSERT_TRUE(SpcMathSmoothRange(h, 0, 2, 1, h, 0, 0, 0, 3, 1, 3, false));
    EXPECT_EQ(Get(h, 2), (std::vector<double>{9, -1.5, 2, -1.5}));
    EXPECT_FALSE(SpcMathSmoothRange(h, 0, 2, 2, h, 0, 0, 0, 3, 1, 3, true)) << "past the destination's end";
    EXPECT_FALSE(SpcMathSmooth(h, 0, 2, h, 0, 0, 1, 3, true)) << "lengths differ";
    // In place, each window must still see the old values. Using the new 1.5 at point 0 would make
    // the middle 4.5 / 3 = 1.5 instead of 1.
    ASSERT_TRUE(SpcMathSmooth(h, 0, 0, h, 0, 0, 1, 3, true));
    EXPECT_EQ(Get(h, 0), (std::vector<double>{1.5, 1, 1.5})) << "in place";
}

// Passes of the moving average as plain loops: each window summed in order.
std::vector<double> PlainSmooth(std::vector<double> V, int32_t Passes, int32_t w, bool Smooth, bool Single)
{
    const int32_t n = int32_t(V.size());
    // w is the half width, held between 1 and what fits the run. With 4 points the limit is 3 / 2
    // = 1, so a width of 7 acts like one of 3.
    w = std::min(std::max(w, 1), (n - 1) / 2);
    for (int32_t Pass = 0; Pass < Passes; ++Pass) {
        std::vector<double> Out(V.size());
        for (int32_t i = 0; i < n; ++i) {
            double Sum = 0;
            int32_t Terms = 0;
            for (int32_t j = -w; j <= w; ++j)
                if (i + j >= 0 && i + j < n) {
                    // The terms are added from left to right, since another order can round
                    // differently and break the match of bits.
                    Sum = MathSafeAdd(Sum, V[size_t(i + j)]);
                    ++Terms;
                }
            const double R = Smooth ? Sum / Terms : V[size_t(i)] - Sum / Terms;
            // A Single spectrum is rounded after every pass, not once at the end, because the next
            // pass starts from the stored values.
            Out[size_t(i)] = Single ? double(float(R)) : R;
        }
        V = Out;
    }
    return V;
}

// Many passes over runs longer than the blocks the work goes in, with values
// beyond the safe sum here and there (their windows sum to 0), and the ends.
TEST_F(SpcMathTest, SmoothingMatchesThePlainLoopsBitForBit)
{
    std::mt19937 Rng(11);
    std::normal_distribution<double> N(0, 1e3);
    std::vector<double> Long(5003);
    for (double &x : Long)
        x = N(Rng);
    Long[10] = 4e38;
    Long[2047] = std::nan("");
    Long[4100] = -std::numeric_limits<double>::infinity();
    const std::vector<double> Short{0, 3, -1, 7};
    struct Case {
        TBuffDataType Type;
        int32_t Passes, Width;
        bool Smooth;
    };
    testutil::ForBothVectorWidths([&] {
        for (const std::vector<double> &V : {Short, Long})
            for (const Case C : {Case{BDT_FLOAT64, 1, 3, true}, {BDT_FLOAT64, 3, 3, false}, {BDT_FLOAT64, 2, 7, true},
                                 {BDT_FLOAT32, 3, 3, true}, {BDT_FLOAT32, 2, 5, false}, {BDT_FLOAT64, 10, 3, true},
                                 {BDT_FLOAT64, 150, 3, false}, {BDT_FLOAT32, 10, 3, false}, {BDT_FLOAT32, 12, 3, true}}) {
                const bool Single = C.Type == BDT_FLOAT32;
                const int32_t h = Spectra({V, std::vector<double>(V.size(), 0.0)}, C.Type);
                // The reference starts from what the buffer really holds, which for Single is the
                // rounded list.
                const std::vector<double> In = Get(h, 0);
                ASSERT_TRUE(SpcMathSmooth(h, 0, 1, h, 0, 0, C.Passes, C.Width, C.Smooth));
                // A full width of 3, 5 or 7 becomes a half width of 1, 2 or 3.
                const std::vector<double> Want = PlainSmooth(In, C.Passes, C.Width / 2, C.Smooth, Single);
                EXPECT_TRUE(SameBits(Get(h, 1), Want))
                    << V.size() << " items, " << C.Passes << " passes of " << C.Width;
                // The first call wrote to spectrum 1 and left the source alone, so the same
                // expected values serve for smoothing in place.
                ASSERT_TRUE(SpcMathSmooth(h, 0, 0, h, 0, 0, C.Passes, C.Width, C.Smooth));
                EXPECT_TRUE(SameBits(Get(h, 0), Want))
                    << "in place, " << V.size() << " items, " << C.Passes << " passes of " << C.Width;
                SpcDataBuffFree(h);
            }
    });
}

TEST_F(SpcMathTest, XAtAFractionalPoint)
{
    const int32_t h = Spectra({{0, 0, 0, 0}});
    Put(h, 0, SDB_KIND_X, {-10, 0, 10, 20});
    struct Case {
        double Pos, X;
    };
    // Past the last point X reads 0: 3.5 lies halfway from 20 to 0.
    for (const Case C : {Case{2.0, 10}, {2.5, 15}, {0.5, -5}, {0.25, -7.5}, {3.5, 10}, {-1, 0},
                         {std::nan(""), 0}, {1e300, 0}})
        EXPECT_EQ(SpcMathXAt(h, 0, 0, C.Pos), C.X) << C.Pos;
    // Without calibration there is no X to read, so a position that gave 15 before now gives 0.
    ASSERT_TRUE(SpcDataBuffSetClbrMode(h, SDB_CM_NONE));
    EXPECT_EQ(SpcMathXAt(h, 0, 0, 2.5), 0.0);
}

TEST_F(SpcMathTest, FilteringIsReversible)
{
    // Values such as 0.1, 1 / 3 and 1e-9 are inexact in binary, so undoing the averaging by
    // arithmetic would hardly return every bit.
    const std::vector<double> V{0.1, 0.7, 0.3, 1e-9, 5.5, 1.0 / 3, 2};
    const int32_t h = Spectra({V});
    EXPECT_FALSE(SpcDataBuffFilterApply(h, 0, 0)) << "no filter state";
    // Begin has to come before the first apply, which is refused without it. Setting the passes
    // changes nothing visible until apply is called.
    ASSERT_TRUE(SpcDataBuffFilterBegin(h, 0, 0));
    ASSERT_TRUE(SpcDataBuffFilterSetPasses(h, 0, 0, 3));
    ASSERT_TRUE(SpcDataBuffFilterApply(h, 0, 0));
    const std::vector<double> Three = Get(h, 0);
    // Shows that the filter did something, so the return to V below means more than an apply
    // without effect.
    EXPECT_NE(Three, V);
    ASSERT_TRUE(SpcDataBuffFilterSetPasses(h, 0, 0, 0));
    ASSERT_TRUE(SpcDataBuffFilterApply(h, 0, 0));
    EXPECT_EQ(Get(h, 0), V) << "0 passes: the values as kept, every bit";
    ASSERT_TRUE(SpcDataBuffFilterSetPasses(h, 0, 0, 3));
    // Each apply starts from the values kept at the beginning, so going from 3 passes to 0 and
    // back to 3 does not add up to 6.
    ASSERT_TRUE(SpcDataBuffFilterApply(h, 0, 0));
    EXPECT_EQ(Get(h, 0), Three) << "the same passes give the same values";
    ASSERT_TRUE(SpcDataBuffFilterEnd(h, 0, 0));
    EXPECT_EQ(Get(h, 0), Three) << "ending keeps the filtered values";
}

} // namespace
