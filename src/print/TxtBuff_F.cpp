/*
 * Builds and runs a text editor window that stays on top, together with the functions through
 * which other code fills, shows and reads it. One window exists at a time, held in TxtEditorForm
 * and made on first need by TxtBuffCreateForm. Toolbar buttons and menu items lead to shared
 * actions: some work on the editor directly, while save, print and copy are posted as commands to
 * the common event server. Pasted and dropped data goes through TxtBuffInsertMime. TxtBuffInit
 * registers the window's creator, and TxtBuffDone deletes the window and resets the shared state.
 */
#include "print/TxtBuff_F.h"

#include "core/Events_H.h"
#include "imagewindow/ImgWnd_U.h"
#include "platform/Messages.h"
#include "print/ReportProg_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Resource_F.h"
#include "services/ScaleFormUtils_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFont>
#include <QtGui/QFontInfo>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

// A QPointer, so it turns null when the window is deleted from anywhere; test it before use or go
// through TxtBuffCreateForm.
QPointer<TTxtEditorForm> TxtEditorForm;
// Global and not part of the window: it can change without UpdateClearOnAdd being called, which is
// why the menu reads it again each time it opens.
bool TxtBuffClearOnAdd = true;

namespace {

QIcon TxtGlyph(int32_t Index)
{
    return GlyphListIcon(ResourceModuleNeeded()->ilOutlineGlyphList24, Index);
}

// The command is only queued here. Code that needs its effect at once, such as a filled clipboard,
// must call the method directly.
void TxtPostCommand(int32_t Cmd)
{
    EvtPost(EvtFindServer(QString::fromLatin1(EvtNameCommonServer)), Cmd, 0, 0, 0, 0, 0, 0);
}

// The rich edit: what is pasted or dropped goes through the program's own
// RTF reader, or comes as plain text in plain text mode.
class TTxtBuffEdit : public QTextEdit {
public:
    explicit TTxtBuffEdit(TTxtEditorForm *Form) : QTextEdit(Form), FForm(Form) {}

protected:
    // Decides whether a paste or drop is accepted at all: data with neither text nor RTF, such as
    // a bare picture, is refused.
    bool canInsertFromMimeData(const QMimeData *Source) const override
    {
        return Source->hasText() || Source->hasFormat(QStringLiteral("text/rtf")) ||
               Source->hasFormat(QStringLiteral("application/rtf"));
    }
    void insertFromMimeData(const QMimeData *Source) override
    {
        QTextCursor C = textCursor();
        // The cursor is a copy, so the caret moves behind the new text only when it is set back,
        // and that happens only if something was inserted.
        if (TxtBuffInsertMime(C, *Source, !FForm->FPlainText))
            setTextCursor(C);
    }

private:
    // Also the parent of this edit, so it is there for as long as the edit is.
    TTxtEditorForm *FForm;
};

} // namespace

// Kept in a variable so that the dialog can be replaced. A replacement must keep to the same
// terms: change Font and return true, or return false and leave it alone.
std::function<bool(QFont &)> TxtBuffFontDialogHook = [](QFont &Font) {
    bool Ok = false;
    const QFont F = QFontDialog::getFont(&Ok, Font, TxtEditorForm);
    if (Ok)
        Font = F;
    return Ok;
};

// The order matters: actions come first, since buttons and menu items are bound to them, and the
// steps that work on the finished window, such as placing, restoring and translating, come last.
TTxtEditorForm::TTxtEditorForm(QWidget *Parent) : QWidget(Parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TxtEditorForm"));
    setWindowTitle(QStringLiteral("Text Editor"));
    setMinimumWidth(390);
    resize(628, 301);
    QFont F(QStringLiteral("Courier New"));
    // A size in pixels means that pointSizeF of this font gives -1; the print font below has to
    // allow for that.
    F.setPixelSize(15);
    setFont(F);
    setProperty("HelpContext", TxtEditorHelpContext);

    // Creates an action and stores it in the member passed by reference. The form owns it, and the
    // picture's index is kept as a property beside the icon.
    const auto Act = [this](QAction *&A, const char *Name, const char *Caption, const char *Hint, int32_t Image) {
        A = new QAction(TxtGlyph(Image), QString::fromLatin1(Caption), this);
        A->setObjectName(QString::fromLatin1(Name));
        A->setToolTip(QString::fromLatin1(Hint));
        A->setProperty("ImageIndex", Image);
        return A;
    };
    Act(actOpenFile, "actOpenFile", "Open file", "Open file", 30);
    Act(actSaveFile, "actSaveFile", "Save file", "Save file", 28);
    Act(actPrint, "actPrint", "Print", "Print", 31);
    Act(actReport, "actReport", "Report", "", 55);
    Act(actCopyToClipboard, "actCopyToClipboard", "Copy to Clipboard", "Copy to Clipboard", 36);
    Act(actPasteFromClipboard, "actPasteFromClipboard", "Paste from Clipboard", "Paste from Clipboard", 64);
    Act(actShowToolbar, "actShowToolbar", "Show tool bar", "", 67);
    // A click flips the check mark by itself; actShowToolbarExecute then sets it from
    // FShowToolBar, so both agree in the end.
    actShowToolbar->setCheckable(true);
    actShowToolbar->setChecked(true);
    Act(actHideToolbar, "actHideToolbar", "Show tool bar", "", 66);
    Act(actClearTxtEditor, "actClearTxtEditor", "Clear Text Editor", "Clear Text Editor", 34);
    Act(actFontDialog, "actFontDialog", "Font", "Font", 65);
    Act(actSendToExcel, "actSendToExcel", "Send to Excel", "Send to Excel", 51);
    Act(actSendToWord, "actSendToWord", "Send to Word", "Send to Winword", 52);
    Act(actSendToWordpad, "actSendToWordpad", "Send to Wordpad", "Send to WordPad", 53);
    Act(actClearOnAdd, "actClearOnAdd", "Clear on add", "Clear on add", 69);
    // The counterpart of actClearOnAdd for the same button: UpdateClearOnAdd shows one or the
    // other, and both run the same handler.
    Act(actAppendOnAdd, "actAppendOnAdd", "Clear on add", "Clear on add", 68);
    Act(actPrinterSetup, "actPrinterSetup", "Printer Setup", "", 2);

    connect(actOpenFile, &QAction::triggered, this, [this] { actOpenFileExecute(); });
    connect(actSaveFile, &QAction::triggered, this, [] { TxtPostCommand(EvtCmdTextSave); });
    connect(actPrint, &QAction::triggered, this, [] { TxtPostCommand(EvtCmdTextPrint); });
    connect(actReport, &QAction::triggered, this, [this] { actReportExecute(); });
    connect(actCopyToClipboard, &QAction::triggered, this, [] { TxtPostCommand(EvtCmdTextCopy); });
    connect(actPasteFromClipboard, &QAction::triggered, this, [this] { actPasteFromClipboardExecute(); });
    connect(actShowToolbar, &QAction::triggered, this, [this] { actShowToolbarExecute(); });
    connect(actHideToolbar, &QAction::triggered, this, [this] { actShowToolbarExecute(); });
    connect(actClearTxtEditor, &QAction::triggered, this, [this] { actClearTxtEditorExecute(); });
    connect(actFontDialog, &QAction::triggered, this, [this] { actFontDialogExecute(); });
    connect(actSendToWord, &QAction::triggered, this, [this] { actSendToWordExecute(); });
    connect(actSendToWordpad, &QAction::triggered, this, [this] { actSendToWordpadExecute(); });
    connect(actClearOnAdd, &QAction::triggered, this, [this] { actClearOnAddExecute(); });
    connect(actAppendOnAdd, &QAction::triggered, this, [this] { actClearOnAddExecute(); });
    // The hook may be empty, and calling an empty std::function would throw.
    connect(actPrinterSetup, &QAction::triggered, this, [] {
        if (TxtBuffPrinterSetupHook)
            TxtBuffPrinterSetupHook();
    });

    tlbServisePnl = new QToolBar(this);
    tlbServisePnl->setObjectName(QStringLiteral("tlbServisePnl"));
    tlbServisePnl->setFixedHeight(34);
    tlbServisePnl->setIconSize(QSize(24, 24));
    // Returns the action that the toolbar makes for the widget, not the button. In a QToolBar a
    // widget is shown or hidden through that action.
    const auto Button = [this](const char *Name, QAction *A) {
        auto *B = new QToolButton(tlbServisePnl);
        B->setObjectName(QString::fromLatin1(Name));
        B->setFixedSize(32, 32);
        B->setAutoRaise(true);
        if (A)
            B->setDefaultAction(A);
        return tlbServisePnl->addWidget(B);
    };
    Button("btnOpenFile", actOpenFile);
    Button("btnSaveFile", actSaveFile);
    // No action: a right-button release shows the print dialog instead.
    btnPrint = new QToolButton(tlbServisePnl);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setFixedSize(32, 32);
    btnPrint->setAutoRaise(true);
    btnPrint->setText(QStringLiteral("Print"));
    btnPrint->setToolTip(QStringLiteral("Print"));
    btnPrint->setIcon(TxtGlyph(31));
    // Without a default action the button does nothing on its own; its clicks are handled in
    // eventFilter.
    btnPrint->installEventFilter(this);
    tlbServisePnl->addWidget(btnPrint);
    tlbServisePnl->addSeparator();
    Button("btnCopyToClipboard", actCopyToClipboard);
    Button("btnPasteFromClipboard", actPasteFromClipboard);
    tlbServisePnl->addSeparator();
    Button("btnClearOnAdd", actClearOnAdd);
    // Found by its object name, because Button hands back the toolbar's action and not the tool
    // button.
    btnClearOnAdd = findChild<QToolButton *>(QStringLiteral("btnClearOnAdd"));
    Button("btnClearTxtEditor", actClearTxtEditor);
    Button("btnFontDialog", actFontDialog);
    tlbServisePnl->addSeparator();
    // These three are put on the toolbar but start hidden.
    for (const auto &[N, A] : {std::pair{"btnSendToExcel", actSendToExcel}, {"btnSendToWord", actSendToWord},
                               {"btnSendToWordpad", actSendToWordpad}})
        Button(N, A)->setVisible(false);

    // The derived class and not a plain QTextEdit, so that the edit's own paste and drop also go
    // through TxtBuffInsertMime.
    TextBuffREdit = new TTxtBuffEdit(this);
    TextBuffREdit->setObjectName(QStringLiteral("TextBuffREdit"));
    TextBuffREdit->setFont(F);
    TextBuffREdit->document()->setDefaultFont(F);
    TextBuffREdit->setLineWrapMode(QTextEdit::NoWrap);
    TextBuffREdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextBuffREdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextBuffREdit->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter take Ctrl+C before the edit makes its own copy.
    TextBuffREdit->installEventFilter(this);

    tmpRichEdit = new QTextDocument(this);
    QFont T(QStringLiteral("Arial"));
    T.setPixelSize(15);
    tmpRichEdit->setDefaultFont(T);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    QMenu *FileM = PopupMenu->addMenu(QStringLiteral("File"));
    FileM->menuAction()->setObjectName(QStringLiteral("File1"));
    // Makes a separate menu action with its own name and caption that triggers the shared one, so
    // the work stays in one place while the captions can differ.
    const auto Item = [](QMenu *M, const char *Name, QAction *A, const char *Caption) {
        auto *I = new QAction(QString::fromLatin1(Caption), M);
        I->setObjectName(QString::fromLatin1(Name));
        QObject::connect(I, &QAction::triggered, A, &QAction::trigger);
        M->addAction(I);
        return I;
    };
    Item(FileM, "Load1", actOpenFile, "Open file");
    Item(FileM, "Save1", actSaveFile, "Save file");
    Item(PopupMenu, "Print1", actPrint, "Print");
    Item(PopupMenu, "PrintSetup1", actPrinterSetup, "Printer Setup");
    PopupMenu->addSeparator();
    QMenu *EditM = PopupMenu->addMenu(QStringLiteral("Edit"));
    EditM->menuAction()->setObjectName(QStringLiteral("Edit1"));
    Item(EditM, "Copytoclipboard1", actCopyToClipboard, "Copy to Clipboard");
    Item(EditM, "mniPasteFromClipboard", actPasteFromClipboard, "Paste from Clipboard");
    Item(EditM, "Clear1", actClearTxtEditor, "Clear Text Editor");
    // Not made with Item, as it carries a check mark of its own and is kept as a member for
    // UpdateClearOnAdd.
    pmiDelOnAdd = new QAction(QStringLiteral("Clear on add"), EditM);
    pmiDelOnAdd->setObjectName(QStringLiteral("pmiDelOnAdd"));
    pmiDelOnAdd->setCheckable(true);
    connect(pmiDelOnAdd, &QAction::triggered, this, [this] { actClearOnAddExecute(); });
    EditM->addAction(pmiDelOnAdd);
    EditM->addSeparator();
    Item(EditM, "Font1", actFontDialog, "Font");
    PopupMenu->addSeparator();
    mnShowToolBar = new QAction(QStringLiteral("Hide tool bar"), PopupMenu);
    mnShowToolBar->setObjectName(QStringLiteral("mnShowToolBar"));
    connect(mnShowToolBar, &QAction::triggered, this, [this] { actShowToolbarExecute(); });
    PopupMenu->addAction(mnShowToolBar);
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] { pmiDelOnAdd->setChecked(TxtBuffClearOnAdd); });
    // A scroll area reports this position in the coordinates of its viewport, so the viewport and
    // not the edit has to map it to the screen.
    connect(TextBuffREdit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &P) { PopupMenu->popup(TextBuffREdit->viewport()->mapToGlobal(P)); });

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(tlbServisePnl);
    Layout->addWidget(TextBuffREdit, 1);

    // Needs both the button and pmiDelOnAdd, so it stands after the toolbar and the menu.
    UpdateClearOnAdd();
    if (TScaleMonitor::StartIfNeed(this, FScaleMonitor) && FScaleMonitor)
        FScaleMonitor->SetMonitorForToolbar(tlbServisePnl);
    FShowToolBar = true;
    SvcAddStayOnTopMenu(this);
    FOnTop = false;
    QFont R = TextBuffREdit->font();
    // Prints at twice the screen size. The size comes from QFontInfo, which gives the real points
    // where the font itself would give -1: 15 pixels at 96 dpi are 11.25 points, so 22.5 here.
    R.setPointSizeF(2 * QFontInfo(TextBuffREdit->font()).pointSizeF());
    FRtfPrint.SetFont(R);
    // It stays on top: its first place must leave the main window's menus free.
    ImgWndPlaceToolForm(this);
    WndRegisterForm(this, QString::fromLatin1(TxtEditorFormGUID));
    // Comes after the placing above, so whatever position it restores has the last word.
    WndRestoreForm(this);
    // Comes last, when the actions, buttons and menu items that carry captions exist.
    LngTranslateControl(this);
}

// The monitor is deleted by hand; if there is none, deleting the null pointer does nothing. The
// child widgets, actions and tmpRichEdit go with the form.
TTxtEditorForm::~TTxtEditorForm()
{
    delete FScaleMonitor;
}

// Brings the button and the menu item in line with TxtBuffClearOnAdd. Call it after each change of
// the flag while the window exists.
void TTxtEditorForm::UpdateClearOnAdd()
{
    QAction *A = TxtBuffClearOnAdd ? actClearOnAdd : actAppendOnAdd;
    if (btnClearOnAdd)
        btnClearOnAdd->setDefaultAction(A);
    if (pmiDelOnAdd) {
        pmiDelOnAdd->setIcon(A->icon());
        pmiDelOnAdd->setChecked(TxtBuffClearOnAdd);
    }
}

// The one handler for both toolbar actions and the menu item. It turns the global flag and not the
// sender's check mark, so it makes no difference which of them was clicked.
void TTxtEditorForm::actClearOnAddExecute()
{
    TxtBuffClearOnAdd = !TxtBuffClearOnAdd;
    UpdateClearOnAdd();
}

void TTxtEditorForm::actShowToolbarExecute()
{
    FShowToolBar = !FShowToolBar;
    // The caption names what the next click will do: "Hide" while the bar is visible, "Show" once
    // it is gone.
    mnShowToolBar->setText(LngTranslate(FShowToolBar ? QStringLiteral("<$Hide tool bar$>")
                                                     : QStringLiteral("<$Show tool bar$>"),
                                        objectName()));
    actShowToolbar->setChecked(FShowToolBar);
    tlbServisePnl->setVisible(FShowToolBar);
}

void TTxtEditorForm::actClearTxtEditorExecute()
{
    QTextCursor C = TextBuffREdit->textCursor();
    // With a selection only that part goes, and it can be undone. Without one the whole text is
    // cleared, and QTextEdit drops the undo history with it.
    if (C.hasSelection())
        C.removeSelectedText();
    else
        TextBuffREdit->clear();
}

void TTxtEditorForm::actPasteFromClipboardExecute()
{
    if (TxtBuffClearOnAdd)
        TextBuffREdit->clear();
    if (const QMimeData *D = QGuiApplication::clipboard()->mimeData()) {
        // Taken after the clear, so that it starts from the emptied text. The third argument below
        // allows formatted text only when the window is not in plain text mode.
        QTextCursor C = TextBuffREdit->textCursor();
        if (TxtBuffInsertMime(C, *D, !FPlainText))
            TextBuffREdit->setTextCursor(C);
    }
}

void TTxtEditorForm::actFontDialogExecute()
{
    QFont F = TextBuffREdit->font();
    // When the dialog is cancelled nothing has changed yet: F is a copy.
    if (!TxtBuffFontDialogHook || !TxtBuffFontDialogHook(F))
        return;
    // The font only: the text, tables included, stays as it is.
    setFont(F);
    TextBuffREdit->setFont(F);
    // Reaches only text without a font of its own; the text that has one is changed by the merge
    // below.
    TextBuffREdit->document()->setDefaultFont(F);
    tmpRichEdit->setDefaultFont(F);
    QTextCursor C(TextBuffREdit->document());
    C.select(QTextCursor::Document);
    QTextCharFormat Fmt;
    // Only what F really specifies is written, and the merge leaves other properties, such as
    // colours, as they are.
    Fmt.setFont(F, QTextCharFormat::FontPropertiesSpecifiedOnly);
    // Set explicitly, so that the family is part of the merge even if F does not mark it as
    // specified.
    Fmt.setFontFamilies({F.family()});
    C.mergeCharFormat(Fmt);
    // C was a cursor of its own, so the caret has kept its place; the selection is dropped and the
    // position stays.
    QTextCursor Caret = TextBuffREdit->textCursor();
    Caret.clearSelection();
    TextBuffREdit->setTextCursor(Caret);
}

void TTxtEditorForm::actReportExecute()
{
    // Copied directly and not posted, so the clipboard is filled before the message goes out.
    CopyToClipboard();
    ReportProgPostMessage(ReportProgMessage, 0, 0);
}

void TTxtEditorForm::actSendToWordExecute()
{
    // The copy first, here: a posted one would come after the hand-over.
    CopyToClipboard();
    TxtBuffClipboardToWord();
}

void TTxtEditorForm::actSendToWordpadExecute()
{
    // The copy comes first for the same reason as with Word: the hand-over works from the
    // clipboard.
    CopyToClipboard();
    TxtBuffClipboardToWordPad();
}

bool TTxtEditorForm::event(QEvent *Event)
{
    // Each WM_SYSCOMMAND message ends here as handled, but only the stay-on-top entry that
    // SvcAddStayOnTopMenu put in the menu has an effect.
    if (PlatIsMessage(Event, WM_SYSCOMMAND)) {
        if (static_cast<TWndMessageEvent *>(Event)->WParam() == SvcStayOnTopCmd)
            SvcToggleStayOnTop(this, FOnTop);
        return true;
    }
    return QWidget::event(Event);
}

bool TTxtEditorForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == btnPrint && Event->type() == QEvent::MouseButtonRelease) {
        const auto *M = static_cast<QMouseEvent *>(Event);
        // As with a normal click, a release outside the button does nothing. The right button
        // opens the printer setup, the others post the print command.
        if (btnPrint->rect().contains(M->position().toPoint())) {
            if (M->button() == Qt::RightButton) {
                if (TxtBuffPrinterSetupHook)
                    TxtBuffPrinterSetupHook();
            } else {
                TxtPostCommand(EvtCmdTextPrint);
            }
        }
    } else if (Watched == TextBuffREdit && Event->type() == QEvent::KeyPress) {
        const auto *K = static_cast<QKeyEvent *>(Event);
        // Ctrl+C, also with the keypad's 3: the copy as the window makes it.
        if ((K->modifiers() & Qt::ControlModifier) &&
            (K->key() == Qt::Key_C || (K->key() == Qt::Key_3 && (K->modifiers() & Qt::KeypadModifier)))) {
            CopyToClipboard();
            // True stops the event, so the edit does not put its own copy over the one just made.
            // The print button's release is not stopped and still reaches the button.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// Makes the window on the first call, without showing it; TxtBuffShow does that. The pointer is
// set only once the constructor has returned, so code in the constructor must not call this: it
// would make a second window.
TTxtEditorForm *TxtBuffCreateForm()
{
    if (!TxtEditorForm)
        TxtEditorForm = new TTxtEditorForm;
    return TxtEditorForm;
}

// Adds at the end whatever the caret's place, and pays no heed to TxtBuffClearOnAdd. The result
// counts from 0: "a" into an empty editor gives 0, then "b" gives 1. If Text has line breaks, it
// is the number of the last line.
int32_t TxtBuffAddLine(const QString &Text)
{
    QTextEdit *E = TxtBuffCreateForm()->TextBuffREdit;
    QTextDocument *D = E->document();
    QTextCursor C(D);
    C.movePosition(QTextCursor::End);
    // An empty text still has one empty block, and a table is followed by
    // one: the line goes there.
    const QTextBlock Prev = C.block().previous();
    // A table is a frame of its own, so the block before the last one lies outside the root frame
    // when a table ends the text. A plain empty last line does not count as free: after "a" and an
    // empty line, "b" becomes the third line and 2 is returned.
    const bool Free = D->isEmpty() || (C.block().text().isEmpty() && Prev.isValid() &&
                                       D->frameAt(Prev.position()) != D->rootFrame());
    if (!Free)
        C.insertBlock();
    C.insertText(Text);
    return C.block().blockNumber();
}

// Replaces the whole text, formatting and tables included, and makes the window if there is none.
// An empty list leaves the editor empty.
void TxtBuffSetLines(const QStringList &Lines)
{
    TxtBuffCreateForm()->TextBuffREdit->setPlainText(Lines.join(QLatin1Char('\n')));
}

// Does not make a window just to clear it.
void TxtBuffClear()
{
    if (TxtEditorForm)
        TxtEditorForm->TextBuffREdit->clear();
}

void TxtBuffShow()
{
    TTxtEditorForm *F = TxtBuffCreateForm();
    SvcBringUpForm(F);
}

// Without a window the result is an empty string, the same as for an empty editor, and no window
// is made.
QString TxtBuffText()
{
    return TxtEditorForm ? TxtBuffDocText(*TxtEditorForm->TextBuffREdit->document()) : QString();
}

namespace {
// Makes a second TxtBuffInit do nothing, so the creator is not registered twice and the user's
// flag is not reset.
bool g_started = false;
}

void TxtBuffInit()
{
    if (g_started)
        return;
    g_started = true;
    TxtBuffClearOnAdd = true;
    // Registers only the means to make the window, under the same identifier the constructor uses;
    // nothing is created until the function is called.
    WndRegisterCreator([]() -> QWidget * { return TxtBuffCreateForm(); }, QString::fromLatin1(TxtEditorFormGUID));
}

// Puts the state back so that TxtBuffInit can run again. Deleting works with no window too, and
// the last table is let go, so it does not reach into the next start.
void TxtBuffDone()
{
    g_started = false;
    delete TxtEditorForm.data();
    TxtEditorForm = nullptr;
    TxtBuffClearOnAdd = true;
    TxtBuffLastTable = TStrGridTable();
}
