// The Buffers window's image list: mouse, keys, hints, dragging images out,
// dropping images and files in, and the in-place rename editor.
#include "gallery/ImgBuff_F.h"

#include "files/ImgFile_L.h"
#include "gallery/ImgBuff_U.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "render/DrawImg_L.h"
#include "services/Drag_L.h"
#include "services/EventProc_L.h"
#include "services/Hint_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/ToolTip_L.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>

namespace {

// Texts keep their <$...$> marks here; the lookup is made with "ImgBuffForm" as its second
// argument, so this window's texts have to be translated through this helper to match.
QString ListTr(const char *Text)
{
    return LngTranslate(QString::fromUtf8(Text), QStringLiteral("ImgBuffForm"));
}

// Modifiers asked of the keyboard now, not of the event.
Qt::KeyboardModifiers KeysNow()
{
    // An installed hook answers in place of the platform, which lets a caller dictate the keys
    // without a real keyboard.
    if (SvcKeyboardModifiersHook)
        return SvcKeyboardModifiersHook();
    return QApplication::queryKeyboardModifiers();
}

} // namespace

// Turns a position in viewport coordinates into a row, or -1 when no row lies there. The mouse,
// hover and drop code all rely on -1 for "not on an item".
int32_t TImgBuffForm::ItemAt(const QPoint &Pos) const
{
    // While a button is held, Qt also delivers moves from outside the viewport; those must not hit
    // a row that is scrolled out of sight.
    if (!ImgList->viewport()->rect().contains(Pos))
        return -1;
    QListWidgetItem *Item = ImgList->itemAt(Pos);
    return Item ? ImgList->row(Item) : -1;
}

// ---------------------------------------------------------------------------
// Mouse

bool TImgBuffForm::ListMouseDown(QMouseEvent *E)
{
    if (!pImgBuff)
        return true;
    const QPoint Pos = E->position().toPoint();
    const int32_t Item = ItemAt(Pos);
    // Read before the activation below changes it, because ListMouseUp passes it as the start of a
    // Shift range. With image 2 active, a Shift press on 5 keeps anchor 2 and the release marks
    // 2..5; read later, the anchor would already be 5.
    ImgListAnchor = ImgBuffGetActive(pImgBuff);
    ImgListDownItem = Item;
    // A press below the rows leaves the active image as it was.
    if (Item >= 0)
        ImgBuffActivate(pImgBuff, Item, 0);
    ImgListDownPos = Pos;
    ImgListMouseDownMarks(pImgBuff, Item, E->button(), E->modifiers());
    ImgBuffUpdateListBox(pImgBuff);
    ImgListMouseIsDown = true;
    ImgListDragging = false;
    ImgList->setFocus();
    return true;
}

// The list never sees its presses (ListMouseDown takes them), so its own
// double-click signal fired only when a double-click followed another on the
// same row: the double-click is taken here, as the second press it also is.
bool TImgBuffForm::ListDblClick(QMouseEvent *E)
{
    ListMouseDown(E);
    const int32_t Item = ItemAt(E->position().toPoint());
    // ListMouseDown has already made the item active and set the press state, so the release that
    // follows is handled like that of a single press.
    if (pImgBuff && Item >= 0 && E->button() == Qt::LeftButton)
        ImgWndShow(pImgBuff, Item, true);
    return true;
}

// Without a press this only feeds the hover hints and returns false, leaving the move to the list.
// With one it either starts a drag or extends the marking, and returns true.
bool TImgBuffForm::ListMouseMove(QMouseEvent *E)
{
    const QPoint Pos = E->position().toPoint();
    if (!ImgListMouseIsDown) {
        ListHover(Pos);
        return false;
    }
    if (!pImgBuff)
        return true;
    const Qt::KeyboardModifiers Now = KeysNow();
    const QPoint D = Pos - ImgListDownPos;
    const int Threshold = QApplication::startDragDistance();
    // Shift and Ctrl belong to marking, so they keep a drag from starting. One axis has to pass
    // the threshold by itself: with a distance of 10, a move of (11, 0) starts the drag and (10,
    // 10) does not.
    if (!ImgListDragging && !(Now & (Qt::ShiftModifier | Qt::ControlModifier)) &&
        (std::abs(D.x()) > Threshold || std::abs(D.y()) > Threshold)) {
        StartImageDrag();
        return true;
    }
    const int32_t Item = ItemAt(Pos);
    // ImgListDownItem follows the mouse, so a row is toggled once on entry and not again for moves
    // within it. A Ctrl press on row 2 that passes over 3 and 4 toggles 3 and 4 here; going back
    // to 3 toggles it again.
    if (Item >= 0 && Item != ImgListDownItem) {
        if (E->modifiers() & Qt::ControlModifier)
            ImgBuffToggleSelected(pImgBuff, Item);
        ImgListDownItem = Item;
        ImgBuffUpdateListBox(pImgBuff);
    }
    return true;
}

bool TImgBuffForm::ListMouseUp(QMouseEvent *E)
{
    if (!pImgBuff)
        return true;
    const int32_t Item = ItemAt(E->position().toPoint());
    // A release below the rows counts for the active image, so the popup menu and the marks still
    // have an image to work on.
    const int32_t Current = Item >= 0 ? Item : ImgBuffGetActive(pImgBuff);
    if (ImgListMouseUpMarks(pImgBuff, Current, ImgListAnchor, E->button(), E->modifiers())) {
        OnPopMenuBuffImgPopup();
        // popup() returns without waiting for a choice, so the press state below is reset while
        // the menu is still open.
        PopMenuBuffImg->popup(E->globalPosition().toPoint());
    }
    ImgBuffUpdateListBox(pImgBuff);
    ImgListMouseIsDown = false;
    ImgListDragging = false;
    return true;
}

// Serves two hints at once: the balloon over an item's tools mark and the plain hint of the row.
// The balloon is shared with the rename editor, so over an item it is left alone while that editor
// is visible.
void TImgBuffForm::ListHover(const QPoint &Pos)
{
    const int32_t Item = ItemAt(Pos);
    if (Item >= 0 && !edInplaceRename->isVisible()) {
        const QRect R = ImgList->visualItemRect(ImgList->item(Item));
        // The tools mark sits at the item's bottom-left corner.
        const QRect Tools(R.left(), R.bottom() - 18, 20, 18);
        QString Title, Lines;
        if (Tools.contains(Pos) && ImgListToolsHint(pImgBuff, Item, Title, Lines)) {
            // A balloon already on screen is not shown again, as this runs for each mouse move
            // within the mark.
            if (!FBalloon || !FBalloon->Visible()) {
                if (!FBalloon)
                    FBalloon = new TToolTipVo(this);
                FBalloon->SetTitle(Title);
                FBalloon->SetDescription(Lines);
                FBalloon->SetPoint(ImgList->mapTo(ImgList, Tools.center()));
                FBalloon->SetDelay(5000);
                FBalloon->Show(ImgList);
            }
        } else if (FBalloon) {
            FBalloon->Hide();
        }
    } else if (FBalloon && Item < 0) {
        FBalloon->Hide();
    }
    // A row whose image changed since its hint was set (a paste or an open
    // into it while the mouse was away) tells of the image it holds now.
    if (Item != FPrevItem || (Item >= 0 && ImgListItemHint(pImgBuff, Item) != FListHint)) {
        FPrevItem = Item;
        if (Item >= 0)
            ShowListHint(Item);
        else
            ClearListHint();
    }
}

// The list's hint becomes the item's, and the application shows it at the
// cursor: in its one hint window, which the pause would otherwise fill with
// the hint set before.
void TImgBuffForm::ShowListHint(int32_t Item)
{
    // Kept so that later moves can compare it with the item's current text and set the hint again
    // only on a difference.
    FListHint = ImgListItemHint(pImgBuff, Item);
    ImgList->setToolTip(FListHint);
    HintActivate(ImgList);
}

// Off the items the list has no hint, and the one shown goes.
void TImgBuffForm::ClearListHint()
{
    // With no row remembered, the next item the mouse reaches counts as new and gets its hint.
    FPrevItem = -1;
    FListHint.clear();
    ImgList->setToolTip(QString());
    // The hint window is shared by the application; one that belongs to another control stays.
    if (HintShownFor() == ImgList)
        HintHide();
}

// The hint on the screen describes the item under the mouse as it is now:
// an image put into that slot, or a row moved under a resting mouse, changes
// it; off the items it goes.
void TImgBuffForm::RefreshListHint()
{
    if (!pImgBuff || HintShownFor() != ImgList)
        return;
    // No mouse event brings a position here, so the cursor is asked and mapped to the viewport
    // coordinates ItemAt expects.
    const int32_t Item = ItemAt(ImgList->viewport()->mapFromGlobal(QCursor::pos()));
    if (Item < 0)
        ClearListHint();
    else if (ImgListItemHint(pImgBuff, Item) != FListHint)
        ShowListHint(Item);
}

// ---------------------------------------------------------------------------
// Dragging images out

void TImgBuffForm::StartImageDrag()
{
    // Serves only the drag picture: the row last pressed or reached, or the active image when the
    // press was below the rows. What is dragged is the reference text written further down.
    const int32_t Item = ImgIndexValid(pImgBuff, ImgListDownItem) ? ImgListDownItem : ImgBuffGetActive(pImgBuff);
    TDataObject Data;
    // Holding Alt, or an encrypted image, gives a drag without a picture; the drag itself still
    // goes ahead.
    if (!(KeysNow() & Qt::AltModifier) && ImgIndexValid(pImgBuff, Item) && !ImgIsEncrypted(pImgBuff, Item)) {
        TBitmap Bmp;
        int32_t Zoom = 1;
        // The picture is squeezed to 32 x 32 whatever the image's proportions, so 640 x 480 is
        // narrowed to a square. If rendering fails, the drag just has no picture.
        if (ImgRenderToBitmap(pImgBuff, Item, &Bmp, TRect{-1, -1, -1, -1}, Zoom, false, false, 0, false))
            Data.SetDragImage(Bmp.Image().scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGB888));
    }
    const QString Ref = ImgRefWrite(pImgBuff, {});
    if (!Ref.isEmpty())
        Data.SetDragUnicodeText(Ref);
    // Set before DragRun, since OnDropFinish clears it and may do so before DragRun returns. While
    // it is set, ListMouseMove starts no second drag.
    ImgListDragging = true;
    TDropSource Source;
    // Ends the press state without waiting for ListMouseUp. Were ImgListMouseIsDown left set, the
    // next plain move would be taken for one with the button held.
    Source.OnDropFinish = [this] {
        ImgListDragging = false;
        ImgListMouseIsDown = false;
    };
    DragRun(ImgList, Data, Source);
}

// ---------------------------------------------------------------------------
// Drops

void TImgBuffForm::RegisterDragNDropImgList()
{
    // Makes repeated calls possible: the earlier target is revoked before the new one replaces it.
    if (FDropImage)
        FDropImage->Revoke();
    FDropImage = std::make_unique<TDropTarget>();
    FDropImage->AddSupportFormat(CF_UNICODETEXT, [this](const TDragMedium &M) { DropImages(DragMediumToText(M)); });
    FDropImage->AddSupportFormat(CF_HDROP, [this](const TDragMedium &M) { DropFiles(DragMediumToFiles(M)); });
    // Dragging over a row makes it active, which also decides a drop below the rows: after
    // crossing row 3, images dropped on the empty space go from image 3 on.
    FDropImage->OnDragOver = [this](Qt::KeyboardModifiers, QPoint Pt) {
        const int32_t Item = ItemAt(Pt);
        if (Item >= 0 && pImgBuff && Item != ImgBuffGetActive(pImgBuff))
            ImgBuffActivate(pImgBuff, Item, 0);
        return true;
    };
    FDropImage->Register(ImgList->viewport());
    // Installed after the drop target, so it sees where a drop lands first.
    ImgList->viewport()->removeEventFilter(this);
    ImgList->viewport()->installEventFilter(this);
}

void TImgBuffForm::DropImages(const QString &Text)
{
    if (!pImgBuff || !ImgList->viewport()->rect().contains(FDropPos))
        return;
    const int32_t Target = ImgListDropTarget(pImgBuff, ItemAt(FDropPos), false);
    // The question is passed as a function because only the copying code knows whether it is
    // needed.
    ImgBuffDropImages(pImgBuff, Text.trimmed(), Target, FDropAlt,
                      [] { return MsgConfirm({ListTr("<$Do you want to copy image?$>")}); });
    // The drop may have changed the image under the mouse; forgetting the row makes the next move
    // over an item set its hint anew.
    FPrevItem = -1;
}

void TImgBuffForm::DropFiles(const QStringList &Files)
{
    if (!pImgBuff || !ImgList->viewport()->rect().contains(FDropPos))
        return;
    // The true selects the rule for files: below the rows they start at the last image, not at the
    // active one as in DropImages.
    ImgBuffDropFiles(pImgBuff, Files, ImgListDropTarget(pImgBuff, ItemAt(FDropPos), true));
}

// ---------------------------------------------------------------------------
// Keys

bool TImgBuffForm::ListKeyDown(QKeyEvent *E)
{
    if (!pImgBuff)
        return false;
    switch (ImgListKeyDown(E->key(), E->modifiers())) {
    case TImgListKey::MarkCurrent: {
        // The row is marked before the list moves, so Shift+Down on row 3 marks 3 and then goes to
        // 4. The list's row is used because the active image follows only when the key is
        // released.
        const int32_t Row = ImgList->currentRow();
        ImgBuffToggleSelected(pImgBuff, Row >= 0 ? Row : ImgBuffGetActive(pImgBuff));
        ImgBuffUpdateCountEdit(pImgBuff);
        ImgListKeySelecting = true;
        return false; // the list still moves
    }
    // True keeps the list from moving its own row as well.
    case TImgListKey::MoveUp: ImgBuffMoveImageUp(pImgBuff, ImgBuffGetActive(pImgBuff)); return true;
    case TImgListKey::MoveDown: ImgBuffMoveImageDown(pImgBuff, ImgBuffGetActive(pImgBuff)); return true;
    default: break;
    }
    // Applies between a Shift+arrow step and the next real key release: a key that produces text
    // then toggles the row the list has arrived at, which the steps before had left untouched.
    if (ImgListKeySelecting && !E->text().isEmpty() && E->key() != Qt::Key_Up && E->key() != Qt::Key_Down) {
        ImgBuffToggleSelected(pImgBuff, ImgList->currentRow());
        ImgBuffUpdateCountEdit(pImgBuff);
    }
    return false;
}

bool TImgBuffForm::ListKeyUp(QKeyEvent *E)
{
    // Auto-repeat sends releases too. Skipping them makes a held F2 or Delete act once, and keeps
    // ImgListKeySelecting set while a Shift+arrow is held.
    if (!pImgBuff || E->isAutoRepeat())
        return false;
    if (ImgListKeySelecting)
        ImgBuffUpdateListBox(pImgBuff);
    ImgListKeySelecting = false;
    const int32_t A = ImgBuffGetActive(pImgBuff);
    switch (ImgListKeyUp(E->key(), E->modifiers(), edInplaceRename->isVisible())) {
    case TImgListKey::SelectAll: SelectAll(); return true;
    case TImgListKey::Delete: ImgBuffDeleteImages(pImgBuff, -1); return true;
    case TImgListKey::ShowWindow: ImgWndShow(pImgBuff, A, true); return true;
    case TImgListKey::Rename: StartRename(); return true;
    case TImgListKey::ZoomIn:
    case TImgListKey::ZoomOut:
        // Guards the direct access to ImgArr, which takes the index as it is.
        if (ImgIndexValid(pImgBuff, A)) {
            pImgBuff->ImgArr[size_t(A)].OprHdrImg.ZoomImgSign =
                ImgListKeyUp(E->key(), E->modifiers(), false) == TImgListKey::ZoomIn ? 1 : -1;
            EvtPostWnd(pImgBuff, EvtWndResized, A);
        }
        return true;
    case TImgListKey::Clear:
        if (MsgConfirm({ListTr("<$Are you sure to clear image(s)?$>")}))
            ClearActiveOrSelected();
        // Runs whatever the answer was, closing an open editor and giving the focus back to the
        // list after the question.
        EndInplaceEdit(true);
        return true;
    case TImgListKey::Activate:
        // While an arrow is held the list moves by itself; only the release makes the reached row
        // the active image, so the rows passed on the way are not activated.
        if (ImgList->currentRow() >= 0)
            ImgBuffActivate(pImgBuff, ImgList->currentRow(), 0);
        return false;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Renaming

void TImgBuffForm::ShowBalloon(QWidget *At, const QString &Title, const QString &Text, int32_t Position,
                               int32_t DelayMs)
{
    if (!FBalloon)
        FBalloon = new TToolTipVo(this);
    FBalloon->SetTitle(Title);
    FBalloon->SetDescription(Text);
    // Replaces the point ListHover may have set on the same balloon, which is now placed by
    // Position.
    FBalloon->SetPoint(QPoint(-1, -1));
    FBalloon->SetPosition(Position);
    FBalloon->SetDelay(DelayMs);
    FBalloon->Show(At);
}

void TImgBuffForm::StartRename()
{
    if (!pImgBuff)
        return;
    // Any mark turns the rename into one of the marked images. The mode has to be set first:
    // ShowRenameEditor chooses its help by it, and RenameEditorKey commits with it.
    FRenameMode = ImgBuffCountSelected(pImgBuff, 0) > 0 ? irmMarked : irmActive;
    ShowRenameEditor();
}

// Opens the editor over the active image's row. RenameEditorKey calls it again after each arrow
// step to move on to the neighbour.
void TImgBuffForm::ShowRenameEditor()
{
    const int32_t A = pImgBuff ? ImgBuffGetActive(pImgBuff) : -1;
    if (!ImgIndexValid(pImgBuff, A))
        return;
    // Comes before the rectangle is read, so that any scrolling it causes is already done.
    ImgBuffSetListRow(pImgBuff, A);
    const QRect R = ImgList->visualItemRect(ImgList->item(A));
    const QPoint TopLeft = ImgList->viewport()->mapTo(this, R.topLeft());
    const int32_t Left = TopLeft.x() + 70;
    // The 70 pixels on the left stay free, and the width does not fall below 20: a row 80 wide at
    // x 0 would leave 10 and gets 20.
    edInplaceRename->setGeometry(Left, TopLeft.y() + 1, std::max(20, TopLeft.x() + R.width() - 70), R.height() - 1);
    edInplaceRename->setText(ImgGetName(pImgBuff, A));
    edInplaceRename->raise();
    edInplaceRename->show();
    edInplaceRename->setFocus();
    // Typing replaces the name; the arrows keep it.
    edInplaceRename->selectAll();
    if (FRenameMode == irmMarked) {
        // The balloon goes to the end of the text, or to 0 when the text is wider than the editor:
        // in an editor of 130, a text of 90 gives 90 and one of 180 gives 0.
        const int32_t W = ImgList->fontMetrics().horizontalAdvance(edInplaceRename->text());
        ShowBalloon(edInplaceRename, ListTr("<$Rename selected$>"),
                    ListTr("<$To change start index use symbol # and then number.$>") + QLatin1Char('\r') +
                        QStringLiteral("For example, #15"),
                    W < 0 || W > edInplaceRename->width() ? 0 : W, 10000);
    }
}

bool TImgBuffForm::RenameEditorKey(QKeyEvent *E)
{
    // Points the balloon at the refused character: a Position of 3 measures the first three
    // characters in pixels.
    const auto Refused = [this](const TImgRenameError &Err) {
        const int32_t W = ImgList->fontMetrics().horizontalAdvance(edInplaceRename->text().left(Err.Position));
        ShowBalloon(edInplaceRename, Err.Title, Err.Description, W < 0 || W > edInplaceRename->width() ? 0 : W, 5000);
    };
    TImgRenameError Err;
    switch (E->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A refused text leaves the editor open with its contents, ready to be corrected.
        if (!ImgBuffRenameCommit(pImgBuff, FRenameMode, edInplaceRename->text(), Err)) {
            Refused(Err);
            return true;
        }
        EndInplaceEdit(true);
        return true;
    case Qt::Key_Escape: EndInplaceEdit(true); return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Stepping makes sense for a single image only; in the other modes an arrow closes the
        // editor and renames nothing.
        if (FRenameMode != irmActive) {
            EndInplaceEdit(true);
            return true;
        }
        // A successful step has stored the name and made the neighbour active, so the editor is
        // opened again there. A failure without a title, at either end or on a locked image,
        // leaves the editor as it is, with no message.
        if (ImgBuffRenameStep(pImgBuff, edInplaceRename->text(), E->key() == Qt::Key_Up, Err))
            ShowRenameEditor();
        else if (!Err.Title.isEmpty())
            Refused(Err);
        return true;
    default: return false;
    }
}

void TImgBuffForm::EndInplaceEdit(bool FocusList)
{
    if (FBalloon)
        FBalloon->Hide();
    if (edInplaceRename->isVisible()) {
        // Hiding a focused QLineEdit makes it emit editingFinished; the blocker keeps that from
        // reaching a slot while the edit is being ended.
        const QSignalBlocker Block(edInplaceRename);
        edInplaceRename->hide();
    }
    if (FocusList)
        ImgList->setFocus();
}

void TImgBuffForm::ClearImgNames(int32_t RenameMode)
{
    FRenameMode = RenameMode;
    QString Text = NewImgBaseName;
    // Mode irmActive takes the text literally, so the 1-based number is added here: active index 4
    // gives the base name followed by 5. The other modes number the images in the commit.
    if (RenameMode == irmActive && pImgBuff)
        Text += QString::number(ImgBuffGetActive(pImgBuff) + 1);
    TImgRenameError Err;
    // The result is dropped: a base name that is refused renames nothing and shows no message.
    ImgBuffRenameCommit(pImgBuff, FRenameMode, Text, Err);
}

void TImgBuffForm::ShowDefImageName()
{
    edDefImageName->setText(NewImgBaseName);
}

void TImgBuffForm::ApplyDefaultName()
{
    if (!pImgBuff)
        return;
    const QString Text = edDefImageName->text();
    ImgBuffRenameUnsaved(pImgBuff, Text);
    // The text always goes to ImgBuffRenameUnsaved; only action type 1 also makes it the base
    // name.
    if (FRanameActionType == 1)
        ImgSetBaseName(Text);
    ImgBuffUpdateListBox(pImgBuff);
}
