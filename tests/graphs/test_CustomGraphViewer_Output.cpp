// A graph leaving the screen: the print page (read back from a PDF by
// pdftotext), the clipboard's SVG (read by Python's xml.etree), the
// spreadsheet columns (read by zipfile and xml.etree) and the overlay
// picture with its scale; the window's chart and the viewer's switches are
// as before afterwards.
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/CustomGraphViewer_View.h"
#include "graphs/SpectraViewer_F.h"
#include "print/PrintPreview_U.h"
#include "print/Spreadsheet_L.h"

#include "MessageCatcher.h"
#include "PageCompare.h"
#include "PythonRun.h"
#include "TestUtil.h"

#include <QtCore/QMimeData>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class GraphOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GraphViewerDone();
        GraphViewerInit();
        PrintObject = std::make_unique<TPrintObject>();
        GraphViewerPrinterInstalledHook = [this] { return Printer; };
        h = GraphViewerAlloc();
        ASSERT_TRUE(GraphViewerOpenForm(h));
        Form = SpectraFormOf(h);
        Form->resize(784, 361);
        GraphViewerSetCaption(h, QStringLiteral("Graph TOOLS"));
        GraphViewerSetVisibleTitle(h, true);
        GraphViewerSetNumCursor(h, 1);
        GraphViewerSetActiveCursor(h, 0);
        GraphViewerSetCursorVisible(h, 0, true);
        GraphViewerSetVisibleCursorInfo(h, true);
        Put(QStringLiteral("Carbon"), 3, QStringLiteral("Carbon K edge"));
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        GraphViewerUpdate(h, true);
    }
    void TearDown() override
    {
        delete Form;
        GraphViewerDone();
        PrintObject.reset();
        GraphViewerPrinterInstalledHook = nullptr;
        ExcelQuit();
        ExcelOpenFileHook = nullptr;
    }
    void Put(const QString &Name, int n, const QString &Comment = {})
    {
        TSpcToGraphPrm P;
        for (int i = 0; i < n; ++i)
            P.PointsArr.push_back({280.0 + i, 10.0 * (i + 1), 280.0 + i, 0xFF});
        P.stName = Name;
        P.stComment = Comment;
        P.stUnitX = QStringLiteral("eV");
        P.stUnitY = QStringLiteral("Counts");
        GraphViewerPutSpc(h, std::move(P));
    }
    TGraphChartView *Chart() { return GraphViewerGetChartView(h); }
    int32_t h = -1;
    bool Printer = true;
    TSpectraForm *Form = nullptr;
};

TEST_F(GraphOutputTest, PrintPutsTheChartOnThePageAndPdfReadsItBack)
{
    testutil::TMessageCatcher Catcher;
    GraphViewerPrintObject(h, false);
    GraphViewerPrintObject(h, false);
    EXPECT_EQ(PrintObject->ObjNum(), 1) << "a new page each time";
    GraphViewerPrintObject(h, true);
    EXPECT_EQ(PrintObject->ObjNum(), 2);
    EXPECT_TRUE(PrintObject->Visible());
    EXPECT_TRUE(Catcher.Messages.isEmpty());
    // The window's chart keeps its readout line and the viewer its cursor.
    EXPECT_TRUE(Chart()->FootVisible());
    EXPECT_TRUE(GraphViewerGet(h)->bVisibleCursorInfo);
    EXPECT_TRUE(GraphViewerIsCursorVisible(h, 0));

    // The stored picture printed to a PDF: the chart's title reads back.
    const QPicture *Pic = PrintObject->GetPrintObj(1);
    ASSERT_NE(Pic, nullptr);
    ASSERT_FALSE(Pic->boundingRect().isEmpty());
    QTemporaryDir Dir;
    const QString Pdf = qEnvironmentVariableIsSet("GRAPH_PDF") ? qEnvironmentVariable("GRAPH_PDF") : Dir.filePath(QStringLiteral("graph.pdf"));
    {
        QPrinter Printer(QPrinter::HighResolution);
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(Pdf);
        QPainter P(&Printer);
        const QRect Page = P.viewport();
        // The picture scales itself to the printer's resolution; it is
        // shrunk to the page's width.
        const double Inch = double(Pic->boundingRect().width()) / Pic->logicalDpiX();
        const double s = std::min(1.0, Page.width() / (Inch * Printer.logicalDpiX()));
        P.scale(s, s);
        P.drawPicture(0, 0, *Pic);
    }
    QProcess Text;
    Text.start(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
    ASSERT_TRUE(Text.waitForFinished(30000));
    const QString Out = QString::fromUtf8(Text.readAllStandardOutput());
    EXPECT_TRUE(Out.contains(QStringLiteral("Carbon K edge"))) << Out.toStdString();
}

// A chart takes the place of an image printed before: the page describes the
// chart by its caption alone, none of the image's size, type, tool or
// comment stays under it, in the preview's texts and in the printed PDF.
TEST_F(GraphOutputTest, PrintedChartCarriesNoTextsOfAnotherObject)
{
    for (const char *F : {"Size", "Data type", "Tool info"})
        PrintObject->AddField(QString::fromLatin1(F), 0);
    const QStringList Image = {"Size: 1024 x 1024", "Data type: Monochrome(16-bits)", "Tool : Line L:300"};
    PrintObject->Prepare();
    for (int32_t Obj : {0, 1}) {
        for (int32_t Fd = 0; Fd < 3; ++Fd)
            PrintObject->SetField(Obj, 2 + Fd, Image[Fd]);
        PrintObject->SetDateTime(Obj, QStringLiteral("2026-12-14 08:30:00"));
        PrintObject->SetComment(Obj, QStringLiteral("grid square 7"));
    }
    PrintObject->SetObjNum(1);
    PrintObject->ShowPreview(false);
    GraphViewerPrintObject(h, true);
    ASSERT_EQ(PrintObject->ObjNum(), 2);
    EXPECT_EQ(PrintObject->GetTitle(1), "Graph TOOLS");
    for (int32_t Fd = 0; Fd < PrintObject->FieldsNum(); ++Fd)
        EXPECT_TRUE(PrintObject->GetField(1, Fd).isEmpty()) << Fd;
    EXPECT_TRUE(PrintObject->GetComment(1).isEmpty());
    EXPECT_TRUE(PrintObject->GetDateTime(1).isEmpty());
    EXPECT_EQ(PrintObject->GetUserData(1), nullptr);
    // The image printed before keeps its own texts.
    EXPECT_EQ(PrintObject->GetField(0, 2), Image[0]);

    const QString Pdf = testutil::MakeTempFolder("graphpage") + QStringLiteral("/page.pdf");
    PrintPrinter().setOutputFormat(QPrinter::PdfFormat);
    PrintPrinter().setOutputFileName(Pdf);
    // Only the chart on the page: every image text must be gone from it.
    GraphViewerPrintObject(h, false);
    ASSERT_EQ(PrintObject->ObjNum(), 1);
    ASSERT_TRUE(PrintObject->PrintPage());
    PrintPrinter().setOutputFileName(QString());
    QProcess Text;
    Text.start(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
    ASSERT_TRUE(Text.waitForFinished(30000));
    const QString Out = QString::fromUtf8(Text.readAllStandardOutput());
    EXPECT_TRUE(Out.contains(QStringLiteral("Graph TOOLS"))) << Out.toStdString();
    for (const QString &S : Image + QStringList{"grid square 7", "2026-12-14"})
        EXPECT_FALSE(Out.contains(S)) << S.toStdString() << "\n" << Out.toStdString();
    PrintObject->HidePreview();
}

// The chart printed to PDF files at 300 and 600 dpi is the preview's page,
// cell by cell: the chart stays in its box, the texts beside it readable;
// the page's title is the graph window's.
TEST_F(GraphOutputTest, PrintedChartIsThePreviewAtEveryPrinterResolution)
{
    if (testutil::PdfToPpm().isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    for (const char *F : {"Exposure", "Size", "Mean"})
        PrintObject->AddField(QString::fromLatin1(F), 0);
    QTemporaryDir Dir;
    for (const int Dpi : {300, 600}) {
        SCOPED_TRACE(Dpi);
        const QString Pdf = Dir.filePath(QStringLiteral("chart%1.pdf").arg(Dpi));
        PrintPrinter().setOutputFormat(QPrinter::PdfFormat);
        PrintPrinter().setResolution(Dpi);
        PrintPrinter().setOutputFileName(Pdf);
        GraphViewerPrintObject(h, false);
        ASSERT_TRUE(PrintObject->Visible());
        EXPECT_EQ(PrintObject->GetTitle(0), "Graph TOOLS");
        for (int32_t Fd = 2; Fd < 5; ++Fd)
            PrintObject->SetField(0, Fd, QStringLiteral("field text %1").arg(Fd));
        PrintObject->SetComment(0, QStringLiteral("a comment below the fields"));
        PrintObject->Invalidate();
        testutil::ExpectPrintedIsPreview(*PrintObject, Pdf);
        PrintObject->HidePreview();
    }
    PrintPrinter().setOutputFileName(QString());
    PrintPrinter().setResolution(600);
}

TEST_F(GraphOutputTest, PrintWithoutPrinterOrOnAFullPageKeepsThePage)
{
    testutil::TMessageCatcher Catcher;
    Printer = false;
    GraphViewerPrint(h);
    EXPECT_EQ(Catcher.Messages, QStringList{"Printer not installed!"});
    EXPECT_EQ(PrintObject->GetPrintObj(0)->size(), 0u);
    EXPECT_FALSE(PrintObject->Visible());

    Printer = true;
    for (int i = 0; i < 6; ++i)
        GraphViewerPrint(h);
    ASSERT_EQ(PrintObject->ObjNum(), 6);
    const QByteArray Sixth(PrintObject->GetPrintObj(5)->data(), int(PrintObject->GetPrintObj(5)->size()));
    PrintObject->SetComment(5, QStringLiteral("kept"));
    GraphViewerPrint(h);
    EXPECT_EQ(PrintObject->ObjNum(), 6) << "the seventh is refused";
    EXPECT_EQ(PrintObject->GetComment(5), "kept") << "no texts touched for it";
    EXPECT_EQ(QByteArray(PrintObject->GetPrintObj(5)->data(), int(PrintObject->GetPrintObj(5)->size())), Sixth);
    EXPECT_EQ(Catcher.Messages.last(), "Print Preview is full.");
}

TEST_F(GraphOutputTest, ClipboardHoldsAnSvgWithTheAxisTitlesAndAnImage)
{
    GraphViewerCopyToClipboard(h);
    const QMimeData *M = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(M, nullptr);
    ASSERT_TRUE(M->hasFormat(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(M->hasImage());
    const QByteArray Texts = testutil::PythonRun(R"(
import sys, xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.buffer.read())
print('|'.join(''.join(e.itertext()).strip() for e in root.iter() if e.tag.endswith('text')))
)",
                                                 {}, M->data(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(Texts.contains("eV")) << Texts.toStdString();
    EXPECT_TRUE(Texts.contains("Counts")) << Texts.toStdString();
}

TEST_F(GraphOutputTest, SpreadsheetColumnsOfTheVisibleGraphs)
{
    QStringList Opened;
    ExcelOpenFileHook = [&Opened](const QString &F) {
        Opened << F;
        return true;
    };
    GraphViewerClear(h);
    Put(QStringLiteral("A"), 3);
    Put(QStringLiteral("B"), 2);
    Put(QStringLiteral("C"), 0);
    ASSERT_EQ(GraphViewerGetNumGraph(h), 3);
    GraphViewerSetGraphVisible(h, 1, false);
    GraphViewerCopyToExcel(h);
    ASSERT_FALSE(Opened.isEmpty());
    const QString Cells = QString::fromUtf8(testutil::PythonRun(testutil::PyWorkbookCells, {Opened.last()}));
    const QStringList Lines = Cells.split('\n', Qt::SkipEmptyParts);
    for (const char *Expected : {"A1=Spc A", "A2=X", "B2=Y", "A3=280", "B3=10", "A5=282", "B5=30"})
        EXPECT_TRUE(Lines.contains(QString::fromLatin1(Expected))) << Expected << "\n" << Cells.toStdString();
    for (const QString &L : Lines)
        EXPECT_FALSE(L.startsWith('C') || L.startsWith('D') || L.startsWith(QLatin1String("A6")))
            << "nothing for the hidden graph or the one without points: " << L.toStdString();

    // A hidden spreadsheet of the program is not quit: its workbooks stay.
    ExcelQuit();
    ASSERT_TRUE(ExcelStart(false));
    ExcelSetCell(9, 9, QStringLiteral("keep"));
    GraphViewerCopyToExcel(h);
    QString Kept;
    ASSERT_TRUE(ExcelGetCellText(9, 9, Kept));
    EXPECT_EQ(Kept, "keep");
}

TEST_F(GraphOutputTest, OverlayPictureIsDrawnAtTheDisplayScaleAndRestoresTheWindow)
{
    GraphViewerSetViewerOptions(h, [&] {
        TCustomGraphViewerOptions O;
        GraphViewerGetViewerOptions(h, O);
        return O;
    }());
    const QRect R(0, 0, 300, 200);
    QPicture Pic;
    ASSERT_TRUE(GraphViewerCopyToMetafile(h, R, &Pic, true, 0x00FF00, true));
    EXPECT_EQ(Pic.boundingRect(), R);
    // Played into a larger image, the drawing reaches as far as the scale.
    const double s = QGuiApplication::primaryScreen()->devicePixelRatio();
    QImage Img(R.size() * 3, QImage::Format_ARGB32);
    Img.fill(Qt::transparent);
    {
        QPainter P(&Img);
        P.drawPicture(0, 0, Pic);
    }
    int MaxX = -1, Green = 0;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x) {
            const QColor C = Img.pixelColor(x, y);
            if (C.alpha() == 0)
                continue;
            MaxX = std::max(MaxX, x);
            Green += C.green() > 200 && C.red() < 80 && C.blue() < 80;
        }
    EXPECT_GT(MaxX, R.width() * s * 0.8);
    EXPECT_LE(MaxX, R.width() * s + 1);
    EXPECT_GT(Green, 20) << "the graph and the bottom axis in the overlay colour";
    // No background: the corner and the plot above the rising curve (its
    // upper left quarter) stay clear.
    const QPoint Clear[] = {QPoint(1, 1), QPoint(int(R.width() * s * 0.25), int(R.height() * s * 0.25))};
    for (const QPoint At : Clear)
        EXPECT_EQ(Img.pixelColor(At).alpha(), 0)
            << At.x() << "," << At.y() << " " << Img.pixelColor(At).name().toStdString();
    // Drawn onto an image, the image shows there and the curve over it.
    QImage Under(R.size() * 3, QImage::Format_RGB32);
    Under.fill(Qt::blue);
    {
        QPainter P(&Under);
        ASSERT_TRUE(GraphViewerCopyToCanvas(h, R, P, true, 0x00FF00, true));
    }
    for (const QPoint At : Clear)
        EXPECT_EQ(Under.pixelColor(At), QColor(Qt::blue)) << At.x() << "," << At.y();
    int GreenOnImage = 0;
    for (int y = 0; y < Under.height(); ++y)
        for (int x = 0; x < Under.width(); ++x) {
            const QColor C = Under.pixelColor(x, y);
            GreenOnImage += C.green() > 200 && C.red() < 80 && C.blue() < 80;
        }
    EXPECT_GT(GreenOnImage, 20);
    // The window keeps its readout, the viewer its cursor.
    EXPECT_TRUE(GraphViewerGet(h)->bVisibleCursorInfo);
    EXPECT_TRUE(Chart()->FootVisible());
    EXPECT_TRUE(GraphViewerIsCursorVisible(h, 0));
    EXPECT_FALSE(GraphViewerCopyToMetafile(-1, R, &Pic, false, 0, false));
}

} // namespace
