#pragma once
// The image catalogue: one SQLite file with FoldersTable, FilesTable,
// AttachTable and ServiceTable, and beside it the files folder (the file's
// path less ".db", then "/") with a directory per folder holding the stored
// copies, as ".cf" copies in a protected catalogue. The tables keep no
// cascades: deleting is the program's. Each command is one transaction; files
// are removed only after its commit, and the copies of a command that rolls
// back are removed again, so a killed program leaves the catalogue whole.
// Every value is bound; names and paths read from the file are resolved
// inside the files folder or taken as missing. Main thread only.
#include "core/Errors_L.h"
#include "database/DataBaseFilter_L.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtSql/QSqlQuery>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QSqlDatabase;
class QSqlRecord;
class QTemporaryDir;
struct TDbIdList;

// A statement the engine refused; the command that ran it rolls back.
class EDbError : public EPictoraError {
public:
    using EPictoraError::EPictoraError;
};

// The position of the record's column named Name (any case), -1 when none.
int32_t FieldIndexOf(const QSqlRecord &Record, const QString &Name);

// The statements that make a catalogue.
extern const char *const DbCreateFoldersTbl;
extern const char *const DbCreateFilesTbl;
extern const char *const DbCreateAttachTbl;
extern const char *const DbCreateServiceTbl;
extern const char *const DbAlterServiceTbl;
// Rounds of the password check.
constexpr int32_t DbProtectionRounds = 100000;

// A node of the folder tree: the database node first (FolderID 0, ParentID
// -1), then the folders depth first, each level in the table's order.
struct TFolderNode {
    int32_t FolderID = 0;
    int32_t ParentID = -1;
    QString Name;
    int32_t Parent = -1; // index of the parent node
    int32_t Level = 0;
};

struct TFileRow {
    int32_t ID = 0;
    int32_t FolderID = 0;
    QString Path;
    QString Name;
    QString Added;
    QString Comments;
};

struct TAttachRow {
    int32_t ID = 0;
    int32_t FileID = 0;
    QString Name;
};

// One row as its table holds it: the column names and values in table
// order; no names when there is no such row.
struct TDbRecord {
    QStringList Names;
    QVariantList Values;
    bool Found() const { return !Names.isEmpty(); }
    // The value of the first column named Name (any case); invalid when none.
    QVariant Value(const QString &Name) const;
};

// What an adding command did. Failed names the sources that could not be
// stored (with Error the reason of the first); nothing is kept of a batch
// that was cancelled or refused by the engine.
struct TAddResult {
    std::vector<int32_t> IDs; // rows made, in the order of the sources stored
    QStringList Stored;       // their paths relative to the files folder
    QStringList Failed;
    QString Error;
    bool Cancelled = false;
    bool Committed = false;
};

// Called after each item of a batch with the number done; false cancels.
using TDbProgress = std::function<bool(int32_t Done)>;

class TDataBase {
public:
    TDataBase();
    ~TDataBase();
    TDataBase(const TDataBase &) = delete;
    TDataBase &operator=(const TDataBase &) = delete;

    // Writes an empty catalogue at Path (which must not exist): the four
    // tables with their indexes, the password check when Password is not
    // empty, and its files folder. False with Error on failure (nothing left).
    static bool DbCreateCatalogue(const QString &Path, const QString &Password, QString *Error = nullptr);
    // The files folder of a catalogue file.
    static QString FilesFolderOf(const QString &Path);

    // Asked for the password of a protected catalogue; false refuses.
    std::function<bool(QString &Password)> AskPassword;

    // The engine's driver is there: catalogues can be opened at all.
    static bool DriverAvailable();

    // Connects and fills the state; false with FLastError.
    bool OpenDatabase(const QString &Path);
    bool ConnectDatabase(const QString &Path);
    void CloseDatabase();
    bool IsOpen() const;
    QSqlDatabase Db() const;

    QString FFileDB;        // the catalogue file, empty when none is open
    QString FPathToDBFiles; // its files folder, ending in "/"
    bool FReadOnly = false; // reached through a private copy; no editing
    QString FUserTempDir;   // the private folder, ending in "/"
    bool FPasswordProtected = false;
    QString FPassword;
    QString FLastError;

    // ---- statements ----
    // Runs Sql with Values bound; raises EDbError.
    QSqlQuery Exec(const QString &Sql, const QVariantList &Values = {}) const;
    QSqlQuery Exec(const TSqlCond &Cond) const;

    // ---- paths ----
    // The folder's directory relative to the files folder ("Samples/Grids/",
    // "" for 0); false when a name on the way is no plain name, the chain
    // loops, or a folder is missing on the way.
    bool GetFolderPath(int32_t FolderID, QString &Path) const;
    QString GetFolderPath(int32_t FolderID) const;
    // Files folder + Rel when every part of Rel is a plain name; else "".
    QString ResolveStored(const QString &Rel) const;
    // The stored copy's file on disk (".cf" in a protected catalogue when
    // there is one, else the plain name); "" when missing or outside.
    QString StoredCopyOf(const QString &Rel) const;
    // files folder + directory of Path + "/" + Name + "/"; "" when outside.
    QString AttachmentDir(const TFileRow &File) const;

    // ---- reading ----
    std::vector<TFolderNode> BuildFolderTree(); // under the applied filter
    // The node to select after a rebuild: with SelectFiltered the first
    // folder matching the SQL part, else the first folder; the top otherwise.
    int32_t SelectAfterRebuild(const std::vector<TFolderNode> &Nodes, bool SelectFiltered) const;
    // The folder's files under the applied file condition.
    std::vector<TFileRow> FolderFiles(int32_t FolderID) const;
    bool FileRow(int32_t FileID, TFileRow &Row) const;
    std::vector<TAttachRow> Attachments(int32_t FileID) const;
    // The whole row of a folder or file, user fields included (DataBase_L_Rows.cpp).
    TDbRecord FolderRecord(int32_t FolderID) const;
    TDbRecord FileRecord(int32_t FileID) const;
    // The number of file rows of the folder, under no filter.
    int32_t FolderFileCount(int32_t FolderID) const;
    // The same for several folders at once; a folder without files is not listed.
    std::unordered_map<int32_t, int32_t> FolderFileCounts(const std::vector<int32_t> &FolderIDs) const;
    // The folders' values of Column (any case) by id; false when
    // FoldersTable has no such column.
    bool FolderColumnValues(const QString &Column, const std::vector<int32_t> &FolderIDs,
                            std::unordered_map<int32_t, QVariant> &Values) const;
    // A plain file to read the stored copy of Rel from (deciphered into the
    // private folder in a protected catalogue); "" when missing or not
    // readable. ReleaseReadable removes a deciphered one.
    QString ReadableStored(const QString &Rel);
    void ReleaseReadable(const QString &Plain);

    // ---- adding ----
    // A folder under Parent named NewName ("<$New Folder$>" translated when
    // empty), numbered after it when taken; its id, -1 when refused.
    int32_t AddSubFolderToFolder(int32_t Parent, const QString &NewName);
    // Stores the sources in the folder's directory, photo[1].tif beside
    // photo.tif, and records them, all in one transaction.
    TAddResult AddFilesToFolder(int32_t FolderID, const QStringList &Files, const TDbProgress &Progress = {});
    // Copies documents into the file's attachment directory (report1.pdf
    // beside report.pdf) and records them.
    TAddResult AttachDocuments(int32_t FileID, const QStringList &Files);
    void TouchFolderModified(int32_t FolderID);

    // ---- deleting ----
    // The folder, its files with their documents and copies, every folder
    // under it and its directory. Never the top (0).
    bool DeleteFolderTree(int32_t FolderID);
    // The files' documents, copies (unless KeepStored) and rows.
    bool DeleteFiles(const std::vector<int32_t> &IDs, bool KeepStored, const TDbProgress &Progress = {});
    bool DetachDocument(int32_t AttachID);

    // ---- editing (DataBase_L_Edit.cpp) ----
    // Gives the file's stored copy (and its documents' folder) the name
    // NewName with the old extension, then its row; refused (false with
    // FLastError) for a name that is no plain name or is taken. The row
    // changes only after the copy moved; the copy moves back when the row
    // can not be written.
    bool RenameStoredFile(int32_t FileID, const QString &NewName);
    // Sets a folder's Comments or user field to Value (empty: NULL) and its
    // Modified to now; false for a fixed column other than Comments.
    bool SetFolderValue(int32_t FolderID, const QString &Column, const QString &Value);
    // FoldersTable's column names, in table order.
    QStringList FolderColumns() const;
    // A user field (a text column of up to 255 characters) named Name;
    // false when the name is empty or taken (any case).
    bool AddFolderField(const QString &Name);
    // The field Old as New, its values kept, now the last column; one
    // transaction, so a failure leaves Old as it was.
    bool RenameFolderField(const QString &Old, const QString &New);
    // The user fields Names with their values; never a fixed column.
    bool DropFolderFields(const QStringList &Names);

    // ---- filtering ----
    TFilterDB FFilterDB;
    bool FFiltered = false;
    std::vector<int32_t> FFilteredFolders;
    void ApplyFilters(const TFilterDB &Filter);
    bool FolderPassesFilter(int32_t FolderID);
    void ComputeFilteredFolders();

    // Runs after a command's commit, before its files are removed (a seam
    // for tests that stop the program there).
    std::function<void()> AfterCommitHook;

private:
    struct TTransaction;
    void PrepareConnection(QSqlDatabase &Db);
    bool RunCommand(const std::function<void(TTransaction &)> &Body);
    QString UniqueStoredName(const QString &Dir, const QString &Rel, const QString &Base, const QString &Ext) const;
    // A statement prepared once per connection and run with Values; the
    // reference stays valid until the next run of the same text.
    QSqlQuery &Prepared(const QString &Sql, const QVariantList &Values) const;
    bool RelHasRow(const QString &Rel) const;
    bool DocumentHeld(const TFileRow &File, const QString &Name) const;
    void CollectFileDeletes(int32_t FileID, bool KeepStored, TTransaction &T);
    void DeleteTree(int32_t FolderID, std::unordered_set<int32_t> &Visited, TTransaction &T);
    void AddFolderWithAncestors(TDbIdList &List, int32_t FolderID) const;
    QString PrivateDir();

    bool FFilterComputed = false;
    std::unordered_set<int32_t> FFilteredSet;

    QString FConnection;
    mutable QHash<QString, QSqlQuery> FPrepared;
    std::unique_ptr<QTemporaryDir> FPrivate;
};

// One of the six columns every folder row has (any case).
bool DbIsFixedFolderColumn(const QString &Name);
// A name a new user field may have: not blank, at most 255 characters, no
// double quote (the driver drops those from column names) and no NUL.
bool DbFieldNameUsable(const QString &Name);
// A name usable as one part of a stored path: not empty, not "." or "..",
// without "/", "\" or NUL.
bool DbPlainName(const QString &Name);
// The free stored name for Name in Dir by the numbering of saved buffer
// items: Sample.tif, Sample[1].tif ...; a name already numbered continues
// after its number with its stem. Taken: the file, or its ".cf" when Protected.
QString DbNumberedName(const QString &Dir, const QString &Name, const QString &Ext, bool Protected);
