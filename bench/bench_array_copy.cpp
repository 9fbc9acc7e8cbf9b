// Whole-array copies (ArrCopyData) of an 8192 x 8192 Word array, of the same
// type and converting into Single and into RGB24, against memcpy of the source
// bytes. Bytes
// processed are the source bytes in every case, so the rates compare directly.
#include "core/Array_L.h"
#include "core/CoreInit.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 8192;
constexpr int64_t kSrcBytes = int64_t(kSide) * kSide * 2;

void Started()
{
    static const bool Done = [] {
        CoreInit();
        return true;
    }();
    (void)Done;
}

// A filled Word source and a destination of DstType whose block is already
// allocated and touched, so that only the copy is timed.
struct TCopyPair {
    int32_t Src = -1, Dst = -1;
    explicit TCopyPair(int32_t DstType)
    {
        Started();
        ArrCreate(Src, kSide, kSide, 1, itWord, 0);
        ArrOpenSession(Src, ArrSessionWrite);
        auto *P = static_cast<uint16_t *>(ArrGetData(Src));
        for (int64_t i = 0; i < int64_t(kSide) * kSide; ++i)
            P[i] = uint16_t(i * 2654435761u >> 16);
        ArrCreate(Dst, kSide, kSide, 1, DstType, 0);
        ArrOpenSession(Dst, ArrSessionWrite);
        ArrFillInt(Dst, 1);
    }
    ~TCopyPair()
    {
        ArrCloseSession(Src, ArrSessionWrite);
        ArrCloseSession(Dst, ArrSessionWrite);
        ArrFree(Src);
        ArrFree(Dst);
    }
};

void BM_ArrCopyData(benchmark::State &State, int32_t DstType)
{
    TCopyPair Pair(DstType);
    for (auto _ : State) {
        if (!ArrCopyData(Pair.Dst, Pair.Src))
            State.SkipWithError("ArrCopyData failed");
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kSrcBytes);
}

void BM_MemcpyWordArray(benchmark::State &State)
{
    std::vector<uint8_t> Src(size_t(kSrcBytes), 7), Dst(size_t(kSrcBytes), 1);
    for (auto _ : State) {
        std::memcpy(Dst.data(), Src.data(), Src.size());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kSrcBytes);
}

} // namespace

BENCHMARK_CAPTURE(BM_ArrCopyData, WordToWord, itWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ArrCopyData, WordToSingle, itFloat32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ArrCopyData, WordToRGB24, itRGB24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyWordArray)->Unit(benchmark::kMillisecond)->UseRealTime();
