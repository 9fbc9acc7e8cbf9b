// The angle a tool shows in its measurement texts and labels.
#include "tools/ImgTool_L.h"

#include "core/Errors_L.h"
#include "imagebuffer/Geometry_L.h"
#include "tools/ToolInfo_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>

namespace {

constexpr double FullTurn = 6.283185307179586;
constexpr double DegPerRad = 57.29577951308232;

} // namespace

// Out must have room for N points. When a coordinate cannot be rounded the result is false, but
// the points before it are already written.
bool ToolRoundedPoints(const TToolImg &T, size_t N, TPoint *Out)
{
    if (T.DblCoord.size() < N)
        return false;
    try {
        for (size_t K = 0; K < N; ++K)
            Out[K] = DoublePointRound(T.DblCoord[K]);
    } catch (const EPictoraError &) {
        return false;
    }
    return true;
}

// Gives the angle from P2's arm up to P1's. A2 drops by one turn when it exceeds A1: with A1 = 1
// and A2 = 2 the result is 1 - (2 - 6.283), about 5.283. Equal arms give 0.
double ToolArmsOpening(const TPoint &C, const TPoint &P1, const TPoint &P2)
{
    const double A1 = GeoVectorAngle(double(P1.X) - C.X, double(P1.Y) - C.Y);
    double A2 = GeoVectorAngle(double(P2.X) - C.X, double(P2.Y) - C.Y);
    if (A2 > A1)
        A2 -= FullTurn;
    return A1 - A2;
}

bool ImgToolGetDblCircleAngle(PImgBuffer Buff, int32_t Index, int32_t Tool, double &Angle)
{
    Angle = FullTurn;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->SubType != 1)
        return false;
    TPoint P[3];
    if (!ToolRoundedPoints(*T, 3, P))
        return false;
    double D1 = PointDistance(P[0], P[1]), D2 = PointDistance(P[0], P[2]);
    // A zero-length arm would divide by zero below. Its offset is zero too, so with length 1 its
    // end stays on the centre.
    if (!(D1 > 0))
        D1 = 1;
    if (!(D2 > 0))
        D2 = 1;
    // Both arms are stretched to the longer length before rounding, so a short arm loses less
    // direction to whole pixels.
    const double R = std::max(D1, D2);
    try {
        const TPoint Q1 = PointRound(P[0].X + (double(P[1].X) - P[0].X) * R / D1,
                                     P[0].Y + (double(P[1].Y) - P[0].Y) * R / D1);
        const TPoint Q2 = PointRound(P[0].X + (double(P[2].X) - P[0].X) * R / D2,
                                     P[0].Y + (double(P[2].Y) - P[0].Y) * R / D2);
        Angle = ToolArmsOpening(P[0], Q1, Q2);
    } catch (const EPictoraError &) {
        return false;
    }
    return true;
}

bool ImgToolGetAngle(PImgBuffer Buff, int32_t Index, int32_t Tool, double &Angle)
{
    Angle = 0;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return false;
    const TToolKind *K = ToolKindFind(T->TypeTool);
    if (!K || !K->Angle || !K->Angle(Buff, Index, Tool, *T, Angle)) {
        // The kind's handler may have written Angle before it failed.
        Angle = 0;
        return false;
    }
    if (Buff->ImgArr.at(size_t(Index)).OprHdrImg.AngleUnit == 0)
        Angle *= DegPerRad;
    return true;
}
