/*
 * Gives the rectangle kind its behaviour apart from mouse and key editing: starting size, placing,
 * bounds, scaling, readouts, label and toolbar state. ToolRectInit puts these functions into one
 * table under ttRectangle, together with the hit test, editing and drawing functions from the
 * header; those defined here are file-local, so the table is the way to reach them. What they
 * share is the tool itself: DblCoord[0] and [1] are opposite corners as they lie in the image
 * after the turn, RotAngle is the turn, Params[0] and [1] are width and height. Functions that
 * need the turned outline get four corners from ImgToolRectGetCorners.
 */
#include "toolkinds/ToolRect_L.h"

#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "core/Errors_L.h"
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
#include "imagebuffer/RegionStat_L.h"
#include "core/Number_L.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <algorithm>

namespace {

void RectDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    const TToolImgGeo &G = New.G;
    auto &P = T.DblCoord;
    // With G.W 400 and G.cx 200 the x values are 100 and 300, so Params[0] becomes 200. The two
    // zero points fill up the four that the kind registers as StoredPoints.
    P = {{G.cx / 2, G.cy / 2}, {G.W - G.cx / 2, G.H - G.cy / 2}, {0, 0}, {0, 0}};
    T.Params[0] = P[1].X - P[0].X;
    T.Params[1] = P[1].Y - P[0].Y;
    T.RotAngle = 0;
    T.Color = New.TypeColor;
}

// A rectangle wholly outside comes back centred with its size, or as the
// middle half of the image when it does not fit.
bool RectKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    auto &P = T.DblCoord;
    const TDoublePoint C3{P[0].X, P[1].Y}, C4{P[1].X, P[0].Y};
    // Corners alone decide: one of the four inside the image is enough to leave the tool
    // untouched. C3 and C4 complete the axis-parallel box of the two stored points and take no
    // account of RotAngle.
    if (G.In(P[0]) || G.In(P[1]) || G.In(C3) || G.In(C4))
        return false;
    const TPoint A = DoublePointRound(P[0]), B = DoublePointRound(P[1]);
    const int32_t DX = std::abs(B.X - A.X), DY = std::abs(B.Y - A.Y);
    // With G.cx 200 and DX 100 the x values become 150 and 250. P1 is measured from the rounded
    // P0, because an odd size can leave P0 on a half pixel.
    P[0] = {G.cx - DX / 2.0, G.cy - DY / 2.0};
    const TDoublePoint R0 = ToolRoundedPoint(P[0]);
    P[1] = {R0.X + DX, R0.Y + DY};
    if (!G.In(P[0]) || !G.In(P[1])) {
        P[0] = {G.cx / 2, G.cy / 2};
        P[1] = {G.W - G.cx / 2, G.H - G.cy / 2};
    }
    // The box above was laid out unturned, so the turn comes last, with P0 as the fixed point.
    ToolRotateAbout(T, P[0].X, P[0].Y, T.RotAngle);
    return true;
}

// Shifted back inside by the least that brings its turned corners in.
bool RectResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    auto &P = T.DblCoord;
    std::array<TDoublePoint, 4> C;
    // The turned corners have to fit, so the shift is worked out from them and not from the two
    // stored points. The limits end at G.W - 1 and G.H - 1, the last pixel column and row.
    ImgToolRectGetCorners(T, C[0], C[1], C[2], C[3]);
    int32_t DX = 0, DY = 0;
    bool CX = false, CY = false;
    DoublePolygonClampShift(C, TRect{0, 0, G.W - 1, G.H - 1}, DX, DY, CX, CY);
    // Both points take the same shift, so size and angle hold and Params needs no update.
    P[0].X += DX;
    P[0].Y += DY;
    P[1].X += DX;
    P[1].Y += DY;
    return CX || CY;
}

void RectPlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &Pl)
{
    auto &P = T.DblCoord;
    auto Centred = [&](int32_t X, int32_t Y) {
        // P1 is the last pixel inside, hence the - 1 below: with RW 200 and X 100 the x values are
        // 50 and 149, and Params[0] comes to 149 - 50 + 1 = 100.
        P[0] = ToolPointOf(X - Pl.RW / 4, Y - Pl.RH / 4);
        P[1] = ToolPointOf(X + Pl.RW / 4 - 1, Y + Pl.RH / 4 - 1);
    };
    Centred(Pl.QX, Pl.QY);
    T.RotAngle = 0;
    if (Pl.Cascade && Pl.N >= 1) {
        const TPoint C = Pl.Cascaded();
        Centred(C.X, C.Y);
        const TPoint Mid{(RoundToInt32(P[0].X) + RoundToInt32(P[1].X)) / 2,
                         (RoundToInt32(P[0].Y) + RoundToInt32(P[1].Y)) / 2};
        // A cascaded rectangle whose middle has left the image goes back to the spot it would have
        // had without the cascade.
        if (ToolOutsideImage(Mid, Pl.W, Pl.H))
            Centred(Pl.QX, Pl.QY);
    }
    // Read after the last Centred call. With RotAngle at 0 the plain coordinate differences are
    // the width and height.
    T.Params[0] = P[1].X - P[0].X + 1;
    T.Params[1] = P[1].Y - P[0].Y + 1;
}

} // namespace

namespace {

// The label sits at the top-left corner, on the side away from the top-right.
void RectDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                   TCanvas &Canvas, bool ScaleFont)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return;
    TDoublePoint C0, C1, C2, C3;
    ImgToolRectGetCorners(*T, C0, C1, C2, C3);
    ToolDrawKindLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, &Canvas, ScaleFont, tlvLength | tlvArea | tlvSum,
                      ToolLabelAnchor(Zoom, C0), ToolLabelAnchor(Zoom, C3), false);
}

void RectCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At)
{
    // A new rectangle starts without width, height or turn. The mode is set last, when the
    // geometry is ready; from then on ToolRectMouseEdit moves point 1 with the mouse. If the
    // points are still within one pixel of each other at release, it takes the press for a click
    // and uses the last size instead.
    ToolCreateSetPoints(Buff, Index, Tool, 0, 1, At.Pt);
    ImgToolSetRotAngle(Buff, Index, Tool, 0);
    ImgToolSetParam(Buff, Index, Tool, 0, 0);
    ImgToolSetParam(Buff, Index, Tool, 1, 0);
    ToolCreateSetMode(Buff, Index, tmCreating, At);
}

} // namespace

namespace {

bool RectBounds(PImgBuffer, int32_t, int32_t, TToolImg &T, TRect &Rect)
{
    // The box encloses the four turned corners. The two stored points would not do: a square
    // turned by 45 degrees has them in one line.
    TDynDoublePointArr C(4);
    ImgToolRectGetCorners(T, C[0], C[1], C[2], C[3]);
    Rect = ToolBoundsOfDoubles(C);
    return true;
}

void RectMoveRef(PImgBuffer, int32_t, int32_t, const TToolImg &T, TDynPointArr &Ref)
{
    // Ref keeps what it held when the tool has fewer than two points.
    if (T.DblCoord.size() < 2)
        return;
    TDoublePoint C1, C2, C3, C4;
    ImgToolRectGetCorners(T, C1, C2, C3, C4);
    Ref = {DoublePointRound(C1), DoublePointRound(C2), DoublePointRound(C3), DoublePointRound(C4)};
}

void RectMoveBy(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, int32_t DX, int32_t DY, const TRect &Img,
                bool Limited)
{
    // Equal steps for both corners keep size and angle. The clamp runs after both moves, on the
    // finished position.
    ToolMovePointBy(Buff, Index, Tool, T, 0, DX, DY);
    ToolMovePointBy(Buff, Index, Tool, T, 1, DX, DY);
    if (Limited)
        ToolClampAllPoints(T, Img);
}

// The size is scaled in whole pixels from the top left corner.
void RectScaleBy(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TRect &, double FX, double FY)
{
    const auto &P = T.DblCoord;
    if (P.size() < 2)
        return;
    // P refers to the live points, so the extremes are copied before anything is stored.
    const double X1 = std::min(P[0].X, P[1].X), X2 = std::max(P[0].X, P[1].X);
    const double Y1 = std::min(P[0].Y, P[1].Y), Y2 = std::max(P[0].Y, P[1].Y);
    try {
        // The + 1 turns a corner distance into a pixel count and the - 1 below turns it back: x
        // from 10 to 19 is 10 pixels, FX 2 makes 20, and the new right corner is 10 + 20 - 1 = 29.
        // Both sizes are computed before the first store, so a failed rounding changes neither
        // point.
        const int32_t W = RoundToInt32(RoundToInt32(X2 - X1 + 1) * FX);
        const int32_t H = RoundToInt32(RoundToInt32(Y2 - Y1 + 1) * FY);
        ImgToolSetDblPointRec(Buff, Index, Tool, 0, {X1, Y1});
        ImgToolSetDblPointRec(Buff, Index, Tool, 1, {X1 + W - 1, Y1 + H - 1});
    } catch (const EPictoraError &) {
        // A size beyond the pixel range: the rectangle stays.
    }
}

void RectRegion(PImgBuffer, int32_t, const TToolImg &T, int32_t, TDynPointArr &Pts)
{
    if (T.DblCoord.size() < 2)
        return;
    TDoublePoint C1, C2, C3, C4;
    ImgToolRectGetCorners(T, C1, C2, C3, C4);
    const TPoint Q1 = DoublePointRound(C1);
    // The points run round the outline and return to the first to close it. In the getter's own
    // order the line from C1 to C2 would cut across the diagonal.
    Pts = {Q1, DoublePointRound(C3), DoublePointRound(C2), DoublePointRound(C4), Q1};
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

bool RectStepHandle(PImgBuffer, int32_t, TToolImg &T, bool Next)
{
    int32_t &H = T.Hitplace;
    // The handles form a ring: left, top-left, top and on clockwise to bottom-left, then inside,
    // then left again. The second table is the first one reversed, so a step back undoes a step
    // forward; a change to one needs the same change in the other.
    H = Next ? ToolStepHandle({{2, 1}, {1, 8}, {8, 7}, {7, 6}, {6, 5}, {5, 4}, {4, 3}, {3, 9}, {9, 2}}, H)
             : ToolStepHandle({{2, 9}, {9, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 1}, {1, 2}}, H);
    return true;
}

void RectButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    ToolModeBtnAddLabelLegendColourResize(C, Cfg, 304);
    // The index is kept so that RectBarState can find the slot of the size button.
    C.nSizeBtnInd = C.AddButton(ToolModeBtn(Cfg, 301, ToolModeBtnHint("<$Size$>"), 22));
}

void RectInfo(const TToolInfoAt &At, tInfoTool &I)
{
    TDoublePoint D1, D2, D3, D4;
    ImgToolRectGetCorners(At.T, D1, D2, D3, D4);
    const TPoint Cs[4] = {{NumRoundSat(D1.X), NumRoundSat(D1.Y)},
                          {NumRoundSat(D2.X), NumRoundSat(D2.Y)},
                          {NumRoundSat(D3.X), NumRoundSat(D3.Y)},
                          {NumRoundSat(D4.X), NumRoundSat(D4.Y)}};
    I.ToolX1 = Cs[0].X, I.ToolY1 = Cs[0].Y, I.ToolX2 = Cs[1].X, I.ToolY2 = Cs[1].Y;
    I.ToolX3 = Cs[2].X, I.ToolY3 = Cs[2].Y, I.ToolX4 = Cs[3].X, I.ToolY4 = Cs[3].Y;
    I.ToolMetricX1 = At.X(Cs[0].X);
    I.ToolMetricY1 = At.Y(Cs[0].Y);
    I.ToolMetricX2 = At.X(Cs[1].X);
    I.ToolMetricY2 = At.Y(Cs[1].Y);
    // Sizes are lengths: no origin or offset, the height on the y axis.
    const double RW = At.Len(NumRoundSat(At.p0)), RH = At.LenY(NumRoundSat(At.p1));
    I.ToolAngle = At.A;
    I.ToolArea = RW * RH;
    // Width and height go into these two fields because the kind's label prints them as its Value
    // and By.
    I.ToolLength = RW;
    I.ToolThickness = RH;
    I.ToolPerimeter = RW + RW + RH + RH;
    I.ToolCoordInf = ToolInfoTr("<$Rect$>") + At.Pre + "(X:" + ToolInfoNum(I.ToolMetricX1) +
                     " Y:" + ToolInfoNum(I.ToolMetricY1) + ")" + ToolInfoTr(" <$W:$>") + ToolInfoNum(RW) +
                     ToolInfoTr(" <$H:$>") + ToolInfoNum(RH) + At.AngleText;
    // Without At.Stat the geometry fields are complete and no statistics are computed.
    if (!At.Stat)
        return;
    TStatPrmImg S;
    // A turned rectangle counts its own pixels, not its bounding box.
    if (At.T.RotAngle != 0) {
        // Corners go round the outline as 0, 3, 1, 2, since corner 1 lies diagonally opposite
        // corner 0.
        StatQuad(At.Src, Cs[0].X, Cs[0].Y, Cs[3].X, Cs[3].Y, Cs[1].X, Cs[1].Y, Cs[2].X, Cs[2].Y, S, true);
    } else {
        // Corner 1 may lie left of or above corner 0 while a rectangle is being drawn, so the
        // origin is the smaller coordinate and the size an absolute difference. Both end pixels
        // count: 10 and 19 give a width of 10.
        const int32_t L0 = std::min(Cs[0].X, Cs[1].X), T0 = std::min(Cs[0].Y, Cs[1].Y);
        StatArrRect(At.Src, S, L0, T0, std::abs(Cs[1].X - Cs[0].X) + 1, std::abs(Cs[1].Y - Cs[0].Y) + 1);
    }
    ToolInfoTakeStat(I, S);
}

QString RectSummary(int32_t, const QString &Of) { return ToolInfoTr("<$Rect$>") + Of; }

// The bounding box, its far edge one pixel in from the outer points.
bool RectBoundPoints(const TDynDoublePointArr &Src, const std::function<TToolImg *()> &Make)
{
    // Src must hold at least one point, as the first one seeds the extremes.
    double L = Src[0].X, R = L, Tp = Src[0].Y, Bt = Tp;
    for (const TDoublePoint &Q : Src) {
        L = std::min(L, Q.X);
        R = std::max(R, Q.X);
        Tp = std::min(Tp, Q.Y);
        Bt = std::max(Bt, Q.Y);
    }
    R -= 1;
    Bt -= 1;
    // An extent of less than one pixel is refused before Make is called, so no tool is made for
    // it. Points from 10 to 20 give 10 to 19; an extent of exactly 1 leaves L equal to R and
    // passes.
    if (R < L || Bt < Tp)
        return false;
    TToolImg *T = Make();
    if (!T)
        return false;
    ToolSetPointCount(*T, 2);
    T->DblCoord[0] = {std::nearbyint(L), std::nearbyint(Tp)};
    T->DblCoord[1] = {std::nearbyint(R), std::nearbyint(Bt)};
    return true;
}

} // namespace

namespace {

TPoint RectHandleMiddle(PImgBuffer, int32_t, int32_t, const TToolImg &T, int32_t)
{
    const TPoint P0 = ToolPointOrZero(T, 0), P1 = ToolPointOrZero(T, 1);
    // Points 0 and 1 are opposite corners, so their midpoint is the centre at whatever angle. The
    // sum is taken in 64 bits because two large int32_t values could overflow before the halving.
    return {int32_t((int64_t(P0.X) + P1.X) / 2), int32_t((int64_t(P0.Y) + P1.Y) / 2)};
}

} // namespace

namespace {

// Size, stretch and aspect ratio follow the resize lock.
void RectBarState(const TToolBarAt &At)
{
    At.ResizeLock();
    // One answer enables all three buttons, while IsDown follows the buffer's own settings even
    // when the buttons are disabled.
    const int32_t Can = TToolBarAt::On(At.SizeEnabled());
    At.Slot(At.G.nSizeBtnInd).IsEnable = Can;
    At.Slot(At.G.nStretchBtnInd).IsDown = TToolBarAt::On(At.Buff->RectStretchCenter != 0);
    At.Slot(At.G.nStretchBtnInd).IsEnable = Can;
    At.Slot(At.G.nAspRatioBtnInd).IsDown = TToolBarAt::On(At.Buff->RectAspectRatio != 0);
    At.Slot(At.G.nAspRatioBtnInd).IsEnable = Can;
    At.Label();
    At.Colour();
}

// A rectangle without a size yet leaves the last one as it is.
void RectStoreSize(const TToolImg &T)
{
    // ToolRectMouseEdit gives this width, height and angle to a rectangle made by a single click,
    // so a zero width stored here would carry over to the next one.
    if (T.Params[0] != 0)
        ImgToolLastRectSize = {T.Params[0], T.Params[1], T.RotAngle};
}

// The last rectangle stays while the window of the FFT buffer's active image
// shows: it marks the part the FFT is taken of.
bool RectKeepLast(PImgBuffer)
{
    // The first FFT buffer with a valid active image decides and later ones are not looked at.
    // With no such buffer the answer is false.
    for (PImgBuffer B : ImgBuffAll)
        if (B && ImgBuffIsFFT(B) && ImgIndexValid(B, B->iActImg))
            return ImgWndIsVisible(B, B->iActImg);
    return false;
}

} // namespace

void ToolRectInit()
{
    // Designated initialisers must follow the order in which the fields are declared, so a new
    // entry has to go in at its declared place. A field left out gets its default.
    ToolKindRegister(ttRectangle, {.Name = "<$Rectangle$>",
                                   .MeasureItem = {"mniMeasureRect", "Rectangle", 5},
                                   .TypeButton = {"btnRect", "Rect", 6},
                                   .MinPoints = 2,
                                   .Bounds = RectBounds,
                                   .MoveRef = RectMoveRef,
                                   .MoveBy = RectMoveBy,
                                   .Scale = RectScaleBy,
                                   .Outline = RectRegion,
                                   .Defaults = RectDefaults,
                                   .KeepInside = RectKeepInside,
                                   .ResetOutside = RectResetOutside,
                                   .PlaceInRect = RectPlace,
                                   .HitTest = ToolRectHitTest,
                                   .MouseEdit = ToolRectMouseEdit,
                                   .Draw = ToolRectDraw,
                                   .SetCursor = ToolRectSetCursor,
                                   .KeyDown = ToolRectKeyDown,
                                   .DrawLabel = RectDrawLabel,
                                   .MousePress = tpmCreate,
                                   .Create = RectCreateAt,
                                   .Info = RectInfo,
                                   .Summary = RectSummary,
                                   .StepHandle = RectStepHandle,
                                   .Buttons = RectButtons,
                                   .Angle = ToolAngleOfRotation,
                                   .Label = {.First = "<$WxH=$>",
                                             .Value = &tInfoTool::ToolLength,
                                             .By = &tInfoTool::ToolThickness,
                                             .Area = true},
                                   .StoredPoints = 4,
                                   .NumberLetter = u'R',
                                   .NumberRect = ToolNumberRectRect,
                                   .HandlePoint = RectHandleMiddle,
                                   .SizeEnabled = ImgIsSizeRectEnable,
                                   .BarState = RectBarState,
                                   .BoundPoints = RectBoundPoints,
                                   .NewButton = true,
                                   .StoreSize = RectStoreSize,
                                   .KeepLast = RectKeepLast,
                                   .EndCreateTakesActive = true,
                                   .DeleteEndsCreate = true});
}
