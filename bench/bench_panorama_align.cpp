// The panorama align of 10 x 10 Word tiles of 2048 x 2048 with 10 % overlap
// by "Scheme 2" (levels 1, 3, 9 summed), on all workers and on one, and one
// levelling pass by rows over the tiles; beside a memcpy of the tiles' bytes
// on as many workers. Bytes/s count the tiles' bytes, so the rates compare
// directly with the copy.
#include "BenchApplication.h"
#include "BenchWorkers.h"
#include "app/ProgMain.h"
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "core/Memory_L.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "panorama/Panorm2_U.h"
#include "panorama/Panorm_H.h"
#include "panorama/Panorm_U.h"
#include "panorama/PanormTiles_L.h"

#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 2048, kGrid = 10, kStep = kSide - 205;
constexpr int64_t kTileBytes = int64_t(kSide) * kSide * 2, kBytes = kTileBytes * kGrid * kGrid;

// Smooth random values along one direction.
std::vector<double> SmoothLine(uint32_t Seed, size_t N)
{
    std::vector<double> R(N);
    double V = 0;
    for (size_t I = 0; I < N; ++I) {
        Seed = Seed * 1664525u + 1013904223u;
        V = 0.9 * V + double(Seed >> 16) / 65536.0 - 0.5;
        R[I] = V;
    }
    return R;
}

// Where tile T was cut from the texture.
TPoint CutOrigin(int32_t T)
{
    return {(T % kGrid) * kStep + T % 5, (T / kGrid) * kStep + T % 3};
}

// The tiles cut from one texture at the grid's places with a few pixels of
// jitter, placed on a 10 x 10 grid of the current buffer.
tImgBuff &Tiles()
{
    static tImgBuff B;
    static const bool Made = [] {
        // The levelling shows its progress window.
        BenchApplication();
        CoreInit();
        ProgInstallHooks();
        ProgInitFolders();
        ImgListShowPreview = false;
        MemLimit = ~uint64_t(0);
        ImgBuffCreate(&B, kGrid * kGrid, kSide, kSide, QStringLiteral("BENCHPNRM"), itWord, false);
        B.BufferServerID = -1; // nobody listens
        B.WindowServerID = -1;
        const size_t Span = size_t(kGrid * kSide * 5);
        const std::vector<double> U = SmoothLine(7, Span), V = SmoothLine(11, Span);
        for (int32_t T = 0; T < kGrid * kGrid; ++T) {
            const TPoint O = CutOrigin(T);
            const int32_t OX = O.X, OY = O.Y;
            const int32_t H = B.ImgArr[size_t(T)].hImgZ;
            ArrOpenSession(H, ArrSessionWrite);
            for (int32_t Y = 0; Y < kSide; ++Y) {
                auto *L = static_cast<uint16_t *>(ArrGetLine(H, Y));
                for (int32_t X = 0; X < kSide; ++X) {
                    const int32_t GX = OX + X, GY = OY + Y;
                    L[X] = uint16_t(2000 + 300 * U[size_t(GX + 2 * GY)] + 300 * V[size_t(3 * GX + GY)]);
                }
            }
            ArrCloseSession(H, ArrSessionWrite);
            ArrOpenSession(H, ArrSessionRead); // kept in memory
        }
        ActImgBuff = &B;
        PanormInit();
        PanormPlace(kGrid, kGrid, 0, 0);
        PnrmSelectScheme(1);
        Overlapping = 10;
        return true;
    }();
    (void)Made;
    return B;
}

// Milliseconds each step of the run took, up to its last report.
class TStepClock : public IPanormAlignDriver {
public:
    void Progress(int32_t, int32_t Step) override
    {
        const auto Now = std::chrono::steady_clock::now();
        Ms[Step] += std::chrono::duration<double, std::milli>(Now - FLast).count();
        FLast = Now;
    }
    void Start() { FLast = std::chrono::steady_clock::now(); }
    std::map<int32_t, double> Ms;

private:
    std::chrono::steady_clock::time_point FLast;
};

// With PICTORA_BENCH_ALIGN_LOG set, the last align's log lines and mount
// shifts are written to that file and the worker count, for comparing runs
// byte for byte.
void WriteAlignLog(tImgBuff &B, int64_t Workers)
{
    const QString Name = qEnvironmentVariable("PICTORA_BENCH_ALIGN_LOG");
    if (Name.isEmpty())
        return;
    QFile F(Name + QStringLiteral(".%1").arg(Workers));
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream Out(&F);
    for (const QString &L : PnrmAlignLog)
        Out << L << '\n';
    for (int32_t T = 0; T < kGrid * kGrid; ++T) {
        int32_t X = 0, Y = 0;
        ImgGetMountShift(&B, PnrmTileImg[size_t(T)], X, Y);
        Out << T << ' ' << X << ' ' << Y << '\n';
    }
}

void BM_PanoramaAlign(benchmark::State &State)
{
    tImgBuff &B = Tiles();
    const TBenchWorkers Workers(State.range(0));
    TStepClock Clock;
    for (auto _ : State) {
        QString Reason;
        Clock.Start();
        if (PanormAlignRun(&Clock, Reason) != TPanormAlignResult::Done)
            State.SkipWithError("refused");
        benchmark::ClobberMemory();
    }
    for (const auto &[Step, Ms] : Clock.Ms)
        State.counters["ms_step" + std::to_string(Step)] = Ms / double(State.iterations());
    WriteAlignLog(B, State.range(0));
    State.counters["workers"] = double(PanormAlignWorkerCount(kGrid * kGrid));
    State.counters["links"] = double(PnrmAlignChain.size());
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

// The first summed level of every tile, on one worker, into arrays whose
// pages are touched already: the reduction alone, without the fresh pages
// of an align's level buffers.
void BM_PanoramaReduceSum(benchmark::State &State)
{
    tImgBuff &B = Tiles();
    const TBenchWorkers Workers(1);
    static int32_t Dst = -1;
    if (Dst < 0) {
        ArrCreate(Dst, kSide / 3, kSide / 3, 1, itFloat64);
        ArrOpenSession(Dst, ArrSessionWrite);
        ArrFillDouble(Dst, 1.0);
        ArrCloseSession(Dst, ArrSessionWrite);
    }
    for (auto _ : State) {
        for (int32_t T = 0; T < kGrid * kGrid; ++T)
            if (!PanormReduceSum(B.ImgArr[size_t(T)].hImgZ, Dst, 3))
                State.SkipWithError("refused");
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

// One levelling pass by rows (0) or by columns (1) over the tiles placed
// where they were cut, with the corrections measured there. The tiles keep
// the changes: this runs after the aligns.
void BM_PanoramaLeveling(benchmark::State &State)
{
    tImgBuff &B = Tiles();
    for (int32_t T = 0; T < kGrid * kGrid; ++T) {
        TPoint Cell;
        PanormCellOrigin(T % kGrid, T / kGrid, Cell.X, Cell.Y);
        const TPoint O = CutOrigin(T);
        ImgSetMountShift(&B, PnrmTileImg[size_t(T)], O.X - Cell.X, O.Y - Cell.Y);
    }
    for (int32_t T = 0; T < kGrid * kGrid; ++T)
        PanormSetTileRect(T, false); // positions stored as the window lays the tiles out
    PanormCalcMergeStripes();
    PanormGrayCoeffs(false);
    int32_t Stripe = 0;
    ImgGetMergeStripe(&B, PnrmTileImg[0], PnrmSideRight, Stripe);
    if (Stripe < 1)
        State.SkipWithError("no overlap");
    const bool Vertical = State.range(0) != 0;
    for (auto _ : State) {
        PanormGrayLeveling(Vertical);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_PanoramaMemcpy(benchmark::State &State)
{
    tImgBuff &B = Tiles();
    static std::vector<uint8_t> Dst(size_t(kTileBytes), 1); // touched outside the timing
    for (auto _ : State) {
        for (int32_t T = 0; T < kGrid * kGrid; ++T)
            BenchMemcpyBands(Dst.data(), ArrGetData(B.ImgArr[size_t(T)].hImgZ), kSide, int64_t(kSide) * 2);
        benchmark::ClobberMemory();
    }
    State.counters["workers"] = double(ThreadWorkerCount(kSide));
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

} // namespace

BENCHMARK(BM_PanoramaMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
// 0: the machine's processors.
BENCHMARK(BM_PanoramaAlign)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PanoramaReduceSum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PanoramaLeveling)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
