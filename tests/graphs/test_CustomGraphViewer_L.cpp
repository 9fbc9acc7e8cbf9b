// Graph viewer handles as the image buffers ask them: window shown, cursor shown.
#include "graphs/CustomGraphViewer_L.h"

#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace {

class GraphViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GraphViewerDone();
        GraphViewerInit();
    }
    void TearDown() override { GraphViewerDone(); }
};

TEST_F(GraphViewerTest, InvalidHandlesAnswerFalse)
{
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
    GraphViewerAttachForm(h, W);
    EXPECT_EQ(W->property("Tag").toInt(), h);
    EXPECT_FALSE(GraphViewerIsFormVisible(h));
    W->show();
    EXPECT_TRUE(GraphViewerIsFormVisible(h));
    W->hide();
    EXPECT_FALSE(GraphViewerIsFormVisible(h));
    W->show();
    // A window that is gone is not shown.
    delete W;
    EXPECT_FALSE(GraphViewerHasForm(h));
    EXPECT_FALSE(GraphViewerIsFormVisible(h));
}

TEST_F(GraphViewerTest, CursorVisibility)
{
    const int32_t h = GraphViewerAlloc();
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
    GraphViewerSetCursorCount(h, 3);
    EXPECT_EQ(GraphViewerGetNumCursor(h), 0);
    EXPECT_EQ(GraphViewerAlloc(), h);
    EXPECT_TRUE(GraphViewerIsValid(h));
    EXPECT_EQ(GraphViewerGetViewerType(h), -1);
    EXPECT_EQ(GraphViewerGetSearchMarkerType(h), -1);
    EXPECT_EQ(GraphViewerAlloc(), h + 1);
}

} // namespace
