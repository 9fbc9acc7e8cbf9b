// The radial profile of an 8192 x 8192 Word image about its centre, full
// circles out to the corners (every circle's samples spread over the whole
// image), beside one memcpy of the image's bytes. Bytes processed are the
// image's bytes in both, so the rates compare directly.
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "core/Service_L.h"
#include "imagebuffer/Profile_L.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 8192;
constexpr int64_t kPixels = int64_t(kSide) * kSide;
constexpr int64_t kBytes = kPixels * 2;

void Started()
{
    static const bool Done = [] {
        CoreInit();
        return true;
    }();
    (void)Done;
}

// One filled Word image for all benchmarks, held in memory by a read session.
int32_t Image()
{
    static const int32_t Handle = [] {
        Started();
        int32_t H = -1;
        ArrCreate(H, kSide, kSide, 1, itWord, 0);
        ArrOpenSession(H, ArrSessionWrite);
        auto *P = static_cast<uint16_t *>(ArrGetData(H));
        for (int64_t i = 0; i < kPixels; ++i)
            P[i] = uint16_t(uint32_t(i * 2654435761u) >> 16);
        ArrCloseSession(H, ArrSessionWrite);
        ArrOpenSession(H, ArrSessionRead);
        return H;
    }();
    return Handle;
}

void BM_ProfileMemcpy(benchmark::State &State)
{
    const auto *Src = static_cast<const uint8_t *>(ArrGetData(Image()));
    std::vector<uint8_t> Dst(size_t(kBytes), 1);
    for (auto _ : State) {
        std::memcpy(Dst.data(), Src, size_t(kBytes));
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

// Workers 0: the machine's processors.
void RadialWith(benchmark::State &State, uint32_t Workers)
{
    const int32_t Src = Image();
    const uint32_t All = SvcSystemInfo.dwNumberOfProcessors;
    if (Workers > 0)
        SvcSystemInfo.dwNumberOfProcessors = Workers;
    int32_t Dst = -1;
    ArrCreate(Dst, 1, 1, 1, itFloat64, 0);
    ArrOpenSession(Dst, ArrSessionRead | ArrSessionWrite);
    const int32_t C = kSide / 2;
    const double R1 = std::ceil(std::hypot(C, C)) + 1;
    int32_t Index = 0;
    for (auto _ : State) {
        // Both points in one direction: full circles.
        ProfileRadial(Src, Dst, 0, C, C, C + 10, C, C + 10, C, 0, R1, Index, false);
        benchmark::DoNotOptimize(Index);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
    State.counters["samples"] = double(ProfileStatCount[0]);
    ArrCloseSession(Dst, ArrSessionRead | ArrSessionWrite);
    ArrFree(Dst);
    SvcSystemInfo.dwNumberOfProcessors = All;
}

void BM_ProfileRadial(benchmark::State &State) { RadialWith(State, 0); }
// One worker: the kernel's own cost, steady on a busy machine.
void BM_ProfileRadialOneWorker(benchmark::State &State) { RadialWith(State, 1); }

} // namespace

BENCHMARK(BM_ProfileMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileRadial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileRadialOneWorker)->Unit(benchmark::kMillisecond);
