/*
 * Registers the legend as a tool kind and holds the two steps written just for that: the start
 * values and the return of the box into the image. ToolLegendInit hands both, with the handlers
 * for drawing, hits, dragging and cursor, to the kind table under ttLegend.
 */
#include "toolkinds/ToolLegend_L.h"

#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

namespace {

void LegendDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    // The 100 by 100 box is only a start value: ToolLegendDraw lays point 1 out again from the
    // text.
    T.DblCoord = {{0, 0}, {100, 100}};
    T.Params[0] = 0;
    T.Color = New.TypeColor;
    T.FlagsTool = 0x0FFFFFFF;
}

// A box past the right or bottom edge moves back by its overhang; its
// top-left corner is then held at 0.
bool LegendResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    bool Changed = false;
    auto &P = T.DblCoord;
    const TPoint R1 = DoublePointRound(P[1]);
    if (R1.X > G.W - 1) {
        // With W = 100, a right edge at 110 and a left edge at 20, the overhang is 110 - 99 = 11
        // and the left edge goes to 9. Point 1 stays as it was.
        P[0].X -= P[1].X - (G.W - 1);
        Changed = true;
    }
    if (R1.Y > G.H - 1) {
        P[0].Y -= P[1].Y - (G.H - 1);
        Changed = true;
    }
    if (P[0].X < 0) {
        P[0].X = 0;
        Changed = true;
    }
    if (P[0].Y < 0) {
        P[0].Y = 0;
        Changed = true;
    }
    return Changed;
}

} // namespace

void ToolLegendInit()
{
    ToolKindRegister(ttLegend, {.Name = "<$Legend$>",
                                .MinPoints = 2,
                                .Defaults = LegendDefaults,
                                .ResetOutside = LegendResetOutside,
                                .HitTest = ToolLegendHitTest,
                                .MouseEdit = ToolLegendMouseEdit,
                                .Draw = ToolLegendDraw,
                                .SetCursor = ToolLegendSetCursor,
                                .MousePress = tpmNone,
                                .StoredPoints = 2,
                                .Annotation = true,
                                .OnePerImage = true,
                                .ActiveWhenShown = true});
}
