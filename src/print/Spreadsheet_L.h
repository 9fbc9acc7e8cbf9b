#pragma once
// The program's spreadsheet: workbooks of sheets of cells that reports,
// exports and tables write into, held while the program runs. Made visible,
// each workbook is written as an .xlsx file into the kept "Reports" folder
// under the documents folder and opened with the desktop's handler (the
// program never deletes those files, so edits made there are not lost).
// Rows and columns count from 1. Main thread only.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <cstdint>
#include <functional>
#include <span>
#include <tuple>
#include <vector>

// Whether workbooks can be made; true by default, as the program writes
// them itself. Tests replace it.
extern std::function<bool()> ExcelInstalledHook;
// Opens a written workbook file; the default is ReportOpenWritten.
extern std::function<bool(const QString &FileName)> ExcelOpenFileHook;
// Hands a report file written into the Reports folder to the desktop's
// application for it; where none opens it, a message names the file. True:
// the file is there either way.
bool ReportOpenWritten(const QString &FileName);
// The folder the workbooks are written into, ending with "/".
QString ExcelReportsFolder();

// ---- application ----
bool ExcelIsInstalled();
// Attaches to the program's spreadsheet when one was started and not quit.
bool ExcelConnect();
bool ExcelIsActive();
// Connects, or starts one with a workbook of one sheet; a visible one
// writes and opens its workbooks at the next ExcelSetVisible(true).
bool ExcelStart(bool Visible);
// Visible: every workbook is written and the active one opened.
bool ExcelSetVisible(bool Visible);
// False, forgetting the spreadsheet, when none is held.
bool ExcelGetVisible(bool &Visible);
// Closes every workbook without writing it and ends the spreadsheet.
bool ExcelQuit();
// The version of the library that writes the workbooks; holds a
// spreadsheet (without a workbook) when none is held.
QString ExcelGetVersion();
QString ExcelGetFileExt();

// ---- workbooks ----
int32_t ExcelGetWorkbookCount();
QString ExcelGetActiveWorkbookName();
// Empty Name: the active workbook; else the one of that name (with or
// without the extension, any case).
bool ExcelActivateWorkbook(const QString &Name);
// Empty Name: the active workbook, or a new one. Dir is not used: workbooks
// live in the Reports folder.
bool ExcelOpenOrCreateWorkbook(const QString &Name, const QString &Dir);
// Writes the active workbook to FileName (.xlsx); false when it cannot.
bool ExcelSaveActiveWorkbookAs(const QString &FileName);
bool ExcelCloseWorkbook(const QString &Name);

// ---- sheets ----
int32_t ExcelGetSheetCount();
QString ExcelGetSheetName(int32_t Index);
QString ExcelGetActiveSheetName();
bool ExcelActivateSheet(const QString &Name);
// A new sheet, made active; a workbook whose only sheet is still untouched
// uses that one.
bool ExcelAddWorksheet();
bool ExcelAddSheet(const QString &WorkbookName, const QString &SheetName);
// The used area of a sheet (A1 when it is empty); all -1 when not found.
bool ExcelGetUsedRange(int32_t &Row, int32_t &Col, int32_t &RowCount, int32_t &ColCount,
                       const QString &WorkbookName, const QString &SheetName);

// ---- cells ----
// Cells hold texts and numbers; a text that is a number in a form the
// program shows (fixed or with an exponent "E", with the program's decimal
// separator) is written to the file as that number, showing the same digits.
bool ExcelSetCell(int32_t Col, int32_t Row, const QString &Value);
bool ExcelGetCellText(int32_t Col, int32_t Row, QString &Text);
void ExcelClearRange(int32_t Row1, int32_t Col1, int32_t Row2, int32_t Col2,
                     const QString &WorkbookName, const QString &SheetName);
bool ExcelSelectRange(const QString &WorkbookName, const QString &SheetName, int32_t Row1,
                      int32_t Col1, int32_t Row2, int32_t Col2);
// Bits 1 bold, 2 italic, 4 underline, 8 strike-through, for the selection.
bool ExcelSetSelectionFontStyle(int32_t Style, const QString &WorkbookName, const QString &SheetName);
// Width in characters (0..255) of the selection's columns.
bool ExcelSetColumnWidth(int32_t Width, const QString &WorkbookName, const QString &SheetName);
// Colours are 0x00BBGGRR. LastCol -1: the sheet's last used column.
bool ExcelSetRowColor(int32_t Row, uint32_t Color, int32_t LastCol);
bool ExcelSetRangeColor(uint32_t Color, const QString &WorkbookName, const QString &SheetName,
                        int32_t Row1, int32_t Col1, int32_t Row2, int32_t Col2);
// Table[r][c] into rows Row0 + 1 .. Row0 + Rows and columns Col0 ..
// Col0 + Cols - 1 (the row Row0 holds the caption when there is one; Row0 0
// without caption or chart starts the table in row 1). Texts,
// integers and doubles; anything else is written as its text. Chart: a
// clustered column chart of the caption and table beside them. False for a
// table smaller than Rows x Cols or outside the sheet, or a chart that does
// not fit.
bool ExcelPutTable(const std::vector<std::vector<QVariant>> &Table, int32_t VarType, int32_t Cols,
                   int32_t Rows, int32_t Col0, int32_t Row0, bool Chart, bool Clear,
                   const QString &Caption, const QString &WorkbookName, const QString &SheetName);
// A chart of the range Row1..Row2 x Col1..Col2 of the active sheet, one
// series per column (the first row names them and the first column holds
// the categories when they hold no numbers), placed one empty column to the
// right of the range: from the top left corner of cell (Row1, Col2 + 2) to
// that of (Row1 + rows, Col2 + 2 + columns + 4). Clear empties the cells
// under it first. ChartType is the sheet's code (51 clustered columns; also
// 52, 53, 57, 58, 4, 5, -4169, 1). Caption is not used. False for an unknown
// type or a chart beyond the sheet.
bool ExcelAddChart(QString &ChartName, const QString &Caption, int32_t ChartType, int32_t Row1, int32_t Col1,
                   int32_t Row2, int32_t Col2, bool Clear);

// ---- workbook files ----
// The cell values of a workbook file, sheet by sheet in the workbook's order.
struct TExcelFileSheet {
    QString Name;
    // (row, column, value): numbers as doubles, everything else as text.
    std::vector<std::tuple<int32_t, int32_t, QVariant>> Cells;
};
struct TExcelFileBook {
    std::vector<TExcelFileSheet> Sheets;
    int32_t ActiveSheet = 0;
    // What the file holds beyond cell values ("formulas", "charts",
    // "drawings", "macros"): a workbook written back would lose it.
    QStringList Unkept;
};
// The most cells a workbook file may hold, and bytes one of its parts.
constexpr int64_t ExcelFileMaxCells = 2000000;
constexpr int64_t ExcelFileMaxPartBytes = 64 << 20;
// Reads an .xlsx file's bytes; false, with the reason in Error, for bytes
// that are no workbook or hold more than the limits above.
bool ExcelReadBytes(const QByteArray &Bytes, TExcelFileBook &Book, QString *Error = nullptr);
bool ExcelReadFile(const QString &FileName, TExcelFileBook &Book, QString *Error = nullptr);
// Opens a workbook file as a new workbook of the running spreadsheet, named
// as the file without folder, with its sheets and active sheet; it becomes
// the active workbook. False for a file that cannot be read; Unkept (when
// given) receives what the file holds beyond cell values.
bool ExcelOpenWorkbook(const QString &FileName, QStringList *Unkept = nullptr, QString *Error = nullptr);
// A new workbook of one empty "Sheet1" named Name, made active; false when
// no spreadsheet is held.
bool ExcelNewWorkbook(const QString &Name);
// Adds "Sheet<n>" (the first n free) before the active sheet of the active
// workbook and makes it active.
bool ExcelInsertSheet();
// Numbers down column Col from row Row, as many as Values holds; false
// outside the sheet.
bool ExcelPutArray(int32_t Col, int32_t Row, std::span<const double> Values);
// The value of a cell of the active sheet (empty when none).
bool ExcelGetCellValue(int32_t Col, int32_t Row, QVariant &Value);

// Module start and end: nothing held.
void SpreadsheetInit();
void SpreadsheetDone();
