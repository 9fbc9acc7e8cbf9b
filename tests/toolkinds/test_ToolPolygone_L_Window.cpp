// Polygons, polylines and blobs in an offscreen image window, driven by
// mouse events on its paint box: a broken polygon placed by clicks closes at
// its first vertex, gains and loses a vertex, takes the square form and comes
// back by undo; freehand polygons and flexible polylines follow a drag; a
// blob pair is made and moves mirrored.
#include "../imagewindow/ImgWndTestEnv.h"
#include "ToolMouseDriver.h"

#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "toolkinds/ToolPolygone_L.h"
#include "tools/ImgTool_L.h"

#include <memory>

using namespace testutil;

namespace polygonwindowtest {

class PolygonWindow : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        ToolKindsInit();
        *ImgToolStateGet() = tImgToolState{};
        B = Make(QStringLiteral("POLYWND"), 1, 200, 150);
        B->nToolsHistoryMaxSize = 50;
        B->ImgArr[0].OprHdrImg.bIsSizePolygonEnable = 1;
        ASSERT_TRUE(ImgWndShow(B, 0, true));
        Driver = std::make_unique<TToolMouseDriver>(B, 0);
        ASSERT_NE(Driver->Box(), nullptr);
        Deliver();
    }
    void TearDown() override
    {
        Driver.reset();
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    void Arm(int32_t Type)
    {
        ImgToolSetCurrType(B, 0, Type, -1);
        ImgSetToolMode(B, 0, tmCreateWait, Type, -1);
    }
    void Click(QPoint P)
    {
        Driver->Press(P);
        Driver->Release(P);
    }
    int32_t First(int32_t Type)
    {
        int32_t T = -1;
        return ImgToolFindNext(B, 0, Type, -1, T) ? T : -1;
    }
    std::vector<TPoint> Points(int32_t T)
    {
        TDynPointArr P;
        ImgToolGetPoints(B, 0, T, P);
        return {P.begin(), P.end()};
    }
    int32_t Mode()
    {
        int32_t M = 0, NT = -1, NS = -1;
        ImgGetToolMode(B, 0, M, NT, NS);
        return M;
    }

    PImgBuffer B = nullptr;
    std::unique_ptr<TToolMouseDriver> Driver;
};

TEST_F(PolygonWindow, ABrokenPolygonByClicksClosesEditsAndComesBackByUndo)
{
    ImgToolStateGet()->PolygoneType = 1;
    Arm(ttPolygon);
    for (const QPoint P : {QPoint(20, 20), QPoint(80, 20), QPoint(80, 80), QPoint(20, 80), QPoint(27, 25)})
        Click(P);
    const int32_t T = First(ttPolygon);
    ASSERT_GE(T, 0);
    EXPECT_EQ(Points(T), (std::vector<TPoint>{{20, 20}, {80, 20}, {80, 80}, {20, 80}}));
    EXPECT_EQ(Mode(), 1);
    // A press on the top edge makes it active; a vertex goes into its middle.
    ImgSetToolMode(B, 0, tmNone, -1, -1);
    Click({50, 21});
    ToolPolygoneAddPoint(B, 0, T);
    EXPECT_EQ(Points(T), (std::vector<TPoint>{{20, 20}, {50, 20}, {80, 20}, {80, 80}, {20, 80}}));
    // The new vertex is dragged, then deleted again.
    Driver->Drag({50, 20}, {QPoint(50, 10)});
    EXPECT_EQ(Points(T)[1], (TPoint{50, 10}));
    ToolPolygoneDeletePoint(B, 0, T, false);
    const std::vector<TPoint> Square = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
    EXPECT_EQ(Points(T), Square);
    // The square form is written back as the window's menu does, with its
    // snapshot; undo gives the outline before it.
    TToolImg R;
    ASSERT_TRUE(ImgToolGetRec(B, 0, T, R));
    R.DblCoord = {{20, 20}, {90, 25}, {80, 80}, {25, 70}};
    ImgToolSetRec(B, 0, T, R);
    ToolHistoryPush(B, 0);
    ASSERT_TRUE(ImgToolGetRec(B, 0, T, R));
    ASSERT_TRUE(ToolPolygoneSetForm(R, 3));
    ImgToolSetRec(B, 0, T, R);
    ToolHistoryPush(B, 0);
    const TDynDoublePointArr &Formed = ImgToolGet(B, 0, T)->DblCoord;
    ASSERT_EQ(Formed.size(), 4u);
    EXPECT_DOUBLE_EQ(Formed[1].X - Formed[0].X, Formed[2].Y - Formed[1].Y);
    ToolHistoryUndo(B, 0);
    EXPECT_EQ(Points(First(ttPolygon)), (std::vector<TPoint>{{20, 20}, {90, 25}, {80, 80}, {25, 70}}));
}

TEST_F(PolygonWindow, FreehandPolygonAndFlexiblePolylineFollowADrag)
{
    ImgToolStateGet()->PolygoneType = 0;
    Arm(ttPolygon);
    Driver->Drag({100, 100}, {QPoint(106, 100), QPoint(112, 104), QPoint(118, 110), QPoint(110, 120)});
    const int32_t G = First(ttPolygon);
    ASSERT_GE(G, 0);
    EXPECT_EQ(Points(G), (std::vector<TPoint>{{100, 100}, {106, 100}, {112, 104}, {118, 110}, {110, 120}}));

    ImgToolStateGet()->PolylineType = 1;
    Arm(ttPolyline);
    Driver->Drag({10, 130}, {QPoint(11, 130), QPoint(11, 130), QPoint(13, 131)});
    const int32_t L = First(ttPolyline);
    ASSERT_GE(L, 0);
    EXPECT_EQ(Points(L), (std::vector<TPoint>{{10, 130}, {11, 130}, {13, 131}}));
}

TEST_F(PolygonWindow, ABlobPairIsMadeAndMovesMirrored)
{
    Arm(ttBlob);
    Click({50, 40});
    const int32_t T = First(ttBlob);
    ASSERT_GE(T, 0);
    EXPECT_EQ(Points(T), (std::vector<TPoint>{{50, 40}, {150, 110}}));
    ImgSetToolMode(B, 0, tmNone, -1, -1);
    // The window hovers before it presses: the hover finds the part under the mouse.
    Driver->Move({52, 40});
    Driver->Drag({52, 40}, {QPoint(62, 45)});
    EXPECT_EQ(Points(T), (std::vector<TPoint>{{60, 45}, {140, 105}}));
}

} // namespace polygonwindowtest
