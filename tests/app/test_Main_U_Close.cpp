// Settings files at the end of a run, the restore point, the shut-down, the
// crash report and its zip.
#include "MainRunFixture.h"

#include "TestUtil.h"
#include "app/Config_U.h"
#include "core/Config_H.h"
#include "services/Except_L.h"
#include "services/LastSession_L.h"
#include "services/WaitMsg_F.h"

#include <QtCore/QDir>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <stdexcept>

// Runs the store, restore, shut-down and crash functions on a temporary settings root and judges
// them by the files left on disk and the messages caught. The fixture redirects the program-wide
// folder globals for each test and puts them back afterwards. A restore point is filled from the
// settings folder, so those tests store the settings before they create one. Zips are read back
// with Python's zipfile, so a mistake shared by a writer and reader of our own could not hide.
extern std::unique_ptr<TLastSession> MainSession;

namespace {

// Looks at the owner's permission bit instead of trying to open the file, because a privileged
// user could open a read-only file for writing.
bool Writable(const QString &F) { return (QFile::permissions(F) & QFile::WriteOwner) != 0; }

class MainClose : public MainRun {
protected:
    void SetUp() override
    {
        MainRun::SetUp();
        SavedRoot = ProgSettingsRoot;
        SavedFolder = ProgSettingsFolder;
        // The closing slash matters: paths are built by plain concatenation, as in Default().
        ProgSettingsRoot = testutil::MakeTempFolder("close") + "/";
        ProgSettingsFolder = CfgMakeSettingsFolder(ProgSettingsRoot);
        QDir().mkpath(ProgSettingsFolder);
    }
    void TearDown() override
    {
        // Put back for every test, since ShutDownGoesOnAfterFailedStore leaves a hook here that
        // throws.
        CfgStoreFilesHook = [](bool AsDefault) { MainStoreSettingsFiles(AsDefault); };
        ProgSettingsRoot = SavedRoot;
        ProgSettingsFolder = SavedFolder;
        MainRun::TearDown();
    }
    QString Default() const { return ProgSettingsRoot + "pctv_Default/"; }
    QString SavedRoot, SavedFolder;
};

TEST_F(MainClose, StoreWritesTheTableAndReadOnlyRestorePoint)
{
    CfgActInd = 0;
    ASSERT_TRUE(MainStoreSettingsFiles(false));
    EXPECT_TRUE(QFileInfo::exists(ProgSettingsFolder + "Pictora.xml"));

    // Into a restore point whose files are read-only; read-only again after.
    ASSERT_TRUE(MainStoreSettingsFiles(true));
    ASSERT_TRUE(QFileInfo::exists(Default() + "Pictora.xml"));
    EXPECT_FALSE(Writable(Default() + "Pictora.xml"));
    // The second store meets the read-only files of the first, so it succeeds only if it can
    // replace protected files.
    ASSERT_TRUE(MainStoreSettingsFiles(true));
    EXPECT_FALSE(Writable(Default() + "Pictora.xml"));
    EXPECT_TRUE(Writable(ProgSettingsFolder + "Pictora.xml"));
    // Storing as default must not leave the program pointing at the restore point's folder.
    EXPECT_EQ(ProgSettingsFolder, CfgMakeSettingsFolder(ProgSettingsRoot));
}

TEST_F(MainClose, RestorePointReplacedOnlyWhenComplete)
{
    ASSERT_TRUE(MainStoreSettingsFiles(false));
    // A file in a subfolder shows that the copy goes below the top level.
    QDir().mkpath(ProgSettingsFolder + "sub");
    QFile(ProgSettingsFolder + "Pictora.xml").copy(ProgSettingsFolder + "sub/copy.xml");
    ASSERT_TRUE(MainCreateRestorePoint());
    EXPECT_TRUE(QFileInfo::exists(Default() + "sub/copy.xml"));
    EXPECT_FALSE(Writable(Default() + "Pictora.xml"));

    // A file that cannot be copied keeps the old restore point whole.
    ASSERT_TRUE(QFile::link(ProgSettingsFolder + "gone.xml", ProgSettingsFolder + "dangling.xml"));
    // The source now differs from the restore point: sub/copy.xml exists only in the old one, so
    // finding it there after the failure proves that nothing was replaced.
    QFile::remove(ProgSettingsFolder + "sub/copy.xml");
    EXPECT_FALSE(MainCreateRestorePoint());
    EXPECT_TRUE(QFileInfo::exists(Default() + "sub/copy.xml"));
    EXPECT_FALSE(QFileInfo::exists(ProgSettingsRoot + "pctv_Default.new"));
    EXPECT_EQ(Catcher.Messages.size(), 1);
    QFile::remove(ProgSettingsFolder + "dangling.xml");
}

TEST_F(MainClose, RestoreDefaults)
{
    // Two refusals with separate messages: first the folder is missing, then it exists but is
    // empty.
    EXPECT_FALSE(MainRestoreDefaults());
    QDir().mkpath(Default());
    EXPECT_FALSE(MainRestoreDefaults());
    EXPECT_EQ(Catcher.Messages, (QStringList{"Restore point not exists.", "Default settings are not exist."}));

    ASSERT_TRUE(MainStoreSettingsFiles(false));
    ASSERT_TRUE(MainCreateRestorePoint());
    // With the working file gone, it can only come back from the restore point.
    QFile::remove(ProgSettingsFolder + "Pictora.xml");
    const int32_t Act = CfgActInd;
    ASSERT_TRUE(MainRestoreDefaults());
    // The source of the copy is read-only; the restored file has to be writable so that later
    // stores can replace it.
    EXPECT_TRUE(Writable(ProgSettingsFolder + "Pictora.xml"));
    EXPECT_EQ(CfgActInd, Act);
}

// A store that fails at shut-down is told and the shut-down goes on to the end.
TEST_F(MainClose, ShutDownGoesOnAfterFailedStore)
{
    MainSession = std::make_unique<TLastSession>(ProgSettingsRoot + "Session.xml", "Pictora Viewer");
    // The session file exists before the shut-down and must be gone after it, which shows that the
    // steps after the failed store still ran.
    MainSession->StartSession();
    MainSession->SetSessionValue("LastStart", {}, "1");
    ASSERT_TRUE(QFileInfo::exists(ProgSettingsRoot + "Session.xml"));
    CfgStoreFilesHook = [](bool) { throw std::runtime_error("disk full"); };
    const int32_t Count = CfgCount, Act = CfgActInd;
    if (CfgCount < 1)
        CfgSetCount(1);
    CfgActInd = 0;
    MainShutDown();
    CfgActInd = Act;
    CfgSetCount(Count);
    EXPECT_TRUE(MainTimerGuard);
    ASSERT_FALSE(Catcher.Messages.isEmpty());
    EXPECT_TRUE(Catcher.Messages[0].contains("disk full"));
    EXPECT_FALSE(QFileInfo::exists(ProgSettingsRoot + "Session.xml"));
    EXPECT_EQ(MainSession, nullptr);
    EXPECT_EQ(ActImgBuff, nullptr);
    // The shut-down leaves the guard set, but this process goes on with other tests.
    MainTimerGuard = false;
    ProgCreateBuffers(); // for the fixture's end
}

// What Python's zipfile reads of a zip we wrote: names, bytes, CRCs.
QString PyZip(const QString &Zip)
{
    // Gives one line per entry with name, size and MD5, in the zip's order. A failed run returns
    // text starting with "python: ", so the caller's comparison fails and shows the reason.
    QProcess P;
    P.start(QStandardPaths::findExecutable("python3"),
            {"-c",
             "import sys,zipfile,hashlib\n"
             "z=zipfile.ZipFile(sys.argv[1])\n"
             "assert z.testzip() is None\n"
             "for i in z.infolist(): print(i.filename, i.file_size, hashlib.md5(z.read(i)).hexdigest())\n",
             Zip});
    if (!P.waitForFinished(30000) || P.exitCode() != 0)
        return "python: " + QString::fromUtf8(P.readAllStandardError());
    return QString::fromUtf8(P.readAllStandardOutput());
}

TEST(MainZip, PythonReadsWhatWeWrite)
{
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 missing";
    const QString Dir = testutil::MakeTempFolder("zip") + "/";
    QByteArray Big;
    // Unsigned arithmetic is needed: the last product, 299999 * 7919 = 2375692081, is too large
    // for a signed 32-bit int. Each byte is the low part of the shifted product, so I = 1 gives
    // 7919 >> 3 = 989, stored as 221.
    for (int I = 0; I < 300000; ++I)
        Big.append(char((uint32_t(I) * 7919u) >> 3));
    const std::pair<const char *, QByteArray> Files[] = {
        {"empty.txt", {}}, {"text.txt", "hello\r\nworld\r\n"}, {"data.bin", Big}, {"ÄÖ name.set", "x"}};
    QStringList Paths;
    QString Want;
    for (const auto &[Name, Bytes] : Files) {
        // F closes at the end of each pass, so its bytes are on disk before the zip is made.
        QFile F(Dir + QString::fromUtf8(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
        Paths.append(F.fileName());
        // Expects the bare name without its folder, and the entries in the order of Paths.
        Want += QString::fromUtf8(Name) + " " + QString::number(Bytes.size()) + " " +
                QCryptographicHash::hash(Bytes, QCryptographicHash::Md5).toHex() + "\n";
    }
    ASSERT_TRUE(MainZipFiles(Dir + "out.zip", Paths));
    EXPECT_EQ(PyZip(Dir + "out.zip"), Want);
    // A file that cannot be read: no zip, nothing half written.
    EXPECT_FALSE(MainZipFiles(Dir + "bad.zip", {Paths[0], Dir + "missing"}));
    EXPECT_FALSE(QFileInfo::exists(Dir + "bad.zip"));
    // An empty list still makes a valid zip, one without entries.
    ASSERT_TRUE(MainZipFiles(Dir + "none.zip", {}));
    EXPECT_EQ(PyZip(Dir + "none.zip"), "");
}

// A test exception leaves only the zip in the Logs folder; its report names
// the configuration; restarting while starting ends with 100.
TEST_F(MainClose, CrashReportLeavesOnlyTheZip)
{
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 missing";
    ASSERT_NE(ExceptDialog, nullptr);
    const QString Logs = ProgSettingsRoot + "Logs";
    QDir().mkpath(Logs);
    ExceptDialog->SimpleLog().SetLogFileDir(Logs);
    const int32_t Count = CfgCount, Act = CfgActInd;
    // Index 1 of four configurations must appear in the report as " (2 of 4)", because the report
    // counts from one.
    CfgSetCount(4);
    CfgActInd = 1;
    // Static because MainHaltHook is a plain function pointer, and a lambda that captures cannot
    // be converted to one. The value is set separately, since a static is initialised only once.
    static int ExitCode;
    ExitCode = -1;
    QString Asked, Waiting;
    // Both start as true, so the checks below fail if the wait window was never made.
    bool WaitShown = true, CanCancel = true;
    MainAskSendReportHook = [&](const QString &Zip) {
        Asked = Zip;
        // The wait window told what was going on and is gone by now.
        if (WaitMsgForm) {
            Waiting = WaitMsgForm->panWaitMsg->text();
            WaitShown = WaitMsgForm->isVisible();
            CanCancel = WaitMsgForm->btnCancel->isVisible();
        }
        return false;
    };
    MainAskRestartHook = [] { return true; };
    void (*SavedHalt)(int) = MainHaltHook;
    // Records the exit code instead of ending the test process.
    MainHaltHook = [](int Code) { ExitCode = Code; };
    ProgIsStarting = true;
    // Another test may have ended the program's hooks.
    const TExceptReportHook SavedReport = ExceptReportHook;
    ExceptReportHook = MainCrashReport;
    ExceptDialog->ShowException(std::make_exception_ptr(std::runtime_error("test crash")));
    ExceptReportHook = SavedReport;
    // This hook holds references to locals of this test and must not outlive them.
    MainAskSendReportHook = nullptr;
    MainAskRestartHook = nullptr;
    MainHaltHook = SavedHalt;
    CfgActInd = Act;
    CfgSetCount(Count);

    EXPECT_EQ(ExitCode, 100);
    EXPECT_EQ(ProgRestartRequested, 1);
    // Cleared so that the restart request does not carry over into later tests.
    ProgRestartRequested = 0;
    ASSERT_FALSE(Catcher.Messages.isEmpty());
    EXPECT_EQ(Catcher.Messages[0], "test crash");
    const QStringList Left = QDir(Logs).entryList(QDir::Files);
    ASSERT_EQ(Left.size(), 1) << Left.join(",").toStdString();
    EXPECT_TRUE(Left[0].startsWith("except_") && Left[0].endsWith(".zip"));
    EXPECT_EQ(Asked, Logs + "/" + Left[0]);
    EXPECT_EQ(Waiting, "Generating report...");
    EXPECT_FALSE(WaitShown);
    EXPECT_FALSE(CanCancel);
    const QString Listing = PyZip(Logs + "/" + Left[0]);
    // The parts in the zip share the zip's own base name, except Pictora.xml, which keeps its
    // name.
    const QString Base = QFileInfo(Left[0]).completeBaseName();
    for (const QString &Part : {Base + ".txt", Base + ".set", Base + ".dmp", QString("Pictora.xml")})
        EXPECT_TRUE(Listing.contains(Part + " ")) << Listing.toStdString();

    QProcess P;
    // Writes the entry through stdout.buffer, so Python passes the report's bytes on without
    // decoding them or changing line ends.
    P.start(QStandardPaths::findExecutable("python3"),
            {"-c", "import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\nsys.stdout.buffer.write(z.read(sys.argv[2]))",
             Logs + "/" + Left[0], Base + ".txt"});
    ASSERT_TRUE(P.waitForFinished(30000));
    const QString Report = QString::fromLatin1(P.readAllStandardOutput());
    EXPECT_TRUE(Report.contains("test crash"));
    EXPECT_TRUE(Report.contains(" (2 of 4)")) << Report.left(2000).toStdString();
    EXPECT_TRUE(Report.contains("***** Tasks list *****"));
}

} // namespace
