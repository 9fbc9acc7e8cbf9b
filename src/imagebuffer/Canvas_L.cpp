// The drawing surface over QImage/QPainter, bitmaps that keep their format
// while empty, and the small colour and canvas helpers.
#include "imagebuffer/Canvas_L.h"

#include "imagebuffer/BmpReplace_L.h"
#include "imagebuffer/Geometry_L.h"

#include <QtCore/QHash>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtGui/QPicture>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <vector>

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------

QRgb TColorToQRgb(TColor Color)
{
    // TColor keeps red in the low byte and QRgb keeps blue there, so the outer bytes swap and
    // green stays. Pure red 0x0000FF becomes 0xFFFF0000. The top byte of the input is dropped and
    // alpha is set to opaque.
    return 0xFF000000u | ((Color & 0xFFu) << 16) | (Color & 0xFF00u) | ((Color >> 16) & 0xFFu);
}

TColor QRgbToTColor(QRgb Rgb)
{
    return static_cast<TColor>(qRed(Rgb)) | (static_cast<TColor>(qGreen(Rgb)) << 8) |
           (static_cast<TColor>(qBlue(Rgb)) << 16);
}

void CanvasPlayPicture(QPainter &Painter, const QPicture &Picture)
{
    // drawPicture applies its own resolution scaling, and the scale set here cancels it. A picture
    // at 96 on a device at 192 would be doubled, so it is first scaled by 0.5 and keeps its own
    // units.
    const QPaintDevice *Dev = Painter.device();
    const int Dx = Dev ? Dev->logicalDpiX() : 0, Dy = Dev ? Dev->logicalDpiY() : 0;
    Painter.save();
    // The playing scales by the device's over the picture's pixels per inch.
    if (Dx > 0 && Dy > 0)
        Painter.scale(double(Picture.logicalDpiX()) / Dx, double(Picture.logicalDpiY()) / Dy);
    Painter.drawPicture(0, 0, Picture);
    Painter.restore();
}

QColor TColorToQColor(TColor Color)
{
    // ColorToRGB comes first because TColorToQRgb takes the low three bytes as they are.
    return QColor::fromRgb(TColorToQRgb(ColorToRGB(Color)));
}

int32_t PalNearestIndex(const QList<QRgb> &Table, TColor Color)
{
    // The search is by squared distance over the three channels. On a tie the lower index stays,
    // an exact match ends the loop early, and an empty table gives 0.
    const int R = Color & 0xFF, G = (Color >> 8) & 0xFF, B = (Color >> 16) & 0xFF;
    int32_t Best = 0;
    // -1 means no entry has been measured yet, so the first one is taken whatever its distance.
    int BestD = -1;
    for (int32_t I = 0; I < Table.size(); ++I) {
        const int DR = qRed(Table[I]) - R, DG = qGreen(Table[I]) - G, DB = qBlue(Table[I]) - B;
        const int D = DR * DR + DG * DG + DB * DB;
        if (BestD < 0 || D < BestD) {
            BestD = D;
            Best = I;
            if (D == 0)
                break;
        }
    }
    return Best;
}

// ---------------------------------------------------------------------------
// TCanvas
// ---------------------------------------------------------------------------

namespace {

// The pen's raster operation on 24-bit colours (P pen, D destination).
uint32_t Rop2(int32_t Mode, uint32_t P, uint32_t D)
{
    uint32_t R;
    switch (Mode) {
    case pmBlack: R = 0; break;
    case pmWhite: R = 0xFFFFFF; break;
    case pmNop: R = D; break;
    case pmNot: R = ~D; break;
    case pmNotCopy: R = ~P; break;
    case pmMergePenNot: R = P | ~D; break;
    case pmMaskPenNot: R = P & ~D; break;
    case pmMergeNotPen: R = ~P | D; break;
    case pmMaskNotPen: R = ~P & D; break;
    case pmMerge: R = P | D; break;
    case pmNotMerge: R = ~(P | D); break;
    case pmMask: R = P & D; break;
    case pmNotMask: R = ~(P & D); break;
    case pmXor: R = P ^ D; break;
    case pmNotXor: R = ~(P ^ D); break;
    default: R = P; break;
    }
    // The inversions also set the eight bits above the colour, and the mask removes them: pmNot on
    // 0x0000FF gives 0xFFFFFF00, then 0xFFFF00.
    return R & 0xFFFFFF;
}

// The painter's own raster operations stand in for the pen modes when the
// surface is someone else's painter.
QPainter::CompositionMode QtMode(int32_t Mode)
{
    switch (Mode) {
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

bool Paintable(QImage::Format F)
{
    // Formats refused here go through a layer in TCanvasAccess::Paint. QPainter cannot be opened
    // on an Indexed8 image at all.
    return F != QImage::Format_Invalid && F != QImage::Format_Indexed8 &&
           F != QImage::Format_Mono && F != QImage::Format_MonoLSB;
}

QRect ToQRect(const TRect &R)
{
    // TRect excludes its right and bottom edges while QRect's corners are inclusive, so the size
    // is passed instead of a second corner. {0, 0, 10, 5} becomes 10 wide with right() equal to 9.
    return QRect(QPoint(R.Left, R.Top), QSize(R.Right - R.Left, R.Bottom - R.Top));
}

Qt::BrushStyle QtBrushStyle(int32_t S)
{
    switch (S) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

QPen QtPen(const TCanvasPen &Pen)
{
    if (Pen.Style == psClear)
        return QPen(Qt::NoPen);
    QPen P(TColorToQColor(Pen.Color));
    if (Pen.Width <= 1) {
        // One pixel wide; a flat cap leaves the end point out.
        P.setWidth(0);
        P.setCapStyle(Qt::FlatCap);
    } else {
        // Round caps and joins reach past the end points by about half the width; PointsBounds
        // leaves room for them.
        P.setWidth(Pen.Width);
        P.setCapStyle(Qt::RoundCap);
        P.setJoinStyle(Qt::RoundJoin);
    }
    // A style without a case here keeps the solid line that QPen starts with; psClear has already
    // returned.
    switch (Pen.Style) {
    case psDash: P.setStyle(Qt::DashLine); break;
    case psDot: P.setStyle(Qt::DotLine); break;
    case psDashDot: P.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: P.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    return P;
}

QFont MakeQtFont(const TCanvasFont &F, bool Aliased)
{
    QFont Font;
    if (!F.Name.isEmpty())
        Font.setFamily(F.Name);
    // A negative height is the character height in pixels, a positive one the cell height: -16 and
    // 20 both give 16 pixels. Zero leaves the size of the default font, and the lower limit of 1
    // catches a cell height of 1, which would divide down to 0.
    if (F.Height < 0)
        Font.setPixelSize(-F.Height);
    else if (F.Height > 0)
        Font.setPixelSize(std::max(1, F.Height * 4 / 5)); // cell height to character height
    Font.setBold(F.Style & fsBold);
    Font.setItalic(F.Style & fsItalic);
    Font.setUnderline(F.Style & fsUnderline);
    Font.setStrikeOut(F.Style & fsStrikeOut);
    // Layers are merged pixel by pixel with a coverage threshold, so soft glyph edges would be cut
    // unevenly there.
    if (Aliased)
        Font.setStyleStrategy(QFont::NoAntialias);
    return Font;
}

// A fresh QFont is matched to its glyph engine again at its first use, and a
// text is shaped anew at each measuring: canvases draw with a handful of
// fonts, so each is made once per thread and keeps the sizes of the texts it
// measured. A change of the application's font, which fonts without a name
// or size take from, starts afresh.
struct TFontSlot {
    QString Name;
    int32_t Height = 0;
    uint8_t Style = 0;
    bool Aliased = false;
    QFont Font;
    // QFontMetrics has no default constructor, so a new slot starts with the metrics of a default
    // font until FontSlotOf fills it.
    QFontMetrics Metrics{QFont()};
    // Text to its measured block size, filled by TextBlockSize. It belongs to this font, so it
    // goes when the slot goes.
    QHash<QString, QSize> Blocks;
};

constexpr qsizetype FontSlotsMax = 16;
constexpr qsizetype BlocksPerSlotMax = 1024;

TFontSlot &FontSlotOf(const TCanvasFont &F, bool Aliased)
{
    // Each thread has its own slots, so no lock is needed. The returned reference holds only until
    // the next call on the same thread, since adding, erasing or clearing may move or destroy the
    // slots.
    thread_local std::vector<TFontSlot> Slots;
    thread_local QFont AppFont;
    // A default QFont takes the application's font, so comparing it with the remembered one shows
    // a change. Every slot is then dropped, with its measured texts.
    const QFont App;
    if (!(App == AppFont)) {
        Slots.clear();
        AppFont = App;
    }
    // The key holds just what shapes the glyphs. Colour and orientation are left out because the
    // drawing calls apply them to the painter. The numbers are compared before the name, which is
    // the dearest test.
    for (TFontSlot &S : Slots)
        if (S.Height == F.Height && S.Style == F.Style && S.Aliased == Aliased && S.Name == F.Name)
            return S;
    // The oldest slot by creation makes room, not the least recently used one: a hit does not move
    // its slot.
    if (qsizetype(Slots.size()) >= FontSlotsMax)
        Slots.erase(Slots.begin());
    TFontSlot &S = Slots.emplace_back();
    S.Name = F.Name;
    S.Height = F.Height;
    S.Style = F.Style;
    S.Aliased = Aliased;
    S.Font = MakeQtFont(F, Aliased);
    S.Metrics = QFontMetrics(S.Font);
    return S;
}

QFont QtFont(const TCanvasFont &F, bool Aliased)
{
    // Handing out a copy, which shares its data, lets the painter keep the font after the slot is
    // dropped.
    return FontSlotOf(F, Aliased).Font;
}

// How a drawing call paints.
enum class TPaintKind { Shape, Image };

} // namespace

// The common route of the drawing calls: Setup loads the canvas state into a painter, Paint
// chooses between the foreign painter, the image itself and a layer, and Merge writes a layer
// back.
struct TCanvasAccess {
    using TDraw = std::function<void(QPainter &)>;

    static void Setup(const TCanvas &C, QPainter &P, TPaintKind Kind, bool Layer)
    {
        P.setRenderHint(QPainter::Antialiasing, false);
        P.setRenderHint(QPainter::SmoothPixmapTransform, false);
        P.setPen(QtPen(C.Pen));
        P.setBrush(QBrush(TColorToQColor(C.Brush.Color), QtBrushStyle(C.Brush.Style)));
        P.setFont(QtFont(C.Font, Layer || C.Aliased));
        // A layer gets neither clip nor pen mode here: Paint has already cut its area to the clip,
        // and Merge applies the mode. Image drawing ignores the mode on every surface.
        if (!Layer && C.FHasClip)
            P.setClipRect(ToQRect(C.FClip));
        if (!Layer && Kind == TPaintKind::Shape && C.Pen.Mode != pmCopy)
            P.setCompositionMode(QtMode(C.Pen.Mode));
    }

    // Runs Draw on the surface. Bounds (drawing convention) hold everything it
    // paints. Surfaces a painter cannot draw on, and pen modes other than
    // copy, paint a layer first and merge its covered pixels.
    static void Paint(TCanvas &C, const QRect &Bounds, TPaintKind Kind, const TDraw &Draw)
    {
        // The owner's pen, brush, clip and transform must survive the call, hence save and restore
        // around both Setup and Draw. Bounds play no part on this route.
        if (C.FPainter) {
            C.FPainter->save();
            Setup(C, *C.FPainter, Kind, false);
            Draw(*C.FPainter);
            C.FPainter->restore();
            return;
        }
        QImage *Img = C.FImage;
        if (!Img || Img->isNull())
            return;
        const bool UseMode = Kind == TPaintKind::Shape && C.Pen.Mode != pmCopy;
        // The painter clips to the image by itself, so drawing straight onto it needs no bounds
        // either.
        if (!UseMode && Paintable(Img->format())) {
            QPainter P(Img);
            Setup(C, P, Kind, false);
            Draw(P);
            return;
        }
        // Cutting to the image and the clip keeps the layer small and also keeps Merge inside the
        // scan lines it writes through raw pointers. Bounds from -5 to 14 on a 10 by 10 image
        // leave 0 to 9.
        QRect Area = Bounds.intersected(Img->rect());
        if (C.FHasClip)
            Area = Area.intersected(ToQRect(C.FClip));
        if (Area.isEmpty())
            return;
        QImage Layer(Area.size(), QImage::Format_ARGB32);
        // Alpha 0 marks what Draw leaves untouched, and Merge tells painted pixels from the rest
        // by it.
        Layer.fill(0);
        {
            // The inner scope ends the painter before Merge reads the layer's pixels.
            QPainter P(&Layer);
            Setup(C, P, Kind, true);
            // Draw works in canvas coordinates; the shift puts the area's top left corner on the
            // layer's pixel (0, 0).
            P.translate(-Area.topLeft());
            Draw(P);
        }
        Merge(C, *Img, Area, Layer, UseMode);
    }

    static void Merge(const TCanvas &C, QImage &Img, const QRect &Area, const QImage &Layer,
                      bool UseMode)
    {
        const bool Indexed = Img.format() == QImage::Format_Indexed8;
        const QList<QRgb> Table = Indexed ? Img.colorTable() : QList<QRgb>();
        // The palette search is run once for each distinct colour in this call; repeated colours
        // come from the hash.
        QHash<uint32_t, uint8_t> Nearest;
        for (int Y = 0; Y < Area.height(); ++Y) {
            const auto *Src = reinterpret_cast<const QRgb *>(Layer.constScanLine(Y));
            const int TY = Area.top() + Y;
            uchar *Line = Indexed ? Img.scanLine(TY) : nullptr;
            for (int X = 0; X < Area.width(); ++X) {
                // A pixel counts as covered from half alpha upward and then replaces or combines
                // at full strength. No partial blending happens in the merge.
                if (qAlpha(Src[X]) < 128)
                    continue;
                const int TX = Area.left() + X;
                uint32_t Color = QRgbToTColor(Src[X]);
                if (UseMode) {
                    // An index beyond the colour table is read as black, so a short table causes
                    // no access past its end.
                    const QRgb D = Indexed ? (Line[TX] < Table.size() ? Table[Line[TX]] : 0)
                                           : Img.pixel(TX, TY);
                    // Both colours are in TColor order when they meet, since the operation works
                    // bit by bit and each channel must face its own kind.
                    Color = Rop2(C.Pen.Mode, Color, QRgbToTColor(D));
                }
                if (Indexed) {
                    // The nearest index is looked up after the raster operation, because the
                    // combined colour is usually not a palette entry.
                    auto It = Nearest.find(Color);
                    if (It == Nearest.end())
                        It = Nearest.insert(Color, static_cast<uint8_t>(PalNearestIndex(Table, Color)));
                    Line[TX] = *It;
                } else {
                    Img.setPixel(TX, TY, TColorToQRgb(Color));
                }
            }
        }
    }
};

namespace {
// Bounds of a point list widened by the pen.
QRect PointsBounds(std::span<const TPoint> Pts, int32_t PenWidth)
{
    // The empty rectangle makes Paint's area empty, so nothing is drawn on a layer.
    if (Pts.empty())
        return QRect();
    // 64-bit edges let the margin be added to coordinates at the ends of the int32 range without
    // overflow.
    int64_t L = Pts[0].X, T = Pts[0].Y, R = L, B = T;
    for (const TPoint &P : Pts) {
        L = std::min<int64_t>(L, P.X);
        R = std::max<int64_t>(R, P.X);
        T = std::min<int64_t>(T, P.Y);
        B = std::max<int64_t>(B, P.Y);
    }
    // The full pen width plus one pixel is added on each side, more than the half a centred stroke
    // needs. Points (10, 10) and (20, 20) with width 3 give a margin of 4 and a rectangle from 6
    // to 24.
    const int64_t M = std::max(1, PenWidth) + 1;
    auto C = [](int64_t V) { return static_cast<int>(std::clamp<int64_t>(V, -(1 << 30), 1 << 30)); };
    return QRect(QPoint(C(L - M), C(T - M)), QPoint(C(R + M), C(B + M)));
}

QList<QPoint> ToQPoints(std::span<const TPoint> Pts)
{
    QList<QPoint> Q;
    Q.reserve(static_cast<qsizetype>(Pts.size()));
    for (const TPoint &P : Pts)
        Q.append(QPoint(P.X, P.Y));
    return Q;
}

// A transparent bitmap's key colour becomes alpha 0.
QImage DrawableImage(const TBitmap &Bmp)
{
    if (!Bmp.Transparent || Bmp.Image().isNull())
        return Bmp.Image();
    // Converting first lets palette images be compared by their real colours, and works on a copy,
    // so the bitmap keeps its own pixels.
    QImage Img = Bmp.Image().convertToFormat(QImage::Format_ARGB32);
    // The alpha byte is left out of the comparison on both sides, so a pixel matches by colour
    // whatever its alpha.
    const QRgb Key = TColorToQRgb(ColorToRGB(Bmp.TransparentColor)) & 0x00FFFFFFu;
    for (int Y = 0; Y < Img.height(); ++Y) {
        auto *L = reinterpret_cast<QRgb *>(Img.scanLine(Y));
        for (int X = 0; X < Img.width(); ++X)
            if ((L[X] & 0x00FFFFFFu) == Key)
                L[X] = 0;
    }
    return Img;
}
} // namespace

void TCanvas::SetImage(QImage *Image)
{
    // A canvas has one surface at a time, so setting one clears the other. Just the pointer is
    // kept: the image must outlive its use here. Clip and pen position carry over to the new
    // surface.
    FImage = Image;
    FPainter = nullptr;
}

void TCanvas::SetPainter(QPainter *Painter)
{
    FPainter = Painter;
    FImage = nullptr;
}

int32_t TCanvas::Width() const
{
    // A canvas on a painter reports 0, which also makes its unclipped ClipRect empty.
    return FImage ? FImage->width() : 0;
}

int32_t TCanvas::Height() const
{
    return FImage ? FImage->height() : 0;
}

TColor TCanvas::Pixel(int32_t X, int32_t Y) const
{
    // A painter surface cannot be read, so it gives clInvalid, as does a position outside the
    // image. The clip does not limit reading.
    if (!FImage || !FImage->valid(X, Y))
        return clInvalid;
    return QRgbToTColor(FImage->pixel(X, Y));
}

void TCanvas::SetPixel(int32_t X, int32_t Y, TColor Color)
{
    // A painter offers no direct pixel access, so a 1 by 1 fill stands in. The image route below
    // writes the pixel itself and therefore has to test the clip by hand.
    if (FPainter) {
        TCanvasAccess::Paint(*this, QRect(X, Y, 1, 1), TPaintKind::Image, [&](QPainter &P) {
            P.setPen(Qt::NoPen);
            P.fillRect(QRect(X, Y, 1, 1), TColorToQColor(Color));
        });
        return;
    }
    if (!FImage || !FImage->valid(X, Y))
        return;
    if (FHasClip && !(X >= FClip.Left && X < FClip.Right && Y >= FClip.Top && Y < FClip.Bottom))
        return;
    const TColor C = ColorToRGB(Color);
    // On an Indexed8 image QImage::setPixel expects a palette index, on the other formats a
    // colour.
    if (FImage->format() == QImage::Format_Indexed8)
        FImage->setPixel(X, Y, static_cast<uint>(PalNearestIndex(FImage->colorTable(), C)));
    else
        FImage->setPixel(X, Y, TColorToQRgb(C));
}

void TCanvas::MoveTo(int32_t X, int32_t Y)
{
    PenPos = TPoint{X, Y};
}

void TCanvas::LineTo(int32_t X, int32_t Y)
{
    // The line starts where the last MoveTo or LineTo ended. The position moves on even when
    // nothing was painted, for example outside the clip.
    const TPoint Pts[2] = {PenPos, TPoint{X, Y}};
    Polyline(Pts);
    PenPos = TPoint{X, Y};
}

void TCanvas::Polygon(std::span<const TPoint> Pts)
{
    if (Pts.empty())
        return;
    const QList<QPoint> Q = ToQPoints(Pts);
    TCanvasAccess::Paint(*this, PointsBounds(Pts, Pen.Width), TPaintKind::Shape,
                         [&](QPainter &P) { P.drawPolygon(Q.constData(), static_cast<int>(Q.size())); });
}

void TCanvas::Polyline(std::span<const TPoint> Pts)
{
    // A single point has no segment, so it paints nothing, unlike in Polygon.
    if (Pts.size() < 2)
        return;
    const QList<QPoint> Q = ToQPoints(Pts);
    TCanvasAccess::Paint(*this, PointsBounds(Pts, Pen.Width), TPaintKind::Shape,
                         [&](QPainter &P) { P.drawPolyline(Q.constData(), static_cast<int>(Q.size())); });
}

void TCanvas::Rectangle(int32_t L, int32_t T, int32_t R, int32_t B)
{
    if (R <= L || B <= T)
        return;
    // With a thin pen Qt outlines one pixel more than the given size. Taking 1 off keeps the right
    // and bottom edges exclusive: L = 0 and R = 10 give a width of 9 and an outline over columns 0
    // to 9.
    const QRect Q(QPoint(L, T), QSize(R - L - 1, B - T - 1));
    const TPoint Corners[2] = {{L, T}, {R, B}};
    TCanvasAccess::Paint(*this, PointsBounds(Corners, Pen.Width), TPaintKind::Shape,
                         [&](QPainter &P) { P.drawRect(Q); });
}

void TCanvas::Ellipse(int32_t L, int32_t T, int32_t R, int32_t B)
{
    if (R <= L || B <= T)
        return;
    // The same reduction as in Rectangle, so both shapes fill the same box.
    const QRect Q(QPoint(L, T), QSize(R - L - 1, B - T - 1));
    const TPoint Corners[2] = {{L, T}, {R, B}};
    TCanvasAccess::Paint(*this, PointsBounds(Corners, Pen.Width), TPaintKind::Shape,
                         [&](QPainter &P) { P.drawEllipse(Q); });
}

void TCanvas::Arc(int32_t L, int32_t T, int32_t R, int32_t B, int32_t Start, int32_t Span)
{
    if (R <= L || B <= T || Span == 0)
        return;
    // Q frames the full ellipse of which the arc is a part. Start and Span are passed on in Qt's
    // unit, a sixteenth of a degree counted anticlockwise, so 5760 is a full turn.
    const QRect Q(QPoint(L, T), QSize(R - L - 1, B - T - 1));
    const TPoint Corners[2] = {{L, T}, {R, B}};
    TCanvasAccess::Paint(*this, PointsBounds(Corners, Pen.Width), TPaintKind::Shape,
                         [&](QPainter &P) { P.drawArc(Q, Start, Span); });
}

void TCanvas::FillRect(const TRect &R)
{
    if (Brush.Style == bsClear || R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    const QRect Q = ToQRect(R);
    // Fills are plain copies, whatever the pen's mode.
    TCanvasAccess::Paint(*this, Q, TPaintKind::Image, [&](QPainter &P) { P.fillRect(Q, P.brush()); });
}

void TCanvas::FrameRect(const TRect &R)
{
    if (R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    const QRect Q = ToQRect(R);
    TCanvasAccess::Paint(*this, Q, TPaintKind::Image, [&](QPainter &P) {
        // The frame is one pixel thick and takes the brush's colour, not the pen's, and does not
        // look at the brush style. right() and bottom() are the last pixels inside, so the frame
        // stays within R.
        const QColor C = TColorToQColor(Brush.Color);
        P.fillRect(QRect(Q.left(), Q.top(), Q.width(), 1), C);
        P.fillRect(QRect(Q.left(), Q.bottom(), Q.width(), 1), C);
        P.fillRect(QRect(Q.left(), Q.top(), 1, Q.height()), C);
        P.fillRect(QRect(Q.right(), Q.top(), 1, Q.height()), C);
    });
}

void TCanvas::TextOut(int32_t X, int32_t Y, const QString &Text)
{
    if (Text.isEmpty())
        return;
    // Turned text has no simple bounds, so the whole image is given. On a painter the empty
    // rectangle does no harm, as that route ignores bounds.
    const QRect Whole = FImage ? FImage->rect() : QRect();
    TCanvasAccess::Paint(*this, Whole, TPaintKind::Shape, [&](QPainter &P) {
        // Measured with the painter's own font, since a layer uses the variant without
        // antialiasing.
        const QFontMetrics M(P.font());
        // The origin moves first, so the turn is about (X, Y). Orientation counts tenths of a
        // degree anticlockwise while Qt turns clockwise: 900 becomes -90 and the text runs upward.
        P.translate(X, Y);
        P.rotate(-Font.Orientation / 10.0);
        const QRect Box(0, 0, M.horizontalAdvance(Text), M.height());
        if (Brush.Style != bsClear)
            P.fillRect(Box, TColorToQColor(Brush.Color));
        P.setPen(TColorToQColor(Font.Color));
        // drawText places the baseline; going down by the ascent makes (X, Y) the top left corner
        // of the text.
        P.drawText(QPoint(0, M.ascent()), Text);
    });
}

int32_t TCanvas::TextWidth(const QString &Text) const
{
    // Measures one run of text and needs no surface. Text with line breaks belongs in
    // TextBlockSize, which splits it.
    return FontSlotOf(Font, false).Metrics.horizontalAdvance(Text);
}

int32_t TCanvas::TextHeight(const QString &) const
{
    // The height depends on the font alone, so an empty text has the same height.
    return FontSlotOf(Font, false).Metrics.height();
}

namespace {
QStringList TextLines(const QString &Text)
{
    QString T = Text;
    // The pair must go first, or the next step would turn it into two breaks. "a\r\nb\rc" gives
    // three lines, and an empty text gives one empty line.
    T.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    T.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return T.split(QLatin1Char('\n'));
}
} // namespace

void TCanvas::FillRectBlend(const TRect &R, int32_t Alpha)
{
    const QRect Q = ToQRect(R);
    if (Alpha <= 0 || Q.isEmpty())
        return;
    TCanvasAccess::Paint(*this, Q, TPaintKind::Image, [&](QPainter &P) {
        // The brush gives the colour but its style is not consulted. Alpha runs from 1 to 255, and
        // larger values count as 255, an opaque fill.
        QColor C = TColorToQColor(Brush.Color);
        C.setAlpha(std::min(Alpha, 255));
        P.fillRect(Q, C);
    });
}

QSize TCanvas::TextBlockSize(const QString &Text) const
{
    // The reference stays good to the end because nothing below asks for another slot.
    TFontSlot &S = FontSlotOf(Font, false);
    if (const auto It = S.Blocks.constFind(Text); It != S.Blocks.cend())
        return *It;
    const QStringList Lines = TextLines(Text);
    int W = 0;
    for (const QString &L : Lines)
        W = std::max(W, S.Metrics.horizontalAdvance(L));
    // TextBlock steps by the same line spacing, so a block measured here matches the drawn one. An
    // empty text still counts as one line.
    const QSize Size(W, int(Lines.size()) * S.Metrics.lineSpacing());
    if (S.Blocks.size() >= BlocksPerSlotMax)
        S.Blocks.clear();
    S.Blocks.insert(Text, Size);
    return Size;
}

void TCanvas::TextBlock(const TRect &R, const QString &Text, bool Centre)
{
    if (Text.isEmpty())
        return;
    const QRect Q = ToQRect(R);
    TCanvasAccess::Paint(*this, Q, TPaintKind::Shape, [&](QPainter &P) {
        const QFontMetrics M(P.font());
        const QStringList Lines = TextLines(Text);
        const int LS = M.lineSpacing();
        // Glyphs outside the block are never drawn, however large the font.
        P.setClipRect(Q, P.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        int Y = Q.top();
        // 3 lines of 20 in a height of 100 start 20 below the top. In a height of 40 they start 10
        // above it, and the clip cuts both ends alike.
        if (Centre)
            Y += (Q.height() - int(Lines.size()) * LS) / 2;
        P.setPen(TColorToQColor(Font.Color));
        const QRect Visible = P.clipBoundingRect().toAlignedRect();
        for (const QString &L : Lines) {
            // Lines wholly above or below the clip are skipped, which spares shaping them in long
            // texts. Y still advances for them, so the visible lines keep their places. bottom()
            // is the last row inside, hence the + 1.
            if (Y + LS > Visible.top() && Y < Visible.bottom() + 1) {
                const int X = Centre ? Q.left() + (Q.width() - M.horizontalAdvance(L)) / 2 : Q.left();
                P.drawText(QPoint(X, Y + M.ascent()), L);
            }
            Y += LS;
        }
    });
}

void TCanvas::Draw(int32_t X, int32_t Y, const TBitmap &Bmp)
{
    DrawImage(X, Y, DrawableImage(Bmp));
}

void TCanvas::StretchDraw(const TRect &R, const TBitmap &Bmp)
{
    StretchDrawImage(R, DrawableImage(Bmp));
}

void TCanvas::DrawImage(int32_t X, int32_t Y, const QImage &Img)
{
    if (Img.isNull())
        return;
    const QImage Src = Img; // keeps the pixels when Img is this canvas's own image
    TCanvasAccess::Paint(*this, QRect(QPoint(X, Y), Src.size()), TPaintKind::Image,
                         [&](QPainter &P) { P.drawImage(QPoint(X, Y), Src); });
}

void TCanvas::StretchDrawImage(const TRect &R, const QImage &Img)
{
    if (Img.isNull() || R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    // Held for the same reason as in DrawImage: the source may be the image being painted.
    const QImage Src = Img;
    const QRect Q = ToQRect(R);
    TCanvasAccess::Paint(*this, Q, TPaintKind::Image, [&](QPainter &P) { P.drawImage(Q, Src); });
}

void TCanvas::CopyRect(const TRect &DstRect, const TCanvas &Src, const TRect &SrcRect)
{
    // The source must be an image canvas, because a painter's surface cannot be read back.
    if (!Src.FImage || Src.FImage->isNull() || SrcRect.Right <= SrcRect.Left ||
        SrcRect.Bottom <= SrcRect.Top)
        return;
    // The part is copied out before anything is drawn, so source and target may overlap on one
    // canvas.
    const QImage Part = Src.FImage->copy(ToQRect(SrcRect));
    if (DstRect.Right - DstRect.Left == Part.width() && DstRect.Bottom - DstRect.Top == Part.height())
        DrawImage(DstRect.Left, DstRect.Top, Part);
    else
        StretchDrawImage(DstRect, Part);
}

TRect TCanvas::ClipRect() const
{
    // The stored clip is returned as it was set, without being cut to the surface.
    if (FHasClip)
        return FClip;
    return TRect{0, 0, Width(), Height()};
}

void TCanvas::SetClipRect(const TRect &R)
{
    FClip = R;
    FHasClip = true;
}

void TCanvas::ClearClipRect()
{
    FHasClip = false;
}

// ---------------------------------------------------------------------------
// TBitmap
// ---------------------------------------------------------------------------

namespace {
int32_t NormFormat(int32_t F)
{
    // Any other format counts as 32 bits, so the rest of the class deals with three formats.
    return F == pf8bit || F == pf24bit ? F : pf32bit;
}

QImage::Format QtFormat(int32_t F)
{
    switch (F) {
    case pf8bit: return QImage::Format_Indexed8;
    // Format_BGR888 stores blue, green, red in memory, the order BmpBlendUnderMask relies on.
    case pf24bit: return QImage::Format_BGR888;
    default: return QImage::Format_RGB32;
    }
}

QList<QRgb> GreyRamp()
{
    QList<QRgb> T(256);
    for (int I = 0; I < 256; ++I)
        T[I] = qRgb(I, I, I);
    return T;
}

// Img (any format) in 8 bits over Table, each colour to its nearest entry.
QImage ToIndexed(const QImage &Img, const QList<QRgb> &Table)
{
    // In RGB32 each scan line can be read as an array of QRgb, whatever the source format was.
    const QImage Src = Img.convertToFormat(QImage::Format_RGB32);
    QImage Dst(Src.size(), QImage::Format_Indexed8);
    Dst.setColorTable(Table);
    QHash<uint32_t, uint8_t> Nearest;
    for (int Y = 0; Y < Src.height(); ++Y) {
        const auto *S = reinterpret_cast<const QRgb *>(Src.constScanLine(Y));
        uchar *D = Dst.scanLine(Y);
        for (int X = 0; X < Src.width(); ++X) {
            const uint32_t C = QRgbToTColor(S[X]);
            auto It = Nearest.find(C);
            if (It == Nearest.end())
                It = Nearest.insert(C, static_cast<uint8_t>(PalNearestIndex(Table, C)));
            D[X] = *It;
        }
    }
    return Dst;
}
} // namespace

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::Rebuild(int32_t W, int32_t H, int32_t Format)
{
    // Old shares the pixels, so FImage can be replaced while they are still needed. The format is
    // changed first and the size after it, which lets the rows be copied byte for byte.
    QImage Old = FImage;
    if (!Old.isNull() && Format != FFormat) {
        if (Format == pf8bit) {
            // Going to 8 bits starts from the grey ramp, so colours turn into greys until another
            // table is set.
            FTable = GreyRamp();
            Old = ToIndexed(Old, FTable);
        } else {
            Old = Old.convertToFormat(QtFormat(Format));
        }
    } else if (Format == pf8bit && FTable.isEmpty()) {
        FTable = GreyRamp();
    }
    // Only 8-bit bitmaps carry a table. It survives an empty size, so a bitmap shrunk to nothing
    // and enlarged again keeps its palette.
    if (Format != pf8bit)
        FTable.clear();
    FFormat = Format;
    FWidth = W;
    FHeight = H;
    // Format and size are recorded before this exit, so an empty bitmap remembers both, such as 10
    // by 0.
    if (W <= 0 || H <= 0) {
        FImage = QImage();
        return;
    }
    if (!Old.isNull() && Old.width() == W && Old.height() == H) {
        FImage = Old;
    } else {
        QImage New(W, H, QtFormat(Format));
        if (Format == pf8bit)
            New.setColorTable(FTable);
        // Area gained by growing is black, or palette entry 0 in 8 bits.
        New.fill(0);
        if (!Old.isNull()) {
            const int CW = std::min(W, Old.width()), CH = std::min(H, Old.height());
            // Both images have the same depth by now. 10 pixels in 24 bits are 30 bytes; each row
            // is copied alone because row lengths in memory differ between the two widths.
            const qsizetype Bytes = static_cast<qsizetype>(CW) * (New.depth() / 8);
            for (int Y = 0; Y < CH; ++Y)
                std::copy_n(Old.constScanLine(Y), Bytes, New.scanLine(Y));
        }
        FImage = New;
    }
    if (Format == pf8bit)
        FImage.setColorTable(FTable);
}

void TBitmap::SetPixelFormat(int32_t Format)
{
    // Normalised before the comparison, so an unsupported format on a 32-bit bitmap changes
    // nothing.
    Format = NormFormat(Format);
    if (Format != FFormat)
        Rebuild(FWidth, FHeight, Format);
}

void TBitmap::SetSize(int32_t W, int32_t H)
{
    // Negative sizes count as 0. An unchanged size returns without touching the pixels.
    W = std::max(W, 0);
    H = std::max(H, 0);
    if (W != FWidth || H != FHeight)
        Rebuild(W, H, FFormat);
}

uint8_t *TBitmap::ScanLine(int32_t Row)
{
    if (FImage.isNull() || Row < 0 || Row >= FImage.height())
        return nullptr;
    // scanLine detaches shared pixels, so writing through the pointer does not reach a bitmap
    // assigned from this one earlier. The pointer goes stale once the image is replaced, as by
    // SetSize or Clear.
    return FImage.scanLine(Row);
}

void TBitmap::SetColorTable(const QList<QRgb> &Table)
{
    if (FFormat != pf8bit)
        return;
    // The table is brought to exactly 256 entries, filled up with black, so every index byte has a
    // colour. The pixels keep their indices and just look different.
    QList<QRgb> T = Table.mid(0, 256);
    while (T.size() < 256)
        T.append(qRgb(0, 0, 0));
    FTable = T;
    if (!FImage.isNull())
        FImage.setColorTable(FTable);
}

void TBitmap::Assign(const TBitmap *Src)
{
    if (Src == this)
        return;
    if (!Src) {
        Clear();
        return;
    }
    // QImage shares its pixels until one side writes, so this is cheap even for large bitmaps.
    FImage = Src->FImage;
    FWidth = Src->FWidth;
    FHeight = Src->FHeight;
    FFormat = Src->FFormat;
    FTable = Src->FTable;
    Transparent = Src->Transparent;
    TransparentColor = Src->TransparentColor;
    Mask = Src->Mask;
}

void TBitmap::SetImage(const QImage &Img)
{
    if (Img.isNull()) {
        Clear();
        return;
    }
    // The bitmap takes its format from the image, not the other way round. The formats listed are
    // kept without conversion; the rest become 32 bits, with alpha if they had it.
    switch (Img.format()) {
    case QImage::Format_Indexed8: {
        FFormat = pf8bit;
        FImage = Img;
        QList<QRgb> T = Img.colorTable().mid(0, 256);
        while (T.size() < 256)
            T.append(qRgb(0, 0, 0));
        FTable = T;
        FImage.setColorTable(FTable);
        break;
    }
    case QImage::Format_BGR888:
        FFormat = pf24bit;
        FImage = Img;
        FTable.clear();
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        FFormat = pf32bit;
        FImage = Img;
        FTable.clear();
        break;
    default:
        FFormat = pf32bit;
        FImage = Img.convertToFormat(Img.hasAlphaChannel() ? QImage::Format_ARGB32
                                                           : QImage::Format_RGB32);
        FTable.clear();
        break;
    }
    FWidth = FImage.width();
    FHeight = FImage.height();
}

void TBitmap::Clear()
{
    // Format, table and transparency settings stay, so a later SetSize builds an image of the same
    // kind.
    FImage = QImage();
    FWidth = 0;
    FHeight = 0;
}

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

TColor ColorFromRGB(int32_t R, int32_t G, int32_t B)
{
    // The parts are not clamped: each must lie in 0 to 255 or it spills into its neighbours. (255,
    // 128, 0) gives 0x0080FF.
    return static_cast<TColor>(R) | (static_cast<TColor>(G) << 8) | (static_cast<TColor>(B) << 16);
}

void PointSet(int32_t X, int32_t Y, TPoint &P)
{
    P = TPoint{X, Y};
}

void DoublePointSet(double X, double Y, TDoublePoint &P)
{
    P = TDoublePoint(X, Y);
}

void CanvasSetColors(TColor BrushColor, TColor PenColor, TCanvas &Canvas)
{
    // clNone leaves the present colour as it is, so one of the two can be changed alone.
    if (BrushColor != clNone)
        Canvas.Brush.Color = BrushColor;
    if (PenColor != clNone)
        Canvas.Pen.Color = PenColor;
}

void CanvasSetColor(TColor Color, TCanvas &Canvas)
{
    Canvas.Brush.Color = Color;
    Canvas.Pen.Color = Color;
}

void CanvasLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TCanvas &Canvas)
{
    // Drawn through Polyline rather than LineTo, so the canvas's pen position does not move.
    const TPoint Pts[2] = {{X1, Y1}, {X2, Y2}};
    Canvas.Polyline(Pts);
}

namespace {
void DrawClosed(std::span<const TPoint> Pts, TCanvas &Canvas, bool Filled)
{
    // Polygon closes and fills the shape by itself; Polyline does not, which is why callers repeat
    // the first point at the end.
    if (Filled)
        Canvas.Polygon(Pts);
    else
        Canvas.Polyline(Pts);
}
} // namespace

void CanvasDrawRect(int32_t L, int32_t T, int32_t R, int32_t B, TCanvas &Canvas, bool Filled)
{
    // R and B are drawn on here, unlike in TCanvas::Rectangle: with R = 10 the outline runs along
    // column 10.
    const TPoint Pts[5] = {{L, T}, {R, T}, {R, B}, {L, B}, {L, T}};
    DrawClosed(Pts, Canvas, Filled);
}

void CanvasDrawCutRect(int32_t L, int32_t T, int32_t R, int32_t B, int32_t C, TCanvas &Canvas,
                       bool Filled)
{
    // The path starts on the left side below the cut corner and goes along the top, right and
    // bottom back to its start. C is the length cut from both sides of each corner.
    const TPoint Pts[9] = {
        {L, GeoAdd(T, C)}, {GeoAdd(L, C), T}, {GeoSub(R, C), T}, {R, GeoAdd(T, C)},
        {R, GeoSub(B, C)}, {GeoSub(R, C), B}, {GeoAdd(L, C), B}, {L, GeoSub(B, C)},
        {L, GeoAdd(T, C)},
    };
    DrawClosed(Pts, Canvas, Filled);
}

bool CanvasSetFontAngle(TCanvas &Canvas, int32_t Angle)
{
    // A font of height 0 keeps its orientation, and the result is true in that case too. The angle
    // is in tenths of a degree, as TextOut reads it.
    if (Canvas.Font.Height != 0 && Canvas.Font.Orientation != Angle)
        Canvas.Font.Orientation = Angle;
    return true;
}

void CanvasClipRect(TCanvas &Canvas, const TRect &R)
{
    // R includes its right and bottom edges here while the canvas excludes them: {0, 0, 9, 9}
    // becomes {0, 0, 10, 10}.
    Canvas.SetClipRect(TRect{R.Left, R.Top, R.Right + 1, R.Bottom + 1});
}

// The raster engine hands a fill of many spans to the global pool in parts
// and waits for them, unless it already runs on one of the pool's threads;
// on a busy machine those waits cost several times the fill itself (a water
// mark's large glyphs, drawn as outlines). Run there, it fills at once.
void CanvasPaintInPool(const std::function<void()> &Paint)
{
    QThreadPool *Pool = QThreadPool::globalInstance();
    if (!Pool || Pool->contains(QThread::currentThread())) {
        Paint();
        return;
    }
    // Done, Error and Paint are used by reference from the pool thread, so this function must not
    // return before the release.
    QSemaphore Done;
    std::exception_ptr Error;
    // tryStart does not queue: with no thread free it returns false and the caller paints itself
    // instead of waiting.
    const bool Started = Pool->tryStart([&] {
        try {
            Paint();
        } catch (...) {
            // An exception must not leave the pool's thread. It is kept, the semaphore is still
            // released, and the caller throws it again after the wait.
            Error = std::current_exception();
        }
        Done.release();
    });
    if (!Started) {
        Paint();
        return;
    }
    Done.acquire();
    if (Error)
        std::rethrow_exception(Error);
}

void BmpReplaceColor(TColor OldColor, TColor NewColor, TBitmap *Bitmap)
{
    if (!Bitmap || Bitmap->Empty())
        return;
    // This is the overload on a QImage, chosen by the last argument.
    BmpReplaceColor(OldColor, ColorToRGB(NewColor), &Bitmap->Image());
    // The bitmap holds its own copy of the palette. Without taking over the image's table, the
    // next Rebuild would bring the old colours back.
    if (Bitmap->PixelFormat() == pf8bit)
        Bitmap->SetColorTable(Bitmap->Image().colorTable());
}

bool BmpBlendUnderMask(TBitmap &Copy, const TBitmap &Mask, int32_t Transparency)
{
    const int32_t F = Copy.PixelFormat();
    if ((F != pf24bit && F != pf32bit) || Copy.Empty() || Mask.Empty())
        return false;
    // The percentage is the weight of Copy's own pixels: 100 leaves them as they are, 0 puts the
    // mask's colours in their place.
    const double A = Transparency / 100.0;
    const double B = 1 - A;
    // Just the area common to both is blended; the rest of a larger Copy stays unchanged.
    const int W = std::min(Copy.Width(), Mask.Width());
    const int H = std::min(Copy.Height(), Mask.Height());
    QImage &Img = Copy.Image();
    const QImage M = Mask.Image().convertToFormat(QImage::Format_RGB32);
    auto Mix = [A, B](int C, int K) {
        // Fractions are cut off: at 50 percent 201 and 100 give 150.5 and so 150. The clamp
        // matters when Transparency lies outside 0 to 100.
        const double V = std::trunc(C * A + K * B);
        return static_cast<uint8_t>(std::clamp(V, 0.0, 255.0));
    };
    for (int Y = 0; Y < H; ++Y) {
        const auto *ML = reinterpret_cast<const QRgb *>(M.constScanLine(Y));
        uchar *L = Img.scanLine(Y);
        for (int X = 0; X < W; ++X) {
            const QRgb K = ML[X];
            // White in the mask means leave this pixel alone; the mask's alpha byte does not
            // count.
            if ((K & 0x00FFFFFFu) == 0x00FFFFFFu)
                continue;
            if (F == pf24bit) {
                uchar *P = L + 3 * X; // B, G, R
                P[0] = Mix(P[0], qBlue(K));
                P[1] = Mix(P[1], qGreen(K));
                P[2] = Mix(P[2], qRed(K));
            } else {
                QRgb &P = reinterpret_cast<QRgb *>(L)[X];
                // Alpha stays that of Copy; the mask affects the three colours alone.
                P = qRgba(Mix(qRed(P), qRed(K)), Mix(qGreen(P), qGreen(K)), Mix(qBlue(P), qBlue(K)),
                          qAlpha(P));
            }
        }
    }
    return true;
}
