// The popup menus of image windows: what each item posts, the states a menu
// shows when it opens, and that a right click on the image opens the image
// menu with them.
#include "ImgWndTestEnv.h"

#include "core/Metric_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/LUTSelect_F.h"
#include "imagewindow/LUTSelect_U.h"
#include "render/Palette_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

using namespace testutil;

namespace imgwndrestest {

// Menu items act on the current buffer and image, which are global. Making image 1 of a two-image
// buffer current lets the tests tell the index carried in an event from a default of 0.
class ImgWndRes : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        F = ImgWndResFormGet();
        B = Make(QStringLiteral("MENUS"), 2, 100, 80);
        ImgSetCurrentBuffer(B, 1);
        // Discards what the set-up itself posted, so that a test's first call of Got returns its
        // own events alone.
        Events.Delivered();
    }
    void TearDown() override
    {
        // The current image is global state, so it is cleared while the buffer is still there and
        // before the base fixture takes its turn.
        ImgSetCurrentBuffer(nullptr, 0);
        ImgWndFixture::TearDown();
    }
    QAction *Item(const char *Name)
    {
        QAction *A = F->Item(QLatin1String(Name));
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns one. A name that is not found is reported here, before the caller
        // uses the null pointer.
        EXPECT_NE(A, nullptr) << Name;
        return A;
    }
    // Emits the signal QMenu sends just before it shows. The slots that set checks and visibility
    // run without a popup opening, so the test keeps control.
    static void Prepare(QMenu *M) { Q_EMIT M->aboutToShow(); }
    std::vector<TRecEvent> Got() { return Events.Delivered(); }

    TImgWndResForm *F = nullptr;
    PImgBuffer B = nullptr;
};

TEST_F(ImgWndRes, ContrastItemsPostTheirModeAndShowTheBuffersMode)
{
    const char *Names[] = {"mniContrastNone",   "mniContrastFull",   "mniContrastMinMax", "mniContrastZeroMax",
                           "mniContrastMagnif", "mniContrastCursor", "mniContrastColumn", "mniContrastLine",
                           "mniContrastHandy",  "mniContrastActTool"};
    for (int32_t K = 0; K < 10; ++K) {
        // The position in the array, the number stored in the action and the contrast mode must be
        // the same: "mniContrastMinMax" stands third, so it carries 2 and posts 2.
        ASSERT_EQ(F->ContrastModeItems[size_t(K)], Item(Names[K]));
        EXPECT_EQ(F->ContrastModeItems[size_t(K)]->data().toInt(), K);
    }
    Item("mniContrastMinMax")->trigger();
    const std::vector<TRecEvent> Log = Got();
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0], (TRecEvent{EvtBufContrastModeChosen, EvtBufPrm(B), 1, 2}));

    // The handler set the mode: the next opening checks "Min/Max" alone.
    B->ContrastMode = 2;
    // A stale check on item 0, so the loop below also proves that opening the menu clears old
    // checks and does not merely add the right one.
    Item("mniContrastNone")->setChecked(true);
    Prepare(F->ImgPopupMenu);
    for (int32_t K = 0; K < 10; ++K)
        EXPECT_EQ(F->ContrastModeItems[size_t(K)]->isChecked(), K == 2) << K;

    // Modes beyond the items (the Buffers window sets 10..15) check none.
    B->ContrastMode = 12;
    Prepare(F->ImgPopupMenu);
    for (QAction *A : F->ContrastModeItems)
        EXPECT_FALSE(A->isChecked());
    // 19 and -1 lie on either side of the item range 0..9; asking to check them must leave all
    // items unchecked.
    ImgWndResCheckContrastItem(19, true);
    ImgWndResCheckContrastItem(-1, true);
    for (QAction *A : F->ContrastModeItems)
        EXPECT_FALSE(A->isChecked());
}

TEST_F(ImgWndRes, TheImageMenuShowsItsItemsAndEndsACreation)
{
    // Each state is first set against what the opening should produce: two items hidden and the
    // zoom rectangle mode on.
    ImgWndResShowGraphItem(false);
    ImgWndResShowOverlayItem(false);
    ImgToolStateGet()->ZoomRectMode = true;
    B->bVisibleBotPanel = false;
    // A tool being created is removed before the menu shows.
    const int32_t T = ImgToolCreate(B, 1, ttLine, -1);
    ASSERT_GE(T, 0);
    ImgToolGet(B, 1, T)->IsCreating = true;
    ImgToolActivate(B, 1, T);
    B->ImgArr[1].OprHdrImg.CurrTypeTool = ttLine;
    ImgSetToolMode(B, 1, tmCreating, ttLine, -1);
    // Compared as a difference, so lines already on the image would not matter; opening the menu
    // must remove exactly one.
    int32_t Before = 0, After = 0;
    ImgToolCount(B, 1, ttLine, -1, Before);
    Prepare(F->ImgPopupMenu);
    ImgToolCount(B, 1, ttLine, -1, After);
    EXPECT_EQ(After, Before - 1);
    for (const char *N : {"pmiGraph", "mnShowHideOvl", "mniTools", "mnScaleVis", "mniOpen", "mniSave", "pmiFilePnl"})
        EXPECT_TRUE(Item(N)->isVisible()) << N;
    // This item follows bVisibleBotPanel at each opening: hidden while it is false, shown once it
    // is true.
    EXPECT_FALSE(Item("mniContrastHandy")->isVisible());
    EXPECT_FALSE(ImgToolStateGet()->ZoomRectMode);
    B->bVisibleBotPanel = true;
    Prepare(F->ImgPopupMenu);
    EXPECT_TRUE(Item("mniContrastHandy")->isVisible());

    Got();
    Item("mniTools")->trigger();
    Item("mniOpen")->trigger();
    Item("mniSave")->trigger();
    EXPECT_EQ(EventIds(Got()), (std::vector<intptr_t>{EvtBufShowToolProps, EvtWndOpenFile, EvtWndSaveFile}));
}

// "LUT..." beside Contrast opens the LUT window in front.
TEST_F(ImgWndRes, TheLutItemOpensTheLutWindow)
{
    Prepare(F->ImgPopupMenu);
    ASSERT_TRUE(Item("mniLUT")->isVisible());
    Item("mniLUT")->trigger();
    ASSERT_TRUE(LUTForm);
    EXPECT_TRUE(LUTForm->isVisible());
    LutDone();
    PalListDone();
}

TEST_F(ImgWndRes, TheFileItemFollowsTheLastActivatedWindowWhileItLives)
{
    ASSERT_TRUE(ImgWndShow(B, 0, true));
    Deliver();
    TImgWnd *W = ImgGetWnd(B, 0);
    ASSERT_NE(W, nullptr);
    ImgWndResSetActImgWnd(W);
    W->pnlFile->show();
    Prepare(F->ImgPopupMenu);
    EXPECT_TRUE(Item("pmiFilePnl")->isChecked());
    // Its click hides the panel in the buffer's windows.
    Item("pmiFilePnl")->trigger();
    EXPECT_FALSE(B->bIsPnlFileVis);
    EXPECT_TRUE(W->pnlFile->isHidden());

    // A window that is gone counts as none.
    ImgWndDestroy(B, 0);
    Deliver();
    EXPECT_EQ(F->ActImgWnd(), nullptr);
    ImgSetCurrentBuffer(B, 1);
    Item("pmiFilePnl")->setChecked(true);
    Prepare(F->ImgPopupMenu);
    EXPECT_FALSE(Item("pmiFilePnl")->isChecked());
    Item("pmiFilePnl")->trigger();
    EXPECT_TRUE(B->bIsPnlFileVis);
}

TEST_F(ImgWndRes, UnitsMenusListTheFiveUnitsAndSendTheChosenOne)
{
    const QStringList Names = {MetricLengthUnitText(0), MetricLengthUnitText(1), MetricLengthUnitText(2),
                               MetricLengthUnitText(3), MetricLengthUnitText(4)};
    for (QMenu *M : {F->pmnUnits, F->pmnFFTUnits}) {
        const QList<QAction *> A = M->actions();
        ASSERT_EQ(A.size(), 5);
        for (int32_t U = 0; U < 5; ++U) {
            // The row of an action is its unit number, which is also what it sends; the reciprocal
            // menu differs only in the "1/" before the name.
            EXPECT_EQ(A[U]->data().toInt(), U);
            EXPECT_EQ(A[U]->text(), (M == F->pmnFFTUnits ? QStringLiteral("1/") : QString()) + Names[U]);
        }
    }
    const int32_t Saved = DefMetricUnit;
    DefMetricUnit = 3;
    Prepare(F->pmnFFTUnits);
    for (int32_t U = 0; U < 5; ++U)
        EXPECT_EQ(F->pmnFFTUnits->actions()[U]->isChecked(), U == 3);
    DefMetricUnit = Saved;
    // The reciprocal nanometre sends nanometres, at once.
    F->pmnFFTUnits->actions()[3]->trigger();
    // Reads the log directly instead of through Got, so the event must already be there when
    // trigger() returns.
    ASSERT_EQ(Events.Log.size(), 1u);
    EXPECT_EQ(Events.Log[0], OnWnd(TRecEvent{EvtWndMetricUnit, EvtBufPrm(B), 1, 3}));
}

TEST_F(ImgWndRes, ZoomAndCentreMenus)
{
    B->bIsZoomImgByWnd = true;
    Prepare(F->pmnZoom);
    EXPECT_TRUE(Item("Stretchimage1")->isChecked());
    Got();
    Item("zoomRECT1")->trigger();
    EXPECT_FALSE(B->bIsZoomImgByWnd);
    EXPECT_TRUE(ImgToolStateGet()->ZoomRectMode);
    // The list is compared in order: the image is shown first, then its data change is told.
    EXPECT_EQ(EventIds(Got()), (std::vector<intptr_t>{EvtBufShowImage, EvtBufImgDataChanged}));
    // Stretching clears the zoom rectangle mode.
    Prepare(F->pmnZoom);
    Item("Stretchimage1")->trigger();
    EXPECT_TRUE(B->bIsZoomImgByWnd);
    EXPECT_FALSE(ImgToolStateGet()->ZoomRectMode);

    // Lock and Reset only for centred images.
    Prepare(F->pmnCenterTool);
    EXPECT_TRUE(Item("mniCenterAllTools")->isVisible());
    EXPECT_FALSE(Item("mniLockCenter")->isVisible());
    EXPECT_FALSE(Item("mniResetCenter")->isVisible());
}

TEST_F(ImgWndRes, ARightClickOnTheImageOpensTheImageMenu)
{
    ASSERT_TRUE(ImgWndShow(B, 0, true));
    Deliver();
    TImgWnd *W = ImgGetWnd(B, 0);
    ASSERT_NE(W, nullptr);
    // Mode 3 belongs to "mniContrastZeroMax", so its check shows that a real click prepares the
    // menu too.
    B->ContrastMode = 3;
    QWidget *Shown = nullptr;
    bool Checked = false;
    // Queued before the click because a popup may run its own event loop and hold up mouseClick
    // until it closes; the timer then fires inside that loop and closes it.
    QTimer::singleShot(0, [&] {
        Shown = QApplication::activePopupWidget();
        Checked = Item("mniContrastZeroMax")->isChecked();
        if (Shown)
            Shown->close();
    });
    QTest::mouseClick(W->PntBoxImg, Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
    // If the click returns with the timer still waiting, up to 20 rounds of events let it fire
    // while the locals it captured by reference still exist.
    for (int i = 0; i < 20 && !Shown; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(Shown, F->ImgPopupMenu);
    EXPECT_TRUE(Checked);
    // The press made this image the one the menus act on.
    EXPECT_EQ(ImgCurrentBuffer(), B);
    // The set-up made image 1 current, so 0 can only come from the click on image 0's window.
    EXPECT_EQ(ImgCurrentIndex(), 0);
}

} // namespace imgwndrestest
