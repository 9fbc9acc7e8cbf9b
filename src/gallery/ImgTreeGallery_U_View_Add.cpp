// Image files coming into a gallery folder and leaving it.
#include "gallery/ImgTreeGallery_U.h"

#include "core/Format_L.h"
#include "core/ProgOptions_H.h"
#include "core/Service_L.h"
#include "files/ImgFile_L.h"
#include "files/ImgImport_L.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/Resource_F.h"
#include "services/Service_L_Ctrl.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

namespace {

// The open dialog's list: its own entries, then the foreign formats.
QString GlrAddOpenFilter()
{
    // Each entry is a label and its mask, both closed by a bar, so the pieces join into one filter
    // string and the import filter can follow directly. The marked parts are replaced by
    // LngTranslate.
    static const char *const Entries[] = {
        "<$All supported files$> (*.*)|*.*|",
        "<$VanTrel TIF$> (*.TIF)|*.TIF;*.TIFF|",
        "<$Image Single$> (*.ISG)|*.ISG|",
        "<$File Image Single$> (*.FIS)|*.FIS|",
        "<$File Image Integer (16 bit)$>(*.FII)|*.FII|",
        "<$File Image Word (16 bit)$>(*.FIW)|*.FIW|",
        "<$Windows bitmap(*.BMP) as B/W$>|*.BMP|",
        "<$Import from WinSpec$> (*.SPE)|*.SPE|",
        "<$Import from CCDView$> (*.PSI)|*.PSI|",
    };
    QString F;
    for (const char *E : Entries)
        F += LngTranslate(QLatin1String(E));
    return F + ImgImportGetOpenFilter();
}

QStringList GlrDefaultAskImages(const QString &Filter)
{
    // The dialog belongs to the resource module and is shared, not created here. Without it the
    // answer is an empty list, which callers treat like a cancel.
    TResourceModule *R = ResourceModuleNeeded();
    TOpenDialogVo *D = R ? R->OpenDialogVo : nullptr;
    if (!D)
        return {};
    const QString Folder = ImgFileDlgEnterStartFolder();
    D->SetTitle(LngTranslate(QStringLiteral("<$Open$>")));
    D->SetInitialDir(Folder);
    D->SetFileName(QString());
    D->SetFilter(Filter);
    // The preview handler is set for this one use, and the former handler is put back before
    // returning.
    const tOnFileDlgSelect FormerSelect = D->OnFileSelect;
    D->OnFileSelect = ImgFileDlgSelectPreview;
    D->SetOptions(D->Options() | ofAllowMultiSelect);
    D->SetFilterIndex(ImgFileFilterIndexes[1]);
    QStringList Files;
    if (D->Execute()) {
        Files = D->Files();
        // When the dialog gives no list but does give a single name, that name becomes the list.
        if (Files.isEmpty() && !D->FileName().isEmpty())
            Files.append(D->FileName());
    }
    // Filter and folder are remembered after a cancel too. For a file /pics/a.tif the remembered
    // folder is /pics/, with its closing slash.
    ImgFileFilterIndexes[1] = D->FilterIndex();
    if (!D->FileName().isEmpty())
        FileDlgPathToImages = QFileInfo(D->FileName()).absolutePath() + QLatin1Char('/');
    D->OnFileSelect = FormerSelect;
    return Files;
}

bool GlrDefaultSaveImageAs(PImgBuffer Buffer, int32_t Index, tSaveImgInfo &Info)
{
    return ImgFileSaveAs(Buffer, Index, Info, true);
}

// A file an image can be added with: one that is there. A relative path
// would name a file of whatever the current folder is.
bool GlrIsImageFile(const QString &File) { return QFileInfo(File).isAbsolute() && QFileInfo(File).isFile(); }

// Image I saved through the dialog and added; false when not saved.
void GlrSaveAndAdd(int32_t Number, int32_t Kind, PImgBuffer B, int32_t I, const QString &TreePath,
                   const QString &Comment, bool SelectPath)
{
    // The hook fills Info by reference, and the path it leaves there is the one added. An unset
    // hook, a refusal or an empty path ends here with the image and the gallery unchanged.
    tSaveImgInfo Info;
    if (!GallerySaveImageAsHook || !GallerySaveImageAsHook(B, I, Info))
        return;
    const QString File = Info.FileNameImg;
    if (File.isEmpty())
        return;
    // The image takes the saved path as its name before the window and the list entry are
    // refreshed, so both show the new name.
    ImgSetName(B, I, File);
    ImgWndRepaint(B, I);
    ImgBuffInvalidateListItem(B, I);
    GalleryAddFile(Number, Kind, File, QString(), TreePath, Comment, SelectPath);
}

int32_t GlrTreeNodeCount(const QTreeWidget *T)
{
    // Counts nodes at every depth, and 0 for a null tree. The const_cast is there because the
    // iterator takes a non-const tree; nothing is changed through it.
    int32_t N = 0;
    if (T)
        for (QTreeWidgetItemIterator It(const_cast<QTreeWidget *>(T)); *It; ++It)
            ++N;
    return N;
}

QString GlrAddTr(const char *Text) { return LngTranslate(QLatin1String(Text)); }

} // namespace

// The three hooks stand between the gallery and the dialogs and can be replaced. Their callers
// test for an empty function and then do as they would on a cancel.
std::function<QStringList(const QString &)> GalleryAskImagesHook = GlrDefaultAskImages;
std::function<bool(PImgBuffer, int32_t, tSaveImgInfo &)> GallerySaveImageAsHook = GlrDefaultSaveImageAs;
std::function<bool(int32_t &, int32_t &, int32_t &, QString &, QString &)> GalleryAskSaveFormatHook =
    ImgFileAskSaveFormat;

void GalleryAddFile(int32_t Number, int32_t Kind, const QString &FileName, const QString &ImageName,
                    const QString &TreePath, const QString &FileComment, bool SelectPath)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return;
    // Add may return null, and then neither the comment nor the selection is touched.
    if (tGalleryItem *I = M->TreeGallery()->Add(FileName, ImageName, TreePath)) {
        I->FileComment = FileComment;
        if (SelectPath)
            GallerySelectPath(Number, Kind, TreePath);
    }
}

void GalleryAddFolder(int32_t Number, int32_t Kind, const QString &Folder, const QString &TreePathPrefix,
                      bool Recurse, bool RenameNew)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M) || Folder.isEmpty())
        return;
    // The cleaned path has no closing slash, which the joins below and the folder name taken for
    // the gallery depend on.
    const QString Dir = QDir::cleanPath(Folder);
    QTreeWidget *T = M->TreeView();
    const int32_t NodesBefore = GlrTreeNodeCount(T);
    // The folder lends its name only to an untouched gallery: one tree node, no images and still
    // the default name. Adding /data/Run7 to such a gallery names it Run7. The result also goes
    // into each tree path below, so it is settled before the loop.
    const bool NameTaken = RenameNew && NodesBefore == 1 && M->NumImgGallery() == 0 &&
                           M->TreeGallery()->GalleryName().compare(GalleryNoName(), Qt::CaseInsensitive) == 0;
    if (NameTaken)
        M->RenameGallery(QFileInfo(Dir).fileName(), true);
    // Painting is held back while nodes are added. Nothing may return between here and the
    // matching call below, or the tree would stay frozen.
    if (T)
        T->setUpdatesEnabled(false);
    QStringList Found;
    SvcFindFilesByMask(Dir + QStringLiteral("/*"), Found, Recurse);
    for (const QString &Entry : Found) {
        const QString Full = Dir + u'/' + Entry;
        // The mask lets everything through, so folders and unsupported formats are dropped here.
        if (!GalleryIsSupportedFile(Full) || !QFileInfo(Full).isFile())
            continue;
        const QString TreePath = GalleryFolderTreePath(Dir, QFileInfo(Full).path(), NameTaken, TreePathPrefix);
        // Entry and tree node are added separately, without GalleryAddFile, so that no selection
        // or per-file refresh takes place; the counts are worked out once at the end.
        M->TreeGallery()->Add(Full, QString(), TreePath);
        M->GalleryViewer()->AddToTreeView(TreePath);
    }
    if (T) {
        // New nodes are put in order in one go, and sorting ends switched on, by the first column
        // ascending.
        T->setSortingEnabled(false);
        T->setSortingEnabled(true);
        T->sortByColumn(0, Qt::AscendingOrder);
        // Only a tree that held nothing but its root is opened up; otherwise the user's own
        // expanded state is left alone.
        if (NodesBefore == 1 && T->topLevelItem(0))
            T->topLevelItem(0)->setExpanded(true);
        T->setUpdatesEnabled(true);
    }
    M->RecalcTreeNodeNums(QString(), true);
}

void GalleryAddImagesDlg(int32_t Number, int32_t Kind, const QString &TreePath)
{
    if (GalleryIsReadOnly(Number, Kind))
        return;
    const QStringList Files = GalleryAskImagesHook ? GalleryAskImagesHook(GlrAddOpenFilter()) : QStringList();
    if (Files.isEmpty())
        return;
    // The files are added without selecting, and the path is selected once after the last. The
    // override cursor is a stack, so no return may come before the restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString &F : Files)
        GalleryAddFile(Number, Kind, F, QString(), TreePath, QString(), false);
    GallerySelectPath(Number, Kind, TreePath);
    QApplication::restoreOverrideCursor();
}

void GalleryAddActiveImages(int32_t Number, int32_t Kind, bool WithSelected)
{
    GalleryAddBufferImages(Number, Kind, ActImgBuff, WithSelected);
}

void GalleryAddBufferImages(int32_t Number, int32_t Kind, PImgBuffer Buffer, bool WithSelected)
{
    if (GalleryIsReadOnly(Number, Kind) || !Buffer)
        return;
    const int32_t Active = ImgBuffGetActive(Buffer);
    // The path is read once, before the first image goes in, so all images land in the same folder
    // even though each add selects a path.
    const QString TreePath = GallerySelectedPath(Number, Kind);
    const auto AddImage = [&](int32_t I) {
        const QString File = ImgGetFilePathName(Buffer, I);
        const QString Comment = ImgGetLongComment(Buffer, I);
        // An image with a file on disk is added as it is; one without goes through the save dialog
        // first, and is left out if that is cancelled.
        if (GlrIsImageFile(File))
            GalleryAddFile(Number, Kind, File, QString(), TreePath, Comment, true);
        else
            GlrSaveAndAdd(Number, Kind, Buffer, I, TreePath, Comment, true);
    };
    // Notes whether the active image was among the selected ones, so that it is added exactly
    // once. With 1 and 3 selected, active 3 gives 1, 3, while active 2 gives 1, 3, 2.
    bool Done = false;
    if (WithSelected)
        for (int32_t I = 0; I < ImgBuffGetCount(Buffer); ++I)
            if (ImgIsSelected(Buffer, I)) {
                Done = Done || I == Active;
                AddImage(I);
            }
    if (!Done && ImgIndexValid(Buffer, Active))
        AddImage(Active);
}

void GalleryAddDroppedImages(int32_t Number, int32_t Kind, PImgBuffer Buffer, const QVector<int32_t> &Indexes,
                             const QString &TreePath)
{
    tGalleryManager *M = nullptr;
    if (GalleryIsReadOnly(Number, Kind) || !GalleryGetManager(Number, Kind, M) || !Buffer)
        return;
    // The whole set is checked before anything is added: one bad index or one repeated name leaves
    // the gallery as it was. Names are compared case-folded, so Scan.tif and scan.TIF clash.
    QSet<QString> Names;
    for (const int32_t I : Indexes) {
        if (!ImgIndexValid(Buffer, I))
            return;
        const QString N = ImgGetName(Buffer, I).toCaseFolded();
        if (Names.contains(N)) {
            MsgError({GlrAddTr("<$Can't add images with same names to the Gallery$>")});
            return;
        }
        Names.insert(N);
    }
    int32_t Missing = 0;
    // The number of images without a file decides how they are saved. None needs no question, one
    // gets the usual save dialog, and two or more share one question for folder and format.
    for (const int32_t I : Indexes)
        Missing += GlrIsImageFile(ImgGetFilePathName(Buffer, I)) ? 0 : 1;
    int32_t Filter = 0, Quality = 100, Last = 0;
    QString Folder, Ext;
    if (Missing > 1) {
        if (!GalleryAskSaveFormatHook || !GalleryAskSaveFormatHook(Filter, Quality, Last, Folder, Ext))
            return;
        // The file names below are appended directly to the folder, so it must end in a slash.
        if (!Folder.endsWith(u'/'))
            Folder += u'/';
    }
    // Unasked lasts until the first overwrite is confirmed. After that AllYes stops the questions,
    // while AllNo still asks about each existing file but no longer offers to overwrite all.
    enum { Unasked, AllYes, AllNo } OverwriteAll = Unasked;
    QStringList Refused;
    for (const int32_t I : Indexes) {
        const QString Comment = ImgGetLongComment(Buffer, I);
        const QString File = ImgGetFilePathName(Buffer, I);
        // Order matters here: images with a file are added first of all, so the branches below see
        // only those counted in Missing.
        if (GlrIsImageFile(File)) {
            GalleryAddFile(Number, Kind, File, QString(), TreePath, Comment, false);
            continue;
        }
        if (Missing == 1) {
            GlrSaveAndAdd(Number, Kind, Buffer, I, TreePath, Comment, false);
            continue;
        }
        // The image's name becomes a file name in the chosen folder: one
        // that would lead out of it is refused.
        const QString Name = ImgGetName(Buffer, I);
        // Refused names are collected and shown in one message after the loop, and the other
        // images still go on.
        if (!GalleryNameIsFileName(Name)) {
            Refused.append(Name);
            continue;
        }
        const qsizetype Dot = Name.lastIndexOf(u'.');
        // Only the last extension is replaced: scan.01.tif with bmp becomes scan.01.bmp. A leading
        // dot does not count as one, so .raw becomes .raw.bmp.
        const QString Target = Folder + (Dot > 0 ? Name.left(Dot) : Name) + u'.' + Ext;
        if (QFileInfo::exists(Target) && OverwriteAll != AllYes) {
            // Saying no skips this image alone and leaves it unsaved and out of the gallery.
            if (!MsgConfirm({LngTranslateFmt(QStringLiteral("<$File \"%s\" already exists. Overwrite?$>"), {Target})}))
                continue;
            if (OverwriteAll == Unasked)
                OverwriteAll = MsgConfirm({GlrAddTr("<$Overwrite all?$>")}) ? AllYes : AllNo;
        }
        tSaveImgInfo Info;
        Info.FileNameImg = Target;
        Info.iFilter = -1; // the format of the chosen extension
        Info.Quality = Quality;
        Info.LastVantrelTiff = Last;
        if (!ImgFileSaveAs(Buffer, I, Info, false))
            continue;
        // Reached only after a successful save, so the image never takes the name of a file that
        // was not written.
        ImgSetName(Buffer, I, Target);
        GalleryAddFile(Number, Kind, Target, QString(), TreePath, Comment, false);
    }
    if (!Refused.isEmpty())
        MsgError(QStringList{GlrAddTr("<$These image names can not be file names:$>")} + Refused);
    M->SetIsModified(true);
    // The adds above did not select, so the current path is selected again once for all of them.
    GallerySelectPath(Number, Kind, GallerySelectedPath(Number, Kind));
}

bool GalleryDropText(int32_t Number, int32_t Kind, const QString &Text)
{
    tGalleryManager *M = nullptr;
    if (GalleryIsReadOnly(Number, Kind) || !GalleryGetManager(Number, Kind, M))
        return false;
    // The folder under the drop wins; the selected one is used when no drop target was noted.
    const QString Path = M->HasDropTarget ? M->DropTargetPath : GallerySelectedPath(Number, Kind);
    PImgBuffer B = nullptr;
    int32_t Count = 0;
    QVector<int32_t> Indexes;
    QString Dragged;
    const QString T = Text.trimmed();
    // The text is tried as an image reference first and as a dragged tree node second. Text that
    // is neither changes nothing.
    if (ImgRefParse(T, B, Count, Indexes))
        GalleryAddDroppedImages(Number, Kind, B, Indexes, Path);
    else if (GalleryParseNodeDragText(T, Dragged))
        GalleryMoveDroppedFolder(Number, Kind, Dragged);
    return false;
}

void GalleryRemoveSelected(int32_t Number, int32_t Kind)
{
    tGalleryManager *M = nullptr;
    if (GalleryIsReadOnly(Number, Kind) || !GalleryGetManager(Number, Kind, M) || !M->ListView())
        return;
    TGalleryListView *L = M->ListView();
    // Taken before the list is refilled, which is needed to put the selection back near the same
    // place.
    const int32_t Remembered = L->ItemIndex();
    std::vector<tGalleryItem *> Doomed;
    // The pointers are gathered before anything is deleted, so that the removals cannot shift the
    // rows being walked. The walk runs from the last row up, which is why the question below reads
    // the vector backwards to show list order.
    for (int32_t R = L->Model()->rowCount() - 1; R >= 0; --R)
        if (tGalleryItem *I = L->Model()->Item(R); I && L->IsSelected(R))
            Doomed.push_back(I);
    if (Doomed.empty())
        return;
    // The keys are read before the question opens. Without both held, only the gallery entries go
    // and the files stay on disk.
    const bool DeleteFiles = SvcIsCtrlDown() && SvcIsShiftDown();
    if (DeleteFiles) {
        // Files leave the disk only when the user has seen which.
        QStringList Lines{GlrAddTr("<$Delete these files from the disk?$>")};
        for (auto It = Doomed.rbegin(); It != Doomed.rend(); ++It)
            Lines.append((*It)->FileName);
        if (!MsgConfirm(Lines))
            return;
    }
    QStringList Failed;
    for (tGalleryItem *I : Doomed) {
        // A file that could not be removed but is no longer there counts as gone, and its entry
        // goes too. One that still exists keeps its entry and is reported; prepending restores the
        // list order.
        if (DeleteFiles && !QFile::remove(I->FileName) && QFileInfo::exists(I->FileName)) {
            Failed.prepend(I->FileName);
            continue;
        }
        M->Delete(I);
    }
    M->FillListView(GallerySelectedPath(Number, Kind));
    const int32_t Rows = L->Model()->rowCount();
    // The same row is kept if it still exists, otherwise the first, otherwise none. Row 5 with 8
    // rows left stays 5, with 3 left becomes 0, and an empty list gives -1.
    const int32_t Keep = Remembered >= 0 && Remembered < Rows ? Remembered : (Rows > 0 ? 0 : -1);
    if (Keep >= 0) {
        L->SetItemIndex(Keep);
        L->SetSelected(Keep, true);
    }
    M->RecalcTreeNodeNums(QString(), true);
    GalleryUpdateStatus(Number, Kind);
    // Shown last, when list, counts and status already match what was really removed.
    if (!Failed.isEmpty())
        MsgError(QStringList{GlrAddTr("<$These files could not be deleted:$>")} + Failed);
}
