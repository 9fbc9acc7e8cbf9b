#pragma once
// Tracked memory: every large block handed out here is entered in a table with
// its size, and the total in use is kept under a limit derived from physical
// memory. When an allocation would pass the limit, or the allocator fails, the
// low-memory hook (the data-array manager's swap-out) is asked to make room.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

struct tMemHdr {
    void *pMem = nullptr;
    uint64_t sMem = 0;
    int32_t InUse = 0; // LongBool
};

// The table grows by this many entries at a time and never shrinks.
constexpr int32_t MemTableGrowth = 512;
// Alignment of every tracked block (wide enough for any vector load).
constexpr uint64_t MemBlockAlignment = 64;
// Blocks of at least this size (pixel arrays, swap and strip buffers) are
// mapped on their own, aligned to it and offered huge pages: their first
// touch then faults once per 2 MiB instead of once per 4 KiB. The kernel may
// refuse huge pages; the block works the same without them.
constexpr uint64_t MemHugeBlockSize = 2097152;
// Blocks from this size up to MemHugeBlockSize are carved from shared 2 MiB
// regions mapped as above, in MemCarveGranule steps: a fresh block faults
// once per region, not once per 4 KiB (a fault costs far more than clearing).
// A region's never-used granules are the kernel's zeros, so zero-filled blocks
// clear only the granules an earlier block used.
constexpr uint64_t MemZeroMapSize = 262144;
constexpr uint64_t MemCarveGranule = 65536;

// Guarded by the table lock; MemInUse, MemBlockCount and MemLimit may be read
// without it.
extern std::vector<tMemHdr> MemTable;
extern std::atomic<uint64_t> MemInUse;
extern std::atomic<int32_t> MemBlockCount;
extern int32_t MemNextIndex;
// The most MemInUse may reach; all ones means no limit.
extern std::atomic<uint64_t> MemLimit;

// Called with the number of bytes to free. It runs on the allocating thread
// without the table lock held by MemNew, and may call MemFree.
using TMemLowMemoryHook = std::function<void(uint64_t Needed)>;
extern TMemLowMemoryHook MemLowMemoryHook;

// Allocates a tracked block of Size bytes (64-byte aligned, 64 KiB aligned from
// MemZeroMapSize on, 2 MiB aligned from MemHugeBlockSize on); P is nullptr on failure. The limit counts Size
// exactly, whatever the block's pages round it to. Raises EIntOverflow when MemInUse + Size does not fit 64 bits.
bool MemNew(void *&P, uint64_t Size);
// MemNew of a block whose bytes are all zero. Mapped blocks and unused
// granules are fresh pages, zero already: only the rest is cleared, so a large
// block's first write is mostly the only pass that touches its pages.
bool MemNewZeroed(void *&P, uint64_t Size);
// Frees a block of MemNew, or one of the C allocator, and sets P to nullptr.
bool MemFree(void *&P);
// Offers huge pages to the whole 2 MiB pages inside the Size bytes at P, of
// any mapping (a block of the C allocator too), before they are first
// touched: each then faults once instead of 512 times. The contents stay;
// the kernel may refuse.
void MemAdviseHugePages(const void *P, uint64_t Size);
uint64_t MemGetAvailable();
bool MemTableFind(const void *P, uint64_t &Size, int32_t &Index);
bool MemGetBlockSize(const void *P, uint64_t &Size);
bool MemZero(void *P, uint64_t Count);
// Count 0 copies the tracked size of Src. Overlapping ranges are allowed.
bool MemCopy(void *Dst, const void *Src, uint64_t Count);
// Writes Count copies of the ItemSize bytes at Item.
bool MemFillItems(void *P, uint64_t Count, uint64_t ItemSize, const void *Item);

// A process's memory counters, in bytes.
struct TProcessMemoryCounters {
    uint64_t VirtualSize = 0;
    uint64_t PeakVirtualSize = 0;
    uint64_t ResidentSize = 0;
    uint64_t PeakResidentSize = 0;
    uint64_t SwapSize = 0;
};
bool MemGetProcessInfo(uint32_t ProcessId, TProcessMemoryCounters &Counters);

// The limit for this machine, or -1 when it cannot be computed.
int64_t MemComputeLimit();
// The limit rule for a total physical memory of Total bytes (always positive
// for a positive Total).
int64_t MemLimitForPhysical(uint64_t Total);

// Test seam: MemSetLimit replaces the limit, MemResetLimit restores the one
// computed at start-up.
void MemSetLimit(uint64_t Limit);
void MemResetLimit();

void MemInit();
void MemDone();
