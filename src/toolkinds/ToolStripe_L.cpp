/*
 * Describes a band of image rows to the toolkit: ToolStripeInit fills one record with callbacks
 * for defaults, placing, bounds, moving, label, readouts and buttons, and hands it to
 * ToolKindRegister under ttStripe. The callbacks share one piece of state, DblCoord[0], whose X
 * and Y are not a position but the first and the second row. The rows can be out of order while
 * one of them is dragged, so StripeInfo sorts them before it takes statistics. Hit test, mouse,
 * keys and drawing are plugged in from the functions declared in the tool's header.
 */
#include "toolkinds/ToolStripe_L.h"

#include "imagebuffer/ImgView_L.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "imagebuffer/Img_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "tools/ToolModeBtn_L.h"
#include "tools/ToolInfo_L.h"
#include "imagebuffer/RegionStat_L.h"
#include "core/Number_L.h"
#include "toolkinds/ToolKindShared_L.h"

#include <algorithm>
#include <cmath>

#include <algorithm>

namespace {

void StripeDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    T.DblCoord = {{New.G.cy / 2, New.G.H - New.G.cy}};
    T.Color = New.TypeColor;
}

// Acts only when both rows have left the image, and then falls back to the rows StripeDefaults
// gives a new stripe. With one row still inside, the stripe stays as it is and the result is
// false.
bool StripeKeepInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    TDoublePoint &R = T.DblCoord[0];
    if (G.RowIn(R.X) || G.RowIn(R.Y))
        return false;
    R = {G.cy / 2, G.H - G.cy};
    return true;
}

// Stricter than StripeKeepInside: a single row outside the image is enough to replace both.
bool StripeResetOutside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    TDoublePoint &R = T.DblCoord[0];
    if (G.RowIn(R.X) && G.RowIn(R.Y))
        return false;
    R = {G.H / 4.0, G.H - G.H / 2.0};
    return true;
}

void StripePlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &P)
{
    // The band is centred on QY and reaches a quarter of RH each way: QY 100 and RH 80 give the
    // rows 80 and 120.
    T.DblCoord[0] = ToolPointOf(P.QY - P.RH / 4, P.QY + P.RH / 4);
}

} // namespace

namespace {

// The label sits at the band's first row on the image's left edge.
void StripeDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                     TCanvas &Canvas, bool ScaleFont)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.empty())
        return;
    // X of point 0 is a row, so it serves as the y of both label anchors.
    const double Y1 = T->DblCoord[0].X;
    const double W = ToolImgGeoOf(Buff, Index).W;
    ToolDrawKindLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, &Canvas, ScaleFont, tlvLength | tlvArea | tlvSum,
                      ToolLabelAnchor(Zoom, {0, Y1}), ToolLabelAnchor(Zoom, {W, Y1}), false);
}

} // namespace

namespace {

// Point 0 holds the stripe's two rows; it spans the image's width.
bool StripeBounds(PImgBuffer Buff, int32_t Index, int32_t, TToolImg &T, TRect &Rect)
{
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    // Right is W - 1, the last column. Top and Bottom are the rows as stored, so Top can exceed
    // Bottom while a row is dragged past the other.
    Rect = {0, RoundToInt32(T.DblCoord[0].X), W - 1, RoundToInt32(T.DblCoord[0].Y)};
    return true;
}

// Both reference points sit at x 0, so only the rows count; a tool without points leaves Ref
// untouched.
void StripeMoveRef(PImgBuffer, int32_t, int32_t, const TToolImg &T, TDynPointArr &Ref)
{
    if (!T.DblCoord.empty())
        Ref = {TPoint{0, RoundToInt32(T.DblCoord[0].X)}, TPoint{0, RoundToInt32(T.DblCoord[0].Y)}};
}

// Only the rows move.
void StripeMoveBy(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, int32_t, int32_t DY, const TRect &Img,
                  bool Limited)
{
    auto &P = T.DblCoord;
    if (P.empty())
        return;
    ImgToolSetDblPointRec(Buff, Index, Tool, 0, {P[0].X + DY, P[0].Y + DY});
    if (Limited) {
        // Each row is clamped by itself, so a band pushed over the edge gets thinner: rows that
        // came to -5 and 10 become 0 and 10.
        P[0].X = std::clamp(P[0].X, 0.0, double(Img.Bottom));
        P[0].Y = std::clamp(P[0].Y, 0.0, double(Img.Bottom));
    }
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

void StripeButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    // The indices AddButton returns are kept because the bar code finds a button again through
    // them, as ToolStripeBarState does with nAvrgBtnInd.
    C.nLabelBtnInd = C.AddButton(ToolModeBtn(Cfg, 250, ToolModeBtnHint("<$Label$>"), 19, true));
    C.nLegendBtnInd = C.AddButton(ToolModeBtnLegend(Cfg));
    C.nAvrgBtnInd = C.AddButton(ToolModeBtn(Cfg, 201, ToolModeBtnHint("<$Averaging$>"), 18));
    C.nColorBtnInd = C.AddButton(ToolModeBtnColour(Cfg));
}

// The two rows and the full-width band between them.
void StripeInfo(const TToolInfoAt &At, tInfoTool &I)
{
    const int32_t Y1 = At.P0.X, Y2 = At.P0.Y;
    // With a centre origin the row is subtracted from Cy, so rows above the centre count as
    // positive: Cy 100 and row 30 give 70 before At.Y converts it.
    const double MY1 = At.Centre ? At.Y(NumRoundSat(double(At.Cy) - Y1)) : At.Y(Y1);
    const double MY2 = At.Centre ? At.Y(NumRoundSat(double(At.Cy) - Y2)) : At.Y(Y2);
    I.ToolMetricY1 = MY1;
    I.ToolMetricY2 = MY2;
    I.ToolThickness = std::abs(MY2 - MY1);
    // The double keeps the product from overflowing 32 bits. Len(100) squared over 10000 is the
    // area of one pixel: a Len(100) of 50 makes it 0.25.
    I.ToolArea = std::abs((double(Y1) - Y2) * At.W) * At.Len(100) * At.Len(100) / 10000;
    I.ToolCoordInf = At.Name + At.Pre + "(Y1:" + ToolInfoNum(MY1) + " Y2:" + ToolInfoNum(MY2) +
                     " T:" + ToolInfoNum(std::abs(MY2 - MY1)) + ")";
    if (At.Stat) {
        TStatPrmImg S;
        // Statistics take in both edge rows, hence the + 1: rows 10 and 14 cover five rows,
        // starting at the smaller one.
        StatArrRect(At.Src, S, 0, std::min(Y1, Y2), At.W, std::abs(Y2 - Y1) + 1);
        ToolInfoTakeStat(I, S);
    }
}

} // namespace

namespace {

// The stripe's rows are kept in point 0: the row of the edge held.
TPoint StripeHandleRow(PImgBuffer, int32_t, int32_t, const TToolImg &T, int32_t HitPlace)
{
    // Expects the hit test's codes, not the numbers a drag leaves in Hitplace; the band's code,
    // like other values, yields the zero point.
    const TPoint P0 = ToolPointOrZero(T, 0);
    return HitPlace == hpStripeRow1   ? TPoint{0, P0.X}
           : HitPlace == hpStripeRow2 ? TPoint{0, P0.Y}
                                      : TPoint{0, 0};
}

} // namespace

void ToolStripeBarState(const TToolBarAt &At)
{
    At.Slot(At.G.nAvrgBtnInd).IsDown = TToolBarAt::On(At.Buff->AverageInStripe != 0);
    ToolBarLabelLockColour(At);
}

void ToolStripeInit()
{
    // The designated initialisers have to stay in the order in which the record declares its
    // members. The single point promised by MinPoints and StoredPoints is what lets several
    // callbacks read DblCoord[0] without a check. Label shows ToolThickness, which StripeInfo
    // fills.
    ToolKindRegister(ttStripe, {.Name = "<$Stripe$>",
                                .MeasureItem = {"mniMeasureStripe", "Stripe", 4},
                                .TypeButton = {"btnStripe", "Stripe", 10},
                                .MinPoints = 1,
                                .Bounds = StripeBounds,
                                .MoveRef = StripeMoveRef,
                                .MoveBy = StripeMoveBy,
                                .Defaults = StripeDefaults,
                                .KeepInside = StripeKeepInside,
                                .ResetOutside = StripeResetOutside,
                                .PlaceInRect = StripePlace,
                                .HitTest = ToolStripeHitTest,
                                .MouseEdit = ToolStripeMouseEdit,
                                .Draw = ToolStripeDraw,
                                .KeyDown = ToolStripeKeyDown,
                                .DrawLabel = StripeDrawLabel,
                                .MousePress = tpmGrab,
                                .Info = StripeInfo,
                                .Summary = ToolSummaryNamed,
                                .Buttons = StripeButtons,
                                .Label = {.First = "<$H=$>", .Value = &tInfoTool::ToolThickness, .Area = true},
                                .StoredPoints = 1,
                                .HandlePoint = StripeHandleRow,
                                .SizeEnabled = ImgIsSizeLnStripeEnable,
                                .BarState = ToolStripeBarState,
                                .ButtonPress = ImgWndToolActivate,
                                .NewButton = true,
                                .MenuKeepsPress = true,
                                .ProfileCurve = true});
}
