/*
 * Keeps the tool kinds in a fixed array indexed by type code, with a parallel array telling which
 * entries are registered. Queries start at ToolKindFind, whose nullptr for an unknown code they
 * turn into 0, false or an omitted type. The geometry helpers read no record and mostly change a
 * tool's points in place.
 */
#include "tools/ToolKind_L.h"

#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

std::array<TToolKind, ToolTypeCount> g_kinds{};
std::array<bool, ToolTypeCount> g_registered{};

bool KindCode(int32_t ToolType) { return ToolType >= 0 && ToolType < ToolTypeCount; }

} // namespace

// A coordinate that is not a number, or lies beyond the pixel range (tools
// files store doubles), is outside every image.
bool TToolImgGeo::In(const TDoublePoint &P) const
{
    // Comparisons with NaN are false, so asking for "inside" rejects it. With W = 100, 99.4 rounds
    // to 99 and is in; 99.6 rounds to 100 and is out.
    return RowIn(P.Y) && std::nearbyint(P.X) >= 0 && std::nearbyint(P.X) <= W - 1;
}

bool TToolImgGeo::RowIn(double Row) const
{
    const double R = std::nearbyint(Row);
    return R >= 0 && R <= H - 1;
}

// A 4 x 5 image spans 3 by 4 between pixel centres, giving 5 / 2 = 2.5.
double TToolImgGeo::HalfDiag() const { return GeoDistanceXYF(0, 0, W - 1, H - 1) / 2; }

TToolImgGeo ToolImgGeoOf(PImgBuffer Buff, int32_t Index)
{
    TToolImgGeo G;
    ImgGetSize(Buff, Index, G.W, G.H);
    ImgGetCenter(Buff, Index, G.CX, G.CY);
    G.cx = G.CX;
    G.cy = G.CY;
    return G;
}

TPoint TToolPlace::Cascaded() const
{
    constexpr double Deg120 = 2.0943951023931953;
    // The angle also sets the distance, so later tools lie further out: N = 3 gives 180 degrees,
    // and K = 1.1 a radius of about 3.5 before rounding.
    return ToolSpiralPoint(QX, QY, DegToRad(20.0 * N) + Deg120, K);
}

TDoublePoint TToolPlace::InsideOrMiddle(const TPoint &S) const
{
    return ToolOutsideImage(S, W, H) ? ToolPointOf(QX, QY) : ToolPointOf(S.X, S.Y);
}

void ToolKindRegister(int32_t ToolType, const TToolKind &Kind)
{
    if (!KindCode(ToolType))
        return;
    g_kinds[size_t(ToolType)] = Kind;
    g_registered[size_t(ToolType)] = true;
}

void ToolKindUnregister(int32_t ToolType)
{
    if (!KindCode(ToolType))
        return;
    g_kinds[size_t(ToolType)] = TToolKind{};
    g_registered[size_t(ToolType)] = false;
}

void ToolKindClearAll()
{
    g_kinds.fill(TToolKind{});
    g_registered.fill(false);
}

const TToolKind *ToolKindFind(int32_t ToolType)
{
    if (!KindCode(ToolType) || !g_registered[size_t(ToolType)])
        return nullptr;
    return &g_kinds[size_t(ToolType)];
}

size_t ToolKindMinPoints(int32_t ToolType)
{
    const TToolKind *K = ToolKindFind(ToolType);
    return K ? K->MinPoints : 0;
}

bool ToolKindIs(int32_t ToolType, bool TToolKind::*Flag)
{
    const TToolKind *K = ToolKindFind(ToolType);
    return K && K->*Flag;
}

bool ToolKindVertexList(int32_t ToolType, int32_t SubType)
{
    const TToolKind *K = ToolKindFind(ToolType);
    return K && K->VertexList && K->VertexList(SubType);
}

std::vector<int32_t> ToolKindsInMenu(TToolMenuRow TToolKind::*Row)
{
    std::vector<int32_t> Types;
    for (int32_t T = 0; T < ToolTypeCount; ++T)
        if (const TToolKind *K = ToolKindFind(T); K && (K->*Row).Place > 0)
            Types.push_back(T);
    // Types holds registered codes only, so the records can be read directly; the stable sort
    // keeps types with equal places in code order.
    const auto Place = [Row](int32_t T) { return (g_kinds[size_t(T)].*Row).Place; };
    std::stable_sort(Types.begin(), Types.end(), [&Place](int32_t A, int32_t B) { return Place(A) < Place(B); });
    return Types;
}

// ---------------------------------------------------------------------------

void ToolMoveAll(TToolImg &T, double DX, double DY)
{
    for (TDoublePoint &P : T.DblCoord) {
        P.X += DX;
        P.Y += DY;
    }
}

void ToolRotateAbout(TToolImg &T, double CX, double CY, double A)
{
    DoublePolygonRotate(T.DblCoord, static_cast<int32_t>(T.DblCoord.size()) - 1, CX, CY, A);
}

void ToolTurnAboutFirst(TToolImg &T, double Deg)
{
    if (T.DblCoord.empty() || Deg == 0)
        return;
    // The centre is passed by value, so it stays fixed while point 0 itself is rewritten.
    ToolRotateAbout(T, T.DblCoord[0].X, T.DblCoord[0].Y, -DegToRad(Deg));
}

TDoublePoint ToolRoundedPoint(const TDoublePoint &P)
{
    const TPoint Q = DoublePointRound(P);
    return {double(Q.X), double(Q.Y)};
}

void ToolSetLineLength(TToolImg &T)
{
    // Needs at least two points. The length comes from the unrounded points, the drag points are
    // rounded.
    T.Params[3] = DoublePointDistance(T.DblCoord[0], T.DblCoord[1]);
    T.OldPoint1 = ToolRoundedPoint(T.DblCoord[0]);
    T.OldPoint2 = ToolRoundedPoint(T.DblCoord[1]);
}

void ToolSetLengthParams(TToolImg &T)
{
    // Must come first, as both marks derive from Params[3]: a length of 90 puts them at 30 and 60.
    ToolSetLineLength(T);
    T.Params[1] = T.Params[3] / 3;
    T.Params[2] = 2 * T.Params[3] / 3;
}

TPoint ToolSpiralPoint(int32_t QX, int32_t QY, double A, double F)
{
    // Starts F * A to the right of the middle, then turns about it: F = 1.1 and A = 2 start 2
    // pixels out, 2.2 rounded.
    std::array<TPoint, 1> P{TPoint{RoundToInt32(QX + F * A), QY}};
    PolygonRotate(P, 0, QX, QY, -A);
    return P[0];
}

bool ToolOutsideImage(const TPoint &P, int32_t W, int32_t H)
{
    return P.X < 0 || P.X > W - 1 || P.Y < 0 || P.Y > H - 1;
}
