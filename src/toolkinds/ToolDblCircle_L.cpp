/*
 * Gives the double circle its kind-specific rules: default geometry, return into the image,
 * placing, creation, bounds, outline region, handle stepping, buttons and readouts.
 * ToolDblCircleInit gathers them in one table, together with the hit test, editing and drawing
 * functions, and registers it under ttDblCircle. The three points and the radii in Params[0] and
 * Params[1] describe the same shape twice, so the functions that place or reset it write both. New
 * tools, the button bar and the default sub-type all read DblCirType from the shared tool state.
 */
#include "toolkinds/ToolDblCircle_L.h"

#include "imagebuffer/ImgView_L.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/Geometry_L.h"
#include "toolkinds/ToolSector_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ToolModeBtn_L.h"
#include "tools/ToolInfo_L.h"
#include "imagebuffer/ShapeStat_L.h"
#include "core/Number_L.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Point 1 lies right of the centre and point 2 above it, so the opening in Params[3] is a quarter
// turn. M is an integer and the divisions drop the remainder: a 600 by 400 image gives radii 66
// and 133.
void DblCircleDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    const int32_t M = std::min(G.W, G.H);
    T.Params[0] = M / 6;
    T.Params[1] = M / 3;
    T.DblCoord = {{G.cx, G.cy}, {G.cx + T.Params[0], G.cy}, {G.cx, G.cy - T.Params[1]}};
    T.Params[2] = 0;
    T.Params[3] = std::numbers::pi / 2;
    T.Color = New.TypeColor;
    T.SubType = New.SubType;
}

// Returns true when it had to bring the tool back. A ring sector may stay while any one of its
// three points is inside; a concentric tool is judged by its centre alone.
bool DblCircleKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    auto &P = T.DblCoord;
    if (T.SubType == 1) {
        if (G.In(P[0]) || G.In(P[1]) || G.In(P[2]))
            return false;
        // The shift centres the tool and keeps its size. If a point still falls outside, the shape
        // is rebuilt from the default proportions; M is a double here, so 400 / 6 is 66.67, not
        // 66.
        ToolMoveAll(T, G.cx - P[0].X, G.cy - P[0].Y);
        if (!G.In(P[0]) || !G.In(P[1]) || !G.In(P[2])) {
            const double M = std::min(G.W, G.H);
            P[0] = {G.cx, G.cy};
            T.Params[0] = M / 6;
            T.Params[1] = M / 3;
            P[1] = {P[0].X + T.Params[0], P[0].Y};
            P[2] = {P[0].X, P[0].Y - T.Params[1]};
        }
        return true;
    }
    if (G.In(P[0]))
        return false;
    ToolMoveAll(T, G.cx - P[0].X, G.cy - P[0].Y);
    if (!G.In(P[0]) || !G.In(P[1]) || !G.In(P[2]))
        ToolSectorResetPoints(T, G);
    T.Params[0] = DoublePointDistance(P[0], P[1]);
    T.Params[1] = DoublePointDistance(P[0], P[2]);
    return true;
}

// A centre outside resets the circles; the circle points are then held
// inside and the radii follow them.
bool DblCircleResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    bool Changed = false;
    auto &P = T.DblCoord;
    // The rounded centre is tested: with W = 100 an X of 99.4 becomes 99 and stays, while 99.6
    // becomes 100 and resets the circles.
    const TPoint R = DoublePointRound(P[0]);
    if (R.X < 0 || R.X > G.W - 1 || R.Y < 0 || R.Y > G.H - 1) {
        const int32_t M = std::min(G.W, G.H);
        P[0] = {G.cx, G.cy};
        T.Params[0] = M / 6;
        T.Params[1] = M / 3;
        P[1] = {P[0].X + T.Params[0], double(RoundToInt32(P[0].Y))};
        P[2] = {P[0].X, P[0].Y - T.Params[1]};
        Changed = true;
    }
    // Clamping can shorten a radius, so the radii are measured afterwards: with the centre at (50,
    // 50) in a 100 by 100 image, a point at (130, 50) moves to (99, 50) and its radius drops from
    // 80 to 49.
    for (int i : {1, 2}) {
        P[i].X = std::clamp(P[i].X, 0.0, double(G.W - 1));
        P[i].Y = std::clamp(P[i].Y, 0.0, double(G.H - 1));
    }
    T.Params[0] = DoublePointDistance(P[0], P[1]);
    T.Params[1] = DoublePointDistance(P[0], P[2]);
    return Changed;
}

// Builds the shape about the given point first, sized by the placing rectangle, then sets repeated
// tools apart, either by a cascaded centre or by turning them about the same centre.
void DblCirclePlace(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TToolPlace &Pl)
{
    auto &P = T.DblCoord;
    const int32_t M = std::min(Pl.RW, Pl.RH);
    auto FromCentre = [&](const TDoublePoint &C) {
        P[0] = C;
        T.Params[0] = M / 6;
        T.Params[1] = M / 3;
        P[1] = {P[0].X + RoundToInt32(T.Params[0]), P[0].Y};
        P[2] = {P[0].X, P[0].Y - RoundToInt32(T.Params[1])};
    };
    FromCentre(ToolPointOf(Pl.QX, Pl.QY));
    if (Pl.Cascade && !Pl.FftName) {
        // The circle points follow the centre back when it left the image.
        if (Pl.N >= 1)
            FromCentre(Pl.InsideOrMiddle(Pl.Cascaded()));
    } else {
        // The turn grows by 14 degrees per tool: N = 1 gives 0, N = 3 gives -28. Turned points can
        // leave the image, so the outside reset comes after it.
        ToolRotateAbout(T, P[0].X, P[0].Y, DegToRad(-(Pl.N - 1) * 14.0));
        bool Changed = false;
        ImgToolResetOutside(Buff, Index, ttDblCircle, Tool, Changed);
    }
}

} // namespace

namespace {

// With a free centre the tool waits in tmCreating for its first radius. With a locked centre the
// press already gives that radius, so creation goes straight on to tmCreatingArc, where only point
// 2 is still open.
void DblCircleCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    const int32_t Type = ImgToolStateGet()->DblCirType;
    ToolCreateSetPoints(Buff, Index, Tool, 0, 2, At.Pt);
    for (int32_t i = 0; i < 4; ++i)
        ImgToolSetParam(Buff, Index, Tool, i, 0);
    ImgToolSetSubType(Buff, Index, Tool, Type);
    ImgToolSetHitplace(Buff, Index, Tool, Type == 1 ? hpDblCircleRay1 : hpDblCircleCircle1);
    ToolCreateSetMode(Buff, Index, tmCreating, At);
    if (!At.Locked)
        return;
    ToolCreateSetPoints(Buff, Index, Tool, 1, 2, At.M);
    const double D = DoublePointDistance(At.C, At.M);
    ImgToolSetParam(Buff, Index, Tool, 0, D);
    ImgToolSetParam(Buff, Index, Tool, 1, D);
    ToolCreateSetMode(Buff, Index, tmCreatingArc, At);
}

} // namespace

namespace {

// The full circle of the larger radius; the ring sector (sub-type 1) out to
// the larger radius along both arms, with the axis points its arc passes.
bool DblCircleBounds(PImgBuffer, int32_t, int32_t, TToolImg &T, TRect &Rect)
{
    const auto &P = T.DblCoord;
    const double R = std::max(T.Params[0], T.Params[1]);
    const int32_t Ri = RoundToInt32(R);
    if (T.SubType != 1) {
        Rect = RectRound(P[0].X - Ri, P[0].Y - Ri, P[0].X + Ri, P[0].Y + Ri);
        return true;
    }
    const TPoint C = DoublePointRound(P[0]);
    TPoint P1 = DoublePointRound(P[1]), P2 = DoublePointRound(P[2]);
    double D1 = PointDistance(C, P1), D2 = PointDistance(C, P2);
    // A point on the centre has no direction. The distance 1 avoids a division by zero, and as the
    // offset is 0 the point stays on the centre.
    if (!(D1 > 0))
        D1 = 1;
    if (!(D2 > 0))
        D2 = 1;
    P1 = PointRound(C.X + (P1.X - C.X) * R / D1, C.Y + (P1.Y - C.Y) * R / D1);
    P2 = PointRound(C.X + (P2.X - C.X) * R / D2, C.Y + (P2.Y - C.Y) * R / D2);
    const double A1 = GeoVectorAngle(P1.X - C.X, P1.Y - C.Y);
    double A2 = GeoVectorAngle(P2.X - C.X, P2.Y - C.Y);
    // The arc runs from A2 up to A1, so A2 must not be the larger: A1 = 0.5 and A2 = 2 make A2
    // about -4.28.
    if (A2 > A1)
        A2 -= 2 * std::numbers::pi;
    TDynPointArr Pts{C, P1, P2};
    ToolAddArcAxisPoints(Pts, A2, A1, P[0].X, P[0].Y, Ri);
    Rect = ToolBoundsOfPoints(Pts);
    return true;
}

void DblCircleScaleBy(PImgBuffer, int32_t, int32_t, TToolImg &T, const TRect &, double FX, double FY)
{
    // One factor serves both radii, so the circles stay round: FX = 2 and FY = 1.5 turn radii 10
    // and 20 into 15 and 30.
    const double M = std::min(FX, FY);
    T.Params[0] *= M;
    T.Params[1] *= M;
}

// The ring between the radii (sub-type -1) or the ring sector of the arms.
void DblCircleRegion(PImgBuffer, int32_t, const TToolImg &T, int32_t Diag, TDynPointArr &Pts)
{
    const auto &D = T.DblCoord;
    if (D.empty())
        return;
    const TPoint C = DoublePointRound(D[0]);
    if (T.SubType == -1)
        GeoSectorPoints(C.X, C.Y, ToolRadiusWithin(T.Params[0], Diag), ToolRadiusWithin(T.Params[1], Diag), 0,
                        2 * std::numbers::pi, Pts, false);
    else if (D.size() >= 3)
        ToolArmsPolygon(C, DoublePointRound(D[1]), DoublePointRound(D[2]), true, Diag, Pts);
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

// A double circle has an angle only in sector mode; out of it the full turn
// stands.
bool DblCircleAngle(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &, double &Angle)
{
    ImgToolGetDblCircleAngle(Buff, Index, Tool, Angle);
    return true;
}

// Circle mode steps the radii, sector mode the arms; a handle of the other
// mode falls back to the whole tool.
bool DblCircleStepHandle(PImgBuffer, int32_t, TToolImg &T, bool Next)
{
    // Each pair names a handle and the one that follows it. Forward, circle mode goes 9, 1, 2, 9
    // and sector mode 9, 7, 6, 4, 5, 9; the second table of each mode runs the same ring
    // backwards. Inside (10) steps as the centre does.
    int32_t &H = T.Hitplace;
    if (T.SubType == -1) {
        H = Next ? ToolStepHandle({{9, 1}, {10, 1}, {1, 2}, {2, 9}}, H)
                 : ToolStepHandle({{9, 2}, {10, 2}, {2, 1}, {1, 9}}, H);
        H = ToolStepCatchAll(H, {4, 5, 6, 7});
    } else if (T.SubType == 1) {
        H = Next ? ToolStepHandle({{9, 7}, {10, 7}, {7, 6}, {6, 4}, {4, 5}, {5, 9}}, H)
                 : ToolStepHandle({{9, 5}, {10, 5}, {5, 4}, {4, 6}, {6, 7}, {7, 9}}, H);
        H = ToolStepCatchAll(H, {1, 2});
    }
    return true;
}

void DblCircleButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    ToolModeBtnAddLabelLegendColourResize(C, Cfg, 704);
    // The returned indices are kept because DblCircleBarState finds the button slots by them.
    C.nAvrgBtnInd = C.AddButton(ToolModeBtn(Cfg, 703, ToolModeBtnHint("<$Averaging$>"), 18));
    C.nCircleModeBtnInd = C.AddButton(ToolModeBtn(Cfg, 702, ToolModeBtnHint("<$Circle mode$>"), 15, true));
    C.nSectorModeBtnInd = C.AddButton(ToolModeBtn(Cfg, 701, ToolModeBtnHint("<$Sector mode$>"), 16, true));
}

void DblCircleInfo(const TToolInfoAt &At, tInfoTool &I)
{
    I.ToolMetricX1 = At.MX1;
    I.ToolMetricY1 = At.MY1;
    I.ToolDeltaX_R1 = At.R1;
    I.ToolDeltaY_R2 = At.R2;
    // Circle 1 may be the larger one, hence the absolute value: radii 10 and 20 give 300 pi, about
    // 942.5, in either order.
    I.ToolArea = std::abs((At.R2 * At.R2 - At.R1 * At.R1) * std::numbers::pi);
    I.ToolAngle = At.A;
    I.ToolCoordInf = ToolInfoTr("<$Dbl.Circle$>") + At.Pre + "(R1:" + ToolInfoNum(At.R1) + " R2:" +
                     ToolInfoNum(At.R2) + ")";
    if (At.T.SubType == 1)
        I.ToolCoordInf += ToolInfoTr(" (<$Angle:$> ") + ToolInfoNumA(At.A) + At.AU + ")";
    if (At.Stat) {
        TStatPrmImg S;
        StatCircle(At.Src, At.P0.X, At.P0.Y, NumRoundSat(At.p0), NumRoundSat(At.p1), S);
        ToolInfoTakeStat(I, S);
    }
}

QString DblCircleSummary(int32_t, const QString &Of) { return ToolInfoTr("<$Dbl.circle$>") + Of; }

} // namespace

namespace {

// Without an active tool the modes show the sub-type new tools take.
void DblCircleBarState(const TToolBarAt &At)
{
    // A sub-type other than -1 or 1 leaves both mode buttons up. Averaging is a setting of the
    // buffer, not of the tool, so it needs no active tool.
    const int32_t S = At.Active == -1 ? ImgToolStateGet()->DblCirType : At.SubType;
    At.ResizeLock();
    At.Slot(At.G.nAvrgBtnInd).IsDown = TToolBarAt::On(At.Buff->AverageInDblCrl != 0);
    At.Slot(At.G.nCircleModeBtnInd).IsDown = TToolBarAt::On(S == -1);
    At.Slot(At.G.nSectorModeBtnInd).IsDown = TToolBarAt::On(S == 1);
    At.Label();
    At.Colour();
}

int32_t DblCircleNewSubType(PImgBuffer, int32_t) { return ImgToolStateGet()->DblCirType; }

} // namespace

void ToolDblCircleInit()
{
    // Designated initialisers must follow the order in which the members are declared, so a new
    // entry has to go in its proper place. MinPoints and StoredPoints are both 3, matching the
    // centre and the two circle points that the functions above index.
    ToolKindRegister(ttDblCircle, {.Name = "<$Double Circle$>",
                                   .MeasureItem = {"mniMeasureDblCircle", "Double Circle", 11},
                                   .TypeButton = {"btnDblCircle", "Double Circle", 12},
                                   .MinPoints = 3,
                                   .Center = ToolCenterFirstPoint,
                                   .Bounds = DblCircleBounds,
                                   .MoveBy = ToolMoveAllPoints,
                                   .Scale = DblCircleScaleBy,
                                   .Outline = DblCircleRegion,
                                   .Defaults = DblCircleDefaults,
                                   .KeepInside = DblCircleKeepInside,
                                   .ResetOutside = DblCircleResetOutside,
                                   .PlaceInRect = DblCirclePlace,
                                   .HitTest = ToolDblCircleHitTest,
                                   .MouseEdit = ToolDblCircleMouseEdit,
                                   .Draw = ToolDblCircleDraw,
                                   .SetCursor = ToolDblCircleSetCursor,
                                   .KeyDown = ToolDblCircleKeyDown,
                                   .DrawLabel = ToolDblCircleDrawLabel,
                                   .MousePress = tpmCreate,
                                   .Create = DblCircleCreateAt,
                                   .Info = DblCircleInfo,
                                   .Summary = DblCircleSummary,
                                   .StepHandle = DblCircleStepHandle,
                                   .Buttons = DblCircleButtons,
                                   .Angle = DblCircleAngle,
                                   .Label = {.First = "<$R1xR2=$>",
                                             .Value = &tInfoTool::ToolDeltaX_R1,
                                             .By = &tInfoTool::ToolDeltaY_R2,
                                             .SubTypeAngle = true,
                                             .Area = true},
                                   .StoredPoints = 3,
                                   .NumberLetter = u'D',
                                   .NumberRect = ToolNumberRectCenter,
                                   .HandlePoint = ToolHandleFirst,
                                   .SizeEnabled = ImgIsSizeDblCircleEnable,
                                   .DefaultSubType = DblCircleNewSubType,
                                   .BarState = DblCircleBarState,
                                   .NewButton = true,
                                   .ArcStep = true,
                                   .MenuNeedsActive = true,
                                   .EndCreateTakesActive = true,
                                   .ProfileCurve = true});
}
