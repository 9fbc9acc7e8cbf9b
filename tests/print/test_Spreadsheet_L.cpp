// The program's spreadsheet: workbooks held in the program, written as .xlsx
// into the Reports folder when shown.
#include "print/Spreadsheet_L.h"

#include "PythonRun.h"

#include "platform/FormatSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

namespace {

class Spreadsheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ExcelQuit();
        SavedOpen = ExcelOpenFileHook;
        ExcelOpenFileHook = [this](const QString &F) {
            Opened << F;
            return true;
        };
    }
    void TearDown() override
    {
        ExcelQuit();
        // The hook captured this fixture.
        ExcelOpenFileHook = SavedOpen;
    }
    QStringList Opened;
    decltype(ExcelOpenFileHook) SavedOpen;
};

TEST_F(Spreadsheet, StartsHoldsAndQuits)
{
    bool Visible = true;
    EXPECT_FALSE(ExcelGetVisible(Visible));
    EXPECT_FALSE(ExcelConnect());
    EXPECT_EQ(ExcelGetWorkbookCount(), -1);
    ASSERT_TRUE(ExcelStart(false));
    EXPECT_TRUE(ExcelGetVisible(Visible));
    EXPECT_FALSE(Visible);
    EXPECT_EQ(ExcelGetWorkbookCount(), 1);
    EXPECT_EQ(ExcelGetSheetCount(), 1);
    EXPECT_EQ(ExcelGetActiveSheetName(), "Sheet1");
    EXPECT_TRUE(Opened.isEmpty()) << "nothing is shown while invisible";

    int32_t R, C, NR, NC;
    ASSERT_TRUE(ExcelGetUsedRange(R, C, NR, NC, QString(), QString()));
    EXPECT_EQ(std::vector<int32_t>({R, C, NR, NC}), std::vector<int32_t>({1, 1, 1, 1}));
    ASSERT_TRUE(ExcelPutTable({{1, "x"}, {2.5, QString()}}, 12, 2, 2, 3, 4, false, false, "Title", "", ""));
    ASSERT_TRUE(ExcelGetUsedRange(R, C, NR, NC, QString(), QString()));
    EXPECT_EQ(std::vector<int32_t>({R, C, NR, NC}), std::vector<int32_t>({4, 3, 3, 2}));
    QString Text;
    EXPECT_TRUE(ExcelGetCellText(4, 5, Text));
    EXPECT_EQ(Text, "x");

    // A table beyond the sheet or smaller than it claims is refused.
    EXPECT_FALSE(ExcelPutTable({{1}}, 12, 1, 1, 16384, 1048576, false, false, "", "", ""));
    EXPECT_FALSE(ExcelPutTable({{1}}, 12, 2, 1, 1, 1, false, false, "", "", ""));
    EXPECT_FALSE(ExcelPutTable({{1}}, 12, 1, 1, 0, 1, false, false, "", "", ""));

    ExcelQuit();
    EXPECT_FALSE(ExcelConnect());
}

TEST_F(Spreadsheet, ShownWorkbooksNeverReplaceAFileOfTheReportsFolder)
{
    QDir().mkpath(ExcelReportsFolder());
    QFile Kept(ExcelReportsFolder() + "Book1.xlsx");
    ASSERT_TRUE(Kept.open(QIODevice::WriteOnly));
    Kept.write("edited by the user");
    Kept.close();
    SpreadsheetInit();
    ASSERT_TRUE(ExcelStart(false));
    ExcelSetCell(1, 1, "a");
    ExcelSetRowColor(1, 0x00FF00, 2);
    ExcelSelectRange("", "", 1, 1, 1, 1);
    ExcelSetSelectionFontStyle(1 | 2, "", "");
    ASSERT_TRUE(ExcelSetVisible(true));
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_NE(Opened[0], Kept.fileName());
    ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(Kept.readAll(), "edited by the user");
    const QByteArray Out = testutil::PythonRun(R"(
import sys, zipfile, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
s = z.read('xl/styles.xml').decode()
print('bold' if '<b/>' in s else 'plain', 'italic' if '<i/>' in s else '', 'FF00FF00' in s)
)", {Opened[0]});
    EXPECT_EQ(Out.trimmed(), "bold italic True");
}

TEST_F(Spreadsheet, ATableBelowItsCaptionReadsBackFromTheShownWorkbook)
{
    ASSERT_TRUE(ExcelStart(false));
    // What stood there is cleared one row and one column beyond the table.
    ASSERT_TRUE(ExcelSetCell(3, 5, "old C5"));
    ASSERT_TRUE(ExcelSetCell(4, 6, "kept D6"));
    ASSERT_TRUE(ExcelSetCell(2, 5, "B5"));
    ASSERT_TRUE(ExcelPutTable({{"a", 1}, {"b", 2.5}, {"c", 3}}, 12, 2, 3, 1, 1, false, true, "Caption", "", ""));
    int32_t R, C, NR, NC;
    ASSERT_TRUE(ExcelGetUsedRange(R, C, NR, NC, "", ""));
    EXPECT_EQ(std::vector<int32_t>({R, C, NR, NC}), std::vector<int32_t>({1, 1, 6, 4}));
    ASSERT_TRUE(ExcelSetCell(2, 5, "B5"));
    ASSERT_TRUE(ExcelSetVisible(true));
    ASSERT_EQ(Opened.size(), 1);
    const QStringList Cells =
        QString::fromUtf8(testutil::PythonRun(testutil::PyWorkbookCells, {Opened[0]})).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(Cells, (QStringList{"A1=Caption", "A2=a", "B2=1", "A3=b", "B3=2.5", "A4=c", "B4=3", "B5=B5", "D6=kept D6"}));

    // Workbooks are found by name in any case, closed by the exact name only.
    const QString Name = ExcelGetActiveWorkbookName();
    EXPECT_TRUE(ExcelActivateWorkbook(Name.toUpper()));
    EXPECT_FALSE(ExcelCloseWorkbook(Name.toUpper()));
    EXPECT_TRUE(ExcelCloseWorkbook(Name));
    EXPECT_EQ(ExcelGetFileExt(), "XLSX");

    // The used area B3:D10.
    ASSERT_TRUE(ExcelNewWorkbook("used"));
    ASSERT_TRUE(ExcelSetCell(2, 3, "x"));
    ASSERT_TRUE(ExcelSetCell(4, 10, "y"));
    ASSERT_TRUE(ExcelGetUsedRange(R, C, NR, NC, "", ""));
    EXPECT_EQ(std::vector<int32_t>({R, C, NR, NC}), std::vector<int32_t>({3, 2, 8, 3}));
}

// A text that is a number in the program's format is stored as a number
// that shows the same digits; anything else a reader would see changed
// stays text. A new workbook's only sheet takes the table.
TEST_F(Spreadsheet, NumbersShownAsTextAreStoredAsNumbers)
{
    struct TCase {
        QChar Sep;
        const char *Text, *Cell;
    };
    const TCase Cases[] = {
        {'.', "6277", "n=6277"},
        {'.', "49088.85", "n=49088.85 0.00"},
        {'.', "1.50", "n=1.5 0.00"},
        {'.', "-3", "n=-3"},
        {'.', "0.125", "n=0.125 0.000"},
        {'.', "007", "s=007"},
        {'.', "1e5", "s=1e5"},
        {'.', "12 mm", "s=12 mm"},
        {'.', "1.", "s=1."},
        {'.', "+4", "s=+4"},
        {'.', "1234567890123456", "s=1234567890123456"},
        {'.', "2,5", "s=2,5"},
        {',', "2,5", "n=2.5 0.0"},
        {',', "2.5", "s=2.5"},
        // Exponent forms as the program shows them: the same digits, the
        // exponent's sign only when it is negative, or always after "E+".
        {'.', "1.477574E7", "n=14775740 0.000000E-0"},
        {'.', "1.73272E8", "n=173272000 0.00000E-0"},
        {'.', "-2.5E-10", "n=-2.5e-10 0.0E-00"},
        {'.', "1E12", "n=1000000000000 0E-00"},
        {'.', "1.25000000000000E+004", "n=12500 0.00000000000000E+000"},
        {',', "1,5E-5", "n=1.5e-05 0.0E-0"},
        {',', "1.5E-5", "s=1.5E-5"},
        {'.', "12.5E3", "s=12.5E3"},
        {'.', "1.5E", "s=1.5E"},
        {'.', "1.5E+", "s=1.5E+"},
        {'.', "E5", "s=E5"},
        {'.', "1E400", "s=1E400"},
        {'.', "1E-400", "s=1E-400"},
        {'.', "-", "s=-"},
        {'.', "0012E3", "s=0012E3"},
    };
    const QChar Kept = FormatSettings.DecimalSeparator;
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Text);
        FormatSettings.DecimalSeparator = C.Sep;
        ASSERT_TRUE(ExcelStart(false));
        ASSERT_TRUE(ExcelAddWorksheet());
        ASSERT_TRUE(ExcelSetCell(1, 1, QString::fromLatin1(C.Text)));
        ASSERT_TRUE(ExcelSetVisible(true));
        ASSERT_FALSE(Opened.isEmpty());
        const QStringList Got =
            QString::fromUtf8(testutil::PythonRun(testutil::PyWorkbookTypes, {Opened.last()})).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(Got, (QStringList{"sheets Sheet1", "A1:" + QString::fromLatin1(C.Cell)}));
        // The program's own cell keeps the text it was given.
        QString Text;
        EXPECT_TRUE(ExcelGetCellText(1, 1, Text));
        EXPECT_EQ(Text, QString::fromLatin1(C.Text));
        ExcelQuit();
    }
    FormatSettings.DecimalSeparator = Kept;

    // A sheet that holds something gets a new one beside it.
    ASSERT_TRUE(ExcelStart(false));
    ASSERT_TRUE(ExcelSetCell(1, 1, "first"));
    ASSERT_TRUE(ExcelAddWorksheet());
    EXPECT_EQ(ExcelGetSheetCount(), 2);
    EXPECT_EQ(ExcelGetActiveSheetName(), "Sheet2");
}

// Prints each chart of the workbook's first sheet: its kind, each series'
// name, categories and values, and the cells (column, row, from 0) and
// offsets of its corners, read through the sheet's drawing.
const char *const PyWorkbookCharts = R"(
import sys, zipfile, posixpath, xml.etree.ElementTree as ET
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
C = '{http://schemas.openxmlformats.org/drawingml/2006/chart}'
X = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'
z = zipfile.ZipFile(sys.argv[1])
def rels(part):
    d, n = posixpath.split(part)
    r = ET.fromstring(z.read(posixpath.join(d, '_rels', n + '.rels')))
    return {e.get('Id'): posixpath.normpath(posixpath.join(d, e.get('Target'))) for e in r}
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
for d in sheet.iter('{http://schemas.openxmlformats.org/spreadsheetml/2006/main}drawing'):
    drawing = rels('xl/worksheets/sheet1.xml')[d.get(R + 'id')]
    targets = rels(drawing)
    for a in ET.fromstring(z.read(drawing)).findall(X + 'twoCellAnchor'):
        corner = lambda e: ','.join(a.find(X + e + '/' + X + k).text for k in ('col', 'colOff', 'row', 'rowOff'))
        chart = ET.fromstring(z.read(targets[a.find('.//' + C + 'chart').get(R + 'id')]))
        plot = chart.find(C + 'chart/' + C + 'plotArea')
        for kind in plot:
            if not kind.tag.endswith('Chart'):
                continue
            v = lambda t: (kind.find(C + t).get('val') if kind.find(C + t) is not None else '')
            print('chart', kind.tag[len(C):], v('barDir'), v('grouping'), 'from', corner('from'), 'to', corner('to'))
            for ser in kind.findall(C + 'ser'):
                f = lambda t: (ser.find(C + t + '//' + C + 'f').text if ser.find(C + t + '//' + C + 'f') is not None else '-')
                print('series', f('tx'), f('cat'), f('val'))
)";

std::string JoinLines(const QStringList &Lines)
{
    return (Lines.join('\n') + '\n').toStdString();
}

TEST_F(Spreadsheet, ATableWithAChartGetsAClusteredColumnChartBesideIt)
{
    ASSERT_TRUE(ExcelStart(false));
    // Under the chart's place, cleared with the table; beyond it, kept.
    ASSERT_TRUE(ExcelSetCell(8, 5, "under the chart"));
    ASSERT_TRUE(ExcelSetCell(14, 3, "beyond it"));
    // The caption at B3, the table at B4:D6; the chart from F3 to the top
    // left corner of M7: one empty column, the table's width + 4, its height.
    ASSERT_TRUE(ExcelPutTable({{"a", 1, 2.5}, {"b", 3, 4}, {"c", 5, 6}}, 12, 3, 3, 2, 3, true, true, "Caption",
                              "", ""));
    QVariant V;
    ASSERT_TRUE(ExcelGetCellValue(8, 5, V));
    EXPECT_FALSE(V.isValid());
    // A wider column under the chart widens the chart, not its cells.
    ASSERT_TRUE(ExcelSelectRange("", "", 1, 9, 1, 9));
    ASSERT_TRUE(ExcelSetColumnWidth(20, "", ""));
    ASSERT_TRUE(ExcelSetVisible(true));
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_EQ(testutil::PythonRun(PyWorkbookCharts, {Opened[0]}).toStdString(),
              JoinLines({"chart barChart col clustered from 5,0,2,0 to 12,0,6,0",
                           "series - Sheet1!$B$4:$B$6 Sheet1!$C$4:$C$6",
                           "series - Sheet1!$B$4:$B$6 Sheet1!$D$4:$D$6"}));
    EXPECT_TRUE(QString::fromUtf8(testutil::PythonRun(testutil::PyWorkbookCells, {Opened[0]}))
                    .split('\n', Qt::SkipEmptyParts)
                    .contains("N3=beyond it"));
}

TEST_F(Spreadsheet, AChartNamesItsSeriesByTheRowAboveAndRefusesWhatItCannotDraw)
{
    ASSERT_TRUE(ExcelStart(false));
    // Numbers only: every column a series, no names, no categories.
    ASSERT_TRUE(ExcelPutTable({{1, 2}, {3, 4}}, 5, 2, 2, 1, 1, false, false, "", "", ""));
    ASSERT_TRUE(ExcelSetCell(2, 1, "y"));
    QString Name;
    ASSERT_TRUE(ExcelAddChart(Name, "", 4, 2, 1, 3, 2, false));
    EXPECT_EQ(Name, "Chart 1");
    ExcelAddWorksheet();
    ASSERT_TRUE(ExcelActivateSheet("Sheet1"));
    // Texts above the numbers name the series.
    ASSERT_TRUE(ExcelAddChart(Name, "", 51, 1, 1, 3, 2, false));
    EXPECT_EQ(Name, "Chart 2");
    // Unknown kinds and charts beyond the sheet are refused.
    EXPECT_FALSE(ExcelAddChart(Name, "", 12345, 1, 1, 3, 2, false));
    EXPECT_FALSE(ExcelAddChart(Name, "", 51, 1, 16380, 3, 16380, false));
    EXPECT_FALSE(ExcelAddChart(Name, "", 51, 3, 1, 1, 2, false));
    EXPECT_EQ(Name, "Chart 2");
    ASSERT_TRUE(ExcelActivateSheet("Sheet1"));
    const QString File = ExcelReportsFolder() + "charts.xlsx";
    ASSERT_TRUE(ExcelSaveActiveWorkbookAs(File));
    EXPECT_EQ(testutil::PythonRun(PyWorkbookCharts, {File}).toStdString(),
              JoinLines({"chart lineChart  standard from 3,0,1,0 to 9,0,3,0", "series - - Sheet1!$A$2:$A$3",
                           "series - - Sheet1!$B$2:$B$3", "chart barChart col clustered from 3,0,0,0 to 9,0,3,0",
                           "series - - Sheet1!$A$2:$A$3", "series Sheet1!$B$1 - Sheet1!$B$2:$B$3"}));
    // The workbook read back says it holds charts that it cannot keep.
    QStringList Unkept;
    ASSERT_TRUE(ExcelOpenWorkbook(File, &Unkept));
    EXPECT_TRUE(Unkept.contains("charts"));
}

TEST_F(Spreadsheet, TheVersionIsTheWritersAndAskingForItHoldsASpreadsheet)
{
    ASSERT_FALSE(ExcelIsActive());
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(ExcelGetVersion()).hasMatch())
        << ExcelGetVersion().toStdString();
    EXPECT_TRUE(ExcelIsActive());
    EXPECT_EQ(ExcelGetWorkbookCount(), 0);
    bool Visible = true;
    ASSERT_TRUE(ExcelGetVisible(Visible));
    EXPECT_FALSE(Visible);
    // A cell written then finds a workbook to go into.
    ASSERT_TRUE(ExcelSetCell(1, 1, "x"));
    EXPECT_EQ(ExcelGetWorkbookCount(), 1);
}

} // namespace
