#pragma once
// The text of a PDF file as poppler's pdftotext reads it: what a printed page
// holds, read by a program other than the one that wrote it.
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <gtest/gtest.h>

namespace testutil {

// The text of every page of Pdf; a failure of the test when pdftotext is
// missing or fails.
inline QString PdfText(const QString &Pdf)
{
    const QString Tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (Tool.isEmpty()) {
        ADD_FAILURE() << "pdftotext (poppler-utils) is not installed";
        return {};
    }
    QProcess P;
    P.start(Tool, {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    EXPECT_TRUE(P.waitForFinished(60000)) << Pdf.toStdString();
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    return QString::fromUtf8(P.readAllStandardOutput());
}

} // namespace testutil
