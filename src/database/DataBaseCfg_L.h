#pragma once
// The database window's program-wide settings: they exist before the window
// and are read and written by the settings file (DBConfig_L). Main thread only.
#include <QtCore/QString>

#include <cstdint>
#include <vector>

// One file field: a details row of a file and a sort key of the file list.
struct TCustomList {
    QString Name;
    bool Checked = true;
};

// The file fields by index (the index is what sorting and the details use).
extern std::vector<TCustomList> FileFields;
enum : int32_t {
    ffFileName = 0,
    ffName,
    ffAdded,
    ffCreated,
    ffMagnification,
    ffExposure,
    ffHighVoltage,
    ffEnergy,
    ffSpcMagn,
    ffDataType,
    ffSize,
    ffComment,
    ffAuthor,
    ffTools,
    ffCount
};

extern QString BackupPath;
// A FoldersTable column or "FilesCount"; empty: the folders are not sorted.
extern QString FolderSortField;
extern bool FolderSortAscending;
// Index into FileFields; -1: no sorting.
extern int32_t FileSortIndex;
extern bool FileSortAscending;
// The window's rectangle; -1: not set.
extern int32_t DBWndLeft, DBWndTop, DBWndWidth, DBWndHeight;
extern int32_t TreeWidth;
extern bool PanelVisible;
extern int32_t PanelHeight;
extern int32_t ListHeight;
extern bool ListVisible;
extern bool AttachedDocsVisible;
// The settings file last read with a Window/Details element.
extern QString DBConfigFileName;

// The start values, FileFields included.
void DataBaseCfgInit();
// The index of the file field named Name (any case), -1 when none.
int32_t FileFieldIndexOf(const QString &Name);
