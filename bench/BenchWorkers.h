// The number of workers the band runners see while the object lives; 0 keeps
// the machine's processors. And the baseline of work that runs on all of
// them: one thread's memcpy does not reach the machine's memory bandwidth, so
// every all-worker figure is also given against a memcpy of the same bytes
// on as many workers, over the same bands of rows.
#pragma once

#include "core/Service_L.h"
#include "imagebuffer/Thread_L.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

class TBenchWorkers {
public:
    explicit TBenchWorkers(int64_t N) : FSaved(SvcSystemInfo.dwNumberOfProcessors)
    {
        if (N > 0)
            SvcSystemInfo.dwNumberOfProcessors = uint32_t(N);
    }
    ~TBenchWorkers() { SvcSystemInfo.dwNumberOfProcessors = FSaved; }
    TBenchWorkers(const TBenchWorkers &) = delete;
    TBenchWorkers &operator=(const TBenchWorkers &) = delete;

private:
    uint32_t FSaved;
};

// Rows rows of RowBytes bytes copied from Src to Dst, band k of the workers'
// bands (ThreadBand) on worker k.
inline void BenchMemcpyBands(void *Dst, const void *Src, int32_t Rows, int64_t RowBytes)
{
    const int32_t N = ThreadWorkerCount(Rows);
    auto *D = static_cast<uint8_t *>(Dst);
    const auto *S = static_cast<const uint8_t *>(Src);
    ThreadRunBands(N, [=](int32_t k) {
        const TBand B = ThreadBand(Rows, N, k);
        std::memcpy(D + B.First * RowBytes, S + B.First * RowBytes, size_t(B.Count * RowBytes));
    });
}

// The body of an all-core memcpy benchmark of Bytes bytes in Rows rows (wall
// time; bytes processed are Bytes, so the rates compare directly).
inline void BenchMemcpyAllCores(benchmark::State &State, void *Dst, const void *Src, int64_t Bytes, int32_t Rows)
{
    const int64_t RowBytes = Bytes / Rows;
    for (auto _ : State) {
        BenchMemcpyBands(Dst, Src, Rows, RowBytes);
        benchmark::ClobberMemory();
    }
    State.counters["workers"] = double(ThreadWorkerCount(Rows));
    State.SetBytesProcessed(int64_t(State.iterations()) * Bytes);
}
