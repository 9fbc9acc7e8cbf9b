#pragma once
// The printed page against the preview: the page of a PDF file as poppler
// draws it, the paper the preview window shows, and the two compared cell by
// cell, so a picture drawn at another scale or place shows as the cells it
// spoils.
#include "print/PrintPreview_U.h"
#include "print/PrintView_F.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <gtest/gtest.h>

#include <cstdlib>

namespace testutil {

// pdftoppm, or empty when poppler-utils is missing.
inline QString PdfToPpm() { return QStandardPaths::findExecutable(QStringLiteral("pdftoppm")); }

// The first page of Pdf drawn by poppler at Dpi and scaled to Size (a null
// image when poppler failed).
inline QImage PdfPageImage(const QString &Pdf, int Dpi, const QSize &Size)
{
    QProcess P;
    P.start(PdfToPpm(), {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"),
                         QStringLiteral("-singlefile"), Pdf, Pdf});
    if (!P.waitForFinished(120000) || P.exitCode() != 0)
        return QImage();
    const QImage Page(Pdf + QStringLiteral(".png"));
    if (Page.isNull())
        return Page;
    return Page.convertToFormat(QImage::Format_RGB32).scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The paper as the preview window paints it.
inline QImage PreviewPaperImage(TPrintObject &P)
{
    QWidget *W = P.ViewForm()->PreviewPaintBox;
    // In the widget's own pixels at any display scale.
    const QImage Box = W->grab().toImage().convertToFormat(QImage::Format_RGB32).scaled(
        W->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Box.copy(QRect(P.VirtualOffset(), P.PageSize()));
}

struct TCellDiff {
    int Col = -1, Row = -1; // the worst cell
    double Worst = 0;       // its mean difference per channel, 0..255
};

// Both images cut into Cols x Rows cells; the cell whose mean colours differ
// most.
inline TCellDiff ComparePageCells(const QImage &A, const QImage &B, int Cols, int Rows)
{
    TCellDiff D;
    if (A.size() != B.size() || A.isNull())
        return {0, 0, 255};
    for (int Row = 0; Row < Rows; ++Row)
        for (int Col = 0; Col < Cols; ++Col) {
            const QRect C(Col * A.width() / Cols, Row * A.height() / Rows, A.width() / Cols, A.height() / Rows);
            double Sa[3] = {0, 0, 0}, Sb[3] = {0, 0, 0};
            for (int y = C.top(); y <= C.bottom(); ++y)
                for (int x = C.left(); x <= C.right(); ++x) {
                    const QRgb Pa = A.pixel(x, y), Pb = B.pixel(x, y);
                    Sa[0] += qRed(Pa), Sa[1] += qGreen(Pa), Sa[2] += qBlue(Pa);
                    Sb[0] += qRed(Pb), Sb[1] += qGreen(Pb), Sb[2] += qBlue(Pb);
                }
            const double N = double(C.width()) * C.height();
            const double Diff = (std::abs(Sa[0] - Sb[0]) + std::abs(Sa[1] - Sb[1]) + std::abs(Sa[2] - Sb[2])) / (3 * N);
            if (Diff > D.Worst)
                D = {Col, Row, Diff};
        }
    return D;
}

// Prints the page the preview shows into Pdf (the printer's output file)
// and expects every cell of the printed page within Tolerance of the
// preview's; the two pictures stay beside the PDF file when they differ.
inline void ExpectPrintedIsPreview(TPrintObject &P, const QString &Pdf, double Tolerance = 24)
{
    const QImage Preview = PreviewPaperImage(P);
    ASSERT_FALSE(Preview.isNull());
    ASSERT_TRUE(P.PrintPage());
    const QImage Printed = PdfPageImage(Pdf, 72, Preview.size());
    ASSERT_FALSE(Printed.isNull()) << "poppler could not read " << Pdf.toStdString();
    const TCellDiff D = ComparePageCells(Printed, Preview, 12, 16);
    EXPECT_LT(D.Worst, Tolerance) << "cell " << D.Col << "," << D.Row << " of " << Pdf.toStdString();
    if (D.Worst >= Tolerance) {
        Preview.save(Pdf + QStringLiteral(".preview.png"));
        Printed.save(Pdf + QStringLiteral(".printed.png"));
    }
}

} // namespace testutil
