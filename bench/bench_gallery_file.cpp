// Gallery files of 100,000 entries (1,000 folders of 100 files that exist):
// written (document and atomic save) and read (parse, model filled, each
// file looked at), beside the plain write and read of the same bytes plus one
// stat per path. Items/s count entries.
//
// The previews of an entry that is an 8192 x 8192 Word own TIFF page (with
// its thumbnail), beside a plain read of the file's bytes.
#include "BenchFolder.h"

#include "app/ProgMain.h"
#include "core/CoreInit.h"
#include "core/File_L.h"
#include "files/ImgFile_L.h"
#include "files/ImgTiff_L.h"
#include "gallery/ImgTreeGallery_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "gallery/ImgTreeGalleryFile_L.h"
#include "gallery/ImgTreeGallery_L.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFolders = 1000;
constexpr int kPerFolder = 100;

struct TGlrBenchSet {
    QString Glr;
    QStringList Paths;
    QByteArray Text;
};

// Prepares the paths, the directories and the gallery text on the first call. It does not write
// bench.glr itself; the benchmarks that need the file do that.
const TGlrBenchSet &GlrSet()
{
    static const TGlrBenchSet S = [] {
        TGlrBenchSet R;
        const QString Root = BenchFolder("gallery-file");
        R.Glr = Root + "bench.glr";
        tTreeGallery G;
        for (int f = 0; f < kFolders; ++f) {
            const QString Dir = Root + QStringLiteral("img/d%1/").arg(f);
            QDir().mkpath(Dir);
            for (int i = 0; i < kPerFolder; ++i) {
                const QString P = Dir + QStringLiteral("i%1.tif").arg(i);
                // The files stay on disk between runs, so only missing ones are created. They are
                // empty, which is enough for code that only checks that they exist.
                if (!QFileInfo::exists(P)) {
                    QFile F(P);
                    F.open(QIODevice::WriteOnly);
                }
                R.Paths << P;
                // Each directory becomes one gallery folder, ten to a parent: f = 123 goes to "Run
                // 12\Set 3".
                G.Add(P, QString(), QStringLiteral("Run %1\\Set %2").arg(f / 10).arg(f % 10));
            }
        }
        R.Text = GalleryFileText(G, false, R.Glr, false);
        return R;
    }();
    return S;
}

void BM_GalleryWrite(benchmark::State &State)
{
    const TGlrBenchSet &S = GlrSet();
    tTreeGallery G;
    TGlrFileRecords R;
    // The model is filled from the prepared text before the loop, so the time covers only building
    // the document and saving it.
    GalleryParseFile(S.Text, R);
    GalleryFillFromRecords(G, R, S.Glr, false);
    for (auto _ : State)
        benchmark::DoNotOptimize(FileSaveAtomic(S.Glr, GalleryFileText(G, false, S.Glr, false)));
    State.SetItemsProcessed(State.iterations() * int64_t(S.Paths.size()));
}

void BM_GalleryRead(benchmark::State &State)
{
    const TGlrBenchSet &S = GlrSet();
    // Written first because the file may not exist yet, or may come from BM_GalleryWrite; this way
    // the input is the prepared text whatever ran before.
    FileSaveAtomic(S.Glr, S.Text);
    for (auto _ : State) {
        QFile F(S.Glr);
        F.open(QIODevice::ReadOnly);
        // Records and model are new in each iteration, so nothing carries over; destroying them is
        // part of the measured time.
        TGlrFileRecords R;
        GalleryParseFile(F.readAll(), R);
        tTreeGallery G;
        GalleryFillFromRecords(G, R, S.Glr, false);
        benchmark::DoNotOptimize(G.Count());
    }
    State.SetItemsProcessed(State.iterations() * int64_t(S.Paths.size()));
}

void BM_PlainWriteRead(benchmark::State &State)
{
    const TGlrBenchSet &S = GlrSet();
    // A name of its own keeps this baseline from touching the gallery file the other benchmarks
    // use.
    const QString Plain = S.Glr + ".plain";
    for (auto _ : State) {
        {
            // The inner block closes the file, which flushes QFile's buffer. Without it the read
            // below could see fewer bytes than were written.
            QFile F(Plain);
            F.open(QIODevice::WriteOnly);
            F.write(S.Text);
        }
        QFile F(Plain);
        F.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(F.readAll().size());
        int64_t N = 0;
        // The hits are summed and handed to DoNotOptimize so that the 100,000 checks have a result
        // that is used.
        for (const QString &P : S.Paths)
            N += QFileInfo(P).isFile() ? 1 : 0;
        benchmark::DoNotOptimize(N);
    }
    State.SetItemsProcessed(State.iterations() * int64_t(S.Paths.size()));
}

// The saved page, made once.
QString GlrPreviewFile()
{
    static const QString Name = [] {
        // These start-up calls run once and come before the first use of the buffer and TIFF
        // functions below; keep them ahead of ImgBuffCreate.
        CoreInit();
        ProgInstallHooks();
        ProgInitFolders();
        ImgTiffInitialize();
        // Being static, the buffer outlives this initialiser. Its pixels take 8192 * 8192 * 2
        // bytes, or 128 MiB, and are not released here after the save.
        static tImgBuff Buff;
        ImgBuffCreate(&Buff, 1, 8192, 8192, QStringLiteral("BENCHGLR"), itWord, false);
        Buff.BufferServerID = Buff.WindowServerID = -1; // nobody listens
        const QString N = BenchFolder("gallery-file") + "page.tif";
        tSaveImgInfo Info;
        Info.FileNameImg = N;
        // An empty name stands for a failed save. It is kept like a good one, so the save is not
        // tried again and BM_GalleryPreview skips with an error.
        return ImgFileSaveTiff(&Buff, 0, itWord, Info) ? N : QString();
    }();
    return Name;
}

void BM_GalleryPreview(benchmark::State &State)
{
    const QString Name = GlrPreviewFile();
    if (Name.isEmpty()) {
        State.SkipWithError("page not saved");
        return;
    }
    for (auto _ : State) {
        // The images and the info are new for each call, so no iteration can profit from what the
        // previous one loaded.
        QImage L, S;
        tGlrFileInfo Info;
        GalleryLoadPreviewGlyps(Name, L, S, 128, 32, Info);
        benchmark::DoNotOptimize(Info.ImgSizeX);
    }
}

void BM_PlainReadPage(benchmark::State &State)
{
    const QString Name = GlrPreviewFile();
    for (auto _ : State) {
        QFile F(Name);
        F.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(F.readAll().size());
    }
}

// Benchmarks run in the order they are registered, so the two page benchmarks come before the
// first call that has to build the 100,000 entries.
BENCHMARK(BM_GalleryPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteRead)->Unit(benchmark::kMillisecond);

} // namespace
