// Workbook spectrum files: what the standard-library tool writes (shared and
// inline strings, "1,5", cells without a reference, a first sheet that is not
// sheet1.xml) we read; what we write it reads, an appended sheet keeping the
// other sheets' values; refusals leave the buffer and the file alone.
#include "MessageCatcher.h"
#include "SpcFileTest.h"
#include "TestFiles.h"
#include "platform/FormatSettings.h"
#include "print/Spreadsheet_L.h"

#include <QtCore/QJsonArray>

using namespace spcfile;

namespace {

// Spectra go through workbook files in both directions here, with an outside tool as the second
// party: it writes books that the program must read, and dumps as JSON the books that the program
// wrote. The fixture puts a fake open-file hook in place, starts the spreadsheet layer and takes
// the spectrum buffer handle that the tests share. Tests fill package 0 of that buffer, call the
// reader or writer, then compare values, messages and file bytes. The decimal separator and the
// hook are global state, so teardown puts both back.
class SpcXlsTest : public SpcFileFixture {
protected:
    void SetUp() override
    {
        SpcFileFixture::SetUp();
        SavedOpen = ExcelOpenFileHook;
        ExcelOpenFileHook = [](const QString &) { return true; };
        SpreadsheetInit();
        h = SpcBuffGetHandle();
    }
    void TearDown() override
    {
        FormatSettings.DecimalSeparator = SavedSep;
        SpreadsheetDone();
        ExcelOpenFileHook = SavedOpen;
        SpcFileFixture::TearDown();
    }
    // Appends a spectrum to package 0 and returns its index. Y comes before X in the arguments,
    // and the comment is derived from the name, so "a.spt" gets "c a.spt", which lets a test tell
    // whose comment it reads back.
    int32_t Spectrum(const QString &Name, const std::vector<double> &Y, const std::vector<double> &X)
    {
        const int32_t s = AddSpc(h, 0, Y, X);
        SpcDataBuffSetSpcName(h, 0, s, Name);
        SpcDataBuffSetComment(h, 0, s, "c " + Name.toLatin1());
        SpcDataBuffSetUnitX(h, 0, s, "eV");
        SpcDataBuffSetUnitY(h, 0, s, "Counts");
        return s;
    }
    // The index is the position in the tool's list, not the number in a sheet's name: after an
    // append, position 0 holds "Sheet3".
    QJsonObject Sheet(const QJsonObject &Book, int i) { return Book["sheets"].toArray()[i].toObject(); }
    std::function<bool(const QString &)> SavedOpen;
    // Initialised when the fixture object is built, before a test body can set a comma, so
    // teardown has the original separator to restore.
    QChar SavedSep = FormatSettings.DecimalSeparator;
    int32_t h = -1;
};

TEST_F(SpcXlsTest, ReadsTheToolsWorkbookByItsExtension)
{
    // The book holds "1,5" as text, which reads as 1.5 under this separator. It has to be set
    // before the file is opened.
    FormatSettings.DecimalSeparator = ',';
    const QString F = Path("wb.XLSX");
    Tool({"xlsx-write", F, "spectra"});
    testutil::KeepAsSeed(F, "tool_spectra.xlsx");
    ASSERT_TRUE(SpcBuffOpenFile(h, 0, -1, F));
    ASSERT_EQ(SpcBuffGetSpcCount(h, 0), 2);
    EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, 0), "wb.XLSX");
    // Names come from the file: the first spectrum takes the file name as it is, the next gets
    // "_1" in front of the extension.
    EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, 1), "wb_1.XLSX");
    EXPECT_EQ(Xs(h, 0, 0), (std::vector<double>{1.5, 2.5, 3.5}));
    EXPECT_EQ(Ys(h, 0, 0), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(SpcDataBuffGetComment(h, 0, 0), "first");
    EXPECT_EQ(SpcDataBuffGetUnitX(h, 0, 0), "eV");
    EXPECT_EQ(SpcDataBuffGetUnitY(h, 0, 0), "Counts");
    // Two points here against three in the first spectrum: the column pairs of one sheet may
    // differ in length.
    EXPECT_EQ(Xs(h, 0, 1), (std::vector<double>{0, 1}));
    EXPECT_EQ(Ys(h, 0, 1), (std::vector<double>{5, 6}));
    EXPECT_EQ(SpcDataBuffGetComment(h, 0, 1), "second");
    EXPECT_EQ(SpcDataBuffGetUnitX(h, 0, 1), "nm");
    EXPECT_EQ(SpcBuffGetActiveSpc(), 1);
    // A spreadsheet the program started is quit again.
    EXPECT_FALSE(ExcelIsActive());
}

TEST_F(SpcXlsTest, RefusesWorkbooksOfAnotherLayoutWholly)
{
    Spectrum("kept", {1, 2}, {0, 1});
    const std::pair<const char *, const char *> Cases[] = {
        {"odd", "incorrect"},      {"fourrows", "incorrect"}, {"badnumber", "incorrect"},
        {"bigcount", "incorrect"}, {"deep", "incorrect"},     {"xls", "incorrect"},
    };
    // The case name serves as both the tool's argument and the file name. The spectrum added
    // beforehand must stay the buffer's sole one after each refusal, so a book that fails partway
    // may not leave a half-read spectrum.
    for (const auto &[Case, Why] : Cases) {
        SCOPED_TRACE(Case);
        const QString F = Path(QString("%1.xlsx").arg(Case));
        Tool({"xlsx-write", F, Case});
        testutil::KeepAsSeed(F, QString("tool_%1.xlsx").arg(Case));
        // Created anew for each case, so the comparison with a one-item list also shows that a
        // refusal reports once.
        testutil::TMessageCatcher Msgs;
        int32_t s = -1;
        EXPECT_EQ(SpcBuffReadXls(h, 0, s, F), 0);
        EXPECT_EQ(Msgs.Messages, QStringList{QString("File %1 %2!").arg(F, Why)});
        EXPECT_EQ(SpcBuffGetSpcCount(h, 0), 1);
    }
    testutil::TMessageCatcher Msgs;
    int32_t s = -1;
    EXPECT_EQ(SpcBuffReadXls(h, 0, s, Path("missing.xlsx")), 0);
    EXPECT_EQ(Msgs.Messages, QStringList{"File " + Path("missing.xlsx") + " not found!"});
}

TEST_F(SpcXlsTest, WrittenColumnPairsReadBackInToolAndProgram)
{
    Spectrum("a.spt", {1, 2, 3}, {0.5, 1, 1.5});
    Spectrum("b.spt", {4, 5}, {7, 8});
    Spectrum("c.spt", {0.1}, {-1});
    const QString F = Path("three.xlsx");
    const int32_t All[] = {0, 1, 2};
    // Success is -1 and failure 0 for both the writer and the reader.
    ASSERT_EQ(SpcBuffWriteXls(F, h, 0, 1, All), -1);
    const QJsonObject Book = ToolJson({"xlsx-read", F});
    ASSERT_EQ(Book["sheets"].toArray().size(), 1);
    const QJsonObject C = Sheet(Book, 0)["cells"].toObject();
    EXPECT_EQ(C["A1"].toString(), "a.spt");
    EXPECT_EQ(C["A2"].toString(), "c a.spt");
    // The count is a number the sheet can use.
    EXPECT_EQ(C["A3"].toDouble(), 3);
    EXPECT_EQ(C["A4"].toString(), "eV");
    EXPECT_EQ(C["A5"].toString(), "Counts");
    // Spectrum k takes two columns, X then Y, with five header rows in the X column and points
    // from row 6. Row 8 is therefore the third point, 1.5 and 3 for the first spectrum, and the
    // third spectrum starts at E6 and F6.
    EXPECT_EQ(C["A8"].toDouble(), 1.5);
    EXPECT_EQ(C["B8"].toDouble(), 3);
    EXPECT_EQ(C["E6"].toDouble(), -1);
    EXPECT_EQ(C["F6"].toDouble(), 0.1);
    EXPECT_FALSE(C.contains("G1"));
    EXPECT_FALSE(C.contains("B1"));
    int32_t s = -1;
    ASSERT_EQ(SpcBuffReadXls(h, 0, s, F), -1);
    // Reading appends behind the three spectra already there, at 3, 4 and 5, and the index
    // argument comes back as the last one added.
    ASSERT_EQ(s, 5);
    EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, 3), "three.xlsx");
    EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, 4), "three_1.xlsx");
    EXPECT_EQ(SpcDataBuffGetSpcName(h, 0, 5), "three_2.xlsx");
    EXPECT_EQ(Ys(h, 0, 4), (std::vector<double>{4, 5}));
    EXPECT_EQ(Xs(h, 0, 5), (std::vector<double>{-1}));
    EXPECT_EQ(SpcDataBuffGetComment(h, 0, 5), "c c.spt");
}

TEST_F(SpcXlsTest, AnAppendedSheetGoesBeforeTheActiveOneAndKeepsTheOthers)
{
    const QString F = Path("book.xlsx");
    Tool({"xlsx-write", F, "spectra"});
    Spectrum("new.spt", {9, 8}, {1, 2});
    const int32_t One[] = {0};
    ASSERT_EQ(SpcBuffWriteXls(F, h, 0, 1, One), -1);
    const QJsonObject Book = ToolJson({"xlsx-read", F});
    ASSERT_EQ(Book["sheets"].toArray().size(), 3);
    // The tool's book has two sheets, Data and Sheet1. The new one is named Sheet3, stands first
    // and becomes the active sheet.
    EXPECT_EQ(Sheet(Book, 0)["name"].toString(), "Sheet3");
    EXPECT_EQ(Sheet(Book, 1)["name"].toString(), "Data");
    EXPECT_EQ(Sheet(Book, 2)["name"].toString(), "Sheet1");
    EXPECT_EQ(Book["active"].toInt(), 0);
    EXPECT_EQ(Sheet(Book, 0)["cells"].toObject()["B6"].toDouble(), 9);
    const QJsonObject Data = Sheet(Book, 1)["cells"].toObject();
    // The text "1,5" must still be text after the rewrite, not a converted number.
    EXPECT_EQ(Data["A6"].toString(), "1,5");
    EXPECT_EQ(Data["D7"].toDouble(), 6);
    EXPECT_EQ(Data["A5"].toString(), "Counts");
    EXPECT_EQ(Sheet(Book, 2)["cells"].toObject()["A1"].toString(), "kept");
    EXPECT_EQ(Sheet(Book, 2)["cells"].toObject()["B1"].toDouble(), 7);
    // Read back: the first sheet, now the new one.
    int32_t s = -1;
    ASSERT_EQ(SpcBuffReadXls(h, 0, s, F), -1);
    EXPECT_EQ(Ys(h, 0, s), (std::vector<double>{9, 8}));
}

TEST_F(SpcXlsTest, WorkbooksWithWhatCellsCannotHoldAreNotRewritten)
{
    Spectrum("new.spt", {9, 8}, {1, 2});
    const int32_t One[] = {0};
    for (const char *Case : {"formula", "chart"}) {
        SCOPED_TRACE(Case);
        const QString F = Path(QString("%1.xlsx").arg(Case));
        Tool({"xlsx-write", F, Case});
        // The bytes are taken before the write attempt, so even a rewrite with equal cell values
        // would be noticed.
        const QByteArray Before = testutil::ReadFileBytes(F);
        testutil::TMessageCatcher Msgs;
        EXPECT_EQ(SpcBuffWriteXls(F, h, 0, 1, One), 0);
        ASSERT_EQ(Msgs.Messages.size(), 1);
        EXPECT_TRUE(Msgs.Messages[0].endsWith(QString(Case) + "s.")) << Msgs.Messages[0].toStdString();
        EXPECT_EQ(testutil::ReadFileBytes(F), Before);
    }
    // Their values are read all the same, a formula by its stored result.
    FormatSettings.DecimalSeparator = ',';
    int32_t s = -1;
    ASSERT_EQ(SpcBuffReadXls(h, 0, s, Path("formula.xlsx")), -1);
    // Index 0 is the spectrum added at the start, so the formula book's first spectrum lands at 1.
    EXPECT_EQ(Ys(h, 0, 1), (std::vector<double>{10, 20, 30}));
}

TEST_F(SpcXlsTest, TheUsersVisibleSpreadsheetStaysAndAnInvisibleOneIsQuit)
{
    Spectrum("a.spt", {1, 2}, {0, 1});
    const int32_t One[] = {0};
    ASSERT_TRUE(ExcelStart(true));
    const QString UserBook = ExcelGetActiveWorkbookName();
    ASSERT_EQ(SpcBuffWriteXls(Path("v.xlsx"), h, 0, 1, One), -1);
    int32_t s = -1;
    ASSERT_EQ(SpcBuffReadXls(h, 0, s, Path("v.xlsx")), -1);
    EXPECT_TRUE(ExcelIsActive());
    // Writing and reading each work in a book of their own and must close it, leaving the user's
    // book as the one open and active.
    EXPECT_EQ(ExcelGetWorkbookCount(), 1);
    EXPECT_EQ(ExcelGetActiveWorkbookName(), UserBook);
    // The visible instance has to go first, so that the next start gives an invisible one for the
    // read to quit.
    ExcelQuit();
    ASSERT_TRUE(ExcelStart(false));
    ASSERT_EQ(SpcBuffReadXls(h, 0, s, Path("v.xlsx")), -1);
    EXPECT_FALSE(ExcelIsActive());
}

} // namespace
