/*
 * Implements the cursor, a cross on one image pixel that gains a square around it while the
 * magnifier is visible. Point 0 of DblCoord is the centre, Params[0] the half-size of the square
 * and FlagsTool the shape of the cross. A press finds and activates the cursor and stores the
 * place that was hit in the shared tool state; later mouse events read that place to decide
 * between moving and resizing. CrossLines feeds both drawing and the nearness test, so what is
 * seen and what is picked agree. ToolCursorInit registers the callbacks.
 */
#include "toolkinds/ToolCursor_L.h"

#include "toolkinds/ToolKindShared_L.h"
#include "core/Array_L.h"
#include "core/Events_H.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "platform/KeyCodes.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"
#include "tools/ToolInfo_L.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

void CursorDefaults(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolNew &New)
{
    T.DblCoord = {{New.G.cx, New.G.cy}};
    T.Color = New.TypeColor;
    T.FlagsTool = ImgToolStateGet()->DefCursorType;
    // A half-size, so 20 gives a square 41 pixels across: 20 on either side plus the centre pixel.
    T.Params[0] = 20;
}

// Kept and reset alike: back to the centre when it left the image.
bool CursorInside(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &G)
{
    // Point 0 must exist. The result is true just when the cursor was moved, and the half-size
    // stays as it was.
    if (G.In(T.DblCoord[0]))
        return false;
    T.DblCoord[0] = {G.cx, G.cy};
    return true;
}

void CursorPlace(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolPlace &P)
{
    T.DblCoord[0] = ToolPointOf(P.QX, P.QY);
    // A narrow rectangle shrinks the square: RW = 12 gives a half-size of 12, while RW = 300
    // leaves it at 20.
    T.Params[0] = std::min(20, P.RW);
}

// The half-size of the magnifier square, rounded; saturated so that a
// value from a file cannot overflow the square's corners.
int32_t CursorHalf(const TToolImg &T)
{
    const double R = std::nearbyint(T.Params[0]);
    // The finite test comes before the cast, because converting NaN or an out-of-range double to
    // an integer is undefined. Such a value yields a half-size of 0.
    return std::isfinite(R) ? int32_t(std::clamp(R, -1e9, 1e9)) : 0;
}

// The magnifier square in image pixels.
void CursorSquare(const TToolImg &T, TPoint &A, TPoint &C)
{
    const TPoint P = ToolGetPoint(T, 0);
    const int32_t R = CursorHalf(T);
    A = TPoint{P.X - R, P.Y - R};
    // The far corner is one past the last pixel. A centre of (50,50) with R = 20 gives (30,30) and
    // (71,71).
    C = TPoint{P.X + R + 1, P.Y + R + 1};
}

bool CursorHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *, int32_t &Place)
{
    // Place is set before the checks, and each path returns true, so without a visible magnifier a
    // press anywhere on the image takes hold of the cross.
    Place = hpCursorCross;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.empty() || !ImgWndMagnifierVisible(Buff, Index))
        return true;
    TPoint A, C;
    CursorSquare(*T, A, C);
    int32_t Code = 0;
    RectHitTestPts(X, Y, ToolPickDistance, A, C, Code);
    // The interior of the square counts as the cross, so dragging there moves the cursor. Edge and
    // corner codes pass through and make CursorMouseEdit resize.
    Place = Code == htInside ? hpCursorCross : Code;
    return true;
}

// Handles press, move and release with the same code: a press first chooses the tool and the
// place, then the part below applies the mouse position. A press on the cross therefore already
// moves it to the mouse.
uint32_t CursorMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t, bool &)
{
    const int32_t Img = S.hMouseImg;
    const double Zoom = ImgGetZoomFactor(Buff, Img);
    int32_t MX = 0, MY = 0;
    ScaleDivXY(Zoom, S.MouseImgX, S.MouseImgY, MX, MY);
    if (S.MouseEvent == mePress) {
        S.MouseToolInd = -1;
        // This has to be a named local, so that it lasts through the search and the hit test and
        // ends with the press block.
        const TToolPickScope Pick(Zoom, 1);
        if (ImgToolFindNext(Buff, Img, S.MouseToolType, -1, S.MouseToolInd)) {
            int32_t Place = hpCursorCross;
            if (ToolKindHitTest(Buff, Img, S.MouseToolInd, MX, MY, Place)) {
                S.MouseToolPos = Place;
                S.MouseCaptureMode = true;
            }
        }
        if (S.MouseCaptureMode && S.MouseToolInd >= 0)
            ImgToolActivate(Buff, Img, S.MouseToolInd);
    }
    // The index is still -1 when the search found no cursor, so the tool is checked again before
    // use, as is its type.
    const PToolImg T = ImgToolGet(Buff, Img, S.MouseToolInd);
    if (T && T->TypeTool == ttCursor && S.MouseCaptureMode && !T->DblCoord.empty()) {
        TPoint P = ToolGetPoint(*T, 0);
        const double R0 = T->Params[0];
        const bool Moved = S.MouseToolPos == hpCursorCross && (P.X != MX || P.Y != MY);
        // Subtracting as doubles avoids integer overflow for points far apart.
        const double DX = std::abs(double(MX) - P.X), DY = std::abs(double(MY) - P.Y);
        double R = R0;
        switch (S.MouseToolPos) {
        case hpCursorCross: P = {MX, MY}; break;
        case htTopLeft:
        case htBottomLeft:
        case htBottomRight:
        // A corner follows the smaller distance: a mouse 30 right of and 12 below the centre gives
        // R = 12. The sides use just their own axis.
        case htTopRight: R = std::min(DX, DY); break;
        case htLeft:
        case htRight: R = DX; break;
        case htBottom:
        case htTop: R = DY; break;
        default: break;
        }
        // Sizes are compared after rounding, so a stored 20.3 and a mouse distance of 20 count as
        // equal and the stored fraction is kept.
        const bool Resized = S.MouseToolPos != hpCursorCross && std::nearbyint(R) != std::nearbyint(R0);
        // Dragging an edge onto the centre gives 0, which becomes 1, so the square keeps at least
        // one pixel around the centre.
        R = std::max(std::abs(R), 1.0);
        // An event that changes nothing stops here, without notification or redraw.
        if (Moved || Resized) {
            ImgToolSetParam(Buff, Img, S.MouseToolInd, 0, R);
            int32_t W = 0, H = 0;
            ImgGetSize(Buff, Img, W, H);
            // A drag past the border pins the cross to the last pixel: on a width of 640 a mouse
            // at 700 gives 639. The inner max keeps the upper bound from going below 0 for an
            // empty image, where std::clamp would be undefined.
            P.X = std::clamp(P.X, 0, std::max(W - 1, 0));
            P.Y = std::clamp(P.Y, 0, std::max(H - 1, 0));
            ImgToolSetPoint(Buff, Img, S.MouseToolInd, 0, P);
            ImgToolNotifyChanged(Buff, Img, S.MouseToolInd, false);
            ImgWndPostUpdate(Buff, Img);
            EvtPostBuf(Buff, EvtBufToolsChanged, Img);
            EvtPostBuf(Buff, EvtBufMagnifierRefresh, Img);
        }
    }
    return tmeReleased;
}

// The cross as drawn at a zoom, in window pixels: the two lines of its
// display type (any other type draws as 0, the large cross).
struct TCrossLines {
    // Each line is stored as x1, y1, x2, y2. CursorDraw and ToolCursorNearCross index the numbers
    // in that order.
    std::array<std::array<int32_t, 4>, 2> Lines{};
};

TCrossLines CrossLines(PImgBuffer Buff, int32_t Index, const TToolImg &T, double Zoom)
{
    int32_t W = 0, H = 0;
    ArrGetSize(ImgGetDataHandle(Buff, Index), W, H);
    int32_t WW = 0, WH = 0, SX = 0, SY = 0;
    ScaleMulXY(Zoom, W, H, WW, WH);
    // Below full size the extents grow by one window pixel, which lengthens the full-width and
    // full-height lines but not the ticks.
    if (Zoom < 1) {
        ++WW;
        ++WH;
    }
    const TPoint P = ToolGetPoint(T, 0);
    ScaleMulXY(Zoom, P.X, P.Y, SX, SY);
    // The ticks and the small cross keep their window size at every zoom.
    constexpr int32_t Tick = 10;
    // Type 1 is a small cross, type 2 a full vertical line with a short horizontal tick, and type
    // 3 the reverse. With the centre at (100,50), type 2 runs down the whole height at x = 100 and
    // its tick goes from 90 to 110.
    switch (T.FlagsTool) {
    case 1: return {{{{SX - Tick, SY, SX + Tick, SY}, {SX, SY - Tick, SX, SY + Tick}}}};
    case 2: return {{{{SX, 0, SX, WH}, {SX - Tick, SY, SX + Tick, SY}}}};
    case 3: return {{{{SX, SY - Tick, SX, SY + Tick}, {0, SY, WW, SY}}}};
    default: return {{{{0, SY, WW, SY}, {SX, 0, SX, WH}}}};
    }
}

void CursorDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &, double Zoom, bool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.empty())
        return;
    int32_t W = 0, H = 0;
    ArrGetSize(ImgGetDataHandle(Buff, Index), W, H);
    const TDoublePoint &D = T->DblCoord[0];
    // Written as a negated inside test, so a NaN coordinate also counts as outside. The reset
    // waits while the button is held, so that it does not disturb a drag, and it comes before
    // CrossLines so that the lines show the resulting position.
    if (!(D.X >= 0 && D.X < W && D.Y >= 0 && D.Y < H) && !ImgToolStateGet()->MousePressed) {
        bool Changed = false;
        ImgToolResetOutside(Buff, Index, ttCursor, -1, Changed);
    }
    // CrossLines already draws an unknown type as 0. This step changes the record itself, so other
    // readers see a valid type too.
    if (T->FlagsTool < 0 || T->FlagsTool > 3)
        T->FlagsTool = 0;
    tBufPxl &B = T->BufPxl;
    for (const auto &L : CrossLines(Buff, Index, *T, Zoom).Lines)
        BufPxlLine(B, L[0], L[1], L[2], L[3], false, true);
    if (!ImgWndMagnifierVisible(Buff, Index))
        return;
    TPoint A0, C0, A, C;
    CursorSquare(*T, A0, C0);
    ScaleMulPoint(Zoom, A0, A);
    ScaleMulPoint(Zoom, C0, C);
    // The fill flag is shared by other drawing code, so it is switched off for this one rectangle
    // and put back on both the normal and the exception path.
    const bool Fill = BufPxlTranslucentFill;
    BufPxlTranslucentFill = false;
    try {
        BufPxlRectPts(B, A, C, false);
    } catch (...) {
        BufPxlTranslucentFill = Fill;
        throw;
    }
    BufPxlTranslucentFill = Fill;
}

bool CursorKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool, bool, bool)
{
    int32_t DX = 0, DY = 0;
    ToolArrowStep(Key, DX, DY);
    // Plus and minus change the half-size by one and arrows move the point. For other keys the
    // steps stay 0 and the old values are written back, after the clamps.
    const double DS = Key == VkAdd ? 1 : Key == VkSubtract ? -1 : 0;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    double R = ImgToolGetParam(Buff, Index, Tool, 0);
    // A step that would reach zero or less is not taken: at R = 1 minus leaves 1. From 1.4 it
    // gives 0.4, which the clamp below lifts to 1.
    if (R + DS > 1.5e-45)
        R += DS;
    // The inner max keeps the upper bound at 1 or more, as std::clamp needs, even when the image
    // has no size.
    R = std::clamp(R, 1.0, std::max(1.0, double(std::max(W, H))));
    ImgToolSetParam(Buff, Index, Tool, 0, R);
    const TPoint P0 = ImgToolGetPoint(Buff, Index, Tool, 0);
    const TPoint P{P0.X + DX, P0.Y + DY};
    int32_t Curr = -1;
    const bool HasCurr = ImgToolGetCurrType(Buff, Index, Curr);
    // A point outside the image still goes to ImgToolSetPoint when the tools are bound or the
    // cursor is not the current type. Otherwise the step off the image sends the cursor to the
    // centre, (319,239) for 640 by 480.
    if ((P.X >= 0 && P.X <= W - 1 && P.Y >= 0 && P.Y <= H - 1) || Buff->bIsToolsBound || !HasCurr ||
        Curr != ttCursor)
        ImgToolSetPoint(Buff, Index, Tool, 0, P);
    else {
        // Back into the image: its middle pixel and the default square.
        ImgToolSetPoint(Buff, Index, Tool, 0, TPoint{(W - 1) / 2, (H - 1) / 2});
        ImgToolSetParam(Buff, Index, Tool, 0, std::min(20, W - 1));
    }
    // Each key is reported as handled, including those that changed nothing.
    return true;
}

} // namespace

namespace {

void CursorCenter(TToolImg &T, int32_t CX, int32_t CY) { T.DblCoord[0] = ToolPointOf(CX, CY); }

// With the magnifier shown the cursor covers the magnifier's square.
bool CursorBounds(PImgBuffer Buff, int32_t Index, int32_t, TToolImg &T, TRect &Rect)
{
    const auto &P = T.DblCoord;
    const TPoint C = DoublePointRound(P[0]);
    Rect = {C.X, C.Y, C.X, C.Y};
    if (ImgWndMagnifierVisible(Buff, Index)) {
        const double R = T.Params[0];
        // The sums are rounded here, not the centre and the half-size separately as in
        // CursorRegion. A centre of 10.4 with R = 2.4 has its right edge at 13 + 1 = 14. Whole
        // numbers agree with CursorSquare.
        Rect = {RoundToInt32(P[0].X - R), RoundToInt32(P[0].Y - R), RoundToInt32(P[0].X + R) + 1,
                RoundToInt32(P[0].Y + R) + 1};
    }
    return true;
}

void CursorRegion(PImgBuffer Buff, int32_t Index, const TToolImg &T, int32_t, TDynPointArr &Pts)
{
    // Without the magnifier Pts is left as the caller passed it.
    if (T.DblCoord.empty() || !ImgWndMagnifierVisible(Buff, Index))
        return;
    const TPoint C = DoublePointRound(T.DblCoord[0]);
    const int32_t R = RoundToInt32(T.Params[0]);
    // These corners lie on the outermost pixels, with no extra one added: centre 50 and R = 20
    // give 30 and 70, where CursorSquare gives 30 and 71.
    const int32_t L = GeoSub(C.X, R), Tp = GeoSub(C.Y, R), Rt = GeoAdd(C.X, R), B = GeoAdd(C.Y, R);
    Pts = {{L, Tp}, {Rt, Tp}, {Rt, B}, {L, B}};
}

} // namespace

// What the readouts, handle steps and tool-mode buttons of the kind ask.
namespace {

// Colour images show their grey value and the three channels.
void CursorInfo(const TToolInfoAt &At, tInfoTool &I)
{
    double Z = 0;
    if (At.Buff->ImgArr[size_t(At.Index)].DataHdrImg.IndexPalette == ImgPaletteRGB) {
        const TRGBF32 V = ImgGetPixelRGB(At.Buff, At.Index, At.P0.X, At.P0.Y);
        // The weights add up to 1, so an equal-channel grey keeps its value. Channels of 200, 100
        // and 50 give 60 + 59 + 5.5 = 124.5. The grey is calibrated after weighting, while the
        // channels are shown as read.
        Z = ImgCalibrateIntens(At.Buff, At.Index, 0.3 * V.r + 0.59 * V.g + 0.11 * V.b);
        I.ToolCoordInf = At.Name + At.Cur + " Z:" + ToolInfoNum(Z) + " R:" + ToolInfoNum(V.r) +
                         " G:" + ToolInfoNum(V.g) + " B:" + ToolInfoNum(V.b);
    } else {
        Z = ImgCalibrateIntens(At.Buff, At.Index, ImgGetPixelValue(At.Buff, At.Index, At.P0.X, At.P0.Y));
        I.ToolCoordInf = At.Name + At.Cur + " I:" + ToolInfoNum(Z);
    }
    I.ToolZ = Z;
    I.ToolMetricX1 = At.CX;
    I.ToolMetricY1 = At.CY;
}

QString CursorSummary(int32_t Type, const QString &) { return ImgToolTypeName(Type); }

} // namespace

void ToolCursorInit()
{
    // CursorInside serves as both KeepInside and ResetOutside, so a change to it affects both.
    // Several of these callbacks index point 0 without a check and depend on the record having it.
    ToolKindRegister(ttCursor, {.Name = "<$Cursor$>",
                                .MeasureItem = {"mniMeasureCross", "Cursor", 1},
                                .TypeButton = {"btnCursor", "Cursor", 1},
                                .MinPoints = 1,
                                .Center = CursorCenter,
                                .Bounds = CursorBounds,
                                .MoveBy = ToolMoveFirstPoint,
                                .Outline = CursorRegion,
                                .Defaults = CursorDefaults,
                                .KeepInside = CursorInside,
                                .ResetOutside = CursorInside,
                                .PlaceInRect = CursorPlace,
                                .HitTest = CursorHitTest,
                                .MouseEdit = CursorMouseEdit,
                                .Draw = CursorDraw,
                                .KeyDown = CursorKeyDown,
                                .MousePress = tpmNone,
                                .Info = CursorInfo,
                                .Summary = CursorSummary,
                                .Label = {.Cleared = true},
                                .StoredPoints = 1,
                                .HandlePoint = ToolHandleFirst,
                                .ButtonPress = ImgWndToolActivate,
                                .MenuKeepsPress = true,
                                .OnePerImage = true,
                                .NoListButtons = true,
                                .RangeFromCursor = true,
                                .Pointer = true,
                                .HandleStepStill = true,
                                .NoColours = true,
                                .ProfileCurve = true});
}

// X and Y are window pixels here, because CrossLines works at the current zoom. CursorHitTest, in
// contrast, compares image pixels.
bool ToolCursorNearCross(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->TypeTool != ttCursor || T->DblCoord.empty())
        return false;
    const double Zoom = ImgGetZoomFactor(Buff, Index);
    // At least one pixel of tolerance, so that a thin line can still be met when the pick distance
    // is 0.
    const int32_t D = std::max(ToolPickDistance, 1);
    // Each line becomes a box widened by D on all sides. Taking min and max of the ends makes
    // their order irrelevant. With D = 3 a tick from 90 to 110 at y = 50 accepts x from 87 to 113
    // and y from 47 to 53.
    for (const auto &L : CrossLines(Buff, Index, *T, Zoom).Lines)
        if (X >= std::min(L[0], L[2]) - D && X <= std::max(L[0], L[2]) + D && Y >= std::min(L[1], L[3]) - D &&
            Y <= std::max(L[1], L[3]) + D)
            return true;
    if (!ImgWndMagnifierVisible(Buff, Index))
        return false;
    TPoint A0, C0, A, C;
    CursorSquare(*T, A0, C0);
    // The corners are computed in image pixels and then scaled, as in CursorDraw, so the test
    // follows the square that is drawn.
    ScaleMulPoint(Zoom, A0, A);
    ScaleMulPoint(Zoom, C0, C);
    int32_t Code = 0;
    RectHitTestPts(X, Y, D, A, C, Code);
    return Code >= 1 && Code <= 8;
}
