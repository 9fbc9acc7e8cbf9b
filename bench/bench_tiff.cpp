// Own TIFF pages of an 8192 x 8192 Word image (a smooth pattern with noise):
// a raw page written and read back against a plain write and read of the same
// bytes in the same folder; packed pages (zlib format, level 6) on all workers
// and on one, against libtiff's tiffcp packing the raw page (zip, level 6) as
// a process; and reading a packed page back. Wall time throughout.
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "core/File_L.h"
#include "files/Tiff_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include "BenchFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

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

} // namespace

BENCHMARK(BM_TiffRawWriteRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PlainWriteRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_TiffPackedWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TiffcpZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TiffPackedRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
