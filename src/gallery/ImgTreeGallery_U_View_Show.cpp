// What a gallery window shows: the tree, the list of the selected folder,
// the status panels and the caption.
#include "gallery/ImgTreeGallery_U.h"

#include "core/Format_L.h"
#include "gallery/ImgTreeGalleryForm_F.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "services/LanguageTranslator_L.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeWidget>

namespace {

TImgTreeGalleryForm *GlrShowForm(int32_t Number, int32_t Kind)
{
    QWidget *W = nullptr;
    return GalleryGetForm(Number, Kind, W) ? qobject_cast<TImgTreeGalleryForm *>(W) : nullptr;
}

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

void GallerySelectPath(int32_t Number, int32_t Kind, const QString &TreePath)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return;
    const QString Path = TreePath.isEmpty() ? GallerySelectedPath(Number, Kind) : TreePath;
    M->RecalcTreeNodeNums(Path, true);
    M->FillListView(Path);
}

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
    TImgTreeGalleryForm *F = GlrShowForm(Number, Kind);
    if (!GalleryGetManager(Number, Kind, M) || !F)
        return;
    const QString Sec = F->objectName();
    const auto Tr = [&](const char *Text) { return LngTranslate(QLatin1String(Text), Sec); };
    const tGalleryItem *Active = M->ActiveItem();
    const int32_t Count = M->ListView() ? M->ListView()->Model()->rowCount() : 0;
    F->StatusPanels[0]->setText(Tr("<$In folder$>") + QStringLiteral(": ") + QString::number(Count));
    if (Active) {
        const int32_t Selected = std::max(M->SelectedCount(), 1);
        F->StatusPanels[1]->setText(Tr("<$Selected$>") + QStringLiteral(": ") + QString::number(Selected));
        F->StatusPanels[2]->setText(Format(Tr("<$Size$>: %s"), Active->SizeImg));
        F->StatusPanels[3]->setText(Format(Tr("<$Bits$>: %s"), Active->BitsPerPixel));
        F->StatusPanels[4]->setText(Format(Tr("<$File$>: %s"), Active->FileName));
    } else {
        for (int I = 1; I < 5; ++I)
            F->StatusPanels[I]->clear();
    }
    QString Name = M->TreeGallery()->GalleryName();
    if (Name.isEmpty())
        Name = Tr("<$noname$>");
    F->setWindowTitle(Format(QStringLiteral("%d. %s : %s"), Number + 1,
                             M->AtlasMode ? Tr("<$Atlas$>") : Tr("<$Gallery$>"), Name));
}

void GalleryRefresh(int32_t Number, int32_t Kind)
{
    GalleryFillTree(Number, Kind);
    GallerySelectPath(Number, Kind, QString());
    GalleryUpdateStatus(Number, Kind);
}
