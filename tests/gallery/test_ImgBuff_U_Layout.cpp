/*
 * Checks how image windows are tiled, cascaded and limited in number, which screen area they go
 * to, and when a film may run and step. The fixture puts made-up screens and an event-delivering
 * idle hook in place of the program's own. A test typically builds a buffer with one window per
 * image, arranges the windows, then reads back their positions, zoom and visibility. The screen
 * hook, window limit and origin are program-wide state, so the fixture saves them before each test
 * and puts them back afterwards.
 */
#include "gallery/ImgBuff_U.h"

#include "GalleryFixture.h"
#include "MessageBoxDriver.h"

#include "core/Config_H.h"
#include "core/ProgOptions_H.h"
#include "core/Timer_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"

#include <gtest/gtest.h>

namespace {

using testutil::TMessageCatcher;

TEST(WndTileGridTest, SplitsTheAreaIntoEqualSquareCells)
{
    // The cell is the smaller of width per column and height per row: six windows in 1600 x 900
    // give 3 x 2 and min(533, 450) = 450. A thousand windows in 10 x 10 still report 32 x 32, but
    // the cell of 10 / 32 = 0 makes the call return false.
    struct TCase {
        int32_t W, H, N, Cols, Rows, Cell;
    };
    for (const TCase &C : {TCase{1600, 900, 6, 3, 2, 450}, TCase{1600, 900, 1, 1, 1, 900},
                           TCase{1600, 900, 40, 8, 5, 180}, TCase{10, 10, 1000, 32, 32, 0},
                           TCase{0, 900, 3, 0, 0, 0}, TCase{1600, 900, 0, 0, 0, 0}}) {
        // Starting at -1 shows that the outputs are written even when the call returns false.
        int32_t Cols = -1, Rows = -1, Cell = -1;
        EXPECT_EQ(WndTileGrid(C.W, C.H, C.N, Cols, Rows, Cell), C.Cell > 0) << C.N;
        EXPECT_EQ(Cols, C.Cols) << C.W << " " << C.N;
        EXPECT_EQ(Rows, C.Rows) << C.W << " " << C.N;
        EXPECT_EQ(Cell, C.Cell) << C.W << " " << C.N;
    }
}

class LayoutTest : public testutil::TBuffersWndTest {
public:
    void SetUp() override
    {
        TBuffersWndTest::SetUp();
        SavedHook = ImgBuffScreensHook;
        SavedMax = ProgSettings.MaxImgWndNum;
        SavedLeft = ImgWndDefaultLeft;
        SavedTop = ImgWndDefaultTop;
        ImgWndDefaultLeft = ImgWndDefaultTop = 0;
        // Screens is read at the time of the call, so a test may swap the screens between two
        // layouts. The hook holds this, so it must be replaced before the fixture goes away.
        ImgBuffScreensHook = [this] { return Screens; };
        // The program's timer delivers the queue while a layout waits for it.
        SavedIdle = TimerIdleHook;
        TimerIdleHook = [] { EvtDispatch(); };
    }
    void TearDown() override
    {
        Buffers.Clear([](PImgBuffer B) {
            for (int32_t I = 0; I < ImgBuffGetCount(B); ++I)
                ImgWndDestroy(B, I);
        });
        ImgBuffScreensHook = SavedHook;
        TimerIdleHook = SavedIdle;
        ProgSettings.MaxImgWndNum = SavedMax;
        ImgWndDefaultLeft = SavedLeft;
        ImgWndDefaultTop = SavedTop;
        TBuffersWndTest::TearDown();
    }
    // Right and Bottom carry the window's width and height here, not its far edges as in the
    // screen rectangles.
    static TRect Placed(PImgBuffer B, int32_t I)
    {
        TRect R;
        ImgWndGetPos(B, I, R.Left, R.Top);
        ImgWndGetSize(B, I, R.Right, R.Bottom);
        return R;
    }
    // One window per image, as layouts need.
    PImgBuffer MakeMulti(int32_t Count, int32_t W, int32_t H)
    {
        PImgBuffer B = Make(Count, W, H, itByte);
        ImgBuffSetSingleWindow(B, false);
        return B;
    }
    int32_t Shown(PImgBuffer B)
    {
        int32_t N = 0;
        for (int32_t I = 0; I < ImgBuffGetCount(B); ++I)
            N += ImgWndIsVisible(B, I) ? 1 : 0;
        return N;
    }

    std::vector<TRect> Screens{{0, 0, 1600, 900}};
    std::function<std::vector<TRect>()> SavedHook;
    TTimerIdleHook SavedIdle;
    int32_t SavedMax = 40, SavedLeft = 0, SavedTop = 0;
};

TEST_F(LayoutTest, SixWindowsTileThreeByTwoAndKeepTheirSize)
{
    PImgBuffer B = MakeMulti(6, 900, 900);
    ImgBuffArrangeWindows(B, true, true);
    const TRect First = Placed(B, 0);
    // The zoom shows at most a cell of 450 of the 900 rows, and the windows fit.
    EXPECT_LE(ImgGetZoom(B, 0), -2);
    EXPECT_LE(3 * First.Right, 1600);
    EXPECT_LE(2 * First.Bottom, 900);
    for (int32_t I = 0; I < 6; ++I) {
        const TRect R = Placed(B, I);
        // Windows fill row by row: window 4 stands in column 4 % 3 = 1 and row 4 / 3 = 1.
        EXPECT_EQ(R.Left, (I % 3) * First.Right) << I;
        EXPECT_EQ(R.Top, (I / 3) * First.Bottom) << I;
        EXPECT_EQ(ImgGetZoom(B, I), ImgGetZoom(B, 0));
    }
    EXPECT_EQ(Shown(B), 6);
    EXPECT_TRUE(B->bIsWndFixedSize);
    EXPECT_TRUE(B->ImgListDrawPermit);
    EXPECT_TRUE(EvtPostBuf(B, EvtBufStatusChanged, 0)); // posting is on again
}

TEST_F(LayoutTest, TheLayoutAreaIsTheSecondScreenOrThePrimaryFromTheWindowOrigin)
{
    ImgWndDefaultLeft = 300;
    ImgWndDefaultTop = 100;
    // With one screen the window origin replaces its left and top edge. Without a screen the area
    // is empty at that origin, and a second screen is taken whole with the origin ignored.
    EXPECT_EQ(ImgBuffLayoutArea(), (TRect{300, 100, 1600, 900}));
    Screens = {};
    EXPECT_EQ(ImgBuffLayoutArea(), (TRect{300, 100, 300, 100}));
    Screens = {{0, 0, 1600, 900}, {1600, 30, 3200, 930}};
    EXPECT_EQ(ImgBuffLayoutArea(), (TRect{1600, 30, 3200, 930}));
}

TEST_F(LayoutTest, TheSecondScreenTakesTheLayoutAtItsOwnTop)
{
    Screens = {{0, 0, 1600, 900}, {1600, 30, 3200, 930}};
    PImgBuffer B = MakeMulti(2, 100, 100);
    ImgBuffArrangeWindows(B, true, true);
    EXPECT_EQ(Placed(B, 0).Left, 1600);
    EXPECT_EQ(Placed(B, 0).Top, 30);
}

TEST_F(LayoutTest, SixtyWindowsCascadeAfterTheQuestionAndNoLeavesAllAlone)
{
    PImgBuffer B = MakeMulti(60, 64, 64);
    {
        TMessageCatcher No;
        ImgBuffArrangeWindows(B, false, true);
        ASSERT_EQ(No.Messages.size(), 1);
        EXPECT_TRUE(No.Messages[0].contains(QStringLiteral("Maximum image windows count = 40")));
        EXPECT_TRUE(No.Messages[0].endsWith(QStringLiteral("Continue?")));
    }
    EXPECT_EQ(Shown(B), 0);
    {
        // With this collector the layout goes on, where the catcher above stopped it. How many
        // windows fit is left open, but no more than 40 of the 60 may appear.
        testutil::TMessageBoxCollector Yes;
        ImgBuffArrangeWindows(B, false, true);
    }
    const int32_t N = Shown(B);
    EXPECT_GT(N, 1);
    EXPECT_LE(N, 40);
    const TRect A = Placed(B, 0), C = Placed(B, 1);
    EXPECT_EQ(C.Left - A.Left, 40);
    EXPECT_EQ(C.Top - A.Top, 40);
}

TEST_F(LayoutTest, RefusalsAndAreasWithoutRoomLayOutNothing)
{
    PImgBuffer B = MakeMulti(3, 64, 64);
    {
        TMessageCatcher Catch;
        // The last argument false asks for the marked images, and none is marked here.
        ImgBuffArrangeWindows(B, true, false);
        EXPECT_EQ(Catch.Messages, QStringList{QStringLiteral("Selected images not found!")});
    }
    Screens = {{0, 0, 0, 900}};
    ImgBuffArrangeWindows(B, true, true);
    Screens = {{0, 0, 2, 900}};
    ImgBuffArrangeWindows(B, false, true);
    EXPECT_EQ(Shown(B), 0);
    // A limit read from a damaged settings file still lays out.
    Screens = {{0, 0, 1600, 900}};
    // The limit is raised to 1 at the low end and cut to MaxImgWndNumCap at the high end.
    ProgSettings.MaxImgWndNum = 0;
    EXPECT_EQ(ImgBuffMaxWindows(), 1);
    ProgSettings.MaxImgWndNum = 1 << 30;
    EXPECT_EQ(ImgBuffMaxWindows(), MaxImgWndNumCap);
    ImgBuffArrangeWindows(B, true, true);
    EXPECT_EQ(Shown(B), 3);
}

TEST_F(LayoutTest, FilmStepsAtItsRateAcrossATickWrap)
{
    PImgBuffer B = Make(2, 8, 8, itByte);
    ImgBuffSetFrameRate(B, 10);
    // At 10 frames a second a frame lasts 100 ms. The start lies 16 ticks before the 32-bit wrap,
    // so 100 ticks later the counter reads 84 = 0x54. The refusal at 99 must leave LastFrameTime
    // alone, or the next call would see just one tick gone by.
    B->LastFrameTime = 0xFFFFFFF0u;
    EXPECT_FALSE(ImgBuffFilmFrameDue(B, 0xFFFFFFF0u + 99u));
    EXPECT_TRUE(ImgBuffFilmFrameDue(B, 0xFFFFFFF0u + 100u));
    EXPECT_EQ(B->LastFrameTime, 0x54u);
    // A rate of 0 behaves like 18 frames a second: 1000 / 18 is about 55.6, so 55 ms is too early
    // and 56 ms is due.
    B->FramesPerSecond = 0;
    EXPECT_FALSE(ImgBuffFilmFrameDue(B, 0x54u + 55u));
    EXPECT_TRUE(ImgBuffFilmFrameDue(B, 0x54u + 56u));
}

TEST_F(LayoutTest, FilmNeedsOneWindowModeAndNoScan)
{
    PImgBuffer B = MakeMulti(3, 8, 8);
    {
        TMessageCatcher Catch;
        EXPECT_FALSE(ImgBuffSetFilmMode(true));
        EXPECT_EQ(Catch.Messages, QStringList{QStringLiteral("Need single-window mode!")});
    }
    ImgBuffSwitchSingleWindow(B, true);
    ASSERT_TRUE(B->flgSingleForm);
    EXPECT_EQ(ImgBuffGetActive(B), 0);
    ProgIsScanning = 1;
    {
        TMessageCatcher Catch;
        EXPECT_FALSE(ImgBuffSetFilmMode(true));
        EXPECT_EQ(Catch.Messages, QStringList{QStringLiteral("Sorry! Now scan mode!")});
    }
    ProgIsScanning = 0;
    EXPECT_TRUE(ImgBuffSetFilmMode(true));
    EXPECT_TRUE(B->FilmMode);
    // Takes the events recorded so far, so the ids read below come from leaving one-window mode.
    Events.Delivered();
    // Leaving one-window mode ends the film.
    ImgBuffSwitchSingleWindow(B, false);
    EXPECT_FALSE(B->flgSingleForm);
    EXPECT_FALSE(B->FilmMode);
    const std::vector<intptr_t> Ids = PostedFor(B, 0);
    EXPECT_NE(std::find(Ids.begin(), Ids.end(), EvtBufShowIndexes), Ids.end());
}

} // namespace
