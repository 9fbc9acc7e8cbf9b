#pragma once
// Orderings of the database window's folders and files. A level's keys are
// read once and sorted stably; every comparison is a true ordering: numbers
// compare exactly, numbers go before texts, texts before entries without a
// key, and equal keys by id.
#include "core/Img_H.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TDataBase;

struct TDbSortKey {
    enum TKind : uint8_t { skNumber, skText, skNone };
    TKind Kind = skNone;
    double Number = 0;
    QString Text; // case-folded
    bool HasSub = false;
    double Sub = 0; // a second key: the height of Size, the number after a name
    int32_t ID = 0;
};

// Negative when A goes first. The direction turns the keys round, never the
// ids of equal keys.
int32_t DbCompareKeys(const TDbSortKey &A, const TDbSortKey &B, bool Ascending);
// The positions of Keys in their order.
std::vector<size_t> DbSortOrder(const std::vector<TDbSortKey> &Keys, bool Ascending);

// A folder of the tree as the ordering reads it.
struct TDbFolderEntry {
    int32_t FolderID = 0;
    QString Text; // the node's text
};
// The keys of sibling folders by FolderSortField ("Name", "Created",
// "Modified", "Comments", "FilesCount" or a user column, any case): one read
// of their rows. A user column's value is a number when it reads as one in
// the program's number format. Raises EDbError.
std::vector<TDbSortKey> DbFolderSortKeys(const TDataBase &Db, const QString &Field,
                                         const std::vector<TDbFolderEntry> &Folders);

// One entry of a folder's file list: a stored file, or a page of one.
struct TFileData {
    int32_t FileID = -1; // -1: a folder shown in the list
    int32_t FolderID = -1;
    int32_t Tag = 0;
    QString Caption;
    QString FileName;
    QString Path;      // relative to the files folder
    double dtAdded = 0; // milliseconds since the epoch; 0 none
    bool HasAdded = false;
    bool PartOfSerie = false;
    int32_t Page = 0;
    bool Missing = false;
    bool HasDocuments = false;
    std::shared_ptr<TDataHdrImg> DataHdr;
    std::shared_ptr<TFileHdrImg> FileHdr;
    std::vector<int32_t> ToolTypes;
};

// The key of a file entry by file field index (-1: the order of entry).
TDbSortKey DbFileSortKey(const TFileData &F, int32_t Index);
// Sorts by FileSortIndex and FileSortAscending; the pages of a file keep
// their order.
void DbSortFiles(std::vector<const TFileData *> &Files);
// A text column's date ("yyyy-MM-ddTHH:mm:ss.zzz" and other ISO forms) as
// milliseconds since the epoch; false when it is none.
bool DbDateMs(const QVariant &Value, double &Ms);
