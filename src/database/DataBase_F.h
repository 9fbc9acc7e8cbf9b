#pragma once
// The database window: the catalogue's folder tree, the chosen folder's files
// as thumbnails (a page each for a series) and the fields of what is chosen.
#include "database/DBConfig_L.h"
#include "database/DataBaseSort_L.h"
#include "database/DataBase_L.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

#include <map>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

class QLineEdit;
class TDropTarget;

// Item data: a tree node's (and a listed folder's) FolderID; a file list
// item's index among its folder's cached entries (-1 for a folder).
inline constexpr int DbFolderRole = Qt::UserRole + 1;
inline constexpr int DbEntryRole = Qt::UserRole + 2;

class TDataBaseForm : public QMainWindow, public IDbConfigWindow {
    Q_OBJECT
public:
    explicit TDataBaseForm(QWidget *Parent = nullptr);
    ~TDataBaseForm() override;

    bool OpenDatabase(const QString &Path);
    void CloseDatabase();
    void UpdateCaption();
    // The tree sorted again by FolderSortField and the selection shown again.
    void UpdateFoldersTree();
    void UpdateFolderView(QTreeWidgetItem *Node);
    void ShowFolderFields(int32_t FolderID);
    void ShowFileFields(const TFileData &File);
    void ShowDatabaseFields();
    // The filter window's filter: the tree rebuilt, the first matching folder chosen.
    void ApplyFilters(const TFilterDB &Filter);

    // ---- commands (DataBase_F_Edit.cpp)
    void actNewDBExecute();
    void actDeleteFileExecute();
    void actDeleteFolderExecute();
    void actFilterExecute();
    void actSettingsExecute();
    void actAddNewFieldExecute();
    void actRenameFieldExecute();
    void actEditFieldExecute();
    void actDeleteFieldExecute();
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

    // ---- drops (DataBase_F_Drop.cpp)
    // The file list takes files and references, the documents list files.
    void RegisterDropTargets();
    // False when refused (read-only, a drag of the window's own files).
    bool DropDataListFiles(const QStringList &Files);
    bool DropDataListText(const QString &Text);
    bool DropAttachFiles(const QStringList &Files);
    QPointer<TDropTarget> FDropFileDataList, FDropFileAttach;
    // A drag out of the file list is running; it is not taken back.
    bool FDragStarted = false;

    TDbWindowState CurrentState() const override;
    void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;
    void ApplyViewConfig() override;
    void SortingChanged() override { UpdateFoldersTree(); }

    TDataBase Db;
    QTreeWidget *tvFolders = nullptr;
    QListWidget *lvFolderItems = nullptr;
    QTreeWidget *lvDetails = nullptr;
    QListWidget *lvAttachedDocs = nullptr;
    QSplitter *splVert = nullptr, *splHorz = nullptr, *splHorzComments = nullptr;
    QWidget *pnlDetails = nullptr;

private:
    const std::vector<TFileData> &FolderFiles(int32_t FolderID);
    void FillTree(bool SelectFiltered = false);
    void SortLevel(QTreeWidgetItem *Parent);
    std::map<int32_t, std::vector<TFileData>> FFolderFiles;
    std::map<std::pair<int32_t, int32_t>, QImage> FThumbs; // by file id and page
};

extern QPointer<TDataBaseForm> DataBaseForm;
// Creates the window when needed and shows it.
void DBShowForm();
