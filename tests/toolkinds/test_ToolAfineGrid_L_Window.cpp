// The affine grid in an offscreen image window at zoom 1 and 2: its axes
// turned by their handles (shearing the cells), the smallest angle between
// them refused, its cells resized alone with Alt, and an edit that would
// leave the image undone in tools-bound mode.
#include "../imagewindow/ImgWndTestEnv.h"
#include "ToolMouseDriver.h"
#include "ToolRecord.h"

#include "services/Mouse_L.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolAfineGrid_L.h"
#include "tools/ImgTool_L.h"

#include <cmath>
#include <memory>
#include <numbers>

using namespace testutil;

namespace afinegridwindowtest {

constexpr double Pi = std::numbers::pi;
constexpr double Deg = Pi / 180;

class AfineGridWindow : public ImgWndFixture, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        ToolAfineGridInit();
        *ImgToolStateGet() = tImgToolState{};
        B = Make(QStringLiteral("AGRID"), 1, 200, 200);
        B->nToolsHistoryMaxSize = 50;
        B->bIsZoomImgByWnd = true;
        B->ImgArr[0].OprHdrImg.ImgZoomVal = GetParam();
        ASSERT_TRUE(ShowWindowSettled(B, 0));
        Driver = std::make_unique<TToolMouseDriver>(B, 0);
        Grid = ImgToolCreate(B, 0, ttGrid, 0);
        ASSERT_GE(Grid, 0);
        TToolImg &G = *ImgToolGet(B, 0, Grid);
        G.DblCoord = {{100, 100}, {2, 2}, {0, 0}};
        G.Params[0] = G.Params[1] = 20;
        G.Params[2] = Pi / 2;
        G.RotAngle = 0;
        G.Visible = -1;
        ImgToolSetCurrType(B, 0, ttGrid, -1);
        ImgSetToolMode(B, 0, tmNone, -1, -1);
        Deliver();
    }
    void TearDown() override
    {
        SvcKeyboardModifiersHook = nullptr;
        Driver.reset();
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    QPoint W(double X, double Y) const { return {int(X * GetParam()), int(Y * GetParam())}; }
    TToolImg &G() { return ToolRecOf(B, 0, Grid); }
    void DragTool(QPoint From, QPoint To)
    {
        Driver->Press(From);
        Driver->DragTo(To);
        Driver->Release(To);
    }
    static double Norm(double A)
    {
        A = std::fmod(A, 2 * Pi);
        return A < 0 ? A + 2 * Pi : A;
    }

    PImgBuffer B = nullptr;
    int32_t Grid = -1;
    std::unique_ptr<TToolMouseDriver> Driver;
};

TEST_P(AfineGridWindow, CornerOfAxisOneTurnsItAndAxisTwoStays)
{
    // (a, 0) at (120, 100), turned clockwise on the screen about the origin.
    DragTool(W(120, 100), W(135, 120));
    const double Turn = std::atan2(20.0, 35.0);
    EXPECT_NEAR(G().Params[2], Pi / 2 + Turn, 1e-9);
    EXPECT_NEAR(G().RotAngle, 2 * Pi - Turn, 1e-9);
    EXPECT_NEAR(Norm(G().RotAngle + G().Params[2]), Pi / 2, 1e-9); // axis 2 where it was
    EXPECT_EQ(G().Params[0], 35);
    EXPECT_EQ(G().Params[1], 20);
    EXPECT_EQ(G().DblCoord[0], (TDoublePoint{100, 100}));
}

// From a turn of 0 the mouse's angle passes 2 pi: the turn is still the
// small one, counter-clockwise.
TEST_P(AfineGridWindow, CornerOfAxisOneTurnsBackAcrossZero)
{
    DragTool(W(120, 100), W(135, 80));
    const double Turn = std::atan2(20.0, 35.0);
    EXPECT_NEAR(G().Params[2], Pi / 2 - Turn, 1e-9);
    EXPECT_NEAR(G().RotAngle, Turn, 1e-9);
}

TEST_P(AfineGridWindow, CornerOfAxisTwoShearsTheCells)
{
    // (0, b) at (100, 80); axis 2 turned clockwise, axis 1 stays.
    DragTool(W(100, 80), W(123, 60));
    const double Turn = std::atan2(23.0, 40.0);
    EXPECT_NEAR(G().Params[2], Pi / 2 - Turn, 1e-9);
    EXPECT_EQ(G().RotAngle, 0);
    EXPECT_EQ(G().Params[1], 40);
}

TEST_P(AfineGridWindow, AnglesBelowTheMinimumAreRefusedWhileTheCellFollows)
{
    G().Params[2] = 15 * Deg;
    DragTool(W(120, 100), W(139, 93)); // 10.2 degrees the other way
    EXPECT_NEAR(G().Params[2], 15 * Deg, 1e-12);
    EXPECT_EQ(G().RotAngle, 0);
    EXPECT_EQ(G().Params[0], 13); // the first grid coordinate of (139, 93)

    // With Alt the same corner only resizes, with its own cursor.
    G().Params[2] = Pi / 2;
    G().Params[0] = 20;
    SvcKeyboardModifiersHook = [] { return Qt::KeyboardModifiers(Qt::AltModifier); };
    Driver->Hover(W(120, 100));
    EXPECT_EQ(ImgToolStateGet()->MouseToolPos, hpAfineGridAxis1Alt);
    EXPECT_EQ(ImgWndGetMouseCursor(B, 0), crSizeWE);
    DragTool(W(120, 100), W(130, 130));
    EXPECT_EQ(G().Params[0], 30);
    EXPECT_EQ(G().Params[2], Pi / 2);
    DragTool(W(130, 100), W(60, 100)); // never below 4
    EXPECT_EQ(G().Params[0], 4);
}

TEST_P(AfineGridWindow, BoundGridRefusesAnEditThatLeavesTheImage)
{
    B->bIsToolsBound = true;
    DragTool(W(100, 100), W(170, 100)); // its corners would reach x = 210
    EXPECT_EQ(G().DblCoord[0], (TDoublePoint{100, 100}));
    DragTool(W(100, 100), W(110, 95));
    EXPECT_EQ(G().DblCoord[0], (TDoublePoint{110, 95}));
}

TEST_P(AfineGridWindow, BetweenTheHandlesNothingIsHit)
{
    Driver->Hover(W(110, 90));
    EXPECT_EQ(ImgToolStateGet()->MouseToolInd, -1);
    Driver->Hover(W(100, 81));
    EXPECT_EQ(ImgToolStateGet()->MouseToolPos, hpAfineGridAxis2);
    EXPECT_EQ(ImgWndGetMouseCursor(B, 0), crSizeAll);
}

INSTANTIATE_TEST_SUITE_P(Zooms, AfineGridWindow, ::testing::Values(1.0, 2.0));

} // namespace afinegridwindowtest
