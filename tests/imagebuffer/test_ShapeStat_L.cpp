#include "imagebuffer/ShapeStat_L.h"

#include "core/Array_L.h"
#include "core/Convert_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/RegionStat_L.h"
#include "StatCompare.h"
#include "TestArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using testutil::ExpectSameStat;

// Held open for reading, as the measurement holds it.
struct TShapeArr : testutil::TTestArray {
    template <class... TArgs> explicit TShapeArr(TArgs &&...Args) : TTestArray(std::forward<TArgs>(Args)...)
    {
        Hold();
    }
};

double Column(int32_t X, int32_t) { return X; }
double Ones(int32_t, int32_t) { return 1; }
// A distinct value per pixel, so that sums tell which pixels were taken.
double PxlCode(int32_t X, int32_t Y) { return X + 100.0 * Y; }

// A pixel of the polygon closed from the last point to the first: its centre
// on an edge, or inside by the even-odd count of the edges a ray to its right
// crosses. Exact for integer corners.
bool InPolygon(const std::vector<TPoint> &Pts, int64_t X, int64_t Y)
{
    bool In = false;
    for (size_t i = 0; i < Pts.size(); ++i) {
        const TPoint &A = Pts[i], &B = Pts[(i + 1) % Pts.size()];
        const int64_t Cross = (int64_t(B.X) - A.X) * (Y - A.Y) - (int64_t(B.Y) - A.Y) * (X - A.X);
        if (Cross == 0 && X >= std::min(A.X, B.X) && X <= std::max(A.X, B.X) && Y >= std::min(A.Y, B.Y) &&
            Y <= std::max(A.Y, B.Y))
            return true;
        if ((A.Y > Y) != (B.Y > Y)) {
            // The edge crosses the row right of X when X < its x there.
            const int64_t Dy = int64_t(B.Y) - A.Y;
            const int64_t Lhs = (X - A.X) * Dy, Rhs = (Y - A.Y) * (int64_t(B.X) - A.X);
            if (Dy > 0 ? Lhs < Rhs : Lhs > Rhs)
                In = !In;
        }
    }
    return In;
}

TStatPrmImg Polygon(int32_t Src, const std::vector<TPoint> &Pts)
{
    TStatPrmImg S;
    StatPolygon(Src, Pts, S);
    return S;
}

} // namespace

TEST(ShapeStatLine, PointsOfTheLine)
{
    TShapeArr A(10, 10, itWord, PxlCode);
    TStatPrmImg S;
    StatLine(A.Handle, 2, 5, 6, 5, S, true, true);
    EXPECT_EQ(S.Num, 5u);
    EXPECT_EQ(S.Sum, 5 * 500 + 2 + 3 + 4 + 5 + 6);
    StatLine(A.Handle, 2, 5, 6, 5, S, true, false);
    EXPECT_EQ(S.Num, 4u);
    EXPECT_EQ(S.Max, 505);
    // Without Clear the points add to what the record holds.
    StatLine(A.Handle, 0, 0, 0, 2, S, false, true);
    EXPECT_EQ(S.Num, 7u);

    // A steep line steps along y: one point per row.
    StatLine(A.Handle, 1, 1, 3, 8, S, true, true);
    EXPECT_EQ(S.Num, 8u);
    EXPECT_EQ(S.Ymin, 1);
    EXPECT_EQ(S.Ymax, 8);
    EXPECT_EQ(S.Xmax, 3);
}

// Points outside the array are not read: only the part inside counts.
TEST(ShapeStatLine, PointsOutsideTheArrayAreSkipped)
{
    TShapeArr A(10, 10, itFloat32, PxlCode);
    TStatPrmImg S;
    StatLine(A.Handle, -3, 4, 12, 4, S, true, true);
    EXPECT_EQ(S.Num, 10u);
    EXPECT_EQ(S.Min, 400);
    EXPECT_EQ(S.Max, 409);
    StatLine(A.Handle, -50, -50, -1, -1, S, true, true);
    EXPECT_EQ(S.Num, 0u);
    StatLine(A.Handle, 2000000000, 5, -2000000000, 5, S, true, true);
    EXPECT_EQ(S.Num, 10u);
    StatLine(A.Handle, -2000000000, -2000000000, 2000000000, 2000000000, S, true, true);
    EXPECT_EQ(S.Num, 10u);
    EXPECT_EQ(S.Sum, 101 * (0 + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9));
}

// The points are those of the stepping with a decision value, start first,
// whatever the direction and however much of the line lies outside.
TEST(ShapeStatLine, StepsLikeTheDecisionValueWalk)
{
    TShapeArr A(9, 7, itFloat64, PxlCode);
    const auto Walk = [&](int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Last) {
        TStatPrm P;
        const int32_t DX = X2 - X1, DY = Y2 - Y1;
        const int32_t SX = DX < 0 ? -1 : 1, SY = DY < 0 ? -1 : 1;
        const int32_t AX = std::abs(DX), AY = std::abs(DY);
        const bool AlongX = AX > AY;
        const int32_t Major = AlongX ? AX : AY, Minor = AlongX ? AY : AX;
        int32_t D = 2 * Minor - Major, X = X1, Y = Y1;
        for (int32_t K = 0; K < (Last ? Major + 1 : Major); ++K) {
            if (X >= 0 && X < 9 && Y >= 0 && Y < 7)
                StatAddValue(X, Y, PxlCode(X, Y), P);
            if (D < 0) {
                D += 2 * Minor;
            } else {
                D += 2 * Minor - 2 * Major;
                (AlongX ? Y : X) += AlongX ? SY : SX;
            }
            (AlongX ? X : Y) += AlongX ? SX : SY;
        }
        return P;
    };
    for (int32_t X1 = -3; X1 <= 11; X1 += 2)
        for (int32_t Y1 = -2; Y1 <= 8; Y1 += 3)
            for (const TPoint E : {TPoint{4, 3}, TPoint{-5, 9}, TPoint{12, -1}, TPoint{X1 + 1, 20}})
                for (const bool Last : {true, false}) {
                    SCOPED_TRACE(testing::Message() << X1 << "," << Y1 << " -> " << E.X << "," << E.Y);
                    TStatPrmImg S;
                    StatLine(A.Handle, X1, Y1, E.X, E.Y, S, true, Last);
                    ExpectSameStat(S, Walk(X1, Y1, E.X, E.Y, Last));
                }
}

TEST(ShapeStatPolyline, JointsOnceAndStripesAdded)
{
    TShapeArr A(12, 12, itWord, PxlCode);
    const std::vector<TPoint> Pts = {{1, 1}, {5, 1}, {5, 4}};
    TStatPrmImg S;
    StatPolyline(A.Handle, Pts, false, 0, S);
    EXPECT_EQ(S.Num, 8u); // (1..5, 1) and (5, 2..4)
    EXPECT_EQ(S.Sum, (101 + 102 + 103 + 104 + 105) + (205 + 305 + 405));

    TStatPrmImg Wide, First, Second;
    StatPolyline(A.Handle, Pts, true, 2, Wide);
    StatStripe(A.Handle, 1, 1, 5, 1, 2, First, true);
    StatStripe(A.Handle, 5, 1, 5, 4, 2, Second, true);
    EXPECT_GT(First.Num, 0u);
    EXPECT_GT(Second.Num, 0u);
    EXPECT_EQ(Wide.Num, First.Num + Second.Num);
    EXPECT_EQ(Wide.Sum, First.Sum + Second.Sum);

    StatPolyline(A.Handle, std::vector<TPoint>{{3, 3}}, false, 0, S);
    EXPECT_EQ(S.Num, 0u);
}

TEST(ShapeStatPolygon, QuadAndEdgeOfTheArray)
{
    TShapeArr A(10, 10, itWord, Column);
    TStatPrmImg S;
    StatQuad(A.Handle, 2, 2, 6, 2, 6, 6, 2, 6, S, true);
    EXPECT_EQ(S.Num, 25u);
    EXPECT_EQ(S.Sum, 5 * (2 + 3 + 4 + 5 + 6));

    // Reaching past the right edge: columns 3..9 of rows 2..6, each once.
    const std::vector<TPoint> Wide = {{3, 2}, {15, 2}, {15, 6}, {3, 6}};
    S = Polygon(A.Handle, Wide);
    EXPECT_EQ(S.Num, 35u);
    EXPECT_EQ(S.Sum, 5 * (3 + 4 + 5 + 6 + 7 + 8 + 9));
    EXPECT_EQ(S.Xmax, 9);
    EXPECT_EQ(PolygonPixelCount(A.Handle, Wide), 35);

    // Wholly right of the array, or above it: nothing.
    const std::vector<TPoint> Right = {{12, 2}, {15, 2}, {15, 6}, {12, 6}};
    EXPECT_EQ(Polygon(A.Handle, Right).Num, 0u);
    EXPECT_EQ(PolygonPixelCount(A.Handle, Right), 0);
    const std::vector<TPoint> Above = {{2, -9}, {6, -9}, {6, -3}, {2, -3}};
    EXPECT_EQ(PolygonPixelCount(A.Handle, Above), 0);
    // Rows outside are not counted either.
    const std::vector<TPoint> Tall = {{2, -5}, {4, -5}, {4, 20}, {2, 20}};
    EXPECT_EQ(PolygonPixelCount(A.Handle, Tall), 30);
    EXPECT_EQ(Polygon(A.Handle, Tall).Num, 30u);

    // A single point gives no crossing.
    EXPECT_EQ(Polygon(A.Handle, {{4, 4}}).Num, 0u);
    EXPECT_EQ(PolygonPixelCount(A.Handle, {}), 0);
}

TEST(ShapeStatRound, CircleRingSectorEllipse)
{
    TShapeArr A(64, 64, itByte, Ones);
    TDynPointArr Outline;
    GeoSectorPoints(30, 30, 0, 10, 0, 2 * std::numbers::pi, Outline, false);
    EXPECT_EQ(Outline.size(), 53u);

    TStatPrmImg Disc, Ring, Sector, Half, Ellipse;
    StatCircle(A.Handle, 30, 30, 0, 10, Disc);
    EXPECT_EQ(Disc.Num, 317u); // the pixels within 10 of the centre
    EXPECT_NEAR(Disc.Xcm, 30, 0.5);
    EXPECT_NEAR(Disc.Ycm, 30, 0.5);

    // The hole is the disc of the inner radius: the two make the outer disc.
    StatCircle(A.Handle, 30, 30, 5, 10, Ring);
    TStatPrmImg Hole;
    StatCircle(A.Handle, 30, 30, 0, 5, Hole);
    EXPECT_EQ(Ring.Num + Hole.Num, Disc.Num);
    StatCircle(A.Handle, 30, 30, 5, 0, Ring);
    EXPECT_EQ(Ring.Num, 0u);

    // Both points in one direction: the whole disc.
    StatSector(A.Handle, 30, 30, 40, 30, 45, 30, Sector);
    EXPECT_EQ(Sector.Num, Disc.Num);
    EXPECT_NEAR(Sector.Xcm, 30, 0.5);
    // From the direction of the second point to that of the first, radius of
    // the nearer: the half disc below the centre (+y) with its diameter's row.
    StatSector(A.Handle, 30, 30, 20, 30, 50, 30, Half);
    EXPECT_EQ(Half.Num, (Disc.Num - 21) / 2 + 21);
    EXPECT_GT(Half.Ycm, 30);
    StatSector(A.Handle, 30, 30, 30, 30, 40, 30, Sector);
    EXPECT_EQ(Sector.Num, 0u);

    // The ellipse inscribed in a stripe of half-width 5 around a 20-pixel segment.
    StatEllipse(A.Handle, 10, 20, 30, 20, 5, Ellipse);
    EXPECT_NEAR(double(Ellipse.Num), std::numbers::pi * 10 * 5, 30);
    EXPECT_NEAR(Ellipse.Xcm, 20, 0.5);
    EXPECT_NEAR(Ellipse.Ycm, 20, 0.5);
    // Turned upright it covers the same number of pixels, give or take the edge.
    StatEllipse(A.Handle, 40, 10, 40, 30, 5, Ellipse);
    EXPECT_NEAR(double(Ellipse.Num), std::numbers::pi * 10 * 5, 30);
    EXPECT_NEAR(Ellipse.Ycm, 20, 0.5);
}

// Which pixels a round shape or a polygon holds, against masks written from
// the shapes' definitions: a disc holds the pixels whose centres lie at most
// r from its centre, a ring those of the outer disc beyond the inner one,
// an ellipse those on or inside the ellipse with the segment as its axis and
// the half-width as its other semi-axis, a sector those of its disc whose
// directions lie between its rays, a polygon (a stripe, a turned rectangle)
// those whose centres lie inside or on it. Count, extremes, sum, mean and
// spread must be those of exactly the masked pixels.
TEST(ShapeStatRound, PixelsAreThoseOfTheShapesMask)
{
    const int32_t W = 512, H = 480;
    const auto Value = [](int32_t X, int32_t Y) { return double((X * 37 + Y * 101 + (X * Y) % 13) % 4001); };
    TShapeArr A(W, H, itWord, Value);
    using TMask = std::function<bool(int32_t, int32_t)>;
    const auto Disc = [](double CX, double CY, double R) {
        return TMask([=](int32_t X, int32_t Y) { return (X - CX) * (X - CX) + (Y - CY) * (Y - CY) <= R * R; });
    };
    const auto Ring = [&](double CX, double CY, double RIn, double ROut) {
        const TMask Out = Disc(CX, CY, ROut), In = Disc(CX, CY, RIn);
        return TMask([=](int32_t X, int32_t Y) { return Out(X, Y) && !In(X, Y); });
    };
    const auto Ellipse = [](double X1, double Y1, double X2, double Y2, double B) {
        const double L = std::hypot(X2 - X1, Y2 - Y1), C = (X2 - X1) / L, S = (Y2 - Y1) / L;
        const double CX = (X1 + X2) / 2, CY = (Y1 + Y2) / 2, Ax = L / 2;
        return TMask([=](int32_t X, int32_t Y) {
            const double U = (X - CX) * C + (Y - CY) * S, V = -(X - CX) * S + (Y - CY) * C;
            return U * U / (Ax * Ax) + V * V / (B * B) <= 1 + 1e-12;
        });
    };
    const TMask Diamond = [](int32_t X, int32_t Y) { return std::abs(X - 105) + std::abs(Y - 205) <= 5; };
    const auto Poly = [](std::vector<TPoint> Pts) {
        return TMask([Pts = std::move(Pts)](int32_t X, int32_t Y) { return InPolygon(Pts, X, Y); });
    };
    // From the direction of (X2, Y2) to that of (X1, Y1) the way atan2 grows
    // with y down, within the radius of the nearer point.
    const auto SectorMask = [](double CX, double CY, double X1, double Y1, double X2, double Y2) {
        const double R = std::round(std::min(std::hypot(X1 - CX, Y1 - CY), std::hypot(X2 - CX, Y2 - CY)));
        const double TwoPi = 2 * std::numbers::pi;
        const auto Dir = [TwoPi](double DX, double DY) { return std::fmod(std::atan2(DY, DX) + TwoPi, TwoPi); };
        const double A2 = Dir(X2 - CX, Y2 - CY), Sweep = std::fmod(Dir(X1 - CX, Y1 - CY) - A2 + TwoPi, TwoPi);
        return TMask([=](int32_t X, int32_t Y) {
            const double DX = X - CX, DY = Y - CY;
            if (DX * DX + DY * DY > R * R)
                return false;
            if ((DX == 0 && DY == 0) || Sweep == 0)
                return true;
            const double Rel = std::fmod(Dir(DX, DY) - A2 + TwoPi, TwoPi);
            return Rel <= Sweep + 1e-9 || Rel >= TwoPi - 1e-9;
        });
    };
    const auto Sector = [&](int32_t CX, int32_t CY, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
        return std::function<void(TStatPrmImg &)>(
            [=, &A](TStatPrmImg &S) { StatSector(A.Handle, CX, CY, X1, Y1, X2, Y2, S); });
    };
    const auto Stripe = [&](int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t HW) {
        TPoint C[4];
        GeoStripeCorners(X1, Y1, X2, Y2, HW, C[0], C[1], C[2], C[3]);
        return std::vector<TPoint>(C, C + 4);
    };
    const std::vector<TPoint> Concave = {{300, 300}, {420, 310}, {360, 350}, {430, 420}, {310, 400}, {340, 350}};
    const std::vector<TPoint> Star = {{200, 300}, {230, 390}, {150, 335}, {250, 335}, {170, 390}};
    const std::vector<TPoint> Turned = {{60, 300}, {120, 270}, {150, 330}, {90, 360}};
    const std::vector<TPoint> Stripe1 = Stripe(20, 150, 200, 230, 12);
    const struct {
        const char *Name;
        std::function<void(TStatPrmImg &)> Count;
        TMask Mask;
        uint64_t Num; // 0: not pinned
    } Cases[] = {
        {"disc r 100", [&](TStatPrmImg &S) { StatCircle(A.Handle, 256, 256, 0, 100, S); }, Disc(256, 256, 100), 31417},
        {"disc r 1", [&](TStatPrmImg &S) { StatCircle(A.Handle, 30, 40, 0, 1, S); }, Disc(30, 40, 1), 5},
        {"disc over the corner", [&](TStatPrmImg &S) { StatCircle(A.Handle, 3, 470, 0, 25, S); }, Disc(3, 470, 25), 0},
        {"ring 40..100", [&](TStatPrmImg &S) { StatCircle(A.Handle, 256, 256, 40, 100, S); }, Ring(256, 256, 40, 100), 0},
        {"ring radii swapped", [&](TStatPrmImg &S) { StatCircle(A.Handle, 256, 256, 100, 40, S); },
         Ring(256, 256, 40, 100), 0},
        {"ellipse along x", [&](TStatPrmImg &S) { StatEllipse(A.Handle, 100, 100, 160, 100, 20, S); },
         Ellipse(100, 100, 160, 100, 20), 0},
        {"ellipse turned", [&](TStatPrmImg &S) { StatEllipse(A.Handle, 50, 60, 200, 140, 25, S); },
         Ellipse(50, 60, 200, 140, 25), 0},
        {"ellipse upright, odd length", [&](TStatPrmImg &S) { StatEllipse(A.Handle, 300, 50, 300, 151, 7, S); },
         Ellipse(300, 50, 300, 151, 7), 0},
        {"ellipse wider than long", [&](TStatPrmImg &S) { StatEllipse(A.Handle, 400, 300, 410, 290, 40, S); },
         Ellipse(400, 300, 410, 290, 40), 0},
        {"ellipse over the edge", [&](TStatPrmImg &S) { StatEllipse(A.Handle, -30, 400, 60, 480, 30, S); },
         Ellipse(-30, 400, 60, 480, 30), 0},
        {"diamond", [&](TStatPrmImg &S) { StatPolygon(A.Handle, std::vector<TPoint>{{105, 200}, {110, 205}, {105, 210}, {100, 205}}, S); },
         Diamond, 61},
        {"full sector r 100", Sector(256, 256, 356, 256, 456, 256), Disc(256, 256, 100), 31417},
        {"quarter sector", Sector(256, 256, 256, 356, 356, 256), SectorMask(256, 256, 256, 356, 356, 256), 0},
        {"sector of three quarters", Sector(256, 256, 356, 256, 256, 356), SectorMask(256, 256, 356, 256, 256, 356), 0},
        {"thin sector, rays through pixels", Sector(200, 200, 290, 230, 300, 200),
         SectorMask(200, 200, 290, 230, 300, 200), 0},
        {"sector over the edge", Sector(20, 20, -40, 30, 60, -50), SectorMask(20, 20, -40, 30, 60, -50), 0},
        {"concave polygon", [&](TStatPrmImg &S) { StatPolygon(A.Handle, Concave, S); }, Poly(Concave), 0},
        {"crossed star, even-odd", [&](TStatPrmImg &S) { StatPolygon(A.Handle, Star, S); }, Poly(Star), 0},
        {"turned rectangle", [&](TStatPrmImg &S) { StatQuad(A.Handle, 60, 300, 120, 270, 150, 330, 90, 360, S, true); },
         Poly(Turned), 0},
        {"line stripe", [&](TStatPrmImg &S) { StatStripe(A.Handle, 20, 150, 200, 230, 12, S, true); }, Poly(Stripe1),
         0},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        uint64_t N = 0;
        double Sum = 0, Sum2 = 0, Min = 1e300, Max = -1e300;
        for (int32_t Y = 0; Y < H; ++Y)
            for (int32_t X = 0; X < W; ++X)
                if (C.Mask(X, Y)) {
                    const double V = Value(X, Y);
                    ++N;
                    Sum += V;
                    Sum2 += V * V;
                    Min = std::min(Min, V);
                    Max = std::max(Max, V);
                }
        ASSERT_GT(N, 0u);
        if (C.Num) {
            EXPECT_EQ(N, C.Num);
        }
        TStatPrmImg S;
        C.Count(S);
        EXPECT_EQ(S.Num, N);
        EXPECT_EQ(S.Sum, Sum);
        EXPECT_EQ(S.Min, Min);
        EXPECT_EQ(S.Max, Max);
        const double Mean = Sum / double(N);
        EXPECT_NEAR(S.Mean, Mean, 1e-9 * Mean);
        EXPECT_NEAR(S.Rms, std::sqrt(Sum2 / double(N) - Mean * Mean), 1e-6);
    }
    // A zero outer radius, a zero half-width and a segment of no length hold nothing.
    TStatPrmImg S;
    StatCircle(A.Handle, 256, 256, 10, 0, S);
    EXPECT_EQ(S.Num, 0u);
    StatEllipse(A.Handle, 100, 100, 160, 100, 0, S);
    EXPECT_EQ(S.Num, 0u);
    StatEllipse(A.Handle, 100, 100, 100, 100, 9, S);
    EXPECT_EQ(S.Num, 0u);
}

// StatAddValue for every pixel of the polygon inside the array, in row order.
void Replay(int32_t Src, const std::vector<TPoint> &Pts, TStatPrm &P)
{
    int32_t W = 0, H = 0;
    ArrGetSize(Src, W, H);
    for (int32_t Y = 0; Y < H; ++Y)
        for (int32_t X = 0; X < W; ++X)
            if (InPolygon(Pts, X, Y)) {
                double V = 0;
                ArrGetDoubleXY(Src, X, Y, V);
                StatAddValue(X, Y, V, P);
            }
}

// Taking a polygon's pixels at once (runs of Byte and Word samples summed
// exactly) gives exactly the record that adding each pixel with StatAddValue
// in row order gives, including values whose running sum passes through 0.
TEST(ShapeStatPolygon, SameAsAddingEachPixel)
{
    const std::vector<TPoint> Pts = {{-4, 3}, {30, -2}, {44, 20}, {12, 35}, {8, 12}};
    for (const int32_t Type : {itInt32, itFloat32, itWord, itByte}) {
        SCOPED_TRACE(Type);
        const bool Unsigned = Type == itWord || Type == itByte;
        TShapeArr A(40, 30, Type, [&](int32_t X, int32_t Y) {
            const int32_t H = (X * 7 + Y * 13) % 7 - 3;
            return Unsigned ? (X < 10 ? 0 : H + 3 + (X * Y) % 200) : H + (X % 3) * 0.25;
        });
        TStatPrmImg Want;
        Replay(A.Handle, Pts, Want);
        const TStatPrmImg Got = Polygon(A.Handle, Pts);
        EXPECT_GT(Got.Num, 500u);
        ExpectSameStat(Got, Want);
        EXPECT_EQ(Got.R.Num, 0u);
        EXPECT_FALSE(Got.ItIsRGB);
    }

    // Word pixels added to a record whose running sum is negative: taken one
    // by one, since the sum may pass through 0.
    TShapeArr Neg(40, 30, itInt32, [](int32_t X, int32_t) { return -double(X); });
    TShapeArr Pos(40, 30, itWord, [](int32_t X, int32_t Y) { return X + Y; });
    const std::vector<TPoint> Small = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
    TStatPrmImg Got, Want;
    StatQuad(Neg.Handle, 1, 1, 4, 1, 4, 3, 1, 3, Got, true);
    Want = Got;
    StatQuad(Pos.Handle, 1, 1, 4, 1, 4, 3, 1, 3, Got, false);
    Replay(Pos.Handle, Small, Want);
    ExpectSameStat(Got, Want);
}

TEST(ShapeStatPolygon, ColourSources)
{
    TShapeArr A(8, 8, itRGB24);
    ArrCloseSession(A.Handle, ArrSessionRead);
    ArrOpenSession(A.Handle, ArrSessionWrite);
    for (int32_t Y = 0; Y < 8; ++Y)
        for (int32_t X = 0; X < 8; ++X) {
            const TRGB24 C{uint8_t(X), uint8_t(Y), uint8_t(X + Y)};
            ArrPutItemXY(A.Handle, X, Y, &C);
        }
    ArrCloseSession(A.Handle, ArrSessionWrite);
    ArrOpenSession(A.Handle, ArrSessionRead);
    TStatPrmImg S;
    StatQuad(A.Handle, 1, 1, 3, 1, 3, 3, 1, 3, S, true);
    EXPECT_TRUE(S.ItIsRGB);
    EXPECT_EQ(S.Num, 9u);
    EXPECT_EQ(S.R.Sum, 9 * 4);  // r = x + y
    EXPECT_EQ(S.G.Sum, 3 * 6);  // g = y
    EXPECT_EQ(S.B.Sum, 3 * 6);  // b = x
    EXPECT_EQ(S.R.Max, 6);
    EXPECT_NEAR(S.Sum, CnvGrey(36, 18, 18), 1e-9);

    // A grey source after a colour one leaves no colour behind.
    TShapeArr G(8, 8, itByte, Ones);
    StatQuad(G.Handle, 1, 1, 3, 1, 3, 3, 1, 3, S, true);
    EXPECT_FALSE(S.ItIsRGB);
    EXPECT_EQ(S.R.Num, 0u);
}

TEST(ShapeStatPolygon, SourceWithoutData)
{
    TShapeArr A(8, 8, itWord);
    ASSERT_TRUE(ArrIsEmpty(A.Handle));
    const std::vector<TPoint> Pts = {{1, 1}, {5, 1}, {5, 5}};
    TStatPrmImg S;
    S.Num = 4;
    StatPolygon(A.Handle, Pts, S);
    EXPECT_EQ(S.Num, 0u);
    EXPECT_EQ(PolygonPixelCount(A.Handle, Pts), 0);
    S.Num = 4;
    StatLine(A.Handle, 0, 0, 5, 5, S, false, true);
    EXPECT_EQ(S.Num, 4u);
}
