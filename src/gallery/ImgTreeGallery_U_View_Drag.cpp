// Drag and drop of gallery windows: drops of texts and file lists, folders
// moved in the tree, entries dragged out of the list.
#include "gallery/ImgTreeGallery_U.h"

#include "core/Service_L.h"
#include "gallery/ImgTreeGalleryForm_F.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "services/Drag_L.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

namespace {

// Marks a dragged text as a folder's path; GalleryNodeDragText puts it in front and
// GalleryParseNodeDragText looks for it.
const QString GlrNodeDragPrefix = QStringLiteral("::Draged_tree_node_::=");

// The folder drag running in the program, and the window it began in.
struct TGlrFolderDrag {
    bool Running = false;
    // -1 stands for no window. Assigning a fresh TGlrFolderDrag ends the drag in one step.
    int32_t Number = -1, Kind = -1;
};
TGlrFolderDrag GlrFolderDrag;

// Targets are remembered as paths and looked up again when needed, so one that has left the tree
// gives null instead of a dangling pointer.
QTreeWidgetItem *GlrDragFindNode(QTreeWidget *T, const QString &Path)
{
    for (QTreeWidgetItemIterator It(T); *It; ++It)
        if (GalleryPathSame(GalleryNodeTreePath(*It, false), Path))
            return *It;
    return nullptr;
}

// Moves the highlight to Node, or removes it when Node is null. The old mark is cleared first; the
// other way round, marking the same node twice would erase it.
void GlrDragMark(tGalleryManager *M, QTreeWidgetItem *Node)
{
    QTreeWidget *T = M->TreeView();
    if (M->HasDropTarget)
        if (QTreeWidgetItem *Old = GlrDragFindNode(T, M->DropTargetPath))
            Old->setData(0, Qt::BackgroundRole, QVariant());
    // Kept apart from the path, because an empty path can belong to a real target.
    M->HasDropTarget = Node != nullptr;
    M->DropTargetPath = Node ? GalleryNodeTreePath(Node, false) : QString();
    if (Node)
        Node->setData(0, Qt::BackgroundRole, T->palette().brush(QPalette::Highlight).color().lighter(160));
}

// Local is in the coordinates of the tree's viewport, as itemAt expects. It is set whenever the
// tree is visible, even if the point lies outside and the result is false.
bool GlrDragOverTree(tGalleryManager *M, QPoint Global, QPoint &Local)
{
    QWidget *V = M->TreeView() ? M->TreeView()->viewport() : nullptr;
    if (!V || !V->isVisible())
        return false;
    Local = V->mapFromGlobal(Global);
    return V->rect().contains(Local);
}

} // namespace

// Both drag starts go through this variable and skip the drag when it is empty, so another
// function can stand in for DragRun.
std::function<Qt::DropAction(QObject *, const TDataObject &, TDropSource &)> GalleryDragRunHook = DragRun;

QString GalleryNodeDragText(const QString &TreePath) { return GlrNodeDragPrefix + TreePath; }

bool GalleryParseNodeDragText(const QString &Text, QString &TreePath)
{
    if (!Text.startsWith(GlrNodeDragPrefix))
        return false;
    TreePath = Text;
    TreePath.remove(GlrNodeDragPrefix);
    return true;
}

bool GalleryFolderDragRunning() { return GlrFolderDrag.Running; }

// Returns 1 for a read-only or missing gallery, otherwise 0. Over the tree but not on a node the
// last mark stays; outside the tree it is removed. The mark left here is the target the drop
// functions use.
int32_t GalleryDragOver(int32_t Number, int32_t Kind, Qt::KeyboardModifiers, QPoint Global)
{
    tGalleryManager *M = nullptr;
    if (GalleryIsReadOnly(Number, Kind) || !GalleryGetManager(Number, Kind, M))
        return 1;
    QPoint Local;
    if (GlrDragOverTree(M, Global, Local)) {
        if (QTreeWidgetItem *N = M->TreeView()->itemAt(Local))
            GlrDragMark(M, N);
    } else {
        GlrDragMark(M, nullptr);
    }
    return 0;
}

// Moves the dragged folder below the marked one. Whether or not it moved, the selected path is
// selected again and the mark is removed.
void GalleryMoveDroppedFolder(int32_t Number, int32_t Kind, const QString &Dragged)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return;
    QTreeWidget *T = M->TreeView();
    // A folder moves only in the gallery it was dragged from: another
    // gallery's path names none of this one's folders.
    const bool Ours = GlrFolderDrag.Running && GlrFolderDrag.Number == Number && GlrFolderDrag.Kind == Kind;
    QTreeWidgetItem *Target = M->HasDropTarget ? GlrDragFindNode(T, M->DropTargetPath) : nullptr;
    QTreeWidgetItem *Moved = Ours && !Dragged.isEmpty() ? GlrDragFindNode(T, Dragged) : nullptr;
    QString Select = GallerySelectedPath(Number, Kind);
    // Nothing to do when a folder is dropped on itself or on the parent it already has.
    if (Target && Moved && Target != Moved && Target != Moved->parent()) {
        bool Below = false;
        // Walks up from the target to see whether it lies inside the moved folder. Dropping A on
        // A\B\C passes B, then meets A, and the move is refused, as A would end up below itself.
        for (QTreeWidgetItem *P = Target->parent(); P && !Below; P = P->parent())
            Below = P == Moved;
        const QString To = GalleryNodeTreePath(Target, false);
        if (!Below) {
            // Before the move, because a running edit finds its entry or folder by the path it had
            // when the edit began.
            GalleryCommentAskStore(Number, Kind);
            if (M->MoveTreePathItems(Dragged, To)) {
                M->SetIsModified(true);
                // The folder's path after the move: a folder named B put under C becomes C\B, and
                // under an empty path just B. The tree is filled anew, so the node is found by
                // this path.
                Select = GalleryNormTreePath(To.isEmpty() ? GalleryPathName(Dragged) : To + u'\\' + GalleryPathName(Dragged));
                M->FillTreeView();
                if (QTreeWidgetItem *N = GlrDragFindNode(M->TreeView(), Select)) {
                    T->setCurrentItem(N);
                    N->setSelected(true);
                }
            }
        }
    }
    GallerySelectPath(Number, Kind, GallerySelectedPath(Number, Kind));
    GlrDragMark(M, nullptr);
}

// Takes names dropped from this window's own list as entries to move or copy, and names from
// elsewhere as files and folders to add. The result is false on each path and does not tell
// whether something was added.
bool GalleryDropFiles(int32_t Number, int32_t Kind, const QStringList &Names, QPoint Global)
{
    tGalleryManager *M = nullptr;
    TImgTreeGalleryForm *F = GalleryFormOf(Number, Kind);
    if (GalleryIsReadOnly(Number, Kind) || !GalleryGetManager(Number, Kind, M) || !F)
        return false;
    const bool Internal = F->FIsDragObj;
    const QString Source = GallerySelectedPath(Number, Kind);
    QString Target = Source;
    const bool Marked = M->HasDropTarget;
    const QString MarkPath = M->DropTargetPath;
    // Flag and path are copied above, since this call wipes both.
    GlrDragMark(M, nullptr);
    QPoint Local;
    bool Add = true;
    if (GlrDragOverTree(M, Global, Local)) {
        // Over the tree, a marked folder is required and becomes the target. Elsewhere in the
        // window the selected folder takes the files.
        Add = Marked;
        Target = MarkPath;
    }
    if (Add) {
        // Counts only folders from outside. GalleryAddFolder gets true as its last argument when
        // exactly one was dropped: one folder among five files still counts as one.
        int32_t FolderCount = 0;
        if (!Internal)
            for (const QString &N : Names)
                if (!QFileInfo(N).isFile() && QFileInfo(N).isDir())
                    ++FolderCount;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (Internal)
            GalleryCommentAskStore(Number, Kind);
        for (const QString &N : Names) {
            if (Internal) {
                if (tGalleryItem *E = M->GetItem(N, Source)) {
                    // With Ctrl held the entry is copied, otherwise moved; the key is read for
                    // each entry, not once for the drop.
                    const bool Done = SvcIsCtrlDown() ? M->Copy(E, Target) : M->Move(E, Target);
                    if (Done)
                        M->SetIsModified(true);
                }
            } else if (QFileInfo(N).isFile()) {
                GalleryAddFile(Number, Kind, N, QString(), Target, QString(), false);
            } else if (QFileInfo(N).isDir()) {
                GalleryAddFolder(Number, Kind, N, Target, true, FolderCount == 1);
            }
        }
        QApplication::restoreOverrideCursor();
    }
    M->RecalcTreeNodeNums(QString(), true);
    GallerySelectPath(Number, Kind, QString());
    F->FIsDragObj = false;
    return false;
}

// Meant to be called again and again as the mouse moves; the caller keeps Dragging and StartPos
// between calls. True means that a drag was run, not that something was dropped.
bool GalleryListDragStart(int32_t Number, int32_t Kind, Qt::MouseButtons Buttons, QPoint Pos, bool &Dragging,
                          QPoint &StartPos)
{
    tGalleryManager *M = nullptr;
    TImgTreeGalleryForm *F = GalleryFormOf(Number, Kind);
    if (!GalleryGetManager(Number, Kind, M) || !F || !GallerySelectedEntry(Number, Kind))
        return false;
    if (!(Buttons & Qt::LeftButton)) {
        Dragging = false;
        // While the left button is up the start point follows the mouse, so the distance is
        // measured from where it was last seen before the press.
        StartPos = Pos;
        return false;
    }
    if (Dragging)
        return false;
    const int D = QApplication::startDragDistance();
    // Either axis is enough: with a distance of 10, a move of (4, 3) is still a click, while (10,
    // 0) starts the drag.
    if (std::abs(Pos.x() - StartPos.x()) < D && std::abs(Pos.y() - StartPos.y()) < D)
        return false;
    QStringList Files;
    TGalleryListView *L = M->ListView();
    for (int R = 0; R < L->Model()->rowCount(); ++R)
        if (const tGalleryItem *I = L->Model()->Item(R); I && L->IsSelected(R))
            Files << I->FileName;
    if (Files.isEmpty())
        return false;
    // Set for the length of the run, so that calls arriving during the drag return at once.
    Dragging = true;
    TDataObject Data;
    Data.SetDragFiles(DragJoinFileList(Files));
    TDropSource Src;
    if (GalleryDragRunHook)
        GalleryDragRunHook(L->Current(), Data, Src);
    Dragging = false;
    return true;
}

// Drags the selected folder as text and its images as a file list. Works like
// GalleryListDragStart, but refuses read-only galleries and keeps its running state in
// GlrFolderDrag, shared by the program's windows.
bool GalleryTreeDragStart(int32_t Number, int32_t Kind, Qt::MouseButtons Buttons, QPoint Pos, QPoint &StartPos)
{
    tGalleryManager *M = nullptr;
    if (GalleryIsReadOnly(Number, Kind) || !GalleryGetManager(Number, Kind, M))
        return false;
    const QString Path = GallerySelectedPath(Number, Kind);
    if (!(Buttons & Qt::LeftButton)) {
        GlrFolderDrag = TGlrFolderDrag();
        StartPos = Pos;
        return false;
    }
    if (GlrFolderDrag.Running)
        return false;
    const int D = QApplication::startDragDistance();
    if (std::abs(Pos.x() - StartPos.x()) < D && std::abs(Pos.y() - StartPos.y()) < D)
        return false;
    tTreeGallery *G = M->TreeGallery();
    const int32_t N = G->SelectByTreePath(Path, M->ShowChild);
    QStringList Files;
    for (int32_t I = 0; I < N; ++I)
        Files << G->SelItem(I)->FileName;
    // A folder without images can still be dragged by its path; only an empty path with no images
    // gives nothing to drag.
    if (Files.isEmpty() && Path.isEmpty())
        return false;
    // Set before the run, because GalleryMoveDroppedFolder accepts a folder only if this names its
    // own window.
    GlrFolderDrag = {true, Number, Kind};
    TDataObject Data;
    if (!Files.isEmpty())
        Data.SetDragFiles(DragJoinFileList(Files));
    Data.SetDragUnicodeText(GalleryNodeDragText(Path));
    TDropSource Src;
    Src.OnDropFinish = [] { GlrFolderDrag = TGlrFolderDrag(); };
    if (GalleryDragRunHook)
        GalleryDragRunHook(M->TreeView(), Data, Src);
    // Repeats the reset done in OnDropFinish, so the state also ends when that callback did not
    // run.
    GlrFolderDrag = TGlrFolderDrag();
    return true;
}
