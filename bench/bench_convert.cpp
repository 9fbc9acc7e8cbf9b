// Item conversion through the table cells, one indirect call per item as the
// line reader/writer makes it, beside a plain memcpy of the same source bytes.
// The reader/writer's runs follow. Bytes/s count source bytes, so the rates
// compare directly with the copies.
#include "core/Array_L.h"
#include "core/CopyVar_L.h"
#include "core/CoreInit.h"
#include "core/ItemRW_L.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr size_t kItems = size_t(64) << 20;

void EnsureInit()
{
    static const bool Done = [] {
        CoreInit();
        return true;
    }();
    (void)Done;
}

// Source runs with varied values, so that the clamps take both branches.
const std::vector<uint8_t> &Source(int32_t Type)
{
    static std::vector<uint8_t> Words, Rgb;
    std::vector<uint8_t> &V = Type == itWord ? Words : Rgb;
    if (V.empty()) {
        V.resize(kItems * size_t(TypeGetSize(Type)));
        std::mt19937_64 Rng(Type);
        for (size_t i = 0; i + 8 <= V.size(); i += 8) {
            const uint64_t R = Rng();
            std::memcpy(&V[i], &R, 8);
        }
    }
    return V;
}

std::vector<uint8_t> &Target(size_t Bytes)
{
    static std::vector<uint8_t> T;
    if (T.size() < Bytes)
        T.assign(Bytes, 1); // touched once, outside the timing
    return T;
}

void BM_CopyVarCell(benchmark::State &State, int32_t Dst, int32_t Src)
{
    EnsureInit();
    const TCopyVarProc Proc = CopyVarTable[Dst][Src];
    const size_t SrcSize = size_t(TypeGetSize(Src));
    const size_t DstSize = size_t(TypeGetSize(Dst));
    const uint8_t *S = Source(Src).data();
    uint8_t *D = Target(kItems * DstSize).data();
    for (auto _ : State) {
        const uint8_t *PS = S;
        uint8_t *PD = D;
        for (size_t i = 0; i < kItems; ++i, PS += SrcSize, PD += DstSize)
            Proc(PD, PS);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(kItems * SrcSize));
    State.counters["items/s"] =
        benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CopyVarMemcpy(benchmark::State &State, int32_t Src)
{
    EnsureInit();
    const std::vector<uint8_t> &S = Source(Src);
    uint8_t *D = Target(S.size()).data();
    for (auto _ : State) {
        std::memcpy(D, S.data(), S.size());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(S.size()));
    State.counters["items/s"] =
        benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate);
}

// Word items read as Double values and written back as Byte items through
// the header's procedures: two procedure calls and two cells per item.
void BM_CopyVarHeaderRW(benchmark::State &State)
{
    EnsureInit();
    THeaderRW H;
    H.pRowRead = const_cast<uint8_t *>(Source(itWord).data());
    H.iNumItemsRead = int32_t(kItems);
    H.iSizeItemRead = 2;
    H.pReadVal = &H.valF64;
    H.ProcReadItemToVal = CopyVarTable[itFloat64][itWord];
    ItemReadProcSelect(false, H.ProcRead);
    H.pRowWrite = Target(kItems).data();
    H.iNumItemsWrite = int32_t(kItems);
    H.iSizeItemWrite = 1;
    H.pWriteVal = &H.valF64;
    H.ProcWriteValToItem = CopyVarTable[itByte][itFloat64];
    ItemWriteProcSelect(false, H.ProcWrite);
    for (auto _ : State) {
        for (int32_t X = 0; X < int32_t(kItems); ++X) {
            H.ProcRead(X, H);
            H.ProcWrite(X, H);
        }
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(kItems * 2));
    State.counters["items/s"] =
        benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate);
}

// The reader/writer's runs over lines of kLine items: items of Src read as
// values of Val, then (Dst >= 0) those values written as items of Dst. With
// Dst, each line goes in pieces of Piece items through one buffer of values,
// as a rectangle copy moves them (Piece 0: the copy's own piece for Val).
constexpr int32_t kLine = 8192;

void BM_HdrRun(benchmark::State &State, int32_t Val, int32_t Src, int32_t Dst, int32_t Piece = 0)
{
    EnsureInit();
    const size_t SrcSize = size_t(TypeGetSize(Src)), ValSize = size_t(TypeGetSize(Val));
    THeaderRW H;
    H.iTypeItemRead = Src;
    H.iSizeItemRead = int32_t(SrcSize);
    H.iNumItemsRead = kLine;
    H.iTypeReadVal = Val;
    H.pReadVal = UniVarFieldPtr(Val, H);
    H.ProcReadItemToVal = CopyVarTable[size_t(Val)][size_t(Src)];
    ItemReadProcSelect(true, H.ProcRead);
    H.CheckRead = true;
    const size_t DstSize = Dst >= 0 ? size_t(TypeGetSize(Dst)) : 0;
    if (Dst >= 0) {
        H.iTypeItemWrite = Dst;
        H.iSizeItemWrite = int32_t(DstSize);
        H.iNumItemsWrite = kLine;
        H.iTypeWriteVal = Val;
        H.pWriteVal = UniVarFieldPtr(Val, H);
        H.ProcWriteValToItem = CopyVarTable[size_t(Dst)][size_t(Val)];
        ItemWriteProcSelect(true, H.ProcWrite);
        H.CheckWrite = true;
    }
    const uint8_t *S = Source(Src).data();
    uint8_t *D = Target(kItems * std::max(DstSize, ValSize)).data();
    if (Piece <= 0)
        Piece = ArrRunPieceItems(Val);
    std::vector<uint8_t> Values(size_t(Piece) * ValSize);
    for (auto _ : State) {
        for (size_t i = 0; i < kItems; i += kLine) {
            H.pRowRead = const_cast<uint8_t *>(S + i * SrcSize);
            if (Dst < 0) {
                ArrHdrReadRun(H, 0, kLine, D + i * ValSize);
                continue;
            }
            H.pRowWrite = D + i * DstSize;
            for (int32_t X = 0; X < kLine; X += Piece) {
                const int32_t N = std::min(Piece, kLine - X);
                ArrHdrReadRun(H, X, N, Values.data());
                ArrHdrWriteRun(H, X, N, Values.data());
            }
        }
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(kItems * SrcSize));
    State.counters["items/s"] =
        benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK_CAPTURE(BM_CopyVarMemcpy, Word, itWord)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyVarCell, WordToByte, itByte, itWord)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyVarCell, WordToDouble, itFloat64, itWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyVarHeaderRW)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyVarMemcpy, RGB24, itRGB24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyVarCell, RGB24ToByte, itByte, itRGB24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyVarCell, RGB24ToSingle, itFloat32, itRGB24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HdrRun, WordToByte, itByte, itWord, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HdrRun, WordToDouble, itFloat64, itWord, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HdrRun, RGB24ToByte, itByte, itRGB24, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HdrRun, HeaderRW, itFloat64, itWord, itByte)->Unit(benchmark::kMillisecond);
// Whole lines of Doubles at once: 64 KiB of values overflow the first-level cache.
BENCHMARK_CAPTURE(BM_HdrRun, HeaderRWWholeLine, itFloat64, itWord, itByte, kLine)->Unit(benchmark::kMillisecond);
