// Saving and reading gallery files for the gallery slots.
#include "gallery/ImgTreeGallery_U.h"

#include "core/File_L.h"
#include "core/Format_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgFile_L.h"
#include "imagebuffer/Canvas_L.h"
#include "files/Tiff_L.h"
#include "gallery/GalleryDlg_F.h"
#include "gallery/ImgTreeGalleryFile_L.h"
#include "gallery/ImgTreeGalleryForm_F.h"
#include "gallery/ImgTreeGallery_L.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

namespace {

QString GlrDefaultAskSave(const QString &Folder) { return GalleryAskNameInDialog(Folder, true); }
QString GlrDefaultAskOpen(const QString &Folder) { return GalleryAskNameInDialog(Folder, false); }

// Name with its extension (from the last "." after the folder) made ".glr".
QString GlrChangeExt(const QString &Name)
{
    const qsizetype Sep = Name.lastIndexOf(u'/');
    const qsizetype Dot = Name.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: "/a.b/name" becomes "/a.b/name.glr", while
    // "/a/name.txt" becomes "/a/name.glr".
    return (Dot > Sep ? Name.left(Dot) : Name) + QLatin1String(GlrFileExt);
}

// Without a selection the first top-level node stands in. Null comes back when there is no tree or
// the tree is empty.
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
    if (TImgTreeGalleryForm *F = GalleryFormOf(Number, Kind)) {
        GalleryUpdateStatus(Number, Kind);
        F->ActionsUpdate();
    }
}

} // namespace

// Runs the gallery dialog with the two preview functions attached. They are detached again before
// returning, so they are not called outside this run. An empty result means that the user
// cancelled.
QString GalleryAskNameInDialog(const QString &Folder, bool Save)
{
    TGalleryDlgForm *D = GalleryDlgCreate();
    D->SetInitialDir(Folder);
    D->OnFileSelect = GalleryPreviewFile;
    D->OnFileImgChange = GalleryPreviewImage;
    // Opening starts without a name; for saving, the name already in the dialog is left alone.
    if (!Save)
        D->SetFileName(QString());
    const bool Ok = Save ? D->ExecuteSave() : D->ExecuteOpen();
    D->OnFileSelect = nullptr;
    D->OnFileImgChange = nullptr;
    return Ok ? D->FullFileName() : QString();
}

// Like the open hook below, this takes the starting folder and returns the chosen name. An empty
// answer or an empty hook counts as cancelled.
std::function<QString(const QString &)> GalleryAskSaveNameHook = GlrDefaultAskSave;
std::function<QString(const QString &)> GalleryAskOpenNameHook = GlrDefaultAskOpen;

// An empty FileName means the gallery's own name; if that is empty too, nothing is written. Only a
// successful write changes the gallery's name and clears its modified state.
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

// Replaces the gallery's content with the file's. All that can fail with a false result comes
// before Clear, so such a failure leaves the old content in place. A bare name is looked up in the
// galleries folder.
bool GalleryReadFile(int32_t Number, int32_t Kind, const QString &FileName, bool AsAtlas)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M) || FileName.isEmpty())
        return false;
    const QString Name = GalleryResolveFileName(FileName);
    if (!QFileInfo(Name).isFile())
        return false;
    QWidget *Form = nullptr;
    // Form is not used further; the call only has to succeed before the gallery is cleared.
    if (!GalleryGetForm(Number, Kind, Form))
        return false;
    QFile F(Name);
    TGlrFileRecords Recs;
    // Doubles as the failure flag: a good parse empties it, and a failed parse without a reason
    // gets "?", so it cannot pass for success.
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
    // A file that does not say leaves the viewer's present setting.
    if (Recs.HasShowExt)
        M->GalleryViewer()->ShowExt = Recs.ShowExt;
    // The fill reports whether the file's paths are relative. It is kept in the gallery because
    // GallerySave reads it to write the file the same way.
    const bool Relative = GalleryFillFromRecords(*M->TreeGallery(), Recs, Name, false);
    M->TreeGallery()->SetIsRelativePath(Relative);
    GallerySetAtlasMode(Number, Kind, AsAtlas);
    GalleryApplyAtlasMode(Number, Kind);
    M->SetFileName(Name);
    // Comes after the fill, so that reading a file does not count as a change.
    M->SetIsModified(false);
    M->ReadOnly = false;
    // A node of the new tree may have the same index and level as the last one shown; with -1 its
    // comment is loaded all the same.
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

// Adds a file's content to the open gallery below the selected node. Nothing is cleared, the
// gallery keeps its own name, and it becomes modified. FileName is used as given, without a lookup
// in the galleries folder.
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

// A name without "/" is taken to lie in the galleries folder; one with a slash is returned
// unchanged, and so is an empty one.
QString GalleryResolveFileName(const QString &FileName)
{
    if (FileName.isEmpty() || FileName.contains(u'/'))
        return FileName;
    return GalleriesFolder() + FileName;
}

// Saves to FileName if that file exists; an empty name or one not yet on the disk leads to the
// dialog. Cancelling there returns false and writes nothing.
bool GallerySave(int32_t Number, int32_t Kind, const QString &FileName)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return false;
    QString Name = FileName;
    if (!QFileInfo(Name).isFile())
        Name.clear();
    // An existing file keeps its way of storing paths; only the dialog branch below changes it.
    bool Relative = M->TreeGallery()->IsRelativePath();
    if (Name.isEmpty()) {
        const QString Asked = GalleryAskSaveNameHook ? GalleryAskSaveNameHook(GalleriesFolder()) : QString();
        if (Asked.isEmpty())
            return false;
        Name = GlrChangeExt(Asked);
        // The folder chosen here is remembered for the image file dialogs.
        FileDlgPathToImages = QFileInfo(Name).absolutePath() + u'/';
        // A gallery saved under a new name stores full paths.
        Relative = false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool Ok = GalleryWriteFile(Number, Kind, Name, Relative);
    QApplication::restoreOverrideCursor();
    // A failed write leaves name and path storage as they were.
    if (Ok) {
        M->RenameGallery(Name, false);
        M->TreeGallery()->SetIsRelativePath(Relative);
    }
    GalleryUpdateStatus(Number, Kind);
    return Ok;
}

bool GalleryAskOpen(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return false;
    const QString Asked = GalleryAskOpenNameHook ? GalleryAskOpenNameHook(GalleriesFolder()) : QString();
    if (Asked.isEmpty())
        return false;
    const QString Name = GlrChangeExt(Asked);
    // The file is checked before GalleryClear, so a mistyped name does not cost the open gallery.
    // If GalleryClear returns false, nothing is opened.
    if (!QFileInfo(Name).isFile() || !GalleryClear(Number, Kind))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool Ok = GalleryReadFile(Number, Kind, Name, false);
    QApplication::restoreOverrideCursor();
    FileDlgPathToImages = QFileInfo(Name).absolutePath() + u'/';
    M->ReadOnly = false;
    return Ok;
}

// ---- the dialog's description of a gallery file ----

QString GalleryPreviewDateFormat(bool TwelveHour)
{
    // A short date of "dd.mm.yyyy" gives "dd.mm.yyyy h:nn:ss AM/PM"; without the day half the
    // result ends in a blank.
    return Format(QStringLiteral("%s h:nn:ss %s"), FormatSettings.ShortDateFormat,
                  TwelveHour ? QStringLiteral("AM/PM") : QString());
}

bool GalleryLocaleTwelveHour()
{
    // The locale's time format shows a day half: a 12-hour clock.
    const QString F = QLocale::system().timeFormat(QLocale::ShortFormat);
    // Qt writes the day half as "AP" or "ap": "h:mm AP" gives true, "HH:mm" false.
    return F.contains(u'a', Qt::CaseInsensitive);
}

// An empty hook means a 24-hour clock.
std::function<bool()> GalleryTwelveHourHook = GalleryLocaleTwelveHour;

// Fills the dialog with a gallery file's image list, date and count, then shows its first image.
// The open gallery is not touched. The result is true on each path; for an empty or unreadable
// file the details just stay blank.
bool GalleryPreviewFile(const QString &FileName)
{
    TGalleryDlgForm *D = GalleryDlgForm;
    if (!D)
        return true;
    D->redPreviewDetails->clear();
    const QFileInfo Info(FileName);
    if (!Info.isFile() || Info.size() == 0)
        return true;
    QFile F(FileName);
    TGlrFileRecords Recs;
    if (!F.open(QIODevice::ReadOnly) || !GalleryParseFile(F.readAll(), Recs))
        return true;
    D->ClearFileList();
    // Stored relative paths belong to the gallery file's folder.
    for (const TGlrFileEntry &E : Recs.Files)
        D->AddFileToList(GalleryExpandPath(FileName, E.Path));
    const int32_t Count = int32_t(Recs.Files.size());
    const QString Sec = QStringLiteral("ImgTreeGallery_U");
    // The date shown is the file's last modification.
    const QString Date = PlatFormatDateTime(GalleryPreviewDateFormat(GalleryTwelveHourHook && GalleryTwelveHourHook()),
                                            PlatDateTimeFromQt(Info.lastModified()));
    D->redPreviewDetails->setPlainText(
        Format(QStringLiteral("%s %s"), LngTranslate(QStringLiteral("<$Create Date: $>"), Sec), Date) +
        QLatin1Char('\n') + LngTranslateFmt(QStringLiteral("<$Number of images: %d$>"), {Count}, Sec));
    D->SetImageCount(Count);
    // Cleared first, so a gallery without images shows no picture.
    D->SetPreviewImage(QImage());
    if (Count > 0)
        GalleryPreviewImage(D->FileList().first());
    return true;
}

// Shows an image file in the dialog, and returns true only if a picture was set. The old picture
// is removed at the start, so a failure leaves none.
bool GalleryPreviewImage(const QString &FileName)
{
    TGalleryDlgForm *D = GalleryDlgForm;
    if (!D)
        return false;
    D->SetPreviewImage(QImage());
    QImage Bmp(128, 128, QImage::Format_RGB32);
    Bmp.fill(Qt::white);
    const qsizetype Dot = FileName.lastIndexOf(u'.');
    // The extension is compared as written: ".TIF" and ".TIFF" in capitals take the TIFF reader,
    // while ".tif" goes through the general preview loader. A dot inside a folder name does not
    // count.
    const QString AsWritten = Dot > FileName.lastIndexOf(u'/') ? FileName.mid(Dot) : QString();
    bool Ok = false;
    if (AsWritten == QLatin1String(".TIF") || AsWritten == QLatin1String(".TIFF")) {
        tTiffFile Tiff;
        int32_t Pages = 0;
        if (ImgFileOpenTiff(FileName, Tiff, Pages)) {
            if (Pages > 0) {
                TFileHdrImg FileHdr;
                TDataHdrImg DataHdr;
                Ok = ImgFileReadTiffHeader(FileHdr, DataHdr, &Bmp, Tiff, 0);
            }
            // Closed for a file without pages too, since it was opened.
            TiffClose(Tiff, true);
        }
    } else {
        TBitmap *P = nullptr;
        TImageFileInfo Info;
        int32_t Count = 0;
        Ok = ImgFileLoadPreview(FileName, P, Info, Count, 128, 128, 0);
        // Takes over the bitmap from the loader, so it is freed at the end of the block even if
        // the load failed.
        const std::unique_ptr<TBitmap> Owned(P);
        if (Ok && P && !P->Image().isNull())
            Bmp = P->Image().copy();
        else
            Ok = false;
    }
    if (Ok)
        D->SetPreviewImage(Bmp);
    return Ok;
}
