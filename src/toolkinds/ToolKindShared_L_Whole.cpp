/*
 * Computes the bounds, move references, moves, scaling and region outlines of whole tools from
 * their points and Params. Coordinates stay doubles in the record and are rounded when a
 * rectangle, reference or region is derived. Some functions write through Buff, Index and Tool and
 * then read or clamp T, so T must be the very record those three name. A limited move shifts first
 * and clamps afterwards.
 */
#include "toolkinds/ToolKindShared_L.h"

#include "core/MatFun_L.h"
#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double WholeTurn = 6.283185307179586;

} // namespace

void ToolCenterFirstPoint(TToolImg &T, int32_t CX, int32_t CY)
{
    T.DblCoord[0] = ToolPointOf(CX, CY);
    T.OldPoint1 = T.DblCoord[0];
}

TRect ToolBoundsOfPoints(const TDynPointArr &Pts)
{
    TRect R;
    // The second argument is the last index, not the count: four points pass 3 and an empty list
    // passes -1.
    PolygonBounds(Pts, int32_t(std::min<size_t>(Pts.size(), INT32_MAX)) - 1, R, true);
    return R;
}

TRect ToolBoundsOfDoubles(const TDynDoublePointArr &P)
{
    // The search starts from the first point, so the list must not be empty. Starting from zeros
    // would pull the image origin into every box.
    double L = P[0].X, T = P[0].Y, R = P[0].X, B = P[0].Y;
    for (const TDoublePoint &Q : P) {
        L = std::min(L, Q.X);
        T = std::min(T, Q.Y);
        R = std::max(R, Q.X);
        B = std::max(B, Q.Y);
    }
    return RectRound(L, T, R, B);
}

void ToolAddArcAxisPoints(TDynPointArr &Pts, double A2, double A1, double X, double Y, int32_t Ri)
{
    static constexpr std::array<std::array<int32_t, 2>, 4> Dirs = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
    // Nine quarter turns cover -2 pi to 2 pi, because A2 may have been lowered by a whole turn and
    // be negative. A range of 0 to 2 pi adds five points, as k = 0 and k = 4 are the same
    // direction.
    for (int32_t k = -4; k <= 4; ++k) {
        const double A = k * std::numbers::pi / 2;
        if (A < A2 || A > A1)
            continue;
        // The remainder of a negative k is negative in C++, so 4 is added before the second
        // remainder: k = -1 gives 3, the direction (0, -1).
        const auto &D = Dirs[static_cast<size_t>(((k % 4) + 4) % 4)];
        Pts.push_back(PointRound(X + Ri * D[0], Y + Ri * D[1]));
    }
}

bool ToolBoundsAllPoints(PImgBuffer, int32_t, int32_t, TToolImg &T, TRect &Rect)
{
    Rect = ToolBoundsOfDoubles(T.DblCoord);
    return true;
}

bool ToolBoundsPolygon(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, TRect &Rect)
{
    // The count is tested first, so the read of the first point is never reached with an empty
    // list. Rect is left alone on false.
    return T.DblCoord.size() >= 3 && ToolBoundsAllPoints(Buff, Index, Tool, T, Rect);
}

bool ToolBoundsAlongStripe(PImgBuffer, int32_t, int32_t, TToolImg &T, TRect &Rect)
{
    const TPoint A = DoublePointRound(T.DblCoord[0]), B = DoublePointRound(T.DblCoord[1]);
    TPoint C1, C2, C3, C4;
    GeoStripeCorners(A.X, A.Y, B.X, B.Y, RoundToInt32(T.Params[0]), C1, C2, C3, C4);
    Rect = ToolBoundsOfPoints({C1, C2, C3, C4, A, B});
    return true;
}

bool ToolBoundsTwoCorners(PImgBuffer, int32_t, int32_t, TToolImg &T, TRect &Rect)
{
    const TPoint A = DoublePointRound(T.DblCoord[0]), B = DoublePointRound(T.DblCoord[1]);
    // The points are not sorted: (50, 40) and (10, 20) give a left of 50 and a right of 10.
    Rect = {A.X, A.Y, B.X, B.Y};
    return true;
}

void ToolMoveRefTwoEnds(PImgBuffer, int32_t, int32_t, const TToolImg &T, TDynPointArr &Ref)
{
    if (T.DblCoord.size() >= 2)
        Ref = {DoublePointRound(T.DblCoord[0]), DoublePointRound(T.DblCoord[1])};
}

void ToolMoveRefAllPoints(PImgBuffer, int32_t, int32_t, const TToolImg &T, TDynPointArr &Ref)
{
    // Appends to what Ref already holds, whereas ToolMoveRefTwoEnds replaces it.
    for (const TDoublePoint &Q : T.DblCoord)
        Ref.push_back(DoublePointRound(Q));
}

void ToolMovePointBy(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, size_t K, int32_t DX,
                     int32_t DY)
{
    if (K >= T.DblCoord.size())
        return;
    const TDoublePoint P = T.DblCoord[K];
    ImgToolSetDblPointRec(Buff, Index, Tool, int32_t(K), {P.X + DX, P.Y + DY});
}

void ToolClampAllPoints(TToolImg &T, const TRect &R)
{
    DoublePolygonClamp(T.DblCoord, static_cast<int32_t>(T.DblCoord.size()) - 1, R);
}

void ToolMoveFirstPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, int32_t DX, int32_t DY,
                        const TRect &Img, bool Limited)
{
    ToolMovePointBy(Buff, Index, Tool, T, 0, DX, DY);
    if (Limited)
        ToolClampAllPoints(T, Img);
}

void ToolMoveTwoEnds(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, int32_t DX, int32_t DY,
                     const TRect &Img, bool Limited)
{
    ToolMovePointBy(Buff, Index, Tool, T, 0, DX, DY);
    ToolMovePointBy(Buff, Index, Tool, T, 1, DX, DY);
    // Point 1 is read after its own move, so point 2 gets the stored new position; done earlier,
    // it would stay one step behind.
    if (T.DblCoord.size() >= 3)
        ImgToolSetDblPointRec(Buff, Index, Tool, 2, T.DblCoord[1]);
    if (Limited)
        ToolClampAllPoints(T, Img);
}

void ToolMoveAllPoints(PImgBuffer, int32_t, int32_t, TToolImg &T, int32_t DX, int32_t DY, const TRect &Img,
                       bool Limited)
{
    ToolMoveAll(T, DX, DY);
    if (Limited)
        ToolClampAllPoints(T, Img);
}

void ToolScaleAlongFirst(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TRect &, double FX,
                         double FY)
{
    if (T.DblCoord.size() < 2)
        return;
    // Both ends are copied before the first write, so the new end is worked out from the old
    // values. With A (10, 10), B (30, 20) and factors 2 and 3, B becomes (50, 40) and the
    // half-width doubles.
    const TDoublePoint A = T.DblCoord[0], B = T.DblCoord[1];
    ImgToolSetDblPointRec(Buff, Index, Tool, 0, A);
    ImgToolSetDblPointRec(Buff, Index, Tool, 1, {A.X + (B.X - A.X) * FX, A.Y + (B.Y - A.Y) * FY});
    T.Params[0] *= std::min(FX, FY);
}

// The comparison is made in doubles, so a radius too large for 32 bits gives Diag without being
// rounded.
int32_t ToolRadiusWithin(double R, int32_t Diag) { return R > Diag ? Diag : RoundToInt32(R); }

bool ToolStripeRegionCorners(const TToolImg &T, int32_t Diag, TPoint &A, TPoint &B, TPoint (&C)[4])
{
    if (T.DblCoord.size() < 2)
        return false;
    A = DoublePointRound(T.DblCoord[0]);
    B = DoublePointRound(T.DblCoord[1]);
    GeoStripeCorners(A.X, A.Y, B.X, B.Y, ToolRadiusWithin(T.Params[0], Diag), C[0], C[1], C[2], C[3]);
    return true;
}

void ToolArmsPolygon(const TPoint &P0, const TPoint &P1, const TPoint &P2, bool Ring, int32_t Diag,
                     TDynPointArr &Pts)
{
    // Differences are taken in doubles, as the squares would soon overflow 32 bits.
    const auto Sq = [&](const TPoint &P) {
        const double DX = double(P.X) - P0.X, DY = double(P.Y) - P0.Y;
        return DX * DX + DY * DY;
    };
    double D1 = Sq(P1), D2 = Sq(P2);
    // Only the lengths are swapped, so D1 is the shorter; the angles below stay with their own
    // arms.
    if (D1 > D2)
        std::swap(D1, D2);
    double A1 = GeoVectorAngle(double(P1.X) - P0.X, double(P1.Y) - P0.Y);
    double A2 = GeoVectorAngle(double(P2.X) - P0.X, double(P2.Y) - P0.Y);
    // The sector runs from A2 up to A1, so A2 must not be the larger: with A1 = 1 and A2 = 5, A2
    // becomes about -1.283.
    if (A2 > A1)
        A2 -= WholeTurn;
    // Arms in the same direction, or within 0.0001 radians, stand for a full circle instead of an
    // empty sector.
    if (std::abs(A1 - A2) <= 0.0001) {
        A2 = 0;
        A1 = WholeTurn;
    }
    const int32_t R1 = ToolRadiusWithin(MathSignedSqrt(D1), Diag);
    const int32_t R2 = ToolRadiusWithin(MathSignedSqrt(D2), Diag);
    // With arms 30 and 50 long, a ring lies between radii 30 and 50, and a pie slice between 0 and
    // 30.
    GeoSectorPoints(P0.X, P0.Y, Ring ? R1 : 0, Ring ? R2 : R1, A2, A1, Pts, true);
}
