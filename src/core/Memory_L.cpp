#include "core/Memory_L.h"
#include "core/MemoryMap_L.h"

#include "core/Errors_L.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
#define PICTORA_MEM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PICTORA_MEM_ASAN 1
#endif
#endif
#ifdef PICTORA_MEM_ASAN
#include <sanitizer/asan_interface.h>
#endif

std::vector<tMemHdr> MemTable;
std::atomic<uint64_t> MemInUse{0};
std::atomic<int32_t> MemBlockCount{0};
int32_t MemNextIndex = -1;
std::atomic<uint64_t> MemLimit{~uint64_t(0)};
TMemLowMemoryHook MemLowMemoryHook;

namespace {
constexpr uint64_t GiB = 1073741824;
constexpr uint64_t MiB = 1048576;

// Re-entrant: the low-memory hook frees blocks, and callers may allocate while
// they hold it.
std::recursive_mutex MemLock;
// Block address -> table index, so that lookups and frees need no table scan.
std::unordered_map<const void *, int32_t> MemIndex;
// A mapped block handed out: its mapped length, and how many of its first
// bytes may hold data (its own size, or more when an earlier owner of its
// pages had more). The rest are the kernel's zeros.
struct TMemMappedBlock {
    uint64_t Len = 0;
    uint64_t Dirty = 0;
};
// Mapped (large) blocks handed out, the table's and the burn keep's. Kept
// apart from the table, which MemDone forgets while owners still hold their
// blocks, and never destroyed: an owner may free its block while the program
// ends.
std::unordered_map<const void *, TMemMappedBlock> &MemMapped = *new std::unordered_map<const void *, TMemMappedBlock>;
uint64_t MemComputedLimit = ~uint64_t(0);

uint64_t MemPageSize()
{
    static const uint64_t Page = [] {
        const long P = sysconf(_SC_PAGE_SIZE);
        return P > 0 ? uint64_t(P) : uint64_t(4096);
    }();
    return Page;
}

void MemPoison(const void *P, uint64_t Size)
{
#ifdef PICTORA_MEM_ASAN
    ASAN_POISON_MEMORY_REGION(P, size_t(Size));
#else
    (void)P;
    (void)Size;
#endif
}

void MemUnpoison(const void *P, uint64_t Size)
{
#ifdef PICTORA_MEM_ASAN
    ASAN_UNPOISON_MEMORY_REGION(P, size_t(Size));
#else
    (void)P;
    (void)Size;
#endif
}

// The shadow of unmapped pages is cleared, or whatever is mapped there next
// would read as poisoned.
void MemUnmap(void *P, uint64_t Len)
{
    MemUnpoison(P, Len);
    munmap(P, size_t(Len));
}

// Mapped blocks given back lately, for a later request of the same mapped
// length: their pages are faulted in already, where a fresh huge page is
// cleared (and often compacted for) at its first write. Oldest first. Plain
// storage, like MemMapped usable while the program ends; guarded by the lock.
struct TMemCached {
    void *P;
    uint64_t Len;
    uint64_t Dirty;
};
constexpr int32_t MemCacheMax = 256;
// Larger blocks are whole images, seldom asked for again at their length.
constexpr uint64_t MemCacheBlockMax = 64 * MiB;
TMemCached MemCache[MemCacheMax];
int32_t MemCached = 0;
uint64_t MemCachedBytes = 0;

// The most the cache holds: an eighth of the limit, at most 1 GiB.
uint64_t MemCacheCap() { return std::min<uint64_t>(MemLimit / 8, GiB); }

// Blocks to unmap outside the lock: a cached block given back may push older
// ones out.
struct TMemRelease {
    static constexpr int32_t Max = 8;
    void *Free = nullptr; // a block of the C allocator
    TMemCached Unmap[Max];
    int32_t Count = 0;
    bool Full() const { return Count == Max; }
    void Add(void *P, uint64_t Len) { Unmap[Count++] = {P, Len, 0}; }
};

// Outside the lock, as unmapping takes a while.
void MemRelease(const TMemRelease &R)
{
    std::free(R.Free);
    for (int32_t i = 0; i < R.Count; ++i)
        MemUnmap(R.Unmap[i].P, R.Unmap[i].Len);
}

void MemCacheEvictOldest(TMemRelease &R)
{
    const TMemCached Old = MemCache[0];
    std::memmove(MemCache, MemCache + 1, sizeof(TMemCached) * size_t(MemCached - 1));
    --MemCached;
    MemCachedBytes -= Old.Len;
    R.Add(Old.P, Old.Len);
}

// The newest cached block of mapped length Len, out of the cache; Dirty gets
// how many of its first bytes may hold old data.
void *MemCacheTake(uint64_t Len, uint64_t &Dirty)
{
    for (int32_t i = MemCached - 1; i >= 0; --i)
        if (MemCache[i].Len == Len) {
            void *P = MemCache[i].P;
            Dirty = MemCache[i].Dirty;
            std::memmove(MemCache + i, MemCache + i + 1, sizeof(TMemCached) * size_t(MemCached - 1 - i));
            --MemCached;
            MemCachedBytes -= Len;
            return P;
        }
    return nullptr;
}

// Keeps a mapped block given back for reuse, the oldest ones making room,
// as long as the blocks in use and those kept stay under the limit; else it
// goes to R for unmapping.
void MemCacheGive(void *P, uint64_t Len, uint64_t Dirty, TMemRelease &R)
{
    const uint64_t Cap = MemCacheCap(), InUse = MemInUse, Limit = MemLimit;
    if (Len <= MemCacheBlockMax && Len <= Cap && Len <= Limit && InUse <= Limit - Len) {
        const auto Fits = [&] {
            return MemCached < MemCacheMax && MemCachedBytes + Len <= Cap && MemCachedBytes <= Limit - Len - InUse;
        };
        // One place stays for P itself.
        while (!Fits() && MemCached > 0 && R.Count < TMemRelease::Max - 1)
            MemCacheEvictOldest(R);
        if (Fits()) {
            MemPoison(P, Len);
            MemCache[MemCached++] = {P, Len, std::min(Dirty, Len)};
            MemCachedBytes += Len;
            return;
        }
    }
    R.Add(P, Len);
}

// Unmaps cached blocks, oldest first, while Over() holds; the lock is let go
// around each batch of unmapping.
template <class TOver>
void MemCacheDrop(std::unique_lock<std::recursive_mutex> &Lock, const TOver &Over)
{
    while (MemCached > 0 && Over()) {
        TMemRelease R;
        while (MemCached > 0 && !R.Full() && Over())
            MemCacheEvictOldest(R);
        Lock.unlock();
        MemRelease(R);
        Lock.lock();
    }
}

void MemCacheDropAll(std::unique_lock<std::recursive_mutex> &Lock)
{
    MemCacheDrop(Lock, [] { return true; });
}

// The blocks in use and those cached together within the limit.
void MemCacheDropOverLimit(std::unique_lock<std::recursive_mutex> &Lock)
{
    MemCacheDrop(Lock, [] {
        const uint64_t InUse = MemInUse, Limit = MemLimit;
        return InUse > Limit || MemCachedBytes > Limit - InUse;
    });
}

// Pages for Size bytes: a cached block of their length, or a new mapping
// (Old 0: nothing in it was written).
void *MemMapPages(uint64_t Size, uint64_t &Old)
{
    Old = 0;
    if (void *P = MemCacheTake(MemMappedLength(Size), Old))
        return P;
    return MemMapHugeBlock(Size);
}

// A mapped block of Size bytes: a cached one of its length, or a new mapping.
// Dirty gets how many of its first Size bytes may hold old data. Called
// inside the lock.
void *MemMapTakeLocked(uint64_t Size, uint64_t &Dirty)
{
    Dirty = 0;
    const uint64_t Len = MemMappedLength(Size);
    uint64_t Old = 0;
    void *P = MemMapPages(Size, Old);
    if (!P)
        return nullptr;
    try {
        MemMapped[P] = {Len, std::max(Old, Size)};
    } catch (const std::bad_alloc &) {
        MemUnmap(P, Len);
        return nullptr;
    }
    // The bytes past Size are no one's.
    MemUnpoison(P, Size);
    MemPoison(static_cast<uint8_t *>(P) + Size, Len - Size);
    Dirty = std::min(Old, Size);
    return P;
}

// Blocks of this size are mapped on their own, and so come zero-filled.
bool MemMappedSize(uint64_t Size, bool Zeroed) { return Size >= (Zeroed ? MemZeroMapSize : MemHugeBlockSize); }
bool MemCarvedSize(uint64_t Size) { return Size >= MemZeroMapSize && Size < MemHugeBlockSize; }

// Granules of a region: bit g is the g-th MemCarveGranule of its 2 MiB.
constexpr int32_t MemRegionGranules = int32_t(MemHugeBlockSize / MemCarveGranule);
static_assert(MemRegionGranules == 32, "a region's granules are the bits of a uint32_t");

struct TMemRegion {
    uint8_t *Base = nullptr;
    uint32_t Used = 0;
    // Granules some block had: they may hold its bytes.
    uint32_t Dirty = 0;
};

// Regions that hold carved blocks, and at most one empty one kept for the next
// request. Like MemMapped, kept apart from the table and never destroyed.
std::vector<std::unique_ptr<TMemRegion>> &MemRegions = *new std::vector<std::unique_ptr<TMemRegion>>;
struct TMemCarved {
    TMemRegion *Region = nullptr;
    uint32_t Mask = 0;
};
std::unordered_map<const void *, TMemCarved> &MemCarved = *new std::unordered_map<const void *, TMemCarved>;

uint32_t MemGranuleMask(uint64_t Size)
{
    const uint64_t n = (Size + MemCarveGranule - 1) / MemCarveGranule;
    return n >= 32 ? ~uint32_t(0) : (uint32_t(1) << n) - 1;
}

// The lowest free run of Mask's shape in R, shifted into place; 0 when none.
uint32_t MemFindRun(const TMemRegion &R, uint32_t Mask)
{
    if (std::popcount(~R.Used) < std::popcount(Mask))
        return 0;
    for (uint32_t M = Mask; M != 0; M <<= 1) {
        if ((R.Used & M) == 0)
            return M;
        if (M & 0x80000000u)
            break;
    }
    return 0;
}

// A block of Size bytes from a region: partly used regions first, so that the
// empty one kept and new ones stay whole. Dirty gets the block's granules that
// may hold old bytes, bit 0 its first. Called inside the table lock.
void *MemCarve(uint64_t Size, uint32_t &Dirty)
{
    const uint32_t Mask = MemGranuleMask(Size);
    TMemRegion *Into = nullptr;
    uint32_t Run = 0;
    for (const bool Empty : {false, true}) {
        for (const auto &R : MemRegions)
            if ((R->Used == 0) == Empty && (Run = MemFindRun(*R, Mask)) != 0) {
                Into = R.get();
                break;
            }
        if (Into)
            break;
    }
    bool Fresh = false;
    if (!Into) {
        uint64_t Old = 0;
        void *Base = MemMapPages(MemHugeBlockSize, Old);
        if (!Base)
            return nullptr;
        try {
            MemRegions.push_back(std::make_unique<TMemRegion>());
        } catch (const std::bad_alloc &) {
            MemUnmap(Base, MemHugeBlockSize);
            return nullptr;
        }
        Into = MemRegions.back().get();
        Into->Base = static_cast<uint8_t *>(Base);
        Into->Dirty = MemGranuleMask(Old);
        MemPoison(Base, MemHugeBlockSize);
        Run = Mask;
        Fresh = true;
    }
    const int32_t First = std::countr_zero(Run);
    void *P = Into->Base + uint64_t(First) * MemCarveGranule;
    try {
        MemCarved[P] = {Into, Run};
    } catch (const std::bad_alloc &) {
        if (Fresh) {
            MemUnmap(Into->Base, MemHugeBlockSize);
            MemRegions.pop_back();
        }
        return nullptr;
    }
    Dirty = (Into->Dirty & Run) >> First;
    Into->Used |= Run;
    Into->Dirty |= Run;
    MemUnpoison(P, Size);
    return P;
}

// Gives a carved block's granules back. A region left empty is kept when it is
// the only empty one; otherwise it goes to the cache like a mapped block (or
// to R). Called inside the table lock; false when P was not carved.
bool MemUncarve(const void *P, TMemRelease &Release)
{
    const auto It = MemCarved.find(P);
    if (It == MemCarved.end())
        return false;
    TMemRegion *R = It->second.Region;
    R->Used &= ~It->second.Mask;
    MemPoison(P, uint64_t(std::popcount(It->second.Mask)) * MemCarveGranule);
    MemCarved.erase(It);
    if (R->Used != 0)
        return true;
    const bool OtherEmpty = std::any_of(MemRegions.begin(), MemRegions.end(),
                                        [R](const auto &E) { return E.get() != R && E->Used == 0; });
    if (!OtherEmpty)
        return true;
    const auto At = std::find_if(MemRegions.begin(), MemRegions.end(), [R](const auto &E) { return E.get() == R; });
    const uint64_t Dirty = uint64_t(32 - std::countl_zero(R->Dirty)) * MemCarveGranule;
    MemCacheGive(R->Base, MemHugeBlockSize, Dirty, Release);
    *At = std::move(MemRegions.back());
    MemRegions.pop_back();
    return true;
}

// What of a new block may hold old bytes: its first Prefix bytes, and the
// granules of Granules (bit 0 its first).
struct TMemDirt {
    uint64_t Prefix = 0;
    uint32_t Granules = 0;
};

// Called inside the table lock.
void *MemAllocRaw(uint64_t Size, bool Zeroed, TMemDirt &Dirt)
{
    Dirt = {};
    if (MemCarvedSize(Size))
        return MemCarve(Size, Dirt.Granules);
    if (MemMappedSize(Size, Zeroed))
        return MemMapTakeLocked(Size, Dirt.Prefix);
    if (Size > uint64_t(PTRDIFF_MAX))
        return nullptr;
    void *P = nullptr;
    if (posix_memalign(&P, MemBlockAlignment, size_t(Size)) != 0)
        return nullptr;
    Dirt.Prefix = Size;
    return P;
}

// Forgets where P came from; what is left to do goes to R for outside the
// lock. Called inside the table lock.
void MemTakeBlock(void *P, TMemRelease &R)
{
    const auto It = MemMapped.find(P);
    if (It != MemMapped.end()) {
        const TMemMappedBlock B = It->second;
        MemMapped.erase(It);
        MemCacheGive(P, B.Len, B.Dirty, R);
        return;
    }
    if (!MemUncarve(P, R))
        R.Free = P;
}

void MemTableSetEntry(int32_t Index, void *P, uint64_t Size)
{
    tMemHdr &E = MemTable[size_t(Index)];
    E.pMem = P;
    E.sMem = Size;
    E.InUse = P != nullptr ? 1 : 0;
}

// Next-fit search from the entry taken last; grows the table when full.
// Called inside the table lock.
bool MemTableFindFree(void *P, uint64_t Size)
{
    const int32_t Len = int32_t(MemTable.size());
    int32_t Found = -1;
    if (MemBlockCount < Len) {
        for (int32_t i = MemNextIndex + 1; i < Len; ++i)
            if (!MemTable[size_t(i)].InUse) {
                Found = i;
                break;
            }
        if (Found < 0 && MemNextIndex >= 1)
            for (int32_t i = 0; i <= MemNextIndex && i < Len; ++i)
                if (!MemTable[size_t(i)].InUse) {
                    Found = i;
                    break;
                }
    }
    if (Found < 0) {
        if (Len > INT32_MAX - MemTableGrowth)
            return false;
        try {
            MemTable.resize(size_t(Len) + MemTableGrowth);
        } catch (const std::bad_alloc &) {
            return false;
        }
        Found = Len;
    }
    try {
        MemIndex[P] = Found;
    } catch (const std::bad_alloc &) {
        return false;
    }
    MemNextIndex = Found;
    MemTableSetEntry(Found, P, Size);
    MemBlockCount.fetch_add(1);
    MemInUse.fetch_add(Size);
    return true;
}

// MemInUse + Size, raising on overflow.
uint64_t MemNeededTotal(uint64_t Size)
{
    const uint64_t InUse = MemInUse;
    if (Size > ~uint64_t(0) - InUse)
        throw EIntOverflow();
    return InUse + Size;
}

// Runs the hook without holding the table lock: the hook takes the data
// layer's session and swap locks, which other threads hold while they
// allocate, so calling it under this lock could deadlock.
void MemCallHook(std::unique_lock<std::recursive_mutex> &Lock, uint64_t Needed)
{
    TMemLowMemoryHook Hook = MemLowMemoryHook;
    if (!Hook)
        return;
    Lock.unlock();
    try {
        Hook(Needed);
    } catch (...) {
        Lock.lock();
        throw;
    }
    Lock.lock();
}

bool MemAllocTracked(void *&P, uint64_t Size, bool Zeroed, TMemDirt &Dirty)
{
    std::unique_lock<std::recursive_mutex> Lock(MemLock);
    // The limit test and the entry that raises MemInUse happen under one hold
    // of the lock, so two threads cannot both pass the same room.
    if (MemNeededTotal(Size) > MemLimit) {
        MemCallHook(Lock, MemNeededTotal(Size) - MemLimit);
        if (MemNeededTotal(Size) > MemLimit)
            return false;
    }
    void *Block = MemAllocRaw(Size, Zeroed, Dirty);
    if (!Block && MemCached > 0) {
        MemCacheDropAll(Lock);
        Block = MemAllocRaw(Size, Zeroed, Dirty);
    }
    if (!Block) {
        MemCallHook(Lock, MemNeededTotal(Size));
        if (MemNeededTotal(Size) > MemLimit)
            return false;
        Block = MemAllocRaw(Size, Zeroed, Dirty);
        if (!Block)
            return false;
    }
    if (!MemTableFindFree(Block, Size)) {
        TMemRelease R;
        MemTakeBlock(Block, R);
        Lock.unlock();
        MemRelease(R);
        return false;
    }
    P = Block;
    MemCacheDropOverLimit(Lock);
    return true;
}

bool MemReadStatusKb(FILE *F, const char *Key, uint64_t &Bytes)
{
    char Line[256];
    const size_t KeyLen = std::strlen(Key);
    std::rewind(F);
    while (std::fgets(Line, sizeof Line, F)) {
        if (std::strncmp(Line, Key, KeyLen) == 0 && Line[KeyLen] == ':') {
            unsigned long long Kb = 0;
            if (std::sscanf(Line + KeyLen + 1, "%llu", &Kb) != 1)
                return false;
            Bytes = uint64_t(Kb) * 1024;
            return true;
        }
    }
    return false;
}

// Physical memory, lowered to the control group's limit when one is set.
uint64_t MemPhysicalTotal()
{
    const long Pages = sysconf(_SC_PHYS_PAGES);
    const long PageSize = sysconf(_SC_PAGE_SIZE);
    if (Pages <= 0 || PageSize <= 0)
        return 0;
    uint64_t Total = uint64_t(Pages) * uint64_t(PageSize);
    for (const char *Path : {"/sys/fs/cgroup/memory.max",
                             "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
        if (FILE *F = std::fopen(Path, "r")) {
            unsigned long long Limit = 0;
            if (std::fscanf(F, "%llu", &Limit) == 1 && Limit > 0)
                Total = std::min<uint64_t>(Total, Limit);
            std::fclose(F);
            break;
        }
    }
    return Total;
}
} // namespace

bool MemNew(void *&P, uint64_t Size)
{
    P = nullptr;
    if (Size == 0)
        return false;
    TMemDirt Dirty;
    return MemAllocTracked(P, Size, false, Dirty);
}

bool MemNewZeroed(void *&P, uint64_t Size)
{
    P = nullptr;
    TMemDirt Dirt;
    if (Size == 0 || !MemAllocTracked(P, Size, true, Dirt))
        return false;
    // Only what an earlier owner of the pages wrote: clearing pages already
    // faulted in costs less than faulting fresh ones.
    auto *B = static_cast<uint8_t *>(P);
    std::memset(B, 0, size_t(std::min(Dirt.Prefix, Size)));
    // The granules an earlier block had, in runs.
    uint32_t Dirty = Dirt.Granules;
    while (Dirty != 0) {
        const int32_t First = std::countr_zero(Dirty);
        const int32_t Len = std::countr_one(Dirty >> First);
        const uint64_t From = uint64_t(First) * MemCarveGranule;
        const uint64_t To = std::min(Size, uint64_t(First + Len) * MemCarveGranule);
        if (From < To)
            std::memset(B + From, 0, size_t(To - From));
        Dirty = Len >= 32 ? 0 : Dirty & ~(((uint32_t(1) << Len) - 1) << First);
    }
    return true;
}

bool MemFree(void *&P)
{
    if (!P)
        return true;
    TMemRelease Release;
    {
        std::lock_guard<std::recursive_mutex> Lock(MemLock);
        // Out of the totals first: the cache may keep what is no longer in use.
        const auto It = MemIndex.find(P);
        if (It != MemIndex.end()) {
            const int32_t Index = It->second;
            const uint64_t Size = MemTable[size_t(Index)].sMem;
            MemIndex.erase(It);
            MemTableSetEntry(Index, nullptr, 0);
            MemBlockCount.fetch_sub(1);
            MemInUse.fetch_sub(Size);
        }
        MemTakeBlock(P, Release);
    }
    MemRelease(Release);
    P = nullptr;
    return true;
}

void MemAdviseHugePages(const void *P, uint64_t Size)
{
    const uintptr_t From = reinterpret_cast<uintptr_t>(P);
    if (!P || Size > UINTPTR_MAX - From)
        return;
    const uintptr_t First = (From + MemHugeBlockSize - 1) & ~uintptr_t(MemHugeBlockSize - 1);
    const uintptr_t End = (From + Size) & ~uintptr_t(MemHugeBlockSize - 1);
    if (First < End)
        madvise(reinterpret_cast<void *>(First), size_t(End - First), MADV_HUGEPAGE);
}

uint64_t MemGetAvailable()
{
    std::lock_guard<std::recursive_mutex> Lock(MemLock);
    const uint64_t InUse = MemInUse;
    const uint64_t Limit = MemLimit;
    return InUse >= Limit ? 0 : Limit - InUse;
}

bool MemTableFind(const void *P, uint64_t &Size, int32_t &Index)
{
    Size = 0;
    Index = -1;
    if (!P)
        return false;
    std::lock_guard<std::recursive_mutex> Lock(MemLock);
    const auto It = MemIndex.find(P);
    if (It == MemIndex.end())
        return false;
    Index = It->second;
    Size = MemTable[size_t(Index)].sMem;
    return true;
}

bool MemGetBlockSize(const void *P, uint64_t &Size)
{
    int32_t Index;
    return MemTableFind(P, Size, Index);
}

bool MemZero(void *P, uint64_t Count)
{
    if (!P || Count == 0)
        return false;
    std::memset(P, 0, size_t(Count));
    return true;
}

bool MemCopy(void *Dst, const void *Src, uint64_t Count)
{
    if (Count == 0 && !MemGetBlockSize(Src, Count))
        return false;
    if (!Dst || !Src || Count == 0)
        return false;
    std::memmove(Dst, Src, size_t(Count));
    return true;
}

bool MemFillItems(void *P, uint64_t Count, uint64_t ItemSize, const void *Item)
{
    if (!P || Count == 0 || ItemSize == 0)
        return false;
    if (Count > ~uint64_t(0) / ItemSize)
        throw EIntOverflow();
    if (!Item)
        return false;
    const uint64_t Total = Count * ItemSize;
    uint8_t *D = static_cast<uint8_t *>(P);
    const uint8_t *S = static_cast<const uint8_t *>(Item);
    // One repeated byte (zero, all ones, grey levels) is a plain memset.
    if (std::all_of(S + 1, S + ItemSize, [S](uint8_t B) { return B == S[0]; })) {
        std::memset(D, S[0], size_t(Total));
        return true;
    }
    std::memmove(D, S, size_t(ItemSize));
    // Double the written run until it is a cache-sized block, then repeat the
    // block: every copy is a large memcpy from a source still in cache.
    constexpr uint64_t Block = 16384;
    uint64_t Done = ItemSize;
    while (Done < Total && Done < Block) {
        const uint64_t N = std::min(Done, Total - Done);
        std::memcpy(D + Done, D, size_t(N));
        Done += N;
    }
    const uint64_t Run = Done;
    while (Done < Total) {
        const uint64_t N = std::min(Run, Total - Done);
        std::memcpy(D + Done, D, size_t(N));
        Done += N;
    }
    return true;
}

bool MemGetProcessInfo(uint32_t ProcessId, TProcessMemoryCounters &Counters)
{
    char Path[64];
    std::snprintf(Path, sizeof Path, "/proc/%u/status", unsigned(ProcessId));
    FILE *F = std::fopen(Path, "r");
    if (!F)
        return false;
    TProcessMemoryCounters C;
    // Kernel threads and zombies have no memory lines.
    const bool Ok = MemReadStatusKb(F, "VmSize", C.VirtualSize);
    if (Ok) {
        MemReadStatusKb(F, "VmPeak", C.PeakVirtualSize);
        MemReadStatusKb(F, "VmRSS", C.ResidentSize);
        MemReadStatusKb(F, "VmHWM", C.PeakResidentSize);
        MemReadStatusKb(F, "VmSwap", C.SwapSize);
        Counters = C;
    }
    std::fclose(F);
    return Ok;
}

int64_t MemLimitForPhysical(uint64_t Total)
{
    uint64_t Rule = 0;
    if (Total > 2 * GiB)
        Rule = Total - 2 * GiB;
    else if (Total > GiB)
        Rule = Total - GiB;
    // Small machines (and those just above a step of the rule) keep a useful
    // positive limit instead of none or a few bytes.
    const uint64_t Floor = std::max<uint64_t>(std::min(Total / 2, 256 * MiB), 1);
    const uint64_t Limit = std::max(Rule, Floor);
    return int64_t(std::min<uint64_t>(Limit, uint64_t(INT64_MAX)));
}

int64_t MemComputeLimit()
{
    TProcessMemoryCounters Own;
    if (!MemGetProcessInfo(uint32_t(getpid()), Own))
        return -1;
    const uint64_t Total = MemPhysicalTotal();
    if (Total == 0)
        return -1;
    return MemLimitForPhysical(Total);
}

void MemSetLimit(uint64_t Limit)
{
    std::unique_lock<std::recursive_mutex> Lock(MemLock);
    MemLimit = Limit;
    MemCacheDropOverLimit(Lock);
}

void MemReleaseCached()
{
    std::unique_lock<std::recursive_mutex> Lock(MemLock);
    MemCacheDropAll(Lock);
}

uint64_t MemCachedSize()
{
    std::lock_guard<std::recursive_mutex> Lock(MemLock);
    return MemCachedBytes;
}

void MemResetLimit() { MemSetLimit(MemComputedLimit); }

void MemInit()
{
    std::lock_guard<std::recursive_mutex> Lock(MemLock);
    MemTable.clear();
    MemIndex.clear();
    MemInUse = 0;
    MemBlockCount = 0;
    MemNextIndex = -1;
    MemComputedLimit = uint64_t(MemComputeLimit());
    MemLimit = MemComputedLimit;
}

void MemDone()
{
    // Blocks still in use are left to their owners.
    std::unique_lock<std::recursive_mutex> Lock(MemLock);
    MemCacheDropAll(Lock);
    MemTable.clear();
    MemTable.shrink_to_fit();
    MemIndex.clear();
    MemInUse = 0;
    MemBlockCount = 0;
    MemNextIndex = -1;
    MemLowMemoryHook = nullptr;
}

uint64_t MemMappedLength(uint64_t Size)
{
    // Whole 2 MiB, so that the block's last pages can be huge too.
    return (Size + MemHugeBlockSize - 1) / MemHugeBlockSize * MemHugeBlockSize;
}

void *MemMapHugeBlock(uint64_t Size)
{
    if (Size > uint64_t(PTRDIFF_MAX) - 2 * MemHugeBlockSize)
        return nullptr;
    const uint64_t Page = MemPageSize(), Len = MemMappedLength(Size);
    if (Len == 0)
        return nullptr;
    const uint64_t Span = Len + MemHugeBlockSize - Page;
    void *M = mmap(nullptr, size_t(Span), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (M == MAP_FAILED)
        return nullptr;
    const uintptr_t Start = reinterpret_cast<uintptr_t>(M);
    const uintptr_t Aligned = (Start + MemHugeBlockSize - 1) & ~uintptr_t(MemHugeBlockSize - 1);
    if (Aligned > Start)
        munmap(M, size_t(Aligned - Start));
    const uintptr_t End = Start + Span, Used = Aligned + Len;
    if (End > Used)
        munmap(reinterpret_cast<void *>(Used), size_t(End - Used));
    void *P = reinterpret_cast<void *>(Aligned);
    // Refused where the kernel has no huge pages: the block keeps small ones.
    madvise(P, size_t(Len), MADV_HUGEPAGE);
    return P;
}

void *MemMapTake(uint64_t Size)
{
    if (Size == 0)
        return nullptr;
    std::unique_lock<std::recursive_mutex> Lock(MemLock);
    uint64_t Dirty = 0;
    void *P = MemMapTakeLocked(Size, Dirty);
    if (!P && MemCached > 0) {
        MemCacheDropAll(Lock);
        P = MemMapTakeLocked(Size, Dirty);
    }
    return P;
}

void MemMapGive(void *P)
{
    if (!P)
        return;
    TMemRelease R;
    {
        std::lock_guard<std::recursive_mutex> Lock(MemLock);
        const auto It = MemMapped.find(P);
        if (It == MemMapped.end())
            return;
        const TMemMappedBlock B = It->second;
        MemMapped.erase(It);
        MemCacheGive(P, B.Len, B.Dirty, R);
    }
    MemRelease(R);
}

void MemMapTrim(void *P, uint64_t Used)
{
    uint64_t Len = 0;
    {
        std::lock_guard<std::recursive_mutex> Lock(MemLock);
        const auto It = MemMapped.find(P);
        if (It == MemMapped.end())
            return;
        Len = It->second.Len;
    }
    const uint64_t Page = MemPageSize();
    const uint64_t From = Used > Len ? Len : (Used + Page - 1) / Page * Page;
    if (From < Len)
        madvise(static_cast<uint8_t *>(P) + From, size_t(Len - From), MADV_DONTNEED);
}
