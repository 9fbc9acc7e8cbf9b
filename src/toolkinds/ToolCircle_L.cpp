#include "toolkinds/ToolCircle_L.h"

#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>

namespace {

void CircleDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    T.DblCoord = {{New.G.cx, New.G.cy}, {New.G.cx, New.G.cy}};
    T.Params[0] = 150;
    T.Color = New.TypeColor;
    T.Hitplace = hpCircleCentre;
}

// A radius longer than the image becomes a quarter of it.
bool CircleRadiusRule(TToolImg &T, const TToolImgGeo &G)
{
    if (!(std::max(G.W - 1, G.H - 1) < T.Params[0]))
        return false;
    T.Params[0] = std::max(G.W - 1, G.H - 1) / 4;
    return true;
}

// A circle none of whose box touches the image comes back to the centre.
bool CircleKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    bool Changed = false;
    TDoublePoint &C = T.DblCoord[0];
    const double R = T.Params[0];
    const TRect Box = RectRound(C.X - R, C.Y - R, C.X + R, C.Y + R);
    if (Box.Right < 0 || Box.Left > G.W - 1 || Box.Bottom < 0 || Box.Top > G.H - 1) {
        C = {G.cx, G.cy};
        Changed = true;
    }
    return CircleRadiusRule(T, G) || Changed;
}

// A centre outside comes back to the image centre.
bool CircleResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    bool Changed = false;
    if (!G.In(T.DblCoord[0])) {
        T.DblCoord[0] = {G.cx, G.cy};
        Changed = true;
    }
    return CircleRadiusRule(T, G) || Changed;
}

void CirclePlace(PImgBuffer Buff, int32_t Index, int32_t, TToolImg &T, const TToolPlace &Pl)
{
    auto &P = T.DblCoord;
    P[0] = ToolPointOf(Pl.QX, Pl.QY);
    const tOprHdrImg &O = Buff->ImgArr.at(static_cast<size_t>(Index)).OprHdrImg;
    if (O.bIsSizeCircleEnable) {
        if (T.Params[0] > std::max(Pl.W, Pl.H) / 2 || T.Params[0] < 1.5e-45)
            T.Params[0] = std::max(Pl.RW, Pl.RH) / 4;
        if (Buff->bIsToolsBound)
            T.Params[0] = std::min(T.Params[0], double(std::max(Pl.RW, Pl.RH) / 2));
    }
    if (Pl.Cascade && !Pl.FftName && Pl.N >= 1) {
        P[0] = Pl.InsideOrMiddle(Pl.Cascaded());
    }
}

} // namespace

namespace {

void CircleCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolCreateSetPoints(Buff, Index, Tool, 0, 0, At.Pt);
    ImgToolSetParam(Buff, Index, Tool, 0, 1.0);
    ToolCreateSetMode(Buff, Index, tmCreating, At);
    if (!At.Locked)
        return;
    ImgToolSetParam(Buff, Index, Tool, 0, DoublePointDistance(At.C, At.M));
    ToolCreateSetMode(Buff, Index, tmCreateWait, At);
}

} // namespace

void ToolCircleInit()
{
    ToolKindRegister(ttCircle, {.MinPoints = 1,
                                .Defaults = CircleDefaults,
                                .KeepInside = CircleKeepInside,
                                .ResetOutside = CircleResetOutside,
                                .PlaceInRect = CirclePlace,
                                .HitTest = ToolCircleHitTest,
                                .MouseEdit = ToolCircleMouseEdit,
                                .Draw = ToolCircleDraw,
                                .SetCursor = ToolCircleSetCursor,
                                .KeyDown = ToolCircleKeyDown,
                                .DrawLabel = ToolCircleDrawLabel,
                                .MousePress = tpmCreate,
                                .Create = CircleCreateAt});
}
