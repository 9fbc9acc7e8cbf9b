#include "toolkinds/ToolCursor_L.h"

#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>

namespace {

void CursorDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    T.DblCoord = {{New.G.cx, New.G.cy}};
    T.Color = New.TypeColor;
    T.FlagsTool = ImgToolStateGet()->DefCursorType;
    T.Params[0] = 20;
}

// Kept and reset alike: back to the centre when it left the image.
bool CursorInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    if (G.In(T.DblCoord[0]))
        return false;
    T.DblCoord[0] = {G.cx, G.cy};
    return true;
}

void CursorPlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &P)
{
    T.DblCoord[0] = ToolPointOf(P.QX, P.QY);
    T.Params[0] = std::min(20, P.RW);
}

} // namespace

void ToolCursorInit()
{
    ToolKindRegister(ttCursor, {.MinPoints = 1,
                                .Defaults = CursorDefaults,
                                .KeepInside = CursorInside,
                                .ResetOutside = CursorInside,
                                .PlaceInRect = CursorPlace,
     .MousePress = tpmNone});
}
