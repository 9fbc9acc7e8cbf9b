// What a gallery window shows: the tree, the list of the selected folder,
// the status panels and the caption.
#include "gallery/ImgTreeGallery_U.h"

#include "core/Format_L.h"
#include "files/ImgFile_L.h"
#include "gallery/FileFinder_U.h"
#include "gallery/ImgInfo_F.h"
#include "gallery/ImgInfo_U.h"
#include "gallery/ImgTreeGalleryForm_F.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "services/LanguageTranslator_L.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeWidget>

namespace {

// The first selected node stands for the selection. Null covers both a manager without a tree and
// a tree with nothing selected.
QTreeWidgetItem *GlrShowSelectedNode(const tGalleryManager *M)
{
    const QTreeWidget *T = M->TreeView();
    if (!T)
        return nullptr;
    const QList<QTreeWidgetItem *> Sel = T->selectedItems();
    return Sel.isEmpty() ? nullptr : Sel.first();
}

} // namespace

void GalleryFillTree(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    if (GalleryGetManager(Number, Kind, M))
        M->FillTreeView();
}

QString GallerySelectedPath(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return QString();
    return GalleryNodeTreePath(GlrShowSelectedNode(M), false);
}

// An empty TreePath means the folder selected now, which is how GalleryRefresh lists the same
// folder again. The node counts are renewed before the list is filled.
void GallerySelectPath(int32_t Number, int32_t Kind, const QString &TreePath)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return;
    const QString Path = TreePath.isEmpty() ? GallerySelectedPath(Number, Kind) : TreePath;
    M->RecalcTreeNodeNums(Path, true);
    M->FillListView(Path);
    // The count panel follows what the list now shows.
    GalleryUpdateStatus(Number, Kind);
}

// Being in the list is not enough: an index that is not selected gives an empty name, just like a
// missing gallery. Callers use the empty name as their only sign of failure.
QString GalleryItemFileName(int32_t Number, int32_t Kind, int32_t Index)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M) || !M->ListView() || !M->ListView()->IsSelected(Index))
        return QString();
    const tGalleryItem *I = M->ListView()->Model()->Item(Index);
    return I ? I->FileName : QString();
}

bool GalleryItemIsImage(int32_t Number, int32_t Kind, int32_t Index)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M) || !M->ListView() || !M->ListView()->IsSelected(Index))
        return false;
    const tGalleryItem *I = M->ListView()->Model()->Item(Index);
    return I && I->IsImage;
}

void GalleryUpdateStatus(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    TImgTreeGalleryForm *F = GalleryFormOf(Number, Kind);
    if (!GalleryGetManager(Number, Kind, M) || !F)
        return;
    // The form's object name serves as the section for the translated texts, so renaming the form
    // changes where they are looked up.
    const QString Sec = F->objectName();
    const auto Tr = [&](const char *Text) { return LngTranslate(QLatin1String(Text), Sec); };
    const tGalleryItem *Active = M->ActiveItem();
    const int32_t Count = M->ListView() ? M->ListView()->Model()->rowCount() : 0;
    F->StatusPanels[0]->setText(Tr("<$In folder$>") + QStringLiteral(": ") + QString::number(Count));
    if (Active) {
        // An active entry counts as one even if the manager reports no selection, so the panel
        // does not show 0 beside that entry's details.
        const int32_t Selected = std::max(M->SelectedCount(), 1);
        F->StatusPanels[1]->setText(Tr("<$Selected$>") + QStringLiteral(": ") + QString::number(Selected));
        F->StatusPanels[2]->setText(Format(Tr("<$Size$>: %s"), Active->SizeImg));
        F->StatusPanels[3]->setText(Format(Tr("<$Bits$>: %s"), Active->BitsPerPixel));
        F->StatusPanels[4]->setText(Format(Tr("<$File$>: %s"), Active->FileName));
    } else {
        // Panel 0 describes the folder and stays; panels 1 to 4 describe the entry and would
        // otherwise keep the previous one's values.
        for (int I = 1; I < 5; ++I)
            F->StatusPanels[I]->clear();
    }
    QString Name = M->TreeGallery()->GalleryName();
    if (Name.isEmpty())
        Name = Tr("<$noname$>");
    // Slots count from 0 but the caption counts from 1, so slot 0 reads "1."
    F->setWindowTitle(Format(QStringLiteral("%d. %s : %s"), Number + 1,
                             M->AtlasMode ? Tr("<$Atlas$>") : Tr("<$Gallery$>"), Name));
    GalleryShowItemInfo(Number, Kind, Active);
}

// The tree comes first, because GallerySelectPath with an empty path reads the selection from the
// tree.
void GalleryRefresh(int32_t Number, int32_t Kind)
{
    GalleryFillTree(Number, Kind);
    GallerySelectPath(Number, Kind, QString());
    GalleryUpdateStatus(Number, Kind);
}

QTreeWidgetItem *GallerySelectedNode(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    return GalleryGetManager(Number, Kind, M) ? GlrShowSelectedNode(M) : nullptr;
}

tGalleryItem *GallerySelectedEntry(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M) || !M->ListView())
        return nullptr;
    const int32_t I = M->ListView()->ItemIndex();
    // The list's current row need not be selected, for example after its selection was cleared, so
    // both are checked before the entry is returned.
    return M->ListView()->IsSelected(I) ? M->ListView()->Model()->Item(I) : nullptr;
}

// A null Item empties the name and path in the information window. That window may not exist, so
// it is tested before each use, while the gallery's own comment view is served either way.
void GalleryShowItemInfo(int32_t Number, int32_t Kind, const tGalleryItem *Item)
{
    tGalleryManager *M = nullptr;
    if (Kind != 0 || !GalleryGetManager(Number, Kind, M))
        return;
    const QString File = Item ? Item->FileName : QString();
    const QFileInfo Fi(File);
    if (ImgInfoForm) {
        ImgInfoSetName(File.isEmpty() ? QString() : Fi.fileName());
        ImgInfoSetPath(File.isEmpty() ? QString() : Fi.path() + u'/');
    }
    if (TGalleryCommentView *V = M->CommentPrntView()) {
        QString Text = M->LastComment;
        int32_t Count = 0;
        TFileHdrImg FileHdr;
        TDataHdrImg DataHdr;
        // The header is read from the file on every call, and GalleryUpdateStatus ends with such a
        // call, so each status update with an active entry costs a file access.
        if (!File.isEmpty() && ImgFileReadHeader(File, Count, FileHdr, DataHdr, nullptr, 0)) {
            if (ImgInfoForm)
                ImgInfoFillProps(File, DataHdr, FileHdr);
            Text += u'\n' + DataHdr.LongComment;
        }
        // The gallery's own comment stays formatted when nothing follows it.
        if (Text != M->LastComment)
            V->setPlainText(Text);
    }
    // Reached with or without an entry, so showing an entry always ends any editing state in the
    // information window.
    ImgInfoSetEditable(false);
}

void GalleryShowActiveInfo(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return;
    const tGalleryItem *Active = M->ActiveItem();
    if (!Active || !Active->IsImage)
        return;
    // Comes before the filling, since GalleryShowItemInfo passes details on only while ImgInfoForm
    // exists.
    ImgInfoShow(&GlrImgBuff, true);
    GalleryShowItemInfo(Number, Kind, Active);
}

void GalleryShowFinder(int32_t Number, int32_t Kind)
{
    if (!GallerySlotValid(Number, Kind))
        return;
    // The gallery is made the active one before the finder appears, so the finder opens with this
    // gallery already current.
    GallerySetActive(Number);
    FileFinderShow();
}
