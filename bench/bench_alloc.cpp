// First touch of a fresh 128 MiB block (an 8192 x 8192 Word array): through
// the data arrays (create, write session, memset of the data, free), against
// malloc + memset + free of the same bytes and against an anonymous mapping
// advised to take huge pages (mmap + madvise + memset + munmap). Every
// iteration starts from memory the process does not hold, so the page faults
// are timed with the writes; the array's figure should stay near the
// huge-page one. Wall time; bytes processed are the block's bytes.
#include "core/Array_L.h"
#include "core/CoreInit.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace {

constexpr int32_t kSide = 8192;
constexpr int64_t kBytes = int64_t(kSide) * kSide * 2;

void Started()
{
    static const bool Done = [] {
        CoreInit();
        return true;
    }();
    (void)Done;
}

void BM_AllocArrayFirstTouch(benchmark::State &State)
{
    Started();
    for (auto _ : State) {
        int32_t H = -1;
        if (!ArrCreate(H, kSide, kSide, 1, itWord, 0) || !ArrOpenSession(H, ArrSessionWrite | ArrSessionPointer)) {
            State.SkipWithError("array not made");
            return;
        }
        std::memset(ArrGetData(H), 1, size_t(kBytes));
        benchmark::ClobberMemory();
        ArrCloseSession(H, ArrSessionWrite | ArrSessionPointer);
        ArrFree(H);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

void BM_AllocMallocFirstTouch(benchmark::State &State)
{
    for (auto _ : State) {
        void *P = std::malloc(size_t(kBytes));
        if (!P) {
            State.SkipWithError("malloc failed");
            return;
        }
        std::memset(P, 1, size_t(kBytes));
        benchmark::DoNotOptimize(P);
        benchmark::ClobberMemory();
        std::free(P);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

// The mapping is 2 MiB aligned like the program's large blocks.
void BM_AllocHugePageFirstTouch(benchmark::State &State)
{
    constexpr size_t Huge = 2097152;
    for (auto _ : State) {
        void *M = mmap(nullptr, size_t(kBytes) + Huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (M == MAP_FAILED) {
            State.SkipWithError("mmap failed");
            return;
        }
        auto *P = reinterpret_cast<void *>((reinterpret_cast<uintptr_t>(M) + Huge - 1) & ~uintptr_t(Huge - 1));
        madvise(P, size_t(kBytes), MADV_HUGEPAGE);
        std::memset(P, 1, size_t(kBytes));
        benchmark::ClobberMemory();
        munmap(M, size_t(kBytes) + Huge);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * kBytes);
}

} // namespace

BENCHMARK(BM_AllocArrayFirstTouch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllocMallocFirstTouch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllocHugePageFirstTouch)->Unit(benchmark::kMillisecond)->UseRealTime();
