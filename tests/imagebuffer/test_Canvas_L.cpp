#include "imagebuffer/Canvas_L.h"

#include "core/Errors_L.h"

#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

using TPixels = std::set<std::pair<int, int>>;

// The pixels of Img that are not Background.
TPixels Painted(const QImage &Img, QRgb Background = 0xFF000000)
{
    TPixels S;
    for (int Y = 0; Y < Img.height(); ++Y)
        for (int X = 0; X < Img.width(); ++X)
            if (Img.pixel(X, Y) != Background)
                S.insert({X, Y});
    return S;
}

QImage CanvasBlack(int W, int H)
{
    QImage Img(W, H, QImage::Format_RGB32);
    Img.fill(0xFF000000);
    return Img;
}

TEST(CanvasColors, ColorFromRGBAndConversions)
{
    EXPECT_EQ(ColorFromRGB(255, 0, 0), 0x0000FFu);
    EXPECT_EQ(ColorFromRGB(0, 0, 255), 0xFF0000u);
    EXPECT_EQ(ColorFromRGB(1, 2, 3), 0x030201u);
    // Combined unmasked: an out-of-range red spills into green.
    EXPECT_EQ(ColorFromRGB(256, 0, 0), 0x000100u);

    EXPECT_EQ(TColorToQRgb(0x030201), 0xFF010203u);
    EXPECT_EQ(QRgbToTColor(0xFF010203), 0x030201u);
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clSystemColor | 200), clBlack);
}

TEST(CanvasColors, SetColorsSkipsNone)
{
    TCanvas C;
    C.Brush.Color = clBlue;
    C.Pen.Color = clGreen;
    CanvasSetColors(clNone, clRed, C);
    EXPECT_EQ(C.Brush.Color, clBlue);
    EXPECT_EQ(C.Pen.Color, clRed);
    CanvasSetColors(clYellow, clNone, C);
    EXPECT_EQ(C.Brush.Color, clYellow);
    EXPECT_EQ(C.Pen.Color, clRed);
    CanvasSetColor(clAqua, C);
    EXPECT_EQ(C.Brush.Color, clAqua);
    EXPECT_EQ(C.Pen.Color, clAqua);
}

TEST(CanvasDrawing, LineLeavesOutItsEndPoint)
{
    QImage Img = CanvasBlack(6, 4);
    TCanvas C(&Img);
    C.Pen.Color = clRed;
    CanvasLine(0, 1, 3, 1, C);
    EXPECT_EQ(Painted(Img), (TPixels{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(C.Pixel(0, 1), clRed);

    // MoveTo/LineTo carries the pen position on.
    QImage Img2 = CanvasBlack(6, 4);
    TCanvas C2(&Img2);
    C2.Pen.Color = clWhite;
    C2.MoveTo(0, 0);
    C2.LineTo(0, 2);
    C2.LineTo(2, 2);
    EXPECT_EQ(Painted(Img2), (TPixels{{0, 0}, {0, 1}, {0, 2}, {1, 2}}));
    EXPECT_EQ(C2.PenPos, (TPoint{2, 2}));
}

TEST(CanvasDrawing, RectOutlineLiesOnItsCorners)
{
    QImage Img = CanvasBlack(8, 8);
    TCanvas C(&Img);
    CanvasSetColors(clBlue, clRed, C);
    CanvasDrawRect(1, 1, 4, 3, C, false);
    TPixels Outline;
    for (int X = 1; X <= 4; ++X)
        Outline.insert({X, 1}), Outline.insert({X, 3});
    Outline.insert({1, 2});
    Outline.insert({4, 2});
    EXPECT_EQ(Painted(Img), Outline);

    // Filled: the same outline in the pen, the inside in the brush.
    QImage Img2 = CanvasBlack(8, 8);
    TCanvas C2(&Img2);
    CanvasSetColors(clBlue, clRed, C2);
    CanvasDrawRect(1, 1, 4, 3, C2, true);
    EXPECT_EQ(C2.Pixel(1, 1), clRed);
    EXPECT_EQ(C2.Pixel(4, 3), clRed);
    EXPECT_EQ(C2.Pixel(2, 2), clBlue);
    EXPECT_EQ(C2.Pixel(3, 2), clBlue);
    EXPECT_EQ(C2.Pixel(5, 2), clBlack);
}

TEST(CanvasDrawing, ArcRunsCounterClockwiseOnTheScreen)
{
    // A quarter from 3 o'clock through 12: only the upper right of the box.
    QImage Img = CanvasBlack(24, 24);
    TCanvas C(&Img);
    C.Pen.Color = clRed;
    C.Arc(2, 2, 22, 22, 0, 90 * 16);
    const TPixels P = Painted(Img);
    ASSERT_FALSE(P.empty());
    for (const auto &[X, Y] : P) {
        EXPECT_GE(X, 11);
        EXPECT_LE(Y, 12);
    }
    // A negative span turns the other way, a zero span draws nothing.
    QImage Img2 = CanvasBlack(24, 24);
    TCanvas C2(&Img2);
    C2.Pen.Color = clRed;
    C2.Arc(2, 2, 22, 22, 0, 0);
    EXPECT_TRUE(Painted(Img2).empty());
    C2.Arc(2, 2, 22, 22, 0, -90 * 16);
    for (const auto &[X, Y] : Painted(Img2))
        EXPECT_GE(Y, 11);
}

TEST(CanvasDrawing, CutRect)
{
    // C = 0 gives the plain outline.
    QImage Plain = CanvasBlack(10, 10), Cut0 = CanvasBlack(10, 10);
    TCanvas P(&Plain), K(&Cut0);
    P.Pen.Color = K.Pen.Color = clWhite;
    CanvasDrawRect(1, 1, 8, 7, P, false);
    CanvasDrawCutRect(1, 1, 8, 7, 0, K, false);
    EXPECT_EQ(Painted(Cut0), Painted(Plain));

    // C = 2: the corners are cut off, the sides stay.
    QImage Cut2 = CanvasBlack(10, 10);
    TCanvas K2(&Cut2);
    K2.Pen.Color = clWhite;
    CanvasDrawCutRect(1, 1, 8, 7, 2, K2, false);
    EXPECT_EQ(K2.Pixel(1, 1), clBlack);
    EXPECT_EQ(K2.Pixel(8, 7), clBlack);
    EXPECT_EQ(K2.Pixel(1, 3), clWhite);
    EXPECT_EQ(K2.Pixel(3, 1), clWhite);
    EXPECT_EQ(K2.Pixel(2, 2), clWhite); // on the cut diagonal

    EXPECT_THROW(CanvasDrawCutRect(INT_MAX - 1, 0, INT_MAX, 10, 5, K2, false), EIntOverflow);
}

TEST(CanvasDrawing, FontAngle)
{
    TCanvas C;
    C.Font.Height = -12;
    EXPECT_TRUE(CanvasSetFontAngle(C, 900));
    EXPECT_EQ(C.Font.Orientation, 900);
    EXPECT_TRUE(CanvasSetFontAngle(C, 900));
    EXPECT_EQ(C.Font.Orientation, 900);
    // A font of height 0 is left as it is.
    C.Font.Height = 0;
    EXPECT_TRUE(CanvasSetFontAngle(C, 450));
    EXPECT_EQ(C.Font.Orientation, 900);
}

TEST(CanvasDrawing, TextIsDrawnAndTurned)
{
    QImage Flat = CanvasBlack(60, 60), Turned = CanvasBlack(60, 60);
    TCanvas F(&Flat), T(&Turned);
    for (TCanvas *C : {&F, &T}) {
        C->Font.Color = clWhite;
        C->Font.Height = -14;
        C->Brush.Style = bsClear;
    }
    F.TextOut(5, 30, "WWW");
    CanvasSetFontAngle(T, 900);
    T.TextOut(30, 55, "WWW");
    // Horizontal text is wider than tall; turned by 90 degrees, the reverse.
    auto Extent = [](const QImage &Img) {
        const TPixels P = Painted(Img);
        int L = 1000, R = -1, Tp = 1000, B = -1;
        for (auto [X, Y] : P)
            L = std::min(L, X), R = std::max(R, X), Tp = std::min(Tp, Y), B = std::max(B, Y);
        return std::pair{R - L, B - Tp};
    };
    const auto [FW, FH] = Extent(Flat);
    const auto [TW, TH] = Extent(Turned);
    EXPECT_GT(FW, FH);
    EXPECT_GT(TH, TW);
    EXPECT_GT(F.TextWidth("WWW"), 0);
    EXPECT_GT(F.TextHeight("WWW"), 0);
}

// Fonts and the sizes of measured texts are kept between calls: every size
// must be what a font made afresh measures, for fonts one field apart and
// texts asked again in another order.
TEST(CanvasText, BlockSizeIsWhatAFreshFontMeasures)
{
    struct TFontCase {
        int32_t Height;
        uint8_t Style;
    };
    const TFontCase Fonts[] = {{-11, 0}, {-11, fsBold}, {-11, fsItalic}, {-12, 0}, {15, 0}, {0, 0}};
    const QString Texts[] = {"W", "WWW", "1L", "Line one\r\nthe longer line two", "a\rb\nc", ""};
    const auto Fresh = [](const TFontCase &F, const QString &Text) {
        QFont Q;
        if (F.Height < 0)
            Q.setPixelSize(-F.Height);
        else if (F.Height > 0)
            Q.setPixelSize(F.Height * 4 / 5);
        Q.setBold(F.Style & fsBold);
        Q.setItalic(F.Style & fsItalic);
        const QFontMetrics M(Q);
        QString T = Text;
        T.replace("\r\n", "\n").replace('\r', '\n');
        const QStringList Lines = T.split('\n');
        int W = 0;
        for (const QString &L : Lines)
            W = std::max(W, M.horizontalAdvance(L));
        return QSize(W, int(Lines.size()) * M.lineSpacing());
    };
    for (int Round = 0; Round < 2; ++Round)
        for (const QString &Text : Texts)
            for (const TFontCase &F : Fonts) {
                TCanvas C;
                C.Font.Height = F.Height;
                C.Font.Style = F.Style;
                EXPECT_EQ(C.TextBlockSize(Text), Fresh(F, Text))
                    << F.Height << " " << int(F.Style) << " '" << Text.toStdString() << "' round " << Round;
            }
    // Bold widens "WWW" in any family: the fonts were told apart.
    TCanvas Plain, Bold;
    Bold.Font.Style = fsBold;
    EXPECT_NE(Plain.TextBlockSize("WWWWWWWW").width(), Bold.TextBlockSize("WWWWWWWW").width());
}

// A font without a size takes the application's: a new application font
// is measured at once.
TEST(CanvasText, FollowsTheApplicationFont)
{
    const QFont Old = QGuiApplication::font();
    TCanvas C;
    C.Font.Height = 0;
    const QSize Before = C.TextBlockSize("WWW");
    QFont Big = Old;
    Big.setPixelSize(std::max(Before.height(), 10) * 3);
    QGuiApplication::setFont(Big);
    const QSize Large = C.TextBlockSize("WWW");
    QGuiApplication::setFont(Old);
    EXPECT_GT(Large.height(), Before.height());
    EXPECT_GT(Large.width(), Before.width());
    EXPECT_EQ(C.TextBlockSize("WWW"), Before);
}

// Large turned glyphs drawn on a pool thread land as drawn here; a paint
// that raises raises here; on a pool thread the paint runs in place.
TEST(CanvasPool, PaintsAsOnTheCallingThread)
{
    const auto Draw = [](QImage &Img) {
        TCanvas C(&Img);
        C.Aliased = true;
        C.Font.Height = -160;
        C.Font.Color = clWhite;
        C.Brush.Style = bsClear;
        CanvasSetFontAngle(C, 70);
        C.TextOut(10, 200, "Wasp 18");
        CanvasSetFontAngle(C, 0);
        C.TextOut(30, 240, "line\ttwo");
    };
    QImage Here(900, 480, QImage::Format_ARGB32), Pooled(900, 480, QImage::Format_ARGB32);
    Here.fill(0);
    Pooled.fill(0);
    Draw(Here);
    CanvasPaintInPool([&] { Draw(Pooled); });
    EXPECT_GT(Painted(Here, 0).size(), 5000u);
    EXPECT_TRUE(Here == Pooled);

    EXPECT_THROW(CanvasPaintInPool([] { throw std::runtime_error("paint"); }), std::runtime_error);
    QThread *Caller = nullptr, *Ran = nullptr;
    QThreadPool::globalInstance()->start([&] {
        Caller = QThread::currentThread();
        CanvasPaintInPool([&] { Ran = QThread::currentThread(); });
    });
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_NE(Caller, nullptr);
    EXPECT_EQ(Ran, Caller);
}

TEST(CanvasDrawing, ClipAndPenModes)
{
    QImage Img(6, 6, QImage::Format_RGB32);
    Img.fill(0xFF0FF0F0); // TColor 0xF0F00F... as QRgb R=0x0F G=0xF0 B=0xF0
    TCanvas C(&Img);
    C.SetClipRect(TRect{0, 0, 3, 6});
    CanvasSetColor(0x00FF00FF, C); // red 0xFF, green 0, blue 0xFF
    C.Pen.Mode = pmMask;
    CanvasDrawRect(0, 0, 6, 6, C, true);
    // Masked inside the clip, untouched outside it.
    EXPECT_EQ(C.Pixel(1, 1), (0x00F0F00Fu & 0x00FF00FFu));
    EXPECT_EQ(C.Pixel(4, 1), 0x00F0F00Fu);
    EXPECT_EQ(C.ClipRect(), (TRect{0, 0, 3, 6}));
    C.ClearClipRect();
    EXPECT_EQ(C.ClipRect(), (TRect{0, 0, 6, 6}));

    C.Pen.Mode = pmXor;
    CanvasDrawRect(3, 0, 6, 6, C, true);
    EXPECT_EQ(C.Pixel(4, 1), (0x00F0F00Fu ^ 0x00FF00FFu));
    // A fill of the brush is a plain copy whatever the mode.
    C.FillRect(TRect{0, 5, 6, 6});
    EXPECT_EQ(C.Pixel(0, 5), 0x00FF00FFu);
}

TEST(CanvasDrawing, PainterSurfaceDrawsButCannotBeRead)
{
    QImage Img = CanvasBlack(5, 5);
    QPainter P(&Img);
    TCanvas C(&P);
    C.Pen.Color = clRed;
    CanvasLine(0, 0, 4, 0, C);
    EXPECT_EQ(C.Pixel(0, 0), clInvalid);
    P.end();
    EXPECT_EQ(Img.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(Img.pixel(4, 0), 0xFF000000u);
}

TEST(CanvasBitmap, KeepsFormatAndTableWhileEmpty)
{
    TBitmap B;
    EXPECT_EQ(B.PixelFormat(), pf32bit);
    B.SetPixelFormat(pf8bit);
    QList<QRgb> T(256, qRgb(0, 0, 0));
    T[7] = qRgb(1, 2, 3);
    B.SetColorTable(T);
    EXPECT_TRUE(B.Empty());
    B.SetSize(3, 2);
    EXPECT_EQ(B.Image().format(), QImage::Format_Indexed8);
    EXPECT_EQ(B.Image().color(7), qRgb(1, 2, 3));
    // A width without a height is kept, though there are no pixels.
    B.SetSize(4, 0);
    EXPECT_EQ(B.Width(), 4);
    EXPECT_TRUE(B.Image().isNull());
    EXPECT_EQ(B.ScanLine(0), nullptr);
}

TEST(CanvasBitmap, ResizeAndReformatKeepPixels)
{
    TBitmap B;
    B.SetPixelFormat(pf24bit);
    B.SetSize(3, 3);
    B.Canvas().SetPixel(1, 1, 0x00345678);
    B.SetSize(5, 4);
    EXPECT_EQ(B.Canvas().Pixel(1, 1), 0x00345678u);
    EXPECT_EQ(B.Canvas().Pixel(4, 3), clBlack);
    const uint8_t *L = B.ScanLine(1);
    EXPECT_EQ(L[3], 0x34); // B, G, R bytes
    EXPECT_EQ(L[5], 0x78);
    B.SetPixelFormat(pf32bit);
    EXPECT_EQ(B.Canvas().Pixel(1, 1), 0x00345678u);
    B.SetPixelFormat(pf8bit); // to the nearest grey
    EXPECT_EQ(B.Image().pixelIndex(0, 0), 0);
    EXPECT_EQ(B.Image().pixelIndex(1, 1), 86); // mean of 0x78, 0x56, 0x34
}

TEST(CanvasBitmap, EightBitSurfaceTakesNearestEntry)
{
    TBitmap B;
    B.SetPixelFormat(pf8bit); // grey ramp
    B.SetSize(4, 4);
    CanvasSetColor(0x646464, B.Canvas());
    CanvasDrawRect(0, 0, 4, 4, B.Canvas(), true);
    EXPECT_EQ(B.Image().pixelIndex(2, 2), 100);
    B.Canvas().SetPixel(1, 1, clRed); // nearest grey of (255, 0, 0) is 85
    EXPECT_EQ(B.Image().pixelIndex(1, 1), 85);
}

TEST(CanvasBitmap, TransparentBitmapSkipsItsKeyColour)
{
    TBitmap Src;
    Src.SetSize(2, 1);
    Src.Canvas().SetPixel(0, 0, clWhite);
    Src.Canvas().SetPixel(1, 0, clRed);
    Src.Transparent = true;
    QImage Img = CanvasBlack(3, 1);
    TCanvas C(&Img);
    C.Draw(0, 0, Src);
    EXPECT_EQ(C.Pixel(0, 0), clBlack);
    EXPECT_EQ(C.Pixel(1, 0), clRed);
}

// The inclusive clip of the image windows' snapshots, and the glyph
// recolouring that keeps each pixel's alpha.
TEST(CanvasBitmap, InclusiveClipAndFastReplace)
{
    QImage Img = CanvasBlack(12, 12);
    TCanvas C(&Img);
    CanvasClipRect(C, TRect{0, 0, 9, 9});
    C.Brush.Color = clWhite;
    C.FillRect(TRect{0, 0, 12, 12});
    EXPECT_EQ(C.Pixel(9, 9), clWhite);
    EXPECT_EQ(C.Pixel(10, 9), clBlack);
    EXPECT_EQ(C.Pixel(9, 10), clBlack);

    TBitmap B;
    B.SetPixelFormat(pf32bit);
    B.SetSize(2, 1);
    auto *P = reinterpret_cast<uint32_t *>(B.ScanLine(0));
    P[0] = 0x4000FF00; // green, alpha 0x40
    P[1] = 0x40FF0000;
    BmpReplaceColorFast(65280, clBlack, &B);
    EXPECT_EQ(P[0], 0x40000000u);
    EXPECT_EQ(P[1], 0x40FF0000u);
}

TEST(CanvasBitmap, ReplaceColor)
{
    TBitmap B;
    B.SetPixelFormat(pf24bit);
    B.SetSize(2, 2);
    B.Canvas().SetPixel(0, 0, clRed);
    BmpReplaceColor(clRed, clLime, &B);
    EXPECT_EQ(B.Canvas().Pixel(0, 0), clLime);
    EXPECT_EQ(B.Canvas().Pixel(1, 1), clBlack);

    TBitmap Empty;
    BmpReplaceColor(clBlack, clRed, &Empty);
    EXPECT_TRUE(Empty.Empty());
    BmpReplaceColor(clBlack, clRed, static_cast<TBitmap *>(nullptr));
}

// The tool fill: per channel Trunc(copy * a + mask * (1 - a)) under every
// mask pixel that is not white.
TEST(CanvasBlend, FillUnderMask)
{
    struct Case {
        int32_t Format;
        int32_t Transparency;
        TColor Copy, Mask, Expected;
    };
    const Case Cases[] = {
        {pf32bit, 75, clBlack, clYellow, 0x003F3F},      // Trunc(255 * 0.25) = 63
        {pf24bit, 75, clBlack, clYellow, 0x003F3F},
        {pf32bit, 50, 0x000001, 0x000002, 0x000001},     // Trunc(1.5) = 1
        {pf32bit, 0, 0x102030, 0x405060, 0x405060},
        {pf32bit, 100, 0x102030, 0x405060, 0x102030},
        {pf32bit, 75, 0x102030, clWhite, 0x102030},      // white is outside the fill
    };
    for (const Case &K : Cases) {
        TBitmap Copy, Mask;
        Copy.SetPixelFormat(K.Format);
        Copy.SetSize(2, 1);
        Mask.SetSize(2, 1);
        Copy.Canvas().SetPixel(0, 0, K.Copy);
        Copy.Canvas().SetPixel(1, 0, K.Copy);
        Mask.Canvas().SetPixel(0, 0, K.Mask);
        Mask.Canvas().SetPixel(1, 0, clWhite);
        ASSERT_TRUE(BmpBlendUnderMask(Copy, Mask, K.Transparency));
        EXPECT_EQ(Copy.Canvas().Pixel(0, 0), K.Expected) << K.Transparency << " " << K.Mask;
        EXPECT_EQ(Copy.Canvas().Pixel(1, 0), K.Copy);
    }
    TBitmap Eight, Mask;
    Eight.SetPixelFormat(pf8bit);
    Eight.SetSize(1, 1);
    Mask.SetSize(1, 1);
    EXPECT_FALSE(BmpBlendUnderMask(Eight, Mask, 50));
}

} // namespace
