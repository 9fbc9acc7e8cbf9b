/*
 * Builds reports as text documents in memory and, when one is shown, writes it to a numbered RTF
 * file and has that opened. Each report shares ownership of its document with g_wordActiveDoc,
 * through which a later report can write on into the same one. Titles, tables, pasted contents and
 * page breaks go in at the document's end, so the order of calls is the order on the page. Content
 * has to be added before ShowApplication, which writes what the document holds at that moment.
 */
#include "print/Word_l.h"

#include "core/File_L.h"
#include "print/RtfDoc_L.h"
#include "print/Spreadsheet_L.h"
#include "print/TxtBuff_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextTable>

namespace {
// The document of the last report that was not closed.
std::shared_ptr<QTextDocument> g_wordActiveDoc;

// Appends rows From .. To - 1 of the columns as one table at the end.
void WordAppendTable(QTextDocument &Doc, const tStrGridArray &Cols, int32_t LenX, int32_t From, int32_t To)
{
    // Needs To above From, LenX above 0 and at least LenX columns, which CreateTable sees to. Rows
    // count from From, so row 100 of the second batch lands in table row 0. Columns shorter than
    // the others leave empty cells.
    QTextCursor C(&Doc);
    C.movePosition(QTextCursor::End);
    QTextTable *T = C.insertTable(To - From, LenX, RtfTableFormat());
    for (int32_t r = From; r < To; ++r)
        for (int32_t c = 0; c < LenX; ++c) {
            const auto &Col = Cols[size_t(c)];
            if (size_t(r) < Col.size())
                T->cellAt(r - From, c).firstCursorPosition().insertText(Col[size_t(r)]);
        }
}
} // namespace

bool WordIsInstalled()
{
    // An empty hook counts as not installed.
    return TxtBuffWordInstalledHook && TxtBuffWordInstalledHook();
}

tMSReportClass::tMSReportClass(const QString &className, bool app, bool isNewInst)
    : FClassName(className)
    , FApp(app)
    , FIsNewInst(isNewInst)
{
}

tMSReportClass::~tMSReportClass()
{
    FClassName.clear();
    FApp = false;
}

// The base class is set up before the body runs, so FIsNewInst tells whether there was no open
// document beforehand, even when AddNewDoc is about to replace one.
tMSWordReport::tMSWordReport(bool AddNewDoc) : tMSReportClass(QStringLiteral("word.application"), true, !g_wordActiveDoc)
{
    // Replacing the shared document does not destroy it for an earlier report that still holds it.
    if (AddNewDoc || !g_wordActiveDoc)
        g_wordActiveDoc = std::make_shared<QTextDocument>();
    FWordDoc = g_wordActiveDoc;
}

tMSWordReport::~tMSWordReport() = default;

bool tMSWordReport::CloseApplication()
{
    // The shared document is let go only if it is still this report's own; a newer report's
    // document stays open. FWordDoc is kept, but with FApp false ShowApplication refuses from here
    // on.
    if (g_wordActiveDoc == FWordDoc)
        g_wordActiveDoc.reset();
    FApp = false;
    return true;
}

bool tMSWordReport::ShowApplication(bool IsVisible)
{
    if (!FApp || !FWordDoc)
        return false;
    if (!IsVisible)
        return true;
    const QString Dir = ExcelReportsFolder();
    QDir().mkpath(Dir);
    // A new file each time: the user may still have the last one open.
    QString Name;
    // Takes the lowest free number: with Document1.rtf and Document3.rtf present, the name is
    // Document2.rtf.
    for (int32_t n = 1;; ++n) {
        Name = Dir + QStringLiteral("Document%1.rtf").arg(n);
        if (!QFileInfo::exists(Name))
            break;
    }
    QString Error;
    if (!FileSaveAtomic(Name, RtfFromDocument(*FWordDoc), &Error)) {
        MsgError({LngTranslateFmt(QStringLiteral("<$Can not save file %s$>"), {Name}), Error});
        return false;
    }
    // Set before opening, so when the hook fails or is empty the result is false but FileName
    // still names the written file.
    FFileName = Name;
    return TxtBuffOpenDocumentHook && TxtBuffOpenDocumentHook(Name);
}

bool tMSWordReport::CreateMSGraph()
{
    MsgWarning({LngTranslate(QStringLiteral("<$Histograms not showing, becouse MS Graph component was not installed$>"))});
    return false;
}

bool tMSWordReport::CreateTable(const QString &nameParam, const tStrGridArray &gridVals, int32_t lenX, int32_t lenY)
{
    // All sizes are checked before the title goes in, so a refused call leaves the document
    // unchanged.
    if (!FWordDoc || lenX < 0 || lenY < 0 || gridVals.size() < size_t(lenX))
        return false;
    {
        QTextCursor C(FWordDoc.get());
        C.movePosition(QTextCursor::End);
        C.insertTable(1, 1, RtfTableFormat())->cellAt(0, 0).firstCursorPosition().insertText(nameParam);
    }
    // 250 rows become tables of rows 0 to 99, 100 to 199 and 200 to 249. With no rows or no
    // columns just the title is inserted.
    for (int32_t From = 0; From < lenY && lenX > 0; From += WordTableBatchRows)
        WordAppendTable(*FWordDoc, gridVals, lenX, From, std::min(lenY, From + WordTableBatchRows));
    return true;
}

bool tMSWordReport::PasteFromClipboard()
{
    // The clipboard owns this data; it is only read here and must not be deleted.
    const QMimeData *D = QGuiApplication::clipboard()->mimeData();
    if (!FWordDoc || !D)
        return false;
    QTextCursor C(FWordDoc.get());
    C.movePosition(QTextCursor::End);
    return TxtBuffInsertMime(C, *D, true);
}

void tMSWordReport::StartNewPage()
{
    if (!FWordDoc)
        return;
    QTextCursor C(FWordDoc.get());
    C.movePosition(QTextCursor::End);
    QTextBlockFormat F;
    // The break belongs to the new paragraph, so what is added next starts on the new page.
    F.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    C.insertBlock(F);
}

void WordDone()
{
    // Reports still alive keep their document until they are destroyed.
    g_wordActiveDoc.reset();
}
