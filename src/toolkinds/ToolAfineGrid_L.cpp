#include "toolkinds/ToolAfineGrid_L.h"

#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace {

void AfineGridDefaults(PImgBuffer Buff, int32_t Index, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    T.DblCoord = {{G.cx - G.W / 4.0, G.cy + G.H / 4.0}, {2, 2}, {0, 0}};
    T.Params[0] = G.W / 8;
    T.Params[1] = G.H / 8;
    T.Params[2] = std::numbers::pi / 2;
    T.RotAngle = 0;
    int32_t &Grp = Buff->ImgArr.at(size_t(Index)).OprHdrImg.AfineGridGrp;
    Grp = std::clamp(Grp, 0, 7);
    T.SubType = Grp;
    T.Color = PolygnGroupColor(Grp);
    T.Hitplace = hpAfineGridOrigin;
}

// The origin back to the centre, oversized cells an eighth of the centre's
// distance from the edge (a change only for reset), the axis angle within
// 10..170 degrees and the turn within one full turn either way.
bool AfineGridRule(TToolImg &T, const TToolImgGeo &G, bool SizeChanges)
{
    constexpr double Pi = std::numbers::pi;
    bool Changed = false;
    if (!G.In(T.DblCoord[0])) {
        T.DblCoord[0] = {G.cx, G.cy};
        Changed = true;
    }
    if (T.Params[0] > 2.0 * G.W) {
        T.Params[0] = G.CX / 8;
        Changed = Changed || SizeChanges;
    }
    if (T.Params[1] > 2.0 * G.H) {
        T.Params[1] = G.CY / 8;
        Changed = Changed || SizeChanges;
    }
    T.Params[2] = std::clamp(T.Params[2], 10.0 * Pi / 180.0, 170.0 * Pi / 180.0);
    T.RotAngle = std::clamp(T.RotAngle, -2 * Pi, 2 * Pi);
    return Changed;
}

bool AfineGridKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    return AfineGridRule(T, G, false);
}

bool AfineGridResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    return AfineGridRule(T, G, true);
}

void AfineGridPlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &Pl)
{
    T.DblCoord[0] = ToolPointOf(Pl.QX, Pl.QY);
    T.Params[0] = Pl.RW / 8 <= 4 ? 4 : Pl.RW / 8;
    T.Params[1] = Pl.RH / 8 <= 4 ? 4 : Pl.RH / 8;
    T.Params[2] = std::numbers::pi / 2;
    T.RotAngle = 0;
    T.Hitplace = hpAfineGridOrigin;
}

} // namespace

void ToolAfineGridInit()
{
    ToolKindRegister(ttGrid, {.MinPoints = 3,
                              .Defaults = AfineGridDefaults,
                              .KeepInside = AfineGridKeepInside,
                              .ResetOutside = AfineGridResetOutside,
                              .PlaceInRect = AfineGridPlace,
                              .HitTest = ToolAfineGridHitTest,
                              .MouseEdit = ToolAfineGridMouseEdit,
                              .Draw = ToolAfineGridDraw,
                              .SetCursor = ToolAfineGridSetCursor,
                              .KeyDown = ToolAfineGridKeyDown,
                              .MousePress = tpmCreateGrab});
}
