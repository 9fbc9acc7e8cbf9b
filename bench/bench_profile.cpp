// The radial profile of an 8192 x 8192 Word image about its centre, full
// circles out to the corners (every circle's samples spread over the whole
// image), beside a memcpy of the image's bytes on one thread and on all
// workers; the same for a Float32 image. Wall time, as the work runs on the
// workers. Bytes processed are the image's bytes in all, so the rates compare
// directly.
#include "BenchWorkers.h"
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

// A filled image of item type T, held in memory by a read session.
template <class T> int32_t MakeImage(int32_t Type, float Scale)
{
    Started();
    int32_t H = -1;
    ArrCreate(H, kSide, kSide, 1, Type, 0);
    ArrOpenSession(H, ArrSessionWrite);
    auto *P = static_cast<T *>(ArrGetData(H));
    for (int64_t i = 0; i < kPixels; ++i)
        P[i] = T(float(uint32_t(i * 2654435761u) >> 16) * Scale);
    ArrCloseSession(H, ArrSessionWrite);
    ArrOpenSession(H, ArrSessionRead);
    return H;
}

// The Word image of all benchmarks.
int32_t Image()
{
    static const int32_t Handle = MakeImage<uint16_t>(itWord, 1);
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

void BM_ProfileMemcpyAllCores(benchmark::State &State)
{
    const auto *Src = static_cast<const uint8_t *>(ArrGetData(Image()));
    std::vector<uint8_t> Dst(size_t(kBytes), 1);
    BenchMemcpyAllCores(State, Dst.data(), Src, kBytes, kSide);
}

// Workers 0: the machine's processors.
void RadialWith(benchmark::State &State, int32_t Src, uint32_t Workers)
{
    const TBenchWorkers W(Workers);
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
    State.SetBytesProcessed(int64_t(State.iterations()) * kPixels * ArrGetItemSize(Src));
    State.counters["samples"] = double(ProfileStatCount[0]);
    ArrCloseSession(Dst, ArrSessionRead | ArrSessionWrite);
    ArrFree(Dst);
}

void BM_ProfileRadial(benchmark::State &State) { RadialWith(State, Image(), 0); }
// One worker: the kernel's own cost, steady on a busy machine.
void BM_ProfileRadialOneWorker(benchmark::State &State) { RadialWith(State, Image(), 1); }
// Floating-point values: one pass in sample order, whose sums depend on it.
void BM_ProfileRadialFloat32(benchmark::State &State)
{
    static const int32_t Src = MakeImage<float>(itFloat32, 0.37f);
    RadialWith(State, Src, 0);
}

} // namespace

BENCHMARK(BM_ProfileMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProfileMemcpyAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProfileRadial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProfileRadialOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProfileRadialFloat32)->Unit(benchmark::kMillisecond)->UseRealTime();
