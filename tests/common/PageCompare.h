#pragma once
// The printed page against the preview: the page of a PDF file as poppler
// draws it, the paper the preview window shows, and the two compared cell by
// cell, so a picture drawn at another scale or place shows as the cells it
// spoils.
#include "print/PrintPreview_U.h"
#include "print/PrintView_F.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRectF>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QStandardPaths>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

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

// A comment of 390 characters as a user wrote it, its first word "Comment".
inline const char *const LongComment =
    "Comment q1 carbon film on a copper grid, square seven, taken after the beam had settled for a minute at the "
    "lowest dose the camera allows; the ice is thin at the centre and thicker towards the bars, with a few crystals "
    "of contamination near the upper left corner and a crack running from the lower edge into the middle of the "
    "square; a second exposure of this square was left out for drift.";

// The cells of a page of N objects in points: rows of two sharing the area
// inside the margins from four objects on, the page's width in N rows below
// it.
inline std::vector<QRectF> PageCells(int32_t N, int Dpi)
{
    TPrintObject P;
    EXPECT_TRUE(P.UpdatePrinterInfo(false));
    const TPrintMeasures &M = P.Measures();
    const int32_t X0 = M.GutterLeft + P.MarginPixels(pmLeft), Y0 = M.GutterTop + P.MarginPixels(pmTop);
    const int32_t W = M.PhysicalWidth - M.GutterLeft - M.GutterRight - P.MarginPixels(pmLeft) - P.MarginPixels(pmRight);
    const int32_t H =
        M.PhysicalHeight - M.GutterTop - M.GutterBottom - P.MarginPixels(pmTop) - P.MarginPixels(pmBottom);
    const int32_t Rows = N >= 4 ? (N + 1) / 2 : N;
    const auto Pt = [&](int32_t V) { return V * 72.0 / Dpi; };
    std::vector<QRectF> R;
    for (int32_t K = 0; K < N; ++K) {
        const bool Two = N >= 4;
        const int32_t L = X0 + (Two && K % 2 ? W / 2 : 0), Rt = Two && K % 2 == 0 ? X0 + W / 2 : X0 + W;
        const int32_t T = Y0 + (Two ? K / 2 : K) * (H / Rows);
        R.push_back(QRectF(QPointF(Pt(L), Pt(T)), QPointF(Pt(Rt), Pt(T + H / Rows))));
    }
    return R;
}


// The words pdftotext finds on the page inside Cell (points), in reading
// order: line by line from the top, each line from the left.
inline QStringList WordsInCell(const QString &BboxHtml, const QRectF &Cell)
{
    struct TWord {
        double X, Y;
        QString Text;
    };
    std::vector<TWord> Words;
    static const QRegularExpression Re(
        R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re");
    for (auto It = Re.globalMatch(BboxHtml); It.hasNext();) {
        const auto M = It.next();
        const QRectF R(QPointF(M.captured(1).toDouble(), M.captured(2).toDouble()),
                       QPointF(M.captured(3).toDouble(), M.captured(4).toDouble()));
        if (Cell.adjusted(-1, -1, 1, 1).contains(R)) {
            QString T = M.captured(5);
            T.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
            Words.push_back({R.left(), R.top(), T});
        }
    }
    std::stable_sort(Words.begin(), Words.end(), [](const TWord &A, const TWord &B) {
        return std::abs(A.Y - B.Y) > 2 ? A.Y < B.Y : A.X < B.X;
    });
    QStringList Out;
    for (const TWord &W : Words)
        Out << W.Text;
    return Out;
}

// What is wrong with the comment Shown on the page (the words from its
// first on) for a comment Full: its words in order, either all of them or
// the last one shown ending with an ellipsis. Empty when nothing is wrong;
// Cut tells whether the comment was shortened.
inline QString CommentFault(QStringList Shown, const QString &Full, bool &Cut)
{
    const QChar Ell(0x2026);
    const QStringList Want = Full.split(' ', Qt::SkipEmptyParts);
    // A lone ellipsis belongs to the word before it.
    if (Shown.size() > 1 && Shown.last() == QString(Ell)) {
        Shown.removeLast();
        Shown.last() += Ell;
    }
    Cut = Shown.size() < Want.size() || (!Shown.isEmpty() && Shown.last().endsWith(Ell));
    if (Shown.isEmpty())
        return QStringLiteral("the comment is not shown");
    if (Shown.size() > Want.size())
        return "more than the comment: " + Shown.join(' ');
    for (qsizetype I = 0; I + 1 < Shown.size(); ++I)
        if (Shown[I] != Want[I])
            return "word " + QString::number(I) + " is " + Shown[I] + ", not " + Want[I];
    const QString &Last = Shown.last();
    const QString &Own = Want[Shown.size() - 1];
    if (!Cut)
        return Last == Own ? QString() : "the last word is " + Last + ", not " + Own;
    if (!Last.endsWith(Ell))
        return "cut after \"" + Last + "\" without an ellipsis";
    const QString Stem = Last.chopped(1);
    if (!Own.startsWith(Stem) && !(Stem.isEmpty() && Shown.size() > 1))
        return "the last word " + Last + " is not the start of " + Own;
    return QString();
}

// The words of the comment printed in Cell of the first page of Pdf, from
// its first word First on (empty when First is not there).
inline QStringList PrintedCommentWords(const QString &Pdf, const QRectF &Cell, const QString &First)
{
    const QString Html = Pdf + QStringLiteral(".html");
    QProcess P;
    P.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {QStringLiteral("-bbox"), Pdf, Html});
    EXPECT_TRUE(P.waitForFinished(60000)) << Pdf.toStdString();
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    QFile F(Html);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    const QStringList Words = WordsInCell(QString::fromUtf8(F.readAll()), Cell);
    const qsizetype At = Words.indexOf(First);
    return At < 0 ? QStringList() : Words.mid(At);
}

} // namespace testutil
