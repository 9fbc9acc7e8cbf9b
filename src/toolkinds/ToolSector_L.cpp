#include "toolkinds/ToolSector_L.h"

#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

namespace {

void SectorDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    T.DblCoord = {{G.cx, G.cy}, {G.cx + G.W / 4.0, G.cy}, {G.cx, G.cy - G.H / 4.0}};
    T.Color = New.TypeColor;
    T.Hitplace = hpSectorCentre;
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
    ToolCreateSetMode(Buff, Index, tmCreating, At);
    if (!At.Locked)
        return;
    ImgToolSetParam(Buff, Index, Tool, 0, DoublePointDistance(At.C, At.M));
    ToolCreateSetPoints(Buff, Index, Tool, 1, 2, At.M);
    ToolCreateSetMode(Buff, Index, tmCreatingArc, At);
}

} // namespace

void ToolSectorInit()
{
    ToolKindRegister(ttSector, {.MinPoints = 3,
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
