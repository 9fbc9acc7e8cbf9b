/*
 * Keeps workbooks, their sheets, cells and charts in memory and writes them as .xlsx files through
 * libxlsxwriter. All calls share one spreadsheet, g_sheetApp, which counts only while g_sheetHeld
 * is set, and they work on its active workbook and sheet. A caller therefore starts it, activates
 * a workbook and sheet, and then fills cells; an empty name means the active one. Nothing reaches
 * the disk until the spreadsheet is made visible or a workbook is saved. Rows and columns count
 * from 1 here and from 0 in the library, and are converted on writing.
 */
#include "print/Spreadsheet_L.h"

#include "core/File_L.h"
#include "core/Service_L.h"
#include "platform/DesktopOpen.h"
#include "platform/FormatSettings.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <optional>
#include <string>

namespace {
constexpr int32_t SheetMaxRows = 1048576, SheetMaxCols = 16384;
// Cannot clash with a real fill, because ExcelSetRangeColor masks colours to 24 bits.
constexpr uint32_t NoFill = 0xFFFFFFFF;

// An entry may exist for its fill alone, with a Value that was never set.
struct TSheetCell {
    QVariant Value;
    // Red in the low byte, so 0x0000FF is red; CellFormat swaps the bytes for the file.
    uint32_t Fill = NoFill;
    // Bits: 1 bold, 2 italic, 4 underline, 8 strike-out.
    int32_t Style = 0;
};

// A chart of a range of the sheet, series by column.
struct TSheetChart {
    QString Name;
    lxw_chart_type Type = LXW_CHART_COLUMN;
    // The range; its first row names the series and its first column holds
    // the categories when they hold no numbers.
    int32_t Row1 = 1, Col1 = 1, Row2 = 1, Col2 = 1;
    bool NamesRow = false, CategoriesCol = false;
    // The cells whose top left corners the chart's corners lie on.
    int32_t TopRow = 1, LeftCol = 1, BottomRow = 1, RightCol = 1;
};

struct TSheet {
    QString Name;
    // Holds only cells that were touched. The key sorts by row first, so WriteBook writes row by
    // row.
    std::map<std::pair<int32_t, int32_t>, TSheetCell> Cells; // (row, column)
    // A column without an entry keeps the default width.
    std::map<int32_t, double> ColWidths;                     // in characters
    std::vector<TSheetChart> Charts;
};

struct TWorkbook {
    QString Name;
    std::vector<TSheet> Sheets;
    // May point past the end for a moment; ActiveSheet and WriteBook limit it to the last sheet.
    size_t Active = 0;
};

struct TSpreadsheet {
    // Only remembered for ExcelGetVisible; the writing is done by ExcelSetVisible.
    bool Visible = false;
    std::vector<TWorkbook> Books;
    size_t Active = 0;
    // The selection: rows and columns.
    int32_t SelRow1 = 1, SelCol1 = 1, SelRow2 = 1, SelCol2 = 1;
};

// The running spreadsheet, and whether the program holds it.
std::optional<TSpreadsheet> g_sheetApp;
// True only while g_sheetApp has a value: the functions below test this flag alone before they use
// it, so the two have to be changed together.
bool g_sheetHeld = false;
// The last number tried for a new name. ExcelQuit leaves it alone; SpreadsheetInit sets it back.
int32_t g_bookCounter = 0;

bool SheetCellValid(int32_t Row, int32_t Col)
{
    return Row >= 1 && Row <= SheetMaxRows && Col >= 1 && Col <= SheetMaxCols;
}

// Goes by the type and not the content: the text "12" is no number here, although WriteBook may
// store it as one. The charts tell names and categories from values by this.
bool SheetValueIsNumber(const QVariant &V)
{
    const int T = V.typeId();
    return T == QMetaType::Double || T == QMetaType::Int || T == QMetaType::LongLong || T == QMetaType::UInt ||
           T == QMetaType::Float;
}

// The sheet's own chart type codes that have a kind of chart here.
bool SheetChartType(int32_t Code, lxw_chart_type &Type)
{
    // For a code not listed Type stays as it was and ExcelAddChart refuses the chart.
    static const std::pair<int32_t, lxw_chart_type> Types[] = {
        {51, LXW_CHART_COLUMN},   {52, LXW_CHART_COLUMN_STACKED}, {53, LXW_CHART_COLUMN_STACKED_PERCENT},
        {57, LXW_CHART_BAR},      {58, LXW_CHART_BAR_STACKED},    {4, LXW_CHART_LINE},
        {5, LXW_CHART_PIE},       {-4169, LXW_CHART_SCATTER},     {1, LXW_CHART_AREA},
    };
    for (const auto &[C, T] : Types)
        if (C == Code) {
            Type = T;
            return true;
        }
    return false;
}

// Pixels of a column and of a row as the written file measures them: a
// width of w characters is w * 7 + 5 pixels (w * 12 below one), the default
// 64; rows keep their default 20.
uint32_t SheetColPixels(const TSheet &S, int32_t Col)
{
    const auto It = S.ColWidths.find(Col);
    if (It == S.ColWidths.end())
        return 64;
    // A width of 10 gives 75 pixels, one of 0.5 gives 6, and a hidden column of width 0 takes no
    // room.
    const double W = It->second;
    if (W <= 0)
        return 0;
    return W < 1 ? uint32_t(W * 12 + 0.5) : uint32_t(W * 7 + 0.5) + 5;
}
constexpr uint32_t SheetRowPixels = 20;

// Null when no spreadsheet is held or it has no workbook. The pointer goes into Books, so adding
// or closing a workbook makes it invalid.
TWorkbook *ActiveBook()
{
    if (!g_sheetHeld || g_sheetApp->Books.empty())
        return nullptr;
    return &g_sheetApp->Books[std::min(g_sheetApp->Active, g_sheetApp->Books.size() - 1)];
}

// Null as well when the workbook has no sheet. The pointer does not survive adding or inserting a
// sheet.
TSheet *ActiveSheet()
{
    TWorkbook *B = ActiveBook();
    if (!B || B->Sheets.empty())
        return nullptr;
    return &B->Sheets[std::min(B->Active, B->Sheets.size() - 1)];
}

QString BookFileName(const TWorkbook &B)
{
    return ExcelReportsFolder() + B.Name + QStringLiteral(".xlsx");
}

// A name no workbook of this run and no file of the Reports folder has.
QString NewBookName()
{
    for (;;) {
        // The counter moves on past names whose file exists: with Book1.xlsx in the folder the
        // first workbook is Book2.
        const QString N = QStringLiteral("Book%1").arg(++g_bookCounter);
        if (!QFileInfo::exists(ExcelReportsFolder() + N + QStringLiteral(".xlsx")))
            return N;
    }
}

// Needs g_sheetApp to hold a value. The new workbook becomes the active one; the reference lasts
// until Books changes, so callers rename it at once.
TWorkbook &AddBook()
{
    TWorkbook B;
    B.Name = NewBookName();
    B.Sheets.push_back({QStringLiteral("Sheet1"), {}, {}, {}});
    g_sheetApp->Books.push_back(std::move(B));
    g_sheetApp->Active = g_sheetApp->Books.size() - 1;
    return g_sheetApp->Books.back();
}

// A text that is a number in a form the program shows it: fixed ("6277",
// "49088.85" with the program's decimal separator) or with an exponent
// ("1.477574E7", "1.5E-5", "1.25000000000000E+004"): its value and the
// sheet's number format that shows the same digits ("" for an integer).
// Leading zeros, signs other than "-", a lower-case "e", a mantissa not of
// one digit before the separator, values beyond a double's range and more
// digits than a double keeps exactly stay texts, so what a reader sees
// never changes.
bool SheetNumberText(const QString &Text, double &Value, std::string &NumFormat)
{
    const QChar Sep = FormatSettings.DecimalSeparator;
    // Moves i past a run of digits and returns its length. isDigit also accepts the digits of
    // other scripts, which the test for ASCII keeps out.
    const auto Digits = [&Text](qsizetype &i) {
        const qsizetype Start = i;
        while (i < Text.size() && Text[i].isDigit() && Text[i].unicode() < 128)
            ++i;
        return i - Start;
    };
    qsizetype i = Text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype IntStart = i;
    const qsizetype IntDigits = Digits(i);
    // "0" and "0.5" pass, "007" stays a text.
    if (IntDigits == 0 || (IntDigits > 1 && Text[IntStart] == QLatin1Char('0')))
        return false;
    qsizetype Decimals = 0;
    if (i < Text.size() && Text[i] == Sep) {
        ++i;
        Decimals = Digits(i);
        // A separator without digits behind it, as in "5.", is no number.
        if (Decimals == 0)
            return false;
    }
    qsizetype ExpDigits = 0;
    QChar ExpSign;
    if (i < Text.size() && Text[i] == QLatin1Char('E')) {
        ++i;
        if (i < Text.size() && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-')))
            ExpSign = Text[i++];
        ExpDigits = Digits(i);
        // "12E3" has two digits before the exponent and stays a text, since the format would show
        // it as "1E4".
        if (IntDigits != 1 || ExpDigits == 0 || ExpDigits > 4)
            return false;
    }
    // The whole text must have been used up, and 15 digits are what a double keeps exactly: ten
    // before the separator and five after it still pass.
    if (i != Text.size() || IntDigits + Decimals > 15)
        return false;
    QString Plain = Text;
    if (Decimals > 0)
        Plain[IntStart + IntDigits] = QLatin1Char('.');
    bool Ok = false;
    Value = Plain.toDouble(&Ok);
    // A value that underflowed would show other digits.
    if (!Ok || !std::isfinite(Value) || (Value != 0 && std::fabs(Value) < DBL_MIN))
        return false;
    // "6277" leaves the format empty, "49088.85" gives "0.00" and "1.477574E7" gives
    // "0.000000E-0".
    NumFormat.clear();
    if (Decimals > 0 || ExpDigits > 0)
        NumFormat = "0";
    if (Decimals > 0)
        NumFormat += "." + std::string(size_t(Decimals), '0');
    // "E-" shows a sign only for negative exponents, "E+" always.
    if (ExpDigits > 0)
        NumFormat += std::string(ExpSign == QLatin1Char('+') ? "E+" : "E-") + std::string(size_t(ExpDigits), '0');
    return true;
}

// Formats of the written cells: fill, font style and number format.
using TFormatKey = std::tuple<uint32_t, int32_t, std::string>;

// Gives cells of the same look one shared format, as each workbook_add_format adds another to the
// file. Null means no formatting. The formats belong to the workbook, so the map may not be used
// after workbook_close.
lxw_format *CellFormat(lxw_workbook *W, std::map<TFormatKey, lxw_format *> &Formats, const TSheetCell &C,
                       const std::string &NumFormat = {})
{
    if (C.Fill == NoFill && C.Style == 0 && NumFormat.empty())
        return nullptr;
    // A new key enters a null pointer, which is filled through this reference.
    lxw_format *&F = Formats[{C.Fill, C.Style, NumFormat}];
    if (!F) {
        F = workbook_add_format(W);
        // A number shows the digits of the text it was made from.
        if (!NumFormat.empty())
            format_set_num_format(F, NumFormat.c_str());
        if (C.Fill != NoFill) {
            // The sheet takes 0xRRGGBB.
            const uint32_t Rgb = ((C.Fill & 0xFF) << 16) | (C.Fill & 0xFF00) | ((C.Fill >> 16) & 0xFF);
            format_set_pattern(F, LXW_PATTERN_SOLID);
            format_set_bg_color(F, Rgb);
        }
        if (C.Style & 1)
            format_set_bold(F);
        if (C.Style & 2)
            format_set_italic(F);
        if (C.Style & 4)
            format_set_underline(F, LXW_UNDERLINE_SINGLE);
        if (C.Style & 8)
            format_set_font_strikeout(F);
    }
    return F;
}

// Adds a series for each column of the range, leaving out the categories column. False when the
// library fails, which makes WriteBook give up the file.
bool WriteChart(lxw_workbook *W, lxw_worksheet *WS, const TSheet &S, const TSheetChart &C)
{
    lxw_chart *Chart = workbook_add_chart(W, uint8_t(C.Type));
    if (!Chart)
        return false;
    // Counted from 0, without the row of names: rows 1 to 5 with names give 1 to 4.
    const lxw_row_t First = lxw_row_t(C.Row1 - 1 + (C.NamesRow ? 1 : 0)), Last = lxw_row_t(C.Row2 - 1);
    for (int32_t Col = C.Col1 + (C.CategoriesCol ? 1 : 0); Col <= C.Col2; ++Col) {
        lxw_chart_series *Series = chart_add_series(Chart, nullptr, nullptr);
        if (!Series)
            return false;
        // Uses the name the library holds, since WriteBook may have had to give the sheet another
        // one than S.Name.
        chart_series_set_values(Series, WS->name, First, lxw_col_t(Col - 1), Last, lxw_col_t(Col - 1));
        if (C.CategoriesCol)
            chart_series_set_categories(Series, WS->name, First, lxw_col_t(C.Col1 - 1), Last,
                                        lxw_col_t(C.Col1 - 1));
        // An empty cell above leaves the series its numbered name.
        const auto Above = S.Cells.find({C.Row1, Col});
        if (C.NamesRow && Above != S.Cells.end() && !Above->second.Value.toString().isEmpty())
            chart_series_set_name_range(Series, WS->name, lxw_row_t(C.Row1 - 1), lxw_col_t(Col - 1));
    }
    // Sized to reach the top left corner of its last cell; the file
    // anchors it to the cells, so it moves and sizes with them.
    uint32_t Width = 0;
    // The right column is not counted, because the chart ends at its left edge. Nine default
    // columns make 576 pixels and a scale of 576 / 480 = 1.2.
    for (int32_t Col = C.LeftCol; Col < C.RightCol; ++Col)
        Width += SheetColPixels(S, Col);
    const uint32_t Height = uint32_t(C.BottomRow - C.TopRow) * SheetRowPixels;
    lxw_chart_options Opt{};
    Opt.x_scale = std::max<uint32_t>(Width, 1) / 480.0; // the default size is 480 x 288
    Opt.y_scale = std::max<uint32_t>(Height, 1) / 288.0;
    return worksheet_insert_chart_opt(WS, lxw_row_t(C.TopRow - 1), lxw_col_t(C.LeftCol - 1), Chart, &Opt) ==
           LXW_NO_ERROR;
}

// Writes into the work file of a TFileReplace. Commit is reached only after workbook_close has
// succeeded; each failure before that returns without it.
bool WriteBook(const TWorkbook &B, const QString &FileName)
{
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    TFileReplace Out(FileName);
    if (!Out.Valid() || !Out.Create())
        return false;
    const QByteArray Path = QFile::encodeName(Out.WorkName());
    lxw_workbook *W = workbook_new(Path.constData());
    if (!W)
        return false;
    std::map<TFormatKey, lxw_format *> Formats;
    lxw_worksheet *ActiveWS = nullptr;
    for (const TSheet &S : B.Sheets) {
        lxw_worksheet *WS = workbook_add_worksheet(W, S.Name.toUtf8().constData());
        // The library refuses a name that is too long, already used or holds forbidden characters;
        // without a name it picks one of its own.
        if (!WS)
            WS = workbook_add_worksheet(W, nullptr);
        // Compares addresses to find the active sheet. The size is at least 1 inside the loop, so
        // the subtraction cannot wrap.
        if (&S == &B.Sheets[std::min(B.Active, B.Sheets.size() - 1)])
            ActiveWS = WS;
        for (const auto &[Col, Width] : S.ColWidths)
            worksheet_set_column(WS, lxw_col_t(Col - 1), lxw_col_t(Col - 1), Width, nullptr);
        for (const auto &[Pos, C] : S.Cells) {
            const lxw_row_t R = lxw_row_t(Pos.first - 1);
            const lxw_col_t Col = lxw_col_t(Pos.second - 1);
            // Values stored as numbers get no number format; only texts go through
            // SheetNumberText.
            if (SheetValueIsNumber(C.Value)) {
                worksheet_write_number(WS, R, Col, C.Value.toDouble(), CellFormat(W, Formats, C));
            } else {
                const QString Text = C.Value.toString();
                double Number = 0;
                std::string NumFormat;
                // A number shown as text is stored as a number, so that the
                // sheet can count with it.
                const bool IsNumber = SheetNumberText(Text, Number, NumFormat);
                // Also made for an empty text, so that a cell with just a fill is written as a
                // formatted blank.
                lxw_format *F = CellFormat(W, Formats, C, IsNumber ? NumFormat : std::string());
                if (IsNumber)
                    worksheet_write_number(WS, R, Col, Number, F);
                else if (Text.isEmpty())
                    worksheet_write_blank(WS, R, Col, F);
                else
                    worksheet_write_string(WS, R, Col, Text.toUtf8().constData(), F);
            }
        }
        for (const TSheetChart &C : S.Charts)
            if (!WriteChart(W, WS, S, C))
                return false;
    }
    // The sheet active in the stand-in is the one the file opens on.
    if (ActiveWS)
        worksheet_activate(ActiveWS);
    // workbook_close is what writes the file and releases the workbook, so it has to come before
    // Commit.
    if (workbook_close(W) != LXW_NO_ERROR)
        return false;
    return Out.Commit();
}

bool WriteAndOpen()
{
    if (!g_sheetHeld)
        return false;
    bool Ok = true;
    // WriteBook stands left of "&&" so that the remaining workbooks are written even after one has
    // failed. The hook below is called in the same way.
    for (const TWorkbook &B : g_sheetApp->Books)
        Ok = WriteBook(B, BookFileName(B)) && Ok;
    if (const TWorkbook *A = ActiveBook(); A && ExcelOpenFileHook)
        Ok = ExcelOpenFileHook(BookFileName(*A)) && Ok;
    return Ok;
}

} // namespace

// True even when nothing opens the file: it has been written, and the message tells the user
// where.
bool ReportOpenWritten(const QString &FileName)
{
    if (!DesktopOpenFile(FileName))
        MsgInformation({LngTranslate(QStringLiteral("<$No application opens the file written:$>")), FileName});
    return true;
}

// The program writes its workbooks itself: no spreadsheet program is needed.
std::function<bool()> ExcelInstalledHook = [] { return true; };
// Can be replaced; when empty, WriteAndOpen writes the files without opening one.
std::function<bool(const QString &)> ExcelOpenFileHook = ReportOpenWritten;

QString ExcelReportsFolder()
{
    // Ends in a slash, as callers append the file name directly.
    return SvcGetDocumentsFolder() + QStringLiteral("/Reports/");
}

bool ExcelIsInstalled()
{
    return ExcelInstalledHook && ExcelInstalledHook();
}

// Takes hold of a spreadsheet that exists but never creates one; that is left to ExcelStart and
// ExcelGetVersion.
bool ExcelConnect()
{
    if (!g_sheetHeld && g_sheetApp)
        g_sheetHeld = true;
    return g_sheetHeld;
}

bool ExcelIsActive()
{
    return g_sheetHeld;
}

bool ExcelStart(bool Visible)
{
    // With one already held Visible is ignored and no workbook is added, so ExcelSetCell and
    // ExcelPutTable can call this before each write.
    if (ExcelConnect())
        return true;
    g_sheetApp.emplace();
    g_sheetHeld = true;
    AddBook();
    // Shown, but not opened yet: the desktop would show the new workbook
    // empty and keep showing it so when the filled one is opened after.
    g_sheetApp->Visible = Visible;
    return true;
}

// Showing is what writes: each call with true writes all workbooks to the Reports folder again and
// opens the active one. Callers fill the sheets first.
bool ExcelSetVisible(bool Visible)
{
    if (!g_sheetHeld)
        return false;
    g_sheetApp->Visible = Visible;
    if (Visible)
        WriteAndOpen();
    return true;
}

bool ExcelGetVisible(bool &Visible)
{
    if (!g_sheetHeld)
        return false;
    Visible = g_sheetApp->Visible;
    return true;
}

// Drops all workbooks, including whatever was not written. True also when nothing was running.
bool ExcelQuit()
{
    g_sheetApp.reset();
    g_sheetHeld = false;
    return true;
}

QString ExcelGetVersion()
{
    // Asking holds a spreadsheet, without a workbook, like a start that is
    // not shown.
    if (!ExcelConnect()) {
        g_sheetApp.emplace();
        g_sheetHeld = true;
    }
    return QString::fromLatin1(lxw_version());
}

QString ExcelGetFileExt()
{
    return QStringLiteral("XLSX");
}

int32_t ExcelGetWorkbookCount()
{
    // -1 means that no spreadsheet is held, 0 that it has no workbook.
    return g_sheetHeld ? int32_t(g_sheetApp->Books.size()) : -1;
}

QString ExcelGetActiveWorkbookName()
{
    const TWorkbook *B = ActiveBook();
    return B ? B->Name : QString();
}

bool ExcelActivateWorkbook(const QString &Name)
{
    if (!g_sheetHeld || g_sheetApp->Books.empty())
        return false;
    // An empty name keeps the active workbook and succeeds as long as there is one. The functions
    // that take a workbook name rely on this.
    if (Name.isEmpty())
        return true;
    auto &Books = g_sheetApp->Books;
    // Compares without regard to case, with and without the extension, so both "book1" and
    // "Book1.xlsx" find Book1.
    for (size_t i = 0; i < Books.size(); ++i)
        if (Books[i].Name.compare(Name, Qt::CaseInsensitive) == 0 ||
            (Books[i].Name + QStringLiteral(".xlsx")).compare(Name, Qt::CaseInsensitive) == 0) {
            g_sheetApp->Active = i;
            return true;
        }
    return false;
}

bool ExcelOpenOrCreateWorkbook(const QString &Name, const QString &)
{
    if (!g_sheetHeld)
        return false;
    if (Name.isEmpty()) {
        if (g_sheetApp->Books.empty())
            AddBook();
        return true;
    }
    if (ExcelActivateWorkbook(Name))
        return true;
    // Reads no file: an unknown name gives a new workbook with one empty sheet. The folder and the
    // last extension are cut off, so "Sales.v2.xlsx" becomes "Sales.v2".
    AddBook().Name = QFileInfo(Name).completeBaseName();
    return true;
}

// Writes the active workbook to FileName; its name in memory stays as it was.
bool ExcelSaveActiveWorkbookAs(const QString &FileName)
{
    const TWorkbook *B = ActiveBook();
    return B && WriteBook(*B, FileName);
}

// An empty name closes the active workbook. Other names must match exactly, case included, unlike
// in ExcelActivateWorkbook. Contents not written before are lost.
bool ExcelCloseWorkbook(const QString &Name)
{
    if (!g_sheetHeld || g_sheetApp->Books.empty())
        return false;
    auto &Books = g_sheetApp->Books;
    size_t K = g_sheetApp->Active;
    if (!Name.isEmpty()) {
        K = Books.size();
        for (size_t i = 0; i < Books.size(); ++i)
            if (Books[i].Name == Name || Books[i].Name + QStringLiteral(".xlsx") == Name)
                K = i;
        if (K == Books.size())
            return false;
    }
    Books.erase(Books.begin() + std::ptrdiff_t(std::min(K, Books.size() - 1)));
    // Keeps the index within what is left: closing the last of three workbooks while it is active
    // makes the second one active.
    g_sheetApp->Active = Books.empty() ? 0 : std::min(g_sheetApp->Active, Books.size() - 1);
    return true;
}

int32_t ExcelGetSheetCount()
{
    const TWorkbook *B = ActiveBook();
    return B ? int32_t(B->Sheets.size()) : -1;
}

// Index counts from 0, unlike rows and columns; outside the range the name is empty.
QString ExcelGetSheetName(int32_t Index)
{
    const TWorkbook *B = ActiveBook();
    if (!B || Index < 0 || size_t(Index) >= B->Sheets.size())
        return QString();
    return B->Sheets[size_t(Index)].Name;
}

QString ExcelGetActiveSheetName()
{
    const TSheet *S = ActiveSheet();
    return S ? S->Name : QString();
}

// Sheet names are compared with case. An empty name keeps the active sheet, and a failed search
// changes nothing.
bool ExcelActivateSheet(const QString &Name)
{
    TWorkbook *B = ActiveBook();
    if (!B || B->Sheets.empty())
        return false;
    if (Name.isEmpty())
        return true;
    for (size_t i = 0; i < B->Sheets.size(); ++i)
        if (B->Sheets[i].Name == Name) {
            B->Active = i;
            return true;
        }
    return false;
}

bool ExcelAddWorksheet()
{
    if (!g_sheetHeld)
        return false;
    TWorkbook *B = ActiveBook();
    if (!B) {
        AddBook();
        return true;
    }
    // The untouched only sheet of a new workbook takes the table: an empty
    // first sheet before it would hide it.
    if (B->Sheets.size() == 1) {
        const TSheet &Only = B->Sheets.front();
        if (Only.Cells.empty() && Only.Charts.empty() && Only.ColWidths.empty()) {
            B->Active = 0;
            return true;
        }
    }
    B->Sheets.push_back({QStringLiteral("Sheet%1").arg(B->Sheets.size() + 1), {}, {}, {}});
    B->Active = B->Sheets.size() - 1;
    return true;
}

bool ExcelAddSheet(const QString &WorkbookName, const QString &SheetName)
{
    if (!ExcelActivateWorkbook(WorkbookName.isEmpty() ? ExcelGetActiveWorkbookName() : WorkbookName))
        return false;
    // A sheet that already has the name is activated and keeps its contents.
    if (!SheetName.isEmpty() && ExcelActivateSheet(SheetName))
        return true;
    // This either adds a sheet or takes the untouched only one; whichever it is becomes active and
    // gets the name below.
    ExcelAddWorksheet();
    if (!SheetName.isEmpty())
        ActiveSheet()->Name = SheetName;
    return true;
}

bool ExcelGetUsedRange(int32_t &Row, int32_t &Col, int32_t &RowCount, int32_t &ColCount,
                       const QString &WorkbookName, const QString &SheetName)
{
    Row = Col = RowCount = ColCount = -1;
    // Looking into a named workbook makes it active for a while, so the index is kept and put
    // back. Without a held spreadsheet g_sheetApp may not be read.
    const size_t KeepBook = g_sheetHeld ? g_sheetApp->Active : 0;
    if (!ExcelActivateWorkbook(WorkbookName))
        return false;
    TWorkbook *B = ActiveBook();
    const TSheet *S = nullptr;
    for (const TSheet &X : B->Sheets)
        if (SheetName.isEmpty() ? &X == ActiveSheet() : X.Name == SheetName)
            S = &X;
    // Put back only after the loop, because ActiveSheet in it depends on the workbook looked at. S
    // stays valid, as only the index changes.
    g_sheetApp->Active = KeepBook;
    if (!S)
        return false;
    // Starts with the bounds turned round so that the first cell sets all four; R2 still 0
    // afterwards means that no cell counted.
    int32_t R1 = SheetMaxRows, C1 = SheetMaxCols, R2 = 0, C2 = 0;
    for (const auto &[Pos, C] : S->Cells) {
        // A fill counts as use, a font style alone does not.
        if (C.Value.toString().isEmpty() && C.Fill == NoFill && C.Value.typeId() != QMetaType::Double &&
            C.Value.typeId() != QMetaType::Int)
            continue;
        R1 = std::min(R1, Pos.first);
        R2 = std::max(R2, Pos.first);
        C1 = std::min(C1, Pos.second);
        C2 = std::max(C2, Pos.second);
    }
    if (R2 == 0) {
        // An empty sheet is reported as the single cell at row 1, column 1.
        Row = Col = RowCount = ColCount = 1;
        return true;
    }
    Row = R1;
    Col = C1;
    // Rows 3 to 7 give 5.
    RowCount = R2 - R1 + 1;
    ColCount = C2 - C1 + 1;
    return true;
}

// Takes the column first, while the cells are keyed by row first. Starts a spreadsheet when none
// is held.
bool ExcelSetCell(int32_t Col, int32_t Row, const QString &Value)
{
    ExcelStart(true);
    // A held spreadsheet can be without workbooks, for instance after ExcelGetVersion or once all
    // were closed.
    if (g_sheetApp->Books.empty() && !ExcelOpenOrCreateWorkbook(QString(), QString()))
        return false;
    TSheet *S = ActiveSheet();
    if (!S || !SheetCellValid(Row, Col))
        return false;
    // Replaces the value alone; fill and style of the cell stay.
    S->Cells[{Row, Col}].Value = Value;
    return true;
}

bool ExcelGetCellText(int32_t Col, int32_t Row, QString &Text)
{
    const TSheet *S = ActiveSheet();
    if (!S)
        return false;
    // Looked up with find, since operator[] would create the cell. A cell that does not exist
    // reads as empty text and still counts as success.
    const auto It = S->Cells.find({Row, Col});
    Text = It == S->Cells.end() ? QString() : It->second.Value.toString();
    return true;
}

// Removes whole entries, so fill and style go with the value. It walks the cells of the sheet and
// not the range, so a huge range costs no more than a small one.
void ExcelClearRange(int32_t Row1, int32_t Col1, int32_t Row2, int32_t Col2, const QString &WorkbookName,
                     const QString &SheetName)
{
    if (!ExcelActivateWorkbook(WorkbookName) || !ExcelActivateSheet(SheetName))
        return;
    TSheet *S = ActiveSheet();
    for (auto It = S->Cells.begin(); It != S->Cells.end();) {
        const auto [R, C] = It->first;
        if (R >= Row1 && R <= Row2 && C >= Col1 && C <= Col2)
            It = S->Cells.erase(It);
        else
            ++It;
    }
}

// Takes the two corners in any order and stores them sorted. The named workbook and sheet stay
// active afterwards, and the one selection serves all sheets.
bool ExcelSelectRange(const QString &WorkbookName, const QString &SheetName, int32_t Row1, int32_t Col1,
                      int32_t Row2, int32_t Col2)
{
    if (!ExcelConnect())
        ExcelStart(true);
    if (!ExcelActivateWorkbook(WorkbookName) || !ExcelActivateSheet(SheetName) ||
        !SheetCellValid(Row1, Col1) || !SheetCellValid(Row2, Col2))
        return false;
    g_sheetApp->SelRow1 = std::min(Row1, Row2);
    g_sheetApp->SelRow2 = std::max(Row1, Row2);
    g_sheetApp->SelCol1 = std::min(Col1, Col2);
    g_sheetApp->SelCol2 = std::max(Col1, Col2);
    return true;
}

bool ExcelSetSelectionFontStyle(int32_t Style, const QString &WorkbookName, const QString &SheetName)
{
    if (!ExcelActivateWorkbook(WorkbookName) || !ExcelActivateSheet(SheetName))
        return false;
    TSheet *S = ActiveSheet();
    const TSpreadsheet &A = *g_sheetApp;
    // Only cells that exist carry a style: an empty selection stays empty.
    for (auto &[Pos, C] : S->Cells)
        if (Pos.first >= A.SelRow1 && Pos.first <= A.SelRow2 && Pos.second >= A.SelCol1 &&
            Pos.second <= A.SelCol2)
            C.Style = Style & 15;
    return true;
}

// Works on the columns of the current selection, so ExcelSelectRange has to come first.
bool ExcelSetColumnWidth(int32_t Width, const QString &WorkbookName, const QString &SheetName)
{
    // The sheet's own limit on a column's width, in characters.
    if (Width < 0 || Width > 255 || !ExcelActivateWorkbook(WorkbookName) || !ExcelActivateSheet(SheetName))
        return false;
    TSheet *S = ActiveSheet();
    for (int32_t C = g_sheetApp->SelCol1; C <= g_sheetApp->SelCol2; ++C)
        S->ColWidths[C] = Width;
    return true;
}

bool ExcelSetRangeColor(uint32_t Color, const QString &WorkbookName, const QString &SheetName, int32_t Row1,
                        int32_t Col1, int32_t Row2, int32_t Col2)
{
    if (!ExcelSelectRange(WorkbookName, SheetName, Row1, Col1, Row2, Col2))
        return false;
    TSheet *S = ActiveSheet();
    const TSpreadsheet &A = *g_sheetApp;
    // 1000 rows by 1000 columns just pass. The product is taken in 64 bits because a whole sheet
    // exceeds 32.
    if (int64_t(A.SelRow2 - A.SelRow1 + 1) * (A.SelCol2 - A.SelCol1 + 1) > 1000000)
        return false; // fills are kept per cell
    // Creates the cells that do not exist yet, so a coloured range counts as used from then on.
    for (int32_t R = A.SelRow1; R <= A.SelRow2; ++R)
        for (int32_t C = A.SelCol1; C <= A.SelCol2; ++C)
            S->Cells[{R, C}].Fill = Color & 0xFFFFFF;
    return true;
}

bool ExcelSetRowColor(int32_t Row, uint32_t Color, int32_t LastCol)
{
    TSheet *S = ActiveSheet();
    if (!S)
        return false;
    // -1 stands for the last used column: a range from column 2 with 5 columns ends at 2 + 5 - 1 =
    // 6. The colour starts at column 1 in any case.
    if (LastCol == -1) {
        int32_t R, C, NR, NC;
        ExcelGetUsedRange(R, C, NR, NC, QString(), QString());
        LastCol = C + NC - 1;
    }
    return ExcelSetRangeColor(Color, QString(), QString(), Row, 1, Row, LastCol);
}

// Puts the caption at Row0 and the table from the row below it, whether or not there is a caption.
// All sizes are checked before the first cell changes. Cols stands before Rows in the parameters.
bool ExcelPutTable(const std::vector<std::vector<QVariant>> &Table, int32_t, int32_t Cols, int32_t Rows,
                   int32_t Col0, int32_t Row0, bool Chart, bool Clear, const QString &Caption,
                   const QString &WorkbookName, const QString &SheetName)
{
    ExcelStart(true);
    if (!ExcelActivateWorkbook(WorkbookName) || !ExcelActivateSheet(SheetName))
        return false;
    // Summed in 64 bits so that large arguments cannot overflow before the check. Row0 1 with 10
    // rows ends at row 11, Col0 2 with 3 columns at column 4.
    const int64_t LastRow = int64_t(Row0) + Rows, LastCol = int64_t(Col0) + Cols - 1;
    // Row0 0 (no caption) puts the table from row 1.
    const bool Valid = SheetCellValid(Row0, Col0) || (Row0 == 0 && Caption.isEmpty() && !Chart && SheetCellValid(1, Col0));
    if (Rows < 0 || Cols < 0 || !Valid || LastRow > SheetMaxRows ||
        LastCol > SheetMaxCols || Table.size() < size_t(Rows))
        return false;
    for (int32_t r = 0; r < Rows; ++r)
        if (Table[size_t(r)].size() < size_t(Cols))
            return false;
    // Also clears one row below and one column right of the table, so that older data does not
    // touch it. It has to run before the new values go in.
    if (Clear)
        ExcelClearRange(Row0, Col0, int32_t(LastRow) + 1, int32_t(LastCol) + 1, QString(), QString());
    TSheet *S = ActiveSheet();
    if (!Caption.isEmpty())
        S->Cells[{Row0, Col0}].Value = Caption;
    for (int32_t r = 0; r < Rows; ++r)
        for (int32_t c = 0; c < Cols; ++c)
            S->Cells[{Row0 + 1 + r, Col0 + c}].Value = Table[size_t(r)][size_t(c)];
    QString ChartName;
    return !Chart || ExcelAddChart(ChartName, Caption, 51, Row0, Col0, int32_t(LastRow), int32_t(LastCol), Clear);
}

bool ExcelAddChart(QString &ChartName, const QString &, int32_t ChartType, int32_t Row1, int32_t Col1,
                   int32_t Row2, int32_t Col2, bool Clear)
{
    TSheetChart C;
    if (!ActiveSheet() || !SheetChartType(ChartType, C.Type) || !SheetCellValid(Row1, Col1) ||
        !SheetCellValid(Row2, Col2) || Row2 < Row1 || Col2 < Col1)
        return false;
    // One empty column right of the table; four columns wider than it and
    // as high as it, measured to the top left corner of the last cell.
    const int32_t Cc = Col2 + 2, W = Col2 - Col1 + 5, H = Row2 - Row1 + 1;
    // Columns 1 to 3 and rows 1 to 10 put the chart's corners at column 5, row 1 and column 12,
    // row 11; that last cell must still lie on the sheet.
    if (!SheetCellValid(Row1 + H, Cc + W))
        return false;
    if (Clear)
        ExcelClearRange(Row1, Cc, Row1 + H, Cc + W, QString(), QString());
    // Leaves the charted range selected.
    if (!ExcelSelectRange(QString(), QString(), Row1, Col1, Row2, Col2))
        return false;
    TSheet *S = ActiveSheet();
    const auto HasNumber = [S](int32_t R1, int32_t C1, int32_t R2, int32_t C2) {
        for (const auto &[Pos, Cell] : S->Cells)
            if (Pos.first >= R1 && Pos.first <= R2 && Pos.second >= C1 && Pos.second <= C2 &&
                SheetValueIsNumber(Cell.Value))
                return true;
        return false;
    };
    C.Row1 = Row1;
    C.Col1 = Col1;
    C.Row2 = Row2;
    C.Col2 = Col2;
    // The first row names the series only if it holds no number and a row follows it; otherwise it
    // is charted as data.
    C.NamesRow = Row2 > Row1 && !HasNumber(Row1, Col1, Row1, Col2);
    // The row of names is left out of the test. A first column with a number in it becomes a
    // series of its own.
    C.CategoriesCol = Col2 > Col1 && !HasNumber(Row1 + (C.NamesRow ? 1 : 0), Col1, Row2, Col1);
    C.TopRow = Row1;
    C.LeftCol = Cc;
    C.BottomRow = Row1 + H;
    C.RightCol = Cc + W;
    C.Name = QStringLiteral("Chart %1").arg(S->Charts.size() + 1);
    S->Charts.push_back(C);
    ChartName = C.Name;
    return true;
}

// Builds the workbook completely before adding it, so a file that cannot be read leaves the open
// ones as they were. Only the sheet names and cell values are taken over.
bool ExcelOpenWorkbook(const QString &FileName, QStringList *Unkept, QString *Error)
{
    if (!g_sheetHeld)
        return false;
    TExcelFileBook File;
    if (!ExcelReadFile(FileName, File, Error))
        return false;
    TWorkbook B;
    B.Name = QFileInfo(FileName).fileName();
    for (TExcelFileSheet &S : File.Sheets) {
        TSheet Sheet{S.Name, {}, {}, {}};
        // The values are moved out of File, which is local and not used for them again.
        for (auto &[R, C, V] : S.Cells)
            Sheet.Cells[{R, C}].Value = std::move(V);
        B.Sheets.push_back(std::move(Sheet));
    }
    B.Active = size_t(File.ActiveSheet);
    g_sheetApp->Books.push_back(std::move(B));
    g_sheetApp->Active = g_sheetApp->Books.size() - 1;
    if (Unkept)
        *Unkept = File.Unkept;
    return true;
}

bool ExcelNewWorkbook(const QString &Name)
{
    if (!g_sheetHeld)
        return false;
    // The name is taken as given, without a look at the other workbooks; the number AddBook drew
    // for its own name is used up.
    AddBook().Name = Name;
    return true;
}

bool ExcelInsertSheet()
{
    TWorkbook *B = ActiveBook();
    if (!B)
        return false;
    QString Name;
    // Starts at the number after the sheet count and goes up while the name is taken: beside
    // Sheet1 and Sheet3 the new one is Sheet4.
    for (size_t n = B->Sheets.size() + 1;; ++n) {
        Name = QStringLiteral("Sheet%1").arg(n);
        if (std::none_of(B->Sheets.begin(), B->Sheets.end(),
                         [&](const TSheet &S) { return S.Name.compare(Name, Qt::CaseInsensitive) == 0; }))
            break;
    }
    // The sheet goes in front of the active one and becomes active itself; the sheets from there
    // on move up by one.
    const size_t At = std::min(B->Active, B->Sheets.size());
    B->Sheets.insert(B->Sheets.begin() + std::ptrdiff_t(At), TSheet{Name, {}, {}, {}});
    B->Active = At;
    return true;
}

// Fills one column downwards from Row. The end is checked first, so either all values go in or
// none: two values from row 1048575 just fit.
bool ExcelPutArray(int32_t Col, int32_t Row, std::span<const double> Values)
{
    TSheet *S = ActiveSheet();
    if (!S || !SheetCellValid(Row, Col) || int64_t(Row) + int64_t(Values.size()) - 1 > SheetMaxRows)
        return false;
    for (size_t i = 0; i < Values.size(); ++i)
        S->Cells[{Row + int32_t(i), Col}].Value = Values[i];
    return true;
}

bool ExcelGetCellValue(int32_t Col, int32_t Row, QVariant &Value)
{
    const TSheet *S = ActiveSheet();
    if (!S)
        return false;
    const auto It = S->Cells.find({Row, Col});
    // Gives the value with its own type, where ExcelGetCellText gives text; a cell that does not
    // exist yields an invalid QVariant.
    Value = It == S->Cells.end() ? QVariant() : It->second.Value;
    return true;
}

// Back to the state before the first start, with names counting from Book1 again. SpreadsheetDone
// uses it too.
void SpreadsheetInit()
{
    ExcelQuit();
    g_bookCounter = 0;
}

void SpreadsheetDone()
{
    SpreadsheetInit();
}
