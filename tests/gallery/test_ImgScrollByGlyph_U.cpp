#include "gallery/ImgScrollByGlyph_U.h"

#include "GalleryFixture.h"

#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/ImgWnd_U.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

TEST(GlyphZoomCodeTest, FactorsBecomeCodesWithinTheirLimits)
{
    struct TCase {
        double Z;
        int32_t Code;
    };
    for (const TCase &C : {TCase{2, 2}, TCase{1, 1}, TCase{0.5, -2}, TCase{0.9, 1}, TCase{0.25, -4},
                           TCase{100, 24}, TCase{0.001, -24}, TCase{1e-50, 1}, TCase{0, 1}, TCase{1e300, 24}})
        EXPECT_EQ(ImgGlyphZoomCode(C.Z), C.Code) << C.Z;
}

class NavigatorTest : public testutil::TBuffersWndTest {
public:
    void TearDown() override
    {
        Buffers.Clear([](PImgBuffer B) {
            for (int32_t I = 0; I < ImgBuffGetCount(B); ++I)
                ImgWndDestroy(B, I);
        });
        TBuffersWndTest::TearDown();
    }
    // A 400 x 400 image shown at 2:1 in a small window: part of it in view.
    PImgBuffer Zoomed()
    {
        PImgBuffer B = Make(1, 400, 400, itByte);
        Fill(B, 0, 400, 400, itByte, [](int32_t x, int32_t) { return x % 256; });
        ImgSetZoom(B, 0, 2);
        EXPECT_TRUE(ImgWndShow(B, 0, true));
        // The program's timer delivers posted events within a tick; here
        // they wait until the test delivers them. The window's first
        // placement is done with before the test gives it its small size,
        // and the repaint that follows the resize brings the scroll bars'
        // ranges to the new size, as it would before anyone could click.
        QApplication::processEvents();
        Events.Delivered();
        ImgWndPlace(B, 0);
        ImgWndSetSize(B, 0, 250, 250);
        QApplication::processEvents();
        Events.Delivered();
        return B;
    }
    static TRect Visible(PImgBuffer B)
    {
        TRect V;
        ImgWndGetVisibleRect(B, 0, V);
        return V;
    }
    const TRect Box{0, 0, 127, 127};
};

TEST_F(NavigatorTest, AWholeImageInViewOrAnEmptyBoxGivesNoRectangle)
{
    PImgBuffer B = Make(1, 64, 32, itByte);
    TRect R{1, 1, 1, 1};
    EXPECT_FALSE(ImgGlyphGetViewRect(B, 0, Box, R));
    EXPECT_EQ(R, TRect{});
    EXPECT_FALSE(ImgGlyphGetViewRect(B, 3, Box, R));

    B = Zoomed();
    double Sx = 0, Sy = 0;
    int32_t Ox = 0, Oy = 0;
    TRect P;
    ASSERT_TRUE(ImgGlyphGetScale(B, 0, Box, Sx, Sy, Ox, Oy, P));
    EXPECT_NEAR(Sx, 400.0 / 128, 0.05);
    // A box without room has no scale, so nothing divides by it.
    EXPECT_FALSE(ImgGlyphGetScale(B, 0, TRect{0, 0, -1, -1}, Sx, Sy, Ox, Oy, P));
    int32_t Cursor = -2;
    ImgGlyphMouseMove(B, 0, TRect{0, 0, -1, -1}, false, 3, 3, Cursor);
    EXPECT_EQ(Cursor, gcUnchanged);
}

TEST_F(NavigatorTest, TheViewRectangleIsDrawnGreenAndAClickCentresThere)
{
    PImgBuffer B = Zoomed();
    TRect R;
    ASSERT_TRUE(ImgGlyphGetViewRect(B, 0, Box, R));
    EXPECT_GT(R.Right, R.Left);
    EXPECT_LT(R.Right - R.Left, 127);
    QImage Img(128, 128, QImage::Format_RGB32);
    Img.fill(Qt::white);
    TCanvas Canvas(&Img);
    EXPECT_TRUE(ImgGlyphDrawViewRect(B, 0, Canvas, Box));
    EXPECT_EQ(Img.pixel(R.Left, (R.Top + R.Bottom) / 2) & 0xFFFFFF, 0x00FF00u);

    // Moving at most a pixel between down and up is a click.
    int32_t Cursor = -2;
    ImgGlyphMouseDown(B, 0, Box, true, 100, 100);
    ImgGlyphMouseUp(B, 0, Box, 101, 100, Cursor);
    EXPECT_EQ(Cursor, gcDefault);
    EXPECT_EQ(GlyphHitCode, 0);
    const TRect V = Visible(B);
    // The window scrolls in whole screen pixels of its own.
    EXPECT_NEAR((V.Left + V.Right) / 2.0, 100 * 400.0 / 128, 10);
    EXPECT_NEAR((V.Top + V.Bottom) / 2.0, 100 * 400.0 / 128, 10);
}

TEST_F(NavigatorTest, DraggingACornerTwiceAsFarHalvesTheZoom)
{
    PImgBuffer B = Zoomed();
    TRect R;
    ASSERT_TRUE(ImgGlyphGetViewRect(B, 0, Box, R));
    int32_t Cursor = -2;
    ImgGlyphMouseMove(B, 0, Box, false, R.Right, R.Bottom, Cursor);
    EXPECT_EQ(GlyphHitCode, 5);
    EXPECT_EQ(Cursor, gcSizeNWSE);
    ImgGlyphMouseMove(B, 0, Box, false, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, Cursor);
    EXPECT_EQ(Cursor, gcMove);
    ImgGlyphMouseMove(B, 0, Box, false, R.Right, R.Bottom, Cursor);
    ImgGlyphMouseDown(B, 0, Box, true, R.Right, R.Bottom);
    const TPoint C = GlyphViewCentre;
    ImgGlyphMouseMove(B, 0, Box, true, C.X + 2 * (R.Right - C.X), C.Y + 2 * (R.Bottom - C.Y), Cursor);
    EXPECT_EQ(ImgGetZoom(B, 0), 1);
    ImgGlyphMouseUp(B, 0, Box, 0, 0, Cursor);
}

} // namespace
