// The bounded integer row: its starting value, the in-place editor's two
// layouts and the editor's state table (keys, track bar, drop-down panel,
// leaving the row), driven offscreen through real key and mouse events.
#include "VarTestClient.h"
#include "services/VarIntegerMinMax.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(VarIntegerMinMax, StartingValueIsHeldToBounds)
{
    struct Case {
        int32_t Val, Min, Max, Expected;
    };
    // Shows the order of clamping: in the last case raising 5 to the minimum 10 and then cutting
    // to the maximum 0 gives 0, while the opposite order would end at 10.
    const Case Cases[] = {
        {150, 0, 100, 100}, {-5, 0, 100, 0}, {50, 0, 100, 50}, {0, 0, 100, 0}, {100, 0, 100, 100},
        // Bounds the wrong way round: a value between them ends at the maximum.
        {5, 10, 0, 0},
    };
    for (const Case &C : Cases) {
        auto Row = std::make_shared<TVarIntegerMinMax>("Gain", "nGain", C.Val, C.Min, C.Max, false);
        EXPECT_EQ(Row->GetVariableVal(), C.Expected) << C.Val << " in " << C.Min << ".." << C.Max;
        EXPECT_EQ(Row->GetMinVal(), C.Min);
        EXPECT_EQ(Row->GetMaxVal(), C.Max);
    }
    auto Row = std::make_shared<TVarIntegerMinMax>("Gain", "nGain", 50, 0, 100, true);
    EXPECT_TRUE(Row->SmoothApply());
    EXPECT_EQ(Row->ViewCoeff(), 1);
    Row->SetMaxVal(20); // a bound alone leaves the value
    EXPECT_EQ(Row->GetVariableVal(), 50);
}

// Members are public because the lambdas of the state table work on a MinMaxEditor reference from
// outside the class.
class MinMaxEditor : public ::testing::Test {
public:
    void SetUp() override
    {
        Host = std::make_unique<QWidget>();
        Host->resize(420, 360);
        Grid = new QTableWidget(6, 2, Host.get());
        Grid->setGeometry(10, 10, 320, 300);
        Grid->setColumnWidth(0, 100);
        Grid->setColumnWidth(1, 180);
        Host->show();
        Client = std::make_shared<TRecordingClient>();
    }

    void TearDown() override
    {
        // The row goes first, while the grid its editor may sit on still exists. Controls closed
        // by the editor are freed through deferred deletion, and as no event loop runs here, those
        // events are sent by hand.
        Row.reset();
        Host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // WithButton chooses the layout: false puts the edit and the track bar side by side in the
    // cell, true gives an edit with a drop-down button and a panel for the track.
    void Make(bool WithButton, int32_t Val = 40, int32_t Min = 0, int32_t Max = 100)
    {
        Row = std::make_shared<TVarIntegerMinMax>("Gain", "nGain", Val, Min, Max, WithButton);
        Row->InitEvents(Client);
    }

    void Open(int32_t ARow = 2) { Row->ShowEditor(Grid, 1, ARow); }
    // Null after HideEditor, and a new object after the next Open, so ask again rather than keep
    // the pointer. Enter and Escape leave the object in place with its controls hidden or closed.
    TVarIntegerMinMaxEditor *Ed() const { return Row->Editor(); }
    QLineEdit *Edit() const { return Ed()->FEdit; }

    // Replaces the edit's text by typing.
    void TypeOver(const QString &Text)
    {
        // The selection makes the first typed character replace the old text. With an empty Text
        // nothing is typed and the old text stays selected, ready for Backspace.
        Edit()->selectAll();
        QTest::keyClicks(Edit(), Text);
    }
    void Press(Qt::Key Key) { QTest::keyClick(Edit(), Key); }

    QRect CellInHost(int Col, int R) const
    {
        const QRect C = Grid->visualRect(Grid->model()->index(R, Col));
        return QRect(Grid->viewport()->mapTo(Host.get(), C.topLeft()), C.size());
    }

    // Real changes the client was told of (each a Before and an After).
    int Changes() const { return int(Client->Calls.size()) / 2; }

    std::unique_ptr<QWidget> Host;
    QTableWidget *Grid = nullptr;
    std::shared_ptr<TRecordingClient> Client;
    std::shared_ptr<TVarIntegerMinMax> Row;
};

// One path through the editor: Do runs with the editor open and showing 40, and may make checks of
// its own on the way. Stored and Changes are compared afterwards.
struct EditorCase {
    const char *Name;
    bool WithButton;
    bool Smooth;
    std::function<void(MinMaxEditor &)> Do;
    int32_t Stored; // the row's value afterwards (it starts at 40 in 0..100)
    int Changes;    // real changes the client saw
};

class EditorStates : public MinMaxEditor, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditorStates, StoresWhatTheStateTableSays)
{
    const EditorCase &C = GetParam();
    Make(C.WithButton);
    Row->SetSmoothApply(C.Smooth);
    Open();
    // Fatal, because the edit and most of the cases go through this pointer.
    ASSERT_NE(Ed(), nullptr);
    EXPECT_EQ(Edit()->text(), "40");
    C.Do(*this);
    EXPECT_EQ(Row->GetVariableVal(), C.Stored);
    EXPECT_EQ(Changes(), C.Changes);
    // Each real change is reported as a pair, so even positions hold Before and odd ones After.
    for (size_t i = 0; i < Client->Calls.size(); ++i)
        EXPECT_EQ(Client->Calls[i].What, i % 2 == 0 ? "Before" : "After");
}

// The rules the cases cover: Enter stores the typed number, held to the bounds, so 1000 becomes
// 100 and -5 becomes 0. Leaving without Enter drops the text unless the drop-down panel is open.
// Moving the track stores at once when smooth, otherwise when the mouse is released. Escape puts
// back the value the editor started with. A result equal to the stored value is no change and is
// not reported.
const EditorCase StateTable[] = {
    {"LetterIsSwallowed", false, true,
     [](MinMaxEditor &F) {
         // The refused letter does not even replace the selected text, so Enter finds 40 again and
         // reports nothing.
         F.TypeOver("a");
         EXPECT_EQ(F.Edit()->text(), "40");
         F.Press(Qt::Key_Return);
     },
     40, 0},
    {"DigitsThenEnter", false, true, [](MinMaxEditor &F) { F.TypeOver("7"); F.Press(Qt::Key_Return); }, 7, 1},
    {"DigitsThenEnterWithButton", true, true, [](MinMaxEditor &F) { F.TypeOver("7"); F.Press(Qt::Key_Enter); }, 7,
     1},
    {"AboveMaximum", false, true, [](MinMaxEditor &F) { F.TypeOver("1000"); F.Press(Qt::Key_Return); }, 100, 1},
    {"BelowMinimum", true, true, [](MinMaxEditor &F) { F.TypeOver("-5"); F.Press(Qt::Key_Return); }, 0, 1},
    {"ClearedThenEnter", false, true,
     [](MinMaxEditor &F) {
         // Only selects the text; the Backspace below removes it.
         F.TypeOver("");
         F.Press(Qt::Key_Backspace);
         // The emptied box stays empty for the next number; the track shows
         // the minimum; nothing is stored yet.
         EXPECT_EQ(F.Edit()->text(), "");
         EXPECT_EQ(F.Ed()->FTrack->value(), 0);
         EXPECT_EQ(F.Row->GetVariableVal(), 40);
         // Enter on an empty box stores the minimum, here 0, which is one change from 40.
         F.Press(Qt::Key_Return);
     },
     0, 1},
    {"LeftWithoutEnter", false, true, [](MinMaxEditor &F) { F.TypeOver("77"); F.Row->HideEditor(); }, 40, 0},
    {"LeftWithoutEnterPanelClosed", true, true, [](MinMaxEditor &F) { F.TypeOver("77"); F.Row->HideEditor(); }, 40,
     0},
    {"LeftWithoutEnterPanelOpen", true, true,
     [](MinMaxEditor &F) {
         // The open panel is what makes leaving the row store the 77.
         F.Ed()->FBtnDown->click();
         F.TypeOver("77");
         F.Row->HideEditor();
     },
     77, 1},
    {"LeftAfterPanelClosedAgain", true, true,
     [](MinMaxEditor &F) {
         F.Ed()->FBtnDown->click();
         // The second click closes the panel again, so leaving drops the text as if it had never
         // been opened.
         F.Ed()->FBtnDown->click();
         F.TypeOver("77");
         F.Row->HideEditor();
     },
     40, 0},
    {"EscRestoresStartValue", false, true,
     [](MinMaxEditor &F) {
         // Smooth mode stores 60 immediately, and Escape then writes 40 back: two changes, though
         // the value ends where it began.
         F.Ed()->FTrack->setValue(60);
         EXPECT_EQ(F.Row->GetVariableVal(), 60);
         F.Press(Qt::Key_Escape);
         EXPECT_FALSE(F.Edit()->isVisible());
     },
     40, 2},
    {"EscWithoutChange", true, true, [](MinMaxEditor &F) { F.TypeOver("9"); F.Press(Qt::Key_Escape); }, 40, 0},
    {"TrackSmoothStoresEachMove", false, true,
     [](MinMaxEditor &F) {
         F.Ed()->FTrack->setValue(55);
         EXPECT_EQ(F.Edit()->text(), "55");
         F.Ed()->FTrack->setValue(56);
     },
     56, 2},
    {"TrackNotSmoothStoresAtRelease", false, false,
     [](MinMaxEditor &F) {
         // Without smooth mode both moves leave the row at 40. The release stores the last
         // position alone, so the client sees one change, 40 to 56.
         F.Ed()->FTrack->setValue(55);
         F.Ed()->FTrack->setValue(56);
         EXPECT_EQ(F.Row->GetVariableVal(), 40);
         QTest::mouseRelease(F.Ed()->FTrack, Qt::LeftButton);
     },
     56, 1},
};

// The case name becomes part of the test name, so names in the table must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, EditorStates, ::testing::ValuesIn(StateTable),
                         [](const ::testing::TestParamInfo<EditorCase> &I) { return std::string(I.param.Name); });

TEST_F(MinMaxEditor, EnterClosesTrackPanelAndFocusesGrid)
{
    Make(true);
    Open();
    EXPECT_FALSE(Ed()->FPanel->isVisible());
    Ed()->FBtnDown->click();
    EXPECT_TRUE(Ed()->FPanel->isVisible());
    EXPECT_TRUE(Ed()->IsTrackShow);
    // Visible() speaks of the drop-down panel, not of the edit: in the inline layout it is false
    // although the edit is on screen.
    EXPECT_TRUE(Ed()->Visible());
    TypeOver("12");
    Press(Qt::Key_Return);
    EXPECT_FALSE(Ed()->FPanel->isVisible());
    EXPECT_FALSE(Ed()->IsTrackShow);
    EXPECT_FALSE(Ed()->Visible());
    // Asks the host for its focus child rather than the application, so the answer does not depend
    // on the window being active.
    EXPECT_EQ(Host->focusWidget(), Grid);
    EXPECT_EQ(Row->GetVariableVal(), 12);
}

TEST_F(MinMaxEditor, InlineLayoutPutsEditAndTrackSideBySideInCell)
{
    Make(false, 40, 0, 1000);
    Open(2);
    const QRect Cell = CellInHost(1, 2);
    const int32_t RowH = Grid->verticalHeader()->defaultSectionSize();
    // The edit is as wide as a number one digit longer than the maximum, 10000 for 1000, plus 6
    // pixels. The panel gets the rest of the cell.
    const int32_t EditW = QFontMetrics(Grid->font()).horizontalAdvance("10000") + 6;
    EXPECT_EQ(Ed()->FEdit->parentWidget(), Host.get());
    EXPECT_EQ(Ed()->FEdit->geometry(), QRect(Cell.x(), Cell.y(), EditW, RowH));
    EXPECT_EQ(Ed()->FPanel->geometry(), QRect(Cell.x() + EditW, Cell.y(), Cell.width() - EditW, RowH));
    EXPECT_EQ(Ed()->FTrack->parentWidget(), Ed()->FPanel.data());
    // The track lies inside the panel with 2 pixels free at each side, hence the 4 taken off its
    // width.
    EXPECT_EQ(Ed()->FTrack->geometry(), QRect(2, 0, Cell.width() - EditW - 4, RowH));
    EXPECT_TRUE(Ed()->FEdit->isVisible());
    EXPECT_TRUE(Ed()->FTrack->isVisible());
    EXPECT_FALSE(Ed()->FBtnDown->isVisible());
    EXPECT_FALSE(Ed()->Visible());
    EXPECT_EQ(Host->focusWidget(), Ed()->FEdit.data());
}

TEST_F(MinMaxEditor, ButtonLayoutOpensPanelBelowOrAboveCell)
{
    Make(true);
    // The grid ends just below its last row.
    const QRect Last = CellInHost(1, 5);
    // Leaves 4 pixels under the last row, too few for any panel, so that row 5 must open upwards
    // while row 1 still opens downwards.
    Grid->resize(Grid->width(), Last.y() + Last.height() + 4 - Grid->y());
    const int32_t RowH = Grid->verticalHeader()->defaultSectionSize();
    // A row taller than 28 pixels sets the panel's height; lower rows get 30, so a row of 24 has a
    // panel of 30.
    const int32_t PanelH = RowH > 28 ? RowH : 30;
    for (const int R : {1, 5}) {
        Open(R);
        const QRect Cell = CellInHost(1, R);
        const QRect E = Ed()->FEdit->geometry();
        EXPECT_EQ(E, QRect(Cell.x(), Cell.y(), Cell.width(), RowH));
        EXPECT_EQ(Ed()->FBtnDown->geometry(), QRect(E.x() + E.width() - 20, E.y() + 2, 18, RowH - 4));
        EXPECT_TRUE(Ed()->FBtnDown->isVisible());
        EXPECT_FALSE(Ed()->FBtnDown->icon().isNull());
        EXPECT_FALSE(Ed()->FPanel->isVisible());
        // Cell and grid are both in host coordinates here, so the bottom of the panel can be
        // compared directly with the bottom of the grid.
        const bool RoomBelow = Cell.y() + Cell.height() + PanelH <= Grid->y() + Grid->height();
        const int32_t PanelTop = RoomBelow ? E.y() + E.height() : Cell.y() - PanelH;
        EXPECT_EQ(Ed()->FPanel->geometry(), QRect(E.x(), PanelTop, E.width(), PanelH)) << "row " << R;
        // Makes sure the two rows really take different branches; otherwise the geometry check
        // could pass without testing the upward case.
        EXPECT_EQ(R == 1, RoomBelow); // the last row has no room below it
    }
}

TEST_F(MinMaxEditor, ViewCoeffScalesTrack)
{
    Make(false, 40, 0, 100);
    // The track counts in steps of the coefficient: 100 becomes a maximum of 10 and 40 a position
    // of 4. Going back, position 7 is multiplied to 70.
    Row->SetViewCoeff(10);
    Open();
    EXPECT_EQ(Ed()->FTrack->minimum(), 0);
    EXPECT_EQ(Ed()->FTrack->maximum(), 10);
    EXPECT_EQ(Ed()->FTrack->value(), 4);
    Ed()->FTrack->setValue(7);
    EXPECT_EQ(Edit()->text(), "70");
    EXPECT_EQ(Row->GetVariableVal(), 70);

    // An emptied box puts the track at the minimum in the track's units.
    Row->SetMinVal(20);
    Row->HideEditor();
    Open();
    TypeOver("");
    Press(Qt::Key_Backspace);
    // The minimum of 20 divided by 10 is 2.
    EXPECT_EQ(Ed()->FTrack->value(), 2);

    // No coefficient (0) counts as 1 instead of dividing by zero.
    Row->SetViewCoeff(0);
    Open();
    EXPECT_EQ(Ed()->FTrack->maximum(), 100);
}

TEST_F(MinMaxEditor, ClosingFreesControlsAndOneEditorAtATime)
{
    Make(true);
    Open();
    // QPointers turn null when their control is destroyed, so they can be asked about controls
    // whose editor is gone.
    const QPointer<QLineEdit> FirstEdit = Ed()->FEdit;
    const QPointer<QFrame> FirstPanel = Ed()->FPanel;
    Open(3); // a second open closes the first editor
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FirstEdit.isNull());
    EXPECT_TRUE(FirstPanel.isNull());
    ASSERT_NE(Ed(), nullptr);
    const QPointer<QLineEdit> SecondEdit = Ed()->FEdit;
    Row->HideEditor();
    EXPECT_EQ(Ed(), nullptr);
    // Closing hides the control at once but frees it later, when the deferred deletion is
    // delivered. This lets an editor be closed from within an event of its own controls.
    EXPECT_FALSE(SecondEdit->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(SecondEdit.isNull());
    Row->HideEditor(); // closed already
}

// A client that closes the editor, or lets go of the row, when it is told of
// a change: the editor's own key handling is then still on the stack.
TEST_F(MinMaxEditor, ClientMayCloseEditorOrDropRowWhileTold)
{
    // Held is a plain pointer to the fixture's shared pointer, so the client does not itself keep
    // the row alive. Since the row is given this client, a counted reference here would risk a
    // cycle.
    struct TCloser : IOnValueChange {
        std::shared_ptr<TVarIntegerMinMax> *Held = nullptr;
        bool Drop = false;
        void BeforeValueChange(const PVariable &) override {}
        void AfterValueChange(const PVariable &pVar) override
        {
            // Runs inside the Enter key handling of the edit, which goes on after this call
            // returns and must not rely on the editor or the fixture's reference still being
            // there.
            pVar->HideEditor();
            if (Drop)
                Held->reset();
        }
    };
    for (const bool Drop : {false, true}) {
        // Made anew for each pass, because the last client may have closed the editor or dropped
        // the row.
        Make(true);
        auto Closer = std::make_shared<TCloser>();
        Closer->Held = &Row;
        Closer->Drop = Drop;
        Row->InitEvents(Closer);
        // Watches the row without holding it, so expiry proves that nothing else kept it.
        std::weak_ptr<TVarIntegerMinMax> Weak = Row;
        Open();
        Ed()->FBtnDown->click();
        TypeOver("33");
        Press(Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (Drop) {
            // Row is null in this pass, so only the weak pointer can be asked.
            EXPECT_TRUE(Weak.expired());
        } else {
            EXPECT_EQ(Row->Editor(), nullptr);
            EXPECT_EQ(Row->GetVariableVal(), 33);
        }
    }
}

} // namespace
