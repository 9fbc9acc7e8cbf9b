// One-dimensional measures: the fixtures worked by hand, Python's statistics
// module for means, deviations and correlations, and the peak state that
// must not carry one peak's crossings into the next measurement.
#include "graphs/MathD1_L.h"

#include "core/MatFun_L.h"
#include "PythonRun.h"
#include "TestArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <random>

namespace {

using testutil::TTestArray;

// A one-dimensional Double (or Single) array holding V.
struct TRun : TTestArray {
    explicit TRun(const std::vector<double> &V, int32_t Type = itFloat64) : TTestArray(int32_t(V.size()), 1, Type)
    {
        Set(V);
    }
};

class MathD1Test : public ::testing::Test {
protected:
    void TearDown() override { MathD1Done(); }
};

// The correlation written out from its rule: means summed in item order, the
// safe sums of the squared deviations and of their products over n.
double RuleCorrelation(const std::vector<double> &A, const std::vector<double> &B, size_t From, size_t n)
{
    double SA = 0, SB = 0;
    for (size_t i = From; i < From + n; ++i) {
        SA += A[i];
        SB += B[i];
    }
    const double N = double(n), mA = SA / N, mB = SB / N;
    double VA = 0, VB = 0, C = 0;
    for (size_t i = From; i < From + n; ++i) {
        VA = MathSafeAdd(VA, MathSafeDiv(MathSafeSqr(MathSafeSub(A[i], mA)), N));
        VB = MathSafeAdd(VB, MathSafeDiv(MathSafeSqr(MathSafeSub(B[i], mB)), N));
        C = MathSafeAdd(C, MathSafeDiv(MathSafeMul(MathSafeSub(A[i], mA), MathSafeSub(B[i], mB)), N));
    }
    return MathSafeDiv(C, MathSignedSqrt(VA) * MathSignedSqrt(VB));
}

TEST_F(MathD1Test, SumsMeansAndExtremesOverRanges)
{
    const TRun A({1, 5, 3});
    double Min = 0, Max = 0, Sum = 0;
    MathD1MinMaxSum(A.Handle, Min, Max, Sum, 0, 3);
    EXPECT_EQ((std::array{Min, Max, Sum}), (std::array{1.0, 5.0, 9.0}));
    MathD1MinMaxSum(A.Handle, Min, Max, Sum, 1, -1);
    EXPECT_EQ((std::array{Min, Max, Sum}), (std::array{1.0, 5.0, 9.0})) << "Count -1: the whole array";
    EXPECT_EQ(MathD1Mean(A.Handle, 0, 0), 3.0);
    EXPECT_EQ(MathD1Mean(A.Handle, 1, 5), 0.0) << "a range past the end sums to 0";
    EXPECT_EQ(MathD1SumBetween(A.Handle, 1, 2), 8.0);
    for (auto [First, Last] : {std::pair{2, 1}, {-1, 2}, {0, 3}})
        EXPECT_EQ(MathD1SumBetween(A.Handle, First, Last), 0.0) << First << ".." << Last;
    EXPECT_EQ(MathD1Mean(-1, 0, 3), 0.0);
}

TEST_F(MathD1Test, DeviationAndCorrelationAgreeWithPython)
{
    if (testutil::PythonExe().isEmpty())
        GTEST_SKIP() << "no python3";
    const std::vector<double> a{2.5, 7, -1, 4.25, 9, 3, 3, 0.5}, b{1, 6, 0, 5, 7.5, 2, 4, -2};
    const TRun A(a), B(b, itFloat32);
    const QList<QByteArray> Py =
        testutil::PythonRun("import statistics as s\n"
                            "a=[2.5,7,-1,4.25,9,3,3,0.5]; b=[1,6,0,5,7.5,2,4,-2]\n"
                            "print(repr(s.fmean(a))); print(repr(s.pstdev(a))); print(repr(s.correlation(a,b)))\n"
                            "print(repr(s.pstdev(a[2:6]))); print(repr(s.correlation(a[1:5],b[3:7])))\n")
            .trimmed()
            .split('\n');
    ASSERT_EQ(Py.size(), 5);
    EXPECT_NEAR(MathD1Mean(A.Handle, 0, 8), Py[0].toDouble(), 1e-15);
    EXPECT_NEAR(MathD1StdDev(A.Handle, 0, 8), Py[1].toDouble(), 1e-13);
    EXPECT_NEAR(MathD1Correlation(A.Handle, B.Handle, 0, 0, 0), Py[2].toDouble(), 1e-13) << "Count 0: whole runs";
    EXPECT_NEAR(MathD1StdDev(A.Handle, 2, 4), Py[3].toDouble(), 1e-13);
    EXPECT_NEAR(MathD1Correlation(A.Handle, B.Handle, 1, 3, 4), Py[4].toDouble(), 1e-13);

    // A constant run: deviation 0 and correlation 0 (Python refuses it).
    const TRun C({4, 4, 4, 4});
    EXPECT_EQ(MathD1StdDev(C.Handle, 0, 4), 0.0);
    EXPECT_EQ(MathD1Correlation(C.Handle, A.Handle, 0, 0, 4), 0.0);
    EXPECT_EQ(MathD1Correlation(A.Handle, C.Handle, 0, 0, 4), 0.0);
}

// Bit for bit the rule's sums, on runs longer than any block of the work and
// on one whose deviation passes the safe square's bound (its term is 0).
TEST_F(MathD1Test, CorrelationTakesTheRuleSumsInOrder)
{
    std::mt19937 Rng(5);
    std::normal_distribution<double> N(50, 1e3);
    std::vector<double> a(301), b(301);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = N(Rng);
        b[i] = double(float(0.3 * a[i] + N(Rng)));
    }
    for (double Far : {0.0, 1e30, -std::numeric_limits<double>::infinity()}) {
        std::vector<double> A = a;
        A[77] += Far;
        const TRun Ra(A), Rb(b, itFloat32);
        for (auto [From, n] : {std::pair<int32_t, int32_t>{0, 301}, {70, 65}, {3, 2}, {299, 1}})
            EXPECT_EQ(MathD1Correlation(Ra.Handle, Rb.Handle, From, From, n),
                      RuleCorrelation(A, b, size_t(From), size_t(n)))
                << "from " << From << ", " << n << " items, far value " << Far;
    }
}

TEST_F(MathD1Test, DifferencesAndTheFirstMaximum)
{
    const TRun Y({1, 4, 9});
    TRun D({7, 7, 7});
    MathD1Diff(D.Handle, Y.Handle, 0, 0, 3);
    EXPECT_EQ(D.Grey(), (std::vector<double>{7, 3, 5})) << "the first item is not written";

    struct Case {
        std::vector<double> Signal;
        bool Found;
        int32_t Pos;
    };
    const Case Cases[] = {
        {{0, 1, 3, 3, 3, 2}, true, 3},    // flat top 2..4: its middle
        {{0, 1, 3, 3, 3, 3, 2}, true, 4}, // top 2..5: the later middle point
        {{0, 1, 3, 2}, true, 2},
        {{0, 1, 1, 3, 2}, true, 3},          // a level step on the rise is no top
        {{0, 1, 1, 1, 3, 3, 3, 2}, true, 5}, // the top after a step
        {{3, 2, 1, 0}, false, 0},      // never rises
        {{0, 1, 2, 3}, false, 0},      // never falls
        {{0, 0, 1, 0}, false, 0},      // the rise is too near the end
        {{5, 5}, false, 0},            // fewer than 3 points
    };
    for (const Case &C : Cases) {
        std::vector<double> Dv(C.Signal.size(), 0.0);
        for (size_t k = 1; k < C.Signal.size(); ++k)
            Dv[k] = C.Signal[k] - C.Signal[k - 1];
        const TRun Dh(Dv);
        int32_t Pos = -7;
        EXPECT_EQ(MathD1FindMax(Dh.Handle, Pos, 0, 0), C.Found) << C.Signal.size() << " points";
        if (C.Found) {
            EXPECT_EQ(Pos, C.Pos) << C.Signal.size() << " points";
        }
    }

    // Valleys around a peak: past a level top the peak stands on, on either
    // side, to the foot of its flank; the rule unchanged where no level run
    // touches the peak; none when they would not stand either side of it.
    struct VCase {
        std::vector<double> Signal;
        int32_t Peak;
        bool Found;
        int32_t Left, Right;
    };
    const VCase Valleys[] = {
        {{5, 1, 2, 4, 3, 0, 1}, 3, true, 1, 5},
        {{0, 0, 1, 5, 5, 5, 5, 1, 0, 0}, 5, true, 1, 8},    // a disk's flat top
        {{0, 0, 0, 5, 5, 5, 5, 5, 0, 0, 0}, 5, true, 2, 8}, // a step up and down
        {{0, 0, 5, 5, 5, 1, 0}, 3, true, 1, 6},             // a top of three
        {{1, 1, 3, 5, 3, 2, 2, 1}, 3, true, 1, 5},          // level shoulders stay valleys
        {{0, 1, 2, 3, 4}, 2, false, 0, 2},                  // nothing falls after it
        {{5, 1, 2, 4, 3, 0, 1}, 0, false, 0, 0},            // no left side
        {{5, 1, 2, 4, 3, 0, 1}, 9, false, 0, 0},            // past the end
    };
    for (const VCase &C : Valleys) {
        std::vector<double> Dv(C.Signal.size(), 0.0);
        for (size_t k = 1; k < C.Signal.size(); ++k)
            Dv[k] = C.Signal[k] - C.Signal[k - 1];
        const TRun V(Dv);
        int32_t Left = -1, Right = -1;
        EXPECT_EQ(MathD1FindValleys(V.Handle, C.Peak, Left, Right), C.Found) << C.Signal.size() << " @" << C.Peak;
        if (C.Found) {
            EXPECT_EQ((std::array{Left, Right}), (std::array{C.Left, C.Right})) << C.Signal.size() << " @" << C.Peak;
        }
    }
}

TEST_F(MathD1Test, APeakBetweenItsEdges)
{
    const TRun Y({1, 1, 3, 5, 3, 1, 1}), X({10, 20, 30, 40, 50, 60, 70});
    TPeakParams P;
    ASSERT_TRUE(MathD1PeakParams(Y.Handle, X.Handle, 0, 3, 6, true, P));
    EXPECT_EQ(P.dbHeight, 4.0);
    EXPECT_EQ(P.dbIntegral, 8.0);
    EXPECT_EQ(P.PixelWidth[5], 2.0) << "met at points 2 and 4";
    EXPECT_EQ(P.WL_Width[5], 20.0);
    EXPECT_EQ(P.dbPosInd, 3.0);
    EXPECT_EQ(P.dbWaveLen, 40.0);
    EXPECT_EQ(P.PixelWidth[0], 6.0);
    EXPECT_EQ(P.WL_Width[0], 60.0);
    // Level 0.1 (height 0.4) is met between points 1 and 2.
    EXPECT_DOUBLE_EQ(P.PixelWidth[1], 2 * (3 - 1.2));
    ASSERT_TRUE(MathD1PeakParams(Y.Handle, X.Handle, 0, 3, 6, false, P));
    EXPECT_EQ(P.dbHeight, 5.0);
    EXPECT_EQ(P.dbIntegral, 15.0);

    // A sloped baseline from 2 to 8: the net values are what lies above it.
    const TRun S({2, 4, 10, 6, 8});
    ASSERT_TRUE(MathD1PeakParams(S.Handle, -1, 0, 2, 4, true, P));
    EXPECT_EQ(P.dbHeight, 5.0);
    EXPECT_EQ(P.dbIntegral, 5.0 + 0.5);

    for (auto [L, Pk, R] : {std::array{0, 1, 1}, {2, 1, 6}, {0, 3, 7}, {-1, 3, 6}})
        EXPECT_FALSE(MathD1PeakParams(Y.Handle, X.Handle, L, Pk, R, true, P)) << L << " " << Pk << " " << R;
}

TEST_F(MathD1Test, AMeasurementKeepsNoCrossingOfAnEarlierPeak)
{
    const TRun Wide({0, 2, 4, 6, 4, 2, 0}), X({0, 1, 2, 3, 4, 5, 6});
    TPeakParams P;
    ASSERT_TRUE(MathD1PeakParams(Wide.Handle, X.Handle, 0, 3, 6, true, P));
    ASSERT_GT(P.PixelWidth[5], 0);

    // A point at the foot of a rise, measured as a peak: no level of it is
    // crossed before it.
    const TRun Foot({1, 1, 5, 1, 1, 1, 1});
    ASSERT_TRUE(MathD1PeakParams(Foot.Handle, X.Handle, 0, 1, 4, true, P));
    EXPECT_EQ(P.PixelWidth[5], 0.0);
    EXPECT_EQ(P.dbPosInd, 1.0) << "the peak point, not the earlier peak's middle";
    EXPECT_EQ(P.dbWaveLen, 1.0);
}

// The crossings of the levels as the rule states them: going right from the
// left edge, a segment whose lower end is at or below a level and whose
// upper end is above it meets the level; the first such segment up to the
// peak is the left crossing, the first after it the right one.
struct TRuleCrossing {
    bool Both = false;
    double PosL = 0, PosR = 0, XL = 0, XR = 0;
};
std::array<TRuleCrossing, 7> RuleCrossings(const std::vector<double> &y, const std::vector<double> &x, int32_t Left,
                                           int32_t Peak, int32_t Right)
{
    const int32_t m = Right - Left + 1;
    std::vector<double> Net(size_t(m), 0.0);
    for (int32_t j = 0; j < m; ++j) {
        const double b = double(j) * (y[size_t(Right)] - y[size_t(Left)]) / double(Right - Left) + y[size_t(Left)];
        Net[size_t(j)] = y[size_t(Left + j)] > b ? y[size_t(Left + j)] - b : 0.0;
    }
    std::array<TRuleCrossing, 7> C{};
    std::array<int, 7> State{};
    for (size_t l = 1; l < 7; ++l) {
        const double L = Net[size_t(Peak - Left)] * MathD1PeakLevels[l];
        for (int32_t i = Left + 1; i <= Right; ++i) {
            const double s0 = Net[size_t(i - 1 - Left)], s1 = Net[size_t(i - Left)];
            if (!(std::min(s0, s1) <= L && L < std::max(s0, s1)))
                continue;
            const double Pos = (i - 1) + (L - s0) / (s1 - s0);
            const double XV = x[size_t(i - 1)] + (x[size_t(i)] - x[size_t(i - 1)]) * (L - s0) / (s1 - s0);
            if (i <= Peak && State[l] == 0) {
                State[l] = 1;
                C[l].PosL = Pos;
                C[l].XL = XV;
            } else if (i > Peak && State[l] == 1) {
                State[l] = 2;
                C[l].Both = true;
                C[l].PosR = Pos;
                C[l].XR = XV;
                break;
            }
        }
    }
    return C;
}

// Noisy peaks whose net values cross a level several times on each side,
// peak points that are not the highest, lie at the foot or in a dip (no
// height: every level at 0, crossed where the net values rise above it),
// flat runs: the widths at every level and the middle at half height are
// where the rule puts the crossings.
TEST_F(MathD1Test, NoisyPeaksAreCrossedWhereTheRuleSays)
{
    std::mt19937 Rng(7);
    std::uniform_real_distribution<double> U(-1, 1);
    const int32_t n = 4000;
    std::vector<double> y(n), x(n);
    for (int32_t i = 0; i < n; ++i) {
        const double d = (i % 40 - 20) / 4.0;
        y[size_t(i)] = 10 + 20 * std::exp(-0.5 * d * d) + 6 * U(Rng);
        if (i % 400 < 40)
            y[size_t(i)] = std::floor(y[size_t(i)] / 8) * 8;
        if (i % 120 == 20)
            y[size_t(i)] = -50; // a peak point of no height, between net values above 0
        x[size_t(i)] = 50 + 0.3 * i + 0.001 * (i % 7);
    }
    const TRun Y(y), X(x);
    int32_t Widths = 0, Flat = 0;
    for (int32_t Left = 0; Left + 40 < n; Left += 40) {
        const int32_t Right = Left + 30 + Left / 40 % 10;
        for (const int32_t Peak : {Left + 20, Left + 17 + Left / 40 % 7, Left + 1, Right}) {
            TPeakParams P;
            ASSERT_TRUE(MathD1PeakParams(Y.Handle, X.Handle, Left, Peak, Right, true, P));
            const std::array<TRuleCrossing, 7> C = RuleCrossings(y, x, Left, Peak, Right);
            for (size_t l = 1; l < 7; ++l) {
                SCOPED_TRACE(testing::Message() << "peak " << Peak << " in " << Left << ".." << Right << " level " << l);
                EXPECT_EQ(P.PixelWidth[l], C[l].Both ? C[l].PosR - C[l].PosL : 0.0);
                EXPECT_EQ(P.WL_Width[l], C[l].Both ? std::fabs(C[l].XR - C[l].XL) : 0.0);
                Widths += C[l].Both;
            }
            const TRuleCrossing &H = C[MathD1HalfLevel];
            EXPECT_EQ(P.dbPosInd, H.Both ? H.PosL + (H.PosR - H.PosL) / 2 : double(Peak)) << Peak;
            EXPECT_EQ(P.dbWaveLen, H.Both ? H.XL + (H.XR - H.XL) / 2 : x[size_t(Peak)]) << Peak;
            Flat += P.dbHeight == 0 && C[1].Both;
        }
    }
    EXPECT_GT(Widths, 500);
    EXPECT_GT(Flat, 10) << "peak points of no height crossed on both sides";
}

// Measuring and fitting in one (as a search does for all its peaks) gives
// what the two give one after the other, also when the profiles go into one
// array or into the values themselves, on Doubles and Singles, with the
// baseline and the wider vectors alike.
TEST_F(MathD1Test, MeasureAndFitInOneAsOneAfterTheOther)
{
    std::vector<double> y(300), x(300);
    for (int32_t i = 0; i < 300; ++i) {
        y[size_t(i)] = 5 + 40 * std::exp(-std::pow((i % 50 - 25) / 5.0, 2)) + (i * 37 % 11) * 0.3;
        x[size_t(i)] = 10 + 0.25 * i;
    }
    y[130] = 3e18; // past the bound of the plain sums
    enum Into { Apart, OneArray, Values };
    int32_t Mixed = 0;
    for (const int32_t Type : {itFloat64, itFloat32})
        for (const Into To : {Apart, OneArray, Values})
            testutil::ForBothVectorWidths([&] {
                SCOPED_TRACE(testing::Message() << "type " << Type << ", into " << int(To));
                const TRun X(x);
                TRun Y1(y, Type), G1(std::vector<double>(300, 0.0), Type), L1(std::vector<double>(300, 0.0), Type);
                TRun Y2(y, Type), G2(std::vector<double>(300, 0.0), Type), L2(std::vector<double>(300, 0.0), Type);
                const auto Pick = [To](TRun &Y, TRun &G, TRun &L) {
                    return std::array{Y.Handle, To == Values ? Y.Handle : G.Handle,
                                      To == Apart ? L.Handle : To == OneArray ? G.Handle : Y.Handle};
                };
                const std::array<int32_t, 3> A1 = Pick(Y1, G1, L1), A2 = Pick(Y2, G2, L2);
                const TD1View Y(A1[0]), XV(X.Handle), G(A1[1], ArrSessionRead | ArrSessionWrite),
                    L(A1[2], ArrSessionRead | ArrSessionWrite);
                for (const auto [Left, Peak, Right] :
                     {std::array{2, 25, 48}, {51, 77, 99}, {100, 126, 149}, {60, 75, 78}, {150, 170, 199}}) {
                    TPeakParams P1, P2;
                    std::array<double, 3> C1{}, C2{};
                    ASSERT_TRUE(MathD1MeasureFit(Y, XV, G, L, Left, Peak, Right, P1, C1[0], C1[1], C1[2]));
                    ASSERT_TRUE(MathD1PeakParams(A2[0], X.Handle, Left, Peak, Right, true, P2));
                    ASSERT_TRUE(MathD1FitGaussLorentz(A2[0], A2[1], A2[2], Left, Peak, Right, C2[0], C2[1], C2[2]));
                    EXPECT_EQ(P1.PixelWidth, P2.PixelWidth) << Peak;
                    EXPECT_EQ(P1.WL_Width, P2.WL_Width) << Peak;
                    EXPECT_EQ((std::array{P1.dbPosInd, P1.dbWaveLen, P1.dbHeight, P1.dbIntegral}),
                              (std::array{P2.dbPosInd, P2.dbWaveLen, P2.dbHeight, P2.dbIntegral}))
                        << Peak;
                    EXPECT_EQ(C1, C2) << Peak;
                    // One array holds the Lorentz profile, written last:
                    // both correlations are taken with it.
                    if (To != Apart) {
                        EXPECT_EQ(C1[0], C1[1]) << Peak;
                    }
                    Mixed += C1[2] != 0;
                }
                EXPECT_EQ(Y1.Grey(), Y2.Grey());
                EXPECT_EQ(G1.Grey(), G2.Grey());
                EXPECT_EQ(L1.Grey(), L2.Grey());
            });
    EXPECT_GT(Mixed, 20) << "flanks and core fitted apart";
}

TEST_F(MathD1Test, GaussAndLorentzProfilesOfTheMeasuredPeak)
{
    const TRun Y({1, 1, 3, 5, 3, 1, 1}), X({0, 1, 2, 3, 4, 5, 6});
    TRun G(std::vector<double>(7, -9.0)), L(std::vector<double>(7, -9.0));
    TPeakParams P;
    ASSERT_TRUE(MathD1PeakParams(Y.Handle, X.Handle, 0, 3, 6, true, P));
    double CorrG = 0, CorrL = 0, CorrMix = 0;
    ASSERT_TRUE(MathD1FitGaussLorentz(Y.Handle, G.Handle, L.Handle, 0, 3, 6, CorrG, CorrL, CorrMix));
    // Height 4 over the baseline 1, full width 2 at half height.
    const std::vector<double> Gv = G.Grey(), Lv = L.Grey();
    for (int i = 0; i < 7; ++i) {
        const double d2 = (i - 3.0) * (i - 3.0);
        EXPECT_DOUBLE_EQ(Gv[size_t(i)], std::exp(d2 * (-4 * std::log(2.0) / 4)) * 4 + 1) << i;
        EXPECT_DOUBLE_EQ(Lv[size_t(i)], 1 + 1 / (d2 + 1) * 4) << i;
    }
    EXPECT_EQ(Gv[2], 3.0) << "half height one half width from the peak";
    EXPECT_EQ(Lv[2], 3.0);
    EXPECT_GT(CorrG, 0.99);
    EXPECT_GT(CorrL, 0.9);
    // The half-height crossings round to 2 and 4: Left < 2 < 4 < Right.
    EXPECT_NE(CorrMix, 0.0);

    const TRun Short({1, 2, 1});
    EXPECT_FALSE(MathD1FitGaussLorentz(Short.Handle, G.Handle, L.Handle, 0, 1, 2, CorrG, CorrL, CorrMix))
        << "arrays of different widths";
}

// A peak far from the middle of its edges on Single arrays: every profile
// value as the formula gives it, stored as Single, and the three correlations
// of the rule over what the arrays hold.
TEST_F(MathD1Test, ProfilesOfAnOffCentrePeakOnSingles)
{
    std::vector<double> y(40, 2.0), x(40);
    for (int32_t i = 0; i < 40; ++i) {
        x[size_t(i)] = 100 + 0.5 * i;
        y[size_t(i)] += 0.1 * i + 30 * std::exp(-0.5 * std::pow((i - 9) / 3.0, 2)) + 0.01 * ((i * 7) % 5);
    }
    const TRun Y(y, itFloat32), X(x), G(std::vector<double>(40, -1.0), itFloat32), L(std::vector<double>(40, -1.0),
                                                                                    itFloat32);
    const std::vector<double> Ys = Y.Grey();
    const int32_t Left = 1, Peak = 9, Right = 36;
    TPeakParams P;
    ASSERT_TRUE(MathD1PeakParams(Y.Handle, X.Handle, Left, Peak, Right, true, P));
    double CorrG = 0, CorrL = 0, CorrMix = 0;
    ASSERT_TRUE(MathD1FitGaussLorentz(Y.Handle, G.Handle, L.Handle, Left, Peak, Right, CorrG, CorrL, CorrMix));
    const double w = P.PixelWidth[5], g = P.dbHeight, k = -4 * std::numbers::ln2 / (w * w), hw2 = (w / 2) * (w / 2);
    ASSERT_GT(w, 4);
    std::vector<double> Gw(40, -1.0), Lw(40, -1.0);
    for (int32_t i = Left; i <= Right; ++i) {
        const double b = double(i - Left) * (Ys[Right] - Ys[Left]) / double(Right - Left) + Ys[Left];
        const double d2 = double(i - Peak) * double(i - Peak);
        Gw[size_t(i)] = double(float(MathSafeExp(d2 * k) * g + b));
        Lw[size_t(i)] = double(float(b + hw2 / (d2 + hw2) * g));
    }
    EXPECT_EQ(G.Grey(), Gw);
    EXPECT_EQ(L.Grey(), Lw);
    EXPECT_EQ(CorrG, RuleCorrelation(Ys, Gw, Left, Right - Left + 1));
    EXPECT_EQ(CorrL, RuleCorrelation(Ys, Lw, Left, Right - Left + 1));
    // Lorentz in the flanks, Gauss between the half-height points.
    const int32_t t = int32_t(std::nearbyint(P.dbPosInd - w / 2)), v = int32_t(std::nearbyint(P.dbPosInd + w / 2));
    ASSERT_TRUE(Left < t && t < v && v < Right);
    EXPECT_EQ(CorrMix, (RuleCorrelation(Ys, Lw, Left, t - Left + 1) + RuleCorrelation(Ys, Gw, t, v - t + 1) +
                        RuleCorrelation(Ys, Lw, v, Right - v + 1)) /
                           3);
}

TEST_F(MathD1Test, MovingAverageShrinksAtTheEnds)
{
    struct Case {
        std::vector<double> In;
        int32_t HalfWidth;
        bool Smooth;
        std::vector<double> Out;
    };
    const Case Cases[] = {
        {{0, 3, 0}, 1, true, {1.5, 1, 1.5}},
        {{0, 3, 0}, 1, false, {-1.5, 2, -1.5}},
        {{0, 3, 0}, 5, true, {1.5, 1, 1.5}},  // the half width is clamped to 1
        {{0, 3, 0}, 0, true, {1.5, 1, 1.5}},  // and raised to 1
        {{5, 0, 0, 0, 0, 10}, 2, true, {5.0 / 3, 5.0 / 4, 1, 2, 10.0 / 4, 10.0 / 3}},
    };
    for (const Case &C : Cases) {
        const TRun In(C.In);
        TRun Out(std::vector<double>(C.In.size(), 0.0));
        ASSERT_TRUE(MathD1Smooth(Out.Handle, In.Handle, C.HalfWidth, C.Smooth, 0, 0, 0));
        const std::vector<double> Got = Out.Grey();
        for (size_t i = 0; i < Got.size(); ++i)
            EXPECT_DOUBLE_EQ(Got[i], C.Out[i]) << C.In.size() << " items, half width " << C.HalfWidth << " at " << i;
        // In place gives the same.
        TRun Self(C.In);
        ASSERT_TRUE(MathD1Smooth(Self.Handle, Self.Handle, C.HalfWidth, C.Smooth, 0, 0, int32_t(C.In.size())));
        EXPECT_EQ(Self.Grey(), Got);
    }
    const TRun Two({1, 2});
    TRun Out({0, 0});
    EXPECT_FALSE(MathD1Smooth(Out.Handle, Two.Handle, 1, true, 0, 0, 0)) << "fewer than 3 items";

    // Shifted within one array, and a destination run past the end.
    TRun Shift({0, 3, 0, 9, 9});
    ASSERT_TRUE(MathD1Smooth(Shift.Handle, Shift.Handle, 1, true, 1, 0, 3));
    EXPECT_EQ(Shift.Grey(), (std::vector<double>{0, 1.5, 1, 1.5, 9}));
    TRun Edge({0, 0, 0});
    ASSERT_TRUE(MathD1Smooth(Edge.Handle, TRun({0, 3, 0}).Handle, 1, true, 1, 0, 3));
    EXPECT_EQ(Edge.Grey(), (std::vector<double>{0, 1.5, 1}));
}

} // namespace
