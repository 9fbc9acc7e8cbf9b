// Spectrum smoothing and peak search on 1M-point Double spectra against a
// plain pass over the same values (their sum) and against plain loops of the
// same arithmetic: one smoothing pass of width 3, and the peak search on a
// spectrum of 512 peaks and on noise (a third of its points are maxima).
// Bytes processed are the spectrum's bytes, so the rates compare directly.
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "core/MatFun_L.h"
#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcMath_U.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int32_t kPoints = 1 << 20;

double PeaksValue(int32_t i) { return 100 + 90 * std::sin(double(i) * 2 * std::numbers::pi * 512 / kPoints); }

double NoiseValue(int32_t i) { return double(uint32_t(uint32_t(i) * 2654435761u) >> 20); }

// A buffer of two Double spectra (source and destination) of kPoints.
int32_t MakeSpectra(double (*Value)(int32_t))
{
    static const bool Started = [] {
        CoreInit();
        SpcDataBuffInit();
        return true;
    }();
    (void)Started;
    const int32_t h = SpcDataBuffCreate(1, 2, kPoints, BDT_FLOAT64);
    const int32_t Y = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_Y);
    const TArrSession S(Y, ArrSessionWrite);
    auto *P = static_cast<double *>(ArrGetData(Y));
    for (int32_t i = 0; i < kPoints; ++i)
        P[i] = Value(i);
    return h;
}

const double *Values(int32_t h, int32_t s) { return static_cast<const double *>(ArrGetData(SpcDataBuffGetArr(h, 0, s, SDB_KIND_Y))); }

void Done(benchmark::State &State, int32_t h)
{
    State.SetBytesProcessed(State.iterations() * int64_t(kPoints) * 8);
    SpcDataBuffFree(h);
}

void BM_PlainSum(benchmark::State &State)
{
    const int32_t h = MakeSpectra(NoiseValue);
    const double *Y = Values(h, 0);
    for (auto _ : State) {
        double Sum = 0;
        for (int32_t i = 0; i < kPoints; ++i)
            Sum += Y[i];
        benchmark::DoNotOptimize(Sum);
    }
    Done(State, h);
}

void BM_SmoothWidth3(benchmark::State &State)
{
    const int32_t h = MakeSpectra(NoiseValue);
    for (auto _ : State)
        benchmark::DoNotOptimize(SpcMathSmoothRange(h, 0, 1, 0, h, 0, 0, 0, kPoints, 1, 3, true));
    Done(State, h);
}

// The same pass as a plain loop: each window summed in order, then divided.
void BM_SmoothWidth3PlainLoop(benchmark::State &State)
{
    const int32_t h = MakeSpectra(NoiseValue);
    const double *Y = Values(h, 0);
    std::vector<double> Out(kPoints);
    for (auto _ : State) {
        for (int32_t i = 0; i < kPoints; ++i) {
            double Sum = 0;
            int32_t Terms = 0;
            for (int32_t j = -1; j <= 1; ++j)
                if (i + j >= 0 && i + j < kPoints) {
                    Sum = MathSafeAdd(Sum, Y[i + j]);
                    ++Terms;
                }
            Out[size_t(i)] = Sum / Terms;
        }
        benchmark::DoNotOptimize(Out.data());
    }
    Done(State, h);
}

void FindPeaks(benchmark::State &State, double (*Value)(int32_t))
{
    const int32_t h = MakeSpectra(Value);
    for (auto _ : State) {
        State.PauseTiming();
        SpcDataBuffClearMarkers(h, 0, 0);
        State.ResumeTiming();
        benchmark::DoNotOptimize(SpcMathFindPeaks(h, 0, 0, 0, kPoints, 1e300, -1e300));
    }
    Done(State, h);
}

void BM_FindPeaks512(benchmark::State &State) { FindPeaks(State, PeaksValue); }
void BM_FindPeaksNoise(benchmark::State &State) { FindPeaks(State, NoiseValue); }

} // namespace

BENCHMARK(BM_PlainSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothWidth3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothWidth3PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPeaks512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPeaksNoise)->Unit(benchmark::kMillisecond);
