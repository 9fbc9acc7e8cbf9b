#include "toolkinds/ToolPolygone_L.h"

#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <utility>

namespace {

void PolygoneCentreFirst(TToolImg &T, int32_t X, int32_t Y)
{
    const TPoint R = DoublePointRound(T.DblCoord[0]);
    ToolMoveAll(T, X - R.X, Y - R.Y);
}

} // namespace

void ToolPolygoneStart(PImgBuffer Buff, int32_t Index, int32_t, TToolImg &T, const TToolNew &New)
{
    T.DblCoord = {{0, 0}};
    // The sub-type asked for is the polygon group; the kind (SubType) is
    // chosen by the drawing that follows.
    T.SubType = 0;
    T.GroupIndex = std::max(New.SubType, 0);
    T.Color = PolygnGroupColor(New.SubType);
    T.Params[0] = Buff->ImgArr.at(size_t(Index)).OprHdrImg.PlgnMarkerPos;
    T.nShowMode = 0;
}

bool ToolPolygoneKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    const auto &P = T.DblCoord;
    if (P.empty() || std::any_of(P.begin(), P.end(), [&](const TDoublePoint &Q) { return G.In(Q); }))
        return false;
    PolygoneCentreFirst(T, G.CX, G.CY);
    return true;
}

bool ToolPolygoneResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    const auto &P = T.DblCoord;
    if (P.empty() || std::all_of(P.begin(), P.end(), [&](const TDoublePoint &Q) { return G.In(Q); }))
        return false;
    PolygoneCentreFirst(T, G.CX, G.CY);
    return true;
}

void ToolPolygonePlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &P)
{
    // A polygon without points has nothing to place.
    if (!T.DblCoord.empty())
        PolygoneCentreFirst(T, P.QX, P.QY);
}

void ToolPolygoneCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At, bool Polyline)
{
    tImgToolState &S = *ImgToolStateGet();
    const int32_t Type = Polyline ? ttPolyline : ttPolygon;
    const int32_t Sub = Polyline ? S.PolylineType : S.PolygoneType;
    const bool TwoPoints = Polyline ? Sub == 0 : Sub >= 1 && Sub <= 3;
    S.MouseToolPos = 0;
    ImgGetPolygonGroup(Buff, Index, S.MousePlgnGrp);
    ImgToolSetPointCount(Buff, Index, Tool, TwoPoints ? 2 : 1);
    ToolCreateSetPoints(Buff, Index, Tool, 0, TwoPoints ? 1 : 0, At.Pt);
    const uint32_t Color = ImgGetToolTypeColor(Buff, Index, Type);
    ImgToolSetSubType(Buff, Index, Tool, Sub);
    ImgToolSetGroupIndex(Buff, Index, Tool, S.MousePlgnGrp);
    ImgToolSetColor(Buff, Index, Tool, Color);
    ImgSetPolygonGroup(Buff, Index, S.MousePlgnGrp);
    if (Polyline)
        ImgSetToolMode(Buff, Index, 2, At.NewType, Sub);
    else
        ImgSetToolMode(Buff, Index, 2, -1, -1);
}

namespace {

void PolygoneCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolPolygoneCreateAt(Buff, Index, Tool, At, false);
}

} // namespace

namespace {

void PolygonScaleBy(PImgBuffer, int32_t, int32_t, TToolImg &T, const TRect &Bounds, double FX, double FY)
{
    DoublePolygonScale(T.DblCoord, static_cast<int32_t>(T.DblCoord.size()) - 1, Bounds.Left, Bounds.Top, FX, FY);
}

// The smooth kinds (sub-types 2 and 3) are their curve through the vertices.
void PolygonRegion(PImgBuffer, int32_t, const TToolImg &T, int32_t, TDynPointArr &Pts)
{
    TDynPointArr P;
    for (const TDoublePoint &Q : T.DblCoord)
        P.push_back(DoublePointRound(Q));
    Pts = T.SubType == 2 || T.SubType == 3 ? GeoSmoothCurve(P, 30, T.SubType == 2) : std::move(P);
}

} // namespace

void ToolPolygoneInit()
{
    ToolKindRegister(ttPolygon, {.MinPoints = 0,
                                 .Bounds = ToolBoundsPolygon,
                                 .MoveRef = ToolMoveRefAllPoints,
                                 .MoveBy = ToolMoveAllPoints,
                                 .Scale = PolygonScaleBy,
                                 .Outline = PolygonRegion,
                                 .Defaults = ToolPolygoneStart,
                                 .KeepInside = ToolPolygoneKeepInside,
                                 .ResetOutside = ToolPolygoneResetOutside,
                                 .PlaceInRect = ToolPolygonePlace,
                                 .HitTest = ToolPolygoneHitTest,
                                 .MouseEdit = ToolPolygoneMouseEdit,
                                 .Draw = ToolPolygoneDraw,
                                 .SetCursor = ToolPolygoneSetCursor,
                                 .KeyDown = ToolPolygoneKeyDown,
                                 .DrawLabel = ToolPolylineDrawLabel,
                                 .MousePress = tpmCreate,
                                 .Create = PolygoneCreateAt});
    ToolKindSetNumberRect(ttPolygon, ToolNumberRectPolygon);
}
