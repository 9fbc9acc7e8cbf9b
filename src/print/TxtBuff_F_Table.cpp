// Tables in the text window, on the clipboard, on the printer and in the
// word processor.
#include "print/TxtBuff_F.h"

#include "core/Format_L.h"
#include "print/RtfDoc_L.h"
#include "print/RtfReport_L.h"
#include "print/PrintPreview_U.h"
#include "print/Spreadsheet_L.h"
#include "print/Word_l.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"

#include <QtCore/QMimeData>
#include <QtGui/QFontMetrics>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextTable>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QTextEdit>

namespace {
// The print module's printer, as chosen in Printer Setup; without a printer
// the PDF file is asked for this job.
bool TxtPrintModulePrinter(QPrinter &Printer)
{
    // The job is opened just to settle which printer applies: its output format, target and page
    // layout are copied into Printer, and the job is ended again before anything is drawn. On
    // false Printer is left as it came, and the callers report it through TxtBuffNoPrinter.
    if (!PrintBeginJob())
        return false;
    const QPrinter &P = PrintPrinter();
    Printer.setOutputFormat(P.outputFormat());
    if (P.outputFormat() == QPrinter::PdfFormat)
        Printer.setOutputFileName(P.outputFileName());
    else
        Printer.setPrinterName(P.printerName());
    Printer.setPageLayout(P.pageLayout());
    PrintEndJob();
    return true;
}

// StrArray is indexed by column first, then row. Columns may differ in length: a cell outside them
// reads as an empty text, so callers need no bounds checks of their own.
QString TableCell(const TStrGridTable &T, int32_t c, int32_t r)
{
    if (c < 0 || size_t(c) >= T.StrArray.size() || r < 0 || size_t(r) >= T.StrArray[size_t(c)].size())
        return QString();
    return T.StrArray[size_t(c)][size_t(r)];
}

int32_t RowCells(const TStrGridTable &T, int32_t r)
{
    // ParamsArr gives the cells in use per row; a row past its end uses the full width. With nLenX
    // 5 and ParamsArr 1, 9 the rows 0, 1 and 2 get 1, 5 and 5 cells. nLenX must not be negative,
    // since std::clamp needs its lower bound at or below the upper one.
    const int32_t K = size_t(r) < T.ParamsArr.size() ? T.ParamsArr[size_t(r)] : T.nLenX;
    return std::clamp(K, 0, T.nLenX);
}

} // namespace

// The program writes RTF documents itself: no word processor is needed.
std::function<bool()> TxtBuffWordInstalledHook = [] { return true; };
std::function<bool(const QString &)> TxtBuffOpenDocumentHook = ReportOpenWritten;
std::function<bool(QPrinter &)> TxtBuffPrinterHook = TxtPrintModulePrinter;

void TxtBuffNoPrinter()
{
    // A user who declined the PDF file has been answered already.
    if (!PrintJobCancelled())
        MsgError({LngTranslate(QStringLiteral("<$No printer installed!$>"))});
}

QString TxtBuffTableText(const TStrGridTable &T)
{
    QString S;
    for (int32_t r = 0; r < T.nLenY; ++r) {
        const int32_t K = RowCells(T, r);
        for (int32_t c = 0; c < K; ++c) {
            if (c > 0)
                S += QLatin1Char('\t');
            S += TableCell(T, c, r);
        }
        // A row of no cells still gets its line end, so the text has exactly nLenY lines.
        S += QStringLiteral("\r\n");
    }
    return S;
}

QString TxtBuffTableRtf(const TStrGridTable &T)
{
    TTxtEditorForm *F = TxtBuffCreateForm();
    // Text widths are measured in the edit's present font and at the window's own DPI, which is
    // why a table bound only for the clipboard creates the window too.
    const QFontMetrics M(F->TextBuffREdit->font());
    F->FRtfPrint.CreateRTFFromTable(T, [&M](const QString &S) { return int32_t(M.horizontalAdvance(S)); },
                                    F->logicalDpiX());
    return F->FRtfPrint.RtfString();
}

bool CopyTableTextToClipboard(const TStrGridTable &T, bool Clear)
{
    PrintClipboardPut(Clear, [&T](QMimeData &D) { D.setText(TxtBuffTableText(T)); });
    return true;
}

bool TxtBuffCopyTable(const TStrGridTable &T)
{
    // The RTF goes first and the text second with Clear false; emptying the clipboard for the text
    // would throw the RTF away again.
    RtfPutOnClipboard(TxtBuffTableRtf(T).toLatin1(), true);
    return CopyTableTextToClipboard(T, false);
}

TStrGridTable TxtBuffLastTable;

void TxtBuffInsertTable(QTextCursor &C, const TStrGridTable &T)
{
    // A table without rows inserts nothing and leaves C where it was. One without columns still
    // gets one, as a QTextTable cannot have none.
    const int32_t Rows = T.nLenY, Cols = std::max(1, T.nLenX);
    if (Rows <= 0)
        return;
    QTextTable *Tbl = C.insertTable(Rows, Cols, RtfTableFormat());
    for (int32_t r = 0; r < Rows; ++r) {
        const int32_t K = RowCells(T, r);
        for (int32_t c = 0; c < K; ++c)
            Tbl->cellAt(r, c).firstCursorPosition().insertText(TableCell(T, c, r));
        // The last used cell takes over the unused columns: with Cols 5 and K 2, cell 1 is merged
        // across 4 columns, 1 to 4. A row of no cells is left out, as K - 1 would be -1.
        if (K > 0 && K < Cols)
            Tbl->mergeCells(r, K - 1, 1, Cols - K + 1);
        if (size_t(r) < T.RowColors.size()) {
            // Red is in the lowest byte, then green, then blue: 0x0000FF is pure red and 0xFF0000
            // pure blue. Rows past the end of RowColors keep their background.
            const uint32_t Rgb = uint32_t(T.RowColors[size_t(r)]);
            const QColor Bg(int(Rgb & 0xFF), int((Rgb >> 8) & 0xFF), int((Rgb >> 16) & 0xFF));
            for (int32_t c = 0; c < Cols; ++c) {
                QTextTableCell Cell = Tbl->cellAt(r, c);
                QTextCharFormat Cf = Cell.format();
                Cf.setBackground(Bg);
                Cell.setFormat(Cf);
            }
        }
    }
    // lastPosition is still inside the last cell; one further is the paragraph that follows the
    // table, so later text does not land in that cell.
    C.setPosition(Tbl->lastPosition() + 1);
}

bool TxtBuffAddTable(const TStrGridTable &T)
{
    if (!TxtBuffCopyTable(T))
        return false;
    if (TxtBuffClearOnAdd)
        TxtBuffClear();
    QTextEdit *E = TxtBuffCreateForm()->TextBuffREdit;
    // The table goes in at the edit's cursor, with the selection dropped. Handing C back
    // afterwards puts the edit's cursor behind the table, so a table added next follows this one.
    QTextCursor C = E->textCursor();
    C.clearSelection();
    TxtBuffInsertTable(C, T);
    E->setTextCursor(C);
    TxtBuffShow();
    // The caller may pass TxtBuffLastTable itself to add it once more; it then needs no copy.
    if (&T != &TxtBuffLastTable)
        TxtBuffLastTable = T;
    return true;
}

bool TxtBuffPrintTable(const TStrGridTable &T)
{
    QPrinter Printer;
    // The printer is settled before the clipboard is touched, so a declined job leaves the
    // clipboard's contents alone.
    if (!TxtBuffPrinterHook || !TxtBuffPrinterHook(Printer)) {
        TxtBuffNoPrinter();
        return false;
    }
    if (!TxtBuffCopyTable(T))
        return false;
    // The table is laid out in the scratch document, replacing what that held; the text in the
    // window stays unchanged.
    QTextDocument *Doc = TxtBuffCreateForm()->tmpRichEdit;
    Doc->clear();
    QTextCursor C(Doc);
    TxtBuffInsertTable(C, T);
    Doc->print(&Printer);
    return true;
}

bool TxtBuffTableToWord(const TStrGridTable &T)
{
    return TxtBuffCopyTable(T) && TxtBuffClipboardToWord();
}

bool TxtBuffTableToWordPad(const TStrGridTable &T)
{
    return TxtBuffCopyTable(T) && TxtBuffClipboardToWordPad();
}

bool TxtBuffClipboardToWord()
{
    if (!WordIsInstalled())
        return false;
    MouseSetHourGlass();
    tMSWordReport R(true);
    // The steps stop at the first that fails: with nothing to paste, no file is written. The
    // result is kept in Ok so that the mouse pointer is set back on either outcome.
    const bool Ok = R.App() && R.PasteFromClipboard() && R.ShowApplication(true);
    MouseSetDefault();
    return Ok;
}

bool TxtBuffClipboardToWordPad()
{
    // The desktop's editor of RTF documents stands in for the small editor.
    MouseSetHourGlass();
    tMSWordReport R(true);
    const bool Ok = R.PasteFromClipboard() && R.ShowApplication(true);
    MouseSetDefault();
    return Ok;
}
