// SPT files: one package of 64 spectra of 65,536 points (each with its own X)
// written, then opened as the graph buffer opens a file: its spectra appended
// as new ones to an empty package (emptied between rounds, untimed). Against a
// plain write and read of the same bytes (values and X as singles) in the same
// folder. Wall time.
#include "BenchFolder.h"
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "core/File_L.h"
#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcFile_L.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr int32_t kSpectra = 64, kPoints = 65536;
constexpr int64_t kSptBytes = int64_t(kSpectra) * kPoints * 4 * 2;

// A buffer of the graph buffer's kind holding the package, filled once.
int32_t BenchSptBuffer()
{
    static const int32_t H = [] {
        CoreInit();
        SpcDataBuffInit();
        const int32_t B = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT64);
        SpcDataBuffSetClbrMode(B, SDB_CM_MULTI);
        for (int32_t s = 0; s < kSpectra; ++s) {
            int32_t k = -1;
            SpcDataBuffAllocSpc(B, 0, k, kPoints);
            TArrSession SX(SpcDataBuffGetArr(B, 0, k, SDB_KIND_X), ArrSessionWrite);
            TArrSession SY(SpcDataBuffGetArr(B, 0, k, SDB_KIND_Y), ArrSessionWrite);
            for (int32_t i = 0; i < kPoints; ++i) {
                SpcDataBuffPutX(B, 0, k, i, float(0.01 * i + s));
                SpcDataBuffPutSingle(B, 0, k, SDB_KIND_Y, i, float(1000 * std::sin(i / 300.0 + s)));
            }
        }
        return B;
    }();
    return H;
}

void BM_SptWriteRead(benchmark::State &State)
{
    const int32_t Src = BenchSptBuffer();
    const int32_t Dst = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT64);
    SpcDataBuffSetClbrMode(Dst, SDB_CM_MULTI);
    std::vector<int32_t> All(kSpectra);
    std::iota(All.begin(), All.end(), 0);
    const QString Name = BenchFolder("spt") + "package.spt";
    for (auto _ : State) {
        State.PauseTiming();
        SpcDataBuffSetSpcCount(Dst, 0, 0);
        State.ResumeTiming();
        int32_t At = -1;
        if (!SpcFileWrite(Name, Src, 0, 1, All) || !SpcFileRead(Name, Dst, 0, At) || At != kSpectra - 1)
            State.SkipWithError("SPT file failed");
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kSptBytes * 2);
    SpcDataBuffFree(Dst);
}

void BM_SptPlainWriteRead(benchmark::State &State)
{
    std::vector<float> Src(size_t(kSptBytes / 4), 1.5f), Dst(Src.size());
    const QString Name = BenchFolder("spt") + "plain.bin";
    for (auto _ : State) {
        THandle H = FileInvalidHandle;
        bool Ok = FileCreateRW(Name, H) && FileWriteBlock(uint64_t(kSptBytes), Src.data(), H);
        FileCloseHandle(H);
        Ok = Ok && FileOpenRead(Name, H) && FileReadBlock(uint64_t(kSptBytes), Dst.data(), H);
        FileCloseHandle(H);
        if (!Ok)
            State.SkipWithError("plain file failed");
        benchmark::DoNotOptimize(Dst.data());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kSptBytes * 2);
}

} // namespace

BENCHMARK(BM_SptWriteRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SptPlainWriteRead)->Unit(benchmark::kMillisecond)->UseRealTime();
