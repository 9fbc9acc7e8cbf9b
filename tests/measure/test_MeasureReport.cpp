// Measurement reports: the workbook, the clipboard, the word processor's RTF,
// the text window and the printer get the same table.
#include "EventRecorder.h"
#include "MessageBoxDriver.h"
#include "PdfText.h"
#include "TestUtil.h"
#include "PythonRun.h"
#include "TestBuffers.h"

#include "core/Array_L.h"
#include "core/Metric_H.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "measure/MeasuringParamSelect_U.h"
#include "print/Spreadsheet_L.h"
#include "print/TxtBuff_F.h"
#include "print/TxtBuff_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QPlainTextEdit>
#include <gtest/gtest.h>

using namespace testutil;

namespace {

// Every cell of the first sheet as "A1=value" and the fill of coloured cells
// as "A1#RRGGBB".
const char *const ReadWorkbook = PyWorkbookCells;

// Sets up one buffer of three 100 by 100 images with tools of known size, so that the reported
// values can be worked out by hand. Images 0 and 1 are selected and image 2 is not. The summary is
// cut down to six columns, with captions and statistics on. Hooks take the place of the
// spreadsheet program, so an export only records the file it would have opened.
class MeasureReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        MeasureInitParamTable();
        MeasureImgTable = {};
        // The default unit is global. It is saved here and put back in TearDown, and the expected
        // lengths and areas hold for the unit set here.
        SavedUnit = DefMetricUnit;
        DefMetricUnit = 0;
        B = Buffers.New(QStringLiteral("REP"), 3, 100, 100, itWord);
        for (int32_t I = 0; I < 3; ++I) {
            const int32_t H = ImgGetDataHandle(B, I);
            TArrSession S(H, ArrSessionWrite);
            // With every pixel at 1, each tool's minimum is 1, and the Min column of four tools
            // sums to 4.
            std::fill_n(static_cast<uint16_t *>(ArrGetData(H)), 100 * 100, uint16_t(1));
            ImgSetBkgVisTools(B, I, true);
            for (const int32_t T : {ttLine, ttRectangle, ttCircle})
                ImgSetToolBkgVisible(B, I, T, true);
            // The cursor type is hidden in each image, so it adds no row to the reports.
            ImgSetToolBkgVisible(B, I, ttCursor, false);
            ImgToolSetCurrType(B, I, ttLine, -1);
        }
        for (const int32_t T : {ttCursor, ttLine, ttRectangle, ttCircle})
            B->VisBtnToolsWnd[size_t(T)] = true;
        ImgSetSelected(B, 0, true);
        ImgSetSelected(B, 1, true);
        // The sizes give easy results: this line spans 3 by 4 and has length 5, the rectangle is
        // 10 by 10 with area 100, the circle of radius 3 has area 28.27, and the line in image 1
        // spans 6 by 8 with length 10.
        Tool(0, ttLine, {{10, 10}, {13, 14}});
        Tool(0, ttRectangle, {{20, 20}, {30, 30}}, 10, 10);
        Tool(0, ttCircle, {{50, 50}}, 3);
        Tool(1, ttLine, {{0, 0}, {6, 8}});
        Tool(2, ttLine, {{0, 0}, {60, 80}}); // not selected: not reported
        // Everything is deselected first, so the six keys chosen next are the only columns
        // whatever the table's defaults are.
        for (const char *K : MeasureSummaryKeys)
            MeasureSetSummaryParam(QString::fromLatin1(K), false);
        for (const char *K : {"<$Image$>", "<$Tool$>", "<$N$>", "<$Length$>", "<$Area$>", "<$Min$>"})
            MeasureSetSummaryParam(QString::fromLatin1(K), true);
        MeasureSetCopyCaptions(true);
        MeasureSetCalcStatistic(true);
        // The spreadsheet program counts as installed, and opening a file only adds its path to
        // Opened, so the tests need no such program and can read the saved file themselves.
        ExcelInstalledHook = [] { return true; };
        ExcelOpenFileHook = [this](const QString &F) {
            Opened << F;
            return true;
        };
    }
    void TearDown() override
    {
        DefMetricUnit = SavedUnit;
        ExcelQuit();
        // The colour statistics, image table, statistics table and parameter table are globals
        // that outlive the fixture, so they are emptied or rebuilt for the next test.
        MeasureColorStats.clear();
        MeasureImgTable = {};
        MeasureStatTable = {};
        MeasureInitParamTable();
        Events.Delivered();
    }
    // Creates a tool in image I, sets its points in the order given and then makes it visible. P0
    // and P1 go to parameters 0 and 1, but a value of 0 means "leave as created", so this helper
    // cannot set a parameter to zero.
    void Tool(int32_t I, int32_t Type, std::initializer_list<TDoublePoint> Points, double P0 = 0, double P1 = 0)
    {
        const int32_t T = ImgToolCreate(B, I, Type, -1);
        ASSERT_GE(T, 0);
        int32_t k = 0;
        for (const TDoublePoint &P : Points)
            ImgToolSetDblPoint(B, I, T, k++, P.X, P.Y);
        if (P0 != 0)
            ImgToolSetParam(B, I, T, 0, P0);
        if (P1 != 0)
            ImgToolSetParam(B, I, T, 1, P1);
        ImgToolSetVisible(B, I, T, true);
    }
    // Reads the last opened workbook back through a Python script, one list entry per cell value
    // or fill. The function returns a value, so it cannot use ASSERT; the second check of Opened
    // keeps last() from being called on an empty list.
    QStringList Workbook()
    {
        EXPECT_FALSE(Opened.isEmpty());
        return Opened.isEmpty() ? QStringList()
                                : QString::fromUtf8(PythonRun(ReadWorkbook, {Opened.last()})).split('\n', Qt::SkipEmptyParts);
    }

    // Events must stay declared before Buffers: members are constructed in this order, and Buffers
    // is given Events.
    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    int32_t SavedUnit = 0;
    QStringList Opened;
};

TEST_F(MeasureReport, TheWorkbookHoldsTheGridWithColumnStatistics)
{
    // The second argument picks the target: 0 is the workbook, 1 the word processor, 3 the
    // clipboard, 4 the text window and 5 the printer.
    MeasureExportToTarget(B, 0);
    const QString N0 = ImgGetName(B, 0), N1 = ImgGetName(B, 1);
    // Empty cells are not listed, and the statistics skip them too: two of the four tools have a
    // length, so the mean is 15 / 2 = 7.5 and not 15 / 4. In the same way the area gives (100 +
    // 28.27) / 2 = 64.135. Row 6 separates the tools from the statistics, and N gets no
    // statistics.
    const QStringList Expected = {
        // The names in row 1; the statistics labels take column A.
        "B1=Image", "C1=Tool", "D1=N", "E1=Length", "F1=Area", "G1=Min",
        "B2=" + N0, "C2=" + ImgToolTypeName(ttLine), "D2=1", "E2=5", "G2=1",
        "B3=" + N0, "C3=" + ImgToolTypeName(ttRectangle), "D3=1", "F3=100", "G3=1",
        "B4=" + N0, "C4=" + ImgToolTypeName(ttCircle), "D4=1", "F4=28.27", "G4=1",
        "B5=" + N1, "C5=" + ImgToolTypeName(ttLine), "D5=1", "E5=10", "G5=1",
        "A7=Sum", "E7=15", "F7=128.27", "G7=4",
        "A8=Mean", "E8=7.5", "F8=64.135", "G8=1",
        "A9=Min", "E9=5", "F9=28.27", "G9=1",
        "A10=Max", "E10=10", "F10=100", "G10=1",
    };
    QStringList Got = Workbook();
    // The whole list is compared in order, so an extra or misplaced cell fails as well as a
    // missing one.
    EXPECT_EQ(Got.join(' ').toStdString(), Expected.join(' ').toStdString());
    EXPECT_TRUE(Opened.last().startsWith(ExcelReportsFolder()));

    // A second report goes below with one empty row between, into the same
    // workbook, which the desktop is asked to show again.
    MeasureSetCalcStatistic(false);
    // Without statistics there is no label column, so the captions start in column A. The first
    // report ends in row 10, row 11 stays empty, the captions take row 12 and the four tools rows
    // 13 to 16. D16 is therefore the length of image 1's line.
    MeasureExportToTarget(B, 0);
    Got = Workbook();
    EXPECT_TRUE(Got.contains("A12=Image")) << Got.join(' ').toStdString();
    EXPECT_FALSE(Got.join(' ').contains(QRegularExpression("\\b[A-Z]11=")));
    EXPECT_TRUE(Got.contains("D16=10"));
    EXPECT_EQ(Opened.size(), 2);
    EXPECT_EQ(Opened[0], Opened[1]);
}

// A new user's Summary export: the names the Summary shows head every
// target, and the workbook's one sheet holds numbers a spreadsheet can sum.
TEST_F(MeasureReport, ANewUsersExportsNameTheirColumnsAndStoreNumbers)
{
    // This drops the caption and statistics settings made by the fixture. The defaults have
    // captions on and statistics off, and the test relies on them by setting neither.
    MeasureInitParamTable();
    for (const char *K : MeasureSummaryKeys)
        MeasureSetSummaryParam(QString::fromLatin1(K), false);
    for (const char *K : {"<$Image$>", "<$Tool$>", "<$N$>", "<$Length$>", "<$Area$>"})
        MeasureSetSummaryParam(QString::fromLatin1(K), true);
    MeasureExportToTarget(B, 0);
    ASSERT_FALSE(Opened.isEmpty());
    const QStringList Got =
        QString::fromUtf8(PythonRun(PyWorkbookTypes, {Opened.last()})).split('\n', Qt::SkipEmptyParts);
    // Each entry holds the cell, its stored type and its value, with s for text and n for a
    // number. A measurement written as text would show s and could not be summed.
    for (const char *Cell : {"sheets Sheet1", "A1:s=Image", "B1:s=Tool", "C1:s=N", "D1:s=Length", "E1:s=Area",
                             "C2:n=1", "D2:n=5", "E3:n=100", "E4:n=28.27", "D5:n=10"})
        EXPECT_TRUE(Got.contains(QString::fromLatin1(Cell))) << Cell << " in " << Got.join(' ').toStdString();
    EXPECT_TRUE(Got.contains("A2:s=" + ImgGetName(B, 0))) << Got.join(' ').toStdString();

    // The text targets: the table's first row names the columns; the word
    // processor's document read by unrtf.
    TStrGridTable T;
    ASSERT_TRUE(MeasureBuildTextTable(B, T));
    // Five columns for the five selected parameters; with statistics off there is no label column.
    // StrArray is indexed by column first and row second, so [3][0] is the caption of the fourth
    // column.
    ASSERT_EQ(T.nLenX, 5);
    EXPECT_EQ(T.StrArray[0][0], "Image");
    EXPECT_EQ(T.StrArray[3][0], "Length");
    QStringList Docs;
    // As with the spreadsheet, the word processor counts as installed and the document's path is
    // only collected.
    TxtBuffWordInstalledHook = [] { return true; };
    TxtBuffOpenDocumentHook = [&Docs](const QString &F) {
        Docs << F;
        return true;
    };
    MeasureExportToTarget(B, 1);
    ASSERT_EQ(Docs.size(), 1);
    QProcess U;
    U.start("unrtf", {"--text", Docs[0]});
    // unrtf is a separate program that must be installed on the test machine; if it cannot be
    // started or takes over 20 seconds, the test stops here.
    ASSERT_TRUE(U.waitForFinished(20000));
    const QString Text = QString::fromUtf8(U.readAllStandardOutput());
    EXPECT_LT(Text.indexOf("Image"), Text.indexOf(ImgGetName(B, 0))) << Text.toStdString();
    EXPECT_TRUE(Text.contains("Length")) << Text.toStdString();
}

TEST_F(MeasureReport, TheColourSummaryColoursItsRows)
{
    MeasureParams.bSummaryByColor = true;
    // Each entry is a colour, a count and an area. Red is in the low byte of the colour, so
    // 0x0000FF has to appear as #FF0000 in the workbook.
    MeasureColorStats = {{0x0000FF, 2, 12.5}, {0x00FF00, 1, 3}};
    MeasureExportToTarget(B, 0);
    const QStringList Got = Workbook();
    // An entry with = is a cell's value and one with # its fill. A2 and D2 are the first and last
    // cells of the row, so checking both shows that the colour reaches across it.
    for (const char *Cell : {"A1=Color", "D1=Area", "A2=#FF0000", "B2=pixels", "C2=2", "D2=12.5",
                             "A2#FF0000", "D2#FF0000", "A3#00FF00", "C3=1"})
        EXPECT_TRUE(Got.contains(Cell)) << Cell << " in " << Got.join(' ').toStdString();
    EXPECT_FALSE(Got.contains("A1#FFFFFF"));
}

TEST_F(MeasureReport, TextTargetsGetTheSameTable)
{
    // No export has run in this test yet, so the visibility is updated by hand before the table is
    // built directly.
    MeasureUpdateVisibility(B);
    TStrGridTable T;
    ASSERT_TRUE(MeasureBuildTextTable(B, T));
    // Six selected parameters plus the label column for the statistics.
    ASSERT_EQ(T.nLenX, 7);
    ASSERT_EQ(T.nLenY, 10); // captions, 4 tools, 5 statistics rows

    // The clipboard's text read by Python's csv module.
    MeasureExportToTarget(B, 3);
    const QString Clip = QGuiApplication::clipboard()->text();
    // The csv module splits the tab-separated text as another program would, and the cells are
    // joined again with a bar. The blank separator row turns into six bars, so SkipEmptyParts does
    // not drop it and the row count stays 10.
    const QStringList Rows = QString::fromUtf8(
        PythonRun("import csv, sys\nfor r in csv.reader(sys.stdin, delimiter='\\t'): print('|'.join(r))", {},
                  Clip.toUtf8())).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(Rows.size(), 10);
    EXPECT_EQ(Rows[0], "|Image|Tool|N|Length|Area|Min");
    EXPECT_EQ(Rows[5], "||||||");
    EXPECT_EQ(Rows[6], "Sum||||15|128.27|4");
    // Field 4 is the Length column: the label, Image, Tool and N come before it as fields 0 to 3.
    EXPECT_EQ(Rows[7].section('|', 4, 4), "7.5");
    // The clipboard carries the report in two formats at once, so the receiving program can take
    // plain text or RTF.
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("text/rtf"));

    // The word processor's document read by unrtf.
    QStringList Docs;
    TxtBuffWordInstalledHook = [] { return true; };
    TxtBuffOpenDocumentHook = [&Docs](const QString &F) {
        Docs << F;
        return true;
    };
    MeasureExportToTarget(B, 1);
    ASSERT_EQ(Docs.size(), 1);
    QProcess U;
    U.start("unrtf", {"--text", Docs[0]});
    ASSERT_TRUE(U.waitForFinished(20000));
    const QString Text = QString::fromUtf8(U.readAllStandardOutput());
    for (const char *W : {"Length", "128.27", "7.5", "Sum", "Max"})
        EXPECT_TRUE(Text.contains(W)) << W << " in " << Text.toStdString();

    // The text window.
    MeasureExportToTarget(B, 4);
    ASSERT_TRUE(TxtEditorForm);
    // Four tabs follow the label because Image, Tool and N are empty in the statistics rows.
    EXPECT_TRUE(TxtBuffText().contains("Mean\t\t\t\t7.5\t64.135\t1"));

    // The printer, as a PDF file; without a printer the user is told.
    const QString Pdf = testutil::MakeTempFolder("print") + "/report.pdf";
    // The hook sends the printer's output to a PDF file and returns true to let printing go on.
    // Further down it returns false, which stands for having no printer.
    TxtBuffPrinterHook = [&Pdf](QPrinter &P) {
        P.setOutputFormat(QPrinter::PdfFormat);
        P.setOutputFileName(Pdf);
        return true;
    };
    MeasureExportToTarget(B, 5);
    ASSERT_TRUE(QFile::exists(Pdf));
    const QString Page = testutil::PdfText(Pdf);
    for (const char *W : {"Length", "128.27", "7.5", "Sum", "Max"})
        EXPECT_TRUE(Page.contains(W)) << W << " in " << Page.toStdString();
    TxtBuffPrinterHook = [](QPrinter &) { return false; };
    // The collector has to exist before the export, since the message box appears during that
    // call.
    TMessageBoxCollector Boxes;
    MeasureExportToTarget(B, 5);
    EXPECT_EQ(Boxes.Texts, QStringList{"No printer installed!"});
}

// A scale bar takes a row of a text report but none of the spreadsheet.
TEST_F(MeasureReport, TheScaleBarStaysOutOfTheSpreadsheet)
{
    int32_t Bar = -1;
    // The search starts from -1, before the first tool. The fixture never creates a scale bar, so
    // the one found came with the image.
    ASSERT_TRUE(ImgToolFindNext(B, 0, ttMetric, -1, Bar)) << "every image has its scale bar";
    // Both the bar itself and its type in this image are switched on, so its absence from the
    // workbook cannot be due to it being hidden.
    ImgToolSetVisible(B, 0, Bar, true);
    ImgSetToolBkgVisible(B, 0, ttMetric, true);
    MeasureUpdateVisibility(B);
    TStrGridTable T;
    ASSERT_TRUE(MeasureBuildTextTable(B, T));
    // One row more than the 10 of the same report without the bar.
    EXPECT_EQ(T.nLenY, 11); // captions, 4 tools and the scale bar, 5 statistics rows

    MeasureExportToTarget(B, 0);
    const QStringList Got = Workbook();
    // Image 1's line stays in row 5, directly below image 0's three tools, and the statistics
    // still start in row 7. A row used or left blank for the bar would push both down.
    EXPECT_TRUE(Got.contains("C5=" + ImgToolTypeName(ttLine))) << Got.join(' ').toStdString();
    EXPECT_TRUE(Got.contains("A7=Sum")) << "no row between the tools and the statistics";
}

TEST_F(MeasureReport, WhichImagesAndTypesAreReported)
{
    // No image selected: the active one only.
    for (int32_t I = 0; I < 3; ++I)
        ImgSetSelected(B, I, false);
    // With nothing selected the report falls back to the active image, so image 1 is made active
    // to tell this apart from simply taking the first.
    ImgBuffActivate(B, 1, 0);
    MeasureBuildImgTable(B);
    ASSERT_EQ(MeasureImgTable.ImgTable.size(), 1u);
    EXPECT_EQ(MeasureImgTable.ImgTable[0].nImgInd, 1);

    // The first image shows Lines, the second does not: the last decides the
    // flag, but two shown types make the summary the active type.
    ImgSetSelected(B, 0, true);
    ImgSetSelected(B, 2, true);
    ImgSetToolBkgVisible(B, 2, ttLine, false);
    ImgToolSetCurrType(B, 2, ttRectangle, -1);
    // The selection has changed, so the image table is built again before the visibility is
    // updated for the newly selected images.
    MeasureBuildImgTable(B);
    MeasureUpdateVisibility(B);
    EXPECT_FALSE(MeasureParams.ToolTypeRec[size_t(MeasureFindToolType(ttLine))].bVisibleToolType);
    EXPECT_EQ(MeasureParams.nActiveToolType, 24);
    // No Polygon anywhere: its own parameters are not visible in the summary.
    const auto &S = MeasureParams.ToolTypeRec[size_t(MeasureFindToolType(24))];
    // The column's visibility is separate from the user's selection: a parameter can be selected
    // and still be hidden because no shown tool type has it.
    EXPECT_FALSE(S.Param[size_t(MeasureFindParam(MeasureFindToolType(24), "<$Prev. Segm$>"))].bVisibleParam);
    EXPECT_TRUE(S.Param[size_t(MeasureFindParam(MeasureFindToolType(24), "<$Length$>"))].bVisibleParam);
}

} // namespace
