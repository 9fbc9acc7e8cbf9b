// The overlays a graph viewer paints over its chart: markers, stripes,
// colour ranges, captions, the zoom box, the value labels of a drag and the
// cursors, in view pixels.
#include "graphs/GraphViewer_L.h"

#include "core/String_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/PalBitmap_L.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The constants hold red in the lowest byte, as yellow 0x00FFFF shows, so 0x0000FF further down is
// red and 0xFF0000 is blue.
constexpr TColor kGrey = 0x808080;
constexpr TColor kYellow = 0x00FFFF;
constexpr TColor kWhite = 0xFFFFFF;

// Pixel values far outside any screen (a value that is not a number, or a
// zoom far beyond the data) are kept where the painter can take them.
double Px(double V) { return std::isnan(V) ? 0 : std::clamp(V, -1e6, 1e6); }
// Clamps each coordinate on its own, so one that is not a number lands on 0 while the other keeps
// its value.
QPointF Pt(double X, double Y) { return QPointF(Px(X), Px(Y)); }
// Both corners are clamped before normalising, so a rectangle given with swapped corners comes out
// with a positive width and height.
QRectF Safe(const QRectF &R) { return QRectF(Pt(R.left(), R.top()), Pt(R.right(), R.bottom())).normalized(); }
double Round(double V) { return std::nearbyint(V); }

// Rect in Pen and Brush colours at 1 - Transparency/100 opacity.
void DrawBlendedRect(QPainter &P, const QRectF &R, TColor Pen, TColor Brush, int32_t Transparency)
{
    // Opacity, pen and brush are set between save and restore, so the half-transparent state does
    // not leak into what is drawn next. A Transparency of 30 gives an opacity of 0.7.
    P.save();
    P.setOpacity(1 - std::clamp(Transparency, 0, 100) / 100.0);
    P.setPen(QPen(TColorToQColor(Pen)));
    P.setBrush(TColorToQColor(Brush));
    P.drawRect(Safe(R));
    P.restore();
}

// Rect with the palette as a ramp from left to right inside a Color border.
void DrawBlendedPaletteRect(QPainter &P, const QRectF &R0, TColor Color, const tArrPal &Pal, int32_t Transparency)
{
    const QRectF R = Safe(R0);
    // Anything thinner than one pixel in either direction is left out, border included.
    if (R.width() < 1 || R.height() < 1)
        return;
    // One row of the ramp, stretched over the rectangle.
    QImage Bar(int(std::min(R.width(), 8192.0)) + 1, 1, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the row is filled first; whatever the palette does not
    // paint then shows the border colour.
    Bar.fill(TColorToQColor(Color));
    TCanvas Canvas(&Bar);
    PalDrawBar(Pal, TRect{0, 0, Bar.width() - 1, 1}, Canvas, 0);
    P.save();
    P.setOpacity(1 - std::clamp(Transparency, 0, 100) / 100.0);
    P.drawImage(R, Bar);
    P.setPen(QPen(TColorToQColor(Color)));
    P.setBrush(Qt::NoBrush);
    P.drawRect(R);
    P.restore();
}

// Outlines a triangle around the point; pixel Y grows downwards, so D = 1 points up and D = -1
// points down. For a point at (100, 50), type 1 has its apex at y 42 and its base at y 54 from x
// 93 to 107, while type 16 has its apex at y 58 and its base at y 46. The pen stays changed
// afterwards.
void DrawMarkerTriangle(QPainter &P, double X, double Y, TColor Color, int32_t Type)
{
    if (Type != 1 && Type != 16)
        return;
    const double D = Type == 1 ? 1 : -1;
    const QPointF Apex(X, Y - 8 * D), A(X - 7, Y + 4 * D), B(X + 7, Y + 4 * D);
    P.setPen(QPen(TColorToQColor(Color), 2));
    P.drawLine(Apex, A);
    P.drawLine(A, B);
    P.drawLine(B, Apex);
}

// A circle 14 pixels across, centred on the point. Pen and brush are not restored, so later
// drawing has to set its own.
void DrawMarkerCircle(QPainter &P, double X, double Y, TColor Color)
{
    P.setPen(QPen(TColorToQColor(Color), 2));
    P.setBrush(Qt::NoBrush);
    P.drawEllipse(QRectF(X - 7, Y - 7, 14, 14));
}

// Digits is clamped before it is narrowed to a byte; otherwise -1 would turn into 255.
QString Short(double V, int32_t Digits) { return StrFloatToShortText(V, uint8_t(std::clamp(Digits, 0, 15))); }

Qt::PenStyle CursorPen(int32_t Style)
{
    switch (Style) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    default:
        return Qt::SolidLine;
    }
}

// Each stripe filled with its palette and its centre line; the active one
// last, on top.
void DrawStripes(const TCustomGraphViewer &V, QPainter &P)
{
    // Stripes are drawn only while there is a valid active graph.
    if (!V.IsValidGraph(V.nActGraph))
        return;
    // Takes an index without checking it: the loop below stays within the array, and the active
    // index is validated before its call.
    const auto Draw = [&](int32_t s) {
        const TViewerStripe &S = V.arrStripes[size_t(s)];
        if (!S.bVisible)
            return;
        const TColor Edge = s == V.nActStripe ? 0 : kGrey;
        DrawBlendedPaletteRect(P, V.GetStripeVisibleRect(s), Edge, S.Palette, 30);
        // Only vertical stripes get a centre line, so a horizontal one is finished here.
        if (S.nOrientation != 0)
            return;
        // The centre comes from the stripe's base region and not from the visible rectangle filled
        // above.
        const QRectF B = V.GetStripeRegionRect(s, 0);
        const double X = Round(B.left() + B.width() / 2);
        if (X > V.PlotRect.left() && X < V.PlotRect.left() + V.ViewSize.width()) {
            QPen Pen(TColorToQColor(Edge));
            Pen.setStyle(Qt::DashLine);
            P.setPen(Pen);
            P.drawLine(Pt(X, B.top()), Pt(X, B.bottom()));
        }
    };
    // The active stripe is skipped here and drawn after the loop, so its black edge is not covered
    // by an overlapping neighbour.
    for (int32_t s = 0; s < V.GetNumStripes(); ++s)
        if (s != V.nActStripe)
            Draw(s);
    if (V.IsValidStripe(V.nActStripe))
        Draw(V.nActStripe);
}

} // namespace

// Step 3 of AfterDrawGraph tests the opposite value of bGraphBringToFront, so the stripes are
// painted at most once per drawing.
void TCustomGraphViewer::BeforeDrawGraph(QPainter &P) const
{
    if (bGraphBringToFront && bVisibleStripes)
        DrawStripes(*this, P);
}

// Paints in numbered steps, each over the ones before, so their order decides what covers what. It
// is not const because laying out the captions stores their boxes in the stripes.
void TCustomGraphViewer::AfterDrawGraph(QPainter &P)
{
    // Measured once from the painter's font at entry. The marker texts switch the font only
    // between save and restore, so these metrics stay right for the captions and labels below.
    const QFontMetricsF Fm(P.font());
    // The depth view leaves out markers, stripes, captions, value labels and cursors here; the
    // colour ranges and the zoom box do not depend on it.
    const bool Flat = !bView3D;
    // 1. Graph buffer and settings preview recolour on every drawing: the view
    // takes the colours from GetGraphDrawColor whenever it builds its series.
    // 2. Markers.
    if (Flat && bVisibleMarkers)
        for (int32_t i = 0; i < GetNumGraph(); ++i)
            if (GraphArr[size_t(i)].bVisible || i == nActGraph) {
                const double xLeft = PlotRect.left(), xRight = ViewSize.width() - SideMargin;
                const double yTop = TopMargin(), yBottom = PlotRect.bottom();
                QFont Font(stMarkerTextFont);
                // A font needs a positive point size, so a setting of 0 or less becomes 1.
                Font.setPointSize(std::clamp(nMarkerTextSize, 1, 200));
                const QFontMetricsF Mf(Font);
                const double A = nMarkerTextAngle;
                double Deg = std::fmod(A, 360.0);
                // fmod keeps the sign of its argument, so -90 is brought to 270 here.
                if (Deg < 0)
                    Deg += 360;
                const double Rad = Deg * M_PI / 180, s = std::sin(Rad), c = std::cos(Rad);
                for (const TViewerPoint &Pt0 : GraphArr[size_t(i)].Points) {
                    const double px = PixelX(Pt0.dX - Pt0.dShiftX), py = PixelY(Pt0.dY - Pt0.dShiftY);
                    // A point that converts to no finite pixel loses both its symbol and its text.
                    if (!std::isfinite(px) || !std::isfinite(py))
                        continue;
                    // The symbol needs the point itself inside the limits; the text is tested
                    // separately below by its own anchor, so one can appear without the other.
                    if (px >= xLeft && px <= xRight && py >= yTop && py <= yBottom) {
                        if (Pt0.nMarkerType == 1)
                            DrawMarkerTriangle(P, px, py, 0x0000FF, 1);
                        else if (Pt0.nMarkerType == 16)
                            DrawMarkerTriangle(P, px, py, 0xFF0000, 16);
                        else if (Pt0.nMarkerType == 2)
                            DrawMarkerCircle(P, px, py, 0x00C800);
                    }
                    if (Pt0.stMarkerText.isEmpty())
                        continue;
                    const double tw = Mf.horizontalAdvance(Pt0.stMarkerText), th = Mf.height();
                    // The limits for the anchor leave room for the turned text. At 90 degrees a
                    // text 40 pixels long needs 40 pixels above its anchor, so with yTop at 5 the
                    // anchor may not be higher than 45. At 0 degrees the text hangs below the
                    // anchor, so yMax is one text height above the plot bottom.
                    const double yMin = Round(s * tw) + yTop, yMax = yBottom - Round(c * th);
                    // Sets the anchor 7 pixels away from the point along the text direction and
                    // centres the text across it. With a text height of 14, angle 90 gives px - 7
                    // and py - 7, a text rising centred over the point; angle 0 gives px + 7 and
                    // py - 7, a text to its right at mid height.
                    const double x = px + Round(c * 7) - Round((th / 2) * A / 90);
                    double y = py - Round(s * 7) - Round((th / 2) * (1 - A / 90));
                    if (!(x >= xLeft && x <= xRight))
                        continue;
                    if (!(y >= yMin && y <= yMax)) {
                        if (!Pt0.bMarkerBounded)
                            continue;
                        // A bounded text moves to the nearer limit instead of being dropped; only
                        // its height changes, never its x.
                        y = y < yMin ? yMin : yMax;
                    }
                    // The text runs from its anchor at the angle, upwards
                    // for positive angles; the anchor is the text's top left.
                    P.save();
                    P.setFont(Font);
                    P.setPen(TColorToQColor(nMarkerTextColor));
                    P.translate(Pt(x, y));
                    // Qt turns clockwise for positive angles, hence the minus sign.
                    P.rotate(-A);
                    // drawText takes the baseline, so the ascent is added to make the anchor the
                    // top of the text.
                    P.drawText(QPointF(0, Mf.ascent()), Pt0.stMarkerText);
                    P.restore();
                }
            }
    // 3. Stripes over the graphs.
    if (Flat && !bGraphBringToFront && bVisibleStripes)
        DrawStripes(*this, P);
    // 4. Colour ranges, also in 3-D.
    if (bVisibleColorRanges) {
        // Each range takes its horizontal extent from the stripe and its height from the band, and
        // is painted opaque with a black border.
        const QRectF Band = GetColorRangesRect();
        for (int32_t s = 0; s < GetNumStripes(); ++s) {
            const QRectF V = GetStripeVisibleRect(s);
            DrawBlendedPaletteRect(P, QRectF(V.left(), Band.top(), V.width(), Band.height()), 0,
                                   arrStripes[size_t(s)].Palette, 0);
        }
    }
    // 5. Captions, only for two stripes or more.
    if (Flat && bVisibleStripes && GetNumStripes() > 1) {
        // Has to run before the captions are drawn, because they read the TextRect it stores. It
        // measures with the same metrics that centre the text below.
        UpdateStripeCaptions([&](const QString &T) { return QSizeF(Fm.horizontalAdvance(T), Fm.height()); });
        const auto Caption = [&](int32_t s) {
            const TViewerStripe &S = arrStripes[size_t(s)];
            if (!S.bVisible || !bVisibleStripeCaption)
                return;
            const bool Act = s == nActStripe;
            const QRectF Box = S.TextRect;
            DrawBlendedRect(P, Box, Act ? 0 : kGrey, Act ? kYellow : kWhite, 50);
            // A stripe without a caption shows its number counted from 1, so index 2 reads "3".
            const QString T = S.Caption.isEmpty() ? QString::number(s + 1) : S.Caption;
            const double tw = Fm.horizontalAdvance(T);
            P.save();
            P.setPen(Qt::black);
            if (S.nOrientation == 0)
                P.drawText(Pt(Box.left() + Round((Box.width() - tw) / 2) + 1, Box.top() + 2 + Fm.ascent()), T);
            else {
                // The text of a horizontal stripe runs upwards, so it starts near the bottom of
                // the box. In a box 60 high a text 40 long starts 11 pixels above the bottom: half
                // the spare 20, plus 1.
                P.translate(Pt(Box.left() + 2, Box.bottom() - Round((Box.height() - tw) / 2) - 1));
                P.rotate(-90);
                P.drawText(QPointF(0, Fm.ascent()), T);
            }
            P.restore();
        };
        for (int32_t s = 0; s < GetNumStripes(); ++s)
            if (s != nActStripe)
                Caption(s);
        if (IsValidStripe(nActStripe))
            Caption(nActStripe);
    }
    // 6. Zoom box.
    if (nMouseMode == GvModeZoomBox && IsValidGraph(nActGraph)) {
        // The box limits are kept as values and converted at each drawing, so the box follows the
        // visible range.
        const double x1 = PixelX(dZoomMinX), x2 = PixelX(dZoomMaxX);
        const double yT = PixelY(dZoomMaxY), yB = PixelY(dZoomMinY);
        QPen Dash(Qt::black);
        Dash.setStyle(Qt::DashLine);
        P.setPen(Dash);
        for (const double X : {x1, x2})
            P.drawLine(Pt(X, PlotRect.bottom()), Pt(X, PixelY(dVisMaxY)));
        for (const double Y : {yT, yB})
            P.drawLine(Pt(PlotRect.left(), Y), Pt(PixelX(dVisMaxX), Y));
        DrawBlendedRect(P, QRectF(Pt(x1, yT), Pt(x2, yB)), kYellow, kYellow, 50);
    }
    // 7. Value labels of the drag.
    if (Flat) {
        // Align places the label against the pixel of Value: 0 ends there, 1 starts there and 2 is
        // centred on it, all along X; 3 sits above it and 4 below it, along Y.
        struct TLabel {
            QString Text;
            double Value;
            int32_t Align;
        };
        // Sets only the coordinate that Align concerns, X for 0 to 2 and Y for 3 and 4; the other
        // keeps what the caller put in. The result is then pushed back inside the visible plot.
        // With the value at pixel 200 and a text 50 wide, Align 0, 1 and 2 give X 150, 200 and
        // 175.
        const auto LabelPos = [&](double Value, const QString &T, int32_t Align, double &X, double &Y) {
            const double w = Fm.horizontalAdvance(T), h = Fm.height();
            if (Align <= 2) {
                X = Align == 0 ? PixelX(Value) - w : Align == 1 ? PixelX(Value) : PixelX(Value) - Round(w / 2);
                if (X < PlotRect.left())
                    X = PlotRect.left();
                else if (X + w > PixelX(dVisMaxX))
                    X = PixelX(dVisMaxX) - w;
            } else {
                Y = Align == 3 ? PixelY(Value) - h : PixelY(Value);
                if (Y < PixelY(dVisMaxY))
                    Y = PixelY(dVisMaxY);
                else if (Y + h > PlotRect.bottom())
                    Y = PlotRect.bottom() - h;
            }
        };
        const auto Box = [&](double X, double Y, const QString &T) {
            DrawBlendedRect(P, QRectF(Pt(X, Y), QSizeF(Fm.horizontalAdvance(T), Fm.height())), 0, kWhite, 50);
            P.setPen(Qt::black);
            P.drawText(Pt(X, Y + Fm.ascent()), T);
        };
        const auto Labels = [&](double Min, double Max, bool Center, bool AlongX) {
            const int32_t Prec = AlongX ? nPrecisionAxisX : nPrecisionAxisY;
            std::vector<TLabel> L{{QStringLiteral("min = ") + Short(Min, Prec), Min, AlongX ? 0 : 4}};
            if (Center) {
                // The centre is rounded to a whole value first, and both the text and the position
                // use the rounded one.
                const double C = Round(Min + (Max - Min) / 2);
                L.push_back({QStringLiteral("center = ") + Short(C, Prec), C, AlongX ? 2 : 3});
            }
            L.push_back({QStringLiteral("max = ") + Short(Max, Prec), Max, AlongX ? 1 : 3});
            // Starting place of the labels: a row just above the plot bottom for X values, a
            // column just inside its left edge for Y values.
            const double y0 = PlotRect.bottom() - Fm.height() - 5, x0 = PixelX(dVisMinX) + 5;
            double PrevX = 0, PrevY = 0, PrevW = 0;
            for (size_t k = 0; k < L.size(); ++k) {
                double X = x0, Y = y0;
                LabelPos(L[k].Value, L[k].Text, L[k].Align, X, Y);
                const double w = Fm.horizontalAdvance(L[k].Text), h = Fm.height();
                // Each label is compared only with the one before it. With the previous label at X
                // 100 and 50 wide, one starting left of 155 moves up by its height plus 5. Labels
                // of Y values run from min upwards, and one too close above its predecessor moves
                // to the right of it instead.
                if (AlongX) {
                    // A label running into the previous one goes up a line.
                    if (k > 0 && X < PrevX + PrevW + 5)
                        Y = PrevY - h - 5;
                } else if (k > 0 && PrevY < Y + h + 5)
                    X = PrevX + PrevW + 5;
                Box(X, Y, L[k].Text);
                PrevX = X;
                PrevY = Y;
                PrevW = w;
            }
        };
        // The range test relies on the stripe modes being consecutive, 1 to 5, with nothing else
        // among them.
        if (nMouseMode >= GvModeStripeMove && nMouseMode <= GvModeStripeBottom && IsValidStripe(nActStripe) &&
            arrStripes[size_t(nActStripe)].bVisible) {
            const TViewerStripe &S = arrStripes[size_t(nActStripe)];
            if (S.nOrientation == 0)
                Labels(S.dMin, S.dMax, true, true);
            else if (S.nOrientation == 1)
                Labels(S.dMin, S.dMax, false, false);
        } else if (nMouseMode == GvModeZoomBox) {
            Labels(dZoomMinX, dZoomMaxX, false, true);
            Labels(dZoomMinY, dZoomMaxY, false, false);
        }
    }
    // 8. Cursors.
    if (Flat)
        for (const TViewerCursor &C : CursorArr) {
            if (!C.bVisible)
                continue;
            const double px = PixelX(C.dX), py = PixelY(C.dY);
            const QRectF &R = PlotRect;
            // Written as a negated inside test, so a position that is not a number also fails it
            // and the cursor is skipped.
            if (!(px >= R.left() && px <= R.right() && py >= R.top() && py <= R.bottom()))
                continue;
            QPen Pen(TColorToQColor(C.clColor));
            Pen.setStyle(CursorPen(C.nStyle));
            P.setPen(Pen);
            // Clamps the ends to the plot, so a short mark near an edge is cut there: 4 pixels
            // from the left edge its left arm is 4 pixels long instead of 10.
            const auto Line = [&](double X1, double Y1, double X2, double Y2) {
                const auto CX = [&](double X) { return std::clamp(X, R.left(), R.right()); };
                const auto CY = [&](double Y) { return std::clamp(Y, R.top(), R.bottom()); };
                P.drawLine(QPointF(CX(X1), CY(Y1)), QPointF(CX(X2), CY(Y2)));
            };
            // For any type a direction gets either the full line or the mark, never both; a type
            // outside 1 to 4 sets none of the four flags.
            const bool FullH = C.nType == 1 || C.nType == 3, FullV = C.nType == 2 || C.nType == 3;
            const bool MarkH = C.nType == 2 || C.nType == 4, MarkV = C.nType == 1 || C.nType == 4;
            if (FullH)
                Line(R.left(), py, R.right(), py);
            if (MarkH)
                Line(px - 10, py, px + 10, py);
            if (FullV)
                Line(px, R.top(), px, R.bottom());
            if (MarkV)
                Line(px, py - 10, px, py + 10);
        }
}
