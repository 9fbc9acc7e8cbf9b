// One smoothing step of the peak picker on a 1M-point spectrum with a peak
// every 64 points plus noise (10 passes of the 3-point average, marking,
// measuring and fitting every peak, the two trial curves; nothing drawn)
// against 10 plain 3-point averaging passes over the same doubles, timed in
// the same iteration. StepPerPlain is the ratio of the two.
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "graphs/PeakPicker_U.h"
#include "graphs/SpcDataBuffer_L.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kPoints = 1 << 20;
constexpr int32_t kPasses = 10;

double PeakValue(int32_t i)
{
    const double d = double(i % 64 - 32) / 4;
    const double Noise = double(uint32_t(uint32_t(i) * 2654435761u) >> 22) / 1024.0 - 0.5;
    return 100 + 50 * std::exp(-0.5 * d * d) + 2 * Noise;
}

// Ten passes of the plain average of each point with its neighbours (the
// ends with the one they have), ping-ponged between two arrays.
double PlainPasses(const std::vector<double> &Src, std::vector<double> &A, std::vector<double> &B)
{
    const auto T0 = std::chrono::steady_clock::now();
    A = Src;
    for (int32_t p = 0; p < kPasses; ++p) {
        const double *In = A.data();
        double *Out = B.data();
        Out[0] = (In[0] + In[1]) / 2;
        for (int32_t i = 1; i < kPoints - 1; ++i)
            Out[i] = (In[i - 1] + In[i] + In[i + 1]) / 3;
        Out[kPoints - 1] = (In[kPoints - 2] + In[kPoints - 1]) / 2;
        std::swap(A, B);
    }
    benchmark::DoNotOptimize(A.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
}

void BM_PeakPickerSmoothStep(benchmark::State &State)
{
    CoreInit();
    SpcDataBuffInit();
    std::vector<double> Y(kPoints), A(kPoints), B(kPoints);
    for (int32_t i = 0; i < kPoints; ++i)
        Y[size_t(i)] = PeakValue(i);
    const int32_t h = SpcDataBuffCreate(1, 1, kPoints, BDT_FLOAT64);
    SpcDataBuffSetClbrMode(h, SDB_CM_MULTI);
    {
        const int32_t hY = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_Y), hX = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X);
        const TArrSession SY(hY, ArrSessionWrite), SX(hX, ArrSessionWrite);
        std::memcpy(ArrGetData(hY), Y.data(), Y.size() * sizeof(double));
        auto *X = static_cast<double *>(ArrGetData(hX));
        for (int32_t i = 0; i < kPoints; ++i)
            X[i] = 200 + 0.01 * i;
    }
    PeakPickerInit();
    PeakPickerSetSource(h, 0, 0);
    double Step = 0, Plain = 0;
    for (auto _ : State) {
        Plain += PlainPasses(Y, A, B);
        const auto T0 = std::chrono::steady_clock::now();
        PeakPickerSetSmoothCount(kPasses);
        const double S = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
        Step += S;
        State.SetIterationTime(S);
    }
    State.counters["Peaks"] = double(PeakPickerPeaks().size());
    State.counters["StepPerPlain"] = Plain > 0 ? Step / Plain : 0;
    State.counters["PlainMs"] = 1000 * Plain / double(State.iterations());
    PeakPickerDone();
    SpcDataBuffFree(h);
}
BENCHMARK(BM_PeakPickerSmoothStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
