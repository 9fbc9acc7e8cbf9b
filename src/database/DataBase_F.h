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
    void FillTree();
    void SortLevel(QTreeWidgetItem *Parent);
    std::map<int32_t, std::vector<TFileData>> FFolderFiles;
    std::map<std::pair<int32_t, int32_t>, QImage> FThumbs; // by file id and page
};

extern QPointer<TDataBaseForm> DataBaseForm;
// Creates the window when needed and shows it.
void DBShowForm();
