/*
 * Registers the colour grid kind and supplies its callbacks for default placing, moving, readouts,
 * buttons and list drawing, while hit testing, mouse editing and drawing come from the functions
 * declared in the header. The corners in DblCoord and the nodes in ColorPoints are separate data,
 * so code that changes the corners has to rebuild the nodes, as ColorGridDefaults and
 * ColorGridMoveBy do through ToolColorGridInitPoints. The flag bIsAddedMode in the node set
 * decides which mode button looks pressed. ToolColorGridInit has to run before the kind can be
 * looked up.
 */
#include "toolkinds/ToolColorGrid_L.h"

#include "toolkinds/ImgToolModeRes_L.h"
#include "core/Errors_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"
#include "tools/ToolModeBtn_L.h"
#include "tools/ToolInfo_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "core/Number_L.h"
#include "toolkinds/ToolKindShared_L.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

void ColorGridDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    // The shorter image side sets the square. A 640 by 480 image gives M = 480 and corners (0,0)
    // and (479,479), the last index being one below the size.
    const int32_t M = std::min(New.G.W, New.G.H);
    T.DblCoord = {{0, 0}, {double(M - 1), double(M - 1)}};
    T.Params[0] = 4;
    T.Color = New.TypeColor;
    T.ColorPoints = std::make_shared<tColorPointArr>();
    ToolColorGridInitPoints(*T.ColorPoints, {0, 0}, {M - 1, M - 1}, 4);
    // The colours are set after ToolColorGridInitPoints, because the loop can reach just the nodes
    // which that call has put in the array.
    for (tColorPoint &N : T.ColorPoints->ClrPoints)
        N.Color = 0xFFFFFF;
    T.ColorPoints->bIsAddedMode = true;
}

// Returns true when it moved the grid. Points 0 and 1 are indexed without a size check, here and
// in the next two callbacks, so the record must already hold both corners.
bool ColorGridKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    auto &P = T.DblCoord;
    if (G.In(P[0]) && G.In(P[1]))
        return false;
    // Half the side, kept as a fraction. With Params[0] = 4 and Params[1] = 50, S is 100 and the
    // corners land 100 pixels either side of the centre.
    const double S = T.Params[0] * T.Params[1] / 2;
    P[0] = {G.cx - S, G.cy - S};
    P[1] = {G.cx + S, G.cy + S};
    return true;
}

bool ColorGridResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    auto &P = T.DblCoord;
    if (G.In(P[0]) && G.In(P[1]))
        return false;
    // Here S is the whole side, rounded first and then halved in integers, so an odd side loses a
    // pixel: 101 gives S / 2 = 50 and corners 100 apart.
    const int32_t S = RoundToInt32(T.Params[0] * T.Params[1]);
    P[0] = {double(G.CX - S / 2), double(G.CY - S / 2)};
    P[1] = {double(G.CX + S / 2), double(G.CY + S / 2)};
    return true;
}

// A grid not inside the rectangle becomes the top-left square of the image.
void ColorGridPlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &Pl)
{
    auto &P = T.DblCoord;
    // One corner outside the rectangle is enough to replace the grid. The new square is sized from
    // the image, not from the rectangle.
    if (RectContainsDoublePoint(Pl.Rect, P[0]) && RectContainsDoublePoint(Pl.Rect, P[1]))
        return;
    const int32_t M = std::min(Pl.W, Pl.H);
    P[0] = {0, 0};
    P[1] = ToolPointOf(M - 1, M - 1);
}

} // namespace

namespace {

// The nodes follow the corners.
void ColorGridMoveBy(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, int32_t DX, int32_t DY,
                     const TRect &Img, bool Limited)
{
    // The corners move first, since the nodes are then recomputed from where the corners really
    // ended up, which under Limited may differ from DX and DY.
    ToolMoveAllPoints(Buff, Index, Tool, T, DX, DY, Img, Limited);
    if (!T.ColorPoints || T.DblCoord.size() < 2)
        return;
    try {
        // The step count is read back from the existing node set, so a move keeps the number of
        // cells.
        ToolColorGridInitPoints(*T.ColorPoints, DoublePointRound(T.DblCoord[0]), DoublePointRound(T.DblCoord[1]),
                                ToolColorGridSteps(*T.ColorPoints));
    } catch (const EPictoraError &) {
        // Corners beyond the pixel range: the nodes stay where they were.
    }
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

// New and Delete hide, and place 5 stays a hidden spacer.
void ColorGridButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    C.TBButtons[1].IsVisible = 0;
    C.TBButtons[2].IsVisible = 0;
    // The order of the additions fixes each button's place. ColorGridBarState reaches the two mode
    // buttons by slot number, so moving them here means changing the slots there too.
    C.nNextBtnToAdd = 6;
    C.AddButton(ToolModeBtn(Cfg, 1101, ToolModeBtnHint("<$Set nodes$>"), 26, true, true));
    C.AddButton(ToolModeBtn(Cfg, 1102, ToolModeBtnHint("<$Remove nodes$>"), 29, true));
    C.AddButton(ToolModeBtnSpacer(Cfg));
    C.AddButton(ToolModeBtn(Cfg, 1103, ToolModeBtnHint("<$Color$>"), 2));
    C.AddButton(ToolModeBtn(Cfg, 1104, ToolModeBtnHint("<$Size$>"), 23));
}

void ColorGridInfo(const TToolInfoAt &At, tInfoTool &I)
{
    At.SetEnds(I);
    I.ToolZ = At.p0;
    I.ToolLength = ImgPixelToMetricX(At.Buff, At.Index, At.p1, -1);
    I.ToolCoordInf = At.Name + At.Pre + ToolInfoTr(" <$Width:$>") + ToolInfoNum(At.Len(NumRoundSat(At.p1))) +
                     ToolInfoTr(" <$NumCells:$>") + QString::number(NumRoundSat(At.p0));
}

} // namespace

namespace {

int32_t ColorGridScreenDpi()
{
    // Qt returns a null screen when none is connected. Falling back to 96, also for a density that
    // rounds to zero or less, keeps the division in ColorGridInList valid.
    const QScreen *S = QGuiApplication::primaryScreen();
    const int32_t D = S ? int32_t(std::lround(S->logicalDotsPerInch())) : 96;
    return D > 0 ? D : 96;
}

// The grid's node values are its label: always shown, never scaled; a print
// sizes their font for the printer.
bool ColorGridInList(TToolImg &T, bool ForPrint, bool &DrawLabel, bool &ScaleFont)
{
    // Integer division: 96 dots per inch gives 15 + 3 = 18, and 144 gives 10 + 3 = 13. The size is
    // written into the record itself, where ToolColorGridDrawNodes later reads it and clamps it to
    // 10 to 46.
    if (ForPrint)
        T.FontSize = 1440 / ColorGridScreenDpi() + 3;
    DrawLabel = true;
    ScaleFont = false;
    return true;
}

} // namespace

namespace {

// Set nodes and Remove nodes show the active grid's mode while the grid is
// the current type.
void ColorGridBarState(const TToolBarAt &At)
{
    // With no active tool the buttons keep the state they had.
    if (At.Active == -1)
        return;
    const PToolImg Tool = ImgToolGet(At.Buff, At.Index, At.Active);
    // A missing tool or node set counts as not adding, so Remove nodes then shows pressed if the
    // colour grid is the current type. With another current type both buttons are up.
    const bool Adding = Tool && Tool->ColorPoints && Tool->ColorPoints->bIsAddedMode;
    At.Slot(5).IsDown = TToolBarAt::On(Adding && At.Curr == ttColorGrid);
    At.Slot(6).IsDown = TToolBarAt::On(!Adding && At.Curr == ttColorGrid);
}

} // namespace

void ToolColorGridInit()
{
    // The drag and cursor callbacks share state through MouseToolPos, which holds the place codes
    // that the hit test reports.
    ToolKindRegister(ttColorGrid, {.Name = "<$Color Grid$>",
                                   .MeasureItem = {"mniMeasureColorGrid", "Color Grid", 14},
                                   .TypeButton = {"btnColorGrid", "Color grid", 17},
                                   .MinPoints = 2,
                                   .Bounds = ToolBoundsTwoCorners,
                                   .MoveBy = ColorGridMoveBy,
                                   .Defaults = ColorGridDefaults,
                                   .KeepInside = ColorGridKeepInside,
                                   .ResetOutside = ColorGridResetOutside,
                                   .PlaceInRect = ColorGridPlace,
                                   .HitTest = ToolColorGridHitTest,
                                   .MouseEdit = ToolColorGridMouseEdit,
                                   .Draw = ToolColorGridDraw,
                                   .SetCursor = ToolColorGridSetCursor,
                                   .MousePress = tpmGrab,
                                   .Info = ColorGridInfo,
                                   .Summary = ToolSummaryNamed,
                                   .Buttons = ColorGridButtons,
                                   .ButtonsOwnPlaces = true,
                                   .StoredPoints = 2,
                                   .DrawInList = ColorGridInList,
                                   .BarState = ColorGridBarState,
                                   .MadeOnSelect = true,
                                   .RangeFromCursor = true,
                                   .OwnCtrlClick = true,
                                   // Its marked nodes in place of a number.
                                   .NumbersInstead = ToolColorGridDrawNodes});
}
