// The image catalogue beside the sqlite3 tool on the same file, in the same
// run (compare each pair after taking off BM_Sqlite3Empty, the tool's start):
// - 10,000 image rows through the add path (files already at their stored
//   place, as buffer images are written) in one transaction, beside the same
//   INSERTs in BEGIN/COMMIT;
// - on 100,000 files in 1,000 folders: one folder's list under a file
//   condition, and the folder filter's SQL part, each read whole, beside the
//   same SELECTs.
#include "BenchApplication.h"
#include "BenchFolder.h"

#include "database/DataBase_L.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtSql/QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

constexpr int kAddRows = 10000;
constexpr int kFolders = 1000;
constexpr int kPerFolder = 100;


// Runs sqlite3 on File with the statements of Script on its input.
void Sqlite3(const QString &File, const QByteArray &Script)
{
    QProcess P;
    // Each call is a whole process: start, open, run and exit all fall into the time of the
    // caller's iteration.
    P.start(QStringLiteral("sqlite3"), {File});
    P.write(Script);
    // sqlite3 reads statements until its input ends. Without closing the channel it would keep
    // waiting, and the wait below, which has no time limit, would not return.
    P.closeWriteChannel();
    P.waitForFinished(-1);
    P.readAllStandardOutput();
}

// Files and Inserts describe the same kAddRows images, one for the add path and one for the tool,
// so a change to one has to be made in the other.
struct TAddSet {
    QString Db;
    QStringList Files;
    QByteArray Inserts;
};

// Builds the catalogue, the image files and the script on the first call; later callers share
// them. The benchmarks empty FilesTable after each iteration but leave the folder row and the
// files in place.
const TAddSet &AddSet()
{
    static const TAddSet S = [] {
        BenchApplication(); // the SQL drivers are plugins loaded under it
        TAddSet R;
        const QString Root = BenchFolder("database-add");
        R.Db = Root + "Add.db";
        // What an earlier run left is removed first, so that the folder added below is again the
        // first one in a new catalogue.
        QFile::remove(R.Db);
        QDir(Root + "Add").removeRecursively();
        TDataBase::DbCreateCatalogue(R.Db, {});
        TDataBase D;
        D.OpenDatabase(R.Db);
        // The INSERT script and BM_DbAddRows both use folder ID 1 as a constant, so no other
        // folder may be added before this one.
        D.AddSubFolderToFolder(0, QStringLiteral("Images"));
        QDir().mkpath(Root + "Add/Images");
        R.Inserts = "BEGIN;\n";
        for (int K = 0; K < kAddRows; ++K) {
            const QString Name = QStringLiteral("img%1.tif").arg(K);
            QFile F(Root + "Add/Images/" + Name);
            F.open(QIODevice::WriteOnly);
            // The length is given because the literal holds a zero byte, at which a plain C string
            // would end. These four bytes are the start of a little-endian TIFF; no image follows.
            F.write("II*\0", 4);
            R.Files << F.fileName();
            // The first arg fills %1 and the second %2, so K = 7 gives the path 'Images/img7.tif'
            // and the name 'img7'.
            R.Inserts += QStringLiteral("INSERT INTO FilesTable (FolderID, Path, Added, Name) VALUES (1, 'Images/%1', "
                                        "'2026-01-01T00:00:00.000', 'img%2');\n")
                             .arg(Name)
                             .arg(K)
                             .toUtf8();
        }
        R.Inserts += "COMMIT;\n";
        return R;
    }();
    return S;
}

void ClearRows(const QString &Db) { Sqlite3(Db, "DELETE FROM FilesTable;\n"); }

void BM_Sqlite3Empty(benchmark::State &State)
{
    const TAddSet &S = AddSet();
    for (auto _ : State)
        Sqlite3(S.Db, "");
}

void BM_Sqlite3AddRows(benchmark::State &State)
{
    const TAddSet &S = AddSet();
    for (auto _ : State) {
        Sqlite3(S.Db, S.Inserts);
        // The rows are deleted off the clock, so each iteration inserts into an empty table.
        State.PauseTiming();
        ClearRows(S.Db);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kAddRows);
}

void BM_DbAddRows(benchmark::State &State)
{
    const TAddSet &S = AddSet();
    TDataBase D;
    D.OpenDatabase(S.Db);
    for (auto _ : State) {
        const TAddResult R = D.AddFilesToFolder(1, S.Files);
        // A short result would make the rate look better than it is, so it is reported as an
        // error. SkipWithError does not leave the loop by itself, hence the break.
        if (R.IDs.size() != size_t(kAddRows)) {
            State.SkipWithError("not every row was added");
            break;
        }
        State.PauseTiming();
        // The delete goes through the connection that is already open, so no second process has to
        // write to the file while D holds it.
        D.Exec(QStringLiteral("DELETE FROM FilesTable"));
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kAddRows);
}

// Makes catalogue rows only: the paths in FilesTable name no files on disk. The readers below
// leave the data unchanged, so one copy serves them all.
const QString &ListDb()
{
    static const QString Db = [] {
        BenchApplication(); // the SQL drivers are plugins loaded under it
        const QString Root = BenchFolder("database-list");
        const QString File = Root + "List.db";
        QFile::remove(File);
        QDir(Root + "List").removeRecursively();
        TDataBase::DbCreateCatalogue(File, {});
        TDataBase D;
        D.OpenDatabase(File);
        // Without the explicit transaction SQLite would commit each of the 101,000 inserts on its
        // own, which is far slower.
        D.Exec(QStringLiteral("BEGIN"));
        for (int F = 1; F <= kFolders; ++F) {
            // Folders 1 to 10 are at the top and each later one hangs under an earlier one: 11 to
            // 20 under 2, 500 under 50, 1000 under 100. File rows use F as their FolderID, which
            // relies on the new table numbering its rows from 1 in insertion order.
            D.Exec(QStringLiteral("INSERT INTO FoldersTable (ParentFolder, Name, Created) VALUES (?, ?, ?)"),
                   {F <= 10 ? 0 : (F - 1) / 10 + 1, QStringLiteral("Run %1").arg(F), QStringLiteral("2026-01-01")});
            for (int K = 0; K < kPerFolder; ++K)
                D.Exec(QStringLiteral("INSERT INTO FilesTable (FolderID, Path, Added, Name) VALUES (?, ?, ?, ?)"),
                       {F, QStringLiteral("Run %1/grid%2.tif").arg(F).arg(K), QStringLiteral("2026-01-01"),
                        QStringLiteral("grid%1").arg(K)});
        }
        D.Exec(QStringLiteral("COMMIT"));
        return File;
    }();
    return Db;
}

void BM_Sqlite3FolderList(benchmark::State &State)
{
    const QString &Db = ListDb();
    // The pattern matches grid1 and grid10 to grid19, so 11 of the folder's 100 rows come back.
    for (auto _ : State)
        Sqlite3(Db, "SELECT * FROM FilesTable WHERE FolderID = 500 AND (\"Name\" LIKE '%grid1%');\n");
}

void BM_DbFolderList(benchmark::State &State)
{
    TDataBase D;
    D.OpenDatabase(ListDb());
    TFilterDB F;
    F.FileFilterStr = SqlLike(QStringLiteral("Name"), QStringLiteral("grid1"));
    // The filter is set once before the loop, so only the listing of folder 500 is timed.
    D.ApplyFilters(F);
    for (auto _ : State)
        benchmark::DoNotOptimize(D.FolderFiles(500).size());
}

void BM_Sqlite3FilterSql(benchmark::State &State)
{
    const QString &Db = ListDb();
    // Each folder name contains "Run" and each folder holds 11 matching files (grid7 and grid70 to
    // grid79), so all 1,000 folders pass and the result is as large as it can be.
    for (auto _ : State)
        Sqlite3(Db, "SELECT * FROM FoldersTable WHERE (\"Name\" LIKE '%Run%') AND [ID] IN (SELECT [FolderID] FROM "
                    "FilesTable WHERE (\"Name\" LIKE '%grid7%'));\n");
}

void BM_DbFilterSql(benchmark::State &State)
{
    TDataBase D;
    D.OpenDatabase(ListDb());
    TFilterDB F;
    F.FolderFilterStr = SqlLike(QStringLiteral("Name"), QStringLiteral("Run"));
    F.FileFilterStr = SqlLike(QStringLiteral("Name"), QStringLiteral("grid7"));
    for (auto _ : State) {
        // Here the filter is applied inside the loop, so its cost is counted together with
        // computing the folder set, which is then read from FFilteredFolders.
        D.ApplyFilters(F);
        D.ComputeFilteredFolders();
        benchmark::DoNotOptimize(D.FFilteredFolders.size());
    }
}

} // namespace

BENCHMARK(BM_Sqlite3Empty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3AddRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbAddRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3FolderList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbFolderList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3FilterSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbFilterSql)->Unit(benchmark::kMillisecond);
