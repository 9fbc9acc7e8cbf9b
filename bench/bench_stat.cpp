// Region statistics of an 8192 x 8192 Word array: the full statistics record
// and the 65536-bin histogram over all workers (and over one, for scale),
// apart and from one pass (also on smooth data),
// statistics inside a polygon of 1000 vertices covering half the image and
// inside a disc and an ellipse of the same area,
// against a plain single-thread sum loop over the same bytes and a memcpy of
// them on one thread and on all workers (AllCores). Bytes processed are the array's bytes (the polygon's: its pixels'),
// so the rates compare directly. On a 512 x 512 image: what starting and
// joining band workers costs beside the work of the bands.
#include "BenchWorkers.h"
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "core/Service_L.h"
#include "imagebuffer/RegionStat_L.h"
#include "imagebuffer/ShapeStat_L.h"
#include "imagebuffer/Thread_L.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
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

// Random values over the whole 16-bit range.
uint16_t RandomValue(int64_t i, int32_t)
{
    return uint16_t(uint32_t(i * 2654435761u) >> 16);
}

// A 12-bit gradient across the image with noise of a few counts.
uint16_t SmoothValue(int64_t i, int32_t Side)
{
    const uint32_t R = uint32_t(i * 2654435761u);
    const int32_t Noise = int32_t((R >> 24) & 15) + int32_t((R >> 16) & 15) - 15;
    const int64_t X = i % Side, Y = i / Side;
    return uint16_t(500 + X * 3000 / Side + Y * 500 / Side + Noise);
}

// A filled Side x Side Word image, held in memory by a read session.
int32_t MakeImage(int32_t Side, uint16_t (*Value)(int64_t, int32_t) = &RandomValue)
{
    Started();
    int32_t H = -1;
    ArrCreate(H, Side, Side, 1, itWord, 0);
    ArrOpenSession(H, ArrSessionWrite);
    auto *P = static_cast<uint16_t *>(ArrGetData(H));
    for (int64_t i = 0; i < int64_t(Side) * Side; ++i)
        P[i] = Value(i, Side);
    ArrCloseSession(H, ArrSessionWrite);
    ArrOpenSession(H, ArrSessionRead);
    return H;
}

// One image for all benchmarks of the large size.
int32_t Image()
{
    static const int32_t Handle = MakeImage(kSide);
    return Handle;
}

int32_t SmoothImage()
{
    static const int32_t Handle = MakeImage(kSide, &SmoothValue);
    return Handle;
}

// A small image, where starting workers may cost more than the work.
constexpr int32_t kSmall = 512;
constexpr int64_t kSmallBytes = int64_t(kSmall) * kSmall * 2;
int32_t SmallImage()
{
    static const int32_t Handle = MakeImage(kSmall);
    return Handle;
}

void BM_StatArrRect(benchmark::State &State)
{
    const int32_t H = Image();
    TBenchWorkers W(State.range(0));
    TStatPrmImg S;
    for (auto _ : State) {
        StatArrRect(H, S, -1, -1, -1, -1);
        benchmark::DoNotOptimize(S);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_Histogram65536(benchmark::State &State)
{
    const int32_t H = Image();
    TBenchWorkers W(State.range(0));
    std::vector<int32_t> Counts(65536);
    for (auto _ : State) {
        ArrHistogram(H, 0, 65536, Counts.data(), 1, 65536, -1, -1, -1, -1);
        benchmark::DoNotOptimize(Counts.data());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

// Both from one pass over the pixels, as the image statistics take them
// inside an automatic display range.
void StatAndHistogram(benchmark::State &State, int32_t H)
{
    TBenchWorkers W(State.range(0));
    TStatPrmImg S;
    std::vector<int32_t> Counts;
    int32_t First = 0;
    for (auto _ : State) {
        StatArrValueCounts(H, S, Counts, First);
        benchmark::DoNotOptimize(S);
        benchmark::DoNotOptimize(Counts.data());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_StatAndHistogram(benchmark::State &State) { StatAndHistogram(State, Image()); }
// The same on camera-like data: a 12-bit gradient with noise, where runs of
// near values make the counts wait on each other rather than on the cache.
void BM_StatAndHistogramSmooth(benchmark::State &State) { StatAndHistogram(State, SmoothImage()); }

// Both in two passes, as a caller that asks for the statistics and then for
// a histogram of the image's own range gets them.
void BM_StatThenHistogram(benchmark::State &State)
{
    const int32_t H = Image();
    TBenchWorkers W(State.range(0));
    TStatPrmImg S;
    std::vector<int32_t> Counts(65536);
    for (auto _ : State) {
        StatArrRect(H, S, -1, -1, -1, -1);
        ArrHistogram(H, 0, 65536, Counts.data(), 1, 65536, -1, -1, -1, -1);
        benchmark::DoNotOptimize(S);
        benchmark::DoNotOptimize(Counts.data());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

// A regular polygon of 1000 vertices about the centre with half the image's area.
void BM_StatPolygon(benchmark::State &State)
{
    const int32_t H = Image();
    const double R = kSide * std::sqrt(0.5 / std::numbers::pi);
    std::vector<TPoint> Pts(1000);
    for (size_t i = 0; i < Pts.size(); ++i) {
        const double A = 2 * std::numbers::pi * double(i) / double(Pts.size());
        Pts[i] = TPoint{int32_t(std::lround(kSide / 2 + R * std::cos(A))),
                        int32_t(std::lround(kSide / 2 + R * std::sin(A)))};
    }
    TStatPrmImg S;
    for (auto _ : State) {
        StatPolygon(H, Pts, S);
        benchmark::DoNotOptimize(S);
    }
    State.counters["pixels"] = double(S.Num);
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(S.Num) * 2);
}

// A disc and a turned ellipse about the centre, each with half the image's
// area, counted a row span at a time.
void BM_StatCircle(benchmark::State &State)
{
    const int32_t H = Image();
    const int32_t R = int32_t(kSide * std::sqrt(0.5 / std::numbers::pi));
    TStatPrmImg S;
    for (auto _ : State) {
        StatCircle(H, kSide / 2, kSide / 2, 0, R, S);
        benchmark::DoNotOptimize(S);
    }
    State.counters["pixels"] = double(S.Num);
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(S.Num) * 2);
}

void BM_StatEllipse(benchmark::State &State)
{
    const int32_t H = Image();
    // Semi-axes a = 2b with pi a b = half the image.
    const double B = kSide * std::sqrt(0.25 / std::numbers::pi), A = 2 * B;
    const int32_t DX = int32_t(A * 0.8), DY = int32_t(A * 0.6);
    TStatPrmImg S;
    for (auto _ : State) {
        StatEllipse(H, kSide / 2 - DX, kSide / 2 - DY, kSide / 2 + DX, kSide / 2 + DY, int32_t(B), S);
        benchmark::DoNotOptimize(S);
    }
    State.counters["pixels"] = double(S.Num);
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(S.Num) * 2);
}

void BM_PlainSumLoop(benchmark::State &State)
{
    const int32_t H = Image();
    const auto *P = static_cast<const uint16_t *>(ArrGetData(H));
    for (auto _ : State) {
        uint64_t Sum = 0;
        for (int64_t i = 0; i < kPixels; ++i)
            Sum += P[i];
        benchmark::DoNotOptimize(Sum);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_MemcpyWordImage(benchmark::State &State)
{
    const int32_t H = Image();
    std::vector<uint8_t> Dst(size_t(kBytes), 1);
    for (auto _ : State) {
        std::memcpy(Dst.data(), ArrGetData(H), size_t(kBytes));
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_MemcpyWordImageAllCores(benchmark::State &State)
{
    const int32_t H = Image();
    std::vector<uint8_t> Dst(size_t(kBytes), 1);
    BenchMemcpyAllCores(State, Dst.data(), ArrGetData(H), kBytes, kSide);
}

// Starting and joining N workers that do nothing.
void BM_BandStartEmpty(benchmark::State &State)
{
    const int32_t N = int32_t(State.range(0));
    for (auto _ : State)
        ThreadRunBands(N, [](int32_t) {});
}

// The rows of the small image summed in N bands, each on its own worker.
void BM_BandRowSumsSmall(benchmark::State &State)
{
    const int32_t H = SmallImage();
    const int32_t N = int32_t(State.range(0));
    std::vector<uint64_t> Sums(static_cast<size_t>(N));
    for (auto _ : State) {
        ThreadRunBands(N, [&](int32_t k) {
            const TBand B = ThreadBand(kSmall, N, k);
            uint64_t S = 0;
            for (int32_t y = B.First; y < B.First + B.Count; ++y) {
                const auto *L = static_cast<const uint16_t *>(ArrGetLine(H, y));
                for (int32_t x = 0; x < kSmall; ++x)
                    S += L[x];
            }
            Sums[size_t(k)] = S;
        });
        benchmark::DoNotOptimize(Sums.data());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kSmallBytes);
}

// The statistics of the small image: one band at this size.
void BM_StatArrRectSmall(benchmark::State &State)
{
    const int32_t H = SmallImage();
    TStatPrmImg S;
    for (auto _ : State) {
        StatArrRect(H, S, -1, -1, -1, -1);
        benchmark::DoNotOptimize(S);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kSmallBytes);
}

} // namespace

// Argument: workers (0 = every processor of the machine).
BENCHMARK(BM_StatArrRect)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Histogram65536)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StatAndHistogram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StatAndHistogramSmooth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StatThenHistogram)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StatPolygon)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StatCircle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StatEllipse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSumLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyWordImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyWordImageAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument: bands.
BENCHMARK(BM_BandStartEmpty)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BandRowSumsSmall)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StatArrRectSmall)->Unit(benchmark::kMicrosecond)->UseRealTime();
