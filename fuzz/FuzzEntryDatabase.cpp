// Catalogue files: bytes as the SQLite file, connected, its tree walked, its
// paths resolved and a filter on folder columns and file headers evaluated.
#include "FuzzEntry.h"

#include "database/DataBase_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstdlib>

int FuzzDbCatalogue(const uint8_t *Data, size_t Size)
{
    const QString Journal = QDir::tempPath() + QStringLiteral("/pictora_fuzz_catalogue.db-journal");
    QFile::remove(Journal);
    const QString File = FuzzFile(Data, Size, "catalogue.db");
    TDataBase Db;
    // No password: the check's rounds come from the file.
    Db.AskPassword = [](QString &) { return false; };
    if (!Db.OpenDatabase(File))
        return 0;
    // One stored file the rows may name, read by the header filter.
    QDir().mkpath(Db.FPathToDBFiles + QStringLiteral("A"));
    QFile Stored(Db.FPathToDBFiles + QStringLiteral("A/x.tif"));
    if (Stored.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Stored.write("II*\0\x08\0\0\0", 8);
    Stored.close();
    try {
        for (const TFolderNode &N : Db.BuildFolderTree()) {
            QString Path;
            if (Db.GetFolderPath(N.FolderID, Path) && !Path.isEmpty() && !Db.ResolveStored(Path.chopped(1)).startsWith(Db.FPathToDBFiles))
                std::abort();
            for (const TFileRow &F : Db.FolderFiles(N.FolderID)) {
                const QString Abs = Db.ResolveStored(F.Path);
                if (!Abs.isEmpty() && (!Abs.startsWith(Db.FPathToDBFiles) || Abs.contains(QLatin1String("/../"))))
                    std::abort();
                const QString Docs = Db.AttachmentDir(F);
                if (!Docs.isEmpty() && !Docs.startsWith(Db.FPathToDBFiles))
                    std::abort();
                Db.Attachments(F.ID);
            }
        }
        TFilterDB Filter;
        Filter.FolderFilterStr = SqlLike(QStringLiteral("Name"), QStringLiteral("a"));
        Filter.FileFilterStr = SqlLike(QStringLiteral("Path"), QStringLiteral("."));
        Filter.bFilterMagn = true;
        Filter.nMagnMax = 1000000;
        Db.ApplyFilters(Filter);
        Db.SelectAfterRebuild(Db.BuildFolderTree(), true);
    } catch (const EDbError &) {
        // A damaged table refuses a statement: the command stops, as in the program.
    }
    Db.CloseDatabase();
    return 0;
}

// The database window's settings file, read without and with the window;
// what is then written reads back to the same file.
#include "database/DBConfig_L.h"
#include "database/DBSettings_L.h"
#include "database/DataBaseCfg_L.h"

namespace {

struct TFuzzDbWindow : IDbConfigWindow {
    TDbWindowState CurrentState() const override
    {
        TDbWindowState S;
        S.Left = DBWndLeft, S.Top = DBWndTop, S.Width = DBWndWidth, S.Height = DBWndHeight;
        S.TreeWidth = TreeWidth, S.PanelVisible = PanelVisible, S.PanelHeight = PanelHeight;
        S.ListVisible = ListVisible, S.ListHeight = ListHeight, S.AttachedDocsVisible = AttachedDocsVisible;
        return S;
    }
    void SetBounds(int32_t, int32_t, int32_t W, int32_t H) override
    {
        if (W < -1 || H < -1)
            std::abort();
    }
    void ApplyViewConfig() override
    {
        if (TreeWidth < -1 || PanelHeight < -1 || ListHeight < -1)
            std::abort();
    }
    void SortingChanged() override
    {
        if (FileSortIndex < -1 || FileSortIndex >= int32_t(FileFields.size()))
            std::abort();
    }
};

} // namespace

int FuzzDbSettings(const uint8_t *Data, size_t Size)
{
    const QString File = FuzzFile(Data, Size, "Database.xml");
    TFuzzDbWindow W;
    for (bool WithWindow : {false, true}) {
        DBSettingsInit();
        DataBaseCfgInit();
        DBConfigWindow = WithWindow ? &W : nullptr;
        DBShowFormHook = [&] { DBConfigWindow = &W; };
        DBLoadConfig(File);
        if (FileFields.size() != size_t(ffCount) || DefaultSaveType < 0 ||
            DefaultSaveType >= int32_t(DefaultSaveTypeNames.size()))
            std::abort();
    }
    // With the window: written whole; read again it gives the same file.
    const QString Out = File + QStringLiteral(".out.xml");
    const QString Again = File + QStringLiteral(".again.xml");
    QFile::remove(Out);
    QFile::remove(Again);
    DBConfigFileName.clear();
    DBSaveConfig(Out);
    DBSettingsInit();
    DataBaseCfgInit();
    if (!DBLoadConfig(Out))
        std::abort();
    DBSaveConfig(Again);
    QFile A(Out), B(Again);
    if (!A.open(QIODevice::ReadOnly) || !B.open(QIODevice::ReadOnly) || A.readAll() != B.readAll())
        std::abort();
    DBConfigWindow = nullptr;
    DBShowFormHook = nullptr;
    DBConfigFileName.clear();
    return 0;
}

// Drops on the database window's lists: the bytes as a file list
// ("text/uri-list") or as text (references to images and spectra) into the
// drop handlers, on a catalogue kept from call to call. Nothing may be
// written outside its files folder, and what a drop stored is removed again.
#include "database/DataBase_U.h"
#include "services/Drag_L.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>

namespace {

struct TDropFixture {
    QTemporaryDir Root;
    TDataBase Db;
    int32_t Folder = 0;
    int32_t FileID = 0;
    QString Src;
};
std::unique_ptr<TDropFixture> g_DropFixture;

TDropFixture *DropFixture()
{
    if (g_DropFixture)
        return g_DropFixture.get();
    auto F = std::make_unique<TDropFixture>();
    const QString Dir = F->Root.path() + QLatin1Char('/');
    F->Src = Dir + QStringLiteral("src/");
    QDir().mkpath(F->Src);
    for (const char *Name : {"a.txt", "b.tif", "c"}) {
        QFile S(F->Src + QLatin1String(Name));
        if (S.open(QIODevice::WriteOnly))
            S.write("data");
    }
    if (!TDataBase::DbCreateCatalogue(Dir + QStringLiteral("Drop.db"), {}) || !F->Db.OpenDatabase(Dir + QStringLiteral("Drop.db")))
        std::abort();
    F->Folder = F->Db.AddSubFolderToFolder(0, QStringLiteral("A"));
    const TAddResult R = F->Db.AddFilesToFolder(F->Folder, {F->Src + QStringLiteral("a.txt")});
    if (F->Folder <= 0 || R.IDs.empty())
        std::abort();
    F->FileID = R.IDs.front();
    DbCmdHooks.Error = [](const QStringList &, const QString &) { return true; };
    DbCmdHooks.Confirm = [](const QStringList &) { return true; };
    DbCmdHooks.AskSeries = [](int32_t Count, bool) { return Count % 2 == 0; };
    DbCmdHooks.Progress = [](int32_t Done, int32_t) { return Done < 3; };
    g_DropFixture = std::move(F);
    // Registered after Qt's connection list exists, so run before it ends.
    std::atexit(FuzzDbDropRelease);
    return g_DropFixture.get();
}

// Every file under Root except those in the files folder.
QStringList OutsideFiles(const QString &Root, const QString &Files)
{
    QStringList R;
    QDirIterator It(Root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString F = It.next();
        if (!F.startsWith(Files))
            R << F;
    }
    R.sort();
    return R;
}

} // namespace

void FuzzDbDropRelease() { g_DropFixture.reset(); }

int FuzzDbDrop(const uint8_t *Data, size_t Size)
{
    if (Size < 1)
        return 0;
    TDropFixture *F = DropFixture();
    const QString Root = F->Root.path();
    const QStringList Before = OutsideFiles(Root, F->Db.FPathToDBFiles);
    const QByteArray Bytes = FuzzBytes(Data + 1, Size - 1);
    QMimeData Mime;
    TDragMedium Medium;
    if (Data[0] % 3 != 2) {
        // Names outside the sources are taken as sources of that name.
        Mime.setData(QStringLiteral("text/uri-list"), Bytes);
        QList<QUrl> Urls;
        for (const QUrl &U : Mime.urls())
            Urls << (U.isLocalFile() && !U.toLocalFile().startsWith(F->Src)
                         ? QUrl::fromLocalFile(F->Src + QFileInfo(U.toLocalFile()).fileName())
                         : U);
        Mime.setUrls(Urls);
        if (DragMediumFromMime(&Mime, CF_HDROP, Medium)) {
            const QStringList Names = DragMediumToFiles(Medium);
            if (Data[0] % 3 == 0)
                DbDropFiles(F->Db, F->Folder, Names);
            else
                DbDropAttachFiles(F->Db, F->FileID, Names);
        }
    } else {
        Mime.setData(QStringLiteral("text/plain"), Bytes);
        if (DragMediumFromMime(&Mime, CF_UNICODETEXT, Medium))
            DbDropText(F->Db, F->Folder, DragMediumToText(Medium));
    }
    if (OutsideFiles(Root, F->Db.FPathToDBFiles) != Before)
        std::abort();
    // Back to the fixture: one file, no documents.
    std::vector<int32_t> Added;
    QSqlQuery Q = F->Db.Exec(QStringLiteral("SELECT ID FROM FilesTable WHERE ID <> ?"), {F->FileID});
    while (Q.next())
        Added.push_back(Q.value(0).toInt());
    Q.finish();
    if (!Added.empty() && !F->Db.DeleteFiles(Added, false))
        std::abort();
    QSqlQuery D = F->Db.Exec(QStringLiteral("SELECT ID FROM AttachTable"));
    std::vector<int32_t> Docs;
    while (D.next())
        Docs.push_back(D.value(0).toInt());
    D.finish();
    for (int32_t Id : Docs)
        if (!F->Db.DetachDocument(Id))
            std::abort();
    return 0;
}
