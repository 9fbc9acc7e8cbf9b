// The Summary page's rows of 2,000 Lines, Rectangles and Circles on four
// 2048 x 2048 Word images, against the region statistics of the same tools
// alone, in one run: the counter "SummaryPerRegions" is the ratio, the goal at
// most 1.5. Items/s count tools.
#include "BenchToolModel.h"
#include "core/Array_L.h"
#include "measure/MeasuringParamSelect_U.h"
#include "measure/Measuring_U.h"
#include "tools/ImgTool_L.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

constexpr int32_t kImages = 4, kSide = 2048, kTools = 2000;

// Owns the images and tools for one run. ActImgBuff points into the object, so it must not be
// copied or moved, and the destructor clears the rows and that pointer before freeing the pixel
// arrays.
struct TSummaryBench {
    tImgBuff Buff;
    TSummaryBench()
    {
        BenchToolImage(Buff, QStringLiteral("BENCHSUMMARY"), kSide, kSide, itWord);
        // Starts at 1 because the buffer already has image 0 from the call above.
        for (int32_t i = 1; i < kImages; ++i)
            ArrCreate(Buff.ImgArr.emplace_back().hImgZ, kSide, kSide, 1, itWord);
        Buff.VisBtnToolsWnd.fill(true);
        std::mt19937 Rnd(7);
        // First points lie in 100..1848 and sizes in 5..80, so second points reach at most 1928
        // and stay inside the image. The fixed seed repeats the same tools in each run.
        std::uniform_int_distribution<int32_t> At(100, kSide - 200), Size(5, 80);
        for (int32_t i = 0; i < kImages; ++i) {
            const int32_t H = Buff.ImgArr[size_t(i)].hImgZ;
            const TArrSession S(H, ArrSessionWrite);
            auto *P = static_cast<uint16_t *>(ArrGetData(H));
            // The product is 64 bits wide here, so the cast keeps its bits 20 to 35: k = 1 gives
            // 2531, k = 2 gives 5062.
            for (int64_t k = 0; k < int64_t(kSide) * kSide; ++k)
                P[k] = uint16_t(k * 2654435761u >> 20);
        }
        static constexpr int32_t Types[] = {ttLine, ttRectangle, ttCircle};
        for (int32_t t = 0; t < kTools; ++t) {
            // Tools go round the images and the type changes after each round: t = 0..3 are Lines,
            // 4..7 Rectangles, 8..11 Circles. Each image gets 500 tools: 167, 167 and 166.
            const int32_t I = t % kImages, Type = Types[(t / kImages) % 3];
            const int32_t K = ImgToolCreate(&Buff, I, Type, -1);
            const int32_t X = At(Rnd), Y = At(Rnd), D = Size(Rnd);
            ImgToolSetDblPoint(&Buff, I, K, 0, X, Y);
            ImgToolSetDblPoint(&Buff, I, K, 1, X + D, Y + D / 2);
            if (Type == ttCircle)
                ImgToolSetParam(&Buff, I, K, 0, D / 2);
            ImgToolSetVisible(&Buff, I, K, true);
        }
        ActImgBuff = &Buff;
    }
    ~TSummaryBench()
    {
        MeasureRowList.clear();
        ActImgBuff = nullptr;
        for (tImg &I : Buff.ImgArr)
            ArrFree(I.hImgZ);
    }
};

double Seconds(const std::chrono::steady_clock::time_point &T0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
}

// Every summary row of the four images computed afresh.
double SummarySeconds(TSummaryBench &B)
{
    // Emptied before the clock starts, so dropping the previous round's rows is not charged to the
    // summary.
    MeasureRowList.clear();
    const auto T0 = std::chrono::steady_clock::now();
    for (int32_t I = 0; I < kImages; ++I)
        MeasureAddImageRows(&B.Buff, I, true);
    return Seconds(T0);
}

// The region statistics of the same tools, nothing else.
double RegionSeconds(TSummaryBench &B)
{
    const auto T0 = std::chrono::steady_clock::now();
    for (int32_t I = 0; I < kImages; ++I) {
        int32_t N = 0;
        ImgToolCount(&B.Buff, I, -1, -1, N);
        for (int32_t K = 0; K < N; ++K) {
            const int32_t Type = ImgToolGetType(&B.Buff, I, K);
            // Types without a region cost almost nothing here, while the summary still handles
            // those tools.
            if (!MeasureTypeHasRegion(Type))
                continue;
            tInfoTool Info;
            ImgToolGetInfo(&B.Buff, I, K, false, Info);
            TStatPrmImg S;
            MeasureToolRegion(&B.Buff, I, Type, K, Info, true, S);
            benchmark::DoNotOptimize(S.Sum);
        }
    }
    return Seconds(T0);
}

void BM_MeasureSummaryVsRegions(benchmark::State &State)
{
    TSummaryBench B;
    double Summary = 0, Regions = 0;
    for (auto _ : State) {
        // Both passes run in each iteration over the same tools, so the ratio compares like with
        // like.
        const double R = RegionSeconds(B);
        const double S = SummarySeconds(B);
        Regions += R;
        Summary += S;
        // Only the summary counts as the reported time; the region pass shows up in the ratio
        // alone.
        State.SetIterationTime(S);
    }
    // Ratio of the summed times, so a slow round weighs more than in a mean of ratios.
    State.counters["SummaryPerRegions"] = Regions > 0 ? Summary / Regions : 0;
    State.SetItemsProcessed(State.iterations() * kTools);
}
// The count is fixed because the library would otherwise choose it from the manual time, which
// leaves out the region pass.
BENCHMARK(BM_MeasureSummaryVsRegions)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
