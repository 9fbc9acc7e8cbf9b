/*
 * Checks the scalar, colour and packed-item conversions by comparing their results with tables of
 * expected values. B turns an expected value into bytes, WithItem puts them into a guard-filled
 * buffer, and RunItemCases compares whole buffers, so a wrong value and a stray write fail the
 * same check. The tests go from bare casts through colours to writing an item from a typed value,
 * reading an item as one, and converting item to item. Two outcomes are kept apart: an unsupported
 * type returns false, while NaN headed for an integer throws EInvalidOp, and both have to leave
 * the destination as it was.
 */
#include "core/Convert_L.h"
#include "core/Errors_L.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace {

using ConvertBytes = std::vector<uint8_t>;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// The clamp limit for singles lies a little below the largest finite float, about 3.4028e38. It is
// rounded to float here so that it can be compared exactly with float results.
const float kSingleLimit = float(3.4e38);
// The smallest positive single, about 1.4e-45. CnvSatSingle has to return it, with the input's
// sign, for non-zero values that would otherwise round to zero.
const float kTiny = std::numeric_limits<float>::denorm_min();

// Gives the bytes of a value, so that whole records and NaNs can be compared bit by bit. The C++
// type of V fixes the item size: B(uint8_t(7)) is one byte, while B(7) would be the four of an
// int, which is why the tables carry explicit casts. T has to be trivially copyable.
template <class T> ConvertBytes B(const T &V)
{
    ConvertBytes R(sizeof(T));
    std::memcpy(R.data(), &V, sizeof(T));
    return R;
}

// Items sit at an odd offset of a guard-filled buffer: packed items have no
// alignment, and a write past the item or onto a refused item shows up.
constexpr size_t kOff = 1;
// Must hold the offset plus the longest item. The 32-byte fillers used further down take up
// indexes 1 to 32, which leaves guard bytes behind them.
constexpr size_t kBufSize = 40;
constexpr uint8_t kGuard = 0xAA;

ConvertBytes Untouched() { return ConvertBytes(kBufSize, kGuard); }

// Builds the buffer expected after a successful write: a one-byte item 7 gives AA 07 AA AA and so
// on, so equality also shows that both sides of the item were left alone. std::copy does not check
// the bounds, so Item may have at most kBufSize - kOff = 39 bytes.
ConvertBytes WithItem(const ConvertBytes &Item)
{
    ConvertBytes Buf = Untouched();
    std::copy(Item.begin(), Item.end(), Buf.begin() + kOff);
    return Buf;
}

// A source item at an odd offset as well.
struct Source {
    ConvertBytes Buf;
    explicit Source(const ConvertBytes &Item) : Buf(WithItem(Item)) {}
    // Points into Buf and is valid only while this Source lives. A temporary Source may still be
    // used inside a call's arguments, because it is destroyed at the end of the full expression,
    // after the call has returned.
    const void *Ptr() const { return Buf.data() + kOff; }
};

// Op receives the destination address and returns the converter's success flag. The length of
// WantItem is the expected item size, so an Op that writes four bytes where one is expected fails
// on the guard bytes.
struct ItemCase {
    const char *What;
    std::function<bool(void *)> Op;
    bool WantOk;
    ConvertBytes WantItem; // ignored when WantOk is false
};

// Gives each case a fresh buffer, so one failure cannot disturb the next case. The buffer is
// compared after a refusal as well: returning false is not enough, the Op must also have written
// nothing.
void RunItemCases(const std::vector<ItemCase> &Cases)
{
    for (const ItemCase &C : Cases) {
        SCOPED_TRACE(C.What);
        ConvertBytes Buf = Untouched();
        EXPECT_EQ(C.Op(Buf.data() + kOff), C.WantOk);
        EXPECT_EQ(Buf, C.WantOk ? WithItem(C.WantItem) : Untouched());
    }
}

} // namespace

// Byte casts truncate, the other integer casts round halves to even, and input outside the range
// goes to the nearer end. So 12.7 gives 12 as a byte but 13 as a word, and 13.5 gives 14 as a
// word.
TEST(ConvertCasts, IntegerCastsClampBeforeRounding)
{
    struct Case {
        const char *What;
        // A double holds each value of the 32-bit and smaller integer types exactly, so one table
        // can serve all the result types without hiding a difference.
        double Got, Want;
    };
    // Values just past an end are the delicate ones: 65535.4 has to end at 65535 and -2147483648.4
    // at -2147483648. Converting a double that is out of range to an integer is undefined in C++,
    // infinities included, so the clamp has to come before the cast. 4294967294.5 is in range and
    // halfway, and goes to the even 4294967294.
    const Case Cases[] = {
        {"Byte 255.9", double(CnvDoubleToByte(255.9)), 255},
        {"Byte -3", double(CnvDoubleToByte(-3)), 0},
        {"Byte 12.7 truncates", double(CnvDoubleToByte(12.7)), 12},
        {"Byte 254.99 truncates", double(CnvDoubleToByte(254.99)), 254},
        {"Byte -0.5", double(CnvDoubleToByte(-0.5)), 0},
        {"Byte +inf", double(CnvDoubleToByte(kInf)), 255},
        {"Byte -inf", double(CnvDoubleToByte(-kInf)), 0},
        {"Word 12.5 to even", double(CnvDoubleToWord(12.5)), 12},
        {"Word 13.5 to even", double(CnvDoubleToWord(13.5)), 14},
        {"Word 12.7", double(CnvDoubleToWord(12.7)), 13},
        {"Word 70000", double(CnvDoubleToWord(70000)), 65535},
        {"Word 65535.4", double(CnvDoubleToWord(65535.4)), 65535},
        {"Word -0.4", double(CnvDoubleToWord(-0.4)), 0},
        {"SmallInt -40000", double(CnvDoubleToSmallInt(-40000)), -32768},
        {"SmallInt 40000", double(CnvDoubleToSmallInt(40000)), 32767},
        {"SmallInt -2.5 to even", double(CnvDoubleToSmallInt(-2.5)), -2},
        {"SmallInt -32767.6", double(CnvDoubleToSmallInt(-32767.6)), -32768},
        {"Cardinal -1", double(CnvDoubleToCardinal(-1)), 0},
        {"Cardinal 5e9", double(CnvDoubleToCardinal(5e9)), 4294967295.0},
        {"Cardinal 4294967294.5 to even", double(CnvDoubleToCardinal(4294967294.5)), 4294967294.0},
        {"Cardinal 1.5", double(CnvDoubleToCardinal(1.5)), 2},
        {"Int 3e9", double(CnvDoubleToInt(3e9)), 2147483647},
        {"Int -3e9", double(CnvDoubleToInt(-3e9)), -2147483648.0},
        {"Int -0.5 to even", double(CnvDoubleToInt(-0.5)), 0},
        {"Int 2147483646.5 to even", double(CnvDoubleToInt(2147483646.5)), 2147483646},
        {"Int 2147483647.4", double(CnvDoubleToInt(2147483647.4)), 2147483647},
        {"Int -2147483648.4", double(CnvDoubleToInt(-2147483648.4)), -2147483648.0},
        {"Int +inf", double(CnvDoubleToInt(kInf)), 2147483647},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(C.Got, C.Want);
    }
}

// NaN compares false with both ends of a range, so a clamp built from comparisons alone would let
// it through to an undefined cast. The integer casts have to throw instead, while the two
// saturating float casts hand NaN on, as their result types can represent it.
TEST(ConvertCasts, NaNToAnIntegerThrows)
{
    EXPECT_THROW(CnvDoubleToByte(kNaN), EInvalidOp);
    EXPECT_THROW(CnvDoubleToWord(kNaN), EInvalidOp);
    EXPECT_THROW(CnvDoubleToSmallInt(kNaN), EInvalidOp);
    EXPECT_THROW(CnvDoubleToCardinal(kNaN), EInvalidOp);
    EXPECT_THROW(CnvDoubleToInt(kNaN), EInvalidOp);
    EXPECT_TRUE(std::isnan(CnvSatSingle(kNaN)));
    EXPECT_TRUE(std::isnan(CnvSatDouble(kNaN)));
}

TEST(ConvertCasts, SatSingleAndSatDouble)
{
    // A plain cast to float would turn 1e-50 into zero. The result has to be the smallest denormal
    // instead, so that a non-zero value stays non-zero.
    EXPECT_EQ(CnvSatSingle(1e-50), kTiny);
    EXPECT_EQ(CnvSatSingle(-1e-50), -kTiny);
    EXPECT_EQ(CnvSatSingle(std::numeric_limits<double>::denorm_min()), kTiny);
    // A true zero is not raised to kTiny. Since -0.0 == 0.0 holds, the kept sign can only be seen
    // with signbit.
    EXPECT_EQ(CnvSatSingle(0.0), 0.0f);
    EXPECT_TRUE(std::signbit(CnvSatSingle(-0.0)));
    EXPECT_EQ(CnvSatSingle(1e39), kSingleLimit);
    EXPECT_EQ(CnvSatSingle(-1e39), -kSingleLimit);
    EXPECT_EQ(CnvSatSingle(kInf), kSingleLimit);
    // Between the limit and the largest single: still clamped to the limit.
    EXPECT_EQ(CnvSatSingle(3.402e38), kSingleLimit);
    // Values that a single can represent get ordinary rounding. 1e-44 is already a denormal
    // single, but it is above kTiny and must not be replaced by it.
    EXPECT_EQ(CnvSatSingle(0.1), 0.1f);
    EXPECT_EQ(CnvSatSingle(1e-44), float(1e-44));

    // No non-zero double becomes zero or infinite, and the sign is kept.
    for (int E = -323; E <= 308; ++E) {
        for (double S : {1.0, -1.0}) {
            // At both ends of the loop V itself is still non-zero and finite: 1e-323 is a denormal
            // double and 1e308 lies below the largest double, about 1.8e308.
            const double V = S * std::pow(10.0, E);
            const float F = CnvSatSingle(V);
            // ASSERT stops at the first bad value, where EXPECT could report more than a thousand
            // of them.
            ASSERT_NE(F, 0.0f) << V;
            ASSERT_TRUE(std::isfinite(F)) << V;
            ASSERT_EQ(std::signbit(F), std::signbit(V)) << V;
        }
    }

    // The limit 1.7e308 lies below the largest double, so even a finite maximum is brought down to
    // it, while 1e308 passes unchanged.
    EXPECT_EQ(CnvSatDouble(kInf), 1.7e308);
    EXPECT_EQ(CnvSatDouble(-kInf), -1.7e308);
    EXPECT_EQ(CnvSatDouble(std::numeric_limits<double>::max()), 1.7e308);
    EXPECT_EQ(CnvSatDouble(1e308), 1e308);
}

// Grey is 0.3 r + 0.59 g + 0.11 b. For 10, 20, 30 that is 3 + 11.8 + 3.3 = 18.1; the sum is not
// exact in binary, so that check allows a few units in the last place.
TEST(ConvertColours, GreyFormula)
{
    EXPECT_EQ(CnvRGB24ToGrey(CnvMakeRGB24(255, 255, 255)), 255.0);
    EXPECT_DOUBLE_EQ(CnvRGB24ToGrey(CnvMakeRGB24(10, 20, 30)), 18.1);
    // The weights follow the channels, whatever their order in the record.
    EXPECT_EQ(CnvRGB24ToGrey(CnvMakeRGB24(1, 0, 0)), 0.3);
    EXPECT_EQ(CnvRGB48ToGrey(CnvMakeRGB48(0, 100, 0)), 59.0);
    EXPECT_EQ(CnvRGBF32ToGrey(CnvMakeRGBF32(0, 0, 100)), 11.0);
    // 12015.499999999998 as a double, 12015.5 as a single.
    const TRGB48 P = CnvMakeRGB48(40004, 0, 130);
    // On paper 0.3 * 40004 + 0.11 * 130 = 12001.2 + 14.3 = 12015.5. The double sum lands just
    // below that and rounding to single brings it up to it, so a later rounding to an integer
    // gives 12015 from the double but 12016, the even neighbour, from the single. The item tests
    // use this colour to tell which grey a conversion went through.
    EXPECT_LT(CnvRGB48ToGrey(P), 12015.5);
    EXPECT_EQ(CnvRGB48ToGreyF32(P), 12015.5f);
    EXPECT_EQ(CnvRGB24ToGreyF32(CnvMakeRGB24(10, 20, 30)), float(CnvRGB24ToGrey(CnvMakeRGB24(10, 20, 30))));
    EXPECT_TRUE(std::isnan(CnvRGBF32ToGreyF32(CnvMakeRGBF32(float(kNaN), 0, 0))));
}

// Colours convert channel by channel under the rules of the scalar casts, without scaling between
// depths: 200 in RGB24 stays 200 in RGB48, and 300 in RGB48 becomes 255 in RGB24.
TEST(ConvertColours, ChannelWiseConversions)
{
    const TRGB24 C = CnvMakeRGB24(1, 2, 3);
    EXPECT_EQ(B(C), (ConvertBytes{3, 2, 1})); // stored blue first

    // The channel type decides the rounding of a grey: byte channels truncate 12.7 to 12, and word
    // channels round the halfway 12.5 to the even 12.
    EXPECT_EQ(B(CnvGreyToRGB24(300.7)), B(CnvMakeRGB24(255, 255, 255)));
    EXPECT_EQ(B(CnvGreyToRGB24(12.7)), B(CnvMakeRGB24(12, 12, 12)));
    EXPECT_EQ(B(CnvGreyToRGB48(12.5)), B(CnvMakeRGB48(12, 12, 12)));
    EXPECT_EQ(B(CnvGreyToRGBF32(1e39)), B(CnvMakeRGBF32(kSingleLimit, kSingleLimit, kSingleLimit)));

    EXPECT_EQ(B(CnvRGB24ToRGB48(CnvMakeRGB24(200, 100, 0))), B(CnvMakeRGB48(200, 100, 0)));
    EXPECT_EQ(B(CnvRGB24ToRGBF32(CnvMakeRGB24(200, 100, 0))), B(CnvMakeRGBF32(200, 100, 0)));
    EXPECT_EQ(B(CnvRGB48ToRGBF32(CnvMakeRGB48(65535, 1, 0))), B(CnvMakeRGBF32(65535, 1, 0)));
    EXPECT_EQ(B(CnvRGB48ToRGB24(CnvMakeRGB48(300, 255, 12))), B(CnvMakeRGB24(255, 255, 12)));
    // Each channel on its own: one channel out of range leaves the others alone.
    EXPECT_EQ(B(CnvRGBF32ToRGB24(CnvMakeRGBF32(255.5f, -1, 12.9f))), B(CnvMakeRGB24(255, 0, 12)));
    // 70000 clamps to 65535, 2.5 goes to the even 2, and -4 clamps to 0.
    EXPECT_EQ(B(CnvRGBF32ToRGB48(CnvMakeRGBF32(70000, 2.5f, -4))), B(CnvMakeRGB48(65535, 2, 0)));
    EXPECT_THROW(CnvRGBF32ToRGB24(CnvMakeRGBF32(1, float(kNaN), 1)), EInvalidOp);

    EXPECT_EQ(CnvBoolToStr(true), QStringLiteral("True"));
    EXPECT_EQ(CnvBoolToStr(false), QStringLiteral("False"));
}

// The source type is fixed by the function and the item type by the code, and the set of accepted
// codes differs from source to source: NativeUInt goes to itNativeUInt but not to itInt64. Refused
// cases leave WantItem empty, as RunItemCases does not look at it.
TEST(ConvertSetItem, Table)
{
    const TRGB24 Pix = CnvMakeRGB24(200, 100, 0); // grey 119
    // Lies above kSingleLimit, so it tells a plain copy from a clamped conversion: single to
    // single has to keep it.
    const float FMax = std::numeric_limits<float>::max();
    // Negative input to an unsigned item becomes 0 and does not wrap round to 4294967289. 16777217
    // is 2^24 + 1, halfway between two singles, and goes to the even 16777216. An itFloat80 item
    // is expected as the eight bytes of a double, not as ten bytes.
    RunItemCases({
        {"Int -7 to Int32", [](void *D) { return CnvSetItemFromInt(D, itInt32, -7); }, true, B(int32_t(-7))},
        {"Int -7 to Word32", [](void *D) { return CnvSetItemFromInt(D, itWord32, -7); }, true, B(uint32_t(0))},
        {"Int -7 to Word", [](void *D) { return CnvSetItemFromInt(D, itWord, -7); }, true, B(uint16_t(0))},
        {"Int 300 to Byte", [](void *D) { return CnvSetItemFromInt(D, itByte, 300); }, true, B(uint8_t(255))},
        {"Int 2^24+1 to Single", [](void *D) { return CnvSetItemFromInt(D, itFloat32, 16777217); }, true,
         B(16777216.0f)},
        {"Int 300 to RGB24", [](void *D) { return CnvSetItemFromInt(D, itRGB24, 300); }, true,
         B(CnvMakeRGB24(255, 255, 255))},
        {"Int -7 to RGBF32", [](void *D) { return CnvSetItemFromInt(D, itRGBF32, -7); }, true,
         B(CnvMakeRGBF32(-7, -7, -7))},
        {"Int to Int64", [](void *D) { return CnvSetItemFromInt(D, itInt64, -7); }, false, {}},
        {"Word 300 to Byte", [](void *D) { return CnvSetItemFromWord(D, itByte, 300); }, true, B(uint8_t(255))},
        {"Word to Int32", [](void *D) { return CnvSetItemFromWord(D, itInt32, 65535); }, true, B(int32_t(65535))},
        {"Word to Extended", [](void *D) { return CnvSetItemFromWord(D, itFloat80, 9); }, true, B(9.0)},
        {"Word to RGB48", [](void *D) { return CnvSetItemFromWord(D, itRGB48, 1234); }, true,
         B(CnvMakeRGB48(1234, 1234, 1234))},
        {"Word to Int16", [](void *D) { return CnvSetItemFromWord(D, itInt16, 1); }, false, {}},
        {"Single max to Single stays", [=](void *D) { return CnvSetItemFromSingle(D, itFloat32, FMax); }, true,
         B(FMax)},
        {"Single 2.5 to Int32", [](void *D) { return CnvSetItemFromSingle(D, itInt32, 2.5f); }, true,
         B(int32_t(2))},
        {"Single 0.1 to Double", [](void *D) { return CnvSetItemFromSingle(D, itFloat64, 0.1f); }, true,
         B(double(0.1f))},
        {"Single to Bool", [](void *D) { return CnvSetItemFromSingle(D, itBool8, 1); }, false, {}},
        {"Double 1e39 to Single", [](void *D) { return CnvSetItemFromDouble(D, itFloat32, 1e39); }, true,
         B(kSingleLimit)},
        {"Double 1e300 to Extended", [](void *D) { return CnvSetItemFromDouble(D, itFloat80, 1e300); }, true,
         B(1e300)},
        {"Double to Word32 rounds", [](void *D) { return CnvSetItemFromDouble(D, itWord32, 4294967294.6); },
         true, B(uint32_t(4294967295u))},
        {"Double 12.7 to RGB48", [](void *D) { return CnvSetItemFromDouble(D, itRGB48, 12.7); }, true,
         B(CnvMakeRGB48(13, 13, 13))},
        {"Double to RGBF64", [](void *D) { return CnvSetItemFromDouble(D, itRGBF64, 1); }, false, {}},
        {"RGB24 to RGB48 not scaled", [=](void *D) { return CnvSetItemFromRGB24(D, itRGB48, Pix); }, true,
         B(CnvMakeRGB48(200, 100, 0))},
        {"RGB24 to RGBF32", [=](void *D) { return CnvSetItemFromRGB24(D, itRGBF32, Pix); }, true,
         B(CnvMakeRGBF32(200, 100, 0))},
        {"RGB24 to RGB24", [=](void *D) { return CnvSetItemFromRGB24(D, itRGB24, Pix); }, true, B(Pix)},
        {"RGB24 to Byte", [=](void *D) { return CnvSetItemFromRGB24(D, itByte, Pix); }, true, B(uint8_t(119))},
        {"RGB24 to Double", [](void *D) { return CnvSetItemFromRGB24(D, itFloat64, CnvMakeRGB24(10, 20, 30)); },
         true, B(CnvRGB24ToGrey(CnvMakeRGB24(10, 20, 30)))},
        {"RGB24 to Single", [](void *D) { return CnvSetItemFromRGB24(D, itFloat32, CnvMakeRGB24(10, 20, 30)); },
         true, B(CnvRGB24ToGreyF32(CnvMakeRGB24(10, 20, 30)))},
        {"RGB24 to BGR24", [=](void *D) { return CnvSetItemFromRGB24(D, itBGR24, Pix); }, false, {}},
        {"NativeUInt", [](void *D) { return CnvSetItemFromNativeUInt(D, itNativeUInt, 0x0102030405060708ull); },
         true, B(uint64_t(0x0102030405060708ull))},
        {"NativeUInt to Int64", [](void *D) { return CnvSetItemFromNativeUInt(D, itInt64, 1); }, false, {}},
    });
}

// The exception has to come before the first byte is stored, so a caller that catches it still has
// its old item. For the two integer colours this means before the first channel.
TEST(ConvertSetItem, NaNToIntegerWritesNothing)
{
    for (int32_t Type : {itByte, itWord, itWord32, itInt32, itRGB24, itRGB48}) {
        SCOPED_TRACE(Type);
        ConvertBytes Buf = Untouched();
        // Both calls share one buffer, so the comparison after them catches a write by either.
        EXPECT_THROW(CnvSetItemFromDouble(Buf.data() + kOff, Type, kNaN), EInvalidOp);
        EXPECT_THROW(CnvSetItemFromSingle(Buf.data() + kOff, Type, float(kNaN)), EInvalidOp);
        EXPECT_EQ(Buf, Untouched());
    }
    for (int32_t Type : {itFloat32, itFloat64, itFloat80}) {
        ConvertBytes Buf = Untouched();
        EXPECT_TRUE(CnvSetItemFromDouble(Buf.data() + kOff, Type, kNaN));
        // Starts as a number, so isnan can only succeed if the getter stored the NaN. Reading back
        // through the getter also spares the test from knowing the size of each float item.
        double V = 0;
        EXPECT_TRUE(CnvGetItemAsDouble(Buf.data() + kOff, Type, V));
        EXPECT_TRUE(std::isnan(V)) << Type;
    }
}

// Reads items at odd addresses as an int, a single or a double. The three results clamp and round
// differently, so each has its own table; a refused type has to return false and leave R at its
// start value.
TEST(ConvertGetItem, Table)
{
    struct Case {
        const char *What;
        int32_t Type;
        ConvertBytes Item;
        bool WantOk;
        // Int32 and single results both fit a double exactly, so one Case type serves the three
        // tables.
        double Want;
    };
    const float FMax = std::numeric_limits<float>::max();
    const TRGB48 P = CnvMakeRGB48(40004, 0, 130);

    // The RGB48 colour gives 12015, which shows that the integer reader rounds the grey of full
    // double precision and not the single 12015.5. Values beyond the range clamp: 3e9 and 2^40
    // both become 2147483647.
    const Case IntCases[] = {
        {"Byte", itByte, B(uint8_t(200)), true, 200},
        {"Word32 3e9", itWord32, B(uint32_t(3000000000u)), true, 2147483647},
        {"Single 2.5", itFloat32, B(2.5f), true, 2},
        {"Extended -1e300", itFloat80, B(-1e300), true, -2147483648.0},
        {"RGB24 grey 18.1", itRGB24, B(CnvMakeRGB24(10, 20, 30)), true, 18},
        {"RGB48 grey", itRGB48, B(P), true, 12015},
        {"Int16 negative", itInt16, B(int16_t(-32768)), true, -32768},
        {"Int64 beyond Int32", itInt64, B(int64_t(1) << 40), true, 2147483647},
        {"Int64 negative", itInt64, B(int64_t(-5)), true, -5},
        {"Bool", itBool8, B(uint8_t(1)), false, 0},
    };
    for (const Case &C : IntCases) {
        SCOPED_TRACE(C.What);
        Source S(C.Item);
        // None of the tables expects -99 from a successful read, so an untouched result can be
        // told from a written one.
        int32_t R = -99;
        EXPECT_EQ(CnvGetItemAsInt(S.Ptr(), C.Type, R), C.WantOk);
        EXPECT_EQ(R, C.WantOk ? C.Want : -99);
    }

    // 4294967295 needs 32 significant bits and a single has 24, so the nearest single is
    // 4294967296. A single item is passed on unclamped, whereas Double and Extended items are held
    // to the single limit.
    const Case SingleCases[] = {
        {"Word", itWord, B(uint16_t(65535)), true, 65535},
        {"Word32 to nearest", itWord32, B(uint32_t(4294967295u)), true, 4294967296.0},
        {"Single max stays", itFloat32, B(FMax), true, FMax},
        {"Double 1e300", itFloat64, B(1e300), true, kSingleLimit},
        {"Extended 1e300", itFloat80, B(1e300), true, kSingleLimit},
        {"Extended 1e-50", itFloat80, B(1e-50), true, kTiny},
        {"RGB48 grey", itRGB48, B(P), true, 12015.5f},
        {"Int16 negative", itInt16, B(int16_t(-300)), true, -300},
        {"Int64 2^40", itInt64, B(int64_t(1) << 40), true, 1099511627776.0},
        {"Bool", itBool8, B(uint8_t(1)), false, 0},
    };
    for (const Case &C : SingleCases) {
        SCOPED_TRACE(C.What);
        Source S(C.Item);
        float R = -99;
        EXPECT_EQ(CnvGetItemAsSingle(S.Ptr(), C.Type, R), C.WantOk);
        EXPECT_EQ(R, C.WantOk ? float(C.Want) : -99.0f);
    }

    // The Double and Extended infinities are the same eight bytes, yet one passes and the other
    // becomes 1.7e308: the type code alone picks the rule.
    const Case DoubleCases[] = {
        {"Double 1e308", itFloat64, B(1e308), true, 1e308},
        {"Double inf passes", itFloat64, B(kInf), true, kInf},
        {"Extended inf", itFloat80, B(kInf), true, 1.7e308},
        {"Single 0.1", itFloat32, B(0.1f), true, double(0.1f)},
        {"Int32", itInt32, B(int32_t(-5)), true, -5},
        {"RGB48 full grey", itRGB48, B(P), true, CnvRGB48ToGrey(P)},
        {"RGBF64", itRGBF64, B(TRGBF64{1, 2, 3}), false, 0},
    };
    for (const Case &C : DoubleCases) {
        SCOPED_TRACE(C.What);
        Source S(C.Item);
        double R = -99;
        EXPECT_EQ(CnvGetItemAsDouble(S.Ptr(), C.Type, R), C.WantOk);
        EXPECT_EQ(R, C.WantOk ? C.Want : -99.0);
    }
}

// Every item type code: the numbers and colours give their value or grey,
// every other type false with the result untouched.
TEST(ConvertGetItem, AsDoubleOverAllTypes)
{
    struct Want {
        ConvertBytes Item;
        double Value;
    };
    const TRGB24 Pix = CnvMakeRGB24(10, 20, 30);
    // The keys are the complete list of codes that can be read as a double. If the getter learns
    // another type, it needs an entry here, or the sweep below fails because it expects false. The
    // Int64 value -(2^53) - 1 lies halfway between two doubles and goes to the even
    // -9007199254740992.
    const std::map<int32_t, Want> Handled = {
        {itByte, {B(uint8_t(250)), 250}},
        {itWord, {B(uint16_t(65535)), 65535}},
        {itInt16, {B(int16_t(-32768)), -32768}},
        {itWord32, {B(uint32_t(4294967295u)), 4294967295.0}},
        {itInt32, {B(int32_t(-2147483647 - 1)), -2147483648.0}},
        {itInt64, {B(int64_t(-(int64_t(1) << 53) - 1)), -9007199254740992.0}},
        {itFloat32, {B(-0.1f), double(-0.1f)}},
        {itFloat64, {B(-1e-300), -1e-300}},
        {itFloat80, {B(-kInf), -1.7e308}},
        {itRGB24, {B(Pix), CnvRGB24ToGrey(Pix)}},
        {itRGB48, {B(CnvMakeRGB48(40004, 0, 130)), CnvRGB48ToGrey(CnvMakeRGB48(40004, 0, 130))}},
        {itRGBF32, {B(CnvMakeRGBF32(1, 2, 3)), CnvRGBF32ToGrey(CnvMakeRGBF32(1, 2, 3))}},
    };
    // Starts below zero and runs past TypeCodeCount, so that numbers which are no type code are
    // shown to be refused too.
    for (int32_t Type = -4; Type < TypeCodeCount + 2; ++Type) {
        SCOPED_TRACE(Type);
        const auto It = Handled.find(Type);
        // A type without an entry gets 32 filler bytes, so a getter that wrongly accepts the code
        // has defined data to read and the test reports it.
        Source S(It != Handled.end() ? It->second.Item : ConvertBytes(32, 0x11));
        double R = -99;
        EXPECT_EQ(CnvGetItemAsDouble(S.Ptr(), Type, R), It != Handled.end());
        EXPECT_EQ(R, It != Handled.end() ? It->second.Value : -99.0);
    }
    // A small positive Int16 and Int64 as well: the sign is the item's.
    for (const auto &[Type, Item] : {std::pair{itInt16, B(int16_t(7))}, std::pair{itInt64, B(int64_t(7))}}) {
        double R = 0;
        EXPECT_TRUE(CnvGetItemAsDouble(Source(Item).Ptr(), Type, R));
        EXPECT_EQ(R, 7);
    }
}

TEST(ConvertGetItem, AsRGBF32AndNativeUInt)
{
    // Hides the helper function of the same name inside this test. It is the start value of R and
    // also the expected value of the refused case, so a single comparison covers both outcomes.
    const TRGBF32 Untouched = CnvMakeRGBF32(-9, -9, -9);
    struct Case {
        const char *What;
        int32_t Type;
        ConvertBytes Item;
        bool WantOk;
        TRGBF32 Want;
    };
    const Case Cases[] = {
        {"Byte", itByte, B(uint8_t(7)), true, CnvMakeRGBF32(7, 7, 7)},
        {"Double 1e39", itFloat64, B(1e39), true, CnvMakeRGBF32(kSingleLimit, kSingleLimit, kSingleLimit)},
        {"RGB24", itRGB24, B(CnvMakeRGB24(1, 2, 3)), true, CnvMakeRGBF32(1, 2, 3)},
        {"RGB48", itRGB48, B(CnvMakeRGB48(1000, 2, 3)), true, CnvMakeRGBF32(1000, 2, 3)},
        {"RGBF32", itRGBF32, B(CnvMakeRGBF32(0.5f, 2, 3)), true, CnvMakeRGBF32(0.5f, 2, 3)},
        {"BGR24", itBGR24, B(CnvMakeRGB24(1, 2, 3)), false, Untouched},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        Source S(C.Item);
        TRGBF32 R = Untouched;
        EXPECT_EQ(CnvGetItemAsRGBF32(S.Ptr(), C.Type, R), C.WantOk);
        EXPECT_EQ(B(R), B(C.Want));
    }

    // Has 63 significant bits, more than the 53 of a double, so a detour through double would
    // change it.
    Source S(B(uint64_t(0xFFFFFFFFFFFFFFFEull)));
    uint64_t U = 1;
    // The item is eight bytes under either code, but itInt64 is refused and U keeps its 1.
    EXPECT_FALSE(CnvGetItemAsNativeUInt(S.Ptr(), itInt64, U));
    EXPECT_EQ(U, 1u);
    EXPECT_TRUE(CnvGetItemAsNativeUInt(S.Ptr(), itNativeUInt, U));
    EXPECT_EQ(U, 0xFFFFFFFFFFFFFFFEull);
}

// Which type pairs CnvItem converts: every other pair returns false and leaves
// the destination as it was.
TEST(ConvertItem, SupportedPairs)
{
    const std::vector<int32_t> Handled = {itByte, itWord, itWord32, itInt32, itFloat32,
                                          itFloat64, itFloat80, itRGB24, itRGB48, itRGBF32};
    auto IsHandled = [&](int32_t T) { return std::find(Handled.begin(), Handled.end(), T) != Handled.end(); };
    auto IsColour = [](int32_t T) { return T == itRGB24 || T == itRGB48 || T == itRGBF32; };
    // Restates the pair rule. A source of -1 means the destination's own type and is resolved
    // first, so Int64 with -1 counts as Int64 to Int64 and is refused. Int64 is accepted as a
    // source for Int32 alone, and the colours take each handled type except itFloat80.
    auto Supported = [&](int32_t Dst, int32_t Src) {
        if (Src == -1)
            Src = Dst;
        if (Dst == itInt32 && Src == itInt64)
            return true;
        if (!IsHandled(Dst) || !IsHandled(Src))
            return false;
        return !(IsColour(Dst) && Src == itFloat80);
    };

    const Source Zero(ConvertBytes(32, 0)); // zero is a valid value of every type
    // From -2, so that the sweep meets -1 in both roles: as a source it stands for the
    // destination's type, as a destination it is refused.
    for (int32_t Dst = -2; Dst <= TypeCodeCount; ++Dst) {
        for (int32_t Src = -2; Src <= TypeCodeCount; ++Src) {
            SCOPED_TRACE(testing::Message() << "Dst " << Dst << " Src " << Src);
            ConvertBytes Buf = Untouched();
            const bool Want = Supported(Dst, Src);
            ASSERT_EQ(CnvItem(Buf.data() + kOff, Zero.Ptr(), Dst, Src), Want);
            // Only refusals are checked for their bytes here; what a supported pair writes is left
            // to the value table.
            if (!Want) {
                ASSERT_EQ(Buf, Untouched());
            }
        }
    }
}

TEST(ConvertItem, Values)
{
    const TRGB48 P = CnvMakeRGB48(40004, 0, 130); // grey 12015.4999..., 12015.5 as a single
    const float FMax = std::numeric_limits<float>::max();
    // The returned lambda runs after Conv has returned, so it copies the codes and the item's
    // bytes. Captured by reference, Dst and Src would dangle.
    auto Conv = [](int32_t Dst, int32_t Src, const ConvertBytes &Item) {
        return [=](void *D) { return CnvItem(D, Source(Item).Ptr(), Dst, Src); };
    };
    const ConvertBytes NaNColour = B(CnvMakeRGBF32(float(kNaN), 1, 2));
    // The destination decides which grey is used: for P, Word32 and Double take the grey rounded
    // to single, giving 12016 and 12015.5, while Int32 and Extended take the double, giving 12015
    // for Int32. Extended infinity to Double stays infinite here, although CnvGetItemAsDouble
    // clamps the same item to 1.7e308.
    RunItemCases({
        {"Byte from Word 300", Conv(itByte, itWord, B(uint16_t(300))), true, B(uint8_t(255))},
        {"Byte from Double 12.7", Conv(itByte, itFloat64, B(12.7)), true, B(uint8_t(12))},
        {"Byte from RGB24", Conv(itByte, itRGB24, B(CnvMakeRGB24(200, 100, 0))), true, B(uint8_t(119))},
        {"Word from Word32 70000", Conv(itWord, itWord32, B(uint32_t(70000))), true, B(uint16_t(65535))},
        {"Word from Single 13.5", Conv(itWord, itFloat32, B(13.5f)), true, B(uint16_t(14))},
        {"Word32 from Int32 -5", Conv(itWord32, itInt32, B(int32_t(-5))), true, B(uint32_t(0))},
        {"Word32 from RGB48: grey via single", Conv(itWord32, itRGB48, B(P)), true, B(uint32_t(12016))},
        {"Int32 from RGB48: full grey", Conv(itInt32, itRGB48, B(P)), true, B(int32_t(12015))},
        {"Int32 from Word32 3e9", Conv(itInt32, itWord32, B(uint32_t(3000000000u))), true, B(INT32_MAX)},
        {"Int32 from Int64 1e12", Conv(itInt32, itInt64, B(int64_t(1000000000000))), true, B(INT32_MAX)},
        {"Int32 from Int64 -5", Conv(itInt32, itInt64, B(int64_t(-5))), true, B(int32_t(-5))},
        {"Single from Word32", Conv(itFloat32, itWord32, B(uint32_t(16777217))), true, B(16777216.0f)},
        {"Single from Double 1e39", Conv(itFloat32, itFloat64, B(1e39)), true, B(kSingleLimit)},
        {"Single from Extended 1e-50", Conv(itFloat32, itFloat80, B(1e-50)), true, B(kTiny)},
        {"Single from RGB48", Conv(itFloat32, itRGB48, B(P)), true, B(12015.5f)},
        {"Double from Single", Conv(itFloat64, itFloat32, B(0.1f)), true, B(double(0.1f))},
        {"Double from Extended inf", Conv(itFloat64, itFloat80, B(kInf)), true, B(kInf)},
        {"Double from RGB48: grey via single", Conv(itFloat64, itRGB48, B(P)), true, B(12015.5)},
        {"Extended from RGB48: full grey", Conv(itFloat80, itRGB48, B(P)), true, B(CnvRGB48ToGrey(P))},
        {"Extended from Int32", Conv(itFloat80, itInt32, B(int32_t(-7))), true, B(-7.0)},
        {"RGB24 from Byte", Conv(itRGB24, itByte, B(uint8_t(7))), true, B(CnvMakeRGB24(7, 7, 7))},
        {"RGB24 from Word 300", Conv(itRGB24, itWord, B(uint16_t(300))), true, B(CnvMakeRGB24(255, 255, 255))},
        {"RGB24 from Single", Conv(itRGB24, itFloat32, B(-2.0f)), true, B(CnvMakeRGB24(0, 0, 0))},
        {"RGB24 from RGB48", Conv(itRGB24, itRGB48, B(CnvMakeRGB48(300, 255, 12))), true,
         B(CnvMakeRGB24(255, 255, 12))},
        {"RGB24 from RGBF32", Conv(itRGB24, itRGBF32, B(CnvMakeRGBF32(255.5f, -1, 12.9f))), true,
         B(CnvMakeRGB24(255, 0, 12))},
        {"RGB48 from Word", Conv(itRGB48, itWord, B(uint16_t(1234))), true, B(CnvMakeRGB48(1234, 1234, 1234))},
        {"RGB48 from Double 2.5", Conv(itRGB48, itFloat64, B(2.5)), true, B(CnvMakeRGB48(2, 2, 2))},
        {"RGB48 from RGB24", Conv(itRGB48, itRGB24, B(CnvMakeRGB24(200, 100, 0))), true,
         B(CnvMakeRGB48(200, 100, 0))},
        {"RGB48 from RGBF32", Conv(itRGB48, itRGBF32, B(CnvMakeRGBF32(70000, 2.5f, -4))), true,
         B(CnvMakeRGB48(65535, 2, 0))},
        {"RGBF32 from Word32", Conv(itRGBF32, itWord32, B(uint32_t(16777217))), true,
         B(CnvMakeRGBF32(16777216.0f, 16777216.0f, 16777216.0f))},
        {"RGBF32 from Single max: copied", Conv(itRGBF32, itFloat32, B(FMax)), true,
         B(CnvMakeRGBF32(FMax, FMax, FMax))},
        {"RGBF32 from Double 1e39", Conv(itRGBF32, itFloat64, B(1e39)), true,
         B(CnvMakeRGBF32(kSingleLimit, kSingleLimit, kSingleLimit))},
        {"RGBF32 from RGB48", Conv(itRGBF32, itRGB48, B(CnvMakeRGB48(1000, 2, 3))), true,
         B(CnvMakeRGBF32(1000, 2, 3))},
        {"RGBF32 own type keeps NaN bits", Conv(itRGBF32, -1, NaNColour), true, NaNColour},
        {"Extended own type", Conv(itFloat80, itFloat80, B(kInf)), true, B(kInf)},
        {"RGB24 from Extended", Conv(itRGB24, itFloat80, B(1.0)), false, {}},
        {"Double from Int64", Conv(itFloat64, itInt64, B(int64_t(1))), false, {}},
        {"Int64 own type", Conv(itInt64, -1, B(int64_t(1))), false, {}},
        {"Bool8 own type", Conv(itBool8, -1, B(uint8_t(1))), false, {}},
        {"RGBF64 own type", Conv(itRGBF64, -1, B(TRGBF64{1, 2, 3})), false, {}},
        {"DstType -1", Conv(-1, itByte, B(uint8_t(1))), false, {}},
    });
}

TEST(ConvertItem, NaN)
{
    const ConvertBytes NaNDouble = B(kNaN);
    for (int32_t Dst : {itByte, itWord, itWord32, itInt32, itRGB24, itRGB48}) {
        SCOPED_TRACE(Dst);
        ConvertBytes Buf = Untouched();
        EXPECT_THROW(CnvItem(Buf.data() + kOff, Source(NaNDouble).Ptr(), Dst, itFloat64), EInvalidOp);
        EXPECT_EQ(Buf, Untouched());
    }
    // A colour with one NaN channel fails as a whole.
    ConvertBytes Buf = Untouched();
    // Red and blue are valid and only green is NaN. No channel may reach the destination, so all
    // three have to be converted before the first one is stored.
    EXPECT_THROW(CnvItem(Buf.data() + kOff, Source(B(CnvMakeRGBF32(1, float(kNaN), 2))).Ptr(), itRGB24, itRGBF32),
                 EInvalidOp);
    EXPECT_EQ(Buf, Untouched());

    // Between floats it passes.
    for (int32_t Dst : {itFloat32, itFloat64, itFloat80, itRGBF32}) {
        SCOPED_TRACE(Dst);
        ConvertBytes Out = Untouched();
        ASSERT_TRUE(CnvItem(Out.data() + kOff, Source(NaNDouble).Ptr(), Dst, itFloat64));
        float F;
        double D;
        // The item sits at an odd address, so it is copied out and not read through a cast
        // pointer. For itRGBF32 this looks at the first stored channel; itFloat80 is read as a
        // double.
        if (Dst == itFloat32 || Dst == itRGBF32) {
            std::memcpy(&F, Out.data() + kOff, sizeof F);
            EXPECT_TRUE(std::isnan(F));
        } else {
            std::memcpy(&D, Out.data() + kOff, sizeof D);
            EXPECT_TRUE(std::isnan(D));
        }
    }
}
