// The buffer preview: placement of the image in the square, the three ways of
// colouring, empty ranges, and the refusals.
#include "EventRecorder.h"

#include "core/Array_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/PalBitmap_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "render/RangePalette_L.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace {

// Make fills a one-image buffer from a function, Build renders it into the buffer's own glyph, and
// At reads single pixels back from that glyph.
class ImgPreviewTest : public ::testing::Test {
protected:
    void SetUp() override { Events.Attach(); }
    void TearDown() override
    {
        ImgBuffDestroy(&Buff);
        // The side is a global that some tests shrink to 2, 4 or 8. The tests that do not set it
        // count on 128.
        ImgPreviewSide = 128;
        Events.Delivered();
    }
    void Make(int32_t W, int32_t H, int32_t Type, const std::function<double(int32_t, int32_t)> &F)
    {
        ASSERT_TRUE(ImgBuffCreate(&Buff, 1, W, H, QStringLiteral("PREVIEW"), Type, false));
        Events.Connect(Buff);
        const int32_t Hd = Buff.ImgArr[0].hImgZ;
        // The write session has to be open before the first ArrPutDoubleXY and spans the whole
        // fill.
        const TArrSession S(Hd, ArrSessionWrite);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                ArrPutDoubleXY(Hd, x, y, F(x, y));
        // Colour data needs the RGB setting. Other types get the grey scheme, so with a range of
        // 0..255 a sample of 120 comes out as Grey(120).
        Buff.ImgArr[0].DataHdrImg.IndexPalette = Type == itRGB24 ? ImgPaletteRGB : schGrey;
    }
    // Preview pixel (j, i) of the buffer's glyph.
    uint32_t At(int32_t j, int32_t i)
    {
        const TBitmap *B = GraphResGetBmp(Buff.hGlyphImg);
        // Indexing by j works only because the glyph has 32 bits per pixel; i selects the row.
        return reinterpret_cast<const uint32_t *>(B->Image().constScanLine(i))[j];
    }
    bool Build(double Lo, double Hi) { return ImgPreviewBuild(&Buff, 0, Lo, Hi, Buff.hGlyphImg); }

    testutil::TEventRecorder Events;
    tImgBuff Buff;
};

// An opaque pixel with the same byte in all three channels, e.g. 120 gives 0xFF787878.
uint32_t Grey(uint32_t V) { return 0xFF000000u | V << 16 | V << 8 | V; }

TEST_F(ImgPreviewTest, WideImageIsCentredWithBlackBands)
{
    // Halved to fit the side of 128, the image is 64 rows high, which leaves (128 - 64) / 2 = 32
    // black rows above and below.
    Make(256, 128, itByte, [](int32_t x, int32_t) { return x; });
    ASSERT_TRUE(Build(0, 255));
    const TBitmap *B = GraphResGetBmp(Buff.hGlyphImg);
    EXPECT_EQ(B->Width(), 128);
    EXPECT_EQ(B->Height(), 128);
    EXPECT_EQ(B->PixelFormat(), pf32bit);
    // Rows 31 and 96 touch the image on either side, so a picture off by one row is noticed.
    for (int32_t i : {0, 31, 96, 127})
        EXPECT_EQ(At(64, i), Grey(0)) << "row " << i;
    // Rows 32..95 show the image, two source columns per preview column.
    for (int32_t i : {32, 95})
        for (int32_t j : {0, 1, 100, 127})
            EXPECT_EQ(At(j, i), Grey(uint32_t(2 * j))) << j << "," << i;
}

TEST_F(ImgPreviewTest, SmallImageCoversTwoByTwoPixels)
{
    // The largest sample is (63 + 189) * 10 = 2520, inside the range 0..2550, so nothing is
    // clamped and each grey equals x + 3y, e.g. 56 at (5, 17).
    Make(64, 64, itWord, [](int32_t x, int32_t y) { return (x + 3 * y) * 10; });
    ASSERT_TRUE(Build(0, 2550));
    for (int32_t y : {0, 17, 63})
        for (int32_t x : {0, 5, 63}) {
            const uint32_t Want = Grey(uint32_t((x + 3 * y) * 10 * 255 / 2550));
            // k runs through the 2 x 2 block: k % 2 is the column in it, k / 2 the row.
            for (int32_t k = 0; k < 4; ++k)
                EXPECT_EQ(At(2 * x + k % 2, 2 * y + k / 2), Want) << x << "," << y;
        }
}

TEST_F(ImgPreviewTest, PaletteColourAndEmptyRanges)
{
    Make(4, 4, itByte, [](int32_t x, int32_t) { return 60 * x; });
    // The side equals the image size, so preview pixels and samples match one to one and the
    // columns hold 0, 60, 120 and 180.
    ImgPreviewSide = 4;
    auto &D = Buff.ImgArr[0].DataHdrImg;
    D.IndexPalette = schRainbow;
    tArrPal Rainbow{};
    PalBuild(schRainbow, &Rainbow, clWhite);
    auto Entry = [&](int G) { return RangePalPixel(TRGB24{Rainbow[G].B, Rainbow[G].G, Rainbow[G].R}, 255); };
    ASSERT_TRUE(Build(0, 120));
    EXPECT_EQ(At(1, 0), Entry(127)); // 60 * 255 / 120 = 127.5, truncated
    // The sample 180 lies above Hi = 120 and is held at the last palette entry.
    EXPECT_EQ(At(3, 0), Entry(255));
    // Hi = Lo: a mono preview is palette entry 0 throughout.
    ASSERT_TRUE(Build(7, 7));
    EXPECT_EQ(At(3, 3), Entry(0));

    // Make creates into the same Buff, so the mono buffer has to go first. Make also sets the
    // palette index anew for colour.
    ImgBuffDestroy(&Buff);
    Make(4, 4, itRGB24, [](int32_t x, int32_t) { return 60 * x; });
    ASSERT_TRUE(Build(0, 255));
    EXPECT_EQ(At(2, 1), Grey(120));
    ASSERT_TRUE(Build(5, 5));
    EXPECT_EQ(At(2, 1), Grey(0)) << "colour with an empty range: black, opaque";
}

TEST_F(ImgPreviewTest, ThresholdModeUsesTheRangePalette)
{
    // The left half falls inside the sub-range that ends at 200, the right half above it.
    Make(8, 8, itByte, [](int32_t x, int32_t) { return x < 4 ? 100 : 250; });
    ImgPreviewSide = 8;
    Buff.bIsThresholdMode = -1;
    tRangePalette &P = Buff.ImgArr[0].DataHdrImg.RangePalette;
    RangePalInit(P, 0);
    P.SubItems[0].MaxVal.Value = 200;
    // The short palette depends on the bounds, so it is rebuilt after MaxVal changes and before
    // the preview reads it.
    RangePalRebuild(P);
    RangePalClearStats(P);
    ASSERT_TRUE(Build(0, 255));
    const TRGB24 C = P.SubItems[0].ShortPal[128]; // 100 of 0..200
    EXPECT_EQ(At(1, 1), RangePalPixel(C, 255));
    EXPECT_EQ(At(6, 1), 0xFF000000u) << "not coloured: black";
    // The histogram counts every sample, the statistics none.
    EXPECT_EQ(std::accumulate(P.Histogram.HistArr.begin(), P.Histogram.HistArr.end(), 0), 64);
    EXPECT_EQ(P.SubItems[0].StatInfo.Num, 0);
}

TEST_F(ImgPreviewTest, UpdateUsesTheDisplayRangeAndRefusals)
{
    Make(2, 2, itByte, [](int32_t x, int32_t) { return 100 * x; });
    ImgPreviewSide = 2;
    Buff.ImgArr[0].DataHdrImg.visZmin = 0;
    Buff.ImgArr[0].DataHdrImg.visZmax = 100;
    // No range is passed here: visZmin and visZmax supply 0..100, which puts the sample 100 at
    // full white.
    ASSERT_TRUE(ImgUpdatePreview(&Buff, 0));
    EXPECT_EQ(At(1, 0), Grey(255));
    // The buffer holds one image, so index 1 is refused, as are a glyph handle of -1 and image
    // index -1. The pixel read afterwards shows that a refusal leaves the glyph alone.
    EXPECT_FALSE(ImgUpdatePreview(&Buff, 1));
    EXPECT_FALSE(ImgPreviewBuild(&Buff, 0, 0, 1, -1));
    EXPECT_FALSE(ImgPreviewBuild(&Buff, -1, 0, 1, Buff.hGlyphImg));
    EXPECT_EQ(At(1, 0), Grey(255)) << "unchanged";
}

} // namespace
