/*
 * Describes the line stripe to the tool framework: ToolLnStripeInit registers one record of
 * constants and callbacks, and the file-local functions are reached through that record. A stripe
 * keeps the ends of its axis in DblCoord[0] and DblCoord[1], its half-width in Params[0], two
 * marks along the axis in Params[1] and Params[2], and a length in Params[3]. The half-width also
 * lives in the shared tool state: LnStripeDefaults and LnStripeCreateAt read it for a new stripe,
 * and LnStripeActivated writes it back.
 */
#include "toolkinds/ToolLnStripe_L.h"

#include "toolkinds/ToolStripe_L.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "toolkinds/ToolLine_L.h"
#include "tools/ImgTool_L.h"
#include "imagebuffer/Geometry_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/ImgView_L.h"
#include "tools/ToolModeBtn_L.h"
#include "tools/ToolInfo_L.h"
#include "imagebuffer/ShapeStat_L.h"
#include "core/Number_L.h"

#include <algorithm>

namespace {

void LnStripeDefaults(PImgBuffer Buff, int32_t Index, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    ToolLineStart(Buff, Index, ttLineStripe, T, New, {1.5 * G.cx, 1.5 * G.cy},
                  ImgToolStateGet()->LnStripeWidth);
    // The palette number has no effect while bUseSegmentsPalette is false, because the axis
    // drawing checks the flag first and falls back to the plain pen.
    T.nSegmentsPalette = 1;
    T.bUseSegmentsPalette = false;
}

// The lenient check: a stripe with one end still in the image keeps its ends, and only one with
// both ends outside is reset. The result tells the caller whether anything was changed.
bool LnStripeKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    bool Changed = false;
    if (!G.In(T.DblCoord[0]) && !G.In(T.DblCoord[1])) {
        ToolLineResetEnds(T, G);
        Changed = true;
    }
    if (G.HalfDiag() < T.Params[0]) {
        T.Params[0] = 20;
        Changed = true;
    }
    return Changed;
}

// Stricter than LnStripeKeepInside: one end outside is enough to reset both.
bool LnStripeResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    bool Changed = false;
    if (!G.In(T.DblCoord[0]) || !G.In(T.DblCoord[1])) {
        ToolLineResetEnds(T, G);
        // Marks are distances along the axis, so they are held between 0 and the length in
        // Params[3]; with a length of 90 a mark at 120 comes back to 90.
        T.Params[1] = std::clamp(T.Params[1], 0.0, T.Params[3]);
        T.Params[2] = std::clamp(T.Params[2], 0.0, T.Params[3]);
        Changed = true;
    }
    const double D = G.HalfDiag();
    if (D < T.Params[0]) {
        // The half-width falls back to 20 but never beyond the half diagonal: a half diagonal of
        // 12 gives 12, one of 300 gives 20.
        T.Params[0] = std::min(20.0, double(static_cast<float>(D)));
        T.Params[1] = 20;
        Changed = true;
    }
    return Changed;
}

void LnStripePlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &P)
{
    ToolLinePlace(T, P, true);
}

} // namespace

namespace {

// Creation has two forms. On an unlocked image the stripe starts with no length and stays in
// tmCreating, so that the mouse edit fills in the far end, the marks and the length. On a
// centre-locked image the far end is known at once and the mode goes on to tmCreateWait.
void LnStripeCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolCreateSetPoints(Buff, Index, Tool, 0, 2, At.Pt);
    ImgToolSetParam(Buff, Index, Tool, 0, ImgToolStateGet()->LnStripeWidth);
    for (int32_t i = 1; i < 4; ++i)
        ImgToolSetParam(Buff, Index, Tool, i, 0);
    ToolCreateSetMode(Buff, Index, tmCreating, At);
    if (!At.Locked)
        return;
    ToolCreateSetPoints(Buff, Index, Tool, 1, 2, At.M);
    const double D = DoublePointDistance(At.C, At.M);
    // The marks start at the thirds, as they do when the stripe is drawn with the mouse: a
    // distance of 90 gives 30 and 60, with 90 as the length.
    ImgToolSetParam(Buff, Index, Tool, 1, D / 3);
    ImgToolSetParam(Buff, Index, Tool, 2, 2 * D / 3);
    ImgToolSetParam(Buff, Index, Tool, 3, D);
    ToolCreateSetMode(Buff, Index, tmCreateWait, At);
}

} // namespace

namespace {

void LnStripeDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                       TCanvas &Canvas, bool ScaleFont)
{
    ToolDrawTwoPointLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, Canvas, ScaleFont,
                          tlvLength | tlvArea | tlvSum);
}

} // namespace

namespace {

void LnStripeRegion(PImgBuffer, int32_t, const TToolImg &T, int32_t Diag, TDynPointArr &Pts)
{
    TPoint A, B, C[4];
    // The first corner is repeated to close the polygon. When no corners can be computed Pts keeps
    // what the caller put in it.
    if (ToolStripeRegionCorners(T, Diag, A, B, C))
        Pts = {C[0], C[1], C[2], C[3], C[0]};
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

// The profile handle takes its turn while a spectrum shows.
bool LnStripeStepHandle(PImgBuffer Buff, int32_t, TToolImg &T, bool Next)
{
    int32_t &H = T.Hitplace;
    // The conditional binds more loosely than ||, so either a visible spectrum window or an active
    // preview selects 3.
    const int32_t AfterEnd = ImgBuffSpcWndVisible(Buff) || ImgSpcPreviewActive() ? 3 : 10;
    // Forwards the order is 10, 2, 1, 8, 4, 5 and back to 10, with 3 put in before 10 when a
    // spectrum shows. The two long sides are one stop, since they change the same half-width: 6
    // goes on to 1 just as 2 does.
    H = Next ? ToolStepHandle({{10, 2}, {2, 1}, {6, 1}, {1, 8}, {8, 4}, {4, 5}, {5, AfterEnd}, {3, 10}}, H)
             : ToolStepHandle({{10, 5}, {5, 4}, {4, 8}, {8, 1}, {1, 2}, {2, AfterEnd}, {3, 10}}, H);
    return true;
}

void LnStripeButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    ToolModeBtnAddLabelLegendColourResize(C, Cfg, 203);
    C.nAvrgBtnInd = C.AddButton(ToolModeBtn(Cfg, 201, ToolModeBtnHint("<$Averaging$>"), 18));
}

void LnStripeInfo(const TToolInfoAt &At, tInfoTool &I)
{
    At.SetEnds(I);
    I.ToolAngle = At.A;
    I.ToolLength = At.L;
    // The thickness is the full width, twice At.R1, and the area builds on it: a length of 50 with
    // At.R1 at 4 gives 8 and 400. ToolThickness must therefore be set before ToolArea.
    I.ToolThickness = 2 * At.R1;
    I.ToolArea = At.L * I.ToolThickness;
    I.ToolCoordInf = ToolInfoTr("<$L-Stripe$>") + At.Pre + ToolInfoTr(" <$L:$>") + ToolInfoNum(At.L) +
                     ToolInfoTr(" <$W:$>") + ToolInfoNum(2 * At.R1) + At.AngleText;
    if (At.Stat) {
        TStatPrmImg S;
        StatStripe(At.Src, At.P0.X, At.P0.Y, At.P1.X, At.P1.Y, NumRoundSat(At.p0), S, true);
        ToolInfoTakeStat(I, S);
    }
}

} // namespace

namespace {

// The subtype steers drawing with the mouse, where 1 keeps the axis horizontal and 2 keeps it
// vertical.
int32_t LnStripeNewSubType(PImgBuffer, int32_t) { return ImgToolStateGet()->LineStripeType; }

// Activating a stripe makes its half-width the one that the next new stripe starts with.
void LnStripeActivated(const TToolImg &T) { ImgToolStateGet()->LnStripeWidth = T.Params[0]; }

} // namespace

void ToolLnStripeInit()
{
    // Designated initializers must follow the order in which the record declares its members, so a
    // new entry has to go in at its declared place. The three points asked for here match what the
    // editing code insists on before it touches a stripe. The label takes its two numbers through
    // member pointers from the tInfoTool that LnStripeInfo fills, so ToolLength and ToolThickness
    // have to be set there.
    ToolKindRegister(ttLineStripe, {.Name = "<$LineStripe$>",
                                    .MeasureItem = {"mniMeasureLnStripe", "Linestripe", 3},
                                    .TypeButton = {"btnLineStripe", "Line stripe", 5},
                                    .MinPoints = 3,
                                    .Center = ToolCenterFirstPoint,
                                    .Bounds = ToolBoundsAlongStripe,
                                    .MoveRef = ToolMoveRefTwoEnds,
                                    .MoveBy = ToolMoveTwoEnds,
                                    .Scale = ToolScaleAlongFirst,
                                    .Outline = LnStripeRegion,
                                    .Defaults = LnStripeDefaults,
                                    .KeepInside = LnStripeKeepInside,
                                    .ResetOutside = LnStripeResetOutside,
                                    .PlaceInRect = LnStripePlace,
                                    .HitTest = ToolLnStripeHitTest,
                                    .MouseEdit = ToolLnStripeMouseEdit,
                                    .Draw = ToolLnStripeDraw,
                                    .SetCursor = ToolLnStripeSetCursor,
                                    .KeyDown = ToolLnStripeKeyDown,
                                    .DrawLabel = LnStripeDrawLabel,
                                    .MousePress = tpmCreate,
                                    .Create = LnStripeCreateAt,
                                    .Info = LnStripeInfo,
                                    .Summary = ToolSummaryNamed,
                                    .StepHandle = LnStripeStepHandle,
                                    .Buttons = LnStripeButtons,
                                    .Angle = ToolAngleOfEnds,
                                    .Label = {.First = "<$WxH=$>",
                                              .Value = &tInfoTool::ToolLength,
                                              .By = &tInfoTool::ToolThickness,
                                              .Area = true},
                                    .StoredPoints = 3,
                                    .NumberLetter = u'T',
                                    .NumberRect = ToolNumberRectTwoPoint,
                                    .HandlePoint = ToolHandleTwoEnded,
                                    .SizeEnabled = ImgIsSizeLnStripeEnable,
                                    .DefaultSubType = LnStripeNewSubType,
                                    .BarState = ToolStripeBarState,
                                    .NewButton = true,
                                    .NewSubType = &tImgToolState::LineStripeType,
                                    .SeveralOnCentred = true,
                                    .Activated = LnStripeActivated,
                                    .SubTypeKeys = true,
                                    .EndCreateTakesActive = true,
                                    .DeleteEndsCreate = true,
                                    .ProfileCurve = true});
}
