// Tool-mode selection and creation on offscreen image windows: which type is
// current, what creation is armed with, what is deleted, and what the
// tool-mode bar shows.
#include "../imagewindow/ImgWndTestEnv.h"
#include "FileDialogDriver.h"
#include "MessageBoxDriver.h"
#include "MessageCatcher.h"
#include "PythonRun.h"
#include "TestFiles.h"
#include "TestUtil.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/Resource_F.h"
#include "services/ScaleFormUtils_L.h"
#include "toolkinds/ImgToolModeRes_F.h"
#include "toolkinds/TrackBarPanel_F.h"
#include "tools/ImgTool_L.h"
#include "tools/ImgTools_U.h"
#include "tools/ImgWndToolVis_F.h"
#include "tools/ImgWndToolVis_U.h"
#include "tools/ToolModeBtn_View.h"

#include <QtCore/QFile>
#include <QtGui/QScreen>
#include <QtTest/QTest>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <stdexcept>
#include <string>

using namespace testutil;

namespace {

class ToolModeTest : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        SavedState = *ImgToolStateGet();
        SavedSync = ToolSyncEnabled;
        SavedFill = BufPxlTranslucentFill;
        SavedTransparency = BufPxlFillTransparency;
    }
    void TearDown() override
    {
        CloseMenus();
        TrackBarHide();
        *ImgToolStateGet() = SavedState;
        ToolSyncEnabled = SavedSync;
        BufPxlTranslucentFill = SavedFill;
        BufPxlFillTransparency = SavedTransparency;
        ImgWndFixture::TearDown();
    }
    PImgBuffer Shown(const QString &Name, int32_t Count = 1)
    {
        PImgBuffer B = Make(Name, Count, 64, 48);
        for (int32_t I = 0; I < Count; ++I)
            ImgWndShow(B, I, true);
        Deliver();
        return B;
    }
    static TPoint Mode(PImgBuffer B, int32_t I, int32_t *Sub = nullptr)
    {
        int32_t M = -1, T = -1, S = -1;
        ImgGetToolMode(B, I, M, T, S);
        if (Sub)
            *Sub = S;
        return {M, T};
    }
    static int32_t Current(PImgBuffer B, int32_t I)
    {
        int32_t T = -1;
        ImgToolGetCurrType(B, I, T);
        return T;
    }
    static int32_t Count(PImgBuffer B, int32_t I, int32_t Type)
    {
        int32_t N = 0;
        ImgToolCount(B, I, Type, -1, N);
        return N;
    }
    // Toolbar button k + 1 shows slot k.
    static QToolButton *BarButton(PImgBuffer B, int32_t I, int32_t Slot)
    {
        QToolBar *Bar = ImgWndGetToolModeBar(B, I);
        if (!Bar)
            return nullptr;
        for (QToolButton *Btn : Bar->findChildren<QToolButton *>())
            if (Btn->property("ToolModeBtnNo").toInt() == Slot + 1)
                return Btn;
        return nullptr;
    }
    // An image without the buttons' settings ends the test.
    static tTBButtonCfgArr &Cfg(PImgBuffer B, int32_t I, int32_t Type)
    {
        tToolTBButtons *C = nullptr;
        ImgGetToolModeBtn(B, I, C);
        if (!C)
            throw std::out_of_range("no tool bar settings on image " + std::to_string(I));
        return C->ConfigList.at(size_t(Type));
    }
    // A click on a button the bar may not have: the caller asserts no fatal
    // failure, so a missing button fails the test without ending the program.
    static void ClickButton(QToolButton *Btn, Qt::MouseButton Button)
    {
        ASSERT_NE(Btn, nullptr);
        QTest::mouseClick(Btn, Button);
    }

    // The bar button of number Number of the image's current type.
    static QToolButton *Numbered(PImgBuffer B, int32_t I, int32_t Number)
    {
        QToolBar *Bar = ImgWndGetToolModeBar(B, I);
        if (!Bar)
            return nullptr;
        for (QToolButton *Btn : Bar->findChildren<QToolButton *>()) {
            int32_t T = -1, N = 0;
            ToolModeBtnSplitTag(Btn->property("Tag").toInt(), T, N);
            if (N == Number && Btn->isVisibleTo(Bar) && T == Current(B, I))
                return Btn;
        }
        return nullptr;
    }
    static QMenu *OpenMenu() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }
    static void CloseMenus()
    {
        while (QWidget *W = QApplication::activePopupWidget())
            W->close();
    }
    // Clicks the item named Name of the open menu.
    static void ClickItem(const char *Name)
    {
        QMenu *M = OpenMenu();
        ASSERT_NE(M, nullptr);
        QAction *A = M->findChild<QAction *>(QLatin1String(Name));
        ASSERT_NE(A, nullptr) << Name;
        ASSERT_TRUE(A->isVisible()) << Name;
        QTest::mouseClick(M, Qt::LeftButton, {}, M->actionGeometry(A).center());
        QCoreApplication::processEvents();
    }
    // A missing item fails the test rather than passing for an unchecked one.
    static bool Checked(const char *Name)
    {
        QMenu *M = OpenMenu();
        QAction *A = M ? M->findChild<QAction *>(QLatin1String(Name)) : nullptr;
        EXPECT_NE(A, nullptr) << Name;
        return A && A->isChecked();
    }
    PImgBuffer Clicked(const QString &Name, int32_t Type, int32_t W = 64, int32_t H = 48)
    {
        PImgBuffer B = Make(Name, 1, W, H);
        ImgWndShow(B, 0, true);
        Deliver();
        EXPECT_TRUE(ImgWndActivate(B, 0));
        ImgToolSetCurrType(B, 0, Type, -1);
        ToolModeUpdateButtons(B, 0);
        return B;
    }

    tImgToolState SavedState;
    bool SavedSync = false;
    bool SavedFill = false;
    int32_t SavedTransparency = 0;
};

TEST_F(ToolModeTest, ChoosingLineArmsCreationWithItsSubTypeAndPressesNew)
{
    PImgBuffer B = Shown(QStringLiteral("LINES"));
    ImgToolStateGet()->LineType = 2;
    ToolModeSelectType(B, 0, ttLine);
    int32_t Sub = 0;
    EXPECT_EQ(Mode(B, 0, &Sub), (TPoint{1, ttLine}));
    EXPECT_EQ(Sub, 2);
    EXPECT_EQ(Current(B, 0), ttLine);
    EXPECT_NE(ImgWndGetCanvas(B, 0), nullptr);
    QToolButton *New = BarButton(B, 0, 1);
    ASSERT_NE(New, nullptr);
    EXPECT_TRUE(New->isChecked());
    EXPECT_TRUE(ImgWndToolModeBarShown(B, 0));
    EXPECT_EQ(Cfg(B, 0, ttLine).ActiveBtn, -1);

    // The same type again: nothing changes, the creation stays armed.
    Events.Delivered();
    ToolModeSelectType(B, 0, ttLine);
    EXPECT_EQ(Mode(B, 0), (TPoint{1, ttLine}));
    EXPECT_TRUE(Events.Queued().empty());

    // A type with tools is shown without arming; New is released.
    ASSERT_GE(ImgToolCreate(B, 0, ttRectangle, 0), 0);
    ToolModeSelectType(B, 0, ttRectangle);
    EXPECT_EQ(Mode(B, 0).X, 0);
    EXPECT_EQ(Current(B, 0), ttRectangle);
    ToolModeUpdateButtons(B, 0);
    ASSERT_NE(New = BarButton(B, 0, 1), nullptr);
    EXPECT_FALSE(New->isChecked());
}

TEST_F(ToolModeTest, DefaultSubTypesOfCreation)
{
    PImgBuffer B = Shown(QStringLiteral("SUBS"));
    tImgToolState &S = *ImgToolStateGet();
    S.PolylineType = 3;
    S.DblCirType = 1;
    S.LineStripeType = 1;
    S.PolygoneType = 7; // not the polygon's default: the image's group is
    ImgSetPolygonGroup(B, 0, 5);
    const struct {
        int32_t Type, Sub;
    } Cases[] = {{ttPolygon, 5}, {ttPolyline, 3}, {ttDblCircle, 1}, {ttLineStripe, 1}, {ttRectangle, -1}};
    for (const auto &C : Cases) {
        int32_t Sub = 0;
        ToolModeStartCreate(B, 0, tmCreateWait, C.Type, -1);
        EXPECT_EQ(Mode(B, 0, &Sub), (TPoint{1, C.Type}));
        EXPECT_EQ(Sub, C.Sub) << C.Type;
    }
    // An explicit sub-type and a mode other than 1 are kept as given.
    int32_t Sub = 0;
    ToolModeStartCreate(B, 0, tmCreating, ttLine, -1);
    EXPECT_EQ(Mode(B, 0, &Sub), (TPoint{2, ttLine}));
    EXPECT_EQ(Sub, -1);
}

TEST_F(ToolModeTest, ColorGridIsMadeAtOnceWithCreationOff)
{
    PImgBuffer B = Shown(QStringLiteral("GRIDS"));
    ToolModeSelectType(B, 0, ttColorGrid);
    EXPECT_EQ(Count(B, 0, ttColorGrid), 1);
    EXPECT_EQ(Mode(B, 0), (TPoint{0, ttColorGrid}));
    // Chosen again it is not made twice.
    ToolModeSelectType(B, 0, ttColorGrid);
    EXPECT_EQ(Count(B, 0, ttColorGrid), 1);
}

TEST_F(ToolModeTest, FftBufferOfAnyCaseChangesTheTypeButNotTheMode)
{
    for (const QString &Name : {QStringLiteral("FFT"), QStringLiteral("fft")}) {
        PImgBuffer B = Shown(Name);
        ToolModeSelectType(B, 0, ttCursor);
        ToolModeUpdateButtons(B, 0);
        EXPECT_TRUE(ImgWndToolModeBarShown(B, 0)) << qPrintable(Name);
        ToolModeStartCreate(B, 0, tmCreateWait, ttLine, -1);
        EXPECT_EQ(Current(B, 0), ttLine);
        EXPECT_EQ(Mode(B, 0).X, 0) << qPrintable(Name);
        // The bar is the Cursor's alone.
        EXPECT_FALSE(ImgWndToolModeBarShown(B, 0)) << qPrintable(Name);
        Buffers.Clear();
        Deliver();
    }
}

TEST_F(ToolModeTest, DeleteAsksForToolsThatMayGoAndFallsBackToTheActive)
{
    TMessageCatcher Catcher; // answers No
    PImgBuffer B = Shown(QStringLiteral("DEL"));
    const int32_t L1 = ImgToolCreate(B, 0, ttLine, 0);
    const int32_t L2 = ImgToolCreate(B, 0, ttLine, 0);
    ASSERT_GE(L2, 0);
    ImgToolSetCurrType(B, 0, ttLine, -1);
    ImgToolActivate(B, 0, L2);
    Deliver();
    Events.Delivered();

    ToolModeDeleteSelected(B, 0, true);
    EXPECT_EQ(Catcher.Messages, QStringList{QStringLiteral("Do you want to delete selected tools?")});
    EXPECT_EQ(Count(B, 0, ttLine), 2);
    EXPECT_TRUE(Events.Queued().empty());

    // Without asking, nothing selected: the active line goes.
    ToolModeDeleteSelected(B, 0, false);
    EXPECT_EQ(Count(B, 0, ttLine), 1);
    EXPECT_TRUE(ImgToolIsValid(B, 0, L1));
    const auto Q = Events.Queued();
    const auto Has = [&](intptr_t Id, bool Wnd) {
        return std::any_of(Q.begin(), Q.end(), [&](const TRecEvent &E) { return E.Id == Id && E.Window == Wnd && E.P2 == 0; });
    };
    EXPECT_TRUE(Has(EvtWndRender, true));
    EXPECT_TRUE(Has(EvtBufToolsChanged, false));
    EXPECT_FALSE(B->ImgArr[0].OprHdrImg.ToolsHistory.HistoryBuff.empty());

    // The Cursor type is never asked about.
    Catcher.Messages.clear();
    ImgToolSetCurrType(B, 0, ttCursor, -1);
    ToolModeDeleteSelected(B, 0, true);
    EXPECT_TRUE(Catcher.Messages.isEmpty());
}

TEST_F(ToolModeTest, BarFollowsTheImageSwitches)
{
    PImgBuffer B = Shown(QStringLiteral("BAR"));
    BufPxlTranslucentFill = true;
    ImgToolStateGet()->DblCirType = -1;

    // Rectangle resizing locked: its size, stretch and ratio buttons are off.
    B->ImgArr[0].OprHdrImg.bIsSizeRectEnable = 0;
    ImgToolSetCurrType(B, 0, ttRectangle, -1);
    ToolModeUpdateButtons(B, 0);
    const tTBButtonCfgArr &R = Cfg(B, 0, ttRectangle);
    EXPECT_EQ(R.TBButtons[size_t(R.nReSizeBtnInd)].IsDown, -1);
    for (int32_t K : {R.nSizeBtnInd, R.nStretchBtnInd, R.nAspRatioBtnInd})
        EXPECT_EQ(R.TBButtons[size_t(K)].IsEnable, 0) << K;
    EXPECT_EQ(R.TBButtons[4].IsDown, -1); // filling
    const QToolButton *ReSize = BarButton(B, 0, R.nReSizeBtnInd), *Sized = BarButton(B, 0, R.nSizeBtnInd);
    ASSERT_NE(ReSize, nullptr);
    ASSERT_NE(Sized, nullptr);
    EXPECT_TRUE(ReSize->isChecked());
    EXPECT_FALSE(Sized->isEnabled());

    // Without a double circle or a blob their circle modes are down.
    const tTBButtonCfgArr &D = Cfg(B, 0, ttDblCircle);
    EXPECT_EQ(D.TBButtons[size_t(D.nCircleModeBtnInd)].IsDown, -1);
    EXPECT_EQ(D.TBButtons[size_t(D.nSectorModeBtnInd)].IsDown, 0);
    const tTBButtonCfgArr &Bl = Cfg(B, 0, ttBlob);
    EXPECT_EQ(Bl.TBButtons[size_t(Bl.nCircleModeBtnInd)].IsDown, -1);

    // New is down only for the current type while creation is armed.
    ToolModeStartCreate(B, 0, tmCreateWait, ttDblCircle, -1);
    ImgSetToolMode(B, 0, tmCreatingArc, ttDblCircle, -1);
    ToolModeUpdateButtons(B, 0);
    EXPECT_EQ(Cfg(B, 0, ttDblCircle).TBButtons[1].IsDown, -1);
    EXPECT_EQ(Cfg(B, 0, ttLine).TBButtons[1].IsDown, 0);

    // The tool colours switch and the label of the line.
    ImgWndSetToolColorsVisible(true);
    ImgSetLabelVisible(B, 0, ttLine, true);
    ToolModeUpdateButtons(B, 0);
    const tTBButtonCfgArr &L = Cfg(B, 0, ttLine);
    EXPECT_EQ(L.TBButtons[size_t(L.nColorBtnInd)].IsDown, -1);
    EXPECT_EQ(L.TBButtons[size_t(L.nLabelBtnInd)].IsDown, -1);
    ImgWndSetToolColorsVisible(false);
}

TEST_F(ToolModeTest, SingleWindowShowsTheActiveImagesBar)
{
    PImgBuffer B = Make(QStringLiteral("ONE"), 2, 32, 24);
    ImgBuffSetSingleWindow(B, true);
    ImgWndShow(B, 0, true);
    Deliver();
    ImgBuffSetActive(B, 0);
    ImgToolSetCurrType(B, 0, ttLine, -1);
    ImgToolSetCurrType(B, 1, ttRectangle, -1);
    ToolModeUpdateButtons(B, -1);
    QToolButton *Label = BarButton(B, 0, Cfg(B, 0, ttLine).nLabelBtnInd);
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->property("Tag").toInt(), Cfg(B, 0, ttLine).TBButtons[size_t(Cfg(B, 0, ttLine).nLabelBtnInd)].UITag);
}

// The bar a user sees: the buttons of the current type with their glyphs,
// lit while down, and the bar no wider than them.
TEST_F(ToolModeTest, BarShowsTheCurrentTypesButtonsWithGlyphs)
{
    PImgBuffer B = Shown(QStringLiteral("GLYPHS"));
    BufPxlTranslucentFill = true;
    ImgToolSetCurrType(B, 0, ttLine, -1);
    ImgSetLabelVisible(B, 0, ttLine, true);
    ToolModeUpdateButtons(B, 0);
    ASSERT_NE(ToolModeBarImages, nullptr);
    EXPECT_EQ(ToolModeBarImageCount, 82);
    EXPECT_EQ(ToolModeBarImages->Images.size(), 164u);
    const tTBButtonCfgArr &L = Cfg(B, 0, ttLine);
    QToolButton *Label = BarButton(B, 0, L.nLabelBtnInd);
    ASSERT_NE(Label, nullptr);
    // Up image 19, down: 19 + ToolModeDownImgOffset.
    EXPECT_EQ(Label->property("ImageIndex").toInt(), 35);
    EXPECT_FALSE(Label->icon().isNull());
    QToolButton *Spacer = BarButton(B, 0, 5);
    EXPECT_EQ(Spacer->property("ImageIndex").toInt(), -1);
    EXPECT_FALSE(Spacer->isEnabled());
    EXPECT_TRUE(Spacer->icon().isNull());
    // Select (place 0) is hidden; New, Delete, show/hide, fill, spacer and
    // the four Line buttons are shown: nine.
    QToolBar *Bar = ImgWndGetToolModeBar(B, 0);
    int32_t Visible = 0;
    for (QAction *A : Bar->actions())
        Visible += A->isVisible() ? 1 : 0;
    EXPECT_EQ(Visible, 9);
    EXPECT_GE(Bar->width(), 9 * 31);
    EXPECT_LE(Bar->width(), 9 * 31 + 40);
    // The Metric configuration shows nothing.
    ImgToolSetCurrType(B, 0, ttMetric, -1);
    ToolModeUpdateButtons(B, 0);
    for (int32_t K = 0; K < ToolModeBtnSlots; ++K)
        EXPECT_FALSE(Bar->widgetForAction(Bar->actions()[K + 1])->isVisibleTo(Bar)) << K;
}

// The right button of show/hide inactive tools leaves the switch and opens
// the Tool visibility pop-up at the button's lower left corner; every click
// on the bar tells the windows (2110).
TEST_F(ToolModeTest, RightClickOnShowHideOpensToolVisibility)
{
    PImgBuffer B = Shown(QStringLiteral("VISPOP"), 2);
    ASSERT_TRUE(ImgWndActivate(B, 0));
    ImgToolSetCurrType(B, 0, ttLine, -1);
    ToolModeUpdateButtons(B, 0);
    QToolButton *Btn = BarButton(B, 0, 3);
    ASSERT_NE(Btn, nullptr);
    const bool Bkg = ImgGetBkgVisTools(B, 0);
    Deliver();
    Events.Take();
    QTest::mouseClick(Btn, Qt::RightButton);
    EXPECT_EQ(ImgGetBkgVisTools(B, 0), Bkg);
    ASSERT_TRUE(ToolVisFormExists());
    EXPECT_TRUE(ImgWndToolVisForm->isVisible());
    EXPECT_EQ(ToolVisBuff, B);
    EXPECT_GT(ImgWndToolVisForm->clbToolVisList->count(), 0);
    const QPoint Corner = Btn->mapToGlobal(QPoint(0, Btn->height()));
    const QRect Work = ImgWndToolVisForm->screen()->availableGeometry();
    // Moved left or up only as far as it takes to stay on the screen.
    const int32_t W = ImgWndToolVisForm->width(), H = ImgWndToolVisForm->height();
    const QPoint Want(Corner.x() + W - 1 > Work.right() ? Work.right() - W + 1 : Corner.x(),
                      Corner.y() + H - 1 > Work.bottom() ? Work.bottom() - H + 1 : Corner.y());
    EXPECT_EQ(ImgWndToolVisForm->pos(), Want);
    EXPECT_TRUE(Work.contains(ImgWndToolVisForm->geometry()));
    const std::vector<TRecEvent> Got = Events.Take();
    EXPECT_NE(std::find(Got.begin(), Got.end(), OnWnd({EvtWndToolModeBar, EvtBufPrm(B), 0})), Got.end());
    ToolVisFormDone();
}

TEST_F(ToolModeTest, ClicksOnTheBarAct)
{
    PImgBuffer B = Shown(QStringLiteral("CLICKS"), 2);
    ASSERT_TRUE(ImgWndActivate(B, 0));
    ASSERT_EQ(WndImgBuff, B);
    BufPxlTranslucentFill = true;
    ImgToolSetCurrType(B, 0, ttLine, -1);
    ToolModeUpdateButtons(B, 0);

    // Fill: the program-wide switch, and the button follows.
    QToolButton *Fill = BarButton(B, 0, 4);
    QTest::mouseClick(Fill, Qt::LeftButton);
    EXPECT_FALSE(ImgToolsGetFilling());
    EXPECT_EQ(Cfg(B, 0, ttLine).TBButtons[4].IsDown, 0);

    // Show/hide inactive tools: every image of the buffer.
    const bool Bkg = ImgGetBkgVisTools(B, 0);
    ASSERT_NO_FATAL_FAILURE(ClickButton(BarButton(B, 0, 3), Qt::LeftButton));
    EXPECT_EQ(ImgGetBkgVisTools(B, 0), !Bkg);
    EXPECT_EQ(ImgGetBkgVisTools(B, 1), !Bkg);

    // New arms the creation of a line with its sub-type; a second click ends it.
    ImgToolStateGet()->LineType = 2;
    ASSERT_NO_FATAL_FAILURE(ClickButton(BarButton(B, 0, 1), Qt::LeftButton));
    int32_t Sub = 0;
    EXPECT_EQ(Mode(B, 0, &Sub), (TPoint{1, ttLine}));
    EXPECT_EQ(Sub, 2);
    const QToolButton *New = BarButton(B, 0, 1);
    ASSERT_NE(New, nullptr);
    EXPECT_TRUE(New->isChecked());
    ASSERT_NO_FATAL_FAILURE(ClickButton(BarButton(B, 0, 1), Qt::LeftButton));
    EXPECT_EQ(Mode(B, 0).X, 0);

    // Label: the left button this type, the right button every type.
    const int32_t LabelAt = Cfg(B, 0, ttLine).nLabelBtnInd;
    ImgSetLabelVisible(B, 0, -1, false);
    ToolModeUpdateButtons(B, 0);
    ASSERT_NO_FATAL_FAILURE(ClickButton(BarButton(B, 0, LabelAt), Qt::LeftButton));
    EXPECT_TRUE(ImgIsLabelVisible(B, 0, ttLine));
    EXPECT_FALSE(ImgIsLabelVisible(B, 0, ttRectangle));
    ASSERT_NO_FATAL_FAILURE(ClickButton(BarButton(B, 0, LabelAt), Qt::RightButton));
    EXPECT_FALSE(ImgIsLabelVisible(B, 0, ttLine));
    ImgSetLabelVisible(B, 0, ttLine, false);
    ImgSetLabelVisible(B, 0, ttCircle, false);
    ASSERT_NO_FATAL_FAILURE(ClickButton(BarButton(B, 0, LabelAt), Qt::RightButton));
    EXPECT_TRUE(ImgIsLabelVisible(B, 0, ttCircle));

    // Resize lock of the type.
    const bool Size = ImgIsSizeLineEnable(B, 0);
    ASSERT_NO_FATAL_FAILURE(ClickButton(BarButton(B, 0, Cfg(B, 0, ttLine).nReSizeBtnInd), Qt::LeftButton));
    EXPECT_EQ(ImgIsSizeLineEnable(B, 0), !Size);

    // Delete never asks.
    ASSERT_GE(ImgToolCreate(B, 0, ttLine, -1), 0);
    const int32_t Before = Count(B, 0, ttLine);
    testutil::TMessageCatcher Catcher;
    ASSERT_NO_FATAL_FAILURE(ClickButton(BarButton(B, 0, 2), Qt::LeftButton));
    EXPECT_TRUE(Catcher.Messages.isEmpty());
    EXPECT_EQ(Count(B, 0, ttLine), Before - 1);

    // Averaging of a circle is the buffer's, and the tools are told.
    ImgToolSetCurrType(B, 0, ttCircle, -1);
    ToolModeUpdateButtons(B, 0);
    const int32_t Avg = B->AverageInCircle;
    ASSERT_NO_FATAL_FAILURE(ClickButton(BarButton(B, 0, Cfg(B, 0, ttCircle).nAvrgBtnInd), Qt::LeftButton));
    EXPECT_NE(B->AverageInCircle != 0, Avg != 0);
}

// Which menu each button opens, by tool type and mouse button.
TEST_F(ToolModeTest, ButtonsOpenTheirMenus)
{
    const struct {
        int32_t Type, Number;
        Qt::MouseButton MB;
        const char *Menu; // nullptr: none
    } Cases[] = {
        {ttLine, 2, Qt::RightButton, "pmiLineType"},
        {ttLineStripe, 2, Qt::RightButton, "pmiLineStripeType"},
        {ttPolyline, 2, Qt::RightButton, "pmiPolylineType"},
        {ttPolygon, 2, Qt::RightButton, "pmiPolygoneType"},
        {ttRectangle, 2, Qt::RightButton, nullptr},
        {ttLine, 2, Qt::MiddleButton, nullptr},
        {ttCursor, 105, Qt::LeftButton, "pmiCursor"},
        {ttRectangle, 301, Qt::LeftButton, "pmiRectSize"},
        {ttPolygon, 401, Qt::LeftButton, "pmiForm"},
        {ttPolygon, 402, Qt::RightButton, "pmiMarker"},
        {ttPolygon, 402, Qt::LeftButton, nullptr},
        {ttLine, 16, Qt::RightButton, "pmLegend"},
        {ttCircle, 16, Qt::MiddleButton, "pmLegend"},
        {ttLine, 16, Qt::LeftButton, nullptr},
        {ttGrid, 901, Qt::LeftButton, "pmiAfnGridSize"},
        {ttColorGrid, 1103, Qt::LeftButton, "pmiColorGridColor"},
        {ttColorGrid, 1104, Qt::RightButton, "pmiColorGridSize"},
    };
    // Wide enough for every button of the bar.
    PImgBuffer B = Clicked(QStringLiteral("MENUS"), ttLine, 640, 480);
    for (const auto &C : Cases) {
        ToolModeSelectType(B, 0, C.Type);
        if (C.Number == 2) // the New button down: creation armed
            ToolModeStartCreate(B, 0, tmCreateWait, C.Type, -1);
        ToolModeUpdateButtons(B, 0);
        Deliver();
        QToolButton *Btn = Numbered(B, 0, C.Number);
        ASSERT_NE(Btn, nullptr) << C.Type << " " << C.Number;
        QTest::mouseClick(Btn, C.MB);
        QMenu *M = OpenMenu();
        EXPECT_EQ(M ? M->objectName().toStdString() : std::string(), C.Menu ? C.Menu : "")
            << C.Type << " " << C.Number << " " << C.MB;
        if (M) { // under the button's bottom-left corner (kept on the screen)
            EXPECT_EQ(M->pos().y(), Btn->mapToGlobal(QPoint(0, Btn->height())).y()) << C.Menu;
        }
        CloseMenus();
        if (C.Number == 2 && C.MB != Qt::LeftButton) { // the creation stays armed
            EXPECT_EQ(Mode(B, 0).X, 1) << C.Type;
        }
    }
}

TEST_F(ToolModeTest, SubTypeMenusShowAndStoreTheSubType)
{
    PImgBuffer B = Clicked(QStringLiteral("SUBMENU"), ttLine);
    ImgToolStateGet()->LineType = 1;
    ToolModeStartCreate(B, 0, tmCreateWait, ttLine, -1);
    ASSERT_NO_FATAL_FAILURE(ClickButton(Numbered(B, 0, 2), Qt::RightButton));
    EXPECT_TRUE(Checked("mniLineCreateHorz"));
    EXPECT_FALSE(Checked("mniLineCreateFree"));
    const QMenu *Menu = OpenMenu();
    ASSERT_NE(Menu, nullptr);
    const QAction *Vert = Menu->findChild<QAction *>(QStringLiteral("mniLineCreateVert"));
    ASSERT_NE(Vert, nullptr);
    EXPECT_EQ(Vert->shortcut(), QKeySequence(QStringLiteral("Shift+V")));
    ClickItem("mniLineCreateVert");
    EXPECT_EQ(ImgToolStateGet()->LineType, 2);

    ImgToolSetCurrType(B, 0, ttPolygon, -1);
    ToolModeStartCreate(B, 0, tmCreateWait, ttPolygon, -1);
    ImgToolStateGet()->PolygoneType = 0;
    ASSERT_NO_FATAL_FAILURE(ClickButton(Numbered(B, 0, 2), Qt::RightButton));
    EXPECT_TRUE(Checked("mniPolygoneFree"));
    ClickItem("mniPolygoneSmoothOut");
    EXPECT_EQ(ImgToolStateGet()->PolygoneType, 3);
    // A right click on a released New ends the creation without a menu.
    ImgSetToolMode(B, 0, tmNone, ttPolygon, -1);
    ToolModeUpdateButtons(B, 0);
    ASSERT_NO_FATAL_FAILURE(ClickButton(Numbered(B, 0, 2), Qt::RightButton));
    EXPECT_EQ(OpenMenu(), nullptr);
}

TEST_F(ToolModeTest, MenuItemsAct)
{
    PImgBuffer B = Clicked(QStringLiteral("ITEMS"), ttRectangle, 1000, 600);

    // Rectangle sizes: a centred square of half the width, 1024 the whole image.
    ASSERT_NO_FATAL_FAILURE(ClickButton(Numbered(B, 0, 301), Qt::LeftButton));
    ClickItem("mniHalf");
    int32_t R = -1;
    ASSERT_TRUE(ImgToolFindActive(B, 0, ttRectangle, -1, R));
    const auto &P = ImgToolGet(B, 0, R)->DblCoord;
    EXPECT_EQ(P[0], (TDoublePoint{250, 50}));
    EXPECT_EQ(P[1], (TDoublePoint{749, 549}));
    ASSERT_NO_FATAL_FAILURE(ClickButton(Numbered(B, 0, 301), Qt::LeftButton));
    ClickItem("N1024x10241");
    EXPECT_EQ(ImgToolGet(B, 0, R)->DblCoord[1], (TDoublePoint{999, 599}));
    EXPECT_EQ(ImgToolGet(B, 0, R)->Params[0], 1000);

    // Polygon labels: any other stored position shows "Left".
    ImgToolSetCurrType(B, 0, ttPolygon, -1);
    ToolModeUpdateButtons(B, 0);
    ImgSetPlgnMarkerPos(B, 0, 5);
    ImgSetLabelVisible(B, 0, ttPolygon, true);
    ASSERT_NO_FATAL_FAILURE(ClickButton(Numbered(B, 0, 402), Qt::RightButton));
    EXPECT_TRUE(Checked("mnPolygnLeft"));
    EXPECT_TRUE(Checked("mnPlgnMarkerVisible"));
    ClickItem("mnPolygnTop");
    int32_t Pos = 0;
    ImgGetPlgnMarkerPos(B, 0, Pos);
    EXPECT_EQ(Pos, 8);
    // The left button toggles the labels as the menu's Visible does.
    ASSERT_NO_FATAL_FAILURE(ClickButton(Numbered(B, 0, 402), Qt::LeftButton));
    EXPECT_FALSE(ImgIsLabelVisible(B, 0, ttPolygon));

    // Legend items: Area hidden for lines, Text only with a wide parameter.
    ImgToolSetCurrType(B, 0, ttLine, -1);
    ToolModeUpdateButtons(B, 0);
    bool Len = false, Area = false, Sum = false;
    ImgBuffGetPaintToolValues(B, Len, Area, Sum);
    ASSERT_NO_FATAL_FAILURE(ClickButton(Numbered(B, 0, 16), Qt::RightButton));
    EXPECT_FALSE(ImgToolModeResF->mniLegendArea->isVisible());
    EXPECT_FALSE(ImgToolModeResF->mniLegendText->isVisible());
    EXPECT_EQ(Checked("mniLegendSize"), Len);
    ClickItem("mniLegendSize");
    bool Len2 = false;
    ImgBuffGetPaintToolValues(B, Len2, Area, Sum);
    EXPECT_EQ(Len2, !Len);

    // Blob-free double circle: sector mode is kept for the next one.
    ImgToolSetCurrType(B, 0, ttDblCircle, -1);
    ToolModeUpdateButtons(B, 0);
    ASSERT_NO_FATAL_FAILURE(ClickButton(Numbered(B, 0, 701), Qt::LeftButton));
    EXPECT_EQ(ImgToolStateGet()->DblCirType, 1);

    // Colour grid: 12 cells shows "12x12", "50x50" passes 50; default colour.
    ToolModeSelectType(B, 0, ttColorGrid);
    int32_t G = -1;
    ASSERT_TRUE(ImgToolFindActive(B, 0, ttColorGrid, -1, G));
    ImgToolColorGridSetSize(B, 0, G, 12);
    ASSERT_NO_FATAL_FAILURE(ClickButton(Numbered(B, 0, 1104), Qt::LeftButton));
    EXPECT_TRUE(Checked("N12x121"));
    ClickItem("N50x501");
    int32_t N = 0;
    ImgToolColorGridGetSize(B, 0, G, N);
    EXPECT_EQ(N, 50);
    ASSERT_NO_FATAL_FAILURE(ClickButton(Numbered(B, 0, 1103), Qt::LeftButton));
    ClickItem("mnClrGridRed");
    int32_t Colour = -1;
    ImgToolColorGridGetDefColor(B, 0, G, Colour);
    EXPECT_EQ(Colour, 3);
    ASSERT_NO_FATAL_FAILURE(ClickButton(Numbered(B, 0, 1103), Qt::LeftButton));
    EXPECT_TRUE(Checked("mnClrGridRed"));
    CloseMenus();

    // Affine grid: "7x7" passes 3 cells each side of the centre.
    ToolModeSelectType(B, 0, ttGrid);
    int32_t A = ImgToolCreate(B, 0, ttGrid, -1);
    ASSERT_GE(A, 0);
    ImgToolActivate(B, 0, A);
    ASSERT_NO_FATAL_FAILURE(ClickButton(Numbered(B, 0, 901), Qt::LeftButton));
    ClickItem("N4x41");
    double Rot = 0, Ang = 0, CW = 0, CH = 0;
    int32_t NX = 0, NY = 0;
    ASSERT_TRUE(ImgToolGridGetParams(B, 0, A, Rot, Ang, CW, CH, NX, NY));
    EXPECT_EQ(NX, 3);
    EXPECT_EQ(NY, 3);
}

TEST_F(ToolModeTest, FillingRightClickShowsTheTransparencySlider)
{
    PImgBuffer B = Clicked(QStringLiteral("SLIDER"), ttLine);
    ImgToolsSetFillTransparency(30, false);
    QToolButton *Fill = Numbered(B, 0, 17);
    ASSERT_NE(Fill, nullptr);
    QTest::mouseClick(Fill, Qt::RightButton);
    ASSERT_TRUE(TrackBarIsShown());
    TTrackBarForm *F = TrackBarForm;
    const QPoint P = Fill->mapToGlobal(QPoint(0, Fill->height()));
    EXPECT_EQ(F->geometry(), QRect(P.x(), P.y() + 1, 40, 220));
    EXPECT_EQ(F->tr1->geometry().topLeft(), QPoint(8, 5));
    EXPECT_EQ(F->tr1->width(), 25);
    EXPECT_EQ(F->tr1->maximum(), 100);
    EXPECT_EQ(F->tr1->value(), 30);
    EXPECT_EQ(F->edtPos->text(), QStringLiteral("30"));

    // Typing a value past the range and Enter: clamped and stored.
    F->edtPos->setText(QStringLiteral("250"));
    QTest::keyClick(F->edtPos, Qt::Key_Return);
    EXPECT_EQ(F->tr1->value(), 100);
    EXPECT_EQ(ImgToolsGetFillTransparency(), 100);
    F->tr1->setValue(45);
    EXPECT_EQ(ImgToolsGetFillTransparency(), 45);
    EXPECT_EQ(F->edtPos->text(), QStringLiteral("45"));
    // An empty entry changes nothing.
    F->edtPos->clear();
    QTest::keyClick(F->edtPos, Qt::Key_Return);
    EXPECT_EQ(F->tr1->value(), 45);

    // A second right click on Filling hides it, though the popup takes the
    // press to close itself.
    QTest::mouseClick(Fill, Qt::RightButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(TrackBarIsShown());
    // and a third shows it again
    QTest::mouseClick(Fill, Qt::RightButton);
    EXPECT_TRUE(TrackBarIsShown());
    TrackBarHide();
}

TEST(TrackBar, ShowingReportsNothingAndShowsItsPosition)
{
    std::vector<int32_t> First, Second;
    TrackBarShow(10, 20, 0, 100, 70, true, [&](int32_t V) { First.push_back(V); });
    TrackBarForm->tr1->setValue(60);
    EXPECT_EQ(First, std::vector<int32_t>{60});
    // A new showing at 0 reports to nobody and its edit shows 0.
    TrackBarShow(10, 20, 0, 100, 0, true, [&](int32_t V) { Second.push_back(V); });
    EXPECT_EQ(First, std::vector<int32_t>{60});
    EXPECT_TRUE(Second.empty());
    EXPECT_EQ(TrackBarForm->edtPos->text(), QStringLiteral("0"));
    TrackBarHide();
    EXPECT_FALSE(TrackBarIsShown());
    // Horizontal: the edit on the right.
    TrackBarShow(0, 0, 0, 10, 5, false, nullptr);
    EXPECT_EQ(TrackBarForm->size(), QSize(220, 32));
    EXPECT_GT(TrackBarForm->edtPos->x(), TrackBarForm->tr1->x() + TrackBarForm->tr1->width());
    TrackBarHide();
}

} // namespace

// The polygon bar's Save writes the image's polygons under the typed name,
// its case kept; Load adds a file's polygons, and no other type, to another
// image and ends the creation armed there.
TEST_F(ToolModeTest, PolygonBarSavesAndLoadsToolsFiles)
{
    const QString Dir = MakeTempFolder("polybar") + "/";
    PImgBuffer B = Make(QStringLiteral("POLYFILES"), 2, 640, 480);
    for (int32_t I = 0; I < 2; ++I)
        ImgWndShow(B, I, true);
    Deliver();
    for (const TDynDoublePointArr &P : {TDynDoublePointArr{{10, 10}, {40, 10}, {40, 30}},
                                        TDynDoublePointArr{{50, 50}, {60, 50}, {60, 60}, {50, 60}}}) {
        const int32_t T = ImgToolCreate(B, 0, ttPolygon, -1);
        ASSERT_GE(T, 0);
        ImgToolGet(B, 0, T)->DblCoord = P;
        ImgToolGet(B, 0, T)->Visible = -1;
    }
    const int32_t L = ImgToolCreate(B, 0, ttLine, -1);
    ASSERT_GE(L, 0);
    ImgToolGet(B, 0, L)->DblCoord = {{1, 1}, {20, 20}};
    ASSERT_GE(ImgToolCreate(B, 1, ttLine, -1), 0);
    auto Press = [&](int32_t I, int32_t Number) {
        ASSERT_TRUE(ImgWndActivate(B, I));
        ToolModeUpdateButtons(B, I);
        Deliver();
        QToolButton *Btn = Numbered(B, I, Number);
        ASSERT_NE(Btn, nullptr) << Number;
        QTest::mouseClick(Btn, Qt::LeftButton);
        Deliver();
    };
    auto Polygons = [&](int32_t I) {
        std::vector<TDynDoublePointArr> P;
        for (int32_t T = -1; ImgToolFindNext(B, I, ttPolygon, -1, T);)
            P.push_back(ImgToolGet(B, I, T)->DblCoord);
        return P;
    };
    TSaveDialogVo *Save = ResourceModuleNeeded()->SaveDialogVo;
    TOpenDialogVo *Open = ResourceModuleNeeded()->OpenDialogVo;

    ToolModeSelectType(B, 0, ttPolygon);
    OnFileDialog(Save, [&](QFileDialog &W) { TypeNameAndAccept(W, Dir + "Polys.Tls"); });
    Press(0, 404);
    EXPECT_FALSE(QFile::exists(Dir + "POLYS.TLS"));
    EXPECT_FALSE(QFile::exists(Dir + "Polys.Tls.tls"));
    ASSERT_TRUE(QFile::exists(Dir + "Polys.Tls"));
    EXPECT_EQ(PythonRun(PyToolsFileTypes, {Dir + "Polys.Tls"}).trimmed(), QByteArray("TOOLIMG003 4 4 True"));

    // Image 1 has no polygon: choosing the type arms the creation of one.
    ToolModeSelectType(B, 1, ttPolygon);
    ASSERT_EQ(Mode(B, 1), (TPoint{1, ttPolygon}));
    OnFileDialog(Open, [&](QFileDialog &W) { TypeNameAndAccept(W, Dir + "Polys.Tls"); });
    Press(1, 403);
    EXPECT_EQ(Count(B, 1, ttPolygon), 2);
    EXPECT_EQ(Count(B, 1, ttLine), 1);
    EXPECT_EQ(Mode(B, 1).X, 0);
    EXPECT_EQ(Current(B, 1), ttPolygon);
    EXPECT_EQ(Polygons(1), Polygons(0));

    // Another program's file of polygons and a line.
    PythonRun(PyToolsFileWriter, {Dir + "theirs.tls"});
    OnFileDialog(Open, [&](QFileDialog &W) { TypeNameAndAccept(W, Dir + "theirs.tls"); });
    Press(1, 403);
    EXPECT_EQ(Count(B, 1, ttPolygon), 4);
    EXPECT_EQ(Count(B, 1, ttLine), 1);

    // Cancelled: nothing read, nothing written.
    OnFileDialog(Open, [](QFileDialog &W) { W.reject(); });
    Press(1, 403);
    EXPECT_EQ(Count(B, 1, ttPolygon), 4);
    OnFileDialog(Save, [](QFileDialog &W) { W.reject(); });
    Press(1, 404);
    EXPECT_EQ(QDir(Dir).entryList(QDir::Files).size(), 2);
}
