#include "toolkinds/ToolEllipse_L.h"

#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "tools/ToolKind_L.h"

namespace {

void EllipseDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    const TDoublePoint End{G.cx + G.W / 8.0, G.cy + G.H / 8.0};
    T.DblCoord = {{G.cx - G.W / 8.0, G.cy - G.H / 8.0}, End, End};
    T.Color = New.TypeColor;
    T.Params[0] = ImgToolStateGet()->EllipseWidth;
    ToolSetLengthParams(T);
    T.Hitplace = hpEllipseBody;
}

// Keep brings back an ellipse wholly outside, reset one partly outside; a
// half-width past half the image diagonal becomes 20.
bool EllipseRule(TToolImg &T, const TToolImgGeo &G, bool Partly)
{
    bool Changed = false;
    const bool In0 = G.In(T.DblCoord[0]), In1 = G.In(T.DblCoord[1]);
    if (Partly ? !(In0 && In1) : !(In0 || In1)) {
        ToolEllipseResetAxis(T, G);
        Changed = true;
    }
    if (G.HalfDiag() < T.Params[0]) {
        T.Params[0] = 20;
        Changed = true;
    }
    return Changed;
}

bool EllipseKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    return EllipseRule(T, G, false);
}

bool EllipseResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    return EllipseRule(T, G, true);
}

void EllipsePlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &Pl)
{
    auto &P = T.DblCoord;
    P[0] = ToolPointOf(Pl.QX - Pl.RW / 4, Pl.QY);
    P[1] = ToolPointOf(Pl.QX + Pl.RW / 4, Pl.QY);
    P[2] = ToolPointOf(Pl.QX + Pl.RW / 4, Pl.QY + Pl.RH / 4);
    ToolRotateAbout(T, Pl.QX, Pl.QY, DegToRad(-(Pl.N - 1) * 11.0));
    T.Params[0] = DoublePointDistance(P[0], P[1]) / 4;
    ToolSetLengthParams(T);
}

} // namespace

void ToolEllipseResetAxis(TToolImg &T, const TToolImgGeo &G)
{
    T.DblCoord[0] = {G.cx - G.W / 8.0, G.cy - G.H / 8.0};
    T.DblCoord[1] = {G.cx + G.W / 8.0, G.cy + G.H / 8.0};
    ToolSetLineLength(T);
}

namespace {

// The label sits at end A, on the side away from end B.
void EllipseDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                      TCanvas &Canvas, bool ScaleFont)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return;
    ToolDrawKindLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, &Canvas, ScaleFont, tlvLength | tlvArea | tlvSum,
                      ToolLabelAnchor(Zoom, T->DblCoord[0]), ToolLabelAnchor(Zoom, T->DblCoord[1]), false);
}

void EllipseCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolCreateSetPoints(Buff, Index, Tool, 0, 0, At.Pt);
    ToolCreateSetPoints(Buff, Index, Tool, 1, 2, At.M);
    ImgToolSetParam(Buff, Index, Tool, 0, ImgToolStateGet()->EllipseWidth);
    ToolCreateSetMode(Buff, Index, tmCreating, At);
    if (!At.Locked)
        return;
    // The press point mirrored through the centre.
    TDoublePoint P = At.C;
    DoublePointAlong(At.C, At.M, -DoublePointDistance(At.C, At.M), P);
    ToolCreateSetPoints(Buff, Index, Tool, 0, 0, P);
    ToolCreateSetMode(Buff, Index, tmCreateWait, At);
}

} // namespace

void ToolEllipseInit()
{
    ToolKindRegister(ttEllipse, {.MinPoints = 3,
                                 .Defaults = EllipseDefaults,
                                 .KeepInside = EllipseKeepInside,
                                 .ResetOutside = EllipseResetOutside,
                                 .PlaceInRect = EllipsePlace,
                                 .HitTest = ToolEllipseHitTest,
                                 .MouseEdit = ToolEllipseMouseEdit,
                                 .Draw = ToolEllipseDraw,
                                 .SetCursor = ToolEllipseSetCursor,
                                 .KeyDown = ToolEllipseKeyDown,
                                 .DrawLabel = EllipseDrawLabel,
                                 .MousePress = tpmCreate,
                                 .Create = EllipseCreateAt});
}
