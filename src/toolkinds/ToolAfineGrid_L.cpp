/*
 * Hands the tool registry one table of callbacks and settings for the affine grid kind;
 * ToolAfineGridInit has to run before the registry can serve ttGrid. New grids take their values
 * from one callback and placed ones from another, while the keep-inside and reset callbacks share
 * a single rule that differs only in what it reports as a change. Hit testing, editing and drawing
 * are registered here too and work on the same tool record of origin, cell counts, cell sizes and
 * angles.
 */
#include "toolkinds/ToolAfineGrid_L.h"

#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ToolModeBtn_L.h"
#include "tools/ToolInfo_L.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace {

void AfineGridDefaults(PImgBuffer Buff, int32_t Index, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    // DblCoord mixes kinds: entry 0 is the origin on the image, entry 1 the number of cells to
    // either side of it. With the centre at (400, 300) and a size of 800 by 600 the origin lands
    // at (200, 450).
    T.DblCoord = {{G.cx - G.W / 4.0, G.cy + G.H / 4.0}, {2, 2}, {0, 0}};
    T.Params[0] = G.W / 8;
    T.Params[1] = G.H / 8;
    T.Params[2] = std::numbers::pi / 2;
    T.RotAngle = 0;
    // A reference, so the clamp also corrects the group stored in the image header. The sub-type
    // and colour below then both come from a group within 0..7.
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
    // Tested against twice G.W: at 800 a cell of 1600 stays and one of 1601 is replaced. The size
    // is replaced in either mode; SizeChanges decides only whether the caller hears of it.
    if (T.Params[0] > 2.0 * G.W) {
        T.Params[0] = G.CX / 8;
        Changed = Changed || SizeChanges;
    }
    if (T.Params[1] > 2.0 * G.H) {
        T.Params[1] = G.CY / 8;
        Changed = Changed || SizeChanges;
    }
    // Neither clamp sets Changed, so a corrected angle alone is not reported to the caller.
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
    // A small rectangle still gives cells of 4: RW of 24 gives 3, which becomes 4, while 80 gives
    // 10. The counts, group and colour are left as they were.
    T.Params[0] = Pl.RW / 8 <= 4 ? 4 : Pl.RW / 8;
    T.Params[1] = Pl.RH / 8 <= 4 ? 4 : Pl.RH / 8;
    T.Params[2] = std::numbers::pi / 2;
    T.RotAngle = 0;
    T.Hitplace = hpAfineGridOrigin;
}

} // namespace

namespace {

bool AfineGridBounds(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &, TRect &Rect)
{
    return ImgToolGridGetBounds(Buff, Index, Tool, Rect);
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

bool AfineGridStepHandle(PImgBuffer, int32_t, TToolImg &T, bool Next)
{
    int32_t &H = T.Hitplace;
    // Each pair is a handle and its successor: forwards 1, 4, 3 and back to 1, backwards the same
    // ring reversed. The Alt places 5 and 6 have no entry.
    H = Next ? ToolStepHandle({{1, 4}, {4, 3}, {3, 1}}, H) : ToolStepHandle({{1, 3}, {3, 4}, {4, 1}}, H);
    return true;
}

void AfineGridButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    C.nColorBtnInd = C.AddButton(ToolModeBtnColour(Cfg));
    C.AddButton(ToolModeBtn(Cfg, 901, ToolModeBtnHint("<$Dimension$>"), 23));
}

void AfineGridInfo(const TToolInfoAt &At, tInfoTool &I)
{
    double Rot = 0, GridAngle = 0, DX = 0, DY = 0;
    int32_t NX = 0, NY = 0;
    ImgToolGridGetParams(At.Buff, At.Index, At.Tool, Rot, GridAngle, DX, DY, NX, NY);
    // The angles come in radians; unit 0 shows degrees, so pi / 2 reads as 90.
    if (At.AngleUnit == 0) {
        Rot *= 57.29577951308232;
        GridAngle *= 57.29577951308232;
    }
    I.ToolMetricX1 = At.MX1;
    I.ToolMetricY1 = At.MY1;
    I.ToolDeltaX_R1 = DX;
    I.ToolDeltaY_R2 = DY;
    I.ToolAngle = Rot;
    I.ToolArea = (2.0 * NX * DX) * (2.0 * NY * DY);
    I.ToolPerimeter = (2.0 * NX + 2.0 * NY) * (DX + DY);
    I.ToolCoordInf = At.Name + At.Pre + "(X0:" + ToolInfoNum(At.MX1) + " Y0:" + ToolInfoNum(At.MY1) + ")" +
                     ToolInfoTr(" (<$Grid Angle:$>") + ToolInfoNumA(GridAngle) + At.AU + " " +
                     ToolInfoTr(" <$Tool Angle:$> ") + ToolInfoNumA(Rot) + At.AU + ")" + " (dX: " + ToolInfoNumA(DX) +
                     " dY: " + ToolInfoNumA(DY) + ")";
}

} // namespace

namespace {

void AfineGridBarState(const TToolBarAt &At) { At.Colour(); }

// Only the origin moves the grid as a whole; the other handles reshape it.
bool AfineGridCursorFollows(int32_t HitPlace) { return HitPlace == hpAfineGridOrigin; }

} // namespace

void ToolAfineGridInit()
{
    // Only the first stored point is a position, so MoveBy must leave the counts in the second
    // alone. Designated initialisers have to keep the order in which the structure declares its
    // fields.
    ToolKindRegister(ttGrid, {.Name = "<$Grid$>",
                              .MeasureItem = {"mniMeasureAfineGrid", "Afine Grid", 12},
                              .TypeButton = {"btnAfineGrid", "Grid", 15},
                              .MinPoints = 3,
                              .Bounds = AfineGridBounds,
                              .MoveBy = ToolMoveFirstPoint,
                              .Defaults = AfineGridDefaults,
                              .KeepInside = AfineGridKeepInside,
                              .ResetOutside = AfineGridResetOutside,
                              .PlaceInRect = AfineGridPlace,
                              .HitTest = ToolAfineGridHitTest,
                              .MouseEdit = ToolAfineGridMouseEdit,
                              .Draw = ToolAfineGridDraw,
                              .SetCursor = ToolAfineGridSetCursor,
                              .KeyDown = ToolAfineGridKeyDown,
                              .MousePress = tpmCreateGrab,
                              .Info = AfineGridInfo,
                              .Summary = ToolSummaryNamed,
                              .StepHandle = AfineGridStepHandle,
                              .Buttons = AfineGridButtons,
                              .Angle = ToolAngleOfRotation,
                              .Label = {.Cleared = true},
                              .StoredPoints = 3,
                              .BarState = AfineGridBarState,
                              .NewButton = true,
                              .RangeFromCursor = true,
                              .CursorFollowsKeys = AfineGridCursorFollows});
}
