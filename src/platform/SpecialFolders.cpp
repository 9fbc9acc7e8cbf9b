/*
 * Turns a folder kind into an absolute path that ends with a slash. PICTORA_ROOT is read anew on
 * each call and decides whether the path is a fixed subfolder of that root or the desktop's
 * standard location; mkpath is then run on it either way. The program's own folder is found
 * separately and does not heed the variable.
 */
#include "platform/SpecialFolders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace {

QString WithSlash(QString Path)
{
    if (!Path.endsWith('/'))
        Path += '/';
    return Path;
}

QString UnderRoot(const QString &Root, TSpecialFolder Folder)
{
    switch (Folder) {
    case TSpecialFolder::CommonAppData: return Root + "/CommonAppData";
    case TSpecialFolder::Documents: return Root + "/Documents";
    case TSpecialFolder::AppData: return Root + "/AppData";
    case TSpecialFolder::Config: return Root + "/Config";
    case TSpecialFolder::Runtime: return Root + "/Runtime";
    case TSpecialFolder::Temp: return Root + "/Temp";
    case TSpecialFolder::Pictures: return Root + "/Pictures";
    }
    return Root;
}

QString FromSystem(TSpecialFolder Folder)
{
    using SP = QStandardPaths;
    switch (Folder) {
    // Linux has no machine-wide folder writable by users; the user's generic
    // data folder plays that part.
    case TSpecialFolder::CommonAppData: return SP::writableLocation(SP::GenericDataLocation);
    case TSpecialFolder::Documents: return SP::writableLocation(SP::DocumentsLocation);
    case TSpecialFolder::AppData: return SP::writableLocation(SP::GenericDataLocation);
    case TSpecialFolder::Config: return SP::writableLocation(SP::GenericConfigLocation);
    case TSpecialFolder::Runtime: return SP::writableLocation(SP::RuntimeLocation);
    case TSpecialFolder::Temp: return SP::writableLocation(SP::TempLocation);
    case TSpecialFolder::Pictures: {
        // Not made when missing: the user's home serves then.
        const QString Pictures = SP::writableLocation(SP::PicturesLocation);
        return !Pictures.isEmpty() && QFileInfo(Pictures).isDir() ? Pictures : QDir::homePath();
    }
    }
    return QDir::homePath();
}

} // namespace

QString PlatGetSpecialFolder(TSpecialFolder Folder)
{
    const QString Root = qEnvironmentVariable("PICTORA_ROOT");
    QString Path = Root.isEmpty() ? FromSystem(Folder) : UnderRoot(Root, Folder);
    // The system may name no location for a kind; an empty path would otherwise resolve to the
    // current directory.
    if (Path.isEmpty())
        Path = QDir::tempPath();
    QDir().mkpath(Path);
    // A relative PICTORA_ROOT is resolved against the current directory here. With the root
    // "/tmp/p", Temp gives "/tmp/p/Temp/".
    return WithSlash(QDir(Path).absolutePath());
}

QString PlatProgramFolder()
{
    // applicationDirPath needs the application object, so the current directory serves before that
    // exists.
    if (QCoreApplication::instance())
        return WithSlash(QCoreApplication::applicationDirPath());
    return WithSlash(QDir::currentPath());
}
