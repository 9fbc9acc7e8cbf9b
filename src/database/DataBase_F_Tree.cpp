// The database window's folder tree: filled from the catalogue and sorted
// level by level.
#include "database/DataBase_F.h"

#include "database/DataBaseCfg_L.h"
#include "services/LanguageTranslator_L.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QTreeWidget>


// Rebuilds the tree and drops the cached file lists and pictures, so entry pointers taken earlier
// are no longer valid.
void TDataBaseForm::FillTree(bool SelectFiltered)
{
    tvFolders->clear();
    FFolderFiles.clear();
    FThumbs.clear();
    const std::vector<TFolderNode> Nodes = Db.BuildFolderTree();
    std::vector<QTreeWidgetItem *> Items;
    for (const TFolderNode &N : Nodes) {
        // Parent is an index into Nodes, so a parent has to come before its children. A node whose
        // parent is not yet made becomes a top item.
        QTreeWidgetItem *P = N.Parent >= 0 && size_t(N.Parent) < Items.size() ? Items[size_t(N.Parent)] : nullptr;
        auto *It = P ? new QTreeWidgetItem(P) : new QTreeWidgetItem(tvFolders);
        It->setText(0, N.FolderID != 0 ? N.Name
                                       : QFileInfo(Db.FFileDB).completeBaseName() +
                                             (Db.FFiltered ? LngTranslate(QStringLiteral(" <$[Filtered]$>"), objectName())
                                                           : QString()));
        It->setData(0, DbFolderRole, N.FolderID);
        It->setFlags(It->flags() | (N.FolderID != 0 && !Db.FReadOnly ? Qt::ItemIsEditable : Qt::NoItemFlags));
        // Items runs parallel to Nodes. Sorting moves the items but not these pointers, so Chosen
        // still finds its node afterwards.
        Items.push_back(It);
    }
    if (tvFolders->topLevelItemCount() > 0) {
        SortLevel(tvFolders->topLevelItem(0));
        tvFolders->topLevelItem(0)->setExpanded(true);
        const int32_t Chosen = Db.SelectAfterRebuild(Nodes, SelectFiltered);
        // A negative index turns into a huge size_t, fails the test and selects the top node.
        QTreeWidgetItem *Sel = size_t(Chosen) < Items.size() ? Items[size_t(Chosen)] : tvFolders->topLevelItem(0);
        tvFolders->setCurrentItem(Sel);
        Sel->setExpanded(true);
    }
}

void TDataBaseForm::SortLevel(QTreeWidgetItem *Parent)
{
    if (!FolderSortField.isEmpty() && Parent->childCount() > 1) {
        std::vector<TDbFolderEntry> Level;
        for (int I = 0; I < Parent->childCount(); ++I)
            Level.push_back({Parent->child(I)->data(0, DbFolderRole).toInt(), Parent->child(I)->text(0)});
        // The order is worked out while the children are still attached; Order holds their old
        // places, which index Kids after they are taken out.
        const std::vector<size_t> Order = DbSortOrder(DbFolderSortKeys(Db, FolderSortField, Level), FolderSortAscending);
        QList<QTreeWidgetItem *> Kids = Parent->takeChildren();
        QList<QTreeWidgetItem *> Sorted;
        for (size_t I : Order)
            Sorted << Kids[int(I)];
        Parent->addChildren(Sorted);
    }
    // Deeper levels are sorted even if this one had a single child.
    for (int I = 0; I < Parent->childCount(); ++I)
        SortLevel(Parent->child(I));
}

void TDataBaseForm::UpdateFoldersTree()
{
    if (!Db.IsOpen() || tvFolders->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *Cur = tvFolders->currentItem();
    // Sorting takes items out and may change the current one. Signals are held back meanwhile, so
    // the file list is refreshed by hand at the end.
    const QSignalBlocker Block(tvFolders);
    SortLevel(tvFolders->topLevelItem(0));
    if (Cur)
        tvFolders->setCurrentItem(Cur);
    UpdateFolderView(tvFolders->currentItem());
}

// Gives -1 without a current node and 0 for the catalogue itself, so a real folder is tested with
// "> 0".
int32_t TDataBaseForm::SelectedFolderID() const
{
    const QTreeWidgetItem *Node = tvFolders->currentItem();
    return Node ? Node->data(0, DbFolderRole).toInt() : -1;
}
