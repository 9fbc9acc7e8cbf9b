// The text buffer window as readouts use it: lines and tables added, cleared,
// copied, printed, saved, opened and handed on.
#include "print/TxtBuff_F.h"

#include "core/Events_H.h"
#include "imagewindow/ImgWnd_U.h"
#include "FileDialogDriver.h"
#include "MessageBoxDriver.h"
#include "MessageCatcher.h"
#include "TestUtil.h"
#include "PythonRun.h"
#include "TestGrid.h"
#include "print/PrintPreview_U.h"
#include "print/ReportProg_L.h"
#include "print/Spreadsheet_L.h"
#include "print/Word_l.h"
#include "services/WndFunc_L.h"
#include "services/EventProc_L.h"
#include "services/Resource_F.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"
#include "core/Service_L.h"
#include "platform/DesktopOpen.h"
#include "services/FileDlgWin_L.h"
#include "services/PreviewFrame_F.h"
#include "services/ToolTip_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextTable>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace {

using testutil::GridOf;

// Only tables that are direct children of the root frame are counted: a table nested in a cell or
// in a plain frame adds nothing, since the loop does not go deeper.
int TableCount(const QTextDocument &Doc)
{
    int N = 0;
    // childFrames lists plain frames as well as tables; qobject_cast gives null for a frame that
    // is no table, which adds 0.
    for (QTextFrame *F : Doc.rootFrame()->childFrames())
        N += qobject_cast<QTextTable *>(F) ? 1 : 0;
    return N;
}

// Runs an outside program to the end and hands back its standard output read as UTF-8. Input goes
// to its standard input. Exit code and error output are not looked at, so a caller has to judge
// the result by its text.
QString TxtRunTool(const QString &Tool, const QStringList &Args, const QByteArray &Input = {})
{
    QProcess P;
    P.start(Tool, Args);
    P.write(Input);
    // A tool that reads its standard input to the end would wait until the timeout if the channel
    // stayed open.
    P.closeWriteChannel();
    // EXPECT does not leave the function: after 30 seconds the test is marked as failed, and
    // whatever output has arrived is still returned.
    EXPECT_TRUE(P.waitForFinished(30000)) << Tool.toStdString();
    return QString::fromUtf8(P.readAllStandardOutput());
}

// Looks the tool up in the search path. Tests ask this first and skip, or leave out the part that
// needs the tool, so a machine without it does not fail them.
bool HaveTool(const char *Tool)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(Tool)).isEmpty();
}

// The hooks and the text buffer are global, so the fixture rebuilds the buffer before a test and
// puts the hooks back after it. googletest makes a new fixture object for each test, so Opened and
// Dir start empty every time.
class TxtBuffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TxtBuffDone();
        // A window of an earlier test leaves no place behind for this one's.
        WndInit();
        TxtBuffInit();
        // The hooks are kept here because tests replace them with lambdas that capture their own
        // locals. Left in place, such a lambda would be called after those locals are gone.
        SavedPrinter = TxtBuffPrinterHook;
        SavedWord = TxtBuffWordInstalledHook;
        SavedOpen = TxtBuffOpenDocumentHook;
        SavedFont = TxtBuffFontDialogHook;
        SavedSetup = TxtBuffPrinterSetupHook;
        // Documents handed over are recorded by name instead of being opened on the desktop; true
        // tells the caller that opening worked. A test that wants the real path puts SavedOpen
        // back.
        TxtBuffOpenDocumentHook = [this](const QString &F) {
            Opened << F;
            return true;
        };
    }
    void TearDown() override
    {
        TxtBuffDone();
        // Tests that send text to a word processor may leave a document behind in the Word part,
        // which TxtBuffDone is not relied on to release.
        WordDone();
        TxtBuffPrinterHook = SavedPrinter;
        TxtBuffWordInstalledHook = SavedWord;
        TxtBuffOpenDocumentHook = SavedOpen;
        TxtBuffFontDialogHook = SavedFont;
        TxtBuffPrinterSetupHook = SavedSetup;
        // This hook is cleared, not restored: the tests that set it expect null to mean that no
        // folder is known.
        ReportProgFolderHook = nullptr;
    }
    // Goes through TxtBuffCreateForm, so a test can ask for the edit before anything was added;
    // once the window exists, the same window's edit comes back.
    QTextEdit *Edit() { return TxtBuffCreateForm()->TextBuffREdit; }
    QStringList Opened;
    QTemporaryDir Dir;
    decltype(TxtBuffPrinterHook) SavedPrinter;
    decltype(TxtBuffWordInstalledHook) SavedWord;
    decltype(TxtBuffOpenDocumentHook) SavedOpen;
    decltype(TxtBuffFontDialogHook) SavedFont;
    decltype(TxtBuffPrinterSetupHook) SavedSetup;
};

TEST_F(TxtBuffTest, LinesAreAppendedWithTheirIndexes)
{
    // The flag is on after TxtBuffInit, yet the three lines below pile up: it makes tables and
    // pasted content replace the text, not single lines.
    EXPECT_TRUE(TxtBuffClearOnAdd);
    TxtBuffClear();
    EXPECT_TRUE(TxtEditorForm.isNull()) << "clearing creates no window";

    EXPECT_EQ(TxtBuffAddLine("first"), 0);
    ASSERT_FALSE(TxtEditorForm.isNull());
    EXPECT_FALSE(TxtEditorForm->isVisible()) << "adding does not show";
    // An empty string is a line of its own and takes index 1, so the next one gets 2 and the plain
    // text shows two line breaks in a row.
    EXPECT_EQ(TxtBuffAddLine(""), 1);
    EXPECT_EQ(TxtBuffAddLine("third"), 2);
    EXPECT_EQ(TxtEditorForm->TextBuffREdit->toPlainText(), "first\n\nthird");

    TxtBuffClear();
    EXPECT_TRUE(TxtEditorForm->TextBuffREdit->toPlainText().isEmpty());
    // Numbering starts over after a clear, because the index is the line's place in the text and
    // not a running count.
    EXPECT_EQ(TxtBuffAddLine("again"), 0);
}

TEST_F(TxtBuffTest, ShowCreatesAndShowsTheOneWindow)
{
    TxtBuffShow();
    ASSERT_FALSE(TxtEditorForm.isNull());
    EXPECT_TRUE(TxtEditorForm->isVisible());
    EXPECT_EQ(TxtEditorForm->windowTitle(), "Text Editor");
    // The address is kept to prove that adding and showing again reuse the window; a second one
    // would give another pointer.
    TTxtEditorForm *First = TxtEditorForm;
    TxtBuffAddLine("x");
    TxtBuffShow();
    EXPECT_EQ(TxtEditorForm.data(), First);
}

TEST_F(TxtBuffTest, TheWindowOpensBelowTheMainWindow)
{
    const QPoint Saved(ImgWndDefaultLeft, ImgWndDefaultTop);
    // Both values must be set before TxtBuffShow, which creates the window and places it by them.
    ImgWndDefaultLeft = 7;
    ImgWndDefaultTop = 96; // the main window's bottom edge
    // Editors of earlier tests left their places in the window registry.
    WndInit();
    TxtBuffShow();
    ASSERT_FALSE(TxtEditorForm.isNull());
    EXPECT_EQ(TxtEditorForm->pos(), QPoint(7, 96));
    // These two are globals outside the fixture's care, so the test puts them back itself.
    ImgWndDefaultLeft = Saved.x();
    ImgWndDefaultTop = Saved.y();
}

TEST_F(TxtBuffTest, TheWindowItsActionsAndItsMenu)
{
    TTxtEditorForm *F = TxtBuffCreateForm();
    EXPECT_STREQ(TxtEditorFormGUID, "{3FA857BC-ACF2-4F98-AF52-6326295A0360}");
    EXPECT_EQ(F->property("HelpContext").toInt(), 13100);
    EXPECT_EQ(F->size(), QSize(628, 301));
    EXPECT_EQ(F->minimumWidth(), 390);
    EXPECT_TRUE(F->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(SvcStayOnTopAction(F));
    EXPECT_TRUE(F->GetToolBarVisibility());

    // One expected action per row. An empty Hint means the tool tip is not compared: Qt answers
    // with the caption when an action has no tip of its own, so a comparison with "" would fail.
    struct TRow {
        QAction *A;
        const char *Caption, *Hint;
        int Image;
    };
    for (const TRow &R : std::initializer_list<TRow>{
             {F->actOpenFile, "Open file", "Open file", 30},
             {F->actSaveFile, "Save file", "Save file", 28},
             {F->actPrint, "Print", "Print", 31},
             {F->actReport, "Report", "", 55},
             {F->actCopyToClipboard, "Copy to Clipboard", "Copy to Clipboard", 36},
             {F->actPasteFromClipboard, "Paste from Clipboard", "Paste from Clipboard", 64},
             {F->actShowToolbar, "Show tool bar", "", 67},
             {F->actHideToolbar, "Show tool bar", "", 66},
             {F->actClearTxtEditor, "Clear Text Editor", "Clear Text Editor", 34},
             {F->actFontDialog, "Font", "Font", 65},
             {F->actSendToExcel, "Send to Excel", "Send to Excel", 51},
             {F->actSendToWord, "Send to Word", "Send to Winword", 52},
             {F->actSendToWordpad, "Send to Wordpad", "Send to WordPad", 53},
             {F->actClearOnAdd, "Clear on add", "Clear on add", 69},
             {F->actAppendOnAdd, "Clear on add", "Clear on add", 68},
             {F->actPrinterSetup, "Printer Setup", "", 2}}) {
        // ASSERT rather than EXPECT, as the lines below dereference the pointer.
        ASSERT_TRUE(R.A);
        EXPECT_EQ(R.A->text(), R.Caption) << R.A->objectName().toStdString();
        if (*R.Hint) {
            EXPECT_EQ(R.A->toolTip(), R.Hint) << R.A->objectName().toStdString();
        }
        EXPECT_EQ(R.A->property("ImageIndex").toInt(), R.Image) << R.A->objectName().toStdString();
        EXPECT_FALSE(R.A->icon().isNull()) << R.A->objectName().toStdString();
    }
    // isHidden is asked because the window has not been shown yet: isVisible would be false for
    // every child of it, hidden on purpose or not.
    for (const char *Hidden : {"btnSendToExcel", "btnSendToWord", "btnSendToWordpad"})
        EXPECT_TRUE(F->findChild<QToolButton *>(Hidden)->isHidden()) << Hidden;

    // The mode toggles, the menu ticks it, the button shows the mode's action.
    F->PopupMenu->aboutToShow();
    // The tick is read after aboutToShow, emitted by hand here, so the menu need not really pop
    // up.
    EXPECT_TRUE(F->pmiDelOnAdd->isChecked());
    EXPECT_EQ(F->btnClearOnAdd->defaultAction(), F->actClearOnAdd);
    // The action that stands for the present mode switches to the other one: triggering "clear"
    // turns the flag off and puts the append action on the button. The menu item below flips it
    // back.
    F->actClearOnAdd->trigger();
    EXPECT_FALSE(TxtBuffClearOnAdd);
    EXPECT_EQ(F->btnClearOnAdd->defaultAction(), F->actAppendOnAdd);
    F->PopupMenu->aboutToShow();
    EXPECT_FALSE(F->pmiDelOnAdd->isChecked());
    F->pmiDelOnAdd->trigger();
    EXPECT_TRUE(TxtBuffClearOnAdd);

    // The tool bar: the item names what it will do.
    F->show();
    // The window had to be shown first, since isVisible on the tool bar is false as long as its
    // window is hidden. The item's text is the opposite of the state: with the bar gone it reads
    // "Show tool bar".
    F->mnShowToolBar->trigger();
    EXPECT_FALSE(F->tlbServisePnl->isVisible());
    EXPECT_EQ(F->mnShowToolBar->text(), "Show tool bar");
    F->mnShowToolBar->trigger();
    EXPECT_TRUE(F->tlbServisePnl->isVisible());
    EXPECT_EQ(F->mnShowToolBar->text(), "Hide tool bar");
    // The setter records the wish without touching the widget, so the bar shown a moment ago stays
    // visible.
    F->SetToolBarVisibility(false);
    EXPECT_TRUE(F->tlbServisePnl->isVisible()) << "the state only";
}

TEST_F(TxtBuffTest, SavePrintAndCopyArePostedWithZeros)
{
    // A negative handle means no server of that name is registered yet. The test registers one in
    // that case, so it does not depend on which tests ran before.
    intptr_t Server = EvtFindServer(QString::fromLatin1(EvtNameCommonServer));
    if (Server < 0)
        Server = EvtRegisterServer(QString::fromLatin1(EvtNameCommonServer));
    ASSERT_GE(Server, 0);
    // Messages left by earlier code would mix with those counted below, so the queue is emptied
    // before the first trigger.
    while (EvtQueueCount() > 0)
        EvtDispatch();
    int Setups = 0;
    // Counts the calls in place of a setup dialog, which would wait for a user.
    TxtBuffPrinterSetupHook = [&Setups] { ++Setups; };
    TTxtEditorForm *F = TxtBuffCreateForm();
    F->show();
    F->actSaveFile->trigger();
    F->actPrint->trigger();
    F->actCopyToClipboard->trigger();
    // The print button: a right click sets up the printer, a left one prints.
    QTest::mouseClick(F->btnPrint, Qt::RightButton);
    EXPECT_EQ(Setups, 1);
    F->actPrinterSetup->trigger();
    EXPECT_EQ(Setups, 2);
    std::vector<intptr_t> Ids;
    // The queue is read without dispatching, so the commands are seen exactly as posted and
    // nothing is saved, printed or copied yet. Messages for other servers are passed over.
    for (const tMessageEP &M : EvtQueueItems()) {
        if (M.hServerEP != Server)
            continue;
        Ids.push_back(M.EventID);
        // The bitwise or of the four integers is 0 only if all four are 0, so one check covers
        // them.
        EXPECT_EQ(M.nPrm1 | M.nPrm2 | M.nPrm3 | M.nPrm4, 0);
        EXPECT_EQ(M.fPrm5, 0);
        EXPECT_EQ(M.fPrm6, 0);
    }
    // Exactly three entries in the order of the triggers. The right click and the setup action
    // came before this list was made, so it also proves that neither posted a print command.
    EXPECT_EQ(Ids, (std::vector<intptr_t>{EvtCmdTextSave, EvtCmdTextPrint, EvtCmdTextCopy}));
    QTest::mouseClick(F->btnPrint, Qt::LeftButton);
    EXPECT_EQ(EvtQueueItems().back().EventID, EvtCmdTextPrint);
    // Empties the queue again so that the commands posted here do not turn up in a later test.
    while (EvtQueueCount() > 0)
        EvtDispatch();
}

TEST_F(TxtBuffTest, TablesGoInAsTablesClearingOrAtTheCaret)
{
    // The middle row has one cell in a table three columns wide, the case of a title row; the span
    // check at the end relies on it.
    const TStrGridTable First = GridOf({{"a", "b", "c"}, {"title"}, {"d", "e", "f"}}, 3);
    const TStrGridTable Second = GridOf({{"x", "y"}}, 2);
    // Cells are joined by tabs and every row ends in CR LF, the last one too. The short row is not
    // padded with tabs for its absent cells.
    EXPECT_EQ(TxtBuffTableText(First), "a\tb\tc\r\ntitle\r\nd\te\tf\r\n");

    TxtBuffAddLine("typed by the user");
    ASSERT_TRUE(TxtBuffAddTable(First));
    ASSERT_TRUE(TxtBuffAddTable(Second));
    EXPECT_TRUE(TxtEditorForm->isVisible());
    // With clear-on-add set, a table replaces everything before it: First removed the typed line
    // and Second removed First, which leaves one table.
    EXPECT_EQ(TableCount(*Edit()->document()), 1);
    // The line breaks at both ends come from the empty paragraphs before and after the table; the
    // row between them is tab separated.
    EXPECT_EQ(TxtBuffText(), "\nx\ty\n");
    EXPECT_EQ(TxtBuffLastTable.StrArray, Second.StrArray);
    // Both forms of the last table are on the clipboard.
    const QMimeData *D = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(D->text(), "x\ty\r\n");
    EXPECT_TRUE(D->hasFormat("text/rtf"));

    // Appending: the second goes in at the caret, behind the first; lines
    // always go to the end.
    TxtBuffClearOnAdd = false;
    // Adding no longer clears in this mode, so the table left from above has to be removed by
    // hand.
    TxtBuffClear();
    ASSERT_TRUE(TxtBuffAddTable(First));
    ASSERT_TRUE(TxtBuffAddTable(Second));
    EXPECT_EQ(TableCount(*Edit()->document()), 2);
    EXPECT_EQ(TxtBuffText(), "\na\tb\tc\ntitle\nd\te\tf\n\nx\ty\n");
    // The caret is put at the very start to tell the two rules apart: the line "last" must still
    // land at the end, while table "z" goes in at the caret. The line must not move the caret, or
    // "z" would end up behind it.
    QTextCursor C = Edit()->textCursor();
    C.movePosition(QTextCursor::Start);
    Edit()->setTextCursor(C);
    TxtBuffAddLine("last");
    // The line fills the empty paragraph behind the table instead of opening a new one, hence a
    // single break before "last".
    EXPECT_TRUE(TxtBuffText().endsWith("x\ty\nlast"));
    ASSERT_TRUE(TxtBuffAddTable(GridOf({{"z"}}, 1)));
    EXPECT_TRUE(TxtBuffText().startsWith("\nz\n")) << TxtBuffText().toStdString();
    // The short row spans the table.
    const auto *T = qobject_cast<QTextTable *>(Edit()->document()->rootFrame()->childFrames().at(1));
    ASSERT_TRUE(T);
    // Table "z" now stands first, so index 1 is the table from First. Its cell (1, 0) is "title",
    // the lone cell of a row in a three-column table, merged over all 3.
    EXPECT_EQ(T->cellAt(1, 0).columnSpan(), 3);
}

TEST_F(TxtBuffTest, CopyPutsRichAndPlainTextThatUnrtfReads)
{
    if (!HaveTool("unrtf"))
        GTEST_SKIP() << "unrtf is not installed";
    TxtBuffAddTable(GridOf({{"Length", "Area"}, {"12.5", "7"}}, 2));
    TxtBuffAddLine("Grüße");
    // Adding the table has already put it on the clipboard. Overwriting that with "old" makes sure
    // the content checked below comes from the copy itself.
    QGuiApplication::clipboard()->setText("old");
    TxtBuffCopyToClipboard();
    const QMimeData *D = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(D->text(), "\nLength\tArea\n12.5\t7\nGrüße");
    QFile F(Dir.filePath("clip.rtf"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(D->data("text/rtf"));
    F.close();
    const QString Html = TxtRunTool("unrtf", {"--html", F.fileName()});
    EXPECT_TRUE(Html.contains("<table")) << Html.toStdString();
    // At moves along with the finds, so the cells must turn up in this order and not just
    // somewhere. "Gr" stands for the whole word because the letters after it may be written as
    // entities in the HTML.
    qsizetype At = 0;
    for (const char *Cell : {"Length", "Area", "12.5", "7", "Gr"}) {
        const qsizetype Next = Html.indexOf(Cell, At);
        EXPECT_GE(Next, At) << Cell;
        // indexOf gives -1 for a cell that is not found; max keeps the old position, so one
        // missing cell does not send the search back to the start.
        At = std::max(At, Next);
    }

    // A selection goes as plain text in the scratch font; Ctrl+C does the same.
    QTextCursor C = Edit()->textCursor();
    // Moving to the end and then back to the start of the block with the anchor kept selects just
    // the last line, "Grüße".
    C.movePosition(QTextCursor::End);
    C.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    Edit()->setTextCursor(C);
    QGuiApplication::clipboard()->setText("old");
    QTest::keyClick(Edit(), Qt::Key_C, Qt::ControlModifier);
    D = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(D->text(), "Grüße");
    EXPECT_TRUE(D->data("text/rtf").contains("Arial")) << D->data("text/rtf").toStdString();
}

TEST_F(TxtBuffTest, PastedRtfAndTextGoInAtTheCaret)
{
    // Appending mode, so the paste does not remove "kept".
    TxtBuffClearOnAdd = false;
    TxtBuffAddLine("kept");
    // The clipboard takes ownership of the object in setMimeData, so it is not deleted here.
    auto *M = new QMimeData;
    // One row with the cells p and q. The clipboard also carries the same as plain text; the table
    // count of 1 shows that the RTF form is preferred.
    M->setData("text/rtf", "{\\rtf1 \\trowd\\cellx100\\cellx200\\pard\\intbl p\\cell q\\cell\\row}");
    M->setText("p\tq");
    QGuiApplication::clipboard()->setMimeData(M);
    TxtEditorForm->actPasteFromClipboard->trigger();
    EXPECT_EQ(TableCount(*Edit()->document()), 1);
    EXPECT_TRUE(TxtBuffText().contains("p\tq"));
    // Clear-on-add clears first; plain text mode takes the text only.
    TxtBuffClearOnAdd = true;
    // The clipboard is unchanged; the flag alone makes this paste ignore the RTF, so no table
    // appears. The earlier content is gone through clear-on-add.
    TxtEditorForm->FPlainText = true;
    TxtEditorForm->actPasteFromClipboard->trigger();
    EXPECT_EQ(TableCount(*Edit()->document()), 0);
    EXPECT_EQ(TxtBuffText(), "p\tq");
    // Clear deletes the selection, or everything.
    QTextCursor C = Edit()->textCursor();
    // Selects the one character between positions 0 and 1, "p". The first clear removes just that
    // and leaves no selection, so the second clear takes the whole text.
    C.setPosition(0);
    C.setPosition(1, QTextCursor::KeepAnchor);
    Edit()->setTextCursor(C);
    TxtEditorForm->actClearTxtEditor->trigger();
    EXPECT_EQ(TxtBuffText(), "\tq");
    TxtEditorForm->actClearTxtEditor->trigger();
    EXPECT_EQ(TxtBuffText(), "");
}

TEST_F(TxtBuffTest, SavedFilesReadElsewhereAndFilesOfOthersOpen)
{
    TxtBuffAddTable(GridOf({{"a", "b"}}, 2));
    TxtBuffAddLine("Grüße {x}");
    TTxtEditorForm *F = TxtEditorForm;
    TSaveDialogVo *Save = ResourceModuleNeeded()->SaveDialogVo;

    // The text type under a name ending in .rtf writes text to .txt.
    testutil::OnFileDialog(Save, [&](QFileDialog &W) {
        testutil::ChooseFileType(W, 1);
        testutil::TypeNameAndAccept(W, Dir.filePath("out.rtf"));
    });
    TxtBuffSaveAs();
    QFile Txt(Dir.filePath("out.txt"));
    ASSERT_TRUE(Txt.open(QIODevice::ReadOnly));
    // The table survives in the text file as a tab separated row, with the same text that
    // TxtBuffText gives.
    EXPECT_EQ(QString::fromUtf8(Txt.readAll()), "\na\tb\nGrüße {x}");
    EXPECT_FALSE(QFile::exists(Dir.filePath("out.rtf")));
    EXPECT_TRUE(F->FPlainText);

    testutil::OnFileDialog(Save, [&](QFileDialog &W) {
        // Type 2 is rich text. The name is typed without an ending and ".rtf" is added, which
        // F->FileName shows as well.
        testutil::ChooseFileType(W, 2);
        testutil::TypeNameAndAccept(W, Dir.filePath("rich"));
    });
    TxtBuffSaveAs();
    EXPECT_EQ(F->FileName, Dir.filePath("rich.rtf"));
    if (HaveTool("unrtf")) {
        const QString Text = TxtRunTool("unrtf", {"--text", Dir.filePath("rich.rtf")});
        // Braces delimit groups in RTF, so they must be escaped when written; unescaped, "{x}"
        // would lose its braces in another reader.
        EXPECT_TRUE(Text.contains("{x}")) << Text.toStdString();
        EXPECT_TRUE(Text.contains("a")) << Text.toStdString();
    }
    // What we saved opens as it was.
    ASSERT_TRUE(F->LoadFile(Dir.filePath("rich.rtf"), true));
    EXPECT_EQ(TxtBuffText(), "\na\tb\nGrüße {x}");
    EXPECT_EQ(TableCount(*Edit()->document()), 1);

    // Text of another program: Windows-1252 when it is no UTF-8.
    QFile Ansi(Dir.filePath("ansi.txt"));
    ASSERT_TRUE(Ansi.open(QIODevice::WriteOnly));
    // The literal is split after \xdf because a hex escape takes in all hex digits that follow,
    // and the "e" would become part of it. The bytes FC and DF do not form valid UTF-8 here, which
    // brings on the Windows-1252 reading; the CR LF becomes one line break.
    Ansi.write("Gr\xfc\xdf" "e\r\nzwei");
    Ansi.close();
    TOpenDialogVo *Open = ResourceModuleNeeded()->OpenDialogVo;
    testutil::OnFileDialog(Open, [&](QFileDialog &W) {
        testutil::ChooseFileType(W, 1);
        testutil::TypeNameAndAccept(W, Ansi.fileName());
    });
    F->actOpenFile->trigger();
    EXPECT_EQ(TxtBuffText(), "Grüße\nzwei");
    EXPECT_EQ(F->FileName, Ansi.fileName());

    if (!HaveTool("enscript"))
        GTEST_SKIP() << "enscript is not installed";
    const QString Rtf = Dir.filePath("enscript.rtf");
    // The text goes in through standard input and the RTF is written straight to the file, so the
    // returned output is not needed.
    TxtRunTool("enscript", {"--language=rtf", "-q", "-o", Rtf}, "first line\nsecond\tcolumn\n");
    ASSERT_TRUE(F->LoadFile(Rtf, true));
    EXPECT_TRUE(TxtBuffText().contains("first line\nsecond\tcolumn")) << TxtBuffText().toStdString();

    // A file that is no RTF keeps the text and says so.
    testutil::TMessageBoxCollector Boxes;
    // The second argument true asks for RTF. The plain text file is refused with one message, and
    // the content loaded before stays as it was.
    EXPECT_FALSE(F->LoadFile(Ansi.fileName(), true));
    EXPECT_TRUE(TxtBuffText().contains("first line"));
    EXPECT_EQ(Boxes.Texts.size(), 1);
}

TEST_F(TxtBuffTest, APrintedSelectionIsIndentedBehindABlankLine)
{
    const QString Pdf = Dir.filePath("sel.pdf");
    // The hook receives the printer before use and turns it to a PDF file; true says a printer is
    // available.
    TxtBuffPrinterHook = [&Pdf](QPrinter &P) {
        P.setOutputFormat(QPrinter::PdfFormat);
        P.setOutputFileName(Pdf);
        return true;
    };
    TxtBuffAddLine("not this");
    TxtBuffAddLine("alpha one");
    TxtBuffAddLine("beta two");
    // Block numbers start at 0, so block 1 is "alpha one". The selection runs from there to the
    // end of the document and leaves "not this" out.
    QTextCursor C(Edit()->document()->findBlockByNumber(1));
    C.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    Edit()->setTextCursor(C);
    TxtBuffPrint();
    const QString B8(8, ' ');
    // tmpRichEdit holds the text as it was laid out for printing: first a line of sixteen blanks
    // without text, then the selected lines, eight blanks in front of each.
    EXPECT_EQ(TxtEditorForm->tmpRichEdit->toPlainText(), B8 + B8 + "\n" + B8 + "alpha one\n" + B8 + "beta two");
    if (HaveTool("pdftotext")) {
        const QString Text = TxtRunTool("pdftotext", {"-layout", Pdf, "-"});
        EXPECT_TRUE(Text.contains("alpha one")) << Text.toStdString();
        EXPECT_TRUE(Text.contains("beta two"));
        EXPECT_FALSE(Text.contains("not this"));
    }

    // No printer: the user is told, nothing is printed.
    QFile::remove(Pdf);
    TxtBuffPrinterHook = [](QPrinter &) { return false; };
    testutil::TMessageBoxCollector Boxes;
    TxtBuffPrint();
    EXPECT_EQ(Boxes.Texts, QStringList{"No printer installed!"});
    EXPECT_FALSE(QFile::exists(Pdf));
}

// No printer installed: Print and a table's print offer the PDF output and
// ask for its file; declined, nothing is printed and nothing said.
TEST_F(TxtBuffTest, WithoutPrinterPrintsGoToTheAskedPdfFile)
{
    testutil::TKeep<std::function<bool()>> NoPrinter(PrintPrinterInstalledHook, [] { return false; });
    QString Answer;
    int Asked = 0;
    // Stands in for the dialog that asks for the file. Answer is captured by reference, so the
    // test steers each call through it: a path accepts, an empty string declines.
    testutil::TKeep<std::function<bool(QPrinter &)>> Dialog(PrintDialogHook, [&](QPrinter &Pr) {
        ++Asked;
        EXPECT_EQ(Pr.outputFormat(), QPrinter::PdfFormat);
        Pr.setOutputFileName(Answer);
        return !Answer.isEmpty();
    });
    // PrintPrinter is shared, so a file name from an earlier print is cleared before the first one
    // here.
    PrintPrinter().setOutputFileName(QString());
    TxtBuffAddLine("printed without a printer");
    Answer = Dir.filePath("text.pdf");
    testutil::TMessageBoxCollector Boxes;
    TxtBuffPrint();
    EXPECT_EQ(Asked, 1);
    ASSERT_TRUE(QFile::exists(Answer));
    if (HaveTool("pdftotext")) {
        QProcess T;
        T.start("pdftotext", {Answer, "-"});
        ASSERT_TRUE(T.waitForFinished(30000));
        EXPECT_TRUE(T.readAllStandardOutput().contains("printed without a printer"));
    }
    // The smallest table, one column by one row, filled in by hand.
    TStrGridTable Tab;
    Tab.nLenX = 1;
    Tab.nLenY = 1;
    Tab.StrArray = {{"cell"}};
    Tab.ParamsArr = {1};
    Answer = Dir.filePath("table.pdf");
    EXPECT_TRUE(TxtBuffPrintTable(Tab));
    EXPECT_EQ(Asked, 2);
    EXPECT_TRUE(QFile::exists(Answer));

    // Both kinds of print are tried again and declined. Each still asks, which takes the count
    // from 2 to 4, but no message box appears and the table's print reports false.
    Answer.clear();
    TxtBuffPrint();
    EXPECT_FALSE(TxtBuffPrintTable(Tab));
    EXPECT_EQ(Asked, 4);
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join('\n').toStdString();
    EXPECT_TRUE(PrintPrinter().outputFileName().isEmpty());
}

TEST_F(TxtBuffTest, AFontChangeKeepsTheText)
{
    TTxtEditorForm *F = TxtBuffCreateForm();
    // The table writer's font is twice the size of the window's font. QFontInfo gives the size
    // really in use, which can differ from the size requested.
    EXPECT_DOUBLE_EQ(F->FRtfPrint.Font().pointSizeF(), 2 * QFontInfo(F->TextBuffREdit->font()).pointSizeF());
    const QFont Rtf = F->FRtfPrint.Font();
    TxtBuffAddTable(GridOf({{"a", "b"}}, 2));
    TxtBuffAddLine("mine");
    const QString Before = TxtBuffText();
    // Plays the font dialog: it changes the font passed in and returns true, as if the user had
    // accepted.
    TxtBuffFontDialogHook = [](QFont &Font) {
        Font = QFont("Liberation Serif", 20);
        return true;
    };
    F->actFontDialog->trigger();
    EXPECT_EQ(TxtBuffText(), Before);
    EXPECT_EQ(TableCount(*Edit()->document()), 1);
    EXPECT_EQ(F->TextBuffREdit->font().family(), "Liberation Serif");
    EXPECT_EQ(F->tmpRichEdit->defaultFont().family(), "Liberation Serif");
    EXPECT_EQ(F->FRtfPrint.Font(), Rtf) << "the table writer keeps its font";
    // The end of the last block lies in "mine", typed before the change. Its format must carry the
    // new family, so the existing text was reformatted and not just the default for new text.
    QTextCursor C(Edit()->document()->lastBlock());
    C.movePosition(QTextCursor::EndOfBlock);
    EXPECT_EQ(C.charFormat().fontFamilies().toStringList().value(0), "Liberation Serif");
    // A selection used for reformatting must not remain, or the next key typed would replace the
    // text.
    EXPECT_FALSE(Edit()->textCursor().hasSelection());
}

TEST_F(TxtBuffTest, SendingHandsOverTheTextItselfOnce)
{
    TxtBuffWordInstalledHook = [] { return true; };
    TxtBuffAddLine("report text");
    // The clipboard holds something else, so the file can contain "report text" only if it was
    // written from the window's text.
    QGuiApplication::clipboard()->setText("old clipboard");
    TxtEditorForm->actSendToWord->trigger();
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_TRUE(Opened[0].startsWith(ExcelReportsFolder())) << Opened[0].toStdString();
    QFile F(Opened[0]);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Rtf = F.readAll();
    EXPECT_TRUE(Rtf.contains("report text"));
    EXPECT_FALSE(Rtf.contains("old clipboard"));

    TxtEditorForm->actSendToWordpad->trigger();
    EXPECT_EQ(Opened.size(), 2);
    // Each sending gets a file of its own, so a document still open in another program is not
    // overwritten.
    EXPECT_NE(Opened[1], Opened[0]);

    // No word processor: nothing handed over; a failed start is false.
    TxtBuffWordInstalledHook = [] { return false; };
    // The count stays at 2: without a word processor the opener is not even called.
    EXPECT_FALSE(TxtBuffTableToWord(GridOf({{"a"}}, 1)));
    EXPECT_EQ(Opened.size(), 2);
    TxtBuffOpenDocumentHook = [](const QString &) { return false; };
    EXPECT_FALSE(TxtBuffTableToWordPad(GridOf({{"a"}}, 1)));
}

// The program writes the documents and workbooks itself: sending needs no
// word processor or spreadsheet program, the file goes to the Reports
// folder and the desktop opens it; where nothing opens it, a message names
// the file.
TEST_F(TxtBuffTest, SentFilesAreWrittenAndOpenedOrNamed)
{
    // The real checks and the real opener come back in place of the fixture's recorder; the
    // recording moves one level down, to the desktop hook.
    TxtBuffWordInstalledHook = SavedWord;
    TxtBuffOpenDocumentHook = SavedOpen;
    // These two hooks are not among those the fixture keeps, so the test saves them and puts them
    // back at its end.
    const auto SavedDesktop = DesktopOpenFileHook;
    const auto SavedExcelOpen = ExcelOpenFileHook;
    ExcelOpenFileHook = ReportOpenWritten;
    QStringList Desktop;
    // Captured by reference, so setting it to true further down changes what the same hook
    // answers.
    bool Opens = false;
    DesktopOpenFileHook = [&](const QString &F) {
        Desktop << F;
        return Opens;
    };
    EXPECT_TRUE(WordIsInstalled());
    EXPECT_TRUE(ExcelIsInstalled());
    TxtBuffAddLine("sent text");
    {
        testutil::TMessageCatcher Msgs;
        TxtEditorForm->actSendToWordpad->trigger();
        TxtEditorForm->actSendToWord->trigger();
        ASSERT_TRUE(ExcelStart(false));
        ExcelSetVisible(true);
        // Three sendings, three files: two RTF documents and then the workbook, which has been
        // handed over once ExcelSetVisible returns.
        ASSERT_EQ(Desktop.size(), 3);
        EXPECT_TRUE(Desktop[0].endsWith(".rtf") && Desktop[1].endsWith(".rtf") && Desktop[2].endsWith(".xlsx"));
        ASSERT_EQ(Msgs.Messages.size(), 3);
        for (int I = 0; I < 3; ++I) {
            EXPECT_TRUE(Desktop[I].startsWith(ExcelReportsFolder())) << Desktop[I].toStdString();
            EXPECT_TRUE(QFile::exists(Desktop[I]));
            // The message carries the path as its last part behind a "|", so the user can find a
            // file that nothing would open.
            EXPECT_TRUE(Msgs.Messages[I].endsWith("|" + Desktop[I])) << Msgs.Messages[I].toStdString();
        }
    }
    ExcelQuit();
    // Opened: no message.
    Opens = true;
    testutil::TMessageCatcher Msgs;
    TxtEditorForm->actSendToWordpad->trigger();
    EXPECT_EQ(Desktop.size(), 4);
    EXPECT_TRUE(Msgs.Messages.isEmpty());
    DesktopOpenFileHook = SavedDesktop;
    ExcelOpenFileHook = SavedExcelOpen;
}

// The Text Editor's save dialog offers no image burn options and no
// warning about them, whatever an image save left ticked before.
TEST_F(TxtBuffTest, TheSaveDialogShowsNoBurnOptions)
{
    TxtBuffAddLine("text");
    TSaveDialogVo *Save = ResourceModuleNeeded()->SaveDialogVo;
    // As an image save leaves the shared dialog.
    FileDlgSetPreviewKind(FilePreviewImage);
    Save->SetBurnScaleBalloonText("Burn scale to image", "Saved image can be corrupted!", 2);
    Save->SetIsBurningScale(true);
    // Both start as true, the wrong answer, so the test also fails if the callback never runs.
    bool Burn = true, Balloon = true;
    testutil::OnFileDialog(Save, [&](QFileDialog &W) {
        // The balloon comes through a message posted at the showing.
        filedlgdriver::Settle();
        // Visibility has to be read while the dialog is open; after the reject everything in it
        // would count as invisible. Rejecting also means no file is written.
        Burn = Save->FFrame->pnlBurnTools->isVisible();
        // The balloon may not exist at all, which counts as not shown.
        Balloon = Save->BurnScaleBalloon() && Save->BurnScaleBalloon()->Visible();
        W.reject();
    });
    TxtBuffSaveAs();
    EXPECT_FALSE(Burn);
    EXPECT_FALSE(Balloon);
}

TEST_F(TxtBuffTest, ReportWithoutTheProgramSaysNothingReached)
{
    TxtBuffAddLine("for the report");
    // The folder exists but is empty, so the start fails for want of the program and not of the
    // folder. The path is given with its closing slash.
    ReportProgFolderHook = [this] { return Dir.path() + "/"; };
    EXPECT_FALSE(ReportProgStart());
    QGuiApplication::clipboard()->setText("old");
    TxtEditorForm->actReport->trigger();
    // The text is put on the clipboard even though the program could not be started, so the user
    // can still paste it by hand.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "for the report");
    EXPECT_EQ(ReportProgMessage, 1034);
    ReportProgFolderHook = nullptr;
    EXPECT_FALSE(ReportProgStart()) << "no folder: nothing started by a bare name";
}

TEST(ReportProg, StartsOnlyTheProgramOfItsOwnFolder)
{
    QTemporaryDir D;
    const QString Marker = D.filePath("ran");
    const QString Exe = D.filePath(ReportProgExeName);
    QFile S(Exe);
    ASSERT_TRUE(S.open(QIODevice::WriteOnly));
    S.write(("#!/bin/sh\necho \"$PWD\" > '" + Marker + "'\n").toUtf8());
    // The file is closed before it is run: its content must be complete, and Linux refuses to
    // execute a file still open for writing.
    S.close();
    S.setPermissions(S.permissions() | QFile::ExeOwner);

    // A bare name, even of a file in the current folder, is refused.
    const QString Cwd = QDir::currentPath();
    QDir::setCurrent(D.path());
    // Starts at -1 so that the 0 checked below must have been set by the refused call.
    intptr_t W = -1;
    EXPECT_FALSE(ProcessStartAndActivate(ReportProgExeName, ReportProgTitle, "", W));
    EXPECT_EQ(W, 0);
    // The folder is changed back before the real start, whose check compares the program's working
    // folder with the current one.
    QDir::setCurrent(Cwd);
    EXPECT_FALSE(QFile::exists(Marker));

    ReportProgFolderHook = [&D] { return D.path() + "/"; };
    EXPECT_TRUE(ReportProgStart());
    // The program runs on its own, so the test polls for at most 2000 times 10 ms, 20 seconds. It
    // waits for a size above 0, as the shell creates the file before echo fills it.
    for (int i = 0; i < 2000 && QFileInfo(Marker).size() == 0; ++i)
        QTest::qWait(10);
    QFile M(Marker);
    ASSERT_TRUE(M.open(QIODevice::ReadOnly));
    // The started program inherits the working folder of the caller, not the folder it lies in;
    // trimmed takes off the line break echo adds.
    EXPECT_EQ(QString::fromUtf8(M.readAll()).trimmed(), QDir::currentPath());
    // Its window cannot be reached: no message goes out.
    EXPECT_FALSE(ReportProgPostMessage(ReportProgMessage, 0, 0));
    ReportProgFolderHook = nullptr;
}

TEST(WordReport, TablesInBatchesAndNoCharts)
{
    // Indexed by column first, then row: 2 columns of 250 rows.
    std::vector<std::vector<QString>> Cols(2, std::vector<QString>(250));
    for (int r = 0; r < 250; ++r) {
        Cols[0][size_t(r)] = QString::number(r);
        Cols[1][size_t(r)] = "v" + QString::number(r);
    }
    // Gives the row counts of the top-level tables in document order, which shows how the data was
    // split.
    const auto Rows = [](const QTextDocument &Doc) {
        std::vector<int> R;
        for (QTextFrame *F : Doc.rootFrame()->childFrames())
            if (auto *T = qobject_cast<QTextTable *>(F))
                R.push_back(T->rows());
        return R;
    };
    {
        tMSWordReport W(true);
        ASSERT_TRUE(W.CreateTable("Title", Cols, 2, 250));
        // The title is a table of one row, and the 250 data rows follow in batches of at most 100:
        // 100, 100 and 50.
        EXPECT_EQ(Rows(*W.Document()), (std::vector<int>{1, 100, 100, 50}));
        EXPECT_TRUE(W.Document()->toPlainText().contains("v249"));
    }
    {
        // Without a new document the last one is written on.
        tMSWordReport W(false);
        // The first report object is gone by now, yet its four tables are there: the document
        // outlives the object that filled it.
        EXPECT_EQ(Rows(*W.Document()).size(), 4u);
        tMSWordReport N(true);
        // The row count passed in decides, not the size of Cols: with 0 rows just the title table
        // is made, and the call still succeeds.
        ASSERT_TRUE(N.CreateTable("Only the title", Cols, 2, 0));
        EXPECT_EQ(Rows(*N.Document()), (std::vector<int>{1}));
        testutil::TMessageBoxCollector Boxes;
        EXPECT_FALSE(N.CreateMSGraph());
        EXPECT_EQ(Boxes.Texts, QStringList{"Histograms not showing, becouse MS Graph component was not installed"});
    }
    // This test has no fixture to clean up, so it releases the kept document itself.
    WordDone();
}

} // namespace
