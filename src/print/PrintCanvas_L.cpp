/*
 * Supplies the drawing surfaces that page layout writes to: one draws through a QPainter, the
 * other records the calls with made-up text measures. The base class holds the clip in device
 * pixels and the origin, and hands out the clip relative to that origin; each change of either
 * calls ClipChanged, where the painter side sets up its painter again. Fonts are converted to
 * pixels in SetFont, so a font must be set before text is measured or drawn. Measuring and drawing
 * on the painter share LayOut, which keeps their line breaks the same.
 */
#include "print/PrintCanvas_L.h"

#include "imagebuffer/Canvas_L.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtGui/QTextTable>

#include <algorithm>
#include <cmath>

namespace {
// QRect takes a width and a height; its own right() and bottom() lie one pixel inside the edges
// used here.
QRect ToQRect(const TPrRect &R) { return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }

// Line breaks as the page writes them: CR LF or LF.
QString TextLines(const QString &Text)
{
    QString T = Text;
    // The pair has to go first, or a CR LF would become two line breaks.
    T.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    T.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return T;
}

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor ColorOf(uint32_t C) { return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF)); }

// A text laid out into a box Width wide in lines one font height apart, as
// the page writes it: line breaks kept, with dtWordBreak wrapped at words,
// and inside a word that is wider than the box.
void LayOut(QTextLayout &L, const QFontMetrics &M, int32_t Width, const QString &Text, uint32_t Flags)
{
    QString T = TextLines(Text);
    // QTextLayout does not break a line at "\n", only at the Unicode line separator.
    T.replace(QLatin1Char('\n'), QChar::LineSeparator);
    L.setText(T);
    QTextOption O;
    O.setWrapMode(Flags & dtWordBreak ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    if (Flags & dtExpandTabs)
        O.setTabStopDistance(8 * M.horizontalAdvance(QLatin1Char(' ')));
    L.setTextOption(O);
    L.beginLayout();
    for (int32_t Y = 0;; Y += M.height()) {
        QTextLine Line = L.createLine();
        if (!Line.isValid())
            break;
        // Without dtWordBreak the line gets a width no text reaches, so only the separators end a
        // line; DrawText shortens what is too wide.
        Line.setLineWidth(Flags & dtWordBreak ? std::max(1, Width) : 1 << 24);
        Line.setPosition(QPointF(0, Y));
    }
    L.endLayout();
}
} // namespace

TPrintCanvas::TPrintCanvas(int32_t PixelsX, int32_t PixelsY, const TPrRect &Clip)
    : FPixelsX(std::max(1, PixelsX))
    , FPixelsY(std::max(1, PixelsY))
    , FClip(Clip)
{
}

// With a clip from 0 to 800 and an origin at 100, the box runs from -100 to 700. An empty clip
// gives the all-zero rectangle, wherever the origin is.
TPrRect TPrintCanvas::ClipBox() const
{
    if (FClip.Empty())
        return TPrRect();
    return {FClip.Left - FOriginX, FClip.Top - FOriginY, FClip.Right - FOriginX, FClip.Bottom - FOriginY};
}

// R counts from the origin and is moved to device pixels first. The clip can only shrink here, and
// rectangles that do not meet leave it empty.
void TPrintCanvas::IntersectClip(const TPrRect &R)
{
    FClip.Left = std::max(FClip.Left, R.Left + FOriginX);
    FClip.Top = std::max(FClip.Top, R.Top + FOriginY);
    FClip.Right = std::min(FClip.Right, R.Right + FOriginX);
    FClip.Bottom = std::min(FClip.Bottom, R.Bottom + FOriginY);
    ClipChanged();
}

// The clip stays where it is on the device; only its coordinates as seen from the origin change.
void TPrintCanvas::SetOrigin(int32_t X, int32_t Y)
{
    FOriginX = X;
    FOriginY = Y;
    ClipChanged();
}

void TPrintCanvas::SetFont(const QFont &Font, uint32_t Color)
{
    FFont = Font;
    // The same point size is the same share of the page on every surface.
    const double Pt = Font.pointSizeF() > 0 ? Font.pointSizeF() : Font.pixelSize() * 72.0 / 96.0;
    // 12 points at 600 pixels per inch give 12 * 600 / 72 = 100 pixels. A font sized in pixels is
    // read at 96 per inch, so 16 pixels count as 12 points. At least 1 is kept, as Qt refuses a
    // pixel size of 0.
    FFont.setPixelSize(std::max(1, int(std::lround(Pt * FPixelsY / 72.0))));
    FColor = Color;
}

// ---- painter ----

TPrintPainterCanvas::TPrintPainterCanvas(QPainter &Painter, int32_t PixelsX, int32_t PixelsY, const TPrRect &Clip)
    : TPrintCanvas(PixelsX, PixelsY, Clip)
    , FPainter(Painter)
{
    // ClipChanged begins with a restore, so one saved state has to be there before its first call.
    // From then on exactly one is kept, and the destructor takes it back.
    FPainter.save();
    ClipChanged();
}

TPrintPainterCanvas::~TPrintPainterCanvas() { FPainter.restore(); }

// Goes back to the painter's state at construction before moving and clipping, so that shifts do
// not add up over several calls. Pen, font and whatever a caller changed through Painter() are
// lost with it, which is why DrawText sets its font and pen each time.
void TPrintPainterCanvas::ClipChanged()
{
    FPainter.restore();
    FPainter.save();
    FPainter.translate(FOriginX, FOriginY);
    const TPrRect C = ClipBox();
    FPainter.setClipRect(C.Empty() ? QRect() : ToQRect(C));
}

int32_t TPrintPainterCanvas::TextHeight(const QString &) { return QFontMetrics(FFont, FPainter.device()).height(); }

int32_t TPrintPainterCanvas::TextWidth(const QString &Text)
{
    return QFontMetrics(FFont, FPainter.device()).horizontalAdvance(Text);
}

// Lays the text out just as DrawText does, so a box of this height holds all its lines if width,
// flags and font are the same.
int32_t TPrintPainterCanvas::TextBoxHeight(int32_t Width, const QString &Text, uint32_t Flags)
{
    if (Text.isEmpty())
        return 0;
    const QFontMetrics M(FFont, FPainter.device());
    QTextLayout L(QString(), FFont, FPainter.device());
    LayOut(L, M, Width, Text, Flags);
    return L.lineCount() * M.height();
}

void TPrintPainterCanvas::DrawText(const TPrRect &R, const QString &Text, uint32_t Flags)
{
    const int32_t Width = R.Right - R.Left;
    if (Text.isEmpty() || Width <= 0)
        return;
    const QFontMetrics M(FFont, FPainter.device());
    QTextLayout L(QString(), FFont, FPainter.device());
    LayOut(L, M, Width, Text, Flags);
    // Only whole lines inside the box and above the surface's clip, which
    // would cut the rest unseen; the last one shows what is cut.
    const int32_t Bottom = std::min(R.Bottom, ClipBox().Bottom);
    // A box 100 high takes three lines of height 30; of five lines the third then carries the
    // ellipsis. A box lower than one line, or one that starts below the clip, draws nothing.
    const int32_t Fit = std::clamp((Bottom - R.Top) / std::max(1, M.height()), 0, L.lineCount());
    const bool Cut = Fit < L.lineCount() || (Flags & dtMore);
    FPainter.setFont(FFont);
    FPainter.setPen(ColorOf(FColor));
    // Half of the spare width goes to the left; a text wider than the box starts at its left edge,
    // not before it.
    const auto Left = [&](qreal W) { return R.Left + ((Flags & dtCenter) ? std::max<qreal>(0, (Width - W) / 2) : 0); };
    for (int32_t I = 0; I < Fit; ++I) {
        const QTextLine Line = L.lineAt(I);
        // Trimming drops the spaces at a wrap and the separator, so the ellipsis follows the last
        // word directly.
        const QString Part = L.text().mid(Line.textStart(), Line.textLength()).trimmed();
        if ((I == Fit - 1 && Cut) || Line.naturalTextWidth() > Width) {
            // The ellipsis is added before eliding, so it shows even if the line itself would fit.
            // Other lines come here just for being too wide, and get one from elidedText alone.
            const QString Shown = M.elidedText(Part + (I == Fit - 1 && Cut ? QString(QChar(0x2026)) : QString()),
                                               Qt::ElideRight, Width);
            // This call takes a baseline, hence the line's own offset and the ascent; Line.draw
            // below adds both itself.
            FPainter.drawText(QPointF(Left(M.horizontalAdvance(Shown)), R.Top + Line.y() + M.ascent()), Shown);
        } else {
            Line.draw(&FPainter, QPointF(Left(Line.naturalTextWidth()), R.Top));
        }
    }
}

void TPrintPainterCanvas::FillRect(const TPrRect &R)
{
    if (!R.Empty())
        FPainter.fillRect(ToQRect(R), Qt::white);
}

void TPrintPainterCanvas::DrawPicture(const TPrRect &R, const QPicture &Picture)
{
    const QRect B = Picture.boundingRect();
    // A picture without extent would divide by zero in the scale.
    if (R.Empty() || B.width() <= 0 || B.height() <= 0)
        return;
    FPainter.save();
    // What a picture holds beyond its bounds stays off the page.
    FPainter.setClipRect(ToQRect(R), Qt::IntersectClip);
    // Painter transforms apply last to first: the picture's corner goes to zero, is scaled and
    // then moved to R. Width and height scale separately, so keeping the proportions is up to the
    // caller.
    FPainter.translate(R.Left, R.Top);
    FPainter.scale(double(R.Right - R.Left) / B.width(), double(R.Bottom - R.Top) / B.height());
    FPainter.translate(-B.left(), -B.top());
    CanvasPlayPicture(FPainter, Picture);
    FPainter.restore();
}

// Builds the table in a temporary text document and draws that. Rows grow with their text; what
// goes below or beside R is cut, not carried on to another page.
void TPrintPainterCanvas::DrawTable(const TPrRect &R, const TStrGridTable &T, const std::vector<int64_t> &Twips)
{
    if (R.Empty() || T.nLenX <= 0)
        return;
    QTextDocument Doc;
    Doc.setDefaultFont(FFont);
    Doc.setDocumentMargin(0);
    QTextCursor Cur(&Doc);
    QTextTableFormat Fmt;
    Fmt.setBorder(std::max(1, FPixelsX / 96));
    Fmt.setBorderBrush(Qt::black);
    Fmt.setBorderCollapse(true);
    Fmt.setCellSpacing(0);
    Fmt.setCellPadding(std::max(1, FPixelsX / 48));
    QList<QTextLength> Cols;
    for (int32_t c = 0; c < T.nLenX; ++c) {
        const int64_t Tw = size_t(c) < Twips.size() ? Twips[size_t(c)] : 0;
        // 1440 twips are an inch: 2880 at 600 pixels per inch make a column of 1200 pixels.
        // Columns beyond the end of Twips get 0.
        Cols << QTextLength(QTextLength::FixedLength, double(Tw) * FPixelsX / 1440.0);
    }
    Fmt.setColumnWidthConstraints(Cols);
    QTextTable *Tab = Cur.insertTable(std::max(1, T.nLenY), T.nLenX, Fmt);
    for (int32_t r = 0; r < T.nLenY; ++r) {
        // K is the number of cells this row uses; rows beyond ParamsArr use every column. With 2
        // of 5 columns used, the second cell spans 5 - 2 + 1 = 4. With 0 the row stays blank and
        // uncoloured.
        const int32_t K = size_t(r) < T.ParamsArr.size() ? std::clamp(T.ParamsArr[size_t(r)], 0, T.nLenX) : T.nLenX;
        // A short row's last cell spans the rest, as in the RTF text.
        if (K > 0 && K < T.nLenX)
            Tab->mergeCells(r, K - 1, 1, T.nLenX - K + 1);
        for (int32_t c = 0; c < K; ++c) {
            QTextTableCell Cell = Tab->cellAt(r, c);
            if (size_t(r) < T.RowColors.size()) {
                QTextCharFormat CF = Cell.format();
                CF.setBackground(ColorOf(uint32_t(T.RowColors[size_t(r)])));
                Cell.setFormat(CF);
            }
            // StrArray is indexed by column first, then row; a cell missing from it stays empty.
            const QString S = size_t(c) < T.StrArray.size() && size_t(r) < T.StrArray[size_t(c)].size()
                                  ? T.StrArray[size_t(c)][size_t(r)] : QString();
            Cell.firstCursorPosition().insertText(S);
        }
    }
    FPainter.save();
    FPainter.setClipRect(ToQRect(R), Qt::IntersectClip);
    FPainter.translate(R.Left, R.Top);
    Doc.drawContents(&FPainter, QRectF(0, 0, R.Right - R.Left, R.Bottom - R.Top));
    FPainter.restore();
}

// ---- recorder ----

void TPrintRecorder::Keep(char Kind, const TPrRect &R, const QString &Text, uint32_t Flags)
{
    // The origin is stored beside R, as R counts from it: both added give device pixels. The font
    // is the one set at the time of the call.
    Ops.push_back({Kind, R, Text, Flags, FOriginX, FOriginY, FFont});
}

int32_t TPrintRecorder::TextHeight(const QString &) { return FFont.pixelSize(); }

// Ten characters in a font of 12 pixels are 60 wide. The product is halved last, so an odd size
// loses at most one pixel over the whole text.
int32_t TPrintRecorder::TextWidth(const QString &Text) { return int32_t(Text.size()) * FFont.pixelSize() / 2; }

int32_t TPrintRecorder::TextBoxHeight(int32_t Width, const QString &Text, uint32_t Flags)
{
    if (Text.isEmpty())
        return 0;
    int32_t N = 0;
    for (const QString &L : TextLines(Text).split(QLatin1Char('\n'))) {
        const int32_t W = TextWidth(L);
        N += (Flags & dtWordBreak) && Width > 0 && W > Width ? (W + Width - 1) / Width : 1;
    }
    return N * TextHeight(Text);
}

void TPrintRecorder::DrawText(const TPrRect &R, const QString &Text, uint32_t Flags) { Keep('T', R, Text, Flags); }
void TPrintRecorder::FillRect(const TPrRect &R) { Keep('F', R, QString()); }
void TPrintRecorder::DrawPicture(const TPrRect &R, const QPicture &) { Keep('P', R, QString()); }

void TPrintRecorder::DrawTable(const TPrRect &R, const TStrGridTable &T, const std::vector<int64_t> &)
{
    QStringList Cells;
    // Cells are listed row by row with empty ones left out, so the joined text does not tell which
    // column a cell came from.
    for (int32_t r = 0; r < T.nLenY; ++r)
        for (int32_t c = 0; c < T.nLenX && size_t(c) < T.StrArray.size(); ++c)
            if (size_t(r) < T.StrArray[size_t(c)].size() && !T.StrArray[size_t(c)][size_t(r)].isEmpty())
                Cells << T.StrArray[size_t(c)][size_t(r)];
    Keep('B', R, Cells.join(QLatin1Char('|')));
}
