// The tile table: placement checks and traversal, placement, signatures,
// positions, moving, drawing order, swapping, the pair tile and the channel.
#include "panorama/PanormTiles_L.h"

#include "MessageCatcher.h"
#include "PanoramaTestBuffer.h"

#include "imagebuffer/ImgList_L.h"
#include "services/EventProc_L.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testutil::TMessageCatcher;
using testutil::TPanoramaBuffer;

// Collects the tile PanormTraversal names for each step K, from 0 to Nx * Ny - 1, so a whole walk
// can be compared as one list.
std::vector<int32_t> Walk(int32_t Nx, int32_t Ny, int32_t Corner, int32_t Path)
{
    std::vector<int32_t> R;
    for (int32_t K = 0; K < Nx * Ny; ++K)
        R.push_back(PanormTraversal(K, Nx, Ny, Corner, Path));
    return R;
}

TEST(PanormTiles, TraversalByPathAndCorner)
{
    struct TCase {
        int32_t Nx, Ny, Corner, Path;
        std::vector<int32_t> Tiles;
    };
    // Tiles are numbered row by row, so 3 x 2 is 0 1 2 over 3 4 5. Path 0 runs along rows and 1
    // down columns; 2 and 3 do the same but turn back at each end, as in 0 1 2 5 4 3. Corners 1, 2
    // and 3 start at the bottom left, top right and bottom right. The last two cases hold the rule
    // for values out of range: corner 4 and path 7 walk as 0 does.
    const TCase Cases[] = {
        {3, 2, 0, 0, {0, 1, 2, 3, 4, 5}}, {3, 2, 0, 2, {0, 1, 2, 5, 4, 3}}, {3, 2, 0, 3, {0, 3, 4, 1, 2, 5}},
        {3, 2, 0, 1, {0, 3, 1, 4, 2, 5}}, {2, 2, 3, 0, {3, 2, 1, 0}},       {2, 2, 1, 0, {2, 3, 0, 1}},
        {2, 2, 2, 1, {1, 3, 0, 2}},       {3, 2, 4, 0, {0, 1, 2, 3, 4, 5}}, {3, 2, 0, 7, {0, 1, 2, 3, 4, 5}},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(Walk(C.Nx, C.Ny, C.Corner, C.Path), C.Tiles) << C.Nx << "x" << C.Ny << " corner " << C.Corner
                                                               << " path " << C.Path;
}

TEST(PanormTiles, PlacementChecksShowTheirTexts)
{
    {
        TPanoramaBuffer P(0, 8, 8);
        TMessageCatcher M;
        EXPECT_FALSE(PanormCheckPlace(1, 1, true));
        EXPECT_EQ(M.Messages, QStringList{"Buffer is empty!"});
    }
    TPanoramaBuffer P(10, 8, 8);
    TMessageCatcher M;
    EXPECT_FALSE(PanormCheckPlace(0, 2, true));
    // Twelve tiles are asked of ten images.
    EXPECT_FALSE(PanormCheckPlace(4, 3, true));
    // With three images selected only those count: 2 x 2 fails for want of a fourth although the
    // buffer holds ten, and 3 x 1 just fits.
    for (int32_t I : {1, 4, 7})
        ImgSetSelected(P.Buff, I, true);
    EXPECT_FALSE(PanormCheckPlace(2, 2, true));
    EXPECT_TRUE(PanormCheckPlace(3, 1, true));
    ImgBuffSetSelectedFrom(P.Buff, false, 0);
    EXPECT_TRUE(PanormCheckPlace(2, 2, true)); // none selected: all ten are candidates
    EXPECT_EQ(M.Messages, (QStringList{"Illegal size of panorama!", "Not enough images in Buffer!",
                                       "Not enough Selected images in Buffer!"}));
}

TEST(PanormTiles, MoreThan1024TilesAreRefused)
{
    // 33 x 32 is exactly 1056, so there are enough images and only the limit on tiles can refuse
    // the grid.
    TPanoramaBuffer P(1056, 1, 1);
    TMessageCatcher M;
    EXPECT_FALSE(PanormCheckPlace(33, 32, false));
    EXPECT_EQ(M.Messages, QStringList{"Illegal number of images to place!"});
}

TEST(PanormTiles, UnequalSizesMakeTheOddImageActive)
{
    TPanoramaBuffer P(4, 8, 8);
    ImgSetSize(P.Buff, 2, 9, 8, itWord);
    TMessageCatcher M;
    // Two tiles take images 0 and 1 only, so the wider image 2 does not matter yet.
    EXPECT_TRUE(PanormCheckPlace(2, 1, true));
    EXPECT_FALSE(PanormCheckPlace(2, 2, true));
    EXPECT_EQ(M.Messages, QStringList{"Images are not equal-sized!"});
    EXPECT_EQ(P.Buff->iActImg, 2);
    // The same grid passes with false as the last argument, which lets unequal sizes through.
    EXPECT_TRUE(PanormCheckPlace(2, 2, false));
}

TEST(PanormTiles, PlacementFillsTheTables)
{
    // Each image has its own range: image 5 runs from 500 to 519 over its 20 columns, which is
    // what tile 3 must show below.
    TPanoramaBuffer P(6, 20, 10, [](int32_t I, int32_t X, int32_t) { return 100.0 * I + X; });
    PanormPlace(3, 2, 0, 2);
    EXPECT_EQ(PnrmTileCount, 6);
    // The seventh entry is read too, to see that the tables hold -1 past the last placed tile.
    EXPECT_EQ(std::vector<int32_t>(PnrmTileImg.begin(), PnrmTileImg.begin() + 7),
              (std::vector<int32_t>{0, 1, 2, 5, 4, 3, -1}));
    EXPECT_EQ(std::vector<int32_t>(PnrmDrawOrder.begin(), PnrmDrawOrder.begin() + 6),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    // The widths of the three columns come first, then the heights of the two rows.
    EXPECT_EQ(std::vector<int32_t>(PnrmGridSize.begin(), PnrmGridSize.begin() + 5),
              (std::vector<int32_t>{20, 20, 20, 10, 10}));
    EXPECT_EQ(P.Buff->ImgArr[0].FileHdrImg.WidthPnrm, 3);
    EXPECT_EQ(P.Buff->ImgArr[0].FileHdrImg.HeightPnrm, 2);
    EXPECT_EQ(PnrmTileRange[3].Low, 500);
    EXPECT_EQ(PnrmTileRange[3].High, 519);
    EXPECT_FALSE(PnrmBitmap.isNull());
    int32_t X = 0, Y = 0;
    PanormCellOrigin(2, 1, X, Y);
    EXPECT_EQ(X, 40);
    EXPECT_EQ(Y, 10);
    EXPECT_EQ(PanormFindTile(5), 3);
    EXPECT_EQ(PanormFindTile(6), -1);
    PanormReset();
    EXPECT_EQ(PnrmTileCount, 0);
    EXPECT_EQ(PnrmTileImg[0], -1);
    EXPECT_TRUE(PnrmBitmap.isNull());
    // A reset drops the tiles but keeps the grid's column count.
    EXPECT_EQ(NxPnrm, 3);
}

TEST(PanormTiles, SignaturesTellAnotherFileFromANewAcquisition)
{
    // Letter case is ignored. A difference after the "::" gives 2, a different name gives 1.
    EXPECT_EQ(PanormCompareSign("C:/A.TIF::00FF", "c:/a.tif::00ff"), 0);
    EXPECT_EQ(PanormCompareSign("C:/A.TIF::00FF", "C:/A.TIF::0100"), 2);
    EXPECT_EQ(PanormCompareSign("C:/A.TIF::00FF", "C:/B.TIF::00FF"), 1);

    TPanoramaBuffer P(2, 8, 8, [](int32_t I, int32_t X, int32_t) { return 10.0 * I + X; });
    ImgSetName(P.Buff, 0, QStringLiteral("/data/tile0.tif"));
    ImgSetName(P.Buff, 1, QStringLiteral("/data/tile1.tif"));
    P.Buff->ImgArr[0].DataHdrImg.DateTime = 1.0;
    PanormPlace(2, 1, 0, 0);
    PanormStoreSigns();
    // The name in upper case, then 64 hex digits; the last 16 are the bits of the double 1.0 set
    // as DateTime above.
    EXPECT_EQ(PnrmTileSign[0], "/DATA/TILE0.TIF::" + QString(48, QLatin1Char('0')) + "3FF0000000000000");
    EXPECT_TRUE(PanormCheckBuffer(true, true));
    // Re-acquired under the same name: no change, the new range is taken.
    P.Buff->ImgArr[0].DataHdrImg.DateTime = 2.0;
    P.FillImage(0, [](int32_t X, int32_t) { return 50.0 + X; });
    // A correction made for the old pixels; the check has to clear it when it takes the new range.
    PanormSetTileCorr(0, 5, 6);
    EXPECT_TRUE(PanormCheckBuffer(true, true));
    EXPECT_EQ(PnrmTileRange[0].Low, 50);
    EXPECT_EQ(PnrmTileCorrLow[0], 0);
    // Another file: changed, with the message.
    ImgSetName(P.Buff, 1, QStringLiteral("/data/other.tif"));
    TMessageCatcher M;
    EXPECT_FALSE(PanormCheckBuffer(false, true));
    EXPECT_EQ(M.Messages, QStringList{"Buffer was changed!!!\nPlace images again, please"});
}

TEST(PanormTiles, MovingByTheZoomCarriesTheRest)
{
    TPanoramaBuffer P(2, 16, 16);
    PanormPlace(2, 1, 0, 0);
    // Reads image 1's mount shift and checks that the position the tile table keeps for it agrees,
    // so every move below is tested in both places.
    const auto Shift = [&] {
        int32_t X = 0, Y = 0;
        ImgGetMountShift(P.Buff, 1, X, Y);
        int32_t PX = 0, PY = 0;
        PanormGetImgPos(1, PX, PY);
        EXPECT_EQ(PX, X);
        EXPECT_EQ(PY, Y);
        return std::pair{X, Y};
    };
    // At a negative zoom one screen pixel is several image pixels: 10 and -1 at -4 become 40 and
    // -4.
    ZoomPnrm = -4;
    PanormMoveTile(1, 10, -1);
    EXPECT_EQ(Shift(), std::pair(40, -4));
    ImgSetMountShift(P.Buff, 1, 0, 0);
    PanormSetImgPos(1, 0, 0);
    ZoomPnrm = 4;
    // 10 / 4 moves 2 image pixels and leaves 2 screen pixels over. The three single steps make
    // that 5 in X, one more image pixel, but only 3 in Y, which is still none; the next step in Y
    // completes the fourth.
    PanormMoveTile(1, 10, 0);
    EXPECT_EQ(Shift(), std::pair(2, 0));
    for (int32_t I = 0; I < 3; ++I)
        PanormMoveTile(1, 1, 1); // single screen pixels add up
    EXPECT_EQ(Shift(), std::pair(3, 0));
    PanormMoveTile(1, 0, 1);
    EXPECT_EQ(Shift(), std::pair(3, 1));
    ZoomPnrm = 2;
    PanormMoveTile(1, 10, 0);
    EXPECT_EQ(Shift(), std::pair(8, 1));
    PanormMoveTile(7, 10, 10); // not a placed tile
    // ZoomPnrm is global and would carry over into later tests.
    ZoomPnrm = -4;
}

TEST(PanormTiles, DrawingOrderAndSwapping)
{
    TPanoramaBuffer P(4, 8, 8);
    PanormPlace(2, 2, 0, 0);
    // The last entry is drawn on top: 0 1 2 3 becomes 0 2 3 1, then 2 0 3 1.
    PanormBringToFront(1);
    PanormSendToBack(2);
    EXPECT_EQ(std::vector<int32_t>(PnrmDrawOrder.begin(), PnrmDrawOrder.begin() + 4),
              (std::vector<int32_t>{2, 0, 3, 1}));
    EXPECT_EQ(PanormDrawPos(3), 2);
    EXPECT_EQ(PanormDrawPos(4), -1);
    ImgSetMountShift(P.Buff, 0, 3, 4);
    PanormSetTileCorr(0, 7, 8);
    // The correction travels with image 0 to tile 3, while the shift stays at cell 0 and so passes
    // to image 3.
    PanormSwapTiles(0, 3);
    EXPECT_EQ(PnrmTileImg[0], 3);
    EXPECT_EQ(PnrmTileImg[3], 0);
    EXPECT_EQ(PnrmTileCorrLow[3], 7);
    int32_t X = 0, Y = 0;
    ImgGetMountShift(P.Buff, 3, X, Y);
    EXPECT_EQ(std::pair(X, Y), std::pair(3, 4)); // the cell keeps its shift
    // Indexes outside the tables, as a window without a current tile passes.
    PanormSwapTiles(-1, 2);
    PanormSwapTiles(2, 4096);
    PanormSetTileCorr(-1, 1, 1);
    PanormSetTileRange(1024, 1, 1);
    // Starting from 5 shows that the call writes zeros for a bad index instead of leaving the
    // arguments alone.
    double L = 5, H = 5;
    PanormGetTileCorr(-1, L, H);
    EXPECT_EQ(std::pair(L, H), std::pair(0.0, 0.0));
    EXPECT_EQ(PnrmTileImg[2], 2);
    EXPECT_EQ(PanormTileImage(-1), -1);
    EXPECT_EQ(PanormCurTileImage(), -1);
}

TEST(PanormTiles, PairTileOnlyForAFourNeighbour)
{
    TPanoramaBuffer P(6, 8, 8);
    PanormPlace(3, 2, 0, 0);
    // Tile 1 is the middle of the top row, so its neighbours are 0, 2 and 4. A refused choice
    // clears the pair instead of keeping the earlier one, which is why a valid pair is set before
    // each refusal.
    PnrmCurTile = 1;
    PanormSetPairTile(4);
    EXPECT_EQ(PanormGetPairTile(), 4);
    PanormSetPairTile(3); // diagonal
    EXPECT_EQ(PanormGetPairTile(), -1);
    PanormSetPairTile(2);
    EXPECT_EQ(PanormGetPairTile(), 2);
    PanormSetPairTile(1); // itself
    EXPECT_EQ(PanormGetPairTile(), -1);
    PnrmCurTile = -1;
}

TEST(PanormTiles, ActivationIsPostedOnThePanoramaChannel)
{
    TPanoramaBuffer P(2, 8, 8);
    const intptr_t Server = PanormGetServerID();
    EXPECT_EQ(PanormGetServerID(), Server);
    // Empties the queue first, so that only the two posts below can be found in it.
    EvtDispatch();
    PanormPostActivate(-1);
    PanormPostActivate(1);
    std::vector<std::pair<intptr_t, intptr_t>> Posted;
    // The queue is shared by all channels, so only this server's events are taken. The post of -1
    // must leave nothing, and the post of 1 leaves event 3 with the index in nPrm2.
    for (const tMessageEP &E : EvtQueueItems())
        if (E.hServerEP == Server)
            Posted.emplace_back(E.EventID, E.nPrm2);
    EXPECT_EQ(Posted, (std::vector<std::pair<intptr_t, intptr_t>>{{3, 1}}));
}

} // namespace
