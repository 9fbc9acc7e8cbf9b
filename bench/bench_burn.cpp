// Burning the tools of a 4096 x 4096 Word image for a save and taking them
// out again: 200 lines with their numbers and length labels, a legend and a
// water mark across the image, against a memcpy of the image's bytes in the
// same run. Goals: counter "BurnPerMemcpy" at most 10, and the burn keeps at
// most one item and 8 bytes for every item it overwrote ("KeptBytesPerItem"
// at most 10 for Word; it counts the vectors' capacity).
#include "BenchApplication.h"
#include "BenchToolModel.h"

#include "core/Array_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"


#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t kBurnSide = 4096;
constexpr int32_t kBurnLines = 200;

struct TBurnBench {
    tImgBuff Buff;
    std::vector<uint8_t> Copy;

    TBurnBench()
    {
        BenchApplication(); // texts need fonts
        tImg &I = BenchToolImage(Buff, QStringLiteral("BENCHBURN"), kBurnSide, kBurnSide, itWord);
        I.OprHdrImg.ColorToolTypes.fill(0xFFFFFF);
        I.OprHdrImg.LabelVisible.fill(-1);
        I.DataHdrImg.ZoomCoeffImg = 1;
        I.DataHdrImg.MagnName = QStringLiteral("40k");
        Buff.ToolLegendViewProps.bIsPaintToolLegend = true;
        Buff.ToolLegendViewProps.bIsPaintToolLen = true;
        {
            TArrSession S(I.hImgZ, ArrSessionWrite);
            auto *P = static_cast<uint16_t *>(ArrGetData(I.hImgZ));
            for (int64_t k = 0; k < int64_t(kBurnSide) * kBurnSide; ++k)
                P[k] = uint16_t(1000 + k % 3000);
        }
        ImgSetMinMaxMean(&Buff, 0, 1000, 3999, 2500, 0);
        ImgSetStatDefined(&Buff, 0, true);
        std::mt19937 Rng(11);
        std::uniform_int_distribution<int32_t> U(50, kBurnSide - 50);
        for (int32_t i = 0; i < kBurnLines; ++i) {
            const int32_t T = ImgToolCreate(&Buff, 0, ttLine, -1);
            TToolImg &R = *ImgToolGet(&Buff, 0, T);
            const TDoublePoint A{double(U(Rng)), double(U(Rng))}, B{double(U(Rng)), double(U(Rng))};
            R.DblCoord = {A, B, B};
            R.Visible = 1;
        }
        Buff.ImgLegendPrmsMask = 1 | 4 | 8;
        Buff.ImgLegendFontSize = 24;
        Buff.ImgLegendBkgColor = 0x202020;
        Buff.ImgLegendFontColor = 0xFFFFFF;
        Buff.WaterMarkText = QStringLiteral("Pictora Viewer\r\nwater mark");
        Buff.WaterMarkFontColor = 0xFFFFFF;
        for (const int32_t Type : {ttLegend, ttWaterMark}) {
            const int32_t T = ImgToolCreate(&Buff, 0, Type, -1);
            TToolImg &R = *ImgToolGet(&Buff, 0, T);
            R.Visible = 1;
            R.FontColor = 0xFFFFFF;
            if (Type == ttLegend)
                R.DblCoord = {{100, 100}, {101, 101}};
            else {
                R.DblCoord = {{200, 2048}, {3900, 2048}};
                R.Params[0] = 200;
            }
        }
        Copy.resize(size_t(ArrGetDataSize(I.hImgZ)));
        // The program has drawn text before it saves: fonts are found and
        // loaded at the first text, some 200 ms, once per process.
        ImgToolsBurn(&Buff, 0, itWord);
        ImgToolsUnburn(&Buff, 0);
    }
    ~TBurnBench() { ArrFree(Buff.ImgArr[0].hImgZ); }

    double Memcpy()
    {
        const int32_t H = Buff.ImgArr[0].hImgZ;
        TArrSession S(H, ArrSessionRead);
        const auto T0 = std::chrono::steady_clock::now();
        std::memcpy(Copy.data(), ArrGetData(H), Copy.size());
        benchmark::DoNotOptimize(Copy.data());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
    }
};

void BM_BurnUnburn(benchmark::State &State)
{
    TBurnBench B;
    double Burn = 0, Copy = 0;
    size_t Items = 0, Bytes = 0;
    for (auto _ : State) {
        Copy += B.Memcpy();
        const auto T0 = std::chrono::steady_clock::now();
        ImgToolsBurn(&B.Buff, 0, itWord);
        const auto T1 = std::chrono::steady_clock::now();
        Bytes = ImgToolsBurnKept(&B.Buff, 0, Items);
        const auto T2 = std::chrono::steady_clock::now();
        ImgToolsUnburn(&B.Buff, 0);
        const double S = std::chrono::duration<double>(T1 - T0 + (std::chrono::steady_clock::now() - T2)).count();
        Burn += S;
        State.SetIterationTime(S);
    }
    State.counters["BurnPerMemcpy"] = Copy > 0 ? Burn / Copy : 0;
    State.counters["ItemsKept"] = double(Items);
    State.counters["KeptBytesPerItem"] = Items ? double(Bytes) / double(Items) : 0;
}
BENCHMARK(BM_BurnUnburn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
