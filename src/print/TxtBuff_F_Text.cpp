// The text window's text as a whole: plain text of tables, the clipboard,
// files and the printer.
#include "print/TxtBuff_F.h"

#include "core/File_L.h"
#include "platform/CodePage.h"
#include "print/PrintPreview_U.h"
#include "print/RtfDoc_L.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/Resource_F.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QStringDecoder>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QTextFrame>
#include <QtGui/QTextTable>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QTextEdit>

namespace {

// Lines of a frame: paragraphs as they are, a table's rows as cells with a
// tab between two (the paragraphs of a cell joined by blanks).
void TxtFrameLines(QTextFrame::iterator It, QStringList &Lines)
{
    for (; !It.atEnd(); ++It) {
        QTextFrame *F = It.currentFrame();
        if (auto *T = qobject_cast<QTextTable *>(F)) {
            for (int r = 0; r < T->rows(); ++r) {
                QStringList Cells;
                for (int c = 0; c < T->columns();) {
                    const QTextTableCell Cell = T->cellAt(r, c);
                    QStringList Inner;
                    // cellAt returns the same merged cell for each position it covers. Its text is
                    // taken in its top row alone; the rows below get an empty entry, which keeps
                    // their later cells in the right column.
                    if (Cell.row() == r)
                        TxtFrameLines(Cell.begin(), Inner);
                    Cells << Inner.join(QLatin1Char(' '));
                    // Steps over the columns a merged cell covers. In a table of 5 columns whose
                    // second cell spans 4, c runs 0, 1, 5, which gives two texts and one tab.
                    c += std::max(1, Cell.column() == c ? Cell.columnSpan() : 1);
                }
                Lines << Cells.join(QLatin1Char('\t'));
            }
        } else if (F) {
            // A frame that is no table adds its paragraphs and tables to the same list, in
            // document order.
            TxtFrameLines(F->begin(), Lines);
        } else if (It.currentBlock().isValid()) {
            // A line break within a paragraph is stored as U+2028; it becomes a plain line feed
            // here.
            Lines << It.currentBlock().text().replace(QChar::LineSeparator, QLatin1Char('\n'));
        }
    }
}

// The order matters: text is the first filter and RTF the second, and both file commands take a
// FilterIndex of 2 to mean RTF.
const char *const TxtTextFilter = "<$Text files$> (*.TXT)|*.TXT|";
const char *const TxtRtfFilter = "<$Rich Text Format$> (*.RTF)|*.RTF|";

QString TxtFileFilter()
{
    const QString S = TxtEditorForm ? TxtEditorForm->objectName() : QStringLiteral("TxtEditorForm");
    return LngTranslate(QString::fromLatin1(TxtTextFilter), S) + LngTranslate(QString::fromLatin1(TxtRtfFilter), S);
}

// The plain text as a document in the scratch text's font.
void TxtPlainToScratch(TTxtEditorForm &F, const QString &Text)
{
    F.tmpRichEdit->clear();
    F.tmpRichEdit->setPlainText(Text);
}

} // namespace

std::function<void()> TxtBuffPrinterSetupHook = [] { PrintPrinterSetup(); };

QString TxtBuffDocText(const QTextDocument &Doc)
{
    // Lines are joined by a line feed with none after the last. Copying, printing a selection and
    // saving as text all go through here, so a change to the line form shows in each.
    QStringList Lines;
    TxtFrameLines(Doc.rootFrame()->begin(), Lines);
    return Lines.join(QLatin1Char('\n'));
}

bool TxtBuffInsertMime(QTextCursor &C, const QMimeData &Data, bool Rich)
{
    if (Rich) {
        // Data may carry RTF under either name. When the first is absent or cannot be read the
        // second is tried, then the plain text. Each attempt is read into a document of its own,
        // so C's document changes only once reading has succeeded.
        for (const char *Fmt : {"text/rtf", "application/rtf"}) {
            if (!Data.hasFormat(QString::fromLatin1(Fmt)))
                continue;
            QTextDocument Doc;
            if (!RtfToDocument(Data.data(QString::fromLatin1(Fmt)), Doc))
                continue;
            C.insertFragment(QTextDocumentFragment(&Doc));
            return true;
        }
    }
    if (!Data.hasText())
        return false;
    // Carriage returns are removed so that a CR LF pair makes one new paragraph; insertText starts
    // a paragraph at each line feed.
    C.insertText(Data.text().remove(QLatin1Char('\r')));
    return true;
}

void TTxtEditorForm::CopyToClipboard(bool ClearFirst)
{
    QTextCursor C = TextBuffREdit->textCursor();
    QByteArray Rtf;
    QString Text;
    // Without a selection the RTF is made from the window's document and keeps its formatting.
    // Both forms are complete before the clipboard is touched further down.
    if (!C.hasSelection()) {
        Rtf = RtfFromDocument(*TextBuffREdit->document());
        Text = TxtBuffDocText(*TextBuffREdit->document());
    } else {
        // A selection goes as plain text in the scratch text's font.
        QTextDocument Sel;
        Sel.setDefaultFont(TextBuffREdit->document()->defaultFont());
        QTextCursor(&Sel).insertFragment(C.selection());
        Text = TxtBuffDocText(Sel);
        TxtPlainToScratch(*this, Text);
        Rtf = RtfFromDocument(*tmpRichEdit);
    }
    // The same RTF bytes go out under both names, since programs differ in which they ask for;
    // TxtBuffInsertMime looks for both as well.
    PrintClipboardPut(ClearFirst, [&](QMimeData &D) {
        D.setData(QStringLiteral("text/rtf"), Rtf);
        D.setData(QStringLiteral("application/rtf"), Rtf);
        D.setText(Text);
    });
}

void TxtBuffCopyToClipboard()
{
    if (TxtEditorForm)
        TxtEditorForm->CopyToClipboard();
}

void TxtBuffPrint()
{
    if (!TxtEditorForm)
        return;
    TTxtEditorForm &F = *TxtEditorForm;
    QPrinter Printer;
    // An empty hook counts as no printer. This comes before the selection is looked at, so nothing
    // is laid out for a job that cannot run.
    if (!TxtBuffPrinterHook || !TxtBuffPrinterHook(Printer)) {
        TxtBuffNoPrinter();
        return;
    }
    const QTextCursor C = F.TextBuffREdit->textCursor();
    if (!C.hasSelection()) {
        // The whole text is printed from the window's own document, with its formatting; only a
        // selection is turned into plain text in the scratch document.
        F.TextBuffREdit->document()->print(&Printer);
        return;
    }
    QTextDocument Sel;
    QTextCursor(&Sel).insertFragment(C.selection());
    QStringList Lines = TxtBuffDocText(Sel).split(QLatin1Char('\n'));
    // A blank line first, then every line 8 blanks in.
    Lines.prepend(QString(8, QLatin1Char(' ')));
    // The line put in front is indented too and ends up as 16 blanks. A selection of lines "a" and
    // "b" thus prints as three lines: 16 blanks, then "a" and "b" behind 8 blanks each.
    for (QString &L : Lines)
        L.prepend(QString(8, QLatin1Char(' ')));
    TxtPlainToScratch(F, Lines.join(QLatin1Char('\n')));
    F.tmpRichEdit->print(&Printer);
}

bool TTxtEditorForm::SaveFile(const QString &Name, bool Rich)
{
    // The bytes are complete before the file is touched. Text is written with bare line feeds and
    // no byte order mark. FileName is left to the caller, which sets it after success.
    const QByteArray Bytes =
        Rich ? RtfFromDocument(*TextBuffREdit->document()) : TxtBuffDocText(*TextBuffREdit->document()).toUtf8();
    QString Error;
    if (!FileSaveAtomic(Name, Bytes, &Error)) {
        MsgError({LngTranslateFmt(QStringLiteral("<$Can not save file %s$>"), {Name}), Error});
        return false;
    }
    return true;
}

bool TTxtEditorForm::LoadFile(const QString &Name, bool Rich)
{
    QFile In(Name);
    // A text window holds no more than this; a larger file is refused whole.
    constexpr qint64 MaxBytes = qint64(256) << 20;
    // The limit is 256 * 1048576 = 268435456 bytes; a file of exactly that size is still read.
    if (!In.open(QIODevice::ReadOnly) || In.size() > MaxBytes) {
        MsgError({LngTranslateFmt(QStringLiteral("<$Can not open file %s$>"), {Name})});
        return false;
    }
    const QByteArray Bytes = In.readAll();
    if (Rich) {
        // Read once aside: what is no RTF leaves the text as it is.
        QTextDocument Doc;
        if (!RtfToDocument(Bytes, Doc)) {
            MsgError({LngTranslateFmt(QStringLiteral("<$Can not open file %s$>"), {Name})});
            return false;
        }
        // The second reading goes into the window's document and is reached only after the trial
        // reading succeeded.
        RtfToDocument(Bytes, *TextBuffREdit->document());
    } else {
        // Stateless makes a sequence cut off at the end of the file count as an error, instead of
        // being held back for a further call.
        QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString Text = Utf8.decode(Bytes);
        // One invalid sequence has the whole file read again as Windows-1252. An accented e stored
        // as the single byte E9 before a blank, for example, is no valid UTF-8. The test must
        // follow decode, which is what sets the error.
        if (Utf8.hasError())
            Text = PlatAnsiToString(Bytes);
        // A byte order mark still in the text would otherwise stand as an invisible first
        // character.
        if (Text.startsWith(QChar(0xFEFF)))
            Text.remove(0, 1);
        TextBuffREdit->setPlainText(Text.remove(QLatin1Char('\r')));
    }
    return true;
}

void TTxtEditorForm::actOpenFileExecute()
{
    TOpenDialogVo *D = ResourceModuleNeeded()->OpenDialogVo;
    if (!D)
        return;
    D->SetTitle(LngTranslate(QStringLiteral("<$Open$>")));
    D->SetFilter(TxtFileFilter());
    D->SetFileName(QString());
    const bool Ok = D->Execute();
    const QString Name = Ok ? D->FileName() : QString();
    // Cancelling and an empty name end alike, with text, mode and FileName untouched.
    if (Name.isEmpty())
        return;
    const bool Rich = D->FilterIndex() == 2;
    if (!LoadFile(Name, Rich))
        return;
    // The mode, the edit's acceptance of rich text and the name change only after a successful
    // load, so a failed one leaves all three matching the text still shown.
    FPlainText = !Rich;
    TextBuffREdit->setAcceptRichText(Rich);
    FileName = Name;
}

void TxtBuffSaveAs()
{
    if (!TxtEditorForm)
        return;
    TTxtEditorForm &F = *TxtEditorForm;
    TSaveDialogVo *D = ResourceModuleNeeded()->SaveDialogVo;
    if (!D)
        return;
    D->SetTitle(LngTranslate(QStringLiteral("<$Save$>"), F.objectName()));
    D->SetFilter(TxtFileFilter());
    // The index starts at 1 and follows the order in TxtFileFilter, so the dialog opens on the
    // type now in force.
    D->SetFilterIndex(F.FPlainText ? 1 : 2);
    D->SetFileName(F.FileName);
    // Burn options are an image save's, whichever dialog ran before.
    FileDlgSetPreviewKind(FilePreviewNone);
    const bool Ok = D->Execute();
    QString Name = Ok ? D->FileName() : QString();
    // The dialog object outlives this call, so its title is set back before the test for an empty
    // name, and thus after a cancel too.
    D->SetTitle(LngTranslate(QStringLiteral("<$Open$>")));
    if (Name.isEmpty())
        return;
    const bool Rich = D->FilterIndex() == 2;
    const QFileInfo I(Name);
    const QString Chosen = Name;
    // The chosen type decides the extension, replacing the last one in the name: "a.b.txt" saved
    // as RTF becomes "a.b.rtf", and "notes" becomes "notes.rtf".
    Name = I.path() + QLatin1Char('/') + I.completeBaseName() + (Rich ? QStringLiteral(".rtf") : QStringLiteral(".txt"));
    // The dialog asked about the name it showed, not about this one.
    if (Name != Chosen && QFileInfo::exists(Name) &&
        !MsgConfirm({LngTranslateFmt(QStringLiteral("<$File %s already exists. Replace it?$>"), {Name})}))
        return;
    // The chosen type stays in force.
    F.FPlainText = !Rich;
    F.TextBuffREdit->setAcceptRichText(Rich);
    // FileName moves to the new name only once the file is written; after a failure Save offers
    // the earlier one again.
    if (F.SaveFile(Name, Rich))
        F.FileName = Name;
}
