#pragma once
// The program's drawing surface and small helpers over it.
//
// TCanvas draws with a pen, a brush and a font either into a QImage (pixels
// can then be read back) or through a QPainter that someone else holds (a
// widget's paint event; no pixel reads). TBitmap is an image that keeps its
// pixel format and 8-bit colour table even while it has no pixels, and owns a
// canvas over itself.
//
// Colours are TColor, 0x00BBGGRR; a value with the top bit set names a system
// colour (ColorToRGB resolves it). Rectangles given to TCanvas methods follow
// the drawing convention: Right and Bottom are one past the last pixel. Lines
// leave out their end point, so a polyline whose last point repeats its first
// closes without painting a pixel twice.
#include "core/Colors_L.h"
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <span>

class QPainter;
class QColor;
class QPicture;

// 0x00BBGGRR <-> 0xAARRGGBB (alpha 255; the top byte of the colour is ignored).
QRgb TColorToQRgb(TColor Color);
TColor QRgbToTColor(QRgb Rgb);
QColor TColorToQColor(TColor Color);

// Pen styles, brush styles and pen mix modes.
enum : int32_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum : int32_t {
    bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};
enum : int32_t {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

// Pixel formats of a TBitmap. pfDevice and the formats not listed here are
// made 32-bit.
enum : int32_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

struct TCanvasPen {
    TColor Color = clBlack;
    int32_t Width = 1;
    int32_t Style = psSolid;
    int32_t Mode = pmCopy; // applies to the brush fill of the same call as well
};

struct TCanvasBrush {
    TColor Color = clWhite;
    int32_t Style = bsSolid;
};

struct TCanvasFont {
    QString Name;          // empty: the application's font family
    int32_t Height = -11;  // negative: character height in pixels; 0: default size
    uint8_t Style = 0;     // fsBold | fsItalic | fsUnderline | fsStrikeOut
    TColor Color = clBlack;
    int32_t Orientation = 0; // tenths of a degree, counter-clockwise on the screen
};

class TBitmap;

class TCanvas {
public:
    TCanvas() = default;
    explicit TCanvas(QImage *Image) : FImage(Image) {}
    explicit TCanvas(QPainter *Painter) : FPainter(Painter) {}
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    // The surface; setting one clears the other. Neither is owned.
    void SetImage(QImage *Image);
    void SetPainter(QPainter *Painter);
    QImage *Image() const { return FImage; }
    QPainter *Painter() const { return FPainter; }
    // Size of the image (0 x 0 for a painter or no surface).
    int32_t Width() const;
    int32_t Height() const;

    TCanvasPen Pen;
    TCanvasBrush Brush;
    TCanvasFont Font;
    TPoint PenPos;
    // Text without smoothing: every pixel painted fully or not at all.
    bool Aliased = false;

    // clInvalid outside the image or without one.
    TColor Pixel(int32_t X, int32_t Y) const;
    // Outside the image nothing happens. An 8-bit image stores the nearest
    // colour of its table.
    void SetPixel(int32_t X, int32_t Y, TColor Color);

    void MoveTo(int32_t X, int32_t Y);
    void LineTo(int32_t X, int32_t Y);
    // Outline with the pen, inside with the brush (odd-even rule).
    void Polygon(std::span<const TPoint> Pts);
    void Polyline(std::span<const TPoint> Pts);
    void Rectangle(int32_t L, int32_t T, int32_t R, int32_t B);
    void Ellipse(int32_t L, int32_t T, int32_t R, int32_t B);
    // The arc of the ellipse in the box from Start through Span, both in
    // 1/16 degree, counter-clockwise on the screen for positive values; with
    // the pen alone.
    void Arc(int32_t L, int32_t T, int32_t R, int32_t B, int32_t Start, int32_t Span);
    // With the brush only.
    void FillRect(const TRect &R);
    // The brush colour laid over R with the opacity Alpha (0 nothing .. 255
    // the colour alone); a pattern brush is filled as a solid one.
    void FillRectBlend(const TRect &R, int32_t Alpha);
    void FrameRect(const TRect &R);
    // Text with its top-left at (X, Y), turned by Font.Orientation about that
    // point; the background is filled with the brush unless it is bsClear.
    void TextOut(int32_t X, int32_t Y, const QString &Text);
    int32_t TextWidth(const QString &Text) const;
    int32_t TextHeight(const QString &Text) const;
    // Text of several lines, broken at "\r", "\n" or "\r\n": the size of
    // the block (the widest line by the line spacing times the lines), and
    // the lines drawn in R (right and bottom exclusive) in the font colour
    // without a background, from its top left or centred both ways. Only
    // what lies inside the clip and the image is painted.
    QSize TextBlockSize(const QString &Text) const;
    void TextBlock(const TRect &R, const QString &Text, bool Centre);

    // Bitmaps: a transparent bitmap leaves out the pixels of its
    // TransparentColor. An 8-bit surface receives the nearest colours of its
    // table.
    void Draw(int32_t X, int32_t Y, const TBitmap &Bmp);
    void StretchDraw(const TRect &R, const TBitmap &Bmp);
    void DrawImage(int32_t X, int32_t Y, const QImage &Img);
    void StretchDrawImage(const TRect &R, const QImage &Img);
    // Copies SrcRect of Src (an image surface) into DstRect, stretching when
    // the sizes differ.
    void CopyRect(const TRect &DstRect, const TCanvas &Src, const TRect &SrcRect);

    // The area drawing is limited to: the clip set, else the whole image.
    TRect ClipRect() const;
    void SetClipRect(const TRect &R);
    void ClearClipRect();

private:
    friend struct TCanvasAccess;
    QImage *FImage = nullptr;
    QPainter *FPainter = nullptr;
    bool FHasClip = false;
    TRect FClip;
};

class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap &) = delete;
    TBitmap &operator=(const TBitmap &) = delete;

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
    // pf8bit, pf24bit or pf32bit.
    int32_t PixelFormat() const { return FFormat; }
    // Converts the pixels: to 8 bits each pixel takes the nearest grey of the
    // grey ramp that becomes its table; from 8 bits each pixel takes its
    // table colour.
    void SetPixelFormat(int32_t Format);
    // Negative sizes count as 0. The pixels that stay inside keep their
    // values; new ones are 0.
    void SetSize(int32_t W, int32_t H);
    void SetWidth(int32_t W) { SetSize(W, FHeight); }
    void SetHeight(int32_t H) { SetSize(FWidth, H); }

    // Pixels: Format_Indexed8, Format_BGR888 (B, G, R bytes) or
    // Format_RGB32; a null image while the bitmap is empty.
    QImage &Image() { return FImage; }
    const QImage &Image() const { return FImage; }
    TCanvas &Canvas() { return FCanvas; }
    // Row Row of the pixels; nullptr outside or while empty.
    uint8_t *ScanLine(int32_t Row);

    // The 256 colours of an 8-bit bitmap (kept while it is empty); empty for
    // the other formats.
    QList<QRgb> ColorTable() const { return FTable; }
    // Pixels keep their indexes. Ignored unless the bitmap is 8-bit; a table
    // of other than 256 entries is cut or padded with black.
    void SetColorTable(const QList<QRgb> &Table);

    bool Transparent = false;
    TColor TransparentColor = clWhite;
    QImage Mask; // optional mask image, carried along with the bitmap

    // A copy of Src's pixels, format, table, mask and transparency; nullptr
    // empties this bitmap (format kept).
    void Assign(const TBitmap *Src);
    // Takes Img as the pixels (format and size follow it; formats other than
    // 8, 24 and 32 bits are converted to 32 bits).
    void SetImage(const QImage &Img);
    // Frees the pixels: 0 x 0, format and table kept.
    void Clear();

private:
    void Rebuild(int32_t W, int32_t H, int32_t Format);
    QImage FImage;
    TCanvas FCanvas{&FImage};
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FFormat = pf32bit; // a new bitmap is 32-bit, 0 x 0
    QList<QRgb> FTable;
};

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

// R + G*256 + B*65536, combined by shifting and or-ing, unmasked: each value
// is expected in 0..255.
TColor ColorFromRGB(int32_t R, int32_t G, int32_t B);
void PointSet(int32_t X, int32_t Y, TPoint &P);
void DoublePointSet(double X, double Y, TDoublePoint &P);
// clNone leaves the brush (pen) as it is.
void CanvasSetColors(TColor BrushColor, TColor PenColor, TCanvas &Canvas);
void CanvasSetColor(TColor Color, TCanvas &Canvas);
void CanvasLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TCanvas &Canvas);
// The closed outline (L, T), (R, T), (R, B), (L, B), (L, T): right and bottom
// sides lie at R and B themselves. Filled: a polygon (pen and brush), else a
// polyline.
void CanvasDrawRect(int32_t L, int32_t T, int32_t R, int32_t B, TCanvas &Canvas, bool Filled);
// The octagon whose corners are cut by C. Throws EIntOverflow when a corner
// coordinate overflows.
void CanvasDrawCutRect(int32_t L, int32_t T, int32_t R, int32_t B, int32_t C, TCanvas &Canvas,
                       bool Filled);
// Turns the canvas font to Angle (tenths of a degree, counter-clockwise). A
// font of height 0 is left as it is. Always true here: the font is the
// canvas's own record.
bool CanvasSetFontAngle(TCanvas &Canvas, int32_t Angle);
// Drawing on the canvas limited to R, whose right and bottom are inclusive.
void CanvasClipRect(TCanvas &Canvas, const TRect &R);

// Runs Paint, a drawing on an image the caller owns, on a free thread of
// Qt's global pool and waits for it; on the calling thread when none is free
// or it is one of the pool's. Paint's exception comes back here.
// Plays a picture with one of its units to one unit of the painter's
// coordinates on a device of any resolution: played as it is, a picture
// grows with the device's pixels per inch (six times on a 600-dpi printer).
void CanvasPlayPicture(QPainter &Painter, const QPicture &Picture);
void CanvasPaintInPool(const std::function<void()> &Paint);
// Replaces OldColor by NewColor in the bitmap's pixels; nullptr and empty
// bitmaps are left alone.
void BmpReplaceColor(TColor OldColor, TColor NewColor, TBitmap *Bitmap);
inline void BmpReplaceColorFast(TColor OldColor, TColor NewColor, TBitmap *Bitmap)
{
    BmpReplaceColor(OldColor, NewColor, Bitmap);
}

// The tool fill: every pixel of Copy under a Mask pixel that is not white
// takes, per channel, Trunc(copy * a + mask * (1 - a)) with a =
// Transparency / 100. Both bitmaps are read as 32-bit colours over their
// common area; Copy must be 24- or 32-bit. False when nothing can be blended.
bool BmpBlendUnderMask(TBitmap &Copy, const TBitmap &Mask, int32_t Transparency);

// Index of the colour of Table nearest to Color (squared RGB distance; the
// first of equals wins); 0 for an empty table.
int32_t PalNearestIndex(const QList<QRgb> &Table, TColor Color);
