// The tool-type buttons of an offscreen image window: which it shows, what a
// press on one does, and how they follow the image's current tool type.
#include "ImgWndTestEnv.h"
#include "../toolkinds/ToolMouseDriver.h"

#include "core/ImgToolMode_H.h"
#include "core/ProgOptions_H.h"
#include "imagewindow/ImgWndSwitches_U.h"
#include "imagewindow/ImgWnd_F_ToolSelect.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QToolButton>

using namespace testutil;

namespace imgwndbtntest {

// The buttons follow a change of the current type as the program's window
// handler makes them; only while a test here runs.
bool SyncOnTypeChange = false;

void InstallButtonSync(intptr_t WndSrv)
{
    const QString Name = QStringLiteral("TestButtonSync");
    if (EvtFindClient(WndSrv, Name) >= 0)
        return;
    EvtRegisterClient(WndSrv, Name,
                      [](intptr_t Id, intptr_t P1, intptr_t P2, intptr_t, intptr_t, double, double, uint32_t) {
                          const PImgBuffer Buff = ImgBuffLive(P1);
                          if (SyncOnTypeChange && Buff && Id == EvtWndCurrToolTypeChanged)
                              ImgWndSyncToolButtons(Buff, int32_t(P2));
                          return true;
                      });
}

class ImgWndButtons : public ImgWndFixture {
protected:
    void SetUp() override
    {
        ImgWndFixture::SetUp();
        ToolKindsInit();
        *ImgToolStateGet() = tImgToolState{};
        ImgToolStateGet()->LineType = -1;
        InstallButtonSync(Events.WndSrv);
        // As the image-window module installs them at start-up.
        SavedSync = ImgWndSyncToolButtonsHook;
        SavedApply = ImgBuffApplyPanelsHook;
        ImgWndSyncToolButtonsHook = ImgWndSyncToolButtons;
        ImgBuffApplyPanelsHook = ImgBuffApplyPanels;
        SyncOnTypeChange = true;
        SvcKeyboardModifiersHook = [this] { return HeldKeys; };
        SavedSingle = MainCfgSettings.SingleToolButtonWndMode;
        SavedShown = OprBuffToolBtnVisible;
        MainCfgSettings.SingleToolButtonWndMode = false;
        OprBuffToolBtnVisible.fill(true);
        B = Make(QStringLiteral("BUTTONS"), 1, 300, 200);
        ASSERT_TRUE(ImgWndShow(B, 0, true));
        Deliver();
        W = ImgGetWnd(B, 0);
        ASSERT_NE(W, nullptr);
    }
    void TearDown() override
    {
        SyncOnTypeChange = false;
        ImgWndSyncToolButtonsHook = SavedSync;
        ImgBuffApplyPanelsHook = SavedApply;
        SvcKeyboardModifiersHook = nullptr;
        MainCfgSettings.SingleToolButtonWndMode = SavedSingle;
        OprBuffToolBtnVisible = SavedShown;
        ImgToolModelDone();
        ImgToolModelInit();
        ImgWndFixture::TearDown();
    }
    bool Shown(QToolButton *Btn) const { return TImgWnd::ToolVisible(Btn); }
    int32_t Type()
    {
        int32_t T = -1;
        ImgToolGetCurrType(B, 0, T);
        return T;
    }
    void Offer(std::initializer_list<int32_t> Types)
    {
        B->VisBtnToolsWnd.fill(false);
        for (int32_t T : Types)
            B->VisBtnToolsWnd[size_t(T)] = true;
    }

    void Key(int K, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        HeldKeys = Mods & ~Qt::KeypadModifier;
        QTest::keyClick(W, Qt::Key(K), Mods);
        HeldKeys = Qt::NoModifier;
        Deliver();
    }
    int32_t ActiveLine()
    {
        int32_t T = -1;
        return ImgToolFindActive(B, 0, ttLine, -1, T) ? T : -1;
    }

    PImgBuffer B = nullptr;
    TImgWnd *W = nullptr;
    Qt::KeyboardModifiers HeldKeys = Qt::NoModifier;
    std::function<void(PImgBuffer, int32_t)> SavedSync;
    std::function<void(PImgBuffer)> SavedApply;
    bool SavedSingle = false;
    std::array<bool, ToolTypeCount> SavedShown{};
};

TEST_F(ImgWndButtons, TheLineButtonArmsALineThatTheMouseDraws)
{
    ImgWndSyncToolButtons(B, 0);
    ASSERT_TRUE(Shown(W->btnLine));
    EXPECT_TRUE(W->btnLine->property("Tag").toInt() == ttLine);
    QTest::mouseClick(W->btnLine, Qt::LeftButton);
    int32_t Mode = 0, NewType = -1, NewSub = -1;
    ImgGetToolMode(B, 0, Mode, NewType, NewSub);
    EXPECT_EQ(std::make_pair(Mode, NewType), std::make_pair(1, int32_t(ttLine)));
    EXPECT_EQ(Type(), ttLine);
    EXPECT_TRUE(W->btnLine->isChecked());
    EXPECT_FALSE(W->btnCursor->isChecked());

    TToolMouseDriver Mouse(B, 0);
    Mouse.Drag({30, 40}, {{80, 40}, {130, 40}});
    int32_t T = -1;
    ASSERT_TRUE(ImgToolFindNext(B, 0, ttLine, -1, T));
    EXPECT_EQ(ImgToolGet(B, 0, T)->DblCoord[1], (TDoublePoint{130, 40}));

    // The Cursor button makes the Cursor current and ends the arming.
    QTest::mouseClick(W->btnCursor, Qt::LeftButton);
    EXPECT_EQ(Type(), ttCursor);
    ImgGetToolMode(B, 0, Mode, NewType, NewSub);
    EXPECT_EQ(Mode, tmNone);
    EXPECT_TRUE(W->btnCursor->isChecked());
    EXPECT_FALSE(W->btnLine->isChecked());
}

// What a press on each type's button leaves on an image without tools, and
// on one that has a tool of the type: the current type, the tool mode with
// its armed type, and how many tools of the type there are.
TEST_F(ImgWndButtons, EachTypeButtonMakesItsTypeCurrentAndArmsOrMakesATool)
{
    struct TOutcome {
        int32_t Type, Mode, Armed, Count;
        bool operator==(const TOutcome &) const = default;
    };
    const auto Press = [&](int32_t T) {
        ImgWndToolButtonPress(B, 0, T);
        Deliver();
        TOutcome R{Type(), 0, -1, 0};
        int32_t Sub = -1;
        ImgGetToolMode(B, 0, R.Mode, R.Armed, Sub);
        ImgToolCount(B, 0, T, -1, R.Count);
        return R;
    };
    const struct {
        int32_t T;
        TOutcome Empty, Again;
    } Cases[] = {
        {ttCursor, {ttCursor, tmNone, -1, 1}, {ttCursor, tmNone, -1, 1}},
        {ttLine, {ttLine, tmCreateWait, ttLine, 0}, {ttLine, tmNone, -1, 1}},
        {ttRectangle, {ttRectangle, tmCreateWait, ttRectangle, 0}, {ttRectangle, tmNone, -1, 1}},
        {ttPolygon, {ttPolygon, tmCreateWait, ttPolygon, 0}, {ttPolygon, tmNone, -1, 1}},
        {ttPolyline, {ttPolyline, tmCreateWait, ttPolyline, 0}, {ttPolyline, tmNone, -1, 1}},
        {ttColorGrid, {ttColorGrid, tmNone, ttColorGrid, 1}, {ttColorGrid, tmNone, ttColorGrid, 1}},
        // The kinds with a New button and no press of their own: the window's default.
        {ttLineStripe, {ttLineStripe, tmCreateWait, ttLineStripe, 0}, {ttLineStripe, tmNone, -1, 1}},
        {ttMarker, {ttMarker, tmCreateWait, ttMarker, 0}, {ttMarker, tmNone, -1, 1}},
        {ttCircle, {ttCircle, tmCreateWait, ttCircle, 0}, {ttCircle, tmNone, -1, 1}},
        {ttSector, {ttSector, tmCreateWait, ttSector, 0}, {ttSector, tmNone, -1, 1}},
        {ttEllipse, {ttEllipse, tmCreateWait, ttEllipse, 0}, {ttEllipse, tmNone, -1, 1}},
        {ttDblCircle, {ttDblCircle, tmCreateWait, ttDblCircle, 0}, {ttDblCircle, tmNone, -1, 1}},
        // A press for the Grid leaves the image's type and tool mode as they are.
        {ttGrid, {ttCursor, tmNone, -1, 0}, {ttCursor, tmNone, -1, 0}},
        // A type without a button press changes nothing (the image keeps its legend).
        {ttLegend, {ttCursor, tmNone, -1, 1}, {ttCursor, tmNone, -1, 1}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.T);
        ImgToolDeleteAll(B, 0);
        ImgWndActivateTool(B, 0, ttCursor, -1, false);
        ImgToolCreate(B, 0, ttCursor, -1);
        const TOutcome Empty = Press(C.T);
        EXPECT_EQ(Empty, C.Empty);
        if (Empty.Count == 0 && C.Empty.Mode == tmCreateWait)
            ImgToolCreate(B, 0, C.T, -1);
        ImgWndActivateTool(B, 0, ttCursor, -1, false);
        const TOutcome Again = Press(C.T);
        EXPECT_EQ(Again, C.Again);
    }
}

// A press on the Blob's button first resets a blob the image left partly
// outside (the image may have changed since).
TEST_F(ImgWndButtons, TheBlobButtonResetsABlobLeftOutside)
{
    ImgToolDeleteAll(B, 0);
    const int32_t T = ImgToolCreate(B, 0, ttBlob, -1);
    ASSERT_GE(T, 0);
    ImgToolGet(B, 0, T)->DblCoord[1] = {340, 150}; // the image is 300 wide
    ImgWndToolButtonPress(B, 0, ttBlob);
    Deliver();
    for (const TDoublePoint &P : ImgToolGet(B, 0, T)->DblCoord) {
        EXPECT_TRUE(P.X >= 0 && P.X < 300) << P.X;
        EXPECT_TRUE(P.Y >= 0 && P.Y < 200) << P.Y;
    }
}

TEST_F(ImgWndButtons, HidingTheCurrentTypesButtonMakesTheCursorCurrent)
{
    QTest::mouseClick(W->btnRect, Qt::LeftButton);
    ASSERT_EQ(Type(), ttRectangle);
    ImgWndHideToolButton(B, ttRectangle);
    EXPECT_FALSE(Shown(W->btnRect));
    EXPECT_EQ(Type(), ttCursor);
    EXPECT_TRUE(W->btnCursor->isChecked());
    // A type outside the buttons presses nothing and changes no type.
    B->ImgArr[0].OprHdrImg.CurrTypeTool = 30;
    ImgWndSyncToolButtons(B, 0);
    EXPECT_EQ(Type(), 30);
    for (QToolButton *Btn : W->ToolTypeButtons())
        EXPECT_TRUE(!Btn || !Btn->isChecked());
}

TEST_F(ImgWndButtons, TheChooserButtonShowsWithMoreThanFourOffered)
{
    Offer({ttCursor, ttLine, ttRectangle, ttCircle});
    ImgWndSyncToolButtons(B, 0);
    EXPECT_FALSE(Shown(W->tbtnSelectVisBtnTools));
    EXPECT_TRUE(Shown(W->btnCircle));
    EXPECT_FALSE(Shown(W->btnPolygone));
    Offer({ttCursor, ttLine, ttRectangle, ttCircle, ttPolygon});
    ImgWndSyncToolButtons(B, 0);
    EXPECT_TRUE(Shown(W->tbtnSelectVisBtnTools));
    EXPECT_TRUE(Shown(W->btnPolygone));
    // The user's choice hides a selectable type.
    OprBuffToolBtnVisible[ttCircle] = false;
    ImgWndSyncToolButtons(B, 0);
    EXPECT_FALSE(Shown(W->btnCircle));
}

TEST_F(ImgWndButtons, SingleButtonModeShowsOneTypeButton)
{
    MainCfgSettings.SingleToolButtonWndMode = true;
    Offer({ttCursor, ttRectangle, ttLine});
    ImgWndActivateTool(B, 0, ttCursor, -1, false);
    for (QToolButton *Btn : W->ToolTypeButtons())
        if (Btn && Btn != W->btnCursor)
            TImgWnd::SetToolVisible(Btn, false);
    ImgWndSyncToolButtons(B, 0);
    EXPECT_TRUE(Shown(W->btnLine));
    EXPECT_FALSE(Shown(W->btnRect));
    EXPECT_TRUE(Shown(W->btnCursor));
    // The current type's button, whatever the buffer offers.
    ImgWndActivateTool(B, 0, ttEllipse, -1, false);
    std::array<bool, ToolTypeCount> None{};
    const auto Vis = ImgWndVisibleToolButtons(B, 0, None, None);
    EXPECT_TRUE(Vis[ttEllipse]);
    EXPECT_FALSE(Vis[ttLine]);
    // No current type: no type button.
    B->ImgArr[0].OprHdrImg.CurrTypeTool = -1;
    const auto NoType = ImgWndVisibleToolButtons(B, 0, None, None);
    EXPECT_EQ(std::count(NoType.begin(), NoType.end(), true), 1); // the Cursor's
    // Images of the buffer named "FFT" show the Circle with the Cursor current.
    PImgBuffer F = Make(QStringLiteral("FFT"), 1, 64, 64);
    F->VisBtnToolsWnd.fill(false);
    F->VisBtnToolsWnd[ttCursor] = F->VisBtnToolsWnd[ttLine] = true;
    ImgToolSetCurrType(F, 0, ttCursor, -1);
    std::array<bool, ToolTypeCount> LineDown{};
    LineDown[ttLine] = true;
    EXPECT_TRUE(ImgWndVisibleToolButtons(F, 0, LineDown, LineDown)[ttCircle]);
}

// The calibration dialog asks for its LineStripe this way: the tool made
// must be drawn, and no creation is left armed for the next press.
TEST_F(ImgWndButtons, ActivatingWithCreationMakesAShownToolAndLeavesNoCreationArmed)
{
    ImgWndActivateTool(B, 0, ttLineStripe, -1, true);
    Deliver();
    int32_t T = -1;
    ASSERT_TRUE(ImgToolFindActive(B, 0, ttLineStripe, -1, T));
    EXPECT_NE(ImgToolGet(B, 0, T)->Visible, 0);
    EXPECT_TRUE(ImgToolIsTypeVisible(B, 0, ttLineStripe, -1));
    int32_t Mode = -1, NewType = -1, NewSub = -1;
    ImgGetToolMode(B, 0, Mode, NewType, NewSub);
    EXPECT_EQ(Mode, tmNone);
    // A second call finds the tool and makes no other.
    ImgWndActivateTool(B, 0, ttLineStripe, -1, true);
    int32_t N = 0;
    ImgToolCount(B, 0, ttLineStripe, -1, N);
    EXPECT_EQ(N, 1);
}

TEST_F(ImgWndButtons, TabAndPageKeysInTheWindowStepThroughShownTypesAndTools)
{
    B->bVisibleToolPanel = true;
    Offer({ttCursor, ttLine, ttRectangle, ttCircle});
    ImgWndActivateTool(B, 0, ttCursor, -1, false);
    ImgWndSyncToolButtons(B, 0);
    Deliver();
    // Tab takes the next shown button in the buffer's order, wrapping, and
    // the buttons follow.
    for (int32_t Want : {ttLine, ttRectangle, ttCircle, ttCursor, ttLine}) {
        Key(Qt::Key_Tab);
        EXPECT_EQ(Type(), Want);
        EXPECT_TRUE(W->ToolTypeButton(Want)->isChecked()) << Want;
    }
    // A hidden button is passed over.
    ImgWndHideToolButton(B, ttRectangle);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Type(), ttCircle);
    // Not with Ctrl or Shift, nor while the tool panel is hidden.
    Key(Qt::Key_Tab, Qt::ControlModifier);
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Type(), ttCircle);
    B->bVisibleToolPanel = false;
    Key(Qt::Key_Tab);
    EXPECT_EQ(Type(), ttCircle);

    // PageUp and PageDown step through the lines, wrapping; the arrows move
    // the active one, Ctrl with an arrow scrolls instead.
    ImgWndActivateTool(B, 0, ttLine, -1, false);
    const int32_t L[3] = {ImgToolCreate(B, 0, ttLine, -1), ImgToolCreate(B, 0, ttLine, -1),
                          ImgToolCreate(B, 0, ttLine, -1)};
    ImgToolActivate(B, 0, L[0]);
    Deliver();
    Key(Qt::Key_PageUp);
    EXPECT_EQ(ActiveLine(), L[1]);
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(ActiveLine(), L[2]);
    const TDoublePoint P0 = ImgToolGet(B, 0, L[2])->DblCoord[0];
    Key(Qt::Key_Left);
    EXPECT_EQ(ImgToolGet(B, 0, L[2])->DblCoord[0], (TDoublePoint{P0.X - 1, P0.Y}));
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(ImgToolGet(B, 0, L[2])->DblCoord[0], (TDoublePoint{P0.X - 1, P0.Y}));
}


// The "Tools List" panel below a window: its layout, and what its buttons do
// in multi- and single-button mode.
class ToolChooser : public ImgWndButtons {
protected:
    void SetUp() override
    {
        ImgWndButtons::SetUp();
        if (HasFatalFailure())
            return;
        SavedParticles = ImgWndParticlesFormShownHook;
        Offer({ttCursor, ttLine, ttRectangle, ttPolygon, ttCircle, ttEllipse, 14, 15});
        ImgWndSyncToolButtons(B, 0);
    }
    void TearDown() override
    {
        ImgWndParticlesFormShownHook = SavedParticles;
        ImgWndToolSelectFree();
        ImgWndButtons::TearDown();
    }
    TImgWndToolSelect *Open()
    {
        QTest::mouseClick(W->tbtnSelectVisBtnTools, Qt::LeftButton);
        Deliver();
        return ImgWndToolSelectForm();
    }
    QToolButton *Btn(int32_t Type) { return ImgWndToolSelectForm()->ButtonOfType(Type); }
    static bool Visible(const QToolButton *Btn) { return !Btn->isHidden(); }

    std::function<bool()> SavedParticles;
};

TEST_F(ToolChooser, VisibleButtonsLieFourToARow)
{
    std::array<bool, ToolTypeCount> Offered{};
    const struct {
        std::initializer_list<int32_t> Types;
        int32_t Rows;
    } Cases[] = {{{ttLine, ttRectangle, ttPolygon, ttCircle, ttEllipse, ttSector, ttMarker}, 2},
                 {{ttLine, ttRectangle, ttPolygon, ttCircle}, 1},
                 {{}, 1}};
    for (const auto &C : Cases) {
        Offered.fill(false);
        for (int32_t T : C.Types)
            Offered[size_t(T)] = true;
        ToolSelectSyncButtons(2, Offered, 21);
        TImgWndToolSelect *F = ImgWndToolSelectNeeded();
        F->CheckBtnVis();
        EXPECT_EQ(F->width(), 4 * 40 + 2);
        EXPECT_EQ(F->height(), C.Rows * 40 + 20 + 2) << C.Rows;
        int32_t N = 0;
        for (QToolButton *X : F->Buttons)
            if (Visible(X)) {
                EXPECT_EQ(X->pos(), QPoint((N % 4) * 40, (N / 4) * 40));
                ++N;
            }
        EXPECT_EQ(N, int32_t(C.Types.size()));
    }
    // Centring, magnifier, Cursor and Metric are never chosen here.
    Offered.fill(true);
    ToolSelectSyncButtons(2, Offered, 21);
    for (int32_t T : {14, 15, int32_t(ttCursor), int32_t(ttMetric), int32_t(ttBlob), int32_t(ttAnalyzeParticles)})
        EXPECT_FALSE(Visible(Btn(T))) << T;
    // An FFT image offers the Blob.
    ToolSelectSyncButtons(4, Offered, 21);
    EXPECT_TRUE(Visible(Btn(ttBlob)));
}

TEST_F(ToolChooser, MultiButtonModeShowsAndHidesWindowButtonsAndStaysOpen)
{
    QTest::mouseClick(W->btnCircle, Qt::LeftButton);
    ASSERT_EQ(Type(), ttCircle);
    TImgWndToolSelect *F = Open();
    ASSERT_NE(F, nullptr);
    ASSERT_TRUE(F->isVisible());
    // Below the button, unfolded to its height.
    EXPECT_EQ(F->pos(), W->tbtnSelectVisBtnTools->mapToGlobal(QPoint(0, W->tbtnSelectVisBtnTools->height())));
    EXPECT_EQ(F->height(), 2 * 40 + 20 + 2);
    EXPECT_TRUE(Btn(ttCircle)->isChecked());
    EXPECT_FALSE(Visible(Btn(ttSector)));
    QTest::mouseClick(Btn(ttCircle), Qt::LeftButton);
    Deliver();
    EXPECT_FALSE(OprBuffToolBtnVisible[ttCircle]);
    EXPECT_FALSE(Shown(W->btnCircle));
    // The hidden button was the current type's: the Cursor takes over.
    EXPECT_EQ(Type(), ttCursor);
    EXPECT_TRUE(F->isVisible());
    QTest::mouseClick(Btn(ttCircle), Qt::LeftButton);
    Deliver();
    EXPECT_TRUE(Shown(W->btnCircle));
    QTest::keyClick(F, Qt::Key_Escape);
    EXPECT_FALSE(F->isVisible());
    // A click on a folded panel does nothing.
    QTest::mouseClick(Btn(ttCircle), Qt::LeftButton);
    EXPECT_TRUE(OprBuffToolBtnVisible[ttCircle]);
}

TEST_F(ToolChooser, SingleButtonModePicksTheToolAndFolds)
{
    MainCfgSettings.SingleToolButtonWndMode = true;
    ImgWndSyncToolButtons(B, 0);
    TImgWndToolSelect *F = Open();
    ASSERT_TRUE(F && F->isVisible());
    EXPECT_TRUE(F->cbxSingleModeButton->isChecked());
    for (QToolButton *X : F->Buttons)
        EXPECT_FALSE(X->isChecked()) << X->property("Tag").toInt();
    QTest::mouseClick(Btn(ttRectangle), Qt::LeftButton);
    Deliver();
    EXPECT_FALSE(F->isVisible());
    EXPECT_EQ(Type(), ttRectangle);
    int32_t Mode = -1, T = -1, Sub = -1;
    ImgGetToolMode(B, 0, Mode, T, Sub);
    EXPECT_EQ(Mode, tmCreateWait); // armed: the next drag draws a rectangle
    EXPECT_TRUE(Shown(W->btnRect));
    EXPECT_FALSE(Shown(W->btnLine));
    // A type the image already has changes only the current type.
    const int32_t Line = ImgToolCreate(B, 0, ttLine, -1);
    ASSERT_GE(Line, 0);
    Open();
    QTest::mouseClick(Btn(ttLine), Qt::LeftButton);
    Deliver();
    EXPECT_EQ(Type(), ttLine);
    int32_t N = 0;
    ImgToolCount(B, 0, ttLine, -1, N);
    EXPECT_EQ(N, 1);
}

TEST_F(ToolChooser, SwitchingSingleModeOffShowsEveryType)
{
    MainCfgSettings.SingleToolButtonWndMode = true;
    OprBuffToolBtnVisible[ttPolygon] = OprBuffToolBtnVisible[ttEllipse] = false;
    TImgWndToolSelect *F = Open();
    ASSERT_TRUE(F && F->isVisible());
    QTest::mouseClick(F->cbxSingleModeButton, Qt::LeftButton);
    Deliver();
    EXPECT_FALSE(MainCfgSettings.SingleToolButtonWndMode);
    EXPECT_FALSE(F->isVisible());
    EXPECT_TRUE(OprBuffToolBtnVisible[ttPolygon] && OprBuffToolBtnVisible[ttEllipse]);
    EXPECT_TRUE(Shown(W->btnPolygone));
    EXPECT_TRUE(Shown(W->btnEllipse));
    EXPECT_TRUE(Shown(W->btnLine));
}

TEST_F(ToolChooser, AnalyzeParticlesStaysDownWhileItsWindowShows)
{
    ImgWndParticlesFormShownHook = [] { return true; };
    TImgWndToolSelect *F = Open();
    ASSERT_TRUE(F && F->isVisible());
    QToolButton *P = Btn(ttAnalyzeParticles);
    EXPECT_TRUE(Visible(P) && P->isChecked());
    QTest::mouseClick(P, Qt::LeftButton);
    EXPECT_TRUE(P->isChecked());
    ImgWndParticlesFormShownHook = nullptr;
    ToolSelectSyncButtons(2, B->VisBtnToolsWnd, 21);
    EXPECT_FALSE(Visible(P));
}

TEST_F(ToolChooser, APanelPastTheScreenEdgeMovesBackOnIt)
{
    const QRect S = QGuiApplication::primaryScreen()->geometry();
    ToolSelectPopup(S.right() - 50, S.bottom() - 20, nullptr);
    TImgWndToolSelect *F = ImgWndToolSelectForm();
    ASSERT_TRUE(F && F->isVisible());
    EXPECT_EQ(F->x() + F->width(), S.right() + 1);
    EXPECT_EQ(F->y() + F->height(), S.bottom() + 1);
    F->CollapsDown(-1, 500);
    EXPECT_FALSE(F->isVisible());
}

} // namespace imgwndbtntest
