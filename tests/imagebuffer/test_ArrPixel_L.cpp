#include "imagebuffer/ArrPixel_L.h"
#include "imagebuffer/RegionStat_L.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/Errors_L.h"
#include "TestArray.h"
#include "TestProcessors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

using TArr = testutil::TTestArray;

bool IsColour(int32_t Type) { return Type == itRGB24 || Type == itRGB48 || Type == itRGBF32; }

double Add(double A, double B) { return A + B; }
double Sub(double A, double B) { return A - B; }

struct TTypeCase {
    int32_t Type;
    double Stored;  // 300.7 as the item type holds it
    double StoredN; // -2.5 as the item type holds it
};

const TTypeCase TypeCases[] = {
    {itByte, 255, 0},
    {itWord, 300, 0},
    {itInt32, 300, -2},
    {itFloat32, double(300.7f), -2.5},
    {itFloat64, 300.7, -2.5},
    {itRGB24, 255, 0},
    {itRGB48, 300, 0},
    {itRGBF32, double(300.7f), -2.5},
};

class ArrPixelTypes : public ::testing::TestWithParam<TTypeCase> {};

// A rectangle reaching past the array is cut; the value goes through the
// writer's rules (clamp, truncate, all channels for colour).
TEST_P(ArrPixelTypes, FillRectClipsAndConverts)
{
    const TTypeCase C = GetParam();
    TArr A(4, 3, C.Type);
    EXPECT_TRUE(ArrFillRect(A.Handle, 300.7, 1, 1, 9, 9));
    EXPECT_TRUE(ArrFillRect(A.Handle, -2.5, 0, 2, 1, 1));
    const double F = C.Stored, N = C.StoredN;
    const std::vector<double> Want = {0, 0, 0, 0, //
                                      0, F, F, F, //
                                      N, F, F, F};
    if (IsColour(C.Type)) {
        std::vector<double> WantC;
        for (double V : Want)
            WantC.insert(WantC.end(), {V, V, V});
        EXPECT_EQ(A.Channels(), WantC);
    } else {
        EXPECT_EQ(A.Grey(), Want);
    }
    EXPECT_FALSE(ArrFillRect(A.Handle, 1, 4, 0, 2, 2));
    EXPECT_FALSE(ArrFillRect(A.Handle, 1, 0, -3, 2, 2));
}

// Reflection within the range, combination with a second array and with a
// constant, shift with fill: the same small fixture for every pixel type.
TEST_P(ArrPixelTypes, ReflectCombineShift)
{
    const int32_t T = GetParam().Type;
    TArr A(5, 1, T), B(5, 1, T), D(5, 1, T);
    A.Set({10, 20, 30, 40, 50});
    B.Set({1, 2, 3, 4, 5});

    ASSERT_TRUE(ArrInvertRange(D.Handle, A.Handle));
    EXPECT_EQ(D.Values(), (std::vector<double>{50, 40, 30, 20, 10}));

    ASSERT_TRUE(ArrCombine(D.Handle, A.Handle, B.Handle, &Add));
    EXPECT_EQ(D.Values(), (std::vector<double>{11, 22, 33, 44, 55}));

    ASSERT_TRUE(ArrCombineScalar(D.Handle, A.Handle, 7, &Sub));
    EXPECT_EQ(D.Values(), (std::vector<double>{3, 13, 23, 33, 43}));

    ASSERT_TRUE(ArrShift(D.Handle, A.Handle, 2, 0, 9));
    EXPECT_EQ(D.Values(), (std::vector<double>{9, 9, 10, 20, 30}));
    ASSERT_TRUE(ArrShift(A.Handle, A.Handle, -2, 0, 9));
    EXPECT_EQ(A.Values(), (std::vector<double>{30, 40, 50, 9, 9}));
}

INSTANTIATE_TEST_SUITE_P(All, ArrPixelTypes, ::testing::ValuesIn(TypeCases),
                         [](const auto &I) { return "Type" + std::to_string(I.param.Type); });

TEST(ArrPixel, ReflectOfConstantSourceWritesTheConstant)
{
    TArr Src(3, 2, itWord), Dst(3, 2, itWord);
    Src.Set({7, 7, 7, 7, 7, 7});
    Dst.Set({99, 1, 99, 1, 99, 1});
    ASSERT_TRUE(ArrInvertRange(Dst.Handle, Src.Handle));
    EXPECT_EQ(Dst.Grey(), std::vector<double>(6, 7));

    // A destination of another size and type takes the source's size.
    TArr Small(1, 1, itFloat64);
    ASSERT_TRUE(ArrInvertRange(Small.Handle, Src.Handle));
    EXPECT_EQ(ArrGetWidth(Small.Handle), 3);
    EXPECT_EQ(ArrGetHeight(Small.Handle), 2);
    EXPECT_EQ(ArrGetItemType(Small.Handle), itFloat64);
    EXPECT_EQ(Small.Grey(), std::vector<double>(6, 7));
}

TEST(ArrPixel, ReflectOfColourUsesTheExtremesOverAllChannels)
{
    TArr A(2, 1, itRGB24);
    A.SetRGB({{10, 20, 30}, {40, 50, 60}});
    ASSERT_TRUE(ArrInvertRange(A.Handle, A.Handle)); // in place
    EXPECT_EQ(A.Channels(), (std::vector<double>{60, 50, 40, 30, 20, 10}));
}

TEST(ArrPixel, CombineRules)
{
    TArr A(2, 1, itByte), B(2, 1, itByte), Short(1, 1, itByte), D(2, 1, itByte);
    A.Set({200, 3});
    B.Set({100, 10});
    D.Set({5, 6});
    // Different dimensions: refused, Dst untouched.
    EXPECT_FALSE(ArrCombine(D.Handle, A.Handle, Short.Handle, &Add));
    EXPECT_EQ(D.Grey(), (std::vector<double>{5, 6}));
    // The result saturates in Dst's type; Dst may be a source.
    EXPECT_TRUE(ArrCombine(B.Handle, A.Handle, B.Handle, &Sub));
    EXPECT_EQ(B.Grey(), (std::vector<double>{100, 0}));
    // A colour B is read through its grey value when A is grey.
    TArr G(2, 1, itFloat64), C(2, 1, itRGB24), R(1, 1, itFloat64);
    G.Set({1, 2});
    C.SetRGB({{100, 100, 100}, {0, 0, 200}}); // b, g, r: grey 100 and 60
    EXPECT_TRUE(ArrCombine(R.Handle, G.Handle, C.Handle, &Add));
    const std::vector<double> Got = R.Grey();
    ASSERT_EQ(Got.size(), 2u);
    EXPECT_NEAR(Got[0], 101, 1e-9);
    EXPECT_NEAR(Got[1], 62, 1e-9);
}

TEST(ArrPixel, CombineScalarRoundsTheConstantToSingleForColour)
{
    // 1 + 2^-30 is 1 as a single: the colour result sees 1, the grey one not.
    const double S = 1 + std::ldexp(1.0, -30);
    const auto Excess = [](double, double B) { return std::ldexp(B - 1, 30); };
    TArr Grey(1, 1, itFloat64), Colour(1, 1, itRGBF32);
    EXPECT_TRUE(ArrCombineScalar(Grey.Handle, Grey.Handle, S, Excess));
    EXPECT_EQ(Grey.Grey(), (std::vector<double>{1}));
    EXPECT_TRUE(ArrCombineScalar(Colour.Handle, Colour.Handle, S, Excess));
    EXPECT_EQ(Colour.Channels(), (std::vector<double>{0, 0, 0}));
}

TEST(ArrPixel, ShiftInTwoDirectionsAndReshape)
{
    // 4 x 3, values 10 * y + x.
    TArr A(4, 3, itWord);
    A.Set({0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23});
    TArr D(1, 1, itByte);
    ASSERT_TRUE(ArrShift(D.Handle, A.Handle, 1, -1, 99));
    EXPECT_EQ(ArrGetItemType(D.Handle), itWord);
    EXPECT_EQ(D.Grey(), (std::vector<double>{99, 10, 11, 12, //
                                             99, 20, 21, 22, //
                                             99, 99, 99, 99}));
    // In place, down and left.
    ASSERT_TRUE(ArrShift(A.Handle, A.Handle, -1, 2, 5));
    EXPECT_EQ(A.Grey(), (std::vector<double>{5, 5, 5, 5, //
                                             5, 5, 5, 5, //
                                             1, 2, 3, 5}));
    // A shift past the array fills it all.
    ASSERT_TRUE(ArrShift(A.Handle, A.Handle, 0, -7, 4));
    EXPECT_EQ(A.Grey(), std::vector<double>(12, 4));
}

// The drift undo of a (3, 0) shift on a 100 x 80 image: pixels move 3 to
// the left, columns 97..99 are left for the saved edges.
TEST(ArrPixel, DriftUndoShift)
{
    TArr A(100, 80, itWord);
    std::vector<double> V(100 * 80);
    for (size_t i = 0; i < V.size(); ++i)
        V[i] = double(i % 100 + 100 * (i / 100));
    A.Set(V);
    ASSERT_TRUE(ArrShift(A.Handle, A.Handle, -3, 0, 0));
    const std::vector<double> G = A.Grey();
    for (int32_t y = 0; y < 80; y += 79)
        for (int32_t x = 0; x < 100; ++x)
            EXPECT_EQ(G[size_t(y * 100 + x)], x < 97 ? V[size_t(y * 100 + x + 3)] : 0) << x << "," << y;
}

TEST(ArrPixel, SwapRBPerColourTypeAndTwiceRestores)
{
    for (int32_t T : {itRGB24, itRGB48, itRGBF32}) {
        TArr A(2, 1, T);
        A.SetRGB({{1, 2, 3}, {4, 5, 6}});
        ArrOpenSession(A.Handle, ArrSessionWrite);
        ArrSwapRB(A.Handle);
        ArrCloseSession(A.Handle, ArrSessionWrite);
        EXPECT_EQ(A.Channels(), (std::vector<double>{3, 2, 1, 6, 5, 4})) << T;
        ArrOpenSession(A.Handle, ArrSessionWrite);
        ArrSwapRB(A.Handle);
        ArrCloseSession(A.Handle, ArrSessionWrite);
        EXPECT_EQ(A.Channels(), (std::vector<double>{1, 2, 3, 4, 5, 6})) << T;
    }
    TArr W(3, 1, itWord);
    W.Set({1, 2, 3});
    ArrOpenSession(W.Handle, ArrSessionWrite);
    ArrSwapRB(W.Handle);
    ArrCloseSession(W.Handle, ArrSessionWrite);
    EXPECT_EQ(W.Grey(), (std::vector<double>{1, 2, 3}));
}

TEST(ArrPixel, SameDimsTypeAndCopySize)
{
    TArr A(3, 2, itByte), B(3, 2, itWord), C(2, 3, itByte);
    EXPECT_TRUE(ArrSameDimsType(A.Handle, B.Handle, false));
    EXPECT_FALSE(ArrSameDimsType(A.Handle, B.Handle, true));
    EXPECT_FALSE(ArrSameDimsType(A.Handle, C.Handle, false));
    int32_t W = 0, H = 0;
    EXPECT_TRUE(ArrCopySize(C.Handle, B.Handle, W, H));
    EXPECT_EQ(W, 3);
    EXPECT_EQ(H, 2);
    EXPECT_TRUE(ArrSameDimsType(A.Handle, C.Handle, true));
}


// A destination whose swap file cannot be written when its write session
// closes: the operation raises the close's failure (it used to end the
// program from a destructor), keeps what it wrote in memory and leaves no
// session open.
TEST(ArrPixel, FailedWriteCloseIsRaised)
{
    testutil::TBlockedSwap Swap;
    TArr Src(3, 2, itWord), Dst(3, 2, itWord);
    Src.Set({1, 2, 3, 4, 5, 6});
    Swap.Block(Dst.Handle);
    const TMathFunc2 Add = [](double A, double B) { return A + B; };
    const struct {
        const char *Name;
        std::function<void()> Op;
        std::vector<double> Written;
    } Cases[] = {
        {"fill", [&] { ArrFillRect(Dst.Handle, 7, 0, 0, 3, 2); }, {7, 7, 7, 7, 7, 7}},
        {"invert", [&] { ArrInvertRange(Dst.Handle, Src.Handle); }, {6, 5, 4, 3, 2, 1}},
        {"combine", [&] { ArrCombine(Dst.Handle, Src.Handle, Src.Handle, Add); }, {2, 4, 6, 8, 10, 12}},
        {"scalar", [&] { ArrCombineScalar(Dst.Handle, Src.Handle, 10, Add); }, {11, 12, 13, 14, 15, 16}},
        {"shift", [&] { ArrShift(Dst.Handle, Src.Handle, 0, 0, 0); }, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        try {
            C.Op();
            ADD_FAILURE() << "no failure raised";
        } catch (const EPictoraError &E) {
            EXPECT_STREQ(E.what(), "Can not get cache file!");
        }
        EXPECT_FALSE(ArrTable[Src.Handle].AnySessionOpened());
        EXPECT_FALSE(ArrTable[Dst.Handle].AnySessionOpened());
        EXPECT_EQ(Dst.Grey(), C.Written);
    }
}

// Random bytes into every item (floats thus include NaNs, infinities, huge and
// tiny values).
void ArrPixelRandomBytes(TArr &A, uint32_t Seed)
{
    const TArrSession S(A.Handle, ArrSessionWrite);
    auto *P = static_cast<uint8_t *>(ArrGetData(A.Handle));
    for (int64_t i = 0; i < ArrGetDataSize(A.Handle); ++i) {
        Seed = Seed * 1103515245u + 12345u;
        P[i] = uint8_t(Seed >> 23);
    }
}

double g_ArrPixelReflectSum = 0;
double ArrPixelReflect(double A, double) { return g_ArrPixelReflectSum - A; }

// The program's element functions and the reflection run typed loops; each
// must write exactly what the per-pixel path writes (a function at another
// address), byte for byte, for every pixel type and odd widths.
void ArrPixelTypedOperationsMatchThePerPixelPath()
{
    const TMathFunc2 Ops[][2] = {
        {&MathSafeAdd, [](double A, double B) { return MathSafeAdd(A, B); }},
        {&MathSafeSub, [](double A, double B) { return MathSafeSub(A, B); }},
        {&MathSafeMul, [](double A, double B) { return MathSafeMul(A, B); }},
        {&MathSafeDiv, [](double A, double B) { return MathSafeDiv(A, B); }},
    };
    const struct {
        int32_t W, H;
    } Sizes[] = {{1, 1}, {17, 3}, {3, 1537}};
    for (int32_t T : {itByte, itWord, itInt16, itWord32, itInt32, itFloat32, itFloat64, itFloat80, itRGB24,
                      itRGB48, itRGBF32})
        for (const auto &Z : Sizes) {
            SCOPED_TRACE(testing::Message() << "type " << T << ", " << Z.W << " x " << Z.H);
            TArr A(Z.W, Z.H, T), B(Z.W, Z.H, T), Fast(Z.W, Z.H, T), Plain(Z.W, Z.H, T);
            ArrPixelRandomBytes(A, uint32_t(T * 7 + Z.W));
            ArrPixelRandomBytes(B, uint32_t(T * 11 + Z.H));
            // Some zero divisors and equal operands.
            {
                const TArrSession S(B.Handle, ArrSessionWrite);
                std::memset(ArrGetData(B.Handle), 0, size_t(ArrGetItemSize(B.Handle)));
            }
            for (const auto &Op : Ops) {
                Fast.FillBytes(0x11);
                Plain.FillBytes(0x22);
                ASSERT_TRUE(ArrCombine(Fast.Handle, A.Handle, B.Handle, Op[0]));
                ASSERT_TRUE(ArrCombine(Plain.Handle, A.Handle, B.Handle, Op[1]));
                EXPECT_EQ(Fast.Bytes(), Plain.Bytes());
                ASSERT_TRUE(ArrCombine(Fast.Handle, A.Handle, A.Handle, Op[0]));
                ASSERT_TRUE(ArrCombine(Plain.Handle, A.Handle, A.Handle, Op[1]));
                EXPECT_EQ(Fast.Bytes(), Plain.Bytes());
            }
            double Min = 0, Max = 0;
            if (IsColour(T))
                ArrRGBMinMax(A.Handle, Min, Max, 0, 0, Z.W, Z.H);
            else
                ArrMinMaxRect(A.Handle, Min, Max, -1, -1, -1, -1);
            g_ArrPixelReflectSum = Min + Max;
            Fast.FillBytes(0x11);
            Plain.FillBytes(0x22);
            ASSERT_TRUE(ArrInvertRange(Fast.Handle, A.Handle));
            ASSERT_TRUE(ArrCombine(Plain.Handle, A.Handle, A.Handle, &ArrPixelReflect));
            EXPECT_EQ(Fast.Bytes(), Plain.Bytes());
        }
}

TEST(ArrPixel, TypedOperationsMatchThePerPixelPath)
{
    testutil::ForBothVectorWidths(&ArrPixelTypedOperationsMatchThePerPixelPath);
}



// Items of at most 16 bits divide in singles: every dividend against the
// largest and smallest divisors, zero, and divisors whose single reciprocal
// misses whole quotients (41, 3004, 63336, -32762), as the per-pixel path
// divides them.
TEST(ArrPixel, NarrowItemsDivideAsTheDoublesDo)
{
    const TMathFunc2 Div = [](double A, double B) { return MathSafeDiv(A, B); };
    const struct {
        int32_t Type;
        int32_t First, Count;
        std::vector<double> Divisors;
    } Cases[] = {
        {itByte, 0, 256, {0, 1, 2, 3, 41, 127, 128, 254, 255}},
        {itWord, 0, 65536, {0, 1, 2, 3, 41, 255, 256, 257, 3004, 32767, 32768, 63336, 65534, 65535}},
        {itInt16, -32768, 65536, {-32768, -32767, -32762, -41, -1, 0, 1, 2, 3, 41, 32766, 32767}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(testing::Message() << "type " << C.Type);
        const int32_t H = int32_t(C.Divisors.size());
        TArr A(C.Count, H, C.Type, [&](int32_t X, int32_t) { return double(C.First + X); });
        TArr B(C.Count, H, C.Type, [&](int32_t, int32_t Y) { return C.Divisors[size_t(Y)]; });
        TArr Fast(C.Count, H, C.Type), Plain(C.Count, H, C.Type);
        testutil::ForBothVectorWidths([&] {
            Fast.FillBytes(0x11);
            Plain.FillBytes(0x22);
            ASSERT_TRUE(ArrCombine(Fast.Handle, A.Handle, B.Handle, &MathSafeDiv));
            ASSERT_TRUE(ArrCombine(Plain.Handle, A.Handle, B.Handle, Div));
            EXPECT_EQ(Fast.Bytes(), Plain.Bytes());
        });
    }
}

// The typed loops split tall images into bands of rows on the workers: what
// they write must be the per-pixel path's for every worker count, with the
// heights around the band limits and extremes that lie in a later band.
TEST(ArrPixel, BandsMatchThePerPixelPathForEveryWorkerCount)
{
    const TMathFunc2 Ops[][2] = {
        {&MathSafeAdd, [](double A, double B) { return MathSafeAdd(A, B); }},
        {&MathSafeSub, [](double A, double B) { return MathSafeSub(A, B); }},
        {&MathSafeMul, [](double A, double B) { return MathSafeMul(A, B); }},
        {&MathSafeDiv, [](double A, double B) { return MathSafeDiv(A, B); }},
    };
    constexpr int32_t W = 3;
    for (int32_t T : {itByte, itWord, itInt16, itWord32, itInt32, itFloat32, itFloat64, itRGB24, itRGB48, itRGBF32})
        for (const int32_t H : {1536, 1537, 3072, 3073})
            for (const bool Narrow : {false, true}) {
                SCOPED_TRACE(testing::Message() << "type " << T << ", " << H << " rows" << (Narrow ? ", narrow" : ""));
                TArr A(W, H, T), B(W, H, T), Got(W, H, T), Want(W, H, T);
                if (Narrow) {
                    // The smallest value in the last row, the largest in the second band.
                    const auto F = [H](int32_t X, int32_t Y) {
                        if (X == W - 1 && Y == H - 1)
                            return 7.0;
                        if (X == 0 && Y == H / 2 + 1)
                            return 250.0;
                        return 200.0 + (X * 7 + Y * 13) % 50;
                    };
                    A.FillValues(F);
                    B.FillValues([&](int32_t X, int32_t Y) { return F(W - 1 - X, H - 1 - Y); });
                } else {
                    ArrPixelRandomBytes(A, uint32_t(T * 5 + H));
                    ArrPixelRandomBytes(B, uint32_t(T * 3 + H));
                }
                double Min = 0, Max = 0;
                if (IsColour(T))
                    ArrRGBMinMax(A.Handle, Min, Max, 0, 0, W, H);
                else
                    ArrMinMaxRect(A.Handle, Min, Max, -1, -1, -1, -1);
                g_ArrPixelReflectSum = Min + Max;
                // What the per-pixel path writes, once: it runs on the calling thread only.
                std::vector<std::function<void(TArr &, const TMathFunc2 *)>> Calls;
                for (const auto &Op : Ops) {
                    const size_t k = size_t(&Op - Ops);
                    Calls.push_back([&, k](TArr &D, const TMathFunc2 *Fn) { ArrCombine(D.Handle, A.Handle, B.Handle, Fn[k]); });
                    for (const double S : {100.0, 1.37})
                        Calls.push_back(
                            [&, k, S](TArr &D, const TMathFunc2 *Fn) { ArrCombineScalar(D.Handle, A.Handle, S, Fn[k]); });
                }
                std::vector<std::vector<uint8_t>> Plain;
                for (size_t c = 0; c < Calls.size(); ++c) {
                    const TMathFunc2 Fn[] = {Ops[0][1], Ops[1][1], Ops[2][1], Ops[3][1]};
                    Want.FillBytes(0x22);
                    Calls[c](Want, Fn);
                    Plain.push_back(Want.Bytes());
                }
                Want.FillBytes(0x22);
                ASSERT_TRUE(ArrCombine(Want.Handle, A.Handle, A.Handle, &ArrPixelReflect));
                Plain.push_back(Want.Bytes());
                for (const uint32_t Workers : {1u, 2u, 3u, 8u}) {
                    SCOPED_TRACE(testing::Message() << Workers << " workers");
                    const testutil::TProcessors P(Workers);
                    const TMathFunc2 Fn[] = {Ops[0][0], Ops[1][0], Ops[2][0], Ops[3][0]};
                    for (size_t c = 0; c < Calls.size(); ++c) {
                        Got.FillBytes(0x11);
                        Calls[c](Got, Fn);
                        ASSERT_EQ(Got.Bytes(), Plain[c]) << "call " << c;
                    }
                    Got.FillBytes(0x11);
                    ASSERT_TRUE(ArrInvertRange(Got.Handle, A.Handle));
                    ASSERT_EQ(Got.Bytes(), Plain.back()) << "invert";
                    // In place: the destination is one of the sources.
                    for (size_t k = 0; k < std::size(Ops); ++k) {
                        ASSERT_TRUE(ArrCopyData(Got.Handle, A.Handle));
                        ASSERT_TRUE(ArrCombine(Got.Handle, Got.Handle, B.Handle, Fn[k]));
                        ASSERT_EQ(Got.Bytes(), Plain[3 * k]) << "first source, op " << k;
                        ASSERT_TRUE(ArrCopyData(Got.Handle, B.Handle));
                        ASSERT_TRUE(ArrCombine(Got.Handle, A.Handle, Got.Handle, Fn[k]));
                        ASSERT_EQ(Got.Bytes(), Plain[3 * k]) << "second source, op " << k;
                    }
                    ASSERT_TRUE(ArrCopyData(Got.Handle, A.Handle));
                    ASSERT_TRUE(ArrInvertRange(Got.Handle, Got.Handle));
                    ASSERT_EQ(Got.Bytes(), Plain.back()) << "invert in place";
                }
            }
}


// What a call wrote, or that it raised.
std::vector<uint8_t> ArrPixelOutcome(TArr &Dst, const std::function<void()> &Op)
{
    try {
        Op();
    } catch (const EPictoraError &) {
        return {0xEE};
    }
    return Dst.Bytes();
}

// A constant operand: the program's operations take loops of their own
// (whole-number integer arithmetic, tables of 8- and 16-bit channel values,
// typed double loops) that must write what the per-pixel path writes, byte
// for byte, for every pixel type, odd widths, fractional, huge, infinite and
// NaN constants, in place too.
void ArrPixelTypedScalarOperationsMatchThePerPixelPath()
{
    const TMathFunc2 Ops[][2] = {
        {&MathSafeAdd, [](double A, double B) { return MathSafeAdd(A, B); }},
        {&MathSafeSub, [](double A, double B) { return MathSafeSub(A, B); }},
        {&MathSafeMul, [](double A, double B) { return MathSafeMul(A, B); }},
        {&MathSafeDiv, [](double A, double B) { return MathSafeDiv(A, B); }},
    };
    const double Inf = std::numeric_limits<double>::infinity();
    const double Scalars[] = {0,      1,      -1,     3,     2.5,   -0.7,          255,  32768,   -32769,
                              70000,  1e-13,  3e19,   1e40,  Inf,   -Inf,          1073741824.0, 4e9,
                              std::numeric_limits<double>::quiet_NaN()};
    const struct {
        int32_t W, H;
    } Sizes[] = {{1, 1}, {17, 3}, {3, 1537}, {257, 257}};
    for (int32_t T : {itByte, itWord, itInt16, itWord32, itInt32, itFloat32, itFloat64, itFloat80, itRGB24,
                      itRGB48, itRGBF32})
        for (const auto &Z : Sizes) {
            // The large image matters for the tables only.
            const bool Narrow = T == itByte || T == itWord || T == itInt16 || T == itRGB24 || T == itRGB48;
            if (Z.W == 257 && !Narrow)
                continue;
            SCOPED_TRACE(testing::Message() << "type " << T << ", " << Z.W << " x " << Z.H);
            TArr Src(Z.W, Z.H, T), Fast(Z.W, Z.H, T), Plain(Z.W, Z.H, T);
            ArrPixelRandomBytes(Src, uint32_t(T * 13 + Z.W));
            for (const auto &Op : Ops)
                for (const double S : Scalars) {
                    SCOPED_TRACE(testing::Message() << "scalar " << S);
                    Fast.FillBytes(0x11);
                    Plain.FillBytes(0x22);
                    const auto F = ArrPixelOutcome(Fast, [&] { ArrCombineScalar(Fast.Handle, Src.Handle, S, Op[0]); });
                    const auto P = ArrPixelOutcome(Plain, [&] { ArrCombineScalar(Plain.Handle, Src.Handle, S, Op[1]); });
                    ASSERT_EQ(F, P);
                }
            // In place.
            ArrPixelRandomBytes(Fast, uint32_t(T));
            ArrPixelRandomBytes(Plain, uint32_t(T));
            ASSERT_TRUE(ArrCombineScalar(Fast.Handle, Fast.Handle, 7, &MathSafeSub));
            ASSERT_TRUE(ArrCombineScalar(Plain.Handle, Plain.Handle, 7, Ops[1][1]));
            EXPECT_EQ(Fast.Bytes(), Plain.Bytes());
        }
}

TEST(ArrPixel, TypedScalarOperationsMatchThePerPixelPath)
{
    testutil::ForBothVectorWidths(&ArrPixelTypedScalarOperationsMatchThePerPixelPath);
}

} // namespace
