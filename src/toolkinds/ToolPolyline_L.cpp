#include "toolkinds/ToolPolyline_L.h"

#include "toolkinds/ToolKindShared_L.h"
#include "toolkinds/ToolPolygone_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

namespace {

void PolylineDefaults(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TToolNew &New)
{
    ToolPolygoneStart(Buff, Index, Tool, T, New);
    T.Params[1] = 10;
}

void PolylineCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolPolygoneCreateAt(Buff, Index, Tool, At, true);
}

} // namespace

void ToolPolylineInit()
{
    ToolKindRegister(ttPolyline, {.MinPoints = 0,
                                  .Bounds = ToolBoundsPolygon,
                                  .MoveRef = ToolMoveRefAllPoints,
                                  .MoveBy = ToolMoveAllPoints,
                                  .Defaults = PolylineDefaults,
                                  .KeepInside = ToolPolygoneKeepInside,
                                  .ResetOutside = ToolPolygoneResetOutside,
                                  .PlaceInRect = ToolPolygonePlace,
                                  .HitTest = ToolPolylineHitTest,
                                  .MouseEdit = ToolPolylineMouseEdit,
                                  .Draw = ToolPolylineDraw,
                                  .SetCursor = ToolPolylineSetCursor,
                                  .KeyDown = ToolPolylineKeyDown,
                                  .DrawLabel = ToolPolylineDrawLabel,
                                  .MousePress = tpmCreate,
                                  .Create = PolylineCreateAt});
}
