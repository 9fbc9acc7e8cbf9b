// The graph viewer on screen: every style draws, the cursor follows the mouse
// and the keys with its readout, zoom box, wheel, pan, axis drags and double
// click change the view, stripes, colour ranges and markers paint in their
// order. Driven offscreen with real mouse and key events.
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/CustomGraphViewer_View.h"
#include "render/Palette_L.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>

#include <QtGui/QFontMetrics>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000;

bool Near(QColor A, QColor B, int Tol = 40)
{
    return std::abs(A.red() - B.red()) <= Tol && std::abs(A.green() - B.green()) <= Tol &&
           std::abs(A.blue() - B.blue()) <= Tol;
}

class GraphViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        GraphViewerDone();
        GraphViewerInit();
        Handle = GraphViewerAlloc();
        Form = std::make_unique<QWidget>();
        Form->resize(520, 380);
        TCustomGraphViewer &V = Viewer();
        V.SetDefaultViewerParameters();
        V.bChangeableVisibleMinMax = true;
        V.SetNumCursor(1);
        V.nActCursor = 0;
        V.CursorArr[0] = TViewerCursor{0, 0, kBlue, 3, 0, true};
        ASSERT_TRUE(GraphViewerOpenForm(Handle, Form.get(), nullptr));
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    void TearDown() override
    {
        Form.reset();
        GraphViewerDone();
    }
    TCustomGraphViewer &Viewer() { return *GraphViewerGet(Handle); }
    TGraphChartView *View() { return GraphViewerGetChartView(Handle); }
    QWidget *Port() { return View()->viewport(); }
    // Points X 0..100 with Y = X in the given style and colour.
    void Put(int32_t Style = GvStyleLine, TColor Color = kRed, int n = 101)
    {
        TSpcToGraphPrm P;
        for (int i = 0; i < n; ++i)
            P.PointsArr.push_back({double(i), double(i), double(i), Color});
        P.nStyle = Style;
        P.Color = Color;
        P.stName = QStringLiteral("Curve");
        P.stUnitX = QStringLiteral("nm");
        P.stUnitY = QStringLiteral("Counts");
        ASSERT_TRUE(GraphViewerPutSpc(Handle, P));
        Settle();
    }
    void Settle()
    {
        View()->UpdateFromViewer();
        QApplication::processEvents();
        // The plot's place is known once the chart has laid out.
        View()->UpdateFromViewer();
    }
    QImage Shot() { return Port()->grab().toImage(); }
    QPoint At(double X, double Y) { return QPoint(int(std::lround(Viewer().PixelX(X))), int(std::lround(Viewer().PixelY(Y)))); }
    int64_t Count(const QImage &I, QRect R, QColor C, int Tol = 40)
    {
        int64_t n = 0;
        R = R.intersected(I.rect());
        for (int y = R.top(); y <= R.bottom(); ++y)
            for (int x = R.left(); x <= R.right(); ++x)
                n += Near(I.pixelColor(x, y), C, Tol);
        return n;
    }
    // The pixels next to P too: lines fall on either side of a rounding.
    static QRect Around(QPoint P) { return QRect(P.x() - 1, P.y() - 1, 3, 3); }
    QRect Plot() { return Viewer().PlotRect.toRect().adjusted(1, 1, -1, -1); }
    int32_t Handle = -1;
    std::unique_ptr<QWidget> Form;
};

TEST_F(GraphViewTest, EveryStyleDrawsItsGraph)
{
    Viewer().CursorArr[0].bVisible = false;
    for (const int32_t Style : {0, 1, 2, 3, 4, 5, 10}) {
        GraphViewerClear(Handle);
        Put(Style);
        const QImage I = Shot();
        const int64_t Red = Count(I, Plot(), Qt::red);
        EXPECT_GT(Red, 50) << "style " << Style;
        // Filled styles cover far more than a line does.
        if (Style == GvStyleBar || Style == GvStyleArea || Style == GvStyleHorizBar) {
            EXPECT_GT(Red, int64_t(Plot().width()) * Plot().height() / 5) << "style " << Style;
        }
    }
    // A line's pixels lie on the diagonal: the top left corner stays white.
    GraphViewerClear(Handle);
    Put(GvStyleLine);
    const QImage I = Shot();
    const QRect P = Plot();
    EXPECT_EQ(Count(I, QRect(P.left(), P.top(), P.width() / 3, P.height() / 3), Qt::red), 0);
    EXPECT_GT(Count(I, Around(At(50, 50)), Qt::red), 0);
}

// A long noisy line is drawn from a few points per pixel column; the same
// chart given every point shows, in each pixel column, the same extent
// within a pixel. Several widths put the plot's edges between pixels; in the
// 3-D view the second of two graphs stands half a pixel off them.
class GraphViewLongLine : public GraphViewTest, public testing::WithParamInterface<bool> {};

TEST_P(GraphViewLongLine, DrawsAsAllItsPoints)
{
    const bool ThreeD = GetParam();
    Viewer().CursorArr[0].bVisible = false;
    if (ThreeD) {
        // Below the visible range: only the depth it gives counts.
        TSpcToGraphPrm Far;
        Far.PointsArr = {{0, -1000, 0, kBlue}, {1000, -1000, 1000, kBlue}};
        Far.Color = kBlue;
        ASSERT_TRUE(GraphViewerPutSpc(Handle, Far));
        Viewer().bView3D = true;
    }
    TSpcToGraphPrm P;
    uint32_t Seed = 5;
    for (int i = 0; i < 100000; ++i) {
        Seed = Seed * 1664525u + 1013904223u;
        const double X = i * 0.01, Y = 50 + 20 * std::sin(i * 1e-4) + 8 * (double(Seed >> 8) / 16777216.0 - 0.5);
        P.PointsArr.push_back({X, Y, X, kRed});
    }
    P.Color = kRed;
    P.stName = QStringLiteral("Noise");
    ASSERT_TRUE(GraphViewerPutSpc(Handle, P));
    // Red from the top and from the bottom of pixel column X.
    const auto Extent = [&](const QImage &I, int X) {
        int A = -1, B = -1;
        for (int Y = Plot().top(); Y <= Plot().bottom(); ++Y)
            if (Near(I.pixelColor(X, Y), Qt::red)) {
                A = A < 0 ? Y : A;
                B = Y;
            }
        return std::pair{A, B};
    };
    for (const int Width : {520, 533, 611}) {
        Form->resize(Width, 380);
        QApplication::processEvents();
        TCustomGraphViewer &V = Viewer();
        V.dVisMinX = 123.4;
        V.dVisMaxX = 876.5;
        V.dVisMinY = 20;
        V.dVisMaxY = 80;
        // An odd depth: the second graph moves by a whole and a half pixel.
        V.nChart3DPercent = 1;
        while (ThreeD && V.Height3D() % 2 == 0)
            ++V.nChart3DPercent;
        Settle();
        // Drawn again on the plot the first drawing laid out.
        View()->UpdateFromViewer();
        Settle();
        const int Noise = ThreeD ? 1 : 0;
        auto *Line = qobject_cast<QLineSeries *>(View()->chart()->series().value(Noise));
        ASSERT_NE(Line, nullptr);
        ASSERT_LT(Line->count(), 4 * Plot().width() + 20);
        const QImage Kept = Shot();
        const double Px = ThreeD ? V.Height3D() / 2.0 : 0;
        ASSERT_TRUE(!ThreeD || Px != std::floor(Px));
        const double Dx = Px * (V.dVisMaxX - V.dVisMinX) / V.PlotRect.width();
        const double Dy = Px * (V.dVisMaxY - V.dVisMinY) / V.PlotRect.height();
        QList<QPointF> All;
        for (const TViewerPoint &Q : V.GraphArr[size_t(Noise)].Points)
            All << QPointF(Q.dX + Dx, Q.dY + Dy);
        Line->replace(All);
        QApplication::processEvents();
        const QImage Full = Shot();
        int Compared = 0;
        for (int X = Plot().left(); X <= Plot().right(); ++X) {
            const auto [FA, FB] = Extent(Full, X);
            const auto [KA, KB] = Extent(Kept, X);
            if (FA < 0)
                continue;
            ++Compared;
            EXPECT_NEAR(KA, FA, 1) << Width << " " << X;
            EXPECT_NEAR(KB, FB, 1) << Width << " " << X;
        }
        EXPECT_GT(Compared, Plot().width() * 9 / 10);
    }
}
INSTANTIATE_TEST_SUITE_P(FlatAnd3D, GraphViewLongLine, testing::Bool());

TEST_F(GraphViewTest, PointColoursColourEveryStyle)
{
    Viewer().CursorArr[0].bVisible = false;
    constexpr TColor kGreen = 0x00FF00;
    for (const int32_t Style : {0, 1, 2, 3, 4, 5, 10}) {
        for (const bool Single : {false, true}) {
            GraphViewerClear(Handle);
            // The lower half of the points red, the upper half blue.
            TSpcToGraphPrm P;
            for (int i = 0; i <= 100; ++i)
                P.PointsArr.push_back({double(i), double(i), double(i), i < 50 ? kRed : kBlue});
            P.nStyle = Style;
            P.Color = kGreen;
            P.bSingleColor = Single;
            P.stName = QStringLiteral("Curve");
            ASSERT_TRUE(GraphViewerPutSpc(Handle, P));
            Settle();
            const QImage I = Shot();
            const QRect R = Plot();
            // Halves along the axis of the points: X, or Y for horizontal bars.
            const bool ByY = Style == GvStyleHorizBar;
            const QPoint Mid = At(50, 50);
            const QRect Low = ByY ? QRect(R.left(), Mid.y() + 5, R.width(), R.bottom() - Mid.y() - 5)
                                  : QRect(R.left(), R.top(), Mid.x() - 5 - R.left(), R.height());
            const QRect High = ByY ? QRect(R.left(), R.top(), R.width(), Mid.y() - 5 - R.top())
                                   : QRect(Mid.x() + 5, R.top(), R.right() - Mid.x() - 5, R.height());
            const QRect Whole = Style == GvStylePie ? R : Low.united(High);
            if (Single) {
                EXPECT_EQ(Count(I, Whole, Qt::red) + Count(I, Whole, Qt::blue), 0) << "style " << Style;
                EXPECT_GT(Count(I, Whole, Qt::green), 50) << "style " << Style;
                continue;
            }
            EXPECT_EQ(Count(I, Whole, Qt::green), 0) << "style " << Style;
            if (Style == GvStylePie) {
                EXPECT_GT(Count(I, R, Qt::red), 50);
                EXPECT_GT(Count(I, R, Qt::blue), 50);
                continue;
            }
            EXPECT_GT(Count(I, Low, Qt::red), 20) << "style " << Style;
            EXPECT_EQ(Count(I, Low, Qt::blue), 0) << "style " << Style;
            EXPECT_GT(Count(I, High, Qt::blue), 20) << "style " << Style;
            EXPECT_EQ(Count(I, High, Qt::red), 0) << "style " << Style;
        }
    }
}

TEST_F(GraphViewTest, PieSlicesKeepTheirShareOfManyPoints)
{
    Put(GvStylePie, kRed, 5000);
    const QPieSeries *Pie = nullptr;
    for (QAbstractSeries *S : View()->chart()->series())
        if (!Pie)
            Pie = qobject_cast<QPieSeries *>(S);
    ASSERT_NE(Pie, nullptr);
    EXPECT_LT(Pie->count(), 5000);
    // 0 + 1 + ... + 4999, and the first slices as they were.
    EXPECT_DOUBLE_EQ(Pie->sum(), 4999.0 * 5000 / 2);
    EXPECT_DOUBLE_EQ(Pie->slices()[7]->value(), 7);
}

TEST_F(GraphViewTest, CursorFollowsMouseAndKeysWithReadout)
{
    Put();
    Viewer().bVisibleCursorInfo = true;
    QTest::mousePress(Port(), Qt::LeftButton, {}, At(30.2, 80));
    EXPECT_EQ(Viewer().CursorArr[0].dX, 30);
    QTest::mouseMove(Port(), At(42, 80));
    QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(42, 80));
    EXPECT_EQ(Viewer().CursorArr[0].dX, 42);
    EXPECT_EQ(View()->FootText(), QStringLiteral("Cursor (nm:42 Counts:42) "));
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Right);
    QTest::keyClick(View(), Qt::Key_Right);
    QTest::keyClick(View(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Viewer().CursorArr[0].dX, 43);
    EXPECT_EQ(View()->FootText(), QStringLiteral("Cursor (nm:43 Counts:43) "));
    // The cross-hair: blue through the cursor's point, across the plot.
    QApplication::processEvents();
    const QImage I = Shot();
    const QPoint C = At(43, 43);
    EXPECT_GT(Count(I, QRect(C.x(), Plot().top(), 1, Plot().height()), Qt::blue), Plot().height() * 8 / 10);
    EXPECT_GT(Count(I, QRect(Plot().left(), C.y(), Plot().width(), 1), Qt::blue), Plot().width() * 8 / 10);
    // Outside the visible range the cursor is not drawn at all.
    Viewer().dVisMinX = 50;
    Viewer().dVisMaxX = 100;
    Settle();
    EXPECT_EQ(Count(Shot(), Plot(), Qt::blue, 20), 0);
}

TEST_F(GraphViewTest, LeftPressWithAltOrMetaStartsNothing)
{
    Put();
    TCustomGraphViewer &V = Viewer();
    QTest::mouseClick(Port(), Qt::LeftButton, {}, At(30, 80));
    ASSERT_EQ(V.CursorArr[0].dX, 30);
    const std::pair<const char *, Qt::KeyboardModifiers> Cases[] = {
        {"alt", Qt::AltModifier},
        {"meta", Qt::MetaModifier},
        {"alt shift", Qt::AltModifier | Qt::ShiftModifier},
        {"ctrl meta", Qt::ControlModifier | Qt::MetaModifier},
    };
    for (const auto &[What, Mods] : Cases) {
        SCOPED_TRACE(What);
        QTest::mousePress(Port(), Qt::LeftButton, Mods, At(60, 80));
        EXPECT_EQ(V.nMouseMode, GvModeNone);
        QTest::mouseMove(Port(), At(70, 80));
        QTest::mouseRelease(Port(), Qt::LeftButton, Mods, At(70, 80));
        EXPECT_EQ(V.CursorArr[0].dX, 30);
        EXPECT_EQ(V.dVisMinX, 0);
        EXPECT_EQ(V.dVisMaxX, 100);
    }
}

TEST_F(GraphViewTest, ZoomBoxWheelPanAxisDragAndDoubleClick)
{
    Put();
    TCustomGraphViewer &V = Viewer();
    // Zoom box: Ctrl + drag, shown as a yellow box while dragged.
    QTest::mousePress(Port(), Qt::LeftButton, Qt::ControlModifier, At(20, 70));
    QTest::mouseMove(Port(), At(60, 30));
    QApplication::processEvents();
    EXPECT_GT(Count(Shot(), QRect(At(20, 70), At(60, 30)).normalized(), QColor(255, 255, 128), 30), 100);
    QTest::mouseRelease(Port(), Qt::LeftButton, Qt::ControlModifier, At(60, 30));
    EXPECT_NEAR(V.dVisMinX, 20, 1);
    EXPECT_NEAR(V.dVisMaxX, 60, 1);
    EXPECT_NEAR(V.dVisMinY, 30, 1);
    EXPECT_NEAR(V.dVisMaxY, 70, 1);
    // A Ctrl click without a drag leaves the view.
    const double Min = V.dVisMinX;
    QTest::mouseClick(Port(), Qt::LeftButton, Qt::ControlModifier, At(40, 50));
    EXPECT_EQ(V.dVisMinX, Min);
    // The wheel zooms around the mouse by 1/n of each side.
    const double A = V.dVisMinX, B = V.dVisMaxX;
    const QPoint M = At(40, 50);
    const double C = V.ValueX(M.x());
    QWheelEvent Wheel(M, Port()->mapToGlobal(M), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Port(), &Wheel);
    EXPECT_NEAR(V.dVisMinX, A + (C - A) / 101, 1e-9);
    EXPECT_NEAR(V.dVisMaxX, B - (B - C) / 101, 1e-9);
    // Right drag pans.
    const double Span = V.dVisMaxX - V.dVisMinX, Before = V.dVisMinX;
    const QPoint From = At(40, 50);
    QTest::mousePress(Port(), Qt::RightButton, {}, From);
    QTest::mouseMove(Port(), From + QPoint(50, 0));
    QTest::mouseRelease(Port(), Qt::RightButton, {}, From + QPoint(50, 0));
    EXPECT_NEAR(V.dVisMinX, Before - 50 * Span / V.PlotRect.width(), 1e-6);
    EXPECT_NEAR(V.dVisMaxX - V.dVisMinX, Span, 1e-9);
    // A drag below the left half of the X axis moves the visible minimum.
    const double MaxX = V.dVisMaxX;
    const QPoint Axis(int(V.PlotRect.left() + 20), int(V.PlotRect.bottom() + 20));
    QTest::mouseMove(Port(), Axis);
    QTest::mousePress(Port(), Qt::LeftButton, {}, Axis);
    EXPECT_EQ(V.nMouseMode, GvModeVisMinX);
    QTest::mouseMove(Port(), Axis + QPoint(30, 0));
    QTest::mouseRelease(Port(), Qt::LeftButton, {}, Axis + QPoint(30, 0));
    EXPECT_LT(V.dVisMinX, Before - 50 * Span / V.PlotRect.width());
    EXPECT_EQ(V.dVisMaxX, MaxX);
    // A double click in the plot shows everything.
    QTest::mouseMove(Port(), At(50, 50));
    QTest::mouseDClick(Port(), Qt::LeftButton, {}, At(50, 50));
    EXPECT_EQ(V.dVisMinX, 0);
    EXPECT_EQ(V.dVisMaxX, 100);
    EXPECT_EQ(V.dVisMinY, 0);
    EXPECT_EQ(V.dVisMaxY, 100);
}

TEST_F(GraphViewTest, StripesColourRangesAndTheirOrder)
{
    Put(GvStyleLine, 0x00C000);
    TCustomGraphViewer &V = Viewer();
    V.bVisibleStripes = true;
    V.bVisibleColorRanges = true;
    V.bVisibleStripeCaption = true;
    tArrPal Red{}, Blue{};
    PalFillColor(Red, kRed);
    PalFillColor(Blue, kBlue);
    GraphViewerAddStripe(Handle, 20, 40, QString(), Red, 0);
    GraphViewerAddStripe(Handle, 60, 80, QString(), Blue, 0);
    V.CursorArr[0].dX = 30;
    V.CursorArr[0].dY = 90;
    V.CursorArr[0].clColor = 0x00FFFF;
    Settle();
    EXPECT_EQ(V.TopMargin(), 50);
    const QImage I = Shot();
    // The stripe: red blended 30 % transparent over white.
    const QPoint In = At(25, 70);
    EXPECT_TRUE(Near(I.pixelColor(In), QColor(255, 77, 77), 30)) << I.pixelColor(In).name().toStdString();
    EXPECT_TRUE(Near(I.pixelColor(At(50, 70)), Qt::white, 5));
    // The colour ranges: opaque bars above the plot over each stripe.
    const double Band = V.GetColorRangesRect().center().y();
    EXPECT_TRUE(Near(I.pixelColor(int(V.PixelX(25)), int(Band)), Qt::red, 10));
    EXPECT_TRUE(Near(I.pixelColor(int(V.PixelX(70)), int(Band)), Qt::blue, 10));
    EXPECT_TRUE(Near(I.pixelColor(int(V.PixelX(50)), int(Band)), Qt::white, 5));
    // Over the graphs by default, the curve is tinted; with the graphs
    // brought to front it keeps its colour. The cursor lies over everything.
    const QPoint OnCurve = At(30, 30);
    EXPECT_EQ(Count(I, Around(OnCurve), QColor(0, 192, 0), 10), 0);
    EXPECT_TRUE(Near(I.pixelColor(At(30, 70)), Qt::yellow, 10)) << I.pixelColor(At(30, 70)).name().toStdString();
    V.bGraphBringToFront = true;
    Settle();
    const QImage Front = Shot();
    EXPECT_GT(Count(Front, Around(OnCurve), QColor(0, 192, 0), 10), 0);
    EXPECT_TRUE(Near(Front.pixelColor(In), QColor(255, 77, 77), 30));
    // Captions: two stripes get boxes, half transparent, yellow for the
    // active stripe (over its blue), white for the other (over its red).
    const QRect Box = V.arrStripes[1].TextRect.toRect().adjusted(1, 1, -1, -1);
    const QRect Other = V.arrStripes[0].TextRect.toRect().adjusted(1, 1, -1, -1);
    ASSERT_FALSE(Box.isEmpty());
    EXPECT_GT(Count(Front, Box, QColor(166, 166, 128), 20), Box.width() * Box.height() / 2);
    EXPECT_GT(Count(Front, Other, QColor(255, 166, 166), 20), Other.width() * Other.height() / 2);
    // The pointer over a stripe's edge, its body and the X axis.
    QTest::mouseMove(Port(), QPoint(int(V.PixelX(60)) + 1, At(0, 20).y()));
    EXPECT_EQ(Port()->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(Port(), At(70, 20));
    EXPECT_EQ(Port()->cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseMove(Port(), QPoint(At(30, 0).x(), int(V.PlotRect.bottom()) + 20));
    EXPECT_EQ(Port()->cursor().shape(), Qt::SizeHorCursor);
    // A press in the band selects the colour range under it.
    QTest::mouseMove(Port(), QPoint(int(V.PixelX(25)), int(Band)));
    QTest::mouseClick(Port(), Qt::LeftButton, {}, QPoint(int(V.PixelX(25)), int(Band)));
    EXPECT_EQ(V.nActColorRange, 0);
    // Dragging the body of the second stripe moves it with the cursor, and
    // its limits show while it moves.
    QTest::mouseMove(Port(), At(70, 20));
    QTest::mousePress(Port(), Qt::LeftButton, {}, At(70, 20));
    EXPECT_EQ(V.nMouseMode, GvModeStripeMove);
    QTest::mouseMove(Port(), At(75, 20));
    QApplication::processEvents();
    const QImage Drag = Shot();
    QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(75, 20));
    EXPECT_EQ(V.arrStripes[1].dMin, 65);
    EXPECT_EQ(V.arrStripes[1].dMax, 85);
    const QFontMetrics Fm(View()->font());
    const int y0 = int(V.PlotRect.bottom()) - Fm.height() - 5;
    // The "min = " label ends at the stripe's left edge.
    const int w = Fm.horizontalAdvance(QStringLiteral("min = 65"));
    EXPECT_GT(Count(Drag, QRect(int(V.PixelX(65)) - w, y0, w, Fm.height()), Qt::black, 60), 5);
    // In the 3-D view only the colour ranges remain of the overlays.
    V.bView3D = true;
    V.bGraphBringToFront = false;
    Settle();
    const QImage Flat = Shot();
    EXPECT_TRUE(Near(Flat.pixelColor(In), Qt::white, 5));
    EXPECT_TRUE(Near(Flat.pixelColor(int(V.PixelX(25)), int(Band)), Qt::red, 10));
    EXPECT_EQ(Count(Flat, Plot(), Qt::yellow, 10), 0);
}

// The last bottom label is centred on its value; at the plot's right end
// it stands whole in the view, its right end clear of the edge, on narrow
// and wide windows, and after the window is made narrower again.
TEST_F(GraphViewTest, LastBottomLabelStandsWholeInTheView)
{
    TSpcToGraphPrm P;
    for (int i = 0; i <= 100; ++i)
        P.PointsArr.push_back({i * 3e6, double(i), double(i), kRed});
    P.Color = kRed;
    ASSERT_TRUE(GraphViewerPutSpc(Handle, P));
    Viewer().CursorArr[0].bVisible = false;
    Viewer().nPrecisionAxisX = 0;
    int AtTheEnd = 0;
    for (const int Width : {360, 520, 800, 440, 520}) {
        Form->resize(Width, 380);
        QApplication::processEvents();
        Settle();
        SCOPED_TRACE(Width);
        const TCustomGraphViewer &V = Viewer();
        auto *AX = qobject_cast<QCategoryAxis *>(View()->chart()->axes(Qt::Horizontal).value(0));
        ASSERT_FALSE(AX->categoriesLabels().isEmpty());
        const double Last = AX->endValue(AX->categoriesLabels().last());
        AtTheEnd += Last == V.dVisMaxX;
        const QImage I = Shot();
        const int Top = int(V.PlotRect.bottom()) + 3, Rows = QFontMetrics(View()->font()).height() + 4;
        int Right = -1;
        for (int y = Top; y < std::min(I.height(), Top + Rows); ++y)
            for (int x = 0; x < I.width(); ++x)
                if (qGray(I.pixel(x, y)) < 128)
                    Right = std::max(Right, x);
        // The last label's right half is drawn, and ends inside the view.
        EXPECT_GT(Right, int(V.PixelX(Last)) + 5);
        EXPECT_LT(Right, I.width() - 2);
    }
    EXPECT_GE(AtTheEnd, 2) << "the last label stood at the plot's end on no window";
}

TEST_F(GraphViewTest, LegendShowsAndHidesGraphs)
{
    Put(GvStyleLine, kRed);
    TSpcToGraphPrm P;
    for (int i = 0; i < 101; ++i)
        P.PointsArr.push_back({double(i), 100.0 - i, double(i), 0});
    P.Color = kBlue;
    P.stName = QStringLiteral("Falling");
    ASSERT_TRUE(GraphViewerPutSpc(Handle, P));
    Viewer().CursorArr[0].bVisible = false;
    Settle();
    QLegend *L = View()->chart()->legend();
    EXPECT_FALSE(L->isVisible());
    Viewer().bVisibleGraphList = true;
    Settle();
    EXPECT_TRUE(L->isVisible());
    ASSERT_EQ(L->markers().size(), 2);
    // The first graph is not the active one: a click hides it, another
    // shows it again.
    emit L->markers()[0]->clicked();
    EXPECT_FALSE(Viewer().GraphArr[0].bVisible);
    QApplication::processEvents();
    EXPECT_EQ(Count(Shot(), Plot(), Qt::red, 20), 0);
    EXPECT_GT(Count(Shot(), Plot(), Qt::blue, 20), 50);
    ASSERT_EQ(L->markers().size(), 2);
    emit L->markers()[0]->clicked();
    EXPECT_TRUE(Viewer().GraphArr[0].bVisible);
    QApplication::processEvents();
    EXPECT_GT(Count(Shot(), Plot(), Qt::red, 20), 50);
}

TEST_F(GraphViewTest, MarkersAndTheirTexts)
{
    TSpcToGraphPrm P;
    for (int i = 0; i < 101; ++i)
        P.PointsArr.push_back({double(i), 20, double(i), 0});
    P.PointsArr[30].nMarkerType = 1;
    P.PointsArr[50].nMarkerType = 2;
    P.PointsArr[70].nMarkerType = 16;
    P.PointsArr[50].stMarkerText = QStringLiteral("Fe K");
    P.Color = 0xC0C0C0;
    ASSERT_TRUE(GraphViewerPutSpc(Handle, P));
    TCustomGraphViewer &V = Viewer();
    V.dVisMinY = V.dMinY = 0;
    V.dVisMaxY = V.dMaxY = 100;
    V.CursorArr[0].bVisible = false;
    Settle();
    EXPECT_EQ(Count(Shot(), Plot(), Qt::red, 20), 0);
    V.bVisibleMarkers = true;
    Settle();
    const QImage I = Shot();
    const auto Around = [&](double X, int Dy) {
        const QPoint C = At(X, 20);
        return QRect(C.x() - 9, C.y() - 9 + Dy, 19, 19);
    };
    EXPECT_GT(Count(I, Around(30, 0), Qt::red, 20), 15);
    EXPECT_GT(Count(I, Around(50, 0), QColor(0, 200, 0), 20), 15);
    EXPECT_GT(Count(I, Around(70, 0), Qt::blue, 20), 15);
    // The text runs upwards from 7 pixels above its point, in fuchsia.
    const QPoint T = At(50, 20);
    EXPECT_GT(Count(I, QRect(T.x() - 10, int(V.PlotRect.top()), 20, T.y() - 7 - int(V.PlotRect.top())), Qt::magenta, 30),
              5);
    EXPECT_EQ(Count(I, QRect(T.x() - 10, T.y() + 10, 20, 40), Qt::magenta, 30), 0);
}

} // namespace
