// The program's spreadsheet: workbooks held in the program, written as .xlsx
// into the Reports folder when shown.
#include "print/Spreadsheet_L.h"

#include "PythonRun.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

class Spreadsheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ExcelQuit();
        ExcelOpenFileHook = [this](const QString &F) {
            Opened << F;
            return true;
        };
    }
    void TearDown() override { ExcelQuit(); }
    QStringList Opened;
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

} // namespace
