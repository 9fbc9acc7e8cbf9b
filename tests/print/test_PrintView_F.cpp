// The preview and settings windows offscreen, the printer's measures, and
// the page printed to a PDF file and saved as SVG, each read by another
// program.
#include "print/PrintPreview_U.h"
#include "print/PrintSettingsChange_F.h"
#include "print/PrintSettings_F.h"
#include "print/PrintView_F.h"

#include "MessageBoxDriver.h"
#include "PageCompare.h"
#include "PythonRun.h"
#include "TestUtil.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A 600-dpi printer with a page of 4800 x 6800 pixels, 100 unprintable
// pixels at every edge.
bool FixedCaps(TPrinterCaps &C)
{
    C = {600, 600, 4800, 6800, 4600, 6600, 100, 100};
    return true;
}

QPicture Filled(int W, int H, QColor Colour)
{
    QPicture P;
    {
        QPainter Pt(&P);
        Pt.fillRect(0, 0, W, H, Colour);
    }
    P.setBoundingRect(QRect(0, 0, W, H));
    return P;
}

QString RunTool(const QString &Program, const QStringList &Args)
{
    QProcess P;
    P.start(Program, Args);
    EXPECT_TRUE(P.waitForFinished(60000));
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    return QString::fromUtf8(P.readAllStandardOutput());
}

TEST(PrintMeasures, PreviewScaleMarginsAndPaper)
{
    testutil::TKeep<std::function<bool(TPrinterCaps &)>> Keep(PrintPrinterCapsHook, FixedCaps);
    TPrintObject P;
    P.ViewForm(); // the preview's 96 pixels per inch
    ASSERT_TRUE(P.UpdatePrinterInfo(true));
    const TPrintMeasures &M = P.Measures();
    EXPECT_EQ(M.XPixPrInch, 100);
    EXPECT_DOUBLE_EQ(M.XPixPrmm, 100 / 25.4);
    EXPECT_EQ(M.PhysicalWidth, 800);
    EXPECT_EQ(M.GutterLeft, 16);
    EXPECT_EQ(M.GutterRight, 800 - 766 - 16);
    EXPECT_EQ(P.MarginPixels(pmLeft), 15);
    P.LayoutPreview(500, 500);
    EXPECT_EQ(P.PageSize(), QSize(349, 494));
    EXPECT_EQ(P.VirtualOffset(), QPoint(74, 2));
    ASSERT_TRUE(P.UpdatePrinterInfo(false));
    EXPECT_EQ(P.Measures().XPixPrInch, 600);

    // A printer coarser than the screen keeps a scale of 1.
    PrintPrinterCapsHook = [](TPrinterCaps &C) {
        C = {72, 72, 600, 800, 600, 800, 0, 0};
        return true;
    };
    ASSERT_TRUE(P.UpdatePrinterInfo(true));
    EXPECT_EQ(P.Measures().XPixPrInch, 72);
}

TEST(PrintMeasures, WithoutPrinterMarginsStayAndNothingPrints)
{
    testutil::TKeep<std::function<bool(TPrinterCaps &)>> Keep(PrintPrinterCapsHook, [](TPrinterCaps &) { return false; });
    TPrintObject P;
    P.SetMargin(pmTop, 9);
    P.ShowPreview(false);
    EXPECT_EQ(P.Margin(pmTop), 9);
    EXPECT_EQ(P.Margin(pmLeft), 4);
    EXPECT_FALSE(P.Measures().Measured);
    // The preview paints an empty paper.
    P.ViewForm()->PreviewPaintBox->grab();
    EXPECT_FALSE(P.PrintPage());
    P.HidePreview();
}

TEST(PrintViewForm, EditorsSliderAndHiding)
{
    testutil::TKeep<std::function<bool(TPrinterCaps &)>> Keep(PrintPrinterCapsHook, FixedCaps);
    TPrintObject P;
    P.Prepare();
    P.SetObjNum(3);
    P.SetComment(1, QStringLiteral("second"));
    P.ShowPreview(false);
    TPrintViewForm &V = *P.ViewForm();
    ASSERT_TRUE(V.isVisible());
    EXPECT_EQ(V.HelpContext, 12800);
    EXPECT_EQ(V.arrCommentsMemo[1]->toPlainText(), "second");
    for (int I = 0; I < 6; ++I)
        EXPECT_EQ(V.arrCommentsMemo[size_t(I)]->isVisible(), I < 3) << I;
    const int H = (V.grbxComments->contentsRect().height() - 55 - 3) / 3;
    EXPECT_EQ(V.arrCommentsMemo[1]->height(), H);
    EXPECT_EQ(V.arrCommentsMemo[2]->height(), H);
    EXPECT_GE(V.arrCommentsMemo[0]->height(), H);

    const int Max[7] = {0, 18, 11, 10, 9, 5, 5};
    for (int N = 1; N <= 6; ++N) {
        P.Prepare();
        P.SetObjNum(N);
        V.tbarObjSize->setValue(0);
        P.ShowPreview(false);
        EXPECT_EQ(V.tbarObjSize->maximum(), Max[N]) << N;
        EXPECT_EQ(P.ObjDecCoeff(), 0) << N;
    }
    V.tbarObjSize->setValue(V.tbarObjSize->maximum() - 2);
    EXPECT_EQ(P.ObjDecCoeff(), 2);

    // Clear empties the editor that last had the focus, the first at start.
    V.arrCommentsMemo[0]->setPlainText("x");
    V.btnClear->click();
    EXPECT_TRUE(V.arrCommentsMemo[0]->toPlainText().isEmpty());
    V.arrCommentsMemo[1]->setPlainText("applied");
    V.btnApply->click();
    EXPECT_EQ(P.GetComment(1), "applied");
    V.chbxWrapComment->click();
    EXPECT_TRUE(P.WrapComment());
    for (QPlainTextEdit *M : V.arrCommentsMemo)
        EXPECT_EQ(M->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    V.CancelBtn->click();
    EXPECT_FALSE(P.Visible());
    EXPECT_TRUE(P.GetComment(1).isEmpty());
}

TEST(PrintSettingsForm, MarginsFontsChecksAndTitles)
{
    testutil::TKeep<std::function<bool(TPrinterCaps &)>> Keep(PrintPrinterCapsHook, FixedCaps);
    TPrintObject P;
    for (const char *N : {"A", "B", "C"})
        P.AddField(QString::fromLatin1(N), 0);
    P.Prepare();
    P.SetObjNum(2);
    P.ShowPreview(false);
    P.ShowSettings();
    TPrintSettingsForm &S = *P.SettingsForm();
    ASSERT_TRUE(S.isVisible());
    ASSERT_EQ(S.chlbFields->count(), 6);
    EXPECT_EQ(S.chlbFields->item(2)->text(), "A");

    // Enter in a margin edit: 7 lies within the printer's bounds, 150 is
    // outside the up-down's range, 2 is on the unprintable border (4 mm).
    const auto Type = [&S](int Side, const char *Text) {
        S.ledMargin[size_t(Side)]->setText(QString::fromLatin1(Text));
        QTest::keyClick(S.ledMargin[size_t(Side)], Qt::Key_Return);
    };
    int Asked = 0;
    const auto Ask = S.OnChangeMargin;
    S.OnChangeMargin = [&](int32_t Side, int32_t V) {
        ++Asked;
        return Ask(Side, V);
    };
    Type(pmLeft, "7");
    EXPECT_EQ(P.Margin(pmLeft), 7);
    EXPECT_EQ(Asked, 1);
    Type(pmLeft, "150");
    EXPECT_EQ(P.Margin(pmLeft), 7);
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(S.ledMargin[pmLeft]->text(), "7");
    Type(pmLeft, "2");
    EXPECT_EQ(P.Margin(pmLeft), 7);
    EXPECT_EQ(S.MarginPosition(pmLeft), 7);

    // Font setup changes the selected fields, or else the current one.
    S.FontDialogHook = [](QFont &F) {
        F = QFont(QStringLiteral("Courier New"), 17);
        return true;
    };
    S.chlbFields->item(2)->setSelected(true);
    S.chlbFields->item(4)->setSelected(true);
    S.btnFontSettings->click();
    EXPECT_EQ(P.GetFieldFont(2).pointSize(), 17);
    EXPECT_EQ(P.GetFieldFont(4).pointSize(), 17);
    EXPECT_NE(P.GetFieldFont(3).pointSize(), 17);
    S.chlbFields->clearSelection();
    S.chlbFields->setCurrentRow(3);
    S.btnFontSettings->click();
    EXPECT_EQ(P.GetFieldFont(3).pointSize(), 17);

    // Invert Check with the comments checked hides the comments group.
    ASSERT_TRUE(P.ViewForm()->grbxComments->isVisible());
    S.btnCheckInvert->click();
    EXPECT_FALSE(P.GetFieldChecked(5));
    EXPECT_FALSE(P.GetFieldChecked(2));
    EXPECT_FALSE(P.ViewForm()->grbxComments->isVisible());
    S.btnCheckAll->click();
    EXPECT_TRUE(P.GetFieldChecked(5));
    EXPECT_EQ(P.Groups()[0], (std::vector<int32_t>{2, 3}));

    // With two objects only titles 1 and 2 can be edited.
    TPrintSettingsChangeForm &T = *S.SettingsChangeForm;
    EXPECT_TRUE(T.TitleCtrl[1]->isEnabled());
    EXPECT_FALSE(T.TitleCtrl[2]->isEnabled());
    T.TitleCtrl[0]->setText("first");
    T.TitleCtrl[1]->setText("second");
    T.btnOk->click();
    EXPECT_EQ(P.GetTitle(0), "first");
    EXPECT_EQ(P.GetTitle(1), "second");
    P.HidePreview();
    EXPECT_FALSE(S.isVisible());
}

// One image with three fields, a comment and a table.
void FillOne(TPrintObject &P)
{
    for (const char *N : {"Exposure", "Size", "Mean"})
        P.AddField(QString::fromLatin1(N), 0);
    const QPicture Pic = Filled(100, 100, Qt::red);
    P.Prepare();
    P.SetPrintObj(0, &Pic);
    P.SetTitle(0, QStringLiteral("GoldGrid"));
    P.SetDateTime(0, QStringLiteral("2026-12-14 08:30:00"));
    P.SetField(0, 2, QStringLiteral("Exposure: 500 ms"));
    P.SetField(0, 3, QStringLiteral("Size: 7 x 5"));
    P.SetField(0, 4, QStringLiteral("Mean: 123.5"));
    P.SetComment(0, QStringLiteral("Carbon film on copper"));
    P.SetObjNum(1);
    TStrGridTable T;
    T.nLenX = 2;
    T.nLenY = 2;
    T.StrArray = {{"Peak", "Copper"}, {"Counts", "4711"}};
    T.ParamsArr = {2, 2};
    P.SetStrGridTable(0, T);
}

struct TPdfPrinter {
    QString File;
    explicit TPdfPrinter(const QString &Name) : File(testutil::MakeTempFolder("pdf") + "/" + Name)
    {
        PrintPrinter().setOutputFormat(QPrinter::PdfFormat);
        PrintPrinter().setResolution(600);
        PrintPrinter().setOutputFileName(File);
    }
    ~TPdfPrinter() { PrintPrinter().setOutputFileName(QString()); }
};

TEST(PrintOutput, PdfHoldsTheTextsInOrderAndThePictureWhereLaidOut)
{
    const QString ToText = QStandardPaths::findExecutable("pdftotext");
    const QString ToPpm = QStandardPaths::findExecutable("pdftoppm");
    if (ToText.isEmpty() || ToPpm.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    TPdfPrinter Pdf("page.pdf");
    TPrintObject P;
    FillOne(P);
    auto *Kept = new QMimeData;
    Kept->setText(QStringLiteral("the user's"));
    QGuiApplication::clipboard()->setMimeData(Kept);
    static QRect Drawn;
    P.OnAfterDrawObj = [](int32_t, QPainter *Pt, const QRect &R, void *) {
        EXPECT_NE(Pt, nullptr);
        Drawn = R;
    };
    P.ShowPreview(false);
    P.ViewForm()->PreviewPaintBox->grab();
    ASSERT_TRUE(P.PrintPage());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "the user's");
    const QString Text = RunTool(ToText, {Pdf.File, "-"});
    qsizetype At = 0;
    // The right field column is read after the left one.
    EXPECT_GT(Text.indexOf("Mean: 123.5"), Text.indexOf("2026-12-14 08:30:00"));
    for (const char *S : {"GoldGrid", "2026-12-14 08:30:00", "Exposure: 500 ms", "Size: 7 x 5",
                          "Carbon film on copper", "Peak", "Counts", "Copper", "4711"}) {
        const qsizetype Next = Text.indexOf(QString::fromLatin1(S), At);
        EXPECT_GE(Next, At) << S << "\n" << Text.toStdString();
        At = std::max(At, Next);
    }

    // The picture lies where the layout put it: origin at border + margin.
    ASSERT_TRUE(P.UpdatePrinterInfo(false));
    const QPoint O(P.Measures().GutterLeft + P.MarginPixels(pmLeft), P.Measures().GutterTop + P.MarginPixels(pmTop));
    const QRect R = Drawn.translated(O);
    ASSERT_GT(R.width(), 600);
    RunTool(ToPpm, {"-r", "50", "-png", "-singlefile", Pdf.File, Pdf.File});
    const QImage Img(Pdf.File + ".png");
    ASSERT_FALSE(Img.isNull());
    const auto At50 = [](QPoint Q) { return Q * 50 / 600; };
    const QColor In = Img.pixelColor(At50(R.center()));
    EXPECT_GT(In.red(), 200);
    EXPECT_LT(In.green(), 60);
    EXPECT_EQ(Img.pixelColor(At50(QPoint(R.left() - 60, R.center().y()))), QColor(Qt::white));
    EXPECT_EQ(Img.pixelColor(At50(QPoint(R.center().x(), R.top() - 30))), QColor(Qt::white));
    P.HidePreview();
}

// A picture as an image window's snapshot holds it: two yellow ruler bands
// with their labels, the image (four coloured quarters) and a tool line.
QPicture SnapshotLike()
{
    QPicture P;
    {
        QPainter Pt(&P);
        QImage Band(400, 40, QImage::Format_RGB32);
        Band.fill(QColor(255, 255, 0));
        {
            QPainter B(&Band);
            QFont F(QStringLiteral("Arial"));
            F.setPixelSize(12);
            B.setFont(F);
            B.drawText(4, 30, QStringLiteral("0"));
            B.drawText(300, 30, QStringLiteral("100"));
        }
        Pt.drawImage(60, 0, Band);
        Pt.drawImage(0, 40, Band.transformed(QTransform().rotate(90)).scaled(60, 300));
        QImage Img(400, 300, QImage::Format_RGB32);
        Img.fill(Qt::black);
        {
            QPainter I(&Img);
            I.fillRect(0, 0, 200, 150, QColor(220, 0, 0));
            I.fillRect(200, 0, 200, 150, QColor(0, 160, 0));
            I.fillRect(0, 150, 200, 150, QColor(0, 0, 220));
            I.setPen(QPen(Qt::white, 6));
            I.drawLine(20, 280, 380, 170);
        }
        Pt.drawImage(QRect(60, 40, 400, 300), Img);
    }
    P.setBoundingRect(QRect(0, 0, 460, 340));
    return P;
}

TEST(PrintOutput, PrintedPageIsThePreviewAtEveryPrinterResolution)
{
    if (testutil::PdfToPpm().isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    for (const int Dpi : {300, 600}) {
        SCOPED_TRACE(Dpi);
        TPdfPrinter Pdf("page.pdf");
        PrintPrinter().setResolution(Dpi);
        TPrintObject P;
        const QPicture Pic = SnapshotLike();
        P.Prepare();
        P.SetPrintObj(0, &Pic);
        P.SetTitle(0, QStringLiteral("Ruled"));
        P.SetObjNum(1);
        P.ShowPreview(false);
        testutil::ExpectPrintedIsPreview(P, Pdf.File);
        P.HidePreview();
    }
    PrintPrinter().setResolution(600);
}

// Checks a page of four to six objects read by pdftotext -bbox and drawn by
// pdftoppm. The list gives, per object, "K x0 y0 x1 y1 word word ...": its
// cell in points and the words of its texts. Every word stands inside the
// page and inside its own cell, no two words overlap, and a cell shows all
// its words, or else an ellipsis ("...") where its texts were shortened
// ("whole" after the drawn page: no text may be shortened). On the drawn
// page the strip above each row's bottom edge is blank: no text is cut
// there ("pictures": pictures reach down to it, the strip is not looked at).
// Prints one line per fault.
const char *const PyCells = R"PY(
import re, sys
from collections import Counter
d = open(sys.argv[1]).read()
W, H = map(float, re.search(r'<page width="([\d.]+)" height="([\d.]+)"', d).groups())
unesc = lambda t: t.replace('&amp;', '&').replace('&lt;', '<').replace('&gt;', '>').replace('&quot;', '"')
words = [(float(a), float(b), float(c), float(e), unesc(t)) for a, b, c, e, t in
         re.findall(r'<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>', d)]
cells = {}
for line in open(sys.argv[2]).read().splitlines():
    f = line.split(' ')
    cells[int(f[0])] = (tuple(map(float, f[1:5])), f[5:])
whole = 'whole' in sys.argv[4:]
ELL = '\u2026'
for x0, y0, x1, y1, t in words:
    if x0 < 0 or y0 < 0 or x1 > W + 0.5 or y1 > H + 0.5:
        print('off the page:', t)
for i in range(len(words)):
    for j in range(i + 1, len(words)):
        a, b = words[i], words[j]
        if min(a[2], b[2]) - max(a[0], b[0]) > 1 and min(a[3], b[3]) - max(a[1], b[1]) > 1:
            print('overlap:', a[4], b[4])
def within(w, c):
    return w[0] >= c[0] - 1 and w[2] <= c[2] + 1 and w[1] >= c[1] - 1 and w[3] <= c[3] + 1
for w in words:
    if not any(within(w, c) for c, _ in cells.values()):
        print('across cells:', w[4], w[:4])
for k, (c, expected) in sorted(cells.items()):
    inside = Counter(w[4] for w in words if within(w, c))
    want = Counter(expected)
    cut = any(ELL in t for t in inside)
    if cut and whole:
        print('object', k, 'shortened:', ' '.join(t for t in inside if ELL in t))
    for t in inside - want:
        if not (ELL in t and any(e.startswith(t.split(ELL)[0]) for e in want)):
            print('object', k, 'shows', t)
    missing = want - inside
    if missing and not cut:
        print('object', k, 'misses', ' '.join(sorted(missing)))
    if cut and not (want & inside):
        print('object', k, 'shows nothing of its texts')
# The drawn page: from 2 pt to 0.25 pt above each cell's bottom edge, where
# a whole line of the cell never reaches, not a dark pixel.
if 'pictures' in sys.argv[4:]:
    sys.exit(0)
pgm = open(sys.argv[3], 'rb').read()
m = re.match(rb'P5\s+(\d+)\s+(\d+)\s+(\d+)\s', pgm)
pw, ph = int(m.group(1)), int(m.group(2))
pix = pgm[m.end():]
rows = [pix[y * pw:(y + 1) * pw] for y in range(ph)]
sx, sy = pw / W, ph / H
for k, (c, _) in sorted(cells.items()):
    for y in range(int((c[3] - 2) * sy) + 1, int((c[3] - 0.25) * sy)):
        dark = [x for x in range(int(c[0] * sx) + 1, int(c[2] * sx) - 1) if rows[y][x] < 128]
        if dark:
            print('object', k, 'has ink just above its bottom edge at x', dark[0] / sx, 'y', y / sy)
            break
)PY";

const char *const CellFieldNames[] = {"Exposure",    "Size",         "Data type",   "Magnification",
                                     "Minimum",     "Maximum",      "Mean",        "RMS",
                                     "Image Info",  "Metric Units", "Tool info",   "Binning",
                                     "Sensor bits", "Spectrum magnification", "Energy loss", "High voltage"};


struct TPaper {
    QPageSize::PageSizeId Size;
    QPageLayout::Orientation Orientation;
    int Dpi;
};

// N images with all the fields the main window prints, printed on Paper:
// objects whose texts differ in length: a long comment on the second (on
// the only one of a page of one; Comment1 when given), a 16-bit data type and a long info text on another, a tool
// readout of three lines on a third; with Repeat the objects past the
// fourth repeat the first ones' texts. Texts gets each object's texts.
void PrintCellsPage(int32_t N, const TPaper &Paper, bool Repeat, const QString &Comment1,
                    std::vector<QStringList> &Texts)
{
    static const QPicture Pic = SnapshotLike();
    PrintPrinter().setResolution(Paper.Dpi);
    PrintPrinter().setPageSize(QPageSize(Paper.Size));
    PrintPrinter().setPageOrientation(Paper.Orientation);
    TPrintObject P;
    for (const char *F : CellFieldNames)
        P.AddField(QString::fromLatin1(F), 0);
    P.Prepare();
    Texts.clear();
    for (int32_t K = 0; K < N; ++K) {
        const int32_t Of = K >= 4 && Repeat ? K - 4 : K;
        const QString Tag = QStringLiteral("q%1").arg(Of);
        QStringList T = {"Grid" + Tag, "2026-12-14 08:3" + QString::number(Of) + ":00"};
        P.SetPrintObj(K, &Pic);
        P.SetTitle(K, T[0]);
        P.SetDateTime(K, T[1]);
        for (int32_t F = 0; F < 16; ++F) {
            QString S = QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(CellFieldNames[F]), Tag).arg(1000 + F);
            if (F == 2)
                S = "Data type " + Tag + (Of == 2 ? ": Monochrome(16-bits)" : ": Monochrome(8-bits)");
            if (F == 8 && Of == 2)
                S = "Image Info " + Tag + ": camera at 200 kV spot 3 condenser aperture 2 objective aperture 40";
            if (F == 10 && Of == 3)
                S = "Tool " + Tag + " : Line\r\nLength 41.5 nm\r\nAngle 12.5 deg";
            P.SetField(K, 2 + F, S);
            T << S;
        }
        QString Comment = "Comment " + Tag + " carbon film on a copper grid";
        if (Of == std::min(N - 1, 1))
            Comment = Comment1.isEmpty() ? Comment + ", square seven, taken after the beam had settled for a minute "
                                                     "at the lowest dose the camera allows; the ice is thin at the "
                                                     "centre and thicker towards the bars"
                                         : Comment1;
        P.SetComment(K, Comment);
        T << Comment;
        Texts.push_back(T);
    }
    P.SetObjNum(N);
    P.ShowPreview(false);
    ASSERT_TRUE(P.PrintPage());
    P.HidePreview();
}

void ResetPrinterPaper()
{
    PrintPrinter().setResolution(600);
    PrintPrinter().setPageSize(QPageSize(QPageSize::A4));
    PrintPrinter().setPageOrientation(QPageLayout::Portrait);
}

// Pages of one to six objects on A4 and Letter, upright and across; the
// last two objects are new images on some papers and repeat the first two
// on the others. Every text stands inside its own cell of the page (the
// page's width with one to three); four objects keep them whole.
TEST(PrintOutput, OneToSixObjectsKeepEveryTextInItsOwnCell)
{
    if (testutil::PdfToPpm().isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    const TPaper Cases[] = {{QPageSize::A4, QPageLayout::Portrait, 600},
                            {QPageSize::A4, QPageLayout::Landscape, 300},
                            {QPageSize::Letter, QPageLayout::Portrait, 300},
                            {QPageSize::Letter, QPageLayout::Landscape, 600}};
    for (const int32_t N : {1, 2, 3, 4, 5, 6}) {
        for (size_t Paper = 0; Paper < std::size(Cases); ++Paper) {
            const TPaper &C = Cases[Paper];
            SCOPED_TRACE(testing::Message() << N << " objects, " << C.Size << " " << C.Orientation << " " << C.Dpi);
            TPdfPrinter Pdf("cells.pdf");
            std::vector<QStringList> Texts;
            PrintCellsPage(N, C, Paper % 2 == 1, QString(), Texts);
            const std::vector<QRectF> Cells = testutil::PageCells(N, C.Dpi);
            QStringList List;
            for (int32_t K = 0; K < N; ++K) {
                const QRectF &R = Cells[size_t(K)];
                List << QStringList{QString::number(K), QString::number(R.left(), 'f', 2),
                                    QString::number(R.top(), 'f', 2), QString::number(R.right(), 'f', 2),
                                    QString::number(R.bottom(), 'f', 2), Texts[size_t(K)].join(' ').simplified()}
                            .join(' ');
            }
            const QString Words = Pdf.File + ".html", CellsFile = Pdf.File + ".txt";
            RunTool(QStandardPaths::findExecutable("pdftotext"), {"-bbox", Pdf.File, Words});
            RunTool(testutil::PdfToPpm(), {"-r", "144", "-gray", "-singlefile", Pdf.File, Pdf.File});
            {
                QFile F(CellsFile);
                ASSERT_TRUE(F.open(QIODevice::WriteOnly));
                F.write(List.join('\n').toUtf8());
            }
            QStringList Args = {Words, CellsFile, Pdf.File + ".pgm"};
            if (N == 4)
                Args << "whole";
            if (N <= 3)
                Args << "pictures";
            const QString Faults = QString::fromUtf8(testutil::PythonRun(PyCells, Args));
            EXPECT_TRUE(Faults.isEmpty()) << Faults.left(3000).toStdString();
        }
    }
    ResetPrinterPaper();
}

// A comment the page cuts short ends its last whole line with an
// ellipsis, at every number of objects, on every paper and orientation:
// four objects on A4 across with the comment the user wrote (390
// characters), and a comment far longer than any page holds.
TEST(PrintOutput, ACommentCutShortEndsWithAnEllipsis)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    const QString Long = QString::fromLatin1(testutil::LongComment);
    ASSERT_EQ(Long.size(), 390);
    QString Endless = Long;
    for (int I = 0; I < 11; ++I)
        Endless += ' ' + Long.mid(8);
    struct TCase {
        int32_t N;
        TPaper Paper;
        const QString &Comment;
        bool MustCut;
    } const Cases[] = {
        {4, {QPageSize::A4, QPageLayout::Landscape, 600}, Long, false},
        {4, {QPageSize::A4, QPageLayout::Landscape, 300}, Long, false},
        {1, {QPageSize::A4, QPageLayout::Portrait, 600}, Endless, true},
        {1, {QPageSize::A4, QPageLayout::Landscape, 300}, Endless, true},
        {2, {QPageSize::A4, QPageLayout::Portrait, 300}, Endless, true},
        {2, {QPageSize::Letter, QPageLayout::Landscape, 600}, Endless, true},
        {3, {QPageSize::Letter, QPageLayout::Portrait, 600}, Endless, true},
        {2, {QPageSize::A4, QPageLayout::Landscape, 600}, Endless, true},
        {3, {QPageSize::A4, QPageLayout::Landscape, 300}, Endless, true},
        {4, {QPageSize::A4, QPageLayout::Portrait, 300}, Endless, true},
        {4, {QPageSize::A4, QPageLayout::Landscape, 600}, Endless, true},
        {4, {QPageSize::Letter, QPageLayout::Landscape, 300}, Endless, true},
        {5, {QPageSize::A4, QPageLayout::Landscape, 600}, Endless, true},
        {5, {QPageSize::Letter, QPageLayout::Portrait, 300}, Endless, true},
        {6, {QPageSize::A4, QPageLayout::Portrait, 600}, Endless, true},
        {6, {QPageSize::Letter, QPageLayout::Landscape, 300}, Endless, true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.N << " objects, " << C.Paper.Size << " " << C.Paper.Orientation << " "
                                        << C.Paper.Dpi << (C.MustCut ? ", endless comment" : ", 390 characters"));
        TPdfPrinter Pdf("comment.pdf");
        std::vector<QStringList> Texts;
        PrintCellsPage(C.N, C.Paper, false, C.Comment, Texts);
        const QStringList Shown = testutil::PrintedCommentWords(
            Pdf.File, testutil::PageCells(C.N, C.Paper.Dpi).at(size_t(std::min(C.N - 1, 1))), "Comment");
        bool Cut = false;
        const QString Fault = testutil::CommentFault(Shown, C.Comment, Cut);
        EXPECT_TRUE(Fault.isEmpty()) << Fault.toStdString() << "\nshown: " << Shown.join(' ').toStdString();
        if (C.MustCut) {
            EXPECT_TRUE(Cut) << Shown.join(' ').toStdString();
        }
    }
    ResetPrinterPaper();
}

// With no printer installed the Print button offers the print dialog's PDF
// output and asks for the file: the page goes there, the name serves that
// job only (the next job asks again, offering it), and declining prints
// nothing and says nothing. A file chosen in Printer Setup is printed to
// without asking.
TEST(PrintOutput, WithoutPrinterPrintAsksForThePdfFile)
{
    if (testutil::PdfToPpm().isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    testutil::TKeep<std::function<bool()>> NoPrinter(PrintPrinterInstalledHook, [] { return false; });
    const QString Dir = testutil::MakeTempFolder("offer");
    QStringList Offered;
    QString Answer;
    testutil::TKeep<std::function<bool(QPrinter &)>> Dialog(PrintDialogHook, [&](QPrinter &Pr) {
        EXPECT_EQ(Pr.outputFormat(), QPrinter::PdfFormat);
        Offered << Pr.outputFileName();
        if (Answer.isEmpty())
            return false;
        Pr.setOutputFileName(Answer);
        return true;
    });
    PrintPrinter().setOutputFileName(QString());
    TPrintObject P;
    FillOne(P);
    P.ShowPreview(false);
    Answer = Dir + "/first.pdf";
    testutil::TMessageBoxCollector Boxes;
    P.ViewForm()->PrintBtn->click();
    ASSERT_EQ(Offered.size(), 1);
    // The offer is the session's last PDF file, or print.pdf when nothing was printed yet: earlier tests
    // of this program may have printed.
    EXPECT_TRUE(Offered[0].endsWith(".pdf")) << Offered[0].toStdString();
    ASSERT_TRUE(QFile::exists(Answer));
    EXPECT_TRUE(RunTool(QStandardPaths::findExecutable("pdftotext"), {Answer, "-"}).contains("GoldGrid"));
    EXPECT_TRUE(PrintPrinter().outputFileName().isEmpty()) << "asked for that job only";

    // The next job asks again, offering the last file; declined, nothing.
    Answer.clear();
    EXPECT_FALSE(P.PrintPage());
    ASSERT_EQ(Offered.size(), 2);
    EXPECT_EQ(Offered[1], Dir + "/first.pdf");
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join('\n').toStdString();

    // Printer Setup: the file chosen there is kept and printed to.
    Answer = Dir + "/setup.pdf";
    P.ViewForm()->PrintSetupBtn->click();
    ASSERT_EQ(Offered.size(), 3);
    EXPECT_EQ(PrintPrinter().outputFileName(), Answer);
    ASSERT_TRUE(P.PrintPage());
    EXPECT_EQ(Offered.size(), 3) << "not asked again";
    EXPECT_TRUE(QFile::exists(Answer));
    PrintPrinter().setOutputFileName(QString());
    P.HidePreview();
}

// The print dialog over a window that is deleted while it waits (the end of
// the run deletes the preview): it used to be that window's child on the
// stack, so the window freed it from under its loop and the program aborted.
TEST(PrintOutput, ThePrintDialogOutlivesTheWindowItStandsOver)
{
    auto *Over = new QWidget;
    Over->setWindowTitle(QStringLiteral("Over"));
    Over->show();
    Over->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Over));
    ASSERT_EQ(QApplication::activeWindow(), Over);
    const QPointer<QWidget> Gone = Over;
    QString Title;
    QTimer::singleShot(100, [&] {
        delete Over;
        QTimer::singleShot(100, [&] {
            if (auto *D = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                Title = D->windowTitle();
                D->reject();
            }
        });
    });
    QPrinter Pr;
    Pr.setOutputFormat(QPrinter::PdfFormat);
    EXPECT_FALSE(PrintDialogHook(Pr));
    EXPECT_TRUE(Gone.isNull());
    EXPECT_EQ(Title, "Print") << "the dialog stayed up after the window went";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(PrintOutput, SaveWritesSvgUnderItsOwnExtension)
{
    testutil::TKeep<std::function<bool(TPrinterCaps &)>> Keep(PrintPrinterCapsHook, FixedCaps);
    const QString Dir = testutil::MakeTempFolder("svg");
    QString AskedIn;
    testutil::TKeep<std::function<QString(const QString &, const QString &)>> Ask(
        PrintSaveNameHook, [&](const QString &Folder, const QString &Filter) {
            AskedIn = Folder;
            EXPECT_EQ(Filter, "Scalable Vector Graphics (*.svg)");
            return Dir + "/page.png";
        });
    TPrintObject P;
    FillOne(P);
    auto *Kept = new QMimeData;
    Kept->setText(QStringLiteral("the user's"));
    QGuiApplication::clipboard()->setMimeData(Kept);
    ASSERT_TRUE(P.SaveAsMetafile());
    EXPECT_FALSE(AskedIn.isEmpty());
    EXPECT_FALSE(QFile::exists(Dir + "/page.png"));
    ASSERT_TRUE(QFile::exists(Dir + "/page.svg"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "the user's");
    const QByteArray Texts = testutil::PythonRun(R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(root.get('width'), root.get('height'))
for e in root.iter():
    if e.tag.endswith('}text') or e.tag == 'text':
        t = ''.join(e.itertext()).strip()
        if t: print(t)
)", {Dir + "/page.svg"});
    const QString S = QString::fromUtf8(Texts);
    // 800 x 1133 pixels at 100 per inch.
    EXPECT_TRUE(S.startsWith("203.2mm 287.782mm")) << S.toStdString();
    for (const char *T : {"GoldGrid", "Exposure: 500 ms", "Carbon film on copper", "4711"})
        EXPECT_TRUE(S.contains(QString::fromLatin1(T))) << T << "\n" << S.toStdString();

    // The name changed after the dialog: the file of that name is replaced
    // only when the user says so.
    const auto Read = [&Dir] {
        QFile F(Dir + "/page.svg");
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    };
    {
        QFile F(Dir + "/page.svg");
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write("kept");
    }
    {
        testutil::TMessageBoxCollector Boxes;
        Boxes.Buttons = {2};
        EXPECT_FALSE(P.SaveAsMetafile());
        ASSERT_EQ(Boxes.Texts.size(), 1);
        EXPECT_TRUE(Boxes.Texts[0].contains("page.svg")) << Boxes.Texts[0].toStdString();
    }
    EXPECT_EQ(Read(), "kept");
    {
        testutil::TMessageBoxCollector Boxes;
        Boxes.Buttons = {1};
        EXPECT_TRUE(P.SaveAsMetafile());
        EXPECT_EQ(Boxes.Texts.size(), 1);
    }
    EXPECT_TRUE(Read().contains("GoldGrid"));
}

} // namespace
