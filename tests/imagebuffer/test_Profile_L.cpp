#include "imagebuffer/Profile_L.h"

#include "core/Array_L.h"
#include "TestArray.h"
#include "TestProcessors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double ProfilePi = std::numbers::pi;

// A source array filled through a value writer (Doubles, or RGBF32 values for
// colour), then held open for reading as the measurement holds it.
class TSrc : public testutil::TTestArray {
public:
    // Grey items are stored as they are, whatever conversions the type has.
    TSrc(int32_t W, int32_t H, int32_t Type, const std::function<double(int32_t, int32_t)> &F)
        : TTestArray(W, H, Type)
    {
        {
            const TArrSession S(Handle, ArrSessionWrite);
            for (int32_t Y = 0; Y < H; ++Y)
                for (int32_t X = 0; X < W; ++X)
                    Put(Type, X, Y, F(X, Y));
        }
        Hold();
    }
    TSrc(int32_t W, int32_t H, int32_t Type, const std::function<TRGBF32(int32_t, int32_t)> &F)
        : TTestArray(W, H, Type)
    {
        Fill(itRGBF32, [&](THeaderRW &Hdr, int32_t X, int32_t Y) { Hdr.valRGBF32 = F(X, Y); });
    }

private:
    template <class T> void PutAs(int32_t X, int32_t Y, double V)
    {
        const T Item = T(V);
        EXPECT_TRUE(ArrPutItemXY(Handle, X, Y, &Item));
    }
    void Put(int32_t Type, int32_t X, int32_t Y, double V)
    {
        switch (Type) {
        case itByte: return PutAs<uint8_t>(X, Y, V);
        case itWord: return PutAs<uint16_t>(X, Y, V);
        case itInt16: return PutAs<int16_t>(X, Y, V);
        case itWord32: return PutAs<uint32_t>(X, Y, V);
        case itInt32: return PutAs<int32_t>(X, Y, V);
        case itInt64: return PutAs<int64_t>(X, Y, V);
        case itFloat32: return PutAs<float>(X, Y, V);
        case itFloat64: return PutAs<double>(X, Y, V);
        default: FAIL() << "no grey type " << Type;
        }
    }
    void Fill(int32_t ValType, const std::function<void(THeaderRW &, int32_t, int32_t)> &Set)
    {
        THeaderRW Hdr;
        EXPECT_TRUE(ArrOpenRW(Handle, ArrSessionWrite, ValType, Hdr));
        for (int32_t Y = 0; Y < ArrGetHeight(Handle); ++Y) {
            ArrHdrSetWriteLine(Hdr, Y);
            for (int32_t X = 0; X < ArrGetWidth(Handle); ++X) {
                Set(Hdr, X, Y);
                ArrHdrWriteItem(Hdr, X);
            }
        }
        ArrCloseRW(Handle, ArrSessionWrite);
        Hold();
    }
};

// A profile array of Doubles with a read-write session; every item starts at
// Fill. A second line, never part of the profile, shows writes past the end.
class TDst : public testutil::TTestArray {
public:
    explicit TDst(int32_t N, double Fill = 0, int32_t Lines = 1) : TTestArray(N, Lines, itFloat64)
    {
        Hold(ArrSessionRead | ArrSessionWrite);
        for (int32_t Y = 0; Y < Lines; ++Y)
            for (int32_t X = 0; X < N; ++X)
                ArrPutDoubleXY(Handle, X, Y, Fill);
    }
    double operator[](int32_t I) const { return At(I, 0); }
    double At(int32_t X, int32_t Y) const
    {
        double V = -12345;
        ArrGetDoubleXY(Handle, X, Y, V);
        return V;
    }
    std::vector<double> Items(int32_t N) const
    {
        std::vector<double> R;
        for (int32_t I = 0; I < N; ++I)
            R.push_back(At(I, 0));
        return R;
    }
};

// A distinct value per pixel, so that a profile shows which pixels it took.
double Code(int32_t X, int32_t Y) { return X + 10.0 * Y; }

void ExpectStat(int32_t Count, double Sum, double Min, double Max)
{
    EXPECT_EQ(ProfileStatCount[0], Count);
    EXPECT_DOUBLE_EQ(ProfileStatSum[0], Sum);
    EXPECT_DOUBLE_EQ(ProfileStatMin, Min);
    EXPECT_DOUBLE_EQ(ProfileStatMax, Max);
}

} // namespace

// The points of the integer line, in order, on a 7 x 5 image of codes x + 10 y.
TEST(ProfileLinePixels, PointsOfTheLine)
{
    TSrc S(7, 5, itWord, Code);
    struct Case {
        int32_t X1, Y1, X2, Y2;
        bool IncludeLast;
        std::vector<double> Items;
    };
    const Case Cases[] = {
        {0, 0, 4, 0, true, {0, 1, 2, 3, 4}},
        {0, 0, 4, 0, false, {0, 1, 2, 3}},
        {0, 0, 4, 2, true, {0, 11, 12, 23, 24}},  // a tie steps the minor axis
        {4, 2, 0, 0, true, {24, 13, 12, 1, 0}},   // walked from its own start
        {1, 0, 2, 4, true, {1, 11, 22, 32, 42}},  // steep: y is the major axis
        {0, 0, 3, 3, true, {0, 11, 22, 33}},      // |dx| = |dy|: y major, both step
        {2, 2, 2, 2, true, {22}},
        {2, 2, 2, 2, false, {}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.X1 << "," << C.Y1 << " - " << C.X2 << "," << C.Y2);
        TDst D(8, -1);
        int32_t Index = -7;
        ProfileLinePixels(S.Handle, D.Handle, 0, false, C.X1, C.Y1, C.X2, C.Y2, Index, C.IncludeLast);
        ASSERT_EQ(Index, int32_t(C.Items.size()));
        EXPECT_EQ(D.Items(Index), C.Items);
        EXPECT_EQ(D[Index], -1); // nothing after the profile
    }
    TDst D(8);
    int32_t Index = 0;
    ProfileLinePixels(S.Handle, D.Handle, 0, false, 0, 0, 4, 0, Index, true);
    ExpectStat(5, 10, 0, 4);
}

TEST(ProfileLinePixels, LineLeavingTheImage)
{
    TSrc S(7, 5, itByte, Code);
    TDst D(16, -1);
    int32_t Index = 0;
    // Starts outside: the points outside give 0 and are not counted; the
    // extremes start at 0, the value of the first point.
    ProfileLinePixels(S.Handle, D.Handle, 0, false, -2, 1, 8, 1, Index, true);
    ASSERT_EQ(Index, 11);
    EXPECT_EQ(D.Items(11), (std::vector<double>{0, 0, 10, 11, 12, 13, 14, 15, 16, 0, 0}));
    ExpectStat(7, 91, 0, 16);

    // Starts inside: the extremes start at its value.
    ProfileLinePixels(S.Handle, D.Handle, 0, false, 3, 1, 9, 1, Index, true);
    EXPECT_EQ(Index, 7);
    ExpectStat(4, 13 + 14 + 15 + 16, 13, 16);

    // Wholly outside, with coordinates far from the image.
    ProfileLinePixels(S.Handle, D.Handle, 0, false, -2000000000, -3, -1999999990, -3, Index, true);
    EXPECT_EQ(Index, 11);
    EXPECT_EQ(D.Items(11), std::vector<double>(11, 0.0));
    ExpectStat(0, 0, 0, 0);
}

TEST(ProfileLinePixels, AddsToItemsAndStopsAtTheEndOfDst)
{
    TSrc S(7, 5, itByte, Code);
    TDst D(3, 100, 2); // three items; line 1 must stay untouched
    int32_t Index = 0;
    ProfileLinePixels(S.Handle, D.Handle, 0, true, 0, 1, 4, 1, Index, true);
    EXPECT_EQ(Index, 3);
    EXPECT_EQ(D.Items(3), (std::vector<double>{110, 111, 112}));
    for (int32_t X = 0; X < 3; ++X)
        EXPECT_EQ(D.At(X, 1), 100);
    ExpectStat(3, 33, 10, 12); // only the points that went into the profile

    // An invalid profile array takes nothing.
    ProfileLinePixels(S.Handle, -1, 0, false, 0, 1, 4, 1, Index, true);
    EXPECT_EQ(Index, 0);
}

TEST(ProfileSegmentMean, MeanTimesLength)
{
    TSrc S(3, 1, itByte, [](int32_t X, int32_t) { return X + 1.0; }); // 1, 2, 3
    struct Case {
        int32_t X1, X2;
        bool UnitWeight, IncludeLast;
        double Item;
        int32_t Count;
    };
    const Case Cases[] = {
        {0, 2, true, true, 2, 3},
        {0, 2, false, true, 6, 3},       // length 2, weight 3
        {0, 2, false, false, 4.5, 2},    // end point left out, weight still 3
        {-1, 2, false, true, 8, 3},      // mean of the points inside, weight 4
        {2, 2, false, true, 3, 1},       // a single point, weight 1
        {2, 2, false, false, 0, 0},      // no point
        {-5, -3, false, true, 0, 0},     // wholly outside: 0, not the old item
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.X1 << " - " << C.X2 << " unit " << C.UnitWeight
                                        << " last " << C.IncludeLast);
        TDst D(3, 7);
        ProfileStatCount[0] = 0;
        int32_t Index = 1;
        ProfileSegmentMean(S.Handle, D.Handle, 0, C.X1, 0, C.X2, 0, Index, C.UnitWeight, C.IncludeLast);
        EXPECT_EQ(Index, 2);
        EXPECT_DOUBLE_EQ(D[1], C.Item);
        EXPECT_EQ(D[0], 7);
        EXPECT_EQ(ProfileStatCount[0], C.Count);
    }
}

TEST(ProfileSegmentMean, AddsToStatisticsAndKeepsInsideDst)
{
    TSrc S(3, 1, itByte, [](int32_t X, int32_t) { return X + 1.0; });
    TDst D(2, 7, 2);
    int32_t Index = 0;
    ProfileLinePixels(S.Handle, D.Handle, 0, false, 1, 0, 1, 0, Index, true); // resets: one sample, 2
    Index = 0;
    ProfileSegmentMean(S.Handle, D.Handle, 0, 0, 0, 2, 0, Index, true, true);
    ExpectStat(4, 8, 1, 3);
    // Past the end of Dst: nothing is sampled or written, Index stays.
    Index = 2;
    ProfileSegmentMean(S.Handle, D.Handle, 0, 0, 0, 2, 0, Index, true, true);
    Index = -1;
    ProfileSegmentMean(S.Handle, D.Handle, 0, 0, 0, 2, 0, Index, true, true);
    EXPECT_EQ(Index, -1);
    EXPECT_EQ(D.At(0, 1), 7);
    ExpectStat(4, 8, 1, 3);
}

TEST(ProfileChannels, ColourAndGreySources)
{
    // (R, G, B) = (10, 20, 30) and (40, 50, 60): grey 18.1 and 48.1.
    TSrc Rgb(2, 1, itRGB24, [](int32_t X, int32_t) {
        const float B = 30.0f * float(X);
        return TRGBF32{30 + B, 20 + B, 10 + B};
    });
    const double Grey0 = 0.3 * 10 + 0.59 * 20 + 0.11 * 30, Grey1 = 0.3 * 40 + 0.59 * 50 + 0.11 * 60;
    const std::vector<double> Expected[] = {{Grey0, Grey1}, {10, 40}, {20, 50}, {30, 60}};
    for (int32_t Channel = 0; Channel < 4; ++Channel) {
        TDst D(2);
        int32_t Index = 0;
        ProfileLinePixels(Rgb.Handle, D.Handle, Channel, false, 0, 0, 1, 0, Index, true);
        EXPECT_EQ(D.Items(2), Expected[Channel]) << "channel " << Channel;
        // The statistics are the grey value's and every channel's, whatever the channel.
        ExpectStat(2, Grey0 + Grey1, Grey0, Grey1);
        EXPECT_EQ(ProfileStatSum[1], 50);
        EXPECT_EQ(ProfileStatSum[2], 70);
        EXPECT_EQ(ProfileStatSum[3], 90);
    }
    // A grey pixel has three equal channels; the sums of the channels stay 0.
    TSrc Grey(2, 1, itWord, Code);
    TDst D(2);
    int32_t Index = 0;
    ProfileLinePixels(Grey.Handle, D.Handle, 2, false, 0, 0, 1, 0, Index, true);
    EXPECT_EQ(D.Items(2), (std::vector<double>{0, 1}));
    EXPECT_EQ(ProfileStatSum[2], 0);
}

// Every item type gives the same profile of the same values.
TEST(ProfileItemTypes, SameProfileForEveryType)
{
    const int32_t Types[] = {itByte,  itWord,   itInt16,  itWord32, itInt32, itInt64,
                             itFloat32, itFloat64, itRGB24, itRGB48, itRGBF32};
    std::vector<double> Reference;
    for (int32_t Type : Types) {
        SCOPED_TRACE(testing::Message() << "item type " << Type);
        const bool Colour = Type == itRGB24 || Type == itRGB48 || Type == itRGBF32;
        std::unique_ptr<TSrc> S;
        if (Colour)
            S = std::make_unique<TSrc>(7, 5, Type, [](int32_t X, int32_t Y) {
                const float V = float(Code(X, Y));
                return TRGBF32{0, 0, V}; // red carries the code
            });
        else
            S = std::make_unique<TSrc>(7, 5, Type, Code);
        const int32_t Channel = Colour ? 1 : 0;
        TDst D(4);
        int32_t Index = 0;
        ProfileLinePixels(S->Handle, D.Handle, Channel, false, 6, 0, 0, 4, Index, true);
        int32_t Next = 3;
        ProfileArcMean(S->Handle, D.Handle, Channel, 3, 2, 2, 0, 2 * ProfilePi, Next, true);
        std::vector<double> Got = D.Items(4);
        if (Reference.empty())
            Reference = Got;
        EXPECT_EQ(Got, Reference);
    }
    EXPECT_EQ(Reference[0], 6);
}

TEST(ProfileArcMean, SamplesAndWeight)
{
    TSrc S(7, 5, itWord, Code);
    struct Case {
        int32_t CX, CY, R;
        double A0, A1;
        bool UnitWeight;
        double Item;
        int32_t Count;
    };
    const double Quarter = (4.0 + 22.0 + 40.0) / 3; // (4, 0), (2, 2), (0, 4)
    const Case Cases[] = {
        {0, 0, 4, 0, ProfilePi / 2, true, Quarter, 3},
        {0, 0, 4, 0, ProfilePi / 2, false, Quarter * 2 * ProfilePi, 3},  // arc length 4 pi / 2
        {0, 0, 4, ProfilePi / 2, 0, false, Quarter * 2 * ProfilePi, 3}, // backwards: the same length
        {2, 2, 1, 0, 2 * ProfilePi, true, (23.0 + 21.0 + 23.0) / 3, 3},
        {2, 2, 0, 0, 2 * ProfilePi, false, 22, 1},               // the centre alone, weight 1
        {2, 2, 3, 1, 1, false, 0, 1},                     // no span: one sample, arc length 0
        {2, 2, 1000000, 0, 2 * ProfilePi, false, 0, 0},          // far beyond the image
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << "R " << C.R << " from " << C.A0 << " to " << C.A1);
        TDst D(2, 9);
        ProfileStatCount[0] = 0;
        int32_t Index = 1;
        ProfileArcMean(S.Handle, D.Handle, 0, C.CX, C.CY, C.R, C.A0, C.A1, Index, C.UnitWeight);
        EXPECT_EQ(Index, 2);
        EXPECT_NEAR(D[1], C.Item, 1e-9);
        EXPECT_EQ(ProfileStatCount[0], C.Count);
    }
    // The one-sample arc at A0 = 1 radian of radius 3: (2 + 1, 2 + 2).
    TDst D(1);
    int32_t Index = 0;
    ProfileArcMean(S.Handle, D.Handle, 0, 2, 2, 3, 1, 1, Index, true);
    EXPECT_EQ(D[0], 43);
}

// Every sample of an arc is the pixel (CX + Trunc(R cos a), CY + Trunc(R sin
// a)) at a = A0 + k (A1 - A0) / (n - 1), over many radii and spans, with
// either vector width: on an image of distinct codes, the mean of the samples
// inside tells a moved one. Centres off the image and circles far larger than
// it take the skipping of stretches outside, which must drop no sample inside.
void ArcSamplesAtTheFormulaPositions()
{
    constexpr int32_t Side = 401;
    TSrc S(Side, Side, itInt32, [](int32_t X, int32_t Y) { return X + double(Side) * Y; });
    const double Spans[][2] = {{0, 2 * ProfilePi}, {0.3, 2.0}, {-ProfilePi, 0.5}, {2.5, -1.0}, {100, 103}};
    const struct {
        int32_t CX, CY, RMax, RStep;
    } Centres[] = {{200, 200, 200, 1}, {-60, 200, 700, 3}, {200, 30, 600, 3}, {450, 420, 900, 7}};
    TDst D(1);
    for (const auto &C : Centres)
        for (const auto &Sp : Spans)
            for (int32_t R = 1; R <= C.RMax; R += C.RStep) {
                const double A0 = Sp[0], A1 = Sp[1];
                const int64_t N = std::max<int64_t>(int64_t(std::nearbyint(R * std::fabs(A1 - A0) / 2)), 2);
                double Sum = 0;
                int32_t Inside = 0;
                for (int64_t K = 0; K < N; ++K) {
                    const double A = A0 + double(K) * ((A1 - A0) / double(N - 1));
                    const int64_t X = C.CX + int64_t(R * std::cos(A)), Y = C.CY + int64_t(R * std::sin(A));
                    if (X < 0 || Y < 0 || X >= Side || Y >= Side)
                        continue;
                    Sum += double(X) + double(Side) * double(Y);
                    ++Inside;
                }
                int32_t Index = 0;
                const int32_t Before = ProfileStatCount[0];
                ProfileArcMean(S.Handle, D.Handle, 0, C.CX, C.CY, R, A0, A1, Index, true);
                SCOPED_TRACE(testing::Message() << "centre " << C.CX << ", " << C.CY << " R " << R << " from "
                                                << A0 << " to " << A1);
                ASSERT_EQ(ProfileStatCount[0] - Before, Inside);
                if (Inside > 0) {
                    ASSERT_EQ(D[0], Sum / double(Inside));
                }
            }
}

TEST(ProfileArcMean, SamplePositionsOverManyRadii)
{
    testutil::ForBothVectorWidths(&ArcSamplesAtTheFormulaPositions);
}

TEST(ProfileRadial, FullCirclesFromTheCentre)
{
    TSrc S(5, 5, itWord, Code);
    TDst D(2, 5);
    int32_t Index = 0;
    // Both points in one direction: full circles. R0 = 0, R1 = 5: radii 0 .. 4.
    ProfileRadial(S.Handle, D.Handle, 0, 2, 2, 4, 2, 4, 2, 0, 5, Index, true);
    EXPECT_EQ(Index, 5);
    EXPECT_EQ(ArrGetWidth(D.Handle), 5);
    EXPECT_EQ(D[0], 22);                                     // the centre
    EXPECT_DOUBLE_EQ(D[1], (23.0 + 21 + 23) / 3);            // 0, pi, 2 pi
    EXPECT_DOUBLE_EQ(D[2], (24.0 + 32 + 31 + 11 + 12 + 24) / 6); // six samples, 72 degrees apart
    // Weighted by the circumference.
    ProfileRadial(S.Handle, D.Handle, 0, 2, 2, 4, 2, 4, 2, 1, 3, Index, false);
    EXPECT_EQ(Index, 2);
    EXPECT_DOUBLE_EQ(D[0], (23.0 + 21 + 23) / 3 * 2 * ProfilePi);
    EXPECT_DOUBLE_EQ(D[1], (24.0 + 32 + 31 + 11 + 12 + 24) / 6 * 4 * ProfilePi);
}

TEST(ProfileRadial, ArcBetweenTheDirections)
{
    TSrc S(5, 5, itWord, Code);
    TDst D(1);
    int32_t Index = 0;
    // From the direction of (0, 2) (pi, taken as -pi) to that of (4, 2) (0):
    // the upper half, samples (0, 2), (2, 0), (4, 2).
    ProfileRadial(S.Handle, D.Handle, 0, 2, 2, 4, 2, 0, 2, 2, 3, Index, false);
    EXPECT_EQ(Index, 1);
    EXPECT_DOUBLE_EQ(D[0], (20.0 + 2 + 24) / 3 * 2 * ProfilePi);
    ExpectStat(3, 46, 2, 24);
}

TEST(ProfileRadial, InwardsResizedAndExtremes)
{
    TSrc S(5, 5, itWord, Code);
    // R1 below R0: the radii step down, 2 then 1.
    {
        TDst D(1);
        int32_t Index = 0;
        ProfileRadial(S.Handle, D.Handle, 0, 2, 2, 4, 4, 4, 4, 2, 0, Index, true);
        EXPECT_EQ(Index, 2);
        EXPECT_DOUBLE_EQ(D[0], (24.0 + 32 + 31 + 11 + 12 + 24) / 6);
        EXPECT_DOUBLE_EQ(D[1], (23.0 + 21 + 23) / 3);
    }
    // A half-way R0 = 0.5 still takes every radius once: 0, 1, 2.
    {
        TDst D(1);
        int32_t Index = 0;
        ProfileRadial(S.Handle, D.Handle, 0, 2, 2, 4, 4, 4, 4, 0.5, 3.5, Index, true);
        EXPECT_EQ(Index, 3);
        EXPECT_EQ(D[0], 22);
        EXPECT_DOUBLE_EQ(D[1], (23.0 + 21 + 23) / 3);
        EXPECT_DOUBLE_EQ(D[2], (24.0 + 32 + 31 + 11 + 12 + 24) / 6);
    }
    // A grey source profiled for a colour channel gets the same, resized array.
    {
        TDst D(10, 7);
        int32_t Index = 0;
        ProfileRadial(S.Handle, D.Handle, 2, 2, 2, 4, 2, 4, 2, 0, 3, Index, true);
        EXPECT_EQ(Index, 3);
        EXPECT_EQ(ArrGetWidth(D.Handle), 3);
        EXPECT_EQ(D[0], 22);
    }
    // The extremes are those of the samples: (4, 4) holds 44 but is not on
    // the circle of radius 1.
    {
        TDst D(1);
        int32_t Index = 0;
        ProfileRadial(S.Handle, D.Handle, 0, 2, 2, 4, 4, 4, 4, 1, 2, Index, true);
        ExpectStat(3, 67, 21, 23);
    }
    // R0 = R1: no item.
    {
        TDst D(4, 7);
        int32_t Index = 3;
        ProfileRadial(S.Handle, D.Handle, 0, 2, 2, 4, 4, 4, 4, 2, 2, Index, true);
        EXPECT_EQ(Index, 0);
    }
}

TEST(ProfileAlongLine, MeanAcrossTheWidth)
{
    TSrc S(7, 5, itWord, Code);
    ArrSetRangeChecking(S.Handle, false);
    TDst D(6, -1);
    int32_t Index = 2; // continues after the items already there
    // At each point (x, 1) the segment to (x, 3): mean x + 20, weight 3.
    ProfileAlongLine(S.Handle, D.Handle, 0, 1, 1, 3, 1, 0, 2, Index, false, true);
    EXPECT_EQ(Index, 5);
    EXPECT_EQ(D.Items(6), (std::vector<double>{-1, -1, 63, 66, 69, -1}));
    ExpectStat(9, 3 * (21 + 22 + 23), 11, 33);
    EXPECT_TRUE(ArrGetRangeChecking(S.Handle));

    // No offset: the pixels themselves; the end point left out.
    Index = 0;
    ProfileAlongLine(S.Handle, D.Handle, 0, 1, 1, 3, 1, 0, 0, Index, false, false);
    EXPECT_EQ(Index, 2);
    EXPECT_EQ(D.Items(2), (std::vector<double>{11, 12}));

    // The walk ends where Dst does.
    Index = 4;
    ProfileAlongLine(S.Handle, D.Handle, 0, 0, 0, 6, 0, 0, 0, Index, true, true);
    EXPECT_EQ(Index, 6);
    EXPECT_EQ(D.Items(6), (std::vector<double>{11, 12, 63, 66, 0, 1}));
}

TEST(ProfileSamplePixel, StepAndMeanModes)
{
    TSrc S(3, 1, itByte, [](int32_t X, int32_t) { return X + 1.0; });
    TDst D(3, 5, 2);
    THeaderRW Rd, Rw;
    ASSERT_TRUE(ArrHdrOpenRead(S.Handle, itFloat64, Rd, 0, 0));
    ASSERT_TRUE(ArrHdrOpenRead(D.Handle, itFloat64, Rw, 0, 0));
    ASSERT_TRUE(ArrHdrOpenWrite(D.Handle, itFloat64, Rw, 0, 0));
    ProfileStatCount[0] = 0;

    // Step mode: item Counter, from 0 (A = 0) or its content (A != 0).
    int32_t Counter = 0;
    EXPECT_TRUE(ProfileSamplePixel(Rd, Rw, 0, 0, 1, 0, Counter, false));
    EXPECT_FALSE(ProfileSamplePixel(Rd, Rw, 0, 1, 9, 0, Counter, false)); // outside: adds 0
    EXPECT_EQ(Counter, 2);
    EXPECT_EQ(D.Items(3), (std::vector<double>{2, 5, 5}));

    // Mean mode: item A, restarted by the first sample inside.
    Counter = 0;
    EXPECT_FALSE(ProfileSamplePixel(Rd, Rw, 0, 2, -1, 0, Counter, true));
    EXPECT_EQ(D[2], 0);
    EXPECT_TRUE(ProfileSamplePixel(Rd, Rw, 0, 2, 2, 0, Counter, true));
    EXPECT_TRUE(ProfileSamplePixel(Rd, Rw, 0, 2, 0, 0, Counter, true));
    EXPECT_EQ(Counter, 2);
    EXPECT_EQ(D[2], 4);
    EXPECT_EQ(ProfileStatCount[0], 3);

    // An item past the end of Dst is not written.
    Counter = 3;
    ProfileSamplePixel(Rd, Rw, 0, 0, 0, 0, Counter, false);
    EXPECT_EQ(Counter, 4);
    EXPECT_EQ(D.At(0, 1), 5);
}

TEST(ArrFillLinear, EvenSteps)
{
    {
        TDst D(11);
        ArrFillLinear(10, D.Handle, 0);
        for (int32_t I = 0; I < 11; ++I)
            EXPECT_DOUBLE_EQ(D[I], I);
    }
    {
        TDst D(1);
        ArrFillLinear(10, D.Handle, 3);
        EXPECT_EQ(D[0], 3);
    }
    {
        TDst D(6, -1, 2);
        ArrFillLinearRange(1, 2, D.Handle, 2, 4);
        EXPECT_EQ(D.Items(6), (std::vector<double>{-1, -1, 1, 2, 3, -1}));
        // A range reaching past Dst is cut at its end.
        ArrFillLinearRange(0, 8, D.Handle, 4, 12);
        EXPECT_EQ(D.Items(6), (std::vector<double>{-1, -1, 1, 2, 0, 1}));
        EXPECT_EQ(D.At(0, 1), -1);
    }
}

namespace {

// What one radial profile gives: its items and the statistics, bit for bit.
struct TRadialResult {
    int32_t Index = 0;
    std::vector<double> Items;
    std::array<int32_t, 4> Count{};
    std::array<double, 4> Sum{};
    double Min = 0, Max = 0;
    bool operator==(const TRadialResult &) const = default;
};

TRadialResult Radial(const TSrc &S, int32_t CX, int32_t CY, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                     double R0, double R1, bool UnitWeight)
{
    TDst D(1);
    TRadialResult R;
    ProfileRadial(S.Handle, D.Handle, 0, CX, CY, X1, Y1, X2, Y2, R0, R1, R.Index, UnitWeight);
    R.Items = D.Items(R.Index);
    R.Count = ProfileStatCount;
    R.Sum = ProfileStatSum;
    R.Min = ProfileStatMin;
    R.Max = ProfileStatMax;
    return R;
}

} // namespace

// Radial profiles of 8- and 16-bit sources take integer sums over groups of
// radii in bands on the workers. Whatever the number of workers and the
// vector width, the items and the statistics are bit for bit those of the
// plain pass over the same values held as 32-bit integers: for full circles,
// arcs, inward radii, centres off the image, odd widths and tall images whose
// circles leave through the sides.
TEST(ProfileRadial, FastPathGivesThePlainResult)
{
    struct Geometry {
        int32_t W, H, CX, CY, X1, Y1, X2, Y2;
        double R0, R1;
        bool UnitWeight;
    } Cases[] = {
        {701, 503, 350, 250, 360, 250, 360, 250, 0, 430, false},    // full circles
        {701, 503, 350, 250, 360, 240, 340, 262, 2.5, 611.5, true}, // an arc, half-way start
        {701, 503, 350, 250, 300, 250, 300, 250, 610, 5, true},     // inwards
        {701, 503, -40, 600, 0, 600, 0, 600, 30, 900, false},       // centre off the image
        {255, 257, 127, 128, 140, 128, 140, 128, 0, 185, false},    // every pixel its own code
        {37, 1537, 18, 768, 30, 768, 30, 768, 0, 800, true},        // circles cut by the sides
        {5, 3073, 2, 1536, 2, 0, 2, 0, 1535, 1540, false},          // near the ends of a tall image
    };
    auto Noise = [](int32_t X, int32_t Y) {
        uint32_t H = uint32_t(X) * 2654435761u ^ uint32_t(Y) * 40503u;
        H ^= H >> 15;
        H *= 2246822519u;
        return double((H >> 8) % 60000);
    };
    testutil::ForBothVectorWidths([&] {
        for (const Geometry &G : Cases) {
            const bool Codes = G.W * G.H <= 65536;
            for (const int32_t Type : {itWord, itInt16, itByte}) {
                auto Value = [&](int32_t X, int32_t Y) {
                    const double V = Codes && Type == itWord ? X + double(G.W) * Y : Noise(X, Y);
                    return Type == itByte ? std::fmod(V, 256) : Type == itInt16 ? std::fmod(V, 60000) - 30000 : V;
                };
                const TSrc S(G.W, G.H, Type, Value);
                const TSrc Plain(G.W, G.H, itInt32, Value);
                const TRadialResult Want =
                    Radial(Plain, G.CX, G.CY, G.X1, G.Y1, G.X2, G.Y2, G.R0, G.R1, G.UnitWeight);
                ASSERT_GT(Want.Count[0], 0);
                testutil::TProcessors Cpu(1);
                for (const uint32_t N : {1u, 2u, 3u, 8u}) {
                    Cpu.Set(N);
                    const TRadialResult Got = Radial(S, G.CX, G.CY, G.X1, G.Y1, G.X2, G.Y2, G.R0, G.R1, G.UnitWeight);
                    EXPECT_TRUE(Got == Want) << "type " << Type << " workers " << N << " size " << G.W << "x" << G.H
                                             << " centre " << G.CX << "," << G.CY << " radii " << G.R0 << ".."
                                             << G.R1;
                }
            }
        }
    });
}

// A profile far longer than any circle that meets the image runs in one plain
// pass: its first items and its statistics are those of the short profile,
// every further item 0.
TEST(ProfileRadial, RadiiFarBeyondTheImage)
{
    const TSrc S(61, 47, itWord, [](int32_t X, int32_t Y) { return double((X * 7 + Y * 13) % 1000); });
    const TRadialResult Short = Radial(S, 30, 20, 40, 20, 40, 20, 0, 60, false);
    const TRadialResult Long = Radial(S, 30, 20, 40, 20, 40, 20, 0, (1 << 24) + 5, false);
    ASSERT_EQ(Long.Index, (1 << 24) + 5);
    EXPECT_EQ(std::vector<double>(Long.Items.begin(), Long.Items.begin() + 60), Short.Items);
    EXPECT_TRUE(std::all_of(Long.Items.begin() + 60, Long.Items.end(), [](double V) { return V == 0; }));
    EXPECT_EQ(Long.Count, Short.Count);
    EXPECT_EQ(Long.Sum, Short.Sum);
    EXPECT_EQ(Long.Min, Short.Min);
    EXPECT_EQ(Long.Max, Short.Max);
}
