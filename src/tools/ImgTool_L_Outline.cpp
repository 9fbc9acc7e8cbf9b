// The region of a tool as a polygon of whole pixels, for copying the pixels
// inside it.
#include "tools/ImgTool_L.h"

#include "core/Errors_L.h"
#include "core/MatFun_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double OutlineTurn = 6.283185307179586;

// Arcs take points in proportion to their radius: a radius from a file may be
// anything, and no region reaches beyond the image diagonal.
int32_t RadiusWithin(double R, int32_t Diag)
{
    return R > Diag ? Diag : RoundToInt32(R);
}

// The ring sector or pie slice between the arms P1 and P2 about P0, out to
// the nearer arm (Inner 0) or between the two arms' radii.
void ArmsPolygon(const TPoint &P0, const TPoint &P1, const TPoint &P2, bool Ring, int32_t Diag,
                 TDynPointArr &Pts)
{
    const auto Sq = [&](const TPoint &P) {
        const double DX = double(P.X) - P0.X, DY = double(P.Y) - P0.Y;
        return DX * DX + DY * DY;
    };
    double D1 = Sq(P1), D2 = Sq(P2);
    if (D1 > D2)
        std::swap(D1, D2);
    double A1 = GeoVectorAngle(double(P1.X) - P0.X, double(P1.Y) - P0.Y);
    double A2 = GeoVectorAngle(double(P2.X) - P0.X, double(P2.Y) - P0.Y);
    if (A2 > A1)
        A2 -= OutlineTurn;
    if (std::abs(A1 - A2) <= 0.0001) {
        A2 = 0;
        A1 = OutlineTurn;
    }
    const int32_t R1 = RadiusWithin(MathSignedSqrt(D1), Diag);
    const int32_t R2 = RadiusWithin(MathSignedSqrt(D2), Diag);
    GeoSectorPoints(P0.X, P0.Y, Ring ? R1 : 0, Ring ? R2 : R1, A2, A1, Pts, true);
}

void BuildOutline(PImgBuffer Buff, int32_t Index, const TToolImg &T, TDynPointArr &Pts)
{
    const auto &D = T.DblCoord;
    const size_t N = D.size();
    const auto Pt = [&](size_t K) { return DoublePointRound(D[K]); };
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    const int32_t Diag = int32_t(std::ceil(std::hypot(double(W), double(H))));
    switch (T.TypeTool) {
    case ttCursor: {
        if (N < 1 || !ImgWndMagnifierVisible(Buff, Index))
            return;
        const TPoint C = Pt(0);
        const int32_t R = RoundToInt32(T.Params[0]);
        const int32_t L = GeoSub(C.X, R), Tp = GeoSub(C.Y, R), Rt = GeoAdd(C.X, R), B = GeoAdd(C.Y, R);
        Pts = {{L, Tp}, {Rt, Tp}, {Rt, B}, {L, B}};
        return;
    }
    case ttRectangle: {
        if (N < 2)
            return;
        TDoublePoint C1, C2, C3, C4;
        ImgToolRectGetCorners(T, C1, C2, C3, C4);
        const TPoint Q1 = DoublePointRound(C1);
        Pts = {Q1, DoublePointRound(C3), DoublePointRound(C2), DoublePointRound(C4), Q1};
        return;
    }
    case ttPolygon: {
        TDynPointArr P;
        for (size_t K = 0; K < N; ++K)
            P.push_back(Pt(K));
        Pts = T.SubType == 2 || T.SubType == 3 ? GeoSmoothCurve(P, 30, T.SubType == 2) : std::move(P);
        return;
    }
    case ttDblCircle:
        if (N < 1)
            return;
        if (T.SubType == -1) {
            GeoSectorPoints(Pt(0).X, Pt(0).Y, RadiusWithin(T.Params[0], Diag),
                            RadiusWithin(T.Params[1], Diag), 0, OutlineTurn, Pts, false);
        } else if (N >= 3) {
            ArmsPolygon(Pt(0), Pt(1), Pt(2), true, Diag, Pts);
        }
        return;
    case ttLineStripe: {
        if (N < 2)
            return;
        const TPoint A = Pt(0), B = Pt(1);
        TPoint C1, C2, C3, C4;
        GeoStripeCorners(A.X, A.Y, B.X, B.Y, RadiusWithin(T.Params[0], Diag), C1, C2, C3, C4);
        Pts = {C1, C2, C3, C4, C1};
        return;
    }
    case ttCircle:
        if (N < 1)
            return;
        GeoSectorPoints(Pt(0).X, Pt(0).Y, 0, RadiusWithin(T.Params[0], Diag), 0, OutlineTurn, Pts, false);
        return;
    case ttSector:
        if (N >= 3)
            ArmsPolygon(Pt(0), Pt(1), Pt(2), false, Diag, Pts);
        return;
    case ttEllipse: {
        if (N < 2)
            return;
        const TPoint A = Pt(0), B = Pt(1);
        TPoint C1, C2, C3, C4;
        GeoStripeCorners(A.X, A.Y, B.X, B.Y, RadiusWithin(T.Params[0], Diag), C1, C2, C3, C4);
        const double Phi = GeoVectorAngle(double(B.X) - A.X, double(B.Y) - A.Y);
        const int32_t CX = int32_t((int64_t(A.X) + B.X) / 2), CY = int32_t((int64_t(A.Y) + B.Y) / 2);
        const int32_t HA = RadiusWithin(PointDistance(C1, C2) / 2, Diag);
        const int32_t HB = RadiusWithin(PointDistance(C2, C3) / 2, Diag);
        GeoEllipseArcPoints(CX, CY, HA, HB, 0, OutlineTurn, -Phi, Pts);
        return;
    }
    default:
        return;
    }
}

} // namespace

bool ImgToolGetOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TDynPointArr &Points)
{
    Points.clear();
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->TypeTool == ToolTypeFree)
        return false;
    try {
        BuildOutline(Buff, Index, *T, Points);
    } catch (const EPictoraError &) {
        // A tool beyond the pixel range has no region to copy.
        Points.clear();
    }
    return !Points.empty();
}
