/*
 * Sets up the line tool: start values, placement, return into the image, creation, readout and
 * label, all handed to the kind table by ToolLineInit. A line is kept as three points, the start,
 * the end and a copy of the end, with its width in Params[0]. ToolLineStart and ToolLinePlace
 * refresh the length parameters once the ends stand. These two and ToolLineResetEnds are also open
 * to other line-like tools, while mouse, key and drawing work goes to the handlers declared in the
 * same header.
 */
#include "toolkinds/ToolLine_L.h"

#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/ImgView_L.h"
#include "tools/ToolModeBtn_L.h"
#include "tools/ToolInfo_L.h"
#include "imagebuffer/ShapeStat_L.h"

#include <algorithm>

namespace {

void LineDefaults(PImgBuffer Buff, int32_t Index, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    ToolLineStart(Buff, Index, ttLine, T, New, {G.cx + G.W / 4.0, G.cy + G.H / 4.0}, 20);
}

bool LineKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    // One end inside is enough here, so a line may reach over the edge; LineResetOutside, in
    // contrast, acts as soon as one end is out.
    if (G.In(T.DblCoord[0]) || G.In(T.DblCoord[1]))
        return false;
    ToolLineResetEnds(T, G);
    return true;
}

bool LineResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    if (G.In(T.DblCoord[0]) && G.In(T.DblCoord[1]))
        return false;
    ToolLineResetEnds(T, G);
    return true;
}

void LinePlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &P)
{
    ToolLinePlace(T, P, false);
}

} // namespace

void ToolLineStart(PImgBuffer Buff, int32_t Index, int32_t Type, TToolImg &T, const TToolNew &New,
                   const TDoublePoint &End, double Width)
{
    T.DblCoord = {{New.G.cx, New.G.cy}, End, End};
    int32_t N = 0;
    // The turn below takes N - 1, so the count has to include the new tool: with N = 3 the line is
    // turned by 28 degrees, with N = 1 not at all.
    ImgToolCount(Buff, Index, Type, New.SubType, N);
    ToolTurnAboutFirst(T, 14.0 * (N - 1));
    T.Color = New.TypeColor;
    T.Params[0] = Width;
    // Called once the ends are final, so that the parameters match the turned points.
    ToolSetLengthParams(T);
    T.Hitplace = hpLineBody;
}

void ToolLineResetEnds(TToolImg &T, const TToolImgGeo &G)
{
    // With cx = 200 and W = 400 the ends get X = 100 and X = 300.
    T.DblCoord[0] = {G.cx / 2, G.cy / 2};
    T.DblCoord[1] = {G.W - G.cx / 2, G.H - G.cy / 2};
    ToolSetLineLength(T);
}

void ToolLinePlace(TToolImg &T, const TToolPlace &P, bool Stripe)
{
    auto &D = T.DblCoord;
    D[0] = ToolPointOf(P.QX, P.QY);
    D[1] = D[2] = ToolPointOf(P.QX + P.RW / 4, P.QY + P.RH / 4);
    // The turn is about the start and grows with P.N: number 3 gets -22 degrees, so lines placed
    // in the same rectangle do not cover each other.
    ToolRotateAbout(T, D[0].X, D[0].Y, DegToRad(-(P.N - 1) * 11.0));
    // The width comes from the length, so the ends must be in place: a length of 40 gives 10,
    // while a length of 6 would give 1.5 and is raised to 2.
    if (Stripe)
        T.Params[0] = std::max(DoublePointDistance(D[0], D[1]) / 4, 2.0);
    ToolSetLengthParams(T);
}

namespace {

void LineCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    // All three points start on one spot, so the line has no length until its end is set.
    ToolCreateSetPoints(Buff, Index, Tool, 0, 2, At.Pt);
    ToolCreateSetMode(Buff, Index, tmCreating, At);
    if (!At.Locked)
        return;
    // The start stays on the centre; the press point is the end.
    ToolCreateSetPoints(Buff, Index, Tool, 1, 2, At.M);
    // A locked line has both ends after one press, so the mode moves on from tmCreating to
    // tmCreateWait.
    ToolCreateSetMode(Buff, Index, tmCreateWait, At);
}

void LineDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                   TCanvas &Canvas, bool ScaleFont)
{
    ToolDrawTwoPointLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, Canvas, ScaleFont, tlvLength | tlvSum);
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

// The profile marks take their turn while the spectrum window shows.
bool LineStepHandle(PImgBuffer Buff, int32_t, TToolImg &T, bool Next)
{
    const bool S = ImgBuffSpcWndVisible(Buff);
    int32_t &H = T.Hitplace;
    // Each pair reads from, to. With the spectrum window the way forward is 10, 1, 2, 6, 5, 10;
    // without it 10, 1, 5, 10, and a mark left over as the hit place leads back to an end.
    H = Next ? ToolStepHandle({{10, 1}, {1, S ? 2 : 5}, {2, S ? 6 : 5}, {6, 5}, {5, 10}}, H)
             : ToolStepHandle({{10, 5}, {5, S ? 6 : 1}, {6, S ? 2 : 1}, {2, 1}, {1, 10}}, H);
    return true;
}

void LineButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    ToolModeBtnAddLabelLegendColourResize(C, Cfg, 150);
}

void LineInfo(const TToolInfoAt &At, tInfoTool &I)
{
    At.SetEnds(I);
    I.ToolLength = At.L;
    I.ToolAngle = At.A;
    I.ToolCoordInf = At.Name + At.Pre + ToolInfoTr(" <$L:$>") + ToolInfoNum(At.L) + At.AngleText;
    if (At.Stat) {
        TStatPrmImg S;
        StatLine(At.Src, At.P0.X, At.P0.Y, At.P1.X, At.P1.Y, S, true, true);
        ToolInfoTakeStat(I, S);
    }
}

} // namespace

namespace {

int32_t LineNewSubType(PImgBuffer, int32_t) { return ImgToolStateGet()->LineType; }

} // namespace

void ToolLineInit()
{
    // Designated initialisers must stay in the order in which the struct declares its members, so
    // a new entry goes in at its own place, not simply at the end.
    ToolKindRegister(ttLine, {.Name = "<$Line$>",
                              .MeasureItem = {"mniMeasureLine", "Line", 2},
                              .TypeButton = {"btnLine", "Line", 4},
                              .MinPoints = 3,
                              .Center = ToolCenterFirstPoint,
                              .Bounds = ToolBoundsAllPoints,
                              .BoundsAnyPoints = true,
                              .MoveRef = ToolMoveRefTwoEnds,
                              .MoveBy = ToolMoveTwoEnds,
                              .Defaults = LineDefaults,
                              .KeepInside = LineKeepInside,
                              .ResetOutside = LineResetOutside,
                              .PlaceInRect = LinePlace,
                              .HitTest = ToolLineHitTest,
                              .MouseEdit = ToolLineMouseEdit,
                              .Draw = ToolLineDraw,
                              .SetCursor = ToolLineSetCursor,
                              .KeyDown = ToolLineKeyDown,
                              .DrawLabel = LineDrawLabel,
                              .MousePress = tpmCreate,
                              .Create = LineCreateAt,
                              .Info = LineInfo,
                              .Summary = ToolSummaryNamed,
                              .StepHandle = LineStepHandle,
                              .Buttons = LineButtons,
                              .Angle = ToolAngleOfEnds,
                              .Label = {.First = "<$Len=$>",
                                        .Value = &tInfoTool::ToolLength,
                                        .LengthAlone = true,
                                        .SumsOnDemand = true},
                              .StoredPoints = 3,
                              .NumberLetter = u'L',
                              .NumberRect = ToolNumberRectTwoPoint,
                              .HandlePoint = ToolHandleTwoEnded,
                              .SizeEnabled = ImgIsSizeLineEnable,
                              .DefaultSubType = LineNewSubType,
                              .BarState = ToolBarLabelLockColour,
                              .NewButton = true,
                              .NewSubType = &tImgToolState::LineType,
                              .SeveralOnCentred = true,
                              .SubTypeKeys = true,
                              .EndCreateTakesActive = true,
                              .DeleteEndsCreate = true,
                              .ProfileCurve = true});
}
