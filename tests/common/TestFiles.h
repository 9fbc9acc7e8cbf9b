#pragma once
// Whole files in and out, for tests that hand a file to the code or check
// what it wrote.
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <gtest/gtest.h>

namespace testutil {

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadFileBytes(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Creates or replaces the file with Data; a failed test when it cannot.
inline void WriteFileBytes(const QString &Name, const QByteArray &Data)
{
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly)) << Name.toStdString();
    ASSERT_EQ(F.write(Data), Data.size());
}

// Copies a file a test made into the folder named by PICTORA_SEED_DIR, when
// set: how the fuzz seeds of the file readers are made.
inline void KeepAsSeed(const QString &File, const QString &Name)
{
    const QString Dir = qEnvironmentVariable("PICTORA_SEED_DIR");
    if (!Dir.isEmpty())
        QFile::copy(File, Dir + "/" + Name);
}

} // namespace testutil
