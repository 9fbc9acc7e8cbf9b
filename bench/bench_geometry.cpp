// Polygon scan conversion of large polygons over an 8192 x 8192 image: the
// build of both variants with the choice between them, and the span walk.
// Rates: spans and covered pixels per second; the walk alone is also timed so
// that the build's share shows.
#include "imagebuffer/Geometry_L.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr int32_t kSide = 8192;
constexpr int32_t kVertices = 1000;

// A star of kVertices points about the image centre. Jagged: the radius jumps
// pseudo-randomly between 500 and 4000 (many crossings per row, concave).
// Round: a fixed radius of 3260, about half the image's pixels.
std::vector<TPoint> MakePolygon(bool Jagged)
{
    std::vector<TPoint> Pts;
    Pts.reserve(kVertices);
    uint32_t Seed = 12345;
    for (int32_t i = 0; i < kVertices; ++i) {
        Seed = Seed * 1664525u + 1013904223u;
        const double R = Jagged ? 500 + (Seed >> 8) % 3500 : 3260;
        const double A = 2 * std::numbers::pi * i / kVertices;
        Pts.push_back(TPoint{int32_t(std::lround(kSide / 2 + R * std::cos(A))),
                             int32_t(std::lround(kSide / 2 + R * std::sin(A)))});
    }
    return Pts;
}

// Visits every span; returns the number of spans and adds the pixels.
int64_t WalkSpans(tPlgnObj *Obj, int64_t &Pixels)
{
    int64_t Spans = 0;
    int32_t Y, X1, X2;
    PlgnObjReset(Obj);
    while (PlgnObjNextLine(Obj, Y))
        while (PlgnObjNextSpan(Obj, X1, X2)) {
            ++Spans;
            Pixels += int64_t(X2) - X1 + 1;
        }
    return Spans;
}

void Report(benchmark::State &State, int64_t Spans, int64_t Pixels)
{
    State.counters["spans/s"] =
        benchmark::Counter(double(Spans), benchmark::Counter::kIsRate);
    State.counters["pixels/s"] =
        benchmark::Counter(double(Pixels), benchmark::Counter::kIsRate);
    State.counters["spans/iter"] =
        benchmark::Counter(double(Spans) / double(State.iterations()));
}

void BM_PolygonFill(benchmark::State &State, bool Jagged)
{
    const std::vector<TPoint> Pts = MakePolygon(Jagged);
    int64_t Spans = 0, Pixels = 0;
    for (auto _ : State) {
        tPlgnObj *Obj = nullptr;
        if (!PlgnObjCreate(Obj, Pts, kVertices - 1)) {
            State.SkipWithError("no crossings");
            return;
        }
        Spans += WalkSpans(Obj, Pixels);
        PlgnObjFree(Obj);
    }
    Report(State, Spans, Pixels);
}

void BM_PolygonSpanWalk(benchmark::State &State, bool Jagged)
{
    const std::vector<TPoint> Pts = MakePolygon(Jagged);
    tPlgnObj *Obj = nullptr;
    if (!PlgnObjCreate(Obj, Pts, kVertices - 1)) {
        State.SkipWithError("no crossings");
        return;
    }
    int64_t Spans = 0, Pixels = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(Spans += WalkSpans(Obj, Pixels));
    PlgnObjFree(Obj);
    Report(State, Spans, Pixels);
}

} // namespace

BENCHMARK_CAPTURE(BM_PolygonFill, Round, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PolygonFill, Jagged, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PolygonSpanWalk, Round, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PolygonSpanWalk, Jagged, true)->Unit(benchmark::kMillisecond);
