// Whole-array pixel operations on a 4096 x 4096 Word array beside a plain
// memcpy of the same source bytes, on one thread and on all workers. Bytes/s count source bytes. The typed
// loops run in bands on the workers: argument 0 takes all of them, 1 shows
// one core against the copy.
#include "BenchWorkers.h"
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "imagebuffer/ArrPixel_L.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr int64_t kBytes = int64_t(kSide) * kSide * 2;

void EnsureInit()
{
    static const bool Done = [] {
        CoreInit();
        return true;
    }();
    (void)Done;
}

// A Word array with varied values, its data kept in memory.
int32_t MakeWordArray()
{
    int32_t H = -1;
    ArrCreate(H, kSide, kSide, 1, itWord);
    ArrOpenSession(H, ArrSessionWrite);
    for (int32_t y = 0; y < kSide; ++y) {
        auto *L = static_cast<uint16_t *>(ArrGetLine(H, y));
        for (int32_t x = 0; x < kSide; ++x)
            L[x] = uint16_t((x * 7 + y * 13) & 0xFFF);
    }
    ArrCloseSession(H, ArrSessionWrite);
    return H;
}

double Add(double A, double B) { return A + B; }

void BM_ArrPixelMemcpy(benchmark::State &State)
{
    std::vector<uint8_t> S(size_t(kBytes), 3), D(size_t(kBytes), 1);
    for (auto _ : State) {
        std::memcpy(D.data(), S.data(), S.size());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_ArrPixelMemcpyAllCores(benchmark::State &State)
{
    EnsureInit();
    std::vector<uint8_t> S(size_t(kBytes), 3), D(size_t(kBytes), 1);
    BenchMemcpyAllCores(State, D.data(), S.data(), kBytes, kSide);
}

void BM_ArrShiftInPlace(benchmark::State &State)
{
    EnsureInit();
    const int32_t H = MakeWordArray();
    for (auto _ : State)
        ArrShift(H, H, -3, 1, 0);
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
    ArrFree(H);
}

// The program's own addition (a typed loop) and a caller's function (one call
// per pixel).
void BM_ArrCombine(benchmark::State &State, TMathFunc2 Fn)
{
    EnsureInit();
    const TBenchWorkers Workers(State.range(0));
    // The destination's data is in memory before the timing, as the sources'.
    const int32_t A = MakeWordArray(), B = MakeWordArray(), D = MakeWordArray();
    for (auto _ : State)
        ArrCombine(D, A, B, Fn);
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
    ArrFree(A);
    ArrFree(B);
    ArrFree(D);
}

// The result into the first source, as the calculator may put it: no line of
// the result has to be read before it is written.
void BM_ArrCombineInPlace(benchmark::State &State, TMathFunc2 Fn)
{
    EnsureInit();
    const TBenchWorkers Workers(State.range(0));
    const int32_t A = MakeWordArray(), B = MakeWordArray();
    for (auto _ : State)
        ArrCombine(A, A, B, Fn);
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
    ArrFree(A);
    ArrFree(B);
}

void BM_ArrInvertRange(benchmark::State &State)
{
    EnsureInit();
    const TBenchWorkers Workers(State.range(0));
    const int32_t A = MakeWordArray(), D = MakeWordArray();
    for (auto _ : State)
        ArrInvertRange(D, A);
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
    ArrFree(A);
    ArrFree(D);
}

// A constant operand: a whole one, a fractional one and a divisor, through
// the program's operations, and a caller's function.
void BM_ArrCombineScalar(benchmark::State &State, TMathFunc2 Fn, double S)
{
    EnsureInit();
    const TBenchWorkers Workers(State.range(0));
    const int32_t A = MakeWordArray(), D = MakeWordArray();
    for (auto _ : State)
        ArrCombineScalar(D, A, S, Fn);
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
    ArrFree(A);
    ArrFree(D);
}

} // namespace

BENCHMARK(BM_ArrPixelMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArrPixelMemcpyAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArrShiftInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArrCombine, SafeAdd, &MathSafeAdd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ArrCombine, SafeMul, &MathSafeMul)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ArrCombine, SafeDiv, &MathSafeDiv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ArrCombineInPlace, SafeSub, &MathSafeSub)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ArrCombine, CallerAdd, &Add)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArrInvertRange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ArrCombineScalar, SafeAddWhole, &MathSafeAdd, 100.0)
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ArrCombineScalar, SafeMulFraction, &MathSafeMul, 1.37)
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ArrCombineScalar, SafeDiv, &MathSafeDiv, 3.0)
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ArrCombineScalar, CallerAdd, &Add, 100.0)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
