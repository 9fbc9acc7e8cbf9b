#include "toolkinds/ToolMetric_L.h"

#include "core/Service_L.h"
#include "core/Array_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"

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
    constexpr double Top = 9.0e18;
    return int64_t(std::nearbyint(std::clamp(V, -Top, Top)));
}

int32_t PixelsOf(PImgBuffer Buff, int32_t Index, double Length)
{
    const double P = ImgMetricToPixelX(Buff, Index, Length, -1, -1.0) - ImgMetricToPixelX(Buff, Index, 0, -1, -1.0);
    if (!std::isfinite(P))
        return std::numeric_limits<int32_t>::max();
    return int32_t(std::nearbyint(std::clamp(P, -2.0e9, 2.0e9)));
}

} // namespace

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
    while (Pixels > 0.75 * W) {
        Length = double(SvcNiceValue(RoundWhole(Length) / 2));
        const int32_t P = PixelsOf(Buff, Index, Length);
        if (P == Pixels)
            break;
        Pixels = P;
    }
}
