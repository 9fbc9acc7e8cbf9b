#include "toolkinds/ToolPolygone_L.h"

#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>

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
    S.MouseToolPos = hpPolygoneNone;
    ImgGetPolygonGroup(Buff, Index, S.MousePlgnGrp);
    ImgToolSetPointCount(Buff, Index, Tool, TwoPoints ? 2 : 1);
    ToolCreateSetPoints(Buff, Index, Tool, 0, TwoPoints ? 1 : 0, At.Pt);
    const uint32_t Color = ImgGetToolTypeColor(Buff, Index, Type);
    ImgToolSetSubType(Buff, Index, Tool, Sub);
    ImgToolSetGroupIndex(Buff, Index, Tool, S.MousePlgnGrp);
    ImgToolSetColor(Buff, Index, Tool, Color);
    ImgSetPolygonGroup(Buff, Index, S.MousePlgnGrp);
    if (Polyline)
        ImgSetToolMode(Buff, Index, tmCreating, At.NewType, Sub);
    else
        ImgSetToolMode(Buff, Index, tmCreating, -1, -1);
}

namespace {

void PolygoneCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolPolygoneCreateAt(Buff, Index, Tool, At, false);
}

} // namespace

void ToolPolygoneInit()
{
    ToolKindRegister(ttPolygon, {.MinPoints = 0,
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
