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
