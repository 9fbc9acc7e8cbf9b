// The comments of gallery entries and folders: shown in the two comment
// views, edited in one of them, stored as packed rich text.
#include "gallery/ImgTreeGallery_U.h"

#include "gallery/ImgTreeGalleryForm_F.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "print/RtfDoc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeWidget>

#include <memory>

namespace {

const char GlrCommentSeparator[] = "--------------------";

// Does nothing when no form is open for the slot. In this code the shortcut is switched off while
// a comment is being edited and back on when the edit is saved or cancelled.
void GlrCmtRemoveShortcut(int32_t Number, int32_t Kind, bool On)
{
    if (TImgTreeGalleryForm *F = GalleryFormOf(Number, Kind))
        F->SetRemoveShortcut(On);
}

// The tree counts as active only when the form, the manager and the last active control all agree.
// This answer decides whether a comment belongs to a folder or to an entry of the list, both for
// showing it and for starting an edit.
bool GlrCmtTreeActive(int32_t Number, int32_t Kind)
{
    const TImgTreeGalleryForm *F = GalleryFormOf(Number, Kind);
    tGalleryManager *M = nullptr;
    GalleryGetManager(Number, Kind, M);
    return F && M && F->FLastActiveControl == M->TreeView();
}

// A stored comment into Doc: a foreign string (no hex digits) shows nothing
// and stays as it is in the gallery.
void GlrCmtLoad(QTextDocument &Doc, const QString &Stored)
{
    Doc.clear();
    QByteArray Rtf;
    if (!Stored.isEmpty() && GalleryCommentUnpack(Stored, Rtf))
        RtfToDocument(Rtf, Doc);
}

// Picks the view that holds the edited text. isVisibleTo ignores whether the window itself is
// shown, so a hidden window does not change the choice. GalleryShowComment hides the current view
// for the top folder, and then the parent view is the one edited. The choice is made anew on each
// call, so the current view must not be hidden or shown in the middle of an edit.
TGalleryCommentView *GlrCmtEdited(tGalleryManager *M)
{
    return M->CommentCurView() && M->CommentCurView()->isVisibleTo(M->CommentCurView()->parentWidget())
               ? M->CommentCurView()
               : M->CommentPrntView();
}

// A top-level node gives 0 and its child 1. A null node also gives 0, so it is the index, -1 for
// null, that tells the two apart.
int32_t GlrCmtNodeLevel(const QTreeWidgetItem *N)
{
    int32_t L = 0;
    for (; N && N->parent(); N = N->parent())
        ++L;
    return L;
}

int32_t GlrCmtNodeIndex(const QTreeWidgetItem *N)
{
    // -1 stands for no node and for a node outside a tree. No node inside a tree has that index,
    // which is why callers store -1 to make the next GalleryShowComment reload.
    if (!N)
        return -1;
    return N->parent() ? N->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(N))
                       : (N->treeWidget() ? N->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(N)) : -1);
}

// Makes both views read-only, so it need not know which one was edited, and drops the edit's
// target. Text and target must be read before this call, because GalleryCommentGetText refuses to
// work once EditComment is false.
void GlrCmtEndEdit(tGalleryManager *M)
{
    for (QTextEdit *V : {static_cast<QTextEdit *>(M->CommentCurView()), static_cast<QTextEdit *>(M->CommentPrntView())})
        if (V)
            V->setReadOnly(true);
    M->EditKind = 0;
    M->EditFileName.clear();
    M->EditTreePath.clear();
    M->EditComment = false;
}

} // namespace

// The top folder's comment goes to the parent view alone. For another node, or when the list is
// active, the current view shows the folder's or the active entry's comment. Getting past the
// early return also ends a running edit, so GalleryCommentEdit sets its fields after this call.
void GalleryShowComment(int32_t Number, int32_t Kind)
{
    GalleryUpdateStatus(Number, Kind);
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M) || !M->TreeView())
        return;
    QTreeWidget *T = M->TreeView();
    TGalleryCommentView *Cur = M->CommentCurView(), *Prnt = M->CommentPrntView();
    QSplitter *Split = M->CommentSplitter();
    if (!Cur || !Prnt)
        return;
    // The list already shows the top level when no folder is selected: the
    // root is marked without refilling it.
    if (T->selectedItems().isEmpty() && T->topLevelItemCount() > 0) {
        // The selection is set without the tree's signals, so handlers connected to it do not run
        // from here; the repaint is therefore asked for by hand.
        const QSignalBlocker Block(T);
        T->topLevelItem(0)->setSelected(true);
        T->viewport()->update();
    }
    Prnt->setPlainText(M->LastComment);
    QTreeWidgetItem *Node = GallerySelectedNode(Number, Kind);
    // Same index and level as last time: the views are left as they are. Callers that need a
    // reload store -1 in LastIndSelTreeNode first. A null node does not return here.
    if (Node && GlrCmtNodeIndex(Node) == M->LastIndSelTreeNode && GlrCmtNodeLevel(Node) == M->LastLvlSelTreeNode)
        return;
    const bool TreeActive = GlrCmtTreeActive(Number, Kind);
    TImgTreeGalleryForm *F = GalleryFormOf(Number, Kind);
    // With no form, or no control used yet, a selected top folder is treated as if the tree were
    // active.
    const bool NoneActive = !F || !F->FLastActiveControl;
    tGalleryTreeItem *Folder = M->TreeGallery()->GetTreePathItem(GalleryNodeTreePath(Node, false));
    // Starts from the folder; when the list is active the entry takes its place below. False leads
    // to the branch that clears the current view.
    bool HasItem = Folder != nullptr;
    QString CurText, FileText, GalleryText;
    int Scroll = 0;
    if (Node && !Node->parent() && (TreeActive || NoneActive)) {
        Scroll = Prnt->verticalScrollBar()->value();
        Cur->hide();
        GalleryText = Folder ? Folder->Comment : QString();
    } else {
        if (Cur->isHidden()) {
            Cur->show();
            if (Split && Split->sizes().size() == 2) {
                // The height is shared evenly and the second part takes the odd pixel, so the sum
                // is kept: 120 and 181 make 301, which becomes 150 and 151.
                const int H = Split->sizes()[0] + Split->sizes()[1];
                Split->setSizes({H / 2, H - H / 2});
            }
        }
        if (!TreeActive) {
            const tGalleryItem *Item = M->ActiveItem();
            HasItem = Item != nullptr;
            if (Item) {
                CurText = Item->Comment;
                FileText = Item->FileComment;
            } else {
                Cur->hide();
            }
        } else {
            CurText = Folder ? Folder->Comment : QString();
        }
    }
    // Stays 0 unless the grey header is inserted below, so the header length of the entry shown
    // before cannot cut into this text.
    M->GalleryViewer()->EditLockLen = 0;
    Cur->clear();
    if (HasItem) {
        GlrCmtLoad(*Cur->document(), CurText);
        // The user's comment is already loaded, and the header is pushed in before it at the start
        // of the document.
        if (!FileText.isEmpty()) {
            QTextCursor C(Cur->document());
            C.movePosition(QTextCursor::Start);
            QTextCharFormat Grey;
            Grey.setForeground(QColor(0x80, 0x80, 0x80));
            // The file's own comment on one line, then the separator.
            QString Line = FileText;
            // Line breaks become blanks so that the header is one line of text and one separator
            // line.
            Line.replace(u'\r', u' ').replace(u'\n', u' ');
            C.insertText(Line, Grey);
            C.insertBlock();
            C.insertText(QString::fromLatin1(GlrCommentSeparator), Grey);
            // The user's text below keeps its own colour.
            C.insertBlock(C.blockFormat(), QTextCharFormat());
            // The header's text length: the line, 1 for the block break, and the separator without
            // its closing null. A file comment of 10 characters with the 20 dashes gives 10 + 1 +
            // 20 = 31. The break after the separator is not counted, so the user's text starts at
            // 32, one past this value.
            M->GalleryViewer()->EditLockLen = int32_t(Line.size() + 1 + qsizetype(sizeof(GlrCommentSeparator) - 1));
            QTextCursor E(Cur->document());
            E.setPosition(M->GalleryViewer()->EditLockLen);
            Cur->setTextCursor(E);
        }
        // Runs after the views are filled and makes them read-only again; a caller that wants to
        // edit must unlock its view afterwards.
        GlrCmtEndEdit(M);
        GlrCmtRemoveShortcut(Number, Kind, true);
    } else {
        Cur->clear();
        GlrCmtEndEdit(M);
        M->GalleryViewer()->EditLockLen = 0;
        if (Cur->hasFocus())
            Cur->clearFocus();
        // With no entry or folder to show, the text loaded is the first top-level folder's
        // comment, if there is such a folder.
        if (QTreeWidgetItem *First = T->topLevelItem(0))
            if (tGalleryTreeItem *Root = M->TreeGallery()->GetTreePathItem(GalleryNodeTreePath(First, false)))
                GlrCmtLoad(*Cur->document(), Root->Comment);
        Cur->moveCursor(QTextCursor::Start);
    }
    // Filled only for the top folder. Its plain text is remembered in LastComment, which later
    // calls put back into the parent view while deeper nodes are selected.
    if (!GalleryText.isEmpty()) {
        GlrCmtLoad(*Prnt->document(), GalleryText);
        M->LastComment = Prnt->toPlainText();
        Prnt->verticalScrollBar()->setValue(Scroll);
    }
    M->LastIndSelTreeNode = GlrCmtNodeIndex(Node);
    M->LastLvlSelTreeNode = GlrCmtNodeLevel(Node);
}

bool GalleryCommentIsEditing(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    return GalleryGetManager(Number, Kind, M) && M->EditComment;
}

// Settles what is edited, shows its comment afresh, and only then sets the edit fields and unlocks
// the view. Does nothing when an edit is already running or when there is neither an entry nor a
// folder to edit.
void GalleryCommentEdit(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M) || M->EditComment)
        return;
    // 0 is nothing to edit, 1 an entry of the list, 2 a folder. GalleryCommentSave uses the same
    // values to choose where to write.
    int32_t EditKind = 0;
    QString File, Path;
    if (!GlrCmtTreeActive(Number, Kind)) {
        if (const tGalleryItem *E = GallerySelectedEntry(Number, Kind)) {
            EditKind = 1;
            File = E->FileName;
            Path = E->TreePath();
        }
    } else {
        Path = GallerySelectedPath(Number, Kind);
        if (M->TreeGallery()->GetTreePathItem(Path))
            EditKind = 2;
    }
    if (EditKind == 0)
        return;
    // Forces GalleryShowComment past its early return, so the edit starts from the stored comment.
    M->LastIndSelTreeNode = -1;
    GalleryShowComment(Number, Kind);
    M->EditComment = true;
    M->EditKind = EditKind;
    // The target is kept by name and path, not by pointer, because the object may be gone by the
    // time the edit is saved.
    M->EditFileName = File;
    M->EditTreePath = Path;
    TGalleryCommentView *V = GlrCmtEdited(M);
    V->setReadOnly(false);
    V->moveCursor(QTextCursor::End);
    // True when there is no user text after the header: with a lock of 31 the end is at 32, and 32
    // <= 31 + 1. The format is then reset so that typing does not carry on in the header's grey.
    if (V->textCursor().position() <= M->GalleryViewer()->EditLockLen + 1)
        V->setCurrentCharFormat(QTextCharFormat());
    V->setFocus();
    QString Base;
    // Must come after EditComment and EditKind are set, or GalleryCommentGetText returns false.
    // The baseline goes through the same trimming and packing as the later text, so those steps
    // alone do not look like a change.
    M->EditBaseline = GalleryCommentGetText(Number, Kind, Base) ? Base : QString();
    GlrCmtRemoveShortcut(Number, Kind, false);
    if (TImgTreeGalleryForm *F = GalleryFormOf(Number, Kind))
        F->ActionsUpdate();
}

// Gives the edited comment in its stored form, without header and trailing blanks. Outside an edit
// it returns false and leaves Text alone. A comment of blanks only becomes an empty string, not a
// packed empty document.
bool GalleryCommentGetText(int32_t Number, int32_t Kind, QString &Text)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M) || !M->EditComment || M->EditKind == 0)
        return false;
    TGalleryCommentView *V = GlrCmtEdited(M);
    // Worked on a copy: the view keeps its header and text.
    const std::unique_ptr<QTextDocument> Doc(V->document()->clone());
    QTextCursor C(Doc.get());
    // Only the current view can carry the grey header; text in the parent view is taken from its
    // first character.
    const int32_t Lock = V == M->CommentCurView() ? M->GalleryViewer()->EditLockLen : 0;
    if (Lock > 0) {
        C.setPosition(0);
        // Selects the header and the break after it: a lock of 31 selects positions 0 to 32. The
        // last valid position is characterCount() - 1, as the count includes the final paragraph
        // mark, and min keeps the cursor inside a shorter document.
        C.setPosition(std::min(Lock + 1, Doc->characterCount() - 1), QTextCursor::KeepAnchor);
        C.removeSelectedText();
    }
    for (;;) {
        const QString P = Doc->toPlainText();
        // One trailing character goes per pass: "ab" with a blank and a line break shrinks from 4
        // characters to 3 to 2 and stops. Texts of two characters or fewer are left to the blank
        // test below.
        if (P.size() <= 2 || !(P.endsWith(u' ') || P.endsWith(u'\n') || P.endsWith(QChar::LineSeparator)))
            break;
        C.movePosition(QTextCursor::End);
        C.deletePreviousChar();
    }
    Text = Doc->isEmpty() || Doc->toPlainText().trimmed().isEmpty() ? QString()
                                                                   : GalleryCommentPack(RtfFromDocument(*Doc));
    return true;
}

// Compares packed rich text, not plain characters. Without a running edit the answer is false.
bool GalleryCommentIsChanged(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    QString Text;
    return GalleryGetManager(Number, Kind, M) && M->EditComment && GalleryCommentGetText(Number, Kind, Text) &&
           Text != M->EditBaseline;
}

// Writes the text to its entry or folder and ends the edit. True only if something was written.
// The text and the target's name and path are used before GlrCmtEndEdit clears them.
bool GalleryCommentSave(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return false;
    GlrCmtRemoveShortcut(Number, Kind, true);
    QString Text;
    if (M->EditKind == 0 || !GalleryCommentGetText(Number, Kind, Text))
        return false;
    // Found again: the entry or folder may have gone since the edit began;
    // then the edit ends with nothing to write to.
    if (M->EditKind == 1) {
        tGalleryItem *E = M->GetItem(M->EditFileName, M->EditTreePath);
        if (!E) {
            GalleryCommentCancel(Number, Kind);
            return false;
        }
        E->Comment = Text;
    } else {
        tGalleryTreeItem *Fo = M->TreeGallery()->GetTreePathItem(M->EditTreePath);
        if (!Fo) {
            GalleryCommentCancel(Number, Kind);
            return false;
        }
        Fo->Comment = Text;
    }
    M->SetIsModified(true);
    TGalleryCommentView *V = GlrCmtEdited(M);
    if (V->hasFocus())
        V->clearFocus();
    GlrCmtEndEdit(M);
    if (TImgTreeGalleryForm *F = GalleryFormOf(Number, Kind))
        F->ActionsUpdate();
    return true;
}

// Drops what was typed: both remembered tree positions are set to -1, so that GalleryShowComment
// loads the selected item's stored comment over it.
void GalleryCommentCancel(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return;
    GlrCmtEndEdit(M);
    M->LastLvlSelTreeNode = -1;
    M->LastIndSelTreeNode = -1;
    GalleryShowComment(Number, Kind);
    GlrCmtRemoveShortcut(Number, Kind, true);
    if (TImgTreeGalleryForm *F = GalleryFormOf(Number, Kind))
        F->ActionsUpdate();
}

// To be called before an action that would lose or misplace a running edit. An unchanged or
// declined edit is cancelled, an accepted one saved. The result is true on each path, so it does
// not tell what the user chose.
bool GalleryCommentAskStore(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M) || !M->EditComment)
        return true;
    const TImgTreeGalleryForm *F = GalleryFormOf(Number, Kind);
    if (GalleryCommentIsChanged(Number, Kind) &&
        MsgConfirm({LngTranslate(QStringLiteral("<$Comment was changed, store?$>"), F ? F->objectName() : QString())}))
        GalleryCommentSave(Number, Kind);
    else
        GalleryCommentCancel(Number, Kind);
    return true;
}
