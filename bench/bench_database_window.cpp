// The database window on a catalogue, in the same run:
// - a folder of 1,000 stored 256 x 256 Word TIFFs listed by the window (the
//   catalogue opened, the folder chosen: each file's headers and preview read)
//   beside plain reads of the same files;
// - the top level of 1,000 folders ordered by "Modified" (keys read from the
//   catalogue) beside ordering them by "Name" (the nodes' texts).
// The window needs a widget application: run these alone
// (--benchmark_filter=DatabaseWindow) when another benchmark made a bare one.
#include "BenchApplication.h"
#include "BenchFolder.h"

#include "app/ProgMain.h"
#include "core/Array_L.h"
#include "database/DataBaseCfg_L.h"
#include "database/DataBaseSort_L.h"
#include "database/DataBase_F.h"
#include "files/ImgFile_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int32_t kFiles = 1000;
constexpr int32_t kSide = 256;
constexpr int32_t kFolders = 1000;

// Has to run before Window(), which creates a widget. The variable is set ahead of the application
// and ProgInit, so whatever reads it during start-up already sees the bench folder.
void StartApp()
{
    static const bool Started = [] {
        qputenv("PICTORA_ROOT", BenchFolder("dbwindow-root").toLocal8Bit());
        BenchApplication();
        ProgInit();
        return true;
    }();
    (void)Started;
}

// Stored holds full paths of the catalogue's own copies, so the plain reads open the same files as
// the window.
struct TWindowSet {
    QString Db;
    QStringList Stored;
    int32_t Folder = 0;
};

// A catalogue with one folder of kFiles TIFFs and kFolders more folders.
const TWindowSet &WindowSet()
{
    static const TWindowSet S = [] {
        TWindowSet R;
        const QString Root = BenchFolder("dbwindow");
        R.Db = Root + "Window.db";
        QFile::remove(R.Db);
        QDir(Root + "Window").removeRecursively();
        // The source folder is cleared as well because QFile::copy does not overwrite: an old
        // img0.tif would make the copy below fail and stay in use.
        QDir(Root + "src").removeRecursively();
        QDir().mkpath(Root + "src");
        tImgBuff B;
        ImgBuffCreate(&B, 1, kSide, kSide, QStringLiteral("BENCHDB"), itWord, false);
        B.BufferServerID = B.WindowServerID = -1;
        const int32_t H = B.ImgArr[0].hImgZ;
        // The lines are written through raw pointers, so the writing is enclosed in a write
        // session, and the array is marked as not empty afterwards, before the save.
        ArrOpenSession(H, ArrSessionWrite);
        for (int32_t Y = 0; Y < kSide; ++Y) {
            auto *L = static_cast<uint16_t *>(ArrGetLine(H, Y));
            // The largest value is 255 * 97 + 255 * 31 = 32640, so the cast to 16 bits cuts
            // nothing off.
            for (int32_t X = 0; X < kSide; ++X)
                L[X] = uint16_t(X * 97 + Y * 31);
        }
        ArrCloseSession(H, ArrSessionWrite);
        ArrSetEmpty(H, false);
        tSaveImgInfo Info;
        ImgFileInitSaveInfo(Info);
        Info.FileNameImg = Root + "src/one.tif";
        Info.iFilter = 2;
        ImgFileSaveAs(&B, 0, Info, false);
        ImgBuffDestroy(&B);
        QStringList Sources;
        // The image is encoded once and then copied, so the files differ in name only and each
        // costs the same to read.
        for (int32_t K = 0; K < kFiles; ++K) {
            const QString F = Root + QStringLiteral("src/img%1.tif").arg(K);
            QFile::copy(Root + "src/one.tif", F);
            Sources << F;
        }
        TDataBase::DbCreateCatalogue(R.Db, {});
        TDataBase D;
        D.OpenDatabase(R.Db);
        R.Folder = D.AddSubFolderToFolder(0, QStringLiteral("Images"));
        const TAddResult A = D.AddFilesToFolder(R.Folder, Sources);
        // Stored paths are relative to the catalogue's file folder, so that folder is put in front
        // to open them directly.
        for (const QString &Rel : A.Stored)
            R.Stored << D.FPathToDBFiles + Rel;
        for (int32_t K = 0; K < kFolders; ++K) {
            // 7919 shares no factor with 1000, so the names F0 to F999 each occur once but in
            // scattered order: K = 1 gives F919 and K = 2 gives F838. Neither sort finds its input
            // already ordered.
            const int32_t F = D.AddSubFolderToFolder(0, QStringLiteral("F%1").arg((K * 7919) % kFolders));
            // Days stay within 1 to 28, so each date is valid in any month; K = 1 gives
            // 2025-02-14. The pairs repeat after 84 folders, so the sort by this field also meets
            // many equal keys.
            D.Exec(QStringLiteral("UPDATE FoldersTable SET [Modified] = ? WHERE ID = ?"),
                   {QStringLiteral("2025-%1-%2T10:00:00.000")
                        .arg(1 + K % 12, 2, 10, QLatin1Char('0'))
                        .arg(1 + (K * 13) % 28, 2, 10, QLatin1Char('0')),
                    F});
        }
        // Closed here so that the window is the one to open the finished file afterwards.
        D.CloseDatabase();
        return R;
    }();
    return S;
}

// One window serves all benchmarks that need it; it is created on the first call and is also the
// global DataBaseForm. Callers must not delete it.
TDataBaseForm *Window()
{
    static TDataBaseForm *F = [] {
        DataBaseCfgInit();
        auto *W = new TDataBaseForm;
        DataBaseForm = W;
        W->OpenDatabase(WindowSet().Db);
        // Closed at exit, while the application still stands.
        std::atexit([] { DataBaseFormDone(); });
        return W;
    }();
    return F;
}

void BM_DatabaseWindowListFolder(benchmark::State &State)
{
    StartApp();
    TDataBaseForm *F = Window();
    QTreeWidgetItem *Images = nullptr;
    for (auto _ : State) {
        State.PauseTiming();
        F->OpenDatabase(WindowSet().Db); // drops what was read
        // Reopening rebuilds the tree, so an item pointer from the last iteration must not be
        // reused and the folder is looked up again, off the clock.
        const auto Found = F->tvFolders->findItems(QStringLiteral("Images"), Qt::MatchExactly | Qt::MatchRecursive);
        Images = Found.isEmpty() ? nullptr : Found[0];
        State.ResumeTiming();
        // Choosing the item is what makes the window list the folder. If the folder was not found,
        // Images is null, nothing is listed and the count check after the loop reports it.
        F->tvFolders->setCurrentItem(Images);
        benchmark::DoNotOptimize(F->lvFolderItems->count());
    }
    if (F->lvFolderItems->count() != kFiles)
        State.SkipWithError("the folder did not list its files");
    State.SetItemsProcessed(State.iterations() * kFiles);
}
BENCHMARK(BM_DatabaseWindowListFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DatabaseWindowPlainReads(benchmark::State &State)
{
    StartApp();
    const QStringList &Files = WindowSet().Stored;
    for (auto _ : State) {
        int64_t Bytes = 0;
        for (const QString &Name : Files) {
            QFile F(Name);
            F.open(QIODevice::ReadOnly);
            Bytes += F.readAll().size();
        }
        benchmark::DoNotOptimize(Bytes);
    }
    State.SetItemsProcessed(State.iterations() * Files.size());
}
BENCHMARK(BM_DatabaseWindowPlainReads)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times fetching the keys and ordering them. The tree itself is not rearranged, so each iteration
// starts from the same sequence.
void SortTop(benchmark::State &State, const QString &Field)
{
    StartApp();
    TDataBaseForm *W = Window();
    QTreeWidgetItem *Top = W->tvFolders->topLevelItem(0);
    std::vector<TDbFolderEntry> Level;
    // The entries are collected once, outside the timing. Without a top item Level stays empty and
    // the sort has nothing to do.
    for (int I = 0; Top && I < Top->childCount(); ++I)
        Level.push_back({Top->child(I)->data(0, DbFolderRole).toInt(), Top->child(I)->text(0)});
    for (auto _ : State) {
        const std::vector<size_t> Order = DbSortOrder(DbFolderSortKeys(W->Db, Field, Level), true);
        benchmark::DoNotOptimize(Order.data());
    }
    State.SetItemsProcessed(State.iterations() * int64_t(Level.size()));
}

void BM_DatabaseWindowSortByName(benchmark::State &State) { SortTop(State, QStringLiteral("Name")); }
BENCHMARK(BM_DatabaseWindowSortByName)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DatabaseWindowSortByModified(benchmark::State &State) { SortTop(State, QStringLiteral("Modified")); }
BENCHMARK(BM_DatabaseWindowSortByModified)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
