// Measurement labels: the text of a tool's values, its box beside the tool and
// the passes that draw the labels of one tool or of all tools of an image.
#include "toolkinds/ToolLabel_L.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/Metric_H.h"
#include "core/String_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "services/LanguageTranslator_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int32_t LabelPrecision = 7;
// Bounds for the size after division by the zoom in ToolDrawLabelBox; ToolFontSizeMax still caps
// the result afterwards.
constexpr int32_t LabelFontMin = 5, LabelFontMax = 46;

// What the buffer wants in a label: L, A and S switch the length, area and sum lines, N puts the
// name before a value and U the unit after it.
struct TLabelSwitches {
    bool L = false, A = false, S = false, N = false, U = false;
};

// Reads the settings in one go, so that all lines of one label follow the same switches.
TLabelSwitches LabelSwitches(PImgBuffer Buff)
{
    TLabelSwitches W;
    ImgBuffGetPaintToolValues(Buff, W.L, W.A, W.S);
    ImgBuffGetPaintToolPrmName(Buff, W.N);
    W.U = ImgBuffGetPaintToolLegUns(Buff);
    return W;
}

QString Fmt(double V, int32_t Digits) { return StrFloatToText(V, LabelPrecision, Digits, true); }

// The legend font of the buffer at Size pixels.
void SetLegendFont(PImgBuffer Buff, TCanvas &C, int32_t Size)
{
    // The canvas is shared with other drawing, so each font property the label needs is set,
    // including an orientation of 0 against an angle left from before.
    C.Font.Name = ImgBuffGetToolLegendFontName(Buff);
    C.Font.Style = ImgBuffGetToolLegendFontStyle(Buff);
    C.Font.Color = TColor(ImgBuffGetToolLegendFontColor(Buff));
    C.Font.Height = -Size;
    C.Font.Orientation = 0;
}

} // namespace

// Maps a level to 0..255. Level 0 gives -1 and is clamped to 0, level 1 gives 84, level 2 gives
// 170 and level 3 exactly 255, which ToolDrawLabelText treats as no background.
int32_t ToolLabelTransparency(int32_t Level)
{
    return std::clamp(int32_t(std::nearbyint(Level * 85.33333333333333 - 1)), 0, 255);
}

// Both conditions must hold for DigitsPrecision; a calibrated image whose X unit is 0 still shows
// its values with PixelDigits.
int32_t ToolLabelDigits(PImgBuffer Buff, int32_t Index)
{
    return ImgGetUnitX(Buff, Index) != 0 && ImgIsCalibrated(Buff, Index) ? DigitsPrecision : PixelDigits;
}

// The clamp keeps an out of range unit from reaching the text lookup. FFT images and those with
// the centre flag measure reciprocal lengths, so a unit text of nm becomes 1/nm.
QString ToolLabelLengthUnit(PImgBuffer Buff, int32_t Index)
{
    const int32_t Unit = std::clamp(ImgLengthUnit(Buff, Index), 0, 4);
    QString U = LngTranslate(MetricLengthUnitText(Unit), QStringLiteral("ImgWnd"));
    if (ImgIsFFT(Buff, Index) || ImgHasCenterFlag(Buff, Index))
        U.prepend(QStringLiteral("1/"));
    return U;
}

// Fills the tool's text fields from its current values, with the kind's TToolLabelLines deciding
// which lines exist. Lines are joined by a carriage return. With legends switched off it returns
// early and the old texts stay, so drawing code has to check that switch itself, as
// ToolDrawKindLabel does.
void ToolMeasureText(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg Tp = ImgToolGet(Buff, Index, Tool);
    if (!Tp || !ImgBuffGetPaintToolLegend(Buff))
        return;
    TToolImg &T = *Tp;
    const TLabelSwitches W = LabelSwitches(Buff);
    const QString U = ToolLabelLengthUnit(Buff, Index);
    int32_t AngleUnit = 0;
    ImgGetAngleUnit(Buff, Index, AngleUnit);
    const QString V = LngTranslate(MetricAngleUnitText(std::clamp(AngleUnit, 0, 1)));
    const int32_t D = ToolLabelDigits(Buff, Index);
    auto F = [D](double X) { return Fmt(X, D); };
    auto Fs = [](double X) { return Fmt(X, DigitsPrecision); };
    // Without names the key is dropped altogether and the line starts with its number.
    auto Name = [&W](const QString &Key) { return W.N ? LngTranslate(Key) : QString(); };
    // Only the joined text is always rebuilt; the length, area and sum texts keep their old
    // contents unless the kind asks for Cleared or they are written below.
    T.TxtLegend.clear();
    const TToolKind *K = ToolKindFind(T.TypeTool);
    const TToolLabelLines Lines = K ? K->Label : TToolLabelLines{};
    if (Lines.Cleared) {
        T.TxtLegLen.clear();
        T.TxtLegArea.clear();
        T.TxtLegSum.clear();
    }
    if (Lines.First && Lines.Value) {
        tInfoTool I;
        // For a SumsOnDemand kind the area switch alone is enough to ask for the sums: with S off
        // and A on, SumOn is true here but false for other kinds.
        const bool SumOn = Lines.SumsOnDemand ? W.S || W.A : W.S;
        // A line's label without sums shows its length alone: the readout with
        // its texts is not made for it.
        if (Lines.LengthAlone && !SumOn)
            I.ToolLength = ImgToolGetLength(Buff, Index, Tool);
        else
            ImgToolGetInfo(Buff, Index, Tool, SumOn, I);
        // Value and By are pointers to members of tInfoTool, so the kind picks which field is
        // shown. With By set, 12 and 8 read as "12 x 8", before any decimals.
        T.TxtLegLen = F(I.*Lines.Value);
        if (Lines.By)
            T.TxtLegLen += QStringLiteral(" x ") + F(I.*Lines.By);
        // An on demand kind without sums keeps its area text untouched, because the short path
        // above fills in ToolLength and nothing else.
        if (!Lines.SumsOnDemand || SumOn)
            T.TxtLegArea = F(I.ToolArea);
        // The sum takes DigitsPrecision even on an image without calibration, unlike length and
        // area.
        if (SumOn)
            T.TxtLegSum = Fs(I.ToolSum);
        // The separate texts above are written whether or not the length is switched on; the
        // switch governs only the joined label.
        if (W.L) {
            T.TxtLegend = Name(QString::fromLatin1(Lines.First)) + T.TxtLegLen;
            if (Lines.InAngleUnit)
                T.TxtLegend += QStringLiteral(" ") + V;
            else if (W.U)
                T.TxtLegend += QStringLiteral(" ") + U;
            // Sub-type 1 of such a kind gets its angle as a second line, in the angle unit and not
            // the length unit.
            if (Lines.SubTypeAngle && T.SubType == 1)
                T.TxtLegend += QStringLiteral("\r") + Name(QStringLiteral("<$Angle=$>")) + F(I.ToolAngle) +
                               QStringLiteral(" ") + V;
        }
    }
    // This line does not depend on the length block: it uses the stored area text, and the
    // separator is added only if a line stands before it.
    if (Lines.Area && W.A) {
        if (!T.TxtLegend.isEmpty())
            T.TxtLegend += QStringLiteral("\r");
        T.TxtLegend += Name(QStringLiteral("<$Area=$>")) + T.TxtLegArea;
        if (W.U)
            T.TxtLegend += QStringLiteral(" ") + U + QStringLiteral("^2");
    }
    // An empty sum leaves out the whole line, so no bare name appears without a number.
    if (W.S && !T.TxtLegSum.isEmpty()) {
        if (!T.TxtLegend.isEmpty())
            T.TxtLegend += QStringLiteral("\r");
        T.TxtLegend += Name(QStringLiteral("<$Sum=$>")) + T.TxtLegSum;
    }
}

// Works out where the label goes and hands back corners and font size in Box; it sets the canvas
// font but draws nothing. The tool's TxtLegend must be up to date, so ToolMeasureText comes first.
bool ToolDrawLabelBox(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas, bool ScaleFont,
                      const TPoint &A, const TPoint &B, int32_t OffsetX, int32_t OffsetY, TToolLabelBox &Box,
                      bool Above)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return false;
    int32_t Size = ImgBuffGetToolLegendFontSize(Buff);
    if (ScaleFont) {
        // Dividing by the zoom works against the image's scaling: size 12 at zoom 0.5 becomes 24,
        // while at zoom 4 it becomes 3 and is raised to 5. A zoom that is zero, negative or not
        // finite leaves the size as it is.
        const double Z = ImgGetZoomFactor(Buff, Index);
        const double S = Z > 0 && std::isfinite(Z) ? std::nearbyint(T->FontSize / Z) : T->FontSize;
        Size = int32_t(std::clamp(S, double(LabelFontMin), double(LabelFontMax)));
    }
    Size = std::clamp(Size, 1, ToolFontSizeMax);
    // The font has to be set before TextBlockSize, or the box would be measured for whatever font
    // was on the canvas.
    SetLegendFont(Buff, Canvas, Size);
    Box.FontSize = Size;
    Box.TextAngle = 0;
    const QSize Sz = Canvas.TextBlockSize(T->TxtLegend);
    const int32_t W = Sz.width() + 1, H = Sz.height();
    TPoint P = A;
    if (Above)
        P = {A.X, GeoSub(GeoSub(A.Y, H), 3)};
    else {
        // The box goes on the side of A that faces away from B, so it does not cover the line
        // between them. With A at (100, 50), B at (200, 80) and a box of 41 by 16, the top left
        // corner is (59, 34).
        const bool Right = B.X > A.X, Below = B.Y > A.Y;
        P = {Right ? GeoSub(A.X, W) : A.X, Below ? GeoSub(A.Y, H) : A.Y};
    }
    // Corners run clockwise from the top left; the Box fields filled at the end depend on this
    // order.
    std::array<TPoint, 4> C = {{{P.X, P.Y}, {GeoAdd(P.X, W), P.Y}, {GeoAdd(P.X, W), GeoAdd(P.Y, H)},
                                {P.X, GeoAdd(P.Y, H)}}};
    PolygonOffset(C, 3, OffsetX, OffsetY);
    // Kept inside the zoomed image, which starts at the drawing's origin.
    int32_t Cols = 0, Rows = 0;
    ArrGetSize(Buff->ImgArr[size_t(Index)].hImgZ, Cols, Rows);
    int32_t ZW = 0, ZH = 0;
    // The last pixel index is scaled, not the count, and the max keeps an empty image from giving
    // a negative extent.
    ScaleMul(Zoom, std::max(Cols - 1, 0), ZW);
    ScaleMul(Zoom, std::max(Rows - 1, 0), ZH);
    const int32_t L = GeoSub(OffsetX, ToolDrawOrigin.X), Tp = GeoSub(OffsetY, ToolDrawOrigin.Y);
    const TRect Area{L, Tp, GeoAdd(L, ZW), GeoAdd(Tp, ZH)};
    int32_t DX = 0, DY = 0;
    bool CX = false, CY = false;
    // One shift is worked out for the whole box and applied to all corners, so the label moves
    // inwards without changing its size.
    PolygonClampShift(C, 3, Area, DX, DY, CX, CY);
    PolygonOffset(C, 3, DX, DY);
    Box.TopLeft = C[0];
    Box.TopRight = C[1];
    Box.BottomRight = C[2];
    Box.BottomLeft = C[3];
    Box.FirstCorner = C[0];
    Box.SecondCorner = C[1];
    return true;
}

// Draws text at a corner found by ToolDrawLabelBox, using the legend font and background. Pen,
// font and brush keep the legend's settings afterwards; ToolDrawKindLabel puts the tool's colours
// back.
void ToolDrawLabelText(PImgBuffer Buff, int32_t Index, int32_t Tool, const QString &Text, TCanvas *Canvas,
                       int32_t FontSize, int32_t, const TPoint &TopLeft)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!Canvas || !T)
        return;
    SetLegendFont(Buff, *Canvas, std::clamp(FontSize, 1, ToolFontSizeMax));
    Canvas->Pen.Width = 0;
    const TColor Bkg = TColor(ImgBuffGetToolLegendBkgColor(Buff));
    Canvas->Pen.Color = Bkg;
    // This one colour value stands for no background, so the brush stays clear and the colour is
    // not passed to it.
    const bool NoFill = Bkg == 0x1FFFFFFF;
    Canvas->Brush.Style = NoFill ? bsClear : bsSolid;
    if (!NoFill)
        Canvas->Brush.Color = Bkg;
    {
        // The label draws through the tool's context; its own canvas comes back.
        TCanvas *Kept = T->BufPxl.bpCanvas;
        T->BufPxl.bpCanvas = Canvas;
        // The destructor restores the tool's canvas even if ToolDrawText throws.
        // ImgToolsDrawLabels catches EPictoraError and carries on, so without this the tool would
        // keep pointing at the label's canvas.
        struct TBack {
            TToolImg &T;
            TCanvas *K;
            ~TBack() { T.BufPxl.bpCanvas = K; }
        } Back{*T, Kept};
        const int32_t Transparency = ToolLabelTransparency(BufPxlLabelTransparency);
        if (Transparency == 255)
            Canvas->Brush.Style = bsClear;
        ToolDrawText(Buff, Index, T->BufPxl, TopLeft.X, TopLeft.Y, Text, Transparency);
    }
    Canvas->Brush.Style = bsClear;
}

// The point is rounded to a whole image pixel before the zoom is applied: 10.6 is placed as pixel
// 11 at any zoom.
TPoint ToolLabelAnchor(double Zoom, const TDoublePoint &P) { return ToolToWindow(Zoom, DoublePointRound(P)); }

// Draws a label only if at least one value named in Values is also switched on in the buffer; a
// kind offering length and area draws nothing when only sums are on. True means the label was
// drawn.
bool ToolDrawKindLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                       TCanvas *Canvas, bool ScaleFont, uint32_t Values, const TPoint &A, const TPoint &B,
                       bool Above)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!Canvas || !T || !ImgBuffGetPaintToolLegend(Buff))
        return false;
    bool L = false, Ar = false, S = false;
    ImgBuffGetPaintToolValues(Buff, L, Ar, S);
    if (!((Values & tlvLength) && L) && !((Values & tlvArea) && Ar) && !((Values & tlvSum) && S))
        return false;
    // The order is fixed: the box is sized from the text made here, and the text is drawn at the
    // corner and size the box returns.
    ToolMeasureText(Buff, Index, Tool);
    TToolLabelBox Box;
    if (!ToolDrawLabelBox(Buff, Index, Tool, Zoom, *Canvas, ScaleFont, A, B, OffsetX, OffsetY, Box, Above))
        return false;
    ToolDrawLabelText(Buff, Index, Tool, T->TxtLegend, Canvas, Box.FontSize, Box.TextAngle, Box.TopLeft);
    // ToolDrawLabelText left the legend's colours on the canvas; drawing that follows expects
    // those of the tool.
    Canvas->Pen.Color = T->Color;
    Canvas->Font.Color = T->FontColor;
    Canvas->Brush.Color = T->BkgColor;
    return true;
}

// Anchors the label at the first point, facing away from the second. A tool still short of two
// points has no such direction and gets no label.
bool ToolDrawTwoPointLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX,
                           int32_t OffsetY, TCanvas &Canvas, bool ScaleFont, uint32_t Values)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return false;
    return ToolDrawKindLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, &Canvas, ScaleFont, Values,
                             ToolLabelAnchor(Zoom, T->DblCoord[0]), ToolLabelAnchor(Zoom, T->DblCoord[1]), false);
}

// Passes the call to the kind's own DrawLabel; an unknown kind, or one without that function,
// draws nothing.
void ToolKindDrawLabel(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, int32_t OffsetX, int32_t OffsetY,
                       TCanvas *Canvas, bool ScaleFont)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!Canvas || !T)
        return;
    if (const TToolKind *K = ToolKindFind(T->TypeTool); K && K->DrawLabel)
        K->DrawLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, *Canvas, ScaleFont);
}

// Sets up the canvas from the tool before drawing its label, so a label can be drawn without the
// tool having been drawn just before.
void ToolKindDrawLabelAt(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas *Canvas, double Zoom,
                         int32_t OffsetX, int32_t OffsetY, bool ScaleFont)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!Canvas || !T)
        return;
    ToolPrepareCanvas(*T, *Canvas);
    Canvas->Pen.Color = T->Select ? ToolSelectedPenColor : ImgToolGetDrawColor(Buff, Index, Tool);
    // The scope object is named so that it lives until the function returns and covers the label
    // call; an unnamed one would end on this line.
    const TToolHandleScope Handle(Zoom);
    // The font shrinks with the zoom but does not grow: size 20 becomes 10 at zoom 0.5 and stays
    // 20 at zoom 3. The clamp below stops it at 5.
    const double Size = Zoom < 1 ? std::nearbyint(T->FontSize * Zoom) : T->FontSize;
    Canvas->Font.Height = -int32_t(std::clamp(Size, 5.0, double(ToolFontSizeMax)));
    ToolKindDrawLabel(Buff, Index, Tool, Zoom, OffsetX, OffsetY, Canvas, ScaleFont);
}

// Two passes over the same list: first the background tools, whose Visible is false, then the
// visible ones, so labels of visible tools end up on top.
void ImgToolsDrawLabels(PImgBuffer Buff, int32_t Index, int32_t OffsetX, int32_t OffsetY, double Zoom,
                        TCanvas *Canvas, bool ScaleFont)
{
    if (!Canvas || !ImgIndexValid(Buff, Index))
        return;
    const tToolImgArr &List = Buff->ImgArr[size_t(Index)].OprHdrImg.ToolImgArr;
    // Only EPictoraError is swallowed; any other exception ends the whole pass.
    auto Draw = [&](size_t K) {
        // A tool whose numbers no canvas can show is left out; the rest are drawn.
        try {
            ToolKindDrawLabelAt(Buff, Index, int32_t(K), Canvas, Zoom, OffsetX, OffsetY, ScaleFont);
        } catch (const EPictoraError &) {
        }
    };
    for (size_t K = 0; K < List.size(); ++K) {
        const TToolImg *T = List[K].get();
        if (!T || T->Visible || T->TypeTool < 0 || ToolKindIs(T->TypeTool, &TToolKind::OwnPasses) ||
            !ImgIsToolBkgVisible(Buff, Index, T->TypeTool))
            continue;
        // Polygon group tools go by the selection of their group, and count as shown while no hook
        // is set. The other kinds follow the image's own background switch.
        const bool Shown = ToolKindIs(T->TypeTool, &TToolKind::GroupWindow)
                               ? !PolygnGroupIsSelectedHook || PolygnGroupIsSelectedHook(T->GroupIndex)
                               : ImgGetBkgVisTools(Buff, Index);
        if (Shown)
            Draw(K);
    }
    // Visible tools ignore the background switches tested above.
    for (size_t K = 0; K < List.size(); ++K) {
        const TToolImg *T = List[K].get();
        if (T && T->Visible && !ToolKindIs(T->TypeTool, &TToolKind::OwnPasses))
            Draw(K);
    }
}
