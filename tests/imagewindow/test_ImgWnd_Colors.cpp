// The tool-colour set and its buttons on image windows: one set for the
// program, one button per colour in every window, the colour in use framed.
#include "DialogDriver.h"
#include "ImgWndTestEnv.h"

#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWndRes_F.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

using namespace testutil;

namespace imgwndcolorstest {

class ToolColors : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        ToolKindsInit();
        SavedList = ToolColorList;
        SavedVisible = ToolColorsVisible;
        ToolColorList.clear();
        ToolColorsVisible = true;
        A = Make(QStringLiteral("COLA"), 1, 60, 40);
        B = Make(QStringLiteral("COLB"), 1, 60, 40);
        for (PImgBuffer X : {A, B})
            ASSERT_TRUE(ImgWndShow(X, 0, true));
        Deliver();
        ImgSetCurrentBuffer(A, 0);
    }
    void TearDown() override
    {
        ToolColorList = SavedList;
        ToolColorsVisible = SavedVisible;
        ImgSetCurrentBuffer(nullptr, 0);
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    static std::vector<QWidget *> &Btns(PImgBuffer X) { return ImgGetWnd(X, 0)->FToolColorBtnArr; }
    // What the button shows: its fill, and whether a black frame is drawn.
    static uint32_t Fill(QWidget *W)
    {
        const QRgb P = W->grab().toImage().pixel(W->width() / 2, W->height() / 2);
        return uint32_t(qRed(P)) | uint32_t(qGreen(P)) << 8 | uint32_t(qBlue(P)) << 16;
    }
    static bool Framed(QWidget *W) { return W->grab().toImage().pixel(1, W->height() / 2) == qRgb(0, 0, 0); }

    std::vector<uint32_t> SavedList;
    bool SavedVisible = false;
    PImgBuffer A = nullptr, B = nullptr;
};

TEST_F(ToolColors, TheSetIsUniqueWhenAskedBoundedAndShiftsOnDelete)
{
    EXPECT_TRUE(ToolColorsAdd(0x0000FF, true));
    EXPECT_FALSE(ToolColorsAdd(0x0000FF, true));
    EXPECT_TRUE(ToolColorsAdd(0x0000FF, false)); // the settings file may hold it twice
    EXPECT_TRUE(ToolColorsAdd(0x00FF00, true));
    EXPECT_EQ(ToolColorsCount(), 3);
    EXPECT_TRUE(ToolColorsDelete(0));
    EXPECT_EQ(ToolColorsGet(1), 0x00FF00u);
    EXPECT_FALSE(ToolColorsDelete(2));
    EXPECT_FALSE(ToolColorsDelete(-1));
    EXPECT_EQ(ToolColorsGet(7), 0u);
    // One button per colour per window: the set stops at its maximum.
    while (ToolColorsCount() < ToolColorsMax)
        ASSERT_TRUE(ToolColorsAdd(uint32_t(ToolColorsCount()) << 8, false));
    EXPECT_FALSE(ToolColorsAdd(0xABCDEF, false));
    EXPECT_EQ(ToolColorsCount(), ToolColorsMax);
}

TEST_F(ToolColors, ButtonsFollowTheSetInEveryWindowAndFrameTheColourInUse)
{
    for (uint32_t C : {0x0000FFu, 0x00FF00u, 0xFF0000u})
        ToolColorsAdd(C, true);
    // A line of the second colour is in use on A.
    const int32_t L = ImgToolCreate(A, 0, ttLine, -1);
    ASSERT_GE(L, 0);
    ImgToolActivate(A, 0, L);
    ImgWndActivateTool(A, 0, ttLine, -1, false);
    ImgToolSetColor(A, 0, L, 0x00FF00);
    ImgWndBuildToolColorButtonsAll();
    ASSERT_EQ(Btns(A).size(), 3u);
    ASSERT_EQ(Btns(B).size(), 3u);
    EXPECT_EQ(Fill(Btns(A)[1]), 0x00FF00u);
    EXPECT_TRUE(Framed(Btns(A)[1]));
    EXPECT_FALSE(Framed(Btns(A)[0]));
    // Stacked under the add button.
    EXPECT_EQ(Btns(A)[0]->y(), ImgGetWnd(A, 0)->btnAddToolColor->geometry().bottom() + 1);
    EXPECT_EQ(Btns(A)[1]->y(), Btns(A)[0]->geometry().bottom() + 1);
    // A left click gives the active line the button's colour.
    QTest::mouseClick(Btns(A)[2], Qt::LeftButton);
    EXPECT_EQ(ImgToolGet(A, 0, L)->Color, 0xFF0000u);

    // "Delete" of the first colour, from a right click in the other buffer's
    // window, rebuilds every window: none is left naming shifted colours.
    QMenu *M = ImgWndResFormGet()->pmToolColor;
    QTest::mouseClick(Btns(B)[0], Qt::RightButton);
    QCoreApplication::processEvents();
    M->close();
    ASSERT_EQ(M->actions().size(), 1);
    EXPECT_EQ(M->actions()[0]->data().toInt(), 0);
    M->actions()[0]->trigger();
    EXPECT_EQ(ToolColorsCount(), 2);
    ASSERT_EQ(Btns(A).size(), 2u);
    ASSERT_EQ(Btns(B).size(), 2u);
    EXPECT_EQ(Fill(Btns(A)[0]), 0x00FF00u);
    EXPECT_EQ(Fill(Btns(B)[0]), 0x00FF00u);
}

TEST_F(ToolColors, CreatingTakesTheColourForNewToolsAndNoTypeChangesNothing)
{
    ToolColorsAdd(0x000000, true);
    ToolColorsAdd(0x00FFFF, true);
    // No type, no tool: black is the colour in use.
    A->ImgArr[0].OprHdrImg.CurrTypeTool = -1;
    ImgWndBuildToolColorButtons(A, 0);
    EXPECT_TRUE(Framed(Btns(A)[0]));
    QTest::mouseClick(Btns(A)[1], Qt::LeftButton);
    EXPECT_TRUE(Framed(Btns(A)[0]));
    // Creating circles: the click sets the colour of new circles, and the
    // frame moves to it.
    ImgSetToolMode(A, 0, tmCreateWait, ttCircle, -1);
    ImgToolSetCurrType(A, 0, ttCircle, -1);
    QTest::mouseClick(Btns(A)[1], Qt::LeftButton);
    EXPECT_EQ(ImgGetToolTypeColor(A, 0, ttCircle), 0x00FFFFu);
    EXPECT_TRUE(Framed(Btns(A)[1]));
    EXPECT_FALSE(Framed(Btns(A)[0]));
}

TEST_F(ToolColors, AddColorToSetAsksForAColourAndAddsItOnce)
{
    ImgWndBuildToolColorButtonsAll();
    for (int Round = 0; Round < 2; ++Round) {
        WhenShown<QColorDialog>(
            [] { return qobject_cast<QColorDialog *>(QApplication::activeModalWidget()); },
            [](QColorDialog &D) {
                D.setCurrentColor(QColor(10, 20, 30));
                D.accept();
            });
        QTest::mouseClick(ImgGetWnd(A, 0)->btnAddToolColor, Qt::LeftButton);
    }
    ASSERT_EQ(ToolColorsCount(), 1);
    EXPECT_EQ(ToolColorsGet(0), 0x1E140Au);
    EXPECT_EQ(Btns(B).size(), 1u);
}

TEST_F(ToolColors, ThePanelHidesForCursorAndMarker)
{
    ImgWndActivateTool(A, 0, ttMarker, -1, false);
    ImgWndUpdateToolColorPanels();
    EXPECT_TRUE(ImgGetWnd(A, 0)->pnlLeft->isHidden());
    ImgWndActivateTool(A, 0, ttLine, -1, false);
    ImgWndUpdateToolColorPanels();
    EXPECT_FALSE(ImgGetWnd(A, 0)->pnlLeft->isHidden());
    ToolColorsVisible = false;
    ImgWndUpdateToolColorPanels();
    EXPECT_TRUE(ImgGetWnd(A, 0)->pnlLeft->isHidden());
}

} // namespace imgwndcolorstest
