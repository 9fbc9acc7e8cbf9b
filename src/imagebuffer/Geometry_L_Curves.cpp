// Curves and shape fits: rasterised circles, elliptic arcs and ring sectors,
// Bezier curves, smoothed polygons, and the line, circle, ellipse and box fits
// that turn a polygon's points into a shape.
#include "imagebuffer/Geometry_L.h"

#include "core/Number_L.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

// 1, 2, 1 (quadratic) followed by 1, 3, 3, 1 (cubic).
constexpr double BezierWeights[7] = {1, 2, 1, 1, 3, 3, 1};

// A polygon vertex and a second point on the curve's tangent there.
struct TTangentLine {
    TPoint p0, p1;
};

// Round(M * 1.7 * |Span| / 2): about 0.85 points per unit of arc length. 0
// means no arc; any other count below 2 is raised to 2.
int32_t ArcPointCount(double M, double Span)
{
    // 2^16 points keep every step below a pixel up to radii of about 12,000
    // and below 0.001 pixel off the curve up to 10^6; beyond that a count
    // that follows the radius only costs time and memory.
    constexpr int32_t MaxPoints = 1 << 16;
    int32_t Count = RoundToInt32(std::min(M * 1.7 * std::fabs(Span) / 2, double(MaxPoints)));
    if (Count != 0 && Count < 2)
        Count = 2;
    return Count;
}

// A multiple of 1e-6, 0 below 1e-6: keeps a rotation by a multiple of pi/2
// from leaving a residue of 1e-17 that would flip a rounding.
double SnapMicro(double V)
{
    V = RoundToInt32(V / 1e-6) * 1e-6;
    return std::fabs(V) < 1e-6 ? 0.0 : V;
}

// Pushed away from zero to a whole number. A value within 1e-6 of a whole
// number is that number: cos(pi / 3) * 10 = 5.000000000000001 must not start
// the arc a pixel outside the curve, nor sin(pi) * 10 = 1.2e-15 a pixel below.
double PushOut(double V)
{
    const double M = std::fabs(V), W = std::nearbyint(M);
    return NumSignExt(V) * (std::fabs(M - W) < 1e-6 ? W : std::ceil(M));
}

double IntPower(double X, int32_t E)
{
    double R = 1;
    for (int32_t I = 0; I < E; ++I)
        R *= X;
    return R;
}

TDynPointArr Bezier(std::span<const TPoint> Ctrl, int32_t N, int32_t Order, const double *W)
{
    if (Ctrl.size() != size_t(Order) + 1)
        throw EPictoraError("Points array length mismatch");
    // At least one step: N = 0 would divide by zero and a negative N has no
    // point list.
    if (N < 1)
        throw ERangeError();
    TDynPointArr R(size_t(N) + 1);
    const double Step = 1.0 / N;
    for (int32_t I = 0; I <= N; ++I) {
        const double T = Step * I;
        double X = 0, Y = 0;
        for (int32_t J = 0; J <= Order; ++J) {
            const double F = W[J] * IntPower(1 - T, J) * IntPower(T, Order - J);
            X += F * Ctrl[J].X;
            Y += F * Ctrl[J].Y;
        }
        R[size_t(N - I)] = PointRound(X, Y);
    }
    return R;
}

TPoint Mid(const TPoint &A, const TPoint &B)
{
    // In 64 bits: the midpoint of two int32 values always fits.
    return TPoint{int32_t((int64_t(A.X) + B.X) / 2), int32_t((int64_t(A.Y) + B.Y) / 2)};
}

// Means and centred second moments of a point set, and the distance below
// which two coordinates count as equal (relative to the coordinates' size).
struct TSpread {
    double MX = 0, MY = 0;
    double Sxx = 0, Syy = 0, Sxy = 0;
    double Res = 0;
    size_t N = 0;
};

// False for an empty set or a coordinate that is not finite. Centred sums
// keep the fit exact for points far from the origin, where the raw sums of
// squares would cancel.
bool PointsSpread(std::span<const TDoublePoint> Pts, TSpread &S)
{
    S = TSpread();
    S.N = Pts.size();
    if (S.N == 0)
        return false;
    double SX = 0, SY = 0, MaxAbs = 1;
    for (const TDoublePoint &P : Pts) {
        if (!std::isfinite(P.X) || !std::isfinite(P.Y))
            return false;
        SX += P.X;
        SY += P.Y;
        MaxAbs = std::max({MaxAbs, std::fabs(P.X), std::fabs(P.Y)});
    }
    S.MX = SX / double(S.N);
    S.MY = SY / double(S.N);
    for (const TDoublePoint &P : Pts) {
        const double DX = P.X - S.MX, DY = P.Y - S.MY;
        S.Sxx += DX * DX;
        S.Syy += DY * DY;
        S.Sxy += DX * DY;
    }
    S.Res = 1e-9 * MaxAbs;
    return true;
}

// Every x equal within the resolution: a vertical set or coincident points.
bool SameX(const TSpread &S)
{
    return std::sqrt(S.Sxx / double(S.N)) <= S.Res;
}

bool SameY(const TSpread &S)
{
    return std::sqrt(S.Syy / double(S.N)) <= S.Res;
}

// On one straight line: the covariance has (almost) no second direction,
// 1 - (correlation)^2 at rounding level.
bool Collinear(const TSpread &S)
{
    if (SameX(S) || SameY(S))
        return true;
    return S.Sxx * S.Syy - S.Sxy * S.Sxy <= 1e-12 * S.Sxx * S.Syy;
}

bool AllFinite(std::span<const TDoublePoint> Pts)
{
    return std::all_of(Pts.begin(), Pts.end(), [](const TDoublePoint &P) {
        return std::isfinite(P.X) && std::isfinite(P.Y);
    });
}

} // namespace

void GeoCirclePoints(int32_t CX, int32_t CY, int32_t R, TDynPointArr &Pts)
{
    Pts.clear();
    if (R < 0)
        return;
    // Columns of one octant, the diagonal one included when it occurs. In 64
    // bits: 4 * (x - y) overflows int32 for large radii.
    int64_t D = 3 - 2 * int64_t(R), X = 0, Y = R;
    size_t J = 0;
    while (X < Y) {
        if (D < 0)
            D += 4 * X + 6;
        else {
            D += 4 * (X - Y) + 10;
            --Y;
        }
        ++X;
        ++J;
    }
    if (X == Y)
        ++J;

    Pts.assign(8 * J, TPoint{CX, CY});
    const auto Put = [&](size_t Index, int32_t DX, int32_t DY) {
        Pts[Index] = TPoint{GeoAdd(CX, DX), GeoAdd(CY, DY)};
    };
    const auto Column = [&](size_t K, int32_t x, int32_t y) {
        Put(K, x, y);
        Put(2 * J - K - 1, y, x);
        Put(2 * J + K, y, -x);
        Put(4 * J - K - 1, x, -y);
        Put(4 * J + K, -x, -y);
        Put(6 * J - K - 1, -y, -x);
        Put(6 * J + K, -y, x);
        Put(8 * J - K - 1, -x, y);
    };
    D = 3 - 2 * int64_t(R);
    X = 0;
    Y = R;
    size_t K = 0;
    while (X < Y) {
        Column(K, int32_t(X), int32_t(Y));
        if (D < 0)
            D += 4 * X + 6;
        else {
            D += 4 * (X - Y) + 10;
            --Y;
        }
        ++X;
        ++K;
    }
    if (X == Y)
        Column(K, int32_t(X), int32_t(Y));
}

void GeoEllipseArcPoints(int32_t CX, int32_t CY, double RX, double RY, double A0, double A1,
                         double Rot, TDynPointArr &Pts)
{
    Pts.clear();
    const double Span = A1 - A0;
    const int32_t Count = ArcPointCount(std::max(RX, RY), Span);
    if (Count == 0)
        return;
    Pts.resize(size_t(Count));
    const double CR = SnapMicro(std::cos(Rot)), SR = SnapMicro(std::sin(Rot));
    const auto Offset = [&](double T, double &XR, double &YR) {
        const double X = RX * std::cos(T), Y = RY * std::sin(T);
        XR = X * CR + Y * SR;
        YR = -X * SR + Y * CR;
    };

    double XR, YR;
    Offset(A0, XR, YR);
    // The start is pushed outwards to whole pixels.
    XR = PushOut(XR);
    YR = PushOut(YR);
    Pts[0] = PointRound(CX + XR, CY + YR);
    size_t Used = 1;
    for (int32_t J = 1; J < Count; ++J) {
        Offset(A0 + J * Span / (Count - 1), XR, YR);
        const TPoint P = PointRound(CX + XR, CY + YR);
        if (!(P == Pts[Used - 1]))
            Pts[Used++] = P;
    }
    Pts.resize(Used);
}

void GeoSectorPoints(int32_t CX, int32_t CY, int32_t R1, int32_t R2, double A0, double A1,
                     TDynPointArr &Pts, bool WithCentre)
{
    Pts.clear();
    NumOrder(R1, R2);
    const double Span = A1 - A0;
    const int32_t Count = ArcPointCount(R2, Span);
    if (Count == 0)
        return;
    const double Step = Span / (Count - 1);
    const auto Arc = [&](int32_t Radius, TDynPointArr &Out) {
        Out.resize(size_t(Count));
        double T = A0;
        for (int32_t I = 0; I < Count; ++I) {
            Out[size_t(I)] = PointRound(CX + Radius * std::cos(T), CY + Radius * std::sin(T));
            T += Step;
        }
    };
    TDynPointArr Outer, Inner;
    Arc(R2, Outer);
    if (R1 > 0)
        Arc(R1, Inner);
    else if (WithCentre)
        Inner.push_back(TPoint{CX, CY});
    Pts.reserve(Inner.size() + Outer.size());
    Pts.assign(Inner.rbegin(), Inner.rend());
    Pts.insert(Pts.end(), Outer.begin(), Outer.end());
}

TDynPointArr GeoBezier2(std::span<const TPoint> Ctrl, int32_t N)
{
    return Bezier(Ctrl, N, 2, BezierWeights);
}

TDynPointArr GeoBezier3(std::span<const TPoint> Ctrl, int32_t N)
{
    return Bezier(Ctrl, N, 3, BezierWeights + 3);
}

TDynPointArr GeoSmoothCurve(std::span<const TPoint> Pts, int32_t N, bool Quadratic)
{
    TDynPointArr R;
    const size_t Count = Pts.size();
    if (Count < 3)
        return R;
    const size_t M = Count - 1;
    const auto Append = [&R](const TDynPointArr &Piece, bool WithLast) {
        R.insert(R.end(), Piece.begin(), WithLast ? Piece.end() : Piece.end() - 1);
    };

    if (Quadratic) {
        R.reserve(Count * size_t(std::max(N, 1)) + 1);
        for (size_t I = 1; I < M; ++I) {
            const TPoint C[3] = {Mid(Pts[I - 1], Pts[I]), Pts[I], Mid(Pts[I], Pts[I + 1])};
            Append(GeoBezier2(C, N), false);
        }
        const TPoint Last[3] = {Mid(Pts[M - 1], Pts[M]), Pts[M], Mid(Pts[M], Pts[0])};
        Append(GeoBezier2(Last, N), false);
        const TPoint First[3] = {Mid(Pts[M], Pts[0]), Pts[0], Mid(Pts[0], Pts[1])};
        Append(GeoBezier2(First, N), true);
        return R;
    }

    // Tangent at each vertex: perpendicular to the bisector of its angle,
    // through the vertex, pointing towards the next vertex's side.
    std::vector<TTangentLine> T(Count);
    for (size_t I = 0; I < Count; ++I) {
        const size_t Prev = I == 0 ? M : I - 1, Next = I == M ? 0 : I + 1;
        const double Theta = GeoAngleAtVertex(Pts[I], Pts[Prev], Pts[Next]);
        TPoint P1 = Pts[Next];
        PolygonRotateAt(std::span<TPoint>(&P1, 1), 0, Pts[I].X, Pts[I].Y,
                        std::numbers::pi / 2 - Theta / 2);
        T[I] = TTangentLine{Pts[I], P1};
    }
    R.reserve(Count * (size_t(std::max(N, 1)) + 1));
    for (size_t I = 0; I < Count; ++I) {
        const size_t Next = I == M ? 0 : I + 1;
        const double D = PointDistance(T[I].p0, T[I].p1) / 4;
        TPoint C[4] = {Pts[I], {}, {}, Pts[Next]};
        GeoPointAlongF(T[I].p0, T[I].p1, D, C[1]);
        GeoPointAlongF(T[Next].p0, T[Next].p1, -D, C[2]);
        Append(GeoBezier3(C, N), true);
    }
    return R;
}

bool GeoLinearRegression(std::span<const TDoublePoint> Pts, double &K, double &B)
{
    K = 0;
    B = 0;
    TSpread S;
    if (Pts.size() < 2 || !PointsSpread(Pts, S))
        return false;
    if (SameX(S)) {
        B = S.MX;
        return false;
    }
    K = S.Sxy / S.Sxx;
    B = S.MY - K * S.MX;
    return true;
}

bool GeoFitCircle(TDynDoublePointArr &Pts, int32_t &CX, int32_t &CY, int32_t &R)
{
    CX = CY = R = 0;
    TDoubleRect Box;
    if (!DoublePolygonBounds(Pts, Box, false))
        return false;
    TSpread S;
    if (!PointsSpread(Pts, S) || Collinear(S))
        return false;
    const double Rad = ((Box.BottomRight.X - Box.TopLeft.X) / 2 +
                        (Box.BottomRight.Y - Box.TopLeft.Y) / 2) / 2;
    const int32_t NewR = GeoTrunc(Rad);
    // A radius below one pixel would put every point on the centre.
    if (NewR < 1)
        return false;
    const int32_t NewCX = RoundToInt32((Box.TopLeft.X + Box.BottomRight.X) / 2);
    const int32_t NewCY = RoundToInt32((Box.TopLeft.Y + Box.BottomRight.Y) / 2);

    TDynDoublePointArr Out(Pts.size());
    const double Step = TwoPi / double(Pts.size() - 1);
    double T = 0;
    for (TDoublePoint &P : Out) {
        P = TDoublePoint(GeoAdd(GeoTrunc(Rad * std::cos(T)), NewCX),
                         GeoAdd(GeoTrunc(Rad * std::sin(T)), NewCY));
        T += Step;
    }
    Pts = std::move(Out);
    CX = NewCX;
    CY = NewCY;
    R = NewR;
    return true;
}

bool GeoFitEllipse(TDynDoublePointArr &Pts, TPoint &C1, TPoint &C2, TPoint &C3, TPoint &C4)
{
    C1 = C2 = C3 = C4 = TPoint{0, 0};
    const size_t N = Pts.size();
    double CX, CY, K, B;
    if (!AllFinite(Pts) ||
        !DoublePolygonCentroid(Pts, int32_t(N) - 1, CX, CY) ||
        !GeoLinearRegression(Pts, K, B))
        return false;
    // Points on one line (two points, a vertical set) leave one half-axis 0:
    // no ellipse.
    TSpread S;
    if (!PointsSpread(Pts, S) || Collinear(S))
        return false;

    const double Theta = TwoPi - GeoVectorAngle(1000, 1000 * K);
    TDynDoublePointArr Work = Pts;
    const int32_t H = int32_t(N - 1);
    DoublePolygonRotate(Work, H, CX, CY, -Theta);
    TDoubleRect Box;
    DoublePolygonBounds(Work, Box, false);
    TDoublePoint Corners[4] = {Box.TopLeft, TDoublePoint(Box.BottomRight.X, Box.TopLeft.Y),
                               Box.BottomRight, TDoublePoint(Box.TopLeft.X, Box.BottomRight.Y)};
    const double RX = (Box.BottomRight.X - Box.TopLeft.X) / 2;
    const double RY = (Box.BottomRight.Y - Box.TopLeft.Y) / 2;

    // Centred on the centroid, not on the box centre.
    const double Step = TwoPi / double(N - 1);
    double T = 0;
    for (TDoublePoint &P : Work) {
        P = TDoublePoint(RoundToInt32(CX + RX * std::cos(T)), RoundToInt32(CY + RY * std::sin(T)));
        T += Step;
    }
    DoublePolygonRotate(Work, H, CX, CY, Theta);
    DoublePolygonRotate(Corners, 3, CX, CY, Theta);
    const TPoint R1 = DoublePointRound(Corners[0]), R2 = DoublePointRound(Corners[1]),
                 R3 = DoublePointRound(Corners[2]), R4 = DoublePointRound(Corners[3]);
    Pts = std::move(Work);
    C1 = R1;
    C2 = R2;
    C3 = R3;
    C4 = R4;
    return true;
}

bool DoublePolygonToBox(TDynDoublePointArr &Pts, bool Square, TDoubleRect &Box)
{
    if (Pts.size() <= 3) {
        Box = TDoubleRect{TDoublePoint(0, 0), TDoublePoint(1, 1)};
        return false;
    }
    if (!DoublePolygonBounds(Pts, Box, false) || !AllFinite(Pts))
        return false;
    double HW = (Box.BottomRight.X - Box.TopLeft.X) / 2;
    double HH = (Box.BottomRight.Y - Box.TopLeft.Y) / 2;
    // Four corners would collapse onto two.
    if (!(HW > 0 && HH > 0))
        return false;
    if (Square)
        HW = HH = (HW + HH) / 2;
    const double CX = (Box.TopLeft.X + Box.BottomRight.X) / 2;
    const double CY = (Box.TopLeft.Y + Box.BottomRight.Y) / 2;
    Pts = {TDoublePoint(CX - HW, CY - HH), TDoublePoint(CX + HW, CY - HH),
           TDoublePoint(CX + HW, CY + HH), TDoublePoint(CX - HW, CY + HH)};
    return true;
}
