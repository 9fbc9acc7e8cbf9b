// Plane geometry: angles, lines, distances, rotations, stripes, hit tests,
// points along lines, point arrays, the affine matrix and zoom conversion.
#include "imagebuffer/Geometry_L.h"

#include "core/MatFun_L.h"
#include "core/Number_L.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double GeometryPlaneTwoPi = 2.0 * std::numbers::pi;

// Number of points of an array given by its high index; ERangeError when the
// index runs past the span.
template <typename T>
size_t PointCount(std::span<T> Pts, int32_t H)
{
    // An array whose high index is -1 is empty. The count is then 0, which the callers turn into a
    // false result or a loop that runs no times.
    if (H < 0)
        return 0;
    // Widened before the 1 is added, so the largest int32 index does not overflow.
    const size_t N = size_t(H) + 1;
    if (N > Pts.size())
        throw ERangeError();
    return N;
}

double Distance(double DX, double DY)
{
    return MathSignedSqrt(MathSafeAdd(MathSafeMul(DX, DX), MathSafeMul(DY, DY)));
}

// -1 for a negative value, +1 otherwise.
int32_t SignOf(double V)
{
    // Zero counts as positive, so callers get a direction even when two coordinates are equal.
    return V < 0 ? -1 : 1;
}

// Bounds of points already known to be at least one.
template <typename TP, typename TR>
TR BoundsOf(std::span<const TP> Pts, size_t N)
{
    // Pts[0] is read before any test, hence the need for at least one point. The right and bottom
    // sides are the largest coordinates themselves, not one past them: (2, 3) and (5, 1) give 2,
    // 1, 5, 3.
    TR R{};
    auto MinX = Pts[0].X, MaxX = Pts[0].X, MinY = Pts[0].Y, MaxY = Pts[0].Y;
    for (size_t i = 1; i < N; ++i) {
        MinX = std::min(MinX, Pts[i].X);
        MaxX = std::max(MaxX, Pts[i].X);
        MinY = std::min(MinY, Pts[i].Y);
        MaxY = std::max(MaxY, Pts[i].Y);
    }
    if constexpr (std::is_same_v<TR, TRect>)
        R = TRect{MinX, MinY, MaxX, MaxY};
    else
        R = TDoubleRect{TDoublePoint(MinX, MinY), TDoublePoint(MaxX, MaxY)};
    return R;
}

// Shift of a box B by (DX, DY).
TRect GeometryPlaneShifted(const TRect &B, int32_t DX, int32_t DY)
{
    TRect S = B;
    RectAddSides(DX, DY, DX, DY, S);
    return S;
}

// DX and DY come in as the wanted shift and leave corrected so that the shifted box lies within
// Area. With B spanning 0..10 and Area 0..100, a DX of 95 puts the right side at 105, 5 too far,
// and DX becomes 90. The two axes are corrected independently.
void ClampShift(const TRect &B, const TRect &Area, int32_t &DX, int32_t &DY, bool &CenteredX,
                bool &CenteredY)
{
    TRect S = GeometryPlaneShifted(B, DX, DY);
    if (S.Left < Area.Left)
        DX = GeoAdd(DX, GeoSub(Area.Left, S.Left));
    if (S.Top < Area.Top)
        DY = GeoAdd(DY, GeoSub(Area.Top, S.Top));
    // The box is placed again because the left and top corrections have just changed the shift
    // that the right and bottom tests depend on.
    S = GeometryPlaneShifted(B, DX, DY);
    if (S.Right > Area.Right)
        DX = GeoSub(DX, GeoSub(S.Right, Area.Right));
    if (S.Bottom > Area.Bottom)
        DY = GeoSub(DY, GeoSub(S.Bottom, Area.Bottom));
    // A box larger than the area cannot pass both tests: pulling in its right side pushes its left
    // side out again. With B at 0..20, Area at 0..10 and DX 0, the right side forces DX to -10 and
    // the left side lands on -10, so the box is centred instead.
    S = GeometryPlaneShifted(B, DX, DY);
    if (!NumInRange(Area.Left, Area.Right, S.Left) || !NumInRange(Area.Left, Area.Right, S.Right)) {
        CenteredX = true;
        // The shift is replaced, not adjusted, since it is measured from the unshifted B: centre 5
        // less centre 10 gives -5 in the case above. The sums are made in double so that large
        // coordinates do not overflow.
        DX = RoundToInt32((double(Area.Left) + Area.Right) / 2 - (double(B.Left) + B.Right) / 2);
    }
    if (!NumInRange(Area.Top, Area.Bottom, S.Top) || !NumInRange(Area.Top, Area.Bottom, S.Bottom)) {
        CenteredY = true;
        DY = RoundToInt32((double(Area.Top) + Area.Bottom) / 2 - (double(B.Top) + B.Bottom) / 2);
    }
}

// Rotation of (X, Y) about (CX, CY) by the angle whose sine and cosine are S, C.
void RotateAbout(double S, double C, double CX, double CY, double &X, double &Y)
{
    double DX = X - CX, DY = Y - CY;
    GeoRotateSinCosF(S, C, DX, DY);
    X = CX + DX;
    Y = CY + DY;
}

} // namespace

// The Mat builders below start from this and overwrite only the cells they need.
constexpr TMatrix3x3 MatIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// ---- points, angles and lines ----------------------------------------------

TDoublePoint DoublePointMake(double X, double Y)
{
    return TDoublePoint(X, Y);
}

TPoint DoublePointRound(const TDoublePoint &P)
{
    return PointRound(P.X, P.Y);
}

double GeoDet2(double A, double B, double C, double D)
{
    return A * D - B * C;
}

// Angle from the positive X axis towards positive Y, from 0 up to a full turn. std::atan only
// covers a quarter turn each way, so the signs of DX and DY pick the quadrant: (1, -1) gives 2 pi
// - pi/4, and (-1, -1) gives pi + pi/4. DX of 0 is handled apart to avoid the division, and the
// zero vector gives 0.
double GeoVectorAngle(double DX, double DY)
{
    if (DX > 0) {
        if (DY > 0)
            return std::atan(DY / DX);
        if (DY < 0)
            return GeometryPlaneTwoPi - std::atan(std::fabs(DY / DX));
        return 0;
    }
    if (DX < 0) {
        if (DY > 0)
            return std::numbers::pi - std::atan(std::fabs(DY / DX));
        if (DY < 0)
            return std::numbers::pi + std::atan(std::fabs(DY / DX));
        return std::numbers::pi;
    }
    if (DY > 0)
        return std::numbers::pi / 2;
    if (DY < 0)
        return 3 * std::numbers::pi / 2;
    return 0;
}

namespace {

// Turn from U to T, made non-negative by adding a full turn. T = pi/2 and U = 3 pi/2 give -pi,
// hence pi. Both inputs must already lie within one turn, as GeoVectorAngle returns them.
double AngleBetween(double T, double U)
{
    double R = T - U;
    if (T < U)
        R += GeometryPlaneTwoPi;
    return R;
}

} // namespace

// The angle runs from arm VC to arm VB, so the order of B and C matters: with V (0, 0), B (0, 10)
// and C (10, 0) it is pi/2, and with B and C swapped it is 3 pi/2.
double GeoAngleAtVertex(const TPoint &V, const TPoint &B, const TPoint &C)
{
    double dB = PointDistance(V, B), dC = PointDistance(V, C);
    // A zero-length arm would divide by zero below. With 1 in its place the scaled end stays at V,
    // and GeoVectorAngle reports 0 for that arm.
    if (dB <= 0)
        dB = 1;
    if (dC <= 0)
        dC = 1;
    // Both arms are stretched to the longer length before rounding to whole coordinates, so the
    // shorter arm does not lose more of its direction to the rounding.
    const double L = std::max(dB, dC);
    const TPoint B2 = PointRound(V.X + (double(B.X) - V.X) * L / dB, V.Y + (double(B.Y) - V.Y) * L / dB);
    const TPoint C2 = PointRound(V.X + (double(C.X) - V.X) * L / dC, V.Y + (double(C.Y) - V.Y) * L / dC);
    const double T = GeoVectorAngle(double(B2.X) - V.X, double(B2.Y) - V.Y);
    const double U = GeoVectorAngle(double(C2.X) - V.X, double(C2.Y) - V.Y);
    return AngleBetween(T, U);
}

// Same order of arms and same zero-length rule as GeoAngleAtVertex, but the scaled ends are not
// rounded, so the angle keeps its full precision.
double DoubleAngleAtVertex(const TDoublePoint &V, const TDoublePoint &B, const TDoublePoint &C)
{
    double dB = DoublePointDistance(V, B), dC = DoublePointDistance(V, C);
    if (dB <= 0)
        dB = 1;
    if (dC <= 0)
        dC = 1;
    const double L = std::max(dB, dC);
    const double T = GeoVectorAngle((B.X - V.X) * L / dB, (B.Y - V.Y) * L / dB);
    const double U = GeoVectorAngle((C.X - V.X) * L / dC, (C.Y - V.Y) * L / dC);
    return AngleBetween(T, U);
}

namespace {

// Stepping by whole turns: an infinite angle would never end and a huge one
// would take for ever, so both are cut short first.
void NormalizePeriod(double &A, double Period)
{
    if (!std::isfinite(A))
        throw EInvalidOp();
    // std::fmod keeps the sign of A, so the loops below are still needed to bring a negative
    // remainder up into range.
    if (std::fabs(A) > 64 * Period)
        A = std::fmod(A, Period);
    // The result lies in 0..Period with both ends included: for degrees -90 becomes 270, -360
    // becomes 0, but 360 and 720 both end as 360. Callers must not expect a full turn to come back
    // as 0.
    while (A < 0)
        A += Period;
    while (A > Period)
        A -= Period;
}

} // namespace

void AngleNormalize(double &A)
{
    NormalizePeriod(A, GeometryPlaneTwoPi);
}

void AngleNormalizeDeg(double &A)
{
    NormalizePeriod(A, 360.0);
}

// A is a copy, so the caller's angle is not changed. 450 wraps to 90 and gives pi/2, while 360
// gives 2 pi.
double DegNormToRad(double A)
{
    AngleNormalizeDeg(A);
    return A * (std::numbers::pi / 180);
}

// No wrapping here, unlike DegNormToRad: -90 gives -pi/2 and 720 gives 4 pi.
double DegToRad(double A)
{
    return A * 0.017453292519943295;
}

// Line as Y = K * X + B: (0, 1) and (2, 5) give K = 2, B = 1. A false result means a vertical
// line, and B then holds its X. Two equal points are caught by the first test and count as
// horizontal.
bool GeoLineCoeffs(double X1, double Y1, double X2, double Y2, double &K, double &B)
{
    if (Y1 == Y2) {
        K = 0;
        B = Y1;
        return true;
    }
    if (X1 == X2) {
        K = 0;
        B = X1;
        return false;
    }
    K = (Y2 - Y1) / (X2 - X1);
    B = Y1 - K * X1;
    return true;
}

// Line as A * X + B * Y + C = 0. For lines that are not vertical B is fixed at -1, so the order of
// the two points does not affect the signs; use GeoLineSideCoeffs where direction matters. (0, 1)
// and (2, 5) give 2, -1, 1. Equal points give all zeros, which GeoLinesIntersect reports as no
// crossing.
void GeoLineEquation(double X1, double Y1, double X2, double Y2, double &A, double &B, double &C,
                     int32_t &Kind)
{
    if (X1 != X2 && Y1 != Y2) {
        Kind = lkSlanted;
        A = (Y2 - Y1) / (X2 - X1);
        B = -1;
        C = Y1 - A * X1;
    } else if (X1 != X2) {
        Kind = lkHorizontal;
        A = 0;
        B = -1;
        C = Y1;
    } else if (Y1 != Y2) {
        Kind = lkVertical;
        A = 1;
        B = 0;
        C = -X1;
    } else {
        Kind = lkPoint;
        A = B = C = 0;
    }
}

// Same equation form as GeoLineEquation, but directed: swapping the points flips every sign. The
// sign of A * X + B * Y + C therefore tells on which side of the line from point 1 to point 2 a
// point lies. For (0, 0) to (10, 0) the point (5, 3) gives -3, and for the reverse line +3.
void GeoLineSideCoeffs(double X1, double Y1, double X2, double Y2, double &A, double &B, double &C,
                       int32_t &Kind)
{
    if (X1 != X2 && Y1 != Y2) {
        Kind = lkSlanted;
        A = Y2 - Y1;
        B = -(X2 - X1);
        C = -A * X1 - B * Y1;
    } else if (X1 != X2) {
        Kind = lkHorizontal;
        const double S = NumSignExt(X2 - X1);
        A = 0;
        B = -S;
        C = Y1 * S;
    } else if (Y1 != Y2) {
        Kind = lkVertical;
        const double S = NumSignExt(Y2 - Y1);
        A = S;
        B = 0;
        C = -X1 * S;
    } else {
        Kind = lkPoint;
        A = B = C = 0;
    }
}

bool GeoLinesIntersect(double A1, double B1, double C1, double A2, double B2, double C2, double &X,
                       double &Y)
{
    const double D = GeoDet2(A1, B1, A2, B2);
    if (D == 0)
        return false;
    X = (B1 * C2 - B2 * C1) / D;
    Y = (C1 * A2 - C2 * A1) / D;
    return true;
}

// ---- distances and rotations -------------------------------------------------

void GeoDeltaXY(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t &DX, int32_t &DY)
{
    DX = GeoSub(X2, X1);
    DY = GeoSub(Y2, Y1);
}

void GeoDeltaXYF(double X1, double Y1, double X2, double Y2, double &DX, double &DY)
{
    DX = X2 - X1;
    DY = Y2 - Y1;
}

double GeoDistanceXY(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
    // In doubles: far-apart coordinates must not overflow the difference.
    return Distance(double(X2) - X1, double(Y2) - Y1);
}

double GeoDistanceXYF(double X1, double Y1, double X2, double Y2)
{
    return Distance(X2 - X1, Y2 - Y1);
}

double PointDistance(const TPoint &P1, const TPoint &P2)
{
    return GeoDistanceXY(P1.X, P1.Y, P2.X, P2.Y);
}

double DoublePointDistance(const TDoublePoint &P1, const TDoublePoint &P2)
{
    return GeoDistanceXYF(P1.X, P1.Y, P2.X, P2.Y);
}

// Turns a vector so that its GeoVectorAngle drops by the angle: (0, 1) turned by pi/2 becomes (1,
// 0). Turning a vector by its own angle thus lays it on the positive X axis, and the negated angle
// undoes that.
void GeoRotateSinCosF(double S, double C, double &X, double &Y)
{
    // Both results need the original pair, and X is overwritten first.
    const double X0 = X, Y0 = Y;
    X = X0 * C + Y0 * S;
    Y = -X0 * S + Y0 * C;
}

// Rounding happens once, after the turn. Repeated calls on the same point add up their rounding
// errors, so start from the original point where possible.
void GeoRotateSinCos(double S, double C, int32_t &X, int32_t &Y)
{
    double FX = X, FY = Y;
    GeoRotateSinCosF(S, C, FX, FY);
    const TPoint P = PointRound(FX, FY);
    X = P.X;
    Y = P.Y;
}

void GeoRotateXY(int32_t &X, int32_t &Y, double A)
{
    GeoRotateSinCos(std::sin(A), std::cos(A), X, Y);
}

void GeoRotateXYF(double &X, double &Y, double A)
{
    GeoRotateSinCosF(std::sin(A), std::cos(A), X, Y);
}

// The turn is about the origin. PolygonRotate takes a centre.
void PointRotate(TPoint &P, double A)
{
    GeoRotateXY(P.X, P.Y, A);
}

void PointPairRotate(TPoint &P1, TPoint &P2, double A)
{
    PointRotate(P1, A);
    PointRotate(P2, A);
}

void DoublePointRotate(TDoublePoint &P, double A)
{
    GeoRotateXYF(P.X, P.Y, A);
}

void DoublePointPairRotate(TDoublePoint &P1, TDoublePoint &P2, double A)
{
    DoublePointRotate(P1, A);
    DoublePointRotate(P2, A);
}

// ---- perpendiculars, stripes and hit tests ----------------------------------

double GeoPointLineDistance(const TPoint &L1, const TPoint &L2, const TPoint &P)
{
    // Equal line points define no direction, so the distance to that point is used. Otherwise the
    // distance is to the endless line, and the foot may lie beyond L1 or L2.
    if (PointDistance(L1, L2) == 0)
        return PointDistance(L1, P);
    TDoublePoint F;
    GeoPerpFootF(P, L1, L2, F);
    return DoublePointDistance(P, F);
}

bool GeoPerpFootF(const TDoublePoint &P, const TDoublePoint &L1, const TDoublePoint &L2,
                  TDoublePoint &F)
{
    if (DoublePointDistance(L1, L2) == 0) {
        F = L1;
        return true;
    }
    // Q is P moved by the line's direction turned a quarter, so PQ is perpendicular to L1L2. With
    // L1 (0, 0), L2 (10, 0) and P (3, 4), Q is (3, -6) and the lines meet at (3, 0).
    const TDoublePoint Q(P.X + (L2.Y - L1.Y), P.Y - (L2.X - L1.X));
    double A1, B1, C1, A2, B2, C2;
    int32_t K1, K2;
    GeoLineEquation(L1.X, L1.Y, L2.X, L2.Y, A1, B1, C1, K1);
    GeoLineEquation(P.X, P.Y, Q.X, Q.Y, A2, B2, C2, K2);
    // The two lines are perpendicular, so they always meet; P stands in
    // should rounding ever make them parallel.
    F = P;
    GeoLinesIntersect(A1, B1, C1, A2, B2, C2, F.X, F.Y);
    return true;
}

// The foot is rounded to whole coordinates, so on a slanted line it may lie slightly off the line.
bool GeoPerpFoot(const TPoint &P, const TPoint &L1, const TPoint &L2, TPoint &F)
{
    TDoublePoint FF;
    GeoPerpFootF(P, L1, L2, FF);
    F = DoublePointRound(FF);
    return true;
}

// A and B lie at distance D on either side of C, across the direction P1 to P2. Q - P1 is a step
// of length D along that direction, and its quarter turns are added to C. P1 (0, 0), P2 (10, 0), C
// (5, 5) and D = 2 give A (5, 7) and B (5, 3).
bool GeoPerpPoints(const TPoint &P1, const TPoint &P2, const TPoint &C, double D, TPoint &A,
                   TPoint &B)
{
    TPoint Q = P1;
    const bool Res = GeoPointAlongF(P1, P2, D, Q);
    // Without a direction the step is zero, so A and B both fall on C.
    if (!Res)
        Q = P1;
    const int32_t VX = GeoSub(Q.X, P1.X), VY = GeoSub(Q.Y, P1.Y);
    A = TPoint{GeoSub(C.X, VY), GeoAdd(C.Y, VX)};
    B = TPoint{GeoAdd(C.X, VY), GeoSub(C.Y, VX)};
    return Res;
}

bool DoublePerpPoints(const TDoublePoint &P1, const TDoublePoint &P2, const TDoublePoint &C,
                      double D, TDoublePoint &A, TDoublePoint &B)
{
    TDoublePoint Q = P1;
    const bool Res = DoublePointAlong(P1, P2, D, Q);
    if (!Res)
        Q = P1;
    const double VX = Q.X - P1.X, VY = Q.Y - P1.Y;
    A = TDoublePoint(C.X - VY, C.Y + VX);
    B = TDoublePoint(C.X + VY, C.Y - VX);
    return Res;
}

// Rectangle around a segment reaching W to each side, so it is 2 * W wide. Corners are laid out as
// if the segment ran along X from the origin, then turned and moved to point 1. (0, 0) to (10, 0)
// with W = 2 gives (0, -2), (10, -2), (10, 2), (0, 2).
void GeoStripeCorners(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W, TPoint &C1,
                      TPoint &C2, TPoint &C3, TPoint &C4)
{
    const int32_t L = RoundToInt32(GeoDistanceXY(X1, Y1, X2, Y2));
    const double G = GeoVectorAngle(double(X2) - X1, double(Y2) - Y1);
    // The angle is negated because GeoRotateSinCos lowers a vector's angle, and here the X axis
    // must be raised to G.
    const double S = std::sin(-G), C = std::cos(-G);
    // The offsets are taken by value, as the rotation overwrites them.
    const auto Corner = [&](int32_t OX, int32_t OY) {
        GeoRotateSinCos(S, C, OX, OY);
        return TPoint{GeoAdd(X1, OX), GeoAdd(Y1, OY)};
    };
    const int32_t NegW = GeoSub(0, W);
    C1 = Corner(0, NegW);
    C2 = Corner(L, NegW);
    C3 = Corner(L, W);
    C4 = Corner(0, W);
}

void GeoStripeCornersF(double X1, double Y1, double X2, double Y2, double W, TDoublePoint &C1,
                       TDoublePoint &C2, TDoublePoint &C3, TDoublePoint &C4)
{
    const double L = GeoDistanceXYF(X1, Y1, X2, Y2);
    const double G = GeoVectorAngle(X2 - X1, Y2 - Y1);
    const double S = std::sin(-G), C = std::cos(-G);
    const auto Corner = [&](double OX, double OY) {
        GeoRotateSinCosF(S, C, OX, OY);
        return TDoublePoint(X1 + OX, Y1 + OY);
    };
    C1 = Corner(0, -W);
    C2 = Corner(L, -W);
    C3 = Corner(L, W);
    C4 = Corner(0, W);
}

// Turns the point and both ends about the origin, not about P1, so that the segment runs towards
// positive X with both ends at the same Y, give or take rounding. P1 (2, 1) and P2 (2, 5) become
// (1, -2) and (5, -2). The angle must be taken before P1 is changed.
void GeoSegmentToAxis(int32_t &X, int32_t &Y, TPoint &P1, TPoint &P2)
{
    const double A = GeoVectorAngle(double(P2.X) - P1.X, double(P2.Y) - P1.Y);
    const double S = std::sin(A), C = std::cos(A);
    GeoRotateSinCos(S, C, X, Y);
    GeoRotateSinCos(S, C, P1.X, P1.Y);
    GeoRotateSinCos(S, C, P2.X, P2.Y);
}

namespace {

// Lo - Tol <= V <= Lo + Tol, in 64 bits so that a tolerance near the edge of
// int32 does not overflow.
bool Near(int32_t V, int32_t Side, int32_t Tol)
{
    return int64_t(Side) - Tol <= V && V <= int64_t(Side) + Tol;
}

bool Between(int64_t Lo, int64_t V, int64_t Hi)
{
    return Lo <= V && V <= Hi;
}

} // namespace

void RectHitTest(int32_t X, int32_t Y, int32_t Tol, const TRect &R, int32_t &Code)
{
    // In 64 bits, so that sides near the limits of int32 can be widened by the tolerance without
    // overflow.
    const int64_t T = Tol;
    if (!Between(R.Left - T, X, R.Right + T) || !Between(R.Top - T, Y, R.Bottom + T)) {
        Code = htOutside;
        return;
    }
    // What passes neither this test nor the one above lies in a frame around the sides. With R =
    // 0, 0, 100, 50 and Tol = 3, the point (101, 2) is in the frame, near the right and top sides,
    // and gives htTopRight.
    if (Between(R.Left + T, X, R.Right - T) && Between(R.Top + T, Y, R.Bottom - T)) {
        Code = htInside;
        return;
    }
    const bool NearLeft = Near(X, R.Left, Tol), NearTop = Near(Y, R.Top, Tol);
    const bool NearRight = Near(X, R.Right, Tol), NearBottom = Near(Y, R.Bottom, Tol);
    // The order decides when opposite sides are both within reach, as on a tiny rectangle: right
    // wins over left, so a handle to enlarge it stays reachable. Reaching the last branch means
    // that none of the other three sides is near.
    if (NearRight)
        Code = NearTop ? htTopRight : NearBottom ? htBottomRight : htRight;
    else if (NearBottom)
        Code = NearLeft ? htBottomLeft : htBottom;
    else if (NearTop)
        Code = NearLeft ? htTopLeft : htTop;
    else
        Code = htLeft;
}

void RectHitTestPts(int32_t X, int32_t Y, int32_t Tol, const TPoint &P1, const TPoint &P2,
                    int32_t &Code)
{
    TRect R;
    RectFromPoints(P1, P2, R);
    RectHitTest(X, Y, Tol, R, Code);
}

void GeoSegmentHitTest(int32_t X, int32_t Y, int32_t Tol, const TPoint &P1, const TPoint &P2,
                       int32_t &Code)
{
    // The ends are tested before the body, and the first before the second, so on a segment
    // shorter than the tolerance the first end wins.
    if (Near(X, P1.X, Tol) && Near(Y, P1.Y, Tol)) {
        Code = shtFirstEnd;
        return;
    }
    if (Near(X, P2.X, Tol) && Near(Y, P2.Y, Tol)) {
        Code = shtSecondEnd;
        return;
    }
    // GeoSegmentToAxis rotates in place, so it works on copies.
    int32_t RX = X, RY = Y;
    TPoint Q1 = P1, Q2 = P2;
    GeoSegmentToAxis(RX, RY, Q1, Q2);
    const int64_t T = Tol;
    // The body is shortened by the tolerance at both ends, which leaves those stretches to the end
    // tests. From (0, 0) to (100, 0) with Tol = 3, (50, 2) is along and (50, 4) is a miss. A
    // segment shorter than twice the tolerance has no body to hit.
    if (Between(Q1.X + T, RX, Q2.X - T) && Between(Q1.Y - T, RY, Q2.Y + T))
        Code = shtAlong;
    else
        Code = shtMiss;
}

// The codes fix the order of the corners: P1 top left, P2 bottom left, P3 bottom right, P4 top
// right. The sides are tried in that order and the first hit wins.
void GeoQuadHitTest(int32_t X, int32_t Y, int32_t Tol, const TPoint &P1, const TPoint &P2,
                    const TPoint &P3, const TPoint &P4, int32_t &Code)
{
    int32_t S;
    GeoSegmentHitTest(X, Y, Tol, P1, P2, S);
    if (S != shtMiss) {
        Code = S == shtFirstEnd ? htTopLeft : S == shtSecondEnd ? htBottomLeft : htLeft;
        return;
    }
    GeoSegmentHitTest(X, Y, Tol, P2, P3, S);
    // A hit on the first end needs no case here, because P2 was already tested as the second end
    // of the side before. The same holds for the next side, and the last one has both of its
    // corners tested already.
    if (S == shtSecondEnd || S == shtAlong) {
        Code = S == shtSecondEnd ? htBottomRight : htBottom;
        return;
    }
    GeoSegmentHitTest(X, Y, Tol, P3, P4, S);
    if (S == shtSecondEnd || S == shtAlong) {
        Code = S == shtSecondEnd ? htTopRight : htRight;
        return;
    }
    GeoSegmentHitTest(X, Y, Tol, P4, P1, S);
    if (S == shtAlong) {
        Code = htTop;
        return;
    }
    const auto Side = [&](const TPoint &A, const TPoint &B) {
        double LA, LB, LC;
        int32_t Kind;
        GeoLineSideCoeffs(A.X, A.Y, B.X, B.Y, LA, LB, LC, Kind);
        return SignOf(LA * X + LB * Y + LC);
    };
    // The sides are directed around the quad, so an inner point of a convex quad is on the same
    // side of all four, whichever way round the corners run. For corners (0, 0), (0, 10), (10,
    // 10), (10, 0) the point (5, 5) gives four times +1, while (15, 5) gives -1 for P3P4.
    const int32_t S1 = Side(P1, P2), S2 = Side(P3, P4), S3 = Side(P2, P3), S4 = Side(P4, P1);
    Code = S1 == S2 && S2 == S3 && S3 == S4 ? htInside : htOutside;
}

// ---- points along lines -----------------------------------------------------

bool GeoPointAlong(const TPoint &P1, const TPoint &P2, int32_t D, TPoint &Q)
{
    // Answered before the direction is needed, so equal points are no obstacle.
    if (D == 0) {
        Q = P1;
        return true;
    }
    // Vertical and horizontal lines step in whole numbers without a root. Two equal points also
    // land here and step towards positive Y.
    if (P1.X == P2.X) {
        const int32_t Step = SignOf(double(P2.Y) - P1.Y) < 0 ? GeoSub(0, D) : D;
        Q = TPoint{P1.X, GeoAdd(P1.Y, Step)};
        return true;
    }
    if (P1.Y == P2.Y) {
        const int32_t Step = SignOf(double(P2.X) - P1.X) < 0 ? GeoSub(0, D) : D;
        Q = TPoint{GeoAdd(P1.X, Step), P1.Y};
        return true;
    }
    const double L = PointDistance(P1, P2);
    if (!(L > 0))
        return false;
    // D / L is the share of the segment to walk: (0, 0) to (30, 40) with D = 10 gives 0.2 and (6,
    // 8). D greater than L goes past P2, and a negative D goes backwards from P1.
    Q = PointRound(P1.X + D / L * (double(P2.X) - P1.X), P1.Y + D / L * (double(P2.Y) - P1.Y));
    return true;
}

// Computed in doubles and rounded once at the end. Q is written only on success.
bool GeoPointAlongF(const TPoint &P1, const TPoint &P2, double D, TPoint &Q)
{
    TDoublePoint R;
    if (!DoublePointAlong(P1, P2, D, R))
        return false;
    Q = DoublePointRound(R);
    return true;
}

bool DoublePointAlong(const TDoublePoint &P1, const TDoublePoint &P2, double D, TDoublePoint &Q)
{
    if (std::fabs(D) < 1.5e-45) {
        Q = P1;
        return true;
    }
    if (P1.X == P2.X) {
        Q = TDoublePoint(P1.X, P1.Y + D * SignOf(P2.Y - P1.Y));
        return true;
    }
    if (P1.Y == P2.Y) {
        Q = TDoublePoint(P1.X + D * SignOf(P2.X - P1.X), P1.Y);
        return true;
    }
    const double L = DoublePointDistance(P1, P2);
    // Written as a negated comparison so that a NaN length is refused as well as zero.
    if (!(L > 0))
        return false;
    Q = TDoublePoint(P1.X + D / L * (P2.X - P1.X), P1.Y + D / L * (P2.Y - P1.Y));
    return true;
}

namespace {

// Offsets from P of the point at distance D on slope +-K, in the quadrant of
// (SX, SY).
void SlopeOffsets(double K, double D, int32_t SX, int32_t SY, double &OX, double &OY)
{
    // D / F is the X part of a step of length D on slope K, and Pythagoras gives the Y part: K =
    // 0.75 and D = 5 give F = 1.25, then 4 and 3. The sign of K drops out in the square, so SX and
    // SY alone choose the quadrant.
    const double F = std::sqrt(K * K + 1);
    const double A = D / F;
    OX = SX * A;
    // Never below 0: rounding must not turn the root into an invalid operation.
    OY = SY * std::sqrt(std::max(0.0, D * D - A * A));
}

} // namespace

// Q is input as well as output: its position relative to P on entry chooses the direction to go,
// so the caller must set it first. An equal coordinate counts as the positive direction.
bool GeoPointOnSlope(const TPoint &P, double K, double /*B*/, double D, TPoint &Q)
{
    if (std::fabs(D) < 1.5e-45) {
        Q = P;
        return true;
    }
    double OX, OY;
    SlopeOffsets(K, D, SignOf(double(Q.X) - P.X), SignOf(double(Q.Y) - P.Y), OX, OY);
    Q = TPoint{GeoAdd(P.X, NumRoundSatExt(OX)), GeoAdd(P.Y, NumRoundSatExt(OY))};
    return true;
}

bool DoublePointOnLine(const TDoublePoint &P, double K, double /*B*/, double D, TDoublePoint &Q)
{
    if (std::fabs(D) < 1.5e-45) {
        Q = P;
        return true;
    }
    double OX, OY;
    SlopeOffsets(K, D, SignOf(Q.X - P.X), SignOf(Q.Y - P.Y), OX, OY);
    Q = TDoublePoint(P.X + OX, P.Y + OY);
    return true;
}

// ---- point arrays -----------------------------------------------------------

bool PolygonBounds(std::span<const TPoint> Pts, int32_t H, TRect &R, bool AllowSmall)
{
    // Set before the checks, so a false result still leaves a defined rectangle.
    R = TRect{0, 0, 1, 1};
    const size_t N = PointCount(Pts, H);
    if (N == 0)
        return false;
    // With one point N - 1 is 0, and both corners are that same point.
    if (AllowSmall && N <= 2) {
        RectFromPoints(Pts[0], Pts[N - 1], R);
        return true;
    }
    if (N == 1)
        return false;
    R = BoundsOf<TPoint, TRect>(Pts, N);
    return true;
}

bool DoublePolygonBounds(std::span<const TDoublePoint> Pts, TDoubleRect &R, bool AllowSmall)
{
    R = TDoubleRect{TDoublePoint(0, 0), TDoublePoint(1, 1)};
    const size_t N = Pts.size();
    if (N == 0)
        return false;
    if (AllowSmall && N <= 2) {
        R = TDoubleRect{Pts[0], Pts[N - 1]};
        DoubleRectNormalize(R);
        return true;
    }
    if (N <= 2)
        return false;
    R = BoundsOf<TDoublePoint, TDoubleRect>(Pts, N);
    return true;
}

namespace {
// Plain mean of the corners, not the centre of area, so a repeated closing point counts twice: X
// values 0, 0, 6 give 2. Summing in double keeps large int32 coordinates from overflowing. An
// empty array leaves CX and CY untouched.
template <class P> bool CentroidOf(std::span<const P> Pts, int32_t H, double &CX, double &CY)
{
    const size_t N = PointCount(Pts, H);
    if (N == 0)
        return false;
    double SX = 0, SY = 0;
    for (size_t i = 0; i < N; ++i) {
        SX += Pts[i].X;
        SY += Pts[i].Y;
    }
    CX = SX / double(N);
    CY = SY / double(N);
    return true;
}
} // namespace

bool PolygonCentroid(std::span<const TPoint> Pts, int32_t H, double &CX, double &CY)
{
    return CentroidOf(Pts, H, CX, CY);
}

bool DoublePolygonCentroid(std::span<const TDoublePoint> Pts, int32_t H, double &CX, double &CY)
{
    return CentroidOf(Pts, H, CX, CY);
}

bool PolygonOffset(std::span<TPoint> Pts, int32_t H, int32_t DX, int32_t DY)
{
    const size_t N = PointCount(Pts, H);
    if (N == 0)
        return false;
    for (size_t i = 0; i < N; ++i)
        PointOffset(DX, DY, Pts[i]);
    return true;
}

bool DoublePolygonOffset(std::span<TDoublePoint> Pts, int32_t H, double DX, double DY)
{
    const size_t N = PointCount(Pts, H);
    if (N == 0)
        return false;
    for (size_t i = 0; i < N; ++i)
        DoublePointOffset(DX, DY, Pts[i]);
    return true;
}

// Scales about (CX, CY), which stays in place: X = 10 with CX = 4 and SX = 2 gives 16. A negative
// factor mirrors.
bool PolygonScale(std::span<TPoint> Pts, int32_t H, double CX, double CY, double SX, double SY)
{
    const size_t N = PointCount(Pts, H);
    if (N == 0)
        return false;
    for (size_t i = 0; i < N; ++i)
        Pts[i] = PointRound((Pts[i].X - CX) * SX + CX, (Pts[i].Y - CY) * SY + CY);
    return true;
}

bool DoublePolygonScale(std::span<TDoublePoint> Pts, int32_t H, double CX, double CY, double SX,
                        double SY)
{
    const size_t N = PointCount(Pts, H);
    if (N == 0)
        return false;
    for (size_t i = 0; i < N; ++i)
        Pts[i] = TDoublePoint((Pts[i].X - CX) * SX + CX, (Pts[i].Y - CY) * SY + CY);
    return true;
}

// Turns in the same sense as GeoRotateSinCosF, with the sine and cosine taken once for the whole
// array. Points are rounded back in place, so many small turns of one array drift; turning from a
// kept original avoids that.
bool PolygonRotate(std::span<TPoint> Pts, int32_t H, double CX, double CY, double A)
{
    const size_t N = PointCount(Pts, H);
    if (N == 0)
        return false;
    const double S = std::sin(A), C = std::cos(A);
    for (size_t i = 0; i < N; ++i) {
        double X = Pts[i].X, Y = Pts[i].Y;
        RotateAbout(S, C, CX, CY, X, Y);
        Pts[i] = PointRound(X, Y);
    }
    return true;
}

bool PolygonRotateAt(std::span<TPoint> Pts, int32_t H, int32_t CX, int32_t CY, double A)
{
    return PolygonRotate(Pts, H, CX, CY, A);
}

bool DoublePolygonRotate(std::span<TDoublePoint> Pts, int32_t H, double CX, double CY, double A)
{
    const size_t N = PointCount(Pts, H);
    if (N == 0)
        return false;
    const double S = std::sin(A), C = std::cos(A);
    for (size_t i = 0; i < N; ++i)
        RotateAbout(S, C, CX, CY, Pts[i].X, Pts[i].Y);
    return true;
}

// Each point is limited on its own, which can change the shape; PolygonClampShift finds a common
// shift instead. An empty array gives true here, unlike the other in-place functions above.
bool PolygonClamp(std::span<TPoint> Pts, int32_t H, const TRect &R)
{
    const size_t N = PointCount(Pts, H);
    for (size_t i = 0; i < N; ++i)
        PointClamp(Pts[i], R);
    return true;
}

bool DoublePolygonClamp(std::span<TDoublePoint> Pts, int32_t H, const TRect &R)
{
    const size_t N = PointCount(Pts, H);
    for (size_t i = 0; i < N; ++i)
        DoublePointClamp(Pts[i], R);
    return true;
}

bool PointClamp(TPoint &P, const TRect &R)
{
    NumClamp(R.Left, R.Right, P.X);
    NumClamp(R.Top, R.Bottom, P.Y);
    return true;
}

bool DoublePointClamp(TDoublePoint &P, const TRect &R)
{
    NumClampF(R.Left, R.Right, P.X);
    NumClampF(R.Top, R.Bottom, P.Y);
    return true;
}

// Only corrects the proposed shift in DX and DY; the caller has to move the points. For an empty
// array the shift stays as given and both flags are false. Small arrays are allowed, so a single
// point works too.
bool PolygonClampShift(std::span<const TPoint> Pts, int32_t H, const TRect &Area, int32_t &DX,
                       int32_t &DY, bool &CenteredX, bool &CenteredY)
{
    CenteredX = CenteredY = false;
    TRect B;
    if (!PolygonBounds(Pts, H, B, true))
        return true;
    ClampShift(B, Area, DX, DY, CenteredX, CenteredY);
    return true;
}

bool DoublePolygonClampShift(std::span<const TDoublePoint> Pts, const TRect &Area, int32_t &DX,
                             int32_t &DY, bool &CenteredX, bool &CenteredY)
{
    CenteredX = CenteredY = false;
    TDoubleRect DB;
    if (!DoublePolygonBounds(Pts, DB, true))
        return true;
    ClampShift(DoubleRectToRect(DB), Area, DX, DY, CenteredX, CenteredY);
    return true;
}

// ---- matrices, rectangles and zoom ------------------------------------------

void MatAssign(TMatrix3x3 &M, const TMatrix3x3 &S)
{
    M = S;
}

// M becomes M times S. Points are row vectors in MatTransformF, so the combined matrix applies the
// old M first and S after it. The product is built aside because the cells of M are read
// throughout, and S may be M itself.
void MatMultiply(TMatrix3x3 &M, const TMatrix3x3 &S)
{
    TMatrix3x3 R{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R[i][j] = M[i][0] * S[0][j] + M[i][1] * S[1][j] + M[i][2] * S[2][j];
    M = R;
}

// Moves by minus (A, B), so the point (A, B) lands on the origin. Like the other builders it
// replaces M rather than adding to it; combine with MatMultiply.
void MatTranslate(TMatrix3x3 &M, double A, double B)
{
    M = MatIdentity;
    M[2][0] = -A;
    M[2][1] = -B;
}

// The cosine comes first here, unlike in GeoRotateSinCos. Through MatTransformF, (1, 0) becomes
// (C, S), the opposite sense to GeoRotateSinCosF for the same angle.
void MatRotate(TMatrix3x3 &M, double C, double S)
{
    M = MatIdentity;
    M[0][0] = C;
    M[0][1] = S;
    M[1][0] = -S;
    M[1][1] = C;
}

void MatScale(TMatrix3x3 &M, double SX, double SY)
{
    M = MatIdentity;
    M[0][0] = SX;
    M[1][1] = SY;
}

// Y grows by A * X and X by B * Y: with A = 0.5 and B = 0, (2, 3) becomes (2, 4).
void MatShear(TMatrix3x3 &M, double A, double B)
{
    M = MatIdentity;
    M[0][1] = A;
    M[1][0] = B;
}

// The shift sits in the bottom row. The third column is not used, so the matrix must stay affine.
void MatTransformF(const TMatrix3x3 &M, double &X, double &Y)
{
    const double X0 = X, Y0 = Y;
    X = X0 * M[0][0] + Y0 * M[1][0] + M[2][0];
    Y = X0 * M[0][1] + Y0 * M[1][1] + M[2][1];
}

// Rounds once at the end. Multiplying the matrices together first loses less than transforming a
// point several times.
void MatTransformPoint(const TMatrix3x3 &M, int32_t &X, int32_t &Y)
{
    double FX = X, FY = Y;
    MatTransformF(M, FX, FY);
    const TPoint P = PointRound(FX, FY);
    X = P.X;
    Y = P.Y;
}

TDoubleRect DoubleRectFromRect(const TRect &R)
{
    return RectToDoubleRect(R);
}

// Rounds down so that every zoomed cell maps to one source coordinate, below zero too: at Z = 4, 7
// gives 1 and -1 gives -1, where truncation would give 0. Z must not be 0.
void ScaleDivXY(double Z, int32_t X, int32_t Y, int32_t &XOut, int32_t &YOut)
{
    XOut = GeoFloor(X / Z);
    YOut = GeoFloor(Y / Z);
}

// The coordinates are passed by value, so Q may be the same object as P.
void ScaleDivPoint(double Z, const TPoint &P, TPoint &Q)
{
    ScaleDivXY(Z, P.X, P.Y, Q.X, Q.Y);
}

// Not an exact inverse of ScaleDivXY: at Z = 4, 7 goes down to 1 and comes back as 4, the start of
// its cell.
void ScaleMul(double Z, int32_t V, int32_t &R)
{
    R = RoundToInt32(V * Z);
}

void ScaleMulXY(double Z, int32_t X, int32_t Y, int32_t &XOut, int32_t &YOut)
{
    ScaleMul(Z, X, XOut);
    ScaleMul(Z, Y, YOut);
}

void ScaleMulPoint(double Z, const TPoint &P, TPoint &Q)
{
    ScaleMulXY(Z, P.X, P.Y, Q.X, Q.Y);
}

void ScaleMulF(double A, double B, double &R)
{
    R = B * A;
}

// Nothing is rounded, so fractions of a coordinate survive the zoom.
void ScaleMulDoublePoint(double Z, const TDoublePoint &P, TDoublePoint &Q)
{
    Q = TDoublePoint(P.X * Z, P.Y * Z);
}
