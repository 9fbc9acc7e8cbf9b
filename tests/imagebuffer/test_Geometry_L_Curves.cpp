/*
 * Checks the integer outlines of circles, arcs, sectors and Bezier curves, and the fitting of
 * lines, circles, ellipses and boxes to point sets. The curve tests compare short outlines point
 * by point, and longer ones by properties such as closure, gaps, bounds and distance from the true
 * curve. The fits overwrite the point array they are given, so tests that need the input again
 * copy it first. Outputs are often preset to odd values, which shows whether a failing call wrote
 * them. Coordinates follow the screen, with y growing downwards.
 */
#include "imagebuffer/Geometry_L.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

constexpr double GeometryCurvesPi = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TDynPointArr Pts(std::initializer_list<TPoint> L)
{
    return TDynPointArr(L);
}

// The array is taken by value, so the caller's points stay as they are and can serve as the
// reference for several shifts.
TDynPointArr Shifted(TDynPointArr P, int32_t DX, int32_t DY)
{
    for (TPoint &Q : P)
        Q = TPoint{Q.X + DX, Q.Y + DY};
    return P;
}

// Diagonal neighbours count as touching, and so do equal points. The second matters for circles,
// whose outline repeats the points where two octants meet.
bool Touching(const TPoint &A, const TPoint &B)
{
    return std::abs(A.X - B.X) <= 1 && std::abs(A.Y - B.Y) <= 1;
}

// Compares neighbours in the array, so a closed outline whose last point equals its first still
// passes.
bool HasNoRepeats(const TDynPointArr &P)
{
    for (size_t I = 1; I < P.size(); ++I)
        if (P[I] == P[I - 1])
            return false;
    return true;
}

TRect Bounds(const TDynPointArr &P)
{
    // Starting from the opposite extremes lets the first point set all four sides. An empty array
    // would return this inverted rectangle unchanged.
    TRect R{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const TPoint &Q : P) {
        R.Left = std::min(R.Left, Q.X);
        R.Top = std::min(R.Top, Q.Y);
        R.Right = std::max(R.Right, Q.X);
        R.Bottom = std::max(R.Bottom, Q.Y);
    }
    return R;
}

} // namespace

// ---------------------------------------------------------------------------
// Circles, arcs and sectors
// ---------------------------------------------------------------------------

TEST(GeoCurvesCircle, SmallRadiiInDrawingOrder)
{
    TDynPointArr P;
    GeoCirclePoints(0, 0, 1, P);
    // Eight octants of one point each. The walk starts below the centre, and each extreme point
    // appears twice in the cycle because two octants share it.
    EXPECT_EQ(P, Pts({{0, 1}, {1, 0}, {1, 0}, {0, -1}, {0, -1}, {-1, 0}, {-1, 0}, {0, 1}}));

    const TDynPointArr R2 = Pts({{0, 2}, {1, 2}, {2, 1}, {2, 0}, {2, 0}, {2, -1}, {1, -2}, {0, -2},
                                 {0, -2}, {-1, -2}, {-2, -1}, {-2, 0}, {-2, 0}, {-2, 1}, {-1, 2},
                                 {0, 2}});
    GeoCirclePoints(0, 0, 2, P);
    EXPECT_EQ(P, R2);
    GeoCirclePoints(10, -20, 2, P);
    EXPECT_EQ(P, Shifted(R2, 10, -20));

    GeoCirclePoints(3, 4, 0, P);
    // Radius 0 still yields one entry per octant, all on the centre. A negative radius gives no
    // points and also clears what the array held before.
    EXPECT_EQ(P, TDynPointArr(8, TPoint{3, 4}));
    GeoCirclePoints(3, 4, -1, P);
    EXPECT_TRUE(P.empty());
}

// Every radius gives a closed ring without gaps through the four extreme
// points, each point within a pixel of the true circle.
TEST(GeoCurvesCircle, ClosedGaplessRingForManyRadii)
{
    for (int32_t R = 1; R <= 60; ++R) {
        SCOPED_TRACE(R);
        TDynPointArr P;
        GeoCirclePoints(100, 200, R, P);
        // The eight octants have equal length, so the count is a multiple of 8. ASSERT stops here
        // on failure; the checks below rely on a sound array.
        ASSERT_EQ(P.size() % 8, 0u);
        EXPECT_EQ(P.front(), (TPoint{100, 200 + R}));
        EXPECT_EQ(P.back(), P.front());
        for (size_t I = 1; I < P.size(); ++I)
            ASSERT_TRUE(Touching(P[I - 1], P[I])) << I;
        // The bounds must be exact: a tolerance of one pixel here would hide an outline that falls
        // short of its radius.
        EXPECT_EQ(Bounds(P), (TRect{100 - R, 200 - R, 100 + R, 200 + R}));
        for (const TPoint &Q : P)
            EXPECT_NEAR(std::hypot(Q.X - 100, Q.Y - 200), R, 1.0);
        // Counter-clockwise on the screen: right of the centre before the top.
        const auto At = [&](TPoint Q) { return std::find(P.begin(), P.end(), Q) - P.begin(); };
        // The search returns the first occurrence, which settles the doubled extreme points. With
        // y growing downwards, 200 - R is the top, so the order is bottom, right, top, left.
        EXPECT_LT(At({100 + R, 200}), At({100, 200 - R}));
        EXPECT_LT(At({100, 200 - R}), At({100 - R, 200}));
    }
}

TEST(GeoCurvesCircle, CoordinateOverflowRaises)
{
    TDynPointArr P;
    // The rightmost point would be INT32_MAX + 1. The sum must raise instead of wrapping round to
    // a large negative x.
    EXPECT_THROW(GeoCirclePoints(INT32_MAX, 0, 1, P), EIntOverflow);
}

TEST(GeoCurvesArc, HalfCircleCountEndsAndNoRepeats)
{
    TDynPointArr P;
    // Round(10 * 1.7 * pi / 2) = 27 points before repeats are dropped.
    GeoEllipseArcPoints(50, 50, 10, 10, 0, GeometryCurvesPi, 0, P);
    // At least two points are required before front and back are compared, since both calls are
    // undefined on an empty array.
    ASSERT_GE(P.size(), 2u);
    EXPECT_LE(P.size(), 27u);
    EXPECT_GT(P.size(), 20u);
    EXPECT_EQ(P.front(), (TPoint{60, 50}));
    EXPECT_EQ(P.back(), (TPoint{40, 50}));
    EXPECT_TRUE(HasNoRepeats(P));
    for (const TPoint &Q : P)
        EXPECT_GE(Q.Y, 50) << "0..pi runs below the centre (y grows downwards)";

    // A negative span walks from A0 down to A1.
    GeoEllipseArcPoints(50, 50, 10, 10, GeometryCurvesPi, 0, 0, P);
    EXPECT_EQ(P.front(), (TPoint{40, 50}));
    EXPECT_EQ(P.back(), (TPoint{60, 50}));

    // P still holds the previous arc, so this also shows that a zero span clears the array.
    GeoEllipseArcPoints(50, 50, 10, 10, 1, 1, 0, P);
    EXPECT_TRUE(P.empty());
}

// The start is pushed outwards to whole pixels, but rounding residues of
// cos and sin are not pushed a pixel off the curve.
TEST(GeoCurvesArc, StartPointPushedOutwards)
{
    struct Case {
        double A0;
        TPoint First;
    };
    // Pushing outwards means rounding away from zero on each axis, so -4.16 becomes -5. The pi / 3
    // case guards the exception: a plain ceiling of 5.000000000000001 would give 6, one pixel off
    // the curve.
    const Case Cases[] = {
        {0.3, {10, 3}},      // (9.55, 2.96) -> (10, 3)
        {2.0, {-5, 10}},     // (-4.16, 9.09) -> (-5, 10)
        {GeometryCurvesPi / 3, {5, 9}},    // (5.000000000000001, 8.66)
        {GeometryCurvesPi, {-10, 0}},      // (-10, 1.2e-15)
        {-GeometryCurvesPi / 2, {0, -10}}, // (6e-16, -10)
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.A0);
        TDynPointArr P;
        // A span of one radian is enough to keep the result from being empty; the end point plays
        // no part here.
        GeoEllipseArcPoints(0, 0, 10, 10, C.A0, C.A0 + 1, 0, P);
        ASSERT_FALSE(P.empty());
        EXPECT_EQ(P.front(), C.First);
    }
}

TEST(GeoCurvesArc, RotationTurnsTheMajorAxis)
{
    TDynPointArr P;
    GeoEllipseArcPoints(0, 0, 20, 5, 0, 2 * GeometryCurvesPi, 0, P);
    EXPECT_EQ(Bounds(P), (TRect{-20, -5, 20, 5}));
    // The count follows the larger radius: 20 * 1.7 * 2 pi / 2 = 106.8, rounded to 107. Dropped
    // repeats can lower it.
    EXPECT_LE(P.size(), 107u);

    // A quarter turn: (x, y) -> (y, -x), so the start (20, 0) lands on (0, -20).
    GeoEllipseArcPoints(0, 0, 20, 5, 0, 2 * GeometryCurvesPi, GeometryCurvesPi / 2, P);
    EXPECT_EQ(P.front(), (TPoint{0, -20}));
    EXPECT_EQ(Bounds(P), (TRect{-5, -20, 5, 20}));
    EXPECT_TRUE(HasNoRepeats(P));

    // A NaN angle has no usable point count, so it must raise before any points are produced.
    EXPECT_THROW(GeoEllipseArcPoints(0, 0, 20, 5, 0, NaN, 0, P), ERangeError);
}

TEST(GeoCurvesSector, PieRingAndArc)
{
    // Round(10 * 1.7 * (pi / 2) / 2) = 13 points per arc.
    const double A1 = GeometryCurvesPi / 2;
    TDynPointArr Outer, Pie, Ring, Swapped;
    GeoSectorPoints(0, 0, 0, 10, 0, A1, Outer, false);
    ASSERT_EQ(Outer.size(), 13u);
    EXPECT_EQ(Outer.front(), (TPoint{10, 0}));
    EXPECT_EQ(Outer.back(), (TPoint{0, 10}));

    GeoSectorPoints(0, 0, 0, 10, 0, A1, Pie, true);
    ASSERT_EQ(Pie.size(), 14u);
    EXPECT_EQ(Pie.front(), (TPoint{0, 0}));
    // The pie is the centre followed by the unchanged outer arc, hence 1 + 13 = 14 points.
    EXPECT_TRUE(std::equal(Outer.begin(), Outer.end(), Pie.begin() + 1));

    // Inner arc from A1 back to A0, then the outer arc from A0 to A1.
    GeoSectorPoints(0, 0, 5, 10, 0, A1, Ring, true);
    // Both arcs have 13 points, 26 in all. The inner radius on its own would give only Round(5 *
    // 1.7 * (pi / 2) / 2) = 7, so the outer radius sets the count for both.
    ASSERT_EQ(Ring.size(), 26u);
    EXPECT_EQ(Ring.front(), (TPoint{0, 5}));
    // Index 12 ends the inner arc at angle 0, and index 13 starts the outer arc at the same angle.
    // Walking the inner arc backwards keeps the outline from crossing itself.
    EXPECT_EQ(Ring[12], (TPoint{5, 0}));
    EXPECT_TRUE(std::equal(Outer.begin(), Outer.end(), Ring.begin() + 13));

    // The order of the two radii does not matter: 10 and 5 give the same ring as 5 and 10.
    GeoSectorPoints(0, 0, 10, 5, 0, A1, Swapped, true);
    EXPECT_EQ(Swapped, Ring);

    GeoSectorPoints(0, 0, 0, 10, 2, 2, Pie, true);
    EXPECT_TRUE(Pie.empty());
}

// ---------------------------------------------------------------------------
// Bezier curves and smoothing
// ---------------------------------------------------------------------------

TEST(GeoCurvesBezier, PointsInParameterOrder)
{
    const TPoint Q[3] = {{0, 0}, {10, 0}, {10, 10}};
    // The midpoint (7.5, 2.5) rounds halves to even.
    EXPECT_EQ(GeoBezier2(Q, 2), Pts({{0, 0}, {8, 2}, {10, 10}}));

    // Entry k lies at parameter k / N: 12 s^2 for s = 0, 1/4, ..., 1.
    const TPoint Slow[3] = {{0, 0}, {0, 0}, {12, 0}};
    // The unrounded values are 0, 0.75, 3, 6.75 and 12. Uneven spacing would expose a loop that
    // runs the parameter backwards, which a symmetric curve could hide.
    EXPECT_EQ(GeoBezier2(Slow, 4), Pts({{0, 0}, {1, 0}, {3, 0}, {7, 0}, {12, 0}}));

    const TPoint C[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // The cubic weights at the middle are 1/8, 3/8, 3/8 and 1/8, so y = (30 + 30) / 8 = 7.5, which
    // rounds to 8.
    EXPECT_EQ(GeoBezier3(C, 2), Pts({{0, 0}, {5, 8}, {10, 0}}));
    const TDynPointArr Many = GeoBezier3(C, 100);
    // N counts steps, so both end points are included and the array has N + 1 entries.
    ASSERT_EQ(Many.size(), 101u);
    EXPECT_EQ(Many.front(), C[0]);
    EXPECT_EQ(Many.back(), C[3]);
}

TEST(GeoCurvesBezier, BadArgumentsRaise)
{
    const TPoint Four[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    // EXPECT_THROW cannot look at the message, so the exception is caught by hand. FAIL covers the
    // case where nothing is thrown, which would otherwise pass unnoticed.
    try {
        GeoBezier2(Four, 5);
        FAIL() << "no exception";
    } catch (const EPictoraError &E) {
        EXPECT_STREQ(E.what(), "Points array length mismatch");
    }
    EXPECT_THROW(GeoBezier3(std::span<const TPoint>(Four, 3), 5), EPictoraError);
    // A wrong number of control points raises EPictoraError, but a step count below 1 raises
    // ERangeError. N = 0 would otherwise divide by zero when the parameter k / N is formed.
    EXPECT_THROW(GeoBezier3(Four, 0), ERangeError);
    EXPECT_THROW(GeoBezier2(std::span<const TPoint>(Four, 3), -1), ERangeError);
}

TEST(GeoCurvesSmooth, CountsAndEnds)
{
    const TDynPointArr Tri = Pts({{0, 0}, {100, 0}, {50, 80}});
    const TDynPointArr Q = GeoSmoothCurve(Tri, 30, true);
    // Three pieces of 30 steps share their joints, so 3 * 30 + 1 = 91. The curve starts at the
    // middle of the first edge, not at a vertex.
    ASSERT_EQ(Q.size(), 91u);
    EXPECT_EQ(Q.front(), (TPoint{50, 0}));
    EXPECT_EQ(Q.back(), Q.front());

    const TDynPointArr C = GeoSmoothCurve(Tri, 30, false);
    // Here each piece keeps both of its ends, so the count is 3 * 31 = 93.
    ASSERT_EQ(C.size(), 93u);
    EXPECT_EQ(C.front(), Tri[0]);
    EXPECT_EQ(C.back(), Tri[0]);
    // Through every vertex, each repeated where two pieces meet.
    for (size_t I = 0; I < 3; ++I) {
        EXPECT_EQ(C[I * 31], Tri[I]);
        EXPECT_EQ(C[I * 31 + 30], Tri[(I + 1) % 3]);
    }

    EXPECT_TRUE(GeoSmoothCurve(Pts({{0, 0}, {5, 5}}), 30, true).empty());
    EXPECT_TRUE(GeoSmoothCurve(Pts({{0, 0}, {5, 5}}), 30, false).empty());
}

TEST(GeoCurvesSmooth, QuadraticStaysInsideTheHullAndIsGapless)
{
    const TDynPointArr Square = Pts({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    const TDynPointArr Q = GeoSmoothCurve(Square, 30, true);
    ASSERT_EQ(Q.size(), 4u * 30 + 1);
    // A quadratic piece is a weighted mean of its control points, so the curve cannot leave the
    // square, even after rounding to whole pixels.
    const TRect B = Bounds(Q);
    EXPECT_GE(B.Left, 0);
    EXPECT_GE(B.Top, 0);
    EXPECT_LE(B.Right, 40);
    EXPECT_LE(B.Bottom, 40);
    for (size_t I = 1; I < Q.size(); ++I)
        ASSERT_LE(std::abs(Q[I].X - Q[I - 1].X) + std::abs(Q[I].Y - Q[I - 1].Y), 3) << I;
    // The edge midpoints lie on the curve.
    for (TPoint M : {TPoint{20, 0}, TPoint{40, 20}, TPoint{20, 40}, TPoint{0, 20}})
        EXPECT_NE(std::find(Q.begin(), Q.end(), M), Q.end());
}

TEST(GeoCurvesSmooth, CubicSquareIsSymmetricAndCollinearPointsAreSafe)
{
    const TDynPointArr Square = Pts({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    const TDynPointArr C = GeoSmoothCurve(Square, 10, false);
    // Pieces of 11 entries start at 0, 11, 22 and 33, one per edge. Entry 5 is thus the middle of
    // the top edge, and 22 + 5 the middle of the bottom edge.
    ASSERT_EQ(C.size(), 4u * 11);
    // The piece along the top edge bulges outwards (above y = 0) and is
    // mirrored by the piece along the bottom edge.
    EXPECT_LT(C[5].Y, 0);
    // The two middles mirror each other through the centre (20, 20), so each pair of coordinates
    // adds up to 40.
    EXPECT_EQ(C[5].X + C[22 + 5].X, 40);
    EXPECT_EQ(C[5].Y + C[22 + 5].Y, 40);

    const TDynPointArr Line = GeoSmoothCurve(Pts({{0, 0}, {10, 0}, {20, 0}}), 5, false);
    // Points on one line, or all on one spot, still give the full count of 3 * 6 = 18 entries.
    EXPECT_EQ(Line.size(), 18u);
    const TDynPointArr Same = GeoSmoothCurve(Pts({{3, 3}, {3, 3}, {3, 3}}), 5, false);
    EXPECT_EQ(Same, TDynPointArr(18, TPoint{3, 3}));
}

// ---------------------------------------------------------------------------
// Fits
// ---------------------------------------------------------------------------

TEST(GeoFitsRegression, CaseTable)
{
    struct Case {
        const char *Name;
        TDynDoublePointArr P;
        bool Ok;
        double K, B;
    };
    // For the least squares row the means are 1.5 and 1, the products of the deviations sum to 3
    // and their squares in x to 5. So K = 3 / 5 = 0.6 and B = 1 - 0.6 * 1.5 = 0.1.
    const Case Cases[] = {
        {"line", {{0, 1}, {1, 3}, {2, 5}, {3, 7}}, true, 2, 1},
        {"least squares", {{0, 0}, {1, 1}, {2, 1}, {3, 2}}, true, 0.6, 0.1},
        {"horizontal", {{0, 4}, {5, 4}, {9, 4}}, true, 0, 4},
        // No slope: false, K = 0 and the line x = B.
        {"vertical", {{7, 0}, {7, 5}, {7, 9}}, false, 0, 7},
        {"coincident", {{2, 3}, {2, 3}}, false, 0, 2},
        {"one point", {{1, 1}}, false, 0, 0},
        {"empty", {}, false, 0, 0},
        {"not a number", {{0, 0}, {1, NaN}, {2, 2}}, false, 0, 0},
        {"infinite", {{0, 0}, {INFINITY, 1}, {2, 2}}, false, 0, 0},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Neither preset matches an expected result, so a failing call that skipped its outputs
        // would be noticed.
        double K = 99, B = 99;
        EXPECT_EQ(GeoLinearRegression(C.P, K, B), C.Ok);
        EXPECT_NEAR(K, C.K, 1e-12);
        EXPECT_NEAR(B, C.B, 1e-12);
    }
}

// Raw sums of squares cancel for points far from the origin: the slope must
// stay exact there, and a vertical column must not turn into a random slope.
TEST(GeoFitsRegression, FarFromTheOrigin)
{
    TDynDoublePointArr P;
    // The squares of x add up to about 1e15, while the spread that decides the slope is only 82.5.
    // Sums taken about the mean keep it.
    for (int I = 0; I < 10; ++I)
        P.emplace_back(1e7 + I, 3 * (1e7 + I) + 5);
    double K, B;
    ASSERT_TRUE(GeoLinearRegression(P, K, B));
    EXPECT_NEAR(K, 3, 1e-9);

    P.clear();
    // 1000.1 has no exact binary form, so the mean of 1000 copies may differ from it by a tiny
    // residue. That residue must not count as horizontal spread.
    for (int I = 0; I < 1000; ++I)
        P.emplace_back(1000.1, I);
    EXPECT_FALSE(GeoLinearRegression(P, K, B));
    EXPECT_EQ(K, 0);
    EXPECT_NEAR(B, 1000.1, 1e-9);
}

TEST(GeoFitsCircle, FourPointsGiveFourPointsOnTheCircle)
{
    TDynDoublePointArr P = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    int32_t CX, CY, R;
    // The circle comes from the bounding box: centre (5, 5) and radius (10 + 10) / 4 = 5.
    ASSERT_TRUE(GeoFitCircle(P, CX, CY, R));
    EXPECT_EQ(CX, 5);
    EXPECT_EQ(CY, 5);
    EXPECT_EQ(R, 5);
    // Angles 0, 2pi/3, 4pi/3 and 2pi, offsets truncated toward zero.
    const TDynDoublePointArr Want = {{10, 5}, {3, 9}, {3, 1}, {10, 5}};
    // The last of the four points closes the circle, leaving three steps of 2 pi / 3. At the
    // second, the offsets -2.5 and 4.33 truncate to -2 and 4, giving (3, 9).
    EXPECT_EQ(P, Want);
}

TEST(GeoFitsCircle, RadiusIsTheMeanHalfSize)
{
    TDynDoublePointArr P = {{0, 0}, {30, 0}, {30, 10}, {0, 10}, {15, 5}, {2, 8}};
    int32_t CX, CY, R;
    ASSERT_TRUE(GeoFitCircle(P, CX, CY, R));
    // The box is 30 x 10, so the half-sizes 15 and 5 average to 10.
    EXPECT_EQ(R, 10);
    EXPECT_EQ(CX, 15);
    EXPECT_EQ(CY, 5);
    ASSERT_EQ(P.size(), 6u);
    for (const TDoublePoint &Q : P) {
        EXPECT_EQ(Q.X, std::trunc(Q.X));
        // Truncation can move each axis by almost 1, and so a point by up to about 1.41.
        EXPECT_NEAR(std::hypot(Q.X - 15, Q.Y - 5), 10, 1.5);
    }
    EXPECT_EQ(P.front(), P.back());
}

TEST(GeoFitsCircle, DegenerateSetsFailAndChangeNothing)
{
    struct Case {
        const char *Name;
        TDynDoublePointArr P;
    };
    // The diagonal set has a square bounding box, so box size alone cannot reject it; the points
    // must be tested for lying on one line. In the last size case the radius would be (1 + 1) / 4
    // = 0.5.
    const Case Cases[] = {
        {"two points", {{0, 0}, {10, 10}}},
        {"horizontal", {{0, 5}, {10, 5}, {20, 5}}},
        {"diagonal", {{0, 0}, {10, 10}, {20, 20}, {5, 5}}},
        {"coincident", {{4, 4}, {4, 4}, {4, 4}}},
        {"radius below a pixel", {{0, 0}, {1, 0}, {0, 1}}},
        {"not a number", {{0, 0}, {10, 0}, {NaN, 10}}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        TDynDoublePointArr P = C.P;
        int32_t CX = 7, CY = 7, R = 7;
        EXPECT_FALSE(GeoFitCircle(P, CX, CY, R));
        EXPECT_EQ(CX, 0);
        EXPECT_EQ(CY, 0);
        EXPECT_EQ(R, 0);
        ASSERT_EQ(P.size(), C.P.size());
        // The bytes are compared because NaN never equals itself, so == would fail on an untouched
        // NaN point.
        for (size_t I = 0; I < P.size(); ++I)
            EXPECT_TRUE(std::memcmp(&P[I], &C.P[I], sizeof(TDoublePoint)) == 0);
    }

    // A radius past int32 raises and leaves the points as they were.
    TDynDoublePointArr Huge = {{-3e9, -3e9}, {3e9, -3e9}, {3e9, 3e9}};
    const TDynDoublePointArr Before = Huge;
    int32_t CX, CY, R;
    EXPECT_THROW(GeoFitCircle(Huge, CX, CY, R), ERangeError);
    EXPECT_EQ(Huge, Before);
}

TEST(GeoFitsEllipse, AxisAlignedSet)
{
    // Steps of 30 degrees hit both ends of each axis, so the bounds are exactly 100 +- 20 and 50
    // +- 8, apart from floating-point residue.
    TDynDoublePointArr P;
    for (int I = 0; I < 12; ++I)
        P.emplace_back(100 + 20 * std::cos(I * GeometryCurvesPi / 6), 50 + 8 * std::sin(I * GeometryCurvesPi / 6));
    TPoint C1, C2, C3, C4;
    ASSERT_TRUE(GeoFitEllipse(P, C1, C2, C3, C4));
    EXPECT_EQ(C1, (TPoint{80, 42}));
    EXPECT_EQ(C2, (TPoint{120, 42}));
    EXPECT_EQ(C3, (TPoint{120, 58}));
    EXPECT_EQ(C4, (TPoint{80, 58}));
    ASSERT_EQ(P.size(), 12u);
    EXPECT_NEAR(P.front().X, 120, 1e-6);
    EXPECT_NEAR(P.front().Y, 50, 1e-6);
    for (const TDoublePoint &Q : P) {
        // This is the ellipse equation, equal to 1 on the curve.
        const double E = std::pow((Q.X - 100) / 20, 2) + std::pow((Q.Y - 50) / 8, 2);
        EXPECT_NEAR(E, 1, 0.15);
    }
}

// A tilted cloud: the corners form a rectangle turned to the regression
// line, and every input point lies inside it.
TEST(GeoFitsEllipse, TiltedSetFollowsTheRegressionLine)
{
    TDynDoublePointArr P;
    for (int I = 0; I < 16; ++I) {
        const double T = I * GeometryCurvesPi / 8, X = 60 * std::cos(T), Y = 15 * std::sin(T);
        const double A = 0.5; // tilt, clockwise on the screen
        P.emplace_back(300 + X * std::cos(A) - Y * std::sin(A),
                       200 + X * std::sin(A) + Y * std::cos(A));
    }
    // The fit replaces P with the ellipse outline, so the original cloud is kept for the
    // regression and for the test of the box.
    const TDynDoublePointArr In = P;
    double K, B;
    ASSERT_TRUE(GeoLinearRegression(In, K, B));
    TPoint C[4];
    ASSERT_TRUE(GeoFitEllipse(P, C[0], C[1], C[2], C[3]));
    ASSERT_EQ(P.size(), In.size());

    // C[0] to C[1] runs along the regression line. The tolerance allows for corners rounded to
    // whole pixels, which turns the edge slightly.
    const double Dir = std::atan2(double(C[1].Y - C[0].Y), double(C[1].X - C[0].X));
    EXPECT_NEAR(Dir, std::atan(K), 0.03);
    const auto Len = [](TPoint A, TPoint B) { return std::hypot(B.X - A.X, B.Y - A.Y); };
    EXPECT_NEAR(Len(C[0], C[1]), Len(C[3], C[2]), 1.5);
    EXPECT_NEAR(Len(C[1], C[2]), Len(C[0], C[3]), 1.5);
    // Inside the turned box: project onto its two edges.
    const double UX = C[1].X - C[0].X, UY = C[1].Y - C[0].Y;
    const double VX = C[3].X - C[0].X, VY = C[3].Y - C[0].Y;
    for (const TDoublePoint &Q : In) {
        // S and T are the positions along the two edges, from 0 at C[0] to 1 at the far corner. T
        // has the wider margin because a rounded pixel is a larger share of the short edge.
        const double S = ((Q.X - C[0].X) * UX + (Q.Y - C[0].Y) * UY) / (UX * UX + UY * UY);
        const double T = ((Q.X - C[0].X) * VX + (Q.Y - C[0].Y) * VY) / (VX * VX + VY * VY);
        EXPECT_TRUE(S > -0.05 && S < 1.05 && T > -0.1 && T < 1.1) << Q.X << "," << Q.Y;
    }
}

TEST(GeoFitsEllipse, PointsOnOneLineFailAndChangeNothing)
{
    struct Case {
        const char *Name;
        TDynDoublePointArr P;
    };
    const Case Cases[] = {
        {"empty", {}},
        {"one point", {{3, 3}}},
        {"two points", {{0, 0}, {10, 4}}},
        {"slanted line", {{0, 0}, {10, 5}, {20, 10}, {30, 15}}},
        {"vertical", {{5, 0}, {5, 10}, {5, 20}}},
        {"horizontal", {{0, 5}, {10, 5}, {20, 5}}},
        {"coincident", {{2, 2}, {2, 2}, {2, 2}}},
        {"not a number", {{0, 0}, {10, 3}, {4, NaN}}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        TDynDoublePointArr P = C.P;
        // A failing fit must reset all four corners to (0, 0), while the points keep their exact
        // bytes.
        TPoint C1{9, 9}, C2{9, 9}, C3{9, 9}, C4{9, 9};
        EXPECT_FALSE(GeoFitEllipse(P, C1, C2, C3, C4));
        for (const TPoint &Corner : {C1, C2, C3, C4})
            EXPECT_EQ(Corner, (TPoint{0, 0}));
        ASSERT_EQ(P.size(), C.P.size());
        for (size_t I = 0; I < P.size(); ++I)
            EXPECT_TRUE(std::memcmp(&P[I], &C.P[I], sizeof(TDoublePoint)) == 0);
    }
}

TEST(GeoFitsBox, CornersSquareAndFailures)
{
    TDynDoublePointArr P = {{2, 3}, {12, 1}, {10, 9}, {4, 7}, {6, 5}};
    TDoubleRect Box;
    ASSERT_TRUE(DoublePolygonToBox(P, false, Box));
    // Five points shrink to four corners, in the order top-left, top-right, bottom-right,
    // bottom-left.
    EXPECT_EQ(P, (TDynDoublePointArr{{2, 1}, {12, 1}, {12, 9}, {2, 9}}));
    EXPECT_EQ(Box.TopLeft, TDoublePoint(2, 1));
    EXPECT_EQ(Box.BottomRight, TDoublePoint(12, 9));

    // The points are loaded again because the call above replaced them with its corners.
    P = {{2, 3}, {12, 1}, {10, 9}, {4, 7}};
    ASSERT_TRUE(DoublePolygonToBox(P, true, Box));
    // Half-sizes 5 and 4 become 4.5 about the centre (7, 5); Box stays the bounds.
    EXPECT_EQ(P, (TDynDoublePointArr{{2.5, 0.5}, {11.5, 0.5}, {11.5, 9.5}, {2.5, 9.5}}));
    EXPECT_EQ(Box.TopLeft, TDoublePoint(2, 1));
    EXPECT_EQ(Box.BottomRight, TDoublePoint(12, 9));

    const TDynDoublePointArr Bad[] = {
        {{0, 0}, {10, 0}, {10, 10}},          // three points
        {{0, 5}, {3, 5}, {7, 5}, {10, 5}},    // no height
        {{4, 0}, {4, 3}, {4, 7}, {4, 10}},    // no width
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}},     // coincident
        {{0, 0}, {10, 0}, {10, NaN}, {0, 10}}, // not a number
    };
    for (const TDynDoublePointArr &B : Bad) {
        // Both calls share one copy, so the second also depends on the first having left the
        // points alone.
        TDynDoublePointArr Q = B;
        EXPECT_FALSE(DoublePolygonToBox(Q, false, Box));
        EXPECT_FALSE(DoublePolygonToBox(Q, true, Box));
        ASSERT_EQ(Q.size(), B.size());
        for (size_t I = 0; I < Q.size(); ++I)
            EXPECT_TRUE(std::memcmp(&Q[I], &B[I], sizeof(TDoublePoint)) == 0);
    }
}

// An arc's point count follows its radius only as far as it draws better:
// a radius far beyond any image gives a bounded outline that still lies on
// the curve.
TEST(GeoEllipseArcPointsLimit, AHugeRadiusGivesABoundedOutlineOnTheCurve)
{
    TDynPointArr P;
    // Without a limit this circle would ask for 5e8 * 1.7 * pi, about 2.7e9 points, more than an
    // int32 can count.
    const double R = 5e8;
    GeoEllipseArcPoints(0, 0, R, R, 0, 2 * std::numbers::pi, 0, P);
    ASSERT_GT(P.size(), 1000u);
    EXPECT_LE(P.size(), size_t(1) << 16);
    double Worst = 0;
    for (const TPoint &Q : P)
        Worst = std::max(Worst, std::fabs(std::hypot(double(Q.X), double(Q.Y)) - R));
    // Moving a point to whole pixels shifts it by less than 1 on each axis, so by at most about
    // 1.41.
    EXPECT_LT(Worst, 2.0);
}
