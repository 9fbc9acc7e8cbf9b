// The message box driven offscreen: a timer acts on the form while its modal
// loop runs, as a user would.
#include "FormLook.h"
#include "LogTestReceiver.h"
#include "MessageBoxDriver.h"
#include "TestUtil.h"
#include "services/LanguageTranslator_L.h"
#include "services/Log_L.h"
#include "services/MailLog_H.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using TAction = testutil::TMessageBoxAction;

// Runs Action on the form as soon as the modal loop of the box runs.
void OnShown(TAction Action) { testutil::OnMessageBoxNow(std::move(Action)); }

// Indexes count from 0. Anything other than 0 or 1 gives the third button, so a wrong index shows
// up as a wrong button and not as an error.
QPushButton *Btn(TMessagesForm &F, int i) { return i == 0 ? F.btnMsg1 : i == 1 ? F.btnMsg2 : F.btnMsg3; }

// The click goes through Qt's event handling instead of calling a slot, so the box ends the way it
// does for a user. The button has to be showing at that moment.
void Click(TMessagesForm &F, int i) { QTest::mouseClick(Btn(F, i), Qt::LeftButton); }
// The key goes to the form itself, not to one of its buttons or edits.
void Escape(TMessagesForm &F) { QTest::keyClick(&F, Qt::Key_Escape); }
// Closing the window without a button (as Alt+F4 does).
void CloseWindow(TMessagesForm &F) { F.close(); }

// All tests of the suite work through the global MessagesForm. MsgCreateForm runs before each test
// but MsgDestroyForm only once after the last, so a test sets or checks what it relies on and does
// not assume a form without earlier texts.
class MsgFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgCreateForm();
        // A box left open by a failing test must not hang the run.
        FWatchdog.setSingleShot(true);
        // The 5 seconds run from SetUp and cover the whole test, not each box. A test that shows
        // many boxes in a loop has to finish them all within that time.
        FWatchdog.setInterval(5000);
        // The box's modal loop keeps handling timers, so this runs although the test itself is
        // blocked inside the Msg call. The form is looked up when the timer fires, hence the check
        // for null.
        QObject::connect(&FWatchdog, &QTimer::timeout, [] {
            if (MessagesForm && MessagesForm->isVisible()) {
                ADD_FAILURE() << "message box left open";
                // Rejecting ends the modal loop. The blocked call then returns and the test
                // carries on with its remaining checks, already marked as failed.
                MessagesForm->reject();
            }
        });
        FWatchdog.start();
    }
    void TearDown() override
    {
        FWatchdog.stop();
        // The flag is global and outlives the test, so a value left set would carry over into the
        // next one.
        EXPECT_FALSE(MsgBusy);
    }
    // Static because the framework calls it once for the suite, after the last test and without a
    // fixture object.
    static void TearDownTestSuite() { MsgDestroyForm(); }

    // Each test gets a new fixture object and with it a fresh, unfired timer.
    QTimer FWatchdog;
};

// ---------------------------------------------------------------------------

TEST_F(MsgFormTest, ButtonsAreLaidOutFromTheRightEdge)
{
    // Lefts and Texts run parallel to Kinds, one entry per button in use, from left to right.
    struct TCase {
        std::vector<uint8_t> Kinds;
        std::vector<int> Lefts;
        QStringList Texts;
    };
    // The panel is 395 wide and a button 95. The last of three starts at 290 and ends at 385,
    // leaving 10 at the right; the others step back by 100, to 190 and 90, which leaves gaps of 5.
    // Two buttons are moved apart by 2 each, from 190 and 290 to 188 and 292, so the gap becomes
    // 292 - 283 = 9.
    const TCase Cases[] = {
        {{MsgKindOK}, {290}, {"&OK"}},
        // 190 and 290 leave 5 pixels; the shortfall of 5 is halved to 2.
        {{MsgKindYes, MsgKindNo}, {188, 292}, {"&Yes", "&No"}},
        {{MsgKindYes, MsgKindNo, MsgKindCancel}, {90, 190, 290}, {"&Yes", "&No", "&Cancel"}},
        {{MsgKindRetry, MsgKindCancel}, {188, 292}, {"&Retry", "&Cancel"}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Texts.join(' ').toStdString());
        // Capturing by reference works because MsgShow blocks until the box is closed, so C and
        // the locals are still alive when the action runs. Visibility and geometry are checked
        // here because they only hold while the box shows.
        OnShown([&](TMessagesForm &F) {
            EXPECT_EQ(F.pnlButtons->width(), 395);
            for (int i = 0; i < 3; ++i) {
                const bool Used = i < int(C.Kinds.size());
                EXPECT_EQ(Btn(F, i)->isVisible(), Used) << i;
                if (!Used)
                    continue;
                EXPECT_EQ(Btn(F, i)->x(), C.Lefts[i]) << i;
                EXPECT_EQ(Btn(F, i)->y(), 7);
                EXPECT_EQ(Btn(F, i)->size(), QSize(95, 25));
                EXPECT_EQ(Btn(F, i)->text(), C.Texts[i]);
                EXPECT_EQ(F.ButtonKind(i), C.Kinds[i]);
            }
            // The last button is pressed so that the result differs from that of the first button
            // whenever there is more than one.
            Click(F, int(C.Kinds.size()) - 1);
        });
        EXPECT_EQ(MsgShow(MsgTypeInformation, MsgModeNone, C.Kinds, {"x"}, {}, {}, {}),
                  C.Kinds.back());
        // Between boxes the buttons are hidden.
        EXPECT_TRUE(MessagesForm->btnMsg1->isHidden());
    }
}

// Captions longer than the design's buttons widen every button and the box;
// they stay in order from the right edge and no text is cut.
TEST_F(MsgFormTest, TextsFitLongCaptions)
{
    // A run at another density really has it.
    if (qEnvironmentVariableIsSet("PICTORA_TEST_PPI")) {
        EXPECT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()),
                  qEnvironmentVariableIntValue("PICTORA_TEST_PPI"));
    }
    // Set inside the action and checked afterwards. Without it, an action that never ran would
    // leave its expectations silently unchecked.
    bool Shown = false;
    OnShown([&](TMessagesForm &F) {
        Shown = true;
        EXPECT_TRUE(testutil::TextsFit(&F));
        EXPECT_GE(F.width(), TMessagesForm::kClientWidth);
        // QRect::right() is x + width - 1, so width - 11 means 10 free pixels right of the last
        // button, the same margin as in the design's layout (395 - 385).
        EXPECT_EQ(F.btnMsg3->geometry().right(), F.width() - 11);
        EXPECT_GT(F.btnMsg1->x(), 0);
        EXPECT_LT(F.btnMsg1->geometry().right(), F.btnMsg2->x());
        EXPECT_LT(F.btnMsg2->geometry().right(), F.btnMsg3->x());
        EXPECT_EQ(F.btnMsg1->width(), F.btnMsg3->width());
        Click(F, 2);
    });
    EXPECT_EQ(MsgConfirm3({"There is already a file with the same name in this location.", "/data/a.tif",
                           "Click the action you want to do"},
                          {"Save and replace", "Don't save", "Cancel"}, {}),
              3);
    EXPECT_TRUE(Shown);
    // The next box with short captions is back to the design's width.
    OnShown([&](TMessagesForm &F) {
        // The same form was widened a moment ago, so this shows that the extra width is not
        // carried over.
        EXPECT_EQ(F.width(), TMessagesForm::kClientWidth);
        EXPECT_TRUE(testutil::TextsFit(&F));
        Click(F, 0);
    });
    MsgShow(MsgTypeInformation, MsgModeNone, {MsgKindOK}, {"x"}, {}, {}, {});
}

TEST_F(MsgFormTest, ResultsFollowTheButtonChosen)
{
    struct TCase {
        const char *Name;
        // Each call's result is converted to int, so that yes/no answers, the numbers of
        // MsgConfirm3 and the button kinds of MsgShow fit in one table.
        std::function<int()> Call;
        TAction Act;
        int Expected;
    };
    const auto Info = [] { return int(MsgInformation({"Saved."})); };
    const auto Confirm = [] { return int(MsgConfirm({"Delete?"})); };
    const auto Confirm3 = [] { return MsgConfirm3({"Save changes?"}, {}, {}); };
    const auto Retry = [] {
        return int(MsgShow(MsgTypeError, MsgModeNone, {MsgKindRetry, MsgKindCancel}, {"Busy"}, {},
                           {}, {}));
    };
    // MsgConfirm3 answers 0 for the first button, 1 for the second and 3 for the third; Escape and
    // closing count as the third. MsgShow itself keeps the two apart: with Retry and Cancel,
    // Escape gives MsgKindCancel but closing the window gives MsgKindNone. Enter gives the first
    // button's answer.
    const TCase Cases[] = {
        {"information OK", Info, [](TMessagesForm &F) { Click(F, 0); }, 1},
        {"information closed", Info, CloseWindow, 0},
        {"information Enter", Info, [](TMessagesForm &F) { QTest::keyClick(&F, Qt::Key_Return); }, 1},
        {"confirm Yes", Confirm, [](TMessagesForm &F) { Click(F, 0); }, 1},
        {"confirm No", Confirm, [](TMessagesForm &F) { Click(F, 1); }, 0},
        {"confirm Escape", Confirm, Escape, 0},
        {"confirm Enter", Confirm, [](TMessagesForm &F) { QTest::keyClick(&F, Qt::Key_Return); }, 1},
        {"confirm3 Yes", Confirm3, [](TMessagesForm &F) { Click(F, 0); }, 0},
        {"confirm3 No", Confirm3, [](TMessagesForm &F) { Click(F, 1); }, 1},
        {"confirm3 Cancel", Confirm3, [](TMessagesForm &F) { Click(F, 2); }, 3},
        {"confirm3 Escape is Cancel", Confirm3, Escape, 3},
        {"confirm3 closed", Confirm3, CloseWindow, 3},
        {"retry", Retry, [](TMessagesForm &F) { Click(F, 0); }, MsgKindRetry},
        {"retry Escape", Retry, Escape, MsgKindCancel},
        {"retry closed", Retry, CloseWindow, MsgKindNone},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // The action is queued before the call, since the call does not return until the box has
        // been closed.
        OnShown(C.Act);
        EXPECT_EQ(C.Call(), C.Expected);
    }
}

TEST_F(MsgFormTest, LinesWithMarkUpShowWholeWithoutTags)
{
    // Text is the whole label with lines joined by line breaks. Tip is what the tags enclosed.
    struct TCase {
        QStringList Lines;
        QString Text;
        QString Tip;
    };
    // A line adds at most one piece to the tip, the text inside its first pair of tags: the second
    // case gives "Bold" but not "it". Lines without tags add nothing, so the third case gives
    // "one" and "two" with no blank line for "plain".
    const TCase Cases[] = {
        {{"See <a href=\"x\">the manual</a> for details"}, "See the manual for details",
         "the manual"},
        {{"<b>Bold</b> and <i>it</i>", "second"}, "Bold and it\nsecond", "Bold"},
        {{"<a href=\"1\">one</a>", "plain", "go <a href=\"2\">two</a>"}, "one\nplain\ngo two",
         "one\ntwo"},
        // One match is no mark-up: a comparison stays as typed.
        {{"Value < 5 and > 3"}, "Value < 5 and > 3", ""},
        {{"a<br>b"}, "a<br>b", ""},
        {{}, "", ""},
    };
    // No modal loop is needed here: the form exists since SetUp, and MsgSetLines is called on it
    // directly without showing it.
    TMessagesForm &F = *MessagesForm;
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Lines.join('|').toStdString());
        // Each case overwrites the one before, so the empty list at the end also shows that both
        // label and tip are cleared.
        F.MsgSetLines(C.Lines);
        EXPECT_EQ(F.lblMsg->text(), C.Text);
        EXPECT_EQ(F.lblMsg->toolTip(), C.Tip);
    }
    // Callers' texts are never read as rich text.
    EXPECT_EQ(F.lblMsg->textFormat(), Qt::PlainText);
}

TEST_F(MsgFormTest, CaptionsHintsAndDefaults)
{
    OnShown([](TMessagesForm &F) {
        EXPECT_EQ(F.windowTitle(), "Confirmation");
        EXPECT_EQ(F.btnMsg1->text(), "Save");
        EXPECT_EQ(F.btnMsg2->text(), "Discard");
        EXPECT_EQ(F.btnMsg1->toolTip(), "Keep the changes");
        EXPECT_EQ(F.btnMsg2->toolTip(), ""); // fewer hints than buttons
        EXPECT_TRUE(F.btnMsg1->isDefault());
        EXPECT_FALSE(F.btnMsg2->isDefault());
        Click(F, 0);
    });
    EXPECT_TRUE(MsgConfirmPrm({"Close?"}, {"Save", "Discard"}, {"Keep the changes"}));

    OnShown([](TMessagesForm &F) {
        EXPECT_EQ(F.windowTitle(), "Error !");
        EXPECT_EQ(F.lblMsg->text(), "Cannot read\nfile.tif\nerrno 5");
        EXPECT_EQ(F.ImgType->property("IconType").toInt(), MsgTypeError);
        Click(F, 0);
    });
    // The empty second argument leaves the default title "Error !", and the third argument is
    // added as the last line of the text.
    EXPECT_TRUE(MsgError({"Cannot read", "file.tif"}, {}, "errno 5"));

    // The order of the rows matters. The last one passes the unknown type 7 and expects the error
    // icon only because the row before it, MsgNotEnoughMemory, showed that icon on the same form.
    const struct {
        std::function<bool()> Call;
        const char *Title;
        int Icon;
    } Defaults[] = {
        {[] { return MsgInformation({"i"}); }, "Information", MsgTypeInformation},
        {[] { return MsgWarning({"w"}); }, "Warning !", MsgTypeWarning},
        {[] { return MsgWarning({"w"}, "Own title"); }, "Own title", MsgTypeWarning},
        {[] { return MsgNotEnoughMemory(); }, "Error !", MsgTypeError},
        {[] { return MsgShow(7, MsgModeNone, {MsgKindOK}, {"m"}, {}, {}, {}) == MsgKindOK; },
         "Message", MsgTypeError}, // an unknown type keeps the icon shown before
    };
    for (const auto &D : Defaults) {
        SCOPED_TRACE(D.Title);
        OnShown([&](TMessagesForm &F) {
            EXPECT_EQ(F.windowTitle(), D.Title);
            EXPECT_EQ(F.ImgType->property("IconType").toInt(), D.Icon);
            EXPECT_FALSE(F.ImgType->pixmap().isNull());
            Click(F, 0);
        });
        EXPECT_TRUE(D.Call());
    }
}

TEST_F(MsgFormTest, HeightFollowsTextAndRows)
{
    // Measured in the first box and used as the one-line height that the three-line text in the
    // second box must exceed.
    int LabelH = 0;
    OnShown([&](TMessagesForm &F) {
        LabelH = F.lblMsg->height();
        EXPECT_GT(LabelH, 0);
        // One line without rows gets 20 more.
        EXPECT_EQ(F.height(), LabelH + 15 + 40 + 20);
        EXPECT_EQ(F.width(), 395);
        Click(F, 0);
    });
    MsgInformation({"Short."});

    OnShown([&](TMessagesForm &F) {
        EXPECT_GT(F.lblMsg->height(), LabelH);
        EXPECT_EQ(F.height(), F.lblMsg->height() + 15 + 40);
        EXPECT_EQ(F.pnlButtons->y(), F.height() - 40);
        Click(F, 0);
    });
    MsgInformation({"First line", "Second line", "Third line"});

    OnShown([&](TMessagesForm &F) {
        // A password prompt without text has a label of height 0, and the 20 extra are not added:
        // 0 + 15 + 40 + 40 = 95.
        EXPECT_EQ(F.lblMsg->height(), 0);
        EXPECT_EQ(F.height(), 15 + 40 + 40); // one password row
        Click(F, 1);
    });
    QString Pwd;
    MsgPassword(Pwd);
}

// ---------------------------------------------------------------------------

TEST_F(MsgFormTest, PasswordComesBackOnlyForOK)
{
    // Starts filled, so that the empty result after cancelling shows that the prompt clears the
    // caller's string.
    QString Pwd = "left over";
    OnShown([](TMessagesForm &F) {
        QLineEdit *E = F.edtPassword[0];
        // A row holds both an edit and a combo box; a password prompt shows only the edit.
        EXPECT_TRUE(E->isVisible());
        EXPECT_FALSE(F.cbbParameterValue[0]->isVisible());
        EXPECT_EQ(E->echoMode(), QLineEdit::Password);
        EXPECT_EQ(E->placeholderText(), "Enter password here");
        EXPECT_EQ(F.windowTitle(), "Confirmation");
        QTest::keyClicks(E, "secret");
        Click(F, 1); // Cancel
    });
    EXPECT_FALSE(MsgPassword(Pwd));
    EXPECT_EQ(Pwd, ""); // nothing typed leaves a cancelled prompt

    OnShown([](TMessagesForm &F) {
        EXPECT_EQ(F.edtPassword[0]->text(), ""); // emptied after the last prompt
        QTest::keyClicks(F.edtPassword[0], "s3cret");
        QTest::keyClick(F.edtPassword[0], Qt::Key_Return); // Enter is OK
    });
    EXPECT_TRUE(MsgPassword(Pwd, "Unlock"));
    EXPECT_EQ(Pwd, "s3cret");

    OnShown([](TMessagesForm &F) {
        // Pwd still holds "s3cret" from the prompt before, so the empty string expected below can
        // be neither that nor the text typed here.
        QTest::keyClicks(F.edtPassword[0], "typed");
        CloseWindow(F);
    });
    EXPECT_FALSE(MsgPassword(Pwd));
    EXPECT_EQ(Pwd, "");
}

TEST_F(MsgFormTest, DefineValueChoosesAndReturnsTheValue)
{
    // "B" and "b" differ only in case, so the default "b" matches index 1 first and index 2 after
    // it. The last match stays selected, and the value returned is "b".
    const QStringList Items = {"a", "B", "b"};
    QString Value = "unchanged";
    OnShown([](TMessagesForm &F) {
        QComboBox *C = F.cbbParameterValue[0];
        EXPECT_FALSE(C->isEditable());
        // Every item equal to the default in any case is selected in turn.
        EXPECT_EQ(C->currentIndex(), 2);
        EXPECT_EQ(F.windowTitle(), "Define value");
        EXPECT_EQ(F.lblMsg->text(), "Pick one");
        Click(F, 0);
    });
    // The lines are put together without a separator, so "Pick " brings its own space. Other boxes
    // join their lines with line breaks.
    EXPECT_TRUE(MsgDefineValue(Value, {"Pick ", "one"}, "Mode", "b", "", &Items, false));
    EXPECT_EQ(Value, "b");

    // Without lines, the prompt names the parameter.
    OnShown([](TMessagesForm &F) {
        EXPECT_EQ(F.lblMsg->text(), "Please, set value of parameter \"Gain\".");
        QComboBox *C = F.cbbParameterValue[0];
        EXPECT_TRUE(C->isEditable());
        EXPECT_EQ(C->currentText(), "1.5");
        EXPECT_EQ(F.lblParameterUnit[0]->text(), "dB");
        // The unit sits at the right with a gap of 5 on each side of it.
        const int RowW = F.pnlParameter[0]->width();
        EXPECT_EQ(F.lblParameterUnit[0]->geometry().right() + 1, RowW - 5);
        // The 10 are the two gaps of 5. In a row 300 wide with a unit 15 wide, the box gets 275
        // and the unit covers 280 to 294.
        EXPECT_EQ(C->width(), RowW - F.lblParameterUnit[0]->width() - 10);
        // With the old text selected, typing replaces "1.5" instead of being inserted into it.
        C->lineEdit()->selectAll();
        QTest::keyClicks(C->lineEdit(), "2.25");
        QTest::keyClick(C, Qt::Key_Return); // Enter in the box is OK
    });
    EXPECT_TRUE(MsgDefineValue(Value, {}, "Gain", "1.5", "dB", nullptr, false));
    EXPECT_EQ(Value, "2.25");

    OnShown([](TMessagesForm &F) {
        EXPECT_EQ(F.lblMsg->text(), "Please, set value of parameter");
        // Without a unit no space is kept for one, and the box takes the full row.
        EXPECT_EQ(F.cbbParameterValue[0]->width(), F.pnlParameter[0]->width());
        Click(F, 1); // Cancel
    });
    // Cancelling leaves Value as it was: neither the default "7" nor an empty string is written,
    // unlike MsgPassword, which empties its string.
    EXPECT_FALSE(MsgDefineValue(Value, {}, "", "7", "", nullptr, false));
    EXPECT_EQ(Value, "2.25");

    // A list never offers an empty choice; an editable list keeps the default.
    const QStringList Modes = {"Fast", "Slow"};
    OnShown([](TMessagesForm &F) { Click(F, 0); });
    // "Medium" is not in the list. With the last argument false the first item is taken in its
    // place; the same call with true further down returns "Medium".
    EXPECT_TRUE(MsgDefineValue(Value, {"m"}, "", "Medium", "", &Modes, false));
    EXPECT_EQ(Value, "Fast");
    OnShown([](TMessagesForm &F) { Click(F, 0); });
    EXPECT_TRUE(MsgDefineValue(Value, {"m"}, "", "Medium", "", &Modes, true));
    EXPECT_EQ(Value, "Medium");
}

// ---------------------------------------------------------------------------
// A second box while one shows

TEST_F(MsgFormTest, ASecondBoxIsRefusedAndLogged)
{
    // Created before any box so that it receives every refusal. The optional allows it to be ended
    // early, at a point the test chooses.
    std::optional<TLogMonitor> Monitor(std::in_place);

    // The flags start as true, so the false expected later must come from the refused calls.
    bool ErrorShown = true, PwdShown = true, ValueShown = true;
    uint8_t Nested = 0;
    QString Pwd = "x", Value = "keep";
    qint64 Ms = -1;
    // The calls are made from inside the first box's modal loop on the same thread. A nested box
    // that did show would hold up this action, and with it the click that closes the first one.
    OnShown([&](TMessagesForm &F) {
        QElapsedTimer T;
        T.start();
        Nested = MsgShow(MsgTypeWarning, MsgModeNone, {MsgKindOK}, {"nested"}, {}, {}, {});
        ErrorShown = MsgError({"Disk full"}, "Saving");
        PwdShown = MsgPassword(Pwd);
        // Of the two refused prompts, this one leaves its string alone while MsgPassword empties
        // its own, just as when they are cancelled.
        ValueShown = MsgDefineValue(Value, {"v"}, "", "1", "", nullptr, false);
        Ms = T.elapsed();
        // The first box is still the one showing, unchanged.
        EXPECT_EQ(F.lblMsg->text(), "First");
        EXPECT_TRUE(F.isVisible());
        Click(F, 0);
    });
    EXPECT_TRUE(MsgInformation({"First"}));
    EXPECT_EQ(Nested, MsgKindNone);
    EXPECT_FALSE(ErrorShown);
    EXPECT_FALSE(PwdShown);
    EXPECT_EQ(Pwd, "");
    EXPECT_FALSE(ValueShown);
    EXPECT_EQ(Value, "keep");
    EXPECT_LT(Ms, 1000); // refused at once

    // No refused message disappears without a trace.
    const std::vector<TLogMonRecord> Recs = Monitor->Take(200);
    Monitor.reset();
    // An assertion and not an expectation, because the records are then read by index. They come
    // in the order of the refused calls: MsgShow, MsgError, MsgPassword, MsgDefineValue.
    ASSERT_EQ(Recs.size(), 4u);
    EXPECT_EQ(Recs[0].LineType, MsgTypeWarning);
    EXPECT_EQ(Recs[1].LineType, MsgTypeError);
    EXPECT_EQ(Recs[2].LineType, MsgTypeConfirmation);
    for (const TLogMonRecord &R : Recs)
        EXPECT_EQ(R.MsgCode, 64900);
    // The title and the message line must both be in the logged text, so the log tells as much as
    // the refused box would have.
    const QString ErrorText = QString::fromUtf8(Recs[1].TextBytes());
    EXPECT_TRUE(ErrorText.contains("Saving")) << ErrorText.toStdString();
    EXPECT_TRUE(ErrorText.contains("Disk full")) << ErrorText.toStdString();
    EXPECT_TRUE(QString::fromUtf8(Recs[0].TextBytes()).contains("nested"));
}

// ---------------------------------------------------------------------------

TEST_F(MsgFormTest, OwnCaptionsAreTranslated)
{
    const QString Folder = testutil::MakeTempFolder("dict") + "/";
    QFile Dic(Folder + "Pictora_de.dic");
    ASSERT_TRUE(Dic.open(QIODevice::WriteOnly));
    // In XML "&amp;" stands for a plain ampersand, so the phrase read is "&Yes" with its shortcut
    // mark, exactly the caption the button has without translation.
    Dic.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<Dictionary>
  <Languages><Lang Name="German" Code="de">Deutsch</Lang></Languages>
  <Phrases>
    <Phrase><Src>&amp;Yes</Src><German>&amp;Ja</German></Phrase>
    <Phrase><Src>&amp;No</Src><German>&amp;Nein</German></Phrase>
    <Phrase><Src>Confirmation</Src><German>Bestätigung</German></Phrase>
  </Phrases>
</Dictionary>
)");
    // Closed before loading so that the buffered text is on disk when the dictionary is read.
    Dic.close();
    LngInit();
    // The "%s" takes the place of the code, "de" in the file written above, while LngLoadPhrases
    // is given the language's name, "German". The pattern is set before the folder is searched,
    // and the languages are loaded before their phrases.
    LngFilePattern = "Pictora_%s.dic";
    LngLoadLanguages(Folder);
    ASSERT_TRUE(LngLoadPhrases(Folder, "German"));

    OnShown([](TMessagesForm &F) {
        EXPECT_EQ(F.windowTitle(), QString::fromUtf8("Bestätigung"));
        EXPECT_EQ(F.btnMsg1->text(), "&Ja");
        EXPECT_EQ(F.btnMsg2->text(), "&Nein");
        // Texts passed in are shown as they stand.
        EXPECT_EQ(F.lblMsg->text(), "Confirmation");
        Click(F, 1);
    });
    // The message is the same word as the default title, and the dictionary has it. The title
    // turning German while the label stays English shows that only the box's own captions are
    // looked up.
    EXPECT_FALSE(MsgConfirm({"Confirmation"}));
    // Ends the translation set up here; the other tests of this suite expect the English captions.
    LngDone();
}

} // namespace
