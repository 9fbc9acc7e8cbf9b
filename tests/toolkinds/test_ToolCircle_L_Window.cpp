// The circle, double circle and sector in an offscreen image window, driven
// by mouse events on its paint box at zoom 1 and 2: created, edited at a
// handle, nudged by a key, undone and redone.
#include "../imagewindow/ImgWndTestEnv.h"
#include "ToolMouseDriver.h"

#include "imagebuffer/Geometry_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolCircle_L.h"
#include "toolkinds/ToolDblCircle_L.h"
#include "toolkinds/ToolSector_L.h"
#include "tools/ImgTool_L.h"

#include <memory>
#include <numbers>

using namespace testutil;

namespace circletest {

class CircleWindow : public ImgWndFixture, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        ToolCircleInit();
        ToolDblCircleInit();
        ToolSectorInit();
        *ImgToolStateGet() = tImgToolState{};
        SavedRadius = ImgToolLastCircleRadius;
        ImgToolLastCircleRadius = 10;
        B = Make(QStringLiteral("ROUND"), 1, 120, 80);
        B->nToolsHistoryMaxSize = 50;
        B->bIsZoomImgByWnd = true;
        B->ImgArr[0].OprHdrImg.ImgZoomVal = GetParam();
        ASSERT_TRUE(ShowWindowSettled(B, 0));
        Driver = std::make_unique<TToolMouseDriver>(B, 0);
        ASSERT_NE(Driver->Box(), nullptr);
        Deliver();
    }
    void TearDown() override
    {
        Driver.reset();
        ImgToolLastCircleRadius = SavedRadius;
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    // The window point of an image point.
    QPoint W(int32_t X, int32_t Y) const { return {int(X * GetParam()), int(Y * GetParam())}; }
    void Arm(int32_t Type)
    {
        ImgToolSetCurrType(B, 0, Type, -1);
        ToolStartCreate(B, 0, Type);
    }
    void Click(QPoint At)
    {
        Driver->Press(At);
        Driver->Release(At);
    }
    // Over the point first, as a user's mouse is, so the tool under it is known.
    void DragTool(QPoint From, QPoint To)
    {
        ImgSetToolMode(B, 0, tmNone, -1, -1);
        QMouseEvent Hover(QEvent::MouseMove, QPointF(From), Driver->Box()->mapToGlobal(QPointF(From)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Driver->Box(), &Hover);
        Driver->Drag(From, {To});
    }
    // The newest tool of Type, -1 when there is none.
    int32_t LastIndex(int32_t Type)
    {
        int32_t T = -1, Found = -1;
        while (ImgToolFindNext(B, 0, Type, -1, T))
            Found = T;
        return Found;
    }
    // Null when there is none: the caller asserts on it, so that a creation
    // that lost its tool fails this test and lets the next ones run.
    const TToolImg *Last(int32_t Type) { return ImgToolGet(B, 0, LastIndex(Type)); }

    PImgBuffer B = nullptr;
    std::unique_ptr<TToolMouseDriver> Driver;
    double SavedRadius = 10;
};

TEST_P(CircleWindow, CircleByDragAndClickThenEditedKeyedUndoneAndRedone)
{
    Arm(ttCircle);
    Driver->Drag(W(40, 40), {W(50, 40), W(60, 40)});
    const TToolImg *C = Last(ttCircle);
    ASSERT_NE(C, nullptr);
    EXPECT_NEAR(C->Params[0], 20, 1e-9);
    Click(W(90, 40));
    ASSERT_NE(C = Last(ttCircle), nullptr);
    EXPECT_NEAR(C->Params[0], 20, 1e-9); // the last radius
    EXPECT_EQ(C->DblCoord[0], (TDoublePoint{90, 40}));

    DragTool(W(110, 40), W(115, 40)); // the rim of the second
    ASSERT_NE(C = Last(ttCircle), nullptr);
    EXPECT_NEAR(C->Params[0], 25, 1e-9);
    const int32_t T = LastIndex(ttCircle);
    ImgToolGet(B, 0, T)->Hitplace = 2;
    EXPECT_TRUE(ToolKindKeyDown(B, 0, T, 39, false, false, false));
    ASSERT_NE(C = Last(ttCircle), nullptr);
    EXPECT_NEAR(C->Params[0], 26, 1e-9);

    ToolHistoryUndo(B, 0); // back before the rim drag
    ASSERT_NE(C = Last(ttCircle), nullptr);
    EXPECT_NEAR(C->Params[0], 20, 1e-9);
    ToolHistoryRedo(B, 0);
    ASSERT_NE(C = Last(ttCircle), nullptr);
    EXPECT_NEAR(C->Params[0], 25, 1e-9);
}

TEST_P(CircleWindow, DoubleCircleInBothFormsAndSectorInTwoStages)
{
    for (const int32_t Form : {0, 1}) {
        ImgToolStateGet()->DblCirType = Form;
        Arm(ttDblCircle);
        Driver->Drag(W(60, 40), {W(70, 40), W(80, 40)});
        Click(W(60, 10));
        const TToolImg *D = Last(ttDblCircle);
        ASSERT_NE(D, nullptr) << "no double circle of form " << Form;
        EXPECT_EQ(D->SubType, Form);
        EXPECT_FALSE(D->IsCreating);
        EXPECT_NEAR(D->Params[0], 20, 1e-9);
        EXPECT_NEAR(D->Params[1], 30, 1e-9);
        EXPECT_NEAR(D->Params[3], std::numbers::pi / 2, 1e-9);
        ImgToolDelete(B, 0, LastIndex(ttDblCircle), true, false);
    }
    ImgToolStateGet()->DblCirType = 0;
    Arm(ttDblCircle);
    Driver->Drag(W(60, 40), {W(80, 40)});
    Click(W(60, 10));
    DragTool(W(60, 12), W(60, 5)); // circle 2 outwards
    const TToolImg *D = Last(ttDblCircle);
    ASSERT_NE(D, nullptr);
    EXPECT_NEAR(D->Params[1], 35, 1e-9);
    ToolHistoryUndo(B, 0);
    ASSERT_NE(D = Last(ttDblCircle), nullptr);
    EXPECT_NEAR(D->Params[1], 30, 1e-9);
    ToolHistoryRedo(B, 0);
    ASSERT_NE(D = Last(ttDblCircle), nullptr);
    EXPECT_NEAR(D->Params[1], 35, 1e-9);

    Arm(ttSector);
    Driver->Drag(W(30, 60), {W(50, 60), W(70, 60)});
    Click(W(30, 30));
    const TToolImg *S = Last(ttSector);
    ASSERT_NE(S, nullptr);
    EXPECT_FALSE(S->IsCreating);
    EXPECT_NEAR(S->Params[0], 40, 1e-9);
    EXPECT_NEAR(S->Params[1], 30, 1e-9);
    EXPECT_NEAR(S->Params[2], std::numbers::pi / 2, 1e-9);
    DragTool(W(70, 60), W(70, 70)); // the end of ray 1
    ASSERT_NE(S = Last(ttSector), nullptr);
    EXPECT_EQ(S->DblCoord[1], (TDoublePoint{70, 70}));
    const int32_t T = LastIndex(ttSector);
    ImgToolGet(B, 0, T)->Hitplace = 10;
    EXPECT_TRUE(ToolKindKeyDown(B, 0, T, 37, false, false, false));
    ASSERT_NE(S = Last(ttSector), nullptr);
    EXPECT_EQ(S->DblCoord[0], (TDoublePoint{29, 60}));
    ToolHistoryUndo(B, 0);
    ASSERT_NE(S = Last(ttSector), nullptr);
    EXPECT_EQ(S->DblCoord[1], (TDoublePoint{70, 60}));
}

INSTANTIATE_TEST_SUITE_P(Zooms, CircleWindow, ::testing::Values(1.0, 2.0));

} // namespace circletest
