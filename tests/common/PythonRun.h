#pragma once
// Python's standard library as the independent reader and writer of texts
// the program shares with other programs.
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace testutil {

// The system's interpreter first: it starts at once. Empty when none.
inline QString PythonExe()
{
    const QString System = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    return System.isEmpty() ? QStandardPaths::findExecutable("python3") : System;
}

// Runs Script with Args; its standard output.
inline QByteArray PythonRun(const QString &Script, const QStringList &Args = {}, const QByteArray &Input = {})
{
    QProcess P;
    P.start(PythonExe(), QStringList{"-c", Script} + Args);
    if (!Input.isEmpty())
        P.write(Input);
    P.closeWriteChannel();
    EXPECT_TRUE(P.waitForFinished(30000));
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    return P.readAllStandardOutput();
}

} // namespace testutil
