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

    // Valleys around the peak at 3 of 5, 1, 2, 4, 3, 0, 1.
    const TRun V({0, -4, 1, 2, -1, -3, 1});
    int32_t Left = -1, Right = -1;
    ASSERT_TRUE(MathD1FindValleys(V.Handle, 3, Left, Right));
    EXPECT_EQ((std::array{Left, Right}), (std::array{1, 5}));
    EXPECT_FALSE(MathD1FindValleys(V.Handle, 0, Left, Right)) << "no left side";
    EXPECT_FALSE(MathD1FindValleys(V.Handle, 9, Left, Right)) << "past the end";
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
