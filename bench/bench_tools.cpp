// Creating a full tool list (10,000 tools) in one 512 x 512 image: Lines,
// whose creation counts the Lines before them, beside Markers, whose creation
// also numbers the new Marker and finds its place among the others. Both run
// in one benchmark so the ratio (counter "MarkersPerLines") compares them on
// the same machine state; the goal is at most 3. Items/s count tools.
#include "core/Array_L.h"
#include "BenchToolModel.h"
#include "tools/ImgTool_L.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int32_t kTools = ToolListMaxCount;

struct TToolBench {
    tImgBuff Buff;
    TToolBench()
    {
        tImg &I = BenchToolImage(Buff, QStringLiteral("BENCHTOOLS"), 512, 512, itWord);
        I.OprHdrImg.ColorToolTypes.fill(0x00FF00);
    }
    ~TToolBench() { ArrFree(Buff.ImgArr[0].hImgZ); }
};

// Seconds to fill an empty list with kTools tools of the type.
double FillSeconds(TToolBench &B, int32_t Type)
{
    ImgToolListClear(&B.Buff, 0);
    const auto T0 = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kTools; ++i)
        if (ImgToolCreate(&B.Buff, 0, Type, -1) < 0)
            return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
}

void BM_ToolCreate(benchmark::State &State, int32_t Type)
{
    TToolBench B;
    for (auto _ : State) {
        const double S = FillSeconds(B, Type);
        if (S < 0)
            State.SkipWithError("creation refused");
        State.SetIterationTime(S);
    }
    State.SetItemsProcessed(State.iterations() * kTools);
}

void BM_ToolCreateLines(benchmark::State &State) { BM_ToolCreate(State, ttLine); }
BENCHMARK(BM_ToolCreateLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ToolCreateMarkers(benchmark::State &State) { BM_ToolCreate(State, ttMarker); }
BENCHMARK(BM_ToolCreateMarkers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Lines, then Markers, in each iteration; the time is the Markers'.
void BM_ToolCreateMarkersVsLines(benchmark::State &State)
{
    TToolBench B;
    double Lines = 0, Markers = 0;
    for (auto _ : State) {
        Lines += FillSeconds(B, ttLine);
        const double M = FillSeconds(B, ttMarker);
        Markers += M;
        State.SetIterationTime(M);
    }
    State.counters["MarkersPerLines"] = Lines > 0 ? Markers / Lines : 0;
    State.SetItemsProcessed(State.iterations() * kTools);
}
BENCHMARK(BM_ToolCreateMarkersVsLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
