// Graph viewers: nearest points, stripes moved and resized by the mouse,
// the zoom box, callbacks around the viewer, the exclusion of windows, and
// curves added to the graph buffer.
#include "MessageBoxDriver.h"

#include "core/Array_L.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"

#include <QtCore/QObject>
#include <gtest/gtest.h>

namespace {

// 256 points at X 0..255 over a plot of 256 x 101 pixels, so that one pixel
// is one X unit.
TCustomGraphViewer Ramp()
{
    TCustomGraphViewer V;
    TSpcToGraphPrm P;
    // Y repeats 0..6, so a point's height tells nothing about its index; the tests rely on X,
    // where index and value are equal.
    for (int i = 0; i < 256; ++i)
        P.PointsArr.push_back({double(i), double(i % 7), double(i), 0});
    V.AddGraphToViewer(P);
    // The data extent (dMinX, dMaxX) and the shown range (dVisMinX, dVisMaxX) start equal. Stripes
    // are clamped to the first, while panning and zooming change the second.
    V.dMinX = V.dVisMinX = 0;
    V.dMaxX = V.dVisMaxX = 255;
    V.dVisMinY = 0;
    V.dVisMaxY = 100;
    // Pixel Y grows downwards and the shown Y upwards, so pixel row y stands for the value 100 -
    // y.
    V.PlotRect = QRectF(0, 0, 255, 100);
    // A press moves the active cursor, so the tests that check its position need one to exist and
    // nActCursor to point at it.
    V.CursorArr.resize(1);
    V.nActCursor = 0;
    V.bChangeableVisibleMinMax = true;
    V.bVisibleStripes = true;
    return V;
}

// Plays a press and one move but no release, so the caller can still read the mouse mode and must
// call OnMouseUp itself to finish the action.
void Drag(TCustomGraphViewer &V, QPointF From, QPointF To, uint32_t Shift = GvLeft)
{
    V.DefineMousePlace(From);
    V.OnMouseDown(From, Shift);
    V.OnMouseMove(To);
}

TEST(GraphViewerModel, NearestPoints)
{
    TCustomGraphViewer V;
    TSpcToGraphPrm P;
    for (int i = 0; i < 4; ++i)
        P.PointsArr.push_back({double(i), 0, double(i), 0});
    ASSERT_TRUE(V.AddGraphToViewer(P));
    // Halfway between two points the upper one wins: 1.5 gives 2, while 1.4 gives 1. A position
    // before the first point gives -1.
    EXPECT_EQ(V.GetNearestValueXIndex(0, 1.5), 2);
    EXPECT_EQ(V.GetNearestValueXIndex(0, 1.4), 1);
    EXPECT_EQ(V.GetNearestValueXIndex(0, 3), 3);
    EXPECT_EQ(V.GetNearestValueXIndex(0, -0.1), -1);
    // Past the last point (X = 3) the value comes back unchanged; inside the points it goes to the
    // nearest, 2.2 to 2.
    EXPECT_EQ(V.SnapToBreakPoint(0, 5), 5);
    EXPECT_EQ(V.SnapToBreakPoint(0, 2.2), 2);
}

TEST(GraphViewerModel, StripesFollowTheMouse)
{
    tArrPal Pal{};
    struct Case {
        const char *What;
        QPointF From, To;
        bool Locked;
        int32_t Mode;
        double Min, Max;
    };
    // Every case starts from a stripe at 50..100. Moving the body from 75 to 95 adds 20 to both
    // limits. Dragging the left edge to 130 passes the right one at 100, so the limits swap to
    // 100..130 while the mode stays that of the left edge.
    const Case Cases[] = {
        {"body moves the whole stripe", {75, 50}, {95, 50}, false, GvModeStripeMove, 70, 120},
        {"left edge", {50, 50}, {30, 50}, false, GvModeStripeLeft, 30, 100},
        {"right edge", {100, 50}, {140, 50}, false, GvModeStripeRight, 50, 140},
        {"left edge past the right one: exchanged", {50, 50}, {130, 50}, false, GvModeStripeLeft, 100, 130},
        {"edge with widths locked moves the stripe", {50, 50}, {60, 50}, true, GvModeStripeMove, 60, 110},
        {"a press beside the stripe moves the cursor only", {200, 50}, {210, 50}, false, GvModeCursor, 50, 100},
    };
    for (const Case &C : Cases) {
        TCustomGraphViewer V = Ramp();
        V.bLockedStripesWidth = C.Locked;
        V.AddStripe(50, 100, QString(), Pal, 0);
        Drag(V, C.From, C.To);
        EXPECT_EQ(V.nMouseMode, C.Mode) << C.What;
        EXPECT_DOUBLE_EQ(V.arrStripes[0].dMin, C.Min) << C.What;
        EXPECT_DOUBLE_EQ(V.arrStripes[0].dMax, C.Max) << C.What;
        // The cursor follows the mouse in all the cases, also while a stripe is being dragged.
        EXPECT_DOUBLE_EQ(V.CursorArr[0].dX, C.To.x()) << C.What;
        V.OnMouseUp();
        EXPECT_EQ(V.nMouseMode, GvModeNone);
    }
    // Added outside the extent: clamped to it.
    TCustomGraphViewer V = Ramp();
    V.AddStripe(-20, 400, QString(), Pal, 0);
    EXPECT_EQ(V.arrStripes[0].dMin, 0);
    EXPECT_EQ(V.arrStripes[0].dMax, 255);
}

TEST(GraphViewerModel, ZoomBoxAndPanning)
{
    TCustomGraphViewer V;
    // Ctrl + left without a move (or under 3 pixels) zooms into nothing.
    for (const QPointF To : {QPointF(10, 20), QPointF(12, 40), QPointF(40, 22)}) {
        // A fresh viewer for each pass, so that no range or mode carries over from the one before.
        V = Ramp();
        V.bGraphFittingToMaxY = true;
        // The three ends are no move at all, 2 pixels in X only and 2 pixels in Y only: one short
        // side is enough to drop the box.
        Drag(V, {10, 20}, To, GvCtrl | GvLeft);
        EXPECT_EQ(V.nMouseMode, GvModeZoomBox);
        V.OnMouseUp();
        EXPECT_DOUBLE_EQ(V.dVisMinX, 0);
        EXPECT_DOUBLE_EQ(V.dVisMaxX, 255);
        EXPECT_DOUBLE_EQ(V.dVisMaxY, 100);
        EXPECT_TRUE(V.bGraphFittingToMaxY);
    }
    // A real box becomes the view, and the Y fitting is off.
    V = Ramp();
    V.bGraphFittingToMaxY = true;
    Drag(V, {10, 20}, {40, 60}, GvCtrl | GvLeft);
    V.OnMouseUp();
    // X is read straight from the pixels, 10 to 40. Rows 20 and 60 become 100 - 20 = 80 and 100 -
    // 60 = 40, so the lower row gives the minimum.
    EXPECT_DOUBLE_EQ(V.dVisMinX, 10);
    EXPECT_DOUBLE_EQ(V.dVisMaxX, 40);
    EXPECT_DOUBLE_EQ(V.dVisMinY, 40);
    EXPECT_DOUBLE_EQ(V.dVisMaxY, 80);
    EXPECT_FALSE(V.bGraphFittingToMaxY);

    // A box dragged to the left keeps its right edge.
    V = Ramp();
    // The box first grows to 150 and then the mouse goes back past the start at 100. The maximum
    // stays at 150 and does not return to 100.
    Drag(V, {100, 50}, {150, 50}, GvCtrl | GvLeft);
    V.OnMouseMove({60, 50});
    EXPECT_DOUBLE_EQ(V.dZoomMinX, 60);
    EXPECT_DOUBLE_EQ(V.dZoomMaxX, 150);

    // Right press pans only while the range may change.
    V = Ramp();
    V.bChangeableVisibleMinMax = false;
    Drag(V, {100, 50}, {120, 50}, GvRight);
    // The pan mode starts even with a fixed range; only the shown limits stay as they were.
    EXPECT_EQ(V.nMouseMode, GvModePan);
    EXPECT_DOUBLE_EQ(V.dVisMinX, 0);
    V = Ramp();
    Drag(V, {100, 50}, {120, 50}, GvRight);
    // The content follows the mouse, so 20 pixels to the right lower both limits by 20. The result
    // may leave the data extent 0..255.
    EXPECT_DOUBLE_EQ(V.dVisMinX, -20);
    EXPECT_DOUBLE_EQ(V.dVisMaxX, 235);
}

// Viewers live in a table shared by the whole process, so each test starts with a new table and
// clears it at the end. The fixture owns the forms and deletes them before the table goes.
class GraphViewerHandleTest : public testing::Test {
protected:
    void SetUp() override
    {
        GraphViewerDone();
        GraphViewerInit();
    }
    void TearDown() override
    {
        for (QObject *F : Forms)
            delete F;
        GraphViewerDone();
    }
    // A plain QObject with a "visible" property is enough to act as the viewer's window. It has no
    // parent, so TearDown deletes it through Forms.
    int32_t WithForm(int32_t Type, bool Visible)
    {
        const int32_t h = GraphViewerAlloc();
        auto *F = new QObject;
        F->setProperty("visible", Visible);
        Forms.push_back(F);
        GraphViewerAttachForm(h, F);
        GraphViewerSetViewerType(h, Type);
        return h;
    }
    std::vector<QObject *> Forms;
};

TEST_F(GraphViewerHandleTest, OwnerCallbacksAroundTheViewer)
{
    const int32_t h = GraphViewerAlloc();
    *GraphViewerGet(h) = Ramp();
    // The assignment above replaces the viewer's whole state, so a stripe added before it would be
    // lost.
    GraphViewerAddStripe(h, 50, 100, QString(), tArrPal{}, 0);
    std::vector<std::pair<const char *, int32_t>> Calls;
    // Each callback stores the mode at the moment it runs, which checks both the order of the
    // calls and when the mode is set and cleared.
    GraphViewerSetProcOnMouseDown(h, [&](int32_t W) { Calls.push_back({"down", GraphViewerGetMouseMode(W)}); });
    GraphViewerSetProcOnMouseUp(h, [&](int32_t W) { Calls.push_back({"up", GraphViewerGetMouseMode(W)}); });
    GraphViewerRouteMouseDown(h, {75, 50}, GvLeft);
    GraphViewerRouteMouseMove(h, {85, 50});
    GraphViewerRouteMouseUp(h);
    // The owner sees the stripe drag before the release ends it.
    EXPECT_EQ(Calls, (std::vector<std::pair<const char *, int32_t>>{{"down", 1}, {"up", 1}}));
    EXPECT_EQ(GraphViewerGetMouseMode(h), GvModeNone);
    // The drag from 75 to 85 moved the stripe by 10, from 50..100 to 60..110.
    EXPECT_DOUBLE_EQ(GraphViewerGetStripeMin(h, 0), 60);
    // New viewers grow the table; the older viewer's events still reach it.
    for (int k = 0; k < 20; ++k)
        GraphViewerAlloc();
    Calls.clear();
    // 200 lies beside the stripe, now at 60..110, so this press moves the cursor only.
    GraphViewerRouteMouseDown(h, {200, 50}, GvLeft);
    GraphViewerRouteMouseUp(h);
    EXPECT_EQ(Calls, (std::vector<std::pair<const char *, int32_t>>{{"down", GvModeCursor}, {"up", GvModeCursor}}));
    EXPECT_EQ(GraphViewerGet(h)->CursorArr[0].dX, 200);
    // Invalid handles and stripes give the defaults.
    EXPECT_EQ(GraphViewerGetStripeMin(h, 3), 0);
    EXPECT_EQ(GraphViewerGetViewerType(99), -1);
    EXPECT_FALSE(GraphViewerPutSpc(99, TSpcToGraphPrm()));
}

TEST_F(GraphViewerHandleTest, WindowsThatExcludeEachOther)
{
    const int32_t Colouring = WithForm(4, true);
    {
        testutil::TMessageBoxCollector Boxes;
        EXPECT_FALSE(GraphViewerCheckSingleWnd(5));
        EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("Please, close window \"Colouring\" and try again.")});
    }
    // The colouring form is the only one so far, hence the last. Once hidden it no longer blocks,
    // though it is still attached.
    Forms.back()->setProperty("visible", false);
    EXPECT_TRUE(GraphViewerCheckSingleWnd(5));
    WithForm(3, true); // EFTEM does not block brightness and contrast
    WithForm(5, true); // nor does the window itself
    EXPECT_TRUE(GraphViewerCheckSingleWnd(5));
    (void)Colouring;
}

TEST(GraphBuffer, CurvesAddedAsSpectra)
{
    // The buffer is global too: curves left by another test would upset the counts and indices
    // below.
    SpcBuffDone();
    EXPECT_FALSE(SpcBuffAddCurve(-1, -1, {}, {}, QStringLiteral("Empty"), {}, {}, {}));
    EXPECT_FALSE(SpcBuffAddCurve(-1, -1, {1, 2}, {1}, QStringLiteral("Uneven"), {}, {}, {}));
    ASSERT_TRUE(SpcBuffAddCurve(-1, -1, {0, 0.5, 1}, {7, 8, 9}, QStringLiteral("Histogram"), QString(),
                                QStringLiteral("Pixels"), QStringLiteral("Intensity")));
    ASSERT_TRUE(SpcBuffAddCurve(-1, -1, {0, 1}, {1, 2}, QStringLiteral("Second"), {}, {}, {}));
    const int32_t H = SpcBuffGetHandle(), Pkg = SpcBuffGetActivePkg();
    // The two refused curves left nothing behind, so "Histogram" has index 0, and the curve added
    // last is the active one.
    EXPECT_EQ(SpcDataBuffGetSpcCount(H, Pkg), 2);
    EXPECT_EQ(SpcBuffGetActiveSpc(), 1);
    TSpcHdr Hdr;
    ASSERT_TRUE(SpcDataBuffGetSpcHdr(H, Pkg, 0, Hdr));
    EXPECT_EQ(Hdr.stName, QByteArray("Histogram"));
    EXPECT_EQ(Hdr.stUnitX, QByteArray("Pixels"));
    EXPECT_EQ(Hdr.stUnitY, QByteArray("Intensity"));
    EXPECT_EQ(Hdr.nSpcLen, 3);
    // Element 1 of the first curve is read from both arrays: 8 from {7, 8, 9} and 0.5 from {0,
    // 0.5, 1}.
    for (const auto &[Kind, Want] : {std::pair{SDB_KIND_Y, 8.0}, std::pair{SDB_KIND_X, 0.5}}) {
        const int32_t A = SpcDataBuffGetArr(H, Pkg, 0, Kind);
        // Reading needs an open session, and the close below must name the same mode.
        ASSERT_TRUE(ArrOpenSession(A, ArrSessionRead));
        double V = 0;
        EXPECT_TRUE(ArrGetDouble(A, 1, V));
        ArrCloseSession(A, ArrSessionRead);
        EXPECT_EQ(V, Want);
    }
    SpcBuffDone();
}

} // namespace
