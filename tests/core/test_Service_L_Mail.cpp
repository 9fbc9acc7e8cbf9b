// The mail thread with a stand-in mail client: a small script that writes the
// arguments it was given, so no real mail client is ever started.
#include "TestUtil.h"
#include "core/Service_L.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Polls Done until it holds or the time runs out. The event loop runs between checks, because work
// that the mail thread queues for the main thread could not happen while the test merely slept.
bool WaitUntil(const std::function<bool()> &Done, int TimeoutMs = 10000)
{
    QElapsedTimer T;
    T.start();
    while (!Done()) {
        if (T.elapsed() > TimeoutMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

class SvcMailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSavedClient = SvcMailClientName;
        FFolder = testutil::MakeTempFolder("mail");
        // Catches the notice in the fixture, where the tests can read it. The hook holds a pointer
        // to this fixture and must not outlive it.
        SvcMailNoticeHook = [this](const QString &Text, const QStringList &Files) {
            FNotices << Text;
            FNoticeFiles = Files;
        };
    }
    void TearDown() override
    {
        // Waits for the mail threads before the hook is cleared, so that none of them can still
        // call into a fixture that is going away.
        EXPECT_TRUE(WaitUntil([] { return SvcMailRunning() == 0; }));
        SvcMailClientName = FSavedClient;
        SvcMailNoticeHook = nullptr;
    }

    QString MakeFile(const QString &Name)
    {
        const QString Path = FFolder + "/" + Name;
        QFile F(Path);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("x");
        return Path;
    }
    // A mail client that writes its arguments, one a line, to args.txt and
    // ends with ExitCode.
    QString MakeClient(int ExitCode)
    {
        const QString Path = FFolder + "/mail-client";
        QFile F(Path);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        // The script writes to a temporary name and then renames it, so args.txt is either absent
        // or complete. One argument per line keeps those with spaces apart. arg() fills in %1 only
        // and leaves the %s of printf alone.
        F.write(QStringLiteral("#!/bin/sh\n"
                               "out=\"$(dirname \"$0\")/args.txt\"\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                               "mv \"$out.tmp\" \"$out\"\n"
                               "exit %1\n")
                    .arg(ExitCode)
                    .toUtf8());
        // Closing flushes the script to disk, and Linux refuses to run a file that is still open
        // for writing.
        F.close();
        F.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return Path;
    }
    QStringList ClientArgs()
    {
        QFile F(FFolder + "/args.txt");
        if (!F.open(QIODevice::ReadOnly))
            return {};
        QStringList L = QString::fromUtf8(F.readAll()).split('\n');
        // Each line ends in a newline, so the split leaves an empty entry at the end: "a\nb\n"
        // gives "a", "b" and "".
        L.removeLast();
        return L;
    }

    QString FFolder;
    QString FSavedClient;
    QStringList FNotices;
    QStringList FNoticeFiles;
};

} // namespace

TEST_F(SvcMailTest, AttachmentsAreExistingFilesUpToTen)
{
    QStringList Twelve;
    // The two-digit numbers, f00 to f11, keep the names distinct and in a clear order; the first
    // ten are f00 to f09.
    for (int I = 0; I < 12; ++I)
        Twelve << MakeFile(QStringLiteral("f%1.zip").arg(I, 2, 10, QLatin1Char('0')));
    const QString A = MakeFile("a.zip"), C = MakeFile("c.zip");

    struct TCase {
        const char *What;
        QStringList Paths;
        QStringList Want;
    } Cases[] = {
        {"twelve files: the first ten", Twelve, Twelve.mid(0, 10)},
        {"a missing file is left out", {A, FFolder + "/missing.zip", C}, {A, C}},
        {"a folder or an empty path is no file", {FFolder, QString(), A}, {A}},
        {"none", {}, {}},
    };
    for (const TCase &Case : Cases) {
        TSendMailThread T;
        T.FFilesAttachList = Case.Paths;
        // The comparison includes the order, so the surviving files must stay in the order in
        // which they were given.
        EXPECT_EQ(Case.Want, T.AttachedFiles()) << Case.What;
    }
}

TEST_F(SvcMailTest, ArgumentsOfTheMailClient)
{
    TSendMailThread T;
    T.FEmail = "support@example.com";
    T.FSubject = "Exception report";
    // An empty body adds no --body option at all, and without files there is no --attach.
    EXPECT_EQ((QStringList{"--utf8", "--subject", "Exception report",
                           "mailto:support@example.com"}),
              T.MailArguments({}));

    // The byte 0xE9 is e-acute in the Windows-1252 code page. The argument must hold the real
    // character, not the raw byte.
    T.FSubject = "R\xE9sum\xE9"; // ANSI text
    T.FBody = "Line";
    EXPECT_EQ((QStringList{"--utf8", "--subject", QStringLiteral("Résumé"), "--body", "Line",
                           "--attach", "/x/a.zip", "--attach", "/x/b.zip",
                           "mailto:support@example.com"}),
              T.MailArguments({"/x/a.zip", "/x/b.zip"}));

    // An address is never read as an option or as extra mail fields.
    T.FEmail = "--attach=/etc/passwd?attach=/etc/shadow&x";
    // The mailto: prefix keeps the leading dashes from starting an option. The characters =, /, ?
    // and & become %3D, %2F, %3F and %26, so they cannot open a new mail field either.
    EXPECT_EQ("mailto:--attach%3D%2Fetc%2Fpasswd%3Fattach%3D%2Fetc%2Fshadow%26x",
              T.MailArguments({}).last());
}

TEST_F(SvcMailTest, EmptyAddressStartsNoThread)
{
    // A working client is installed on purpose: the missing args.txt then proves that nothing was
    // started, not that no client was found.
    SvcMailClientName = MakeClient(0);
    EXPECT_FALSE(SvcSendMail("", "", "Exception report", "", {MakeFile("r.zip")}));
    EXPECT_EQ(0, SvcMailRunning());
    EXPECT_FALSE(QFile::exists(FFolder + "/args.txt"));
}

TEST_F(SvcMailTest, HandsTheMailToTheClient)
{
    SvcMailClientName = MakeClient(0);
    const QString Report = MakeFile("report.zip");
    // The second file does not exist. The mail still goes out, and only the report appears among
    // the arguments.
    ASSERT_TRUE(SvcSendMail("", "support@example.com", "Exception report", "",
                            {Report, FFolder + "/gone.zip"}));
    ASSERT_TRUE(WaitUntil([&] { return SvcMailRunning() == 0; }));
    EXPECT_EQ((QStringList{"--utf8", "--subject", "Exception report", "--attach", Report,
                           "mailto:support@example.com"}),
              ClientArgs());
    // Gives a notice that is still queued the chance to arrive before the test states that there
    // was none.
    QCoreApplication::processEvents();
    EXPECT_TRUE(FNotices.isEmpty());
}

TEST_F(SvcMailTest, WithoutMailClientSaysWhereTheReportIs)
{
    const QString Report = MakeFile("report.zip");
    struct TCase {
        const char *What;
        QString Client;
        const char *Says;
    } Cases[] = {
        {"no client on the search path", "pictora-no-such-mail-client", "No mail client was found"},
        {"no client at a path", FFolder + "/none/xdg-email", "No mail client was found"},
        {"the client finds no mail program", MakeClient(3), "exit code 3"},
    };
    for (const TCase &C : Cases) {
        // Without clearing, the notice of the previous case would end the wait below at once and
        // be checked in place of the new one.
        FNotices.clear();
        FNoticeFiles.clear();
        SvcMailClientName = C.Client;
        ASSERT_TRUE(SvcSendMail("", "support@example.com", "Exception report", "", {Report}));
        // Waits for the notice itself, since the end of the thread alone does not show that the
        // message has been delivered.
        ASSERT_TRUE(WaitUntil([&] { return !FNotices.isEmpty(); })) << C.What;
        EXPECT_TRUE(FNotices[0].contains(QLatin1String(C.Says))) << C.What << ": " << FNotices[0].toStdString();
        EXPECT_TRUE(FNotices[0].contains(Report)) << C.What;
        EXPECT_EQ(QStringList{Report}, FNoticeFiles) << C.What;
        EXPECT_TRUE(QFile::exists(Report)) << "the report must stay";
        // The thread has to end before the next case changes the client name.
        ASSERT_TRUE(WaitUntil([] { return SvcMailRunning() == 0; }));
    }
}
