/*
 * Holds the database window's layout and sorting state as plain globals, and the table of file
 * fields that menus and sorting address by index. DataBaseCfgInit puts everything back to its
 * start value, so values loaded earlier are lost when it runs again.
 */
#include "database/DataBaseCfg_L.h"

std::vector<TCustomList> FileFields;
QString BackupPath;
QString FolderSortField;
bool FolderSortAscending = true;
int32_t FileSortIndex = -1;
bool FileSortAscending = true;
int32_t DBWndLeft = -1, DBWndTop = -1, DBWndWidth = -1, DBWndHeight = -1;
int32_t TreeWidth = -1;
bool PanelVisible = true;
int32_t PanelHeight = -1;
int32_t ListHeight = -1;
bool ListVisible = true;
bool AttachedDocsVisible = true;
QString DBConfigFileName;

void DataBaseCfgInit()
{
    // The order must follow the ff constants, because a field's position here becomes its index in
    // FileFields.
    static const char *const Names[ffCount] = {"File Name",    "Name",        "Added",     "Created", "Magnification",
                                               "Exposure, ms", "High Voltage", "Energy loss", "Spc. magn.",
                                               "Data type",    "Size",        "Comment",   "Author",  "Tools"};
    FileFields.clear();
    // The two fields excluded by the condition start unchecked, which hides them from the sort
    // menu.
    for (int32_t I = 0; I < ffCount; ++I)
        FileFields.push_back({QString::fromLatin1(Names[I]), I != ffSpcMagn && I != ffTools});
    BackupPath.clear();
    FolderSortField.clear();
    FolderSortAscending = true;
    FileSortIndex = -1;
    FileSortAscending = true;
    DBWndLeft = DBWndTop = DBWndWidth = DBWndHeight = -1;
    TreeWidth = -1;
    PanelVisible = true;
    PanelHeight = -1;
    ListHeight = -1;
    ListVisible = true;
    AttachedDocsVisible = true;
    DBConfigFileName.clear();
}

int32_t FileFieldIndexOf(const QString &Name)
{
    // The stored, untranslated names are compared; with duplicates the first one wins.
    for (size_t I = 0; I < FileFields.size(); ++I)
        if (FileFields[I].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return int32_t(I);
    return -1;
}
