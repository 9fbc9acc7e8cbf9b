/*
 * Supplies the callbacks that create, place, reset, measure, label and fit an ellipse, and
 * registers them together with the editing and drawing callbacks as one record under ttEllipse.
 * The shape is held as two axis ends in DblCoord[0] and DblCoord[1] and a half-width in Params[0],
 * and the geometry below is derived from these. The half-width last used lives in the shared tool
 * state: activation writes it, while the defaults and the creation step read it back. Nothing here
 * calls the editing functions directly; they are reached through the record that ToolEllipseInit
 * fills.
 */
#include "toolkinds/ToolEllipse_L.h"

#include "imagebuffer/ImgView_L.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "imagebuffer/Geometry_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "tools/ToolKind_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ToolModeBtn_L.h"
#include "tools/ToolInfo_L.h"
#include "imagebuffer/ShapeStat_L.h"
#include "core/Number_L.h"
#include "services/LanguageTranslator_L.h"

#include <numbers>

#include <numbers>
#include <cstdint>

namespace {

void EllipseDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    const TDoublePoint End{G.cx + G.W / 8.0, G.cy + G.H / 8.0};
    // With cx 400, cy 300, W 800 and H 600 the ends become (300, 225) and (500, 375). The second
    // end is stored twice because the kind keeps three points.
    T.DblCoord = {{G.cx - G.W / 8.0, G.cy - G.H / 8.0}, End, End};
    T.Color = New.TypeColor;
    T.Params[0] = ImgToolStateGet()->EllipseWidth;
    ToolSetLengthParams(T);
    T.Hitplace = hpEllipseBody;
}

// Keep brings back an ellipse wholly outside, reset one partly outside; a
// half-width past half the image diagonal becomes 20.
bool EllipseRule(TToolImg &T, const TToolImgGeo &G, bool Partly)
{
    // Only the two axis ends are tested, so an ellipse whose body crosses the image while both
    // ends lie outside still counts as wholly outside. The result tells the caller whether
    // anything was altered.
    bool Changed = false;
    const bool In0 = G.In(T.DblCoord[0]), In1 = G.In(T.DblCoord[1]);
    if (Partly ? !(In0 && In1) : !(In0 || In1)) {
        ToolEllipseResetAxis(T, G);
        Changed = true;
    }
    // Checked separately because the axis reset assigns no half-width itself. The comparison is
    // strict: with a half diagonal of 500, a half-width of 500 stays and 501 becomes 20.
    if (G.HalfDiag() < T.Params[0]) {
        T.Params[0] = 20;
        Changed = true;
    }
    return Changed;
}

bool EllipseKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    return EllipseRule(T, G, false);
}

bool EllipseResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    return EllipseRule(T, G, true);
}

// Lays the axis out level first and turns it afterwards, so successive values of N fan out in
// steps of 11 degrees: N = 1 gives no turn, N = 3 gives -22 degrees. DblCoord must already hold
// three points, since they are assigned by index.
void EllipsePlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &Pl)
{
    auto &P = T.DblCoord;
    P[0] = ToolPointOf(Pl.QX - Pl.RW / 4, Pl.QY);
    P[1] = ToolPointOf(Pl.QX + Pl.RW / 4, Pl.QY);
    P[2] = ToolPointOf(Pl.QX + Pl.RW / 4, Pl.QY + Pl.RH / 4);
    ToolRotateAbout(T, Pl.QX, Pl.QY, DegToRad(-(Pl.N - 1) * 11.0));
    // The turn keeps lengths, so measuring after it is fine. With RW 400 the axis is 200 long and
    // the half-width 50, which makes the ellipse twice as long as it is wide.
    T.Params[0] = DoublePointDistance(P[0], P[1]) / 4;
    ToolSetLengthParams(T);
}

} // namespace

// Assigns the two ends by index, so the tool must already have at least two points. The length is
// refreshed last because it depends on both new ends.
void ToolEllipseResetAxis(TToolImg &T, const TToolImgGeo &G)
{
    T.DblCoord[0] = {G.cx - G.W / 8.0, G.cy - G.H / 8.0};
    T.DblCoord[1] = {G.cx + G.W / 8.0, G.cy + G.H / 8.0};
    ToolSetLineLength(T);
}

namespace {

// The label sits at end A, on the side away from end B.
void EllipseDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                      TCanvas &Canvas, bool ScaleFont)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return;
    ToolDrawKindLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, &Canvas, ScaleFont, tlvLength | tlvArea | tlvSum,
                      ToolLabelAnchor(Zoom, T->DblCoord[0]), ToolLabelAnchor(Zoom, T->DblCoord[1]), false);
}

// Starts an ellipse with the remembered half-width. Without a locked centre it stays in
// tmCreating, where ToolEllipseMouseEdit lets the second end follow the mouse; with one, both ends
// are known at once and the mode becomes tmCreateWait.
void EllipseCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    ToolCreateSetPoints(Buff, Index, Tool, 0, 0, At.Pt);
    ToolCreateSetPoints(Buff, Index, Tool, 1, 2, At.M);
    ImgToolSetParam(Buff, Index, Tool, 0, ImgToolStateGet()->EllipseWidth);
    ToolCreateSetMode(Buff, Index, tmCreating, At);
    if (!At.Locked)
        return;
    // The press point mirrored through the centre.
    TDoublePoint P = At.C;
    // The negative distance steps away from M: a centre of (100, 100) and M at (130, 140) are 50
    // apart, which puts the first end at (70, 60).
    DoublePointAlong(At.C, At.M, -DoublePointDistance(At.C, At.M), P);
    ToolCreateSetPoints(Buff, Index, Tool, 0, 0, P);
    ToolCreateSetMode(Buff, Index, tmCreateWait, At);
}

} // namespace

namespace {

// The middle of the two ends comes to the centre.
void EllipseCenter(TToolImg &T, int32_t CX, int32_t CY)
{
    // The ends are rounded before the shift is worked out, so the move is a whole number of
    // pixels: ends at x 10 and 15 have the middle 12, and a CX of 100 shifts both by 88.
    const TPoint A = DoublePointRound(T.DblCoord[0]), B = DoublePointRound(T.DblCoord[1]);
    ToolMoveAll(T, CX - (A.X + B.X) / 2, CY - (A.Y + B.Y) / 2);
    // The old points must follow the move, because ToolEllipseKeyDown takes them as the axis line
    // when a short side is stepped.
    T.OldPoint1 = ToolRoundedPoint(T.DblCoord[0]);
    T.OldPoint2 = ToolRoundedPoint(T.DblCoord[1]);
}

// Points 0 and 1 end the long axis; the half-width is the other half axis.
void EllipseRegion(PImgBuffer, int32_t, const TToolImg &T, int32_t Diag, TDynPointArr &Pts)
{
    TPoint A, B, C[4];
    // When the stripe has no corners the function leaves without adding points to Pts.
    if (!ToolStripeRegionCorners(T, Diag, A, B, C))
        return;
    const double Phi = GeoVectorAngle(double(B.X) - A.X, double(B.Y) - A.Y);
    // The sums are widened to 64 bits so that two large coordinates can't overflow before the
    // halving.
    const int32_t CX = int32_t((int64_t(A.X) + B.X) / 2), CY = int32_t((int64_t(A.Y) + B.Y) / 2);
    // C[0] to C[1] runs along the axis and C[1] to C[2] across it, so half of each is a semi-axis.
    // Both are passed through ToolRadiusWithin with Diag before the arc is built.
    const int32_t HA = ToolRadiusWithin(PointDistance(C[0], C[1]) / 2, Diag);
    const int32_t HB = ToolRadiusWithin(PointDistance(C[1], C[2]) / 2, Diag);
    GeoEllipseArcPoints(CX, CY, HA, HB, 0, 2 * std::numbers::pi, -Phi, Pts);
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

bool EllipseStepHandle(PImgBuffer, int32_t, TToolImg &T, bool Next)
{
    int32_t &H = T.Hitplace;
    // Each pair leads from the held place to the next one. Forwards the cycle is 10, 1, 5, 2, 6, 7
    // and back to 10, and the second table runs it in reverse. The short sides 4 and 8 are not
    // stops of the cycle; they only have a way out of it, to 10 forwards and to 6 backwards.
    H = Next ? ToolStepHandle({{10, 1}, {1, 5}, {5, 2}, {2, 6}, {6, 7}, {4, 10}, {7, 10}, {8, 10}}, H)
             : ToolStepHandle({{10, 7}, {4, 6}, {7, 6}, {8, 6}, {6, 2}, {2, 5}, {5, 1}, {1, 10}}, H);
    return true;
}

void EllipseButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    ToolModeBtnAddLabelLegendColourResize(C, Cfg, 1301);
}

// Semi-axis A is the whole length from a locked centre, else half the axis.
void EllipseInfo(const TToolInfoAt &At, tInfoTool &I)
{
    At.SetEnds(I);
    I.ToolAngle = At.A;
    // ToolLength and ToolThickness are also the two values the registered label prints as AxB, so
    // a change here shows in the label as well as in the coordinate text.
    I.ToolLength = At.Centre ? At.L : At.L / 2;
    I.ToolThickness = At.R1;
    // Area is pi times both semi-axes: At.L 100 and At.R1 30 give 30 * pi * 50, about 4712.
    I.ToolArea = At.R1 * std::numbers::pi * (At.L / 2);
    const QString Sect = QStringLiteral("ImgTool_L");
    I.ToolCoordInf = At.Name + At.Pre + ToolInfoTr("(<$Xc:$>") + ToolInfoNum(At.XC) + ToolInfoTr(" <$Yc:$>") +
                     ToolInfoNum(At.YC) + ")" + LngTranslate(QStringLiteral(" <$Semi-axis A:$>"), Sect) +
                     ToolInfoNum(I.ToolLength) + LngTranslate(QStringLiteral(" <$Semi-axis B:$>"), Sect) +
                     ToolInfoNum(At.R1) + At.AngleText;
    if (At.Stat) {
        TStatPrmImg S;
        StatEllipse(At.Src, At.P0.X, At.P0.Y, At.P1.X, At.P1.Y, NumRoundSat(At.p0), S);
        ToolInfoTakeStat(I, S);
    }
}

// The fitted ellipse: its axis ends, and half the first axis' length.
bool EllipseBoundPoints(const TDynDoublePointArr &Src, const std::function<TToolImg *()> &Make)
{
    // The fit is given a copy, so the caller's points stay as they were.
    TDynDoublePointArr Pts = Src;
    TPoint A, B, C, D;
    if (!GeoFitEllipse(Pts, A, B, C, D))
        return false;
    const double Half = std::hypot(double(D.X - A.X), double(D.Y - A.Y)) / 2;
    // Make is called only after a successful fit, so a failed one leaves no new tool behind.
    TToolImg *T = Make();
    if (!T)
        return false;
    ToolSetPointCount(*T, 2);
    // The fit yields four corners, and the ends are the middles of the sides A-D and B-C. Corners
    // (0, 0), (100, 0), (100, 40) and (0, 40) give ends (0, 20) and (100, 20) with a half-width of
    // 20.
    T->DblCoord[0] = {(A.X + D.X) / 2.0, (A.Y + D.Y) / 2.0};
    T->DblCoord[1] = {(B.X + C.X) / 2.0, (B.Y + C.Y) / 2.0};
    T->Params[0] = Half;
    return true;
}

// Makes the activated ellipse's half-width the one that EllipseDefaults and EllipseCreateAt give
// to the next ellipse.
void EllipseActivated(const TToolImg &T) { ImgToolStateGet()->EllipseWidth = T.Params[0]; }

} // namespace

void ToolEllipseInit()
{
    // Designated initializers have to follow the order in which the fields are declared, so a new
    // entry must go in its declared position. The three points asked for here match what
    // EllipseToolOf demands before any edit or drawing.
    ToolKindRegister(ttEllipse, {.Name = "<$Ellipse$>",
                                 .MeasureItem = {"mniMeasureEllipse", "Ellipse", 13},
                                 .TypeButton = {"btnEllipse", "Ellipse", 16},
                                 .MinPoints = 3,
                                 .Center = EllipseCenter,
                                 .Bounds = ToolBoundsAlongStripe,
                                 .MoveRef = ToolMoveRefTwoEnds,
                                 .MoveBy = ToolMoveTwoEnds,
                                 .Scale = ToolScaleAlongFirst,
                                 .Outline = EllipseRegion,
                                 .Defaults = EllipseDefaults,
                                 .KeepInside = EllipseKeepInside,
                                 .ResetOutside = EllipseResetOutside,
                                 .PlaceInRect = EllipsePlace,
                                 .HitTest = ToolEllipseHitTest,
                                 .MouseEdit = ToolEllipseMouseEdit,
                                 .Draw = ToolEllipseDraw,
                                 .SetCursor = ToolEllipseSetCursor,
                                 .KeyDown = ToolEllipseKeyDown,
                                 .DrawLabel = EllipseDrawLabel,
                                 .MousePress = tpmCreate,
                                 .Create = EllipseCreateAt,
                                 .Info = EllipseInfo,
                                 .Summary = ToolSummaryNamed,
                                 .StepHandle = EllipseStepHandle,
                                 .Buttons = EllipseButtons,
                                 .Angle = ToolAngleOfEnds,
                                 .Label = {.First = "<$AxB=$>",
                                           .Value = &tInfoTool::ToolLength,
                                           .By = &tInfoTool::ToolThickness,
                                           .Area = true},
                                 .StoredPoints = 3,
                                 .NumberLetter = u'E',
                                 .NumberRect = ToolNumberRectTwoPoint,
                                 .HandlePoint = ToolHandleTwoEnded,
                                 .SizeEnabled = ImgIsSizeEllipseEnable,
                                 .BarState = ToolBarLabelLockColour,
                                 .BoundPoints = EllipseBoundPoints,
                                 .NewButton = true,
                                 .Activated = EllipseActivated,
                                 .EndCreateTakesActive = true});
}
