#include "platform/DesktopOpen.h"

#include <QtCore/QMimeDatabase>
#include <QtCore/QProcess>

bool DesktopHasHandler(const QString &MimeType)
{
    QProcess P;
    P.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), MimeType});
    if (!P.waitForFinished(5000))
        return false;
    return P.exitCode() == 0 && !P.readAllStandardOutput().trimmed().isEmpty();
}

std::function<bool(const QString &)> DesktopOpenFileHook = [](const QString &FileName) {
    // xdg-open reports a missing handler only after it was detached, so the
    // handler is asked for first.
    const QString Type = QMimeDatabase().mimeTypeForFile(FileName, QMimeDatabase::MatchExtension).name();
    return DesktopHasHandler(Type) && QProcess::startDetached(QStringLiteral("xdg-open"), {FileName});
};

bool DesktopOpenFile(const QString &FileName)
{
    return DesktopOpenFileHook && DesktopOpenFileHook(FileName);
}
