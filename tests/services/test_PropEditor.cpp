// The property grid on an offscreen test form: a grid with every kind of
// field, in and outside groups, over a placeholder table; every editor opened,
// committed and cancelled by real keys and mouse; the client's notifications;
// the layout numbers and the text export.
#include "LogTestReceiver.h"
#include "TestUtil.h"
#include "platform/Messages.h"
#include "platform/SpecialFolders.h"
#include "services/Log_L.h"
#include "services/GridForm_F.h"
#include "services/MsgReceiver_F.h"
#include "services/PropEditor.h"
#include "services/VarBoolean.h"
#include "services/VarColor.h"
#include "services/VarCursor.h"
#include "services/VarDateTime.h"
#include "services/VarDoubleMinMax.h"
#include "services/VarFont.h"
#include "services/VarIntegerMinMax.h"
#include "services/VarText.h"
#include "services/VarTextEd_F.h"

#include <QtGui/QFontInfo>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Declared ahead because the picking helper below needs it.
void PgPump();

// Picks an item of a combo box's open list with the mouse. A release right
// after the list opened is taken for the click that opened it, so the pick
// waits a double-click interval.
void PgPickFromList(QComboBox *Box, int Row)
{
    Box->showPopup();
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QAbstractItemView *View = Box->view();
    const QPoint At = View->visualRect(View->model()->index(Row, 0)).center();
    // The move comes first because the open list follows the pointer to set its current row, and
    // the release picks that row.
    QTest::mouseMove(View->viewport(), At);
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, At);
    PgPump();
}

// The grid posts its notifications as messages, so the clients hear of a change only after the
// queue has run. Tests pump before they read the recorded calls, and before they claim that
// nothing was told.
void PgPump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The value is read when the call arrives. As the message is handled after the change, "Before"
// already carries the new value: 7 edited to 12 gives "Before nInt 12" and "After nInt 12".
// Trimming removes the blanks that some rows put ahead of their text.
struct TPgValueClient : IOnValueChange {
    std::vector<QString> Calls; // "Before ident value" / "After ident value"
    void BeforeValueChange(const PVariable &pVar) override
    {
        Calls.push_back("Before " + pVar->GetIdent() + " " + pVar->ToDisplayStr().trimmed());
    }
    void AfterValueChange(const PVariable &pVar) override
    {
        Calls.push_back("After " + pVar->GetIdent() + " " + pVar->ToDisplayStr().trimmed());
    }
};

// Records groups opened and closed by the user's actions; OpenGroup and CloseGroup called on the
// editor itself leave no entry here.
struct TPgGroupClient : IOnGroupStateChange {
    std::vector<QString> Calls;
    void OpenGroup(const QString &G) override { Calls.push_back("Open " + G); }
    void CloseGroup(const QString &G) override { Calls.push_back("Close " + G); }
};

struct TPgEditorClient : IOnEditorEvents {
    std::vector<QString> Calls;
    void ChangeField(const QString &Ident, bool isGroup) override
    {
        Calls.push_back(Ident + (isGroup ? " group" : ""));
    }
};

// The test form: a placeholder table in a layout, replaced by the grid.
class PropGridForm : public ::testing::Test {
public:
    // The placeholder must already be in the layout with its font set, because the editor takes
    // over its place and derives the row height from that font. Waiting for exposure at the end
    // gives the tests real geometry for their clicks.
    void SetUp() override
    {
        Form = std::make_unique<QWidget>();
        Form->resize(460, 700);
        auto *L = new QVBoxLayout(Form.get());
        Base = new QTableWidget(Form.get());
        QFont F = Base->font();
        // A size in pixels keeps the row height independent of the screen's resolution: it is the
        // font's pixel size plus 7.
        F.setPixelSize(12);
        Base->setFont(F);
        L->addWidget(Base);
        Form->show();
        PE = std::make_unique<TPropEditor>(Base);
        Values = std::make_shared<TPgValueClient>();
        Groups = std::make_shared<TPgGroupClient>();
        Editors = std::make_shared<TPgEditorClient>();
        PE->InitChangeValueEvents(Values);
        PE->InitGroupStateChange(Groups);
        PE->InitEditorEvents(Editors);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    void TearDown() override
    {
        // The editor goes first, while the form whose widgets it uses still exists. Widgets marked
        // for later deletion are then deleted here, so that none lingers into the next test.
        PE.reset();
        Form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every kind, in and outside groups.
    void AddAll()
    {
        // The order of these calls is the order of the variable list, which the clearing test
        // relies on. A group's first row brings its caption, and later rows of that group just
        // join it.
        PE->BeginUpdatePropEditor();
        PE->AddInteger("nInt", "Count", 7);
        PE->AddString("sName", "Name", "abc");
        PE->AddChar("cSep", "Separator", QChar('a'));
        PE->AddDouble("fGain", "Gain", 2.5, 15, 4);
        PE->AddCustomEnum("eMode", "Mode", 1, {"Red", "Green", "Blue"});
        PE->AddBoolean("bCombo", "Combo", "Yes", "No", true);
        PE->AddBooleanCheck("bCheck", "Check", "On", "Off", false, "G1", "Looks");
        PE->AddColor("clLine", "Line", clRed, "G1", "ignored");
        PE->AddCustomColor("clMark", "Mark", "Signal", clLime, "G1", "");
        PE->AddCursor("crTool", "Cursor", -22, "G1", "");
        PE->AddFont("fnt", "Font", QFont("Sans", 10), "G1", "");
        // Dates count days from 30 December 1899, so 45000 is 15 March 2023 and a fraction would
        // be the time of day.
        PE->AddDateTime("dt", "Date", 45000.0, "G2", "Dates");
        PE->AddText("sText", "Comment", "a\r\nb", "G2", "");
        PE->AddIntegerMinMax("nBound", "Bound", 40, 0, 100, false, "G2", "");
        // The value comes first, then its bounds 0 to 10, then the track's ends 0 to 100, then 15
        // and 2. The constructor of TVarDoubleMinMax takes the last two pairs the other way round,
        // so arguments must not be copied from one to the other.
        PE->AddDoubleMinMax("fBound", "Level", 5, 0, 10, 0, 100, 15, 2, false, "G2", "");
        PE->EndUpdatePropEditor();
        PE->OpenAllGroup();
    }

    QTableWidget *G() const { return PE->Grid(); }
    // Goes from ident to list index to grid row. The two numbers differ because group headers and
    // the grid's row 0 take up rows too. A row inside a closed group gives -1.
    int32_t RowOf(const QString &Ident) const { return PE->Tree().GetGridID(PE->VarList().Count() ? IndexOf(Ident) : -1); }
    // The first match wins, as in the editor's own lookup when an ident occurs twice.
    int32_t IndexOf(const QString &Ident) const
    {
        for (int32_t i = 0; i < PE->VarList().Count(); ++i)
            if (PE->VarList().Get(i)->GetIdent() == Ident)
                return i;
        return -1;
    }
    QPoint CellCenter(int32_t Row, int32_t Col) const
    {
        // Scrolling has to come before visualRect, whose result depends on the scroll position; a
        // row out of view would give a point outside the viewport.
        G()->scrollTo(G()->model()->index(Row, Col));
        return G()->visualRect(G()->model()->index(Row, Col)).center();
    }
    void ClickCell(int32_t Row, int32_t Col)
    {
        QTest::mouseClick(G()->viewport(), Qt::LeftButton, {}, CellCenter(Row, Col));
    }
    // Opens the value cell's editor with a click.
    void OpenByClick(const QString &Ident) { ClickCell(RowOf(Ident), 1); }
    // Takes the records and leaves an empty list, so each check sees just what happened since the
    // previous one.
    std::vector<QString> TakeValues()
    {
        PgPump();
        return std::exchange(Values->Calls, {});
    }

    std::unique_ptr<QWidget> Form;
    // Owned by the form through the parent link, so it is not deleted by hand.
    QTableWidget *Base = nullptr;
    std::unique_ptr<TPropEditor> PE;
    std::shared_ptr<TPgValueClient> Values;
    std::shared_ptr<TPgGroupClient> Groups;
    std::shared_ptr<TPgEditorClient> Editors;
};

TEST_F(PropGridForm, ReplacesThePlaceholderWithItsLayout)
{
    // The placeholder is hidden, not deleted, and the grid form takes its slot in the layout.
    EXPECT_TRUE(Base->isHidden());
    EXPECT_EQ(Form->layout()->indexOf(PE->GridForm()), 0);
    EXPECT_EQ(PE->DefRowHeight(), QFontInfo(Base->font()).pixelSize() + 7);
    EXPECT_EQ(PE->ColNameWidth(), 110);
    EXPECT_EQ(PE->ColUnitWidth(), 50);
    EXPECT_EQ(G()->columnCount(), 2);
    EXPECT_EQ(G()->horizontalHeaderItem(0)->text(), "Name");
    EXPECT_EQ(G()->horizontalHeaderItem(1)->text(), "Value");
    // The value column gets what the others leave: the grid's width less 110 for the name and 24
    // more. With the unit column shown, its 50 comes off as well and the rest grows to 25.
    EXPECT_EQ(G()->columnWidth(1), G()->width() - 110 - 24);
    EXPECT_TRUE(G()->isRowHidden(0));

    AddAll();
    EXPECT_EQ(G()->rowHeight(RowOf("nInt")), PE->DefRowHeight());
    // bCheck is the first row of its group, so the row just above it is the group's header, which
    // is 3 pixels lower than a field's row.
    EXPECT_EQ(G()->rowHeight(RowOf("bCheck") - 1), PE->DefRowHeight() - 3); // the header of G1
    PE->ShowUnitField();
    EXPECT_EQ(G()->horizontalHeaderItem(2)->text(), "Unit");
    EXPECT_EQ(G()->columnWidth(1), G()->width() - 110 - 50 - 25);
    PE->SetVisualOptions(G()->width(), -1, nullptr); // no room left: every column at least 5
    PE->SetPos(PE->GridForm()->geometry());
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(G()->columnWidth(c), 5) << c;
    EXPECT_EQ(PE->SetNameColumnWidth(0), 0);
}

TEST_F(PropGridForm, ExportsTheDisplayedRows)
{
    // An empty grid exports an empty text.
    EXPECT_EQ(PE->GetPropEditorValuesAsText(), QString());
    PE->AddInteger("nGain", "Gain", 2);
    PE->AddText("sNote", "Note", "x\ry");
    PE->AddDouble("fA", "A", 0.25, 15, 4, "G", "Group");
    PE->AddString("sB", "B", "  b  ", "G", "");
    // The unit is stored although its column is hidden, and appears once the column is shown.
    PE->SetVariableUnit("nGain", "dB");
    // A row is its caption, three tabs, the value and a carriage return. The carriage return
    // inside the note turns into two tabs, since it would otherwise end the row early. Of a closed
    // group just the header line appears.
    const QString Closed = "Gain\t\t\t2\rNote\t\t\tx\t\ty\rGroup\r";
    EXPECT_EQ(PE->GetPropEditorValuesAsText(), Closed);
    PE->OpenGroup("G");
    PE->ShowUnitField();
    // Opening the group adds its rows, each led by a tab. The shown unit column adds two tabs and
    // the unit to each field, even when the unit is empty, but nothing to the header. The blanks
    // around "b" are gone.
    EXPECT_EQ(PE->GetPropEditorValuesAsText(), "Gain\t\t\t2\t\tdB\rNote\t\t\tx\t\ty\t\t\rGroup\r"
                                               "\tA\t\t\t0.25\t\t\r\tB\t\t\tb\t\t\r");
    EXPECT_EQ(G()->item(RowOf("nGain"), 2)->text(), "dB");
    PE->SetHideMode("sNote", true);
    PE->HideUnitField();
    // A hidden row drops out of the export, and hiding the column removes the unit and its tabs.
    EXPECT_EQ(PE->GetPropEditorValuesAsText(), "Gain\t\t\t2\rGroup\r\tA\t\t\t0.25\r\tB\t\t\tb\r");
}

TEST_F(PropGridForm, IdentsAndTypedAccess)
{
    EXPECT_EQ(PE->GetUniqueIdent(), "ID_1");
    EXPECT_TRUE(PE->IsUnique("x"));
    EXPECT_TRUE(PE->IsUniqueGroup("x"));
    EXPECT_EQ(PE->GetUniqueGroupIdent(), "GID_1");
    PE->AddInteger("ID_1", "One", 1);
    PE->AddInteger("ID_3", "Three", 3, "GID_1", "G");
    // The lowest free number is used: ID_1 and ID_3 are taken, so the gap at 2 is filled.
    EXPECT_EQ(PE->GetUniqueIdent(), "ID_2");
    EXPECT_EQ(PE->GetUniqueGroupIdent(), "GID_2");
    PE->AddString("ID_1", "Twin", "t"); // a duplicate ident reaches the first row
    EXPECT_EQ(PE->GetIndexByIdent("ID_1", -5), 0);
    EXPECT_EQ(PE->GetInteger("ID_1", -1), 1);
    // A typed accessor on another kind's row finds none.
    EXPECT_EQ(PE->GetString("ID_3", "none"), "none");
    // The row holds an integer, so the string setter finds no row of its kind and the value stays
    // 3.
    PE->SetString("ID_3", "x");
    EXPECT_EQ(PE->GetInteger("ID_3", 0), 3);
    EXPECT_EQ(PE->GetIdentByIndex(9, "def"), "def");
    QString GI = "x";
    EXPECT_TRUE(PE->GetGroupIdent("ID_3", GI));
    EXPECT_EQ(GI, "GID_1");
    // On failure the output is emptied, so the earlier GID_1 cannot be mistaken for an answer.
    EXPECT_FALSE(PE->GetGroupIdent("nope", GI));
    EXPECT_EQ(GI, QString());
    PE->AddIntegerMinMax("nB", "B", 5, 0, 10, true);
    // The new maximum is 20, yet 50 is kept. A caller that needs the value inside the bounds has
    // to see to it before this call.
    PE->SetIntegerMinMax("nB", 50, 0, 20); // stored as given
    EXPECT_EQ(PE->GetInteger("nB", 0), 50);
    // A coefficient of 0 does not stick; it reads back as 1.
    PE->SetIntegerMinMaxViewCoeff("nB", 0);
    EXPECT_EQ(std::dynamic_pointer_cast<TVarIntegerMinMax>(PE->GetObjVariable("nB"))->ViewCoeff(), 1);
    EXPECT_FALSE(PE->ChangeFieldName("nope", "x"));
    EXPECT_TRUE(PE->ChangeFieldName("nB", "Bee"));
    EXPECT_EQ(G()->item(RowOf("nB"), 0)->text(), "Bee");
}

TEST_F(PropGridForm, FullTableRefusesTheAddWhole)
{
    PE->BeginUpdatePropEditor();
    for (int i = 0; i < TreeTableCapacity - 1; ++i)
        ASSERT_EQ(PE->AddInteger(QString("n%1").arg(i), "N", i), i);
    // One place is left, but a field in a new group needs two, one for the header and one for
    // itself. The add is refused before either goes in, which is why a single field still fits
    // afterwards.
    EXPECT_EQ(PE->AddInteger("g", "G", 0, "NewGroup", "New"), -1);
    EXPECT_EQ(PE->VarList().Count(), TreeTableCapacity - 1);
    EXPECT_EQ(PE->AddInteger("last", "L", 0), TreeTableCapacity - 1);
    EXPECT_EQ(PE->AddInteger("over", "O", 0), -1);
    PE->EndUpdatePropEditor();
    // One more than the capacity because the grid keeps its row 0 besides the entries of the
    // table.
    EXPECT_EQ(G()->rowCount(), TreeTableCapacity + 1);
    EXPECT_EQ(PE->GetInteger("over", -7), -7);
}

TEST_F(PropGridForm, SettersAreSilentClearFieldsTellsEveryChange)
{
    AddAll();
    PE->SetInteger("nInt", 9);
    PE->SetString("sName", "x");
    PE->SetBoolean("bCheck", true);
    PE->SetColor("clLine", clBlue);
    // The text is matched without regard to case or outer blanks, so "blue " finds item 2.
    PE->SetCustomEnumValue("eMode", "blue ");
    EXPECT_EQ(G()->item(RowOf("nInt"), 1)->text(), "9");
    EXPECT_EQ(G()->item(RowOf("clLine"), 1)->text().trimmed(), "Blue");
    EXPECT_EQ(PE->GetCustomEnumInd("eMode", -1), 2);
    EXPECT_TRUE(TakeValues().empty());
    PE->ClearFields();
    const std::vector<QString> Told = TakeValues();
    // Every row it changed, in row order, each before then after.
    const QString Changed[] = {"nInt", "sName", "fGain", "eMode", "bCombo", "bCheck", "nBound", "fBound"};
    std::vector<QString> Idents;
    // The calls come in pairs. The bound i + 1 keeps the loop inside the list even if a faulty run
    // records an odd number.
    for (size_t i = 0; i + 1 < Told.size(); i += 2) {
        const QString Ident = Told[i].section(' ', 1, 1);
        EXPECT_TRUE(Told[i].startsWith("Before ")) << Told[i].toStdString();
        // "Before" has six letters, so mid(6) leaves the blank, the ident and the value. Both
        // calls of a pair must therefore agree on all of these.
        EXPECT_EQ(Told[i + 1], "After" + Told[i].mid(6));
        Idents.push_back(Ident);
    }
    EXPECT_EQ(Idents, std::vector<QString>(std::begin(Changed), std::end(Changed)));
    EXPECT_EQ(PE->GetString("sName", "?"), "");
    // The fallback differs from the expected result, which proves that -1 is the stored "no item"
    // and not the answer for a missing row. The checks beside it do the same.
    EXPECT_EQ(PE->GetCustomEnumInd("eMode", 5), -1);
    EXPECT_FALSE(PE->GetBoolean("bCombo", true));
    // A bounded integer is cleared to 0, which is also its minimum here.
    EXPECT_EQ(PE->GetInteger("nBound", 1), 0);
}

TEST(PropGridReceiver, IdsRestartAndGoneClientsHearNothing)
{
    QWidget Host;
    auto *Base = new QTableWidget(&Host);
    auto A = std::make_unique<TPropEditor>(Base);
    auto B = std::make_unique<TPropEditor>(Base);
    // Both editors share one receiver and are told apart by their ids, handed out from 0 in order
    // of creation.
    EXPECT_EQ(A->ClientID(), 0);
    EXPECT_EQ(B->ClientID(), 1);
    auto Client = std::make_shared<TPgValueClient>();
    B->InitChangeValueEvents(Client);
    // What reaches the receiver: message number, WParam 0, LParam the id.
    struct TPgMsgSpy : QObject {
        std::vector<std::array<int64_t, 3>> Seen;
        bool eventFilter(QObject *, QEvent *E) override
        {
            // Lets through to the log just the platform's own messages; other Qt events give a
            // negative number, and casting them to TWndMessageEvent would be wrong.
            if (PlatMessageOf(E) >= 0) {
                const auto *M = static_cast<TWndMessageEvent *>(E);
                Seen.push_back({M->Msg(), M->WParam(), M->LParam()});
            }
            return false;
        }
    } Spy;
    PropEditorMsgRcvrForm->installEventFilter(&Spy);
    B->AddBooleanCheck("c", "C", "y", "n", false);
    B->AddInteger("g", "G", 0, "Grp", "Grp");
    // Acts as the space key on the row, so it counts as the user's change and is told, unlike a
    // call of SetBoolean.
    std::dynamic_pointer_cast<TVarBooleanCheck>(B->GetObjVariable("c"))->PropKeyPress(' ');
    B->InitGroupStateChange(std::make_shared<TPgGroupClient>());
    // Row 1 is the check field, so the header stands in row 2. Two toggles leave the group closed
    // again, the state the later toggles start from.
    B->ToggleGroup(2); // the header of "Grp"
    B->ToggleGroup(2);
    PgPump();
    // One change posts a before and an after message, and the two toggles post an open and a
    // close. The 1 at the end is B's id. The message does not say which variable or group is
    // meant, so several pending changes must be kept in order until they are handled.
    const std::vector<std::array<int64_t, 3>> Want = {
        {1677, 0, 1}, {1678, 0, 1}, {1680, 0, 1}, {1681, 0, 1}};
    EXPECT_EQ(Spy.Seen, Want);
    EXPECT_EQ(Client->Calls, (std::vector<QString>{"Before c y", "After c y"}));
    Client->Calls.clear();
    // Two quick changes and a group opened and closed before any message is
    // handled: all told, in order.
    B->AddBooleanCheck("d", "D", "y", "n", false, "Grp", "Grp");
    auto Groups = std::make_shared<TPgGroupClient>();
    B->InitGroupStateChange(Groups);
    std::dynamic_pointer_cast<TVarBooleanCheck>(B->GetObjVariable("c"))->PropKeyPress(' ');
    std::dynamic_pointer_cast<TVarBooleanCheck>(B->GetObjVariable("d"))->PropKeyPress(' ');
    B->ToggleGroup(2);
    B->ToggleGroup(2);
    B->ToggleGroup(2);
    PgPump();
    EXPECT_EQ(Client->Calls, (std::vector<QString>{"Before c n", "After c n", "Before d y", "After d y"}));
    // Three toggles from closed give open, close, open. Judging by the state at delivery would
    // report the final open state three times.
    EXPECT_EQ(Groups->Calls, (std::vector<QString>{"Open Grp", "Close Grp", "Open Grp"}));
    Client->Calls.clear();
    PropEditorMsgRcvrForm->removeEventFilter(&Spy);
    B->AddInteger("n", "N", 1);
    B->ClearFields(); // posts for client 1
    // A QPointer turns null when its object is deleted, so the receiver's end can be checked later
    // without touching freed memory.
    QPointer<TPropEditorMsgRcvrForm> Rcvr = PropEditorMsgRcvrForm;
    // The messages for this client are still in the queue. Destroying the editor takes its id out
    // of use, so they reach nobody when they are delivered.
    B.reset();
    PgPump();
    EXPECT_TRUE(Client->Calls.empty());
    EXPECT_FALSE(Rcvr->GetUserOnValueChange(1));
    // Messages for ids not in use do nothing.
    PlatPostMessage(Rcvr, EM_AFTERVALUECHANGE, 0, 1);
    PlatPostMessage(Rcvr, EM_GROUPOPEN, 0, 77);
    PlatPostMessage(Rcvr, EM_BEFOREVALUECHANGE, 0, -1);
    PgPump();
    A.reset();
    // The receiver lives as long as an editor uses it. It goes with the last one, and the next
    // editor starts a new count at 0.
    EXPECT_TRUE(Rcvr.isNull());
    auto C = std::make_unique<TPropEditor>(Base);
    EXPECT_EQ(C->ClientID(), 0);
}

TEST_F(PropGridForm, GroupsToggleBySignDoubleClickAndEnter)
{
    PE->AddInteger("a", "A", 1, "G", "Group");
    PE->AddInteger("b", "B", 2);
    // Row 0, the closed group's header and the ungrouped field; the grouped field takes no row
    // until the group opens.
    EXPECT_EQ(G()->rowCount(), 3);
    // The sign: 2 pixels in, centred in the row.
    const QRect R = G()->visualRect(G()->model()->index(1, 0));
    // The sign starts 2 pixels in, and 4 more reach its middle column.
    const QPoint Sign(R.left() + 2 + 4, R.top() + R.height() / 2);
    QTest::mouseClick(G()->viewport(), Qt::LeftButton, {}, Sign);
    EXPECT_TRUE(PE->IsGroupOpened("G"));
    EXPECT_EQ(G()->rowCount(), 4);
    PgPump();
    // The cell's centre lies away from the sign, so this is the double click on the header itself
    // and not a second hit on the sign.
    QTest::mouseDClick(G()->viewport(), Qt::LeftButton, {}, CellCenter(1, 0));
    EXPECT_FALSE(PE->IsGroupOpened("G"));
    PgPump();
    // Enter acts on the current cell, so the header has to be made current and the grid given the
    // focus first.
    G()->setCurrentCell(1, 0);
    G()->setFocus();
    QTest::keyClick(G(), Qt::Key_Return);
    EXPECT_TRUE(PE->IsGroupOpened("G"));
    EXPECT_TRUE(PE->IsGroupCurrent());
    EXPECT_EQ(PE->GetCurrentIdent(), "G");
    PE->CloseAllGroup(); // by call: not told
    PE->OpenAllGroup();
    PgPump();
    EXPECT_EQ(Groups->Calls, (std::vector<QString>{"Open G", "Close G", "Open G"}));
}

TEST_F(PropGridForm, EditBoxesByKeyboard)
{
    testutil::UseDecimalSeparator Comma(',');
    AddAll();
    // Integer: letters and points are dropped; Enter stores.
    OpenByClick("nInt");
    // An edit box exists only while its cell is being edited. The pointer must be fetched again
    // after each opening, because the one from before belongs to a box already closed.
    auto *Int = std::dynamic_pointer_cast<TVarIntegerSimple>(PE->GetObjVariable("nInt"))->Editor();
    ASSERT_NE(Int, nullptr);
    EXPECT_TRUE(Int->hasFocus());
    Int->selectAll();
    QTest::keyClicks(Int, "1a.2");
    EXPECT_EQ(Int->text(), "12");
    QTest::keyClick(Int, Qt::Key_Return);
    EXPECT_EQ(PE->GetInteger("nInt", 0), 12);
    EXPECT_EQ(G()->item(RowOf("nInt"), 1)->text(), "12");
    EXPECT_EQ(TakeValues(), (std::vector<QString>{"Before nInt 12", "After nInt 12"}));
    // "-" alone keeps the value; Esc leaves it and reports nothing.
    OpenByClick("nInt");
    Int = std::dynamic_pointer_cast<TVarIntegerSimple>(PE->GetObjVariable("nInt"))->Editor();
    Int->selectAll();
    // A lone minus sign is allowed while typing but is no number, so Enter falls back to the
    // stored 12 and tells nothing.
    QTest::keyClicks(Int, "-");
    QTest::keyClick(Int, Qt::Key_Return);
    OpenByClick("nInt");
    Int = std::dynamic_pointer_cast<TVarIntegerSimple>(PE->GetObjVariable("nInt"))->Editor();
    QTest::keyClicks(Int, "5");
    QTest::keyClick(Int, Qt::Key_Escape);
    EXPECT_EQ(PE->GetInteger("nInt", 0), 12);
    EXPECT_TRUE(TakeValues().empty());

    // Floating point with a comma separator: a point types a comma, letters
    // but the exponent's are dropped.
    OpenByClick("fGain");
    auto *Dbl = std::dynamic_pointer_cast<TVarDouble>(PE->GetObjVariable("fGain"))->Editor();
    Dbl->selectAll();
    // The point becomes the comma in use and the x is dropped, which leaves 3,75.
    QTest::keyClicks(Dbl, "3.x75");
    EXPECT_EQ(Dbl->text(), "3,75");
    QTest::keyClick(Dbl, Qt::Key_Return);
    EXPECT_EQ(PE->GetDouble("fGain", 0), 3.75);
    // A value as the rows show it, with an exponent, types back whole.
    OpenByClick("fGain");
    Dbl = std::dynamic_pointer_cast<TVarDouble>(PE->GetObjVariable("fGain"))->Editor();
    Dbl->selectAll();
    // E and the sign after it have to pass the filter, or a large value copied from its row would
    // come back as another number.
    QTest::keyClicks(Dbl, "2.56E+8");
    EXPECT_EQ(Dbl->text(), "2,56E+8");
    QTest::keyClick(Dbl, Qt::Key_Return);
    EXPECT_EQ(PE->GetDouble("fGain", 0), 2.56e8);

    // Character: a key replaces the text; an emptied box keeps the value.
    OpenByClick("cSep");
    auto *Chr = std::dynamic_pointer_cast<TVarChar>(PE->GetObjVariable("cSep"))->Editor();
    EXPECT_EQ(Chr->text(), "a");
    // No selection is made first: the typed key takes the place of the "a" instead of being added
    // to it.
    QTest::keyClick(Chr, 'b');
    EXPECT_EQ(Chr->text(), "b");
    QTest::keyClick(Chr, Qt::Key_Return);
    EXPECT_EQ(PE->GetChar("cSep", '?'), QChar('b'));
    EXPECT_EQ(G()->item(RowOf("cSep"), 1)->text(), "'b'  ( # 98 )");
    OpenByClick("cSep");
    Chr = std::dynamic_pointer_cast<TVarChar>(PE->GetObjVariable("cSep"))->Editor();
    QTest::keyClick(Chr, Qt::Key_Backspace);
    QTest::keyClick(Chr, Qt::Key_Return);
    EXPECT_EQ(PE->GetChar("cSep", '?'), QChar('b'));

    // String: leaving the row stores what was typed.
    OpenByClick("sName");
    auto *Str = std::dynamic_pointer_cast<TVarString>(PE->GetObjVariable("sName"))->Editor();
    Str->selectAll();
    QTest::keyClicks(Str, "ABC");
    // Clicking another row closes the open editor and stores its text, just as Enter does.
    ClickCell(RowOf("nInt"), 0);
    EXPECT_EQ(PE->GetString("sName", ""), "ABC");

    // Bounded float: typed values hold to the bounds; emptied gives the minimum.
    auto Bnd = std::dynamic_pointer_cast<TVarDoubleMinMax>(PE->GetObjVariable("fBound"));
    OpenByClick("fBound");
    ASSERT_NE(Bnd->MinMaxEditor(), nullptr);
    QLineEdit *BndEdit = Bnd->MinMaxEditor()->FEdit;
    EXPECT_EQ(BndEdit->text(), "5");
    BndEdit->selectAll();
    // 150 lies above the maximum of 10, so 10 is what gets stored.
    QTest::keyClicks(BndEdit, "150");
    QTest::keyClick(BndEdit, Qt::Key_Return);
    EXPECT_EQ(PE->GetDouble("fBound", 0), 10.0);
    OpenByClick("fBound");
    BndEdit = Bnd->MinMaxEditor()->FEdit;
    BndEdit->selectAll();
    QTest::keyClick(BndEdit, Qt::Key_Backspace);
    // Checked before Enter: the track follows the text while it is being typed, not just when it
    // is stored.
    EXPECT_EQ(Bnd->MinMaxEditor()->FTrack->value(), 0); // the track shows the minimum
    QTest::keyClick(BndEdit, Qt::Key_Return);
    EXPECT_EQ(PE->GetDouble("fBound", 1), 0.0);
    OpenByClick("fBound");
    BndEdit = Bnd->MinMaxEditor()->FEdit;
    BndEdit->selectAll();
    QTest::keyClicks(BndEdit, "2.5");
    EXPECT_EQ(BndEdit->text(), "2,5");
    QTest::keyClick(BndEdit, Qt::Key_Return);
    EXPECT_EQ(PE->GetDouble("fBound", 0), 2.5);
}

TEST_F(PropGridForm, ListsByKeyboardAndMouse)
{
    AddAll();
    // Enumeration: Esc restores the start item and tells nothing.
    OpenByClick("eMode");
    auto Enum = std::dynamic_pointer_cast<TVarCustEnum>(PE->GetObjVariable("eMode"));
    ASSERT_NE(Enum->Editor(), nullptr);
    // Down moves the box from Green to Blue, so Esc has something to undo.
    QTest::keyClick(Enum->Editor(), Qt::Key_Down);
    QTest::keyClick(Enum->Editor(), Qt::Key_Escape);
    EXPECT_EQ(PE->GetCustomEnum("eMode", ""), "Green");
    EXPECT_TRUE(TakeValues().empty());
    // Choosing from the open list commits at once.
    OpenByClick("eMode");
    TVarComboEditor *Box = Enum->Editor();
    // Item 2 is Blue. No Enter follows, since picking with the mouse is enough to store it and to
    // tell the client.
    PgPickFromList(Box, 2);
    EXPECT_EQ(PE->GetCustomEnum("eMode", ""), "Blue");
    EXPECT_EQ(TakeValues(), (std::vector<QString>{"Before eMode Blue", "After eMode Blue"}));

    // Combo boolean: Enter on the current row opens the list; Down, Enter.
    G()->setCurrentCell(RowOf("bCombo"), 0);
    G()->setFocus();
    QTest::keyClick(G(), Qt::Key_Return);
    auto Combo = std::dynamic_pointer_cast<TVarBooleanCombo>(PE->GetObjVariable("bCombo"));
    // The combo boolean has no box of its own but uses the one of an inner enumeration holding its
    // two texts. Down goes from "Yes" to "No".
    ASSERT_NE(Combo->Inner()->Editor(), nullptr);
    QTest::keyClick(Combo->Inner()->Editor(), Qt::Key_Down);
    QTest::keyClick(Combo->Inner()->Editor(), Qt::Key_Return);
    EXPECT_FALSE(PE->GetBoolean("bCombo", true));

    // Colour: the list holds the named colours; Esc restores.
    OpenByClick("clLine");
    auto Col = std::dynamic_pointer_cast<TVarColor>(PE->GetObjVariable("clLine"));
    ASSERT_NE(Col->Editor(), nullptr);
    EXPECT_EQ(Col->Editor()->currentText(), "Red");
    EXPECT_EQ(Col->Editor()->itemText(Col->Editor()->count() - 1), "None");
    QTest::keyClick(Col->Editor(), Qt::Key_Down);
    QTest::keyClick(Col->Editor(), Qt::Key_Escape);
    EXPECT_EQ(PE->GetColor("clLine", 0), clRed);
    OpenByClick("clLine");
    Box = Col->Editor();
    // The row is looked up by its text, so the test does not depend on the order of the named
    // colours.
    PgPickFromList(Box, Box->findText("Aqua"));
    EXPECT_EQ(PE->GetColor("clLine", 0), clAqua);

    // Named colours: exactly those added, in order.
    PE->AddColorToCustomColor("clMark", "Warning", clYellow);
    OpenByClick("clMark");
    auto Mark = std::dynamic_pointer_cast<TVarCustomColor>(PE->GetObjVariable("clMark"));
    ASSERT_EQ(Mark->Editor()->count(), 2);
    EXPECT_EQ(Mark->Editor()->itemText(0), "Signal");
    EXPECT_EQ(Mark->Editor()->itemText(1), "Warning");
    QTest::keyClick(Mark->Editor(), Qt::Key_Down);
    QTest::keyClick(Mark->Editor(), Qt::Key_Return);
    EXPECT_EQ(PE->GetColor("clMark", 0), clYellow);

    // Cursor: 22 names from crDefault; -22 selects crSizeAll; big pictures
    // only while the list is open.
    OpenByClick("crTool");
    auto Cur = std::dynamic_pointer_cast<TVarCursor>(PE->GetObjVariable("crTool"));
    Box = Cur->Editor();
    // The numbers run from 0 down to -22, but -1 has no name, which leaves 22 items. Item 3 is
    // therefore -4 and not -3, and the last item is -22.
    ASSERT_EQ(Box->count(), 22);
    EXPECT_EQ(Box->itemText(0), "crDefault");
    EXPECT_EQ(Box->currentText(), "crSizeAll");
    EXPECT_EQ(Box->iconSize(), QSize(1, 1));
    Box->showPopup();
    // The large size applies while the list is open; the closed box keeps a 1 by 1 icon so that
    // just the name shows in the row.
    EXPECT_EQ(Box->iconSize(), QSize(32, 32));
    PgPickFromList(Box, 3);
    EXPECT_EQ(Box->iconSize(), QSize(1, 1));
    EXPECT_EQ(PE->GetCursor("crTool", 0), -4);
    EXPECT_EQ(G()->item(RowOf("crTool"), 1)->text(), "crIBeam");
}

TEST_F(PropGridForm, UntouchedEditorsKeepTheValue)
{
    PE->BeginUpdatePropEditor();
    // The box shows 1.23. Storing that on a plain Enter would lose the remaining digits, and
    // likewise the picker would turn 45000.75, which is 18:00, into midnight.
    PE->AddDouble("fGain", "Gain", 1.234567, 15, 2);
    PE->AddDateTime("dt", "Date", 45000.75, "", "");
    PE->EndUpdatePropEditor();
    // The box shows the value cut to two digits and the picker holds no time
    // of day: leaving them untouched must not store either.
    OpenByClick("fGain");
    auto *Dbl = std::dynamic_pointer_cast<TVarDouble>(PE->GetObjVariable("fGain"))->Editor();
    ASSERT_NE(Dbl, nullptr);
    QTest::keyClick(Dbl, Qt::Key_Return);
    EXPECT_EQ(PE->GetDouble("fGain", 0), 1.234567);
    OpenByClick("dt");
    auto Dt = std::dynamic_pointer_cast<TVarDateTime>(PE->GetObjVariable("dt"));
    ASSERT_NE(Dt->Editor(), nullptr);
    QTest::keyClick(Dt->Editor(), Qt::Key_Return);
    EXPECT_EQ(PE->GetDateTime("dt", 0), 45000.75);
    // Keeping the value also means that no change is told.
    EXPECT_TRUE(TakeValues().empty());
}

TEST_F(PropGridForm, CheckGlyphDateFontAndTextWindow)
{
    AddAll();
    // Check: a click on the glyph toggles, one beside it does not.
    const int32_t CheckRow = RowOf("bCheck");
    const QRect V = G()->visualRect(G()->model()->index(CheckRow, 1));
    // The 16-pixel glyph is centred in the row, and this is the space above it.
    const int32_t d = std::abs(V.height() - 16) / 2;
    QTest::mouseClick(G()->viewport(), Qt::LeftButton, {}, QPoint(V.left() + 10, V.top() + d + 8));
    EXPECT_TRUE(PE->GetBoolean("bCheck", false));
    // Two pixels from the cell's edge is left of the glyph, so the state must stay on.
    QTest::mouseClick(G()->viewport(), Qt::LeftButton, {}, QPoint(V.left() + 2, V.top() + d + 8));
    EXPECT_TRUE(PE->GetBoolean("bCheck", false));
    // This point is near the glyph's lower right corner, which still belongs to it.
    QTest::mouseClick(G()->viewport(), Qt::LeftButton, {}, QPoint(V.left() + 17, V.top() + d + 15));
    EXPECT_FALSE(PE->GetBoolean("bCheck", true));
    // The clicks before have made this row current, so the space key reaches it.
    QTest::keyClick(G(), Qt::Key_Space);
    EXPECT_TRUE(PE->GetBoolean("bCheck", false));
    // Just the end is compared, because the text begins with blanks that leave room for the glyph.
    EXPECT_TRUE(G()->item(CheckRow, 1)->text().endsWith("On"));

    // Date: Enter stores the picked date, Esc leaves the value, a day picked
    // in the calendar stores it.
    OpenByClick("dt");
    auto Dt = std::dynamic_pointer_cast<TVarDateTime>(PE->GetObjVariable("dt"));
    ASSERT_NE(Dt->Editor(), nullptr);
    const QDate Start = Dt->Editor()->date();
    Dt->Editor()->setDate(Start.addDays(3));
    QTest::keyClick(Dt->Editor(), Qt::Key_Escape);
    EXPECT_EQ(PE->GetDateTime("dt", 0), 45000.0);
    OpenByClick("dt");
    Dt->Editor()->setDate(Start.addDays(1));
    QTest::keyClick(Dt->Editor(), Qt::Key_Return);
    EXPECT_EQ(PE->GetDateTime("dt", 0), 45001.0);
    OpenByClick("dt");
    // A click on the arrow drops the calendar down.
    QTest::mouseClick(Dt->Editor(), Qt::LeftButton, {},
                      QPoint(Dt->Editor()->width() - 4, Dt->Editor()->height() / 2));
    QCalendarWidget *Cal = Dt->Editor()->calendarWidget();
    ASSERT_TRUE(Cal->isVisible());
    // The calendar's days are an inner table view, which can be found as a child but has no
    // accessor of its own.
    auto *Days = Cal->findChild<QTableView *>();
    ASSERT_NE(Days, nullptr);
    QModelIndex Day20;
    // The text "20" is unambiguous: days shown from the neighbouring months come from their last
    // or first days and never include a 20th.
    for (int r = 0; r < Days->model()->rowCount() && !Day20.isValid(); ++r)
        for (int c = 0; c < Days->model()->columnCount(); ++c)
            if (Days->model()->index(r, c).data().toString() == "20")
                Day20 = Days->model()->index(r, c);
    ASSERT_TRUE(Day20.isValid());
    QTest::mouseClick(Days->viewport(), Qt::LeftButton, {}, Days->visualRect(Day20).center());
    PgPump();
    EXPECT_EQ(PE->GetDateTime("dt", 0), 45005.0); // the 20th of the month of the 15th

    // Font: "..." opens the dialog; closing the editor hands the row a font
    // of its own, told as a change although nothing was chosen.
    TakeValues();
    OpenByClick("fnt");
    auto Fnt = std::dynamic_pointer_cast<TVarFont>(PE->GetObjVariable("fnt"));
    ASSERT_NE(Fnt->Editor(), nullptr);
    QTest::mouseClick(Fnt->Editor(), Qt::LeftButton);
    ASSERT_TRUE(Fnt->FontDialog()->isVisible());
    QFont Big("Sans", 20);
    Fnt->FontDialog()->setCurrentFont(Big);
    QTest::keyClick(Fnt->FontDialog(), Qt::Key_Return);
    // Accepting the dialog is not the end of the edit; leaving the row closes the editor and
    // stores the font.
    ClickCell(RowOf("nInt"), 0);
    EXPECT_EQ(PE->GetFont("fnt", QFont()).pointSize(), 20);
    EXPECT_EQ(TakeValues().size(), 2u);
    OpenByClick("fnt");
    // The editor is opened and left without the dialog. The row still receives a new font object,
    // and a font row compares objects, not their contents, so a pair of calls follows.
    ClickCell(RowOf("nInt"), 0);
    PgPump();
    EXPECT_EQ(TakeValues().size(), 2u);
    EXPECT_EQ(PE->GetFont("fnt", QFont()).pointSize(), 20);
    EXPECT_EQ(G()->item(RowOf("fnt"), 1)->text(), "(TFont)");

    // Text: "..." opens the window below the cell; Cancel keeps, Ok stores.
    OpenByClick("sText");
    auto Txt = std::dynamic_pointer_cast<TVarText>(PE->GetObjVariable("sText"));
    ASSERT_NE(Txt->Button(), nullptr);
    QTest::mouseClick(Txt->Button(), Qt::LeftButton);
    TTextEditor *W = Txt->TextWindow();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->windowTitle(), "Text editor [Comment]");
    // The window works with plain line feeds, while the stored value has a carriage return before
    // each. Ok converts back, as "one\r\ntwo" below shows.
    EXPECT_EQ(W->Text(), "a\nb");
    W->edText->setPlainText("changed");
    // Button1 is Cancel and Button2 is Ok.
    QTest::mouseClick(W->Button1, Qt::LeftButton);
    EXPECT_EQ(PE->GetText("sText", ""), "a\r\nb");
    QTest::mouseClick(Txt->Button(), Qt::LeftButton);
    // Fetched again, since the first window was closed and may not be used any more.
    W = Txt->TextWindow();
    W->edText->setPlainText("one\ntwo");
    QTest::mouseClick(W->Button2, Qt::LeftButton);
    EXPECT_EQ(PE->GetText("sText", ""), "one\r\ntwo");
    // The cell has one line, so the line break is shown as two blanks.
    EXPECT_EQ(G()->item(RowOf("sText"), 1)->text(), "one  two");
}

TEST_F(PropGridForm, BoundedFloatTrackAndDropDownPanel)
{
    testutil::UseDecimalSeparator Point('.');
    AddAll();
    // Side by side: a click on the track moves it and stores at once; Esc
    // puts back the start.
    auto Bnd = std::dynamic_pointer_cast<TVarDoubleMinMax>(PE->GetObjVariable("fBound"));
    OpenByClick("fBound");
    TVarDoubleMinMaxEditor *Ed = Bnd->MinMaxEditor();
    ASSERT_NE(Ed, nullptr);
    EXPECT_TRUE(Ed->FTrack->isVisible());
    EXPECT_EQ(Ed->FTrack->minimum(), 0);
    EXPECT_EQ(Ed->FTrack->maximum(), 100);
    // The value 5 is halfway between 0 and 10, so the track stands at 50 of 100.
    EXPECT_EQ(Ed->FTrack->value(), 50);
    TakeValues();
    QTest::keyClick(Ed->FTrack, Qt::Key_End);
    // Stored without Enter: moving the track takes effect at once, and the box follows it.
    EXPECT_EQ(PE->GetDouble("fBound", 0), 10.0);
    EXPECT_EQ(Ed->FEdit->text(), "10");
    QTest::mouseClick(Ed->FTrack, Qt::LeftButton, {}, QPoint(2, Ed->FTrack->height() / 2));
    // How far a click moves the track depends on the style, so the check asks just for a value
    // below the maximum.
    EXPECT_LT(PE->GetDouble("fBound", 10), 10.0);
    EXPECT_FALSE(TakeValues().empty());
    QTest::keyClick(Ed->FEdit, Qt::Key_Escape);
    // Esc returns to the value from when the editor opened, although the track has stored others
    // since.
    EXPECT_EQ(PE->GetDouble("fBound", 0), 5.0);

    // With button, on the last row: the panel opens above the cell.
    PE->AddDoubleMinMax("fLast", "Last", 1, 0, 4, 0, 8, 15, 2, true, "", "");
    OpenByClick("fLast");
    auto Last = std::dynamic_pointer_cast<TVarDoubleMinMax>(PE->GetObjVariable("fLast"));
    Ed = Last->MinMaxEditor();
    ASSERT_NE(Ed, nullptr);
    EXPECT_TRUE(Ed->FBtnDown->isVisible());
    // With the button, the track sits on a panel that stays closed until the button is clicked.
    EXPECT_FALSE(Ed->FPanel->isVisible());
    Form->resize(Form->width(), 200); // the row ends up at the grid's bottom
    PgPump();
    // The row is opened again and its editor fetched anew, because the editor from before the
    // resize may be gone.
    OpenByClick("fLast");
    Ed = Last->MinMaxEditor();
    QTest::mouseClick(Ed->FBtnDown, Qt::LeftButton);
    EXPECT_TRUE(Ed->FPanel->isVisible());
    // At the bottom of the grid there is no room below the cell, so the panel goes above it.
    EXPECT_LT(Ed->FPanel->y(), Ed->FEdit->y());
    // 1 out of 0 to 4 on a track from 0 to 8 is position 2. One key to the right makes it 3, which
    // is 3 * 4 / 8 = 1.5.
    EXPECT_EQ(Ed->FTrack->value(), 2);
    QTest::keyClick(Ed->FTrack, Qt::Key_Right);
    EXPECT_EQ(PE->GetDouble("fLast", 0), 1.5);
    // Leaving the row with the panel open keeps the typed value.
    Ed->FEdit->setText("3.25");
    ClickCell(RowOf("nInt"), 0);
    // The track moves in steps of 0.5 and cannot hold 3.25, so the stored value must come from the
    // text.
    EXPECT_EQ(PE->GetDouble("fLast", 0), 3.25);
}

TEST_F(PropGridForm, ReadsAreLoggedWhileTheMonitorListens)
{
    AddAll();
    // The receiver is set up before LogInit, so that it is already listening when the logger
    // starts.
    TTestReceiver Monitor(PlatGetSpecialFolder(TSpecialFolder::Runtime) + "LogMonVo");
    LogInit();
    ASSERT_TRUE(Logger.Started());
    PE->GetInteger("nInt", 0);
    PE->GetChar("cSep", '?'); // characters, cursors and fonts: nothing
    PE->GetCursor("crTool", 0);
    PE->GetDouble("fGain", 0);
    PE->GetBoolean("bCombo", false);
    PE->GetColor("clLine", 0);
    PE->GetCustomEnumInd("eMode", 0);
    PE->GetDateTime("dt", 0);
    PE->GetInteger("missing", 0); // no row: nothing
    // The log is closed before the records are read, so that the lines written so far are on their
    // way to the receiver.
    LogDone();
    const auto Recs = Monitor.Records(7);
    // The six reads that log give the first six records, compared below; the seventh is just
    // counted.
    ASSERT_EQ(Recs.size(), 7u);
    // The log has its own text forms: 2.50 keeps both decimals where the row shows 2.5, and the
    // colour is clRed where the row says Red.
    const char *Want[] = {"Count : 7",   "Gain : 2.50",     "Combo : Yes",
                          "Line : clRed", "Mode : Green", "Date : 15.03.2023 00:00:00"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(QString::fromUtf8(Recs[i].TextBytes()), QString::fromLatin1(Want[i]));
        EXPECT_EQ(Recs[i].LineType, 4);
        EXPECT_EQ(Recs[i].MsgCode, 0);
    }
}

// A string row reached through the grid's dots button.
class TPgDotsRow : public TVarString {
public:
    // This editor type makes a click on the cell show the dots button instead of opening the edit
    // box straight away.
    TPgDotsRow() : TVarString("Path", "sPath", "p") { FEdType = etBtnPoints; }
};

TEST_F(PropGridForm, EditorButtonsRowButtonsAndScrolling)
{
    AddAll();
    auto Dots = std::make_shared<TPgDotsRow>();
    PE->AddObjVariable(Dots, "G1", "");
    // The dots button stands at the cell's right end; its click opens the editor.
    OpenByClick("sPath");
    // The first click brings up the button; there is no edit box until the button itself is
    // clicked.
    EXPECT_EQ(Dots->Editor(), nullptr);
    QToolButton *B = PE->GridForm()->bnPoints;
    ASSERT_TRUE(B->isVisible());
    const QRect Cell = G()->visualRect(G()->model()->index(RowOf("sPath"), 1));
    EXPECT_EQ(B->width(), 20);
    // The button belongs to the grid form while the cell is measured in the viewport, so the
    // corner has to be mapped before the two can be compared.
    EXPECT_EQ(B->geometry().right(), G()->viewport()->mapTo(PE->GridForm(), Cell.topRight()).x());
    QTest::mouseClick(B, Qt::LeftButton);
    ASSERT_NE(Dots->Editor(), nullptr);
    QTest::keyClicks(Dots->Editor(), "q");
    QTest::keyClick(Dots->Editor(), Qt::Key_Return);
    // The "q" was added after the "p", so the box opens without its text selected.
    EXPECT_EQ(PE->GetString("sPath", ""), "pq");

    // A row's push button follows its row and goes while the group is closed.
    int Clicked = 0;
    PE->AddButtonToProperty("clLine", "Pick", [&Clicked](QObject *) { ++Clicked; }, 40);
    PE->ShowButton("clLine");
    auto Line = PE->GetObjVariable("clLine");
    ASSERT_NE(Line->Button(), nullptr);
    EXPECT_TRUE(Line->Button()->isVisible());
    PE->CloseGroup("G1");
    EXPECT_FALSE(Line->Button()->isVisible());
    PE->OpenGroup("G1");
    EXPECT_TRUE(Line->Button()->isVisible());
    const QRect LineCell = G()->visualRect(G()->model()->index(RowOf("clLine"), 1));
    // The button sits one pixel below the cell's top, at the row's new place after the group was
    // closed and opened.
    EXPECT_EQ(Line->Button()->y(), G()->viewport()->mapTo(PE->GridForm(), LineCell.topLeft()).y() + 1);
    QTest::mouseClick(Line->Button(), Qt::LeftButton);
    EXPECT_EQ(Clicked, 1);

    // Scrolling closes the open editor.
    Form->resize(Form->width(), 160);
    PgPump();
    OpenByClick("nInt");
    auto Int = std::dynamic_pointer_cast<TVarIntegerSimple>(PE->GetObjVariable("nInt"));
    ASSERT_NE(Int->Editor(), nullptr);
    G()->verticalScrollBar()->setValue(G()->verticalScrollBar()->maximum());
    EXPECT_EQ(Int->Editor(), nullptr);
    // With the editor closed, -1 says that no row is being edited.
    EXPECT_EQ(PE->PrevListIndex(), -1);
}

TEST_F(PropGridForm, PaintsBandsSignsAndSwatches)
{
    AddAll();
    PE->CloseGroup("G2");
    const QImage Img = G()->viewport()->grab().toImage();
    // G2 is the last group, so once it is closed its header is the last row. If its rows were
    // still there, the -1 would stop the test at the next line.
    const int32_t Header = RowOf("dt") == -1 ? G()->rowCount() - 1 : -1;
    ASSERT_GT(Header, 0);
    const QRect H0 = G()->visualRect(G()->model()->index(Header, 0));
    const QRect H1 = G()->visualRect(G()->model()->index(Header, 1));
    // A closed header: one cream band with the plus sign.
    EXPECT_EQ(Img.pixelColor(H1.center() + QPoint(40, 0)), QColor(0xFF, 0xFB, 0xF0));
    const int32_t SignTop = H0.top() + H0.height() / 2 - 4;
    EXPECT_EQ(Img.pixelColor(H0.left() + 2, SignTop), QColor(Qt::black));
    // A minus sign has no ink here, so this pixel is what tells a closed group from an open one.
    EXPECT_EQ(Img.pixelColor(H0.left() + 6, SignTop + 3), QColor(Qt::black)); // the vertical stroke
    // The colour swatch of a red row.
    const QRect C = G()->visualRect(G()->model()->index(RowOf("clLine"), 1));
    EXPECT_EQ(Img.pixelColor(C.left() + 8, C.top() + 8), QColor(Qt::red));
    // The swatch has a black frame, and this is its corner.
    EXPECT_EQ(Img.pixelColor(C.left() + 4, C.top() + 4), QColor(Qt::black));
}

TEST_F(PropGridForm, ReadOnlyFieldsAndCurrentField)
{
    AddAll();
    PE->SetReadOnlyMode("nInt", true);
    OpenByClick("nInt");
    EXPECT_EQ(std::dynamic_pointer_cast<TVarIntegerSimple>(PE->GetObjVariable("nInt"))->Editor(), nullptr);
    // A read-only row shows in two ways: silver behind the name and silver letters in the value.
    EXPECT_EQ(PE->CellLook(0, RowOf("nInt")).Bg, clSilver);
    EXPECT_EQ(PE->CellLook(1, RowOf("nInt")).Text, clSilver);
    // A field in a group is set in by half the row height plus 8, which is 17 at a height of 19. A
    // field outside groups stands at 1.
    EXPECT_EQ(PE->CellLook(0, RowOf("bCheck")).Indent, PE->DefRowHeight() / 2 + 8);
    EXPECT_EQ(PE->CellLook(0, RowOf("sName")).Indent, 1);
    // The click on nInt and the filling of the grid may have reported fields already; these must
    // not be taken for the next click's.
    Editors->Calls.clear();
    ClickCell(RowOf("sName"), 0);
    ASSERT_FALSE(Editors->Calls.empty());
    EXPECT_EQ(Editors->Calls.front(), "sName");
    EXPECT_EQ(PE->GetCurrentIdent(), "sName");
}

TEST(PropGridRows, TextFormsAndFaults)
{
    testutil::UseDecimalSeparator Point('.');
    TVarText T("T", "t", "a\r\nb");
    // For the export the carriage return and the line feed become two tabs each, so the pair gives
    // four. For display each becomes one blank.
    EXPECT_EQ(T.ToString(), "a\t\t\t\tb");
    EXPECT_EQ(T.ToDisplayStr(), "a  b");
    TVarText E("E", "e", "");
    // An empty text exports as one blank but displays as nothing.
    EXPECT_EQ(E.ToString(), " ");
    EXPECT_EQ(E.ToDisplayStr(), "");
    TVarChar C("C", "c", QChar('A'));
    EXPECT_EQ(C.ToString(), "'A'  ( # 65 )");
    TVarColor Red(nullptr, "R", "r", clRed);
    EXPECT_TRUE(Red.ToString().endsWith(" Red"));
    EXPECT_EQ(Red.ToString().trimmed(), "Red");
    TVarColor Odd(nullptr, "O", "o", 0x00123456);
    EXPECT_EQ(Odd.ToString().trimmed(), "0123456");
    EXPECT_EQ(CursorToString(-22), "crSizeAll");
    EXPECT_EQ(CursorToString(-1), "-1");
    TVarDouble D("D", "d", 2.5, 15, 4);
    // Trailing zeros are dropped, so 4 digits allowed still give 2.5, and a whole number has no
    // separator.
    EXPECT_EQ(D.ToString(), "2.5");
    D.SetVariableVal(3);
    EXPECT_EQ(D.ToString(), "3");
    D.SetVariableVal(0);
    EXPECT_EQ(D.ToString(), "0");

    // The track maps the bounds onto its own ends.
    TVarDoubleMinMax B("B", "b", 150, 0, 100, 15, 2, 0, 100, false);
    // The constructor holds the value to its bounds: 150 becomes 100.
    EXPECT_EQ(B.GetVariableVal(), 100.0);
    EXPECT_EQ(B.ValueToTrackPos(), 100);
    TVarDoubleMinMax B2("B", "b", 10, 0, 10, 15, 2, 0, 100, false);
    EXPECT_EQ(B2.ValueToTrackPos(), 100);
    B2.SetVariableVal(5);
    EXPECT_EQ(B2.ValueToTrackPos(), 50);
    EXPECT_EQ(B2.TrackPosToValue(100), 10.0);
    TVarDoubleMinMax B3("B", "b", 3, -10, 10, 15, 2, 20, 60, false);
    // 3 lies 13 above the minimum in a span of 20, so the track is at 20 + 13 / 20 * 40 = 46.
    EXPECT_EQ(B3.ValueToTrackPos(), 46);
    EXPECT_EQ(B3.TrackPosToValue(20), -10.0);
    // With equal bounds the span is zero and cannot be divided by. The position is then the
    // track's start, and each position gives the one possible value.
    TVarDoubleMinMax Flat("B", "b", 4, 4, 4, 15, 2, 7, 9, false);
    EXPECT_EQ(Flat.ValueToTrackPos(), 7);
    EXPECT_EQ(Flat.TrackPosToValue(9), 4.0);

    // An enumeration never reads outside its list.
    TVarCustEnum En("E", "e", 7, {"Red", "Green", "Blue"});
    EXPECT_EQ(En.GetVariableVal(), "Blue");
    EXPECT_EQ(En.GetIndexOf(" green "), 1);
    En.SetVariableIndex(7);
    EXPECT_EQ(En.GetVariableVal(), "");
    En.SetValueList({});
    // Even index 0 is out of range once the list is empty, and the text is empty instead of a read
    // past the end.
    En.SetVariableIndex(0);
    EXPECT_EQ(En.ToString(), "");
    En.SetValueList({"x"});
    En.SetVariableVal(QString("Violet"));
    // A text that is not in the list leaves no item chosen.
    EXPECT_EQ(En.GetVariableIndex(), -1);

    // A font row keeps its own font; another object is a change.
    auto Client = std::make_shared<TPgValueClient>();
    auto F = std::make_shared<TVarFont>("F", "f", QFont("Sans", 9));
    F->InitEvents(Client);
    // Handing back the very object the row holds is no change.
    F->SetVariableVal(F->GetVariableVal());
    EXPECT_TRUE(Client->Calls.empty());
    F->SetVariableVal(std::make_shared<QFont>(QFont("Sans", 9)));
    // An equal font in another object does count, and gives one call before and one after. No
    // messages are pumped here, so the client was called directly.
    EXPECT_EQ(Client->Calls.size(), 2u);
    auto S = std::make_shared<TVarString>("S", "s", "abc");
    S->InitEvents(Client);
    S->SetVariableVal("ABC");
    // Strings are compared with regard to case, so "ABC" in place of "abc" adds two more calls.
    EXPECT_EQ(Client->Calls.size(), 4u);
}

} // namespace
