#pragma once
// The text buffer window's procedures: the program's one report pad into which
// measurement, graph and image-information code writes lines. The window
// itself (TxtBuff_F.h) is created on first use.
#include "core/Type_H.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>

class QFont;
class QMimeData;
class QPrinter;
class QTextCursor;
class QTextDocument;

// Clear-on-add mode (true at start): callers that add lines clear first.
extern bool TxtBuffClearOnAdd;

// Appends Text as a new line (the window is created, not shown); returns the
// index of that line.
int32_t TxtBuffAddLine(const QString &Text);
// Clears the text when the window exists.
void TxtBuffClear();
// Creates the window when needed and shows it.
void TxtBuffShow();
// Replaces the whole text by the lines (the window is created, not shown).
void TxtBuffSetLines(const QStringList &Lines);
// The text as the user copies it as text: paragraphs as lines, a table's
// rows as lines of cells with a tab between two.
QString TxtBuffDocText(const QTextDocument &Doc);
// The window's whole text so (empty without the window).
QString TxtBuffText();

// ---- the window's commands ----
// Prints the text, or the selection as plain text indented by 8 blanks
// behind a blank line; without a printer an error box says so.
void TxtBuffPrint();
// Asks for a file and writes the text as text (.txt) or RTF (.rtf).
void TxtBuffSaveAs();
// The clipboard gets the selection, or the whole text, as RTF and as text.
void TxtBuffCopyToClipboard();
// Inserts what a clipboard or drop holds at C: RTF (read by RtfDoc_L) when
// Rich and the data has it, else its text. False when there was nothing.
bool TxtBuffInsertMime(QTextCursor &C, const QMimeData &Data, bool Rich);
// Inserts T at C as a table (short rows end in a cell across the rest, row
// colours as cell backgrounds); C then stands behind the table.
void TxtBuffInsertTable(QTextCursor &C, const TStrGridTable &T);

// ---- tables ----
// The text form of a table: each row's cells with a tab between two, CR LF
// after every row.
QString TxtBuffTableText(const TStrGridTable &T);
// The table as an RTF document at the window's font.
QString TxtBuffTableRtf(const TStrGridTable &T);
// Puts the text form on the clipboard (emptied first when Clear).
bool CopyTableTextToClipboard(const TStrGridTable &T, bool Clear);
// The clipboard gets the table as RTF and as text.
bool TxtBuffCopyTable(const TStrGridTable &T);
// Appends the table to the window (cleared first in clear-on-add mode) and
// shows it; the table is kept in TxtBuffLastTable.
bool TxtBuffAddTable(const TStrGridTable &T);
// The table added last; empty at start and after TxtBuffDone.
extern TStrGridTable TxtBuffLastTable;
// Prints the table; without a printer an error box says so and false.
bool TxtBuffPrintTable(const TStrGridTable &T);
// Puts the table on the clipboard, then hands the clipboard over as below.
bool TxtBuffTableToWord(const TStrGridTable &T);
bool TxtBuffTableToWordPad(const TStrGridTable &T);
// Hands what the clipboard holds now to the desktop's word processor as a
// new RTF document in the Reports folder; false when there is nothing to
// hand over or the file cannot be written (the user is told).
bool TxtBuffClipboardToWord();
// The same for the small editor's command.
bool TxtBuffClipboardToWordPad();
// Whether RTF documents can be made; true by default. Tests replace it.
extern std::function<bool()> TxtBuffWordInstalledHook;
// Opens a written document; the default is ReportOpenWritten.
extern std::function<bool(const QString &FileName)> TxtBuffOpenDocumentHook;
// Sets up the printer the window prints on; false: there is none, or the
// user declined the PDF file offered in its place. The default takes the
// print module's printer (PrintPrinter, PrintBeginJob).
extern std::function<bool(QPrinter &Printer)> TxtBuffPrinterHook;
// Says "No printer installed!", unless the user declined the PDF file.
void TxtBuffNoPrinter();
// The font dialog of the window: true with the chosen font.
extern std::function<bool(QFont &Font)> TxtBuffFontDialogHook;
// The shared print dialog (Printer Setup, right click on Print).
extern std::function<void()> TxtBuffPrinterSetupHook;

// Module start registers the window's creator under its GUID; module end
// frees the window and resets the mode.
void TxtBuffInit();
void TxtBuffDone();
