#include "toolkinds/ToolRect_L.h"

#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "tools/ToolKind_L.h"

#include <array>
#include <cstdlib>

namespace {

void RectDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    auto &P = T.DblCoord;
    P = {{G.cx / 2, G.cy / 2}, {G.W - G.cx / 2, G.H - G.cy / 2}, {0, 0}, {0, 0}};
    T.Params[0] = P[1].X - P[0].X;
    T.Params[1] = P[1].Y - P[0].Y;
    T.RotAngle = 0;
    T.Color = New.TypeColor;
}

// A rectangle wholly outside comes back centred with its size, or as the
// middle half of the image when it does not fit.
bool RectKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    auto &P = T.DblCoord;
    const TDoublePoint C3{P[0].X, P[1].Y}, C4{P[1].X, P[0].Y};
    if (G.In(P[0]) || G.In(P[1]) || G.In(C3) || G.In(C4))
        return false;
    const TPoint A = DoublePointRound(P[0]), B = DoublePointRound(P[1]);
    const int32_t DX = std::abs(B.X - A.X), DY = std::abs(B.Y - A.Y);
    P[0] = {G.cx - DX / 2.0, G.cy - DY / 2.0};
    const TDoublePoint R0 = ToolRoundedPoint(P[0]);
    P[1] = {R0.X + DX, R0.Y + DY};
    if (!G.In(P[0]) || !G.In(P[1])) {
        P[0] = {G.cx / 2, G.cy / 2};
        P[1] = {G.W - G.cx / 2, G.H - G.cy / 2};
    }
    ToolRotateAbout(T, P[0].X, P[0].Y, T.RotAngle);
    return true;
}

// Shifted back inside by the least that brings its turned corners in.
bool RectResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    auto &P = T.DblCoord;
    std::array<TDoublePoint, 4> C;
    ImgToolRectGetCorners(T, C[0], C[1], C[2], C[3]);
    int32_t DX = 0, DY = 0;
    bool CX = false, CY = false;
    DoublePolygonClampShift(C, TRect{0, 0, G.W - 1, G.H - 1}, DX, DY, CX, CY);
    P[0].X += DX;
    P[0].Y += DY;
    P[1].X += DX;
    P[1].Y += DY;
    return CX || CY;
}

void RectPlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &Pl)
{
    auto &P = T.DblCoord;
    auto Centred = [&](int32_t X, int32_t Y) {
        P[0] = ToolPointOf(X - Pl.RW / 4, Y - Pl.RH / 4);
        P[1] = ToolPointOf(X + Pl.RW / 4 - 1, Y + Pl.RH / 4 - 1);
    };
    Centred(Pl.QX, Pl.QY);
    T.RotAngle = 0;
    if (Pl.Cascade && Pl.N >= 1) {
        const TPoint C = Pl.Cascaded();
        Centred(C.X, C.Y);
        const TPoint Mid{(RoundToInt32(P[0].X) + RoundToInt32(P[1].X)) / 2,
                         (RoundToInt32(P[0].Y) + RoundToInt32(P[1].Y)) / 2};
        if (ToolOutsideImage(Mid, Pl.W, Pl.H))
            Centred(Pl.QX, Pl.QY);
    }
    T.Params[0] = P[1].X - P[0].X + 1;
    T.Params[1] = P[1].Y - P[0].Y + 1;
}

} // namespace

namespace {

// The label sits at the top-left corner, on the side away from the top-right.
void RectDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                   TCanvas &Canvas, bool ScaleFont)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return;
    TDoublePoint C0, C1, C2, C3;
    ImgToolRectGetCorners(*T, C0, C1, C2, C3);
    ToolDrawKindLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, &Canvas, ScaleFont, tlvLength | tlvArea | tlvSum,
                      ToolLabelAnchor(Zoom, C0), ToolLabelAnchor(Zoom, C3), false);
}

void RectCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolCreateSetPoints(Buff, Index, Tool, 0, 1, At.Pt);
    ImgToolSetRotAngle(Buff, Index, Tool, 0);
    ImgToolSetParam(Buff, Index, Tool, 0, 0);
    ImgToolSetParam(Buff, Index, Tool, 1, 0);
    ToolCreateSetMode(Buff, Index, tmCreating, At);
}

} // namespace

void ToolRectInit()
{
    ToolKindRegister(ttRectangle, {.MinPoints = 2,
                                   .Defaults = RectDefaults,
                                   .KeepInside = RectKeepInside,
                                   .ResetOutside = RectResetOutside,
                                   .PlaceInRect = RectPlace,
                                   .HitTest = ToolRectHitTest,
                                   .MouseEdit = ToolRectMouseEdit,
                                   .Draw = ToolRectDraw,
                                   .SetCursor = ToolRectSetCursor,
                                   .KeyDown = ToolRectKeyDown,
                                   .DrawLabel = RectDrawLabel,
                                   .MousePress = tpmCreate,
                                   .Create = RectCreateAt});
}
