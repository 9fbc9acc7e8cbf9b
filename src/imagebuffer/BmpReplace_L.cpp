/*
 * Recolours one exact colour in an image in place, picking a way by pixel format: 32-bit pixels
 * are rewritten directly, palette images change only their colour table, and other formats take a
 * round trip through 32 bits.
 */
#include "imagebuffer/BmpReplace_L.h"

#include <QtGui/QImage>

// 0x00BBGGRR to the RGB part of a QRgb (0xAARRGGBB), alpha zero.
static QRgb RgbOf(uint32_t Color)
{
    // Swaps the red and blue bytes: 0x00112233 gives 0x00332211. The clear top byte matters, as
    // callers compare it with masked pixels and OR it under a kept alpha.
    return ((Color & 0xFFu) << 16) | (Color & 0xFF00u) | ((Color >> 16) & 0xFFu);
}

static void ReplaceStraight(QImage &Img, QRgb Old, QRgb New)
{
    const int W = Img.width();
    for (int Y = 0; Y < Img.height(); ++Y) {
        auto *Line = reinterpret_cast<QRgb *>(Img.scanLine(Y));
        for (int X = 0; X < W; ++X)
            if ((Line[X] & 0x00FFFFFFu) == Old)
                Line[X] = (Line[X] & 0xFF000000u) | New;
    }
}

// Stored channels are scaled by alpha, so a translucent pixel is unscaled for the comparison and
// the new colour scaled again; opaque pixels skip both.
static void ReplacePremultiplied(QImage &Img, QRgb Old, QRgb New)
{
    const int W = Img.width();
    for (int Y = 0; Y < Img.height(); ++Y) {
        auto *Line = reinterpret_cast<QRgb *>(Img.scanLine(Y));
        for (int X = 0; X < W; ++X) {
            const QRgb A = Line[X] & 0xFF000000u;
            if (A == 0xFF000000u) {
                if ((Line[X] & 0x00FFFFFFu) == Old)
                    Line[X] = A | New;
            } else if ((qUnpremultiply(Line[X]) & 0x00FFFFFFu) == Old) {
                // At alpha 0 this stores 0 again, so a clear pixel that matches black stays clear.
                Line[X] = qPremultiply(A | New);
            }
        }
    }
}

void BmpReplaceColor(uint32_t OldColor, uint32_t NewColor, QImage *Bitmap)
{
    if (!Bitmap || Bitmap->isNull())
        return;
    const QRgb Old = RgbOf(OldColor);
    const QRgb New = RgbOf(NewColor);
    QImage &Img = *Bitmap;
    switch (Img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        ReplaceStraight(Img, Old, New);
        return;
    case QImage::Format_ARGB32_Premultiplied:
        ReplacePremultiplied(Img, Old, New);
        return;
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
        // Every pixel shows its palette entry, so changing the entries changes
        // exactly the pixels of the old colour.
        QList<QRgb> Table = Img.colorTable();
        bool Changed = false;
        for (QRgb &C : Table)
            if ((C & 0x00FFFFFFu) == Old) {
                // Several entries may hold the old colour, so the loop does not stop at the first.
                C = (C & 0xFF000000u) | New;
                Changed = true;
            }
        if (Changed)
            Img.setColorTable(Table);
        return;
    }
    default: {
        // Other layouts go through 32 bits and back; the result is stored
        // again in the image's own format.
        const QImage::Format Fmt = Img.format();
        QImage Tmp = Img.convertToFormat(Img.hasAlphaChannel() ? QImage::Format_ARGB32
                                                               : QImage::Format_RGB32);
        ReplaceStraight(Tmp, Old, New);
        // Formats with fewer bits round the new colour here.
        Img = Tmp.convertToFormat(Fmt);
        return;
    }
    }
}
