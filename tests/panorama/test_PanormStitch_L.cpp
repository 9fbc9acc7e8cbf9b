// Stitching placed tiles into one image, its bounds and result slot, and the
// grey-level equalisation along the chain.
#include "panorama/PanormStitch_L.h"

#include "MessageCatcher.h"
#include "PanoramaTestBuffer.h"

#include "core/Memory_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/Img_L.h"
#include "panorama/Panorm2_H.h"
#include "panorama/PanormLevel_L.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testutil::TPanoramaBuffer;

double SceneTexture(int32_t X, int32_t Y)
{
    return std::round(1500 + 400 * std::sin(X / 13.0 + Y / 29.0) + 300 * std::cos(X / 5.3 - Y / 7.1));
}

// Tile I of a Nx-column grid cut at Origins[I], each at its place through
// its mount shift.
void PlaceCuts(TPanoramaBuffer &P, int32_t Nx, int32_t Ny, const std::vector<TPoint> &Origins)
{
    PanormPlace(Nx, Ny, 0, 0);
    for (int32_t T = 0; T < Nx * Ny; ++T) {
        int32_t CX = 0, CY = 0;
        PanormCellOrigin(T % Nx, T / Nx, CX, CY);
        ImgSetMountShift(P.Buff, T, Origins[size_t(T)].X - CX, Origins[size_t(T)].Y - CY);
    }
    testutil::LayOutTiles();
}

TEST(PanormStitch, BoundsWholeAndCropped)
{
    TPanoramaBuffer P(2, 100, 100);
    PlaceCuts(P, 2, 1, {{0, 0}, {90, 5}});
    TRect Full, Crop;
    ASSERT_TRUE(PanormGetBounds(Full, Crop));
    EXPECT_EQ(Full, (TRect{0, 0, 190, 105}));
    EXPECT_EQ(Crop, (TRect{0, 5, 190, 100}));
}

TEST(PanormStitch, TilesWithCommonRangesGiveTheTextureBack)
{
    const std::vector<TPoint> Cuts{{0, 0}, {118, 7}, {-5, 111}, {120, 115}};
    TPanoramaBuffer P(4, 128, 128, [&](int32_t I, int32_t X, int32_t Y) {
        return SceneTexture(Cuts[size_t(I)].X + X, Cuts[size_t(I)].Y + Y);
    });
    PlaceCuts(P, 2, 2, Cuts);
    for (int32_t T = 0; T < 4; ++T)
        PanormSetTileRange(T, 0, 4000);
    PanormSetRange(0, 4000);
    TRect Full, Crop;
    ASSERT_TRUE(PanormGetBounds(Full, Crop));
    PanormStitch(true);
    ASSERT_EQ(ImgBuffGetCount(P.Buff), 5); // appended: no empty image after the tiles
    int32_t W = 0, H = 0;
    ImgGetSize(P.Buff, 4, W, H);
    ASSERT_EQ(W, Crop.Right - Crop.Left);
    ASSERT_EQ(H, Crop.Bottom - Crop.Top);
    int32_t Wrong = 0;
    for (int32_t Y = 0; Y < H; Y += 3)
        for (int32_t X = 0; X < W; X += 3)
            Wrong += P.Pixel(4, X, Y) != SceneTexture(Crop.Left + X, Crop.Top + Y);
    EXPECT_EQ(Wrong, 0);
    EXPECT_EQ(ImgGetName(P.Buff, 4), ImgDefaultName(4)); // not named as a tile
}

TEST(PanormStitch, WholeBoundsFillUncoveredWithTheLowEndAndFlatTilesWithZero)
{
    TPanoramaBuffer P(3, 10, 10, [](int32_t I, int32_t X, int32_t) { return 100.0 * (I + 1) + X; });
    ImgClear(P.Buff, 2, 4, 4); // an empty image to take the result
    PlaceCuts(P, 2, 1, {{0, 0}, {8, 20}});
    PanormSetRange(50, 60);
    PanormSetTileRange(0, 100, 110);
    PanormSetTileRange(1, 200, 200); // flat
    TRect Full, Crop;
    EXPECT_FALSE(PanormGetBounds(Full, Crop)); // nothing in common: no crop
    PanormStitch(true);
    EXPECT_EQ(ImgBuffGetCount(P.Buff), 3);
    PanormStitch(false); // the whole bounds still stitch
    ASSERT_EQ(ImgBuffGetCount(P.Buff), 3);
    int32_t W = 0, H = 0;
    ImgGetSize(P.Buff, 2, W, H);
    EXPECT_EQ(std::pair(W, H), std::pair(18, 30));
    EXPECT_EQ(P.Pixel(2, 0, 0), 50);
    EXPECT_EQ(P.Pixel(2, 5, 0), 55);
    EXPECT_EQ(P.Pixel(2, 0, 25), 50); // not covered
    EXPECT_EQ(P.Pixel(2, 10, 25), 0); // the flat tile
}

TEST(PanormStitch, AStitchThatStopsLeavesNoImageBehind)
{
    TPanoramaBuffer P(2, 10, 10, [](int32_t I, int32_t X, int32_t) { return 10.0 * I + X; });
    PlaceCuts(P, 2, 1, {{0, 0}, {200000, 0}}); // 4 MB of result for 400 bytes of tiles
    const uint64_t Saved = MemLimit;
    MemLimit = MemInUse.load();
    {
        testutil::TMessageCatcher M;
        PanormStitch(false);
    }
    MemLimit = Saved;
    EXPECT_EQ(ImgBuffGetCount(P.Buff), 2);
}

TEST(PanormStitch, LaterTilesCoverEarlierOnes)
{
    TPanoramaBuffer P(2, 10, 10, [](int32_t I, int32_t, int32_t) { return 10.0 * (I + 1); });
    PlaceCuts(P, 2, 1, {{0, 0}, {5, 0}});
    PanormSetRange(0, 100);
    PanormSetTileRange(0, 0, 100);
    PanormSetTileRange(1, 0, 100);
    PanormStitch(false);
    EXPECT_EQ(P.Pixel(2, 7, 3), 20);
    PanormBringToFront(0);
    PanormStitch(false);
    EXPECT_EQ(P.Pixel(3, 7, 3), 10);
}

TEST(PanormStitch, SeamComparisonNeedsThreeByThree)
{
    TPanoramaBuffer P(2, 100, 100, [](int32_t I, int32_t X, int32_t) { return I == 0 ? double(X) : 0.0; });
    const int32_t A = ImgGetDataHandle(P.Buff, 0), B = ImgGetDataHandle(P.Buff, 1);
    TArrSessions S;
    ASSERT_TRUE(S.Open({A, B}, -1));
    int32_t Order = 0;
    PanormCompareSeams(A, B, 0, 0, 98, 0, 6, Order); // 2 x 100
    EXPECT_EQ(Order, 1);
    // A grows to the right: its far columns differ more, so B goes on top.
    PanormCompareSeams(A, B, 0, 0, 90, 0, 6, Order);
    EXPECT_EQ(Order, -1);
    PanormCompareSeams(A, B, 0, 0, 90, 0, 2, Order);
    EXPECT_EQ(Order, 1);
    // Three and five columns: the first and last pairs share a column, or
    // lie next to each other.
    for (const int32_t BX : {97, 95}) {
        PanormCompareSeams(A, B, 0, 0, BX, 0, 6, Order);
        EXPECT_EQ(Order, -1) << BX;
        PanormCompareSeams(A, B, 0, 0, BX, 0, 2, Order);
        EXPECT_EQ(Order, 1) << BX;
    }
}

TEST(PanormLevel, DoubledSpreadAndTheChainOfCorrections)
{
    // Tile 1 shows the same scene with twice the spread.
    TPanoramaBuffer P(2, 60, 40, [](int32_t I, int32_t X, int32_t Y) {
        const double V = (X * 7 + Y * 3) % 200 + 100.0;
        return I == 0 ? V : 2 * V;
    });
    PlaceCuts(P, 2, 1, {{0, 0}, {0, 0}});
    PanormSetTileRange(0, 0, 1000);
    PanormSetTileRange(1, 0, 1000);
    double L = 0, H = 0;
    PanormTileCorrection(0, 1, L, H, false);
    EXPECT_NEAR(H - L, 100, 1e-9); // K = 2
    PanormTileCorrection(0, 7, L, H, false); // no image there: nothing
    EXPECT_EQ(std::pair(L, H), std::pair(0.0, 0.0));
    PanormEqualize();
    ASSERT_EQ(PnrmContrastChain.size(), 1u);
    const int32_t Slave = PnrmContrastChain[0].SlavePos.X;
    double SL = 0, SH = 0, ML = 0, MH = 0;
    PanormGetTileCorr(Slave, SL, SH);
    PanormGetTileCorr(1 - Slave, ML, MH);
    EXPECT_EQ(std::pair(ML, MH), std::pair(0.0, 0.0)); // the start keeps none
    EXPECT_NE(SH - SL, 0.0);
    PanormAddTileCorr(-1, 1, 2);
    PanormGetTileCorr(1 - Slave, ML, MH);
    EXPECT_EQ(std::pair(ML, MH), std::pair(1.0, 2.0));
    PanormResetEqualization();
    PanormGetTileCorr(Slave, SL, SH);
    EXPECT_EQ(std::pair(SL, SH), std::pair(0.0, 0.0));
}

TEST(PanormLevel, BrightnessLevelingRescalesOntoTheMedians)
{
    TPanoramaBuffer P(4, 8, 8, [](int32_t I, int32_t X, int32_t) { return 10.0 * (I + 1) + X * (I + 1); });
    PlaceCuts(P, 2, 2, {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    PnrmBrightnessLeveling = true;
    PanormEqualize();
    PnrmBrightnessLeveling = false;
    EXPECT_EQ(PnrmLevelLow, 30);  // minima 10, 20, 30, 40: position 2
    EXPECT_EQ(PnrmLevelHigh, 51); // maxima 17, 34, 51, 68
    // Every tile now spans 30 .. 51.
    EXPECT_EQ(P.Pixel(0, 0, 0), 30);
    EXPECT_EQ(P.Pixel(3, 7, 0), 51);
}

} // namespace
