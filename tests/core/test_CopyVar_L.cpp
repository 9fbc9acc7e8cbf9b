/*
 * Checks CopyVarTable, a table of conversion procedures indexed by destination code and then
 * source code, and the procedures for double and 64-bit integer arithmetic. It packs values into
 * byte items, and Check hands them to RunCell, which calls one cell on odd addresses between guard
 * bytes and returns what was written for a bitwise comparison. The table is global state that one
 * test empties, so its fixture has to fill it again for the others. An empty cell is a null
 * pointer, NaN into an integer throws EInvalidOp, and integer overflow throws EIntOverflow.
 */
#include "core/CopyVar_L.h"
#include "core/Errors_L.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

namespace {

constexpr double kCopyVarInf = std::numeric_limits<double>::infinity();
constexpr double kCopyVarNaN = std::numeric_limits<double>::quiet_NaN();

// Colour constructors take the channels in the usual r, g, b order.
TRGB24 Rgb24(uint8_t r, uint8_t g, uint8_t b) { return TRGB24{b, g, r}; }
// The records store blue first, so the braces take b, g, r. A brace list written in r, g, b order
// would compile and silently swap red and blue.
TRGB48 Rgb48(uint16_t r, uint16_t g, uint16_t b) { return TRGB48{b, g, r}; }
TRGBF32 RgbF32(float r, float g, float b) { return TRGBF32{b, g, r}; }
// Also supplies the itRGBF80 items: Check compares their size with TypeGetSize, so that type has
// to be as large as three doubles.
TRGBF64 RgbF64(double r, double g, double b) { return TRGBF64{b, g, r}; }

// One item as bytes, with its type code.
struct Item {
    int32_t Code = 0;
    size_t Size = 0;
    // Room for the largest item used, three doubles. Only the first Size bytes count.
    std::array<uint8_t, 24> Bytes{};
};

// Nothing is converted here, so the type of V has to match Code: It(itWord, 5) would store the
// four bytes of an int. Check finds such a slip by comparing Size with TypeGetSize.
template <class T> Item It(int32_t Code, const T &V)
{
    static_assert(sizeof(T) <= 24);
    Item I;
    I.Code = Code;
    I.Size = sizeof(T);
    std::memcpy(I.Bytes.data(), &V, sizeof(T));
    return I;
}

struct Case {
    Item Want; // the destination item expected
    Item Src;
};

// Formats bytes for failure messages: 0A FF becomes "0a ff ". Two digits, a space and the
// terminating null fill the four bytes of B exactly.
std::string Hex(const uint8_t *P, size_t N)
{
    std::string S;
    char B[4];
    for (size_t i = 0; i < N; ++i) {
        std::snprintf(B, sizeof B, "%02x ", P[i]);
        S += B;
    }
    return S;
}

constexpr uint8_t kCopyVarGuard = 0xA5;

// Runs the cell on items at odd addresses and returns the destination bytes;
// every byte around the destination item must stay untouched.
std::array<uint8_t, 64> RunCell(int32_t D, int32_t S, const Item &Src, size_t DstSize)
{
    // An empty cell returns these zeros. The failure is recorded with EXPECT_NE because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    std::array<uint8_t, 64> Out{};
    const TCopyVarProc P = CopyVarTable[D][S];
    EXPECT_NE(P, nullptr) << "[" << D << "][" << S << "] is empty";
    if (!P)
        return Out;
    // The alignment makes the address at offset 1 certain to be odd; without it the array itself
    // might start at an odd address and the item would end up aligned.
    alignas(16) uint8_t SrcBuf[40] = {};
    alignas(16) uint8_t DstBuf[40];
    std::memset(DstBuf, kCopyVarGuard, sizeof DstBuf);
    std::memcpy(SrcBuf + 1, Src.Bytes.data(), Src.Size);
    P(DstBuf + 1, SrcBuf + 1);
    EXPECT_EQ(DstBuf[0], kCopyVarGuard) << "[" << D << "][" << S << "] wrote before the item";
    // Covers everything from the end of the item to the end of the buffer: for a four-byte item at
    // offset 1 that is index 5 to 39.
    for (size_t i = 1 + DstSize; i < sizeof DstBuf; ++i)
        EXPECT_EQ(DstBuf[i], kCopyVarGuard) << "[" << D << "][" << S << "] wrote past the item";
    std::memcpy(Out.data(), DstBuf + 1, DstSize);
    return Out;
}

// A failed ASSERT leaves only this function, so a wrongly sized case is skipped and the caller
// goes on with the next one.
void Check(const Case &C)
{
    // itRaw takes the layout of the other side, so its size comes from the value given to It and
    // is not checked against the code.
    if (C.Want.Code != itRaw) {
        ASSERT_EQ(int64_t(C.Want.Size), TypeGetSize(C.Want.Code)) << "bad case";
    }
    if (C.Src.Code != itRaw) {
        ASSERT_EQ(int64_t(C.Src.Size), TypeGetSize(C.Src.Code)) << "bad case";
    }
    const auto Out = RunCell(C.Want.Code, C.Src.Code, C.Src, C.Want.Size);
    EXPECT_EQ(std::memcmp(Out.data(), C.Want.Bytes.data(), C.Want.Size), 0)
        << "[" << C.Want.Code << "][" << C.Src.Code << "] got " << Hex(Out.data(), C.Want.Size)
        << "want " << Hex(C.Want.Bytes.data(), C.Want.Size);
}

const std::set<int32_t> kScalars{itByte,  itWord,    itInt16,   itWord32, itInt32,
                                 itInt64, itFloat32, itFloat64, itFloat80};
const std::set<int32_t> kColours{itRGB24, itRGB48, itRGBF32, itRGBF64, itRGBF80};

bool IsValueCode(int32_t C) { return kScalars.count(C) || kColours.count(C); }

} // namespace

TEST(CopyVarTable, FilledCellsFollowThePairRules)
{
    // Builds the expected set from rules and not from the table, so that each of the two can
    // expose a mistake in the other.
    std::set<std::pair<int32_t, int32_t>> Want;
    for (int32_t D = 0; D < TypeCodeCount; ++D)
        for (int32_t S = 0; S < TypeCodeCount; ++S)
            if (IsValueCode(D) && IsValueCode(S))
                Want.insert({D, S});
    // itRaw is not symmetric: all fourteen value types can be copied into it, but of the colours
    // only three can be copied out of it, itRGBF64 and itRGBF80 being left out.
    for (int32_t C = 0; C < TypeCodeCount; ++C) {
        if (IsValueCode(C))
            Want.insert({itRaw, C});
        if (kScalars.count(C) || C == itRGB24 || C == itRGB48 || C == itRGBF32)
            Want.insert({C, itRaw});
    }
    for (auto P : {std::pair{itBool8, itBool8}, {itPtr32, itPtr32}, {itBGR24, itRGB24},
                   {itBGR48, itRGB48}, {itBGRF32, itRGBF32}, {itHSVF32, itRGBF32},
                   {itRGBF32, itHSVF32}, {itText8, itText8}, {itText16, itText16},
                   {itText8, itText16}, {itText16, itText8}})
        Want.insert(P);
    // 9 scalars and 5 colours give 14 * 14 = 196 pairs. With 14 into itRaw, 12 out of it and the
    // 11 listed pairs that makes 233. A new pair has to change this number and the one checked for
    // the table.
    ASSERT_EQ(Want.size(), 233u);

    int Filled = 0;
    for (int32_t D = 0; D < TypeCodeCount; ++D)
        for (int32_t S = 0; S < TypeCodeCount; ++S) {
            const bool Has = CopyVarTable[D][S] != nullptr;
            Filled += Has;
            EXPECT_EQ(Has, Want.count({D, S}) == 1) << "[" << D << "][" << S << "]";
        }
    EXPECT_EQ(Filled, 233);
    // These cells are named by number and do not depend on the set built above, so an error in the
    // rules cannot hide a wrongly filled one. They have to be revised if the type codes are
    // renumbered.
    for (auto [D, S] : {std::pair{2, 14}, {6, 12}, {13, 14}, {25, 24}, {27, 1}, {28, 1}, {1, 1},
                        {20, 15}, {13, 20}})
        EXPECT_EQ(CopyVarTable[D][S], nullptr) << "[" << D << "][" << S << "]";
}

class CopyVarTableReset : public ::testing::Test {
protected:
    // gtest calls TearDown even after a failed assertion, so the table is filled again for later
    // tests whatever happened in this one.
    void TearDown() override { CopyVarInit(); }
};

TEST_F(CopyVarTableReset, SelectEntersOnlyItsOwnPair)
{
    // Clears the arithmetic procedure pointers along with the table, which the check on
    // CopyVarAddI64 shows.
    CopyVarDone();
    EXPECT_EQ(CopyVarAddI64, nullptr);
    // Only the first of these four calls may fill a cell. The others have to be ignored, without
    // touching memory outside the table for 31 and -1.
    CopyVarSelect(itFloat64, itWord);
    CopyVarSelect(itWord, itRGB32); // no procedure for this pair
    CopyVarSelect(31, itWord);      // not a code
    CopyVarSelect(itWord, -1);
    int Filled = 0;
    for (const auto &Row : CopyVarTable)
        for (TCopyVarProc P : Row)
            Filled += P != nullptr;
    EXPECT_EQ(Filled, 1);
    const uint16_t W = 1234;
    double V = 0;
    // The count does not say which cell was filled; calling this one and getting 1234 does.
    CopyVarTable[itFloat64][itWord](&V, &W);
    EXPECT_EQ(V, 1234.0);
}

// Integer destinations saturate and then drop the fraction: -7.9 becomes -7 and 254.9 becomes 254.
// This differs from CnvDoubleToInt and CnvDoubleToWord, which round halves to even.
TEST(CopyVarValues, IntegerDestinations)
{
    // INT64_MAX has no exact double: the neighbours are 9223372036854774784, which has to convert
    // exactly, and 2^63, which has to saturate. A range check must therefore treat 2^63 itself as
    // too large. For the colour 7, 105, 245 the grey is 2.1 + 61.95 + 26.95 = 91; truncation would
    // turn a sum slightly below that into 90, so the order of adding is part of the result.
    const Case Cases[] = {
        {It(itByte, uint8_t(255)), It(itFloat64, 255.9)},
        {It(itByte, uint8_t(254)), It(itFloat64, 254.9)},
        {It(itByte, uint8_t(0)), It(itFloat64, -0.5)},
        {It(itByte, uint8_t(255)), It(itWord, uint16_t(1000))},
        {It(itByte, uint8_t(0)), It(itInt64, int64_t(-1))},
        {It(itWord, uint16_t(65535)), It(itInt32, int32_t(70000))},
        {It(itWord, uint16_t(65535)), It(itFloat80, 1e300)},
        {It(itWord32, uint32_t(0)), It(itInt32, int32_t(-5))},
        {It(itWord32, uint32_t(4294967295u)), It(itInt64, int64_t(5000000000))},
        {It(itWord32, uint32_t(4294967295u)), It(itFloat32, 5e9f)},
        {It(itInt32, INT32_MAX), It(itWord32, uint32_t(3000000000u))},
        {It(itInt32, INT32_MIN), It(itInt64, int64_t(-3000000000))},
        {It(itInt32, int32_t(-7)), It(itFloat64, -7.9)},
        {It(itInt32, INT32_MAX), It(itFloat64, 2147483647.9)},
        {It(itInt32, INT32_MIN), It(itFloat64, -2147483648.9)},
        {It(itInt64, int64_t(-5)), It(itInt32, int32_t(-5))},
        // Int16 saturates and truncates like the other integers, both ways.
        {It(itInt16, int16_t(32767)), It(itWord, uint16_t(40000))},
        {It(itInt16, int16_t(-32768)), It(itInt32, int32_t(-70000))},
        {It(itInt16, int16_t(-7)), It(itFloat64, -7.9)},
        {It(itInt16, int16_t(-32768)), It(itFloat32, -32768.9f)},
        {It(itInt16, int16_t(32767)), It(itFloat80, 1e300)},
        {It(itInt16, int16_t(18)), It(itRGB24, Rgb24(10, 20, 30))},
        {It(itInt16, int16_t(-3)), It(itRGBF32, RgbF32(-10, 0, 0))},
        {It(itInt16, int16_t(-2)), It(itRaw, int16_t(-2))},
        {It(itWord, uint16_t(0)), It(itInt16, int16_t(-2))},
        {It(itByte, uint8_t(255)), It(itInt16, int16_t(300))},
        {It(itInt32, int32_t(-32768)), It(itInt16, int16_t(-32768))},
        {It(itFloat64, -5.0), It(itInt16, int16_t(-5))},
        {It(itRGB24, Rgb24(0, 0, 0)), It(itInt16, int16_t(-5))},
        {It(itRGBF32, RgbF32(-5, -5, -5)), It(itInt16, int16_t(-5))},
        // Floats into Int64 use the whole int64 range.
        {It(itInt64, int64_t(1000000000000)), It(itFloat64, 1e12)},
        {It(itInt64, int64_t(-3000000000)), It(itFloat64, -3e9)},
        {It(itInt64, int64_t(3000000000)), It(itFloat32, 3e9f)},
        {It(itInt64, int64_t(-1000000000000)), It(itFloat80, -1e12 - 0.99)},
        {It(itInt64, int64_t(9223372036854774784)), It(itFloat64, 9223372036854774784.0)},
        {It(itInt64, INT64_MAX), It(itFloat64, 0x1p63)},
        {It(itInt64, INT64_MAX), It(itFloat32, float(kCopyVarInf))},
        {It(itInt64, INT64_MIN), It(itFloat64, -0x1p63)},
        {It(itInt64, INT64_MIN), It(itFloat80, -1e30)},
        // Colours give their grey, truncated.
        {It(itByte, uint8_t(255)), It(itRGB24, Rgb24(255, 255, 255))},
        {It(itByte, uint8_t(18)), It(itRGB24, Rgb24(10, 20, 30))},
        {It(itByte, uint8_t(91)), It(itRGB24, Rgb24(7, 105, 245))}, // summed r, g, b
        {It(itByte, uint8_t(0)), It(itRGB24, Rgb24(1, 1, 1))},      // 0.99999999999999989
        {It(itByte, uint8_t(255)), It(itRGB48, Rgb48(1000, 1000, 1000))},
        {It(itWord, uint16_t(1000)), It(itRGB48, Rgb48(1000, 1000, 1000))},
        {It(itInt32, int32_t(-3)), It(itRGBF32, RgbF32(-10, 0, 0))},
        {It(itByte, uint8_t(0)), It(itRGBF32, RgbF32(-10, 0, 0))},
        {It(itInt64, int64_t(1000000000000)), It(itRGBF64, RgbF64(1e12, 1e12, 1e12))},
    };
    for (const Case &C : Cases)
        Check(C);
}

// Clamping depends on both codes. Infinity from itFloat32 or itRGBF64 passes into itFloat64, but
// from itFloat80 or itRGBF80 it becomes 1.7e308, and so does 1.75e308, although a double could
// hold it.
TEST(CopyVarValues, FloatDestinations)
{
    // 2^24 + 1 and 2^53 + 1 are the first whole numbers a single and a double cannot hold, and
    // both go to the even neighbour below. Results are compared as bytes, so the grey of 10, 20,
    // 30 has to be 18.099999999999998 to the last bit, not 18.1.
    const Case Cases[] = {
        {It(itFloat32, 3.4e38f), It(itFloat64, 1e39)},
        {It(itFloat32, -3.4e38f), It(itFloat64, -kCopyVarInf)},
        {It(itFloat32, 3.4e38f), It(itFloat80, kCopyVarInf)},
        {It(itFloat32, 16777216.0f), It(itInt32, int32_t(16777217))},
        {It(itFloat32, 4294967296.0f), It(itWord32, uint32_t(4294967295u))},
        {It(itFloat64, kCopyVarInf), It(itFloat32, float(kCopyVarInf))},
        {It(itFloat64, 1.7e308), It(itFloat80, kCopyVarInf)},
        {It(itFloat64, 1.7e308), It(itFloat80, 1.75e308)},
        {It(itFloat64, 9007199254740992.0), It(itInt64, int64_t(9007199254740993))},
        {It(itFloat80, kCopyVarInf), It(itFloat64, kCopyVarInf)},
        {It(itFloat80, 1.75e308), It(itFloat64, 1.75e308)},
        {It(itFloat64, 18.099999999999998), It(itRGB24, Rgb24(10, 20, 30))},
        {It(itFloat32, float(18.099999999999998)), It(itRGB24, Rgb24(10, 20, 30))},
        {It(itFloat64, 1000.0), It(itRGB48, Rgb48(1000, 1000, 1000))},
        {It(itFloat64, kCopyVarInf), It(itRGBF64, RgbF64(kCopyVarInf, 0, 0))},
        {It(itFloat64, 1.7e308), It(itRGBF80, RgbF64(kCopyVarInf, 0, 0))},
        {It(itFloat80, kCopyVarInf), It(itRGBF80, RgbF64(kCopyVarInf, 0, 0))},
        {It(itFloat32, 3.4e38f), It(itRGBF64, RgbF64(1e39, 1e39, 1e39))},
    };
    for (const Case &C : Cases)
        Check(C);
}

// A scalar is spread over the three channels, while a colour converts channel by channel: 300, 10,
// 10 becomes 255, 10, 10, with the channels in range left alone.
TEST(CopyVarValues, ColourDestinations)
{
    const float F3 = 3.4e38f;
    // Between itRGBF64 and itRGBF80 the channels pass unclamped in both directions, so infinity
    // stays infinite. The scalar itFloat80 is different: spread into itRGBF64 its infinity becomes
    // 1.7e308. Integer channels truncate, so 7.5 gives 7 and 65535.9 gives 65535.
    const Case Cases[] = {
        {It(itRGB48, Rgb48(7, 7, 7)), It(itFloat32, 7.5f)},
        {It(itRGB24, Rgb24(0, 0, 0)), It(itFloat64, -1.0)},
        {It(itRGB24, Rgb24(255, 255, 255)), It(itWord, uint16_t(300))},
        {It(itRGB48, Rgb48(0, 0, 0)), It(itInt64, int64_t(-5))},
        {It(itRGBF32, RgbF32(16777216, 16777216, 16777216)), It(itWord32, uint32_t(16777217))},
        {It(itRGBF32, RgbF32(F3, F3, F3)), It(itFloat64, 1e39)},
        {It(itRGBF64, RgbF64(1.7e308, 1.7e308, 1.7e308)), It(itFloat80, kCopyVarInf)},
        {It(itRGBF80, RgbF64(kCopyVarInf, kCopyVarInf, kCopyVarInf)), It(itFloat64, kCopyVarInf)},
        {It(itRGBF64, RgbF64(-2, -2, -2)), It(itInt32, int32_t(-2))},
        // Floating-point colours into integer colours: each channel on its own.
        {It(itRGB24, Rgb24(128, 0, 255)), It(itRGBF32, RgbF32(128.9f, 0, 255))},
        {It(itRGB24, Rgb24(128, 0, 255)), It(itRGBF32, RgbF32(128, 0, 255.5f))},
        {It(itRGB24, Rgb24(255, 10, 10)), It(itRGBF32, RgbF32(300, 10, 10))},
        {It(itRGB24, Rgb24(0, 100, 100)), It(itRGBF32, RgbF32(-1, 100, 100))},
        {It(itRGB48, Rgb48(65535, 0, 12)), It(itRGBF64, RgbF64(70000.5, -3, 12.7))},
        {It(itRGB48, Rgb48(65535, 65535, 0)), It(itRGBF80, RgbF64(kCopyVarInf, 65535.9, -kCopyVarInf))},
        {It(itRGB24, Rgb24(255, 200, 0)), It(itRGB48, Rgb48(1000, 200, 0))},
        {It(itRGB48, Rgb48(200, 0, 0)), It(itRGB24, Rgb24(200, 0, 0))},
        {It(itRGBF32, RgbF32(200, 0, 7)), It(itRGB24, Rgb24(200, 0, 7))},
        {It(itRGBF32, RgbF32(F3, -F3, 1.5f)), It(itRGBF64, RgbF64(1e39, -kCopyVarInf, 1.5))},
        {It(itRGBF64, RgbF64(kCopyVarInf, 1.75e308, 0)), It(itRGBF80, RgbF64(kCopyVarInf, 1.75e308, 0))},
        {It(itRGBF80, RgbF64(kCopyVarInf, 1.75e308, 0)), It(itRGBF64, RgbF64(kCopyVarInf, 1.75e308, 0))},
        {It(itRGBF64, RgbF64(0.25, 2, 3)), It(itRGBF32, RgbF32(0.25f, 2, 3))},
    };
    for (const Case &C : Cases)
        Check(C);
}

TEST(CopyVarValues, CopiesReversalsAndTheSameTypeCode)
{
    // Any valid address will do, since the case only compares the pointer's bytes.
    const int8_t Ptr = 0;
    const void *P = &Ptr;
    const Case Cases[] = {
        // Code 1 stands for the other side's type: its bytes unchanged.
        {It(itRaw, RgbF32(1, 2, 3)), It(itRGBF32, RgbF32(1, 2, 3))},
        {It(itRaw, RgbF64(kInf, -1, 2)), It(itRGBF80, RgbF64(kInf, -1, 2))},
        {It(itRaw, uint8_t(7)), It(itByte, uint8_t(7))},
        {It(itInt64, int64_t(-2)), It(itRaw, int64_t(-2))},
        {It(itRGB48, Rgb48(1, 2, 3)), It(itRaw, Rgb48(1, 2, 3))},
        {It(itBGR24, TBGR24{1, 2, 3}), It(itRGB24, Rgb24(1, 2, 3))},
        {It(itBGR48, TBGR48{1000, 2, 3}), It(itRGB48, Rgb48(1000, 2, 3))},
        {It(itBGRF32, TBGRF32{1.5f, 2, 3}), It(itRGBF32, RgbF32(1.5f, 2, 3))},
        {It(itBool8, true), It(itBool8, true)},
        {It(itPtr32, P), It(itPtr32, P)},
    };
    for (const Case &C : Cases)
        Check(C);

    // A same-type copy keeps a signalling NaN's bits.
    const uint32_t SNaN = 0x7F800001u;
    // The bits go in as an integer, because loading a signalling NaN into a float can turn it into
    // a quiet one. For the same reason the result is compared with memcmp and never as a float.
    const Item Src = It(itFloat32, SNaN);
    const auto Out = RunCell(itFloat32, itFloat32, Src, 4);
    EXPECT_EQ(std::memcmp(Out.data(), &SNaN, 4), 0);
}

TEST(CopyVarValues, NaNIntoIntegersThrowsAndWritesNothing)
{
    // The NaN sits in green, blue and red in turn, with valid channels beside it. Scalar
    // destinations meet it through the grey, and integer colours have to fail as a whole because
    // of the one channel.
    const Item Sources[] = {
        It(itFloat32, float(kCopyVarNaN)),       It(itFloat64, kCopyVarNaN),
        It(itFloat80, kCopyVarNaN),              It(itRGBF32, RgbF32(1, float(kCopyVarNaN), 1)),
        It(itRGBF64, RgbF64(1, 1, kCopyVarNaN)), It(itRGBF80, RgbF64(kCopyVarNaN, 1, 1)),
    };
    for (const Item &Src : Sources)
        for (int32_t D : {itByte, itWord, itInt16, itWord32, itInt32, itInt64, itRGB24, itRGB48}) {
            alignas(16) uint8_t Dst[32];
            std::memset(Dst, kCopyVarGuard, sizeof Dst);
            EXPECT_THROW(CopyVarTable[D][Src.Code](Dst + 1, Src.Bytes.data()), EInvalidOp)
                << "[" << D << "][" << Src.Code << "]";
            // The place of the item is included, so the conversion has to be finished before
            // anything is stored.
            for (uint8_t B : Dst)
                ASSERT_EQ(B, kCopyVarGuard) << "[" << D << "][" << Src.Code << "]";
        }
}

TEST(CopyVarValues, NaNPassesBetweenFloatTypes)
{
    // The colour sources hold NaN in all three channels, because every channel of a colour
    // destination is checked below.
    const Item Sources[] = {
        It(itFloat32, float(kCopyVarNaN)), It(itFloat64, kCopyVarNaN), It(itFloat80, kCopyVarNaN),
        It(itRGBF32, RgbF32(float(kCopyVarNaN), float(kCopyVarNaN), float(kCopyVarNaN))),
        It(itRGBF64, RgbF64(kCopyVarNaN, kCopyVarNaN, kCopyVarNaN)), It(itRGBF80, RgbF64(kCopyVarNaN, kCopyVarNaN, kCopyVarNaN)),
    };
    for (const Item &Src : Sources)
        for (int32_t D : {itFloat32, itFloat64, itFloat80, itRGBF32, itRGBF64, itRGBF80}) {
            const size_t N = size_t(TypeGetSize(D));
            const auto Out = RunCell(D, Src.Code, Src, N);
            const bool Single = D == itFloat32 || D == itRGBF32;
            // Steps through the channels of the destination, four bytes for the single types and
            // eight for the others. An itRGBF32 item is read at 0, 4 and 8, an itFloat80 item once
            // as a double.
            for (size_t Off = 0; Off < N; Off += Single ? 4 : 8) {
                double V;
                if (Single) {
                    float F;
                    std::memcpy(&F, Out.data() + Off, 4);
                    V = F;
                } else {
                    std::memcpy(&V, Out.data() + Off, 8);
                }
                EXPECT_TRUE(std::isnan(V)) << "[" << D << "][" << Src.Code << "] at " << Off;
            }
        }
}

namespace {

// The start values of -1 match no expected result, so a cell that writes nothing is noticed, even
// where the test expects zeros.
THSVF32 ToHsv(const TRGBF32 &C)
{
    THSVF32 H{-1, -1, -1};
    CopyVarTable[itHSVF32][itRGBF32](&H, &C);
    return H;
}

TRGBF32 ToRgb(const THSVF32 &H)
{
    TRGBF32 C{-1, -1, -1};
    CopyVarTable[itRGBF32][itHSVF32](&C, &H);
    return C;
}

} // namespace

// Hue, saturation and value run from 0 to 1, while the RGB channels run from 0 to 255. For 51,
// 25.5, 0 the value is 51 / 255 = 0.2, the saturation (51 - 0) / 51 = 1 and the hue 25.5 / 51 / 6
// = 1/12. Greys have no hue and are expected with hue and saturation 0.
TEST(CopyVarHsv, PrimariesAndGreysGoRoundTrip)
{
    struct {
        TRGBF32 Rgb;
        THSVF32 Hsv;
    } const Cases[] = {
        {RgbF32(255, 0, 0), {0, 1, 1}},
        {RgbF32(0, 255, 0), {1.0 / 3, 1, 1}},
        {RgbF32(0, 0, 255), {2.0 / 3, 1, 1}},
        {RgbF32(255, 0, 255), {5.0 / 6, 1, 1}},
        {RgbF32(0, 255, 255), {0.5, 1, 1}},
        {RgbF32(100, 100, 100), {0, 0, 100 / 255.0}},
        {RgbF32(0, 0, 0), {0, 0, 0}},
        {RgbF32(51, 25.5f, 0), {1.0 / 12, 1, 0.2}},
    };
    for (const auto &C : Cases) {
        const THSVF32 H = ToHsv(C.Rgb);
        // The HSV fields are doubles and allow a tight tolerance. The way back ends in singles,
        // whose spacing near 255 is about 1.5e-5, so the RGB check is looser.
        EXPECT_NEAR(H.h, C.Hsv.h, 1e-12) << C.Rgb.r << " " << C.Rgb.g << " " << C.Rgb.b;
        EXPECT_NEAR(H.s, C.Hsv.s, 1e-12) << C.Rgb.r << " " << C.Rgb.g << " " << C.Rgb.b;
        EXPECT_NEAR(H.v, C.Hsv.v, 1e-12) << C.Rgb.r << " " << C.Rgb.g << " " << C.Rgb.b;
        const TRGBF32 Back = ToRgb(H);
        EXPECT_NEAR(Back.r, C.Rgb.r, 1e-3);
        EXPECT_NEAR(Back.g, C.Rgb.g, 1e-3);
        EXPECT_NEAR(Back.b, C.Rgb.b, 1e-3);
    }
    // Pure red has to come back exactly, which the tolerance in the loop would not show.
    const TRGBF32 Red = ToRgb({0, 1, 1});
    EXPECT_EQ(Red.r, 255.0f);
    EXPECT_EQ(Red.g, 0.0f);
    EXPECT_EQ(Red.b, 0.0f);
}

TEST(CopyVarHsv, OutOfRangeAndOddHues)
{
    // One channel outside 0 to 255 makes the whole result zero; the colour is not clamped into
    // range first.
    for (const TRGBF32 &C : {RgbF32(256, 0, 0), RgbF32(-1, 100, 100), RgbF32(10, 10, -0.5f)}) {
        const THSVF32 H = ToHsv(C);
        EXPECT_EQ(H.h, 0);
        EXPECT_EQ(H.s, 0);
        EXPECT_EQ(H.v, 0);
    }
    // Six times the hue picks the sector, and sectors outside the circle give black. With
    // saturation 0 the hue does not matter: 0.5 * 255 = 127.5 in each channel. A hue of 1e300 fits
    // no integer type even before it is multiplied, so its range has to be settled before any cast
    // to a sector number.
    struct {
        THSVF32 Hsv;
        TRGBF32 Rgb;
    } const Cases[] = {
        {{1, 1, 1}, RgbF32(255, 0, 0)},       // a hue of 1 is 0
        {{0.7, 0, 0.5}, RgbF32(127.5f, 127.5f, 127.5f)},
        {{0.3, 1, 0}, RgbF32(0, 0, 0)},
        {{2, 1, 1}, RgbF32(0, 0, 0)},         // sector 12
        {{-0.5, 1, 1}, RgbF32(0, 0, 0)},      // sector -3
        {{1e300, 1, 1}, RgbF32(0, 0, 0)},
    };
    for (const auto &C : Cases) {
        const TRGBF32 Out = ToRgb(C.Hsv);
        EXPECT_FLOAT_EQ(Out.r, C.Rgb.r) << C.Hsv.h;
        EXPECT_FLOAT_EQ(Out.g, C.Rgb.g) << C.Hsv.h;
        EXPECT_FLOAT_EQ(Out.b, C.Rgb.b) << C.Hsv.h;
    }
}

TEST(CopyVarText, AssignmentsAndTheAnsiCodePage)
{
    // Byte E9 stands for U+00E9 and byte 80 for the euro sign, as in Windows-1252. U+4E2D has no
    // place in that code page and has to come out as a question mark. The space after \xe9 also
    // ends the escape, which would swallow a hex digit following it.
    const QByteArray A("caf\xe9 \x80");
    const QString S = QString::fromUtf8("caf\u00e9 \u20ac \u4e2d");
    // Text cells assign to objects, so the destination has to be a constructed QByteArray or
    // QString and not raw bytes. The old contents show that they are replaced.
    QByteArray DstA("old");
    QString DstS("old");

    CopyVarTable[itText8][itText8](&DstA, &A);
    EXPECT_EQ(DstA, A);
    CopyVarTable[itText16][itText16](&DstS, &S);
    EXPECT_EQ(DstS, S);
    CopyVarTable[itText8][itText16](&DstA, &S);
    EXPECT_EQ(DstA, QByteArray("caf\xe9 \x80 ?"));
    CopyVarTable[itText16][itText8](&DstS, &A);
    EXPECT_EQ(DstS, QString::fromUtf8("caf\u00e9 \u20ac"));
}

TEST(CopyVarArith, DoubleAndInt64Procedures)
{
    double R = -1;
    CopyVarAddF64(R, 1.5, 2.25);
    EXPECT_EQ(R, 3.75);
    CopyVarSubF64(R, 1.5, 2.25);
    EXPECT_EQ(R, -0.75);
    CopyVarMulF64(R, 1.5, -2.0);
    EXPECT_EQ(R, -3.0);
    CopyVarDivF64(R, 3.0, -2.0);
    EXPECT_EQ(R, -1.5);
    // Division by zero gives 0 and not an infinity, for a negative zero as well. EXPECT_EQ would
    // also accept -0.0.
    CopyVarDivF64(R, 3.0, -0.0);
    EXPECT_EQ(R, 0.0);

    int64_t I = -1;
    CopyVarAddI64(I, INT64_MAX - 1, 1);
    EXPECT_EQ(I, INT64_MAX);
    CopyVarSubI64(I, -5, 7);
    EXPECT_EQ(I, -12);
    // 2^31 * 2^31 = 2^62 still fits. The failing case below, 2^32 * 2^31 = 2^63, is just one more
    // than INT64_MAX.
    CopyVarMulI64(I, int64_t(1) << 31, int64_t(1) << 31);
    EXPECT_EQ(I, int64_t(1) << 62);
    // The quotient -3.5 is cut toward zero to -3, not down to -4.
    CopyVarDivI64(I, -7, 2);
    EXPECT_EQ(I, -3);
    CopyVarDivI64(I, 7, 0);
    EXPECT_EQ(I, 0);

    I = 42;
    EXPECT_THROW(CopyVarAddI64(I, INT64_MAX, 1), EIntOverflow);
    EXPECT_THROW(CopyVarSubI64(I, INT64_MIN, 1), EIntOverflow);
    EXPECT_THROW(CopyVarMulI64(I, int64_t(1) << 32, int64_t(1) << 31), EIntOverflow);
    // The one quotient that overflows: 2^63 does not fit into an int64_t, and the plain C++
    // division would be undefined, so it needs a check besides the one for a zero divisor.
    EXPECT_THROW(CopyVarDivI64(I, INT64_MIN, -1), EIntOverflow);
    EXPECT_EQ(I, 42);
}
