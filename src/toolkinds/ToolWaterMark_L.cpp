/*
 * Registers the water mark kind and builds a new mark from what the buffer keeps: the two axis
 * ends, the half height and, through New, the colour. The axis is stored both as points and as
 * line coefficients, and mouse editing later relies on the slope.
 */
#include "toolkinds/ToolWaterMark_L.h"

#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

namespace {

void WaterMarkDefaults(PImgBuffer Buff, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    const TPoint A = Buff->WaterMarkAxisPos[0], B = Buff->WaterMarkAxisPos[1];
    T.DblCoord = {{double(A.X), double(A.Y)}, {double(B.X), double(B.Y)}};
    T.Color = New.TypeColor;
    T.Params[0] = Buff->WaterMarkRectHeight;
    double K = 0, C = 0;
    // The slope is stored with the mark because sliding an end along the axis reads it from
    // LineCoeffA instead of working it out again.
    GeoLineCoeffs(A.X, A.Y, B.X, B.Y, K, C);
    T.LineCoeffA[0] = K;
    T.LineCoeffB[0] = C;
    ToolSetLengthParams(T);
    // Comes after ToolSetLengthParams, so whatever that call left in these three is cleared.
    T.Params[1] = T.Params[2] = T.Params[3] = 0;
    T.Hitplace = hpWaterMarkBody;
}

} // namespace

void ToolWaterMarkInit()
{
    ToolKindRegister(ttWaterMark, {.Name = "<$WaterMark$>",
                                   .MinPoints = 2,
                                   .Bounds = ToolBoundsAlongStripe,
                                   .Defaults = WaterMarkDefaults,
                                   .HitTest = ToolWaterMarkHitTest,
                                   .MouseEdit = ToolWaterMarkMouseEdit,
                                   .Draw = ToolWaterMarkDraw,
                                   .SetCursor = ToolWaterMarkSetCursor,
                                   .MousePress = tpmNone,
                                   .StoredPoints = 2,
                                   .Annotation = true,
                                   .OnePerImage = true,
                                   .ActiveWhenShown = true});
}
