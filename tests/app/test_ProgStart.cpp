// The start before any form: the monitor parameter and a table of folder
// fixtures, each giving its exit code and message.
#include "app/Main_F.h"
#include "app/ProgMain.h"

#include "MessageCatcher.h"
#include "TestUtil.h"
#include "app/Settings_U.h"
#include "core/Config_H.h"
#include "app/Main_U.h"
#include "core/Events_H.h"
#include "core/Service_L.h"
#include "platform/Messages.h"
#include "platform/SpecialFolders.h"
#include "services/ChmHelp_L.h"
#include "services/EventProc_L.h"
#include "services/Except_L.h"
#include "services/HookSysMsg_F.h"
#include "services/ProgVersion_L.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(ProgStart, MonitorParameter)
{
    struct Case {
        QStringList Args;
        int32_t Monitors;
        int32_t Expected;
    };
    const Case Cases[] = {
        {{}, 2, -1},
        {{"/mon:2"}, 1, 1},
        {{"/mon:x"}, 2, -1},
        {{"/mon:-5"}, 2, -1},
        {{"/mon:0", "file.tif", "/mon:1"}, 2, 1},
        // Only the switch itself counts, not a path or word holding it.
        {{"x/mon:2"}, 3, -1},
        {{"/data/mon:1/a.tif"}, 3, -1},
        {{"/mon:1", "/home/u/x/mon:2"}, 3, 1},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Args.join(' ').toStdString());
        EXPECT_EQ(ProgParseMonitor(C.Args, C.Monitors), C.Expected);
    }
}

class ProgFoldersTest : public ::testing::Test {
public:
    void SetUp() override
    {
        FSaved = {ProgDataFolder, ProgSettingsRoot, ProgSettingsFolder, ProgDocFolder, ProgExeFolder, ProgRegKey,
                  ProgVersionText};
        FSavedNum = ProgVersionNum;
        Base = testutil::MakeTempFolder(QStringLiteral("start%1")) + QLatin1Char('/');
        for (const char *F : {"common", "docs", "exe"})
            QDir().mkpath(Base + QLatin1String(F));
        Places = {Base + "common", Base + "docs", Base + "exe/pictora-viewer"};
        ProgExeFolder = Base + "exe/";
        Errors.clear();
        ReadOnly.clear();
        ProgErrorBoxHook = [this](const QString &Text) { Errors << Text; };
    }
    void TearDown() override
    {
        ProgErrorBoxHook = nullptr;
        ProgDataFolder = FSaved[0];
        ProgSettingsRoot = FSaved[1];
        ProgSettingsFolder = FSaved[2];
        ProgDocFolder = FSaved[3];
        ProgExeFolder = FSaved[4];
        ProgRegKey = FSaved[5];
        ProgVersionText = FSaved[6];
        ProgVersionNum = FSavedNum;
        // Give back write access so that the temporary folders can go.
        for (const QString &P : ReadOnly)
            QFile::setPermissions(P, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ReadOnly.clear();
    }
    void MakeFile(const QString &Path)
    {
        QDir().mkpath(QFileInfo(Path).absolutePath());
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    void MakeReadOnlyDir(const QString &Path)
    {
        QDir().mkpath(Path);
        QFile::setPermissions(Path, QFile::ReadOwner | QFile::ExeOwner);
        ReadOnly << Path;
    }

    QString Base;
    TProgStartPlaces Places;
    QStringList Errors;
    QStringList ReadOnly;
    QStringList FSaved;
    uint32_t FSavedNum = 0;
};

TEST_F(ProgFoldersTest, ExitCodesAndTexts)
{
    struct Case {
        const char *Name;
        std::function<void(ProgFoldersTest &)> Prepare;
        int32_t Code;
        const char *Folder; // of the message, below Base
        bool Permission;    // the write-permission text, else the creation text
    };
    const Case Cases[] = {
        {"no common folder", [](ProgFoldersTest &T) { QDir(T.Base + "common").removeRecursively(); },
         30, "common", true},
        {"data folder is a file", [](ProgFoldersTest &T) { T.MakeFile(T.Base + "common/Pictora"); },
         40, "common/Pictora/", false},
        {"logs is a file", [](ProgFoldersTest &T) { T.MakeFile(T.Base + "common/Pictora/Logs"); },
         50, "common/Pictora/Logs/", false},
        {"swap is a file", [](ProgFoldersTest &T) { T.MakeFile(T.Base + "common/Pictora/Swap"); },
         60, "common/Pictora/Swap/", false},
        {"data folder read-only", [](ProgFoldersTest &T) { T.MakeReadOnlyDir(T.Base + "common/Pictora"); },
         41, "common/Pictora/", true},
        {"logs read-only", [](ProgFoldersTest &T) { T.MakeReadOnlyDir(T.Base + "common/Pictora/Logs"); },
         51, "common/Pictora/Logs/", true},
        {"swap read-only", [](ProgFoldersTest &T) { T.MakeReadOnlyDir(T.Base + "common/Pictora/Swap"); },
         61, "common/Pictora/Swap/", true},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        const auto Check = [&] {
            TearDown();
            SetUp();
            C.Prepare(*this);
            EXPECT_EQ(ProgPrepareFolders(Places), C.Code);
            ASSERT_EQ(Errors.size(), 1) << Errors.join('|').toStdString();
            const QString Folder = Base + QLatin1String(C.Folder);
            const QString Text = C.Permission
                                     ? ProgWritePermissionText(Folder)
                                     : QStringLiteral("Pictora has failed to create folder %1.").arg(Folder);
            EXPECT_EQ(Errors[0], Text);
        };
        // The read-only folders (codes 41, 51, 61) only bind a user who is
        // not the superuser.
        if (C.Code % 10 == 1)
            testutil::RunUnprivileged(Check);
        else
            Check();
    }
    EXPECT_EQ(ProgWritePermissionText("/x/"),
              QStringLiteral("You have not WRITE PERMISSIONS for folder\r\"/x/.\"\rThey are needed for Pictora.\r"
                             "Program will be closed.\r\rPlease contact your administrator!"));
}

TEST_F(ProgFoldersTest, SettingsRootAndSwap)
{
    // Nothing anywhere: the data folder holds the settings, which are made.
    EXPECT_EQ(ProgPrepareFolders(Places), 0);
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_EQ(ProgSettingsRoot, Base + "common/Pictora/");
    EXPECT_EQ(ProgSettingsFolder, Base + "common/Pictora/pctv_Settings/");
    EXPECT_TRUE(QFileInfo(ProgSettingsFolder).isDir());
    EXPECT_TRUE(QFileInfo(Base + "common/Pictora/Logs").isDir());
    EXPECT_EQ(ProgDocFolder, Base + "docs/Pictora Viewer/");

    // Settings beside the program win over a data folder without them.
    TearDown();
    SetUp();
    MakeFile(Base + "exe/pctv_Settings/Pictora.xml");
    QDir().mkpath(Base + "common/Pictora/Cashe");
    QDir().mkpath(Base + "common/Pictora/Cache");
    EXPECT_EQ(ProgPrepareFolders(Places), 0);
    EXPECT_EQ(ProgSettingsRoot, Base + "exe/");
    EXPECT_TRUE(QFileInfo(Base + "exe/Logs").isDir());
    EXPECT_TRUE(QFileInfo(Base + "common/Pictora/Swap").isDir());
    EXPECT_FALSE(QFileInfo::exists(Base + "common/Pictora/Cashe"));
    EXPECT_TRUE(QFileInfo(Base + "common/Pictora/Cache").isDir());
}

TEST_F(ProgFoldersTest, StartStepsReadSettingsAndKeepEnglish)
{
    QDir().mkpath(Base + "common/Pictora/pctv_Settings");
    QFile F(Base + "common/Pictora/pctv_Settings/Pictora.xml");
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("<?xml version=\"1.0\"?>\n<Pictora><Language>eNGLISH</Language></Pictora>\n");
    F.close();
    const bool Starting = ProgIsStarting;
    const QString LogDir = ExceptDialog->SimpleLog().LogFileDir();
    EXPECT_EQ(ProgStartSteps({"/mon:0", "/file:/a folder/b.tif"}, 1, Places), 0);
    ProgIsStarting = Starting;
    // The start's own files wait for the deferred start-up's 3236.
    EXPECT_TRUE(MainSplitCmdLine(ProgPendingCmdLine).contains("/file:/a folder/b.tif"));
    ProgPendingCmdLine.clear();
    // Exceptions are tracked and logged into the Logs folder from here on.
    EXPECT_TRUE(ExceptTracking());
    EXPECT_EQ(ExceptDialog->SimpleLog().LogFileDir(), Base + "common/Pictora/Logs/");
    ExceptRemoveHandlers();
    ExceptDialog->SimpleLog().SetLogFileDir(LogDir);
    // The version is known before the About form exists.
    EXPECT_FALSE(ProgVersionText.isEmpty());
    EXPECT_NE(ProgVersionNum, 1000u);
    EXPECT_EQ(ProgMonitorInd, 0);
    EXPECT_EQ(ProgExeFolder, Base + "exe/");
    // Until the settings name a folder: the user's pictures.
    EXPECT_EQ(FileDlgPathToImages, PlatGetSpecialFolder(TSpecialFolder::Pictures));
    EXPECT_EQ(ProgLanguage, QStringLiteral("eNGLISH"));
    EXPECT_EQ(HelpSystem.HelpFile, QStringLiteral("Pictora.chm"));
    EXPECT_TRUE(QFileInfo(Base + "docs/Pictora Viewer/Gallery").isDir());
    FileDlgPathToImages.clear();
    ProgLanguage.clear();
}

// The run counter counts normal ends of one version in a row; the settings
// file is the shut-down's, and the exit steps leave it as it is.
TEST_F(ProgFoldersTest, ExitStepsCountRunsAndLeaveSettings)
{
    ASSERT_EQ(ProgPrepareFolders(Places), 0);
    ProgRegKey = QStringLiteral("Software\\Vantrel\\RunCount %1").arg(QFileInfo(Base).fileName());
    QFile F(ProgSettingsFolder + "Pictora.xml");
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("<?xml version=\"1.0\"?>\n<Pictora><FileDlg><PathToImages>/old/</PathToImages></FileDlg></Pictora>\n");
    F.close();
    FileDlgPathToImages = QStringLiteral("/new/");
    struct Step {
        uint32_t Version;
        int32_t LoopCode;
        uint32_t Last;
        int32_t Count;
    };
    const Step Steps[] = {{7, 0, 7, 1}, {7, 0, 7, 2}, {7, 100, 7, 2}, {8, 0, 8, 1}, {7, 0, 7, 1}};
    for (const Step &S : Steps) {
        SCOPED_TRACE(S.Version * 1000 + S.LoopCode);
        ProgVersionNum = S.Version;
        EXPECT_EQ(ProgExitSteps(S.LoopCode), S.LoopCode);
        int32_t Count = 0;
        EXPECT_EQ(SvcReadLastVersionRun(ProgRegKey, Count), S.Last);
        EXPECT_EQ(Count, S.Count);
    }
    FileDlgPathToImages.clear();
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_TRUE(F.readAll().contains("<PathToImages>/old/</PathToImages>"));
}

// Closing the main window ends the run: its shut-down writes the exit's
// settings and frees the run's buffers, and nothing after the loop does
// either again. What the test changes once the window is gone stays.
TEST_F(ProgFoldersTest, WindowCloseStoresAndFreesOnce)
{
    ASSERT_EQ(ProgPrepareFolders(Places), 0);
    ProgRegKey = QStringLiteral("Software\\Vantrel\\Close %1").arg(QFileInfo(Base).fileName());
    ProgInstallHooks(); // the settings files are written through them
    const QString Xml = ProgSettingsFolder + "Pictora.xml";
    FileDlgPathToImages = QStringLiteral("/new/");
    testutil::TMessageCatcher Catcher;
    ProgIsStarting = true;
    MainCloseAccepted = 0;
    QByteArray AtClose;
    // Closed once the deferred start-up has ended the starting state; a loop
    // that does not end is ended with another code.
    QTimer Closer;
    Closer.setInterval(20);
    QObject::connect(&Closer, &QTimer::timeout, [&] {
        if (ProgIsStarting || !MainForm)
            return;
        Closer.stop();
        QObject::connect(MainForm.data(), &QObject::destroyed, [&] {
            QFile F(Xml);
            if (F.open(QIODevice::ReadWrite)) {
                AtClose = F.readAll();
                F.resize(0);
                F.write(QByteArray(AtClose).replace("<PathToImages>/new/</PathToImages>",
                                                    "<PathToImages>/later/</PathToImages>"));
            }
            ExceptAddonText = QStringLiteral("after the window");
        });
        MainForm->close();
    });
    Closer.start();
    QTimer Limit;
    Limit.setSingleShot(true);
    QObject::connect(&Limit, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    Limit.start(30000);
    EXPECT_EQ(ProgRunLoop(), 0);
    Limit.stop();
    EXPECT_TRUE(AtClose.contains("<PathToImages>/new/</PathToImages>")) << AtClose.constData();
    QFile F(Xml);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_TRUE(F.readAll().contains("<PathToImages>/later/</PathToImages>"));
    // A second free would have started a trace of its own.
    EXPECT_EQ(ExceptAddonText, QStringLiteral("after the window"));
    EXPECT_EQ(ActImgBuff, nullptr);
    ExceptAddonText.clear();
    FileDlgPathToImages.clear();
    EvtInit();
    HookDeviceChangeProc = nullptr;
    MainImgChangedHook = nullptr;
    MainFreeRecentLists();
    MainCloseAccepted = 0;
    MainTimerGuard = false;
}

// The loop runs with the main window shown; the deferred start-up reaches it once,
// and only a normal end is counted.
TEST_F(ProgFoldersTest, RunLoopPostsDeferredStartOnce)
{
    ASSERT_EQ(ProgPrepareFolders(Places), 0);
    ProgRegKey = QStringLiteral("Software\\Vantrel\\RunLoop %1").arg(QFileInfo(Base).fileName());
    ProgVersionNum = 1234;
    struct Watch : QObject {
        int Count = 0;
        bool ToShownWindow = true;
        bool eventFilter(QObject *Target, QEvent *Event) override
        {
            if (PlatIsMessage(Event, MainMsgDeferredStartUp)) {
                ++Count;
                auto *W = qobject_cast<TMainForm *>(Target);
                ToShownWindow = ToShownWindow && W && W->isVisible() && W == MainForm &&
                                W->windowTitle().startsWith(QStringLiteral("Pictora ["));
            }
            return false;
        }
    } Watcher;
    qApp->installEventFilter(&Watcher);
    // The deferred start-up runs inside; its messages are caught.
    testutil::TMessageCatcher Catcher;
    for (const int32_t Code : {0, 3}) {
        SCOPED_TRACE(Code);
        Watcher.Count = 0;
        ProgIsStarting = true;
        QTimer::singleShot(300, [Code] { QCoreApplication::exit(Code); });
        EXPECT_EQ(ProgRunLoop(), Code);
        // A loop ended without the window's shut-down leaves its watch lists.
        ImgBuffDefaultsWatcher.reset();
        ToolPropsWatcher.reset();
        EXPECT_EQ(Watcher.Count, 1);
        EXPECT_TRUE(Watcher.ToShownWindow);
        int32_t Count = 0;
        EXPECT_EQ(SvcReadLastVersionRun(ProgRegKey, Count), 1234u);
        EXPECT_EQ(Count, 1);
    }
    qApp->removeEventFilter(&Watcher);
    // The start-up's handlers and hooks go with it: later tests meet none.
    EvtInit();
    HookDeviceChangeProc = nullptr;
    MainImgChangedHook = nullptr;
    MainFreeRecentLists();
}

} // namespace

namespace {

// The built program, started twice over one root: the second start reaches
// the first and ends with 10.
TEST(ProgStartProcess, SecondStartEndsWithTen)
{
    const QString Exe = QCoreApplication::applicationDirPath() + QStringLiteral("/../pictora-viewer");
    if (!QFileInfo(Exe).isExecutable())
        GTEST_SKIP() << "program not built beside the tests";
    const QString Root = testutil::MakeTempFolder(QStringLiteral("twice%1"));
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("PICTORA_ROOT"), Root);
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess First;
    First.setProcessEnvironment(Env);
    First.start(Exe, {});
    ASSERT_TRUE(First.waitForStarted(10000));
    // It listens before it makes its folders: once they are there, a second start finds it.
    const QString Logs = Root + QStringLiteral("/CommonAppData/Pictora/Logs");
    for (int I = 0; I < 200 && !QFileInfo(Logs).isDir(); ++I)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo(Logs).isDir());
    QProcess Second;
    Second.setProcessEnvironment(Env);
    Second.start(Exe, {QStringLiteral("/mon:1")});
    ASSERT_TRUE(Second.waitForFinished(20000));
    EXPECT_EQ(Second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Second.exitCode(), 10);
    First.terminate();
    if (!First.waitForFinished(10000)) {
        First.kill();
        First.waitForFinished(5000);
    }
}

} // namespace
