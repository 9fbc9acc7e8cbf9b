// Help requests against an installed HTML help, with the desktop's browser
// replaced by a recorder.
#include "MessageBoxDriver.h"
#include "TestUtil.h"
#include "services/ChmHelp_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Runs help requests against a small help tree in a temporary folder, with page opening, the
// engine test and warnings all going through hooks. The help file's name without its extension
// picks the folder below HelpProgramFolder, so Pictora.chm reads Pictora/. A request passes from
// HelpSystem to the installed viewer and ends as a URL in one list or as a warning in the other,
// and the tests compare those lists. The engine hook must be set before HelpInstall, which asks it
// whether to install at all.
void WriteFile(const QString &Path, const QByteArray &Data)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Data);
}

class ChmHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FFolder = testutil::MakeTempFolder("help");
        HelpProgramFolder = FFolder;
        const QString Root = FFolder + "/Pictora/";
        WriteFile(Root + "index.html", "<html>contents</html>");
        WriteFile(Root + "topics/calib.html", "<html>calibration</html>");
        // The comment line, the blank line and the blanks around the equals sign are part of the
        // test, as is the fragment after the page name.
        WriteFile(Root + "keywords.txt",
                  "# index\nCalibration = topics/calib.html#start\n\nZoom=topics/zoom.html\n");
        // The page named here is never written, yet the context test expects it to open: the map
        // alone decides, not whether the page exists.
        WriteFile(Root + "contexts.txt", "100=topics/ctx100.html\n");
        WriteFile(FFolder + "/Other/index.html", "<html>other</html>");
        // The same context number leads to another page here, so a result shows which help file's
        // map was read.
        WriteFile(FFolder + "/Other/contexts.txt", "100=other100.html\n");

        HelpOpenUrlHook = [this](const QUrl &Url) {
            FOpened.append(Url);
            return true;
        };
        HelpEngineTestHook = [] { return true; };
        HelpWarningHook = [this](const QString &Text, const QString &Caption) {
            FWarnings.append(Caption + "|" + Text);
        };
        HelpSystem.HelpFile = "Pictora.chm";
    }
    void TearDown() override
    {
        // Runs after each test, also where help was already uninstalled or never got installed, so
        // it has to bear being called again.
        HelpUninstall();
        HelpSystem.HelpFile.clear();
        HelpProgramFolder.clear();
    }

    QUrl Page(const QString &RelPath, const QString &Fragment = {}) const
    {
        QUrl U = QUrl::fromLocalFile(FFolder + "/" + RelPath);
        // The fragment is set apart from the path because fromLocalFile would take a # as part of
        // the file name.
        if (!Fragment.isEmpty())
            U.setFragment(Fragment);
        return U;
    }

    QString FFolder;
    QList<QUrl> FOpened;
    QStringList FWarnings;
    // These take the hooks before SetUp replaces them with recorders; FKeepWarning also hands the
    // program's own warning back to the message box test.
    testutil::TKeep<THelpOpenUrlHook> FKeepOpen{HelpOpenUrlHook};
    testutil::TKeep<THelpEngineTest> FKeepTest{HelpEngineTestHook};
    testutil::TKeep<THelpWarning> FKeepWarning{HelpWarningHook};
};

TEST_F(ChmHelpTest, InstallRegistersTheViewerWithTheHelpSystem)
{
    ASSERT_TRUE(HelpInstall());
    ASSERT_NE(HelpViewer, nullptr);
    EXPECT_EQ(HelpSystem.ViewerCount(), 1);
    EXPECT_EQ(HelpViewer->HelpManager(), &HelpSystem);
    EXPECT_EQ(HelpViewer->ViewerID(), 1);
    EXPECT_EQ(HelpViewer->GetViewerName(), "HtmlHelp");
    EXPECT_EQ(HelpViewer->GetHelpStrings("Calibration"), QStringList{"HtmlHelp: Calibration"});
    EXPECT_EQ(HelpSelector->SelectKeyword({"HtmlHelp: x"}), 0);
    EXPECT_EQ(HelpSelector->TableOfContents({"HtmlHelp"}), 0);
    EXPECT_TRUE(FWarnings.isEmpty());

    HelpUninstall();
    EXPECT_EQ(HelpSystem.ViewerCount(), 0);
    // With no viewer left a request reports false, unlike a missing help file, which is answered
    // with a warning.
    EXPECT_FALSE(HelpSystem.ShowTableOfContents());
}

TEST_F(ChmHelpTest, RequestsOpenTheirPages)
{
    ASSERT_TRUE(HelpInstall());
    struct TCase {
        const char *Name;
        std::function<bool()> Request;
        QUrl Expected;
    };
    // An unknown keyword or context falls back to the contents page. The keyword is asked for in
    // lower case though the file spells it with a capital, and a help file given with the request
    // goes before HelpSystem.HelpFile.
    const TCase Cases[] = {
        {"contents", [] { return HelpSystem.ShowTableOfContents(); }, Page("Pictora/index.html")},
        {"keyword", [] { return HelpSystem.HelpKeyword("calibration"); },
         Page("Pictora/topics/calib.html", "start")},
        {"unknown keyword", [] { return HelpSystem.HelpKeyword("Gain"); }, Page("Pictora/index.html")},
        {"topic", [] { return HelpSystem.HelpJump("topics/calib.html"); }, Page("Pictora/topics/calib.html")},
        {"context", [] { return HelpSystem.HelpContext(100); }, Page("Pictora/topics/ctx100.html")},
        {"unknown context", [] { return HelpSystem.HelpContext(7); }, Page("Pictora/index.html")},
        {"context of another help file", [] { return HelpSystem.HelpContext(100, "Other.chm"); },
         Page("Other/other100.html")},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        FOpened.clear();
        EXPECT_TRUE(C.Request());
        // Must be an ASSERT, since the next line reads the first entry.
        ASSERT_EQ(FOpened.size(), 1);
        EXPECT_EQ(FOpened[0], C.Expected);
    }
}

// Help that is not installed opens nothing; every request says so and names
// the file looked for.
TEST_F(ChmHelpTest, MissingHelpSaysWhatWasLookedFor)
{
    ASSERT_TRUE(HelpInstall());
    // A name with a path is still looked for in the program's folder.
    EXPECT_TRUE(HelpSystem.HelpContext(100, FFolder + "/Pictora.chm"));
    ASSERT_EQ(FWarnings.size(), 1);
    // The whole given name is put behind the program folder: with the folder /tmp/h the file
    // looked for is /tmp/h//tmp/h/Pictora/index.html.
    EXPECT_EQ(FWarnings[0],
              "Warning!|Help is not installed. Looked for: " + FFolder + "/" + FFolder + "/Pictora/index.html");
    HelpSystem.HelpFile = "Missing.chm";
    const QString Said = "Warning!|Help is not installed. Looked for: " + FFolder + "/Missing/index.html";
    const std::pair<const char *, std::function<void()>> Requests[] = {
        {"contents", [] { HelpShowContents(); }},
        {"keyword", [] { HelpSystem.HelpKeyword("Calibration"); }},
        {"topic", [] { HelpSystem.HelpJump("topics/calib.html"); }},
        {"context", [] { HelpSystem.HelpContext(100); }},
    };
    for (const auto &[Name, Request] : Requests) {
        SCOPED_TRACE(Name);
        // Emptied for each request, so the comparison also shows that it warned exactly once.
        FWarnings.clear();
        Request();
        EXPECT_EQ(FWarnings, QStringList{Said});
    }
    EXPECT_TRUE(FOpened.isEmpty());
    EXPECT_TRUE(HelpViewer->HelpFile({}).isEmpty());
}

TEST_F(ChmHelpTest, TopicsStayInsideTheHelpFolder)
{
    ASSERT_TRUE(HelpInstall());
    HelpSystem.HelpJump("../../../etc/passwd");
    EXPECT_TRUE(FOpened.isEmpty());
    // The engine's topic syntax, as the viewer builds it.
    const QString F = HelpViewer->HelpFile({});
    // With an empty file name the string below would hold only the topic part and no longer test
    // the full syntax.
    ASSERT_FALSE(F.isEmpty());
    EXPECT_TRUE(HelpHtmlHelp(F + " ::/topics/calib.html#x", HH_DISPLAY_TOPIC, 0));
    // value(0) gives an empty URL when nothing was opened, so the check fails without reading past
    // the list.
    EXPECT_EQ(FOpened.value(0), Page("Pictora/topics/calib.html", "x"));
}

TEST_F(ChmHelpTest, MissingEngineWarnsOnceAndHelpStaysUnavailable)
{
    HelpEngineTestHook = [] { return false; };
    EXPECT_FALSE(HelpInstall());
    ASSERT_EQ(FWarnings.size(), 1);
    EXPECT_EQ(FWarnings[0], "Warning!|Unable to view HTML help (*.chm). Update windows help system. Get new "
                            "\"HHCTRL.OCX\" library.");
    EXPECT_EQ(HelpViewer, nullptr);
    EXPECT_FALSE(HelpSystem.ShowTableOfContents());
    EXPECT_FALSE(HelpSystem.HelpContext(100));
    EXPECT_TRUE(FOpened.isEmpty());
    HelpUninstall();
    // Uninstalling help that never got installed adds no second warning.
    EXPECT_EQ(FWarnings.size(), 1);
    // Help > Help without the engine says so again rather than nothing.
    EXPECT_FALSE(HelpShowContents());
    EXPECT_EQ(FWarnings.size(), 2);
    EXPECT_EQ(FWarnings[1], FWarnings[0]);
}

TEST_F(ChmHelpTest, WarningGoesThroughTheProgramsMessageBox)
{
    HelpEngineTestHook = [] { return false; };
    // SetUp put the recorder in place; the program's own warning has to be back for a message box
    // to appear.
    HelpWarningHook = FKeepWarning.Saved();
    QString Caption, Text;
    // Has to come before HelpInstall, whose message box would otherwise wait for a click.
    testutil::ReadAndCloseMessageBoxNow(Caption, Text);
    EXPECT_FALSE(HelpInstall());
    EXPECT_EQ(Caption, "Warning!");
    EXPECT_TRUE(Text.contains("Unable to view HTML help")) << Text.toStdString();
}

} // namespace
