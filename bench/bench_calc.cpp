// The image calculator on 8192 x 8192 Word images: ADD of two images into a
// third, everything the calculator does included (the statistics of the
// result, the list and the events), beside one memcpy of both sources' bytes
// in the same run. Bytes/s count the two sources' bytes, so the rates compare
// directly.
#include "app/ProgMain.h"
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "core/ProgOptions_H.h"
#include "gallery/ImgBuff_U.h"
#include "imagebuffer/ImgBuff_L.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 8192;
constexpr int64_t kSourceBytes = int64_t(kSide) * kSide * 2 * 2;

// Three Word images; the two sources filled once with 12-bit values and kept
// in memory by read sessions.
tImgBuff &CalcBuffer()
{
    static tImgBuff B;
    static const bool Made = [] {
        // No application object here, so no services: the core and the folders.
        CoreInit();
        ProgInstallHooks();
        ProgInitFolders();
        ImgListShowPreview = false;
        ImgBuffCreate(&B, 3, kSide, kSide, QStringLiteral("BENCHCALC"), itWord, false);
        B.BufferServerID = -1; // nobody listens
        B.WindowServerID = -1;
        for (int32_t I = 0; I < 2; ++I) {
            const int32_t H = B.ImgArr[size_t(I)].hImgZ;
            ArrOpenSession(H, ArrSessionWrite);
            auto *P = static_cast<uint16_t *>(ArrGetData(H));
            for (int64_t i = 0; i < int64_t(kSide) * kSide; ++i)
                P[i] = uint16_t(uint32_t((i + I) * 2654435761u) >> 20);
            ArrCloseSession(H, ArrSessionWrite);
            ArrOpenSession(H, ArrSessionRead);
        }
        return true;
    }();
    (void)Made;
    return B;
}

void BM_CalcAddWord(benchmark::State &State)
{
    tImgBuff &B = CalcBuffer();
    for (auto _ : State) {
        const bool Done = ImgBuffCalculate(&B, 0, 1, 2, icoAdd, true, 0);
        benchmark::DoNotOptimize(Done);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kSourceBytes);
}

// memcpy of both sources' bytes into one block of their size.
void BM_CalcMemcpy(benchmark::State &State)
{
    tImgBuff &B = CalcBuffer();
    const size_t Half = size_t(kSourceBytes / 2);
    static std::vector<uint8_t> Target(size_t(kSourceBytes), 1); // touched outside the timing
    const void *Src[2] = {ArrGetData(B.ImgArr[0].hImgZ), ArrGetData(B.ImgArr[1].hImgZ)};
    for (auto _ : State) {
        std::memcpy(Target.data(), Src[0], Half);
        std::memcpy(Target.data() + Half, Src[1], Half);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kSourceBytes);
}

} // namespace

BENCHMARK(BM_CalcAddWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CalcMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
