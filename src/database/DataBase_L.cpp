/*
 * Keeps a picture catalogue in an SQLite file, with the picture files themselves in a folder
 * beside it. OpenDatabase connects, checks the password and updates an older schema; the tree,
 * file and attachment readers then work on that one connection. Changes run as a body inside
 * RunCommand, which pairs the SQL transaction with lists of files to remove on rollback or after
 * commit, so rows and disk stay in step. Filtering is lazy: ApplyFilters stores the criteria, and
 * the next BuildFolderTree works out which folders pass.
 */
#include "database/DataBase_L.h"

#include "core/Service_L.h"
#include "database/DataBaseCrypt_L.h"
#include "files/ImgFile_L.h"
#include "core/Img_H.h"
#include "services/LanguageTranslator_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QPasswordDigestor>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

// Ids in the order they came, each once.
struct TDbIdList {
    // Ids and Set must hold the same ids, so entries go in through Add; Ids keeps the order, Set
    // makes Has quick.
    std::vector<int32_t> Ids;
    std::unordered_set<int32_t> Set;
    bool Has(int32_t Id) const { return Set.count(Id) != 0; }
    void Add(int32_t Id)
    {
        if (Set.insert(Id).second)
            Ids.push_back(Id);
    }
};

// ParentFolder is 0 for a folder at the top of the tree, which has no row of its own. Name is also
// the name of the folder's directory on disk, hence the DbPlainName checks wherever a path is
// built from it.
const char *const DbCreateFoldersTbl =
    "CREATE TABLE [FoldersTable] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [Created] DATETIME, [Modified] DATETIME, "
    "[ParentFolder] INT, [Name] NVARCHAR(255), [Comments] NVARCHAR(255))";
// Path is relative to the files folder, uses '/' and leaves out StoredCryptExt even when the copy
// on disk is encrypted; StoredCopyOf adds the extension when it looks for the file. Name is the
// title shown and can differ from the file name in Path.
const char *const DbCreateFilesTbl =
    "CREATE TABLE [FilesTable] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [FolderID] INT, [Added] DATETIME, "
    "[Path] NVARCHAR(255), [Name] NVARCHAR(255), [Comments] NVARCHAR(255))";
const char *const DbCreateAttachTbl =
    "CREATE TABLE [AttachTable] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [FileID] INT, [Name] NVARCHAR(255))";
const char *const DbCreateServiceTbl =
    "CREATE TABLE [ServiceTable] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [LastBackup] DATETIME)";
const char *const DbAlterServiceTbl = "ALTER TABLE ServiceTable ADD LastBackup DATETIME";

namespace {

// Made by DbCreateCatalogue alone; opening an older catalogue does not add them, so no query may
// depend on them being there. FilesPath serves the lookups by exact path and the path range test
// in RunCommand.
const char *const DbCreateIndexes[] = {
    "CREATE INDEX [FoldersParentFolder] ON [FoldersTable] ([ParentFolder])",
    "CREATE INDEX [FilesFolderID] ON [FilesTable] ([FolderID])",
    "CREATE INDEX [FilesPath] ON [FilesTable] ([Path])",
    "CREATE INDEX [AttachFileID] ON [AttachTable] ([FileID])",
};
// Exists in protected catalogues only, and its presence is what makes PrepareConnection ask for a
// password. It holds a value derived from the password, not the password itself.
const char *const DbCreateProtectionTbl =
    "CREATE TABLE [ProtectionTable] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [Salt] BLOB, [Rounds] INT, [Check] BLOB)";
constexpr int32_t DbCheckLength = 32;
// Upper limit for the round count read from a file, so that a damaged value can not keep the
// program deriving a key for ages.
constexpr int32_t DbRoundsMax = 1000000;
const QString DbSection = QStringLiteral("DataBaseForm");

int DbConnectionCounter = 0;

// Each connection gets a name of its own, because addDatabase with a name already in use replaces
// the connection that had it.
QString NewConnectionName() { return QStringLiteral("pictora-catalogue-%1").arg(++DbConnectionCounter); }

// PBKDF2 with SHA-256 over the UTF-8 bytes of the password. Creation and opening must both come
// through here, since a change in encoding, hash or length would make the stored checks of
// existing catalogues stop matching.
QByteArray PasswordCheck(const QString &Password, const QByteArray &Salt, int32_t Rounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, Password.toUtf8(), Salt, Rounds,
                                              DbCheckLength);
}

// Runs one statement on Db, raising on failure.
QSqlQuery RunOn(const QSqlDatabase &Db, const QString &Sql, const QVariantList &Values = {})
{
    // Forward-only has to be set before the statement runs. Callers therefore step with next() and
    // can not go back to an earlier row. Values fill the "?" marks in order.
    QSqlQuery Q(Db);
    Q.setForwardOnly(true);
    if (!Q.prepare(Sql))
        throw EDbError(Q.lastError().text().toStdString());
    for (const QVariant &V : Values)
        Q.addBindValue(V);
    if (!Q.exec())
        throw EDbError(Q.lastError().text().toStdString());
    return Q;
}

void SetPragmas(const QSqlDatabase &Db)
{
    // A rollback journal written through at every commit: a killed program
    // leaves the last committed state.
    RunOn(Db, QStringLiteral("PRAGMA journal_mode=DELETE"));
    RunOn(Db, QStringLiteral("PRAGMA synchronous=FULL"));
}

// Col may be the -1 that FieldIndexOf gives for a missing column; it then reads as 0, or as empty
// text in TextAt.
int32_t IntAt(const QSqlQuery &Q, int32_t Col) { return Col < 0 ? 0 : Q.value(Col).toInt(); }
QString TextAt(const QSqlQuery &Q, int32_t Col) { return Col < 0 ? QString() : Q.value(Col).toString(); }

bool SameFile(const QString &A, const QString &B)
{
    // canonicalFilePath is empty for a file that does not exist, so two missing files do not count
    // as the same one.
    const QString Ca = QFileInfo(A).canonicalFilePath();
    return !Ca.isEmpty() && Ca == QFileInfo(B).canonicalFilePath();
}

// The same test for many sources against one folder: the folders' real
// paths are looked up once each.
class TSameInDir {
public:
    explicit TSameInDir(const QString &Dir) : FDir(QFileInfo(Dir).canonicalFilePath()) {}
    bool operator()(const QString &Src, const QString &Name)
    {
        // The cheap name comparison comes first, so sources with another name cost no disk lookup.
        // An empty FDir means the folder does not exist, and then nothing can lie in it.
        const QFileInfo Fi(Src);
        if (Fi.fileName() != Name || FDir.isEmpty())
            return false;
        // Sources picked together mostly share a parent directory; its real path is kept in FReal
        // under the path as written.
        const QString Parent = Fi.absolutePath();
        auto It = FReal.find(Parent);
        if (It == FReal.end())
            It = FReal.insert(Parent, QFileInfo(Parent).canonicalFilePath());
        // A link in the folder's place is compared by what it names.
        return It.value() == FDir ? !Fi.isSymLink() || SameFile(Src, FDir + QLatin1Char('/') + Name) : false;
    }

private:
    QString FDir;
    QHash<QString, QString> FReal;
};

// The command was cancelled by its caller: roll back without an error.
struct TDbCancelled {};


// Every folder's directory relative to the files folder, read in one pass;
// folders without a sound path are left out.
QSet<QString> AllFolderPaths(const QSqlDatabase &Db)
{
    struct TRow {
        int32_t Parent;
        QString Name;
    };
    std::unordered_map<int32_t, TRow> Rows;
    QSqlQuery Q = RunOn(Db, QStringLiteral("SELECT ID, ParentFolder, Name FROM FoldersTable"));
    while (Q.next())
        Rows[Q.value(0).toInt()] = {Q.value(1).toInt(), Q.value(2).toString()};
    QSet<QString> Paths;
    // Each folder is walked up to the top, putting names in front: with 5 "2020" under 2 "Trips"
    // under 0, the walk gives "2020/", then "Trips/2020/". A missing parent, a loop or a name that
    // is not plain makes the path unsound. Every path ends in '/', which the prefix test in
    // RunCommand relies on.
    for (const auto &Entry : Rows) {
        QString Path;
        std::unordered_set<int32_t> Seen;
        bool Sound = true;
        for (int32_t Id = Entry.first; Sound && Id > 0;) {
            const auto It = Rows.find(Id);
            Sound = It != Rows.end() && Seen.insert(Id).second && DbPlainName(It->second.Name);
            if (Sound) {
                Path.prepend(It->second.Name + QLatin1Char('/'));
                Id = It->second.Parent;
            }
        }
        if (Sound)
            Paths.insert(Path);
    }
    return Paths;
}

} // namespace

// Compares without case, as SQLite does with column names. Gives -1 when no column matches, which
// IntAt and TextAt accept.
int32_t FieldIndexOf(const QSqlRecord &Record, const QString &Name)
{
    for (int K = 0; K < Record.count(); ++K)
        if (Record.fieldName(K).compare(Name, Qt::CaseInsensitive) == 0)
            return K;
    return -1;
}

// Whether Name can stand as one single step of a path. Stored paths are built from database text,
// so this check is what keeps a name such as ".." or "a/b" from leading out of the files folder.
// The backslash is refused too, because Windows takes it as a separator.
bool DbPlainName(const QString &Name)
{
    return !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..") &&
           !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\')) && !Name.contains(QChar(0));
}

// Gives a name not yet taken in Dir, which must end in '/' because the name is simply appended. A
// number already in brackets before the extension is counted on: if "photo[3].jpg" is taken, N
// becomes 4, Base "photo", and "photo[4].jpg" is tried next. With Protected set, an encrypted copy
// of the same name also counts as taken.
QString DbNumberedName(const QString &Dir, const QString &Name, const QString &Ext, bool Protected)
{
    const auto Taken = [&](const QString &File) {
        return QFileInfo::exists(Dir + File) || (Protected && QFileInfo::exists(Dir + File + StoredCryptExt));
    };
    QString Candidate = Name + Ext;
    if (!Taken(Candidate))
        return Candidate;
    // N stays 1 when the name has no number or when the number does not fit below INT32_MAX; the
    // loop then counts up from "[1]".
    int64_t N = 1;
    QString Base = Name;
    static const QRegularExpression Numbered(QStringLiteral("\\[([0-9]+)\\]\\."));
    static const QRegularExpression Bracket(QStringLiteral("\\[[0-9]+\\]"));
    const QRegularExpressionMatch M = Numbered.match(Candidate);
    if (M.hasMatch()) {
        bool Ok = false;
        const int32_t K = M.captured(1).toInt(&Ok);
        if (Ok && K < INT32_MAX)
            N = int64_t(K) + 1;
        Base = Candidate.left(Bracket.match(Candidate).capturedStart());
    }
    do {
        Candidate = Base + QStringLiteral("[%1]").arg(N) + Ext;
        ++N;
    } while (Taken(Candidate));
    return Candidate;
}

// What a command leaves to do once it ends.
struct TDataBase::TTransaction {
    QStringList RemoveOnRollback; // copies made by the command
    // Files can not be brought back by a rollback, so deletions wait here until the rows that
    // named them are gone for good.
    QStringList RemoveAfterCommit;
    QStringList DirsAfterCommit; // folder directories, removed when nothing stays in them
};

TDataBase::TDataBase() = default;

TDataBase::~TDataBase() { CloseDatabase(); }

// The files folder carries the catalogue's name without its last extension: "/data/photos.2020.db"
// gives "/data/photos.2020/". The result ends in '/', and stored relative paths are appended to it
// directly.
QString TDataBase::FilesFolderOf(const QString &Path)
{
    const QFileInfo Fi(Path);
    return Fi.absolutePath() + QLatin1Char('/') + Fi.completeBaseName() + QLatin1Char('/');
}

// Makes the tables, the indexes and, for a non-empty password, the protection row in one
// transaction, then the files folder. On failure everything made here is removed again and Error,
// if given, receives the reason.
bool TDataBase::DbCreateCatalogue(const QString &Path, const QString &Password, QString *Error)
{
    const auto Fail = [&](const QString &Why) {
        if (Error)
            *Error = Why;
        return false;
    };
    if (Path.isEmpty() || QFileInfo::exists(Path))
        return Fail(QStringLiteral("The file exists already: %1").arg(Path));
    const QString Files = FilesFolderOf(Path);
    // Noted before anything is made, so that the clean-up removes the folder only if this call
    // created it. A folder that was there before may hold the user's files.
    const bool MadeFolder = !QFileInfo::exists(Files);
    const QString Conn = NewConnectionName();
    QString Why;
    {
        // The handle lives in this inner block because Qt wants no QSqlDatabase or query left on a
        // connection when removeDatabase is called.
        QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Conn);
        Db.setDatabaseName(Path);
        try {
            if (!Db.open())
                throw EDbError(Db.lastError().text().toStdString());
            SetPragmas(Db);
            RunOn(Db, QStringLiteral("BEGIN"));
            for (const char *Sql : {DbCreateFoldersTbl, DbCreateFilesTbl, DbCreateAttachTbl, DbCreateServiceTbl})
                RunOn(Db, QString::fromLatin1(Sql));
            for (const char *Sql : DbCreateIndexes)
                RunOn(Db, QString::fromLatin1(Sql));
            if (!Password.isEmpty()) {
                // Sixteen fresh random bytes for each catalogue, so the same password leads to a
                // different check value in every file.
                QByteArray Salt(16, '\0');
                QRandomGenerator::system()->generate(Salt.begin(), Salt.end());
                RunOn(Db, QString::fromLatin1(DbCreateProtectionTbl));
                RunOn(Db, QStringLiteral("INSERT INTO [ProtectionTable] ([Salt], [Rounds], [Check]) VALUES (?, ?, ?)"),
                      {Salt, DbProtectionRounds, PasswordCheck(Password, Salt, DbProtectionRounds)});
            }
            RunOn(Db, QStringLiteral("COMMIT"));
            // A folder that can not be made still counts as failure, although the tables are
            // committed by now; the clean-up below removes the database file as well.
            if (!QDir().mkpath(Files))
                throw EDbError(QStringLiteral("Can not create the folder %1").arg(Files).toStdString());
        } catch (const EDbError &E) {
            Why = QString::fromStdString(E.what());
        }
        Db.close();
    }
    QSqlDatabase::removeDatabase(Conn);
    if (Why.isEmpty())
        return true;
    QFile::remove(Path);
    QFile::remove(Path + QStringLiteral("-journal"));
    if (MadeFolder)
        QDir(Files).removeRecursively();
    return Fail(Why);
}

// The false keeps Qt from opening the connection as a side effect. Handles should be short-lived,
// since CloseDatabase removes the connection by name.
QSqlDatabase TDataBase::Db() const
{
    return FConnection.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(FConnection, false);
}

bool TDataBase::IsOpen() const { return !FConnection.isEmpty() && Db().isOpen(); }

// Made on first use and then shared by the copy of a read-only catalogue and the decrypted files.
// Returns an empty string when no directory can be made, so callers must test for that before
// appending a name. Resetting FPrivate deletes the directory with its contents.
QString TDataBase::PrivateDir()
{
    if (!FPrivate || !FPrivate->isValid())
        FPrivate = std::make_unique<QTemporaryDir>(SvcGetTempPath() + QStringLiteral("pictora-db-XXXXXX"));
    return FPrivate->isValid() ? FPrivate->path() + QLatin1Char('/') : QString();
}

// Closes the current catalogue first, so a failed call leaves none open. On failure FLastError has
// the reason, except when the password was not given: then it stays empty, and the caller can tell
// a cancel from an error.
bool TDataBase::ConnectDatabase(const QString &Path)
{
    CloseDatabase();
    FLastError.clear();
    FPasswordProtected = false;
    FPassword.clear();
    const QFileInfo Fi(Path);
    if (!Fi.isFile()) {
        FLastError = QStringLiteral("The file does not exist: %1").arg(Path);
        return false;
    }
    const QString Folder = Fi.absolutePath();
    // SQLite writes its journal beside the database, so the folder has to be writable as well as
    // the file. If either is not, the catalogue counts as read-only and RunCommand refuses
    // changes.
    FReadOnly = !(SvcGetFolderRights(Folder) & SvcRightWriteData) && !SvcCanWriteFolder(Folder);
    FReadOnly = FReadOnly || !Fi.isWritable();
    QString Source = Fi.absoluteFilePath();
    if (FReadOnly) {
        // A private copy, with its journal so that an interrupted command is undone there.
        const QString Dir = PrivateDir();
        FUserTempDir = Dir;
        const QString Copy = Dir + Fi.fileName();
        if (Dir.isEmpty() || !QFile::copy(Source, Copy)) {
            FLastError = QStringLiteral("Can not copy the file into the temporary folder");
            FPrivate.reset();
            return false;
        }
        // QFile::copy carries the permissions over, so the copy of a write-protected file would be
        // write-protected too. PrepareConnection may have to add a table or a column, which needs
        // a writable file.
        QFile(Copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // SQLite finds a journal by the database name plus "-journal", so the copy's journal has
        // to follow the copy's name.
        if (QFileInfo::exists(Source + QStringLiteral("-journal")))
            QFile::copy(Source + QStringLiteral("-journal"), Copy + QStringLiteral("-journal"));
        Source = Copy;
    }
    FConnection = NewConnectionName();
    bool Ok = false;
    {
        // The local handle must be gone before CloseDatabase removes the connection in the failure
        // case, which is why that call stands after this block.
        QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
        Db.setDatabaseName(Source);
        try {
            PrepareConnection(Db);
            Ok = true;
        } catch (const EDbError &E) {
            FLastError = QString::fromStdString(E.what());
        } catch (const TDbCancelled &) {
        }
        if (!Ok)
            Db.close();
    }
    if (!Ok) {
        CloseDatabase();
        return false;
    }
    return true;
}

// Opens the file, asks for the password of a protected catalogue and brings
// an older catalogue up to date; raises EDbError (TDbCancelled when the
// password was not given).
void TDataBase::PrepareConnection(QSqlDatabase &Db)
{
    if (!Db.open())
        throw EDbError(Db.lastError().text().toStdString());
    // Raises for a file that is no catalogue.
    RunOn(Db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    SetPragmas(Db);
    QSqlQuery P = RunOn(Db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                           "name = 'ProtectionTable'"));
    // Read from the file's own schema, so the password is asked for before any of the catalogue's
    // rows are used.
    const bool Protected = P.next() && P.value(0).toInt() > 0;
    P.finish();
    if (Protected) {
        QSqlQuery R = RunOn(Db, QStringLiteral("SELECT [Salt], [Rounds], [Check] FROM [ProtectionTable] LIMIT 1"));
        if (!R.next())
            throw EDbError("The password check of the catalogue is missing");
        const QByteArray Salt = R.value(0).toByteArray();
        bool RoundsOk = false;
        const int32_t Rounds = R.value(1).toInt(&RoundsOk);
        const QByteArray Check = R.value(2).toByteArray();
        R.finish();
        // The values come from the file and are checked before they reach the key derivation:
        // rounds from 1 to DbRoundsMax, a salt of 1 to 1024 bytes and a check of exactly
        // DbCheckLength bytes.
        if (!RoundsOk || Rounds < 1 || Rounds > DbRoundsMax || Salt.isEmpty() || Salt.size() > 1024 ||
            Check.size() != DbCheckLength)
            throw EDbError("The password check of the catalogue is damaged");
        QString Typed;
        // Without an AskPassword callback a protected catalogue can not be opened; that counts as
        // a cancel, not as an error.
        if (!AskPassword || !AskPassword(Typed))
            throw TDbCancelled{};
        if (PasswordCheck(Typed, Salt, Rounds) != Check)
            throw EDbError("Wrong password");
        // Kept because stored files are encrypted and decrypted with it for as long as the
        // catalogue is open. It is set only after the check matched, so a mistyped password never
        // encrypts a file.
        FPassword = Typed;
        FPasswordProtected = true;
    }
    try {
        // LIMIT 0 reads no rows; the statement serves only to fail when the table is missing, and
        // the handler then creates it. A table made this way already has LastBackup, so the next
        // probe passes.
        RunOn(Db, QStringLiteral("SELECT * FROM ServiceTable LIMIT 0"));
    } catch (const EDbError &) {
        RunOn(Db, QString::fromLatin1(DbCreateServiceTbl));
    }
    try {
        RunOn(Db, QStringLiteral("SELECT LastBackup FROM ServiceTable LIMIT 0"));
    } catch (const EDbError &) {
        RunOn(Db, QString::fromLatin1(DbAlterServiceTbl));
    }
    // These three have no handler: a file lacking one of these tables or columns is not a usable
    // catalogue, and the error ends the opening.
    RunOn(Db, QStringLiteral("SELECT ID, Created, Modified, ParentFolder, Name, Comments FROM FoldersTable LIMIT 0"));
    RunOn(Db, QStringLiteral("SELECT ID, FolderID, Added, Path, Name, Comments FROM FilesTable LIMIT 0"));
    RunOn(Db, QStringLiteral("SELECT ID, FileID, Name FROM AttachTable LIMIT 0"));
}

bool TDataBase::OpenDatabase(const QString &Path)
{
    if (!ConnectDatabase(Path))
        return false;
    // Set after ConnectDatabase, which clears both through CloseDatabase. They are taken from the
    // path the user gave, not from the private copy, so a read-only catalogue still finds its
    // pictures beside the original file.
    FFileDB = QFileInfo(Path).absoluteFilePath();
    FPathToDBFiles = FilesFolderOf(FFileDB);
    if (!FReadOnly && !QFileInfo::exists(FPathToDBFiles))
        QDir().mkpath(FPathToDBFiles);
    FFilteredFolders.clear();
    return true;
}

void TDataBase::CloseDatabase()
{
    // Cached statements hold on to the connection, so they go first; then the connection is closed
    // and removed, and last the private directory, which may contain the very database file that
    // was open.
    FPrepared.clear();
    if (!FConnection.isEmpty()) {
        {
            QSqlDatabase D = QSqlDatabase::database(FConnection, false);
            D.close();
        }
        QSqlDatabase::removeDatabase(FConnection);
        FConnection.clear();
    }
    FPrivate.reset();
    FUserTempDir.clear();
    FFileDB.clear();
    FPathToDBFiles.clear();
}

QSqlQuery TDataBase::Exec(const QString &Sql, const QVariantList &Values) const
{
    if (!IsOpen())
        throw EDbError("No catalogue is open");
    return RunOn(Db(), Sql, Values);
}

QSqlQuery TDataBase::Exec(const TSqlCond &Cond) const { return Exec(Cond.Text, Cond.Values); }

// ---- paths ----

bool TDataBase::GetFolderPath(int32_t FolderID, QString &Path) const
{
    Path.clear();
    std::unordered_set<int32_t> Seen;
    // Climbs from the folder to the top, putting each name in front. Id 0 gives true with an empty
    // path. False means a missing row, a loop or a name that is not plain; Path may then hold only
    // the lower part and must not be used.
    for (int32_t Id = FolderID; Id > 0;) {
        if (!Seen.insert(Id).second)
            return false;
        QSqlQuery Q = Exec(QStringLiteral("SELECT ParentFolder, Name FROM FoldersTable WHERE [ID] = ?"), {Id});
        if (!Q.next())
            return false;
        const QString Name = Q.value(1).toString();
        if (!DbPlainName(Name))
            return false;
        Path.prepend(Name + QLatin1Char('/'));
        Id = Q.value(0).toInt();
    }
    return true;
}

// An empty result can mean the top of the tree or a failure; callers that must tell them apart use
// the other overload.
QString TDataBase::GetFolderPath(int32_t FolderID) const
{
    QString Path;
    return GetFolderPath(FolderID, Path) ? Path : QString();
}

// Turns a path from the database into a path on disk, or into an empty string if any step is not
// plain. Since empty steps are refused as well, "/a", "a//b" and "a/" fail just like "a/../b". It
// looks at the text alone and does not test whether the file exists.
QString TDataBase::ResolveStored(const QString &Rel) const
{
    if (FPathToDBFiles.isEmpty() || Rel.isEmpty())
        return {};
    const QStringList Parts = Rel.split(QLatin1Char('/'));
    for (const QString &P : Parts)
        if (!DbPlainName(P))
            return {};
    return FPathToDBFiles + Rel;
}

QString TDataBase::StoredCopyOf(const QString &Rel) const
{
    const QString P = ResolveStored(Rel);
    if (P.isEmpty())
        return {};
    // In a protected catalogue the encrypted copy has precedence when both forms are on disk.
    // Files without one are still found in plain form, as empty files are stored unencrypted.
    if (FPasswordProtected && QFileInfo(P + StoredCryptExt).isFile())
        return P + StoredCryptExt;
    return QFileInfo(P).isFile() ? P : QString();
}

// The directory lies beside the stored file and is named after the row's Name: Path
// "Trips/rome.jpg" with Name "rome" gives "Trips/rome/" in the files folder. It depends on Name,
// not on the stored file name, so rows of one folder with equal names share it; DocumentHeld deals
// with that.
QString TDataBase::AttachmentDir(const TFileRow &File) const
{
    if (!DbPlainName(File.Name))
        return {};
    const int32_t Slash = int32_t(File.Path.lastIndexOf(QLatin1Char('/')));
    const QString Dir = Slash < 0 ? File.Name : File.Path.left(Slash + 1) + File.Name;
    const QString Abs = ResolveStored(Dir);
    return Abs.isEmpty() ? Abs : Abs + QLatin1Char('/');
}

// ---- reading ----

std::vector<TFolderNode> TDataBase::BuildFolderTree()
{
    // The result lists every parent before its children, with siblings in ID order, so the parent
    // index stored in a node points to an earlier entry. Entry 0 is the top of the tree, named
    // after the catalogue file.
    std::vector<TFolderNode> Nodes;
    if (!IsOpen())
        return Nodes;
    // Drops the folder list of the previous build, so the filter is evaluated afresh against the
    // present rows.
    FFilteredFolders.clear();
    FFilteredSet.clear();
    FFilterComputed = false;
    Nodes.push_back({0, -1, QFileInfo(FFileDB).completeBaseName(), -1, 0});
    struct TRow {
        int32_t ID;
        QString Name;
    };
    std::unordered_map<int32_t, std::vector<TRow>> Children;
    QSqlQuery Q = Exec(QStringLiteral("SELECT ID, ParentFolder, Name FROM FoldersTable ORDER BY ID"));
    while (Q.next())
        Children[Q.value(1).toInt()].push_back({Q.value(0).toInt(), Q.value(2).toString()});
    // Depth first; a folder reached twice (a damaged parent chain) is shown once.
    std::unordered_set<int32_t> Seen{0};
    std::vector<std::pair<int32_t, size_t>> Stack; // node index, next child
    Stack.push_back({0, 0});
    while (!Stack.empty()) {
        // NodeIx and Next refer into the top of Stack and go stale once something is pushed. Next
        // is therefore advanced, and NodeIx copied to Parent, before the push at the end of the
        // loop.
        auto &[NodeIx, Next] = Stack.back();
        const auto It = Children.find(Nodes[size_t(NodeIx)].FolderID);
        if (It == Children.end() || Next >= It->second.size()) {
            Stack.pop_back();
            continue;
        }
        const TRow &R = It->second[Next++];
        // A folder that fails the filter is left out together with all below it. No match is lost
        // that way, because the filtered list includes the ancestors of each matching folder.
        if (!Seen.insert(R.ID).second || !FolderPassesFilter(R.ID))
            continue;
        const int32_t Parent = NodeIx;
        Nodes.push_back({R.ID, Nodes[size_t(Parent)].FolderID, R.Name, Parent, Nodes[size_t(Parent)].Level + 1});
        Stack.push_back({int32_t(Nodes.size() - 1), 0});
    }
    return Nodes;
}

// Gives an index into Nodes, not a folder id: 0 for the top, otherwise the first node that meets
// the SQL conditions itself. Nodes may also contain folders shown just because something below
// them matches; when no node matches directly, the first folder, 1, is taken.
int32_t TDataBase::SelectAfterRebuild(const std::vector<TFolderNode> &Nodes, bool SelectFiltered) const
{
    if (!SelectFiltered || Nodes.size() < 2)
        return 0;
    const TSqlCond Sql = SqlFilteredFolders(FFilterDB.FolderFilterStr, FFilterDB.FileFilterStr);
    if (!Sql.isEmpty()) {
        std::unordered_set<int32_t> Ids;
        QSqlQuery Q = Exec(Sql);
        const int32_t Col = FieldIndexOf(Q.record(), QStringLiteral("ID"));
        while (Q.next())
            Ids.insert(IntAt(Q, Col));
        for (size_t K = 1; K < Nodes.size(); ++K)
            if (Ids.count(Nodes[K].FolderID))
                return int32_t(K);
    }
    return 1;
}

namespace {

// Columns are found by name because the callers select with "*", and the column order of an older
// file may differ from that of DbCreateFilesTbl.
TFileRow ReadFileRow(const QSqlQuery &Q, const QSqlRecord &Rec)
{
    TFileRow R;
    R.ID = IntAt(Q, FieldIndexOf(Rec, QStringLiteral("ID")));
    R.FolderID = IntAt(Q, FieldIndexOf(Rec, QStringLiteral("FolderID")));
    R.Path = TextAt(Q, FieldIndexOf(Rec, QStringLiteral("Path")));
    R.Name = TextAt(Q, FieldIndexOf(Rec, QStringLiteral("Name")));
    R.Added = TextAt(Q, FieldIndexOf(Rec, QStringLiteral("Added")));
    R.Comments = TextAt(Q, FieldIndexOf(Rec, QStringLiteral("Comments")));
    return R;
}

} // namespace

std::vector<TFileRow> TDataBase::FolderFiles(int32_t FolderID) const
{
    TSqlCond Sql{QStringLiteral("SELECT * FROM FilesTable WHERE FolderID = ?"), {FolderID}};
    if (!FFilterDB.FileFilterStr.isEmpty())
        Sql = SqlAnd(Sql, FFilterDB.FileFilterStr);
    std::vector<TFileRow> Rows;
    QSqlQuery Q = Exec(Sql);
    const QSqlRecord Rec = Q.record();
    while (Q.next())
        Rows.push_back(ReadFileRow(Q, Rec));
    return Rows;
}

bool TDataBase::FileRow(int32_t FileID, TFileRow &Row) const
{
    QSqlQuery &Q = Prepared(QStringLiteral("SELECT * FROM FilesTable WHERE ID = ?"), {FileID});
    const bool Found = Q.next();
    if (Found)
        Row = ReadFileRow(Q, Q.record());
    // The statement is shared through the cache, so it is reset as soon as the row has been copied
    // out. Row is left as it was when the id is unknown.
    Q.finish();
    return Found;
}

std::vector<TAttachRow> TDataBase::Attachments(int32_t FileID) const
{
    std::vector<TAttachRow> Rows;
    QSqlQuery &Q = Prepared(QStringLiteral("SELECT ID, FileID, Name FROM AttachTable WHERE FileID = ?"), {FileID});
    while (Q.next())
        Rows.push_back({Q.value(0).toInt(), Q.value(1).toInt(), Q.value(2).toString()});
    Q.finish();
    return Rows;
}

// Gives a path that can be read as a plain file, or an empty string on failure. An unencrypted
// copy is returned as the stored file itself; an encrypted one is decrypted into the private
// directory. Callers hand the result to ReleaseReadable and must not write to it.
QString TDataBase::ReadableStored(const QString &Rel)
{
    const QString Copy = StoredCopyOf(Rel);
    if (Copy.isEmpty() || !Copy.endsWith(StoredCryptExt) || !FPasswordProtected)
        return Copy;
    const QString Dir = PrivateDir();
    if (Dir.isEmpty())
        return {};
    static int32_t Counter = 0;
    // The running number keeps files of equal name from different folders apart: "a/x.jpg" and
    // "b/x.jpg" may become "1_x.jpg" and "2_x.jpg".
    const QString Plain = Dir + QString::number(++Counter) + QLatin1Char('_') + QFileInfo(Rel).fileName();
    return CryptFileWithPassword(Copy, Plain, FPassword) ? Plain : QString();
}

void TDataBase::ReleaseReadable(const QString &Plain)
{
    // ReadableStored may have returned the stored file itself. The test on the private directory,
    // with its closing slash, is what keeps that file from being deleted here.
    if (!Plain.isEmpty() && FPrivate && FPrivate->isValid() && Plain.startsWith(FPrivate->path() + QLatin1Char('/')))
        QFile::remove(Plain);
}

// ---- commands ----

bool TDataBase::RunCommand(const std::function<void(TTransaction &)> &Body)
{
    FLastError.clear();
    if (!IsOpen()) {
        FLastError = QStringLiteral("No catalogue is open");
        return false;
    }
    if (FReadOnly) {
        FLastError = QStringLiteral("The catalogue is read-only");
        return false;
    }
    QSqlDatabase D = Db();
    TTransaction T;
    bool Done = false;
    try {
        // IMMEDIATE takes the write lock at once, so a busy database fails here, before Body has
        // copied any file. It stands outside the inner try so that ROLLBACK is sent only for a
        // transaction that was really begun.
        RunOn(D, QStringLiteral("BEGIN IMMEDIATE"));
        try {
            Body(T);
            RunOn(D, QStringLiteral("COMMIT"));
            Done = true;
        } catch (...) {
            // An error of the rollback itself is dropped so that the one that stopped the command
            // is the one reported.
            try {
                RunOn(D, QStringLiteral("ROLLBACK"));
            } catch (const EDbError &) {
            }
            throw;
        }
    } catch (const EDbError &E) {
        FLastError = QString::fromStdString(E.what());
    } catch (const TDbCancelled &) {
    } catch (const std::exception &E) {
        FLastError = QString::fromStdString(E.what());
    }
    if (!Done) {
        for (const QString &F : T.RemoveOnRollback)
            QFile::remove(F);
        return false;
    }
    // At this point the rows are committed but the files they no longer name are still on disk.
    if (AfterCommitHook)
        AfterCommitHook();
    for (const QString &F : T.RemoveAfterCommit)
        QFile::remove(F);
    if (!T.DirsAfterCommit.isEmpty()) {
        // Deepest first; a directory that a remaining row still uses (a folder
        // of the same path, a file below it) keeps what is left in it.
        std::sort(T.DirsAfterCommit.begin(), T.DirsAfterCommit.end(),
                  [](const QString &A, const QString &B) { return A.size() > B.size(); });
        try {
        // Read after the commit, so the folders just deleted are no longer in it and whatever it
        // lists is still in use.
        const QSet<QString> Kept = AllFolderPaths(D);
        for (const QString &Dir : T.DirsAfterCommit) {
            const QString Rel = Dir.mid(FPathToDBFiles.size());
            bool Used = false;
            // Catches a remaining folder with the same path as well as one below it: Rel "Trips/"
            // is kept by "Trips/2020/" but not by "Trips2/", thanks to the slash at the end.
            for (const QString &K : Kept)
                Used = Used || K.startsWith(Rel);
            if (!Used) {
                QString Upper = Rel;
                // Raises the last character by one to bound all paths that begin with Rel. The
                // last character is '/', and the next one is '0', so "Trips/" is tested as Path >=
                // "Trips/" and Path < "Trips0". Unlike LIKE, this needs no escaping of '%' or '_'
                // in folder names.
                Upper.back() = QChar(Upper.back().unicode() + 1);
                QSqlQuery F = RunOn(D, QStringLiteral("SELECT 1 FROM FilesTable WHERE Path >= ? AND Path < ? LIMIT 1"),
                                    {Rel, Upper});
                Used = F.next();
            }
            if (!Used)
                QDir(Dir).removeRecursively();
        }
        } catch (const EDbError &) {
            // The rows are gone; directories left behind hold no catalogued file.
        }
    }
    return true;
}

// Called within a command's body, so the new time is rolled back with the rest if the command
// fails.
void TDataBase::TouchFolderModified(int32_t FolderID)
{
    Exec(QStringLiteral("UPDATE FoldersTable SET [Modified] = ? WHERE ID = ?"), {SqlDateTimeText(PlatNow()), FolderID});
}

// Keeps one prepared statement for each SQL text, which spares the parsing in loops over many
// files. The returned query is shared: take the values out and call finish() before anything runs
// the same text again, or its rows are replaced. Use Exec where a result must stay open across
// other calls.
QSqlQuery &TDataBase::Prepared(const QString &Sql, const QVariantList &Values) const
{
    if (!IsOpen())
        throw EDbError("No catalogue is open");
    auto It = FPrepared.find(Sql);
    if (It == FPrepared.end()) {
        QSqlQuery Q(Db());
        Q.setForwardOnly(true);
        if (!Q.prepare(Sql))
            throw EDbError(Q.lastError().text().toStdString());
        It = FPrepared.insert(Sql, Q);
    }
    QSqlQuery &Q = It.value();
    for (int K = 0; K < Values.size(); ++K)
        Q.bindValue(K, Values[K]);
    if (!Q.exec())
        throw EDbError(Q.lastError().text().toStdString());
    return Q;
}

bool TDataBase::RelHasRow(const QString &Rel) const
{
    QSqlQuery &Q = Prepared(QStringLiteral("SELECT 1 FROM FilesTable WHERE Path = ? LIMIT 1"), {Rel});
    const bool Has = Q.next();
    Q.finish();
    return Has;
}

// Whether any attachment row still needs the document Name in File's directory. The row being
// removed would count too, so DetachDocument and CollectFileDeletes delete it before asking.
bool TDataBase::DocumentHeld(const TFileRow &File, const QString &Name) const
{
    // Files of one folder and one name share their attachment directory.
    QSqlQuery &Q = Prepared(QStringLiteral("SELECT 1 FROM AttachTable A JOIN FilesTable F ON A.FileID = F.ID "
                                           "WHERE A.Name = ? AND F.FolderID = ? AND F.Name = ? LIMIT 1"),
                            {Name, File.FolderID, File.Name});
    const bool Held = Q.next();
    Q.finish();
    return Held;
}

// Looks at rows as well as files, because a row can name a file that is missing from disk, and a
// new file under that name would then be taken for the old one. If "rome.jpg" is taken,
// "rome[1].jpg" is tried, then "rome[2].jpg".
QString TDataBase::UniqueStoredName(const QString &Dir, const QString &Rel, const QString &Base,
                                    const QString &Ext) const
{
    const auto Taken = [&](const QString &Name) {
        return QFileInfo::exists(Dir + Name) || QFileInfo::exists(Dir + Name + StoredCryptExt) ||
               RelHasRow(Rel + Name);
    };
    QString Name = Base + Ext;
    for (int64_t K = 1; Taken(Name); ++K)
        Name = Base + QStringLiteral("[%1]").arg(K) + Ext;
    return Name;
}

// Returns the new folder's id, or -1 on failure. It adds a row only; the directory is made when
// AddFilesToFolder first stores something there.
int32_t TDataBase::AddSubFolderToFolder(int32_t Parent, const QString &NewName)
{
    const QString Base = NewName.isEmpty() ? LngTranslate(QStringLiteral("<$New Folder$>"), DbSection) : NewName;
    // "%s" marks where a number goes if the name is taken, and goes to the end if the caller gave
    // none. "Trip" yields "Trip", "Trip1", "Trip2"; "Day%s-raw" yields "Day-raw", then "Day1-raw".
    const QString Pattern = Base.contains(QLatin1String("%s")) ? Base : Base + QStringLiteral("%s");
    int32_t Id = -1;
    const bool Ok = RunCommand([&](TTransaction &) {
        if (Parent < 0)
            Parent = 0;
        if (Parent > 0 && !Exec(QStringLiteral("SELECT 1 FROM FoldersTable WHERE ID = ?"), {Parent}).next())
            throw EDbError("The parent folder does not exist");
        QString Name = QString(Pattern).replace(QLatin1String("%s"), QString());
        for (int64_t K = 1;
             Exec(QStringLiteral("SELECT 1 FROM FoldersTable WHERE ParentFolder = ? AND Name = ?"), {Parent, Name}).next();
             ++K)
            Name = QString(Pattern).replace(QLatin1String("%s"), QString::number(K));
        if (!DbPlainName(Name))
            throw EDbError(QStringLiteral("Not a folder name: %1").arg(Name).toStdString());
        const QString Now = SqlDateTimeText(PlatNow());
        QSqlQuery Q = Exec(QStringLiteral("INSERT INTO FoldersTable (Created, Modified, ParentFolder, Name) "
                                          "VALUES (?, ?, ?, ?)"),
                           {Now, Now, Parent, Name});
        Id = Q.lastInsertId().toInt();
    });
    // Id is set before the commit, so it counts only if the command as a whole succeeded.
    return Ok ? Id : -1;
}

// A file that can not be stored is listed in Failed and the rest go on, so Committed can be true
// with failures. A Progress that returns false, or a database error, undoes the whole call,
// including the files copied so far. Files can not go to the top of the tree, as FolderID must be
// above 0.
TAddResult TDataBase::AddFilesToFolder(int32_t FolderID, const QStringList &Files, const TDbProgress &Progress)
{
    TAddResult Res;
    Res.Committed = RunCommand([&](TTransaction &T) {
        QString Rel;
        if (FolderID <= 0 || !Exec(QStringLiteral("SELECT 1 FROM FoldersTable WHERE ID = ?"), {FolderID}).next() ||
            !GetFolderPath(FolderID, Rel))
            throw EDbError("The folder does not exist or has no place in the files folder");
        if (!QFileInfo(FPathToDBFiles).isDir())
            throw EDbError("The files folder is missing");
        const QString Dir = FPathToDBFiles + Rel;
        if (!QDir().mkpath(Dir))
            throw EDbError(QStringLiteral("Can not create the folder %1").arg(Dir).toStdString());
        const bool Cipher = FPasswordProtected && !FPassword.isEmpty();
        const QString Now = SqlDateTimeText(PlatNow());
        TSameInDir InDir(Dir);
        int32_t Done = 0;
        for (const QString &Src : Files) {
            const QFileInfo Fi(Src);
            const QString FileName = Fi.fileName();
            QString Stored = FileName;
            // A source already lying in the folder's directory under its own name is registered
            // where it is, without a copy. If a row names that path already, the source is copied
            // under a new name instead, so that two rows do not share one file.
            const bool InPlace = InDir(Src, FileName) && !RelHasRow(Rel + FileName);
            bool Ok = true;
            if (!InPlace) {
                const QString Suffix = Fi.suffix();
                // Only the last suffix counts as the extension: "rome.tar.gz" splits into
                // "rome.tar" and ".gz", so a number lands before ".gz".
                const QString Ext = Suffix.isEmpty() ? QString() : QLatin1Char('.') + Suffix;
                Stored = UniqueStoredName(Dir, Rel, FileName.left(FileName.size() - Ext.size()), Ext);
                const QString Dest = Dir + Stored;
                // Files of size 0 take the plain copy branch even in a protected catalogue, and
                // StoredCopyOf finds them under the name without StoredCryptExt.
                if (Cipher && Fi.size() > 0) {
                    Ok = CryptFileWithPassword(Src, Dest + StoredCryptExt, FPassword);
                    if (Ok)
                        T.RemoveOnRollback << Dest + StoredCryptExt;
                } else {
                    Ok = Fi.isFile() && QFile::copy(Src, Dest);
                    if (Ok)
                        T.RemoveOnRollback << Dest;
                }
            } else if (Cipher && Fi.size() > 0) {
                const QString Dest = Dir + Stored;
                Ok = CryptFileWithPassword(Dest, Dest + StoredCryptExt, FPassword);
                if (Ok) {
                    T.RemoveOnRollback << Dest + StoredCryptExt;
                    // The plain original is removed only after the commit. On a rollback the
                    // encrypted copy goes instead, and the user's file is still where it was.
                    T.RemoveAfterCommit << Dest;
                }
            }
            if (!Ok) {
                if (Res.Failed.isEmpty())
                    Res.Error = QStringLiteral("Can not store %1").arg(Src);
                Res.Failed << Src;
            } else {
                // Path gets the stored name, which may carry a number, while Name keeps the title
                // from the source: a "rome.jpg" stored as "rome[1].jpg" is still called "rome".
                QSqlQuery &Q = Prepared(QStringLiteral("INSERT INTO FilesTable (FolderID, Path, Added, Name) "
                                                       "VALUES (?, ?, ?, ?)"),
                                        {FolderID, Rel + Stored, Now, Fi.completeBaseName()});
                Res.IDs.push_back(Q.lastInsertId().toInt());
                Res.Stored << Rel + Stored;
            }
            // Counts failed files too, so the progress reaches the number of files given.
            ++Done;
            if (Progress && !Progress(Done)) {
                Res.Cancelled = true;
                throw TDbCancelled{};
            }
        }
        if (!Res.IDs.empty())
            TouchFolderModified(FolderID);
    });
    // The rows were rolled back, so their ids and names must not reach the caller. An error that
    // stopped the command replaces the message about a single file; after a cancel FLastError is
    // empty and the earlier message stays.
    if (!Res.Committed) {
        Res.IDs.clear();
        Res.Stored.clear();
        if (Res.Error.isEmpty() || !FLastError.isEmpty())
            Res.Error = FLastError;
    }
    return Res;
}

// Works like AddFilesToFolder, with single failures listed and the rest stored, but the copies go
// into the file's attachment directory and there is no progress or cancel.
TAddResult TDataBase::AttachDocuments(int32_t FileID, const QStringList &Files)
{
    TAddResult Res;
    Res.Committed = RunCommand([&](TTransaction &T) {
        TFileRow File;
        if (!FileRow(FileID, File))
            throw EDbError("The file does not exist");
        const QString Dir = AttachmentDir(File);
        if (Dir.isEmpty() || !QDir().mkpath(Dir))
            throw EDbError("The file has no attachment folder");
        const auto Taken = [&](const QString &Name) {
            return QFileInfo::exists(Dir + Name) ||
                   Exec(QStringLiteral("SELECT 1 FROM AttachTable WHERE [Name] = ? AND [FileID] = ?"), {Name, FileID})
                       .next();
        };
        for (const QString &Src : Files) {
            const QFileInfo Fi(Src);
            QString Name = Fi.fileName();
            bool Ok = true;
            // A document already in that directory and named by no row is registered in place. If
            // a row holds it, the file is copied under a new name, so that removing one entry does
            // not take the other's document.
            if (!(SameFile(Src, Dir + Name) && !DocumentHeld(File, Name))) {
                const QString Suffix = Fi.suffix();
                const QString Ext = Suffix.isEmpty() ? QString() : QLatin1Char('.') + Suffix;
                const QString Base = Name.left(Name.size() - Ext.size());
                // The number follows the base directly, without brackets: "scan.pdf", then
                // "scan1.pdf", then "scan2.pdf".
                for (int64_t K = 1; Taken(Name); ++K)
                    Name = Base + QString::number(K) + Ext;
                Ok = Fi.isFile() && QFile::copy(Src, Dir + Name);
                if (Ok)
                    T.RemoveOnRollback << Dir + Name;
            }
            if (!Ok) {
                if (Res.Failed.isEmpty())
                    Res.Error = QStringLiteral("Can not store %1").arg(Src);
                Res.Failed << Src;
                continue;
            }
            QSqlQuery Q = Exec(QStringLiteral("INSERT INTO AttachTable (FileID, Name) VALUES (?, ?)"), {FileID, Name});
            Res.IDs.push_back(Q.lastInsertId().toInt());
            Res.Stored << Name;
        }
        if (!Res.IDs.empty())
            TouchFolderModified(File.FolderID);
    });
    if (!Res.Committed) {
        Res.IDs.clear();
        Res.Stored.clear();
        if (!FLastError.isEmpty())
            Res.Error = FLastError;
    }
    return Res;
}

bool TDataBase::DetachDocument(int32_t AttachID)
{
    return RunCommand([&](TTransaction &T) {
        QSqlQuery Q = Exec(QStringLiteral("SELECT FileID, Name FROM AttachTable WHERE ID = ?"), {AttachID});
        if (!Q.next())
            throw EDbError("The document does not exist");
        const int32_t FileID = Q.value(0).toInt();
        const QString Name = Q.value(1).toString();
        // Deleted before DocumentHeld is asked, which would otherwise find this very row and keep
        // the document for good.
        Exec(QStringLiteral("DELETE FROM AttachTable WHERE ID = ?"), {AttachID});
        TFileRow File;
        if (FileRow(FileID, File) && DbPlainName(Name) && !DocumentHeld(File, Name)) {
            const QString Dir = AttachmentDir(File);
            if (!Dir.isEmpty())
                T.RemoveAfterCommit << Dir + Name;
        }
    });
}

// Deletes the rows of one file and notes in T what to remove from disk after the commit.
// KeepStored spares the picture only; its documents go either way. An unknown id is passed over,
// so an id given twice does no harm.
void TDataBase::CollectFileDeletes(int32_t FileID, bool KeepStored, TTransaction &T)
{
    TFileRow File;
    if (!FileRow(FileID, File))
        return;
    // Documents only from the file's own attachment directory: a name beside
    // the file may be another file's stored copy.
    const QString Dir = AttachmentDir(File);
    // Read before the rows are deleted, since afterwards the names of the documents would be lost.
    const std::vector<TAttachRow> Docs = Attachments(FileID);
    Prepared(QStringLiteral("DELETE FROM AttachTable WHERE FileID = ?"), {FileID});
    for (const TAttachRow &A : Docs)
        if (!Dir.isEmpty() && DbPlainName(A.Name) && !DocumentHeld(File, A.Name))
            T.RemoveAfterCommit << Dir + A.Name;
    Prepared(QStringLiteral("DELETE FROM FilesTable WHERE ID = ?"), {FileID});
    // A copy another row still names stays.
    if (KeepStored || RelHasRow(File.Path))
        return;
    const QString P = ResolveStored(File.Path);
    if (P.isEmpty())
        return;
    T.RemoveAfterCommit << P;
    if (FPasswordProtected)
        T.RemoveAfterCommit << P + StoredCryptExt;
}

bool TDataBase::DeleteFiles(const std::vector<int32_t> &IDs, bool KeepStored, const TDbProgress &Progress)
{
    return RunCommand([&](TTransaction &T) {
        int32_t Done = 0;
        for (int32_t Id : IDs) {
            CollectFileDeletes(Id, KeepStored, T);
            // A cancel rolls back the deletions already made in this call; no file has been
            // touched by then, because removal waits for the commit.
            if (Progress && !Progress(++Done))
                throw TDbCancelled{};
        }
    });
}

void TDataBase::DeleteTree(int32_t FolderID, std::unordered_set<int32_t> &Visited, TTransaction &T)
{
    // Folders whose parents form a loop would otherwise recurse without end.
    if (!Visited.insert(FolderID).second)
        return;
    std::vector<int32_t> Ids;
    // The ids are collected first, because CollectFileDeletes deletes from the table this query is
    // reading.
    QSqlQuery F = Exec(QStringLiteral("SELECT ID FROM FilesTable WHERE FolderID = ?"), {FolderID});
    while (F.next())
        Ids.push_back(F.value(0).toInt());
    for (int32_t Id : Ids)
        CollectFileDeletes(Id, false, T);
    Ids.clear();
    QSqlQuery S = Exec(QStringLiteral("SELECT ID FROM FoldersTable WHERE ParentFolder = ?"), {FolderID});
    while (S.next())
        Ids.push_back(S.value(0).toInt());
    for (int32_t Id : Ids)
        DeleteTree(Id, Visited, T);
    QString Rel;
    // The path is built from the rows of the folder and its ancestors, so this must happen before
    // the folder's own row is deleted. Subfolders are handled earlier, while this row still
    // exists. A folder without a sound path loses its rows but no directory is queued for it.
    if (GetFolderPath(FolderID, Rel) && !Rel.isEmpty())
        T.DirsAfterCommit << FPathToDBFiles + Rel;
    Exec(QStringLiteral("DELETE FROM FilesTable WHERE FolderID = ?"), {FolderID});
    Exec(QStringLiteral("DELETE FROM FoldersTable WHERE ID = ?"), {FolderID});
}

bool TDataBase::DeleteFolderTree(int32_t FolderID)
{
    // Id 0 is the parent of all top-level folders, so going on with it would empty the whole
    // catalogue.
    if (FolderID <= 0) {
        FLastError = QStringLiteral("The top of the tree is never deleted");
        return false;
    }
    return RunCommand([&](TTransaction &T) {
        std::unordered_set<int32_t> Visited;
        DeleteTree(FolderID, Visited, T);
    });
}

// ---- filtering ----

void TDataBase::ApplyFilters(const TFilterDB &Filter)
{
    // Only stores the filter and drops the old result; the shown tree changes with the next
    // BuildFolderTree.
    FFilterDB = Filter;
    FFiltered = AnyFilterActive(Filter);
    FFilteredFolders.clear();
    FFilteredSet.clear();
    FFilterComputed = false;
}

bool TDataBase::FolderPassesFilter(int32_t FolderID)
{
    if (!FFiltered)
        return true;
    // Computed once per rebuild, an empty result too.
    if (!FFilterComputed)
        ComputeFilteredFolders();
    return FFilteredSet.count(FolderID) != 0;
}

// The folder and its ancestors up to the first id without a row; a chain
// that loops ends where it comes back. An id already listed has its
// ancestors listed (they were added with it), so the walk stops there.
void TDataBase::AddFolderWithAncestors(TDbIdList &List, int32_t FolderID) const
{
    std::unordered_set<int32_t> Seen;
    for (int32_t Id = FolderID; Id != 0 && Seen.insert(Id).second;) {
        // The starting folder is exempt, because ComputeFilteredFolders may have listed it just
        // before the call, when its ancestors were not yet added.
        if (Id != FolderID && List.Has(Id))
            break;
        QSqlQuery &Q = Prepared(QStringLiteral("SELECT ID, ParentFolder FROM FoldersTable WHERE ID = ?"), {Id});
        if (!Q.next()) {
            Q.finish();
            break;
        }
        // Both values are copied before finish(), as the next turn of the loop runs the same
        // cached statement.
        const int32_t Got = Q.value(0).toInt();
        Id = Q.value(1).toInt();
        Q.finish();
        List.Add(Got);
    }
}

// Gathers up to two lists, folders that meet the SQL conditions and folders holding a file whose
// header passes, each with ancestors. With both kinds of criteria a folder must be in both lists;
// with one kind, that list is the result.
void TDataBase::ComputeFilteredFolders()
{
    const TSqlCond &F = FFilterDB.FolderFilterStr;
    const TSqlCond &G = FFilterDB.FileFilterStr;
    const TSqlCond Sql = SqlFilteredFolders(F, G);
    TDbIdList SqlMatches, FileMatches;
    if (!Sql.isEmpty()) {
        QSqlQuery Q = Exec(Sql);
        const QSqlRecord Rec = Q.record();
        const int32_t IdCol = FieldIndexOf(Rec, QStringLiteral("ID"));
        const int32_t ParentCol = FieldIndexOf(Rec, QStringLiteral("ParentFolder"));
        std::vector<std::pair<int32_t, int32_t>> Rows;
        while (Q.next())
            Rows.push_back({IntAt(Q, IdCol), IntAt(Q, ParentCol)});
        for (const auto &[Id, Parent] : Rows) {
            SqlMatches.Add(Id);
            if (Parent != 0 && !SqlMatches.Has(Parent))
                AddFolderWithAncestors(SqlMatches, Parent);
        }
    }
    const bool FileCriteria = FileFilterActive(FFilterDB);
    if (FileCriteria) {
        // Folders that meet the folder condition. Files elsewhere are skipped below before they
        // are opened, since reading and perhaps decrypting them is the slow part.
        std::unordered_set<int32_t> FolderOk;
        if (!F.isEmpty()) {
            QSqlQuery Q = Exec(QStringLiteral("SELECT ID FROM FoldersTable WHERE ") + F.Text, F.Values);
            while (Q.next())
                FolderOk.insert(Q.value(0).toInt());
        }
        TSqlCond Rows{QStringLiteral("SELECT FolderID, Path FROM FilesTable"), {}};
        if (!G.isEmpty())
            Rows = {Rows.Text + QStringLiteral(" WHERE ") + G.Text, G.Values};
        std::vector<std::pair<int32_t, QString>> Files;
        {
            QSqlQuery Q = Exec(Rows);
            while (Q.next())
                Files.push_back({Q.value(0).toInt(), Q.value(1).toString()});
        }
        QSet<QString> Read;
        for (const auto &[FolderID, Path] : Files) {
            // A path named by several rows is read once; the query for Holders below then credits
            // every folder that has a row for it.
            if ((!F.isEmpty() && !FolderOk.count(FolderID)) || Read.contains(Path))
                continue;
            Read.insert(Path);
            // A file that can not be read is passed over; the others still count.
            const QString Plain = ReadableStored(Path);
            if (Plain.isEmpty())
                continue;
            int32_t Pages = 0;
            TFileHdrImg FileHdr;
            TDataHdrImg DataHdr;
            // The info block is tried only when the header can not be read; a file that yields
            // neither is passed over.
            const bool Got = ImgFileReadHeader(Plain, Pages, FileHdr, DataHdr, nullptr, 0) ||
                             ImgFileReadInfoBlock(Plain, FileHdr, DataHdr);
            // Released before the next file is read, so decrypted copies do not pile up in the
            // private directory.
            ReleaseReadable(Plain);
            if (!Got || !FilePassesFilter(FFilterDB, DataHdr, FileHdr))
                continue;
            std::vector<int32_t> Holders;
            QSqlQuery H = Exec(QStringLiteral("SELECT [FolderID] FROM FilesTable WHERE [Path] = ?"), {Path});
            while (H.next())
                Holders.push_back(H.value(0).toInt());
            for (int32_t Id : Holders) {
                FileMatches.Add(Id);
                AddFolderWithAncestors(FileMatches, Id);
            }
        }
    }
    if (Sql.isEmpty())
        FFilteredFolders = std::move(FileMatches.Ids);
    else if (FileCriteria) {
        FFilteredFolders.clear();
        // Walks the SQL list so that the result keeps its order, with FileMatches used just for
        // the test.
        for (int32_t Id : SqlMatches.Ids)
            if (FileMatches.Has(Id))
                FFilteredFolders.push_back(Id);
    } else
        FFilteredFolders = std::move(SqlMatches.Ids);
    // Built from the final list, after the moves above, so that FolderPassesFilter and
    // FFilteredFolders agree.
    FFilteredSet = std::unordered_set<int32_t>(FFilteredFolders.begin(), FFilteredFolders.end());
    FFilterComputed = true;
}
