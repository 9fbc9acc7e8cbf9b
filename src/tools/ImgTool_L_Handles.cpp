// The order in which the Home and End keys step through the handles of a
// tool.
#include "tools/ImgTool_L.h"

#include "imagebuffer/ImgView_L.h"

#include <initializer_list>
#include <utility>

namespace {

using THandleSteps = std::initializer_list<std::pair<int32_t, int32_t>>;

// The handle that follows H in the steps; H itself when none starts there.
int32_t StepHandle(THandleSteps Steps, int32_t H)
{
    for (const auto &[From, To] : Steps)
        if (From == H)
            return To;
    return H;
}

int32_t CatchAll(int32_t H, std::initializer_list<int32_t> From)
{
    for (int32_t F : From)
        if (F == H)
            return 9;
    return H;
}

// Polygon vertices and the edges after them, subtypes 1..3.
bool PolygonStep(TToolImg &T, bool Next)
{
    const int32_t N = int32_t(T.DblCoord.size());
    if (T.SubType < 1 || T.SubType > 3 || N < 1)
        return false;
    if (T.Hitplace == 9) {
        T.iActPoint = Next ? 0 : N - 1;
        T.nShowMode = Next ? 0 : 1;
        T.Hitplace = Next ? 1 : 10;
    } else if (T.nShowMode == 0) {
        if (Next) {
            T.nShowMode = 1;
            T.Hitplace = 10;
        } else if (T.iActPoint == 0) {
            T.Hitplace = 9;
        } else {
            --T.iActPoint;
            T.nShowMode = 1;
        }
    } else if (T.nShowMode == 1) {
        if (!Next) {
            T.nShowMode = 0;
            T.Hitplace = 1;
        } else if (T.iActPoint == N - 1) {
            T.Hitplace = 9;
        } else {
            ++T.iActPoint;
            T.nShowMode = 0;
            T.Hitplace = 1;
        }
    }
    return true;
}

// Polyline vertices and segments, subtype 0; the handle code stays.
bool PolylineStep(TToolImg &T, bool Next)
{
    const int32_t N = int32_t(T.DblCoord.size());
    if (T.SubType != 0 || N < 1)
        return false;
    if (T.nShowMode == 0) {
        if (Next) {
            if (T.iActPoint == N - 1)
                T.iActPoint = 0;
            else
                T.nShowMode = 1;
        } else if (T.iActPoint == 0) {
            T.iActPoint = N - 1;
        } else {
            --T.iActPoint;
            T.nShowMode = 1;
        }
    } else if (T.nShowMode == 1) {
        // No segment follows the last vertex: the step ends on it.
        if (Next && T.iActPoint < N - 1)
            ++T.iActPoint;
        T.nShowMode = 0;
    }
    return true;
}

bool StepHitplace(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Next)
{
    const PToolImg PT = ImgToolGet(Buff, Index, Tool);
    if (!PT)
        return false;
    TToolImg &T = *PT;
    int32_t &H = T.Hitplace;
    const bool S = ImgBuffSpcWndVisible(Buff);
    switch (T.TypeTool) {
    case ttLine:
        H = Next ? StepHandle({{10, 1}, {1, S ? 2 : 5}, {2, S ? 6 : 5}, {6, 5}, {5, 10}}, H)
                 : StepHandle({{10, 5}, {5, S ? 6 : 1}, {6, S ? 2 : 1}, {2, 1}, {1, 10}}, H);
        return true;
    case ttRectangle:
        H = Next ? StepHandle({{2, 1}, {1, 8}, {8, 7}, {7, 6}, {6, 5}, {5, 4}, {4, 3}, {3, 9}, {9, 2}}, H)
                 : StepHandle({{2, 9}, {9, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 1}, {1, 2}}, H);
        return true;
    case ttDblCircle:
        if (T.SubType == -1) {
            H = Next ? StepHandle({{9, 1}, {10, 1}, {1, 2}, {2, 9}}, H)
                     : StepHandle({{9, 2}, {10, 2}, {2, 1}, {1, 9}}, H);
            H = CatchAll(H, {4, 5, 6, 7});
        } else if (T.SubType == 1) {
            H = Next ? StepHandle({{9, 7}, {10, 7}, {7, 6}, {6, 4}, {4, 5}, {5, 9}}, H)
                     : StepHandle({{9, 5}, {10, 5}, {5, 4}, {4, 6}, {6, 7}, {7, 9}}, H);
            H = CatchAll(H, {1, 2});
        }
        return true;
    case ttLineStripe: {
        const int32_t AfterEnd = S || ImgSpcPreviewActive() ? 3 : 10;
        H = Next ? StepHandle({{10, 2}, {2, 1}, {6, 1}, {1, 8}, {8, 4}, {4, 5}, {5, AfterEnd}, {3, 10}}, H)
                 : StepHandle({{10, 5}, {5, 4}, {4, 8}, {8, 1}, {1, 2}, {2, AfterEnd}, {3, 10}}, H);
        return true;
    }
    case ttCircle:
        if (H == 2)
            H = 1;
        else if (ImgIsSizeCircleEnable(Buff, Index))
            H = 2;
        return true;
    case ttSector:
        H = Next ? StepHandle({{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 10}, {10, 1}}, H)
                 : StepHandle({{1, 10}, {10, 5}, {5, 4}, {4, 3}, {3, 2}, {2, 1}}, H);
        return true;
    case ttEllipse:
        H = Next ? StepHandle({{10, 1}, {1, 5}, {5, 2}, {2, 6}, {6, 7}, {4, 10}, {7, 10}, {8, 10}}, H)
                 : StepHandle({{10, 7}, {4, 6}, {7, 6}, {8, 6}, {6, 2}, {2, 5}, {5, 1}, {1, 10}}, H);
        return true;
    case ttGrid:
        H = Next ? StepHandle({{1, 4}, {4, 3}, {3, 1}}, H) : StepHandle({{1, 3}, {3, 4}, {4, 1}}, H);
        return true;
    case ttPolygon:
        return PolygonStep(T, Next);
    case ttPolyline:
        return PolylineStep(T, Next);
    default:
        return false;
    }
}

} // namespace

bool ImgToolNextHitplace(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return StepHitplace(Buff, Index, Tool, true);
}

bool ImgToolPrevHitplace(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return StepHitplace(Buff, Index, Tool, false);
}
