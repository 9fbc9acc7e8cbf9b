/*
 * Supplies the behaviour of the circle kind as a set of small functions and registers them under
 * ttCircle, from where the shared tool code calls them to create, place, move, scale and measure
 * circles. They agree on one layout, with the centre in point 0 and the radius in Params[0], and
 * change the tool in place. Those that correct a position return whether something changed. The
 * size of the last circle is shared through ImgToolLastCircleRadius, which the mouse editing reads
 * for a plain click. ToolCircleInit has to run before the kind can be used.
 */
#include "toolkinds/ToolCircle_L.h"

#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "tools/ToolModeBtn_L.h"
#include "tools/ToolInfo_L.h"
#include "imagebuffer/ShapeStat_L.h"
#include "core/Number_L.h"
#include "toolkinds/ToolKindShared_L.h"

#include <algorithm>
#include <numbers>

namespace {

void CircleDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    // Both points start on the image centre, so the rim point gives no direction until a drag sets
    // it. The radius of 150 ignores the image's size; CirclePlace and CircleRadiusRule are what
    // fit it.
    T.DblCoord = {{New.G.cx, New.G.cy}, {New.G.cx, New.G.cy}};
    T.Params[0] = 150;
    T.Color = New.TypeColor;
    T.Hitplace = hpCircleCentre;
}

// A radius longer than the image becomes a quarter of it.
bool CircleRadiusRule(TToolImg &T, const TToolImgGeo &G)
{
    // A radius equal to the limit stays. On an image of 801 by 601 the limit is 800, so a radius
    // of 900 becomes 200.
    if (!(std::max(G.W - 1, G.H - 1) < T.Params[0]))
        return false;
    T.Params[0] = std::max(G.W - 1, G.H - 1) / 4;
    return true;
}

// A circle none of whose box touches the image comes back to the centre.
bool CircleKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    bool Changed = false;
    TDoublePoint &C = T.DblCoord[0];
    const double R = T.Params[0];
    const TRect Box = RectRound(C.X - R, C.Y - R, C.X + R, C.Y + R);
    // Touching is enough to stay. A centre at X -50 with radius 30 ends at -20 and is brought
    // back, while with radius 60 it reaches 10 and is left alone.
    if (Box.Right < 0 || Box.Left > G.W - 1 || Box.Bottom < 0 || Box.Top > G.H - 1) {
        C = {G.cx, G.cy};
        Changed = true;
    }
    // The radius rule has to stand first: behind Changed, the short circuit would skip it for a
    // circle that was just recentred.
    return CircleRadiusRule(T, G) || Changed;
}

// A centre outside comes back to the image centre.
bool CircleResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    bool Changed = false;
    // Stricter than CircleKeepInside, since the centre alone counts: a circle whose rim still
    // reaches into the image is moved as well.
    if (!G.In(T.DblCoord[0])) {
        T.DblCoord[0] = {G.cx, G.cy};
        Changed = true;
    }
    // The same order as in CircleKeepInside, so the radius is checked even after a move.
    return CircleRadiusRule(T, G) || Changed;
}

void CirclePlace(PImgBuffer Buff, int32_t Index, int32_t, TToolImg &T, const TToolPlace &Pl)
{
    auto &P = T.DblCoord;
    P[0] = ToolPointOf(Pl.QX, Pl.QY);
    const tOprHdrImg &O = Buff->ImgArr.at(static_cast<size_t>(Index)).OprHdrImg;
    // Where circles may not be resized, the radius stays as it came and just the centre is placed.
    if (O.bIsSizeCircleEnable) {
        // Replaces a radius that is too large for the area or practically zero, so the placed
        // circle can be seen and grabbed.
        if (T.Params[0] > std::max(Pl.W, Pl.H) / 2 || T.Params[0] < 1.5e-45)
            T.Params[0] = std::max(Pl.RW, Pl.RH) / 4;
        if (Buff->bIsToolsBound)
            T.Params[0] = std::min(T.Params[0], double(std::max(Pl.RW, Pl.RH) / 2));
    }
    // A cascaded position overrides the point set at the top, so this has to stay the last step.
    if (Pl.Cascade && !Pl.FftName && Pl.N >= 1) {
        P[0] = Pl.InsideOrMiddle(Pl.Cascaded());
    }
}

} // namespace

namespace {

// The press fixes the centre and the following drag gives the radius. With At.Locked the centre is
// given beforehand, so the press already supplies the radius and the circle is complete at once.
void CircleCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolCreateSetPoints(Buff, Index, Tool, 0, 0, At.Pt);
    // Starts at 1 and not 0, because a radius of 0 is replaced by 20 when the circle is drawn.
    ImgToolSetParam(Buff, Index, Tool, 0, 1.0);
    ToolCreateSetMode(Buff, Index, tmCreating, At);
    if (!At.Locked)
        return;
    ImgToolSetParam(Buff, Index, Tool, 0, DoublePointDistance(At.C, At.M));
    // Leaves tmCreating again, so the moves that follow no longer pull at the radius; the release
    // in ToolCircleMouseEdit looks for this mode to finish the circle.
    ToolCreateSetMode(Buff, Index, tmCreateWait, At);
}

} // namespace

namespace {

bool CircleBounds(PImgBuffer, int32_t, int32_t, TToolImg &T, TRect &Rect)
{
    const TDoublePoint C = T.DblCoord[0];
    // The radius is rounded before it is applied, so both sides reach equally far: centre (50, 40)
    // with radius 10.4 gives 40 to 60 and 30 to 50.
    const int32_t R = RoundToInt32(T.Params[0]);
    Rect = RectRound(C.X - R, C.Y - R, C.X + R, C.Y + R);
    return true;
}

void CircleMoveRef(PImgBuffer, int32_t, int32_t, const TToolImg &T, TDynPointArr &Ref)
{
    // One reference point, the centre, stands for the whole circle; a tool without points leaves
    // Ref unchanged.
    if (!T.DblCoord.empty())
        Ref = {DoublePointRound(T.DblCoord[0])};
}

// A move cut at the image's edge also cuts the radius to half its smaller side.
void CircleMoveBy(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, int32_t DX, int32_t DY, const TRect &Img,
                  bool Limited)
{
    ToolMovePointBy(Buff, Index, Tool, T, 0, DX, DY);
    // With Right 639 and Bottom 479 the halves are 320 and 240, so the radius becomes 240.
    if (Limited)
        T.Params[0] = std::min((Img.Right + 1) / 2, (Img.Bottom + 1) / 2);
}

void CircleScaleBy(PImgBuffer, int32_t, int32_t, TToolImg &T, const TRect &, double FX, double FY)
{
    // One radius cannot follow two factors, so the smaller one is taken and the circle stays
    // within the scaled area: 40 scaled by 2 and 1.5 becomes 60. The centre is not touched here.
    T.Params[0] *= std::min(FX, FY);
}

void CircleRegion(PImgBuffer, int32_t, const TToolImg &T, int32_t Diag, TDynPointArr &Pts)
{
    if (T.DblCoord.empty())
        return;
    const TPoint C = DoublePointRound(T.DblCoord[0]);
    // A circle is passed as a sector with inner radius 0 and a full turn.
    GeoSectorPoints(C.X, C.Y, 0, ToolRadiusWithin(T.Params[0], Diag), 0, 2 * std::numbers::pi, Pts, false);
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

// The rim is a handle only on an image whose circles may be resized.
bool CircleStepHandle(PImgBuffer Buff, int32_t Index, TToolImg &T, bool)
{
    // A reference into the tool, so the assignments below store the new handle. The rim goes back
    // to the centre even where resizing is off, so a handle set earlier cannot get stuck there.
    int32_t &H = T.Hitplace;
    if (H == hpCircleRim)
        H = hpCircleCentre;
    else if (ImgIsSizeCircleEnable(Buff, Index))
        H = hpCircleRim;
    return true;
}

void CircleButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    ToolModeBtnAddLabelLegendColourResize(C, Cfg, 2003);
    // The index is kept so that CircleBarState can find this button again.
    C.nAvrgBtnInd = C.AddButton(ToolModeBtn(Cfg, 2002, ToolModeBtnHint("<$Averaging$>"), 18));
}

void CircleInfo(const TToolInfoAt &At, tInfoTool &I)
{
    I.ToolMetricX1 = At.MX1;
    I.ToolMetricY1 = At.MY1;
    I.ToolDeltaX_R1 = At.R1;
    I.ToolArea = std::numbers::pi * At.R1 * At.R1;
    I.ToolCoordInf = At.Name + At.Pre + ToolInfoTr("(<$Xc:$>") + ToolInfoNum(At.MX1) + ToolInfoTr(" <$Yc:$>") +
                     ToolInfoNum(At.MY1) + ")" + ToolInfoTr(" <$R:$>") + ToolInfoNum(At.R1) + ToolInfoTr(" <$A:$>") +
                     ToolInfoNumA(I.ToolArea);
    // The geometric readouts above are filled either way; the pixel statistics are added on
    // request.
    if (At.Stat) {
        TStatPrmImg S;
        StatCircle(At.Src, At.P0.X, At.P0.Y, 0, NumRoundSat(At.p0), S);
        ToolInfoTakeStat(I, S);
    }
}

// About the points' mean, reaching the farthest one.
bool CircleBoundPoints(const TDynDoublePointArr &Src, const std::function<TToolImg *()> &Make)
{
    // Src must not be empty, as the mean divides by its size. The points (0, 0), (10, 0) and (5,
    // 9) give the centre (5, 3) and the distances 5.83, 5.83 and 6, so the radius is 6.
    double SX = 0, SY = 0;
    for (const TDoublePoint &Q : Src) {
        SX += Q.X;
        SY += Q.Y;
    }
    const double CX = std::nearbyint(SX / double(Src.size())), CY = std::nearbyint(SY / double(Src.size()));
    double R = 0;
    // Measured from the rounded centre, the one that is stored, and not from the exact mean.
    for (const TDoublePoint &Q : Src)
        R = std::max(R, std::hypot(Q.X - CX, Q.Y - CY));
    // The tool is made after the geometry is known; when none can be made, the function ends
    // without a result to undo.
    TToolImg *T = Make();
    if (!T)
        return false;
    ToolSetPointCount(*T, 1);
    T->DblCoord[0] = {CX, CY};
    T->Params[0] = std::nearbyint(R);
    return true;
}

} // namespace

namespace {

void CircleBarState(const TToolBarAt &At)
{
    At.Slot(At.G.nAvrgBtnInd).IsDown = TToolBarAt::On(At.Buff->AverageInCircle != 0);
    At.ResizeLock();
    At.Label();
    At.Colour();
}

// Keeps the radius for the next circle that is made by a click without a drag.
void CircleStoreSize(const TToolImg &T) { ImgToolLastCircleRadius = T.Params[0]; }

// An FFT image keeps its last circle.
bool CircleKeepLast(PImgBuffer Buff) { return ImgBuffIsFFT(Buff); }

} // namespace

void ToolCircleInit()
{
    // Designated initialisers have to follow the order in which the struct declares its fields, so
    // a new entry goes in its declared place and not simply at the end. MinPoints is 1 because the
    // centre alone defines a circle, while StoredPoints also counts the rim point.
    ToolKindRegister(ttCircle, {.Name = "<$Circle$>",
                                .MeasureItem = {"mniMeasureCircle", "Circle", 9},
                                .TypeButton = {"btnCircle", "Circle", 13},
                                .MinPoints = 1,
                                .Center = ToolCenterFirstPoint,
                                .Bounds = CircleBounds,
                                .MoveRef = CircleMoveRef,
                                .MoveBy = CircleMoveBy,
                                .Scale = CircleScaleBy,
                                .Outline = CircleRegion,
                                .Defaults = CircleDefaults,
                                .KeepInside = CircleKeepInside,
                                .ResetOutside = CircleResetOutside,
                                .PlaceInRect = CirclePlace,
                                .HitTest = ToolCircleHitTest,
                                .MouseEdit = ToolCircleMouseEdit,
                                .Draw = ToolCircleDraw,
                                .SetCursor = ToolCircleSetCursor,
                                .KeyDown = ToolCircleKeyDown,
                                .DrawLabel = ToolCircleDrawLabel,
                                .MousePress = tpmCreate,
                                .Create = CircleCreateAt,
                                .Info = CircleInfo,
                                .Summary = ToolSummaryNamed,
                                .StepHandle = CircleStepHandle,
                                .Buttons = CircleButtons,
                                .Label = {.First = "<$R=$>", .Value = &tInfoTool::ToolDeltaX_R1, .Area = true},
                                .StoredPoints = 2,
                                .NumberLetter = u'C',
                                .NumberRect = ToolNumberRectCenter,
                                .HandlePoint = ToolHandleFirst,
                                .SizeEnabled = ImgIsSizeCircleEnable,
                                .BarState = CircleBarState,
                                .BoundPoints = CircleBoundPoints,
                                .NewButton = true,
                                .StoreSize = CircleStoreSize,
                                .KeepLast = CircleKeepLast,
                                .EndCreateTakesActive = true,
                                .DeleteEndsCreate = true,
                                .ProfileCurve = true});
}
