/*
 * Maps an array's values linearly onto the range Lo to Hi in two passes over its lines, both
 * through one line buffer of doubles. The first pass finds the smallest and the largest value, the
 * second scales and writes. In the second pass a line is read in full before its result is
 * written, so source and destination may be one array.
 */
#include "imagebuffer/ImgRescale_L.h"

#include "core/Array_L.h"
#include "core/Type_H.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

bool ImgRescaleValues(int32_t Dest, int32_t Source, double Lo, double Hi)
{
    if (Lo == 0 && Hi == 0)
        return false;
    int32_t W = 0, H = 0, DW = 0, DH = 0;
    if (!ArrGetSize(Source, W, H) || !ArrGetSize(Dest, DW, DH) || W <= 0 || H <= 0 || DW < W || DH < H)
        return false;
    const int32_t SType = ArrGetItemType(Source), DType = ArrGetItemType(Dest);
    std::vector<double> Line(static_cast<size_t>(W));
    TArrSessions Sessions;
    if (!Sessions.Open({Source}, Dest))
        return false;
    double Min = std::numeric_limits<double>::infinity(), Max = -Min;
    for (int32_t Y = 0; Y < H; ++Y) {
        const void *L = ArrGetLine(Source, Y);
        if (!L || !ArrConvertRun(Line.data(), 0, itFloat64, L, 0, SType, uint32_t(W)))
            return false;
        // NaNs stay out of the range. If nothing else is there, Max - Min is minus infinity and
        // the flat case below applies.
        for (const double V : Line)
            if (!std::isnan(V)) {
                Min = std::min(Min, V);
                Max = std::max(Max, V);
            }
    }
    // Without a range every value is the low end: a division by 0 would
    // write NaNs, or fail half way for an integer array.
    const double Range = Max - Min;
    const bool Flat = !(Range > 0) || !std::isfinite(Range);
    // For example, 10 to 20 onto 0 to 255 gives 25.5, so 14 becomes 102.
    const double Scale = Flat ? 0.0 : (Hi - Lo) / Range;
    for (int32_t Y = 0; Y < H; ++Y) {
        const void *L = ArrGetLine(Source, Y);
        if (!L || !ArrConvertRun(Line.data(), 0, itFloat64, L, 0, SType, uint32_t(W)))
            return false;
        for (double &V : Line)
            V = Flat || std::isnan(V) ? Lo : (V - Min) * Scale + Lo;
        void *D = ArrGetLine(Dest, Y);
        if (!D || !ArrConvertRun(D, 0, DType, Line.data(), 0, itFloat64, uint32_t(W)))
            return false;
    }
    return Sessions.Close();
}
