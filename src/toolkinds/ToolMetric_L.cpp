/*
 * Sets up the scale bar as a tool kind and works out the round length the bar stands for.
 * ToolMetricInit registers the kind with its callbacks and points the draw and layout hooks at the
 * functions that do that work. ToolScaleBarLength converts a wanted pixel length to metric, rounds
 * it, and converts it back through PixelsOf, so the bar's pixels match the figure beside it. A new
 * tool takes its look from the buffer's ScaleViewProps.
 */
#include "toolkinds/ToolMetric_L.h"

#include "core/Service_L.h"
#include "core/Array_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whole metric values as the rounding rule takes them; out-of-range values
// are held at the ends rather than overflowing.
int64_t RoundWhole(double V)
{
    if (!std::isfinite(V))
        return 0;
    // Below the int64 limit of about 9.22e18, so the cast after clamping cannot overflow.
    constexpr double Top = 9.0e18;
    return int64_t(std::nearbyint(std::clamp(V, -Top, Top)));
}

int32_t PixelsOf(PImgBuffer Buff, int32_t Index, double Length)
{
    // Taking the difference from the position of 0 cancels any origin offset of the axis and
    // leaves a pure length.
    const double P = ImgMetricToPixelX(Buff, Index, Length, -1, -1.0) - ImgMetricToPixelX(Buff, Index, 0, -1, -1.0);
    if (!std::isfinite(P))
        return std::numeric_limits<int32_t>::max();
    return int32_t(std::nearbyint(std::clamp(P, -2.0e9, 2.0e9)));
}

void MetricDefaults(PImgBuffer Buff, int32_t, int32_t, TToolImg &T, const TToolNew &)
{
    // The layout refuses a tool with fewer than five points, so all five are set here, starting
    // with length step 2.
    T.DblCoord = {{0, 0}, {2, 20}, {5, 0}, {3, 0}, {2, 3}};
    T.BkgColor = 0x808080;
    T.TxtParam.clear();
    T.Color = static_cast<uint32_t>(Buff->ScaleViewProps.ScaleColor);
    T.FontColor = static_cast<uint32_t>(Buff->ScaleViewProps.ScaleFontColor);
    T.FontSize = Buff->ScaleViewProps.ScaleFontSize;
    T.Params[0] = Buff->ScaleViewProps.ScalePosition;
    T.FlagsTool = 0;
}

// Kept and reset alike: the place is held within 0..100000 on both axes.
bool MetricInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &)
{
    TDoublePoint &P = T.DblCoord[0];
    // True is returned only when the place had to be moved. The upper end is included, so exactly
    // 100000 stays as it is.
    if (!(P.X < 0 || P.X > 100000 || P.Y < 0 || P.Y > 100000))
        return false;
    P.X = std::clamp(P.X, 0.0, 100000.0);
    P.Y = std::clamp(P.Y, 0.0, 100000.0);
    return true;
}

} // namespace

namespace {

// The scale bar is drawn last, over every other tool.
bool MetricDrawnLast(TToolImg &, bool, bool &, bool &) { return false; }

} // namespace

void ToolMetricInit()
{
    ToolKindRegister(ttMetric, {.Name = "<$Metric$>",
                                .MinPoints = 1,
                                .Defaults = MetricDefaults,
                                .KeepInside = MetricInside,
                                .ResetOutside = MetricInside,
                                .HitTest = ToolMetricHitTest,
                                .MouseEdit = ToolMetricMouseEdit,
                                .SetCursor = ToolMetricSetCursor,
                                .HitNeedsCanvas = true,
                                .MousePress = tpmNone,
                                .StoredPoints = 5,
                                .DrawInList = MetricDrawnLast,
                                .Annotation = true,
                                .OnePerImage = true,
                                .HiddenOnFft = true,
                                .NoCommonButtons = true,
                                .RangeFromCursor = true,
                                .HandleStepStill = true,
                                .OwnPasses = true});
    ToolMetricDrawHook = ToolMetricDrawOn;
    ToolMetricLayoutHook = ToolMetricLayoutOn;
}

void ToolScaleBarLength(PImgBuffer Buff, int32_t Index, double &Length, int32_t &Pixels)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    int32_t W = 0, H = 0;
    ArrGetSize(ImgGetDataHandle(Buff, Index), W, H);
    Length = ImgMetricDistance(Buff, Index, TPoint{0, 0}, TPoint{Pixels, 0}, -1, -1);
    if (Length > 0)
        Length = double(SvcNiceValue(RoundWhole(Length)));
    Pixels = PixelsOf(Buff, Index, Length);
    // The 3/4 limit can force several halvings: in an image 1000 pixels wide, 1600 pixels would
    // have to come down to 750 or less.
    while (Pixels > 0.75 * W) {
        Length = double(SvcNiceValue(RoundWhole(Length) / 2));
        const int32_t P = PixelsOf(Buff, Index, Length);
        // Stops when halving no longer changes the pixel length, as when PixelsOf keeps returning
        // its int32 maximum; otherwise the loop would not end.
        if (P == Pixels)
            break;
        Pixels = P;
    }
}
