// Resizing an 8192 x 8192 Word image on all workers, by each method: halving
// by summing and by picking, 0.37 by nearest pixel and by area summing, and
// doubling by replication and by interpolation; beside a memcpy of the
// image's bytes on as many workers. Bytes/s count the source's bytes, so the
// rates compare directly with the copy. The result array is not swappable,
// so the figures leave out the swap file a write session's close keeps.
#include "BenchWorkers.h"
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "core/Memory_L.h"
#include "imagebuffer/ImgResize_L.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t kSide = 8192;
constexpr int64_t kBytes = int64_t(kSide) * kSide * 2;

int32_t Source()
{
    static int32_t H = -1;
    if (H < 0) {
        CoreInit();
        // The source, the result and its scratch stay in memory: no swapping
        // between the runs.
        MemLimit = ~uint64_t(0);
        ArrCreate(H, kSide, kSide, 1, itWord);
        ArrOpenSession(H, ArrSessionWrite);
        for (int32_t Y = 0; Y < kSide; ++Y) {
            auto *L = static_cast<uint16_t *>(ArrGetLine(H, Y));
            for (int32_t X = 0; X < kSide; ++X)
                L[X] = uint16_t(uint32_t((Y * kSide + X) * 2654435761u) >> 20);
        }
        ArrCloseSession(H, ArrSessionWrite);
        ArrOpenSession(H, ArrSessionRead); // kept in memory
    }
    return H;
}

void BM_Resample(benchmark::State &State, double Zoom, uint8_t Mode)
{
    const int32_t S = Source();
    int32_t D = -1;
    ArrCreate(D, 1, 1, 1, itWord);
    // The result's memory is touched once outside the timing, as the copy's
    // is; the figures are the kernels', not the swap file that a write
    // session's close keeps of a swappable array.
    ImgZoomResample(D, S, Zoom, Zoom, Mode);
    ArrSetCanBeSwapped(D, false);
    for (auto _ : State) {
        if (!ImgZoomResample(D, S, Zoom, Zoom, Mode))
            State.SkipWithError("refused");
        benchmark::ClobberMemory();
    }
    State.counters["workers"] = double(ThreadWorkerCount(kSide));
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
    ArrFree(D);
}

void BM_ResampleMemcpy(benchmark::State &State)
{
    const int32_t S = Source();
    static std::vector<uint8_t> Dst(size_t(kBytes), 1);
    BenchMemcpyAllCores(State, Dst.data(), ArrGetData(S), kBytes, kSide);
}

} // namespace

BENCHMARK(BM_ResampleMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Resample, HalfSum, 0.5, ZoomModeSumming)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Resample, HalfPick, 0.5, ZoomModeResample)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Resample, Nearest037, 0.37, ZoomModeResample)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Resample, Area037, 0.37, ZoomModeSumming)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Resample, DoubleDup, 2.0, ZoomModeResample)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Resample, DoubleInterpolate, 2.0, ZoomModeSumming)->Unit(benchmark::kMillisecond)->UseRealTime();
