// Item-run conversion against memcpy of the same source bytes, 64 Mi items a
// run. Bytes processed are the source bytes, so the rates compare directly.
#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "core/Type_H.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t RunItems = 64u << 20;

// The static's initialiser runs on the first call and is skipped afterwards, so both benchmark
// bodies can call this first, whichever of them a filter selects.
void StartCore()
{
    static const bool Done = [] {
        CoreInit();
        return true;
    }();
    (void)Done;
}

// Source and destination buffers for one pair, filled once so that the pages
// are mapped before timing.
struct TRunBuffers {
    std::vector<uint8_t> Src, Dst;
    // Dst is touched by its zero fill and Src by the loop below, so neither buffer meets its first
    // page faults inside the timed loop.
    TRunBuffers(size_t SrcItemSize, size_t DstItemSize)
        : Src(size_t(RunItems) * SrcItemSize), Dst(size_t(RunItems) * DstItemSize, 0)
    {
        // The seed is fixed, so the bytes are the same in each run. The top byte is taken because
        // the low bits of a generator modulo 2^32 repeat after short periods.
        uint32_t X = 12345;
        for (uint8_t &B : Src) {
            X = X * 1103515245u + 12345u;
            B = uint8_t(X >> 24);
        }
    }
};

void ConvertRun(benchmark::State &State, int32_t DstType, int32_t SrcType)
{
    StartCore();
    const size_t SrcSize = size_t(TypeGetSize(SrcType)), DstSize = size_t(TypeGetSize(DstType));
    TRunBuffers B(SrcSize, DstSize);
    for (auto _ : State) {
        if (!ArrConvertRun(B.Dst.data(), 0, DstType, B.Src.data(), 0, SrcType, RunItems))
            State.SkipWithError("ArrConvertRun failed");
        benchmark::ClobberMemory();
    }
    // The factors are widened before multiplying: with 2-byte items one pass is 128 MiB, so 16
    // passes would already overflow a signed 32-bit product.
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(RunItems) * int64_t(SrcSize));
}

void MemcpySource(benchmark::State &State, int32_t SrcType)
{
    StartCore();
    const size_t SrcSize = size_t(TypeGetSize(SrcType));
    TRunBuffers B(SrcSize, SrcSize);
    for (auto _ : State) {
        std::memcpy(B.Dst.data(), B.Src.data(), B.Src.size());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(B.Src.size()));
}

} // namespace

// The captured name reads source to destination, while the arguments go destination first, as
// ConvertRun takes them. UseRealTime bases the rates on wall time, so work done on other threads
// would not be missed.
BENCHMARK_CAPTURE(ConvertRun, WordToByte, itByte, itWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ConvertRun, WordToDouble, itFloat64, itWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ConvertRun, RGB24ToByte, itByte, itRGB24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ConvertRun, WordToWord, itWord, itWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(MemcpySource, Word, itWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(MemcpySource, RGB24, itRGB24)->Unit(benchmark::kMillisecond)->UseRealTime();
