// The window registry with real (offscreen) forms: registration into the
// slots, storing and applying placements, the Hint options, the conflict
// table and the message to all registered windows.
#include "MessageBoxDriver.h"
#include "TestUtil.h"
#include "platform/Messages.h"
#include "services/LanguageTranslator_L.h"
#include "services/ScaleFormUtils_L.h"
#include "services/WndFunc_L.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks a registry that keeps one table of window entries per slot, each entry tying a form or
// its creator to a GUID and a stored placement. Most tests register a form, edit its entry through
// At as if a configuration had been loaded, activate the slot and look at the real widget; others
// go back through WndStorePlacements. Tables and active slot are global, so the fixture resets
// them around each test.
const QString GuidA = "{11111111-2222-3333-4444-555555555555}";
const QString GuidB = "{66666666-7777-8888-9999-AAAAAAAAAAAA}";
// This GUID and the next two form the group whose members conflict with each other. GuidA and
// GuidB lie outside it and serve as ordinary windows.
const QString GuidEftem = "{5DFBB9C4-08C8-4FDF-B1E3-3F24C7B4EEE1}";
const QString GuidParticles = "{A14C2D48-72EC-497E-A9D8-F1BCA74C4D3F}";
const QString GuidPanorama = "{ADE5D132-4192-4BAD-AC71-BFA44D1B702A}";

// Where a window is placed and stored: its frame's corner (so the title bar
// lands where it was) and the size of its client area.
QRect Placed(const QWidget *F) { return QRect(F->frameGeometry().topLeft(), F->size()); }

// Window messages received by the test forms, in order: (form name, message).
std::vector<std::pair<QString, int32_t>> Received;

class TWndFuncTestForm : public QWidget {
public:
    // Several tests rely on this default rectangle: where an entry's field was not edited, they
    // expect 40, 30, 200 or 120 to come back from the form.
    explicit TWndFuncTestForm(const QString &Name, QRect Geometry = QRect(40, 30, 200, 120))
    {
        setObjectName(Name);
        setGeometry(Geometry);
    }

protected:
    bool event(QEvent *E) override
    {
        const int32_t Msg = PlatMessageOf(E);
        // PlatMessageOf gives a negative value for ordinary Qt events, which must still reach
        // QWidget or the form would not show, move or resize properly. Registry messages are
        // recorded and end here.
        if (Msg >= 0) {
            Received.emplace_back(objectName(), Msg);
            return true;
        }
        return QWidget::event(E);
    }
};

class WndFuncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done followed by Init gives empty tables whatever ran before. Received is global as well
        // and has to be emptied with them.
        WndDone();
        WndInit();
        Received.clear();
    }
    void TearDown() override
    {
        // The forms go while the registry is still up; the second Init then leaves a usable, empty
        // registry to whatever runs next.
        Forms.clear();
        WndDone();
        WndInit();
    }
    TWndFuncTestForm *NewForm(const QString &Name, QRect Geometry = QRect(40, 30, 200, 120))
    {
        // The fixture owns each form. When the vector grows it moves the owning pointers and not
        // the widgets, so the returned address holds until Forms is cleared or that element is
        // removed.
        Forms.push_back(std::make_unique<TWndFuncTestForm>(Name, Geometry));
        return Forms.back().get();
    }
    // A creator that builds a form which registers and restores itself.
    TCreateForm Creator(const QString &Name, const QString &GUID, int *Calls = nullptr)
    {
        // The lambda keeps plain pointers to the fixture and to the counter, so both must be alive
        // whenever the registry calls the creator.
        return [this, Name, GUID, Calls]() -> QWidget * {
            if (Calls != nullptr)
                ++*Calls;
            TWndFuncTestForm *F = NewForm(Name);
            // Registration has to come first, since WndRestoreForm works from the form's entry and
            // does nothing for a form without one.
            WndRegisterForm(F, GUID);
            WndRestoreForm(F);
            return F;
        };
    }
    // The reference points into a vector. Registering another window or creator may grow that
    // table and leave the reference dangling, so fetch it again afterwards.
    static tWndHdr &At(int32_t Slot, int32_t Index) { return WndTables[size_t(Slot)][size_t(Index)]; }
    static QRect Desktop() { return QGuiApplication::primaryScreen()->virtualGeometry(); }

    std::vector<std::unique_ptr<TWndFuncTestForm>> Forms;
};

TEST_F(WndFuncTest, FormNamesAreNormalisedForLookup)
{
    const struct {
        const char *Name, *Expected;
    } Cases[] = {
        {"ImgInfoForm", "IMGINFOFORM"},
        {" Img Info  Form ", "IMGINFOFORM"},
        {"Tools:2", "TOOLS"},
        {"Tools[1]", "TOOLS"},
        {"a[b:c", "A"}, // cut at ":" first, then at "["
        {"x:y[z", "X"},
        {"", ""},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(WndNormalizeFormName(C.Name), C.Expected) << C.Name;
}

TEST_F(WndFuncTest, ConflictTableNamesTheOtherTwoInItsOrder)
{
    // The rows agree with one fixed order, particles, EFTEM, panorama, from which the asked window
    // is left out: for panorama that gives particles, then EFTEM. The lower-case row shows that
    // the GUID's case does not matter.
    const struct {
        QString GUID;
        int32_t Count;
        QString First, Second;
    } Cases[] = {
        {GuidEftem, 2, GuidParticles, GuidPanorama},
        {GuidParticles.toLower(), 2, GuidEftem, GuidPanorama},
        {GuidPanorama, 2, GuidParticles, GuidEftem},
        {GuidA, 0, "", ""},
        {"", 0, "", ""},
    };
    for (const auto &C : Cases) {
        EXPECT_EQ(WndConflictCount(C.GUID), C.Count) << C.GUID.toStdString();
        EXPECT_EQ(WndConflictGUID(C.GUID, 0), C.First);
        EXPECT_EQ(WndConflictGUID(C.GUID, 1), C.Second);
        // With two conflicts the indices are 0 and 1, so 2 is already past the end and gives an
        // empty text.
        EXPECT_EQ(WndConflictGUID(C.GUID, 2), "");
    }
}

TEST_F(WndFuncTest, RegisteringFillsEveryOneOfTheTwelveSlotsFromTheForm)
{
    TWndFuncTestForm *F = NewForm("InfoForm", QRect(50, 60, 210, 110));
    // The tag is set before registering because the new entries copy it at that moment.
    WndSetFormTag(F, 7);
    WndRegisterForm(F, GuidA);

    ASSERT_EQ(WndSlotCount, 12);
    ASSERT_EQ(WndTables.size(), 12u);
    for (int32_t s = 0; s < 12; ++s) {
        ASSERT_EQ(WndTables[size_t(s)].size(), 1u);
        const tWndHdr &E = At(s, 0);
        EXPECT_EQ(E.pForm, F);
        EXPECT_EQ(E.stFormName, "InfoForm");
        EXPECT_EQ(E.stGUID, GuidA);
        EXPECT_EQ(QRect(E.nLeft, E.nTop, E.nWidth, E.nHeight), QRect(50, 60, 210, 110));
        EXPECT_EQ(E.nTag, 7);
        // The form has not been shown yet, so its entries start as hidden.
        EXPECT_EQ(E.bVisible, 0);
    }

    // Registering the same name again binds the entries and keeps what they hold.
    F->setGeometry(5, 5, 300, 300);
    WndRegisterForm(F, GuidA);
    for (int32_t s = 0; s < 12; ++s) {
        ASSERT_EQ(WndTables[size_t(s)].size(), 1u);
        // The form is now 300 wide, yet the entries keep 210. Registering again must not overwrite
        // a stored placement.
        EXPECT_EQ(At(s, 0).nWidth, 210);
    }
}

TEST_F(WndFuncTest, FormsBindToCreatorEntriesAndASecondFormOfTheKindGetsItsOwn)
{
    int Calls = 0;
    // Only this creator has a counter. The later one for the same GUID has none, so the count at
    // the end also tells which of the two was kept.
    WndRegisterCreator(Creator("Spare", GuidA, &Calls), GuidA);
    WndRegisterCreator(Creator("Other", GuidB), GuidB);
    WndRegisterCreator(Creator("Again", GuidA), GuidA); // already known: nothing
    for (const TArrWnd &T : WndTables)
        ASSERT_EQ(T.size(), 2u);
    At(3, 0).nLeft = 70; // a stored placement of slot 3
    // Only slot 3 gets a stored size and position. In the other slots the entry is still blank,
    // and registering fills it from the form.
    At(3, 0).nWidth = 90;
    At(3, 0).nHeight = 80;

    TWndFuncTestForm *First = NewForm("PeakForm");
    WndRegisterForm(First, GuidA);
    TWndFuncTestForm *Second = NewForm("PeakForm2");
    WndRegisterForm(Second, GuidA);

    for (int32_t s = 0; s < 12; ++s) {
        ASSERT_EQ(WndTables[size_t(s)].size(), 3u);
        EXPECT_EQ(At(s, 0).pForm, First);
        EXPECT_EQ(At(s, 0).stFormName, "PeakForm");
        // Entry 0 is already bound to the first form and entry 1 belongs to another GUID, so the
        // second form is appended as entry 2 in each slot.
        EXPECT_EQ(At(s, 2).pForm, Second);
        ASSERT_TRUE(At(s, 2).pCreateFormFunc);
    }
    EXPECT_EQ(At(3, 0).nLeft, 70) << "the stored placement wins";
    EXPECT_EQ(At(0, 0).nLeft, 40) << "no stored placement: taken from the form";
    At(5, 2).pCreateFormFunc();
    EXPECT_EQ(Calls, 1) << "the second entry shares the creator of the kind";
}

TEST_F(WndFuncTest, LookupsFindTheLastMatchIgnoringCase)
{
    WndSetSlotCount(12);
    TArrWnd &T = WndTables[0];
    // Entry 1 stays blank between the two matches, so a search for an empty name or GUID would
    // find it if empty keys were not refused.
    T.resize(3);
    T[0].stFormName = "Form";
    T[0].stGUID = GuidA;
    T[2].stFormName = "FORM";
    T[2].stGUID = GuidA.toLower();
    int32_t Index = -1;
    EXPECT_TRUE(WndFindByName(0, "form", Index));
    EXPECT_EQ(Index, 2);
    EXPECT_TRUE(WndFindByGUID(0, GuidA, Index));
    EXPECT_EQ(Index, 2);
    EXPECT_FALSE(WndFindByName(0, "", Index)) << "entry 1 has an empty name";
    EXPECT_FALSE(WndFindByGUID(0, "", Index));
    // With 12 slots the valid numbers run from 0 to 11, so 12 and -1 test both ends of the range.
    EXPECT_FALSE(WndFindByName(12, "form", Index));
    EXPECT_FALSE(WndFindByName(-1, "form", Index));
}

TEST_F(WndFuncTest, SlotCountKeepsExistingTables)
{
    WndRegisterForm(NewForm("A"), GuidA);
    // Growing from 12 to 14 appends empty tables and leaves the old ones alone; shrinking to 3
    // drops tables from the end only.
    WndSetSlotCount(14);
    ASSERT_EQ(WndTables.size(), 14u);
    EXPECT_EQ(WndTables[11].size(), 1u);
    EXPECT_TRUE(WndTables[13].empty());
    WndSetSlotCount(3);
    EXPECT_EQ(WndTables.size(), 3u);
    EXPECT_EQ(WndTables[2].size(), 1u);
}

TEST_F(WndFuncTest, StoringCopiesThePlacementButNotNamesOrParameters)
{
    TWndFuncTestForm *F = NewForm("Form");
    WndRegisterForm(F, GuidA);
    At(1, 0).nPrmArr = {1, 2, 3, 4, 5, 6};
    // Activating applies the entry to the form, so it has to come before the new geometry. Done
    // later, it would put the registered placement back and there would be nothing new to store.
    WndActivateSlot(1);
    F->setGeometry(15, 25, 230, 140);
    WndSetFormTag(F, 3);
    F->show();
    // Here -1 stands for the active slot, which is slot 1.
    WndStorePlacements(-1);
    const tWndHdr &E = At(1, 0);
    EXPECT_EQ(QRect(E.nLeft, E.nTop, E.nWidth, E.nHeight), Placed(F));
    EXPECT_EQ(F->size(), QSize(230, 140));
    EXPECT_EQ(E.nTag, 3);
    EXPECT_NE(E.bVisible, 0);
    EXPECT_EQ(E.stFormName, "Form");
    EXPECT_EQ(E.nPrmArr[5], 6);
    EXPECT_EQ(At(0, 0).nWidth, 200) << "other slots are not stored";

    // 12 is one past the last slot, and -2 has no special meaning as -1 has. Both must be ignored
    // without touching a table.
    WndStorePlacements(12); // not a slot: nothing
    WndStorePlacements(-2);
}

TEST_F(WndFuncTest, ApplyingCreatesVisibleWindowsAndNeverHiddenOnes)
{
    int CallsA = 0, CallsB = 0;
    WndRegisterCreator(Creator("ShownForm", GuidA, &CallsA), GuidA);
    WndRegisterCreator(Creator("HiddenForm", GuidB, &CallsB), GuidB);
    tWndHdr &A = At(2, 0);
    A.bVisible = 1;
    A.nLeft = 60;
    A.nTop = 50;
    A.nWidth = 250;
    A.nHeight = 150;
    At(2, 1).bVisible = 0;

    WndActivateSlot(2);
    EXPECT_EQ(WndActiveSlot, 2);
    EXPECT_EQ(CallsA, 1);
    EXPECT_EQ(CallsB, 0);
    // The entry had no form before. The creator's own call to WndRegisterForm filled pForm while
    // the activation was still running.
    QWidget *Shown = At(2, 0).pForm;
    ASSERT_NE(Shown, nullptr);
    EXPECT_TRUE(Shown->isVisible());
    EXPECT_EQ(Placed(Shown), QRect(60, 50, 250, 150));
    // A hidden entry without a form stays without one; its creator is not run just to make an
    // invisible window.
    EXPECT_EQ(At(2, 1).pForm, nullptr);
    // The creator's form registered itself in every slot.
    EXPECT_EQ(At(0, 0).pForm, Shown);

    WndActivateSlot(12); // invalid: nothing
    EXPECT_EQ(WndActiveSlot, 2);
}

TEST_F(WndFuncTest, WindowsStoredOffTheScreensComeBackOntoOne)
{
    const QRect D = Desktop();
    const QRect Avail = QGuiApplication::primaryScreen()->availableGeometry();
    // On a desktop 800 wide, 830 comes back as 30 after one width is taken off. Three widths,
    // 2400, still leave 1600, so that window has to be brought onto a screen in a second step.
    const struct {
        const char *What;
        bool Visible;
        QPoint Stored;
        // An empty point marks a case without an exact expected place. As that is the same value
        // as (0, 0), a case that expects exactly (0, 0) cannot be written in this table.
        QPoint Expected;
    } Cases[] = {
        // Hidden beyond the desktop's width: moved back by that width.
        {"hidden beyond the right", false, {D.width() + 30, 40}, {30, 40}},
        // Visible ones the same way, and then onto a screen if still off.
        {"visible beyond the right", true, {D.width() + 30, 40}, {30, 40}},
        {"visible far right", true, {3 * D.width(), 40}, {}},
        {"visible far left", true, {-5000, -3000}, {}},
        {"visible below", true, {20, D.height() + 500}, {}},
        {"visible on screen", true, {20, 30}, {20, 30}},
        // Stored at the top of the screen, the frame starts there and the
        // client area below the title bar.
        {"visible at the top", true, {20, Avail.top()}, {20, Avail.top()}},
        // Its title bar would sit above the screen: it comes down to the top.
        {"visible title bar above", true, {20, Avail.top() - 15}, {20, Avail.top()}},
    };
    for (const auto &C : Cases) {
        // A fresh registry for each case makes the new form entry 0 again. The forms of earlier
        // cases stay alive in Forms but are no longer registered.
        WndDone();
        WndInit();
        TWndFuncTestForm *F = NewForm(C.What, QRect(0, 0, 200, 100));
        WndRegisterForm(F, GuidA);
        tWndHdr &E = At(0, 0);
        E.nLeft = C.Stored.x();
        E.nTop = C.Stored.y();
        E.bVisible = C.Visible ? 1 : 0;
        WndActivateSlot(0);
        // No place to expect: the screen's edge (the platform keeps the frame on it).
        if (C.Expected.isNull())
            // The frame's size is not known before the first show: the
            // frame starts on the screen and the rest stays within a frame's width.
            EXPECT_TRUE(Avail.adjusted(0, 0, F->frameGeometry().width() - F->width(),
                                       F->frameGeometry().height() - F->height())
                            .contains(F->frameGeometry()))
                << C.What;
        else
            EXPECT_EQ(F->frameGeometry().topLeft(), C.Expected) << C.What;
        // This holds for each case, the hidden one included: a title bar above the screen could
        // not be grabbed with the mouse.
        EXPECT_GE(F->frameGeometry().top(), Avail.top()) << C.What << ": the title bar is on the screen";
        EXPECT_EQ(F->size(), QSize(200, 100)) << C.What;
        EXPECT_EQ(F->isVisible(), C.Visible) << C.What;
    }
}

TEST_F(WndFuncTest, FixedSizeFormsKeepTheirSize)
{
    TWndFuncTestForm *F = NewForm("Fixed");
    F->setFixedSize(180, 90);
    WndRegisterForm(F, GuidA);
    // The entry asks for 400 by 300, but the form allows only 180 by 90. The left edge of 33 is
    // still applied, and the top of 30 is the one copied from the form.
    tWndHdr &E = At(0, 0);
    E.nLeft = 33;
    E.nWidth = 400;
    E.nHeight = 300;
    E.bVisible = 1;
    WndActivateSlot(0);
    EXPECT_EQ(Placed(F), QRect(33, 30, 180, 90));
}

TEST_F(WndFuncTest, HintOptions)
{
    // Each option switches off a different part: "not restore" stops placing and showing,
    // "position only" stops just the showing, "not store" stops just the storing. The first two
    // are recognised in any case.
    const struct {
        const char *Hint;
        bool Placed, Shown, Stored;
    } Cases[] = {
        {"", true, true, true},
        {"NOT RESTORE", false, false, true},
        {"position only", true, false, true},
        {"Position Only", true, false, true},
        {"not store", true, true, false},
        {"Not Store", true, true, true}, // exact case only
        {"not store ", true, true, true}, // the whole text must match
    };
    for (const auto &C : Cases) {
        WndDone();
        WndInit();
        TWndFuncTestForm *F = NewForm("Hinted");
        F->setProperty("Hint", QString(C.Hint));
        WndRegisterForm(F, GuidA);
        tWndHdr &E = At(0, 0);
        E.nLeft = 77;
        E.bVisible = 1;
        WndActivateSlot(0);
        // The form starts at x 40, so it can stand at 77 only if the entry was applied. Comparing
        // the two truth values covers both outcomes in one check.
        EXPECT_EQ(F->frameGeometry().x() == 77, C.Placed) << C.Hint;
        EXPECT_EQ(F->isVisible(), C.Shown) << C.Hint;

        // The entry still holds 77, so reading 11 after the store proves that it was written.
        // Forms that were never shown are stored too.
        F->move(11, 12);
        WndStorePlacements(0);
        EXPECT_EQ(At(0, 0).nLeft == 11, C.Stored) << C.Hint;
    }
}

TEST_F(WndFuncTest, NotRestoreFormsAreNotHiddenEither)
{
    TWndFuncTestForm *F = NewForm("Kept");
    F->setToolTip("not restore"); // a form's tool tip is its hint
    F->show();
    WndRegisterForm(F, GuidA);
    // The entry says hidden while the form is showing. That it stays visible shows that the hint
    // blocks hiding as well as placing.
    At(0, 0).bVisible = 0;
    WndActivateSlot(0);
    EXPECT_TRUE(F->isVisible());
}

TEST_F(WndFuncTest, ADestroyedFormIsSeenAsGone)
{
    int Calls = 0;
    WndRegisterCreator(Creator("Gone", GuidA, &Calls), GuidA);
    TWndFuncTestForm *Plain = NewForm("Plain");
    WndRegisterForm(Plain, GuidB);
    // Entry 0 knows only a creator and entry 1 only a form. Both get a size and are marked
    // visible, so that activation has to deal with each.
    for (int32_t i : {0, 1}) {
        At(0, i).nWidth = 150;
        At(0, i).nHeight = 100;
        At(0, i).bVisible = 1;
    }
    WndActivateSlot(0);
    ASSERT_EQ(Calls, 1);
    // This is a copy and not a reference, as it has to keep the values from before the forms are
    // destroyed.
    const tWndHdr Before = At(0, 0);
    Forms.clear(); // both forms go behind the registry's back

    // Nothing tells the registry about the deletion, so pForm must turn null by itself. A plain
    // pointer would dangle and the calls below would use a dead widget.
    EXPECT_EQ(At(0, 0).pForm, nullptr);
    EXPECT_EQ(At(0, 1).pForm, nullptr);
    WndStorePlacements(0);
    // An entry without a form is passed over when storing, so the last known placement survives
    // for the next time the window is created.
    EXPECT_EQ(At(0, 0).nLeft, Before.nLeft);
    WndPostToAll(1124, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Received.empty());

    // Applied again, the window with a creator comes back; the other is skipped.
    WndActivateSlot(0);
    // The second call comes from the entry that has a creator. The other entry is still marked
    // visible, but there is nothing to build its form with.
    EXPECT_EQ(Calls, 2);
    ASSERT_NE(At(0, 0).pForm, nullptr);
    EXPECT_TRUE(At(0, 0).pForm->isVisible());
    EXPECT_EQ(At(0, 1).pForm, nullptr);
}

TEST_F(WndFuncTest, MessageGoesToEveryRegisteredWindowInIndexOrder)
{
    WndRegisterForm(NewForm("First"), GuidA);
    WndRegisterCreator(Creator("Never", GuidB), GuidB); // no form: skipped
    WndRegisterForm(NewForm("Third"), "{33333333-0000-0000-0000-000000000000}");
    WndPostToAll(1124, 5, 6);
    // Nothing arrives until the event loop runs, so a caller cannot count on the windows having
    // reacted when WndPostToAll returns.
    EXPECT_TRUE(Received.empty()) << "posted, not sent";
    QCoreApplication::processEvents();
    const std::vector<std::pair<QString, int32_t>> Expected = {{"First", 1124}, {"Third", 1124}};
    EXPECT_EQ(Received, Expected);

    Received.clear();
    WndPostToAll(1124, -1, 0);
    QCoreApplication::processEvents();
    // A negative number must leave no trace; event records only values from 0 up.
    EXPECT_TRUE(Received.empty());
}

TEST_F(WndFuncTest, RestoringAFormAppliesItsEntryOfTheActiveSlot)
{
    TWndFuncTestForm *F = NewForm("Restored");
    WndRegisterForm(F, GuidA);
    At(4, 0).nLeft = 90;
    At(4, 0).nWidth = 260;
    At(4, 0).bVisible = 1;
    // The slot is set directly and not through WndActivateSlot, which would apply the entry itself
    // and hide whether WndRestoreForm does so.
    WndActiveSlot = 4;
    // The program-wide font growth comes with it (where scaling is active).
    QFont Font = F->font();
    Font.setPixelSize(12);
    F->setFont(Font);
    // The hook reports an unusually large screen in place of the real one, so the result does not
    // depend on the display the test runs on.
    ScalePrimaryScreenSizeHook = [] { return QSize(10001, 1601); };
    ScaleFontGrowth = -2;
    WndRestoreForm(F);
    ScaleInit();
    // A growth of -2 turns 12 pixels into 14, so here a negative value enlarges the text.
    EXPECT_EQ(F->font().pixelSize(), 14);
    // Only the left edge and the width were edited in slot 4; the top of 30 and the height of 120
    // are those copied at registration.
    EXPECT_EQ(Placed(F), QRect(90, 30, 260, 120));
    EXPECT_TRUE(F->isVisible());
    WndRestoreForm(NewForm("Unknown")); // no entry: nothing
    WndRestoreForm(nullptr);
}

TEST_F(WndFuncTest, ScrollPositionsAndWindowStateAreStoredAndApplied)
{
    auto *Area = new QScrollArea; // the form is a scroll area
    // This form is not one of the fixture's, so it needs its own owner, which deletes it when the
    // test body ends.
    std::unique_ptr<QScrollArea> Own(Area);
    Area->setObjectName("Scrolled");
    Area->setWidget(new QLabel("x"));
    // The content must be much larger than the view, even a maximised one. Otherwise the scroll
    // bars would have too little range and clamp values such as 300 and 500.
    Area->widget()->setFixedSize(2000, 2000);
    Area->setGeometry(10, 10, 200, 150);
    Area->show();
    Area->horizontalScrollBar()->setValue(40);
    Area->verticalScrollBar()->setValue(70);
    // Taken before maximising, because this is the rectangle that storing must still find
    // afterwards.
    const QRect Normal = Placed(Area);
    WndRegisterForm(Area, GuidA);
    // Registration already reads the scroll positions, before any explicit store.
    EXPECT_EQ(At(0, 0).nHorzScrollBarPos, 40);
    EXPECT_EQ(At(0, 0).nVertScrollBarPos, 70);

    At(0, 0).nHorzScrollBarPos = 300;
    At(0, 0).nVertScrollBarPos = 500;
    At(0, 0).nWindowState = WndStateMaximized;
    WndActivateSlot(0);
    EXPECT_EQ(Area->horizontalScrollBar()->value(), 300);
    EXPECT_EQ(Area->verticalScrollBar()->value(), 500);
    EXPECT_TRUE(Area->isMaximized());
    // A maximised window is stored with the place it returns to.
    WndStorePlacements(0);
    EXPECT_EQ(At(0, 0).nWindowState, WndStateMaximized);
    // Storing the maximised size instead would lose the place to which the window should return.
    EXPECT_EQ(QRect(At(0, 0).nLeft, At(0, 0).nTop, At(0, 0).nWidth, At(0, 0).nHeight), Normal);
    EXPECT_EQ(Normal.size(), QSize(200, 150));
}

TEST_F(WndFuncTest, CreatorsNeverCutOrRenameOtherEntries)
{
    WndSetSlotCount(12);
    // Slot 5 holds more windows than the active slot (as loaded from a file).
    WndTables[5].resize(3);
    WndTables[5][0].stGUID = GuidB;
    WndTables[5][1].stFormName = "Loaded";
    WndTables[5][1].nWidth = 99;
    WndTables[5][2].stGUID = GuidA;
    WndRegisterCreator(Creator("A", GuidA), GuidA);

    // The new entry is number 0 in slot 0, while the same window is number 2 in slot 5. Entries
    // are therefore matched by GUID within each slot, and an index from one slot says nothing
    // about another.
    EXPECT_EQ(WndTables[0].size(), 1u);
    ASSERT_EQ(WndTables[5].size(), 3u);
    EXPECT_EQ(WndTables[5][0].stGUID, GuidB);
    EXPECT_EQ(WndTables[5][1].stFormName, "Loaded");
    EXPECT_EQ(WndTables[5][1].nWidth, 99);
    EXPECT_TRUE(WndTables[5][2].pCreateFormFunc) << "its own entry gets the creator";
    EXPECT_FALSE(WndTables[5][0].pCreateFormFunc);
}

using MessageCollector = testutil::TMessageBoxCollector;

TEST_F(WndFuncTest, ConflictsAreFoundAmongShowingWindowsOnly)
{
    // The phrase list is global and may already exist from another test, so it is created only
    // when missing.
    if (!LngPhrases)
        LngInit();
    // The pair gives the English caption and its translation; the message checked below must show
    // the translated one.
    LngPhrases->Add("Analyze Particles=Teilchenanalyse");
    TWndFuncTestForm *Particles = NewForm("ParticlesForm");
    TWndFuncTestForm *Eftem = NewForm("EftemForm");
    WndRegisterForm(Particles, GuidParticles);
    WndRegisterForm(Eftem, GuidEftem);
    // Collects the texts of the message boxes raised from here on, so the test can count and read
    // them.
    MessageCollector Msgs;

    // -1 means that no conflicting window is showing. Being registered is not enough.
    EXPECT_EQ(WndCheckConflicts(GuidPanorama, true), -1) << "registered but hidden";
    Particles->show();
    // With false the conflict is still found and returned, but no message is raised.
    EXPECT_EQ(WndCheckConflicts(GuidPanorama, false), 0);
    EXPECT_TRUE(Msgs.Texts.isEmpty());
    EXPECT_EQ(WndCheckConflicts(GuidPanorama.toLower(), true), 0);
    ASSERT_EQ(Msgs.Texts.size(), 1);
    EXPECT_EQ(Msgs.Texts[0], "Please, close window \"Teilchenanalyse\" and try again.");

    Eftem->show();
    Msgs.Texts.clear();
    // The result is still a single number although both windows conflict; the second one shows up
    // only through its message.
    EXPECT_EQ(WndCheckConflicts(GuidPanorama, true), 0);
    EXPECT_EQ(Msgs.Texts.size(), 2) << "each showing window is named";
    Msgs.Texts.clear();
    EXPECT_EQ(WndCheckConflicts(GuidA, true), -1);
    EXPECT_TRUE(Msgs.Texts.isEmpty());
    // The phrase would otherwise stay in the global list and translate this caption in later tests
    // too.
    LngPhrases->Clear();
}

TEST_F(WndFuncTest, NewToolWindowsOpenAtTheFreeOriginUnlessAPlaceIsStored)
{
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint Origin = Area.topLeft() + QPoint(340, 90);
    // Place, register, restore is the order that makes both outcomes work. A new window's entry
    // copies the place just given, while a known entry keeps its own and the restore then moves
    // the window there.
    const auto Open = [&](const QString &Name, const QString &GUID) {
        TWndFuncTestForm *F = NewForm(Name, QRect(0, 0, 200, 120));
        WndPlaceNewForm(F, Origin);
        WndRegisterForm(F, GUID);
        WndRestoreForm(F);
        return F;
    };
    TWndFuncTestForm *Fresh = Open("Fresh", GuidA);
    EXPECT_EQ(Fresh->frameGeometry().topLeft(), Origin);
    // Its entry took that place, as a later store would.
    EXPECT_EQ(At(0, 0).nLeft, Origin.x());

    // A configuration's stored place wins.
    TWndFuncTestForm *Stored = NewForm("Stored");
    WndRegisterForm(Stored, GuidB);
    At(0, 1).nLeft = Area.left() + 600;
    At(0, 1).nTop = Area.top() + 200;
    // Destroys the form but leaves its entry, as if the place had been loaded from a
    // configuration. The form opened next has the same GUID and binds to that entry.
    Forms.pop_back();
    TWndFuncTestForm *Again = Open("Stored", GuidB);
    EXPECT_EQ(Again->frameGeometry().topLeft(), Area.topLeft() + QPoint(600, 200));

    // An origin off every screen still leaves the window on one.
    TWndFuncTestForm *Far = NewForm("Far", QRect(0, 0, 200, 120));
    // The origin lies 500 pixels beyond the desktop's right edge and 300 above the screen, so both
    // coordinates need correcting.
    WndPlaceNewForm(Far, QPoint(Desktop().right() + 500, Area.top() - 300));
    EXPECT_TRUE(Area.contains(Far->frameGeometry().topLeft()));
    WndPlaceNewForm(nullptr, Origin);
}

// Two windows of one form class (graph windows) are told apart by their GUIDs:
// the second neither takes the first's entry nor its stored place.
TEST_F(WndFuncTest, WindowsSharingANameKeepTheirOwnEntriesByGUID)
{
    TWndFuncTestForm *First = NewForm("SpectraForm", QRect(300, 200, 200, 120));
    WndRegisterForm(First, GuidA);
    TWndFuncTestForm *Second = NewForm("SpectraForm", QRect(40, 30, 200, 120));
    WndRegisterForm(Second, GuidB);
    WndRestoreForm(Second);
    int32_t IA = -1, IB = -1;
    ASSERT_TRUE(WndFindByGUID(0, GuidA, IA));
    ASSERT_TRUE(WndFindByGUID(0, GuidB, IB));
    // The indices are looked up by GUID and not assumed. One shared index would mean that the
    // second form had taken over the first one's entry.
    EXPECT_NE(IA, IB);
    EXPECT_EQ(At(0, IA).pForm, First);
    EXPECT_EQ(At(0, IB).pForm, Second);
    EXPECT_EQ(Second->pos(), QPoint(40, 30)) << "not moved to the first one's place";
}

TEST_F(WndFuncTest, ANewToolWindowGoesBesideTheWindowItWouldCover)
{
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint Origin = Area.topLeft() + QPoint(250, 30);
    const QSize Size(200, 120);
    // The sides are tried in the order right, below, left. For the left case the avoided window
    // starts at 240 and the new one is 200 wide, so it goes to 40 and takes the avoided window's
    // top. If no side has room, the origin stands and the overlap is accepted.
    struct TCase {
        const char *Name;
        QRect Avoid;
        QPoint Expected;
    } Cases[] = {
        {"room on the right", QRect(Origin, QSize(100, 200)), Origin + QPoint(100, 0)},
        {"room below only", QRect(Origin, QSize(Area.width() - 250, 200)), Origin + QPoint(0, 200)},
        {"room on the left only", QRect(Area.left() + 240, Area.top(), Area.width() - 240, Area.height()),
         QPoint(Area.left() + 40, Area.top())},
        {"no room", Area, Origin},
        {"nothing covered", QRect(Origin + QPoint(300, 200), QSize(50, 50)), Origin},
        {"nothing to avoid", QRect(), Origin},
    };
    for (const TCase &C : Cases) {
        TWndFuncTestForm *F = NewForm(QString::fromLatin1(C.Name), QRect(QPoint(0, 0), Size));
        // None of these forms is registered or shown, so only the rectangle passed in decides the
        // place, not the windows of earlier cases.
        WndPlaceNewForm(F, Origin, C.Avoid);
        EXPECT_EQ(F->frameGeometry().topLeft(), C.Expected) << C.Name;
        // Overlap is checked only for windows that were moved, since the case without room keeps
        // the origin and does cover the other window.
        if (C.Expected != Origin) {
            EXPECT_FALSE(F->frameGeometry().intersects(C.Avoid)) << C.Name;
        }
    }
}

} // namespace
