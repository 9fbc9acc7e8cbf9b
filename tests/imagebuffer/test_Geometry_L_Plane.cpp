// Plane geometry: conventions, lines, stripes, hit tests, point arrays,
// matrices and zoom conversion.
#include "imagebuffer/Geometry_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double GeometryPlanePi = std::numbers::pi;

TPoint P(int32_t X, int32_t Y)
{
    return TPoint{X, Y};
}

} // namespace

TEST(GeometryPlane, AngleConventions)
{
    // Angles run from 0 up to 2 pi, starting at +x and turning towards +y, which is down on the
    // screen. The zero vector has no direction and is defined as 0.
    struct Case {
        double DX, DY, A;
    } Cases[] = {
        {0, 0, 0},          {1, 0, 0},           {0, 1, GeometryPlanePi / 2},       {-1, 0, GeometryPlanePi},
        {0, -1, 3 * GeometryPlanePi / 2}, {1, -1, 7 * GeometryPlanePi / 4}, {-1, 1, 3 * GeometryPlanePi / 4}, {-1, -1, 5 * GeometryPlanePi / 4},
        {1, 1, GeometryPlanePi / 4},
    };
    for (const Case &C : Cases)
        EXPECT_NEAR(GeoVectorAngle(C.DX, C.DY), C.A, 1e-12) << C.DX << "," << C.DY;

    // The vertex comes first. The result is the angle of the first arm minus that of the second,
    // here pi / 2 - 0; with the arms swapped, -pi / 2 wraps to 3 pi / 2.
    EXPECT_NEAR(GeoAngleAtVertex(P(0, 0), P(0, 10), P(10, 0)), GeometryPlanePi / 2, 1e-12);
    EXPECT_NEAR(GeoAngleAtVertex(P(0, 0), P(10, 0), P(0, 10)), 3 * GeometryPlanePi / 2, 1e-12);
    // Arms of different length; a zero arm counts as length 1.
    EXPECT_NEAR(GeoAngleAtVertex(P(5, 5), P(5, 6), P(105, 5)), GeometryPlanePi / 2, 1e-12);
    EXPECT_NEAR(DoubleAngleAtVertex(TDoublePoint(0, 0), TDoublePoint(-1, 0), TDoublePoint(3, 0)),
                GeometryPlanePi, 1e-12);
    EXPECT_EQ(GeoAngleAtVertex(P(1, 1), P(1, 1), P(1, 1)), 0);
}

TEST(GeometryPlane, RotationTurnsTheVectorOntoPlusX)
{
    int32_t X = 1, Y = 0;
    // The turn maps (x, y) to (x cos A + y sin A, y cos A - x sin A), so (1, 0) goes to (0, -1).
    GeoRotateXY(X, Y, GeometryPlanePi / 2);
    EXPECT_EQ(X, 0);
    EXPECT_EQ(Y, -1);

    // A vector whose angle is A ends on +x.
    double FX = 3, FY = 4;
    GeoRotateXYF(FX, FY, GeoVectorAngle(3, 4));
    EXPECT_NEAR(FX, 5, 1e-12);
    EXPECT_NEAR(FY, 0, 1e-12);

    TDoublePoint A(0, 2), B(2, 0);
    DoublePointPairRotate(A, B, GeometryPlanePi / 2);
    EXPECT_NEAR(A.X, 2, 1e-12);
    EXPECT_NEAR(A.Y, 0, 1e-12);
    EXPECT_NEAR(B.X, 0, 1e-12);
    EXPECT_NEAR(B.Y, -2, 1e-12);

    // The matrix turns the other way.
    TMatrix3x3 M;
    // Passing the same angle to both routines does not give the same turn: the matrix sends (1, 0)
    // to (0, 1), not to (0, -1).
    MatRotate(M, std::cos(GeometryPlanePi / 2), std::sin(GeometryPlanePi / 2));
    FX = 1, FY = 0;
    MatTransformF(M, FX, FY);
    EXPECT_NEAR(FX, 0, 1e-12);
    EXPECT_NEAR(FY, 1, 1e-12);
}

TEST(GeometryPlane, AngleNormalize)
{
    // The range is closed at both ends: 2 pi stays 2 pi, while -4 pi becomes 0.
    struct Case {
        double In, Out;
    } Cases[] = {{-GeometryPlanePi / 2, 3 * GeometryPlanePi / 2}, {2 * GeometryPlanePi, 2 * GeometryPlanePi}, {5 * GeometryPlanePi, GeometryPlanePi}, {0, 0}, {-4 * GeometryPlanePi, 0}};
    for (const Case &C : Cases) {
        double A = C.In;
        AngleNormalize(A);
        EXPECT_NEAR(A, C.Out, 1e-12) << C.In;
    }
    double D = -90;
    AngleNormalizeDeg(D);
    EXPECT_EQ(D, 270);
    EXPECT_NEAR(DegNormToRad(-90), 3 * GeometryPlanePi / 2, 1e-12);
    EXPECT_EQ(DegToRad(180), 180 * 0.017453292519943295);

    // A huge angle ends in range at once; an infinite one is refused, not a hang.
    double Huge = 1e300;
    // Near 1e300, subtracting 2 pi does not change a double, so a loop of such steps would never
    // end.
    AngleNormalize(Huge);
    EXPECT_GE(Huge, 0);
    EXPECT_LE(Huge, 2 * GeometryPlanePi);
    double Inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(AngleNormalize(Inf), EInvalidOp);
    Inf = -Inf;
    EXPECT_THROW(AngleNormalizeDeg(Inf), EInvalidOp);
}

TEST(GeometryPlane, LineCoeffsDefineEveryCase)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // NaN equals nothing, so the comparisons below pass only if the call has written both outputs.
    double K = NaN, B = NaN;
    // The slope is (9 - 1) / (4 - 0) = 2, and the line meets x = 0 at y = 1.
    EXPECT_TRUE(GeoLineCoeffs(0, 1, 4, 9, K, B));
    EXPECT_EQ(K, 2);
    EXPECT_EQ(B, 1);
    K = B = NaN;
    EXPECT_TRUE(GeoLineCoeffs(3, 7, 3, 7, K, B)); // equal points count as horizontal
    EXPECT_EQ(K, 0);
    EXPECT_EQ(B, 7);
    // A vertical line used to leave whatever the caller held; it now says so
    // and defines both outputs (x = B).
    K = B = NaN;
    EXPECT_FALSE(GeoLineCoeffs(5, 0, 5, 10, K, B));
    EXPECT_EQ(K, 0);
    EXPECT_EQ(B, 5);
}

TEST(GeometryPlane, LineEquationsAndSides)
{
    // Each line is given in both directions: the points on it are the same, but its two sides
    // swap.
    struct Case {
        double X1, Y1, X2, Y2;
        int32_t Kind;
    } Cases[] = {
        {0, 0, 4, 2, lkSlanted}, {4, 2, 0, 0, lkSlanted}, {0, 3, 5, 3, lkHorizontal},
        {5, 3, 0, 3, lkHorizontal}, {2, 0, 2, 5, lkVertical}, {2, 5, 2, 0, lkVertical},
        {1, 1, 1, 1, lkPoint},
    };
    for (const Case &C : Cases) {
        double A, B, Cc;
        int32_t Kind;
        GeoLineEquation(C.X1, C.Y1, C.X2, C.Y2, A, B, Cc, Kind);
        EXPECT_EQ(Kind, C.Kind);
        if (Kind != lkPoint) {
            // Both end points must satisfy A x + B y + C = 0. A single point defines no line, so
            // it is left out.
            EXPECT_NEAR(A * C.X1 + B * C.Y1 + Cc, 0, 1e-12);
            EXPECT_NEAR(A * C.X2 + B * C.Y2 + Cc, 0, 1e-12);
        }
        GeoLineSideCoeffs(C.X1, C.Y1, C.X2, C.Y2, A, B, Cc, Kind);
        EXPECT_EQ(Kind, C.Kind);
        if (Kind == lkPoint)
            continue;
        // The sign follows (Y2 - Y1)(x - X1) - (X2 - X1)(y - Y1) for every kind.
        for (const auto &Q : {TDoublePoint(-3, 7), TDoublePoint(9, -2), TDoublePoint(1, 1)}) {
            // For the line from (0, 0) to (4, 2) and the probe (-3, 7) this gives 2 * -3 - 4 * 7 =
            // -34.
            const double Ref = (C.Y2 - C.Y1) * (Q.X - C.X1) - (C.X2 - C.X1) * (Q.Y - C.Y1);
            const double S = A * Q.X + B * Q.Y + Cc;
            // Only the sign is compared, since the coefficients may be scaled differently. None of
            // the probes lies on one of the lines, so the sign of a zero never decides.
            EXPECT_EQ(std::signbit(S), std::signbit(Ref)) << C.X1 << C.Y1 << C.X2 << C.Y2;
        }
    }

    double X = -1, Y = -1;
    // Both lines are horizontal, y = 1 and y = 5 when written as 0x - y + c = 0. Without a meeting
    // point the outputs keep their old values.
    EXPECT_FALSE(GeoLinesIntersect(0, -1, 1, 0, -1, 5, X, Y));
    EXPECT_EQ(X, -1);
    EXPECT_EQ(Y, -1);
    EXPECT_TRUE(GeoLinesIntersect(1, -1, 0, 1, 0, -3, X, Y)); // y = x meets x = 3
    EXPECT_EQ(X, 3);
    EXPECT_EQ(Y, 3);
}

TEST(GeometryPlane, DistancesAndPerpendiculars)
{
    EXPECT_EQ(GeoDistanceXY(0, 0, 3, 4), 5);
    // The difference is 2^32 - 1, so it has to be formed in a type wider than int32.
    EXPECT_DOUBLE_EQ(GeoDistanceXY(INT32_MIN, 0, INT32_MAX, 0), 4294967295.0);
    // 1e-7 squared is 1e-14, below the limit, so the distance counts as zero.
    EXPECT_EQ(GeoDistanceXYF(0, 0, 1e-7, 0), 0); // squares at most 1e-12 are 0

    TPoint F;
    EXPECT_TRUE(GeoPerpFoot(P(5, 5), P(0, 0), P(10, 0), F));
    EXPECT_EQ(F, P(5, 0));
    // Two equal points define no direction; the foot is then that point itself.
    EXPECT_TRUE(GeoPerpFoot(P(5, 5), P(3, 4), P(3, 4), F));
    EXPECT_EQ(F, P(3, 4));
    EXPECT_TRUE(GeoPerpFoot(P(0, 4), P(0, 0), P(4, 4), F));
    EXPECT_EQ(F, P(2, 2));
    TDoublePoint FF;
    GeoPerpFootF(TDoublePoint(7, 1), TDoublePoint(2, 0), TDoublePoint(2, 9), FF);
    EXPECT_EQ(FF, TDoublePoint(2, 1));

    // The line is given by the first two points and the third is measured: (10, 0) lies 10 /
    // sqrt(2) from y = x. If the two are equal, the result is the plain distance to them, 5 for
    // offsets 3 and 4.
    EXPECT_NEAR(GeoPointLineDistance(P(0, 0), P(10, 10), P(10, 0)), std::sqrt(50.0), 1e-12);
    EXPECT_EQ(GeoPointLineDistance(P(1, 1), P(1, 1), P(4, 5)), 5);

    TPoint A, B;
    // A lies on the side of the normal (-dy, dx) and B opposite. For the direction (1, 0) the
    // normal is (0, 1), so A = (5, 5 + 2).
    EXPECT_TRUE(GeoPerpPoints(P(0, 0), P(10, 0), P(5, 5), 2, A, B));
    EXPECT_EQ(A, P(5, 7)); // below C on the screen
    EXPECT_EQ(B, P(5, 3));
    TDoublePoint DA, DB;
    EXPECT_TRUE(DoublePerpPoints(TDoublePoint(0, 0), TDoublePoint(0, 10), TDoublePoint(1, 1), 2,
                                 DA, DB));
    // The direction is (0, 1) and the normal (-1, 0), so A moves left to 1 - 2 = -1 and B right to
    // 3.
    EXPECT_EQ(DA, TDoublePoint(-1, 1));
    EXPECT_EQ(DB, TDoublePoint(3, 1));
}

TEST(GeometryPlane, StripeCorners)
{
    TPoint C1, C2, C3, C4;
    // W is measured to each side of the line, so the stripe is 2 * W across. The corners run along
    // one side from P1 to P2 and back along the other.
    GeoStripeCorners(0, 0, 10, 0, 2, C1, C2, C3, C4);
    EXPECT_EQ(C1, P(0, -2));
    EXPECT_EQ(C2, P(10, -2));
    EXPECT_EQ(C3, P(10, 2));
    EXPECT_EQ(C4, P(0, 2));

    // Pointing down the screen: C1 = P1 - W*n with n = (-1, 0).
    GeoStripeCorners(5, 5, 5, 15, 3, C1, C2, C3, C4);
    EXPECT_EQ(C1, P(8, 5));
    EXPECT_EQ(C2, P(8, 15));
    EXPECT_EQ(C3, P(2, 15));
    EXPECT_EQ(C4, P(2, 5));

    TDoublePoint D1, D2, D3, D4;
    // The unit direction is (0.6, 0.8) and the normal (-0.8, 0.6). D1 is P1 minus the normal, D3
    // is P2 plus it.
    GeoStripeCornersF(0, 0, 3, 4, 1, D1, D2, D3, D4);
    EXPECT_NEAR(D1.X, 0.8, 1e-12);
    EXPECT_NEAR(D1.Y, -0.6, 1e-12);
    EXPECT_NEAR(D3.X, 3 - 0.8, 1e-12);
    EXPECT_NEAR(D3.Y, 4 + 0.6, 1e-12);
}

// Rectangles, narrow rectangles, segments and quads in one table. A quad given
// top-left, bottom-left, bottom-right, top-right answers as the rectangle.
TEST(GeometryPlane, HitCodes)
{
    enum Shape { Rect, Seg, Quad };
    // A and B are opposite corners for the two box shapes and the two ends for a segment.
    struct Case {
        Shape S;
        TPoint A, B;
        int32_t X, Y, Code;
    } Cases[] = {
        {Rect, P(10, 10), P(50, 40), 15, 15, htInside},
        {Rect, P(10, 10), P(50, 40), 50, 10, htTopRight},
        {Rect, P(10, 10), P(50, 40), 30, 41, htBottom},
        {Rect, P(10, 10), P(50, 40), 9, 25, htLeft},
        {Rect, P(10, 10), P(50, 40), 60, 25, htOutside},
        {Rect, P(10, 10), P(50, 40), 8, 8, htTopLeft},
        {Rect, P(10, 10), P(50, 40), 11, 42, htBottomLeft},
        {Rect, P(10, 10), P(50, 40), 52, 38, htBottomRight},
        {Rect, P(10, 10), P(50, 40), 30, 11, htTop},
        {Rect, P(10, 10), P(50, 40), 52, 20, htRight},
        {Rect, P(10, 10), P(12, 40), 10, 25, htRight}, // narrow: the right band first
        {Rect, P(10, 10), P(12, 40), 10, 10, htTopRight},
        {Rect, P(50, 40), P(10, 10), 15, 15, htInside}, // corners in any order
        {Seg, P(0, 0), P(20, 0), 1, 1, shtFirstEnd},
        {Seg, P(0, 0), P(20, 0), 10, 2, shtAlong},
        {Seg, P(0, 0), P(20, 0), 10, 3, shtMiss},
        {Seg, P(0, 0), P(20, 0), 19, -2, shtSecondEnd},
        {Seg, P(0, 0), P(20, 0), 3, 3, shtMiss},
        {Seg, P(0, 0), P(0, 20), 1, 10, shtAlong},
        {Seg, P(0, 0), P(20, 20), 11, 9, shtAlong},
        {Quad, P(10, 10), P(50, 40), 15, 15, htInside},
        {Quad, P(10, 10), P(50, 40), 50, 10, htTopRight},
        {Quad, P(10, 10), P(50, 40), 30, 41, htBottom},
        {Quad, P(10, 10), P(50, 40), 9, 25, htLeft},
        {Quad, P(10, 10), P(50, 40), 60, 25, htOutside},
        {Quad, P(10, 10), P(50, 40), 8, 8, htTopLeft},
        {Quad, P(10, 10), P(50, 40), 11, 42, htBottomLeft},
        {Quad, P(10, 10), P(50, 40), 52, 38, htBottomRight},
        {Quad, P(10, 10), P(50, 40), 30, 11, htTop},
        {Quad, P(10, 10), P(50, 40), 52, 20, htRight},
    };
    for (const Case &C : Cases) {
        int32_t Code = -1;
        switch (C.S) {
        case Rect:
            // The 2 is the tolerance on both sides of an edge: (30, 41) is one below the bottom
            // row 40 and still hits it. In the box with columns 10 to 12, x = 10 lies in both side
            // bands, and the right one wins.
            RectHitTestPts(C.X, C.Y, 2, C.A, C.B, Code);
            break;
        case Seg:
            // An end wins over the body within the tolerance, so (1, 1) reports the first end.
            // Point (11, 9) lies 2 / sqrt(2) = 1.41 from the diagonal and still counts as along
            // it.
            GeoSegmentHitTest(C.X, C.Y, 2, C.A, C.B, Code);
            break;
        case Quad:
            // The two missing corners are built from A and B, in the order top-left, bottom-left,
            // bottom-right, top-right that the edge codes depend on.
            GeoQuadHitTest(C.X, C.Y, 2, C.A, P(C.A.X, C.B.Y), C.B, P(C.B.X, C.A.Y), Code);
            break;
        }
        EXPECT_EQ(Code, C.Code) << "shape " << C.S << " at (" << C.X << ", " << C.Y << ")";
    }

    // A rotated square of the other orientation: inside and outside.
    int32_t Code;
    GeoQuadHitTest(0, 0, 1, P(0, -10), P(10, 0), P(0, 10), P(-10, 0), Code);
    EXPECT_EQ(Code, htInside);
    // (8, 8) lies within the bounding box of the diamond but about 4.2 beyond its edge, so a test
    // of the bounds alone would give the wrong answer.
    GeoQuadHitTest(8, 8, 1, P(0, -10), P(10, 0), P(0, 10), P(-10, 0), Code);
    EXPECT_EQ(Code, htOutside);
}

TEST(GeometryPlane, PointsAlongLines)
{
    TPoint Q;
    EXPECT_TRUE(GeoPointAlong(P(0, 0), P(0, 0), 5, Q));
    EXPECT_EQ(Q, P(0, 5)); // equal points: D below P1
    // P1 to P2 is 5 long, so a distance of 10 goes twice as far, past P2.
    EXPECT_TRUE(GeoPointAlong(P(0, 0), P(3, 4), 10, Q));
    EXPECT_EQ(Q, P(6, 8));
    EXPECT_TRUE(GeoPointAlong(P(5, 5), P(0, 5), 2, Q));
    EXPECT_EQ(Q, P(3, 5));
    EXPECT_TRUE(GeoPointAlong(P(5, 5), P(5, 9), -2, Q)); // away from P2
    EXPECT_EQ(Q, P(5, 3));
    EXPECT_TRUE(GeoPointAlong(P(5, 5), P(9, 9), 0, Q));
    EXPECT_EQ(Q, P(5, 5));
    EXPECT_TRUE(GeoPointAlongF(P(0, 0), P(3, 4), 2.5, Q));
    EXPECT_EQ(Q, P(2, 2)); // (1.5, 2.0): halves to even
    TDoublePoint DQ;
    EXPECT_TRUE(DoublePointAlong(TDoublePoint(1, 1), TDoublePoint(4, 5), 2.5, DQ));
    EXPECT_NEAR(DQ.X, 2.5, 1e-12);
    EXPECT_NEAR(DQ.Y, 3, 1e-12);

    // On a slope, in the quadrant where Q already lies.
    TPoint S = P(-1, 1);
    // S enters as a hint and leaves as the result. It starts left of (10, 10), so the step of 5
    // goes left. The intercept 123 has no effect here: the result stays on the row of the first
    // point.
    EXPECT_TRUE(GeoPointOnSlope(P(10, 10), 0, 123, 5, S));
    EXPECT_EQ(S, P(5, 10));
    TDoublePoint DS(20, 0);
    // Slope 1 and length sqrt(8) give offsets of 2 on each axis. DS starts to the right and above,
    // so they are applied as +2 and -2.
    EXPECT_TRUE(DoublePointOnLine(TDoublePoint(0, 10), 1, 0, std::sqrt(8.0), DS));
    EXPECT_NEAR(DS.X, 2, 1e-12);
    EXPECT_NEAR(DS.Y, 8, 1e-12);
    TPoint H = P(3, 3);
    EXPECT_TRUE(GeoPointOnSlope(P(0, 0), 0.5, 0, 2.5, H)); // offsets 2.236, 1.118
    EXPECT_EQ(H, P(2, 1));
}

TEST(GeometryPlane, PolygonBounds)
{
    const std::vector<TPoint> One = {P(3, 4)};
    const std::vector<TPoint> Two = {P(9, 1), P(3, 4)};
    const std::vector<TPoint> Three = {P(9, 1), P(3, 4), P(5, -2)};
    TRect R;
    // The second argument is the index of the last point used, so -1 means no points. The
    // rectangle is then set to 0, 0, 1, 1 rather than left undefined.
    EXPECT_FALSE(PolygonBounds(One, -1, R, true));
    EXPECT_EQ(R, (TRect{0, 0, 1, 1}));
    // One point is refused when the flag is false and accepted when it is true; two points pass
    // either way.
    EXPECT_FALSE(PolygonBounds(One, 0, R, false));
    EXPECT_EQ(R, (TRect{0, 0, 1, 1}));
    EXPECT_TRUE(PolygonBounds(One, 0, R, true));
    EXPECT_EQ(R, (TRect{3, 4, 3, 4}));
    EXPECT_TRUE(PolygonBounds(Two, 1, R, false));
    EXPECT_EQ(R, (TRect{3, 1, 9, 4}));
    EXPECT_TRUE(PolygonBounds(Three, 2, R, false));
    EXPECT_EQ(R, (TRect{3, -2, 9, 4}));
    EXPECT_TRUE(PolygonBounds(Three, 1, R, true)); // H limits the points used
    EXPECT_EQ(R, (TRect{3, 1, 9, 4}));
    // Index 3 lies past the end of three points and must raise before it is read.
    EXPECT_THROW(PolygonBounds(Three, 3, R, true), ERangeError);

    const std::vector<TDoublePoint> DTwo = {TDoublePoint(2, 0.5), TDoublePoint(-1, 3)};
    TDoubleRect DR;
    // Unlike the integer version, this one refuses two points when the flag is false.
    EXPECT_FALSE(DoublePolygonBounds(DTwo, DR, false));
    EXPECT_EQ(DR.BottomRight, TDoublePoint(1, 1));
    EXPECT_TRUE(DoublePolygonBounds(DTwo, DR, true));
    EXPECT_EQ(DR.TopLeft, TDoublePoint(-1, 0.5));
    EXPECT_EQ(DR.BottomRight, TDoublePoint(2, 3));
}

TEST(GeometryPlane, PolygonTransforms)
{
    std::vector<TPoint> Pts = {P(0, 0), P(4, 0), P(4, 2), P(0, 2)};
    double CX, CY;
    EXPECT_TRUE(PolygonCentroid(Pts, 3, CX, CY));
    EXPECT_EQ(CX, 2);
    EXPECT_EQ(CY, 1);
    EXPECT_FALSE(PolygonCentroid(Pts, -1, CX, CY));

    // The following steps build on each other's results. About (2, 1), the point (0, 0) has offset
    // (-2, -1), which turns to (-1, 2) and lands on (1, 3).
    EXPECT_TRUE(PolygonRotate(Pts, 3, 2, 1, GeometryPlanePi / 2));
    EXPECT_EQ(Pts, (std::vector<TPoint>{P(1, 3), P(1, -1), P(3, -1), P(3, 3)}));
    // The point (1, 3) has offset (-1, 2), scaled to (-2, 1), which gives (0, 2).
    EXPECT_TRUE(PolygonScale(Pts, 3, 2, 1, 2, 0.5));
    EXPECT_EQ(Pts, (std::vector<TPoint>{P(0, 2), P(0, 0), P(4, 0), P(4, 2)}));
    EXPECT_TRUE(PolygonOffset(Pts, 1, 10, -1)); // only the first two points
    EXPECT_EQ(Pts, (std::vector<TPoint>{P(10, 1), P(10, -1), P(4, 0), P(4, 2)}));
    EXPECT_FALSE(PolygonOffset(Pts, -1, 1, 1));
    // Each point is clamped on its own, so the shape can be distorted: x = 10 becomes 8 and x = 4
    // becomes 5.
    EXPECT_TRUE(PolygonClamp(Pts, 3, TRect{5, 0, 8, 1}));
    EXPECT_EQ(Pts, (std::vector<TPoint>{P(8, 1), P(8, 0), P(5, 0), P(5, 1)}));
    EXPECT_THROW(PolygonOffset(Pts, 4, 1, 1), ERangeError);

    std::vector<TDoublePoint> D = {TDoublePoint(1, 0), TDoublePoint(3, 0)};
    EXPECT_TRUE(DoublePolygonRotate(D, 1, 2, 0, GeometryPlanePi));
    EXPECT_NEAR(D[0].X, 3, 1e-12);
    EXPECT_NEAR(D[1].X, 1, 1e-12);
    EXPECT_TRUE(DoublePolygonClamp(D, 1, TRect{0, 1, 2, 5}));
    EXPECT_EQ(D[0], TDoublePoint(2, 1));
}

TEST(GeometryPlane, ClampShiftKeepsTheBoxInside)
{
    const TRect Area{0, 0, 99, 49};
    const std::vector<TPoint> Narrow = {P(0, 10), P(9, 20)};
    int32_t DX = 95, DY = -15;
    bool CX = true, CY = true;
    // The points stay put and only the shift is corrected. Columns 0..9 moved by 95 would end at
    // 104, so DX drops to 99 - 9 = 90; rows from 10 moved by -15 would start at -5, so DY becomes
    // -10.
    EXPECT_TRUE(PolygonClampShift(Narrow, 1, Area, DX, DY, CX, CY));
    EXPECT_EQ(DX, 90);
    EXPECT_EQ(DY, -10);
    EXPECT_FALSE(CX);
    EXPECT_FALSE(CY);

    const std::vector<TPoint> Wide = {P(0, 10), P(149, 20)};
    DX = 0, DY = 0;
    EXPECT_TRUE(PolygonClampShift(Wide, 1, Area, DX, DY, CX, CY));
    // The box is 150 columns wide and the area 100, so no shift can fit it. The flag reports this,
    // and the box is centred on that axis instead.
    EXPECT_TRUE(CX);
    EXPECT_FALSE(CY);
    EXPECT_EQ(DX, -25); // 49.5 - 74.5
    EXPECT_EQ(DY, 0);

    DX = 7, DY = 7;
    // Without points the call still succeeds, keeps the shift and clears CX, which the call before
    // had set.
    EXPECT_TRUE(PolygonClampShift(Wide, -1, Area, DX, DY, CX, CY));
    EXPECT_EQ(DX, 7);
    EXPECT_FALSE(CX);

    const std::vector<TDoublePoint> D = {TDoublePoint(0.4, 0), TDoublePoint(9.6, 5),
                                         TDoublePoint(3, 2)};
    DX = 200, DY = 0;
    EXPECT_TRUE(DoublePolygonClampShift(D, Area, DX, DY, CX, CY));
    // The right edge 9.6 rounds to 10, so the largest shift is 99 - 10 = 89.
    EXPECT_EQ(DX, 89); // box rounded to 0..10
}

TEST(GeometryPlane, MatrixTransforms)
{
    // Translate (5, 5) to the origin, then scale by 2: row vectors apply M first.
    TMatrix3x3 M, S;
    MatTranslate(M, 5, 5);
    MatScale(S, 2, 3);
    // The product replaces M. (6, 7) first moves to (1, 2) and then scales to (2, 6); the opposite
    // order would give (7, 16).
    MatMultiply(M, S);
    double X = 6, Y = 7;
    MatTransformF(M, X, Y);
    EXPECT_EQ(X, 2);
    EXPECT_EQ(Y, 6);

    MatShear(M, 0.5, 2);
    int32_t IX = 3, IY = 1;
    MatTransformPoint(M, IX, IY);
    EXPECT_EQ(IX, 5);  // 3 + 1*2
    EXPECT_EQ(IY, 2);  // 3*0.5 + 1 = 2.5 -> 2
    TMatrix3x3 C;
    MatAssign(C, MatIdentity);
    EXPECT_EQ(C[0][0], 1);
    EXPECT_EQ(C[2][2], 1);
    EXPECT_EQ(C[1][0], 0);
}

TEST(GeometryPlane, ZoomConversion)
{
    int32_t X, Y;
    // Screen to image rounds down, not towards zero: -1 / 2 = -0.5 becomes -1, and 5 / 2 = 2.5
    // becomes 2. Truncation would put -1 into pixel 0.
    ScaleDivXY(2, -1, 5, X, Y);
    EXPECT_EQ(X, -1);
    EXPECT_EQ(Y, 2);
    ScaleDivXY(2, 4, 4, X, Y);
    EXPECT_EQ(X, 2);
    ScaleMul(2, 2, X);
    EXPECT_EQ(X, 4);
    ScaleMul(1.5, 1, X);
    EXPECT_EQ(X, 2);
    ScaleMul(2.5, 1, X);
    EXPECT_EQ(X, 2); // halves to even
    TPoint Q;
    ScaleMulPoint(0.5, P(3, 5), Q);
    // 1.5 and 2.5 both round to the even 2.
    EXPECT_EQ(Q, P(2, 2));
    ScaleDivPoint(0.5, P(-3, 3), Q);
    EXPECT_EQ(Q, P(-6, 6));
    // A zoom of 0 would divide by zero, and a product past int32 cannot be stored; both raise
    // ERangeError.
    EXPECT_THROW(ScaleDivXY(0, 1, 1, X, Y), ERangeError);
    EXPECT_THROW(ScaleMul(1e10, 1, X), ERangeError);
}
