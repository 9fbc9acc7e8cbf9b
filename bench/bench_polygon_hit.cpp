// The hover hit test of a free polygon of 100,000 vertices spread over and
// beyond an 8192 x 8192 image, at an inside point far from its edges, beside
// a plain copy of its vertex list in the same run. The counter "HitPerCopy"
// is the ratio of the two times; the goal is at most 6, with no allocation
// that grows with the polygon's area.
#include "core/Array_L.h"
#include "BenchToolModel.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr int32_t kVertices = 100000;

struct TPolygonHitBench {
    tImgBuff Buff;
    int32_t Tool = -1;
    TPolygonHitBench()
    {
        tImg &I = BenchToolImage(Buff, QStringLiteral("BENCHPOLYGON"), 8192, 8192, itByte);
        I.DataHdrImg.ZoomCoeffImg = 1;
        I.OprHdrImg.bIsSizePolygonEnable = 1;
        Tool = ImgToolCreate(&Buff, 0, ttPolygon, 0);
        TToolImg &T = *ImgToolGet(&Buff, 0, Tool);
        T.SubType = 0;
        T.Visible = 1;
        T.DblCoord.resize(kVertices);
        // A wavy ring about the image centre reaching past its edges.
        for (int32_t i = 0; i < kVertices; ++i) {
            const double A = 2 * std::numbers::pi * i / kVertices;
            const double R = 6000 + 300 * std::sin(40 * A);
            T.DblCoord[size_t(i)] = {4096 + R * std::cos(A), 4096 + R * std::sin(A)};
        }
    }
    ~TPolygonHitBench() { ArrFree(Buff.ImgArr[0].hImgZ); }
};

void BM_PolygonHoverHit(benchmark::State &State)
{
    TPolygonHitBench B;
    const TToolImg &T = *ImgToolGet(&B.Buff, 0, B.Tool);
    TDynDoublePointArr Copy(T.DblCoord.size());
    double HitS = 0, CopyS = 0;
    int64_t Hits = 0;
    for (auto _ : State) {
        auto T0 = std::chrono::steady_clock::now();
        std::memcpy(Copy.data(), T.DblCoord.data(), T.DblCoord.size() * sizeof(TDoublePoint));
        benchmark::DoNotOptimize(Copy.data());
        auto T1 = std::chrono::steady_clock::now();
        int32_t Place = 0;
        Hits += ToolKindHitTest(&B.Buff, 0, B.Tool, 4100, 4090, Place) && Place == 9;
        auto T2 = std::chrono::steady_clock::now();
        CopyS += std::chrono::duration<double>(T1 - T0).count();
        HitS += std::chrono::duration<double>(T2 - T1).count();
        State.SetIterationTime(std::chrono::duration<double>(T2 - T1).count());
    }
    if (Hits != int64_t(State.iterations()))
        State.SkipWithError("the inside point was not hit inside");
    State.counters["HitPerCopy"] = CopyS > 0 ? HitS / CopyS : 0;
    State.SetItemsProcessed(State.iterations() * kVertices);
}

BENCHMARK(BM_PolygonHoverHit)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
