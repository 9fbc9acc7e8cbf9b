// Converting 8192 x 8192 images between pixel types: a Word image to Byte
// through its display range, and an RGB48 image to RGB24, each beside one
// memcpy of the same source bytes in the same run. The statistics the
// converters start from are measured once, as an image keeps them until its
// pixels change. Bytes/s count source bytes, so the rates compare directly.
#include "app/ProgMain.h"
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgCopy_L.h"
#include "imagebuffer/ImgRange_L.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 8192;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

// One image of Type filled once, its statistics measured, kept in memory by
// a read session; and a destination array of Target, held by a write session.
struct TBenchImage {
    tImgBuff Buff;
    int32_t Dst = -1;
};

TBenchImage &Image(int32_t Type, int32_t Target)
{
    static TBenchImage Word, Rgb;
    TBenchImage &B = Type == itWord ? Word : Rgb;
    if (B.Dst >= 0)
        return B;
    static const bool Started = [] {
        // No application object here, so no services: the core and the folders.
        CoreInit();
        ProgInstallHooks();
        ProgInitFolders();
        return true;
    }();
    (void)Started;
    ImgBuffCreate(&B.Buff, 1, kSide, kSide, QStringLiteral("BENCHCOPY"), Type, false);
    B.Buff.BufferServerID = -1; // nobody listens
    const int32_t H = B.Buff.ImgArr[0].hImgZ;
    ArrOpenSession(H, ArrSessionWrite);
    auto *P = static_cast<uint16_t *>(ArrGetData(H)); // both types are made of words
    const int64_t Words = kPixels * (Type == itWord ? 1 : 3);
    for (int64_t i = 0; i < Words; ++i)
        P[i] = uint16_t(uint32_t(i * 2654435761u) >> 20); // 12-bit values
    ArrCloseSession(H, ArrSessionWrite);
    ArrOpenSession(H, ArrSessionRead);
    B.Buff.ImgArr[0].DataHdrImg.NumBits = 12;
    ImgUpdateStat(&B.Buff, 0);
    ImgSetVisRange(&B.Buff, 0, 500, 3500);
    ArrCreate(B.Dst, kSide, kSide, 1, Target);
    ArrOpenSession(B.Dst, ArrSessionWrite);
    return B;
}

void BM_WordToByteDisplayRange(benchmark::State &State)
{
    TBenchImage &B = Image(itWord, itByte);
    for (auto _ : State) {
        const bool Done = ImgConvertMonoArray(&B.Buff, 0, B.Dst, itByte, false, true);
        benchmark::DoNotOptimize(Done);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kPixels * 2);
}

void BM_Rgb48ToRgb24(benchmark::State &State)
{
    TBenchImage &B = Image(itRGB48, itRGB24);
    for (auto _ : State) {
        const bool Done = ImgConvertColorArray(&B.Buff, 0, B.Dst, itRGB24);
        benchmark::DoNotOptimize(Done);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kPixels * 6);
}

// memcpy of the source's bytes into a block of the same size.
void BM_ImgCopyMemcpy(benchmark::State &State, int32_t Type)
{
    TBenchImage &B = Image(Type, Type == itWord ? itByte : itRGB24);
    const int32_t H = B.Buff.ImgArr[0].hImgZ;
    const size_t Bytes = size_t(ArrGetDataSize(H));
    static std::vector<uint8_t> Target;
    if (Target.size() < Bytes)
        Target.assign(Bytes, 1); // touched once, outside the timing
    const void *Src = ArrGetData(H);
    for (auto _ : State) {
        std::memcpy(Target.data(), Src, Bytes);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Bytes));
}

} // namespace

BENCHMARK(BM_WordToByteDisplayRange)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ImgCopyMemcpy, word, int32_t(itWord))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rgb48ToRgb24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ImgCopyMemcpy, rgb48, int32_t(itRGB48))->Unit(benchmark::kMillisecond)->UseRealTime();
