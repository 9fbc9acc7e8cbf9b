// Shapes on the pixel drawing context: the tool tint, burned outlines and
// areas, the arrow head's points, and the burn and restore round trip of
// every shape on the pixel types of images.
#include "imagebuffer/BufPxl_L.h"

#include "core/Array_L.h"
#include "BufPxlFixture.h"
#include "core/Errors_L.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

struct TShapeCtx {
    QImage Img;
    TCanvas Canvas{&Img};
    tBufPxl Bp;
    explicit TShapeCtx(QRgb Background, int W = 20, int H = 20) : Img(W, H, QImage::Format_RGB32)
    {
        Img.fill(Background);
        Canvas.Pen.Color = clRed;
        BufPxlInit(Bp);
        BufPxlSetCanvas(Bp, &Canvas);
    }
    ~TShapeCtx() { BufPxlDone(Bp); }
    QRgb At(int X, int Y) const { return Img.pixel(X, Y) & 0xFFFFFF; }
};

constexpr QRgb Black = 0x000000, White = 0xFFFFFF, Red = 0xFF0000, Tinted = 0x3F3F00;

class BufPxlShapesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        BufPxlDone();
        BufPxlInit();
    }
};

const std::vector<TPoint> Square = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};

TEST_F(BufPxlShapesTest, TintBlendsFillColourKeepingTheTransparentShare)
{
    TShapeCtx C(Black);
    BufPxlPolygon(C.Bp, Square, 3, false, true, 1);
    // Trunc(0 * 0.75 + 255 * 0.25) = 63 in red and green.
    EXPECT_EQ(C.At(7, 7), Tinted);
    EXPECT_EQ(C.At(2, 7), Tinted);
    EXPECT_EQ(C.At(15, 15), Black);
    EXPECT_EQ(C.At(12, 7), Black); // fill only: no outline

    BufPxlPolygon(C.Bp, Square, 3, false, false, 1);
    EXPECT_EQ(C.At(12, 7), Red);

    // A white fill counts as outside the shape everywhere.
    TShapeCtx W(Black);
    BufPxlFillColor = clWhite;
    BufPxlPolygon(W.Bp, Square, 3, false, true, 1);
    EXPECT_EQ(W.At(7, 7), Black);

    // No tint at all with the option off, nor for an empty list.
    TShapeCtx Off(Black);
    BufPxlFillColor = clYellow;
    BufPxlPolygon(Off.Bp, Square, -1, false, false, 1);
    BufPxlTranslucentFill = false;
    BufPxlPolygon(Off.Bp, Square, 3, false, true, 1);
    EXPECT_EQ(Off.At(7, 7), Black);
    EXPECT_THROW(BufPxlPolygon(Off.Bp, Square, 4, false, true, 1), ERangeError);
}

TEST_F(BufPxlShapesTest, TintOfAShapeFarLargerThanTheCanvasCoversTheCanvas)
{
    TShapeCtx C(Black);
    const std::vector<TPoint> Huge = {{-1000000, -1000000}, {1000000, -1000000}, {1000000, 1000000},
                                      {-1000000, 1000000}};
    BufPxlPolygon(C.Bp, Huge, 3, false, true, 1);
    for (const auto &[X, Y] : {std::pair{0, 0}, std::pair{19, 19}, std::pair{10, 3}})
        EXPECT_EQ(C.At(X, Y), Tinted) << X << "," << Y;
}

TEST_F(BufPxlShapesTest, TintThroughAPainterBlendsAtTheFillOpacity)
{
    // A painter's pixels cannot be read back; the painter blends instead,
    // rounding where the image path truncates.
    QImage Img(20, 20, QImage::Format_RGB32);
    Img.fill(Black);
    {
        QPainter P(&Img);
        TCanvas Canvas(&P);
        tBufPxl Bp;
        BufPxlInit(Bp);
        BufPxlSetCanvas(Bp, &Canvas);
        BufPxlPolygon(Bp, Square, 3, false, true, 1);
        BufPxlDone(Bp);
    }
    const QRgb In = Img.pixel(7, 7);
    EXPECT_NEAR(qRed(In), 63, 1);
    EXPECT_NEAR(qGreen(In), 63, 1);
    EXPECT_EQ(qBlue(In), 0);
    EXPECT_EQ(Img.pixel(15, 15) & 0xFFFFFF, Black);
}

TEST_F(BufPxlShapesTest, MaskTintAndsTheFillColourIn)
{
    TShapeCtx C(White);
    BufPxlPolygonMask(C.Bp, Square, 3, false, 1);
    EXPECT_EQ(C.At(7, 7), 0xFFFF00u);
    EXPECT_EQ(C.At(12, 7), Red);
    EXPECT_EQ(C.At(15, 15), White);
    EXPECT_EQ(C.Canvas.Pen.Mode, pmCopy);
}

TEST_F(BufPxlShapesTest, ShapesPutPenAndBrushBack)
{
    TShapeCtx C(White);
    IsThickTools = true;
    const TCanvasPen Pen{clRed, 3, psDash, pmCopy};
    const TCanvasBrush Brush{clLime, bsClear};
    C.Canvas.Pen = Pen;
    C.Canvas.Brush = Brush;
    const auto Same = [&](const char *What) {
        EXPECT_EQ(C.Canvas.Pen.Color, Pen.Color) << What;
        EXPECT_EQ(C.Canvas.Pen.Width, Pen.Width) << What;
        EXPECT_EQ(C.Canvas.Pen.Style, Pen.Style) << What;
        EXPECT_EQ(C.Canvas.Brush.Color, Brush.Color) << What;
        EXPECT_EQ(C.Canvas.Brush.Style, Brush.Style) << What;
    };
    BufPxlPolygon(C.Bp, Square, 3, true, false, 2);
    Same("polygon");
    BufPxlPolylineEx(C.Bp, Square, 3, 2, false, TPoint{1, 1});
    Same("polyline");
    BufPxlSector(C.Bp, 10, 10, 6, 6, 0, 2, true, true);
    Same("sector");
    BufPxlRingSector(C.Bp, 10, 10, 3, 8, 0, 2);
    Same("ring sector");
}

TEST_F(BufPxlShapesTest, CircleTakesItsFillSwitchForTheCallOnly)
{
    TShapeCtx C(Black);
    BufPxlCircle(C.Bp, 10, 10, 5, false);
    EXPECT_EQ(C.At(10, 10), Black);
    EXPECT_EQ(C.At(15, 10), Red);
    EXPECT_TRUE(BufPxlTranslucentFill);

    BufPxlTranslucentFill = false;
    BufPxlCircle(C.Bp, 10, 10, 5, true);
    EXPECT_EQ(C.At(10, 10), Tinted);
    EXPECT_FALSE(BufPxlTranslucentFill);

    TShapeCtx N(Black);
    BufPxlCircle(N.Bp, 10, 10, -1, true);
    EXPECT_EQ(N.At(10, 10), Black);
}

TEST_F(BufPxlShapesTest, RingTintsOnlyBetweenItsCircles)
{
    TShapeCtx C(Black);
    BufPxlRing(C.Bp, 10, 10, 4, 8, false);
    EXPECT_EQ(C.At(10, 10), Black);
    EXPECT_EQ(C.At(16, 10), Tinted);
    EXPECT_EQ(C.At(0, 0), Black);

    TShapeCtx Off(Black);
    BufPxlTranslucentFill = false;
    BufPxlRing(Off.Bp, 10, 10, 4, 8, false);
    EXPECT_EQ(Off.At(16, 10), Black);
    EXPECT_EQ(Off.At(18, 10), Black);
}

TEST_F(BufPxlShapesTest, PolylineStripesAndEndShift)
{
    const std::vector<TPoint> Pts = {{2, 10}, {15, 10}};
    {
        TShapeCtx C(White);
        IsThickTools = true;
        BufPxlPolylineEx(C.Bp, Pts, 1, 0, false, TPoint{4, 0});
        EXPECT_EQ(C.At(6, 10), Red);
        EXPECT_EQ(C.At(6, 9), Black); // thick border
        EXPECT_EQ(C.At(13, 10), White);
        EXPECT_EQ(C.At(13, 9), White);
        EXPECT_EQ(Pts[1].X, 15);
    }
    IsThickTools = false;
    {
        TShapeCtx C(Black);
        BufPxlPolyline(C.Bp, Pts, 1, 3, false);
        EXPECT_EQ(C.At(8, 12), Tinted);
        EXPECT_EQ(C.At(8, 7), Red);   // the stripe's outline
        EXPECT_EQ(C.At(8, 10), Red);  // the line itself
        EXPECT_EQ(C.At(8, 15), Black);
    }
    {
        TShapeCtx C(Black);
        BufPxlPolyline(C.Bp, Pts, 1, 3, true);
        EXPECT_EQ(C.At(8, 10), Tinted);
        EXPECT_EQ(C.At(8, 7), Tinted);
    }
}

TEST_F(BufPxlShapesTest, BurnedPolygonOutlineOrAreaAndWhatReachesTheCanvas)
{
    TBpArr A(20, 20, itByte, 100);
    const auto Before = A.Bytes();
    TShapeCtx C(White);
    ASSERT_TRUE(BufPxlBeginBurn(C.Bp, A.Handle, itByte, 0, 255));

    // Unfilled: only the edges, and nothing on the canvas (no tint either).
    // Every edge's halo goes first, then every core on its own: in the pen
    // colour, the grey of red.
    BufPxlRect(C.Bp, 2, 2, 12, 12, false);
    EXPECT_EQ(A.Byte(2, 7), 76);
    EXPECT_EQ(A.Byte(12, 7), 76);
    EXPECT_EQ(A.Byte(7, 1), 255);
    EXPECT_EQ(A.Byte(7, 7), 100);
    EXPECT_EQ(C.At(2, 7), White);
    EXPECT_EQ(C.At(7, 7), White);

    // Filled: the spans too, and then the outline on the canvas.
    BufPxlRectPts(C.Bp, TPoint{2, 2}, TPoint{12, 12}, true);
    EXPECT_EQ(A.Byte(7, 7), 76);
    EXPECT_EQ(C.At(2, 7), Red);

    Restore(A, C.Bp);
    EXPECT_EQ(A.Bytes(), Before);
}

TEST_F(BufPxlShapesTest, BurnedSectorHasRadiiOnlyWhenAsked)
{
    // The sector's tint polygon runs through the centre; burning it would
    // draw radii that the canvas never shows.
    TBpArr A(30, 30, itByte, 100);
    TShapeCtx C(White, 30, 30);
    ASSERT_TRUE(BufPxlBeginBurn(C.Bp, A.Handle, itByte, 0, 255));
    BufPxlSector(C.Bp, 10, 10, 10, 10, 0, Pi / 2, false, false);
    EXPECT_EQ(A.Byte(20, 10), 0); // polyline segments: halo and black core in one call
    EXPECT_EQ(A.Byte(15, 10), 100);
    EXPECT_EQ(A.Byte(10, 10), 100);
    BufPxlSector(C.Bp, 10, 10, 10, 10, 0, Pi / 2, true, false);
    EXPECT_EQ(A.Byte(15, 10), 0);
    EXPECT_EQ(A.Byte(13, 13), 100);
    BufPxlSector(C.Bp, 10, 10, 10, 10, 0, Pi / 2, true, true);
    EXPECT_EQ(A.Byte(13, 13), 76); // spans: core after all halos, in the pen colour

    // No span, nothing drawn; an unfilled ring is only a tint.
    const int32_t N = C.Bp.NumPxl;
    BufPxlSector(C.Bp, 10, 10, 10, 10, 1, 1, true, true);
    BufPxlRing(C.Bp, 10, 10, 3, 6, false);
    EXPECT_EQ(C.Bp.NumPxl, N);
}

TEST_F(BufPxlShapesTest, ArrowHeadPointsAndTheMovedTip)
{
    // s = 13, T = (87, 10), M = (93.5, 10), D = (4, 0): A = (94, 6), C = (94, 14).
    // Open heads burn each segment in one call (black core); polygon edges
    // burn their cores after all halos, in the pen colour (76, the grey of
    // red); a filled head burns its inside.
    struct TCase {
        bool AsPolygon, Filled;
        int Corner, Inside;
    };
    for (const TCase T : {TCase{false, false, 0, 100}, TCase{true, false, 76, 100}, TCase{true, true, -1, 76}}) {
        TBpArr A(120, 20, itByte, 100);
        TShapeCtx C(White);
        ASSERT_TRUE(BufPxlBeginBurn(C.Bp, A.Handle, itByte, 0, 255));
        TPoint Q{100, 10};
        BufPxlArrowHead(C.Bp, TPoint{0, 10}, Q, 10, T.AsPolygon, T.Filled);
        EXPECT_EQ(Q, (TPoint{94, 10}));
        if (T.Corner >= 0) {
            for (const TPoint P : {TPoint{94, 6}, TPoint{100, 10}, TPoint{94, 14}})
                EXPECT_EQ(A.Byte(P.X, P.Y), T.Corner) << P.X << "," << P.Y;
        }
        EXPECT_EQ(A.Byte(96, 10), T.Inside);
        EXPECT_EQ(A.Byte(91, 10), 100);
        EXPECT_EQ(A.Byte(94, 4), 100);
        EXPECT_EQ(A.Byte(94, 5), 255);
    }
    // Too small to have a base: nothing, the tip stays.
    TShapeCtx C(White, 120, 20);
    TPoint Q{100, 10};
    BufPxlArrowHead(C.Bp, TPoint{0, 10}, Q, 0, true, true);
    EXPECT_EQ(Q, (TPoint{100, 10}));
    EXPECT_EQ(C.At(99, 10), White);
}

TEST_F(BufPxlShapesTest, EveryShapeBurnedIntoImageTypesRestoresExactly)
{
    const int32_t Types[] = {itByte, itWord, itRGB24, itFloat32, itRGB48, itRGBF32};
    const std::vector<TPoint> Triangle = {{-5, 3}, {25, 8}, {6, 40}};
    const std::vector<TPoint> Path = {{0, 0}, {30, 5}, {12, 20}, {40, 41}};
    for (const int32_t Type : Types) {
        TBpArr A(33, 27, Type);
        const auto Before = A.Bytes();
        TShapeCtx C(White, 33, 27);
        C.Canvas.Pen.Color = 0x00336699;
        ASSERT_TRUE(BufPxlBeginBurn(C.Bp, A.Handle, itRGB24, 0, 200)) << Type;
        BufPxlPolygon(C.Bp, Triangle, 2, true, false, 1);
        BufPxlPolygon(C.Bp, Triangle, 2, false, false, 1);
        BufPxlRect(C.Bp, -3, 20, 10, 30, true);
        BufPxlCircle(C.Bp, 16, 13, 11, true);
        BufPxlPolyline(C.Bp, Path, 3, 2, false);
        BufPxlArc(C.Bp, 16, 13, 9, 5, 0.2, 4.0, 0.5);
        BufPxlSector(C.Bp, 30, 25, 8, 6, 1.0, 3.0, true, true);
        BufPxlRing(C.Bp, 10, 10, 2, 5, true);
        BufPxlRingSector(C.Bp, 16, 13, 4, 9, 0.5, 2.5);
        TPoint Q{31, 2};
        BufPxlArrowHead(C.Bp, TPoint{2, 24}, Q, 7, true, true);
        BufPxlEndBurn(C.Bp);
        EXPECT_NE(A.Bytes(), Before) << Type;
        Restore(A, C.Bp);
        EXPECT_EQ(A.Bytes(), Before) << Type;
    }
}

} // namespace
