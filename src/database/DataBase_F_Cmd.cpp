// The database window's commands: new folders, files and buffer items
// stored in a folder, documents attached to a stored file, the image
// information of a stored file, the file finder.
#include "database/DataBase_F.h"

#include "core/Img_H.h"
#include "core/ProgOptions_H.h"
#include "database/DataBase_U.h"
#include "files/ImgFile_L.h"
#include "gallery/FileFinder_U.h"
#include "gallery/ImgInfo_U.h"
#include "graphs/SpcBuff_U.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Resource_F.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

namespace {

// The form's name goes along as the second argument, so these texts are looked up for
// DataBaseForm. The filter strings below call LngTranslate without it.
QString CmdTr(const char *Text) { return LngTranslate(QString::fromUtf8(Text), QStringLiteral("DataBaseForm")); }

// The spectrum files' preview kind: no picture pane.
constexpr int32_t CmdSpectrumPreview = 4;

} // namespace

// Borrows the shared open dialog for one run and returns the chosen paths. The list is empty both
// when the dialog is cancelled and when there is no dialog, so callers need only one test. Options
// and the two handlers are put back afterwards; title, filter, folder and file name stay as set
// here, so each use of the dialog has to set its own.
QStringList TDataBaseForm::ChooseFiles(const QString &Title, const QString &Filter, bool Spectra)
{
    TResourceModule *R = ResourceModuleNeeded();
    TOpenDialogVo *D = R ? R->OpenDialogVo : nullptr;
    if (!D)
        return {};
    FileDlgOpenDialog = D;
    // These three are read before anything is changed. Reading them later would save this method's
    // own settings as the former ones.
    const TOpenOptions FormerOptions = D->Options();
    const tOnFileDlgSelect FormerSelect = D->OnFileSelect;
    const tOnFileTypeChange FormerTypeChange = D->OnFileTypeChange;
    D->SetTitle(Title);
    D->SetInitialDir(FLastOpenedPath);
    D->SetFileName(QString());
    D->SetFilter(Filter);
    if (Spectra) {
        D->OnFileSelect = SpcFileDlgSelectPreview;
        FileDlgSetPreviewKind(CmdSpectrumPreview);
        D->SetFilterIndex(SpcOpenFilterIndex);
    } else {
        D->OnFileSelect = ImgFileDlgSelectPreview;
        D->OnFileTypeChange = ImgFileDlgTypeChange;
        FileDlgSetPreviewKind(FilePreviewImage);
        D->SetFilterIndex(ImgFileFilterIndexes[1]);
    }
    // Multiple selection is added to whatever options were set, and the saved value is written
    // back as a whole after the run.
    D->SetOptions(FormerOptions | ofAllowMultiSelect);
    // The file names are taken before the dialog gets its former state back, and only when it was
    // accepted.
    const QStringList Files = D->Execute() ? D->Files() : QStringList();
    D->SetOptions(FormerOptions);
    D->OnFileSelect = FormerSelect;
    D->OnFileTypeChange = FormerTypeChange;
    // The next run starts in the folder of the first chosen file: C:/data/a.tif leaves C:/data/
    // here. A cancelled dialog leaves the remembered folder as it was.
    if (!Files.isEmpty())
        FLastOpenedPath = QFileInfo(Files.first()).absolutePath() + QLatin1Char('/');
    return Files;
}

// Dropping the folder's entry from FFolderFiles makes the refresh read its files anew. Any
// TFileData pointer into that entry is dead after the erase, which is why callers copy the folder
// number out first and pass it by value.
void TDataBaseForm::ShowFolderAgain(int32_t FolderID)
{
    const int Row = lvFolderItems->currentRow();
    FFolderFiles.erase(FolderID);
    UpdateFolderView(tvFolders->currentItem());
    // The row is restored by position. It is -1 when nothing was current, and the refreshed list
    // may be shorter than before, so both ends are tested.
    if (Row >= 0 && Row < lvFolderItems->count())
        lvFolderItems->setCurrentRow(Row);
}

// Adding needs a stored file selected in a writable catalogue; removing needs a selected document
// as well. A current item can remain after its selection is gone, hence the separate isSelected
// test, which actAttachRemoveExecute repeats.
void TDataBaseForm::UpdateAttachActions()
{
    const bool File = !Db.FReadOnly && !FFilesShowFoldersNow && SelectedFileEntry();
    const QListWidgetItem *Doc = lvAttachedDocs->currentItem();
    actAttachAdd->setEnabled(File);
    actAttachRemove->setEnabled(File && Doc && Doc->isSelected());
}

// The shared path of the four commands that insert files: check the target, ask for files, add
// them, refresh the folder. Callers differ only in title, filter and whether the dialog is set up
// for spectra.
void TDataBaseForm::InsertFiles(const QString &Title, const QString &Filter, bool Spectra)
{
    QTreeWidgetItem *Node = tvFolders->currentItem();
    // No current node gives 0, the same value as a node without a folder number, so the test below
    // covers both.
    const int32_t FolderID = Node ? Node->data(0, DbFolderRole).toInt() : 0;
    if (!Db.IsOpen() || Db.FReadOnly)
        return;
    // Files live in folders only: say so rather than let the click pass unseen.
    if (FolderID <= 0) {
        DbCmdError({CmdTr("<$Choose the folder to add files to.$>")});
        return;
    }
    const QStringList Files = ChooseFiles(Title, Filter, Spectra);
    if (Files.isEmpty())
        return;
    // The outcome is not looked at here. The cached list is dropped and the folder read again in
    // either case, so the view shows whatever the catalogue now holds.
    DbAddFilesCommand(Db, FolderID, Files);
    FFolderFiles.erase(FolderID);
    UpdateFolderView(tvFolders->currentItem());
}

void TDataBaseForm::actInsertFileImageToFolderExecute()
{
    InsertFiles(CmdTr("<$Add images to folder$>"), DbSupportedImages());
}

void TDataBaseForm::actInsertDocumentToFolderExecute()
{
    // The filter is made of pairs, a label and then its patterns, divided by bars; patterns of one
    // pair are divided by semicolons. Only the parts between the <$ and $> marks are for
    // translation, so the bars must stay outside them.
    InsertFiles(LngTranslate(QStringLiteral("<$Add files to folder$>")),
                LngTranslate(QStringLiteral("<$All documents files$> (*.*)|*.*|<$Word documents$> (*.doc;*.docx)|"
                                            "*.DOC;*.DOCX|<$Excel documents$> (*.xls;*.xlsx)|*.XLS;*.XLSX|"
                                            "<$Rich text format$> (*.rtf)|*.RTF|<$Text files$> (*.txt)|*.TXT|"
                                            "<$Portable Document Format$>(*.pdf)|*.PDF|")));
}

void TDataBaseForm::actInsertFileToFolderExecute()
{
    InsertFiles(CmdTr("<$Add files to folder$>"), LngTranslate(QStringLiteral("<$All files$> (*.*)|*.*|")));
}

void TDataBaseForm::actInsertSpectraFromFileExecute()
{
    // The last argument makes ChooseFiles use the spectrum preview and the spectrum filter index.
    InsertFiles(CmdTr("<$Add spectras to folder$>"), DbSupportedSpectras(), true);
}

void TDataBaseForm::actAttachAddExecute()
{
    const TFileData *F = Db.FReadOnly || FFilesShowFoldersNow ? nullptr : SelectedFileEntry();
    if (!F)
        return;
    // The numbers are copied before the dialog runs. F points into the folder's cached list, and
    // that list can be replaced while the dialog is open.
    const int32_t FileID = F->FileID, FolderID = F->FolderID;
    const QStringList Docs =
        ChooseFiles(CmdTr("<$Attach document$>"), LngTranslate(QStringLiteral("<$All documents files$> (*.*)|*.*|")),
                    false);
    if (Docs.isEmpty())
        return;
    // A document that could not be copied is left out without a word; a
    // command the catalogue refused is reported.
    const TAddResult R = Db.AttachDocuments(FileID, Docs);
    if (!R.Committed)
        DbCmdError({CmdTr("<$Can not attach documents$>")}, R.Error);
    // The folder is read again even after a refused command, so list and documents match the
    // catalogue.
    ShowFolderAgain(FolderID);
}

void TDataBaseForm::actAttachRemoveExecute()
{
    const TFileData *F = Db.FReadOnly || FFilesShowFoldersNow ? nullptr : SelectedFileEntry();
    const QListWidgetItem *Doc = lvAttachedDocs->currentItem();
    if (!F || !Doc || !Doc->isSelected())
        return;
    // Copied while F is still valid; ShowFolderAgain erases the list that F points into.
    const int32_t FolderID = F->FolderID;
    // The row goes even when its document is missing or cannot be removed.
    if (!Db.DetachDocument(Doc->data(DbDocIDRole).toInt()))
        DbCmdError({CmdTr("<$Can not detach document$>")}, Db.FLastError);
    ShowFolderAgain(FolderID);
}

// Creates a folder inside the selected one (Sub) or beside it. With folder 7 selected under folder
// 3, a sub folder gets parent 7 and a plain new folder gets parent 3. A node without a parent, or
// no node at all, puts a plain new folder at parent 0.
void TDataBaseForm::NewFolder(bool Sub)
{
    QTreeWidgetItem *Node = tvFolders->currentItem();
    if (!Db.IsOpen() || Db.FReadOnly)
        return;
    const int32_t FolderID = Node ? Node->data(0, DbFolderRole).toInt() : 0;
    int32_t Parent = FolderID;
    if (!Sub && Node && Node->parent())
        Parent = Node->parent()->data(0, DbFolderRole).toInt();
    else if (!Sub)
        Parent = 0;
    // The name is passed empty. A negative result means failure, with the reason in FLastError;
    // otherwise it is the new folder's number.
    const int32_t Id = Db.AddSubFolderToFolder(Parent, QString());
    if (Id < 0) {
        DbCmdError({CmdTr("<$Can not create folder$>")}, Db.FLastError);
        return;
    }
    // The tree is filled anew, so Node must not be used after this. The new folder is found by its
    // number and made current.
    FillTree();
    QTreeWidgetItemIterator It(tvFolders);
    for (; *It; ++It)
        if ((*It)->data(0, DbFolderRole).toInt() == Id) {
            tvFolders->setCurrentItem(*It);
            break;
        }
}

void TDataBaseForm::actNewFolderExecute() { NewFolder(false); }

void TDataBaseForm::actNewSubFolderExecute() { NewFolder(true); }

void TDataBaseForm::actInsertBufferImageToFolderExecute()
{
    QTreeWidgetItem *Node = tvFolders->currentItem();
    const int32_t FolderID = Node ? Node->data(0, DbFolderRole).toInt() : 0;
    // The insert call comes last in the test, so it runs only with a real folder and an image
    // buffer. When it returns false the view is left alone.
    if (FolderID <= 0 || !ActImgBuff || !DbInsertBufferImages(Db, FolderID, ActImgBuff))
        return;
    FFolderFiles.erase(FolderID);
    UpdateFolderView(Node);
}

void TDataBaseForm::actInsertSpecraFromBufferExecute()
{
    QTreeWidgetItem *Node = tvFolders->currentItem();
    const int32_t FolderID = Node ? Node->data(0, DbFolderRole).toInt() : 0;
    if (FolderID <= 0 || !DbInsertBufferSpectra(Db, FolderID))
        return;
    FFolderFiles.erase(FolderID);
    UpdateFolderView(Node);
}

void TDataBaseForm::actInfoExecute()
{
    const TFileData *F = FFilesShowFoldersNow ? nullptr : SelectedFile();
    if (!F)
        return;
    // The window is shown first, because ShowStoredImageInfo puts in the stored name only while
    // the window is visible.
    ImgInfoShow(ActImgBuff, true);
    ShowStoredImageInfo(*F);
}

// Reads the headers alone: the null pointer asks for no tool data and 0 is the page. If they
// cannot be read, the window keeps what it showed before.
void ShowFileImageInfo(const QString &FileName)
{
    int32_t Count = 0;
    TFileHdrImg FileHdr;
    TDataHdrImg DataHdr;
    if (!ImgFileReadHeader(FileName, Count, FileHdr, DataHdr, nullptr, 0))
        return;
    ImgInfoFillProps(FileName, DataHdr, FileHdr);
    ImgInfoSetEditable(false);
}

// The headers are read from a deciphered twin, which goes at once.
void TDataBaseForm::ShowStoredImageInfo(const TFileData &File)
{
    // An empty path means there is nothing readable and nothing to release. Any other result has
    // to reach ReleaseReadable at the end, so do not add a return in between.
    const QString Plain = Db.ReadableStored(File.Path);
    if (Plain.isEmpty())
        return;
    ShowFileImageInfo(Plain);
    // The two paths differ only when a twin was made. An unciphered file is read in place and
    // already shows its own name.
    if (Plain != Db.StoredCopyOf(File.Path) && ImgInfoIsVisible()) {
        // The user knows the file by its stored name, not its twin's.
        const QFileInfo Stored(Db.ResolveStored(File.Path));
        ImgInfoSetName(Stored.fileName());
        ImgInfoSetPath(Stored.absolutePath());
    }
    Db.ReleaseReadable(Plain);
}

void TDataBaseForm::actSearchExecute() { FileFinderShow(); }

// Nothing in this edition: the items stay hidden.
void TDataBaseForm::actSetPasswordExecute() {}
void TDataBaseForm::actBackupStoreExecute() {}
void TDataBaseForm::actBackupRestoreExecute() {}
