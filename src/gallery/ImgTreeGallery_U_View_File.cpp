// Saving and reading gallery files for the gallery slots.
#include "gallery/ImgTreeGallery_U.h"

#include "core/File_L.h"
#include "gallery/ImgTreeGalleryFile_L.h"
#include "gallery/ImgTreeGalleryForm_F.h"
#include "gallery/ImgTreeGallery_L.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QTreeWidget>

namespace {

QString GlrFilter() { return LngTranslate(QStringLiteral("<$Gallery files$>")) + QStringLiteral(" (*.glr)"); }

QString GlrDefaultAskSave(const QString &Folder)
{
    QDir().mkpath(Folder);
    QString Name = QFileDialog::getSaveFileName(nullptr, LngTranslate(QStringLiteral("<$Save gallery$>")), Folder,
                                                GlrFilter());
    if (!Name.isEmpty() && QFileInfo(Name).suffix().isEmpty())
        Name += QStringLiteral(".glr");
    return Name;
}

QString GlrDefaultAskOpen(const QString &Folder)
{
    return QFileDialog::getOpenFileName(nullptr, LngTranslate(QStringLiteral("<$Open gallery$>")), Folder,
                                        GlrFilter());
}

// A name without a folder names a file of the galleries folder.
QString GlrResolveName(const QString &FileName)
{
    if (FileName.contains(u'/'))
        return FileName;
    return GalleriesFolder() + FileName;
}

QTreeWidgetItem *GlrSelectedNode(tGalleryManager *M)
{
    QTreeWidget *T = M->TreeView();
    if (!T)
        return nullptr;
    const QList<QTreeWidgetItem *> Sel = T->selectedItems();
    return Sel.isEmpty() ? T->topLevelItem(0) : Sel.first();
}

void GlrRefreshWnd(int32_t Number, int32_t Kind)
{
    QWidget *W = nullptr;
    if (GalleryGetForm(Number, Kind, W))
        if (auto *F = qobject_cast<TImgTreeGalleryForm *>(W)) {
            GalleryUpdateStatus(Number, Kind);
            F->ActionsUpdate();
        }
}

} // namespace

std::function<QString(const QString &)> GalleryAskSaveNameHook = GlrDefaultAskSave;
std::function<QString(const QString &)> GalleryAskOpenNameHook = GlrDefaultAskOpen;

bool GalleryWriteFile(int32_t Number, int32_t Kind, const QString &FileName, bool Relative)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return false;
    const QString Name = FileName.isEmpty() ? M->FileName() : FileName;
    if (Name.isEmpty())
        return false;
    const QByteArray Text = GalleryFileText(*M->TreeGallery(), M->GalleryViewer()->ShowExt, Name, Relative);
    QString Why;
    if (!FileSaveAtomic(Name, Text, &Why)) {
        // The gallery keeps its name and stays modified: closing asks again.
        MsgError({LngTranslateFmt(QStringLiteral("<$Error while save file \"%s\"$>"), {Name}), Why});
        return false;
    }
    M->SetFileName(Name);
    M->SetIsModified(false);
    GlrRefreshWnd(Number, Kind);
    return true;
}

bool GalleryReadFile(int32_t Number, int32_t Kind, const QString &FileName, bool AsAtlas)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M) || FileName.isEmpty())
        return false;
    const QString Name = GlrResolveName(FileName);
    if (!QFileInfo(Name).isFile())
        return false;
    QWidget *Form = nullptr;
    if (!GalleryGetForm(Number, Kind, Form))
        return false;
    QFile F(Name);
    TGlrFileRecords Recs;
    QString Why;
    if (!F.open(QIODevice::ReadOnly))
        Why = F.errorString();
    else if (GalleryParseFile(F.readAll(), Recs, &Why))
        Why.clear();
    else if (Why.isEmpty())
        Why = QStringLiteral("?");
    if (!Why.isEmpty()) {
        // Parsed before the gallery is cleared: a bad file costs nothing.
        MsgError({LngTranslateFmt(QStringLiteral("<$Error while read file \"%s\"$>"), {Name}), Why});
        return false;
    }
    M->Clear(true);
    if (Recs.HasShowExt)
        M->GalleryViewer()->ShowExt = Recs.ShowExt;
    const bool Relative = GalleryFillFromRecords(*M->TreeGallery(), Recs, Name, false);
    M->TreeGallery()->SetIsRelativePath(Relative);
    GallerySetAtlasMode(Number, Kind, AsAtlas);
    GalleryApplyAtlasMode(Number, Kind);
    M->SetFileName(Name);
    M->SetIsModified(false);
    M->ReadOnly = false;
    M->LastLvlSelTreeNode = -1;
    M->LastIndSelTreeNode = -1;
    M->FillTreeView();
    if (QTreeWidget *T = M->TreeView(); T && T->topLevelItemCount() > 0) {
        T->setCurrentItem(T->topLevelItem(0));
        T->topLevelItem(0)->setSelected(true);
    }
    M->FillListView(GalleryNodeTreePath(GlrSelectedNode(M), false));
    GlrRefreshWnd(Number, Kind);
    return true;
}

bool GalleryLoadOldFile(int32_t Number, int32_t Kind, const QString &FileName)
{
    tGalleryManager *M = nullptr;
    QWidget *Form = nullptr;
    if (!GalleryGetManager(Number, Kind, M) || !QFileInfo(FileName).isFile() || !GalleryGetForm(Number, Kind, Form))
        return false;
    QFile F(FileName);
    TGlrFileRecords Recs;
    QString Why;
    if (!F.open(QIODevice::ReadOnly) || !GalleryParseFile(F.readAll(), Recs, &Why)) {
        MsgError({LngTranslateFmt(QStringLiteral("<$Error while read file \"%s\"$>"), {FileName}),
                  Why.isEmpty() ? F.errorString() : Why});
        return false;
    }
    const QString Target = GalleryNodeTreePath(GlrSelectedNode(M), false);
    GalleryFillFromRecords(*M->TreeGallery(), Recs, FileName, true, Target);
    M->SetIsModified(true);
    M->RecalcTreeNodeNums(QString(), true);
    M->FillListView(Target);
    GlrRefreshWnd(Number, Kind);
    return true;
}

bool GallerySave(int32_t Number, int32_t Kind, const QString &FileName)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return false;
    QString Name = FileName;
    bool Relative = M->TreeGallery()->IsRelativePath();
    // A gallery that was never saved has no file yet: its default name is
    // not one.
    if (Name.isEmpty() || !QFileInfo(Name).isAbsolute()) {
        Name = GalleryAskSaveNameHook ? GalleryAskSaveNameHook(GalleriesFolder()) : QString();
        if (Name.isEmpty())
            return false;
        Relative = false;
        M->TreeGallery()->SetIsRelativePath(false);
    }
    return GalleryWriteFile(Number, Kind, Name, Relative);
}

bool GalleryAskOpen(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return false;
    const QString Name = GalleryAskOpenNameHook ? GalleryAskOpenNameHook(GalleriesFolder()) : QString();
    return !Name.isEmpty() && GalleryReadFile(Number, Kind, Name, false);
}
