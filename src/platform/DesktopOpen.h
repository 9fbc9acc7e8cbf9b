#pragma once
// Stand-in for the shell's "open with the associated application": the
// desktop's default application for a file's type, through xdg-mime and
// xdg-open.
#include <QtCore/QString>

#include <functional>

// Whether the desktop names a default application for the MIME type.
bool DesktopHasHandler(const QString &MimeType);
// Hands the file to the desktop's application for its type; false when the
// desktop names none or it cannot be started. Tests replace it: no test may
// start a real application.
extern std::function<bool(const QString &FileName)> DesktopOpenFileHook;
bool DesktopOpenFile(const QString &FileName);
