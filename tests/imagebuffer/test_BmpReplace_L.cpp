/*
 * Checks in-place colour replacement on QImages, for direct-colour, translucent, palette and empty
 * images. For the direct-colour formats the expected picture comes from a plain per-pixel
 * reference, which must be built before the call because the call overwrites its input. Colours go
 * into the call as 0x00BBGGRR but are checked as QRgb, so each named pair of constants has to stay
 * in step.
 */
#include "imagebuffer/BmpReplace_L.h"

#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace {

// Colours as the program holds them (0x00BBGGRR) and as QImage does.
constexpr uint32_t BmpReplaceRed = 0x0000FF;
constexpr uint32_t Blue = 0xFF0000;
// Red 7F, green 80, blue 00, hence 7F8000 in QRgb order.
constexpr uint32_t Olive = 0x00807F;
constexpr QRgb RedRgb = 0xFFFF0000;
constexpr QRgb BlueRgb = 0xFF0000FF;
constexpr QRgb OliveRgb = 0xFF7F8000;

// A 7 x 5 picture with red pixels among blue ones (the swapped-channel twin
// of red), near misses of red and olive.
QImage Picture(QImage::Format Fmt)
{
    QImage Img(7, 5, QImage::Format_RGB32);
    const QRgb Others[] = {BlueRgb, 0xFFFE0000, 0xFFFF0001, OliveRgb, 0xFF000000};
    // X * 5 vanishes modulo 5, so the non-red pixels of row Y all take Others[Y]: blue in row 0,
    // black in row 4.
    for (int Y = 0; Y < 5; ++Y)
        for (int X = 0; X < 7; ++X)
            Img.setPixel(X, Y, (X + Y) % 3 == 0 ? RedRgb : Others[(X * 5 + Y) % 5]);
    return Img.convertToFormat(Fmt);
}

// The reference: pixel by pixel, column by column.
QImage Expected(const QImage &Src, QRgb Old, QRgb New)
{
    // In RGB32 pixel() reports alpha FF, so Old must be given opaque to match. Writing to Img
    // detaches it and leaves Src unchanged.
    QImage Img = Src.convertToFormat(QImage::Format_RGB32);
    for (int X = 0; X < Img.width(); ++X)
        for (int Y = 0; Y < Img.height(); ++Y)
            if (Img.pixel(X, Y) == Old)
                Img.setPixel(X, Y, New);
    return Img;
}

} // namespace

TEST(BmpReplaceColor, ReplacesExactlyTheOldColourInEveryFormat)
{
    for (QImage::Format Fmt : {QImage::Format_RGB32, QImage::Format_ARGB32,
                               QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888,
                               QImage::Format_BGR888}) {
        QImage Img = Picture(Fmt);
        const QImage Want = Expected(Img, RedRgb, OliveRgb);
        BmpReplaceColor(BmpReplaceRed, Olive, &Img);
        EXPECT_EQ(Img.format(), Fmt);
        EXPECT_EQ(Img.convertToFormat(QImage::Format_RGB32), Want) << "format " << int(Fmt);
    }
}

TEST(BmpReplaceColor, KeepsAlphaAndMatchesTranslucentPixels)
{
    QImage Img(3, 1, QImage::Format_ARGB32);
    Img.setPixel(0, 0, 0x80FF0000); // translucent red
    Img.setPixel(1, 0, 0x00FF0000); // transparent red
    Img.setPixel(2, 0, 0x80FF0001);
    BmpReplaceColor(BmpReplaceRed, Blue, &Img);
    // Matching ignores alpha and the pixel's own alpha survives: 80FF0000 becomes 800000FF.
    EXPECT_EQ(Img.pixel(0, 0), 0x800000FFu);
    EXPECT_EQ(Img.pixel(1, 0), 0x000000FFu);
    EXPECT_EQ(Img.pixel(2, 0), 0x80FF0001u);

    QImage Pre(2, 1, QImage::Format_ARGB32_Premultiplied);
    // Premultiplied, this red is stored as 80800000, so comparing stored channels with FF would
    // miss it.
    Pre.setPixel(0, 0, qPremultiply(0x80FF0000));
    Pre.setPixel(1, 0, qPremultiply(0x8000FF00));
    BmpReplaceColor(BmpReplaceRed, Blue, &Pre);
    EXPECT_EQ(reinterpret_cast<const QRgb *>(Pre.constScanLine(0))[0], qPremultiply(0x800000FF));
    EXPECT_EQ(reinterpret_cast<const QRgb *>(Pre.constScanLine(0))[1], qPremultiply(0x8000FF00));
}

TEST(BmpReplaceColor, PaletteImageKeepsItsIndexes)
{
    QImage Img(4, 2, QImage::Format_Indexed8);
    Img.setColorTable({BlueRgb, RedRgb, OliveRgb});
    for (int Y = 0; Y < 2; ++Y)
        for (int X = 0; X < 4; ++X)
            Img.setPixel(X, Y, static_cast<uint>((X + Y) % 3));
    const QImage Before = Img.copy();
    BmpReplaceColor(BmpReplaceRed, 0xFFFFFF, &Img);
    for (int Y = 0; Y < 2; ++Y)
        for (int X = 0; X < 4; ++X) {
            // Only the colour table may change; red's entry turns white while index 1 stays in the
            // pixels.
            EXPECT_EQ(Img.pixelIndex(X, Y), Before.pixelIndex(X, Y));
            const QRgb Was = Before.pixel(X, Y);
            EXPECT_EQ(Img.pixel(X, Y), Was == RedRgb ? 0xFFFFFFFFu : Was);
        }
}

TEST(BmpReplaceColor, NothingForMissingImageOrAbsentColour)
{
    BmpReplaceColor(BmpReplaceRed, Blue, nullptr);
    QImage Null;
    BmpReplaceColor(BmpReplaceRed, Blue, &Null);
    EXPECT_TRUE(Null.isNull());

    QImage Img = Picture(QImage::Format_RGB32);
    const QImage Before = Img.copy();
    // Red 56, green 34, blue 12 occurs nowhere in Picture.
    BmpReplaceColor(0x123456, Blue, &Img);
    EXPECT_EQ(Img, Before);
}
