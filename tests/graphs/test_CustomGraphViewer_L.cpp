// Graph viewer handles as the image buffers ask them: window shown, cursor shown.
#include "graphs/CustomGraphViewer_L.h"

#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace {

// Viewer slots live in state shared by the whole process, so each test starts and ends with it
// emptied; the handle numbers expected below depend on that.
class GraphViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what an earlier test may have left before Init, so that the first
        // GraphViewerAlloc answers 0.
        GraphViewerDone();
        GraphViewerInit();
    }
    void TearDown() override { GraphViewerDone(); }
};

TEST_F(GraphViewerTest, InvalidHandlesAnswerFalse)
{
    // Handle 0 is the first slot but has not been allocated yet, so it must answer false just like
    // the out-of-range -1 and 5.
    for (int32_t h : {-1, 0, 5}) {
        EXPECT_FALSE(GraphViewerIsFormVisible(h));
        EXPECT_FALSE(GraphViewerIsCursorVisible(h, 0));
        EXPECT_FALSE(SpcWndIsCursorVisible(h, 1));
    }
}

TEST_F(GraphViewerTest, FormVisibleOnlyWhileItsWindowShows)
{
    const int32_t h = GraphViewerAlloc();
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(GraphViewerIsFormVisible(h));
    auto *W = new QWidget;
    // Attaching also writes the handle into the widget's Tag property, but a window not yet shown
    // still counts as invisible.
    GraphViewerAttachForm(h, W);
    EXPECT_EQ(W->property("Tag").toInt(), h);
    EXPECT_FALSE(GraphViewerIsFormVisible(h));
    W->show();
    EXPECT_TRUE(GraphViewerIsFormVisible(h));
    W->hide();
    EXPECT_FALSE(GraphViewerIsFormVisible(h));
    // Shown again before the delete, so the false answers below come from the window's destruction
    // and not from its being hidden.
    W->show();
    // A window that is gone is not shown.
    delete W;
    EXPECT_FALSE(GraphViewerHasForm(h));
    EXPECT_FALSE(GraphViewerIsFormVisible(h));
}

TEST_F(GraphViewerTest, CursorVisibility)
{
    const int32_t h = GraphViewerAlloc();
    // Two cursors make 0 and 1 the valid indices; 2 and -1 below probe just outside both ends.
    GraphViewerSetCursorCount(h, 2);
    EXPECT_FALSE(SpcWndIsCursorVisible(h, 1));
    GraphViewerSetCursorVisible(h, 1, true);
    EXPECT_TRUE(SpcWndIsCursorVisible(h, 1));
    EXPECT_FALSE(GraphViewerIsCursorVisible(h, 0));
    EXPECT_FALSE(GraphViewerIsCursorVisible(h, 2));
    EXPECT_FALSE(GraphViewerIsCursorVisible(h, -1));

    // A closed slot is no handle until it is handed out again, with its
    // kind and search mask unset.
    GraphViewerSetViewerType(h, 0);
    GraphViewerSetSearchMarkerType(h, 16);
    GraphViewerClose(h);
    EXPECT_FALSE(GraphViewerIsValid(h));
    // Setters on a closed handle are ignored: the count reads 0, not 3.
    GraphViewerSetCursorCount(h, 3);
    EXPECT_EQ(GraphViewerGetNumCursor(h), 0);
    // The freed slot is reused before a new one is opened, so the next allocation gives h + 1.
    EXPECT_EQ(GraphViewerAlloc(), h);
    EXPECT_TRUE(GraphViewerIsValid(h));
    EXPECT_EQ(GraphViewerGetViewerType(h), -1);
    EXPECT_EQ(GraphViewerGetSearchMarkerType(h), -1);
    EXPECT_EQ(GraphViewerAlloc(), h + 1);
}

} // namespace

namespace {

// Five points: X runs from Offset to Offset + 4 and Y from Offset to Offset + 40, so Offset 100
// gives X 100..104 and Y 100..140.
TSpcToGraphPrm Graph(const char *Name, int32_t Mode, double Offset, int32_t Style = GvStyleLine)
{
    TSpcToGraphPrm P;
    for (int i = 0; i < 5; ++i)
        P.PointsArr.push_back({i + Offset, 10.0 * i + Offset, i + Offset, 0});
    P.stName = QString::fromLatin1(Name);
    P.nAddMode = Mode;
    P.nStyle = Style;
    return P;
}

TEST_F(GraphViewerTest, PutSpcModesFittingStairsAndUnits)
{
    const int32_t h = GraphViewerAlloc();
    // This pointer is used to the end of the test, so GraphViewerClear must empty the viewer
    // without replacing it.
    TCustomGraphViewer *V = GraphViewerGet(h);
    for (const char *N : {"a", "b", "c"})
        ASSERT_TRUE(GraphViewerPutSpc(h, Graph(N, 0, 0)));
    // Mode 1 drops the three graphs added by mode 0 and leaves "d" alone, at index 0 and active.
    ASSERT_TRUE(GraphViewerPutSpc(h, Graph("d", 1, 0)));
    EXPECT_EQ(GraphViewerGetNumGraph(h), 1);
    EXPECT_EQ(GraphViewerGetActiveGraph(h), 0);
    ASSERT_TRUE(GraphViewerPutSpc(h, Graph("e", 7, 0))) << "an unknown mode adds";
    EXPECT_EQ(GraphViewerGetNumGraph(h), 2);

    // A replacement by name in any case neither fits nor adds.
    V->dVisMinX = -3;
    V->dVisMaxX = 3;
    TSpcToGraphPrm R = Graph("D", 2, 100);
    R.bStyleStairs = true;
    ASSERT_TRUE(GraphViewerPutSpc(h, R));
    EXPECT_EQ(GraphViewerGetNumGraph(h), 2);
    EXPECT_DOUBLE_EQ(V->GraphArr[0].Points[0].dX, 100);
    EXPECT_DOUBLE_EQ(V->dVisMaxX, 3);
    EXPECT_FALSE(V->GraphArr[0].bStairs);
    ASSERT_TRUE(GraphViewerPutSpc(h, Graph("new", 2, 0))) << "no such name: added";
    EXPECT_EQ(GraphViewerGetNumGraph(h), 3);

    // Fitting Y only: the whole X range follows all graphs, the visible
    // X range stays.
    TSpcToGraphPrm F = Graph("f", 0, -50);
    F.bFitXByGraph = false;
    V->dVisMinX = 1;
    V->dVisMaxX = 2;
    ASSERT_TRUE(GraphViewerPutSpc(h, F));
    // The minimum is the first X of "f", -50; the maximum is the last X of the replaced "d", 100 +
    // 4.
    EXPECT_DOUBLE_EQ(V->dMinX, -50);
    EXPECT_DOUBLE_EQ(V->dMaxX, 104);
    EXPECT_DOUBLE_EQ(V->dVisMinX, 1);
    EXPECT_DOUBLE_EQ(V->dVisMinY, -50);

    // Stairs for line kinds only.
    GraphViewerClear(h);
    GraphViewerPutSpc(h, Graph("line", 0, 0, GvStyleFastLine));
    TSpcToGraphPrm Bar = Graph("bar", 0, 0, GvStyleBar);
    Bar.bStyleStairs = true;
    GraphViewerPutSpc(h, Bar);
    EXPECT_TRUE(V->GraphArr[0].bStairs);
    EXPECT_FALSE(V->GraphArr[1].bStairs);

    struct Case {
        const char *X, *Y, *NewX, *NewY;
    };
    // Pixel spellings in any case become "Pixels" on X but "Counts" on Y, while units such as "nm"
    // and "a.u." pass unchanged.
    for (const Case &C : {Case{"PXL", "pixels", "Pixels", "Counts"}, Case{"<$$>", "", "", ""},
                          Case{"nm", "counts", "nm", "Counts"}, Case{"Pixel", "a.u.", "Pixels", "a.u."}}) {
        QString X = QString::fromLatin1(C.X), Y = QString::fromLatin1(C.Y);
        GraphViewerNormalizeUnits(X, Y);
        EXPECT_EQ(X, C.NewX);
        EXPECT_EQ(Y, C.NewY);
    }
    // GraphViewerPutSpc applies the same normalisation itself, so callers may pass raw units.
    TSpcToGraphPrm U = Graph("u", 0, 0);
    U.stUnitX = QStringLiteral("pxl");
    GraphViewerPutSpc(h, U);
    EXPECT_EQ(GraphViewerGetUnitX(h), "Pixels");
}

} // namespace
