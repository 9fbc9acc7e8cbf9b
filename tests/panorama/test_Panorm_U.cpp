// The panorama window's logic without a window: the view's geometry and
// texts, the check of the placement, the placement, the correction of one
// tile, the align by scheme behind its progress (finished and cancelled at
// every step), the old align's band, and the painting of the view.
#include "panorama/Panorm_U.h"

#include "KnownPanorama.h"
#include "MessageCatcher.h"
#include "PanoramaTestBuffer.h"
#include "TestProcessors.h"

#include "core/Events_H.h"
#include "core/Img_H.h"
#include "core/Service_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "panorama/Panorm2_U.h"
#include "panorama/PanormConfig_L.h"
#include "panorama/PanormMatch_L.h"
#include "panorama/PanormTiles_L.h"
#include "services/EventProc_L.h"
#include "services/PrgrsBar_L.h"

#include <QtGui/QFont>
#include <gtest/gtest.h>

#include <utility>

namespace {

using testutil::LevelBufferLeft;
using testutil::TKnownPanorama;
using testutil::TMessageCatcher;
using testutil::TPanoramaBuffer;

// Pixels of every image: a ramp (an image without them counts as empty).
const testutil::TTileFill ViewRamp = [](int32_t I, int32_t X, int32_t Y) { return (I * 17 + X + Y) % 200; };

// Stands in for the real window. The module reaches it through the PanormWindow pointer, so the
// tests see each redraw request with its tile number, and -1 asks for the whole view. Setting
// Shown to false plays a hidden window.
class TRecordingWindow : public IPanormWindow {
public:
    bool IsShown() const override { return Shown; }
    void Redraw(int32_t Tile) override { Redraws.push_back(Tile); }
    void UpdateStatus(bool) override { ++Statuses; }
    void UpdateCaption() override {}
    void UpdateScrollRange() override {}
    void ShowWindow(bool, bool) override { ++Shows; }
    void SetGrayLevelingEnabled(bool Enabled) override { GrayLeveling = Enabled; }
    std::vector<int32_t> Redraws;
    int32_t Statuses = 0, Shows = 0;
    // Starts enabled, so a failed check that switches gray leveling off leaves a visible trace.
    bool GrayLeveling = true, Shown = true;
};

// The panorama module keeps its state in globals. The fixture therefore resets them before and
// after each test, so that no placement, active tile or waiting event leaks into the next one.
class PanormUTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Panorm2Init();
        PanormConfigDefaults();
        PanormWindow = &Window;
        PnrmCurTile = PnrmPairTile = -1;
        // Empties the event queue, because several tests count the events that wait in it.
        EvtDispatch();
    }
    void TearDown() override
    {
        // The pointer must go before the fixture does, since it refers to the member Window.
        PanormWindow = nullptr;
        // A test's hook captures its locals by reference, and these are gone by now. A later align
        // would call into dead variables if the hook stayed set.
        PanormAlignProgressHook = nullptr;
        PanormConfigDefaults();
        Panorm2Init();
        PnrmItems.clear();
        PnrmCurTile = PnrmPairTile = -1;
        PnrmChronometer = false;
        EvtDispatch();
    }
    // Takes the index of an image in the buffer, not of a tile. Where the placement order makes
    // the two differ, callers translate through PnrmTileImg first.
    static TPoint Shift(PImgBuffer B, int32_t I)
    {
        TPoint P;
        ImgGetMountShift(B, I, P.X, P.Y);
        return P;
    }
    TRecordingWindow Window;
};

// ---- the view -----------------------------------------------------------------------------

TEST_F(PanormUTest, TileRectanglesFollowZoomShiftsAndStoredPositions)
{
    TPanoramaBuffer P(2, 1024, 768, ViewRamp);
    PanormPlace(2, 1, 0, 0);
    ImgSetMountShift(P.Buff, 0, -5, 3);
    ZoomPnrm = -4;
    // With false the positions are taken anew from the cell origins and the mount shifts. At zoom
    // -4 lengths are divided by 4: 1024 x 768 becomes 256 x 192, and tile 1, starting at 1024,
    // lands at 256.
    PanormRebuildView(false);
    const TPnrmTileRect &R0 = PnrmTileRects[0], &R1 = PnrmTileRects[1];
    // -5 / 4 truncates toward zero.
    EXPECT_EQ(std::tuple(R0.Left, R0.Top, R0.Width, R0.Height), std::tuple(-1, 0, 256, 192));
    EXPECT_EQ(std::tuple(R1.Left, R1.Top, R1.Width, R1.Height), std::tuple(256, 0, 256, 192));
    // Rect holds inclusive edges: 256 + 256 - 1 = 511 on the right and 192 - 1 = 191 at the
    // bottom.
    EXPECT_EQ(R1.Rect, (TRect{256, 0, 511, 191}));
    int32_t X = 0, Y = 0;
    // Stored positions are in image pixels without zoom, so the -5 that was drawn at -1 comes back
    // whole.
    PanormGetImgPos(0, X, Y);
    EXPECT_EQ(std::pair(X, Y), std::pair(-5, 3));

    // Kept positions: a new zoom redraws from them, not from the shifts.
    PanormSetImgPos(1, 2000, 8);
    ZoomPnrm = 2;
    PanormRebuildView(true);
    // At zoom 2 the stored (2000, 8) doubles to (4000, 16). The tile is 2048 x 1536 on screen, and
    // its last pixel lies one less than that from its origin.
    EXPECT_EQ(PnrmTileRects[1].Rect, (TRect{4000, 16, 4000 + 2047, 16 + 1535}));
    EXPECT_EQ(Window.Redraws.back(), -1);
    // The size spans all tiles, from the leftmost edge to the rightmost one. Tile 0 starts at (-5,
    // 3) * 2 = (-10, 6), which adds 10 to the width and takes 6 from the height.
    EXPECT_EQ(PanormScrollSize(), (TPoint{4000 + 2048 + 10, 16 + 1536 - 6}));
}

TEST_F(PanormUTest, BoundsHitTestCaptionAndStatusTexts)
{
    TRect B;
    EXPECT_FALSE(PanormGetViewBounds(B));
    // Without tiles there are no bounds, yet the scroll size is still a small positive one.
    EXPECT_EQ(PanormScrollSize(), (TPoint{10, 10}));
    PnrmCurTile = -1;
    TPanormStatusTexts S = PanormStatusTexts();
    EXPECT_EQ(std::tuple(S.X, S.Y, S.Index), std::tuple(QString("X:"), QString("Y:"), QString("Index:")));
    EXPECT_EQ(S.Bounds, QString("Bound size(Width: 0; Height: 0)"));

    TPanoramaBuffer P(6, 40, 30, ViewRamp);
    PanormPlace(2, 1, 0, 0);
    ImgSetMountShift(P.Buff, 1, -20, 0);
    ZoomPnrm = 1;
    PanormRebuildView(false);
    // Tile 1 (20 .. 59) lies over tile 0 (0 .. 39) in drawing order.
    int32_t T = -1;
    EXPECT_TRUE(PanormTileAt(T, 30, 10));
    EXPECT_EQ(T, 1);
    // Only the drawing order changes here, not the positions. At x = 30 the tiles overlap, and the
    // hit test answers with the one drawn last.
    PanormBringToFront(0);
    EXPECT_TRUE(PanormTileAt(T, 30, 10));
    EXPECT_EQ(T, 0);
    EXPECT_TRUE(PanormTileAt(T, 59, 29));
    EXPECT_EQ(T, 1);
    // Tile 1 ends at x = 59, so 60 is the first column outside. A miss also sets the tile to -1,
    // so the answer of the previous call does not survive.
    EXPECT_FALSE(PanormTileAt(T, 60, 0));
    EXPECT_EQ(T, -1);

    PnrmCurTile = 1;
    S = PanormStatusTexts();
    // The index shown to the user counts from 1, so tile 1 reads as 2. The width of 60 comes from
    // tile 0 starting at 0 and tile 1 ending at 59.
    EXPECT_EQ(std::tuple(S.X, S.Y, S.Index), std::tuple(QString("X:20"), QString("Y:0"), QString("Index:2")));
    EXPECT_EQ(S.Bounds, QString("Bound size(Width: 60; Height: 30)"));
    ZoomPnrm = -4;
    EXPECT_EQ(PanormCaption(), QString("Panorama [zoom: -4]"));
    ZoomPnrm = 2;
    EXPECT_EQ(PanormCaption(), QString("Panorama [zoom: +2]"));
}

TEST_F(PanormUTest, ZoomStepsAndOverlapText)
{
    // The steps are powers of two, with negative values for reduction. There is no 0 or -1: 1 is
    // followed directly by -2 on the way out. Both ends stay at 32 and -32, and a value off the
    // ladder, such as 3, comes back unchanged.
    const std::pair<int32_t, int32_t> In[] = {{1, 2}, {2, 4}, {16, 32}, {32, 32}, {-32, -16}, {-4, -2}, {-2, 1}, {3, 3}};
    for (const auto &[From, To] : In)
        EXPECT_EQ(PanormZoomNext(From, true), To) << From;
    const std::pair<int32_t, int32_t> Out[] = {{1, -2}, {2, 1}, {32, 16}, {-16, -32}, {-32, -32}, {-2, -4}};
    for (const auto &[From, To] : Out)
        EXPECT_EQ(PanormZoomNext(From, false), To) << From;
    // Parsing stops at the first character that is not part of the number, so trailing letters or
    // blanks do no harm. A text that starts with letters gives 0.
    const std::pair<const char *, int32_t> Texts[] = {{"12abc", 12}, {"abc", 0}, {"45", 45}, {"-3x", -3}, {"", 0}, {"7 ", 7}};
    for (const auto &[Text, V] : Texts)
        EXPECT_EQ(PanormLeadingInt(QString::fromLatin1(Text), 0), V) << Text;
}

TEST_F(PanormUTest, ChronometerTexts)
{
    // Times are given in milliseconds. The fraction is padded to three digits, so 3007 reads 3.007
    // and not 3.7, and the minutes appear only once there are any.
    EXPECT_EQ(PanormAlignTimeText(5042), QString("5.042 sec"));
    EXPECT_EQ(PanormAlignTimeText(2 * 60000 + 3007), QString("2 min 3.007 sec"));
    EXPECT_EQ(PanormAlignTimeText(999), QString("0.999 sec"));
    EXPECT_EQ(PanormClockText(3600000 + 2 * 60000 + 3007), QString("01:02:03.007"));
}

TEST_F(PanormUTest, AChangedImageOnlyRepaintsItsTile)
{
    TPanoramaBuffer P(4, 32, 32, [](int32_t I, int32_t X, int32_t) { return I * 10 + X; });
    PanormPlace(2, 2, 0, 0);
    // Stores what identifies the placed images. The check later compares the buffer with it and
    // fails when, for example, a file path differs.
    PanormStoreSigns();
    Window.Redraws.clear();
    // The argument is an image index, while the redraw names the tile that shows the image.
    PanormUpdateImage(PnrmTileImg[3]);
    EXPECT_EQ(Window.Redraws, std::vector<int32_t>{3});
    // No tile shows image 17, so the count stays at the one redraw from before.
    PanormUpdateImage(17);
    EXPECT_EQ(Window.Redraws.size(), 1u);
    PanormSelectImage(PnrmTileImg[2]);
    EXPECT_EQ(PnrmCurTile, 2);
}

TEST_F(PanormUTest, AChangeOutsideTheShownViewLeavesTheCheckAlone)
{
    // The placement no longer fits: a check now would fail and say so.
    struct TCase {
        const char *Name;
        bool Placed, Shown;
        // In the second case image 3 exists in the buffer of four, but the 2 x 1 placement uses
        // only images 0 and 1.
        int32_t Image;
        bool CheckRuns;
    } Cases[] = {
        {"nothing placed", false, true, 0, false},
        {"image on no tile", true, true, 3, false},
        {"window hidden", true, false, 0, false},
        {"a shown tile", true, true, 0, true},
    };
    for (const TCase &C : Cases) {
        // Clears the placement of the previous case. Without this, the later cases would start
        // from a grid that belongs to a buffer already gone.
        Panorm2Init();
        TPanoramaBuffer P(4, 32, 32, ViewRamp);
        if (C.Placed) {
            PanormPlace(2, 1, 0, 0);
            PanormStoreSigns();
        }
        // Changed after the signs were stored, so a check that runs must fail. The waiting event
        // then tells whether the check ran at all.
        P.Buff->ImgArr[1].OprHdrImg.FilePath = QStringLiteral("/elsewhere");
        Window.Shown = C.Shown;
        // Both flags start true because a failed check clears them. If they are still true
        // afterwards, no check took place.
        Window.GrayLeveling = AcceptOnScan = true;
        Window.Redraws.clear();
        // Drops whatever the setup has posted, so that the count below covers the update alone.
        EvtDispatch();
        PanormUpdateImage(C.Image);
        int32_t Posted = 0;
        for (const tMessageEP &M : EvtQueueItems())
            Posted += M.EventID == EvtPanIgnored;
        EXPECT_EQ(Posted, C.CheckRuns ? 1 : 0) << C.Name;
        EXPECT_EQ(AcceptOnScan, !C.CheckRuns) << C.Name;
        EXPECT_EQ(Window.GrayLeveling, !C.CheckRuns) << C.Name;
        // Holds in the last case too: when the check fails, the changed tile is not redrawn.
        EXPECT_TRUE(Window.Redraws.empty()) << C.Name;
    }
    Window.Shown = true;
}

// ---- check, placement, correction --------------------------------------------------------------

TEST_F(PanormUTest, CheckReportsInOrderAndPostsItsFailure)
{
    TMessageCatcher Msgs;
    // Whether panorama event 4 waits, the queue emptied.
    const auto Failed = [] {
        int32_t N = 0;
        for (const tMessageEP &M : EvtQueueItems())
            N += M.EventID == EvtPanIgnored && M.hServerEP == EvtPanoramaServerID;
        EvtDispatch();
        return N > 0;
    };
    // Only the width of 15 is below the limit. This is enough for the size check to refuse the
    // image although its height is 100.
    TPanoramaBuffer Small(4, 15, 100, ViewRamp);
    EXPECT_FALSE(PanormCheck(true, true, true));
    EXPECT_TRUE(Failed());
    PanormPlace(2, 1, 0, 0);
    PanormStoreSigns();
    // The same narrow images pass here, because the size is looked at only when the third argument
    // is true as well as the first.
    EXPECT_TRUE(PanormCheck(true, true, false));
    EXPECT_FALSE(Failed());
    AcceptOnScan = true;
    // Activates another image first, so that the jump to image 0 after the failure can be seen.
    ImgBuffActivate(Small.Buff, 3, 0);
    EXPECT_FALSE(PanormCheck(true, true, true));
    EXPECT_TRUE(Failed());
    // The image too small becomes the active one.
    EXPECT_EQ(ImgBuffGetActive(Small.Buff), 0);
    EXPECT_FALSE(AcceptOnScan);
    EXPECT_FALSE(Window.GrayLeveling);
    // Without messages the size is not checked.
    EXPECT_TRUE(PanormCheck(false, true, true));
    // One tile more than the buffer has images, which is the next reason in the list. The count
    // goes back to 2 so that the changed file path can be reached after it.
    PnrmTileCount = 5;
    EXPECT_FALSE(PanormCheck(true, true, false));
    EXPECT_TRUE(Failed());
    PnrmTileCount = 2;
    Small.Buff->ImgArr[1].OprHdrImg.FilePath = QStringLiteral("/elsewhere");
    EXPECT_FALSE(PanormCheck(true, true, false));
    EXPECT_TRUE(Failed());
    // Five checks complain or pass silently, and the four failures leave one message apiece in the
    // order they were provoked.
    EXPECT_EQ(Msgs.Messages, QStringList({"Illegal size of panorama!", "Image must have width or height more then 16",
                                          "Not enough images in Buffer!", "Buffer was changed!!!\nPlace images again, please"}));
}

TEST_F(PanormUTest, PlaceMakesTheActiveImagesTileActive)
{
    TPanoramaBuffer P(6, 20, 20, ViewRamp);
    ImgBuffActivate(P.Buff, 3, 0);
    PnrmPlaceOrder = 2; // snake: image 3 lands on tile 5
    ASSERT_TRUE(PanormPlaceFromWindow(3, 2, false));
    // The second row runs backwards: images 3, 4, 5 go to tiles 5, 4, 3.
    EXPECT_EQ(PnrmTileImg[5], 3);
    EXPECT_EQ(PnrmCurTile, 5);
    EXPECT_TRUE(Window.GrayLeveling);
    // The nominal overlap lays the tiles out.
    EXPECT_EQ(Shift(P.Buff, PnrmTileImg[1]), (TPoint{-2, 0}));

    TMessageCatcher Msgs;
    // A grid of 4 x 2 needs eight images and there are six. The refusal gives one message and
    // leaves the previous grid in force, hence NxPnrm is still 3.
    EXPECT_FALSE(PanormPlaceFromWindow(4, 2, false));
    EXPECT_EQ(NxPnrm, 3);
    EXPECT_EQ(Msgs.Messages.size(), 1);
}

TEST_F(PanormUTest, ActiveTileTakesTheMediansOfItsColumnAndRow)
{
    TPanoramaBuffer P(9, 20, 20, ViewRamp);
    PanormPlace(3, 3, 0, 0);
    // The middle values are the outliers of tile 4 itself, which lies in both the middle column
    // and the middle row. Sorted, the column gives 4, 6, 50 and the row -2, 0, 40, so the medians
    // are 6 and 0.
    const int32_t Col[3] = {4, 50, 6}, Row[3] = {-2, 40, 0};
    for (int32_t K = 0; K < 3; ++K) {
        ImgSetMountShift(P.Buff, K * 3 + 1, Col[K], 0);
        const TPoint S = Shift(P.Buff, 3 + K);
        // Tile 4 is written twice when K is 1. Its x must be passed again here, or setting the
        // row's y would lose the column value of 50.
        ImgSetMountShift(P.Buff, 3 + K, K == 1 ? Col[1] : S.X, Row[K]);
    }
    PnrmCurTile = 4;
    PanormFixActiveAlign();
    EXPECT_EQ(Shift(P.Buff, 4), (TPoint{6, 0}));
    // A second run changes nothing: with the corrected tile the column is 4, 6, 6 and the row -2,
    // 0, 0, whose medians are the same.
    PanormFixActiveAlign();
    EXPECT_EQ(Shift(P.Buff, 4), (TPoint{6, 0}));

    PnrmCurTile = -1;
    ImgSetMountShift(P.Buff, 4, 77, 77);
    // Without an active tile the call must leave the shifts alone, even for the tile that was
    // corrected before.
    PanormFixActiveAlign();
    EXPECT_EQ(Shift(P.Buff, 4), (TPoint{77, 77}));
}

TEST_F(PanormUTest, MedianOfAnEvenColumnAndOfASingleRow)
{
    TPanoramaBuffer P(4, 20, 20, ViewRamp);
    PanormPlace(1, 4, 0, 0);
    // Sorted these are 1, 3, 5, 9. With an even count the upper of the two middle values is taken,
    // which is 5, not their mean of 4.
    const int32_t Xs[4] = {1, 9, 3, 5};
    for (int32_t K = 0; K < 4; ++K)
        ImgSetMountShift(P.Buff, K, Xs[K], 2 * K);
    PnrmCurTile = 0;
    PanormFixActiveAlign();
    // A single column keeps its own y.
    EXPECT_EQ(Shift(P.Buff, 0), (TPoint{5, 0}));

    // The mount shifts belong to the images and outlast the reset, so image 2 still has its x of 3
    // in the new row.
    PanormReset();
    PanormPlace(4, 1, 0, 0);
    PnrmCurTile = 2;
    PanormFixActiveAlign();
    // A single row keeps its own x.
    EXPECT_EQ(Shift(P.Buff, 2).X, 3);
}

// ---- the align by scheme --------------------------------------------------------------------------

TEST_F(PanormUTest, AlignFindsTheCutsOnAnyNumberOfWorkers)
{
    TMessageCatcher Msgs;
    for (const uint32_t N : {1u, 4u}) {
        testutil::TProcessors Cores(N);
        PnrmSelectScheme(1);
        TKnownPanorama K(3, 3);
        ASSERT_TRUE(PanormPlaceFromWindow(3, 3, false));
        // Counted from here, so that only the align's own showing of the window is expected below.
        Window.Shows = 0;
        PanormAlignByScheme();
        K.ExpectFound("3 x 3");
        // One line for each tile after the first: nine tiles give eight lines.
        EXPECT_EQ(PnrmAlignLog.size(), 8);
        EXPECT_FALSE(ProgIsBusy);
        EXPECT_EQ(PnrmAligning, 0);
        EXPECT_FALSE(LevelBufferLeft());
        EXPECT_FALSE(PrgrsIsShown());
        EXPECT_EQ(Window.Shows, 1);
        EXPECT_TRUE(Msgs.Messages.isEmpty()) << Msgs.Messages.join(';').toStdString();
    }
}

TEST_F(PanormUTest, ACancelAtAnyStepKeepsThePreviousShifts)
{
    TMessageCatcher Msgs;
    for (const uint32_t N : {1u, 4u})
        for (const int32_t Step : {10, 11, 17, 18, 20, 21}) {
            testutil::TProcessors Cores(N);
            TKnownPanorama K(3, 3);
            ASSERT_TRUE(PanormPlaceFromWindow(3, 3, false));
            for (int32_t T = 0; T < 9; ++T)
                ImgSetMountShift(K.P.Buff, T, 3 * T, -T);
            bool BusyWhileRunning = false;
            PanormAlignProgressHook = [&](int32_t, int32_t S) {
                // Read inside the hook, since the flag is cleared again by the time the align
                // returns.
                BusyWhileRunning = ProgIsBusy;
                if (S == Step)
                    PanormCancelAlign();
            };
            Window.Redraws.clear();
            PanormAlignByScheme();
            for (int32_t T = 0; T < 9; ++T)
                EXPECT_EQ(Shift(K.P.Buff, T), (TPoint{3 * T, -T})) << "step " << Step << ", tile " << T;
            EXPECT_TRUE(BusyWhileRunning);
            EXPECT_FALSE(ProgIsBusy) << Step;
            EXPECT_FALSE(PrgrsIsShown()) << Step;
            EXPECT_FALSE(LevelBufferLeft()) << Step;
            EXPECT_EQ(PnrmAligning, 0);
            EXPECT_FALSE(Window.Redraws.empty()) << Step;
            int32_t X = 0, Y = 0;
            PanormGetImgPos(8, X, Y);
            int32_t CX = 0, CY = 0;
            PanormCellOrigin(2, 2, CX, CY);
            // The view has to match the kept shifts too. Tile 8 sits in cell (2, 2) with the shift
            // (3 * 8, -8) = (24, -8).
            EXPECT_EQ(std::pair(X, Y), std::pair(CX + 24, CY - 8)) << Step;
        }
    EXPECT_TRUE(Msgs.Messages.isEmpty());
}

TEST_F(PanormUTest, UnsavedAcquisitionsAreAskedAboutOnlyBeforeGrayLeveling)
{
    TMessageCatcher Msgs; // answers No
    TKnownPanorama K(2, 1);
    ASSERT_TRUE(PanormPlaceFromWindow(2, 1, false));
    ImgSetScanned(K.P.Buff, 1, true);
    ImgSetMountShift(K.P.Buff, 1, 5, 6);
    // An old entry shows that a run stopped by the question does not clear the log of the run
    // before.
    PnrmAlignLog = QStringList{QStringLiteral("earlier")};
    AutoGrayLeveling = -1;
    PanormAlignByScheme();
    ASSERT_EQ(Msgs.Messages.size(), 1);
    EXPECT_TRUE(Msgs.Messages[0].startsWith("Some scanned images are not saved!"));
    EXPECT_EQ(Shift(K.P.Buff, 1), (TPoint{5, 6}));
    EXPECT_EQ(PnrmAlignLog, QStringList{QStringLiteral("earlier")});
    EXPECT_FALSE(ProgIsBusy);

    // Without gray leveling the same unsaved image raises no question, so the message count stays
    // at 1. The align runs and its single line for the second tile replaces the earlier log.
    AutoGrayLeveling = 0;
    PanormAlignByScheme();
    EXPECT_EQ(Msgs.Messages.size(), 1);
    EXPECT_EQ(PnrmAlignLog.size(), 1);
    K.ExpectFound("2 x 1 without leveling");
}

TEST_F(PanormUTest, AnUnusableSchemeIsRefusedWithItsReason)
{
    TMessageCatcher Msgs;
    TKnownPanorama K(2, 1);
    ASSERT_TRUE(PanormPlaceFromWindow(2, 1, false));
    // Set only after the placement has succeeded, so that the refusal comes from the align and not
    // from the placing.
    Overlapping = 0;
    PanormAlignByScheme();
    ASSERT_EQ(Msgs.Messages.size(), 1);
    EXPECT_TRUE(Msgs.Messages[0].contains("overlap"));
    EXPECT_FALSE(ProgIsBusy);
    EXPECT_FALSE(PrgrsIsShown());
}

// ---- the old align's band ----------------------------------------------------------------------------

TEST_F(PanormUTest, OldAlignBandFollowsOverlapAndTileSize)
{
    TMessageCatcher Msgs;
    {
        TPanoramaBuffer P(4, 512, 512, [](int32_t I, int32_t X, int32_t Y) { return (X * 7 + Y * 13 + I * 50) % 256; });
        ASSERT_TRUE(PanormPlaceFromWindow(4, 1, false));
        PanormAlignOld();
        // The band depends on the overlap and the tile size. For tiles of 512 it is 76 deep, and
        // the largest shift is half of that, 38.
        EXPECT_EQ(std::pair(PnrmStripDepth, PnrmMaxShift), std::pair(76, 38));
        EXPECT_FALSE(ProgIsBusy);
    }
    {
        TPanoramaBuffer P(2, 40, 40, ViewRamp);
        Overlapping = 0;
        ASSERT_TRUE(PanormPlaceFromWindow(2, 1, false));
        // A shift that the overlap would not produce, so the (0, 0) below proves that it was laid
        // anew.
        ImgSetMountShift(P.Buff, 1, 9, 9);
        // No band: the shifts laid by the overlap alone, from 0 percent.
        Window.Redraws.clear();
        PanormAlignOld();
        EXPECT_EQ(PnrmStripDepth, 0);
        EXPECT_EQ(Shift(P.Buff, 1), (TPoint{0, 0}));
        EXPECT_EQ(Window.Redraws, std::vector<int32_t>{-1});
    }
}

// ---- painting ---------------------------------------------------------------------------------------------

TEST_F(PanormUTest, SnappedWindowCoversWholeImagePixels)
{
    ZoomPnrm = 2;
    // At zoom 2 an image pixel covers 2 x 2 screen pixels, so the edges move outward to even
    // numbers: 3 and 5 go down to 2 and 4, while 3 + 10 = 13 and 5 + 10 = 15 go up to 14 and 16. A
    // reduced view needs no such rounding.
    EXPECT_EQ(PanormSnapWindow(3, 5, 10, 10), (TRect{2, 4, 14, 16}));
    ZoomPnrm = -4;
    EXPECT_EQ(PanormSnapWindow(3, 5, 10, 10), (TRect{3, 5, 13, 15}));
}

TEST_F(PanormUTest, PaintDrawsTilesThroughThePanoramaRangeAndKeepsTheImagesOwn)
{
    // Image 0 dark, image 1 bright; the panorama range 0 .. 200.
    TPanoramaBuffer P(2, 16, 16, [](int32_t I, int32_t, int32_t) { return I ? 150 : 50; });
    PanormPlace(2, 1, 0, 0);
    PanormStoreSigns();
    // A narrow range of the image's own. If the painting used it, the level 50 would come out as
    // middle gray instead of about 63.
    ImgSetVisRange(P.Buff, 0, 40, 60);
    PanormSetRange(0, 200);
    ZoomPnrm = 1;
    // Labels are switched off, as they would be drawn over the pixels sampled below.
    PnrmShowNumbers = 0;
    PanormRebuildView(false);
    QImage Back;
    // The two tiles fill only 32 columns, which leaves x = 35 as background.
    const TRect Wn = PanormSnapWindow(0, 0, 40, 20);
    PanormPaintInto(Back, Wn, false, -1, true, 0xFF00FF, QFont());
    ASSERT_FALSE(Back.isNull());
    const int G0 = qGray(Back.pixel(5, 5)), G1 = qGray(Back.pixel(20, 5));
    EXPECT_NEAR(G0, 50 * 255 / 200, 2);
    EXPECT_NEAR(G1, 150 * 255 / 200, 2);
    EXPECT_EQ(qAlpha(Back.pixel(5, 5)), 255);
    // Outside the bounds: the window colour.
    EXPECT_EQ(Back.pixel(35, 5) & 0xFFFFFF, 0xFF00FFu);
    double L = 0, H = 0;
    ImgGetVisRange(P.Buff, 0, L, H);
    // Painting through the panorama range must not leave that range behind in the image.
    EXPECT_EQ(std::pair(L, H), std::pair(40.0, 60.0));

    // A raised lower end darkens the tile; a failed check paints gray.
    PanormSetTileCorr(1, 50, 0);
    // Asks for tile 1 alone, into the picture already painted.
    PanormPaintInto(Back, Wn, false, 1, true, 0xFF00FF, QFont());
    EXPECT_LT(qGray(Back.pixel(20, 5)), G1 - 20);
    PanormPaintInto(Back, Wn, false, -1, false, 0xFF00FF, QFont());
    EXPECT_EQ(Back.pixel(5, 5) & 0xFFFFFF, 0x808080u);
}

TEST_F(PanormUTest, TransparentTilesComposeByTheirOwnGrey)
{
    TPanoramaBuffer P(2, 16, 16, [](int32_t I, int32_t, int32_t) { return I ? 0 : 255; });
    PanormPlace(2, 1, 0, 0);
    PanormStoreSigns();
    ImgSetMountShift(P.Buff, 1, -16, 0); // tile 1 wholly over tile 0
    PanormSetRange(0, 255);
    ZoomPnrm = 1;
    PnrmShowNumbers = 0;
    PanormRebuildView(false);
    QImage Back;
    const TRect Wn = PanormSnapWindow(0, 0, 16, 16);
    PanormPaintInto(Back, Wn, false, -1, true, 0x0000FF, QFont());
    // The later tile hides the earlier one when painting is opaque. The background is a single
    // full colour channel, whose gray is neither 0 nor 255, so it cannot be mistaken for a tile
    // here or below.
    EXPECT_EQ(qGray(Back.pixel(4, 4)), 0);
    // Transparent: the black tile has no alpha, the white one shows; one
    // tile asked for still repaints all.
    PanormPaintInto(Back, Wn, true, 1, true, 0x0000FF, QFont());
    EXPECT_EQ(qGray(Back.pixel(4, 4)), 255);
}

TEST_F(PanormUTest, LabelsShowTheActiveTileInRedOnTop)
{
    TPanoramaBuffer P(2, 64, 64, ViewRamp);
    PanormPlace(2, 1, 0, 0);
    PanormStoreSigns();
    ZoomPnrm = 1;
    PnrmShowNumbers = -1;
    PnrmCurTile = 1;
    PanormRebuildView(false);
    QImage Back;
    PanormPaintInto(Back, PanormSnapWindow(0, 0, 128, 64), false, -1, true, 0xFFFFFF, QFont());
    // Looks for one pixel of the label colour within the middle rows. The limits leave room for
    // softened glyph edges, while the gray ramp cannot match because its three channels are equal.
    const auto Has = [&](int X0, int X1, QRgb C) {
        for (int Y = 20; Y < 44; ++Y)
            for (int X = X0; X < X1; ++X) {
                const QRgb Px = Back.pixel(X, Y);
                if (qRed(Px) > 200 && qGreen(Px) < 80 && qBlue(Px) < 80 && C == qRgb(255, 0, 0))
                    return true;
                if (qBlue(Px) > 200 && qRed(Px) < 80 && qGreen(Px) < 80 && C == qRgb(0, 0, 255))
                    return true;
            }
        return false;
    };
    // Columns 16 to 47 are the middle of tile 0, and 80 to 111 that of tile 1, which starts at 64.
    // The tile that is not active has its number in blue.
    EXPECT_TRUE(Has(16, 48, qRgb(0, 0, 255)));
    EXPECT_FALSE(Has(16, 48, qRgb(255, 0, 0)));
    EXPECT_TRUE(Has(80, 112, qRgb(255, 0, 0)));
}

} // namespace
