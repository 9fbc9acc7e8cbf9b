// Rendering an 8192 x 8192 Word image (12-bit values, not constant) into a
// 32-bit dynamic bitmap on all processors, beside one memcpy of the bytes the
// rendering moves: through the Solar palette with the shown histogram
// (128 MiB read + 256 MiB written), and with the threshold overlay of a
// scheme-3 counting range palette at half opacity (+ 256 MiB of overlay).
// Bytes/s count those bytes, so each rate compares directly with its memcpy,
// on one thread and on as many workers as the renderer (AllCores).
// Before anything is timed, the threaded bitmap and counts are checked
// against the one-thread rendering byte for byte.
//
// The preview of the same image is timed beside a plain loop that sums the
// same N x N samples; items/s count samples.
#include "BenchWorkers.h"
#include "app/ProgMain.h"
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "core/Service_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/PalBitmap_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "render/DrawImg_L.h"
#include "render/RangePalette_L.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 8192;
constexpr int64_t kPixels = int64_t(kSide) * kSide;
constexpr int64_t kPlainBytes = kPixels * (2 + 4);
constexpr int64_t kThresholdBytes = kPixels * (2 + 4 + 4);

struct TRenderBench {
    tImgBuff Buff;
    int32_t Target = -1;
    const char *Failure = nullptr; // the threaded rendering differs
};

bool Render(TRenderBench &B, bool Threshold)
{
    int32_t Zoom = 1;
    return ImgRenderToDynBmp(&B.Buff, 0, B.Target, TRect{-1, -1, -1, -1}, Zoom, false, Threshold, 128, true);
}

// The target's bytes and the image's counts after one rendering.
std::vector<uint8_t> Result(TRenderBench &B, bool Threshold)
{
    if (!Render(B, Threshold))
        return {};
    const QImage &I = GraphResGetBmp(B.Target)->Image();
    std::vector<uint8_t> R(I.constBits(), I.constBits() + I.sizeInBytes());
    const tImg &Img = B.Buff.ImgArr[0];
    const auto Add = [&R](const void *P, size_t N) {
        R.insert(R.end(), static_cast<const uint8_t *>(P), static_cast<const uint8_t *>(P) + N);
    };
    Add(Img.OprHdrImg.HistogVis.data(), sizeof(Img.OprHdrImg.HistogVis));
    const tRangePalette &P = Img.DataHdrImg.RangePalette;
    Add(P.Histogram.HistArr.data(), sizeof(P.Histogram.HistArr));
    for (const tRangePalleteItem &S : P.SubItems) {
        const tPalStatItem &T = S.StatInfo;
        const double F[] = {double(T.Num), T.Min, T.Max, T.Sum, T.Avg, T.Dsp, T.Tds, T.Ssp};
        Add(F, sizeof(F));
    }
    return R;
}

TRenderBench &Bench()
{
    static TRenderBench B;
    static const bool Done = [] {
        // No application object here, so no services: the core and the folders.
        CoreInit();
        ProgInstallHooks();
        ProgInitFolders();
        ImgBuffCreate(&B.Buff, 1, kSide, kSide, QStringLiteral("BENCHRENDER"), itWord, false);
        B.Buff.BufferServerID = B.Buff.WindowServerID = -1; // nobody listens
        const int32_t H = B.Buff.ImgArr[0].hImgZ;
        ArrOpenSession(H, ArrSessionWrite);
        auto *P = static_cast<uint16_t *>(ArrGetData(H));
        for (int64_t i = 0; i < kPixels; ++i)
            P[i] = uint16_t(uint32_t(i * 2654435761u) >> 20);
        ArrCloseSession(H, ArrSessionWrite);
        ArrOpenSession(H, ArrSessionRead);
        TDataHdrImg &D = B.Buff.ImgArr[0].DataHdrImg;
        D.IndexPalette = schSolar;
        D.NumBits = 12;
        D.visZmin = 300;
        D.visZmax = 3800;
        tRangePalette &R = D.RangePalette;
        RangePalInit(R, 0);
        R.GlobalMax = 4095;
        RangePalSetScheme(R, 3);
        RangePalRebuild(R);
        GraphResNewBmp(B.Target, 1, 1, pf32bit);

        const uint32_t All = SvcGetSystemInfo().dwNumberOfProcessors;
        for (const bool Threshold : {false, true}) {
            SvcSystemInfo.dwNumberOfProcessors = 1;
            const std::vector<uint8_t> One = Result(B, Threshold);
            SvcSystemInfo.dwNumberOfProcessors = All;
            if (One.empty() || Result(B, Threshold) != One)
                B.Failure = "the threaded rendering differs from the one-thread rendering";
        }
        return true;
    }();
    (void)Done;
    return B;
}

std::vector<uint8_t> &CopySource()
{
    static std::vector<uint8_t> V(size_t(kThresholdBytes), 1);
    return V;
}

std::vector<uint8_t> &CopyTarget()
{
    static std::vector<uint8_t> V(size_t(kThresholdBytes), 0);
    return V;
}

void Memcpy(benchmark::State &State, int64_t Bytes)
{
    uint8_t *S = CopySource().data();
    uint8_t *D = CopyTarget().data();
    for (auto _ : State) {
        std::memcpy(D, S, size_t(Bytes));
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * Bytes);
}

void BM_RenderMemcpy384MiB(benchmark::State &State) { Memcpy(State, kPlainBytes); }

void BM_RenderMemcpy384MiBAllCores(benchmark::State &State)
{
    BenchMemcpyAllCores(State, CopyTarget().data(), CopySource().data(), kPlainBytes, kSide);
}

// Argument: the number of processors the renderer sees (0: all of them).
void RenderRun(benchmark::State &State, bool Threshold)
{
    TRenderBench &B = Bench();
    if (B.Failure) {
        State.SkipWithError(B.Failure);
        return;
    }
    const uint32_t All = SvcSystemInfo.dwNumberOfProcessors;
    if (State.range(0) > 0)
        SvcSystemInfo.dwNumberOfProcessors = uint32_t(State.range(0));
    for (auto _ : State)
        Render(B, Threshold);
    State.counters["workers"] = double(SvcSystemInfo.dwNumberOfProcessors);
    SvcSystemInfo.dwNumberOfProcessors = All;
    State.SetBytesProcessed(int64_t(State.iterations()) * (Threshold ? kThresholdBytes : kPlainBytes));
}

void BM_RenderSolarHistogram(benchmark::State &State) { RenderRun(State, false); }

void BM_RenderMemcpy640MiB(benchmark::State &State) { Memcpy(State, kThresholdBytes); }

void BM_RenderMemcpy640MiBAllCores(benchmark::State &State)
{
    BenchMemcpyAllCores(State, CopyTarget().data(), CopySource().data(), kThresholdBytes, kSide);
}

void BM_RenderThresholdScheme3(benchmark::State &State) { RenderRun(State, true); }

// The preview's own sampling rule, summing the samples.
void BM_PreviewPlainSum(benchmark::State &State)
{
    TRenderBench &B = Bench();
    const int32_t N = ImgPreviewSide;
    const double S = double(kSide) / N;
    std::vector<int32_t> Pos(static_cast<size_t>(N));
    for (int32_t k = 0; k < N; ++k)
        Pos[size_t(k)] = int32_t(std::trunc((k - N / 2.0) * S + kSide / 2.0));
    const auto *P = static_cast<const uint16_t *>(ArrGetData(B.Buff.ImgArr[0].hImgZ));
    for (auto _ : State) {
        uint64_t Sum = 0;
        for (int32_t i = 0; i < N; ++i)
            for (int32_t j = 0; j < N; ++j)
                Sum += P[int64_t(Pos[size_t(i)]) * kSide + Pos[size_t(j)]];
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * N * N);
}

void BM_Preview(benchmark::State &State)
{
    TRenderBench &B = Bench();
    const int32_t N = ImgPreviewSide;
    for (auto _ : State)
        ImgPreviewBuild(&B.Buff, 0, 300, 3800, B.Buff.hGlyphImg);
    State.SetItemsProcessed(int64_t(State.iterations()) * N * N);
}

} // namespace

BENCHMARK(BM_RenderMemcpy384MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderMemcpy384MiBAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderSolarHistogram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderMemcpy640MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderMemcpy640MiBAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderThresholdScheme3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewPlainSum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Preview)->Unit(benchmark::kMicrosecond);
