// Renaming stored files, folder values and the user fields of FoldersTable.
#include "database/DataBaseCrypt_L.h"
#include "database/DataBase_L.h"
#include "services/LanguageTranslator_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Moves, copies and new directories of a command, undone in reverse order
// unless kept.
struct TMoves {
    // Each entry reverses one step that succeeded; a step that failed adds nothing, so a run
    // broken off halfway undoes just what it did.
    std::vector<std::function<void()>> Undo;
    bool Keep = false;
    bool Move(const QString &From, const QString &To)
    {
        // Qt's rename does not overwrite: an existing target makes it fail, and nothing is
        // recorded. RenameStoredFile also passes directories here.
        if (!QFile::rename(From, To))
            return false;
        Undo.push_back([From, To] { QFile::rename(To, From); });
        return true;
    }
    bool Copy(const QString &From, const QString &To)
    {
        if (!QFile::copy(From, To))
            return false;
        Undo.push_back([To] { QFile::remove(To); });
        return true;
    }
    bool MakeDir(const QString &Dir)
    {
        if (!QDir().mkdir(Dir))
            return false;
        // rmdir removes only an empty directory, so the files put into it later must be undone
        // before it.
        Undo.push_back([Dir] { QDir().rmdir(Dir); });
        return true;
    }
    ~TMoves()
    {
        if (Keep)
            return;
        // After MakeDir, Copy, Move the order is: move back, remove the copy, remove the
        // directory.
        for (auto It = Undo.rbegin(); It != Undo.rend(); ++It)
            (*It)();
    }
};

} // namespace

bool DbIsFixedFolderColumn(const QString &Name)
{
    for (const char *F : {"ID", "Created", "Modified", "ParentFolder", "Name", "Comments"})
        if (Name.compare(QLatin1String(F), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool DbFieldNameUsable(const QString &Name)
{
    // The size counts UTF-16 units, so a character outside the basic plane counts as two.
    return !Name.trimmed().isEmpty() && Name.size() <= 255 && !Name.contains(QLatin1Char('"')) &&
           !Name.contains(QChar(0));
}

// Works in three stages: every check and query first, then the moves on disk, then the row in a
// transaction. A refusal in the first stage has touched nothing; a later failure is undone by
// TMoves when the method returns.
bool TDataBase::RenameStoredFile(int32_t FileID, const QString &NewName)
{
    FLastError.clear();
    TFileRow File;
    try {
        if (!IsOpen() || FReadOnly || !FileRow(FileID, File)) {
            FLastError = QStringLiteral("The file can not be renamed");
            return false;
        }
    } catch (const EDbError &E) {
        FLastError = QString::fromUtf8(E.what());
        return false;
    }
    // A name with blanks at either end is refused, not trimmed.
    if (!DbPlainName(NewName) || NewName.trimmed() != NewName) {
        FLastError = QStringLiteral("Not a file name: %1").arg(NewName);
        return false;
    }
    const QString Old = ResolveStored(File.Path);
    if (Old.isEmpty()) {
        FLastError = QStringLiteral("The stored file lies outside the files folder");
        return false;
    }
    // The suffix is what follows the last dot, and NewName is taken whole: "Samples/a.tif" renamed
    // to "b" becomes "Samples/b.tif", but renamed to "b.tif" it becomes "Samples/b.tif.tif". A
    // file without a suffix gets no dot.
    const QFileInfo Fi(File.Path);
    const QString Suffix = Fi.suffix();
    const int32_t Slash = int32_t(File.Path.lastIndexOf(QLatin1Char('/')));
    const QString Dir = Slash < 0 ? QString() : File.Path.left(Slash + 1);
    const QString Rel = Dir + NewName + (Suffix.isEmpty() ? QString() : QLatin1Char('.') + Suffix);
    // Both must match. A row with Path "Samples/a.tif" and Name "x" renamed to "a" goes on: its
    // copy stays where it is, while its documents' directory and its row still change.
    if (Rel == File.Path && NewName == File.Name)
        return true;
    const QString New = ResolveStored(Rel);
    // The copy as it is on disk: the cipher in a protected catalogue.
    const QString Ext = FPasswordProtected && QFileInfo(Old + StoredCryptExt).isFile() ? StoredCryptExt : QString();
    const QString OldDocs = AttachmentDir(File);
    TFileRow Renamed = File;
    Renamed.Path = Rel;
    Renamed.Name = NewName;
    const QString NewDocs = AttachmentDir(Renamed);
    const bool HasDocs = !OldDocs.isEmpty() && QFileInfo(OldDocs).isDir();
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    const auto Taken = [&](const QString &P) { return QFileInfo::exists(P) || QFileInfo(P).isSymLink(); };
    bool RowTaken = false;
    // Files of one folder and one name share their documents' directory:
    // while another file keeps it, only this file's documents go, as copies
    // where another file's row names the same document.
    bool Shared = false;
    std::vector<std::pair<QString, bool>> OwnDocs; // name, also another file's
    try {
        // A row claims its path even when its copy is missing on disk, so the disk tests alone are
        // not enough.
        RowTaken = Rel != File.Path && RelHasRow(Rel);
        if (HasDocs && OldDocs != NewDocs) {
            Shared = Exec(QStringLiteral("SELECT 1 FROM FilesTable WHERE FolderID = ? AND Name = ? AND ID <> ? LIMIT 1"),
                          {File.FolderID, File.Name, FileID})
                         .next();
            // The list stays empty unless the directory is shared; otherwise the directory moves
            // as a whole and no single names are needed.
            for (const TAttachRow &A : Shared ? Attachments(FileID) : std::vector<TAttachRow>())
                OwnDocs.emplace_back(
                    A.Name, Exec(QStringLiteral("SELECT 1 FROM AttachTable A JOIN FilesTable F ON A.FileID = F.ID "
                                                "WHERE A.Name = ? AND F.FolderID = ? AND F.Name = ? AND F.ID <> ? "
                                                "LIMIT 1"),
                                 {A.Name, File.FolderID, File.Name, FileID})
                                .next());
        }
    } catch (const EDbError &E) {
        FLastError = QString::fromUtf8(E.what());
        return false;
    }
    // Both the plain and the enciphered form of the new path must be free, whichever one this file
    // has. An empty New or NewDocs means the path did not resolve inside the files folder.
    if (New.isEmpty() || (Rel != File.Path && (Taken(New) || Taken(New + StoredCryptExt) || RowTaken)) ||
        (HasDocs && OldDocs != NewDocs && (NewDocs.isEmpty() || Taken(NewDocs)))) {
        FLastError = QStringLiteral("The name is taken: %1").arg(NewName);
        return false;
    }
    // Tested even when only the row would change, and before anything is moved.
    if (!QFileInfo(Old + Ext).isFile()) {
        FLastError = QStringLiteral("The stored file is missing: %1").arg(File.Path);
        return false;
    }
    // From here on, each return undoes the steps done so far unless Keep is set.
    TMoves Moves;
    bool Moved = Rel == File.Path || Moves.Move(Old + Ext, New + Ext);
    if (Moved && HasDocs && OldDocs != NewDocs) {
        // The whole directory goes, with whatever else lies in it; chopped(1) takes off the
        // trailing "/".
        if (!Shared)
            Moved = Moves.Move(OldDocs.chopped(1), NewDocs.chopped(1));
        else {
            Moved = Moves.MakeDir(NewDocs.chopped(1));
            for (const auto &[Name, Held] : OwnDocs) {
                if (!Moved)
                    break;
                // A document whose name is not plain or whose file is missing is passed over and
                // does not stop the rename. A held one is copied, so the other file still finds it
                // under the old name.
                if (DbPlainName(Name) && QFileInfo(OldDocs + Name).isFile())
                    Moved = Held ? Moves.Copy(OldDocs + Name, NewDocs + Name)
                                 : Moves.Move(OldDocs + Name, NewDocs + Name);
            }
        }
    }
    if (!Moved) {
        FLastError = QStringLiteral("Can not move the stored file to %1").arg(Rel);
        return false;
    }
    // Only a successful command keeps the moves; when it fails, Keep stays false and the files go
    // back to match the unchanged row.
    Moves.Keep = RunCommand([&](TTransaction &) {
        Exec(QStringLiteral("UPDATE FilesTable SET [Path] = ?, [Name] = ? WHERE ID = ?"), {Rel, NewName, FileID});
        TouchFolderModified(File.FolderID);
    });
    return Moves.Keep;
}

// A column name can not be bound as a value, so it must be one the table really has before it is
// quoted into the statement. Comments is accepted in any case, a user field only as spelled in the
// table.
bool TDataBase::SetFolderValue(int32_t FolderID, const QString &Column, const QString &Value)
{
    const bool Comments = Column.compare(QLatin1String("Comments"), Qt::CaseInsensitive) == 0;
    if (!Comments && (DbIsFixedFolderColumn(Column) || !FolderColumns().contains(Column))) {
        FLastError = QStringLiteral("Not a field of the folders: %1").arg(Column);
        return false;
    }
    return RunCommand([&](TTransaction &) {
        // An UPDATE that matches no row is no error to the engine, so a missing folder is detected
        // here and the throw ends the command.
        if (!Exec(QStringLiteral("SELECT 1 FROM FoldersTable WHERE ID = ?"), {FolderID}).next())
            throw EDbError("The folder does not exist");
        // An empty value is no value: the filter's empty field finds it.
        const QVariant V = Value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(Value);
        Exec(QStringLiteral("UPDATE FoldersTable SET %1 = ? WHERE ID = ?").arg(SqlQuoteName(Column)), {V, FolderID});
        TouchFolderModified(FolderID);
    });
}

QStringList TDataBase::FolderColumns() const
{
    // With no catalogue open the list is empty, so a rename finds no old field and is refused.
    QStringList Names;
    if (!IsOpen())
        return Names;
    // As values: the driver's column headers lose their double quotes.
    QSqlQuery Q = Exec(QStringLiteral("SELECT name FROM pragma_table_info('FoldersTable') ORDER BY cid"));
    while (Q.next())
        Names << Q.value(0).toString();
    return Names;
}

namespace {

// SQLite takes "Scale" and "scale" for the same column, so the comparison ignores case.
bool HasColumn(const QStringList &Columns, const QString &Name)
{
    return Columns.contains(Name, Qt::CaseInsensitive);
}

} // namespace

bool TDataBase::AddFolderField(const QString &Name)
{
    if (!DbFieldNameUsable(Name) || HasColumn(FolderColumns(), Name)) {
        FLastError = QStringLiteral("The field exists already: %1").arg(Name);
        return false;
    }
    // Statements kept open would hold the table.
    FPrepared.clear();
    // Existing folders have NULL in the new column.
    return RunCommand([&](TTransaction &) {
        Exec(QStringLiteral("ALTER TABLE FoldersTable ADD %1 VARCHAR(255)").arg(SqlQuoteName(Name)));
    });
}

bool TDataBase::RenameFolderField(const QString &Old, const QString &New)
{
    const QStringList Columns = FolderColumns();
    // Old must be spelled as in the table, while New may not match any column in any case; so
    // changing "scale" to "Scale" is refused too.
    if (DbIsFixedFolderColumn(Old) || !Columns.contains(Old) || !DbFieldNameUsable(New) || HasColumn(Columns, New)) {
        FLastError = QStringLiteral("The field can not be renamed to %1").arg(New);
        return false;
    }
    FPrepared.clear();
    return RunCommand([&](TTransaction &) {
        const QString O = SqlQuoteName(Old), N = SqlQuoteName(New);
        Exec(QStringLiteral("ALTER TABLE FoldersTable ADD %1 VARCHAR(255)").arg(N));
        // Without WHERE this copies the value of every folder, and it must come before the DROP.
        // Both names go in with one arg() call: chained calls would also replace a "%2" occurring
        // inside the first name.
        Exec(QStringLiteral("UPDATE FoldersTable SET %1 = %2").arg(N, O));
        Exec(QStringLiteral("ALTER TABLE FoldersTable DROP COLUMN %1").arg(O));
    });
}

bool TDataBase::DropFolderFields(const QStringList &Names)
{
    const QStringList Columns = FolderColumns();
    // All names are checked before anything is dropped, so one unknown or fixed name refuses the
    // whole list.
    for (const QString &N : Names)
        if (DbIsFixedFolderColumn(N) || !Columns.contains(N)) {
            FLastError = QStringLiteral("Not a field of the folders: %1").arg(N);
            return false;
        }
    FPrepared.clear();
    return RunCommand([&](TTransaction &) {
        for (const QString &N : Names)
            Exec(QStringLiteral("ALTER TABLE FoldersTable DROP COLUMN %1").arg(SqlQuoteName(N)));
    });
}
