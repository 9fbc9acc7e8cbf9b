// The colour grid in an offscreen image window at zoom 1 and 2: a drag marks
// the nodes it passes, a Ctrl-click unmarks one, and the marks survive a
// resize from the tool bar's size menu and its undo.
#include "../imagewindow/ImgWndTestEnv.h"
#include "ToolMouseDriver.h"
#include "ToolRecord.h"

#include "imagewindow/ImgWnd_U.h"
#include "services/Mouse_L.h"
#include "toolkinds/ImgToolModeRes_F.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolColorGrid_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolModeBtn_View.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <memory>

using namespace testutil;

namespace colorgridwindowtest {

// Runs each test once per zoom on a fresh image holding a single grid. The tests send mouse events
// through Driver, then read the grid's record and the shared tool state to see what came of them.
class ColorGridWindow : public ImgWndFixture, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        ToolColorGridInit();
        *ImgToolStateGet() = tImgToolState{};
        B = Make(QStringLiteral("CGRID"), 1, 200, 200);
        B->nToolsHistoryMaxSize = 50;
        B->bIsZoomImgByWnd = true;
        B->ImgArr[0].OprHdrImg.ImgZoomVal = GetParam();
        ASSERT_TRUE(ShowWindowSettled(B, 0));
        ASSERT_TRUE(ImgWndActivate(B, 0));
        Driver = std::make_unique<TToolMouseDriver>(B, 0);
        Grid = ImgToolCreate(B, 0, ttColorGrid, 0);
        ASSERT_GE(Grid, 0);
        ImgToolGet(B, 0, Grid)->Visible = -1;
        ImgToolSetCurrType(B, 0, ttColorGrid, -1);
        ImgSetToolMode(B, 0, tmNone, -1, -1);
        // Marked() relies on this choice: it expects 0x00FF00 on each marked node.
        ImgToolColorGridSetDefColor(B, 0, Grid, 2);
        // Pushed last, so the history starts from the finished but unmarked grid.
        ToolHistoryPush(B, 0);
        Deliver();
    }
    void TearDown() override
    {
        // A failed assertion between opening the size menu and closing it would leave the popup up
        // for the next test.
        while (QWidget *W = QApplication::activePopupWidget())
            W->close();
        Driver.reset();
        // Done followed by Init gives the next test a fresh tool model.
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    // Scales an image point to the window and cuts the fraction: at zoom 2, (75, 0) becomes (150,
    // 0).
    QPoint W(double X, double Y) const { return {int(X * GetParam()), int(Y * GetParam())}; }
    // The captions of the marked nodes, in node order.
    QStringList Marked()
    {
        QStringList L;
        const TToolImg &G = ToolRecOf(B, 0, Grid);
        // A fatal assertion needs a void function, so this records a failure and returns an empty
        // list.
        if (!G.ColorPoints) {
            ADD_FAILURE() << "the grid has no nodes";
            return L;
        }
        for (const tColorPoint &N : G.ColorPoints->ClrPoints)
            if (N.Visible) {
                EXPECT_EQ(N.Color, 0x00FF00u) << N.stCaption.toStdString();
                L << N.stCaption;
            }
        // Sorted as text, the order in which the expected lists are written. Captions are
        // column,row from 1, so the node at x 100, y 50 is "3,2".
        L.sort();
        return L;
    }
    int32_t ActiveCaptionNode(const char *Caption)
    {
        return ImgToolColorGridFindNode(B, 0, Grid, QLatin1String(Caption));
    }
    QToolButton *BarButton(int32_t Number)
    {
        QToolBar *Bar = ImgWndGetToolModeBar(B, 0);
        if (!Bar)
            return nullptr;
        for (QToolButton *Btn : Bar->findChildren<QToolButton *>()) {
            int32_t T = -1, N = 0;
            ToolModeBtnSplitTag(Btn->property("Tag").toInt(), T, N);
            // The tag packs tool type and button number; both must match, and a hidden button does
            // not count.
            if (N == Number && T == ttColorGrid && Btn->isVisibleTo(Bar))
                return Btn;
        }
        return nullptr;
    }

    PImgBuffer B = nullptr;
    // Kept as an index and looked up anew for each check, since undo and redo change the grid in
    // between.
    int32_t Grid = -1;
    std::unique_ptr<TToolMouseDriver> Driver;
};

TEST_P(ColorGridWindow, DragMarksKeptThroughResizeAndUndo)
{
    // Nodes of the 200 x 200 grid of 4 cells at 0, 50, 100, 149 and 199.
    Driver->Press(W(3, 50));
    // The points only come near the nodes: (196, 60) still marks the one at (199, 50), while (120,
    // 50) lies between two and adds nothing.
    for (const QPoint &P : {W(4, 51), W(50, 52), W(100, 48), W(120, 50), W(149, 50), W(196, 60)})
        Driver->DragTo(P);
    Driver->Release(W(196, 60));
    const QStringList Row{"1,2", "2,2", "3,2", "4,2", "5,2"};
    EXPECT_EQ(Marked(), Row);
    // The last node reached becomes the active one.
    EXPECT_EQ(ImgToolGet(B, 0, Grid)->ColorPoints->nActNode, ActiveCaptionNode("5,2"));
    EXPECT_FALSE(ImgToolGet(B, 0, Grid)->Select);

    // Ctrl and a click unmark one, without selecting the grid.
    Driver->Press(W(101, 51), Qt::ControlModifier);
    Driver->Release(W(101, 51), Qt::ControlModifier);
    const QStringList Left{"1,2", "2,2", "4,2", "5,2"};
    EXPECT_EQ(Marked(), Left);
    EXPECT_FALSE(ImgToolGet(B, 0, Grid)->Select);

    // 5 x 5 cells from the size menu.
    ToolModeUpdateButtons(B, 0);
    Deliver();
    QToolButton *Size = BarButton(1104);
    ASSERT_NE(Size, nullptr);
    QTest::mouseClick(Size, Qt::RightButton);
    QMenu *M = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(M, nullptr);
    QAction *Five = M->findChild<QAction *>(QStringLiteral("N5x52"));
    ASSERT_NE(Five, nullptr);
    // Triggering the action from code does not close the menu, hence the explicit close.
    Five->trigger();
    M->close();
    // 5 x 5 cells have 6 x 6 nodes; marks carry over by caption.
    EXPECT_EQ(ImgToolGet(B, 0, Grid)->ColorPoints->ClrPoints.size(), 36u);
    EXPECT_EQ(Marked(), Left);

    ToolHistoryUndo(B, 0);
    EXPECT_EQ(ImgToolGet(B, 0, Grid)->Params[0], 4);
    EXPECT_EQ(ImgToolGet(B, 0, Grid)->ColorPoints->ClrPoints.size(), 25u);
    EXPECT_EQ(Marked(), Left);
    // The first undo took back the resize, this one the Ctrl-click.
    ToolHistoryUndo(B, 0);
    EXPECT_EQ(Marked(), Row);
    ToolHistoryRedo(B, 0);
    ToolHistoryRedo(B, 0);
    EXPECT_EQ(ImgToolGet(B, 0, Grid)->ColorPoints->ClrPoints.size(), 36u);
    EXPECT_EQ(Marked(), Left);
}

TEST_P(ColorGridWindow, CursorShowsNodesAndLines)
{
    Driver->Hover(W(100, 101));
    EXPECT_EQ(ImgToolStateGet()->MouseToolPos, hpColorGridNode);
    EXPECT_EQ(ImgWndGetMouseCursor(B, 0), crCheckPoint);
    // On the top border, 25 pixels from the nodes at 50 and 100, so the line is hit.
    Driver->Hover(W(75, 0));
    EXPECT_EQ(ImgToolStateGet()->MouseToolPos, hpColorGridRect);
    EXPECT_EQ(ImgWndGetMouseCursor(B, 0), crDefault);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ColorGridWindow, ::testing::Values(1.0, 2.0));

} // namespace colorgridwindowtest
