#include "imagebuffer/RegionStat_L.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/Service_L.h"
#include "StatCompare.h"
#include "TestArray.h"
#include "TestProcessors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

using TFill = testutil::TValueFill;
using TArr = testutil::TTestArray;
using testutil::ExpectSameStatImg;
using testutil::SameBits;

// Sets the processor count for one test.
using testutil::TProcessors;

// An item as a double (Int16, which the item conversions lack, read as it is);
// the caller holds a read session.
double ReadValue(int32_t Handle, int32_t X, int32_t Y)
{
    if (ArrGetItemType(Handle) == itInt16)
        return static_cast<const int16_t *>(ArrGetLine(Handle, Y))[X];
    double D = 0;
    ArrGetDoubleXY(Handle, X, Y, D);
    return D;
}

// The statistics the plain way: one pass for the sums, one for the variance,
// pixel by pixel in row order; positions of the first extremes; the centre of
// mass relative to the rectangle's corner.
TStatPrm Reference(const std::function<double(int32_t, int32_t)> &V, int32_t X0, int32_t Y0,
                   int32_t W, int32_t H)
{
    TStatPrm P;
    P.Num = uint64_t(W) * H;
    P.Min = P.Max = V(X0, Y0);
    P.Xmin = P.Xmax = X0;
    P.Ymin = P.Ymax = Y0;
    double SX = 0, SY = 0;
    for (int32_t i = 0; i < H; ++i)
        for (int32_t j = 0; j < W; ++j) {
            const double v = V(X0 + j, Y0 + i);
            P.Sum += v;
            SX += v * j;
            SY += v * i;
            if (v < P.Min) {
                P.Min = v;
                P.Xmin = X0 + j;
                P.Ymin = Y0 + i;
            } else if (v > P.Max) {
                P.Max = v;
                P.Xmax = X0 + j;
                P.Ymax = Y0 + i;
            }
        }
    P.Mean = P.Sum / double(P.Num);
    P.Xcm = P.Sum != 0 ? SX / P.Sum : SX;
    P.Ycm = P.Sum != 0 ? SY / P.Sum : SY;
    for (int32_t i = 0; i < H; ++i)
        for (int32_t j = 0; j < W; ++j) {
            const double D = V(X0 + j, Y0 + i) - P.Mean;
            P.Vari += D * D;
        }
    P.Vari /= double(P.Num);
    P.Rms = std::sqrt(P.Vari);
    return P;
}

void ExpectNear(const TStatPrm &A, const TStatPrm &R, const char *What)
{
    SCOPED_TRACE(What);
    testutil::ExpectSamePlaces(A, R);
    EXPECT_EQ(A.Min, R.Min);
    EXPECT_EQ(A.Max, R.Max);
    const auto Near = [](double A, double B) { return std::fabs(A - B) <= 1e-9 * (1 + std::fabs(B)); };
    EXPECT_TRUE(Near(A.Sum, R.Sum)) << A.Sum << " vs " << R.Sum;
    EXPECT_TRUE(Near(A.Mean, R.Mean)) << A.Mean << " vs " << R.Mean;
    EXPECT_TRUE(Near(A.Vari, R.Vari)) << A.Vari << " vs " << R.Vari;
    EXPECT_TRUE(Near(A.Rms, R.Rms));
    EXPECT_TRUE(Near(A.Xcm, R.Xcm)) << A.Xcm << " vs " << R.Xcm;
    EXPECT_TRUE(Near(A.Ycm, R.Ycm)) << A.Ycm << " vs " << R.Ycm;
}

double Hash(int32_t X, int32_t Y)
{
    uint32_t H = uint32_t(X) * 73856093u ^ uint32_t(Y) * 19349663u;
    H ^= H >> 13;
    H *= 0x5bd1e995u;
    H ^= H >> 15;
    return double(H & 0xFFFF);
}

TStatPrmImg Stats(int32_t Handle, int32_t X = -1, int32_t Y = -1, int32_t W = -1, int32_t H = -1)
{
    TStatPrmImg S;
    StatArrRect(Handle, S, X, Y, W, H);
    return S;
}

} // namespace

TEST(RegionStatClip, RectangleCases)
{
    TArr A(10, 8, itByte);
    struct Case {
        int32_t X, Y, W, H;
        bool Ok;
        int32_t EX, EY, EW, EH;
    } Cases[] = {
        {-1, -1, -1, -1, true, 0, 0, 10, 8},  // the whole array
        {2, 3, 0, 0, true, 2, 3, 10 - 2, 8 - 3}, // to the edges
        {-3, -2, 5, 4, true, 0, 0, 2, 2},     // overhang cut off
        {-5, 0, 5, 1, false, 0, 0, 0, 0},     // wholly left
        {0, -4, 1, 4, false, 0, 0, 0, 0},     // wholly above
        {10, 0, 1, 1, false, 0, 0, 0, 0},     // past the last column
        {0, 8, 1, 1, false, 0, 0, 0, 0},      // past the last row
        {7, 6, 50, 50, true, 7, 6, 3, 2},     // cut at the far edges
        {9, 7, 1, 1, true, 9, 7, 1, 1},
    };
    for (const Case &C : Cases) {
        int32_t X = C.X, Y = C.Y, W = C.W, H = C.H;
        SCOPED_TRACE(testing::Message() << C.X << "," << C.Y << "," << C.W << "," << C.H);
        ASSERT_EQ(ArrClipRect(A.Handle, X, Y, W, H), C.Ok);
        if (C.Ok) {
            EXPECT_EQ(X, C.EX);
            EXPECT_EQ(Y, C.EY);
            EXPECT_EQ(W, C.EW);
            EXPECT_EQ(H, C.EH);
        }
    }
    int32_t X = -1, Y = -1, W = -1, H = -1;
    EXPECT_FALSE(ArrClipRect(-1, X, Y, W, H));
}

TEST(RegionStatWorkers, CountByRows)
{
    TProcessors P(8);
    EXPECT_EQ(StatNumWorkers(1), 1);
    EXPECT_EQ(StatNumWorkers(1536), 1);
    EXPECT_EQ(StatNumWorkers(1537), 2);
    EXPECT_EQ(StatNumWorkers(3072), 2);
    EXPECT_EQ(StatNumWorkers(3073), 8);
    P.Set(1);
    EXPECT_EQ(StatNumWorkers(100000), 1);
    P.Set(5000);
    EXPECT_EQ(StatNumWorkers(3100), 1024); // at most 1024
    EXPECT_EQ(StatNumWorkers(800), 1);
    P.Set(1000);
    EXPECT_EQ(StatNumWorkers(3073), 1000);
}

// Counting bands are the workers' bands until a band would hold 2^32 samples,
// whose 32-bit counts of one value would wrap.
TEST(RegionStatWorkers, CountingBandsNeverHold2To32Samples)
{
    TProcessors P(1);
    constexpr int64_t Max = int64_t(std::numeric_limits<uint32_t>::max());
    const struct {
        int32_t W, H, Least;
    } Cases[] = {{4096, 4096, 1}, {65535, 65537, 1}, {65536, 65536, 2}, {1 << 30, 3, 1}, {1 << 30, 7, 3}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.W << " x " << C.H);
        const int32_t N = StatNumBands(C.W, C.H);
        EXPECT_GE(N, C.Least);
        EXPECT_LE(N, C.Least + 1);
        for (int32_t k = 0; k < N; ++k)
            EXPECT_LE(int64_t(ThreadBand(C.H, N, k).Count) * C.W, Max);
    }
    P.Set(8);
    EXPECT_EQ(StatNumBands(4096, 4096), 8);
}

// Word and Int16 data run the exact kernel, Single data the rows in double,
// RGB24 the colour kernel, RGBF64 (grey through the line reader) the reader: on the row counts where the number of
// bands changes, 1, 2, 3 and 8 workers give the same record bit for bit.
TEST(RegionStatWorkers, ResultsDoNotDependOnTheNumberOfWorkers)
{
    TProcessors P(1);
    const auto Wave = [](int32_t X, int32_t Y) { return Hash(X, Y); };
    const auto Frac = [](int32_t X, int32_t Y) { return Hash(X, Y) / 7.0 - 3000.25; };
    struct Case {
        int32_t Type;
        TFill Fill;
    } Cases[] = {{itWord, Wave}, {itInt16, Frac}, {itFloat32, Frac}, {itRGB24, Wave}, {itRGBF64, Frac}};
    for (const int32_t Rows : {1536, 1537, 3073}) {
        for (const Case &C : Cases) {
            SCOPED_TRACE(testing::Message() << "rows " << Rows << " type " << C.Type);
            TArr A(7, Rows, C.Type, C.Fill);
            P.Set(1);
            const TStatPrmImg One = Stats(A.Handle);
            const TStatPrmImg OneInner = Stats(A.Handle, 1, -1, 5, -1);
            for (const uint32_t N : {2u, 3u, 8u}) {
                P.Set(N);
                ExpectSameStatImg(Stats(A.Handle), One);
                ExpectSameStatImg(Stats(A.Handle, 1, -1, 5, -1), OneInner);
            }
        }
    }
}

// The bands of a tall region run on the thread table and leave every slot free.
TEST(RegionStatWorkers, BandsRunOnTheThreadTable)
{
    TProcessors P(8);
    ThreadDone();
    TArr A(3, 3073, itWord, [](int32_t X, int32_t Y) { return X + Y; });
    Stats(A.Handle);
    EXPECT_EQ(ThreadTableLength(), 8);
    for (int32_t i = 0; i < ThreadTableLength(); ++i)
        EXPECT_FALSE(ThreadSlot(i).InUse);
}

TEST(RegionStat, MatchesThePlainComputation)
{
    const auto Fill = [](int32_t X, int32_t Y) { return Hash(X, Y) / 16.0 - 1000; };
    for (const int32_t Type : {itWord, itInt16, itInt32, itFloat64, itRGBF64}) {
        SCOPED_TRACE(Type);
        TArr A(23, 17, Type, Fill);
        ArrOpenSession(A.Handle, ArrSessionRead);
        const auto Read = [&](int32_t X, int32_t Y) { return ReadValue(A.Handle, X, Y); };
        const TStatPrmImg S = Stats(A.Handle, 3, 2, 15, 11);
        ExpectNear(S, Reference(Read, 3, 2, 15, 11), "rect");
        EXPECT_FALSE(S.ItIsRGB);
        ArrCloseSession(A.Handle, ArrSessionRead);
    }
    // Rows wider than the kernels' blocks of samples, at the top of the range.
    for (const int32_t Type : {itWord, itByte, itInt16}) {
        SCOPED_TRACE(Type);
        const double Top = Type == itWord ? 65535 : Type == itByte ? 255 : 32767;
        TArr A(1000, 3, Type, [&](int32_t X, int32_t Y) { return X % 97 == 5 ? Y : Top; });
        ArrOpenSession(A.Handle, ArrSessionRead);
        const auto Read = [&](int32_t X, int32_t Y) { return ReadValue(A.Handle, X, Y); };
        ExpectNear(Stats(A.Handle), Reference(Read, 0, 0, 1000, 3), "wide");
        ExpectNear(Stats(A.Handle, 300, 1, 600, 2), Reference(Read, 300, 1, 600, 2), "wide part");
        ArrCloseSession(A.Handle, ArrSessionRead);
    }
}

namespace {

// Exact sums of a run the plain way.
template <class T> TRunSums PlainRunSums(const std::vector<T> &V)
{
    TRunSums R;
    R.Min = R.Max = V[0];
    for (size_t j = 0; j < V.size(); ++j) {
        R.S += V[j];
        R.S2 += int64_t(V[j]) * V[j];
        R.SX += __int128(V[j]) * __int128(j);
        R.Min = std::min<int32_t>(R.Min, V[j]);
        R.Max = std::max<int32_t>(R.Max, V[j]);
    }
    return R;
}

void ExpectSameRunSums(const TRunSums &A, const TRunSums &B)
{
    EXPECT_EQ(A.S, B.S);
    EXPECT_EQ(A.S2, B.S2);
    EXPECT_TRUE(A.SX == B.SX) << double(A.SX) << " vs " << double(B.SX);
    EXPECT_EQ(A.Min, B.Min);
    EXPECT_EQ(A.Max, B.Max);
}

// Runs of every length around the kernels' vectors and blocks, with random
// values and values at the ends of the range (the largest squares and
// weighted sums), give the plain exact sums; Int16 regions give the same
// record with either vector width.
void RunSumsMatchThePlainSums()
{
    std::mt19937 Rng(7);
    for (const int32_t N : {1, 15, 16, 17, 255, 256, 257, 272, 1000, 4099}) {
        for (const int Kind : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "length " << N << " kind " << Kind);
            std::vector<uint16_t> W(static_cast<size_t>(N));
            std::vector<uint8_t> B(static_cast<size_t>(N));
            for (int32_t j = 0; j < N; ++j) {
                const uint32_t R = Rng();
                W[size_t(j)] = uint16_t(Kind == 0 ? R : Kind == 1 ? 65535 : Kind == 2 ? 0 : (R & 1) * 65535);
                B[size_t(j)] = uint8_t(W[size_t(j)] >> 8);
            }
            ExpectSameRunSums(StatRunSums(W.data(), N), PlainRunSums(W));
            ExpectSameRunSums(StatRunSums(B.data(), N), PlainRunSums(B));
        }
    }
}

} // namespace

TEST(RegionStatRunSums, KernelsMatchThePlainSums)
{
    testutil::ForBothVectorWidths(&RunSumsMatchThePlainSums);
    TStatPrmImg Wide[2], Base[2];
    const TFill Fills[2] = {[](int32_t X, int32_t Y) { return Hash(X, Y) - 32768; },
                            [](int32_t X, int32_t Y) { return (X / 2 + Y) % 2 ? 32767.0 : -32768.0; }};
    for (int k = 0; k < 2; ++k) {
        TArr A(1031, 5, itInt16, Fills[k]);
        const bool Old = ArrAllowWideVectors(true);
        Wide[k] = Stats(A.Handle, 3, 1, 1027, 4);
        ArrAllowWideVectors(false);
        Base[k] = Stats(A.Handle, 3, 1, 1027, 4);
        ArrAllowWideVectors(Old);
        ExpectSameStatImg(Wide[k], Base[k]);
    }
}

TEST(RegionStat, ColourArraysFillTheChannels)
{
    TArr A(6, 5, itRGB24);
    for (int32_t Y = 0; Y < 5; ++Y)
        for (int32_t X = 0; X < 6; ++X)
            A.PutRGB(X, Y, TRGB24{uint8_t(X * 10), uint8_t(Y * 20 + 1), uint8_t(250 - X - Y)});
    const TStatPrmImg S = Stats(A.Handle);
    EXPECT_TRUE(S.ItIsRGB);
    const auto Chan = [](int K) {
        return [K](int32_t X, int32_t Y) {
            const double R = 250 - X - Y, G = Y * 20 + 1, B = X * 10;
            return K == 0 ? CnvGrey(R, G, B) : K == 1 ? R : K == 2 ? G : B;
        };
    };
    ExpectNear(S, Reference(Chan(0), 0, 0, 6, 5), "grey");
    ExpectNear(S.R, Reference(Chan(1), 0, 0, 6, 5), "R");
    ExpectNear(S.G, Reference(Chan(2), 0, 0, 6, 5), "G");
    ExpectNear(S.B, Reference(Chan(3), 0, 0, 6, 5), "B");
}

TEST(RegionStat, ExtremesPositionsAndCentre)
{
    // All equal: extremes at the first pixel, no spread.
    TArr Flat(5, 4, itWord, [](int32_t, int32_t) { return 42; });
    TStatPrmImg S = Stats(Flat.Handle, 1, 1, 3, 3);
    EXPECT_EQ(S.Min, 42);
    EXPECT_EQ(S.Max, 42);
    EXPECT_EQ(S.Xmin, 1);
    EXPECT_EQ(S.Ymin, 1);
    EXPECT_EQ(S.Xmax, 1);
    EXPECT_EQ(S.Vari, 0);
    EXPECT_EQ(S.Rms, 0);

    // A repeated minimum: the upper row wins, then the left column.
    TArr Twice(5, 4, itFloat32, [](int32_t X, int32_t Y) {
        return (X == 3 && Y == 1) || (X == 1 && Y == 2) || (X == 4 && Y == 2) ? -5.0 : 1.0;
    });
    S = Stats(Twice.Handle);
    EXPECT_EQ(S.Xmin, 3);
    EXPECT_EQ(S.Ymin, 1);

    // All zero: centre 0; a sum of exactly 0 leaves the weighted sums.
    TArr Zero(4, 3, itInt16, [](int32_t, int32_t) { return 0; });
    S = Stats(Zero.Handle);
    EXPECT_EQ(S.Xcm, 0);
    EXPECT_EQ(S.Ycm, 0);
    TArr Balanced(2, 2, itInt16, [](int32_t X, int32_t Y) { return X == 1 && Y == 1 ? 3 : -1; });
    S = Stats(Balanced.Handle);
    EXPECT_EQ(S.Sum, 0);
    EXPECT_EQ(S.Xcm, 3 - 1);
    EXPECT_EQ(S.Ycm, 3 - 1);
    // Relative to the rectangle's corner.
    TArr Spot(6, 6, itByte, [](int32_t X, int32_t Y) { return X == 4 && Y == 5 ? 9 : 0; });
    S = Stats(Spot.Handle, 2, 3, -1, -1);
    EXPECT_EQ(S.Xcm, 2);
    EXPECT_EQ(S.Ycm, 2);

    // NaN is passed over by the extremes.
    TArr Gaps(3, 2, itFloat64, [](int32_t X, int32_t Y) {
        return X == 0 && Y == 0 ? std::numeric_limits<double>::quiet_NaN() : X + 10.0 * Y;
    });
    S = Stats(Gaps.Handle);
    EXPECT_EQ(S.Min, 1);
    EXPECT_EQ(S.Xmin, 1);
    EXPECT_EQ(S.Max, 12);
}

TEST(RegionStat, RejectedRectangleAndEmptyArray)
{
    TArr A(4, 4, itWord, [](int32_t X, int32_t) { return X; });
    TStatPrmImg S;
    S.Num = 77;
    S.Mean = 1.5;
    StatArrRect(A.Handle, S, -5, 0, 5, 2);
    EXPECT_EQ(S.Num, 77u);
    EXPECT_EQ(S.Mean, 1.5);

    // The accumulator fields are not this operation's.
    S.accVari = 9;
    StatArrRect(A.Handle, S, -1, -1, -1, -1);
    EXPECT_EQ(S.accVari, 9);
    EXPECT_EQ(S.Num, 16u);

    TArr Empty(4, 3, itWord);
    ASSERT_TRUE(ArrIsEmpty(Empty.Handle));
    S = Stats(Empty.Handle);
    EXPECT_EQ(S.Num, 12u);
    EXPECT_EQ(S.Min, 0);
    EXPECT_EQ(S.Max, 0);
    EXPECT_EQ(S.Sum, 0);
    int32_t Num = 0;
    double Min = 1, Max = 1, Sum = 1;
    ArrStatSampled(Empty.Handle, Num, Min, Max, Sum, -1, -1, -1, -1, 1);
    EXPECT_EQ(Num, 12);
    EXPECT_EQ(Min + Max + Sum, 0);
}

TEST(RegionStat, SampledExtremesRowsAndColumns)
{
    // Value 100 * Y + X on a 9 x 7 array.
    int32_t Num = -3;
    double Min = 0, Max = 0, Sum = 0;
    for (const int32_t Type : {itWord, itFloat32}) {
        TArr A(9, 7, Type, [](int32_t X, int32_t Y) { return 100 * Y + X; });
        ArrStatSampled(A.Handle, Num, Min, Max, Sum, 1, 1, 7, 5, 2);
        // Samples at columns 1, 3, 5 and rows 1, 3.
        EXPECT_EQ(Num, 6);
        EXPECT_EQ(Min, 101);
        EXPECT_EQ(Max, 305);
        EXPECT_EQ(Sum, 101 + 103 + 105 + 301 + 303 + 305);
    }
    TArr A(9, 7, itInt32, [](int32_t X, int32_t Y) { return 100 * Y + X; });
    ArrStatSampled(A.Handle, Num, Min, Max, Sum, 20, 0, 1, 1, 1);
    EXPECT_EQ(Num, 6); // rejected: left as it was
    EXPECT_EQ(Min + Max + Sum, 0);

    ArrRowMinMax(A.Handle, 2, 3, Min, Max);
    EXPECT_EQ(Min, 203);
    EXPECT_EQ(Max, 205);
    ArrRowMinMax(A.Handle, 2, 5, Min, Max); // margin too wide: the whole row
    EXPECT_EQ(Min, 200);
    EXPECT_EQ(Max, 208);
    ArrColMinMax(A.Handle, 4, 1, Min, Max);
    EXPECT_EQ(Min, 104);
    EXPECT_EQ(Max, 504);
    ArrCrossMinMax(A.Handle, 8, 0, 0, Min, Max);
    EXPECT_EQ(Min, 0);
    EXPECT_EQ(Max, 608);
    ArrMinMaxRect(A.Handle, Min, Max, 2, 2, 2, 2);
    EXPECT_EQ(Min, 202);
    EXPECT_EQ(Max, 303);
    ArrMinMaxRect(A.Handle, Min, Max, 9, 0, 1, 1);
    EXPECT_EQ(Min, 0);
    EXPECT_EQ(Max, 0);
}

TEST(RegionStat, SumMeanDeviationAndCentreOfMass)
{
    TArr A(4, 3, itByte, [](int32_t X, int32_t Y) { return X + 4 * Y; }); // 0..11
    EXPECT_EQ(ArrSumRect(A.Handle, -1, -1, -1, -1), 66);
    EXPECT_EQ(ArrMeanRect(A.Handle, -1, -1, -1, -1), 5.5);
    EXPECT_EQ(ArrSumRect(A.Handle, 4, 0, 1, 1), 0);
    const double Sd = std::sqrt(143.0 / 12.0);
    EXPECT_NEAR(ArrStdDevRect(A.Handle, ArrMeanUnknown, -1, -1, -1, -1), Sd, 1e-12);
    EXPECT_NEAR(ArrStdDevRect(A.Handle, 0, 0, 0, 1, 1), 0, 0);
    EXPECT_NEAR(ArrStdDevRect(A.Handle, 1, 1, 0, 1, 1), 0, 0);

    double Xc = 0, Yc = 0;
    TArr Spot(5, 5, itWord, [](int32_t X, int32_t Y) { return (X == 3 && Y == 4) || (X == 1 && Y == 2) ? 10 : 0; });
    ArrCentreOfMass(Spot.Handle, Xc, Yc, 1, 1, -1, -1);
    EXPECT_EQ(Xc, 1); // (2 + 0) / 2 from the corner
    EXPECT_EQ(Yc, 2); // (3 + 1) / 2
    ArrCentreOfMass(Spot.Handle, Xc, Yc, 7, 0, 1, 1);
    EXPECT_EQ(Xc, 0);
    EXPECT_EQ(Yc, 0);
    TArr Empty(5, 5, itWord);
    ArrCentreOfMass(Empty.Handle, Xc, Yc, 2, 3, 1, 1);
    EXPECT_EQ(Xc, 2);
    EXPECT_EQ(Yc, 3);
}

// The corner pixel is not read before the rectangle is clipped.
TEST(RegionStat, RGBMinMaxStaysInsideTheArray)
{
    TArr A(3, 2, itRGB24);
    A.PutRGB(0, 0, TRGB24{9, 40, 20});
    A.PutRGB(2, 1, TRGB24{7, 3, 250});
    double Min = -1, Max = -1;
    ArrRGBMinMax(A.Handle, Min, Max, 0, 0, 3, 2);
    EXPECT_EQ(Min, 0);
    EXPECT_EQ(Max, 250);
    ArrRGBMinMax(A.Handle, Min, Max, -4, -4, 1, 1); // the corner moved to (0, 0)
    EXPECT_EQ(Min, 9);
    EXPECT_EQ(Max, 40);
    ArrRGBMinMax(A.Handle, Min, Max, 3, 0, 2, 2);
    EXPECT_EQ(Min, 0);
    EXPECT_EQ(Max, 0);
    ArrRGBMinMax(A.Handle, Min, Max, 1000000, 1000000, 1, 1);
    EXPECT_EQ(Min, 0);
    EXPECT_EQ(Max, 0);
}

// Bins over [Min, Max): values below Min (also less than one bin below), Max
// itself and NaN are not counted.
TEST(RegionStatHistogram, BinEdges)
{
    const double Values[] = {9.99, 10, -0.5, 0, 4.5, std::numeric_limits<double>::quiet_NaN(), -11, 3};
    TArr A(8, 1, itFloat64, [&](int32_t X, int32_t) { return Values[X]; });
    std::array<int32_t, 10> C;
    C.fill(-1);
    ArrHistogram(A.Handle, 0, 10, C.data(), 1, 10, -1, -1, -1, -1);
    const std::array<int32_t, 10> Want = {1, 0, 0, 1, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(C, Want);

    // A reversed range counts (Max, Min].
    ArrHistogram(A.Handle, 10, 0, C.data(), 1, 10, -1, -1, -1, -1);
    const std::array<int32_t, 10> Reversed = {2, 0, 0, 0, 0, 1, 0, 1, 0, 0};
    EXPECT_EQ(C, Reversed);

    C.fill(-1);
    ArrHistogram(A.Handle, 5, 5, C.data(), 1, 10, -1, -1, -1, -1); // empty range
    ArrHistogram(A.Handle, 0, 10, C.data(), 1, 10, 9, 0, 1, 1);    // rejected
    EXPECT_EQ(C[0], -1);
}

// Word data through the full 16-bit table, a look-up table and sampling, Int16
// and Single through their kernels: all equal the plain binning, on the row
// counts where the number of bands changes and with 1, 2, 3 and 8 workers.
TEST(RegionStatHistogram, KernelsMatchThePlainBinning)
{
    TProcessors P(1);
    const auto Fill = [](int32_t X, int32_t Y) { return Hash(X, Y); };
    struct Case {
        int32_t Type;
        double Min, Max;
        int32_t Bins, Step;
    } Cases[] = {{itWord, 0, 65536, 65536, 1}, {itWord, 100, 60000.5, 333, 1},
                 {itWord, 0, 65536, 65536, 3}, {itInt16, -1000, 30000, 77, 2},
                 {itFloat32, 512, 4096, 10, 1}, {itRGB24, 0, 256, 16, 1}};
    for (const int32_t Rows : {1536, 1537, 3072, 3073})
        for (const Case &C : Cases) {
            SCOPED_TRACE(testing::Message() << C.Type << " " << C.Bins << " step " << C.Step << " rows " << Rows);
            TArr A(11, Rows, C.Type, Fill);
            ArrOpenSession(A.Handle, ArrSessionRead);
            std::vector<int32_t> Want(size_t(C.Bins), 0);
            const double D = (C.Max - C.Min) / C.Bins;
            for (int32_t Y = 0; Y + C.Step <= Rows; Y += C.Step)
                for (int32_t X = 0; X + C.Step <= 11; X += C.Step) {
                    const double V = ReadValue(A.Handle, X, Y);
                    const double Q = (V - C.Min) / D;
                    if (Q >= 0 && Q < C.Bins)
                        ++Want[size_t(Q)];
                }
            ArrCloseSession(A.Handle, ArrSessionRead);
            for (const uint32_t N : {1u, 2u, 3u, 8u}) {
                SCOPED_TRACE(N);
                P.Set(N);
                std::vector<int32_t> Got(size_t(C.Bins), -1);
                ArrHistogram(A.Handle, C.Min, C.Max, Got.data(), C.Step, C.Bins, -1, -1, -1, -1);
                EXPECT_EQ(Got, Want);
            }
        }
}

TEST(RegionStatHistogram, Scaled256)
{
    const double Values[] = {-3, 0, 127.5, 128.5, 255, 300, std::numeric_limits<double>::quiet_NaN()};
    TArr A(7, 1, itFloat64, [&](int32_t X, int32_t) { return Values[X]; });
    std::array<int32_t, 256> C;
    ArrHistogram256(A.Handle, 0, 255, C.data(), -1, -1, -1, -1);
    EXPECT_EQ(C[0], 2);
    EXPECT_EQ(C[128], 2); // 127.5 and 128.5 round to the even neighbour
    EXPECT_EQ(C[255], 2);
    EXPECT_EQ(C[127], 0);

    ArrHistogram256(A.Handle, 7, 7 + 1e-9, C.data(), 0, 0, 5, 1);
    EXPECT_EQ(C[127], 5);

    C.fill(-1);
    ArrHistogram256(A.Handle, 0, 255, C.data(), 3, 0, 5, 1); // reaches past the array
    EXPECT_EQ(C[0], -1);

    // Byte data through the look-up table: a linear ramp lands on every bin.
    TArr Ramp(256, 1, itByte, [](int32_t X, int32_t) { return X; });
    ArrHistogram256(Ramp.Handle, 0, 255, C.data(), -1, -1, -1, -1);
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(C[size_t(i)], 1) << i;
}

TEST(RegionStatAccumulator, RunningValues)
{
    TStatPrm S;
    S.accVari = 99; // left from an earlier use
    StatPrmClear(S);
    StatAddValue(3, 4, 5, S);
    EXPECT_EQ(S.Num, 1u);
    EXPECT_EQ(S.Min, 5);
    EXPECT_EQ(S.Max, 5);
    EXPECT_EQ(S.Mean, 5);
    EXPECT_EQ(S.Sum, 5);
    EXPECT_EQ(S.Xmin, 3);
    EXPECT_EQ(S.Ymax, 4);
    EXPECT_EQ(S.Vari, 0);
    EXPECT_EQ(S.Rms, 0);
    EXPECT_EQ(S.Xcm, 3);
    EXPECT_EQ(S.Ycm, 4);
    StatAddValue(7, 4, 5, S);
    EXPECT_EQ(S.Vari, 0);
    EXPECT_EQ(S.Xcm, 5);
    StatAddValue(0, 0, 2, S);
    EXPECT_EQ(S.Min, 2);
    EXPECT_EQ(S.Xmin, 0);
    EXPECT_NEAR(S.Vari, 2.0, 1e-12);
    EXPECT_NEAR(S.Rms, std::sqrt(2.0), 1e-12);

    // A value taken in while the sum is 0 stays out of the centre.
    TStatPrm Z;
    StatAddValue(9, 9, 0, Z);
    StatAddValue(1, 2, 4, Z);
    EXPECT_EQ(Z.Xcm, 1);
    EXPECT_EQ(Z.Ycm, 2);

    // The pass helpers of the region statistics.
    TStatPrm P;
    P.Num = 2;
    P.Min = P.Max = 4;
    StatAccumPixel(10, 20, 0, 0, 4, P);
    StatAccumPixel(10, 20, 1, 0, 2, P);
    EXPECT_EQ(P.Xmin, 11);
    StatFinishSums(P);
    EXPECT_EQ(P.Mean, 3);
    EXPECT_NEAR(P.Xcm, 2.0 / 6.0, 1e-15);
    StatAddSquaredDev(4, P);
    StatAddSquaredDev(2, P);
    EXPECT_EQ(P.Vari, 2);
}

TEST(RegionStatAccumulator, AddPixelFromAReader)
{
    TStatPrmImg S;
    THeaderRW Rd;
    Rd.valF64 = 6;
    StatAddPixel(1, 1, Rd, S);
    StatAddPixel(2, 1, Rd, S, [](double V) { return V * 2; });
    EXPECT_EQ(S.Sum, 18);
    EXPECT_EQ(S.R.Num, 0u);

    TStatPrmImg C;
    C.ItIsRGB = 1;
    Rd.valRGBF32 = TRGBF32{10, 20, 30}; // b, g, r
    StatAddPixel(0, 0, Rd, C);
    EXPECT_EQ(Rd.valF64, CnvGrey(30, 20, 10));
    EXPECT_EQ(C.Sum, CnvGrey(30, 20, 10));
    EXPECT_EQ(C.R.Sum, 30);
    EXPECT_EQ(C.G.Sum, 20);
    EXPECT_EQ(C.B.Sum, 10);
}

namespace {

// The count of every value the plain way: value by value in row order.
std::vector<int32_t> PlainValueCounts(int32_t Handle, int32_t First, int32_t Values)
{
    std::vector<int32_t> C(size_t(Values), 0);
    const TArrSession S(Handle, ArrSessionRead);
    for (int32_t Y = 0; Y < ArrGetHeight(Handle); ++Y)
        for (int32_t X = 0; X < ArrGetWidth(Handle); ++X)
            ++C[size_t(int32_t(ReadValue(Handle, X, Y)) - First)];
    return C;
}

// Statistics and the count of every value from one pass equal the separate
// statistics and the plain counts bit for bit, for every worker count and
// band split, with either vector width: random values, values at the ends of
// the item's range (the largest squares) and smooth runs of near values, on
// rows narrower and wider than the blocks the pass counts at a time.
void ValueCountsMatchThePlainPaths()
{
    TProcessors P(1);
    const auto Smooth = [](int32_t X, int32_t Y) { return double((X / 3 + Y / 5) % 17); };
    const auto Ends = [](int32_t X, int32_t Y) { return int32_t(Hash(X, Y)) % 3 == 0 ? 0.0 : 1.0; };
    struct Case {
        int32_t Type;
        int32_t First, Values;
        TFill Fill;
    } Cases[] = {
        {itByte, 0, 256, [](int32_t X, int32_t Y) { return double(int32_t(Hash(X, Y)) & 255); }},
        {itByte, 0, 256, [&](int32_t X, int32_t Y) { return 250 - Smooth(X, Y); }},
        {itWord, 0, 65536, [](int32_t X, int32_t Y) { return Hash(X, Y); }},
        {itWord, 0, 65536, [&](int32_t X, int32_t Y) { return Ends(X, Y) * 65535; }},
        {itWord, 0, 65536, [&](int32_t X, int32_t Y) { return 4000 + Smooth(X, Y); }},
        {itInt16, -32768, 65536, [](int32_t X, int32_t Y) { return Hash(X, Y) - 32768; }},
        {itInt16, -32768, 65536, [&](int32_t X, int32_t Y) { return Ends(X, Y) * 65535 - 32768; }},
        {itInt16, -32768, 65536, [&](int32_t X, int32_t Y) { return -200 + Smooth(X, Y); }},
    };
    struct Size {
        int32_t Cols, Rows;
    } Sizes[] = {{7, 1}, {129, 1536}, {7, 1537}, {129, 3072}, {7, 3073}, {1031, 3}, {1031, 1537}};
    for (const Case &C : Cases)
        for (const Size &Z : Sizes) {
            TArr A(Z.Cols, Z.Rows, C.Type, C.Fill);
            const std::vector<int32_t> Want = PlainValueCounts(A.Handle, C.First, C.Values);
            for (const uint32_t N : {1u, 2u, 3u, 8u}) {
                SCOPED_TRACE(testing::Message() << "type " << C.Type << " rows " << Z.Rows
                                                << " cols " << Z.Cols << " workers " << N);
                P.Set(N);
                TStatPrmImg Got;
                std::vector<int32_t> Counts;
                int32_t First = 1;
                ASSERT_TRUE(StatArrValueCounts(A.Handle, Got, Counts, First));
                EXPECT_EQ(First, C.First);
                EXPECT_EQ(Counts, Want);
                ExpectSameStatImg(Got, Stats(A.Handle));
                std::vector<int32_t> Hist(size_t(C.Values), -1);
                ArrHistogram(A.Handle, C.First, double(C.First) + C.Values, Hist.data(), 1,
                             C.Values, -1, -1, -1, -1);
                EXPECT_EQ(Hist, Want);
            }
        }
}

} // namespace

TEST(RegionStatValueCounts, SamePassAsStatisticsAndHistogram)
{
    testutil::ForBothVectorWidths(&ValueCountsMatchThePlainPaths);
    TProcessors P(8);
    // Other item types, and an array without data, stay on the separate passes.
    TArr F(9, 9, itFloat32, [](int32_t X, int32_t Y) { return Hash(X, Y); });
    TArr Empty(9, 9, itWord);
    for (const int32_t H : {F.Handle, Empty.Handle}) {
        TStatPrmImg S;
        S.Sum = 5;
        std::vector<int32_t> Counts{3};
        int32_t First = 1;
        EXPECT_FALSE(StatArrValueCounts(H, S, Counts, First));
        EXPECT_EQ(S.Sum, 5);
        EXPECT_EQ(Counts, std::vector<int32_t>{3});
        EXPECT_EQ(First, 1);
    }
}

namespace {

// One value far more often than a partial count holds: every count comes
// out whole on one band and on several, through both counting paths, with
// many bins and with few.
TEST(RegionStatValueCounts, CountsPastThePartialCounts)
{
    TProcessors P(1);
    for (const int32_t N : {255, 256, 257, 511, 65535, 65536, 65537, 131072, 196613}) {
        TArr A(1, N, itWord, [N](int32_t, int32_t Y) { return Y == N - 1 ? 7.0 : 9.0; });
        for (const uint32_t W : {1u, 3u}) {
            SCOPED_TRACE(testing::Message() << N << " samples, workers " << W);
            P.Set(W);
            std::vector<int32_t> Hist(65536, -1);
            ArrHistogram(A.Handle, 0, 65536, Hist.data(), 1, 65536, -1, -1, -1, -1);
            EXPECT_EQ(Hist[9], N - 1);
            EXPECT_EQ(Hist[7], 1);
            EXPECT_EQ(std::count(Hist.begin(), Hist.end(), 0), 65534);
            TStatPrmImg S;
            std::vector<int32_t> Counts;
            int32_t First = -1;
            ASSERT_TRUE(StatArrValueCounts(A.Handle, S, Counts, First));
            EXPECT_EQ(Counts, Hist);
            // A 256-bin table over the same column: few bins.
            std::vector<int32_t> Few(256, -1);
            ArrHistogram(A.Handle, 0, 256, Few.data(), 1, 256, -1, -1, -1, -1);
            EXPECT_EQ(Few[9], N - 1);
            EXPECT_EQ(Few[7], 1);
            TArr B(1, N, itByte, [N](int32_t, int32_t Y) { return Y == N - 1 ? 7.0 : 9.0; });
            ASSERT_TRUE(StatArrValueCounts(B.Handle, S, Counts, First));
            EXPECT_EQ(Counts[9], N - 1);
            EXPECT_EQ(Counts[7], 1);
            EXPECT_EQ(S.Sum, 9.0 * (N - 1) + 7);
        }
    }
}

} // namespace
