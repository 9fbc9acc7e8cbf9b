#pragma once
// The text buffer window's procedures: the program's one report pad into which
// measurement, graph and image-information code writes lines. The window
// itself (TxtBuff_F.h) is created on first use.
#include "core/Type_H.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>

class QPrinter;

// Clear-on-add mode (true at start): callers that add lines clear first.
extern bool TxtBuffClearOnAdd;

// Appends Text as a new line (the window is created, not shown); returns the
// index of that line.
int32_t TxtBuffAddLine(const QString &Text);
// Clears the text when the window exists.
void TxtBuffClear();
// Creates the window when needed and shows it.
void TxtBuffShow();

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
// Writes the table as an RTF document into the Reports folder and hands it
// to the desktop's word processor; false when there is none or the file
// cannot be written (the user is told).
bool TxtBuffTableToWord(const TStrGridTable &T);
bool TxtBuffTableToWordPad(const TStrGridTable &T);
// Whether the desktop has a handler for RTF documents; tests replace it.
extern std::function<bool()> TxtBuffWordInstalledHook;
// Opens a written document; the default hands it to the desktop.
extern std::function<bool(const QString &FileName)> TxtBuffOpenDocumentHook;
// Chooses the printer of TxtBuffPrintTable; false: there is none. The default
// takes the system's default printer.
extern std::function<bool(QPrinter &Printer)> TxtBuffPrinterHook;

// Module end: frees the window and resets the mode.
void TxtBuffInit();
void TxtBuffDone();
