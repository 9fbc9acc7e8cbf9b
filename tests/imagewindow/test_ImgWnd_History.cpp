// The buttons of an image window that act on what the window shows: Undo and
// Redo of tool edits, the button that keeps the tools inside the image and
// the one that shows or hides the image-index strip.
#include "ImgWndTestEnv.h"
#include "../toolkinds/ToolMouseDriver.h"

#include "core/ImgToolMode_H.h"
#include "core/ProgOptions_H.h"
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/ImgWndSwitches_U.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

using namespace testutil;

namespace imgwndhisttest {

// The program's buffer handler places a window again on 1019; only while a
// test here runs.
bool PlaceOnShowImage = false;

void InstallPlacement(intptr_t BufSrv)
{
    const QString Name = QStringLiteral("TestPlaceOnShowImage");
    if (EvtFindClient(BufSrv, Name) >= 0)
        return;
    EvtRegisterClient(BufSrv, Name,
                      [](intptr_t Id, intptr_t P1, intptr_t P2, intptr_t P3, intptr_t, double, double, uint32_t) {
                          const PImgBuffer Buff = ImgBuffLive(P1);
                          if (PlaceOnShowImage && Buff && Id == EvtBufShowImage && ImgIndexValid(Buff, int32_t(P2)))
                              ImgWndUpdatePlacement(Buff, int32_t(P2), P3 == 1);
                          return true;
                      });
}

class ImgWndHistory : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        ToolKindsInit();
        *ImgToolStateGet() = tImgToolState{};
        ImgToolStateGet()->LineType = -1;
        SavedSync = ImgWndSyncToolButtonsHook;
        ImgWndSyncToolButtonsHook = ImgWndSyncToolButtons;
        SavedShown = OprBuffToolBtnVisible;
        SavedSingle = MainCfgSettings.SingleToolButtonWndMode;
        MainCfgSettings.SingleToolButtonWndMode = false;
        OprBuffToolBtnVisible.fill(true);
        SavedCurrent = ImgCurrentBuffer();
        SavedCurrentIndex = ImgCurrentIndex();
        InstallPlacement(Events.BufSrv);
        PlaceOnShowImage = true;
        B = Make(QStringLiteral("HISTORY"), 1, 300, 200);
        ASSERT_TRUE(ImgWndShow(B, 0, true));
        Deliver();
        W = ImgGetWnd(B, 0);
        ASSERT_NE(W, nullptr);
        ImgWndSyncToolButtons(B, 0);
    }
    void TearDown() override
    {
        PlaceOnShowImage = false;
        ImgSetCurrentBuffer(SavedCurrent, SavedCurrentIndex);
        ImgWndSyncToolButtonsHook = SavedSync;
        OprBuffToolBtnVisible = SavedShown;
        MainCfgSettings.SingleToolButtonWndMode = SavedSingle;
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    void Click(QToolButton *Btn)
    {
        QTest::mouseClick(Btn, Qt::LeftButton);
        Deliver();
    }
    int32_t OnlyLine(PImgBuffer Buff)
    {
        int32_t N = 0, T = -1;
        ImgToolCount(Buff, 0, ttLine, -1, N);
        return N == 1 && ImgToolFindNext(Buff, 0, ttLine, -1, T) ? T : -1;
    }
    std::pair<TDoublePoint, TDoublePoint> Ends(int32_t Tool)
    {
        const PToolImg P = ImgToolGet(B, 0, Tool);
        return P ? std::make_pair(P->DblCoord[0], P->DblCoord[1]) : std::make_pair(TDoublePoint{}, TDoublePoint{});
    }
    // Whether every point of the tool lies on the 300 x 200 image.
    bool Inside(int32_t Tool)
    {
        const PToolImg P = ImgToolGet(B, 0, Tool);
        if (!P)
            return false;
        for (const TDoublePoint &Q : P->DblCoord)
            if (Q.X < 0 || Q.X > 299 || Q.Y < 0 || Q.Y > 199)
                return false;
        return true;
    }
    // Enabled states of Undo and Redo.
    std::pair<bool, bool> UndoRedo() const { return {W->btnUndo->isEnabled(), W->btnRedo->isEnabled()}; }

    PImgBuffer B = nullptr;
    TImgWnd *W = nullptr;
    std::function<void(PImgBuffer, int32_t)> SavedSync;
    std::array<bool, ToolTypeCount> SavedShown{};
    bool SavedSingle = false;
    PImgBuffer SavedCurrent = nullptr;
    int32_t SavedCurrentIndex = -1;
};

using P2 = std::pair<TDoublePoint, TDoublePoint>;

TEST_F(ImgWndHistory, UndoPutsAMovedLineBackAndRedoMovesItAgain)
{
    Click(W->btnLine);
    TToolMouseDriver Mouse(B, 0);
    Mouse.Drag({30, 40}, {{80, 40}, {130, 40}});
    Deliver();
    const int32_t L = OnlyLine(B);
    ASSERT_GE(L, 0);
    const P2 Drawn{{30, 40}, {130, 40}};
    ASSERT_EQ(Ends(L), Drawn);
    QTest::keyClick(W, Qt::Key_Escape);
    Deliver();
    // Escape leaves the drawing of lines; grabbed in its middle, the line moves down by 50.
    Mouse.Drag({80, 40}, {{80, 60}, {80, 90}});
    Deliver();
    const P2 Moved{{30, 90}, {130, 90}};
    ASSERT_EQ(Ends(L), Moved);
    EXPECT_EQ(UndoRedo(), std::make_pair(true, false));

    Click(W->btnUndo);
    ASSERT_EQ(OnlyLine(B), L);
    EXPECT_EQ(Ends(L), Drawn);
    EXPECT_EQ(UndoRedo(), std::make_pair(true, true));
    Click(W->btnRedo);
    EXPECT_EQ(Ends(L), Moved);
    EXPECT_EQ(UndoRedo(), std::make_pair(true, false));
    // At the newest snapshot Redo is off and a click on it changes nothing.
    W->btnRedo->click();
    Deliver();
    EXPECT_EQ(Ends(L), Moved);

    // Back through the drawing to the image as it was set up: no line, and
    // nothing older to go back to.
    Click(W->btnUndo);
    for (int i = 0; i < 3 && W->btnUndo->isEnabled(); ++i)
        Click(W->btnUndo);
    int32_t N = -1;
    ImgToolCount(B, 0, ttLine, -1, N);
    EXPECT_EQ(N, 0);
    EXPECT_EQ(UndoRedo(), std::make_pair(false, true));
    // A new edit after Undo drops the redo part.
    Click(W->btnRedo);
    ASSERT_GE(OnlyLine(B), 0);
    Mouse.Drag({80, 40}, {{80, 20}});
    Deliver();
    EXPECT_EQ(UndoRedo(), std::make_pair(true, false));
}

// Undo of a second line drawn after a rectangle, with the Line kind chosen
// again and "New" pressed: the image shows the chosen kind, line 1 active,
// the rectangle hidden, creation ended, so a drag on line 1 moves it; Redo
// brings line 2 back, shown and active. The type button stays on Line.
TEST_F(ImgWndHistory, UndoAndRedoKeepTheChosenKindShown)
{
    B->bVisibleModeToolPanel = true;
    TToolMouseDriver Mouse(B, 0);
    const auto Visible = [&](int32_t T) { return ImgToolGet(B, 0, T) && ImgToolGet(B, 0, T)->Visible != 0; };
    const auto Active = [&](int32_t T) { return ImgToolGet(B, 0, T) && ImgToolGet(B, 0, T)->Active != 0; };
    const auto Mode = [&] {
        int32_t M = 0, T = -1, S = -1;
        ImgGetToolMode(B, 0, M, T, S);
        return M;
    };
    const auto Current = [&] {
        int32_t C = -1;
        ImgToolGetCurrType(B, 0, C);
        return C;
    };
    Click(W->btnLine);
    Mouse.Drag({30, 40}, {{80, 40}, {130, 40}});
    Deliver();
    const int32_t L1 = OnlyLine(B);
    ASSERT_GE(L1, 0);
    Click(W->btnRect);
    Mouse.Drag({160, 100}, {{200, 130}, {250, 170}});
    Deliver();
    int32_t R = -1;
    ASSERT_TRUE(ImgToolFindNext(B, 0, ttRectangle, -1, R));
    Click(W->btnLine);
    ASSERT_TRUE(Visible(L1));
    ASSERT_FALSE(Visible(R));
    // The bar as the program's handler of the type change leaves it.
    ToolModeUpdateButtons(B, 0);
    QToolButton *New = nullptr;
    for (QToolButton *Btn : W->tbToolMode->findChildren<QToolButton *>())
        if (Btn->toolTip() == QStringLiteral("New") && Btn->isVisible())
            New = Btn;
    ASSERT_NE(New, nullptr);
    ASSERT_TRUE(ImgWndActivate(B, 0));
    Click(New);
    ASSERT_EQ(Mode(), 1);
    Mouse.Drag({30, 150}, {{80, 150}, {130, 150}});
    Deliver();
    int32_t L2 = -1, N = 0;
    ImgToolCount(B, 0, ttLine, -1, N);
    ASSERT_EQ(N, 2);
    ImgToolFindActive(B, 0, ttLine, -1, L2);
    ASSERT_NE(L2, L1);

    Click(W->btnUndo);
    ImgToolCount(B, 0, ttLine, -1, N);
    EXPECT_EQ(N, 1);
    EXPECT_EQ(Current(), ttLine);
    EXPECT_TRUE(W->btnLine->isChecked());
    EXPECT_TRUE(Visible(L1));
    EXPECT_TRUE(Active(L1));
    EXPECT_FALSE(Visible(R)) << "the rectangle's kind is not chosen";
    EXPECT_EQ(Mode(), 0) << "Undo of a creation ends the armed creation";

    Click(W->btnRedo);
    ImgToolCount(B, 0, ttLine, -1, N);
    ASSERT_EQ(N, 2);
    EXPECT_TRUE(Visible(L1));
    EXPECT_TRUE(Visible(L2));
    EXPECT_TRUE(Active(L2));
    EXPECT_FALSE(Active(L1));
    EXPECT_FALSE(Visible(R));
    EXPECT_EQ(Current(), ttLine);

    Click(W->btnUndo);
    // Grabbed in its middle, line 1 moves down by 20, and no line is added.
    Mouse.Drag({80, 40}, {{80, 50}, {80, 60}});
    Deliver();
    ImgToolCount(B, 0, ttLine, -1, N);
    EXPECT_EQ(N, 1);
    EXPECT_EQ(Ends(L1), (P2{{30, 60}, {130, 60}}));
}

TEST_F(ImgWndHistory, UndoWhileAPolygonIsBeingDrawnEndsItFirst)
{
    ImgToolStateGet()->PolygoneType = 1; // a point at each click
    Click(W->btnPolygone);
    TToolMouseDriver Mouse(B, 0);
    auto ClickAt = [&](QPoint P) {
        Mouse.Press(P);
        Mouse.Release(P);
        Deliver();
    };
    // One polygon closed by a click near its start, then a second begun.
    for (QPoint P : {QPoint(20, 20), QPoint(80, 20), QPoint(80, 80), QPoint(20, 80), QPoint(24, 23)})
        ClickAt(P);
    for (QPoint P : {QPoint(150, 40), QPoint(250, 40), QPoint(250, 140)})
        ClickAt(P);
    Mouse.Move({160, 150});
    Deliver();
    int32_t Mode = 0, T = -1, Sub = -1;
    ImgGetToolMode(B, 0, Mode, T, Sub);
    ASSERT_TRUE(Mode == 2 || Mode == 3) << Mode;
    ASSERT_TRUE(W->btnUndo->isEnabled());
    Click(W->btnUndo);
    ImgGetToolMode(B, 0, Mode, T, Sub);
    EXPECT_NE(Mode, 2);
    EXPECT_NE(Mode, 3);
    int32_t N = 0;
    ImgToolCount(B, 0, -1, -1, N);
    for (int32_t I = 0; I < N; ++I) {
        const PToolImg P = ImgToolGet(B, 0, I);
        EXPECT_TRUE(!P || !P->IsCreating) << I;
    }
    // The mouse goes on without a tool left half made.
    Mouse.Move({200, 100});
    Mouse.Drag({50, 50}, {{55, 55}});
    Deliver();
}

TEST_F(ImgWndHistory, TheCentreButtonBringsTheActiveToolOfThisWindowInside)
{
    ImgWndActivateTool(B, 0, ttLine, -1, false);
    const int32_t L = ImgToolCreate(B, 0, ttLine, -1);
    const int32_t Other = ImgToolCreate(B, 0, ttLine, -1);
    ASSERT_GE(Other, 0);
    ImgToolSetDblPoint(B, 0, L, 0, 250, 20);
    ImgToolSetDblPoint(B, 0, L, 1, 390, 20);
    ImgToolSetDblPoint(B, 0, Other, 0, 250, 60);
    ImgToolSetDblPoint(B, 0, Other, 1, 390, 60);
    ImgToolActivate(B, 0, L);
    // Another buffer's window was made current last: the button still acts
    // on its own window's image.
    PImgBuffer Elsewhere = Make(QStringLiteral("ELSEWHERE"), 1, 50, 50);
    ImgSetCurrentBuffer(Elsewhere, 0);
    TImgWnd::SetToolVisible(W->btnCenter, true);
    EXPECT_EQ(W->btnCenter->toolTip(), QStringLiteral("Centering"));
    Click(W->btnCenter);
    EXPECT_TRUE(Inside(L));
    EXPECT_FALSE(Inside(Other)); // only the active one
    EXPECT_EQ(ImgCurrentBuffer(), B);

    // The centre menu's "Center All Tools" fits every tool.
    QAction *All = nullptr;
    for (QAction *A : ImgWndResFormGet()->pmnCenterTool->actions())
        if (A->objectName() == QLatin1String("mniCenterAllTools"))
            All = A;
    ASSERT_NE(All, nullptr);
    All->trigger();
    EXPECT_TRUE(Inside(Other));
    // Nothing for an image the current buffer lacks.
    ImgWndKeepToolsInside(5, true);
}

TEST_F(ImgWndHistory, TheIndexButtonShowsAndHidesTheStripOfEveryWindow)
{
    PImgBuffer M = Make(QStringLiteral("STRIP"), 2, 120, 80);
    ASSERT_TRUE(ImgWndShow(M, 0, true));
    ASSERT_TRUE(ImgWndShow(M, 1, true));
    Deliver();
    TImgWnd *W0 = ImgGetWnd(M, 0), *W1 = ImgGetWnd(M, 1);
    ASSERT_TRUE(W0 && W1 && W0 != W1);
    ASSERT_TRUE(TImgWnd::ToolVisible(W1->btnViewIndexes));
    M->bVisibleIndexesPanel = false;
    auto Glyph = [](TImgWnd *X) { return X->btnViewIndexes->icon().pixmap(24, 24).toImage(); };
    Click(W1->btnViewIndexes);
    EXPECT_TRUE(M->bVisibleIndexesPanel);
    EXPECT_FALSE(W0->pnlBuffer->isHidden());
    EXPECT_FALSE(W1->pnlBuffer->isHidden());
    EXPECT_EQ(ImgCurrentBuffer(), M);
    const QImage On = Glyph(W0);
    EXPECT_EQ(Glyph(W1), On);
    Click(W0->btnViewIndexes);
    EXPECT_FALSE(M->bVisibleIndexesPanel);
    EXPECT_TRUE(W0->pnlBuffer->isHidden());
    EXPECT_TRUE(W1->pnlBuffer->isHidden());
    EXPECT_NE(Glyph(W1), On);
    EXPECT_EQ(Glyph(W1), Glyph(W0));
    // Setting, not toggling, leaves a set switch as it is.
    ImgBuffSetViewIndexes(M, false, false);
    EXPECT_FALSE(M->bVisibleIndexesPanel);
}

} // namespace imgwndhisttest
