// The spectra window and the actions of its controls: menus, marker bar,
// smoothing, graph list, switches with their pictures, markers at the cursor
// point, the next-marker search and the depth of the 3-D view.
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/CustomGraphViewer_View.h"
#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcMath_U.h"
#include "graphs/SpectraViewer_F.h"
#include "TestUtil.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolBar>
#include <gtest/gtest.h>

namespace {

// Drives one spectra window, opened for viewer handle h, over a 50-point spectrum held in the data
// buffers. The owner callbacks tie the two together: they name the active buffer, package and
// spectrum, and UpdateGraphs reads the points from the buffer and puts them into the viewer as
// graph "S0". Tests trigger controls or call functions with the handle, then read the result back
// from the viewer, the buffer or the widgets. Many widgets are brought up to date by a
// GraphViewerUpdateForm call, so the tests make that call before they look.
class SpectraFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both modules are closed before they are opened, so each test starts from fresh tables.
        // The close calls must therefore bear running twice in a row, since TearDown ends with
        // them too.
        GraphViewerDone();
        GraphViewerInit();
        SpcDataBuffDone();
        SpcDataBuffInit();
        Spc = SpcDataBuffCreate(1, 1, 50, BDT_FLOAT64);
        ASSERT_GE(Spc, 0);
        h = GraphViewerAlloc();
        ASSERT_TRUE(GraphViewerOpenForm(h));
        Form = SpectraFormOf(h);
        ASSERT_NE(Form, nullptr);
        Form->resize(784, 361);
        GraphViewerSetViewerType(h, 1);
        GraphViewerSetCaption(h, QStringLiteral("Graph"));
        GraphViewerSetNumCursor(h, 1);
        GraphViewerSetActiveCursor(h, 0);
        GraphViewerSetCursorVisible(h, 0, true);
        GraphViewerSetGraphListVisible(h, true);
        TGraphOwnerProcs *P = GraphViewerOwnerProcs(h);
        // The callbacks capture the fixture, so they must not run once it is gone; TearDown closes
        // the viewers before that.
        P->GetActBuff = [this](int32_t) { return Spc; };
        P->GetActPkg = [](int32_t) { return 0; };
        P->GetActSpc = [](int32_t) { return 0; };
        // An ASSERT in here leaves only the lambda, not the test that caused the rebuild.
        P->UpdateGraphs = [this](int32_t W) {
            ++Rebuilds;
            TSpcToGraphPrm G;
            ASSERT_TRUE(GraphViewerSpcToPoints(Spc, 0, 0, G.PointsArr));
            G.stName = QStringLiteral("S0");
            G.nAddMode = 2;
            GraphViewerPutSpc(W, std::move(G));
        };
        P->UpdateGraphs(h);
        Form->show();
        // QWidget::isVisible is true only when the parents are shown as well, so the visibility
        // checks need the window on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        GraphViewerUpdate(h, true);
    }
    // Googletest runs this even after a fatal failure in SetUp, when Form may still be null, which
    // delete accepts. The form goes first, while the viewer and buffers behind it still exist.
    void TearDown() override
    {
        delete Form;
        GraphViewerDone();
        SpcDataBuffDone();
    }
    // Writes a marker item straight into the buffer, without going through the window. The session
    // lasts until the end of the function and covers the write.
    void Mark(int32_t i, uint32_t Flags)
    {
        const TArrSession S(SpcDataBuffGetArr(Spc, 0, 0, SDB_KIND_MRK), ArrSessionRead | ArrSessionWrite);
        ASSERT_TRUE(SpcDataBuffPutMarker(Spc, 0, 0, i, {Flags, ""}));
    }
    uint32_t Flags(int32_t i)
    {
        const TArrSession S(SpcDataBuffGetArr(Spc, 0, 0, SDB_KIND_MRK), ArrSessionRead);
        TSpcMarkerItem Item;
        // EXPECT and not ASSERT, because the fatal macros can be used only in functions returning
        // void.
        EXPECT_TRUE(SpcDataBuffGetMarker(Spc, 0, 0, i, Item));
        return Item.dwMrkFlag;
    }
    void AddGraph(const QString &Name)
    {
        TSpcToGraphPrm G;
        for (int i = 0; i < 10; ++i)
            G.PointsArr.push_back({double(i), double(i * i), double(i), 0xFF});
        G.stName = Name;
        ASSERT_TRUE(GraphViewerPutSpc(h, std::move(G)));
    }
    int32_t Cursor() { return GraphViewerGetCursorPosIndex(h, 0); }
    // Index counts the entries without separators, so adding a separator to a menu does not shift
    // the numbers used in the tests, while a new entry does.
    QAction *MenuItem(const char *Menu, int Index)
    {
        auto *M = Form->findChild<QMenu *>(QLatin1String(Menu));
        EXPECT_NE(M, nullptr);
        QList<QAction *> Items;
        for (QAction *A : M->actions())
            if (!A->isSeparator())
                Items << A;
        // QList::value gives a null action for an index past the end instead of reading outside
        // the list.
        return Items.value(Index);
    }
    // Rebuilds also counts the calls made while SetUp runs, so a test that checks it has to set it
    // to zero first.
    int32_t Spc = -1, h = -1, Rebuilds = 0;
    TSpectraForm *Form = nullptr;
};

TEST_F(SpectraFormTest, LayoutHintsAndControlGroups)
{
    EXPECT_EQ(Form->property("Tag").toInt(), h);
    EXPECT_EQ(Form->minimumSize(), QSize(700, 300));
    EXPECT_EQ(Form->btnPrint->toolTip(), "Print");
    EXPECT_EQ(Form->btnMarkerType->toolTip(), "Search Marker Type");
    EXPECT_EQ(Form->btnDeleteMarker->toolTip(), "Delete Marker");
    EXPECT_EQ(Form->trbSmoothing->maximum(), 100);
    EXPECT_EQ(Form->edtMarkerText->width(), 120);

    GraphViewerSetMarkersCtrlVisible(h, false);
    GraphViewerSetStripesCtrlVisible(h, true);
    GraphViewerSetOverlayCtrlVisible(h, false);
    GraphViewerSetCopyToBufferCtrlVisible(h, true);
    GraphViewerSetView3DVisible(h, true);
    // The switches set above are checked only after this call has brought the controls in line
    // with them.
    GraphViewerUpdateFormControlsVisibility(h);
    EXPECT_FALSE(Form->pnlPeaks->isVisible());
    EXPECT_TRUE(Form->pnlStripes->isVisible());
    EXPECT_FALSE(Form->tlbOverlay->isVisible());
    // Stays hidden although the switch was set to true above.
    EXPECT_FALSE(Form->btnCopyToBuffer->isVisible()) << "never offered";
    EXPECT_FALSE(Form->btnGraphValues->isVisible());
    EXPECT_TRUE(Form->tlbView3D->isVisible());

    GraphViewerUpdateFormCaption(h);
    // The viewer's caption and the name of its graph, joined by " : ".
    EXPECT_EQ(Form->windowTitle(), "Graph : S0");
}

TEST_F(SpectraFormTest, SearchMenuStoresTheKindAndThePictureFollowsAtRefresh)
{
    // The kinds are not in numeric order: the third entry stores 16, the fourth 2 and the fifth 4.
    const int32_t Types[] = {0, 1, 16, 2, 4};
    for (int i = 0; i < 5; ++i) {
        MenuItem("pmMarkers", i)->trigger();
        EXPECT_EQ(GraphViewerGetSearchMarkerType(h), Types[i]);
    }
    // The loop ended with kind 4, which is shown as picture 34; kind 1 is shown as 26.
    GraphViewerUpdateFormMarkerPanel(h);
    EXPECT_EQ(Form->btnMarkerType->property("Glyph").toInt(), 34);
    MenuItem("pmMarkers", 1)->trigger(); // Peak
    EXPECT_EQ(Form->btnMarkerType->property("Glyph").toInt(), 34) << "not before the refresh";
    GraphViewerUpdateFormMarkerPanel(h);
    EXPECT_EQ(Form->btnMarkerType->property("Glyph").toInt(), 26);
}

TEST_F(SpectraFormTest, MarkerButtonsActOnThePointUnderTheCursor)
{
    GraphViewerSetCursorPosByIndex(h, 0, 7);
    // Drops the rebuilds counted so far, so the 1 below belongs to the peak button alone.
    Rebuilds = 0;
    Form->btnPeak->trigger();
    EXPECT_EQ(Flags(7), uint32_t(SpcMrkPeak));
    EXPECT_EQ(Rebuilds, 1) << "the owner rebuilds the graph";
    Form->btnEdge->trigger();
    EXPECT_EQ(Flags(7), uint32_t(SpcMrkEdge)) << "the edge replaces the peak";
    Form->btnMarker->trigger();
    // Equality, not a bit test: the kind set before must be gone, as the three kinds exclude one
    // another.
    EXPECT_EQ(Flags(7), uint32_t(SpcMrkMarker));

    Form->edtMarkerText->setText(QStringLiteral("C K-edge"));
    // Setting the text from code does not press Return, so the key is sent to commit it.
    QTest::keyClick(Form->edtMarkerText, Qt::Key_Return);
    // Unlike the kinds, the inscription flag is added to what the point already has.
    EXPECT_EQ(Flags(7), uint32_t(SpcMrkMarker | SpcMrkInscription));
    EXPECT_EQ(GraphViewerGetMarkerText(h), "C K-edge");
    Form->edtMarkerText->clear();
    // Clearing the box has not touched the stored text, and the refresh brings it back.
    GraphViewerUpdateFormMarkerPanel(h);
    EXPECT_EQ(Form->edtMarkerText->text(), "C K-edge");

    // A second marker away from the cursor separates the two kinds of deletion: the button must
    // leave point 20 alone, the menu entry must not.
    Mark(20, SpcMrkPeak);
    Form->btnDeleteMarker->trigger(); // the active point's item
    EXPECT_EQ(Flags(7), 0u);
    EXPECT_EQ(Flags(20), uint32_t(SpcMrkPeak));
    MenuItem("pmDeleteMarker", 1)->trigger(); // all
    EXPECT_EQ(Flags(20), 0u);
}

TEST_F(SpectraFormTest, NextMarkerFollowsTheMaskAndStaysWhenThereIsNone)
{
    Mark(10, SpcMrkEdge);
    Mark(40, SpcMrkEdge);
    // A peak between the start point 30 and the edge at 40. A search for edges has to pass over
    // it.
    Mark(35, SpcMrkPeak);
    GraphViewerSetSearchMarkerType(h, 16);
    struct Case {
        int32_t From, Direction, To;
    };
    // Direction 0 searches to the left and 1 to the right. With no edge on that side the cursor
    // takes the nearest one on the other side and does not wrap around: from 5 to the left it
    // lands on 10, where wrapping would give 40. Any other direction, such as 7, leaves it in
    // place.
    for (const Case &C : {Case{30, 0, 10}, Case{5, 0, 10}, Case{30, 1, 40}, Case{45, 1, 40}, Case{30, 7, 30}}) {
        GraphViewerSetCursorPosByIndex(h, 0, C.From);
        GraphViewerGoToNextMarker(h, C.Direction);
        EXPECT_EQ(Cursor(), C.To) << "from " << C.From << " direction " << C.Direction;
    }
    GraphViewerSetSearchMarkerType(h, 0);
    GraphViewerSetCursorPosByIndex(h, 0, 38);
    // From 38 the nearest marker to the left is the peak at 35; a search still limited to edges
    // would go on to 10.
    Form->btnNextLeft->trigger();
    EXPECT_EQ(Cursor(), 35) << "mask 0 finds every kind";

    // No marker of the mask: the cursor stays where it was.
    GraphViewerSetSearchMarkerType(h, 4);
    GraphViewerSetCursorPosByIndex(h, 0, 25);
    Form->btnNextRight->trigger();
    EXPECT_EQ(Cursor(), 25);
}

TEST_F(SpectraFormTest, SmoothingBarAndItsHint)
{
    std::vector<int32_t> Told;
    GraphViewerOwnerProcs(h)->SetSmoothIterationCount = [&Told](int32_t, int32_t n) { Told.push_back(n); };
    // Changing the bar's value emits its signal just as a user's drag would, so the owner is told
    // once.
    Form->trbSmoothing->setValue(12);
    ASSERT_EQ(Told, std::vector<int32_t>{12});
    EXPECT_EQ(GraphViewerGetSmoothIterationCount(h), 12) << "the filter of the spectrum keeps the count";
    Form->trbSmoothing->setValue(0);
    // Changes the viewer only, so the bar is out of step until the refresh.
    GraphViewerSetSmoothIterationCount(h, 30);
    // Forgets the earlier calls, so anything in the list afterwards would come from the refresh.
    Told.clear();
    GraphViewerUpdateFormSmoothing(h);
    EXPECT_EQ(Form->trbSmoothing->value(), 30);
    EXPECT_TRUE(Told.empty()) << "setting the bar from the viewer does not smooth again";
    EXPECT_EQ(Form->trbSmoothing->toolTip(), "Smooth iteration count : 30 of 100");

    // A peaks graph's count lives in its window; the spectrum is left alone.
    GraphViewerSetViewerType(h, 2);
    GraphViewerOwnerProcs(h)->GetSmoothIterationCount = [](int32_t) { return 4; };
    // For this viewer type the count is read from the owner's callback, so the 50 must show up
    // neither here nor, after the switch back to type 1, in the spectrum's own 30.
    GraphViewerSetSmoothIterationCount(h, 50);
    EXPECT_EQ(GraphViewerGetSmoothIterationCount(h), 4);
    GraphViewerSetViewerType(h, 1);
    EXPECT_EQ(GraphViewerGetSmoothIterationCount(h), 30);
}

TEST_F(SpectraFormTest, GraphListShowsWithTwoGraphsAndKeepsItsSelection)
{
    GraphViewerUpdateFormGraphList(h);
    // SetUp has switched the list on, yet a single graph keeps it hidden.
    EXPECT_FALSE(Form->pnlGraphList->isVisible()) << "one graph";
    AddGraph(QStringLiteral("Second"));
    GraphViewerUpdateFormGraphList(h);
    EXPECT_TRUE(Form->pnlGraphList->isVisible());
    QListWidget *L = Form->chklstGraphList;
    ASSERT_EQ(L->count(), 2);
    EXPECT_EQ(L->item(1)->text(), "Second");

    L->setCurrentRow(1);
    GraphViewerUpdateFormGraphList(h);
    EXPECT_EQ(L->currentRow(), 1) << "same items keep the selection";
    // Removes both graphs, and the owner's rebuild puts back only "S0", so the selected row 1 no
    // longer exists.
    GraphViewerClear(h);
    GraphViewerOwnerProcs(h)->UpdateGraphs(h);
    GraphViewerUpdateFormGraphList(h);
    EXPECT_EQ(L->currentRow(), -1) << "a removed item leaves no selection";

    AddGraph(QStringLiteral("Second"));
    GraphViewerUpdateFormGraphList(h);
    // The row in the list is also the index of the graph in the viewer: unchecking row 1 hides
    // graph 1.
    L->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(GraphViewerIsGraphVisible(h, 1));
    // Two graphs are still there, so it is the switch alone that hides the list now.
    GraphViewerSetGraphListVisible(h, false);
    GraphViewerUpdateFormGraphList(h);
    EXPECT_FALSE(Form->pnlGraphList->isVisible());
}

TEST_F(SpectraFormTest, SwitchesActThroughTheHandleAndShowTheirState)
{
    struct Case {
        QAction *Button;
        bool (*State)(int32_t);
    };
    // Pairs a button with the query for its state. Each switch starts off and is triggered twice,
    // so the loop leaves the viewer as it found it.
    const Case Cases[] = {{Form->btnDrag, GraphViewerIsGraphDragging},
                          {Form->btnFitGraphToMinY, GraphViewerIsGraphFittingToMinY},
                          {Form->btnFitGraphToMaxY, GraphViewerIsGraphFittingToMaxY},
                          {Form->btnSynchroX, GraphViewerIsGraphSynchronizableByX},
                          {Form->btnSynchroY, GraphViewerIsGraphSynchronizableByY},
                          {Form->btnView3D, GraphViewerIsView3D}};
    for (const Case &C : Cases) {
        C.Button->trigger();
        EXPECT_TRUE(C.State(h)) << C.Button->objectName().toStdString();
        EXPECT_TRUE(C.Button->isChecked());
        C.Button->trigger();
        EXPECT_FALSE(C.State(h));
        EXPECT_FALSE(C.Button->isChecked());
    }
    // The stripe menu's "Visible" follows the viewer.
    GraphViewerSetShowStripes(h, true);
    // Brings the menu entry's check mark in line with the viewer before the entry is triggered.
    GraphViewerUpdateFormToolBar(h);
    QAction *Visible = MenuItem("pmStripeType", 4);
    ASSERT_EQ(Visible->text(), "Visible");
    Visible->trigger();
    EXPECT_FALSE(GraphViewerIsShowStripes(h));
    EXPECT_FALSE(Visible->isChecked());
    // "New Vertical", then "Delete" of the active stripe.
    GraphViewerSetShowStripes(h, true);
    // The new stripe becomes the active one, which is why "Delete" finds it without a selection
    // step.
    MenuItem("pmStripeType", 0)->trigger();
    ASSERT_EQ(GraphViewerGetNumStripes(h), 1);
    MenuItem("pmStripeType", 2)->trigger();
    EXPECT_EQ(GraphViewerGetNumStripes(h), 0);
}

TEST_F(SpectraFormTest, FittingToMinimumYTakesTheLowestVisibleValue)
{
    {
        // The values fall from 100 at index 0 to 51 at index 49. The block closes the write
        // session before the graphs are rebuilt from the buffer.
        const TArrSession S(SpcDataBuffGetArr(Spc, 0, 0, SDB_KIND_Y), ArrSessionRead | ArrSessionWrite);
        for (int i = 0; i < 50; ++i)
            ArrPutDouble(SpcDataBuffGetArr(Spc, 0, 0, SDB_KIND_Y), i, 100 - i);
    }
    GraphViewerUpdateGraphs(h);
    GraphViewerSetVisibleMinX(h, 9.5);
    GraphViewerSetVisibleMaxX(h, 20.5);
    std::vector<double> X, Y;
    GraphViewerGetGraphXValues(X, h, 0);
    GraphViewerGetGraphYValues(Y, h, 0);
    // The expected value is worked out from the graph's own points, so the test does not depend on
    // how X values map to indexes.
    double Lowest = 1e9;
    for (size_t i = 0; i < X.size(); ++i)
        if (X[i] >= 9.5 && X[i] <= 20.5)
            Lowest = std::min(Lowest, Y[i]);
    // Fails if no point was in range, as Lowest would still be 1e9, or if only the first point
    // was, as its value is 100.
    ASSERT_LT(Lowest, 100);
    GraphViewerToggleFittingToMinY(h);
    EXPECT_DOUBLE_EQ(GraphViewerGet(h)->dVisMinY, Lowest);
    GraphViewerToggleFittingToMinY(h);
    EXPECT_DOUBLE_EQ(GraphViewerGet(h)->dVisMinY, Lowest) << "switching off keeps the range";
    // No point in the visible X range: 0.
    GraphViewerSetVisibleMinX(h, 1000);
    GraphViewerSetVisibleMaxX(h, 2000);
    // The third toggle switches fitting on again, which makes the viewer compute the minimum anew
    // for the empty range.
    GraphViewerToggleFittingToMinY(h);
    EXPECT_DOUBLE_EQ(GraphViewerGet(h)->dVisMinY, 0);
}

TEST_F(SpectraFormTest, DepthOfTheThreeDViewFollowsTheGraphCount)
{
    GraphViewerToggleView3D(h);
    ASSERT_TRUE(GraphViewerIsView3D(h));
    int32_t Target = 0, Last = 0;
    GraphViewerDepthState(Target, Last);
    const TCustomGraphViewer *V = GraphViewerGet(h);
    EXPECT_EQ(Target, int32_t(std::nearbyint(V->ViewSize.height() / 3)));
    // The second value follows the number of graphs: 1 here, 3 after two more are added.
    EXPECT_EQ(Last, 1);
    EXPECT_EQ(V->nChart3DPercent, 0) << "one graph stands flat";

    AddGraph(QStringLiteral("B"));
    AddGraph(QStringLiteral("C"));
    // The added graphs affect the depth once the viewer is updated.
    GraphViewerUpdate(h, false);
    GraphViewerDepthState(Target, Last);
    EXPECT_EQ(Last, 3);
    // Stepped until the depth reaches the target.
    EXPECT_GE(V->Height3D(), Target);
    // One percent less would fall short, so the percentage is the smallest that reaches the
    // target. With a plot height of 200 and a target of 60 that is 30, since 29 gives only 58.
    EXPECT_LT(int32_t(std::nearbyint((V->nChart3DPercent - 1) * V->PlotRect.height() / 100.0)), Target);

    // A second viewer takes the same target, whatever its height.
    const int32_t h2 = GraphViewerAlloc();
    ASSERT_TRUE(GraphViewerOpenForm(h2));
    SpectraFormOf(h2)->resize(900, 700);
    GraphViewerToggleView3D(h2);
    int32_t Target2 = 0;
    GraphViewerDepthState(Target2, Last);
    // The second window is much taller, so a target taken from its own height would differ: the
    // target is shared by the viewers and not set again for each.
    EXPECT_EQ(Target2, Target);
    // TearDown deletes only the fixture's form, so this one has to go here, before the viewers are
    // closed.
    delete SpectraFormOf(h2);
}

TEST_F(SpectraFormTest, ForwardersAnswerTheirDefaultsForBadHandlesAndIndexes)
{
    // The viewer has one cursor, so index 5 is out of range and gets the same default colour as a
    // bad handle.
    EXPECT_EQ(GraphViewerGetCursorColor(h, 5), TColor(255));
    EXPECT_EQ(GraphViewerGetCursorColor(-1, 0), TColor(255));
    EXPECT_EQ(GraphViewerGetMarkerTextAngle(-1), 90);
    EXPECT_EQ(GraphViewerGetMarkerTextFont(-1), "Arial");
    EXPECT_EQ(GraphViewerGetCursorStyle(h, 3), -1);
    EXPECT_EQ(GraphViewerGetActiveGraphColorIndex(99), -1);
    EXPECT_EQ(GraphViewerGetGraphName(h, 4), "");
    // The setter is called with true and the query still answers false, matching the button that
    // stays hidden.
    GraphViewerSetCopyToBufferCtrlVisible(h, true);
    EXPECT_FALSE(GraphViewerIsCopyToBufferCtrlVisible(h));
    // An owner may leave a callback unset; the answer is then -1 and the empty callback is not
    // called.
    GraphViewerOwnerProcs(h)->GetActPkg = nullptr;
    EXPECT_EQ(GraphViewerGetActPkg(h), -1);
    // Untested indexes never reach the viewer's arrays.
    GraphViewerSetCursorVisible(h, 9, true);
    GraphViewerSetCursorStyle(h, -2, 1);
    GraphViewerSetCursorLineStyle(h, 9, 1);
    GraphViewerSetBreakPointValues(h, 7, {1.0});
    GraphViewerDeleteStripe(h, 3);
    GraphViewerSetGraphVisible(h, -1, false);
    // Getting here matters as much as the count: none of the calls above may write outside the
    // viewer's arrays or add a cursor.
    EXPECT_EQ(GraphViewerGetNumCursor(h), 1);
    // A picker without a spectrum for a bad handle.
    int32_t Seen[3] = {0, 0, 0};
    // The program's own picker comes back for the tests after this one.
    const testutil::TKeep Keep(GraphViewerPeakPickerOpenHook, [&Seen](int32_t b, int32_t k, int32_t s) {
        Seen[0] = b;
        Seen[1] = k;
        Seen[2] = s;
    });
    GraphViewerOpenPeakPicker(-3);
    // Seen starts with zeros, so -1 proves that the hook was called even though the handle is bad.
    EXPECT_EQ(Seen[0], -1);
    EXPECT_EQ(Seen[2], -1);
    Form->btnPeaks->trigger();
    // Only the buffer number is compared. The package callback was cleared above, so the package
    // is no longer the 0 set up for the fixture.
    EXPECT_EQ(Seen[0], Spc);
}

} // namespace
