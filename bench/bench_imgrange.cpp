// Whole-image statistics and display ranges of an 8192 x 8192 Word image
// (12-bit camera data) held in an image buffer: the statistics record, the
// min-to-max range with its histogram (plain and with percentage cut-offs,
// which trim and rebuild), and the display-range histogram, beside a memcpy
// of the image's bytes on one thread and on all workers (the statistics run
// on them). Bytes/s count the image's bytes, so the rates compare
// directly.
#include "BenchWorkers.h"
#include "app/Main_U.h"
#include "app/ProgMain.h"
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgRange_L.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 8192;
constexpr int64_t kPixels = int64_t(kSide) * kSide;
constexpr int64_t kBytes = kPixels * 2;

// One buffer for all benchmarks, its image filled once and kept in memory by
// a read session.
PImgBuffer Buffer()
{
    static tImgBuff Buff;
    static const bool Done = [] {
        // No application object here, so no services: the core and the folders.
        CoreInit();
        ProgInstallHooks();
        ProgInitFolders();
        ImgBuffCreate(&Buff, 1, kSide, kSide, QStringLiteral("BENCH"), itWord, false);
        Buff.BufferServerID = -1; // nobody listens
        const int32_t H = Buff.ImgArr[0].hImgZ;
        ArrOpenSession(H, ArrSessionWrite);
        auto *P = static_cast<uint16_t *>(ArrGetData(H));
        for (int64_t i = 0; i < kPixels; ++i)
            P[i] = uint16_t(uint32_t(i * 2654435761u) >> 20);
        ArrCloseSession(H, ArrSessionWrite);
        ArrOpenSession(H, ArrSessionRead);
        return true;
    }();
    (void)Done;
    return &Buff;
}

void BM_ImgUpdateStat(benchmark::State &State)
{
    const PImgBuffer B = Buffer();
    for (auto _ : State) {
        ImgSetStatDefined(B, 0, false);
        ImgUpdateStat(B, 0);
        benchmark::DoNotOptimize(B->ImgArr[0].DataHdrImg.StatPrm);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

// Statistics, then the range and its histogram, as after every change of data.
void BM_DisplayRangeMinMax(benchmark::State &State)
{
    const PImgBuffer B = Buffer();
    const TContrastCorrection Saved = ContrastCorrection;
    ContrastCorrection = {State.range(0) / 10.0, State.range(0) / 10.0, 0, 0};
    B->ContrastMode = cmMinMax;
    for (auto _ : State) {
        ImgSetStatDefined(B, 0, false);
        ImgUpdateDisplayRange(B, 0, true);
        benchmark::DoNotOptimize(B->ImgArr[0].DataHdrImg.visZmax);
    }
    ContrastCorrection = Saved;
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_ImgBuildVisHistogram(benchmark::State &State)
{
    const PImgBuffer B = Buffer();
    ImgUpdateStat(B, 0);
    ImgSetVisRange(B, 0, 100, 3000);
    for (auto _ : State) {
        ImgBuildVisHistogram(B, 0);
        benchmark::DoNotOptimize(B->ImgArr[0].OprHdrImg.HistogVis);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_ImgMemcpy(benchmark::State &State)
{
    const PImgBuffer B = Buffer();
    const auto *S = static_cast<const uint8_t *>(ArrGetData(B->ImgArr[0].hImgZ));
    std::vector<uint8_t> D(size_t(kBytes), 1);
    for (auto _ : State) {
        std::memcpy(D.data(), S, size_t(kBytes));
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_ImgMemcpyAllCores(benchmark::State &State)
{
    const PImgBuffer B = Buffer();
    std::vector<uint8_t> D(size_t(kBytes), 1);
    BenchMemcpyAllCores(State, D.data(), ArrGetData(B->ImgArr[0].hImgZ), kBytes, kSide);
}

} // namespace

BENCHMARK(BM_ImgMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImgMemcpyAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImgUpdateStat)->Unit(benchmark::kMillisecond)->UseRealTime();
// Cut-offs 0 % and 0.5 % at both ends.
BENCHMARK(BM_DisplayRangeMinMax)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImgBuildVisHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();
