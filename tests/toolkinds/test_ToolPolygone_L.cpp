// The polygon kind: what a point hits, the inside test against a drawn
// bitmap, the number box, drags, arrow keys and the vertex operations of its
// menu; and the keys of the focused image (Tab, PageUp/PageDown, Delete,
// Insert, arrows) with the events they raise.
#include "MessageBoxDriver.h"
#include "MessageCatcher.h"
#include "ToolKindFixture.h"

#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/PalBitmap_L.h"
#include "platform/KeyCodes.h"
#include "toolkinds/ImgToolModeRes_F.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolLabel_L.h"
#include "toolkinds/ToolPolygone_L.h"
#include "toolkinds/ToolPolyline_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace testutil;

namespace {

using PolygonKind = TToolKindFixture;

// ---------------------------------------------------------------------------
// Hit test and inside test

TEST_F(PolygonKind, HitPlacesOfBrokenAndFreePolygons)
{
    const int32_t Br = Make(ttPolygon, 1, {Dp(20, 20), Dp(80, 20), Dp(80, 70), Dp(20, 70)});
    const int32_t Fr = Make(ttPolygon, 0, {Dp(120, 20), Dp(180, 20), Dp(180, 70), Dp(150, 90), Dp(120, 70)});
    const struct {
        int32_t Tool, X, Y, Place;
    } Cases[] = {
        {Br, 21, 21, 1},   // vertex 0 as the first end of edge 1
        {Br, 80, 21, 5},   // vertex 1 as the second end of edge 1
        {Br, 50, 22, 10},  // along edge 1
        {Br, 20, 45, 10},  // along the closing edge
        {Br, 50, 45, 9},   // inside
        {Br, 50, 95, -1},  // outside
        {Fr, 150, 21, 1},  // edge 1
        {Fr, 181, 45, 2},  // edge 2
        {Fr, 165, 80, 3},  // edge 3
        {Fr, 120, 45, 5},  // the closing edge of 5 vertices
        {Fr, 150, 45, 9},  // inside
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Hit(C.Tool, C.X, C.Y), C.Place) << C.X << "," << C.Y;
    // With resizing off, every part of a polygon moves it whole.
    B->ImgArr[0].OprHdrImg.bIsSizePolygonEnable = 0;
    EXPECT_EQ(Hit(Br, 21, 21), 9);
    EXPECT_EQ(Hit(Br, 50, 22), 9);
    EXPECT_EQ(Hit(Fr, 181, 45), 9);
}

// The hover test passes over edges far from the pointer's row: on a long
// wavy outline, every point it does not find on an edge is inside exactly
// where the plain walk over all edges says so.
TEST_F(PolygonKind, HoverOverALongOutlineAgreesWithThePlainInsideTest)
{
    TDynDoublePointArr P;
    for (int32_t i = 0; i < 3000; ++i) {
        const double A = 2 * 3.14159265358979 * i / 3000;
        const double R = 70 + 25 * std::sin(17 * A) + 0.37;
        P.push_back(Dp(100 + R * std::cos(A), 100 + R * std::sin(A) * 0.8));
    }
    const int32_t Fr = Make(ttPolygon, 0, {});
    Rec(Fr).DblCoord = P;
    int32_t Inside = 0, Wrong = 0;
    for (int32_t y = 0; y < 200; y += 3)
        for (int32_t x = 0; x < 200; x += 3) {
            const int32_t Place = Hit(Fr, x, y);
            if (Place > 0 && Place != 9)
                continue; // on an edge
            const bool In = ToolPolygoneIsInsidePts(P, x, y);
            Inside += In;
            Wrong += (Place == 9) != In;
        }
    EXPECT_GT(Inside, 300);
    EXPECT_EQ(Wrong, 0);
}

TEST_F(PolygonKind, FewerThanTwoVerticesAreNeverHit)
{
    const int32_t One = Make(ttPolygon, 1, {Dp(20, 20)});
    const int32_t None = Make(ttPolygon, 0, {});
    EXPECT_EQ(Hit(One, 20, 20), -1);
    EXPECT_EQ(Hit(None, 0, 0), -1);
    EXPECT_FALSE(ToolPolygoneIsInside(B, 0, One, 20, 20));
}

// Pixels an edge passes through, found by walking along it in small steps.
std::set<std::pair<int32_t, int32_t>> EdgePixels(const std::vector<TPoint> &Pts)
{
    std::set<std::pair<int32_t, int32_t>> R;
    for (size_t i = 0; i < Pts.size(); ++i) {
        const TPoint &A = Pts[i], &B = Pts[(i + 1) % Pts.size()];
        for (int32_t k = 0; k <= 4096; ++k) {
            const double X = A.X + (B.X - A.X) * (k / 4096.0), Y = A.Y + (B.Y - A.Y) * (k / 4096.0);
            R.insert({int32_t(std::floor(X)), int32_t(std::floor(Y))});
        }
    }
    return R;
}

// The inside test against the polygon drawn on an 8-bit bitmap of its
// bounds (black, a white fill, the black one-pixel pen), pixel by pixel:
// every pixel the test calls inside is white, and a white pixel it leaves
// out lies on an edge, where the pen's pixels fall (the pen picks one pixel
// of those an edge crosses in each row or column).
TEST_F(PolygonKind, InsideMatchesTheDrawnBitmap)
{
    const std::vector<std::vector<TPoint>> Shapes = {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{2, 1}, {17, 4}, {9, 15}},
        {{0, 5}, {6, 0}, {13, 5}, {6, 13}},
        {{1, 1}, {20, 1}, {20, 14}, {11, 6}, {1, 14}},
        {{0, 0}, {12, 9}, {0, 9}, {12, 0}}, // crossing edges
        {{3, 0}, {5, 17}, {0, 9}, {19, 8}, {11, 2}},
    };
    for (size_t s = 0; s < Shapes.size(); ++s) {
        const std::vector<TPoint> &Pts = Shapes[s];
        TRect Bd;
        ASSERT_TRUE(PolygonBounds(Pts, int32_t(Pts.size()) - 1, Bd, true));
        TBitmap *Bmp = nullptr;
        ASSERT_TRUE(BmpCreate8(Bmp, Bd.Right - Bd.Left, Bd.Bottom - Bd.Top, 0));
        TCanvas &C = Bmp->Canvas();
        C.Brush = TCanvasBrush{clBlack, bsSolid};
        C.FillRect({0, 0, Bmp->Width(), Bmp->Height()});
        C.Brush = TCanvasBrush{clWhite, bsSolid};
        C.Pen = TCanvasPen{clBlack, 1, psSolid, pmCopy};
        std::vector<TPoint> Shifted;
        for (const TPoint &Q : Pts)
            Shifted.push_back({Q.X - Bd.Left, Q.Y - Bd.Top});
        C.Polygon(Shifted);
        TDynDoublePointArr D;
        for (const TPoint &Q : Pts)
            D.push_back({double(Q.X), double(Q.Y)});
        const auto OnEdge = EdgePixels(Pts);
        int32_t Wrong = 0, Inside = 0;
        QString Map;
        for (int32_t y = Bd.Top - 1; y <= Bd.Bottom + 1; ++y) {
            for (int32_t x = Bd.Left - 1; x <= Bd.Right + 1; ++x) {
                int32_t V = 0;
                const bool Drawn = BmpGetPixelValue(x - Bd.Left, y - Bd.Top, Bmp, V) && V > 0;
                const bool In = ToolPolygoneIsInsidePts(D, x, y);
                const bool Bad = In ? !Drawn : Drawn && !OnEdge.count({x, y});
                Wrong += Bad;
                Inside += In;
                Map += Bad ? '!' : In ? '#' : Drawn ? '-' : '.';
            }
            Map += '\n';
        }
        delete Bmp;
        EXPECT_EQ(Wrong, 0) << "shape " << s << "\n" << Map.toStdString();
        EXPECT_GT(Inside, 0) << s;
    }
}

TEST_F(PolygonKind, RightColumnAndBottomRowAreNeverInside)
{
    // Slanted sides leave the last column and row to the fill, yet they lie
    // outside the box the bitmap has.
    const TDynDoublePointArr D = {Dp(0, 0), Dp(30, 0), Dp(30, 20), Dp(0, 20)};
    for (int32_t y = 1; y < 19; ++y)
        EXPECT_FALSE(ToolPolygoneIsInsidePts(D, 30, y)) << y;
    for (int32_t x = 1; x < 29; ++x)
        EXPECT_FALSE(ToolPolygoneIsInsidePts(D, x, 20)) << x;
    EXPECT_TRUE(ToolPolygoneIsInsidePts(D, 15, 10));
    // Far coordinates come from files and drags: no box is made of them.
    const TDynDoublePointArr Far = {Dp(-2e9, -2e9), Dp(2e9, -2e9), Dp(2e9, 2e9), Dp(-2e9, 2e9)};
    EXPECT_TRUE(ToolPolygoneIsInsidePts(Far, 0, 0));
}

TEST_F(PolygonKind, NumberBoxByLabelPosition)
{
    const int32_t T = Make(ttPolygon, 1, {Dp(0, 0), Dp(10, 0), Dp(10, 10), Dp(0, 10)});
    TBitmap Bmp;
    Bmp.SetPixelFormat(pf32bit);
    Bmp.SetSize(50, 50);
    Rec(T).BufPxl.bpCanvas = &Bmp.Canvas();
    const int32_t W = Bmp.Canvas().TextWidth(QStringLiteral("999")), H = Bmp.Canvas().TextHeight(QStringLiteral("999"));
    const struct {
        int32_t Code;
        TPoint TopLeft;
    } Cases[] = {
        {4, {10, 10}},              // the first of the lowest vertices
        {9, {5 - W / 2 - 2, 5 - H / 2}}, // the mean
        {2, {0 - W, 0 - H}},        // leftmost: vertex 0
        {5, {0 - W, 0 - H}},        // an unknown code behaves as 2
        {6, {10, 0}},
        {8, {-W, -H}},
        {11, {-W, -H}},
    };
    for (const auto &C : Cases) {
        Rec(T).Params[0] = C.Code;
        TRect Box;
        ASSERT_TRUE(ToolNumberRectPolygon(B, 0, T, 1.0, Bmp.Canvas(), Box));
        EXPECT_EQ(Box.Left, C.TopLeft.X) << C.Code;
        EXPECT_EQ(Box.Top, C.TopLeft.Y) << C.Code;
        EXPECT_EQ(Box.Right - Box.Left, W);
        EXPECT_EQ(Box.Bottom - Box.Top, H + 2);
    }
    Rec(T).BufPxl.bpCanvas = nullptr;
}

// ---------------------------------------------------------------------------
// Drags

TEST_F(PolygonKind, VertexAndEdgeDragsMoveTheGrabbedToolsOwnVertices)
{
    const int32_t T = Make(ttPolygon, 1, {Dp(20, 20), Dp(80, 20), Dp(80, 70), Dp(20, 70)});
    // Another tool's pick left the global vertex elsewhere: it is not read.
    ImgToolStateGet()->PolylinePntNum = 3;
    Rec(T).iActPoint = 1;
    Drag(T, 5, {80, 20}, {85, 15});
    ExpectPoints(Rec(T), {Dp(20, 20), Dp(85, 15), Dp(80, 70), Dp(20, 70)});
    // The edge of the last vertex closes to vertex 0.
    Rec(T).iActPoint = 3;
    Rec(T).nShowMode = 1;
    Drag(T, 10, {20, 45}, {18, 45});
    ExpectPoints(Rec(T), {Dp(18, 20), Dp(85, 15), Dp(80, 70), Dp(18, 70)});
    // An active vertex from a file past the list moves nothing.
    Rec(T).iActPoint = 9;
    Drag(T, 5, {80, 70}, {90, 90});
    ExpectPoints(Rec(T), {Dp(18, 20), Dp(85, 15), Dp(80, 70), Dp(18, 70)});
    // Shift with the left button, and the inside, move the whole polygon.
    Rec(T).iActPoint = 1;
    Drag(T, 5, {85, 15}, {86, 17}, ssShift | ssLeft);
    Drag(T, 9, {50, 40}, {51, 40});
    ExpectPoints(Rec(T), {Dp(20, 22), Dp(87, 17), Dp(82, 72), Dp(20, 72)});
}

TEST_F(PolygonKind, ADisabledOrUnresizablePolygonKeepsItsVertices)
{
    const int32_t T = Make(ttPolygon, 1, {Dp(20, 20), Dp(80, 20), Dp(80, 70), Dp(20, 70)});
    Rec(T).iActPoint = 1;
    Rec(T).Enable = 0;
    Drag(T, 5, {80, 20}, {90, 30});
    Rec(T).Enable = 1;
    Rec(T).bCanResizeLength = Rec(T).bCanResizeWidth = 0;
    Drag(T, 5, {80, 20}, {90, 30});
    ExpectPoints(Rec(T), {Dp(20, 20), Dp(80, 20), Dp(80, 70), Dp(20, 70)});
}

TEST_F(PolygonKind, APressTakesTheGroupFromTheGroupIndex)
{
    const int32_t T = Make(ttPolygon, 1, {Dp(20, 20), Dp(80, 20), Dp(80, 70), Dp(20, 70)});
    Rec(T).GroupIndex = 5;
    tImgToolState &S = *ImgToolStateGet();
    S.hMouseImg = 0;
    S.MouseToolInd = T;
    S.MouseToolType = ttPolygon;
    S.KeyShiftState = ssLeft;
    S.MouseToolPos = 9;
    ToolMouseGrab(B);
    EXPECT_EQ(S.MousePlgnGrp, 5);
    int32_t G = -1;
    ImgGetPolygonGroup(B, 0, G);
    Event(T, 9, 1, {50, 50});
    ImgGetPolygonGroup(B, 0, G);
    EXPECT_EQ(G, 5);
    // A free polygon's press does the same by itself.
    const int32_t F = Make(ttPolygon, 0, {Dp(120, 20), Dp(180, 20), Dp(180, 70)});
    Rec(F).GroupIndex = 3;
    S.MouseCaptureMode = false;
    Event(F, 9, 1, {160, 40});
    ImgGetPolygonGroup(B, 0, G);
    EXPECT_EQ(G, 3);
}

TEST_F(PolygonKind, FreehandVerticesFollowAboutEveryFiveWindowPixels)
{
    for (const double Zoom : {1.0, 10.0}) {
        B->ImgArr[0].DataHdrImg.ZoomCoeffImg = Zoom;
        const int32_t T = Make(ttPolygon, 0, {Dp(10, 10)});
        Events.Delivered();
        ImgToolStateGet()->MouseCaptureX = 10;
        ImgToolStateGet()->MouseCaptureY = 10;
        // Window points; the image point is the window point over the zoom.
        const int32_t Z = int32_t(Zoom);
        for (int32_t i = 1; i <= 12; ++i)
            Event(T, 0, 2, {(10 + i) * Z, 10 * Z}, 2);
        const size_t Expect = Zoom == 1 ? 3 : 13; // a vertex every 5 or every 1
        EXPECT_EQ(Rec(T).DblCoord.size(), Expect) << Zoom;
        Event(T, 0, 3, {22 * Z, 10 * Z}, 2);
        const auto Got = Events.Delivered();
        const bool Complete = std::any_of(Got.begin(), Got.end(), [&](const TRecEvent &E) {
            return E.Window && E.Id == EvtWndPolygonComplete && E.P3 == T;
        });
        EXPECT_TRUE(Complete) << Zoom;
        ImgToolListSetLength(B, 0, 0);
    }
    // Two vertices: no events, no history.
    B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 1;
    const int32_t T = Make(ttPolygon, 0, {Dp(10, 10)});
    const size_t History = B->ImgArr[0].OprHdrImg.ToolsHistory.HistoryBuff.size();
    Events.Delivered();
    Event(T, 0, 2, {16, 10}, 2);
    Event(T, 0, 3, {16, 10}, 2);
    const auto Ev = Ids();
    EXPECT_FALSE(Has(Ev, EvtWndToolCreateEnded));
    EXPECT_FALSE(Has(Ev, EvtWndPolygonComplete));
    EXPECT_EQ(B->ImgArr[0].OprHdrImg.ToolsHistory.HistoryBuff.size(), History);
}

// ---------------------------------------------------------------------------
// Keys of the kind

TEST_F(PolygonKind, ArrowKeysMoveVerticesOnWholePixels)
{
    const int32_t Fr = Make(ttPolygon, 0, {Dp(10.4, 10.6), Dp(30, 10), Dp(20, 30)});
    EXPECT_TRUE(ToolPolygoneKeyDown(B, 0, Fr, VkRight, false, false, false));
    ExpectPoints(Rec(Fr), {Dp(11, 11), Dp(31, 10), Dp(21, 30)});

    const int32_t Br = Make(ttPolygon, 1, {Dp(20, 20), Dp(80, 20), Dp(80, 70), Dp(20, 70)});
    Rec(Br).Hitplace = hpPolygoneEdgeEnd;
    Rec(Br).iActPoint = 2;
    EXPECT_TRUE(ToolPolygoneKeyDown(B, 0, Br, VkDown, false, false, false));
    ExpectPoints(Rec(Br), {Dp(20, 20), Dp(80, 20), Dp(80, 71), Dp(20, 70)});
    Rec(Br).Hitplace = hpPolygoneEdge;
    Rec(Br).iActPoint = 3;
    Rec(Br).nShowMode = 1;
    EXPECT_TRUE(ToolPolygoneKeyDown(B, 0, Br, VkLeft, false, false, false));
    ExpectPoints(Rec(Br), {Dp(19, 20), Dp(80, 20), Dp(80, 71), Dp(19, 70)});
    // A vertex key while an edge is active does nothing.
    Rec(Br).Hitplace = hpPolygoneEdgeStart;
    EXPECT_FALSE(ToolPolygoneKeyDown(B, 0, Br, VkLeft, false, false, false));

    // Tools-bound: a move that would leave the image is refused whole.
    B->bIsToolsBound = true;
    const int32_t Edge = Make(ttPolygon, 0, {Dp(0, 5), Dp(10, 5), Dp(5, 9)});
    EXPECT_FALSE(ToolPolygoneKeyDown(B, 0, Edge, VkLeft, false, false, false));
    ExpectPoints(Rec(Edge), {Dp(0, 5), Dp(10, 5), Dp(5, 9)});
}

// ---------------------------------------------------------------------------
// Vertex operations

TEST_F(PolygonKind, AddPointOnTheLastEdgeBecomesVertexZero)
{
    const int32_t T = Make(ttPolygon, 1, {Dp(0, 0), Dp(10, 0), Dp(10, 10), Dp(0, 10)});
    Rec(T).iActPoint = 3;
    ToolPolygoneAddPoint(B, 0, T);
    ExpectPoints(Rec(T), {Dp(0, 5), Dp(0, 0), Dp(10, 0), Dp(10, 10), Dp(0, 10)});
    EXPECT_EQ(Rec(T).iActPoint, 0);
    EXPECT_EQ(Rec(T).nShowMode, 0);
    const auto Ev = Events.Delivered();
    for (const intptr_t Id : {intptr_t(EvtWndToolsKeyed), intptr_t(EvtBufImgDataChanged),
                              intptr_t(EvtBufMagnifierRefresh), intptr_t(EvtBufToolsChanged)})
        EXPECT_TRUE(Has(EventIds(Ev), Id)) << Id;
    // Free polygons and a triangle's neighbours of 2 vertices take none.
    const int32_t F = Make(ttPolygon, 0, {Dp(0, 0), Dp(10, 0), Dp(10, 10)});
    ToolPolygoneAddPoint(B, 0, F);
    EXPECT_EQ(Rec(F).DblCoord.size(), 3u);
}

TEST_F(PolygonKind, DeletePointLeavesTheEdgeBeforeItActive)
{
    const int32_t T = Make(ttPolygon, 1, {Dp(0, 0), Dp(10, 0), Dp(20, 5), Dp(10, 10), Dp(0, 10)});
    ToolPolygoneDeletePoint(B, 0, T, false);
    ExpectPoints(Rec(T), {Dp(10, 0), Dp(20, 5), Dp(10, 10), Dp(0, 10)});
    EXPECT_EQ(Rec(T).iActPoint, 3);
    EXPECT_EQ(Rec(T).nShowMode, 1);
    // An edge active, or 3 vertices: nothing.
    ToolPolygoneDeletePoint(B, 0, T, false);
    EXPECT_EQ(Rec(T).DblCoord.size(), 4u);
    Rec(T).nShowMode = 0;
    Rec(T).iActPoint = 2;
    ToolPolygoneDeletePoint(B, 0, T, false);
    ToolPolygoneDeletePoint(B, 0, T, false);
    EXPECT_EQ(Rec(T).DblCoord.size(), 3u);
    // Asked and refused: nothing.
    const int32_t U = Make(ttPolygon, 1, {Dp(0, 0), Dp(10, 0), Dp(20, 5), Dp(10, 10)});
    {
        TMessageCatcher No;
        ToolPolygoneDeletePoint(B, 0, U, true);
        EXPECT_EQ(No.Messages.size(), 1);
    }
    EXPECT_EQ(Rec(U).DblCoord.size(), 4u);
}

TEST_F(PolygonKind, FormsReplaceTheVertices)
{
    const TDynDoublePointArr Six = {Dp(0, 0), Dp(10, 2), Dp(20, 0), Dp(22, 10), Dp(10, 14), Dp(0, 10)};
    TToolImg R;
    R.TypeTool = ttPolygon;
    R.DblCoord = Six;
    R.iActPoint = 5;
    EXPECT_TRUE(ToolPolygoneSetForm(R, 4));
    ASSERT_EQ(R.DblCoord.size(), 4u);
    EXPECT_EQ(R.iActPoint, 3);
    R.DblCoord = Six;
    EXPECT_TRUE(ToolPolygoneSetForm(R, 1));
    ASSERT_EQ(R.DblCoord.size(), 6u);
    EXPECT_NEAR(R.DblCoord.front().X, R.DblCoord.back().X, 1e-9);
    EXPECT_NEAR(R.DblCoord.front().Y, R.DblCoord.back().Y, 1e-9);
    R.DblCoord = {Dp(0, 0), Dp(10, 0), Dp(5, 8)};
    EXPECT_FALSE(ToolPolygoneSetForm(R, 3));
    EXPECT_EQ(R.DblCoord.size(), 3u);
    EXPECT_FALSE(ToolPolygoneSetForm(R, 7));
    R.TypeTool = ttPolyline;
    EXPECT_FALSE(ToolPolygoneSetForm(R, 0));
}

// ---------------------------------------------------------------------------
// Keys of the focused image

TEST_F(PolygonKind, PageKeysWrapAndAnnounce)
{
    const int32_t A = Make(ttPolygon, 1, {Dp(0, 0), Dp(10, 0), Dp(5, 8)});
    const int32_t C = Make(ttPolygon, 1, {Dp(30, 0), Dp(40, 0), Dp(35, 8)});
    ImgToolSetCurrType(B, 0, ttPolygon, -1);
    ImgToolActivate(B, 0, C);
    Events.Delivered();
    EXPECT_TRUE(Key(33)); // PageUp: next, wrapping to the first
    EXPECT_TRUE(ImgToolGetActive(B, 0, A));
    const auto Ev = Ids();
    for (const intptr_t Id : {intptr_t(EvtWndToolsKeyed), intptr_t(EvtBufImgDataChanged),
                              intptr_t(EvtBufMagnifierRefresh), intptr_t(EvtBufToolsChanged)})
        EXPECT_TRUE(Has(Ev, Id)) << Id;
    EXPECT_TRUE(Key(34)); // PageDown: previous, wrapping to the last
    EXPECT_TRUE(ImgToolGetActive(B, 0, C));
    // Key up does nothing.
    EXPECT_FALSE(Key(33, false, false, false));
    EXPECT_TRUE(ImgToolGetActive(B, 0, C));
}

// Home and End step through the active tool's handles and take the image's
// Cursor there; key up does nothing.
TEST_F(PolygonKind, HomeAndEndStepThroughHandlesAndTheCursorFollows)
{
    int32_t Cur = -1;
    ASSERT_TRUE(ImgToolFindActive(B, 0, ttCursor, -1, Cur) && Cur >= 0);
    const int32_t P = Make(ttRectangle, 0, {Dp(20, 10), Dp(60, 40)});
    Rec(P).Params[0] = 40;
    Rec(P).Params[1] = 30;
    Rec(P).Hitplace = 2; // the rectangle's handles: 2, 1, 8 ... 3, 9
    ImgToolSetCurrType(B, 0, ttRectangle, -1);
    ImgToolActivate(B, 0, P);
    std::set<int32_t> Seen;
    for (const uint16_t K : {uint16_t(36), uint16_t(36), uint16_t(35)}) {
        const int32_t Before = ImgToolGetHitplace(B, 0, P);
        ASSERT_TRUE(Key(K)) << K;
        const int32_t Place = ImgToolGetHitplace(B, 0, P);
        EXPECT_NE(Place, Before) << K;
        Seen.insert(Place);
        EXPECT_EQ(ImgToolStateGet()->MouseToolPos, Place);
        int32_t HX = 0, HY = 0, CX = 0, CY = 0;
        ToolGetHandlePoint(B, 0, P, HX, HY, Place);
        ImgToolGetPointXY(B, 0, Cur, 0, CX, CY);
        EXPECT_EQ(CX, HX) << K;
        EXPECT_EQ(CY, HY) << K;
    }
    EXPECT_GE(Seen.size(), 2u);
    const int32_t Kept = ImgToolGetHitplace(B, 0, P);
    EXPECT_FALSE(Key(36, false, false, false));
    EXPECT_EQ(ImgToolGetHitplace(B, 0, P), Kept);
}

TEST_F(PolygonKind, ArrowsReachTheActiveKindButNotWithCtrl)
{
    const int32_t T = Make(ttPolygon, 0, {Dp(10, 10), Dp(30, 10), Dp(20, 30)});
    ImgToolSetCurrType(B, 0, ttPolygon, -1);
    ImgToolActivate(B, 0, T);
    Events.Delivered();
    EXPECT_FALSE(Key(VkLeft, true));
    ExpectPoints(Rec(T), {Dp(10, 10), Dp(30, 10), Dp(20, 30)});
    EXPECT_TRUE(Ids().empty());
    EXPECT_TRUE(Key(VkLeft));
    ExpectPoints(Rec(T), {Dp(9, 10), Dp(29, 10), Dp(19, 30)});
    const auto Ev = Ids();
    EXPECT_TRUE(Has(Ev, EvtWndPolygonChanged));
    EXPECT_TRUE(Has(Ev, EvtWndToolsKeyed));
    // A disabled tool ignores arrows.
    Rec(T).Enable = 0;
    EXPECT_FALSE(Key(VkLeft));
    ExpectPoints(Rec(T), {Dp(9, 10), Dp(29, 10), Dp(19, 30)});
}

TEST_F(PolygonKind, DeleteRemovesAPointByTheActiveToolsOwnKind)
{
    TMessageBoxCollector Yes;
    // The type set for new polylines is flexible; this one is broken.
    ImgToolStateGet()->PolylineType = 1;
    ImgToolStateGet()->PolygoneType = 0;
    const int32_t L = Make(ttPolyline, 0, {Dp(0, 0), Dp(10, 0), Dp(20, 5)});
    ImgToolSetCurrType(B, 0, ttPolyline, -1);
    ImgToolActivate(B, 0, L);
    Rec(L).iActPoint = 1;
    Key(46);
    ASSERT_TRUE(ImgToolIsValid(B, 0, L));
    ExpectPoints(Rec(L), {Dp(0, 0), Dp(20, 5)});

    const int32_t G = Make(ttPolygon, 1, {Dp(0, 0), Dp(10, 0), Dp(10, 10), Dp(0, 10)});
    ImgToolSetCurrType(B, 0, ttPolygon, -1);
    ImgToolActivate(B, 0, G);
    Rec(G).iActPoint = 2;
    Key(46);
    ASSERT_TRUE(ImgToolIsValid(B, 0, G));
    ExpectPoints(Rec(G), {Dp(0, 0), Dp(10, 0), Dp(0, 10)});
    // 3 vertices: the tool goes.
    Key(46);
    EXPECT_FALSE(ImgToolIsValid(B, 0, G) && ImgToolGetType(B, 0, G) == ttPolygon);
    // While drawing, Delete does nothing.
    const int32_t D = Make(ttPolygon, 1, {Dp(0, 0), Dp(10, 0), Dp(10, 10), Dp(0, 10)});
    ImgToolActivate(B, 0, D);
    ImgSetToolMode(B, 0, tmCreating, ttPolygon, -1);
    Key(46);
    EXPECT_EQ(Rec(D).DblCoord.size(), 4u);
    ImgSetToolMode(B, 0, tmNone, -1, -1);
}

TEST_F(PolygonKind, InsertArmsCreationOnlyOutsideIt)
{
    ImgToolSetCurrType(B, 0, ttPolygon, -1);
    EXPECT_FALSE(Key(45, false, true)); // Shift+Insert: nothing
    int32_t Mode = 0, NT = -1, NS = -1;
    ImgGetToolMode(B, 0, Mode, NT, NS);
    EXPECT_EQ(Mode, tmNone);
    Key(45);
    ImgGetToolMode(B, 0, Mode, NT, NS);
    EXPECT_EQ(Mode, tmCreateWait);
    EXPECT_EQ(NT, ttPolygon);
    EXPECT_EQ(ImgToolStateGet()->MouseToolInd, -1);
}

} // namespace

// ---------------------------------------------------------------------------
// Polyline: shares the polygon's moves and vertex drags

namespace {

using PolylineKind = TToolKindFixture;

TEST_F(PolylineKind, HitPlacesOfBrokenFlexibleAndStripe)
{
    const int32_t Br = Make(ttPolyline, 0, {Dp(20, 50), Dp(80, 50), Dp(80, 90)});
    const int32_t Fl = Make(ttPolyline, 1, {Dp(120, 20), Dp(180, 20)});
    EXPECT_EQ(Hit(Br, 20, 50), 1);
    EXPECT_EQ(Hit(Br, 80, 51), 5);
    EXPECT_EQ(Hit(Br, 50, 52), 10);
    EXPECT_EQ(Hit(Br, 50, 70), -1); // no closing segment, no inside
    EXPECT_EQ(Hit(Fl, 120, 20), 10);
    EXPECT_EQ(Hit(Fl, 150, 21), 10);
    // Shown as a stripe of half-width 20: its long edges are hit places 2.
    Rec(Br).Params[1] = 20;
    ImgToolStateGet()->IsStripePolyline = true;
    EXPECT_EQ(Hit(Br, 50, 30), 2);
    EXPECT_EQ(Hit(Br, 50, 71), 2);
    EXPECT_EQ(Hit(Br, 50, 50), 10);
    // Resizing off: every hit moves.
    B->ImgArr[0].OprHdrImg.bIsSizePolylineEnable = 0;
    EXPECT_EQ(Hit(Br, 20, 50), 10);
    EXPECT_EQ(Hit(Br, 50, 30), 10);
    // One vertex is never hit.
    const int32_t One = Make(ttPolyline, 0, {Dp(10, 10)});
    EXPECT_EQ(Hit(One, 10, 10), -1);
}

TEST_F(PolylineKind, DragsFollowTheGrabbedVertexSegmentAndStripeEdge)
{
    const int32_t T = Make(ttPolyline, 0, {Dp(20, 50), Dp(80, 50), Dp(80, 90)});
    Rec(T).Params[1] = 20;
    ImgToolStateGet()->IsStripePolyline = true;
    // The stripe edge: the half-width follows the distance from the segment's line.
    Rec(T).iActPoint = 0;
    Drag(T, 2, {50, 30}, {50, 20});
    EXPECT_DOUBLE_EQ(Rec(T).Params[1], 30);
    // The last vertex has no segment after it: the half-width becomes 0.
    Rec(T).iActPoint = 2;
    Drag(T, 2, {50, 20}, {50, 25});
    EXPECT_DOUBLE_EQ(Rec(T).Params[1], 0);
    ImgToolStateGet()->IsStripePolyline = false;
    // A segment of the last vertex reads nothing past the list.
    Rec(T).nShowMode = 1;
    Drag(T, 10, {80, 70}, {85, 70});
    ExpectPoints(Rec(T), {Dp(20, 50), Dp(80, 50), Dp(80, 90)});
    Rec(T).iActPoint = 1;
    Drag(T, 10, {80, 70}, {85, 70});
    ExpectPoints(Rec(T), {Dp(20, 50), Dp(85, 50), Dp(85, 90)});
    // A flexible polyline moves whole from any of its points.
    const int32_t F = Make(ttPolyline, 1, {Dp(120, 20), Dp(180, 20)});
    Drag(F, 10, {120, 20}, {121, 23});
    ExpectPoints(Rec(F), {Dp(121, 23), Dp(181, 23)});
    // Resizing off: a broken polyline's vertex stays unless Shift moves it all.
    B->ImgArr[0].OprHdrImg.bIsSizePolylineEnable = 0;
    Rec(T).nShowMode = 0;
    Drag(T, 10, {85, 50}, {90, 50});
    ExpectPoints(Rec(T), {Dp(20, 50), Dp(85, 50), Dp(85, 90)});
    Drag(T, 10, {85, 50}, {86, 50}, ssShift | ssLeft);
    ExpectPoints(Rec(T), {Dp(21, 50), Dp(86, 50), Dp(86, 90)});
}

TEST_F(PolylineKind, FlexibleDrawingAddsAVertexPerImagePixel)
{
    B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 4;
    const int32_t T = Make(ttPolyline, 1, {Dp(10, 10)});
    ImgToolStateGet()->MouseCaptureX = 10;
    ImgToolStateGet()->MouseCaptureY = 10;
    for (const int32_t X : {41, 43, 44, 45, 48, 52})
        Event(T, 0, 2, {X, 40}, 2);
    // Window 41, 43 lie in image pixel 10; 44..47 in 11; 48 in 12; 52 in 13.
    ExpectPoints(Rec(T), {Dp(10, 10), Dp(11, 10), Dp(12, 10), Dp(13, 10)});
}

TEST_F(PolylineKind, ReleasesKeepAHistoryOnlyInTheMainBuffer)
{
    const int32_t T = Make(ttPolyline, 0, {Dp(20, 50), Dp(80, 50)});
    Rec(T).iActPoint = 1;
    const auto &H = B->ImgArr[0].OprHdrImg.ToolsHistory.HistoryBuff;
    const size_t Before = H.size();
    Drag(T, 5, {80, 50}, {82, 50});
    EXPECT_EQ(H.size(), Before);
    const QString Kept = MainImgBuff.NameBuff;
    MainImgBuff.NameBuff = QStringLiteral("kinds");
    Drag(T, 5, {82, 50}, {84, 50});
    MainImgBuff.NameBuff = Kept;
    EXPECT_EQ(H.size(), Before + 1);
}

TEST_F(PolylineKind, ArrowKeysMoveTheActiveVertexOrSegment)
{
    const int32_t T = Make(ttPolyline, 0, {Dp(20, 50), Dp(80, 50), Dp(80, 90)});
    Rec(T).iActPoint = 0;
    Rec(T).nShowMode = 1;
    EXPECT_TRUE(ToolPolylineKeyDown(B, 0, T, VkDown, false, false, false));
    ExpectPoints(Rec(T), {Dp(20, 51), Dp(80, 51), Dp(80, 90)});
    Rec(T).iActPoint = 2;
    Rec(T).nShowMode = 0;
    EXPECT_TRUE(ToolPolylineKeyDown(B, 0, T, VkRight, false, false, false));
    ExpectPoints(Rec(T), {Dp(20, 51), Dp(80, 51), Dp(81, 90)});
    // A segment after the last vertex, from a file: nothing.
    Rec(T).nShowMode = 1;
    EXPECT_FALSE(ToolPolylineKeyDown(B, 0, T, VkRight, false, false, false));
    EXPECT_TRUE(ToolPolylineKeyDown(B, 0, T, VkLeft, false, true, false));
    ExpectPoints(Rec(T), {Dp(19, 51), Dp(79, 51), Dp(80, 90)});
}

} // namespace

// The measurement label of both kinds hangs left of and below the first of
// the leftmost points, wherever that point lies in the list, clear of the
// stretch going up and right from it.
TEST_F(PolylineKind, LabelHangsFromTheLeftmostPoint)
{
    TToolLegendViewProps &V = B->ToolLegendViewProps;
    V.bIsPaintToolLegend = V.bIsPaintToolLen = V.bIsPaintToolArea = V.bIsPaintToolPrmName = true;
    V.bIsPaintToolSum = V.bIsPaintToolLegUns = false;
    // The bounds of the drawn label's pixels.
    auto LabelBox = [&](int32_t T) {
        Rec(T).Visible = 1;
        TBitmap Bmp;
        Bmp.SetSize(200, 100);
        Bmp.Image().fill(Qt::black);
        ToolKindDrawLabel(B, 0, T, 1.0, 0, 0, &Bmp.Canvas(), false);
        TRect R{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int32_t Y = 0; Y < 100; ++Y)
            for (int32_t X = 0; X < 200; ++X)
                if ((Bmp.Image().pixel(X, Y) & 0xFFFFFF) != 0)
                    R = TRect{std::min(R.Left, X), std::min(R.Top, Y), std::max(R.Right, X), std::max(R.Bottom, Y)};
        return R;
    };
    const struct {
        int32_t Type;
        std::initializer_list<TDoublePoint> Pts;
        TPoint Leftmost;
    } Cases[] = {
        {ttPolygon, {Dp(190, 60), Dp(170, 80), Dp(120, 30), Dp(160, 10)}, {120, 30}},
        {ttPolygon, {Dp(100, 20), Dp(190, 40), Dp(180, 80), Dp(140, 10)}, {100, 20}},
        {ttPolyline, {Dp(190, 50), Dp(130, 40), Dp(170, 5), Dp(130, 60)}, {130, 40}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Leftmost.X);
        const int32_t T = Make(C.Type, 1, C.Pts);
        if (C.Type == ttPolyline)
            Rec(T).SubType = 0;
        const TRect R = LabelBox(T);
        EXPECT_FALSE(Rec(T).TxtLegend.isEmpty());
        EXPECT_LE(R.Right, C.Leftmost.X);
        EXPECT_GT(R.Right, C.Leftmost.X - 3);
        EXPECT_GE(R.Top, C.Leftmost.Y);
        EXPECT_LT(R.Top, C.Leftmost.Y + 8); // the first row of glyphs
        ImgToolDelete(B, 0, T, true, false);
    }
}
