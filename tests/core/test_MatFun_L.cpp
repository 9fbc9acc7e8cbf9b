/*
 * Pins down the numeric helpers: arithmetic that returns zero at its limits, bounded exponentials,
 * per-channel colour operations, sorting, line fitting, interpolation and the sine and cosine
 * tables. Most tests compare results with fixed values, many of them chosen right at a threshold
 * or a rounding tie. The sort tests compare with std::sort or check that the records are only
 * permuted. The tables are global state, so their fixture releases them before and after each
 * test.
 */
#include "core/Errors_L.h"
#include "core/MatFun_L.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {
constexpr double kMatFunNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(MatFunL, SafeArithmeticGivesZeroAtItsLimits)
{
    struct Case { const char *what; double got, want; };
    // The limits apply to each operand, not to the result: 3.3e38 + 3.3e38 gives 6.6e38, while a
    // single operand of 3.4e38 gives 0. For products the operand limit is 3.4e19, so even 4e19 * 1
    // gives 0. A divisor of magnitude 1e-12 or less also gives 0.
    const Case cases[] = {
        {"add at limit", MathSafeAdd(3.4e38, 1), 0},
        {"add negative limit", MathSafeAdd(1, -3.4e38), 0},
        {"add below limit", MathSafeAdd(3.3e38, 3.3e38), 6.6e38},
        {"add NaN", MathSafeAdd(kMatFunNaN, 1), 0},
        {"sub at limit", MathSafeSub(1, 3.4e38), 0},
        {"sub below limit", MathSafeSub(-3.3e38, 3.3e38), -6.6e38},
        {"mul below limit", MathSafeMul(1e19, 1e19), 1e38},
        {"mul above limit", MathSafeMul(4e19, 1), 0},
        {"mul at limit", MathSafeMul(1, -3.4e19), 0},
        {"div tiny", MathSafeDiv(1, 1e-13), 0},
        {"div at threshold", MathSafeDiv(1, -1e-12), 0},
        {"div above threshold", MathSafeDiv(1, 2e-12), 5e11},
        {"div zero", MathSafeDiv(0, 0), 0},
        {"sqr", MathSafeSqr(-3), 9},
        {"sqr above limit", MathSafeSqr(4e19), 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(c.got, c.want) << c.what;
}

TEST(MatFunL, SignedLogarithmAndSquareRoot)
{
    EXPECT_DOUBLE_EQ(MathSignedLn(std::numbers::e), 1);
    // The logarithm is taken of the magnitude and then gets the sign of the argument: -e gives -1.
    EXPECT_DOUBLE_EQ(MathSignedLn(-std::numbers::e), -1);
    EXPECT_EQ(MathSignedLn(0), 0);
    EXPECT_EQ(MathSignedSqrt(-4), -2);
    EXPECT_EQ(MathSignedSqrt(4), 2);
    // A magnitude of 1e-12 still counts as zero, while 2e-12 on the next line gets its real root.
    EXPECT_EQ(MathSignedSqrt(-1e-12), 0);
    EXPECT_DOUBLE_EQ(MathSignedSqrt(2e-12), std::sqrt(2e-12));
}

TEST(MatFunL, ExpAndPowerStayFinite)
{
    // The exponent is held within -88 to 88. exp(88) is about 1.65e38, which still fits a single.
    EXPECT_EQ(MathSafeExp(1000), std::exp(88.0));
    EXPECT_EQ(MathSafeExp(-1000), std::exp(-88.0));
    EXPECT_DOUBLE_EQ(MathSafeExp(1), std::numbers::e);
    EXPECT_EQ(MathSafePower(0, 5), 0);
    EXPECT_EQ(MathSafePower(5, 0), 1);
    EXPECT_EQ(MathSafePower(0, 0), 1);  // the exponent is looked at first
    EXPECT_DOUBLE_EQ(MathSafePower(2, 3), 8);
    EXPECT_DOUBLE_EQ(MathSafePower(2, -1), 0.5);
    // Matches exp(2 * MathSignedLn(-2)) = exp(-1.386) = 0.25, since the signed logarithm of -2 is
    // -ln 2.
    EXPECT_DOUBLE_EQ(MathSafePower(-2, 2), 0.25);
    // 100 * ln 10 is about 230, so the exponent bound of 88 takes effect here too.
    EXPECT_EQ(MathSafePower(10, 100), std::exp(88.0));
    EXPECT_EQ(MathIdentity(-7.25), -7.25);
}

namespace {
// Collects the first operand of each call, which reveals the channel order. It is shared by the
// checks below and must be cleared before each one.
std::vector<double> gCalls;
double RecordSub(double A, double B)
{
    gCalls.push_back(A);
    return A - B;
}
} // namespace

TEST(MatFunL, VectorOpsGoChannelByChannelInBgrOrder)
{
    gCalls.clear();
    TRGBF32 a{1, 2, 3}, b{0.5f, 0.25f, 4};
    MathVec3Op(a, a, b, RecordSub);  // the result may be an operand
    // The original 1, 2, 3 show that each channel of a is read before its own result overwrites
    // it, in the order b, g, r.
    EXPECT_EQ(gCalls, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(a.b, 0.5f);
    EXPECT_EQ(a.g, 1.75f);
    EXPECT_EQ(a.r, -1.0f);

    gCalls.clear();
    TRGBF32 r{};
    MathVec3ScalarOp(r, TRGBF32{10, 20, 30}, 0.1f, RecordSub);
    EXPECT_EQ(gCalls, (std::vector<double>{10, 20, 30}));
    // Computed in double with the single scalar, then stored as singles.
    EXPECT_EQ(r.b, static_cast<float>(10.0 - double(0.1f)));
    EXPECT_EQ(r.r, static_cast<float>(30.0 - double(0.1f)));
}

TEST(MatFunL, NumericSortsSortAscendingAndOnlyTheGivenCount)
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> dist(-1000, 1000);
    // The sizes run from the smallest sortable count to one large enough to take the sort through
    // many partitions.
    for (int n : {2, 3, 17, 1000, 20000}) {
        std::vector<double> d(n);
        for (double &v : d)
            v = std::floor(dist(rng) / 50);  // plenty of duplicates
        // The values are whole numbers from -20 to 19, which a single holds exactly, so both sorts
        // can be compared with the same expected list.
        std::vector<float> f(d.begin(), d.end());
        std::vector<double> want = d;
        std::sort(want.begin(), want.end());
        MathSortDoubles(n, d.data());
        MathSortSingles(n, f.data());
        EXPECT_EQ(d, want) << n;
        EXPECT_EQ(std::vector<double>(f.begin(), f.end()), want) << n;
    }

    std::vector<double> prefix{5, 4, 3, 2, 1};
    MathSortDoubles(3, prefix.data());
    EXPECT_EQ(prefix, (std::vector<double>{3, 4, 5, 2, 1}));

    // All-equal and descending data are the classic inputs that make a plain quicksort quadratic
    // or deeply recursive. For the equal values, finishing is the whole test.
    std::vector<double> same(50000, 7.0), desc(50000);
    for (size_t i = 0; i < desc.size(); ++i)
        desc[i] = double(desc.size() - i);
    MathSortDoubles(int32_t(same.size()), same.data());
    MathSortDoubles(int32_t(desc.size()), desc.data());
    EXPECT_TRUE(std::is_sorted(desc.begin(), desc.end()));

    std::vector<double> untouched{2, 1};
    // Counts below 2 and null data must return without touching anything, so the unsorted pair
    // stays 2, 1.
    MathSortDoubles(1, untouched.data());
    MathSortDoubles(0, untouched.data());
    MathSortDoubles(-5, untouched.data());
    MathSortDoubles(2, nullptr);
    MathSortSingles(2, nullptr);
    EXPECT_EQ(untouched, (std::vector<double>{2, 1}));
}

namespace {
#pragma pack(push, 1)
// Packing puts nValue at offset 3 and makes the size odd, so the sort has to move items by their
// byte size and cannot rely on alignment.
struct TTag {  // 7 bytes, like a packed record of a file directory
    uint16_t nTag;
    uint8_t bFill;
    uint32_t nValue;
};
#pragma pack(pop)
static_assert(sizeof(TTag) == 7);

int32_t CompareTags(const void *A, const void *B)
{
    // Copied out because the sort may pass addresses that are not aligned for the fields.
    TTag a, b;
    std::memcpy(&a, A, sizeof a);
    std::memcpy(&b, B, sizeof b);
    // Both tags are widened from 16 bits, so the difference stays within -65535 to 65535 and
    // cannot overflow.
    return int32_t(a.nTag) - int32_t(b.nTag);
}

// Reads both items, so a scan past the data faults instead of spinning.
int32_t AlwaysBefore(const void *A, const void *B)
{
    // Volatile keeps the compiler from dropping the two reads, whose result is not needed.
    volatile uint8_t sink = *static_cast<const uint8_t *>(A) ^ *static_cast<const uint8_t *>(B);
    (void)sink;
    return -1;
}

std::vector<TTag> MakeTags(int n)
{
    // The fixed seed makes every call with the same n return identical records, which the test of
    // ignored arguments uses to get a reference copy.
    std::mt19937 rng(7);
    std::vector<TTag> tags(n);
    // Only 300 tag values exist, so 500 records must contain duplicates, while nValue is unique
    // and identifies each record.
    for (int i = 0; i < n; ++i)
        tags[i] = TTag{uint16_t(rng() % 300), uint8_t(i), uint32_t(i)};
    return tags;
}

std::vector<uint32_t> Values(const std::vector<TTag> &tags)
{
    std::vector<uint32_t> v;
    for (const TTag &t : tags)
        v.push_back(uint32_t{t.nValue});  // a copy: the field is unaligned
    // Sorted so that two lists can be compared as sets of records, whatever order the tags are in.
    std::sort(v.begin(), v.end());
    return v;
}
} // namespace

TEST(MatFunL, ItemSortOrdersRecordsByTheCallback)
{
    std::vector<TTag> tags = MakeTags(500);
    const std::vector<uint32_t> before = Values(tags);
    MathSortItems(tags.data(), int32_t(tags.size()), sizeof(TTag), CompareTags);
    for (size_t i = 1; i < tags.size(); ++i)
        ASSERT_LE(CompareTags(&tags[i - 1], &tags[i]), 0) << i;
    EXPECT_EQ(Values(tags), before);  // every record still there, whole

    std::vector<TTag> copy = MakeTags(20);
    // A null callback, an item size of 0 and null data each make the call do nothing, so the
    // records must still match a freshly made set byte for byte.
    MathSortItems(copy.data(), 20, sizeof(TTag), nullptr);
    MathSortItems(copy.data(), 20, 0, CompareTags);
    MathSortItems(nullptr, 20, sizeof(TTag), CompareTags);
    EXPECT_EQ(std::memcmp(copy.data(), MakeTags(20).data(), 20 * sizeof(TTag)), 0);
}

TEST(MatFunL, ItemSortStaysInsideTheDataWithAnInconsistentCallback)
{
    // A callback that puts every item before every other one would run the
    // scans off both ends of the data; the items must only be permuted.
    std::vector<TTag> tags = MakeTags(64);
    const std::vector<uint32_t> before = Values(tags);
    MathSortItems(tags.data(), int32_t(tags.size()), sizeof(TTag), AlwaysBefore);
    // No order can be expected from such a callback, only that no record is lost, doubled or torn.
    EXPECT_EQ(Values(tags), before);
}

TEST(MatFunL, LinearFit)
{
    double slope = -1, intercept = -1;
    EXPECT_TRUE(MathLinearFit(3, std::vector<double>{1, 2, 3}, std::vector<double>{2, 4, 6},
                              slope, intercept));
    EXPECT_DOUBLE_EQ(slope, 2);
    EXPECT_NEAR(intercept, 0, 1e-12);

    // y = 3x - 1 with residuals +1, -1, -1, +1 that do not tilt the line.
    const std::vector<double> x{0, 1, 2, 3}, y{0, 1, 4, 9};
    EXPECT_TRUE(MathLinearFit(4, x, y, slope, intercept));
    EXPECT_DOUBLE_EQ(slope, 3);
    EXPECT_NEAR(intercept, -1, 1e-12);

    // Only the first N points count.
    EXPECT_TRUE(MathLinearFit(2, x, y, slope, intercept));
    // The first two points are (0, 0) and (1, 1), which give slope 1. Using all four would give 3
    // again.
    EXPECT_DOUBLE_EQ(slope, 1);
    EXPECT_NEAR(intercept, 0, 1e-12);

    // All X equal: the divisor 1 stands in for 0 and the fit says so.
    EXPECT_FALSE(MathLinearFit(3, std::vector<double>{2, 2, 2}, std::vector<double>{1, 5, 9},
                               slope, intercept));
    // Even when the fit returns false, both outputs must be usable numbers, not infinity or NaN.
    EXPECT_TRUE(std::isfinite(slope));
    EXPECT_TRUE(std::isfinite(intercept));
    EXPECT_FALSE(MathLinearFit(0, {}, {}, slope, intercept));

    // N may not exceed the length of either array: here only Y is too short, on the next line both
    // are.
    EXPECT_THROW(MathLinearFit(4, x, std::vector<double>{1, 2, 3}, slope, intercept), ERangeError);
    EXPECT_THROW(MathLinearFit(5, x, y, slope, intercept), ERangeError);
}

TEST(MatFunL, LerpOfNumbers)
{
    // The third argument is the number of steps and the fourth the current step: 0 + 10 * 1 / 4 =
    // 2.5. Step counts of magnitude 9e-7 return the start value, and the last case shows that the
    // result may leave the range.
    EXPECT_EQ(MathLerp(0, 10, 4, 1), 2.5);
    EXPECT_EQ(MathLerp(3, 10, 9e-7, 1), 3);
    EXPECT_EQ(MathLerp(3, 10, -9e-7, 1), 3);
    EXPECT_EQ(MathLerp(0, 10, -2, 1), -5);
}

TEST(MatFunL, LerpOfColoursRoundsHalfToEvenAndClamps)
{
    struct Case { TRGB24 c1, c2; int32_t steps, step; TRGB24 want; };
    const TRGB24 black{0, 0, 0}, white{255, 255, 255};
    // Each channel moves by step / steps, so -1 of -2 is the same half way as 1 of 2. With 0 steps
    // the first colour is returned, and steps beyond either end are held at 0 or 255.
    const Case cases[] = {
        {black, white, 2, 1, {128, 128, 128}},  // 127.5 rounds to the even 128
        {black, white, 2, 3, {255, 255, 255}},
        {black, white, 2, -1, {0, 0, 0}},
        {black, white, -2, -1, {128, 128, 128}},
        {white, black, 0, 5, {255, 255, 255}},
        {{10, 20, 30}, {20, 20, 0}, 4, 1, {12, 20, 22}},  // 12.5 and 22.5 round down
        {{10, 20, 30}, {20, 20, 0}, 4, 4, {20, 20, 0}},
        {black, white, 3, INT32_MAX, {255, 255, 255}},
    };
    for (const Case &c : cases) {
        const TRGB24 got = MathLerpColor(c.c1, c.c2, c.steps, c.step);
        EXPECT_EQ(got.b, c.want.b) << c.steps << " " << c.step;
        EXPECT_EQ(got.g, c.want.g) << c.steps << " " << c.step;
        EXPECT_EQ(got.r, c.want.r) << c.steps << " " << c.step;
    }
    // INT32_MIN has no positive counterpart in int32, so this step count is refused with an
    // exception.
    EXPECT_THROW(MathLerpColor(black, white, INT32_MIN, 1), EIntOverflow);
}

TEST(MatFunL, ClampedInterpolation)
{
    struct Case { double x1, x2, x, y1, y2, want; };
    // In the row with 8e307 the span 1.6e308 still fits a double, but 200 * 8e307 does not.
    // Dividing first gives 0.5 * 200 = 100. X values outside the span take the Y of the nearer
    // point.
    const Case cases[] = {
        {0, 10, 2.5, 0, 100, 25},
        {10, 0, 5, 100, 0, 50},      // points exchanged
        {10, 0, 2, 100, 0, 20},
        {0, 10, -1, 7, 9, 7},
        {0, 10, 11, 7, 9, 9},
        {10, 0, 11, 100, 0, 100},    // beyond the larger X: its Y
        {3, 3, 100, 7, 9, 7},        // no span: Y1
        {3, 3 + 5e-7, 100, 7, 9, 7},
        {-8e307, 8e307, 0, 200, 0, 100}, // (Y2 - Y1) (X - X1) overflows
        {0, 1e308, 2.5e307, 0, 1e10, 2.5e9},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(MathInterpClamped(c.x1, c.x2, c.x, c.y1, c.y2), c.want)
            << c.x1 << " " << c.x2 << " " << c.x;
}

TEST(MatFunL, ClampedIntegerInterpolationRoundsHalvesAwayFromZero)
{
    // One quarter of the way from 0 to 2 is 0.5, which rounds to 1. The mirrored case gives -0.5
    // and rounds to -1, so the sign does not change the rule.
    EXPECT_EQ(MathInterpClampedInt(0, 4, 1, 0, 2), 1);
    EXPECT_EQ(MathInterpClampedInt(0, 4, 1, 0, -2), -1);
    EXPECT_EQ(MathInterpClampedInt(0, 4, 3, 0, -2), -2);
    EXPECT_EQ(MathInterpClampedInt(4, 0, 3, -2, 0), -2);  // exchanged, then -1.5
    // The full int32 span does not overflow on the way.
    EXPECT_EQ(MathInterpClampedInt(0, 1, 0.5, INT32_MIN, INT32_MAX), -1);
    // X = 2 lies beyond the span and must give exactly Y2. Half way, above, the result is -0.5,
    // which rounds to -1.
    EXPECT_EQ(MathInterpClampedInt(0, 1, 2, INT32_MIN, INT32_MAX), INT32_MAX);
    // NaN is neither below nor above the span, so clamping cannot catch it; the conversion to an
    // integer has to refuse it.
    EXPECT_THROW(MathInterpClampedInt(0, 1, kMatFunNaN, 0, 10), EInvalidOp);
}

class MatFunTables : public ::testing::Test {
protected:
    // Starts from released tables, so the test sees a real build even if earlier code has already
    // built them.
    void SetUp() override { MatFunDone(); }
    void TearDown() override { MatFunDone(); }
};

TEST_F(MatFunTables, SinCosTablesCoverMinusTwoPiToTwoPi)
{
    MathBuildSinCosTables();
    const int32_t n = MathSinCosN;
    // The tables step by 1/200 radian, and 2 pi * 200 = 1256.6 is rounded up to 1257 so that the
    // full turn is covered. Index n is angle 0, and index n + k is angle k / 200, hence 2n + 1
    // entries.
    ASSERT_EQ(n, 1257);
    ASSERT_EQ(MathCosTable.size(), size_t(2 * n + 1));
    ASSERT_EQ(MathSinTable.size(), size_t(2 * n + 1));
    EXPECT_EQ(MathCosTable[n], 1.0);
    EXPECT_EQ(MathSinTable[n], 0.0);
    EXPECT_DOUBLE_EQ(MathCosTable[n + 200], std::cos(1.0));
    EXPECT_DOUBLE_EQ(MathSinTable[n - 200], std::sin(-1.0));
    // The first entry is at -1257 / 200 = -6.285, just past -2 pi.
    EXPECT_DOUBLE_EQ(MathSinTable[0], std::sin(-1257.0 / 200));
    EXPECT_DOUBLE_EQ(MathCosTable[2 * n], std::cos(1257.0 / 200));

    // An unchanged address after the second call shows that tables already built are kept, so
    // pointers into them stay valid.
    const double *before = MathCosTable.data();
    MathBuildSinCosTables();
    EXPECT_EQ(MathCosTable.data(), before);
    EXPECT_EQ(MathSinCosN, 1257);

    MatFunDone();
    EXPECT_TRUE(MathCosTable.empty());
    EXPECT_TRUE(MathSinTable.empty());
}
