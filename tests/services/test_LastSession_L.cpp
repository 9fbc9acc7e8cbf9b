// The last-session file: its form (read and written by Python's XML reader
// as well), the values, the files it refuses, and the start-up step that
// asks for and runs the restore of images after an abnormal end.
#include "MessageBoxDriver.h"
#include "PythonRun.h"
#include "TestUtil.h"
#include "core/Config_H.h"
#include "core/Errors_L.h"
#include "core/Format_L.h"
#include "services/LastSession_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

// WriteOnly truncates, so a second call replaces the whole content. F closes when the function
// ends, so the text is in the file before the code under test opens it. A failed ASSERT leaves
// this helper only; the calling test goes on.
void WriteText(const QString &Path, const QByteArray &Text)
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text);
}

// Inner goes in unescaped, so it may hold elements or plain filler. Root names both the opening
// and the closing tag, which keeps a file with a wrong root well formed.
QByteArray SessionWith(const QByteArray &Inner, const QByteArray &Root = "PictoraViewer")
{
    return "<?xml version=\"1.0\"?>\n<" + Root + "><Session>" + Inner + "</Session></" + Root + ">\n";
}

class LastSessionTest : public ::testing::Test {
protected:
    void SetUp() override { File = testutil::MakeTempFolder("session") + "/Session.xml"; }
    QString File;
};

TEST_F(LastSessionTest, WrittenFileIsReadByPythonAndItsFileByUs)
{
    if (testutil::PythonExe().isEmpty())
        GTEST_SKIP() << "python3 is installed by scripts/install-deps.sh";
    testutil::UseDecimalSeparator Sep(',');
    TLastSession S(File, "Pictora Viewer");
    S.StartSession();
    EXPECT_FALSE(QFile::exists(File)) << "a new session is written by its first value";
    // An empty second argument addresses the element's text, another one the attribute of that
    // name. The call saves at once: Python reads the file next with no save step in between.
    ASSERT_TRUE(S.SetSessionValue("LastStart", "", "45000,5"));
    ASSERT_TRUE(S.SetSessionValue("Extra", "Who", "A & <B>"));
    const QByteArray Read = testutil::PythonRun(
        "import sys, xml.etree.ElementTree as E\n"
        "r = E.parse(sys.argv[1]).getroot()\n"
        "s = r.find('Session')\n"
        "print(r.tag, [c.tag for c in r], [c.tag for c in s], s.find('LastStart').text, s.find('Extra').get('Who'))\n",
        {File});
    // Python prints the lists in order, so the order of the elements is compared too. The & and <
    // come back as plain characters, which needs them escaped in the file.
    EXPECT_EQ(Read.trimmed(), "PictoraViewer ['Session'] ['LastStart', 'Extra'] 45000,5 A & <B>");
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_TRUE(F.readAll().startsWith("<?xml version=\"1.0\"?>\n<PictoraViewer>\n  <Session>\n    <LastStart>"));

    // Python writes a session with an encoding, attributes and a doubled name.
    testutil::PythonRun("import sys, xml.etree.ElementTree as E\n"
                        "r = E.Element('PictoraViewer'); s = E.SubElement(r, 'Session')\n"
                        "E.SubElement(s, 'LastStart').text = '45000.25'\n"
                        "E.SubElement(s, 'AutoRestore', Mode='x').text = 'true'\n"
                        "E.SubElement(s, 'AutoRestore').text = 'no'\n"
                        "E.ElementTree(r).write(sys.argv[1], encoding='utf-8', xml_declaration=True)\n",
                        {File});
    QString V;
    // S still holds 45000,5 from its own write. V becomes 45000.25 because CheckSession loads the
    // file again, whereas GetSessionValue answers from memory.
    ASSERT_TRUE(S.CheckSession("LastStart", "", V));
    EXPECT_EQ(V, "45000.25");
    TDateTime T = 0;
    // The separator set is still the comma while this text has a point. 45000.25 has an exact
    // binary form, so no tolerance is needed.
    ASSERT_TRUE(LastSessionParseStart(V, T));
    EXPECT_EQ(T, 45000.25);
    EXPECT_TRUE(S.GetSessionValue("AutoRestore", "", V));
    EXPECT_EQ(V, "true") << "the first of two elements of one name";
    EXPECT_TRUE(S.GetSessionValue("AutoRestore", "Mode", V));
    EXPECT_EQ(V, "x");
    // A missing attribute and a missing element differ. With the element present the call returns
    // true and empties V; without it the call returns false and V keeps what the caller put there.
    V = "kept";
    EXPECT_TRUE(S.GetSessionValue("AutoRestore", "Missing", V));
    EXPECT_EQ(V, "");
    V = "kept";
    EXPECT_FALSE(S.GetSessionValue("NoSuch", "", V));
    EXPECT_EQ(V, "kept");
}

TEST_F(LastSessionTest, FilesThatAreNoSessionAreRefused)
{
    QByteArray Deep = "<PictoraViewer><Session>";
    for (int i = 0; i < 400; ++i)
        Deep += "<a>";
    // The accepted root is the program name with its blank dropped, PictoraViewer, so
    // Pictora_Viewer is refused just like Other.
    const struct {
        const char *Name;
        // A QByteArray keeps the explicit length 5 of the binary case. As a C string that text
        // would end at its leading NUL and repeat the empty case.
        QByteArray Text;
    } Cases[] = {
        {"malformed", "<PictoraViewer><Session>"},
        {"root with the blank", SessionWith("<LastStart>1</LastStart>", "Pictora_Viewer")},
        {"other root", SessionWith("<LastStart>1</LastStart>", "Other")},
        {"no Session", "<PictoraViewer><Sessions/></PictoraViewer>"},
        {"empty", ""},
        {"too deep", Deep},
        {"binary", QByteArray("\0\1\2<\xff", 5)},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteText(File, C.Text);
        // A new object holds nothing from the case before. StartSession is not called and the file
        // is refused, so SetSessionValue has no session to change.
        TLastSession S(File, "Pictora Viewer");
        QString V = "kept";
        EXPECT_FALSE(S.CheckSession("LastStart", "", V));
        EXPECT_EQ(V, "kept");
        EXPECT_FALSE(S.SetSessionValue("LastStart", "", "2")) << "nothing held, nothing written";
    }
    // A file too large to be ours is not read.
    WriteText(File, SessionWith("<LastStart>1</LastStart>" + QByteArray(LastSessionMaxFileSize, ' ')));
    // The XML is well formed and has the right root. The filler alone is LastSessionMaxFileSize
    // bytes, and the tags around it push the file over the limit.
    TLastSession Big(File, "Pictora Viewer");
    EXPECT_FALSE(Big.CheckSession());

    // Without a file the check fails and keeps what it held.
    WriteText(File, SessionWith("<LastStart>7</LastStart>"));
    TLastSession S(File, "Pictora Viewer");
    ASSERT_TRUE(S.CheckSession());
    // StopSession deletes the file but not the session in memory, so 7 can still be read after the
    // failed check below.
    S.StopSession();
    EXPECT_FALSE(QFile::exists(File));
    S.StopSession(); // nothing to delete: no error
    EXPECT_FALSE(S.CheckSession());
    QString V;
    EXPECT_TRUE(S.GetSessionValue("LastStart", "", V));
    EXPECT_EQ(V, "7");
    // The empty name addresses "Session" itself.
    EXPECT_TRUE(S.SetSessionValue("", "Mark", "m"));
    EXPECT_TRUE(S.GetSessionValue("", "Mark", V));
    EXPECT_EQ(V, "m");
}

TEST_F(LastSessionTest, ValuesNeedASessionAndSaveErrorsAreRaised)
{
    TLastSession S(File, "Pictora Viewer");
    QString V = "kept";
    EXPECT_FALSE(S.GetSessionValue("LastStart", "", V));
    EXPECT_FALSE(S.SetSessionValue("LastStart", "", "1"));
    EXPECT_FALSE(QFile::exists(File));

    // The folder of this path does not exist. StartSession passes because it does not write; the
    // first set puts the value in memory and then raises when it saves.
    TLastSession Nowhere(File + ".missing/Session.xml", "Pictora Viewer");
    Nowhere.StartSession();
    EXPECT_THROW(Nowhere.SetSessionValue("LastStart", "", "1"), EPictoraError);
    EXPECT_TRUE(Nowhere.GetSessionValue("LastStart", "", V)) << "set in memory all the same";
    EXPECT_EQ(V, "1");
}

TEST(LastSessionStart, EitherDecimalSeparatorReadsAndTextIsNoTime)
{
    testutil::UseDecimalSeparator Sep('.');
    // Both marks are read under both settings: 45000,5 gives 45000.5 even when the point is set.
    // Blanks around the number are ignored, and 1e999, beyond the range of a double, is refused.
    const struct {
        QChar Sep;
        const char *Text;
        bool Ok;
        double Value;
    } Cases[] = {
        {'.', "45000,5", true, 45000.5}, {'.', "45000.5", true, 45000.5}, {',', "45000.5", true, 45000.5},
        {',', "45000,5", true, 45000.5}, {'.', " 45000 ", true, 45000},  {'.', "yesterday", false, 0},
        {'.', "", false, 0},             {'.', "1e999", false, 0},
    };
    for (const auto &C : Cases) {
        Sep.Set(C.Sep);
        TDateTime T = -1;
        EXPECT_EQ(LastSessionParseStart(C.Text, T), C.Ok) << C.Text;
        if (C.Ok) {
            EXPECT_EQ(T, C.Value) << C.Text;
        }
    }
}

// The start-up step against a fake restore of the image-file layer.
class LastSessionStartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root ends in a slash because the file name is appended to it directly. The fixed
        // time makes the LastStart that the step writes predictable.
        ProgSettingsRoot = testutil::MakeTempFolder("root") + "/";
        File = ProgSettingsRoot + "Session.xml";
        PlatSetFixedNow(46000.75);
        Calls.HasRestoreData = [this](TDateTime Since) {
            Asked.push_back(Since);
            // HasData is read when the step calls, not when SetUp runs, so a test may change it
            // later.
            return HasData;
        };
        Calls.RestoreImages = [this](TDateTime Since) {
            Restored.push_back(Since);
            return true;
        };
    }
    void TearDown() override
    {
        // This runs even when a test stopped at a failed ASSERT, so the next test does not inherit
        // the global LastSession.
        LastSessionShutDown();
        PlatSetFixedNow(0);
    }
    // The "LastStart" the step wrote.
    QString Written()
    {
        // A separate object has to load the file, so this returns what was saved and not what
        // LastSession holds in memory.
        TLastSession S(File, "Pictora Viewer");
        QString V;
        EXPECT_TRUE(S.CheckSession("LastStart", "", V));
        return V;
    }
    // Initialised with the fixture object, before SetUp puts the temporary folder into
    // ProgSettingsRoot, so it receives the earlier value.
    testutil::TKeep<QString> FKeepRoot{ProgSettingsRoot};
    QString File;
    TSessionRestoreCalls Calls;
    bool HasData = true;
    std::vector<TDateTime> Asked, Restored;
};

TEST_F(LastSessionStartUpTest, AutoRestoreDecidesWithoutAQuestion)
{
    // The word true restores whatever the case of its letters. Yes and an empty element mean no
    // restore, and still no question: the user is asked when the element is missing.
    const struct {
        const char *Auto;
        bool Restores;
    } Cases[] = {{"True", true}, {"TRUE", true}, {"true", true}, {"Yes", false}, {"", false}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Auto);
        Restored.clear();
        WriteText(File, SessionWith("<LastStart>45000.5</LastStart><AutoRestore>" + QByteArray(C.Auto) +
                                    "</AutoRestore>"));
        testutil::TMessageBoxCollector Boxes;
        EXPECT_EQ(LastSessionStartUp(Calls), C.Restores);
        EXPECT_TRUE(Boxes.Texts.isEmpty());
        // The restore gets 45000.5, the start of the session that broke off; the file then holds
        // the new start, 46000.75.
        EXPECT_EQ(Restored, C.Restores ? std::vector<TDateTime>{45000.5} : std::vector<TDateTime>{});
        EXPECT_EQ(Written(), FloatToStr(46000.75));
    }
}

TEST_F(LastSessionStartUpTest, UserIsAskedAndTheAnswerDecides)
{
    for (const bool Yes : {true, false}) {
        SCOPED_TRACE(Yes);
        Restored.clear();
        WriteText(File, SessionWith("<LastStart>45000.5</LastStart>"));
        QString Text;
        MsgCreateForm();
        // The answer has to be registered before the step runs, as the step asks and returns
        // within one call. The first button means yes, the second no.
        testutil::OnMessageBoxNow([&](TMessagesForm &F) {
            Text = F.lblMsg->text();
            (Yes ? F.btnMsg1 : F.btnMsg2)->click();
        });
        EXPECT_EQ(LastSessionStartUp(Calls), Yes);
        EXPECT_EQ(Text, "Pictora Viewer has detect not valid previous exit.\n"
                        "Do you want to try to restore previous session images?");
        // Asked is not cleared between the two passes, so its last entry is the one of this pass.
        EXPECT_EQ(Asked.back(), 45000.5);
        EXPECT_EQ(Restored.size(), Yes ? 1u : 0u);
    }
}

TEST_F(LastSessionStartUpTest, NothingIsAskedWithoutAnAbnormalEndOrRestoreData)
{
    const struct {
        const char *Name;
        QByteArray File; // empty: no file
        bool HasData;
    } Cases[] = {
        {"clean end", "", true},
        {"no restore data", SessionWith("<LastStart>45000.5</LastStart>"), false},
        {"start is no number", SessionWith("<LastStart>soon</LastStart>"), true},
        {"broken file", "<PictoraViewer><Session><LastStart>1", true},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        // The step writes a new session in each pass, so the file must go before a case that wants
        // none.
        QFile::remove(File);
        if (!C.File.isEmpty())
            WriteText(File, C.File);
        HasData = C.HasData;
        Restored.clear();
        testutil::TMessageBoxCollector Boxes;
        EXPECT_FALSE(LastSessionStartUp(Calls));
        EXPECT_TRUE(Boxes.Texts.isEmpty());
        EXPECT_TRUE(Restored.empty());
        EXPECT_EQ(Written(), FloatToStr(46000.75)) << "a new session is written in every case";
    }
    // A clean shut-down deletes the file.
    ASSERT_TRUE(LastSession);
    LastSessionShutDown();
    EXPECT_FALSE(QFile::exists(File));
    EXPECT_FALSE(LastSession);
}

} // namespace
