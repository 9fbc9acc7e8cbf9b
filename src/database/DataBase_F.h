#pragma once
// The database window: the catalogue's folder tree, the chosen folder's files
// as thumbnails (a page each for a series) and the fields of what is chosen,
// with its menus, popups and the recent catalogues. Its code lies in
// DataBase_F.cpp (the form) and DataBase_F_Tree, _Files, _Details, _Cmd, _Edit, _Drop.
#include "database/DBConfig_L.h"
#include "database/DataBaseSort_L.h"
#include "database/DataBase_L.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMimeData;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;
class QLineEdit;
class TDropTarget;
class tRecentFilesList;

// Item data: a tree node's (and a listed folder's) FolderID; a file list
// item's index among its folder's cached entries (-1 for a folder).
inline constexpr int DbFolderRole = Qt::UserRole + 1;
inline constexpr int DbEntryRole = Qt::UserRole + 2;
// The side of a file list picture.
inline constexpr int32_t DbThumbSize = 128;
// Item data of the documents list: the stored name, the row's ID.
inline constexpr int DbDocNameRole = Qt::UserRole;
inline constexpr int DbDocIDRole = Qt::UserRole + 1;

// What the window asks of the program; set by its start-up, empty in tests
// unless a test sets them.
struct TDbWindowHooks {
    // The program's registry key for the recent catalogues.
    std::function<QString()> ProgKey;
    // True while the program starts or applies a configuration: the reopen waits.
    std::function<bool()> Busy;
    // The desktop's "open" of a document; the default asks QDesktopServices.
    std::function<bool(const QUrl &Url)> OpenUrl;
};
extern TDbWindowHooks DbWindowHooks;

// Which rows the details list shows (its owner tag).
enum class TDbDetailsSource { FolderDetails, FileDetails };

class TDataBaseForm : public QMainWindow, public IDbConfigWindow {
    Q_OBJECT
public:
    explicit TDataBaseForm(QWidget *Parent = nullptr);
    ~TDataBaseForm() override;

    // Closes what is open, opens Path (the box "Can not open database file"
    // on failure) and shows its tree.
    bool OpenDatabase(const QString &Path);
    void CloseDatabase();
    void UpdateCaptionAndActions();
    // The tree sorted again by FolderSortField and the selection shown again.
    void UpdateFoldersTree();
    void UpdateFolderView(QTreeWidgetItem *Node);
    void ShowFolderFields(int32_t FolderID);
    void ShowFileFields(const TFileData &File);
    void ShowDatabaseFields();
    void SetFieldsVisible(bool bNewVisible);
    void SetAttachedDocsVisible(bool bNewVisible);
    // The filter window's filter: the tree rebuilt, the first matching folder chosen.
    void ApplyFilters(const TFilterDB &Filter);

    // ---- editing (DataBase_F_Edit.cpp)
    // Asks, then deletes the selected files; KeepStored leaves their copies.
    void DeleteSelectedFiles(bool KeepStored);
    // The selected file entry, null when none (or a folder) is selected.
    const TFileData *SelectedFileEntry();
    // The folder whose fields the details show, 0 when none.
    int32_t DetailsFolderID();
    // The selected file renamed; refused with a message for a bad or taken name.
    bool RenameStoredFile(const QString &NewName);
    // Folders keep their names in this edition.
    bool RenameFolder(const QString &) { return false; }
    // The editor over the selected details row's value.
    void BeginDetailValueEdit();
    // Enter in the editor: the value of the row whose caption is Caption.
    void StoreDetailValue(const QString &Caption, const QString &Text);
    // The details row Caption's field renamed to NewName.
    bool RenameField(const QString &Caption, const QString &NewName);
    QLineEdit *edListSubItem = nullptr;

    // ---- commands (DataBase_F_Cmd.cpp)
    // A folder beside (Sub: under) the selected one, named New Folder, New Folder1 ...
    void NewFolder(bool Sub);
    // The files chosen in the open dialog stored in the selected folder.
    void InsertFiles(const QString &Title, const QString &Filter, bool Spectra = false);
    // The files chosen in the shared open dialog (several allowed, image or
    // spectrum previews), which starts in FLastOpenedPath and moves it to the
    // folder of the first chosen; empty when cancelled.
    QStringList ChooseFiles(const QString &Title, const QString &Filter, bool Spectra);
    // The folder shown anew from the catalogue, the file-list row chosen
    // before chosen again (its documents listed anew).
    void ShowFolderAgain(int32_t FolderID);
    // Attach needs a chosen file entry, Detach also a chosen document.
    void UpdateAttachActions();
    QString FLastOpenedPath;
    // Connects the end of caption edits in the file list and the details.
    void ConnectEditing();

    // ---- drops (DataBase_F_Drop.cpp)
    // The file list takes files and references, the documents list files.
    void RegisterDropTargets();
    // False when refused (read-only, a drag of the window's own files).
    bool DropDataListFiles(const QStringList &Files);
    bool DropDataListText(const QString &Text);
    bool DropAttachFiles(const QStringList &Files);
    QPointer<TDropTarget> FDropFileDataList, FDropFileAttach;

    TDbWindowState CurrentState() const override;
    void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;
    void ApplyViewConfig() override;
    void SortingChanged() override { UpdateFoldersTree(); }

    // ---- menus ----
    void BuildFolderSortMenu();
    void BuildFileSortMenu();
    // Marks and enables the popups' items as they open.
    void pmFoldersPopup();
    void pmFilePopup();
    void ppmSortByFoldersClick(QAction *Item);
    void mnuSortByFileClick(QAction *Item);
    void UpdateSortFilesMenu();
    void mniFileFieldsClick();
    void ReopenRecentDatabase(const QString &recentFile, bool &moveMenuUp);

    // ---- file list ----
    // The entry an item of the file list stands for; null for none.
    const TFileData *ItemData(const QListWidgetItem *Item) const;
    const TFileData *SelectedFile() const;
    int32_t SelectedFolderID() const;
    void lvFolderItemsDblClick();
    // The selected stored files as a file list (text/uri-list); null when
    // there is nothing to drag (or the catalogue is protected).
    QMimeData *DragData() const;
    // Pictures of the listed files are still being made.
    bool ThumbsPending() const { return !FThumbRows.empty(); }
    // A double-clicked document of the documents list.
    void lvAttachedDocsDblClick();

    // ---- actions ----
    void actNewDBExecute();
    void actOpenDBExecute();
    void actCloseDBExecute();
    void actSetPasswordExecute();
    void actBackupStoreExecute();
    void actBackupRestoreExecute();
    void actSettingsExecute();
    void actNewFolderExecute();
    void actNewSubFolderExecute();
    void actRenameFolderExecute();
    void actDeleteFolderExecute();
    void actDeleteFileExecute();
    void actInsertFileImageToFolderExecute();
    void actInsertBufferImageToFolderExecute();
    void actInsertSpectraFromFileExecute();
    void actInsertSpecraFromBufferExecute();
    void actInsertDocumentToFolderExecute();
    void actInsertFileToFolderExecute();
    void actAddNewFieldExecute();
    void actRenameFieldExecute();
    void actEditFieldExecute();
    void actDeleteFieldExecute();
    void actAttachAddExecute();
    void actAttachRemoveExecute();
    void actFilterExecute();
    void actSearchExecute();
    void actInfoExecute();
    void actViewFieldsExecute();
    void actViewDocumentsExecute();

    TDataBase Db;
    QTreeWidget *tvFolders = nullptr;
    QListWidget *lvFolderItems = nullptr;
    QTreeWidget *lvDetails = nullptr;
    QListWidget *lvAttachedDocs = nullptr;
    QSplitter *splVert = nullptr, *splHorz = nullptr, *splHorzComments = nullptr;
    QWidget *pnlDetails = nullptr;
    TDbDetailsSource FDetailsSource = TDbDetailsSource::FolderDetails;

    QAction *actNewDB = nullptr, *actOpenDB = nullptr, *actCloseDB = nullptr, *actSetPassword = nullptr,
            *actBackupStore = nullptr, *actBackupRestore = nullptr, *actSettings = nullptr;
    QAction *actNewFolder = nullptr, *actNewSubFolder = nullptr, *actRenameFolder = nullptr,
            *actDeleteFolder = nullptr, *actDeleteFile = nullptr;
    QAction *actInsertFileImageToFolder = nullptr, *actInsertBufferImageToFolder = nullptr,
            *actInsertSpectraFromFile = nullptr, *actInsertSpecraFromBuffer = nullptr,
            *actInsertDocumentToFolder = nullptr, *actInsertFileToFolder = nullptr;
    QAction *actAddNewField = nullptr, *actRenameField = nullptr, *actEditField = nullptr,
            *actDeleteField = nullptr;
    QAction *actAttachAdd = nullptr, *actAttachRemove = nullptr, *actFilter = nullptr, *actSearch = nullptr,
            *actInfo = nullptr, *actViewFields = nullptr, *actViewDocuments = nullptr;
    QMenu *mnuReopen = nullptr, *pmFolders = nullptr, *pmFile = nullptr, *pmFolderField = nullptr,
          *pmFileField = nullptr, *pmAttach = nullptr, *ppmSortFoldersBy = nullptr, *ppmSortFilesBy = nullptr;
    QAction *ppmRenameData = nullptr, *ppmDeleteFile = nullptr, *mniFileFields = nullptr;

    tRecentFilesList *FRecentFiles = nullptr;
    QTimer *tmrService = nullptr;
    std::function<void(QObject *Sender)> FTimerEvent;
    bool FOleJetPresent = false;
    bool FFilesShowFoldersNow = true;
    // A drag out of the file list is running; it is not taken back.
    bool FDragStarted = false;
    QString FLastOpenedDBPath;

protected:
    void showEvent(QShowEvent *Event) override;
    // Delete in the tree, the file list and the details, F5 in the tree.
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;

private:
    void BuildActions();
    void BuildMenus();
    void tmrServiceTimer();
    void MakeThumbs();
    QTimer *tmrThumbs = nullptr;
    std::vector<int> FThumbRows; // rows of the list whose pictures are to make
    size_t FThumbNext = 0;
    const std::vector<TFileData> &FolderFiles(int32_t FolderID);
    // The file list shows the top's folders (the catalogue's node is chosen).
    void ListTopFolders();
    void FillTree(bool SelectFiltered = false);
    void SortLevel(QTreeWidgetItem *Parent);
    void OpenStored(const QString &Path);
    void ShowStoredImageInfo(const TFileData &File);
    std::map<int32_t, std::vector<TFileData>> FFolderFiles;
    std::map<std::pair<int32_t, int32_t>, QImage> FThumbs; // by file id and page
};

extern QPointer<TDataBaseForm> DataBaseForm;
// Creates the window when needed and shows it.
void DBShowForm();
// Deletes the window and the windows it opened (program end).
void DataBaseFormDone();

// A text of the window, translated in its section.
QString DbFormTr(const QString &Text);

// The rules of the details list for the one window: a caption of a fixed
// field, one that may be renamed, a value that may be edited.
bool IsFixedFieldCaption(const QString &Caption, TDbDetailsSource DataSet);
bool CanRenameField(const QString &Caption, TDbDetailsSource DataSet);
bool CanEditFieldValue(const QString &Caption, TDbDetailsSource DataSet);
// The file types of the open dialogs of images (the program's image types)
// and of spectra, translated.
QString DbSupportedImages();
QString DbSupportedSpectras();
// A file the window opens as an image, or as a spectrum: its extension is
// one of the masks of the open dialogs' file types ("*.*" is none of them).
bool DbIsSupportedImageFile(const QString &FileName);
bool DbIsSupportedSpectrumFile(const QString &FileName);
// Page 0's headers of a stored file in the image information window, read
// only; nothing when the file cannot be read.
void ShowFileImageInfo(const QString &FileName);
