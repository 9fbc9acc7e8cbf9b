// Inclusive rectangles and points.
#include "imagebuffer/Geometry_L.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Corners go in the order left, top, right, bottom, and both ends belong to the rectangle, so a
// width is Right - Left + 1.
TRect R(int32_t L, int32_t T, int32_t Rt, int32_t B)
{
    return TRect{L, T, Rt, B};
}

} // namespace

TEST(GeometryRect, InclusiveSizes)
{
    EXPECT_EQ(RectWidth(R(5, 0, 5, 0)), 1);
    EXPECT_EQ(RectWidth(R(5, 0, 4, 0)), 0);
    // An inverted rectangle is not clamped to zero: 0 - 10 + 1 = -9.
    EXPECT_EQ(RectWidth(R(10, 0, 0, 0)), -9);
    EXPECT_EQ(RectHeight(R(0, -3, 0, 3)), 7);

    TRect Rc = R(2, 3, 0, 0);
    // The top-left corner stays put, so 4 x 5 from (2, 3) ends at 2 + 4 - 1 = 5 and 3 + 5 - 1 = 7.
    RectSetSize(4, 5, Rc);
    EXPECT_EQ(Rc, R(2, 3, 5, 7));
    RectMoveTo(-10, 20, Rc);
    EXPECT_EQ(Rc, R(-10, 20, -7, 24));
    RectSetWidth(0, Rc);
    EXPECT_EQ(RectWidth(Rc), 0);

    TRect P;
    RectFromPoints(TPoint{4, 4}, TPoint{4, 4}, P);
    EXPECT_EQ(P, R(4, 4, 4, 4));
    RectFromPoints(TPoint{9, 1}, TPoint{2, 7}, P);
    EXPECT_EQ(P, R(2, 1, 9, 7));

    TRect N = R(9, 7, 2, 1);
    RectNormalize(N);
    EXPECT_EQ(N, R(2, 1, 9, 7));
    TDoubleRect D{TDoublePoint(3.5, 1), TDoublePoint(-1, 0.5)};
    DoubleRectNormalize(D);
    EXPECT_EQ(D.TopLeft, TDoublePoint(-1, 0.5));
    EXPECT_EQ(D.BottomRight, TDoublePoint(3.5, 1));
}

TEST(GeometryRect, CenterTruncatesTowardZero)
{
    // The sum -3 + 0 halves to -1.5, which becomes -1; rounding down would give -2.
    EXPECT_EQ(RectCenter(R(-3, 0, 0, 0)), (TPoint{-1, 0}));
    EXPECT_EQ(RectCenter(R(0, 0, 3, 5)), (TPoint{1, 2}));
}

TEST(GeometryRect, OverlapIntersectUnionAreInclusive)
{
    // An odd preset value shows whether a call wrote Out at all. It is set again before the
    // failing intersection, which must leave it alone.
    TRect Out = R(-7, -7, -7, -7);
    EXPECT_TRUE(RectsOverlap(R(0, 0, 10, 10), R(10, 5, 20, 20)));
    EXPECT_TRUE(RectIntersect(R(0, 0, 10, 10), R(10, 5, 20, 20), Out));
    EXPECT_EQ(Out, R(10, 5, 10, 10));

    Out = R(-7, -7, -7, -7);
    EXPECT_FALSE(RectsOverlap(R(0, 0, 10, 10), R(11, 0, 20, 10)));
    EXPECT_FALSE(RectIntersect(R(0, 0, 10, 10), R(11, 0, 20, 10), Out));
    EXPECT_EQ(Out, R(-7, -7, -7, -7));

    // No rectangle counts as empty.
    RectUnion(R(0, 0, -1, -1), R(5, 5, 6, 6), Out);
    // The first rectangle has width and height 0, yet its corner (0, 0) still pulls the union out
    // from (5, 5).
    EXPECT_EQ(Out, R(0, 0, 6, 6));

    EXPECT_TRUE(RectInRect(R(2, 2, 5, 5), R(0, 0, 5, 5)));
    EXPECT_FALSE(RectInRect(R(2, 2, 6, 5), R(0, 0, 5, 5)));
    EXPECT_FALSE(RectInRect(R(0, 0, 5, 5), R(2, 2, 5, 5)));

    EXPECT_TRUE(RectContainsPoint(R(0, 0, 4, 4), TPoint{4, 0}));
    EXPECT_FALSE(RectContainsPoint(R(0, 0, 4, 4), TPoint{5, 0}));
    EXPECT_TRUE(RectContainsDoublePoint(R(0, 0, 4, 4), TDoublePoint(4, 2)));
    EXPECT_FALSE(RectContainsDoublePoint(R(0, 0, 4, 4), TDoublePoint(4.5, 2)));
}

TEST(GeometryRect, MoveIntoArea)
{
    // Fits: moved, not resized, from each side.
    struct Case {
        TRect In, Out;
    } Cases[] = {
        {R(-5, 2, 4, 6), R(0, 2, 9, 6)},
        {R(3, -4, 6, 0), R(3, 0, 6, 4)},
        {R(95, 10, 104, 12), R(90, 10, 99, 12)},
        {R(0, 48, 1, 52), R(0, 45, 1, 49)},
        {R(10, 10, 20, 20), R(10, 10, 20, 20)},
    };
    for (const Case &C : Cases) {
        TRect Rc = C.In;
        // The last two numbers are sizes, so the final column is 99 and the final row 49. A
        // rectangle 10 wide at 95 therefore moves to 90..99.
        RectMoveIntoArea(0, 0, 100, 50, Rc);
        EXPECT_EQ(Rc, C.Out);
    }
    // Wider than the area: ends on exactly the area's columns.
    TRect Wide = R(-3, 5, 26, 8);
    RectMoveInto(R(0, 0, 19, 19), Wide);
    EXPECT_EQ(Wide, R(0, 5, 19, 8));
}

TEST(GeometryRect, FitSizesAndAligns)
{
    const TRect Src = R(0, 0, 99, 49);
    const TRect Dst = R(100, 100, 139, 139);
    TRect Out;
    RectFit(Src, Dst, rfAlignCenter, rfAlignCenter, rfSizeAspect, Out);
    EXPECT_EQ(Out, R(100, 110, 139, 129)); // 40 x 20, 10 free above and below

    RectFit(Src, Dst, rfAlignCenter, rfAlignCenter, rfSizeKeep, Out);
    // The source keeps its 100 x 50 size and sticks out evenly: 100 + (40 - 100) / 2 = 70 and 100
    // + (40 - 50) / 2 = 95.
    EXPECT_EQ(Out, R(70, 95, 169, 144));

    RectFit(Src, Dst, rfAlignNone, rfAlignNone, rfSizeHeight, Out);
    EXPECT_EQ(Out, R(0, 0, 99, 39));
    RectFit(Src, Dst, rfAlignNone, rfAlignNone, rfSizeWidth, Out);
    EXPECT_EQ(Out, R(0, 0, 39, 49));
    RectFit(Src, Dst, rfAlignStart, rfAlignEnd, rfSizeBoth, Out);
    EXPECT_EQ(Out, Dst);
    RectFit(R(0, 0, 9, 4), Dst, rfAlignEnd, rfAlignStart, rfSizeKeep, Out);
    // Aligned to the end, 10 columns finish on 139 and so start at 130.
    EXPECT_EQ(Out, R(130, 100, 139, 104));

    // A small source is enlarged.
    RectFit(R(0, 0, 3, 1), R(0, 0, 99, 99), rfAlignStart, rfAlignStart, rfSizeAspect, Out);
    // The tighter factor is 100 / 4 = 25, which turns 4 x 2 into 100 x 50.
    EXPECT_EQ(Out, R(0, 0, 99, 49));
}

TEST(GeometryRect, ScaleTruncatesOriginAndRoundsSize)
{
    TRect Rc = R(3, 3, 12, 12);
    RectScale(0.5, Rc);
    // The origin 1.5 drops to 1 and the size 10 becomes 5, giving 1..5. Scaling the right edge
    // itself would give 6.
    EXPECT_EQ(Rc, R(1, 1, 5, 5));
    Rc = R(-3, 0, 2, 3); // 6 x 4
    RectScale(0.25, Rc); // origin -0.75 -> 0, width 1.5 -> 2
    EXPECT_EQ(Rc, R(0, 0, 1, 0));
}

TEST(GeometryRect, OverflowAndRangeAreReported)
{
    // The full int32 span holds 2^32 columns, which no int32 result can carry.
    EXPECT_THROW(RectWidth(R(INT32_MIN, 0, INT32_MAX, 0)), EIntOverflow);
    TPoint P{INT32_MAX, 0};
    EXPECT_THROW(PointOffset(1, 0, P), EIntOverflow);
    TRect Big = R(0, 0, 9, 9);
    // Integer sums that leave the range raise EIntOverflow, while a scaled size too large for
    // int32 raises ERangeError.
    EXPECT_THROW(RectScale(1e10, Big), ERangeError);
    TRect Rc = R(0, 0, 1, 0);
    EXPECT_THROW(RectAddSides(0, 0, INT32_MAX, 0, Rc), EIntOverflow);
}
