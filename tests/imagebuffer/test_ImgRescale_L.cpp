/*
 * Rescales arrays of a few pixels, in place and into a second array, and compares the whole
 * contents with values worked out by hand.
 */
#include "imagebuffer/ImgRescale_L.h"

#include "TestArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testutil::TTestArray;

TEST(ImgRescaleValues, MapsTheSourceRangeOntoTheTarget)
{
    struct TCase {
        std::vector<double> In;
        double Lo, Hi;
        std::vector<double> Want;
    };
    // In the third case the source runs from -4 to 4, so 2 becomes 1 + (2 + 4) * (3 - 1) / 8 =
    // 2.5.
    const TCase Cases[] = {
        {{10, 15, 20, 12.5}, 0, 100, {0, 50, 100, 25}},
        {{10, 15, 20, 12.5}, 100, 0, {100, 50, 0, 75}}, // Lo above Hi inverts
        {{-4, 0, 4, 2}, 1, 3, {1, 2, 3, 2.5}},
        {{7, 7, 7, 7}, 30, 90, {30, 30, 30, 30}}, // no range: the low end
    };
    for (const TCase &C : Cases) {
        TTestArray A(2, 2, itFloat32);
        A.Set(C.In);
        ASSERT_TRUE(ImgRescaleValues(A.Handle, A.Handle, C.Lo, C.Hi));
        EXPECT_EQ(A.Grey(), C.Want) << C.Lo << ".." << C.Hi;
    }
}

TEST(ImgRescaleValues, RefusesWithoutATargetOrRoom)
{
    TTestArray A(2, 2, itFloat32);
    A.Set({1, 2, 3, 4});
    // Lo and Hi both 0 count as no target.
    EXPECT_FALSE(ImgRescaleValues(A.Handle, A.Handle, 0, 0));
    TTestArray Small(1, 2, itFloat32);
    Small.Set({9, 9});
    // Small is one column narrower than A; both must keep their values.
    EXPECT_FALSE(ImgRescaleValues(Small.Handle, A.Handle, 0, 10));
    EXPECT_EQ(A.Grey(), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Small.Grey(), (std::vector<double>{9, 9}));
}

TEST(ImgRescaleValues, WritesIntoAnotherArrayOfItsOwnType)
{
    TTestArray S(3, 1, itFloat32);
    S.Set({0.0, 0.5, 1.0});
    TTestArray D(4, 2, itWord);
    D.Set({1, 1, 1, 1, 1, 1, 1, 1});
    // 0.5 lies halfway between 0 and 1 and becomes 1000 + 0.5 * 2000 = 2000.
    ASSERT_TRUE(ImgRescaleValues(D.Handle, S.Handle, 1000, 3000));
    // Only Source's rectangle is written.
    EXPECT_EQ(D.Grey(), (std::vector<double>{1000, 2000, 3000, 1, 1, 1, 1, 1}));
}

} // namespace
