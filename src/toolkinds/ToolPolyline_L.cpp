#include "toolkinds/ToolPolyline_L.h"

#include "toolkinds/ToolPolygone_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

namespace {

void PolylineDefaults(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TToolNew &New)
{
    ToolPolygoneStart(Buff, Index, Tool, T, New);
    T.Params[1] = 10;
}

} // namespace

void ToolPolylineInit()
{
    ToolKindRegister(ttPolyline, {.MinPoints = 0,
                                  .Defaults = PolylineDefaults,
                                  .KeepInside = ToolPolygoneKeepInside,
                                  .ResetOutside = ToolPolygoneResetOutside,
                                  .PlaceInRect = ToolPolygonePlace});
}
