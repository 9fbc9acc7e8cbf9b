/*
 * Checks the numeric helpers at the edges where a plain comparison or cast would go wrong:
 * reversed ranges, ties, NaN, infinities, signed zero and values beyond 32 bits. Related helpers
 * mostly share one table of cases, so the integer and floating-point forms are held to the same
 * results. Failures are expected as exceptions: EInvalidOp for NaN, EIntOverflow for results that
 * do not fit, ERangeError for the logarithm of zero. The tests share no changing state and can run
 * in any order.
 */
#include "core/Errors_L.h"
#include "core/Number_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr double kNumberNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNumberInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(NumberL, RangeTestsAreInclusiveAndEmptyWhenLoAboveHi)
{
    struct Case { int32_t lo, hi, v; bool in; };
    const Case cases[] = {
        {1, 5, 1, true}, {1, 5, 5, true}, {1, 5, 0, false}, {1, 5, 6, false},
        {5, 1, 3, false}, {5, 5, 5, true}, {INT32_MIN, INT32_MAX, INT32_MIN, true},
    };
    // An int32_t converts to double exactly, so one table can serve both forms. The text after <<
    // names the failing row.
    for (const Case &c : cases) {
        EXPECT_EQ(NumInRange(c.lo, c.hi, c.v), c.in) << c.lo << ".." << c.hi << " " << c.v;
        EXPECT_EQ(NumInRangeF(c.lo, c.hi, c.v), c.in) << c.lo << ".." << c.hi << " " << c.v;
    }
    // NaN compares false with both bounds, so even an infinite range does not contain it.
    EXPECT_FALSE(NumInRangeF(-kNumberInf, kNumberInf, kNumberNaN));
    EXPECT_FALSE(NumInRangeExt(0, 1, kNumberNaN));
    EXPECT_TRUE(NumInRangeExt(-kNumberInf, kNumberInf, kNumberInf));
}

TEST(NumberL, OrderSwapsOnlyWhenOutOfOrder)
{
    int32_t a = 7, b = 3;
    EXPECT_TRUE(NumOrder(a, b));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 7);
    EXPECT_FALSE(NumOrder(a, b));
    // Equal values count as being in order, so no swap is reported.
    a = b = 4;
    EXPECT_FALSE(NumOrder(a, b));

    double x = 2.5, y = -1;
    EXPECT_TRUE(NumOrderF(x, y));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 2.5);
    EXPECT_FALSE(NumOrderF(x, y));

    float f = 1, g = 2;
    NumSwapSingle(f, g);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(g, 1.0f);
}

TEST(NumberL, ClampsApplyLoFirstSoLoAboveHiYieldsHi)
{
    // With lo 9 and hi 0, the value 4 is first raised to 9 and then lowered to 0. Wrapping sends a
    // value below lo to hi and one above hi to lo: in 0..9, -1 becomes 9 and 10 becomes 0. In the
    // reversed range 20 is not below 9 but is above 0, so it wraps to 9.
    struct Case { int32_t lo, hi, v, clamped, wrapped; };
    const Case cases[] = {
        {0, 9, -1, 0, 9}, {0, 9, 10, 9, 0}, {0, 9, 0, 0, 0}, {0, 9, 9, 9, 9}, {0, 9, 4, 4, 4},
        {9, 0, 4, 0, 0}, {9, 0, -5, 0, 0}, {9, 0, 20, 0, 9},
    };
    for (const Case &c : cases) {
        int32_t v = c.v;
        NumClamp(c.lo, c.hi, v);
        EXPECT_EQ(v, c.clamped) << c.lo << ".." << c.hi << " " << c.v;
        int64_t v64 = c.v;
        NumClampInt64(c.lo, c.hi, v64);
        EXPECT_EQ(v64, c.clamped) << c.lo << ".." << c.hi << " " << c.v;
        double vf = c.v;
        NumClampF(c.lo, c.hi, vf);
        EXPECT_EQ(vf, c.clamped) << c.lo << ".." << c.hi << " " << c.v;
        // NumClamp changed v in place, so the starting value must be restored before the wrapping
        // form is tried.
        v = c.v;
        NumClampWrap(c.lo, c.hi, v);
        EXPECT_EQ(v, c.wrapped) << c.lo << ".." << c.hi << " " << c.v;
    }
    int64_t big = INT64_MAX;
    NumClampInt64(0, int64_t(1) << 40, big);
    EXPECT_EQ(big, int64_t(1) << 40);
}

TEST(NumberL, MinAndMaxPickTheDocumentedOperandOnTiesAndNaN)
{
    EXPECT_EQ(NumMin64(INT64_MIN, 0), INT64_MIN);
    EXPECT_EQ(NumMax(-3, 2), 2);
    EXPECT_EQ(NumMaxF(1.5, -2), 1.5);
    EXPECT_EQ(NumMinF(1.5, -2), -2);
    EXPECT_EQ(NumMinSingle(1.5f, -2.f), -2.f);
    // A comparison with NaN is false, so the "else" operand comes back.
    EXPECT_EQ(NumMinF(kNumberNaN, 1), 1);
    EXPECT_TRUE(std::isnan(NumMinF(1, kNumberNaN)));
    EXPECT_EQ(NumMinSingle(NAN, 1.f), 1.f);
    EXPECT_EQ(NumMaxF(1, kNumberNaN), 1);
    EXPECT_TRUE(std::isnan(NumMaxF(kNumberNaN, 1)));
    // -0.0 and +0.0 tie: the first operand is kept.
    EXPECT_TRUE(std::signbit(NumMaxF(-0.0, 0.0)));
}

TEST(NumberL, SaturatingTruncationAndRounding)
{
    // The two lower limits differ: truncation stops at -2147483647, while rounding reaches
    // INT32_MIN. Halves round away from zero, so -2.5 gives -3. 0.49999999999999994 is the largest
    // double below 0.5; adding 0.5 to it in double arithmetic gives 1.0, so rounding by "add a
    // half and cut" would return 1 instead of 0.
    struct Case { double x; int32_t trunc, round; };
    const Case cases[] = {
        {-3e9, -2147483647, INT32_MIN},
        {3e9, INT32_MAX, INT32_MAX},
        {-kNumberInf, -2147483647, INT32_MIN},
        {kNumberInf, INT32_MAX, INT32_MAX},
        {2.5, 2, 3},
        {-2.5, -2, -3},
        {0.5, 0, 1},
        {-0.5, 0, -1},
        {1.9999, 1, 2},
        {-1.9999, -1, -2},
        {0.0, 0, 0},
        {-0.0, 0, 0},
        {0.49999999999999994, 0, 0},
        {-0.49999999999999994, 0, 0},
        {-2147483647.5, -2147483647, INT32_MIN},
        {-2147483648.0, -2147483647, INT32_MIN},
        {-2147483648.4, -2147483647, INT32_MIN},
        {2147483646.5, 2147483646, INT32_MAX},
        {2147483647.0, INT32_MAX, INT32_MAX},
        {2147483647.4, INT32_MAX, INT32_MAX},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NumTruncSat(c.x), c.trunc) << c.x;
        EXPECT_EQ(NumRoundSat(c.x), c.round) << c.x;
        EXPECT_EQ(NumRoundSatExt(c.x), c.round) << c.x;
    }
}

TEST(NumberL, TruncationAndRoundingOfNaNThrow)
{
    EXPECT_THROW(NumTruncSat(kNumberNaN), EInvalidOp);
    EXPECT_THROW(NumRoundSat(kNumberNaN), EInvalidOp);
    EXPECT_THROW(NumRoundSatExt(-kNumberNaN), EInvalidOp);
}

TEST(NumberL, SignTreatsZeroAsPositive)
{
    EXPECT_EQ(NumSignF(0.0), 1.0);
    EXPECT_EQ(NumSignF(-0.0), 1.0);
    EXPECT_EQ(NumSignF(-1e-300), -1.0);
    EXPECT_EQ(NumSignExt(-kNumberInf), -1.0);
    EXPECT_EQ(NumSignExt(5), 1.0);
}

TEST(NumberL, Log2FloorGoesThroughSinglePrecision)
{
    // Near 20, singles lie about 1.9e-6 apart. log2(2^20 - 1) is about 1.4e-6 below 20 and rounds
    // to the single beneath it, so the floor is 19. log2(2^21 - 1) is about 0.7e-6 below 21 and
    // rounds up to 21 itself. Negative input counts by its magnitude: -7 gives 2.
    struct Case { int32_t n, log2; };
    const Case cases[] = {
        {1, 0}, {2, 1}, {3, 1}, {1023, 9}, {1024, 10}, {-1024, 10}, {-7, 2},
        {1048575, 19},     // 2^20 - 1 is still exact
        {2097151, 21},     // 2^21 - 1 counts as 2^21
        {16777215, 24},    // 2^24 - 1 likewise
        {33554431, 25},    // not even representable as a single
        {INT32_MAX, 31},
        {-INT32_MAX, 31},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumLog2Floor(c.n), c.log2) << c.n;
}

TEST(NumberL, Log2FloorRejectsZeroAndTheMostNegativeValue)
{
    // INT32_MIN has no positive counterpart in 32 bits, so taking its magnitude overflows, which
    // is a different error from zero having no logarithm.
    EXPECT_THROW(NumLog2Floor(INT32_MIN), EIntOverflow);
    EXPECT_THROW(NumLog2Floor(0), ERangeError);
}

TEST(NumberL, PointerAdditionFailsWhenTheAddressWraps)
{
    char buf[16];
    EXPECT_EQ(NumPtrAdd(buf, 10), static_cast<void *>(buf + 10));
    // This pointer is used as a number and never dereferenced. Adding 3 lands exactly on the last
    // address, and adding 4 would wrap to 0.
    void *top = reinterpret_cast<void *>(UINTPTR_MAX - 3);
    EXPECT_EQ(NumPtrAdd(top, 3), reinterpret_cast<void *>(UINTPTR_MAX));
    EXPECT_THROW(NumPtrAdd(top, 4), EIntOverflow);
    EXPECT_THROW(NumPtrAdd(buf, UINT64_MAX), EIntOverflow);
}
