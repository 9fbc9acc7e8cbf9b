// The Marker's hit test, mouse and key editing, cursor and drawing.
#include "toolkinds/ToolMarker_L.h"

#include "core/Number_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolCircle_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>

// Hit testing, dragging, arrow-key moves and drawing of a marker, all working on the same three
// points in image pixels. Point 2 is an offset from point 0, so changing point 0 alone carries the
// text box along. Each of these paths first fetches the tool through MarkerOf, whose size check is
// what lets the rest index points 0 to 2 freely. Hit testing and drawing then need MarkerInRange
// before they turn points into 32-bit window coordinates. Both measure the text with
// ToolMarkerTextSize, so the box that can be grabbed matches the box that is drawn.
uint32_t MarkerBorderColor = 0x00FF00;

namespace {

// Window coordinates beyond this are not drawn or hit: the sums of the
// drawing stay inside 32 bits.
constexpr double MarkerWindowLimit = double(1 << 29);

// A marker with its three points, each of which lies within the window
// range at Zoom; nullptr otherwise (a record read short is neither drawn
// nor hit nor edited).
PToolImg MarkerOf(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttMarker && T->DblCoord.size() >= 3 ? T : nullptr;
}

// Expects a tool that MarkerOf has accepted, since it reads three points unchecked. The
// comparisons are written negated so that a NaN zoom or coordinate fails too. At zoom 2 a
// coordinate of 268435456 reaches the limit exactly and is refused.
bool MarkerInRange(const TToolImg &T, double Zoom)
{
    if (!(Zoom > 0) || !std::isfinite(Zoom))
        return false;
    for (size_t K = 0; K < 3; ++K) {
        const TDoublePoint &P = T.DblCoord[K];
        if (!(std::fabs(P.X * Zoom) < MarkerWindowLimit && std::fabs(P.Y * Zoom) < MarkerWindowLimit))
            return false;
    }
    return true;
}

TPoint MarkerZoomed(const TDoublePoint &P, double Zoom)
{
    return {ToolRoundInt(P.X * Zoom), ToolRoundInt(P.Y * Zoom)};
}

// The flag's height, held to the window range.
int32_t MarkerFlagHeight(const TToolImg &T)
{
    // This height is not multiplied by the zoom, so the range check does not bound it by itself:
    // at zoom 0.5 a value near 2^30 passes there, and only this clamp brings it down to 2^29.
    return ToolRoundInt(std::clamp(T.DblCoord[1].X, -MarkerWindowLimit, MarkerWindowLimit));
}

// The pointer's width as drawn: a width from a file outside the slider's
// range is held to it.
int32_t MarkerPointerWidth(const TToolImg &T) { return std::clamp(T.MarkerParams.nPntrWidth, 1, 11); }

int32_t MarkerCursorCode(PImgBuffer, const tImgToolState &S)
{
    switch (S.MouseToolPos) {
    case hpMarkerFlag:
    case hpMarkerBox: return 100;
    case hpMarkerPointer: return 4;
    default: return -1;
    }
}

// The canvas font comes back when the scope ends.
class TMarkerFontScope {
public:
    explicit TMarkerFontScope(TCanvas &C) : FC(C), FFont(C.Font) {}
    ~TMarkerFontScope() { FC.Font = FFont; }
    // A copy would put the font back a second time, at the end of its own life.
    TMarkerFontScope(const TMarkerFontScope &) = delete;
    TMarkerFontScope &operator=(const TMarkerFontScope &) = delete;

private:
    TCanvas &FC;
    TCanvasFont FFont;
};

// Brush style and the translucent fill come back when the drawing ends.
class TMarkerDrawScope {
public:
    // The old style and fill flag are saved in the initialisers, before the body clears the flag.
    // Because the destructor restores them, the drawing may return early at any point after this
    // object exists.
    explicit TMarkerDrawScope(TCanvas &C) : FC(C), FStyle(C.Brush.Style), FFill(BufPxlTranslucentFill)
    {
        BufPxlTranslucentFill = false;
    }
    ~TMarkerDrawScope()
    {
        BufPxlTranslucentFill = FFill;
        FC.Brush.Style = FStyle;
        // The pen width is set to 1 rather than to an earlier value; pen and brush colours and the
        // font are not put back here.
        FC.Pen.Width = 1;
    }
    TMarkerDrawScope(const TMarkerDrawScope &) = delete;
    TMarkerDrawScope &operator=(const TMarkerDrawScope &) = delete;

private:
    TCanvas &FC;
    int32_t FStyle;
    bool FFill;
};

// Draws an outline only, and hands pen colour and brush style back so that several frames can
// follow each other without disturbing the caller's brush.
void MarkerFrame(tBufPxl &Bp, TCanvas &C, uint32_t Color, int32_t L, int32_t T, int32_t R, int32_t B)
{
    const uint32_t Old = C.Pen.Color;
    const int32_t Style = C.Brush.Style;
    C.Pen.Color = Color;
    C.Brush.Style = bsClear;
    BufPxlRect(Bp, L, T, R, B, false);
    C.Brush.Style = Style;
    C.Pen.Color = Old;
}

} // namespace

// Blanks inside the text stay: " a b\n" gives B = 1 and E = 4, hence "a b". For a text of blanks
// alone B runs up to E, the second loop does not start and the result is empty.
QString ToolMarkerTrim(const QString &Text)
{
    qsizetype B = 0, E = Text.size();
    while (B < E && Text[B].unicode() <= 0x20)
        ++B;
    while (E > B && Text[E - 1].unicode() <= 0x20)
        --E;
    return Text.mid(B, E - B);
}

QSize ToolMarkerTextSize(TCanvas &Canvas, const TToolImg &T, double Zoom, const QString &Text)
{
    // A zoom that is not finite must not reach the rounding, so it falls back to the smallest
    // size. A 10 point font at zoom 0.25 gives 2.5 and is raised to 6 by the clamp below.
    const double Size = std::isfinite(Zoom) ? double(T.FontSize) * Zoom : 6;
    Canvas.Font.Name = T.FontName;
    Canvas.Font.Style = T.FontStyle;
    Canvas.Font.Orientation = 0;
    ToolSetFontPoints(Canvas, std::clamp(NumRoundSatExt(Size), 6, ToolFontSizeMax));
    // The font is set for an empty text as well and stays on the canvas; a caller that must not
    // disturb it needs a TMarkerFontScope around the call.
    return Text.isEmpty() ? QSize(0, 0) : Canvas.TextBlockSize(Text);
}

// X and Y are image pixels and are scaled like the marker's points, so all distances are compared
// in window pixels. HitPlace is written only when the marker passes the checks at the top; on that
// early false it keeps its old value.
bool ToolMarkerHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                       int32_t &HitPlace)
{
    const PToolImg T = MarkerOf(Buff, Index, Tool);
    const double Z = ImgGetZoomFactor(Buff, Index);
    if (!T || !MarkerInRange(*T, Z))
        return false;
    const TPoint W = MarkerZoomed({double(X), double(Y)}, Z);
    const TPoint Anchor = MarkerZoomed(T->DblCoord[0], Z), Off = MarkerZoomed(T->DblCoord[2], Z);
    const int32_t H = MarkerFlagHeight(*T);
    const TMarkerToolParams &MP = T->MarkerParams;
    const bool HasText = !ToolMarkerTrim(T->TxtParam).isEmpty();
    // With a visible text the flag's hit area sits at the centre of the text box instead of at the
    // anchor.
    TPoint A = Anchor;
    if (HasText && MP.bTextVis)
        A = {A.X + Off.X, A.Y + Off.Y};
    const int32_t Tol = std::max(7, ToolRoundInt(ToolPickDistance * Z));

    bool Flag = false, Pointer = false, Box = false;
    int32_t Code = htOutside;
    RectHitTestPts(W.X, W.Y, Tol, {A.X, A.Y - H}, {A.X + H / 2, A.Y}, Code);
    if (Code != htOutside) {
        // Without a pointer there is no separate anchor to grab, so this spot is reported as the
        // pointer, which makes the mouse edit drag the whole marker.
        if (HasText && !MP.bPntrVis)
            Pointer = true;
        else
            Flag = true;
    }
    if (HasText && Canvas && MP.bPntrVis) {
        QSize Sz;
        {
            // Measured as drawn: the text shown, in the font of this zoom.
            const TMarkerFontScope Keep(*Canvas);
            Sz = ToolMarkerTextSize(*Canvas, *T, Z, ToolMarkerTrim(T->WideParam));
        }
        const TPoint C{Anchor.X + Off.X, Anchor.Y + Off.Y};
        // The line is tested only when the box is well away from the anchor: with a tolerance of
        // 7, more than 42 window pixels. An earlier Pointer hit is kept.
        if (PointDistance(Anchor, C) > 6.0 * Tol) {
            GeoSegmentHitTest(W.X, W.Y, Tol, Anchor, C, Code);
            Pointer = Pointer || Code != shtMiss;
        }
        const int32_t HW = Sz.width() / 2, HH = Sz.height() / 2;
        RectHitTestPts(W.X, W.Y, Tol, {C.X - HW, C.Y - HH}, {C.X + HW, C.Y + HH}, Code);
        Box = Code != htOutside;
    }
    // The areas can overlap, so the order decides: the box wins over the flag, and the flag over
    // the pointer line.
    HitPlace = Box ? hpMarkerBox : Flag ? hpMarkerFlag : Pointer ? hpMarkerPointer : hpMarkerNone;
    return Box || Flag || Pointer;
}

// Answers 0 only when there is no usable marker or the mouse is not captured; otherwise
// tmeChanged, even if the event moved nothing.
uint32_t ToolMarkerMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t ToolMode, bool &KeepCursorInside)
{
    const int32_t Img = S.hMouseImg, Tool = S.MouseToolInd;
    const PToolImg T = Tool >= 0 ? MarkerOf(Buff, Img, Tool) : nullptr;
    if (!T || !S.MouseCaptureMode)
        return 0;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Img, W, H);
    const TRect R{0, 0, W - 1, H - 1};
    int32_t DX = 0, DY = 0;
    ToolMouseStep(Buff, S, DX, DY);
    auto &P = T->DblCoord;
    if (S.MouseEvent == meMove) {
        if (ToolMode == tmCreating) {
            // During creation the anchor stays put and only the box offset follows the mouse.
            P[2] = {P[2].X + DX, P[2].Y + DY};
            ImgWndPostUpdate(Buff, Img);
        } else if (T->Enable != 0) {
            // When ToolLimitSelMove answers true, this marker's points are not changed here.
            if ((DX != 0 || DY != 0) && !ToolLimitSelMove(Buff, Img, Tool, DX, DY)) {
                const int32_t Pos = S.MouseToolPos;
                // The shift state is compared for equality, so Shift and the left button with a
                // further key held moves the single part, not the whole marker.
                const bool Whole =
                    (S.KeyShiftState == (ssShift | ssLeft) && (Pos == hpMarkerFlag || Pos == hpMarkerBox)) ||
                    Pos == hpMarkerPointer;
                if (Whole) {
                    P[0] = {P[0].X + DX, P[0].Y + DY};
                    DoublePointClamp(P[0], R);
                } else {
                    ToolLimitMoveBound(Buff, Img, Tool, DX, DY);
                    if (Pos == hpMarkerFlag) {
                        // The box stays where it is, also when the anchor
                        // stops at the image's edge.
                        const TDoublePoint Was = P[0];
                        P[0] = {P[0].X + DX, P[0].Y + DY};
                        DoublePointClamp(P[0], R);
                        // The offset gives up what the anchor really moved, not the mouse step. In
                        // an image 100 wide, an anchor at 98 with offset 20 and a step of 5 stops
                        // at 99; the offset becomes 19 and the box centre stays at 118.
                        P[2] = {P[2].X - (P[0].X - Was.X), P[2].Y - (P[0].Y - Was.Y)};
                    } else if (Pos == hpMarkerBox) {
                        P[2] = {P[2].X + DX, P[2].Y + DY};
                    }
                }
            }
            ImgWndPostUpdate(Buff, Img);
        }
    } else if (S.MouseEvent == meRelease) {
        // Capture is off for the calls of this branch and on again at its end, so a return added
        // in between would have to restore it.
        S.MouseCaptureMode = false;
        // Runs before the creation is ended or the history is pushed, so that both find the
        // corrected points.
        ImgToolKeepInside(Buff, Img, S.MouseToolType, Tool, KeepCursorInside);
        if (ToolMode == tmCreating) {
            ToolCreateEnd(Buff, Img, Tool, ttMarker, tceSnapshot, KeepCursorInside);
        } else if (S.MouseButton == mbLeft) {
            ToolHistoryPush(Buff, Img);
        }
        ImgWndPostUpdate(Buff, Img);
        S.MouseCaptureMode = true;
    }
    return tmeChanged;
}

void ToolMarkerSetCursor(PImgBuffer Buff, tImgToolState &S) { ToolCircularSetCursor(Buff, S, MarkerCursorCode); }

// Answers false for a key that gives no step, for an unusable marker and for a step refused at the
// image's edge.
bool ToolMarkerKeyDown(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool, bool, bool)
{
    const PToolImg T = MarkerOf(Buff, Index, Tool);
    int32_t DX = 0, DY = 0;
    ToolArrowStep(Key, DX, DY);
    if (!T || (DX == 0 && DY == 0))
        return false;
    if (ToolLimitSelMove(Buff, Index, Tool, DX, DY))
        return true;
    const TDoublePoint P{T->DblCoord[0].X + DX, T->DblCoord[0].Y + DY};
    // The rounded target is tested and the step refused as a whole, whereas a mouse drag clamps
    // the anchor to the edge.
    if (Buff->bIsToolsBound && !ToolPointIn(ToolImageRect(Buff, Index), ToolRoundPoint(P)))
        return false;
    T->DblCoord[0] = P;
    return true;
}

void ToolMarkerDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool ForPrint)
{
    PToolImg T = MarkerOf(Buff, Index, Tool);
    if (!T)
        return;
    // Drawing can change the tool here: an anchor outside the image is reset first, but not while
    // a mouse button is down, when a drag may be under way. The marker is fetched and checked
    // again afterwards, because the reset may have altered it.
    if (!ToolPointIn(ToolImageRect(Buff, Index), ToolRoundPoint(T->DblCoord[0])) &&
        !ImgToolStateGet()->MousePressed) {
        bool Changed = false;
        ImgToolResetOutside(Buff, Index, ttMarker, -1, Changed);
        T = MarkerOf(Buff, Index, Tool);
    }
    if (!T || !MarkerInRange(*T, Zoom))
        return;
    const TMarkerDrawScope Scope(Canvas);
    tBufPxl &Bp = T->BufPxl;
    const TMarkerToolParams &MP = T->MarkerParams;
    const int32_t H = MarkerFlagHeight(*T);
    const QString Text = ToolMarkerTrim(T->WideParam);
    const TPoint Org = ToolDrawOrigin;
    const TPoint Z0 = MarkerZoomed(T->DblCoord[0], Zoom);
    TPoint A{Z0.X - Org.X, Z0.Y - Org.Y};

    if (!MP.bTextVis && !MP.bPntrVis) {
        Canvas.Pen.Color = T->Color;
        Canvas.Brush.Color = T->Color;
        Canvas.Brush.Style = bsSolid;
        const bool Fill = T->BkgColorVisible;
        // With H = 18 this is a pole 18 high, and the next call adds a 9 by 9 cloth at its upper
        // end.
        BufPxlRect(Bp, A.X, A.Y - H, A.X + 1, A.Y, Fill);
        BufPxlRect(Bp, A.X, A.Y - H, A.X + H / 2, A.Y - H / 2, Fill);
    }
    const int32_t S = ToolRoundInt(ToolHandleSize * Zoom);
    const TPoint O = MarkerZoomed(T->DblCoord[2], Zoom);
    const TPoint C{A.X + O.X, A.Y + O.Y};

    if (MP.bPntrVis) {
        const int32_t Wd = MarkerPointerWidth(*T);
        Canvas.Pen.Width = Wd;
        // A box close to the anchor leaves no room for the arrow head, so only the line is drawn.
        // Without a shown text there is no box in the way and the head is drawn at any distance.
        const bool Near = PointDistance(A, C) <= 6.0 * S && MP.bTextVis && !Text.isEmpty();
        TPoint Tip = A;
        // The head grows with the line by integer halves: width 1 gives 3 * S, width 11 gives 8 *
        // S.
        if (!Near)
            BufPxlArrowHead(Bp, C, Tip, (3 + Wd / 2) * S, true, MP.bPntrFill);
        TPoint From, To;
        GeoPointAlong(Tip, C, Wd / 2, From);
        GeoPointAlong(C, Tip, Wd, To);
        BufPxlLineTo(Bp, From, To);
        Canvas.Pen.Width = 1;
    }

    // The flag or pointer is already drawn by now; a marker without a shown text ends here and its
    // szTxt keeps the former size.
    if (Text.isEmpty() || !MP.bTextVis)
        return;
    const QSize Sz = ToolMarkerTextSize(Canvas, *T, Zoom, Text);
    Canvas.Font.Color = T->FontColor;
    const int32_t Cx = Sz.width(), Cy = Sz.height();
    T->szTxt = tSizeWH{Cx, Cy};
    const int32_t L = C.X - Cx / 2, Tp = C.Y - Cy / 2;
    Canvas.Pen.Color = T->BkgColor;
    Canvas.Brush.Color = T->BkgColor;
    Canvas.Brush.Style = T->BkgColorVisible ? bsSolid : bsClear;
    // When BurnPxl is set, the background and all frames are left out and only the text is drawn.
    if (!Bp.BurnPxl) {
        // A text of 40 by 16 centred on (100, 50) has L = 80 and Tp = 42, so the background spans
        // (77, 40) to (122, 58). The active and border frames use the same corners.
        if (T->BkgColorVisible)
            BufPxlRect(Bp, L - 3, Tp - 2, L + Cx + 2, Tp + Cy, true);
        if (!ForPrint || Buff->ToolLegendViewProps.bIsMarkActTool) {
            int32_t Curr = -1;
            ImgToolGetCurrType(Buff, Index, Curr);
            if (T->Active && Curr == ttMarker)
                MarkerFrame(Bp, Canvas, ToolActiveColor, L - 3, Tp - 2, L + Cx + 2, Tp + Cy);
            else if (MP.bBorderVis)
                MarkerFrame(Bp, Canvas, MarkerBorderColor, L - 3, Tp - 2, L + Cx + 2, Tp + Cy);
        }
        // The selection frame lies one pixel further out, so it can show together with the active
        // or border frame.
        if (T->Select) {
            MarkerFrame(Bp, Canvas, ToolSelectedPenColor, L - 4, Tp - 3, L + Cx + 3, Tp + Cy + 1);
            if (ForPrint && !Buff->ToolLegendViewProps.bIsMarkActTool)
                MarkerFrame(Bp, Canvas, clBlack, L - 3, Tp - 2, L + Cx + 2, Tp + Cy);
        }
    }
    ToolDrawText(Buff, Index, Bp, L, Tp, Text, T->BkgColorVisible ? 255 : 0);
}
