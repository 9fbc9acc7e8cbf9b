// Test entry point: every run gets its own PICTORA_ROOT, HOME, temporary
// folder and current folder, so that no test writes outside them, and the
// modules start as in the program.
#include "TestUtil.h"
#include "core/Config_H.h"
#include "core/CoreInit.h"
#include "platform/DesktopOpen.h"
#include "platform/SpecialFolders.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include <cstdio>

namespace {
QTemporaryDir *g_root = nullptr;
// A child run as another user works below a root of its own.
QString g_rootOverride;
// The temporary folder the run was started with; the run's root is private.
QString g_outerTemp;

// HOME, the temporary and runtime folders and the XDG folders below Root, so
// that neither the program nor Qt writes to the user's own.
void UseRootEnvironment(const QString &Root)
{
    qputenv("PICTORA_ROOT", Root.toLocal8Bit());
    const QString Home = Root + "/Home", Temp = Root + "/Temp", Runtime = Root + "/Runtime";
    for (const QString &F : {Home, Temp, Runtime})
        QDir().mkpath(F);
    QFile::setPermissions(Runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", Home.toLocal8Bit());
    qputenv("TMPDIR", Temp.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", Runtime.toLocal8Bit());
    for (const char *V : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(V);
}

// Every entry below Folder, as paths relative to it.
QStringList TestMainEntries(const QString &Folder)
{
    QStringList Names;
    QDirIterator It(Folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (It.hasNext())
        Names << QDir(Folder).relativeFilePath(It.next());
    Names.sort();
    return Names;
}
} // namespace

namespace testutil {
// Constant-initialised, so that a test program's own start-up may replace it
// from a static initialiser.
TStartUp StartUp{CoreInit, CoreDone};

QString RootFolder() { return g_rootOverride.isEmpty() ? g_root->path() : g_rootOverride; }

QString OuterTempFolder() { return g_outerTemp; }

void SetRootFolder(const QString &Path)
{
    g_rootOverride = Path;
    UseRootEnvironment(RootFolder());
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
    g_outerTemp = QDir::tempPath();
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "no temporary folder for the test run in %s\n", qPrintable(g_outerTemp));
        return 1;
    }
    g_root = &root;
    UseRootEnvironment(root.path());
    // Whatever a test writes to a relative path lands here, where the end of
    // the run finds it.
    const QString Cwd = root.path() + "/Cwd";
    QDir().mkpath(Cwd);
    QDir::setCurrent(Cwd);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No test hands a file to a real application of the desktop.
    DesktopOpenFileHook = [](const QString &) { return true; };
    ::testing::InitGoogleTest(&argc, argv);
    testutil::StartUp.Init();
    // Tests that never prepare the program's folders still find them in this
    // run: test programs run side by side.
    if (ProgSettingsRoot.isEmpty())
        ProgSettingsRoot = root.path() + "/";
    if (ProgSettingsFolder.isEmpty())
        ProgSettingsFolder = CfgMakeSettingsFolder(ProgSettingsRoot);
    if (ProgDataFolder.isEmpty())
        ProgDataFolder = CfgMakeDataFolder(PlatGetSpecialFolder(TSpecialFolder::CommonAppData));
    if (ProgDocFolder.isEmpty())
        ProgDocFolder = CfgMakeDocFolder(PlatGetSpecialFolder(TSpecialFolder::Documents));
    int rc = RUN_ALL_TESTS();
    testutil::StartUp.Done();
    const QStringList Stray = TestMainEntries(Cwd);
    if (!Stray.isEmpty()) {
        std::fprintf(stderr, "written to the current folder instead of a folder of the run: %s\n",
                     qPrintable(Stray.join(QStringLiteral(", "))));
        rc = 1;
    }
    g_root = nullptr;
    return rc;
}
