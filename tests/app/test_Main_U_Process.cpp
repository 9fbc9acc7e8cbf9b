// The built program in its own process: the start-up finishes, a second
// start hands over its command line and ends with 10, and SIGTERM closes
// the first through its close sequence.
#include "TestUtil.h"
#include "app/Main_U.h"
#include "services/EventProc_L.h"
#include "services/Service_L_Ctrl.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString Exe() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../pictora-viewer"); }

QProcessEnvironment Env(const QString &Root)
{
    QProcessEnvironment E = QProcessEnvironment::systemEnvironment();
    E.insert("PICTORA_ROOT", Root);
    E.insert("QT_QPA_PLATFORM", "offscreen");
    return E;
}

bool WaitFor(const std::function<bool()> &Done, int Ms)
{
    for (int I = 0; I < Ms / 50 && !Done(); ++I)
        QThread::msleep(50);
    return Done();
}

TEST(MainProcess, StartHandOverAndTerminate)
{
    if (!QFileInfo(Exe()).isExecutable())
        GTEST_SKIP() << "program not built beside the tests";
    const QString Root = testutil::MakeTempFolder("run");
    const QString Data = Root + "/CommonAppData/Pictora/";
    QProcess First;
    First.setProcessEnvironment(Env(Root));
    First.start(Exe(), {});
    ASSERT_TRUE(First.waitForStarted(10000));
    // The deferred start-up has finished once the session file is there.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(Data + "Session.xml"); }, 30000));

    QProcess Second;
    Second.setProcessEnvironment(Env(Root));
    Second.start(Exe(), {"/file:" + Root + "/some image.tif"});
    ASSERT_TRUE(Second.waitForFinished(20000));
    EXPECT_EQ(Second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Second.exitCode(), 10);

    First.terminate();
    ASSERT_TRUE(First.waitForFinished(20000));
    EXPECT_EQ(First.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(First.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(Data + "Session.xml"));
    for (const char *F : {"Pictora.xml", "PCT_WND_1.xml"})
        EXPECT_TRUE(QFileInfo::exists(Data + "pctv_Settings/" + F)) << F;
}

// The first instance receives what a second start of the built program
// names, and posts 3236 with it.
TEST(MainProcess, SecondStartHandsOverItsCommandLine)
{
    if (!QFileInfo(Exe()).isExecutable())
        GTEST_SKIP() << "program not built beside the tests";
    const QString Title = "Pictora Viewer";
    const QString App = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(Title);
    ASSERT_TRUE(SvcInstanceListen(Title));
    EvtInit();
    CommonServerID = EvtRegisterServer(EvtNameCommonServer);
    SvcInstanceCmdLineHook = MainHandOver;
    ProgPendingCmdLine.clear();

    QProcess Second;
    Second.setProcessEnvironment(Env(qEnvironmentVariable("PICTORA_ROOT")));
    const QString File = "/file:/tmp/a folder/image 1.tif";
    Second.start(Exe(), {File, "/dir:/x"});
    ASSERT_TRUE(Second.waitForStarted(10000));
    // The hand-over is read here as the socket's data arrive, possibly after the second start ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Second.state() == QProcess::NotRunning && !ProgPendingCmdLine.isEmpty(); },
                                20000));
    EXPECT_EQ(Second.exitCode(), 10);
    const QStringList Tokens = MainSplitCmdLine(ProgPendingCmdLine);
    ASSERT_EQ(Tokens.size(), 3) << ProgPendingCmdLine.toStdString();
    EXPECT_TRUE(QFileInfo(Tokens[0]).fileName() == "pictora-viewer");
    EXPECT_EQ(Tokens[1], File);
    EXPECT_EQ(Tokens[2], "/dir:/x");
    const tMsgBuffEP Q = EvtQueueItems();
    EXPECT_EQ(std::count_if(Q.begin(), Q.end(), [](const tMessageEP &M) { return M.EventID == EvtCmdOpenPending; }), 1);

    SvcInstanceCmdLineHook = nullptr;
    SvcInstanceStop();
    EvtInit();
    QCoreApplication::setApplicationName(App);
}

} // namespace
