#include "toolkinds/ToolLnStripe_L.h"

#include "toolkinds/ToolLine_L.h"
#include "tools/ImgTool_L.h"
#include "imagebuffer/Geometry_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"
#include "toolkinds/ToolLabel_L.h"

#include <algorithm>

namespace {

void LnStripeDefaults(PImgBuffer Buff, int32_t Index, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    ToolLineStart(Buff, Index, ttLineStripe, T, New, {1.5 * G.cx, 1.5 * G.cy},
                  ImgToolStateGet()->LnStripeWidth);
    T.nSegmentsPalette = 1;
    T.bUseSegmentsPalette = false;
}

bool LnStripeKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    bool Changed = false;
    if (!G.In(T.DblCoord[0]) && !G.In(T.DblCoord[1])) {
        ToolLineResetEnds(T, G);
        Changed = true;
    }
    if (G.HalfDiag() < T.Params[0]) {
        T.Params[0] = 20;
        Changed = true;
    }
    return Changed;
}

bool LnStripeResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    bool Changed = false;
    if (!G.In(T.DblCoord[0]) || !G.In(T.DblCoord[1])) {
        ToolLineResetEnds(T, G);
        T.Params[1] = std::clamp(T.Params[1], 0.0, T.Params[3]);
        T.Params[2] = std::clamp(T.Params[2], 0.0, T.Params[3]);
        Changed = true;
    }
    const double D = G.HalfDiag();
    if (D < T.Params[0]) {
        T.Params[0] = std::min(20.0, double(static_cast<float>(D)));
        T.Params[1] = 20;
        Changed = true;
    }
    return Changed;
}

void LnStripePlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &P)
{
    ToolLinePlace(T, P, true);
}

} // namespace

namespace {

void LnStripeCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolCreateSetPoints(Buff, Index, Tool, 0, 2, At.Pt);
    ImgToolSetParam(Buff, Index, Tool, 0, ImgToolStateGet()->LnStripeWidth);
    for (int32_t i = 1; i < 4; ++i)
        ImgToolSetParam(Buff, Index, Tool, i, 0);
    ToolCreateSetMode(Buff, Index, tmCreating, At);
    if (!At.Locked)
        return;
    ToolCreateSetPoints(Buff, Index, Tool, 1, 2, At.M);
    const double D = DoublePointDistance(At.C, At.M);
    ImgToolSetParam(Buff, Index, Tool, 1, D / 3);
    ImgToolSetParam(Buff, Index, Tool, 2, 2 * D / 3);
    ImgToolSetParam(Buff, Index, Tool, 3, D);
    ToolCreateSetMode(Buff, Index, tmCreateWait, At);
}

} // namespace

namespace {

void LnStripeDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                       TCanvas &Canvas, bool ScaleFont)
{
    ToolDrawTwoPointLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, Canvas, ScaleFont,
                          tlvLength | tlvArea | tlvSum);
}

} // namespace

void ToolLnStripeInit()
{
    ToolKindRegister(ttLineStripe, {.MinPoints = 3,
                                    .Defaults = LnStripeDefaults,
                                    .KeepInside = LnStripeKeepInside,
                                    .ResetOutside = LnStripeResetOutside,
                                    .PlaceInRect = LnStripePlace,
                                    .HitTest = ToolLnStripeHitTest,
                                    .MouseEdit = ToolLnStripeMouseEdit,
                                    .Draw = ToolLnStripeDraw,
                                    .SetCursor = ToolLnStripeSetCursor,
                                    .KeyDown = ToolLnStripeKeyDown,
                                    .DrawLabel = LnStripeDrawLabel,
                                    .MousePress = tpmCreate,
                                    .Create = LnStripeCreateAt});
}
