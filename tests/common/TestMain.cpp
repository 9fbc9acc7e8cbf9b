// Test entry point: every run gets its own PICTORA_ROOT so that no test writes
// to the real home folder, and the modules start as in the program.
#include "TestUtil.h"
#include "core/Config_H.h"
#include "core/CoreInit.h"
#include "platform/DesktopOpen.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {
QTemporaryDir *g_root = nullptr;
// A child run as another user works below a root of its own.
QString g_rootOverride;
}

namespace testutil {
// Constant-initialised, so that a test program's own start-up may replace it
// from a static initialiser.
TStartUp StartUp{CoreInit, CoreDone};

QString RootFolder() { return g_rootOverride.isEmpty() ? g_root->path() : g_rootOverride; }

void SetRootFolder(const QString &Path)
{
    g_rootOverride = Path;
    qputenv("PICTORA_ROOT", RootFolder().toLocal8Bit());
}

QString MakeTempFolder(const QString &hint)
{
    const QString path = RootFolder() + "/" + hint + "_" +
                         QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(path);
    return path;
}
} // namespace testutil

int main(int argc, char **argv)
{
    QTemporaryDir root;
    g_root = &root;
    qputenv("PICTORA_ROOT", root.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No test hands a file to a real application of the desktop.
    DesktopOpenFileHook = [](const QString &) { return true; };
    ::testing::InitGoogleTest(&argc, argv);
    testutil::StartUp.Init();
    // A test that never prepares the program's folders still keeps its session
    // file in this run: test programs run side by side.
    if (ProgSettingsRoot.isEmpty())
        ProgSettingsRoot = root.path() + "/";
    const int rc = RUN_ALL_TESTS();
    testutil::StartUp.Done();
    g_root = nullptr;
    return rc;
}
