// What is dropped on the database window: files and references of images
// and spectra on the file list, documents on the documents list.
#include "database/DataBase_F.h"

#include "database/DataBase_U.h"
#include "services/Drag_L.h"
#include "services/Mouse_L.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

// Accepts files and text on the file list, and files alone on the documents list. The handlers'
// results are not passed back to the drag.
void TDataBaseForm::RegisterDropTargets()
{
    // Removing the former targets first lets this be called again without two targets answering
    // for one list.
    delete FDropFileDataList.data();
    delete FDropFileAttach.data();
    FDropFileDataList = new TDropTarget;
    // The form owns the targets, so they do not outlive the object their handlers capture.
    FDropFileDataList->setParent(this);
    FDropFileDataList->AddSupportFormat(CF_HDROP,
                                        [this](const TDragMedium &M) { DropDataListFiles(DragMediumToFiles(M)); });
    FDropFileDataList->AddSupportFormat(CF_UNICODETEXT,
                                        [this](const TDragMedium &M) { DropDataListText(DragMediumToText(M)); });
    // The viewport is registered, not the list, because it is the widget that covers the items.
    FDropFileDataList->Register(lvFolderItems->viewport());
    FDropFileAttach = new TDropTarget;
    FDropFileAttach->setParent(this);
    FDropFileAttach->AddSupportFormat(CF_HDROP, [this](const TDragMedium &M) { DropAttachFiles(DragMediumToFiles(M)); });
    FDropFileAttach->Register(lvAttachedDocs->viewport());
}

namespace {

// 0 stands for no current node.
int32_t NodeFolderID(const QTreeWidget *Tree)
{
    return Tree->currentItem() ? Tree->currentItem()->data(0, DbFolderRole).toInt() : 0;
}

} // namespace

bool TDataBaseForm::DropDataListFiles(const QStringList &Files)
{
    // Files are refused while FDragStarted is set. The text handler does not test it.
    if (FDragStarted || Db.FReadOnly)
        return false;
    const int32_t FolderID = NodeFolderID(tvFolders);
    {
        // Keeps the tree from sending signals while the files are added. The inner block ends
        // before the refresh, so signals work again by then.
        const QSignalBlocker Block(tvFolders);
        if (!DbDropFiles(Db, FolderID, Files))
            return false;
    }
    FFolderFiles.erase(FolderID);
    UpdateFolderView(tvFolders->currentItem());
    return true;
}

bool TDataBaseForm::DropDataListText(const QString &Text)
{
    if (Db.FReadOnly)
        return false;
    const int32_t FolderID = NodeFolderID(tvFolders);
    // Held until the method returns, so the busy cursor covers the refresh too.
    const auto Busy = MouseHourGlass();
    if (!DbDropText(Db, FolderID, Text))
        return false;
    FFolderFiles.erase(FolderID);
    UpdateFolderView(tvFolders->currentItem());
    return true;
}

bool TDataBaseForm::DropAttachFiles(const QStringList &Files)
{
    const TFileData *F = SelectedFileEntry();
    if (Db.FReadOnly || !F)
        return false;
    // Copied first, since the refresh drops the list that F points into.
    const int32_t FolderID = F->FolderID;
    if (!DbDropAttachFiles(Db, F->FileID, Files))
        return false;
    ShowFolderAgain(FolderID);
    return true;
}
