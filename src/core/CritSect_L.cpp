/*
 * Hands out recursive mutexes by index from chunks of eight that are added on demand. FPoolLock
 * covers allocation, release and header reads, while Get relies on release stores of the chunk
 * pointer and the length. The free functions forward to one program-wide pool, and TCritSectGuard
 * holds one of its entries for a scope.
 */
#include "core/CritSect_L.h"

#include "core/Errors_L.h"

TCritSectPool::TCritSectPool() : FChunks(new std::atomic<TChunk *>[MaxChunks])
{
    for (int32_t i = 0; i < MaxChunks; ++i)
        FChunks[i].store(nullptr, std::memory_order_relaxed);
}

TCritSectPool::~TCritSectPool()
{
    // A chunk with an entry still handed out is left alive: its holder may
    // still enter it.
    const int32_t Chunks = Length() / Growth;
    for (int32_t c = 0; c < Chunks; ++c) {
        TChunk *Chunk = FChunks[c].load(std::memory_order_acquire);
        bool Held = false;
        for (const TEntry &E : Chunk->Entries)
            Held = Held || E.Hdr.InUse;
        if (!Held)
            delete Chunk;
    }
}

// The lowest free index is reused first. With entries 0 to 7 all in use, the next call adds a
// second chunk, raises the length to 16 and returns 8.
int32_t TCritSectPool::Alloc()
{
    std::lock_guard<std::mutex> Lock(FPoolLock);
    const int32_t Len = Length();
    int32_t Index = -1;
    for (int32_t i = 0; i < Len && Index < 0; ++i)
        if (!FChunks[i / Growth].load(std::memory_order_relaxed)->Entries[i % Growth].Hdr.InUse)
            Index = i;
    if (Index < 0) {
        if (Len / Growth >= MaxChunks)
            throw EPictoraError("Critical-section pool is full");
        // New entries go into a chunk of their own: entries already handed
        // out never move.
        FChunks[Len / Growth].store(new TChunk, std::memory_order_release);
        // Published after the chunk pointer, so a thread that sees the new length also sees the
        // chunk; in the other order Get could dereference null.
        FLength.store(Len + Growth, std::memory_order_release);
        Index = Len;
    }
    CritSectHdr &Hdr = FChunks[Index / Growth].load(std::memory_order_relaxed)->Entries[Index % Growth].Hdr;
    Hdr.InUse = true;
    if (!Hdr.WasInit)
        Hdr.WasInit = true; // the lock itself was constructed with its chunk
    return Index;
}

bool TCritSectPool::Release(int32_t &Index)
{
    std::lock_guard<std::mutex> Lock(FPoolLock);
    if (Index < 0 || Index >= Length())
        return false;
    CritSectHdr &Hdr = FChunks[Index / Growth].load(std::memory_order_relaxed)->Entries[Index % Growth].Hdr;
    if (!Hdr.InUse || !Hdr.WasInit)
        return false;
    Hdr.InUse = false;
    // Clearing the caller's variable makes a second release through it return false instead of
    // freeing an entry someone else has since received.
    Index = -1;
    return true;
}

std::recursive_mutex *TCritSectPool::Get(int32_t Index) const
{
    // Only the range is tested, because InUse is guarded by FPoolLock, which this path does not
    // take.
    if (Index < 0 || Index >= Length())
        return nullptr;
    return &FChunks[Index / Growth].load(std::memory_order_acquire)->Entries[Index % Growth].Lock;
}

bool TCritSectPool::Info(int32_t Index, CritSectHdr &Hdr) const
{
    std::lock_guard<std::mutex> Lock(FPoolLock);
    if (Index < 0 || Index >= Length())
        return false;
    Hdr = FChunks[Index / Growth].load(std::memory_order_relaxed)->Entries[Index % Growth].Hdr;
    return true;
}

namespace {
TCritSectPool *CritSectPool = nullptr;

std::recursive_mutex &CritSectLockOf(int32_t Index)
{
    std::recursive_mutex *Lock = CritSectGet(Index);
    if (!Lock)
        throw ERangeError();
    return *Lock;
}
} // namespace

int32_t CritSectAlloc()
{
    if (!CritSectPool)
        CritSectInit();
    return CritSectPool->Alloc();
}

bool CritSectRelease(int32_t &Index) { return CritSectPool && CritSectPool->Release(Index); }

std::recursive_mutex *CritSectGet(int32_t Index) { return CritSectPool ? CritSectPool->Get(Index) : nullptr; }

void CritSectEnter(int32_t Index) { CritSectLockOf(Index).lock(); }

bool CritSectTryEnter(int32_t Index) { return CritSectLockOf(Index).try_lock(); }

// Unlike CritSectEnter, an index outside the pool is ignored. The calling thread must own the
// lock, as std::recursive_mutex requires.
void CritSectLeave(int32_t Index)
{
    if (std::recursive_mutex *Lock = CritSectGet(Index))
        Lock->unlock();
}

// Keeping the pointer spares the destructor a lookup by index. A bad index throws before anything
// is locked.
TCritSectGuard::TCritSectGuard(int32_t Index) : FLock(&CritSectLockOf(Index)) { FLock->lock(); }

TCritSectGuard::~TCritSectGuard() { FLock->unlock(); }

void CritSectInit()
{
    if (!CritSectPool)
        CritSectPool = new TCritSectPool;
}

void CritSectDone()
{
    delete CritSectPool;
    CritSectPool = nullptr;
}
