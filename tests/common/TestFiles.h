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

} // namespace testutil
