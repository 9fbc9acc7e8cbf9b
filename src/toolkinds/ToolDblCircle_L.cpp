#include "toolkinds/ToolDblCircle_L.h"

#include "imagebuffer/Geometry_L.h"
#include "toolkinds/ToolSector_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <numbers>

namespace {

void DblCircleDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    const int32_t M = std::min(G.W, G.H);
    T.Params[0] = M / 6;
    T.Params[1] = M / 3;
    T.DblCoord = {{G.cx, G.cy}, {G.cx + T.Params[0], G.cy}, {G.cx, G.cy - T.Params[1]}};
    T.Params[2] = 0;
    T.Params[3] = std::numbers::pi / 2;
    T.Color = New.TypeColor;
    T.SubType = New.SubType;
}

bool DblCircleKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    auto &P = T.DblCoord;
    if (T.SubType == 1) {
        if (G.In(P[0]) || G.In(P[1]) || G.In(P[2]))
            return false;
        ToolMoveAll(T, G.cx - P[0].X, G.cy - P[0].Y);
        if (!G.In(P[0]) || !G.In(P[1]) || !G.In(P[2])) {
            const double M = std::min(G.W, G.H);
            P[0] = {G.cx, G.cy};
            T.Params[0] = M / 6;
            T.Params[1] = M / 3;
            P[1] = {P[0].X + T.Params[0], P[0].Y};
            P[2] = {P[0].X, P[0].Y - T.Params[1]};
        }
        return true;
    }
    if (G.In(P[0]))
        return false;
    ToolMoveAll(T, G.cx - P[0].X, G.cy - P[0].Y);
    if (!G.In(P[0]) || !G.In(P[1]) || !G.In(P[2]))
        ToolSectorResetPoints(T, G);
    T.Params[0] = DoublePointDistance(P[0], P[1]);
    T.Params[1] = DoublePointDistance(P[0], P[2]);
    return true;
}

// A centre outside resets the circles; the circle points are then held
// inside and the radii follow them.
bool DblCircleResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    bool Changed = false;
    auto &P = T.DblCoord;
    const TPoint R = DoublePointRound(P[0]);
    if (R.X < 0 || R.X > G.W - 1 || R.Y < 0 || R.Y > G.H - 1) {
        const int32_t M = std::min(G.W, G.H);
        P[0] = {G.cx, G.cy};
        T.Params[0] = M / 6;
        T.Params[1] = M / 3;
        P[1] = {P[0].X + T.Params[0], double(RoundToInt32(P[0].Y))};
        P[2] = {P[0].X, P[0].Y - T.Params[1]};
        Changed = true;
    }
    for (int i : {1, 2}) {
        P[i].X = std::clamp(P[i].X, 0.0, double(G.W - 1));
        P[i].Y = std::clamp(P[i].Y, 0.0, double(G.H - 1));
    }
    T.Params[0] = DoublePointDistance(P[0], P[1]);
    T.Params[1] = DoublePointDistance(P[0], P[2]);
    return Changed;
}

void DblCirclePlace(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TToolPlace &Pl)
{
    auto &P = T.DblCoord;
    const int32_t M = std::min(Pl.RW, Pl.RH);
    auto FromCentre = [&](const TDoublePoint &C) {
        P[0] = C;
        T.Params[0] = M / 6;
        T.Params[1] = M / 3;
        P[1] = {P[0].X + RoundToInt32(T.Params[0]), P[0].Y};
        P[2] = {P[0].X, P[0].Y - RoundToInt32(T.Params[1])};
    };
    FromCentre(ToolPointOf(Pl.QX, Pl.QY));
    if (Pl.Cascade && !Pl.FftName) {
        // The circle points follow the centre back when it left the image.
        if (Pl.N >= 1)
            FromCentre(Pl.InsideOrMiddle(Pl.Cascaded()));
    } else {
        ToolRotateAbout(T, P[0].X, P[0].Y, DegToRad(-(Pl.N - 1) * 14.0));
        bool Changed = false;
        ImgToolResetOutside(Buff, Index, ttDblCircle, Tool, Changed);
    }
}

} // namespace

namespace {

void DblCircleCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    const int32_t Type = ImgToolStateGet()->DblCirType;
    ToolCreateSetPoints(Buff, Index, Tool, 0, 2, At.Pt);
    for (int32_t i = 0; i < 4; ++i)
        ImgToolSetParam(Buff, Index, Tool, i, 0);
    ImgToolSetSubType(Buff, Index, Tool, Type);
    ImgToolSetHitplace(Buff, Index, Tool, Type == 1 ? hpDblCircleRay1 : hpDblCircleCircle1);
    ToolCreateSetMode(Buff, Index, tmCreating, At);
    if (!At.Locked)
        return;
    ToolCreateSetPoints(Buff, Index, Tool, 1, 2, At.M);
    const double D = DoublePointDistance(At.C, At.M);
    ImgToolSetParam(Buff, Index, Tool, 0, D);
    ImgToolSetParam(Buff, Index, Tool, 1, D);
    ToolCreateSetMode(Buff, Index, tmCreatingArc, At);
}

} // namespace

void ToolDblCircleInit()
{
    ToolKindRegister(ttDblCircle, {.MinPoints = 3,
                                   .Defaults = DblCircleDefaults,
                                   .KeepInside = DblCircleKeepInside,
                                   .ResetOutside = DblCircleResetOutside,
                                   .PlaceInRect = DblCirclePlace,
                                   .HitTest = ToolDblCircleHitTest,
                                   .MouseEdit = ToolDblCircleMouseEdit,
                                   .Draw = ToolDblCircleDraw,
                                   .SetCursor = ToolDblCircleSetCursor,
                                   .KeyDown = ToolDblCircleKeyDown,
                                   .DrawLabel = ToolDblCircleDrawLabel,
                                   .MousePress = tpmCreate,
                                   .Create = DblCircleCreateAt});
}
