#include "toolkinds/ToolSector_L.h"

#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

#include <numbers>
#include <algorithm>
#include <cmath>

namespace {

void SectorDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    T.DblCoord = {{G.cx, G.cy}, {G.cx + G.W / 4.0, G.cy}, {G.cx, G.cy - G.H / 4.0}};
    T.Color = New.TypeColor;
    T.Hitplace = 1;
}

// Kept and reset alike: only a sector wholly outside comes back, its
// centre on the image centre, reset when it still does not fit.
bool SectorInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    auto &P = T.DblCoord;
    if (G.In(P[0]) || G.In(P[1]) || G.In(P[2]))
        return false;
    ToolMoveAll(T, G.cx - P[0].X, G.cy - P[0].Y);
    if (!G.In(P[0]) || !G.In(P[1]) || !G.In(P[2]))
        ToolSectorResetPoints(T, G);
    return true;
}

void SectorPlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &Pl)
{
    auto &P = T.DblCoord;
    P[0] = ToolPointOf(Pl.QX, Pl.QY);
    P[1] = ToolPointOf(Pl.QX + Pl.RW / 4, Pl.QY);
    P[2] = ToolPointOf(Pl.QX, Pl.QY - Pl.RH / 4);
    ToolRotateAbout(T, P[0].X, P[0].Y, DegToRad(-(Pl.N - 1) * 14.0));
    if (ToolOutsideImage(DoublePointRound(P[0]), Pl.W, Pl.H))
        P[0] = ToolPointOf(Pl.QX, Pl.QY);
}

} // namespace

void ToolSectorResetPoints(TToolImg &T, const TToolImgGeo &G)
{
    T.DblCoord[0] = {G.cx, G.cy};
    T.DblCoord[1] = {G.cx + G.W / 4.0, G.cy};
    T.DblCoord[2] = {G.cx, G.cy - G.H / 4.0};
}

namespace {

void SectorCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolCreateSetPoints(Buff, Index, Tool, 0, 2, At.Pt);
    ToolCreateSetMode(Buff, Index, 2, At);
    if (!At.Locked)
        return;
    ImgToolSetParam(Buff, Index, Tool, 0, DoublePointDistance(At.C, At.M));
    ToolCreateSetPoints(Buff, Index, Tool, 1, 2, At.M);
    ToolCreateSetMode(Buff, Index, 3, At);
}

} // namespace

namespace {

// The centre, both arm ends, and the axis points the arc passes at the
// shorter arm's radius.
bool SectorBounds(PImgBuffer, int32_t, int32_t, TToolImg &T, TRect &Rect)
{
    const auto &P = T.DblCoord;
    const TPoint C = DoublePointRound(P[0]), P1 = DoublePointRound(P[1]), P2 = DoublePointRound(P[2]);
    const int32_t Ri = RoundToInt32(std::min(PointDistance(C, P1), PointDistance(C, P2)));
    double A1 = GeoVectorAngle(P1.X - C.X, P1.Y - C.Y);
    double A2 = GeoVectorAngle(P2.X - C.X, P2.Y - C.Y);
    if (A2 > A1)
        A2 -= 2 * std::numbers::pi;
    if (std::abs(A1 - A2) <= 0.0001) {
        A2 = 0;
        A1 = 2 * std::numbers::pi;
    }
    TDynPointArr Pts{C, P1, P2};
    ToolAddArcAxisPoints(Pts, A2, A1, P[0].X, P[0].Y, Ri);
    Rect = ToolBoundsOfPoints(Pts);
    return true;
}

void SectorScaleBy(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TRect &Bounds, double FX,
                   double FY)
{
    const double L = Bounds.Left, Top = Bounds.Top;
    const int32_t N = std::min(static_cast<int32_t>(T.DblCoord.size()), 3);
    for (int32_t K = 0; K < N; ++K) {
        const TDoublePoint Q = T.DblCoord[size_t(K)];
        ImgToolSetDblPointRec(Buff, Index, Tool, K, {L + (Q.X - L) * FX, Top + (Q.Y - Top) * FY});
    }
}

void SectorRegion(PImgBuffer, int32_t, const TToolImg &T, int32_t Diag, TDynPointArr &Pts)
{
    const auto &D = T.DblCoord;
    if (D.size() >= 3)
        ToolArmsPolygon(DoublePointRound(D[0]), DoublePointRound(D[1]), DoublePointRound(D[2]), false, Diag, Pts);
}

} // namespace

void ToolSectorInit()
{
    ToolKindRegister(ttSector, {.MinPoints = 3,
                                .Center = ToolCenterFirstPoint,
                                .Bounds = SectorBounds,
                                .MoveRef = ToolMoveRefAllPoints,
                                .MoveBy = ToolMoveAllPoints,
                                .Scale = SectorScaleBy,
                                .Outline = SectorRegion,
                                .Defaults = SectorDefaults,
                                .KeepInside = SectorInside,
                                .ResetOutside = SectorInside,
                                .PlaceInRect = SectorPlace,
                                .HitTest = ToolSectorHitTest,
                                .MouseEdit = ToolSectorMouseEdit,
                                .Draw = ToolSectorDraw,
                                .SetCursor = ToolSectorSetCursor,
                                .KeyDown = ToolSectorKeyDown,
                                .DrawLabel = ToolSectorDrawLabel,
                                .MousePress = tpmCreate,
                                .Create = SectorCreateAt});
}
