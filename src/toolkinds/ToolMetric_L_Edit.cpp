// The scale bar's layout, hit test, mouse editing, cursor and drawing. The
// whole geometry is laid out again from the tool at every call; it lives in
// window pixels, only its length follows the image's calibration.
#include "toolkinds/ToolMetric_L.h"

#include "core/Array_L.h"
#include "core/MatFun_L.h"
#include "core/Metric_H.h"
#include "core/Number_L.h"
#include "core/String_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/LanguageTranslator_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>

namespace {

// Full scale of the anchor on each axis. It is a fraction of the image and not a pixel position,
// so the bar keeps its relative place when the zoom changes.
constexpr int32_t MetricAnchorMax = 100000;
// Window coordinates of a layout stay far inside 32 bits, whatever a file
// or a calibration asks for.
constexpr int64_t MetricCoordMax = int64_t(1) << 29;

// Two saturated values can be added or subtracted without leaving int32, since the result is at
// most 2^30 in size.
int32_t MetricSat(int64_t V) { return int32_t(std::clamp(V, -MetricCoordMax, MetricCoordMax)); }

int32_t MetricRound(double V) { return MetricSat(int64_t(ToolRoundInt(V))); }

// Orientations other than 1 and 3, including unexpected values, count as horizontal, which agrees
// with the default branches of the orientation switches below.
bool MetricVertical(int32_t Orient) { return Orient == 1 || Orient == 3; }

// Windows' MulDiv: A x B / C in 64 bits, rounded half away from zero.
int64_t MetricMulDiv(int64_t A, int64_t B, int64_t C)
{
    // With A 5, B 1 and C 2 this gives (5 + 1) / 2 = 3, and with A -5 it gives -3. C must not be
    // zero; the drag code checks its range before calling.
    const int64_t P = A * B;
    const int64_t Q = (std::llabs(P) + std::llabs(C) / 2) / std::llabs(C);
    return (P < 0) != (C < 0) ? -Q : Q;
}

// The one gate to the tool's data: a non-null result has points 0 to 4, so callers index them
// without a further check. The pointer refers to the stored tool, and writes through it change
// that tool.
PToolImg MetricTool(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttMetric && T->DblCoord.size() >= 5 ? T : nullptr;
}

// The length unit of a drag: Round(W x 0.8 / 20) image pixels, at least 1.
int32_t MetricStepUnit(int32_t W) { return std::max(1, MetricRound(W * 0.8 / 20)); }

QString MetricUnitName(PImgBuffer Buff, int32_t Index)
{
    // An unknown unit gives an empty name, and the label then holds just the number and its
    // spacing.
    const int32_t Unit = ImgLengthUnit(Buff, Index);
    if (Unit < 0 || Unit >= MetricLengthUnitCount)
        return QString();
    return LngTranslate(MetricLengthUnitText(Unit), QStringLiteral("ImgWnd"));
}

// The canvas to measure the label on outside a drawing: the window's, else
// a scratch one that lives as long as this.
class TMetricCanvas {
public:
    TMetricCanvas(PImgBuffer Buff, int32_t Index)
    {
        // FCanvas may point into this object's own FScratch, so an instance must not be copied or
        // outlived by a reference taken from Canvas().
        FCanvas = ImgHasWnd(Buff, Index) ? ImgWndGetCanvas(Buff, Index) : nullptr;
        if (!FCanvas) {
            FScratch.SetSize(1, 1);
            FCanvas = &FScratch.Canvas();
        }
    }
    TCanvas &Canvas() { return *FCanvas; }

private:
    TBitmap FScratch;
    TCanvas *FCanvas = nullptr;
};

// The same offset goes to opposite sides, so the rectangle moves without changing size.
void MetricMove(TRect &R, int32_t DX, int32_t DY) { RectAddSides(DX, DY, DX, DY, R); }

} // namespace

// The order of the steps matters: the font is set before the label is measured, the label is
// measured before the box is sized, and the box is placed before bar and text are cut from it.
// Step, anchor, font size and label are written back to the tool, so even a hit test updates them.
bool ToolMetricLayoutOn(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas, TRect &Box,
                        TRect &Bar, TRect &Text, int32_t &BarLength, bool ScaleFont)
{
    const PToolImg T = MetricTool(Buff, Index, Tool);
    // Written as a negated comparison so that a NaN zoom is refused too.
    if (!T || !(Zoom > 0) || !std::isfinite(Zoom))
        return false;
    int32_t W = 0, H = 0;
    ArrGetSize(ImgGetDataHandle(Buff, Index), W, H);
    auto &P = T->DblCoord;
    int32_t Step = ToolRoundInt(P[1].X);
    int32_t Thick = ToolRoundInt(P[3].X);
    const int32_t M = std::clamp(ToolRoundInt(P[4].X), 0, 1 << 20);
    int32_t Pad = std::min(ToolRoundInt(P[4].Y), 1 << 20);
    const int32_t Orient = T->FlagsTool;

    if (T->FontSize == 0)
        T->FontSize = 9;
    int32_t Fs = std::clamp(T->FontSize, 1, ToolFontSizeMax);
    if (ScaleFont) {
        const double WZ = ImgGetZoomFactor(Buff, Index);
        // Dividing by the window zoom makes the font larger in a reduced view: size 9 at zoom 0.25
        // becomes 36, while at zoom 0.1 the 90 is held at 46.
        if (WZ > 0 && std::isfinite(WZ))
            Fs = std::clamp(ToolRoundInt(Fs / WZ), 5, 46);
    }
    Canvas.Font.Name = T->FontName.isEmpty() ? QStringLiteral("Arial") : T->FontName;
    ToolSetFontPoints(Canvas, Fs);
    Canvas.Font.Color = T->FontColor;
    Canvas.Font.Style = T->FontStyle;
    // The label is measured unturned, so Tw always runs along the text and Th across it, whatever
    // the orientation.
    Canvas.Font.Orientation = 0;

    Step = std::clamp(Step, 1, 20);
    P[1].X = Step;

    // One step is 4 percent of the image width: at W 1000, step 2 asks for 80 pixels and step 20
    // for 800. ToolScaleBarLength then replaces Len with the pixels of a round length, so the
    // final bar can differ from the request.
    int32_t Len = ToolRoundInt(W * 0.8 / 20 * Step);
    double Metric = 0;
    ToolScaleBarLength(Buff, Index, Metric, Len);
    const QString Unit = MetricUnitName(Buff, Index);
    T->WideParam = StrFloatToText(Metric, 8, DigitsPrecision, true) + QStringLiteral("  ") + Unit;
    const int32_t Tw = Canvas.TextWidth(T->WideParam), Th = Canvas.TextHeight(T->WideParam);

    Pad = std::max(Pad, 2);
    // One pixel is added to the scaled length: Len 100 at zoom 1.5 gives 151.
    const int32_t LPx = MetricSat(int64_t(MetricRound(Len * Zoom)) + 1);
    BarLength = LPx;
    // The box must hold the longer of bar and label. When the label wins, Bar is laid out too long
    // as well, and the drawing cuts it back with BarLength.
    const int32_t Long = std::max(LPx, Tw);
    Thick = std::clamp(Thick, 3, 165);
    const int32_t Across = Thick + Th;

    // A corner setting overwrites the stored anchor at each layout, so a moved anchor holds only
    // once Params[0] no longer names a corner.
    switch (ToolRoundInt(T->Params[0])) {
    case 1: P[0] = {0, 0}; break;
    case 3: P[0] = {0, MetricAnchorMax}; break;
    case 5: P[0] = {MetricAnchorMax, MetricAnchorMax}; break;
    case 7: P[0] = {MetricAnchorMax, 0}; break;
    default: break;
    }

    const int32_t ZW = MetricRound(Zoom * W), ZH = MetricRound(Zoom * H);
    int32_t L = MathInterpClampedInt(0, MetricAnchorMax, P[0].X, 0, MetricRound(Zoom * (W - 1)));
    int32_t Tp = MathInterpClampedInt(0, MetricAnchorMax, P[0].Y, 0, MetricRound(Zoom * (H - 1)));
    // Raised to the lower limit, then lowered to the upper one: a box larger
    // than the image keeps to the right and bottom.
    const auto Clamp = [](int32_t V, int64_t Lo, int64_t Hi) { return MetricSat(std::min<int64_t>(std::max<int64_t>(V, Lo), Hi)); };
    const bool Vert = MetricVertical(Orient);
    const int32_t SpanX = Vert ? Across : Long, SpanY = Vert ? Long : Across;
    // The far limit leaves room for the margin and both insets. With a scaled width of 1000, a
    // span of 81, margin 2 and inset 3 it is 1000 - 1 - 81 - 2 - 6 = 910, so an anchor at the
    // right end is brought back from 999 to 910.
    L = Clamp(L, M, int64_t(ZW) - 1 - SpanX - M - 2 * int64_t(Pad));
    Tp = Clamp(Tp, M, int64_t(ZH) - 1 - SpanY - M - 2 * int64_t(Pad));
    Box = TRect{L, Tp, L, Tp};
    RectSetSize(SpanX, SpanY, Box);

    Bar = Text = Box;
    // The unpadded box is split across its short side, with the bar above the label for 0, left of
    // it for 1, right of it for 3 and below it otherwise.
    switch (Orient) {
    case 0:
        Bar.Bottom = Bar.Top + Thick;
        Text.Top = Bar.Bottom + 1;
        break;
    case 1:
        Bar.Right = Bar.Left + Thick;
        Text.Left = Bar.Right + 1;
        break;
    case 3:
        Bar.Left = Bar.Right - Thick;
        Text.Right = Bar.Left - 1;
        break;
    default:
        Bar.Top = Bar.Bottom - Thick;
        Text.Bottom = Bar.Top - 1;
        break;
    }

    // The inset is added to the box's right and bottom, then the contents are moved in. The text
    // is moved only across the bar, because the drawing centres it lengthwise in the padded box.
    RectAddSides(0, 0, 2 * Pad, 2 * Pad, Box);
    MetricMove(Bar, Pad, Pad);
    if (Vert)
        MetricMove(Text, Pad, 0);
    else
        MetricMove(Text, 0, Pad);
    // The label is drawn turned about its origin, so the origin goes to the corner where the
    // turned text starts: down by Tw for text running up, right by Th for text running down, and
    // by both for text turned upside down.
    switch (Orient) {
    case 0: break;
    case 1: MetricMove(Text, 0, Tw); break;
    case 3: MetricMove(Text, Th, 0); break;
    default: MetricMove(Text, Tw, Th); break;
    }

    if (Zoom > 1) {
        // Finds the shift that puts a bar edge on the start of an image pixel. At zoom 8 an edge
        // at 12 shifts by -4 to 8. An edge at 5 with the box at 2 would shift by -5 and push the
        // box to -3, so it goes to the next pixel instead, by +3 to 8.
        const auto Snap = [Zoom](int32_t BarEdge, int32_t BoxEdge) {
            const double F = std::floor(BarEdge / Zoom);
            int32_t D = MetricRound(F * Zoom) - BarEdge;
            if (int64_t(BoxEdge) + D < 0)
                D = MetricRound((F + 1) * Zoom) - BarEdge;
            return D;
        };
        const int32_t DX = Snap(Bar.Left, Box.Left), DY = Snap(Bar.Top, Box.Top);
        if (DX != 0 && DY != 0) {
            MetricMove(Box, DX, DY);
            MetricMove(Bar, DX, DY);
            MetricMove(Text, DX, DY);
        }
    }

    // After snapping, the bar goes one pixel up and left and the label one pixel away from the
    // bar, while the box stays where it is.
    MetricMove(Bar, -1, -1);
    switch (Orient) {
    case 0: MetricMove(Text, 0, 1); break;
    case 1: MetricMove(Text, 1, 0); break;
    case 3: MetricMove(Text, -1, 0); break;
    default: MetricMove(Text, 0, -1); break;
    }
    return true;
}

bool ToolMetricHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *Canvas,
                       int32_t &HitPlace)
{
    const PToolImg T = MetricTool(Buff, Index, Tool);
    if (!T || !Canvas || ImgIsFFT(Buff, Index) || ImgHasCenterFlag(Buff, Index))
        return false;
    const double Z = ImgGetZoomFactor(Buff, Index);
    TRect Box, Bar, Text;
    int32_t Len = 0;
    // The layout works in window pixels, so the image point is multiplied by the same zoom before
    // it is compared with the box.
    if (!ToolMetricLayoutOn(Buff, Index, Tool, Z, *Canvas, Box, Bar, Text, Len, false))
        return false;
    int32_t Code = 0;
    RectHitTest(MetricRound(X * Z), MetricRound(Y * Z), ToolPickDistance, Box, Code);
    if (Code <= htOutside || Code > htInside)
        return false;
    const bool Vert = MetricVertical(T->FlagsTool);
    // A corner counts as the nearer end of the bar. The long sides and the interior move the whole
    // box, so only the short sides and the corners change the length.
    switch (Code) {
    case htTopLeft: HitPlace = Vert ? hpMetricTop : hpMetricLeft; break;
    case htLeft: HitPlace = Vert ? hpMetricBox : hpMetricLeft; break;
    case htBottomLeft: HitPlace = Vert ? hpMetricBottom : hpMetricLeft; break;
    case htBottom: HitPlace = Vert ? hpMetricBottom : hpMetricBox; break;
    case htBottomRight: HitPlace = Vert ? hpMetricBottom : hpMetricRight; break;
    case htRight: HitPlace = Vert ? hpMetricBox : hpMetricRight; break;
    case htTopRight: HitPlace = Vert ? hpMetricTop : hpMetricRight; break;
    case htTop: HitPlace = Vert ? hpMetricTop : hpMetricBox; break;
    default: HitPlace = hpMetricBox; break;
    }
    return true;
}

uint32_t ToolMetricMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t, bool &)
{
    const int32_t Index = S.hMouseImg, Tool = S.MouseToolInd;
    // Nothing happens unless the mouse moves with a tool captured; a return of 0 means no change.
    if (S.MouseEvent != meMove || !S.MouseCaptureMode || Tool < 0)
        return 0;
    const PToolImg T = MetricTool(Buff, Index, Tool);
    if (!T)
        return 0;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    const double Z = ImgGetZoomFactor(Buff, Index);
    TPoint I;
    ScaleDivXY(Z, S.MouseImgX, S.MouseImgY, I.X, I.Y);
    const int64_t DX = int64_t(I.X) - S.MouseCaptureX, DY = int64_t(I.Y) - S.MouseCaptureY;
    TMetricCanvas C(Buff, Index);
    TRect Box, Bar, Text;
    int32_t Len = 0;
    if (!ToolMetricLayoutOn(Buff, Index, Tool, Z, C.Canvas(), Box, Bar, Text, Len, false))
        return 0;
    const int32_t Pos = S.MouseToolPos;
    if (Pos == hpMetricBox) {
        // A zero range (a one-pixel image) keeps the anchor.
        const auto Shift = [&](double A, int64_t D, int32_t Size) {
            const int64_t Range = MetricRound(Z * (Size - 1));
            // Turns a distance in image pixels into anchor units. In an image 1001 pixels wide at
            // zoom 1 the range is 1000, so a move of 10 pixels adds 10 x 100000 / 1000 = 1000. The
            // sum is held within 0 to 100000.
            const int64_t Off = Range == 0 ? 0 : MetricMulDiv(MetricRound(D * Z), MetricAnchorMax, Range);
            return double(std::clamp<int64_t>(int64_t(ToolRoundInt(A)) + Off, 0, MetricAnchorMax));
        };
        // The layout call above has already written a corner's anchor into point 0, so the drag
        // starts from where the bar stands. Parameter 0 is then cleared, or the next layout would
        // pull the bar back into its corner.
        const TDoublePoint A = T->DblCoord[0];
        ImgToolSetDblPointRec(Buff, Index, Tool, 0, {Shift(A.X, DX, W), Shift(A.Y, DY, H)});
        ImgToolSetParam(Buff, Index, Tool, 0, 0);
    } else {
        // Measured from the end opposite the grabbed one for the whole drag.
        int64_t D = 0;
        if (!MetricVertical(T->FlagsTool))
            D = Pos == hpMetricRight ? int64_t(MetricRound(I.X * Z)) - Box.Left : int64_t(Box.Right) - MetricRound(I.X * Z);
        else
            D = Pos == hpMetricBottom ? int64_t(MetricRound(I.Y * Z)) - Box.Top : int64_t(Box.Bottom) - MetricRound(I.Y * Z);
        // Counts whole length units between the fixed end and the mouse. At W 1000 the unit is 40,
        // so 130 image pixels give 3. Division truncates toward zero: slightly past the fixed end
        // still gives 0, held at step 1, while a full unit or more past it is negative and leaves
        // the length alone.
        const int64_t N = int64_t(ToolRoundInt(D / Z)) / MetricStepUnit(W);
        if (N >= 0) {
            const int32_t Step = int32_t(std::clamp<int64_t>(N, 1, 20));
            // The step is stored in the buffer's view settings as well as in each image's scale
            // bar; images without a usable one are skipped.
            Buff->ScaleViewProps.ScaleWidth = Step;
            for (int32_t j = 0; j < int32_t(Buff->ImgArr.size()); ++j) {
                const PToolImg O = MetricTool(Buff, j, ImgToolFindMetric(Buff, j));
                if (O)
                    O->DblCoord[1] = {double(Step), std::nearbyint(O->DblCoord[1].Y)};
            }
        }
    }
    ImgToolSyncMetricToAll(Buff, Index);
    return tmeRedraw;
}

void ToolMetricSetCursor(PImgBuffer Buff, tImgToolState &S)
{
    int32_t Code = 0;
    // Both ends of a direction share a cursor, since dragging either changes the length along the
    // same axis. A place not listed passes code 0.
    switch (S.MouseToolPos) {
    case hpMetricLeft:
    case hpMetricRight: Code = 102; break;
    case hpMetricBottom:
    case hpMetricTop: Code = 101; break;
    case hpMetricBox: Code = 4; break;
    default: break;
    }
    ToolSetCursor(Buff, S.hMouseImg, Code);
}

void ToolMetricDrawOn(PImgBuffer Buff, int32_t Index, double Zoom, TCanvas &Canvas, const TRect &Place,
                      bool ScaleFont)
{
    const int32_t Tool = ImgToolFindMetric(Buff, Index);
    const PToolImg T = MetricTool(Buff, Index, Tool);
    if (!T || ImgIsFFT(Buff, Index) || ImgHasCenterFlag(Buff, Index))
        return;
    bool Changed = false;
    ImgToolResetOutside(Buff, Index, ttMetric, -1, Changed);
    int32_t W = 0, H = 0;
    ArrGetSize(ImgGetDataHandle(Buff, Index), W, H);
    // On a page the zoom comes from the place of the image; in a window the
    // canvas may start at a scrolled image point.
    TPoint Off{-ToolDrawOrigin.X, -ToolDrawOrigin.Y};
    double Z = Zoom;
    // The placeholder rectangle has zero width and keeps the given zoom. A real place sets its
    // own: an image 1000 pixels wide placed 500 wide is drawn at 0.5, offset to the place's
    // corner.
    if (RectWidth(Place) > 1 && W > 0) {
        Z = double(RectWidth(Place)) / W;
        Off = {Place.Left, Place.Top};
    }
    TRect Box, Bar, Text;
    int32_t LPx = 0;
    if (!ToolMetricLayoutOn(Buff, Index, Tool, Z, Canvas, Box, Bar, Text, LPx, ScaleFont))
        return;
    MetricMove(Box, Off.X, Off.Y);
    MetricMove(Bar, Off.X, Off.Y);
    MetricMove(Text, Off.X, Off.Y);
    const int32_t Orient = T->FlagsTool;
    const bool Vert = MetricVertical(Orient);

    // Pen and brush are put back at the end. The font keeps what the layout set, apart from its
    // angle, which returns to 0.
    const TCanvasPen OldPen = Canvas.Pen;
    const TCanvasBrush OldBrush = Canvas.Brush;
    Canvas.Pen.Width = 0;
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Mode = pmCopy;
    Canvas.Brush.Style = bsSolid;
    const TScaleViewProps &SV = Buff->ScaleViewProps;
    if (T->BkgColor != clNone) {
        CanvasSetColors(T->BkgColor, T->BkgColor, Canvas);
        if (SV.ScaleBarBkgVis && SV.ScaleTxtBkgVis) {
            Canvas.Rectangle(Box.Left, Box.Top, Box.Right, Box.Bottom);
        } else if (SV.ScaleBarBkgVis || SV.ScaleTxtBkgVis) {
            const bool BarPart = SV.ScaleBarBkgVis != 0;
            TRect R = Box;
            // With one background wanted, the box is split at the text origin. The layout has
            // moved that origin to the label's side next to the bar for the turned orientations
            // too, so one edge serves as the border in each case.
            switch (Orient) {
            case 0: (BarPart ? R.Bottom : R.Top) = Text.Top; break;
            case 1: (BarPart ? R.Right : R.Left) = Text.Left; break;
            case 3: (BarPart ? R.Left : R.Right) = Text.Left; break;
            default: (BarPart ? R.Top : R.Bottom) = Text.Top; break;
            }
            Canvas.Rectangle(R.Left, R.Top, R.Right, R.Bottom);
        }
    }

    CanvasSetColors(T->Color, T->Color, Canvas);
    // The laid out bar may be as long as the label; here it is cut to its true length, so that it
    // spans the distance the label names.
    if (Vert)
        Bar.Bottom = MetricSat(int64_t(Bar.Top) + LPx);
    else
        Bar.Right = MetricSat(int64_t(Bar.Left) + LPx);
    const int32_t L = Bar.Left, Tp = Bar.Top, R = Bar.Right, B = Bar.Bottom;
    const int32_t Th = std::clamp(SV.ScaleThick, 0, 165);
    const int32_t N = std::clamp(ToolRoundInt(T->DblCoord[2].X), 1, 1000);
    // Each division is computed from the two ends instead of adding up a rounded step, so errors
    // do not build up. From 10 to 110 in 3 parts the marks are 10, 43, 77 and 110.
    const auto At = [N](int32_t A, int32_t Bd, int32_t i) { return MetricRound(A + double(i) * (Bd - A) / N); };
    const auto Fill = [&](int32_t A, int32_t Bt, int32_t C, int32_t D) { CanvasDrawRect(A, Bt, C, D, Canvas, true); };
    switch (ToolRoundInt(T->DblCoord[2].Y)) {
    case 0:
        // The frame is thickened by drawing its outline again, shifted by one pixel each time, Th
        // + 1 times in total. Inside it the cells alternate, starting with a filled one.
        for (int32_t i = 0; i <= Th; ++i) {
            if (Vert)
                CanvasDrawRect(L + i, Tp, R + i, B, Canvas, false);
            else
                CanvasDrawRect(L, Tp + i, R, B + i, Canvas, false);
        }
        for (int32_t i = 0; i < N; ++i) {
            if (Vert)
                CanvasDrawRect(L, At(Tp, B, i), R, At(Tp, B, i + 1), Canvas, i % 2 == 0);
            else
                CanvasDrawRect(At(L, R, i), Tp, At(L, R, i + 1), B, Canvas, i % 2 == 0);
        }
        break;
    case 1:
        // A base line on the side facing the label, followed by N + 1 ticks, because N segments
        // have one more boundary than cells.
        switch (Orient) {
        case 0: Fill(L, B, R + Th, B + Th); break;
        case 1: Fill(R, Tp, R + Th, B + Th); break;
        case 3: Fill(L, Tp, L + Th, B + Th); break;
        default: Fill(L, Tp, R - Th, Tp - Th); break;
        }
        for (int32_t i = 0; i <= N; ++i) {
            if (Vert)
                Fill(L, At(Tp, B, i), R, At(Tp, B, i) + Th);
            else
                Fill(At(L, R, i), Tp, At(L, R, i) + Th, B);
        }
        break;
    case 2:
        // A line through the middle of the bar with a cap across each end; the segment count plays
        // no part here.
        if (Vert) {
            const int32_t C = (L + R) / 2;
            Fill(L, Tp, R + Th, Tp + Th);
            Fill(L, B, R + Th, B + Th);
            Fill(C, Tp, C + Th, B);
        } else {
            const int32_t C = (Tp + B) / 2;
            Fill(L, Tp, L + Th, B + Th);
            Fill(R, Tp, R + Th, B + Th);
            Fill(L, C, R, C + Th);
        }
        break;
    case 3:
        // A single line without caps, on the label's side when vertical and through the middle
        // when horizontal.
        if (Orient == 1)
            Fill(R, Tp, R + Th, B);
        else if (Orient == 3)
            Fill(L, Tp, L + Th, B);
        else {
            const int32_t C = (Tp + B) / 2;
            Fill(L, C, R, C + Th);
        }
        break;
    default:
        break;
    }

    if (!T->WideParam.trimmed().isEmpty()) {
        Canvas.Font.Color = T->FontColor;
        Canvas.Brush.Style = bsClear;
        // Angles are in tenths of a degree. An orientation outside 0 to 3 is drawn at 1800,
        // matching the default branch of the layout.
        static constexpr int32_t Angles[] = {0, 900, 1800, 2700};
        CanvasSetFontAngle(Canvas, Orient >= 0 && Orient <= 3 ? Angles[Orient] : 1800);
        const int32_t Tw = Canvas.TextWidth(T->WideParam);
        int32_t X = Text.Left, Y = Text.Top;
        // Centres the label along the padded box: a box 106 wide and a label of 60 move it by 23.
        // In a vertical bar the text width is measured against the box height, since the text runs
        // that way.
        if (!Vert && RectWidth(Text) < RectWidth(Box))
            X += (RectWidth(Box) - Tw) / 2;
        if (Vert && RectHeight(Text) < RectHeight(Box))
            Y += (RectHeight(Box) - Tw) / 2;
        Canvas.TextOut(X, Y, T->WideParam);
        CanvasSetFontAngle(Canvas, 0);
    }
    Canvas.Pen = OldPen;
    Canvas.Brush = OldBrush;
}
