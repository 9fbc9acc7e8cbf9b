// Data arrays: line access against memcpy, and swap-out/swap-in against plain
// file writes and reads of the same bytes in the same folder.
//
// PICTORA_BENCH_SWAP_MB sets the size of the swapped array (default 1024);
// PICTORA_BENCH_DIR the folder for the swap files (default: the temp folder).
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "core/Memory_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Module start-up once, on first use (no work in static constructors).
void Started()
{
    static const bool Done = [] {
        CoreInit();
        return true;
    }();
    (void)Done;
}

QString BenchFolder()
{
    static std::unique_ptr<QTemporaryDir> Dir;
    if (!Dir) {
        const QString Base = qEnvironmentVariableIsEmpty("PICTORA_BENCH_DIR")
                                 ? QDir::tempPath()
                                 : qEnvironmentVariable("PICTORA_BENCH_DIR");
        Dir = std::make_unique<QTemporaryDir>(Base + "/pictora-bench-XXXXXX");
    }
    return Dir->path();
}

int64_t SwapBytes()
{
    const int Mb = qEnvironmentVariableIsEmpty("PICTORA_BENCH_SWAP_MB")
                       ? 1024
                       : qEnvironmentVariableIntValue("PICTORA_BENCH_SWAP_MB");
    return int64_t(std::max(Mb, 1)) * 1048576;
}

constexpr int32_t kSide = 8192;

// ---- line access ---------------------------------------------------------------

void BM_ArrGetLineCopy(benchmark::State &State)
{
    Started();
    int32_t h = -1;
    ArrCreate(h, kSide, kSide, 1, itWord, 0);
    ArrOpenSession(h, ArrSessionWrite);
    ArrFillInt(h, 7);
    const size_t LineBytes = size_t(kSide) * 2;
    std::vector<uint8_t> Dst(LineBytes * kSide, 1);
    for (auto _ : State) {
        for (int32_t y = 0; y < kSide; ++y)
            std::memcpy(Dst.data() + size_t(y) * LineBytes, ArrGetLine(h, y), LineBytes);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Dst.size()));
    ArrCloseSession(h, ArrSessionWrite);
    ArrFree(h);
}

void BM_MemcpyBlock(benchmark::State &State)
{
    const size_t Bytes = size_t(kSide) * kSide * 2;
    std::vector<uint8_t> Src(Bytes, 7), Dst(Bytes, 1);
    for (auto _ : State) {
        std::memcpy(Dst.data(), Src.data(), Bytes);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Bytes));
}

// ---- swapping -------------------------------------------------------------------

// One swappable Word array of SwapBytes() bytes with data, written once so
// that its swap file exists at full length.
int32_t SwapArray()
{
    Started();
    ArrSetSwapFolder(BenchFolder());
    const int64_t Bytes = SwapBytes();
    int32_t h = -1;
    ArrCreate(h, 65536, int32_t(Bytes / 131072), 1, itWord, 0);
    ArrOpenSession(h, ArrSessionWrite);
    ArrFillInt(h, 3);
    ArrCloseSession(h, ArrSessionWrite);
    ArrSwapOutOldest(~uint64_t(0));
    return h;
}

void BM_SwapOut(benchmark::State &State)
{
    const int32_t h = SwapArray();
    for (auto _ : State) {
        State.PauseTiming();
        ArrOpenSession(h, ArrSessionWrite); // back in memory, modified at the close
        ArrCloseSession(h, ArrSessionWrite);
        State.ResumeTiming();
        ArrSwapOutOldest(~uint64_t(0)); // write and drop
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * SwapBytes());
    ArrFree(h);
}

void BM_SwapIn(benchmark::State &State)
{
    const int32_t h = SwapArray();
    for (auto _ : State) {
        ArrOpenSession(h, ArrSessionRead); // allocate and read back
        State.PauseTiming();
        ArrCloseSession(h, ArrSessionRead);
        ArrSwapOutOldest(~uint64_t(0)); // unmodified: dropped without a write
        State.ResumeTiming();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * SwapBytes());
    ArrFree(h);
}

int PlainFile()
{
    const QByteArray Path = QFile::encodeName(BenchFolder() + "/plain.bin");
    return ::open(Path.constData(), O_RDWR | O_CREAT, 0600);
}

// Bytes bytes at offset 20 (after a header, as in a swap file), in as few
// calls as the system allows.
template <bool Write> bool PlainTransfer(int Fd, void *P, int64_t Bytes)
{
    int64_t Done = 0;
    while (Done < Bytes) {
        char *At = static_cast<char *>(P) + Done;
        const ssize_t N = Write ? ::pwrite(Fd, At, size_t(Bytes - Done), 20 + Done)
                                : ::pread(Fd, At, size_t(Bytes - Done), 20 + Done);
        if (N <= 0)
            return false;
        Done += N;
    }
    return true;
}

bool PlainFill(int Fd, int64_t Bytes)
{
    std::vector<char> Fill(size_t(Bytes), 3);
    return PlainTransfer<true>(Fd, Fill.data(), Bytes);
}

// The same bytes written with plain calls at the same offset of a file in the
// same folder, from a block read from a file just before, as a swap-out writes
// a block that a swap-in read; the block is then freed, as a swap-out frees it.
void BM_PlainWrite(benchmark::State &State)
{
    const int64_t Bytes = SwapBytes();
    const int Fd = PlainFile();
    if (!PlainFill(Fd, Bytes))
        State.SkipWithError("cannot write the file");
    for (auto _ : State) {
        State.PauseTiming();
        void *P = nullptr;
        if (posix_memalign(&P, 64, size_t(Bytes)) != 0 || !PlainTransfer<false>(Fd, P, Bytes))
            State.SkipWithError("cannot read the file");
        State.ResumeTiming();
        PlainTransfer<true>(Fd, P, Bytes);
        std::free(P);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * Bytes);
    ::close(Fd);
}

// The same bytes read with plain calls into a fresh block, as a swap-in reads
// into a fresh block.
void BM_PlainRead(benchmark::State &State)
{
    const int64_t Bytes = SwapBytes();
    const int Fd = PlainFile();
    if (!PlainFill(Fd, Bytes))
        State.SkipWithError("cannot write the file");
    for (auto _ : State) {
        void *P = nullptr;
        if (posix_memalign(&P, 64, size_t(Bytes)) != 0 || !PlainTransfer<false>(Fd, P, Bytes))
            State.SkipWithError("cannot read the file");
        benchmark::DoNotOptimize(P);
        State.PauseTiming();
        std::free(P);
        State.ResumeTiming();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * Bytes);
    ::close(Fd);
}

} // namespace

BENCHMARK(BM_ArrGetLineCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwapOut)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SwapIn)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(5);
