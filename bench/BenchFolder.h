// A folder below the system's temporary folder that a benchmark file writes
// its files to, made on first use; ends with "/".
#pragma once

#include <QtCore/QDir>
#include <QtCore/QString>

inline QString BenchFolder(const QString &Name)
{
    const QString D = QDir::tempPath() + "/pictora-bench-" + Name;
    QDir().mkpath(D);
    return D + "/";
}
