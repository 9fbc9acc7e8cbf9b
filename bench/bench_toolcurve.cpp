// Tool curves of an 8192 x 8192 Word image, each computed as the tools graph
// computes it (spectrum sized, samples, metric X, header): a Stripe 1025 rows
// wide summed across, a Circle of radius 2048 beside the bare radial profile
// of the same radii, and a Line of 8192 samples. Bytes processed are the
// pixels each curve reads.
#include "BenchToolModel.h"
#include "graphs/SpcDataBuffer_L.h"
#include "imagebuffer/Profile_L.h"
#include "measure/SpcImg_U.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kCurveSide = 8192;

// One buffer of one filled image and a spectra buffer for its curve.
tImgBuff &CurveBuffer()
{
    static tImgBuff *B = [] {
        auto *Buff = new tImgBuff;
        tImg &I = BenchToolImage(*Buff, QStringLiteral("CURVES"), kCurveSide, kCurveSide, itWord);
        ArrOpenSession(I.hImgZ, ArrSessionWrite);
        auto *P = static_cast<uint16_t *>(ArrGetData(I.hImgZ));
        for (int64_t i = 0; i < int64_t(kCurveSide) * kCurveSide; ++i)
            P[i] = uint16_t(uint32_t(i * 2654435761u) >> 20);
        ArrCloseSession(I.hImgZ, ArrSessionWrite);
        Buff->SpcBuff = SpcDataBuffCreate(1, 1, kCurveSide, BDT_FLOAT64);
        SpcDataBuffSetClbrMode(Buff->SpcBuff, SDB_CM_MULTI);
        return Buff;
    }();
    return *B;
}

// The binding of a new tool of Type with its points and first parameter.
TSpcBuffHdr CurveTool(int32_t Type, std::initializer_list<TDoublePoint> Points, double P0)
{
    tImgBuff &B = CurveBuffer();
    ImgToolListSetLength(&B, 0, 0);
    const int32_t T = ImgToolCreate(&B, 0, Type, -1);
    ImgToolSetPointCount(&B, 0, T, int32_t(Points.size()));
    int32_t k = 0;
    for (const TDoublePoint &P : Points)
        ImgToolSetDblPoint(&B, 0, T, k++, P.X, P.Y);
    ImgToolSetParam(&B, 0, T, 0, P0);
    TSpcBuffHdr Bd;
    Bd.ToolsUID = ImgToolGetUID(&B, 0, T);
    Bd.hSpc = 0;
    Bd.nGraphSpc = 0;
    return Bd;
}

void RunCurve(benchmark::State &State, TSpcBuffHdr Bd, double Pixels)
{
    tImgBuff &B = CurveBuffer();
    for (auto _ : State) {
        if (!SpcImgCalcCurve(&B, Bd))
            State.SkipWithError("no curve");
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(double(State.iterations()) * Pixels * 2));
}

void BM_ToolCurveStripeWide(benchmark::State &State)
{
    CurveBuffer().AverageInStripe = 0;
    RunCurve(State, CurveTool(ttStripe, {{3000, 4024}}, 0), double(kCurveSide - 1) * 1025);
}

// Samples of full circles of radii 0 .. 2047, as the radial profile takes them.
double CircleSamples()
{
    double N = 1;
    for (int32_t R = 1; R < 2048; ++R)
        N += std::max(2.0, std::nearbyint(R * std::numbers::pi));
    return N;
}

void BM_ToolCurveCircle(benchmark::State &State)
{
    CurveBuffer().AverageInCircle = 1;
    RunCurve(State, CurveTool(ttCircle, {{4096, 4096}}, 2048), CircleSamples());
}

void BM_ToolCurveCircleBareRadial(benchmark::State &State)
{
    const int32_t Src = CurveBuffer().ImgArr[0].hImgZ;
    int32_t Dst = -1;
    ArrCreate(Dst, 2048, 1, 1, itFloat64, 0);
    TArrSession S(Src, ArrSessionRead);
    TArrSession D(Dst, ArrSessionRead | ArrSessionWrite);
    for (auto _ : State) {
        int32_t Index = 0;
        ProfileRadial(Src, Dst, 0, 4096, 4096, 4097, 4096, 4097, 4096, 0, 2048, Index, true);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(double(State.iterations()) * CircleSamples() * 2));
    D.Close();
    ArrFree(Dst);
}

void BM_ToolCurveLine(benchmark::State &State)
{
    RunCurve(State, CurveTool(ttLine, {{0, 100}, {8192, 8000}, {8192, 8000}}, 0), 8192);
}

} // namespace

BENCHMARK(BM_ToolCurveStripeWide)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToolCurveCircle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToolCurveCircleBareRadial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToolCurveLine)->Unit(benchmark::kMicrosecond)->UseRealTime();
