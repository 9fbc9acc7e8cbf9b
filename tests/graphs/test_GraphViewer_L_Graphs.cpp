// Graph viewer model: settings and palettes, graphs and their extents,
// cursors and the readout, stripes by limits and by placement, colour
// ranges, mouse modes and the decimation of long curves.
#include "graphs/CustomGraphViewer_L.h"

#include <QtCore/QUuid>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TSpcToGraphPrm PointsAt(std::vector<double> Xs, std::vector<double> Ys = {})
{
    TSpcToGraphPrm P;
    for (size_t i = 0; i < Xs.size(); ++i)
        P.PointsArr.push_back({Xs[i], i < Ys.size() ? Ys[i] : double(i), Xs[i], 0});
    return P;
}

// Points X = 0..n-1 with Y = X over a plot where one pixel is one X unit and
// one Y unit (Y from 0 at the bottom to 100 at the top).
TCustomGraphViewer Line(int n = 101)
{
    TCustomGraphViewer V;
    std::vector<double> X;
    for (int i = 0; i < n; ++i)
        X.push_back(i);
    V.AddGraphToViewer(PointsAt(X, X));
    V.dMinX = V.dVisMinX = 0;
    V.dMaxX = V.dVisMaxX = 100;
    V.dMinY = V.dVisMinY = 0;
    V.dMaxY = V.dVisMaxY = 100;
    V.PlotRect = QRectF(50, 60, 100, 100);
    V.ViewSize = QSizeF(200, 220);
    V.SetNumCursor(1);
    V.nActCursor = 0;
    V.bChangeableVisibleMinMax = true;
    V.bVisibleStripes = true;
    return V;
}

QPointF At(const TCustomGraphViewer &V, double X, double Y) { return QPointF(V.PixelX(X), V.PixelY(Y)); }

void Press(TCustomGraphViewer &V, QPointF P, uint32_t Shift)
{
    V.DefineMousePlace(P);
    V.OnMouseDown(P, Shift);
}

TEST(GraphViewerSettings, DefaultsPalettesAndConfigurations)
{
    TCustomGraphViewer V;
    V.nMouseState = 1;
    V.SetDefaultViewerParameters();
    EXPECT_EQ(V.nViewerType, -1);
    EXPECT_EQ(V.nPrecisionAxisX, 3);
    EXPECT_EQ(V.nGraphColorMode, 1);
    EXPECT_EQ(V.nActiveGraphColorIndex, 2);
    EXPECT_EQ(V.nMarkerTextColor, TColor(0xFF00FF));
    EXPECT_EQ(V.nMarkerTextAngle, 90);
    EXPECT_EQ(V.stMarkerTextFont, QStringLiteral("Arial"));
    EXPECT_TRUE(V.bVisibleView3D);
    EXPECT_FALSE(V.bChangeableVisibleMinMax);
    EXPECT_EQ(V.nMouseState, 1);
    EXPECT_EQ(V.TopMargin(), 5);
    V.bVisibleColorRanges = true;
    EXPECT_EQ(V.TopMargin(), 50);

    TGraphViewerConfig C;
    C.nCursorStyle = 0;
    GraphViewerConfigDefault(C);
    EXPECT_EQ(C.nCursorStyle, 3);
    EXPECT_EQ(C.nCursor1Color, 0x0000FF);
    EXPECT_EQ(C.nCursor2Color, 0xFF0000);
    EXPECT_EQ(C.nMarkerTextSize, 9);
    EXPECT_EQ(C.nOverlayFontSize, 20);
    // The default graph colours are colours 0 and 2 of the palette.
    EXPECT_EQ(GraphPaletteFindColor(0, TColor(C.nPassiveGraphColorIndex)), 0);
    EXPECT_EQ(GraphPaletteFindColor(0, TColor(C.nActiveGraphColorIndex)), 2);
    C.nCursorStyle = 7;
    EXPECT_FALSE(GraphViewerConfigGet(4, C));
    EXPECT_EQ(C.nCursorStyle, 7);
    GraphViewerSetConfig(-1, C);
    EXPECT_TRUE(GraphViewerConfigGet(0, C));
    EXPECT_EQ(C.nCursorStyle, 3);

    EXPECT_EQ(GraphPaletteCount(), 1);
    QString Name;
    EXPECT_TRUE(GraphPaletteGetName(0, Name));
    EXPECT_EQ(Name, QStringLiteral("Standart"));
    EXPECT_FALSE(GraphPaletteGetName(1, Name));
    EXPECT_TRUE(Name.isEmpty());
    TGraphColors Colors;
    ASSERT_TRUE(GraphPaletteGetColors(0, Colors));
    ASSERT_EQ(Colors.size(), 8u);
    EXPECT_EQ(Colors[7].stName, QStringLiteral("Brown"));
    EXPECT_EQ(Colors[7].Color, TColor(0x3A7190));
    TColor Color = 0;
    EXPECT_FALSE(GraphPaletteGetColor(0, 8, Color));
    EXPECT_EQ(GraphPaletteFindColor(0, 0x404040), 0);
    EXPECT_EQ(GraphPaletteFindColor(0, 0x000000), -1);
    EXPECT_EQ(GraphPaletteFindColor(1, 0x404040), -1);
    const TGraphColors System = GraphPaletteGetSystemColors();
    ASSERT_EQ(System.size(), 7u);
    EXPECT_EQ(System[6].stName, QStringLiteral("Fuchsia"));
    EXPECT_EQ(System[2].Color, TColor(0x00FFFF));

    // Palette mode: the active graph takes colour 2, the others colour 0;
    // a colour outside the palette draws black.
    TCustomGraphViewer W = Line();
    W.AddGraphToViewer(PointsAt({0, 1}));
    W.nGraphColorMode = 0;
    EXPECT_EQ(W.GetGraphDrawColor(1), TColor(0x1C81F5));
    EXPECT_EQ(W.GetGraphDrawColor(0), TColor(0x404040));
    W.nPassiveGraphColorIndex = 8;
    EXPECT_EQ(W.GetGraphDrawColor(0), TColor(0));
    EXPECT_EQ(TCustomGraphViewer::AxisLabelFormat(3), QStringLiteral("0.###"));
    EXPECT_EQ(TCustomGraphViewer::AxisLabelFormat(0), QStringLiteral("0."));
}

TEST(GraphViewerGraphs, StylesCalibrationAndExtents)
{
    for (const int32_t Style : {0, 1, 2, 3, 4, 5, 10}) {
        TCustomGraphViewer V;
        TSpcToGraphPrm P = PointsAt({0, 1});
        P.nStyle = Style;
        EXPECT_TRUE(V.AddGraphToViewer(P)) << Style;
        EXPECT_EQ(V.GraphArr[0].nStyle, Style);
    }
    // A style without a series is refused and leaves no graph behind.
    for (const int32_t Style : {6, 9, -1}) {
        TCustomGraphViewer V;
        TSpcToGraphPrm P = PointsAt({0, 1});
        P.nStyle = Style;
        EXPECT_FALSE(V.AddGraphToViewer(P)) << Style;
        EXPECT_EQ(V.GetNumGraph(), 0);
        EXPECT_EQ(V.nActGraph, -1);
    }
    // Steps within 10 % are even; otherwise X becomes the point's index.
    struct Case {
        std::vector<double> X;
        bool Even;
    };
    for (const Case &C : {Case{{5, 7}, true}, Case{{0, 1.0, 2.1}, true}, Case{{0, 1.0, 2.2}, false},
                          Case{{0, 0, 1}, false}, Case{{3, 4, 4}, false}}) {
        TCustomGraphViewer V;
        V.AddGraphToViewer(PointsAt(C.X));
        EXPECT_EQ(V.GraphArr[0].bClbrMonotone, C.Even) << C.X.back();
        if (!C.Even) {
            EXPECT_EQ(V.GraphArr[0].Points.back().dX, double(C.X.size() - 1));
        }
        EXPECT_EQ(V.GraphArr[0].Points.back().dClbrX, C.X.back());
    }

    // An empty graph and one without points in the window take no part.
    TCustomGraphViewer V;
    V.AddGraphToViewer(PointsAt({10, 11, 12}, {5, 7, 6}));
    V.AddGraphToViewer(TSpcToGraphPrm());
    EXPECT_EQ(V.nActGraph, 1);
    EXPECT_EQ(V.GetAllGraphsMinX(), 10);
    EXPECT_EQ(V.GetAllGraphsMaxX(), 12);
    EXPECT_EQ(V.GetAllGraphsMinY(), 5);
    V.AddGraphToViewer(PointsAt({100, 101}, {1, 2}));
    EXPECT_EQ(V.GetAllGraphsLocalMinY(10, 12), 5);
    EXPECT_EQ(V.GetAllGraphsLocalMaxY(10, 11), 7);
    EXPECT_EQ(V.GetAllGraphsLocalMaxY(50, 60), 0);
    // Hidden graphs count only while active.
    V.GraphArr[2].bVisible = false;
    V.nActGraph = 0;
    EXPECT_EQ(V.GetAllGraphsMaxX(), 12);
    V.nActGraph = 2;
    EXPECT_EQ(V.GetAllGraphsMaxX(), 101);
    V.SetNumGraph(1);
    EXPECT_EQ(V.nActGraph, 0);
    V.SetNumGraph(0);
    EXPECT_EQ(V.nActGraph, -1);

    // Replacing by name matches without case and keeps the style.
    TCustomGraphViewer R;
    TSpcToGraphPrm A = PointsAt({0, 1});
    A.stName = QStringLiteral("Profile");
    A.nStyle = GvStyleArea;
    R.AddGraphToViewer(A);
    TSpcToGraphPrm B = PointsAt({0, 1, 2});
    B.stName = QStringLiteral("PROFILE");
    EXPECT_TRUE(R.ReplaceGraphToViewer(B));
    EXPECT_EQ(R.GraphArr[0].Points.size(), 3u);
    EXPECT_EQ(R.GraphArr[0].nStyle, GvStyleArea);
    B.stName = QStringLiteral("Other");
    EXPECT_FALSE(R.ReplaceGraphToViewer(B));
}

TEST(GraphViewerGraphs, DraggingKeepsTheOtherGraphsAndDoubleClickRestores)
{
    TCustomGraphViewer V = Line();
    V.AddGraphToViewer(PointsAt({0, 50, 100}, {10, 20, 30}));
    V.nActGraph = 0;
    Press(V, At(V, 50, 50), GvRight);
    EXPECT_EQ(V.nMouseMode, GvModePan);
    V.OnMouseMove(At(V, 40, 45));
    EXPECT_DOUBLE_EQ(V.dVisMinX, 10);
    EXPECT_DOUBLE_EQ(V.dVisMinY, 5);
    EXPECT_DOUBLE_EQ(V.GraphArr[1].Points[1].dShiftX, -10);
    EXPECT_DOUBLE_EQ(V.GraphArr[1].Points[1].dShiftY, -5);
    EXPECT_DOUBLE_EQ(V.GraphArr[0].Points[1].dShiftX, 0);
    V.OnMouseUp();
    // Synchronised on X, all graphs move together along X.
    V.bGraphSynchronizableByX = true;
    Press(V, At(V, 50, 50), GvShift | GvLeft);
    V.OnMouseMove(At(V, 45, 50));
    EXPECT_DOUBLE_EQ(V.GraphArr[1].Points[1].dShiftX, -10);
    V.OnMouseUp();
    // A double click in the plot restores every graph and shows them all.
    V.DefineMousePlace(At(V, 50, 50));
    V.OnMouseDblClick();
    EXPECT_EQ(V.GraphArr[1].Points[1].dShiftX, 0);
    EXPECT_EQ(V.GraphArr[1].Points[1].dShiftY, 0);
    EXPECT_EQ(V.dVisMinX, 0);
    EXPECT_EQ(V.dVisMaxX, 100);
    EXPECT_EQ(V.dVisMinY, 0);
    EXPECT_EQ(V.dVisMaxY, 100);
}

TEST(GraphViewerCursors, PlacedOnPointsWithCallbacksAndKeys)
{
    TCustomGraphViewer V = Line(10);
    V.iHandle = 4;
    V.GraphArr[0].nGUID = QUuid::createUuid();
    std::vector<int32_t> Points, Moves;
    V.pProcSetCursorPos = [&](const QUuid &G, int32_t i) {
        EXPECT_EQ(G, V.GraphArr[0].nGUID);
        Points.push_back(i);
    };
    V.pProcMoveCursor = [&](int32_t h) { Moves.push_back(h); };
    V.SetCursorPosByIndex(0, 1000);
    EXPECT_EQ(V.CursorArr[0].dX, 9);
    V.SetCursorPosByIndex(0, -5);
    EXPECT_EQ(V.CursorArr[0].dX, 0);
    EXPECT_EQ(Points, (std::vector<int32_t>{9, 0}));
    EXPECT_EQ(Moves, (std::vector<int32_t>{4, 4}));
    // Arrow keys step one point and stop at the ends; a cursor between
    // points goes to the first.
    for (const auto &[Key, From, To] : {std::tuple{39, 8.0, 9.0}, std::tuple{39, 9.0, 9.0}, std::tuple{37, 3.0, 2.0},
                                        std::tuple{37, 0.0, 0.0}, std::tuple{39, 2.5, 0.0}, std::tuple{40, 4.0, 4.0}}) {
        V.CursorArr[0].dX = From;
        V.OnKeyDown(uint16_t(Key));
        EXPECT_EQ(V.CursorArr[0].dX, To) << Key << " from " << From;
    }
    // Without points the cursor and the callbacks stay put.
    TCustomGraphViewer E;
    E.AddGraphToViewer(TSpcToGraphPrm());
    E.SetNumCursor(1);
    E.nActCursor = 0;
    E.CursorArr[0].dX = 3;
    bool Called = false;
    E.pProcSetCursorPos = [&](const QUuid &, int32_t) { Called = true; };
    E.SetCursorPosByIndex(0, 0);
    E.OnKeyDown(39);
    EXPECT_EQ(E.CursorArr[0].dX, 3);
    EXPECT_FALSE(Called);
    // A press in the plot puts the active cursor on the nearest point.
    V.CursorArr[0].dX = 0;
    Press(V, QPointF(V.PixelX(6.4), 100), GvLeft);
    EXPECT_EQ(V.nMouseMode, GvModeCursor);
    EXPECT_EQ(V.CursorArr[0].dX, 6);
    EXPECT_EQ(V.CursorArr[0].dY, 6);
}

TEST(GraphViewerCursors, ReadoutUnderTheChart)
{
    TCustomGraphViewer V = Line(10);
    for (TViewerPoint &P : V.GraphArr[0].Points)
        P.dClbrX = P.dX * 0.25;
    V.bVisibleCursorInfo = true;
    V.CursorArr[0].bVisible = true;
    V.SetCursorPosByIndex(0, 3);
    V.stUnitX = QStringLiteral("nm");
    V.stUnitY = QStringLiteral("Counts");
    EXPECT_EQ(V.GetViewInfo(), QStringLiteral("Cursor (nm:0.75 Counts:3) "));
    V.CursorArr[0].dX = 3.5;
    EXPECT_EQ(V.GetViewInfo(), QStringLiteral("Cursor (nm:0 Counts:3) "));
    V.stUnitX.clear();
    V.stUnitY.clear();
    EXPECT_EQ(V.GetViewInfo(), QString());

    // Three stripes, the second active: its limits in axis precision.
    V.bVisibleStripeInfo = true;
    V.dMinX = -10;
    V.dMaxX = 100;
    for (const auto &[Lo, Hi] : {std::pair{-5.0, -2.0}, std::pair{1.0, 3.0}, std::pair{6.0, 9.0}})
        V.AddStripe(Lo, Hi, QString(), tArrPal{}, 0);
    V.SetActiveStripe(1);
    EXPECT_EQ(V.GetViewInfo(), QStringLiteral("Stripe2 (Left:1 Center:2 Right:3 Width:2) "));
    V.arrStripes[1].nOrientation = 1;
    EXPECT_EQ(V.GetViewInfo(), QStringLiteral("Stripe2 (Top:1 Center:2 Right:3 Width:2) ").replace(
                                   QStringLiteral("Right"), QStringLiteral("Bottom")));
}

TEST(GraphViewerStripes, OrderedModeCaptionsAndDeleting)
{
    TCustomGraphViewer V = Line();
    V.nStripeMode = 1;
    V.bVisibleStripeCaption = true;
    int32_t Activations = 0;
    V.pProcActivateStripe = [&](int32_t) { ++Activations; };
    V.AddStripe(1, 2, QString(), tArrPal{}, 0);
    V.AddStripe(9, 10, QString(), tArrPal{}, 0);
    V.AddStripe(6, 8, QString(), tArrPal{}, 0);
    ASSERT_EQ(V.GetNumStripes(), 3);
    EXPECT_EQ(V.arrStripes[1].dMin, 6);
    EXPECT_EQ(V.nActStripe, 1);
    EXPECT_EQ(Activations, 3);
    // Captions: the first free number of the orientation.
    EXPECT_EQ(V.arrStripes[0].Caption, QStringLiteral("1"));
    EXPECT_EQ(V.arrStripes[2].Caption, QStringLiteral("2"));
    EXPECT_EQ(V.arrStripes[1].Caption, QStringLiteral("3"));
    // A limit inside a visible stripe is refused; one enclosing it is not.
    V.AddStripe(5, 7, QString(), tArrPal{}, 0);
    V.AddStripe(0.5, 1, QString(), tArrPal{}, 0);
    EXPECT_EQ(V.GetNumStripes(), 3);
    V.AddStripe(20, 30, QStringLiteral("Band"), tArrPal{}, 0);
    EXPECT_EQ(V.arrStripes[3].Caption, QStringLiteral("Band"));

    TCustomGraphViewer One = Line();
    One.nStripeMode = 1;
    One.AddStripe(1, 5, QString(), tArrPal{}, 0);
    One.AddStripe(5, 7, QString(), tArrPal{}, 0);
    EXPECT_EQ(One.GetNumStripes(), 1);
    // Free stripes may overlap.
    One.nStripeMode = 2;
    One.AddStripe(5, 7, QString(), tArrPal{}, 0);
    EXPECT_EQ(One.GetNumStripes(), 2);

    // Deleting the active last stripe activates the new last one.
    Activations = 0;
    V.SetActiveStripe(3);
    V.DeleteStripe(3);
    EXPECT_EQ(V.nActStripe, 2);
    EXPECT_EQ(Activations, 2);
    V.DeleteAllStripes();
    EXPECT_EQ(V.nActStripe, -1);
    EXPECT_EQ(V.GetNumStripes(), 0);

    // Horizontal stripes are clamped into the Y extent, vertical ones into X.
    TCustomGraphViewer H = Line();
    H.dMinY = 10;
    H.dMaxY = 50;
    H.AddStripe(-20, 40, QString(), tArrPal{}, 1);
    EXPECT_EQ(H.arrStripes[0].dMin, 10);
    EXPECT_EQ(H.arrStripes[0].dMax, 40);
    H.AddStripe(-20, 400, QString(), tArrPal{}, 0);
    EXPECT_EQ(H.arrStripes[1].dMin, 0);
    EXPECT_EQ(H.arrStripes[1].dMax, 100);
}

TEST(GraphViewerStripes, AddedByPlacement)
{
    TCustomGraphViewer V = Line();
    // Centred in the shown part of the graph, one point inside each end.
    V.AddStripeByMode(0, QString(), tArrPal{}, 0);
    ASSERT_EQ(V.GetNumStripes(), 1);
    EXPECT_EQ(V.arrStripes[0].dMin, 39);
    EXPECT_EQ(V.arrStripes[0].dMax, 62);
    // Before and after the active stripe, at most a quarter wide.
    V.AddStripeByMode(1, QString(), tArrPal{}, 0);
    EXPECT_EQ(V.arrStripes[1].dMin, 15);
    EXPECT_EQ(V.arrStripes[1].dMax, 38);
    V.SetActiveStripe(0);
    V.AddStripeByMode(2, QString(), tArrPal{}, 0);
    EXPECT_EQ(V.arrStripes[2].dMin, 63);
    EXPECT_EQ(V.arrStripes[2].dMax, 86);
    // A zoomed view centres the stripe in what it shows.
    TCustomGraphViewer Z = Line();
    Z.dVisMinX = 60;
    Z.dVisMaxX = 100;
    Z.AddStripeByMode(0, QString(), tArrPal{}, 0);
    ASSERT_EQ(Z.GetNumStripes(), 1);
    EXPECT_GE(Z.arrStripes[0].dMin, 60);
    EXPECT_EQ(Z.arrStripes[0].dMin, 76);
    EXPECT_EQ(Z.arrStripes[0].dMax, 84);
    // Fewer than four points between the ends: nothing.
    TCustomGraphViewer S = Line(4);
    S.dVisMaxX = S.dMaxX = 3;
    S.AddStripeByMode(0, QString(), tArrPal{}, 0);
    EXPECT_EQ(S.GetNumStripes(), 0);
    // Horizontal: centred on the shown Y range of the graph.
    TCustomGraphViewer H = Line();
    H.AddStripeByMode(0, QString(), tArrPal{}, 1);
    ASSERT_EQ(H.GetNumStripes(), 1);
    EXPECT_DOUBLE_EQ(H.arrStripes[0].dMin, 37.5);
    EXPECT_DOUBLE_EQ(H.arrStripes[0].dMax, 62.5);
}

TEST(GraphViewerStripes, HiddenCaptionsLeaveInsertedStripesTheirNeighboursCaption)
{
    TCustomGraphViewer V = Line();
    V.nStripeMode = 1;
    V.bVisibleStripeCaption = true;
    V.AddStripe(1, 2, QStringLiteral("A"), tArrPal{}, 0);
    V.AddStripe(9, 10, QStringLiteral("B"), tArrPal{}, 0);
    V.bVisibleStripeCaption = false;
    V.AddStripe(6, 8, QStringLiteral("C"), tArrPal{}, 0);
    V.AddStripe(0.2, 0.5, QStringLiteral("D"), tArrPal{}, 0);
    V.AddStripe(12, 13, QStringLiteral("E"), tArrPal{}, 0);
    ASSERT_EQ(V.GetNumStripes(), 5);
    const char *Expected[] = {"A", "A", "A", "B", ""};
    for (int32_t s = 0; s < 5; ++s)
        EXPECT_EQ(V.arrStripes[size_t(s)].Caption, QLatin1String(Expected[s])) << s;
    EXPECT_EQ(V.arrStripes[1].dMin, 1);
    EXPECT_EQ(V.arrStripes[0].dMin, 0.2);
}

TEST(GraphViewerStripes, OrderedMovesStopAtNeighbours)
{
    TCustomGraphViewer V = Line();
    V.nStripeMode = 1;
    V.AddStripe(10, 20, QString(), tArrPal{}, 0);
    V.AddStripe(40, 50, QString(), tArrPal{}, 0);
    V.CursorArr[0].dX = 10;
    V.MoveStripe(1, GvModeStripeMove, -25);
    EXPECT_EQ(V.arrStripes[1].dMin, 21);
    EXPECT_EQ(V.arrStripes[1].dMax, 31);
    V.MoveStripe(0, GvModeStripeMove, 40);
    EXPECT_EQ(V.arrStripes[0].dMax, 20);
    // A neighbour beyond the break points: the extent limits the stripe.
    V.arrStripes[1].dMin = 500;
    V.arrStripes[1].dMax = 600;
    V.MoveStripe(0, GvModeStripeMove, 200);
    EXPECT_LE(V.arrStripes[0].dMax, 100);
    EXPECT_GE(V.arrStripes[0].dMin, 0);
}

TEST(GraphViewerStripes, CaptionBoxesStackWhereStripesOverlap)
{
    TCustomGraphViewer V = Line();
    V.bVisibleStripeCaption = true;
    for (const auto &[Lo, Hi] : {std::pair{10.0, 30.0}, std::pair{20.0, 40.0}, std::pair{70.0, 80.0}})
        V.AddStripe(Lo, Hi, QString(), tArrPal{}, 0);
    V.UpdateStripeCaptions([](const QString &) { return QSizeF(8, 10); });
    const QRectF A = V.arrStripes[0].TextRect, B = V.arrStripes[1].TextRect, C = V.arrStripes[2].TextRect;
    // Two boxes of 14 stacked with 5 between them around the plot's middle.
    EXPECT_EQ(A.height(), 14);
    EXPECT_EQ(A.top(), 60 + 50 - 16);
    EXPECT_EQ(B.top(), A.top() + 19);
    EXPECT_EQ(C.top(), 60 + 50 - 7);
    EXPECT_EQ(C.left(), V.PixelX(70));
    EXPECT_EQ(C.width(), 10);
    // A press on a caption box picks its stripe first.
    EXPECT_EQ(V.GetStripeIndexByMouse(B.center()), 1);
    EXPECT_EQ(V.GetStripeIndexByMouse(A.center()), 0);
}

TEST(GraphViewerColorRanges, BandCellsAndSelection)
{
    TCustomGraphViewer V = Line();
    V.bVisibleColorRanges = true;
    V.dMinX = -50;
    V.AddStripe(10, 30, QString(), tArrPal{}, 0);
    V.AddStripe(60, 80, QString(), tArrPal{}, 0);
    V.AddStripe(20, 40, QString(), tArrPal{}, 1);
    EXPECT_EQ(V.GetColorRangesRect(), QRectF(QPointF(50, 18), QPointF(150, 50)));
    EXPECT_EQ(V.GetColorRangeRect(1), QRectF(QPointF(110, 18), QPointF(130, 50)));
    EXPECT_EQ(V.GetColorRangeRect(5), QRectF());
    struct Case {
        double X, Y;
        int32_t Place, Range;
    };
    V.arrStripes[2].bVisible = false;
    // The hidden horizontal stripe would cover the whole band.
    for (const Case &C : {Case{120, 30, 2, 1}, Case{65, 30, 2, 0}, Case{100, 30, 2, 0}, Case{100, 55, -1, -1},
                          Case{115, 19, 2, 1}}) {
        V.nActColorRange = -7;
        Press(V, QPointF(C.X, C.Y), GvLeft);
        EXPECT_EQ(V.nMousePlace, C.Place) << C.X << "," << C.Y;
        EXPECT_EQ(V.nActColorRange, C.Place == 2 ? C.Range : -7) << C.X << "," << C.Y;
    }
}

TEST(GraphViewerMouse, PlacesModesAndAxisDrags)
{
    // Where a press lands and which buttons: the mode it starts.
    struct Case {
        const char *What;
        double X, Y;
        uint32_t Shift;
        int32_t Place, Mode;
    };
    const Case Cases[] = {
        {"plot, left", 100, 100, GvLeft, 0, GvModeCursor},
        {"plot, shift left", 100, 100, GvShift | GvLeft, 0, GvModePan},
        {"plot, right", 100, 100, GvRight, 0, GvModePan},
        {"plot, ctrl left", 100, 100, GvCtrl | GvLeft, 0, GvModeZoomBox},
        {"plot, alt", 100, 100, GvAlt | GvLeft, 0, GvModeNone},
        {"plot, meta", 100, 100, GvMeta | GvLeft, 0, GvModeNone},
        {"plot, middle", 100, 100, GvMiddle, 0, GvModeNone},
        {"below X, left half", 70, 180, GvLeft, 3, GvModeVisMinX},
        {"below X, right half", 130, 180, GvCtrl | GvLeft, 4, GvModeVisMaxX},
        {"below X, right button", 70, 180, GvRight, 3, GvModeShiftX},
        {"left of Y, upper", 20, 80, GvLeft, 5, GvModeVisMaxY},
        {"left of Y, lower", 20, 140, GvLeft, 6, GvModeVisMinY},
        {"left of Y, shift", 20, 140, GvShift | GvLeft, 6, GvModeShiftY},
        {"far below X", 70, 215, GvLeft, -1, GvModeNone},
    };
    for (const Case &C : Cases) {
        TCustomGraphViewer V = Line();
        Press(V, QPointF(C.X, C.Y), C.Shift);
        EXPECT_EQ(V.nMousePlace, C.Place) << C.What;
        EXPECT_EQ(V.nMouseMode, C.Mode) << C.What;
    }
    // Axis drags change their limit; fitting to the maximum Y stops the
    // upper half of the Y axis only.
    TCustomGraphViewer V = Line();
    Press(V, QPointF(70, 180), GvLeft);
    V.OnMouseMove(QPointF(80, 180));
    EXPECT_DOUBLE_EQ(V.dVisMinX, -10);
    EXPECT_DOUBLE_EQ(V.dVisMaxX, 100);
    V.OnMouseUp();
    V = Line();
    Press(V, QPointF(130, 170), GvRight);
    V.OnMouseMove(QPointF(120, 170));
    EXPECT_DOUBLE_EQ(V.dVisMinX, 10);
    EXPECT_DOUBLE_EQ(V.dVisMaxX, 110);
    V = Line();
    V.bGraphFittingToMaxY = true;
    Press(V, QPointF(20, 80), GvLeft);
    V.OnMouseMove(QPointF(20, 70));
    EXPECT_DOUBLE_EQ(V.dVisMaxY, 100);
    Press(V, QPointF(20, 140), GvLeft);
    V.OnMouseMove(QPointF(20, 130));
    EXPECT_DOUBLE_EQ(V.dVisMinY, -10);
    // Without changeable ranges the axes start nothing.
    V = Line();
    V.bChangeableVisibleMinMax = false;
    Press(V, QPointF(70, 180), GvLeft);
    EXPECT_EQ(V.nMouseMode, GvModeNone);
}

TEST(GraphViewerMouse, WheelZoomsAroundTheMouse)
{
    TCustomGraphViewer V = Line(1000);
    V.DefineMousePlace(QPointF(100, 100));
    V.OnMouseWheel(40, true);
    EXPECT_EQ(V.nMouseMode, GvModeWheel);
    EXPECT_DOUBLE_EQ(V.dVisMinX, 0.04);
    EXPECT_DOUBLE_EQ(V.dVisMaxX, 100 - 0.06);
    V.OnMouseWheel(40, false);
    EXPECT_NEAR(V.dVisMinX, 0.04 - 39.96 / 1000, 1e-12);
    // Outside the plot the wheel does nothing.
    V.DefineMousePlace(QPointF(10, 10));
    const double Before = V.dVisMinX;
    V.OnMouseWheel(40, true);
    EXPECT_EQ(V.dVisMinX, Before);
}

TEST(GraphViewerDecimation, EveryColumnKeepsTheExtentOfItsPoints)
{
    std::mt19937 Rng(7);
    std::normal_distribution<double> Noise(0, 1);
    TViewerPointArr P(100000);
    for (size_t i = 0; i < P.size(); ++i) {
        P[i].dX = double(i) * 0.01;
        P[i].dY = std::sin(double(i) * 1e-4) * 10 + Noise(Rng);
    }
    const int32_t Columns = 700;
    const double Lo = 100, Hi = 900;
    const std::vector<QPointF> D = GraphDecimate(P, Lo, Hi, Columns);
    EXPECT_LT(D.size(), size_t(Columns) * 4 + 8);
    // Per column, the lowest and highest Y of all points and of the kept ones.
    const auto Extents = [&](auto Each) {
        std::vector<std::pair<double, double>> E(size_t(Columns), {HUGE_VAL, -HUGE_VAL});
        Each([&](double X, double Y) {
            const double F = std::floor((X - Lo) * Columns / (Hi - Lo));
            if (F < 0 || F >= Columns)
                return;
            auto &[A, B] = E[size_t(F)];
            A = std::min(A, Y);
            B = std::max(B, Y);
        });
        return E;
    };
    const auto Full = Extents([&](auto Add) {
        for (const TViewerPoint &Q : P)
            Add(Q.dX, Q.dY);
    });
    const auto Kept = Extents([&](auto Add) {
        for (const QPointF &Q : D)
            Add(Q.x(), Q.y());
    });
    // Y spans 20 units over 600 pixels: one pixel is 1/30.
    for (size_t c = 0; c < Full.size(); ++c) {
        EXPECT_NEAR(Kept[c].first, Full[c].first, 1.0 / 30) << c;
        EXPECT_NEAR(Kept[c].second, Full[c].second, 1.0 / 30) << c;
    }
    // The line enters and leaves the range from the points beside it.
    EXPECT_LT(D.front().x(), Lo);
    EXPECT_GT(D.back().x(), Hi);
    // Points that are not finite are left out; a range of no width keeps all.
    TViewerPointArr Odd{{0, 1}, {NAN, 2}, {2, INFINITY}, {3, 4}};
    EXPECT_EQ(GraphDecimate(Odd, 0, 3, 100).size(), 2u);
    EXPECT_EQ(GraphDecimate(Odd, 1, 1, 100).size(), 2u);
    // A range too narrow for its columns per unit to be a number still puts
    // each point in the column of its place: ten points, ten columns apart.
    const double Tiny = 1e-320;
    TViewerPointArr Narrow(10);
    for (size_t i = 0; i < Narrow.size(); ++i)
        Narrow[i] = {Tiny * double(i) / 10, double(i % 3)};
    const std::vector<QPointF> N = GraphDecimate(Narrow, 0, Tiny, 100);
    ASSERT_EQ(N.size(), Narrow.size());
    for (size_t i = 0; i < N.size(); ++i)
        EXPECT_EQ(N[i].y(), Narrow[i].dY) << i;
}

TEST(GraphViewerAxes, LabelsOfEvenAndUnevenCalibrations)
{
    TCustomGraphViewer V = Line();
    V.nPrecisionAxisX = 2;
    V.dVisMinX = 0;
    V.dVisMaxX = 2.5;
    const auto X = V.GetAxisLabels(true, 400);
    ASSERT_FALSE(X.empty());
    EXPECT_EQ(X.front().stText, QStringLiteral("0"));
    EXPECT_EQ(X[1].stText, QStringLiteral("0.5"));
    // Uneven calibration: every n-th point's calibrated X.
    TCustomGraphViewer U;
    TSpcToGraphPrm P = PointsAt({1, 2, 4, 8, 16, 32});
    U.AddGraphToViewer(P);
    U.dVisMinX = 0;
    U.dVisMaxX = 5;
    const auto L = U.GetAxisLabels(true, 1000);
    ASSERT_EQ(L.size(), 6u);
    EXPECT_EQ(L[3].dValue, 3);
    EXPECT_EQ(L[3].stText, QStringLiteral("8"));
    // Long labels on a narrow axis: fewer of them, at a round step, each
    // within its share of the axis; short ones keep the step of their room.
    TCustomGraphViewer W = Line();
    W.nPrecisionAxisX = 0;
    W.dVisMinX = 0;
    W.dVisMaxX = 2.7e8;
    const auto Chars = [](const QString &T) { return 7.0 * double(T.size()); };
    const auto Plain = W.GetAxisLabels(true, 440);
    const auto Wide = W.GetAxisLabels(true, 440, Chars);
    ASSERT_EQ(Plain.size(), 6u); // 0 .. 2.5e8 by 5e7
    ASSERT_EQ(Wide.size(), 3u);  // 0, 1e8, 2e8
    EXPECT_EQ(Wide[1].dValue, 1e8);
    for (const auto &L : Wide)
        EXPECT_LE(Chars(L.stText), 440.0 / double(Wide.size() + 1) - 12) << L.stText.toStdString();
    W.dVisMaxX = 2.7;
    W.nPrecisionAxisX = 1;
    EXPECT_EQ(W.GetAxisLabels(true, 440, Chars).size(), W.GetAxisLabels(true, 440).size());
    // Nothing for a range that cannot be drawn.
    U.dVisMaxX = NAN;
    EXPECT_TRUE(U.GetAxisLabels(true, 1000).empty());
}

} // namespace
