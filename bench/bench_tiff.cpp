// Own TIFF pages of an 8192 x 8192 Word image (a smooth pattern with noise):
// a raw page written and read back against a plain write and read of the same
// bytes in the same folder; packed pages (zlib format, level 6) on all workers
// and on one, against libtiff's tiffcp packing the raw page (zip, level 6) as
// a process; and reading a packed page back; the all-worker figures also
// against a memcpy of the image's bytes on all workers.
//
// Through the image files: the program's own file of the image opened into an
// image slot, raw and packed (deflate), into a fresh slot (its memory new to
// the process) and into a slot that holds an image of that size already,
// against a plain read() of the file's bytes into memory the process holds;
// a packed file of random values (no strip packs smaller) opened on all
// workers and on one;
// and the image saved raw against a plain write() of its bytes into a fresh
// file (each replacing the previous one). Wall time throughout.
#include "BenchWorkers.h"
#include "app/ProgMain.h"
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "core/File_L.h"
#include "files/ImgFile_L.h"
#include "files/ImgTiff_L.h"
#include "files/Tiff_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/Img_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include "BenchFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kSide = 8192;
constexpr int64_t kBytes = int64_t(kSide) * kSide * 2;
const int32_t g_BenchBases[] = {TiffBaseWritten};

// The image, filled once and held in memory.
int32_t BenchImage()
{
    static const int32_t H = [] {
        CoreInit();
        int32_t A = -1;
        ArrCreate(A, kSide, kSide, 1, itWord, 0);
        ArrOpenSession(A, ArrSessionRead | ArrSessionWrite | ArrSessionPointer);
        auto *P = static_cast<uint16_t *>(ArrGetData(A));
        std::mt19937 Rng(42);
        std::uniform_int_distribution<int> Noise(-60, 60);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                P[int64_t(y) * kSide + x] =
                    uint16_t(30000 + 12000 * std::sin(x / 700.0) * std::cos(y / 900.0) + 3000 * std::sin((x + y) / 150.0) + Noise(Rng));
        return A;
    }();
    return H;
}

bool BenchWritePage(const QString &Name, int32_t Encoding)
{
    tTiffFile T;
    bool Ok = TiffCreate(Name, TiffBaseWritten, T) && TiffAddPage(T) && TiffDeclareTags(T, 0) && TiffSortTags(T) &&
              TiffSetImageTags(T, 0, kSide, kSide, 16) && TiffWriteImage(T, BenchImage(), Encoding);
    TiffClose(T, Ok);
    return Ok;
}

bool BenchReadPage(const QString &Name, int32_t Dst)
{
    tTiffFile T;
    int32_t Pages = 0;
    const bool Ok = TiffOpen(Name, T, TiffKindImages, g_BenchBases, Pages) && TiffReadImage(T, 0, Dst);
    TiffClose(T, true);
    return Ok;
}

// A destination array already allocated and touched.
struct TBenchDst {
    int32_t H = -1;
    TBenchDst()
    {
        ArrCreate(H, kSide, kSide, 1, itWord, 0);
        ArrOpenSession(H, ArrSessionWrite | ArrSessionPointer);
        ArrFillInt(H, 1);
    }
    ~TBenchDst()
    {
        ArrCloseSession(H, ArrSessionWrite | ArrSessionPointer);
        ArrFree(H);
    }
};

void BM_TiffRawWriteRead(benchmark::State &State)
{
    BenchImage();
    TBenchDst Dst;
    const QString Name = BenchFolder("tiff") + "raw.tif";
    for (auto _ : State)
        if (!BenchWritePage(Name, 0) || !BenchReadPage(Name, Dst.H))
            State.SkipWithError("raw page failed");
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes * 2);
}

void BM_PlainWriteRead(benchmark::State &State)
{
    const void *Src = ArrGetData(BenchImage());
    TBenchDst Dst;
    const QString Name = BenchFolder("tiff") + "plain.bin";
    for (auto _ : State) {
        THandle H = FileInvalidHandle;
        bool Ok = FileCreateRW(Name, H) && FileWriteBlock(uint64_t(kBytes), Src, H);
        FileCloseHandle(H);
        Ok = Ok && FileOpenRead(Name, H) && FileReadBlock(uint64_t(kBytes), ArrGetData(Dst.H), H);
        FileCloseHandle(H);
        if (!Ok)
            State.SkipWithError("plain write or read failed");
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes * 2);
}

void BM_TiffPackedWrite(benchmark::State &State)
{
    BenchImage();
    TiffSetStripWorkers(int32_t(State.range(0)));
    const QString Name = BenchFolder("tiff") + "packed.tif";
    for (auto _ : State)
        if (!BenchWritePage(Name, 3))
            State.SkipWithError("packed page failed");
    TiffSetStripWorkers(0);
    State.counters["bytes_out"] = double(FileSizeOfName(Name));
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_TiffcpZip(benchmark::State &State)
{
    const QString In = BenchFolder("tiff") + "raw_in.tif", Out = BenchFolder("tiff") + "tiffcp_zip.tif";
    const QString Tiffcp = QStandardPaths::findExecutable("tiffcp");
    if (Tiffcp.isEmpty() || !BenchWritePage(In, 0)) {
        State.SkipWithError("tiffcp missing or raw page failed");
        return;
    }
    for (auto _ : State) {
        QProcess P;
        P.start(Tiffcp, {"-c", "zip:p6", In, Out});
        if (!P.waitForFinished(-1) || P.exitCode() != 0)
            State.SkipWithError("tiffcp failed");
    }
    State.counters["bytes_out"] = double(FileSizeOfName(Out));
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_TiffPackedRead(benchmark::State &State)
{
    BenchImage();
    TBenchDst Dst;
    const QString Name = BenchFolder("tiff") + "packed_in.tif";
    if (!BenchWritePage(Name, 3)) {
        State.SkipWithError("packed page failed");
        return;
    }
    for (auto _ : State)
        if (!BenchReadPage(Name, Dst.H))
            State.SkipWithError("packed read failed");
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_TiffMemcpyAllCores(benchmark::State &State)
{
    TBenchDst Dst;
    BenchMemcpyAllCores(State, ArrGetData(Dst.H), ArrGetData(BenchImage()), kBytes, kSide);
}

// ---- through the image files ----

// Image 0 holds the image, image 1 is where files open.
PImgBuffer Slots()
{
    static tImgBuff Buff;
    static const bool Made = [] {
        BenchImage();
        ProgInstallHooks();
        ProgInitFolders();
        ImgTiffInitialize();
        ImgBuffCreate(&Buff, 2, kSide, kSide, QStringLiteral("BENCHTIFF"), itWord, false);
        Buff.BufferServerID = Buff.WindowServerID = -1; // nobody listens
        const int32_t H = Buff.ImgArr[0].hImgZ;
        ArrOpenSession(H, ArrSessionWrite);
        std::memcpy(ArrGetData(H), ArrGetData(BenchImage()), size_t(kBytes));
        ArrCloseSession(H, ArrSessionWrite);
        return true;
    }();
    (void)Made;
    return &Buff;
}

QString SavedImage(int32_t Encoding)
{
    PImgBuffer B = Slots();
    const QString Name = BenchFolder("tiff") + QString("image%1.tif").arg(Encoding);
    B->ImgArr[0].DataHdrImg.EncryptMode = Encoding;
    tSaveImgInfo Info;
    Info.FileNameImg = Name;
    return ImgFileSaveTiff(B, 0, itWord, Info) ? Name : QString();
}

// The image's size in random values, saved packed (deflate): no strip packs
// smaller than it is.
QString SavedRandomImage()
{
    static const QString Saved = [] {
        PImgBuffer B = Slots();
        const int32_t H = B->ImgArr[0].hImgZ;
        const auto Fill = [&](bool Random) {
            ArrOpenSession(H, ArrSessionWrite);
            auto *P = static_cast<uint16_t *>(ArrGetData(H));
            if (Random) {
                std::mt19937 Rng(7);
                for (int64_t i = 0; i < int64_t(kSide) * kSide; ++i)
                    P[i] = uint16_t(Rng());
            } else {
                std::memcpy(P, ArrGetData(BenchImage()), size_t(kBytes));
            }
            ArrCloseSession(H, ArrSessionWrite);
        };
        Fill(true);
        B->ImgArr[0].DataHdrImg.EncryptMode = 3;
        tSaveImgInfo Info;
        Info.FileNameImg = BenchFolder("tiff") + "random3.tif";
        const bool Ok = ImgFileSaveTiff(B, 0, itWord, Info);
        Fill(false);
        return Ok ? Info.FileNameImg : QString();
    }();
    return Saved;
}

// Held: the slot keeps an image of the file's size between the opens; else
// it is made small before each (untimed), so every open takes new memory.
void OpenFile(benchmark::State &State, const QString &Name, bool Held)
{
    PImgBuffer B = Slots();
    if (Name.isEmpty() || !ImgFileReadTiff(B, 1, Name, 0)) {
        State.SkipWithError("image not saved or not opened");
        return;
    }
    for (auto _ : State) {
        if (!Held) {
            State.PauseTiming();
            ImgSetSize(B, 1, 1, 1, itWord);
            State.ResumeTiming();
        }
        if (!ImgFileReadTiff(B, 1, Name, 0))
            State.SkipWithError("open failed");
    }
    State.counters["bytes_in"] = double(FileSizeOfName(Name));
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void OpenImage(benchmark::State &State, int32_t Encoding, bool Held) { OpenFile(State, SavedImage(Encoding), Held); }

void BM_ImgOpenRawFresh(benchmark::State &State) { OpenImage(State, 0, false); }
void BM_ImgOpenRawHeld(benchmark::State &State) { OpenImage(State, 0, true); }
void BM_ImgOpenDeflateFresh(benchmark::State &State) { OpenImage(State, 3, false); }
void BM_ImgOpenDeflateHeld(benchmark::State &State) { OpenImage(State, 3, true); }
// Random values on all workers (0) and on one; fresh (0) and held (1).
void BM_ImgOpenDeflateRandom(benchmark::State &State)
{
    const QString Name = SavedRandomImage();
    const TBenchWorkers Workers(State.range(0));
    OpenFile(State, Name, State.range(1) != 0);
    State.counters["workers"] = double(ThreadWorkerCount(kSide));
}

// The raw file's bytes by read() into a block the process holds.
void BM_ImgPlainRead(benchmark::State &State)
{
    const QString Name = SavedImage(0);
    const int64_t Size = FileSizeOfName(Name);
    std::vector<uint8_t> Into(size_t(std::max<int64_t>(Size, 1)), 1);
    for (auto _ : State) {
        THandle H = FileInvalidHandle;
        const bool Ok = FileOpenRead(Name, H) && FileReadBlock(uint64_t(Size), Into.data(), H);
        FileCloseHandle(H);
        if (!Ok)
            State.SkipWithError("plain read failed");
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_ImgSaveRaw(benchmark::State &State)
{
    PImgBuffer B = Slots();
    B->ImgArr[0].DataHdrImg.EncryptMode = 0;
    tSaveImgInfo Info;
    Info.FileNameImg = BenchFolder("tiff") + "save.tif";
    for (auto _ : State)
        if (!ImgFileSaveTiff(B, 0, itWord, Info))
            State.SkipWithError("save failed");
    State.counters["bytes_out"] = double(FileSizeOfName(Info.FileNameImg));
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

// The image's bytes by write() into a new file, the one before deleted.
void BM_ImgPlainWrite(benchmark::State &State)
{
    const void *Src = ArrGetData(BenchImage());
    const QByteArray Name = (BenchFolder("tiff") + "plain_write.bin").toLocal8Bit();
    for (auto _ : State) {
        ::unlink(Name.constData());
        THandle H = FileInvalidHandle;
        const bool Ok = FileCreateRW(QString::fromLocal8Bit(Name), H) && FileWriteBlock(uint64_t(kBytes), Src, H);
        FileCloseHandle(H);
        if (!Ok)
            State.SkipWithError("plain write failed");
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

} // namespace

BENCHMARK(BM_TiffRawWriteRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PlainWriteRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_TiffPackedWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TiffcpZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TiffPackedRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TiffMemcpyAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImgPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ImgOpenRawFresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ImgOpenRawHeld)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ImgOpenDeflateFresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ImgOpenDeflateHeld)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ImgOpenDeflateRandom)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_ImgPlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ImgSaveRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
