#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "core/Memory_L.h"
#include "core/Type_H.h"
#include "TestArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

using ArrayRunBytes = std::vector<uint8_t>;

template <class T>
ArrayRunBytes Items(std::initializer_list<T> Values)
{
    ArrayRunBytes B(Values.size() * sizeof(T));
    std::memcpy(B.data(), Values.begin(), B.size());
    return B;
}

constexpr uint8_t Fill = 0xCD;
// Runs sit at odd addresses and behind a few items so that indexes are scaled
// by the item size and no item is aligned.
constexpr uint32_t SrcAt = 2, DstAt = 3;

struct TRunCase {
    const char *Name;
    int32_t DstType;
    int32_t SrcType;
    ArrayRunBytes Src;
    ArrayRunBytes Expected;
};

class ArrConvertRunTable : public ::testing::TestWithParam<TRunCase> {};

TEST_P(ArrConvertRunTable, ConvertsEveryItemAndNothingElse)
{
    const TRunCase &C = GetParam();
    const size_t DstSize = size_t(TypeGetSize(C.DstType)), SrcSize = size_t(TypeGetSize(C.SrcType));
    const uint32_t Count = uint32_t(C.Src.size() / SrcSize);
    ASSERT_EQ(C.Expected.size(), Count * DstSize);

    ArrayRunBytes Src(1 + (SrcAt + Count + 1) * SrcSize, 0x5A);
    std::memcpy(Src.data() + 1 + SrcAt * SrcSize, C.Src.data(), C.Src.size());
    ArrayRunBytes Dst(1 + (DstAt + Count + 2) * DstSize, Fill);

    ASSERT_TRUE(ArrConvertRun(Dst.data() + 1, DstAt, C.DstType, Src.data() + 1, SrcAt, C.SrcType, Count));

    ArrayRunBytes Want(Dst.size(), Fill);
    std::memcpy(Want.data() + 1 + DstAt * DstSize, C.Expected.data(), C.Expected.size());
    EXPECT_EQ(Dst, Want);
}

const double Grey102030 = 0.3 * 10 + 0.59 * 20 + 0.11 * 30; // 18.1

INSTANTIATE_TEST_SUITE_P(
    Pairs, ArrConvertRunTable,
    ::testing::Values(
        // saturating casts from floats
        TRunCase{"DoubleToWord", itWord, itFloat64, Items<double>({1.4, -3.0, 1e10, 2.5, 3.5}),
                 Items<uint16_t>({1, 0, 65535, 2, 4})},
        TRunCase{"DoubleToByte", itByte, itFloat64, Items<double>({1.4, -3.0, 1e10, 254.99}),
                 Items<uint8_t>({1, 0, 255, 254})},
        TRunCase{"DoubleToInt16", itInt16, itFloat64, Items<double>({1.4, -3.0, 1e10, -4e4}),
                 Items<int16_t>({1, -3, 32767, -32768})},
        TRunCase{"ExtendedToWord32", itWord32, itFloat80, Items<double>({-1.0, 5e9, 7.5}),
                 Items<uint32_t>({0, 4294967295u, 8})},
        TRunCase{"SingleToInt32", itInt32, itFloat32, Items<float>({-0.5f, 3e9f, -3e9f}),
                 Items<int32_t>({0, INT32_MAX, INT32_MIN})},
        // bit copies and extensions between integers
        TRunCase{"ByteToInt16", itInt16, itByte, Items<uint8_t>({200}), Items<int16_t>({200})},
        TRunCase{"Int16ToWord", itWord, itInt16, Items<int16_t>({-2, -1}), Items<uint16_t>({65534, 65535})},
        TRunCase{"WordToInt16", itInt16, itWord, Items<uint16_t>({40000}), Items<int16_t>({-25536})},
        TRunCase{"Int16ToInt32", itInt32, itInt16, Items<int16_t>({-2}), Items<int32_t>({-2})},
        TRunCase{"Int16ToWord32", itWord32, itInt16, Items<int16_t>({-2}), Items<uint32_t>({4294967294u})},
        TRunCase{"WordToInt32", itInt32, itWord, Items<uint16_t>({65535}), Items<int32_t>({65535})},
        TRunCase{"Word32ToInt32", itInt32, itWord32, Items<uint32_t>({4294967295u}), Items<int32_t>({-1})},
        TRunCase{"Int32ToWord", itWord, itInt32, Items<int32_t>({70000}), Items<uint16_t>({4464})},
        TRunCase{"Int32ToByte", itByte, itInt32, Items<int32_t>({300, -1}), Items<uint8_t>({44, 255})},
        TRunCase{"WordToByte", itByte, itWord, Items<uint16_t>({70, 300, 65535}), Items<uint8_t>({70, 255, 255})},
        // integers and floats into floats
        TRunCase{"Int32ToSingle", itFloat32, itInt32, Items<int32_t>({-7, 16777216}),
                 Items<float>({-7.0f, 16777216.0f})},
        TRunCase{"Word32ToDouble", itFloat64, itWord32, Items<uint32_t>({4294967295u}),
                 Items<double>({4294967295.0})},
        TRunCase{"SingleToExtended", itFloat80, itFloat32, Items<float>({0.1f}), Items<double>({double(0.1f)})},
        TRunCase{"DoubleToSingle", itFloat32, itFloat64, Items<double>({1e300, -1e300, 1e-50, 0.0}),
                 Items<float>({float(3.4e38), float(-3.4e38), std::numeric_limits<float>::denorm_min(), 0.0f})},
        TRunCase{"ExtendedToDouble", itFloat64, itFloat80, Items<double>({HUGE_VAL, 1.0}),
                 Items<double>({1.7e308, 1.0})},
        TRunCase{"DoubleToExtendedCopied", itFloat80, itFloat64, Items<double>({HUGE_VAL}), Items<double>({HUGE_VAL})},
        // grey of colours
        TRunCase{"RGB24ToDouble", itFloat64, itRGB24, Items<TRGB24>({CnvMakeRGB24(10, 20, 30)}),
                 Items<double>({Grey102030})},
        TRunCase{"RGB24ToByte", itByte, itRGB24, Items<TRGB24>({CnvMakeRGB24(10, 20, 30)}), Items<uint8_t>({18})},
        TRunCase{"RGB24ToSingle", itFloat32, itRGB24, Items<TRGB24>({CnvMakeRGB24(10, 20, 30)}),
                 Items<float>({float(Grey102030)})},
        TRunCase{"RGB48ToWord", itWord, itRGB48, Items<TRGB48>({CnvMakeRGB48(1000, 2000, 65535)}),
                 Items<uint16_t>({uint16_t(std::nearbyint(0.3 * 1000 + 0.59 * 2000 + 0.11 * 65535))})},
        TRunCase{"RGBF32ToInt16", itInt16, itRGBF32, Items<TRGBF32>({CnvMakeRGBF32(-1e6f, 0, 0)}),
                 Items<int16_t>({-32768})},
        // colour to colour, channel-wise and never rescaled
        TRunCase{"RGB48ToRGB24", itRGB24, itRGB48, Items<TRGB48>({CnvMakeRGB48(1000, 0, 7)}),
                 Items<TRGB24>({CnvMakeRGB24(255, 0, 7)})},
        TRunCase{"RGB24ToRGB48", itRGB48, itRGB24, Items<TRGB24>({CnvMakeRGB24(255, 1, 2)}),
                 Items<TRGB48>({CnvMakeRGB48(255, 1, 2)})},
        TRunCase{"RGBF32ToRGB48", itRGB48, itRGBF32, Items<TRGBF32>({CnvMakeRGBF32(-5.0f, 300.5f, 7e5f)}),
                 Items<TRGB48>({CnvMakeRGB48(0, 300, 65535)})},
        TRunCase{"RGBF32ToRGB24", itRGB24, itRGBF32, Items<TRGBF32>({CnvMakeRGBF32(254.9f, -1.0f, 300.0f)}),
                 Items<TRGB24>({CnvMakeRGB24(254, 0, 255)})},
        TRunCase{"RGB48ToRGBF32", itRGBF32, itRGB48, Items<TRGB48>({CnvMakeRGB48(65535, 0, 3)}),
                 Items<TRGBF32>({CnvMakeRGBF32(65535.0f, 0.0f, 3.0f)})},
        // same type: a raw copy of whole items, any code
        TRunCase{"Int64Raw", itInt64, itInt64, Items<int64_t>({-1, 0x0102030405060708}),
                 Items<int64_t>({-1, 0x0102030405060708})},
        TRunCase{"Raw3Bytes", -3, -3, ArrayRunBytes{1, 2, 3, 4, 5, 6}, ArrayRunBytes{1, 2, 3, 4, 5, 6}}),
    [](const ::testing::TestParamInfo<TRunCase> &I) { return std::string(I.param.Name); });

// Pairs outside the tables, and same-type runs with no item size, write nothing.
TEST(ArrConvertRun, RefusedRunsLeaveTheDestinationUntouched)
{
    struct TPair {
        int32_t DstType, SrcType;
    };
    const TPair Pairs[] = {
        {itRGB24, itFloat32}, {itFloat64, itInt64}, {itRGB48, itByte},    {itByte, itRGB32},
        {itByte, itBool8},    {itRGB24, itBGR24},   {itBGR24, itRGB24},   {itInt64, itInt32},
        {itRGB32, itRGB24},   {itByte, itNone},     {itNone, itByte},     {itByte, itText8},
        {itByte, 99},         {itByte, -1},         {itRGBF64, itRGBF32},
        // same type without a size: nothing to copy, so no success either
        {itNone, itNone},     {itRaw, itRaw},       {99, 99},             {INT32_MIN, INT32_MIN},
    };
    ArrayRunBytes Src(64, 0x11);
    for (const TPair &P : Pairs) {
        ArrayRunBytes Dst(64, Fill);
        EXPECT_FALSE(ArrConvertRun(Dst.data(), 1, P.DstType, Src.data(), 1, P.SrcType, 3))
            << P.DstType << " <- " << P.SrcType;
        EXPECT_EQ(Dst, ArrayRunBytes(64, Fill)) << P.DstType << " <- " << P.SrcType;
    }
}

// With no item size the byte count is 0, which the block copy would read as
// "the whole tracked source block": from a tracked source that would overrun
// the destination at its offset.
TEST(ArrConvertRun, SizeZeroSameTypeRunFromATrackedBlockCopiesNothing)
{
    void *Src = nullptr;
    ASSERT_TRUE(MemNew(Src, 48));
    std::memset(Src, 0x11, 48);
    for (int32_t Type : {itNone, itRaw}) {
        ArrayRunBytes Dst(64, Fill);
        EXPECT_FALSE(ArrConvertRun(Dst.data(), 4, Type, Src, 0, Type, 3)) << Type;
        EXPECT_EQ(Dst, ArrayRunBytes(64, Fill)) << Type;
    }
    MemFree(Src);
}

TEST(ArrConvertRun, NilBuffersAndCountZeroAreRefused)
{
    ArrayRunBytes Src(16, 1), Dst(16, Fill);
    EXPECT_FALSE(ArrConvertRun(Dst.data(), 0, itByte, Src.data(), 0, itByte, 0));
    EXPECT_FALSE(ArrConvertRun(Dst.data(), 0, itWord, Src.data(), 0, itByte, 0));
    EXPECT_FALSE(ArrConvertRun(nullptr, 0, itWord, Src.data(), 0, itByte, 1));
    EXPECT_FALSE(ArrConvertRun(Dst.data(), 0, itWord, nullptr, 0, itByte, 1));
    EXPECT_EQ(Dst, ArrayRunBytes(16, Fill));
}

TEST(ArrConvertRun, CountOneTakesOnlyTheIndexedItem)
{
    const ArrayRunBytes Src = Items<int16_t>({0, 1, 2, 3, 4, -5, 6});
    std::vector<int32_t> Dst(3, 99);
    ASSERT_TRUE(ArrConvertRun(Dst.data(), 0, itInt32, Src.data(), 5, itInt16, 1));
    EXPECT_EQ(Dst, (std::vector<int32_t>{-5, 99, 99}));
}

// A NaN cannot become an integer: the run stops there, reports failure, and
// keeps what it already wrote.
TEST(ArrConvertRun, NaNIntoIntegersEndsTheRunWithEarlierItemsWritten)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const ArrayRunBytes Src = Items<double>({1.0, 2.0, NaN, 4.0});
    std::vector<uint16_t> Dst(4, 7);
    EXPECT_FALSE(ArrConvertRun(Dst.data(), 0, itWord, Src.data(), 0, itFloat64, 4));
    EXPECT_EQ(Dst, (std::vector<uint16_t>{1, 2, 7, 7}));

    const ArrayRunBytes Colours = Items<TRGBF32>({CnvMakeRGBF32(1, 2, 3), CnvMakeRGBF32(1, float(NaN), 3)});
    std::vector<uint8_t> Grey(2, 7);
    EXPECT_FALSE(ArrConvertRun(Grey.data(), 0, itByte, Colours.data(), 0, itRGBF32, 2));
    EXPECT_EQ(Grey[1], 7);

    // Into Byte, eight items a step: the step holding the NaN still writes
    // the items before it.
    std::vector<double> Long(20);
    for (size_t i = 0; i < Long.size(); ++i)
        Long[i] = double(i) * 20.7 - 30;
    Long[11] = NaN;
    std::vector<uint8_t> Bytes(20, 7);
    EXPECT_FALSE(ArrConvertRun(Bytes.data(), 0, itByte, Long.data(), 0, itFloat64, 20));
    EXPECT_EQ(Bytes, (std::vector<uint8_t>{0, 0, 11, 32, 52, 73, 94, 114, 135, 156, 177, 7, 7, 7, 7, 7, 7, 7, 7, 7}));

    // Between floats a NaN passes through.
    std::vector<float> Singles(4, 0.0f);
    EXPECT_TRUE(ArrConvertRun(Singles.data(), 0, itFloat32, Src.data(), 0, itFloat64, 4));
    EXPECT_TRUE(std::isnan(Singles[2]));
    EXPECT_EQ(Singles[3], 4.0f);
}

// Runs copied within one array may overlap, in either direction.
TEST(ArrConvertRun, OverlappingSameTypeRunsCopyLikeMemmove)
{
    std::vector<uint16_t> Up{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(ArrConvertRun(Up.data(), 2, itWord, Up.data(), 0, itWord, 6));
    EXPECT_EQ(Up, (std::vector<uint16_t>{0, 1, 0, 1, 2, 3, 4, 5, 8, 9}));

    std::vector<uint16_t> Down{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(ArrConvertRun(Down.data(), 1, itWord, Down.data(), 4, itWord, 6));
    EXPECT_EQ(Down, (std::vector<uint16_t>{0, 4, 5, 6, 7, 8, 9, 7, 8, 9}));
}

// Offsets are computed in 64 bits: a run that would pass the end of the
// address space is refused before anything is read or written.
TEST(ArrConvertRun, RunsBeyondTheAddressSpaceAreRefused)
{
    ArrayRunBytes Dst(16, Fill);
    const auto *NearTop = reinterpret_cast<const void *>(UINTPTR_MAX - 64);
    EXPECT_FALSE(ArrConvertRun(Dst.data(), 0, itWord, NearTop, 0xFFFFFFFFu, itByte, 1));
    EXPECT_FALSE(ArrConvertRun(Dst.data(), 0, itByte, NearTop, 0, itByte, 100));
    EXPECT_EQ(Dst, ArrayRunBytes(16, Fill));
}

// The whole-number grey of RGB24 must match the double formula for every
// colour, from odd addresses; runs of 17 to 33 items end inside and outside a
// vector step.
TEST(ArrConvertRun, RGB24ToByteGreyMatchesTheDoubleFormulaForEveryColour)
{
    constexpr uint32_t Colours = 1u << 24;
    ArrayRunBytes Src(1 + size_t(Colours) * 3);
    for (uint32_t C = 0; C < Colours; ++C) {
        Src[1 + 3 * size_t(C)] = uint8_t(C);
        Src[2 + 3 * size_t(C)] = uint8_t(C >> 8);
        Src[3 + 3 * size_t(C)] = uint8_t(C >> 16);
    }
    ArrayRunBytes Want(Colours);
    for (uint32_t C = 0; C < Colours; ++C)
        Want[C] = CnvDoubleToByte(CnvGrey(uint8_t(C >> 16), uint8_t(C >> 8), uint8_t(C)));

    ArrayRunBytes Whole(2 + Colours, Fill);
    ASSERT_TRUE(ArrConvertRun(Whole.data() + 1, 0, itByte, Src.data() + 1, 0, itRGB24, Colours));
    EXPECT_EQ(Whole[0], Fill);
    EXPECT_EQ(Whole.back(), Fill);
    EXPECT_TRUE(std::equal(Want.begin(), Want.end(), Whole.begin() + 1));

    ArrayRunBytes Pieces(2 + Colours, Fill);
    uint32_t Len = 17;
    for (uint32_t At = 0; At < Colours; At += Len, Len = Len == 33 ? 17 : Len + 1)
        ASSERT_TRUE(ArrConvertRun(Pieces.data() + 1, At, itByte, Src.data() + 1, At, itRGB24,
                                  std::min(Len, Colours - At)));
    EXPECT_TRUE(std::equal(Want.begin(), Want.end(), Pieces.begin() + 1));

    // The loop for processors without wider vectors.
    const bool Old = ArrAllowWideVectors(false);
    ArrayRunBytes Plain(Colours, Fill);
    ASSERT_TRUE(ArrConvertRun(Plain.data(), 0, itByte, Src.data() + 1, 0, itRGB24, Colours));
    ArrAllowWideVectors(Old);
    EXPECT_EQ(Plain, Want);
}

} // namespace

namespace {

// Word into Double and Double into Byte, Word and SmallInt, wide kernels
// against the item formula: random values, halves and the values at the
// clamps, NaN in every position of a vector step, from odd addresses and for
// lengths around the step.
void WideDoubleKernelsMatchTheItemFormula()
{
    std::mt19937_64 Rng(33);
    std::vector<uint16_t> Words(1037);
    for (uint16_t &W : Words)
        W = uint16_t(Rng());
    Words[0] = 0;
    Words[1] = 65535;
    for (const uint32_t N : {1u, 15u, 16u, 17u, 33u, 1037u}) {
        SCOPED_TRACE(N);
        ArrayRunBytes Src(1 + 2 * N), Got(2 + 8 * N, Fill);
        std::memcpy(Src.data() + 1, Words.data(), 2 * N);
        ASSERT_TRUE(ArrConvertRun(Got.data() + 1, 0, itFloat64, Src.data() + 1, 0, itWord, N));
        ArrayRunBytes Want(Got.size(), Fill);
        for (uint32_t i = 0; i < N; ++i) {
            const double V = Words[i];
            std::memcpy(Want.data() + 1 + 8 * i, &V, 8);
        }
        EXPECT_EQ(Got, Want);
    }

    const double Specials[] = {-0.0, -1e300, 255.0, 255.999, 256.0, 1e300, -0.5, 0.999, 127.5,
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               0.5, 1.5, 2.5, -1.5, -32768.0, -32768.5, -32769.0, 32767.0, 32767.5, 32768.0,
                               65534.5, 65535.0, 65535.4, 65536.0, -0.4};
    const auto Check = [&](const std::vector<double> &D, uint32_t N, bool Raises, int32_t Type, auto Cast) {
        using T = decltype(Cast(0.0));
        ArrayRunBytes Src(1 + 8 * N), Got(2 + sizeof(T) * N, Fill);
        std::memcpy(Src.data() + 1, D.data(), 8 * N);
        EXPECT_EQ(ArrConvertRun(Got.data() + 1, 0, Type, Src.data() + 1, 0, itFloat64, N), !Raises);
        // Items before a NaN are converted, the NaN and those after it are not.
        ArrayRunBytes Want(Got.size(), Fill);
        for (uint32_t i = 0; i < N && !std::isnan(D[i]); ++i) {
            const T V = Cast(D[i]);
            std::memcpy(Want.data() + 1 + sizeof(T) * i, &V, sizeof(T));
        }
        EXPECT_EQ(Got, Want);
    };
    const auto Kernel = [&](int32_t Type, double Low, double High, auto Cast) {
        SCOPED_TRACE(testing::Message() << "item type " << Type);
        std::vector<double> Doubles(1037);
        std::uniform_real_distribution<double> Spread(Low, High);
        for (size_t i = 0; i < Doubles.size(); ++i)
            Doubles[i] = i < std::size(Specials) ? Specials[i] : i % 3 ? Spread(Rng) : std::round(Spread(Rng)) + 0.5;
        for (const uint32_t N : {1u, 15u, 16u, 17u, 33u, 1037u}) {
            SCOPED_TRACE(N);
            Check(Doubles, N, false, Type, Cast);
        }
        for (const uint32_t At : {0u, 5u, 15u, 16u, 31u, 1030u}) {
            SCOPED_TRACE(testing::Message() << "NaN at " << At);
            std::vector<double> D = Doubles;
            D[At] = std::numeric_limits<double>::quiet_NaN();
            Check(D, 1037, true, Type, Cast);
        }
    };
    Kernel(itByte, -100.0, 400.0, [](double V) { return CnvDoubleToByte(V); });
    Kernel(itWord, -1000.0, 70000.0, [](double V) { return CnvDoubleToWord(V); });
    Kernel(itInt16, -40000.0, 40000.0, [](double V) { return CnvDoubleToSmallInt(V); });
}

} // namespace

TEST(ArrConvertRun, WideDoubleKernelsMatchTheItemFormula)
{
    testutil::ForBothVectorWidths(&WideDoubleKernelsMatchTheItemFormula);
}

// Runs whose destination is too large for the caches, in one run or in a
// sequence of runs that continue each other, are written past them: the bytes
// are those of the same items converted in small runs in backward order, for
// item sizes of 1, 2, 3, 4, 8 and 12, from destinations at several offsets in
// a 64-byte line (ones where no item starts on a boundary included).
TEST(ArrConvertRun, LargeRunsGiveTheBytesOfSmallOnes)
{
    const struct {
        int32_t Dst, Src;
    } Pairs[] = {{itFloat64, itWord},  {itFloat32, itWord}, {itRGB24, itWord},
                 {itByte, itRGB24},    {itWord, itByte},    {itRGBF32, itRGB48}};
    constexpr size_t kLarge = size_t(17) << 20; // destination bytes
    constexpr uint32_t kPiece = 4099;
    std::mt19937_64 Rng(7);
    for (const auto &P : Pairs) {
        const size_t DS = size_t(TypeGetSize(P.Dst)), SS = size_t(TypeGetSize(P.Src));
        const auto N = uint32_t(kLarge / DS + 13);
        ArrayRunBytes Src(SS * N + 8);
        for (size_t i = 0; i + 8 <= Src.size(); i += 8) {
            const uint64_t R = Rng();
            std::memcpy(&Src[i], &R, 8);
        }
        ArrayRunBytes Want(DS * N);
        for (uint32_t At = (N - 1) / kPiece * kPiece;; At -= kPiece) {
            ASSERT_TRUE(ArrConvertRun(Want.data(), At, P.Dst, Src.data() + 1, At, P.Src, std::min(kPiece, N - At)));
            if (At == 0)
                break;
        }
        ArrayRunBytes Got(DS * N + 128);
        auto *Base = reinterpret_cast<uint8_t *>((reinterpret_cast<uintptr_t>(Got.data()) + 63) & ~uintptr_t(63));
        for (const size_t Off : {0, 1, 3, 8, 16, 40}) {
            SCOPED_TRACE(testing::Message() << P.Dst << " from " << P.Src << " at +" << Off);
            std::fill(Got.begin(), Got.end(), Fill);
            ASSERT_TRUE(ArrConvertRun(Base + Off, 0, P.Dst, Src.data() + 1, 0, P.Src, N));
            EXPECT_EQ(std::memcmp(Base + Off, Want.data(), Want.size()), 0);
            EXPECT_EQ(Base[Off + DS * N], Fill);
        }
        for (const size_t Off : {3, 16}) {
            SCOPED_TRACE(testing::Message() << P.Dst << " from " << P.Src << " in a sequence of runs at +" << Off);
            std::fill(Got.begin(), Got.end(), Fill);
            for (uint32_t At = 0; At < N; At += kPiece)
                ASSERT_TRUE(
                    ArrConvertRun(Base + Off, At, P.Dst, Src.data() + 1, At, P.Src, std::min(kPiece, N - At)));
            EXPECT_EQ(std::memcmp(Base + Off, Want.data(), Want.size()), 0);
            EXPECT_EQ(Base[Off + DS * N], Fill);
        }
    }
}
