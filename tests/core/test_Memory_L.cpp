#include "core/Errors_L.h"
#include "core/Memory_L.h"
#include "core/MemoryMap_L.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr uint64_t GiB = 1073741824;
constexpr uint64_t MiB = 1048576;

// Restores the limit and the hook that the program's start-up set.
class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override { FHook = MemLowMemoryHook; }
    void TearDown() override
    {
        MemLowMemoryHook = FHook;
        MemResetLimit();
    }
    TMemLowMemoryHook FHook;
};

TEST(MemoryLimit, RuleForPhysicalMemory)
{
    struct Case {
        uint64_t Total, Limit;
    };
    const Case Cases[] = {
        {8 * GiB, 6 * GiB},
        {3 * GiB, 1 * GiB},
        {2 * GiB, 1 * GiB},
        {GiB + 768 * MiB, 768 * MiB},
        // Below the rule's range, and just above its steps, a positive floor.
        {2 * GiB + 4096, 256 * MiB},
        {GiB + 4096, 256 * MiB},
        {GiB, 256 * MiB},
        {256 * MiB, 128 * MiB},
        {2, 1},
        {1, 1},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(MemLimitForPhysical(C.Total), int64_t(C.Limit)) << C.Total;
}

TEST(MemoryLimit, ComputedOnThisMachineIsPositive)
{
    const int64_t L = MemComputeLimit();
    EXPECT_GT(L, 0);
}

TEST_F(MemoryTest, NewTracksAndFreeForgets)
{
    void *P = reinterpret_cast<void *>(1);
    EXPECT_FALSE(MemNew(P, 0));
    EXPECT_EQ(P, nullptr);

    const uint64_t InUse0 = MemInUse;
    const int32_t Count0 = MemBlockCount;
    ASSERT_TRUE(MemNew(P, 1000));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(P) % MemBlockAlignment, 0u);
    EXPECT_EQ(MemInUse, InUse0 + 1000);
    EXPECT_EQ(MemBlockCount, Count0 + 1);
    uint64_t Size = 0;
    int32_t Index = -1;
    ASSERT_TRUE(MemTableFind(P, Size, Index));
    EXPECT_EQ(Size, 1000u);
    EXPECT_EQ(MemTable[size_t(Index)].pMem, P);
    EXPECT_TRUE(MemTable[size_t(Index)].InUse);
    std::memset(P, 0xAB, 1000);

    EXPECT_TRUE(MemFree(P));
    EXPECT_EQ(P, nullptr);
    EXPECT_EQ(MemInUse, InUse0);
    EXPECT_EQ(MemBlockCount, Count0);
    EXPECT_FALSE(MemTable[size_t(Index)].InUse);
    EXPECT_TRUE(MemFree(P)); // nullptr
}

TEST_F(MemoryTest, LookupOfUnknownBlocks)
{
    uint64_t Size = 7;
    int32_t Index = 7;
    EXPECT_FALSE(MemTableFind(nullptr, Size, Index));
    EXPECT_EQ(Size, 0u);
    EXPECT_EQ(Index, -1);
    int Local = 0;
    EXPECT_FALSE(MemGetBlockSize(&Local, Size));
    EXPECT_EQ(Size, 0u);
}

TEST_F(MemoryTest, FreeingAnUntrackedBlockLeavesTheTotals)
{
    void *P = std::malloc(64);
    const uint64_t InUse0 = MemInUse;
    const int32_t Count0 = MemBlockCount;
    EXPECT_TRUE(MemFree(P));
    EXPECT_EQ(P, nullptr);
    EXPECT_EQ(MemInUse, InUse0);
    EXPECT_EQ(MemBlockCount, Count0);
}

TEST_F(MemoryTest, HookIsAskedOnceForTheMissingBytes)
{
    void *Held = nullptr;
    ASSERT_TRUE(MemNew(Held, 90));
    const uint64_t Base = MemInUse - 90;
    MemSetLimit(Base + 100);
    EXPECT_EQ(MemGetAvailable(), 10u);

    std::vector<uint64_t> Calls;
    MemLowMemoryHook = [&](uint64_t Needed) { Calls.push_back(Needed); };
    void *P = nullptr;
    EXPECT_FALSE(MemNew(P, 30));
    EXPECT_EQ(P, nullptr);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0], 20u);

    // A hook that frees (re-entering MemFree) makes room for the request.
    Calls.clear();
    MemLowMemoryHook = [&](uint64_t Needed) {
        Calls.push_back(Needed);
        MemFree(Held);
    };
    EXPECT_TRUE(MemNew(P, 30));
    EXPECT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Held, nullptr);
    EXPECT_EQ(MemInUse, Base + 30);

    // Within the limit the hook is not called.
    Calls.clear();
    void *Q = nullptr;
    EXPECT_TRUE(MemNew(Q, 70));
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(MemGetAvailable(), 0u);
    MemFree(P);
    MemFree(Q);
}

TEST_F(MemoryTest, AllocatorFailureCallsTheHookAndFailsQuietly)
{
    MemSetLimit(~uint64_t(0));
    const uint64_t Huge = uint64_t(1) << 62;
    std::vector<uint64_t> Calls;
    MemLowMemoryHook = [&](uint64_t Needed) { Calls.push_back(Needed); };
    const uint64_t InUse0 = MemInUse;
    void *P = nullptr;
    EXPECT_FALSE(MemNew(P, Huge));
    EXPECT_EQ(P, nullptr);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0], InUse0 + Huge);
    EXPECT_EQ(MemInUse, InUse0);
}

TEST_F(MemoryTest, TotalOverflowRaises)
{
    void *Held = nullptr;
    ASSERT_TRUE(MemNew(Held, 16));
    void *P = nullptr;
    EXPECT_THROW(MemNew(P, ~uint64_t(0)), EIntOverflow);
    EXPECT_EQ(P, nullptr);
    MemFree(Held);
}

// Two threads must not both pass the limit test for the same room.
TEST_F(MemoryTest, LimitHoldsUnderConcurrentRequests)
{
    constexpr int Threads = 8;
    constexpr int Rounds = 50;
    MemLowMemoryHook = nullptr;
    for (int Round = 0; Round < Rounds; ++Round) {
        MemSetLimit(MemInUse + 100);
        std::barrier Start(Threads);
        std::atomic<int> Won{0};
        std::vector<void *> Got(Threads, nullptr);
        std::vector<std::thread> Pool;
        for (int t = 0; t < Threads; ++t)
            Pool.emplace_back([&, t] {
                Start.arrive_and_wait();
                if (MemNew(Got[size_t(t)], 60))
                    ++Won;
            });
        for (std::thread &T : Pool)
            T.join();
        ASSERT_EQ(Won.load(), 1) << "round " << Round;
        for (void *&P : Got)
            MemFree(P);
    }
}

TEST_F(MemoryTest, TableGrowsBy512WhenFull)
{
    const size_t Len = MemTable.size();
    const int32_t Live = MemBlockCount;
    std::vector<void *> Blocks;
    // Fill every free entry, then one more.
    for (int32_t i = Live; i <= int32_t(Len); ++i) {
        void *P = nullptr;
        ASSERT_TRUE(MemNew(P, 8));
        Blocks.push_back(P);
    }
    EXPECT_EQ(MemTable.size(), Len + MemTableGrowth);
    EXPECT_EQ(MemBlockCount, int32_t(Len) + 1);
    for (void *&P : Blocks)
        MemFree(P);
    EXPECT_EQ(MemTable.size(), Len + MemTableGrowth); // never shrinks
    EXPECT_EQ(MemBlockCount, Live);
}

// The VmFlags of the mapping holding P ("" when none is found); End gets
// where that mapping ends.
std::string MappingFlags(const void *P, uintptr_t *End = nullptr)
{
    std::ifstream Maps("/proc/self/smaps");
    const uintptr_t A = reinterpret_cast<uintptr_t>(P);
    std::string Line;
    bool Inside = false;
    while (std::getline(Maps, Line)) {
        unsigned long long Lo = 0, Hi = 0;
        char Dash = 0;
        std::istringstream S(Line);
        if (S >> std::hex >> Lo >> Dash >> Hi && Dash == '-') {
            Inside = A >= Lo && A < Hi;
            if (Inside && End)
                *End = uintptr_t(Hi);
            continue;
        }
        if (Inside && Line.rfind("VmFlags:", 0) == 0)
            return Line;
    }
    return {};
}

bool Mapped(const void *P)
{
    const uintptr_t Page = uintptr_t(sysconf(_SC_PAGE_SIZE));
    return msync(reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(P) & ~(Page - 1)), Page, MS_ASYNC) == 0;
}

// Large blocks are aligned for huge pages and advised to take them, while the
// totals count exactly the bytes asked for.
TEST_F(MemoryTest, LargeBlocksAreAlignedAndCountedExactly)
{
    const bool Thp = std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good();
    for (const uint64_t Size : {MemHugeBlockSize, MemHugeBlockSize + 3, 3 * MemHugeBlockSize - 4097, 64 * MiB + 1}) {
        const uint64_t InUse0 = MemInUse;
        void *P = nullptr;
        ASSERT_TRUE(MemNew(P, Size)) << Size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(P) % MemHugeBlockSize, 0u) << Size;
        EXPECT_EQ(MemInUse, InUse0 + Size) << Size;
        uint64_t Tracked = 0;
        EXPECT_TRUE(MemGetBlockSize(P, Tracked));
        EXPECT_EQ(Tracked, Size);
        auto *B = static_cast<uint8_t *>(P);
        B[0] = 1;
        B[Size - 1] = 2;
        EXPECT_EQ(B[0] + B[Size - 1], 3);
        if (Thp) {
            // Advised up to the next 2 MiB, so that the last pages can be huge too.
            uintptr_t End = 0;
            EXPECT_NE(MappingFlags(P, &End).find(" hg"), std::string::npos) << Size << ": " << MappingFlags(P);
            const uintptr_t Whole = (reinterpret_cast<uintptr_t>(P) + Size + MemHugeBlockSize - 1) & ~(MemHugeBlockSize - 1);
            EXPECT_GE(End, Whole) << Size;
        }
        EXPECT_TRUE(MemFree(P));
        EXPECT_EQ(MemInUse, InUse0);
    }
    // Just below the step the C allocator serves, as before.
    void *Small = nullptr;
    ASSERT_TRUE(MemNew(Small, MemHugeBlockSize - 1));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Small) % MemBlockAlignment, 0u);
    MemFree(Small);
}

// Huge-page advice changes no byte, whether the range holds whole 2 MiB pages
// (a block of the C allocator or a mapping, written before and after) or none.
TEST_F(MemoryTest, HugePageAdviceKeepsTheBytes)
{
    MemAdviseHugePages(nullptr, 8 * MiB);
    std::vector<uint8_t> Small(100, 7);
    MemAdviseHugePages(Small.data(), Small.size());
    MemAdviseHugePages(Small.data(), 0);
    EXPECT_EQ(std::count(Small.begin(), Small.end(), 7), 100);

    for (const uint64_t Size : {5 * MiB + 123, 8 * MiB}) {
        std::vector<uint8_t> Heap(Size);
        void *Mapped = MemMapTake(Size);
        ASSERT_NE(Mapped, nullptr);
        for (uint8_t *P : {Heap.data(), static_cast<uint8_t *>(Mapped)}) {
            for (uint64_t I = 0; I < Size / 2; ++I)
                P[I] = uint8_t(I * 7 + 1);
            MemAdviseHugePages(P, Size);
            for (uint64_t I = Size / 2; I < Size; ++I)
                P[I] = uint8_t(I * 7 + 1);
            uint64_t Wrong = 0;
            for (uint64_t I = 0; I < Size; ++I)
                Wrong += P[I] != uint8_t(I * 7 + 1);
            EXPECT_EQ(Wrong, 0u) << Size;
        }
        MemMapGive(Mapped);
    }
}

// Zeroed blocks read zero in every byte, also where the block before them
// of that size was written all over and given back (the C allocator may hand
// the same bytes out again; a mapping never does), and they are tracked as
// MemNew's.
TEST_F(MemoryTest, ZeroedBlocksReadZeroAfterADirtyOne)
{
    for (const uint64_t Size : {uint64_t(1), uint64_t(4096), MemZeroMapSize - 1, MemZeroMapSize + 5, MemHugeBlockSize - 1,
                                MemHugeBlockSize, 8 * MiB + 5}) {
        void *Dirty = nullptr;
        ASSERT_TRUE(MemNew(Dirty, Size)) << Size;
        std::memset(Dirty, 0xAB, size_t(Size));
        MemFree(Dirty);
        const uint64_t InUse0 = MemInUse;
        void *P = nullptr;
        ASSERT_TRUE(MemNewZeroed(P, Size)) << Size;
        EXPECT_EQ(MemInUse, InUse0 + Size);
        const auto *B = static_cast<const uint8_t *>(P);
        EXPECT_EQ(std::count(B, B + Size, uint8_t(0)), int64_t(Size)) << Size;
        EXPECT_TRUE(MemFree(P));
    }
    void *P = reinterpret_cast<void *>(1);
    EXPECT_FALSE(MemNewZeroed(P, 0));
    EXPECT_EQ(P, nullptr);
}

// Mid-size blocks share 2 MiB regions and large ones come back from the
// cache: taken and given back by several threads at once, each block keeps
// its own bytes while its neighbours are written, freed and taken again
// (zeroed ones read zero over dirty granules and reused pages), and the
// totals come back to where they started.
TEST_F(MemoryTest, MidSizeBlocksShareRegionsWithoutOverlap)
{
    const bool Thp = std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good();
    const uint64_t InUse0 = MemInUse;
    const int32_t Count0 = MemBlockCount;
    const uint64_t Sizes[] = {MemZeroMapSize, MemZeroMapSize + 1, 512 * 1024, 1536 * 1024, MemHugeBlockSize - 1,
                              5 * MemCarveGranule - 7, MemHugeBlockSize + 4099, 2 * MemHugeBlockSize - 64};
    constexpr int Threads = 4, Rounds = 60, Keep = 6;
    std::atomic<int> Bad{0};
    std::vector<std::thread> Pool;
    for (int t = 0; t < Threads; ++t)
        Pool.emplace_back([&, t] {
            struct TBlock {
                void *P = nullptr;
                uint64_t Size = 0;
                uint8_t Fill = 0;
            };
            std::vector<TBlock> Live;
            const auto Intact = [&](const TBlock &B) {
                const auto *U = static_cast<const uint8_t *>(B.P);
                return U[0] == B.Fill && U[B.Size / 2] == B.Fill && U[B.Size - 1] == B.Fill &&
                       std::count(U, U + B.Size, B.Fill) == int64_t(B.Size);
            };
            for (int r = 0; r < Rounds; ++r) {
                TBlock B;
                B.Size = Sizes[size_t(r * 7 + t) % std::size(Sizes)];
                const bool Zeroed = r % 2 == 1;
                if (!(Zeroed ? MemNewZeroed(B.P, B.Size) : MemNew(B.P, B.Size))) {
                    ++Bad;
                    return;
                }
                auto *U = static_cast<uint8_t *>(B.P);
                if (reinterpret_cast<uintptr_t>(B.P) % MemCarveGranule != 0 ||
                    (Zeroed && std::count(U, U + B.Size, uint8_t(0)) != int64_t(B.Size)))
                    ++Bad;
                B.Fill = uint8_t(1 + t * 61 + r);
                std::memset(U, B.Fill, size_t(B.Size));
                Live.push_back(B);
                if (Live.size() > size_t(Keep)) {
                    const size_t Out = size_t(r) % Live.size();
                    for (const TBlock &L : Live)
                        if (!Intact(L))
                            ++Bad;
                    MemFree(Live[Out].P);
                    Live.erase(Live.begin() + std::ptrdiff_t(Out));
                }
            }
            for (TBlock &L : Live) {
                if (!Intact(L))
                    ++Bad;
                MemFree(L.P);
            }
        });
    for (std::thread &T : Pool)
        T.join();
    EXPECT_EQ(Bad.load(), 0);
    EXPECT_EQ(MemInUse, InUse0);
    EXPECT_EQ(MemBlockCount, Count0);

    void *P = nullptr;
    ASSERT_TRUE(MemNew(P, 512 * 1024));
    uint64_t Tracked = 0;
    EXPECT_TRUE(MemGetBlockSize(P, Tracked));
    EXPECT_EQ(Tracked, 512u * 1024);
    if (Thp) {
        EXPECT_NE(MappingFlags(P).find(" hg"), std::string::npos) << MappingFlags(P);
    }
    MemFree(P);
}

// Regions left empty go back to the system but one, through the cache:
// blocks that each need a region of their own, all freed, leave at most one
// of them mapped once the cache lets go.
TEST_F(MemoryTest, EmptyRegionsAreUnmappedButOne)
{
    constexpr int n = 4;
    std::vector<void *> Blocks(n, nullptr);
    for (void *&P : Blocks) {
        ASSERT_TRUE(MemNew(P, MemHugeBlockSize - MemCarveGranule));
        static_cast<uint8_t *>(P)[0] = 1;
    }
    std::vector<uintptr_t> Bases;
    for (void *P : Blocks)
        Bases.push_back(reinterpret_cast<uintptr_t>(P) & ~uintptr_t(MemHugeBlockSize - 1));
    std::sort(Bases.begin(), Bases.end());
    ASSERT_EQ(std::unique(Bases.begin(), Bases.end()), Bases.end()) << "one region each";
    for (void *&P : Blocks)
        MemFree(P);
    MemReleaseCached();
    EXPECT_EQ(MemCachedSize(), 0u);
    int Left = 0;
    for (const uintptr_t B : Bases)
        Left += Mapped(reinterpret_cast<void *>(B)) ? 1 : 0;
    EXPECT_LE(Left, 1);
}

// A large block given back is kept: the next request of its mapped length,
// from the table or from a container's own blocks, gets the same pages. A
// zero-filled one reads zero over all that earlier owners wrote, also past
// the size of the owner just before it.
TEST_F(MemoryTest, GivenBackBlocksAreReusedAndZeroedWhereWritten)
{
    MemSetLimit(~uint64_t(0));
    MemReleaseCached();
    enum TFrom { Table, TableZeroed, Own };
    const auto Take = [](TFrom F, uint64_t Size) {
        void *P = nullptr;
        if (F == Own)
            P = MemMapTake(Size);
        else if (!(F == Table ? MemNew(P, Size) : MemNewZeroed(P, Size)))
            P = nullptr;
        return P;
    };
    const auto Give = [](TFrom F, void *P) {
        if (F == Own)
            MemMapGive(P);
        else
            MemFree(P);
    };
    const uint64_t Big = 2 * MemHugeBlockSize, Small = MemHugeBlockSize + 5;
    struct Case {
        TFrom Dirty, Between, Zeroed;
    };
    const Case Cases[] = {{Table, TableZeroed, TableZeroed}, {Own, Own, TableZeroed}, {Table, Own, TableZeroed},
                          {Own, TableZeroed, TableZeroed}};
    for (const Case &C : Cases) {
        const uint64_t InUse0 = MemInUse;
        void *A = Take(C.Dirty, Big);
        ASSERT_NE(A, nullptr);
        std::memset(A, 0xAB, size_t(Big));
        Give(C.Dirty, A);
        EXPECT_EQ(MemCachedSize(), Big);
        // Smaller, the same mapped length: the same pages, written only in part.
        void *B = Take(C.Between, Small);
        EXPECT_EQ(B, A);
        EXPECT_EQ(MemCachedSize(), 0u);
        const auto *U = static_cast<const uint8_t *>(B);
        if (C.Between == TableZeroed) {
            EXPECT_EQ(std::count(U, U + Small, uint8_t(0)), int64_t(Small));
        }
        std::memset(B, 0xCD, size_t(Small));
        Give(C.Between, B);
        void *Z = Take(C.Zeroed, Big);
        EXPECT_EQ(Z, A);
        U = static_cast<const uint8_t *>(Z);
        EXPECT_EQ(std::count(U, U + Big, uint8_t(0)), int64_t(Big));
        EXPECT_EQ(MemInUse, InUse0 + Big);
        Give(C.Zeroed, Z);
        EXPECT_EQ(MemInUse, InUse0);
    }
    // Another mapped length maps new pages, leaving the kept block.
    void *Other = Take(Table, 3 * MemHugeBlockSize);
    ASSERT_NE(Other, nullptr);
    EXPECT_EQ(MemCachedSize(), Big);
    MemFree(Other);
    MemReleaseCached();
    EXPECT_EQ(MemCachedSize(), 0u);
    EXPECT_EQ(MemMapTake(0), nullptr);
}

// The cache keeps the newest blocks, within an eighth of the limit, and the
// blocks in use and those kept together within the limit: a lower limit or
// a request that needs the room unmaps the oldest ones first.
TEST_F(MemoryTest, CacheStaysWithinItsShareOfTheLimit)
{
    MemReleaseCached();
    if (MemInUse >= 8 * MiB)
        GTEST_SKIP() << "the cache's share depends on the blocks in use";
    const uint64_t Block = MemHugeBlockSize;
    MemSetLimit(MemInUse + 64 * MiB); // a cache of 8 MiB up to 9 MiB
    std::vector<void *> Blocks(6, nullptr);
    for (void *&P : Blocks) {
        ASSERT_TRUE(MemNew(P, Block));
        static_cast<uint8_t *>(P)[0] = 1;
    }
    const std::vector<void *> Was = Blocks;
    for (void *&P : Blocks)
        MemFree(P);
    EXPECT_EQ(MemCachedSize(), 4 * Block);
    EXPECT_FALSE(Mapped(Was[0]));
    EXPECT_FALSE(Mapped(Was[1]));
    EXPECT_TRUE(Mapped(Was[2]));
    void *P = nullptr;
    ASSERT_TRUE(MemNew(P, Block));
    EXPECT_EQ(P, Was[5]); // the newest
    MemFree(P);

    // Requests in use push the kept blocks out as the limit comes near.
    void *Held = nullptr;
    ASSERT_TRUE(MemNew(Held, 58 * MiB));
    EXPECT_EQ(MemCachedSize(), 3 * Block);
    // A block that would pass the limit with those kept is unmapped.
    void *Big = nullptr;
    ASSERT_TRUE(MemNew(Big, 5 * MiB + 1));
    EXPECT_EQ(MemCachedSize(), 0u);
    MemFree(Big);
    EXPECT_EQ(MemCachedSize(), 6 * MiB);
    MemFree(Held);
    EXPECT_EQ(MemCachedSize(), 6 * MiB); // 58 MiB: past an eighth of the limit
    MemSetLimit(MemInUse + 4 * MiB);
    EXPECT_EQ(MemCachedSize(), 0u);
}

// The limit compares the bytes asked for, not the pages that hold them.
TEST_F(MemoryTest, LimitCountsLargeBlocksByTheirSize)
{
    const uint64_t Size = MemHugeBlockSize + 1; // mapped as 2 MiB + a page
    MemSetLimit(MemInUse + 2 * Size);
    std::vector<uint64_t> Calls;
    MemLowMemoryHook = [&](uint64_t Needed) { Calls.push_back(Needed); };
    void *A = nullptr, *B = nullptr, *C = nullptr;
    EXPECT_TRUE(MemNew(A, Size));
    EXPECT_TRUE(MemNew(B, Size));
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(MemGetAvailable(), 0u);
    EXPECT_FALSE(MemNew(C, 5));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0], 5u);
    MemFree(A);
    MemFree(B);
}

// A block outlives the table it was entered in (an owner may free it after
// the unit's end): it is still unmapped, or given back to its region, not
// handed to the C allocator.
TEST(MemoryLargeDeathTest, FreedAfterTheTableWasForgotten)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            void *P = nullptr;
            void *Mid = nullptr;
            if (!MemNew(P, 8 * MiB) || !MemNew(Mid, 512 * 1024))
                std::exit(2);
            static_cast<uint8_t *>(P)[8 * MiB - 1] = 7;
            static_cast<uint8_t *>(Mid)[512 * 1024 - 1] = 7;
            MemDone();
            MemInit();
            MemFree(P);
            MemFree(Mid);
            std::exit(P == nullptr && Mid == nullptr ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// The module's end gives the kept blocks back.
TEST(MemoryLargeDeathTest, EndUnmapsTheKeptBlocks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MemSetLimit(~uint64_t(0));
            MemReleaseCached();
            void *P = nullptr;
            if (!MemNew(P, 8 * MiB))
                std::exit(2);
            void *Was = P;
            static_cast<uint8_t *>(P)[0] = 7;
            MemFree(P);
            if (MemCachedSize() != 8 * MiB || !Mapped(Was))
                std::exit(3);
            MemDone();
            std::exit(MemCachedSize() == 0 && !Mapped(Was) ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MemoryTest, CopyAndZero)
{
    void *Src = nullptr;
    ASSERT_TRUE(MemNew(Src, 13));
    for (int i = 0; i < 13; ++i)
        static_cast<uint8_t *>(Src)[i] = uint8_t(i + 1);
    uint8_t Dst[16];
    std::memset(Dst, 0xEE, sizeof Dst);
    EXPECT_TRUE(MemCopy(Dst, Src, 0)); // the whole tracked size
    EXPECT_EQ(std::memcmp(Dst, Src, 13), 0);
    EXPECT_EQ(Dst[13], 0xEE);

    uint8_t Untracked[4] = {1, 2, 3, 4};
    EXPECT_FALSE(MemCopy(Dst, Untracked, 0));
    EXPECT_FALSE(MemCopy(nullptr, Src, 4));
    EXPECT_FALSE(MemCopy(Dst, nullptr, 4));

    // Overlapping ranges move like memmove.
    uint8_t Run[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_TRUE(MemCopy(Run + 2, Run, 8));
    const uint8_t Want[10] = {0, 1, 0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(std::memcmp(Run, Want, 10), 0);

    EXPECT_FALSE(MemZero(nullptr, 4));
    EXPECT_FALSE(MemZero(Dst, 0));
    EXPECT_TRUE(MemZero(Dst, 5));
    EXPECT_EQ(Dst[4], 0);
    EXPECT_EQ(Dst[5], 6);
    MemFree(Src);
}

TEST(MemoryFill, WritesExactlyCountItems)
{
    struct Case {
        uint64_t ItemSize, Count;
    };
    const Case Cases[] = {{1, 9},  {2, 7},    {3, 5},  {4, 3},   {6, 11},   {8, 4},   {12, 5}, {7, 13},
                          {3, 1},  {2, 1},    {5, 0},  {4, 9999}, {3, 70001}, {7, 5003}, {1, 100000},
                          {12, 2000}, {256, 3}};
    for (const Case &C : Cases) {
        std::vector<uint8_t> Item(C.ItemSize);
        for (size_t i = 0; i < Item.size(); ++i)
            Item[i] = uint8_t(0x11 * (i + 1) + C.ItemSize);
        const size_t Bytes = size_t(C.ItemSize * C.Count);
        std::vector<uint8_t> Buf(Bytes + 32, 0x5A);
        const bool Ok = MemFillItems(Buf.data() + 16, C.Count, C.ItemSize, Item.data());
        EXPECT_EQ(Ok, C.Count > 0) << C.ItemSize << " x " << C.Count;
        for (size_t i = 0; i < Bytes; ++i)
            if (Buf[16 + i] != Item[i % C.ItemSize]) {
                ADD_FAILURE() << "item size " << C.ItemSize << " count " << C.Count << " byte " << i;
                break;
            }
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_EQ(Buf[i], 0x5A);
            EXPECT_EQ(Buf[16 + Bytes + i], 0x5A) << C.ItemSize << " x " << C.Count;
        }
    }
}

TEST(MemoryFill, RepeatedByteItemsAndBadArguments)
{
    const uint32_t Ones = 0xFFFFFFFF;
    std::vector<uint32_t> Buf(1000, 7);
    EXPECT_TRUE(MemFillItems(Buf.data(), 999, 4, &Ones));
    EXPECT_EQ(Buf[998], Ones);
    EXPECT_EQ(Buf[999], 7u);

    EXPECT_FALSE(MemFillItems(nullptr, 4, 4, &Ones));
    EXPECT_FALSE(MemFillItems(Buf.data(), 4, 0, &Ones));
    EXPECT_THROW(MemFillItems(Buf.data(), uint64_t(1) << 62, 8, &Ones), EIntOverflow);
}

TEST(MemoryProcess, CountersOfOwnAndMissingProcess)
{
    TProcessMemoryCounters C;
    ASSERT_TRUE(MemGetProcessInfo(uint32_t(getpid()), C));
    EXPECT_GT(C.ResidentSize, 0u);
    EXPECT_GE(C.VirtualSize, C.ResidentSize);
    EXPECT_GE(C.PeakResidentSize, C.ResidentSize);
    EXPECT_FALSE(MemGetProcessInfo(0x7FFFFFF0u, C));
}
} // namespace
