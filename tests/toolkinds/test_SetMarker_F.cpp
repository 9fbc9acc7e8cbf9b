// The Marker Settings window offscreen on the current buffer's active
// image: its refresh shows the active marker without changing any marker,
// its controls change the selected and the active markers and the defaults
// of new markers, it sets the text, arms creation and follows the image's
// tool type.
#include "EventRecorder.h"
#include "MessageBoxDriver.h"
#include "TestBuffers.h"
#include "TestUtil.h"
#include "ToolRecord.h"

#include "imagebuffer/ImgView_L.h"
#include "services/WndFunc_L.h"
#include "toolkinds/SetMarker_F.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using namespace testutil;

namespace {

// Drives the real dialog through its own widgets and then reads the marker records, so each check
// covers the whole way from a control to the stored tool. The dialog works on the current buffer
// and on global tool state, so both are replaced for a test and put back afterwards.
class SetMarkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        ToolKindsInit();
        // Copied before the reset below, since the tool state is one global object that other
        // tests share.
        Saved = *ImgToolStateGet();
        tImgToolState &S = *ImgToolStateGet();
        S = tImgToolState{};
        S.MarkerFontSize = 10;
        S.MarkerPntVisible = true;
        S.MarkerTextVisible = true;
        S.MarkerPntWidth = 1;
        B = Buffers.New(QStringLiteral("SETMARK"), 1, 300, 200, itByte);
        ActImgBuff = B;
        // The marker type has to be current before the window is shown, because its controls are
        // disabled under another tool type.
        ImgToolSetCurrType(B, 0, ttMarker, -1);
        SetMarkerFormShow();
        F = SetMarkerForm;
        // A fatal failure here skips the test body, which would otherwise use a null form;
        // TearDown still runs.
        ASSERT_TRUE(F);
    }
    void TearDown() override
    {
        // The window is hidden while the test's buffer is still the active one; only then does the
        // earlier buffer come back.
        SetMarkerFormHide();
        SetMarkerChooseFont = KeptChooser;
        ActImgBuff = KeptActive;
        *ImgToolStateGet() = Saved;
    }
    // Creates a marker and writes its selection and colour straight into the record, without going
    // through the dialog. Returns the tool index.
    int32_t Marker(bool Select, uint32_t Color = 0x00FF00)
    {
        const int32_t T = ImgToolCreate(B, 0, ttMarker, 0);
        TToolImg &M = ToolRecOf(B, 0, T);
        M.Select = Select;
        M.Color = Color;
        return T;
    }
    TToolImg &Get(int32_t T) { return ToolRecOf(B, 0, T); }
    // What the dialog may change in a marker.
    struct TLook {
        TMarkerToolParams P;
        // Three neighbours of one type: Looks() fills them by position, so a changed order here
        // would still compile and mix up the colours.
        uint32_t Color, Bkg, Font;
        bool BkgVis;
        QString Text;
        bool operator==(const TLook &) const = default;
    };
    // Snapshots the markers in index order, so that two calls can be compared as a whole.
    // Selection and coordinates are not part of it.
    std::vector<TLook> Looks()
    {
        std::vector<TLook> L;
        // The search goes on after T, so starting from -1 lets tool 0 be found too.
        for (int32_t T = -1; ImgToolFindNext(B, 0, ttMarker, -1, T);) {
            const TToolImg &M = Get(T);
            L.push_back({M.MarkerParams, M.Color, M.BkgColor, M.FontColor, M.BkgColorVisible, M.WideParam});
        }
        return L;
    }
    // Selected markers 0..2, the active unselected 3, and a bystander 4.
    void FiveMarkers()
    {
        // Gives the three cases a change has to tell apart: selected, active but not selected, and
        // neither.
        for (int K = 0; K < 3; ++K)
            Selected.push_back(Marker(true));
        Active = Marker(false);
        Other = Marker(false);
        ImgToolActivate(B, 0, Active);
        // Cleared after the activation, so the marker is active and unselected whatever activating
        // did to its selection.
        Get(Active).Select = 0;
        F->UpdateMarkerInfo();
    }

    TEventRecorder Events;
    // Declared after Events because it holds on to it: members are built in this order and
    // destroyed in reverse.
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    // This and the font chooser are read when the fixture is constructed, which is before SetUp
    // replaces the active buffer.
    PImgBuffer KeptActive = ActImgBuff;
    TSetMarkerFontChooser KeptChooser = SetMarkerChooseFont;
    tImgToolState Saved;
    // Becomes null by itself if the form is deleted.
    QPointer<TSetMarkerForm> F;
    int32_t Active = -1, Other = -1;
    std::vector<int32_t> Selected;
};

TEST_F(SetMarkerTest, IsAToolWindowOnTopRegisteredByItsGuid)
{
    EXPECT_EQ(F->windowTitle(), QStringLiteral("Marker Settings"));
    EXPECT_TRUE(F->windowFlags() & Qt::Tool);
    EXPECT_TRUE(F->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(F->property("HelpContext").toInt(), 10408);
    // The slot is cast to an unsigned index next; a negative one would turn into a huge number and
    // make at() throw.
    ASSERT_GE(WndActiveSlot, 0);
    const TArrWnd &Table = WndTables.at(size_t(WndActiveSlot));
    EXPECT_TRUE(std::any_of(Table.begin(), Table.end(), [&](const tWndHdr &H) {
        return H.stGUID == QLatin1String(SetMarkerFormGUID) && H.pForm == F;
    }));
    EXPECT_EQ(SetMarkerFormGet(), F.data()); // one instance
}

TEST_F(SetMarkerTest, RefreshShowsTheActiveMarkerAndChangesNone)
{
    for (int K = 0; K < 3; ++K)
        Marker(true, 0x0000FF);
    const int32_t A = Marker(false, 0xFF0000);
    // Differs from the defaults of SetUp (visible pointer, width 1, visible text), so the controls
    // can only show these values if the refresh read them from this marker.
    Get(A).MarkerParams = {false, true, 7, true, false};
    Get(A).WideParam = QStringLiteral("active");
    ImgToolActivate(B, 0, A);
    Get(A).Select = 0;
    const auto Before = Looks();
    F->UpdateMarkerInfo();
    EXPECT_EQ(Looks(), Before);
    EXPECT_FALSE(F->chbPointerVisible->isChecked());
    EXPECT_TRUE(F->chbxPointerFill->isChecked());
    EXPECT_EQ(F->trckbrPointerWidth->value(), 7);
    EXPECT_FALSE(F->chbxTextVisible->isChecked());
    EXPECT_EQ(F->FMemo->toPlainText(), QStringLiteral("active"));
    EXPECT_FALSE(ImgToolStateGet()->MarkerPntVisible); // the defaults follow

    // A selected active marker gives its own colour, not the selection's white.
    Get(A).Select = 1;
    // Setting Select leaves the snapshot usable, because a look does not include the selection.
    F->UpdateMarkerInfo();
    EXPECT_EQ(ImgToolStateGet()->MarkerColor, 0xFF0000u);
    EXPECT_EQ(F->clbxMarkerColor->Selected(), 0xFF0000u);
    EXPECT_EQ(Looks(), Before);
}

TEST_F(SetMarkerTest, ChangesGoToSelectedAndActiveMarkersAndNewOnes)
{
    FiveMarkers();
    // Lists the markers for which Field holds, in index order. Comparing that list with Targets
    // proves both that the wanted markers changed and that the bystander did not.
    const auto Changed = [&](auto Field) {
        std::vector<int32_t> C;
        for (int32_t T = -1; ImgToolFindNext(B, 0, ttMarker, -1, T);)
            if (Field(Get(T)))
                C.push_back(T);
        return C;
    };
    std::vector<int32_t> Targets = Selected;
    // Active was created after the selected markers, so appending it keeps the index order that
    // Changed returns.
    Targets.push_back(Active);

    Events.Delivered();
    // Colours keep red in the low byte, so 0x0000FF is red. findData gives -1 when the list has no
    // such entry.
    const int Red = F->clbxMarkerColor->findData(QVariant::fromValue<uint>(0x0000FF));
    ASSERT_GE(Red, 0);
    F->clbxMarkerColor->setCurrentIndex(Red);
    // Qt sends activated only for a choice by the user, not for setCurrentIndex, so the signal is
    // emitted by hand.
    emit F->clbxMarkerColor->activated(Red);
    EXPECT_EQ(Changed([](const TToolImg &M) { return M.Color == 0x0000FF; }), Targets);
    const auto Q = EventIds(Events.Queued());
    EXPECT_NE(std::find(Q.begin(), Q.end(), intptr_t(EvtWndRender)), Q.end());

    F->chbPointerVisible->click(); // shown before, hidden now
    EXPECT_EQ(Changed([](const TToolImg &M) { return !M.MarkerParams.bPntrVis; }), Targets);
    F->trckbrPointerWidth->setValue(5);
    EXPECT_EQ(Changed([](const TToolImg &M) { return M.MarkerParams.nPntrWidth == 5; }), Targets);
    // Read before the click, so the expectation holds whichever state the box starts in.
    const bool Bkg = !F->chbxTextBkgVisible->isChecked();
    F->chbxTextBkgVisible->click();
    EXPECT_EQ(F->clbxMarkerTxtBkgColor->isEnabled(), Bkg);
    EXPECT_EQ(Changed([&](const TToolImg &M) { return M.BkgColorVisible == Bkg; }), Targets);

    // Created after the changes, so it shows that they also became the defaults. It is neither
    // selected nor active, and the font choice below must pass it by.
    const int32_t New = ImgToolCreate(B, 0, ttMarker, 0);
    EXPECT_EQ(Get(New).Color, 0x0000FFu);
    EXPECT_FALSE(Get(New).MarkerParams.bPntrVis);
    EXPECT_EQ(Get(New).MarkerParams.nPntrWidth, 5);
    EXPECT_EQ(Get(New).BkgColorVisible, Bkg);
    EXPECT_EQ(Get(Other).Color, 0x00FF00u);

    // A font chosen, or the choice cancelled.
    SetMarkerChooseFont = [](QString &Name, int32_t &Size, uint8_t &Style, uint32_t &Color) {
        Name = QStringLiteral("Serif");
        Size = 14;
        Style = fsBold;
        Color = 0xFF00FF;
        return true;
    };
    // The replaced chooser answers at once, where a real font dialog would wait for the user.
    F->btnMarkerTxtFont->click();
    EXPECT_EQ(Changed([](const TToolImg &M) { return M.FontSize == 14 && M.FontStyle == fsBold; }), Targets);
    EXPECT_EQ(F->clbxMarkerFontColor->Selected(), 0xFF00FFu);
    EXPECT_EQ(ImgToolStateGet()->MarkerFontName, QStringLiteral("Serif"));
    // Writes a size and then reports a cancel: the written value has to be dropped.
    SetMarkerChooseFont = [](QString &, int32_t &Size, uint8_t &, uint32_t &) {
        Size = 30;
        return false;
    };
    F->btnMarkerTxtFont->click();
    EXPECT_TRUE(Changed([](const TToolImg &M) { return M.FontSize == 30; }).empty());
}

TEST_F(SetMarkerTest, TextIsSetByEnterAndClearingPutsTheBoxOnTheAnchor)
{
    FiveMarkers();
    // The third point is the text box's offset from the anchor, so {0, 0} further down means the
    // box sits on the anchor.
    Get(Active).DblCoord[2] = {30, 20};
    F->FMemo->clear();
    QTest::keyClicks(F->FMemo, QStringLiteral("Hello"));
    // Typing alone leaves the marker as it was; the text is taken over by Enter or by the OK
    // button.
    EXPECT_NE(Get(Active).WideParam, QStringLiteral("Hello"));
    QTest::keyClick(F->FMemo, Qt::Key_Return);
    // Trimmed, so white space stored around the text does not matter here.
    EXPECT_EQ(Get(Active).WideParam.trimmed(), QStringLiteral("Hello"));
    EXPECT_EQ(Get(Active).TxtParam, Get(Active).WideParam);
    EXPECT_EQ(Get(Active).DblCoord[2], (TDoublePoint{30, 20}));
    EXPECT_NE(Get(Selected[0]).WideParam, Get(Active).WideParam); // only the active one

    // Text of white space only is stored unchanged but counts as cleared, which resets the offset.
    F->FMemo->setPlainText(QStringLiteral(" \n"));
    F->btnMarkerOk->click();
    EXPECT_EQ(Get(Active).WideParam, QStringLiteral(" \n"));
    EXPECT_EQ(Get(Active).DblCoord[2], (TDoublePoint{0, 0}));
}

TEST_F(SetMarkerTest, NewArmsAndCancelsCreation)
{
    FiveMarkers();
    // Reads back the buffer's tool mode and armed type, the state the New button has to mirror.
    const auto Mode = [&] {
        int32_t M = 0, T = -1, S = -1;
        ImgGetToolMode(B, 0, M, T, S);
        return std::pair{M, T};
    };
    F->btnMarkerNew->click();
    EXPECT_EQ(Mode(), (std::pair{1, int32_t(ttMarker)}));
    // Sets the button from the tool mode, so the check shows that mode and button agree, not
    // merely that a click toggled it.
    SetMarkerFormUpdateCreateState();
    EXPECT_TRUE(F->btnMarkerNew->isChecked());
    F->btnMarkerNew->click();
    EXPECT_EQ(Mode().first, 0);
    SetMarkerFormUpdateCreateState();
    EXPECT_FALSE(F->btnMarkerNew->isChecked());
}

TEST_F(SetMarkerTest, ControlsAreDisabledWhileTheTypeIsNotMarker)
{
    FiveMarkers();
    ImgToolSetCurrType(B, 0, ttLine, -1);
    F->UpdateMarkerInfo();
    // The window itself stays enabled; only the controls in it are switched off.
    EXPECT_TRUE(F->isEnabled());
    EXPECT_FALSE(F->chbPointerVisible->isEnabled());
    EXPECT_FALSE(F->FMemo->isEnabled());
    ImgToolSetCurrType(B, 0, ttMarker, -1);
    F->UpdateMarkerInfo();
    EXPECT_TRUE(F->chbPointerVisible->isEnabled());
    EXPECT_TRUE(F->btnMarkerOk->isEnabled());
}

// Delete asks first; No keeps every marker, Yes deletes the selected ones.
TEST_F(SetMarkerTest, DeleteAsksAndThenDeletesTheSelectedMarkers)
{
    FiveMarkers();
    int32_t N = 0;
    TMessageBoxCollector Box;
    // The collector's answer to the question: 2 acts as No here and 1, further down, as Yes.
    Box.Buttons = {2};
    F->btnMarkerDel->click();
    EXPECT_EQ(Box.Texts, QStringList{QStringLiteral("Do you want to delete selected tools?")});
    ImgToolCount(B, 0, ttMarker, -1, N);
    EXPECT_EQ(N, 5);
    Box.Buttons = {1};
    F->btnMarkerDel->click();
    EXPECT_EQ(Box.Texts.size(), 2);
    ImgToolCount(B, 0, ttMarker, -1, N);
    // Five less the three selected: the active but unselected marker and the bystander remain.
    EXPECT_EQ(N, 2);
    for (int32_t T = -1; ImgToolFindNext(B, 0, ttMarker, -1, T);)
        EXPECT_FALSE(Get(T).Select);
}

} // namespace
