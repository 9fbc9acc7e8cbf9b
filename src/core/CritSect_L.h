#pragma once
// A pool of re-entrant critical sections handed out by index. Entries keep
// their address for the life of the pool, so a held entry is never moved when
// the pool grows; entering and leaving an entry takes no pool-wide lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

struct CritSectHdr {
    bool WasInit = false;
    bool InUse = false;
};

class TCritSectPool {
public:
    static constexpr int32_t Growth = 8;
    static constexpr int32_t MaxChunks = 4096; // 32768 entries

    TCritSectPool();
    ~TCritSectPool();
    TCritSectPool(const TCritSectPool &) = delete;
    TCritSectPool &operator=(const TCritSectPool &) = delete;

    // Raises EPictoraError when the pool cannot grow.
    int32_t Alloc();
    bool Release(int32_t &Index);
    // The entry's lock, nullptr for an index outside the pool.
    std::recursive_mutex *Get(int32_t Index) const;
    int32_t Length() const { return FLength.load(std::memory_order_acquire); }
    bool Info(int32_t Index, CritSectHdr &Hdr) const;

private:
    struct TEntry {
        std::recursive_mutex Lock;
        CritSectHdr Hdr;
    };
    struct TChunk {
        TEntry Entries[Growth];
    };
    mutable std::mutex FPoolLock;
    std::unique_ptr<std::atomic<TChunk *>[]> FChunks;
    std::atomic<int32_t> FLength{0};
};

// The program's pool.
int32_t CritSectAlloc();
bool CritSectRelease(int32_t &Index);
std::recursive_mutex *CritSectGet(int32_t Index);
void CritSectEnter(int32_t Index);
bool CritSectTryEnter(int32_t Index);
void CritSectLeave(int32_t Index);

// Holds an entry of the program's pool for its scope.
class TCritSectGuard {
public:
    explicit TCritSectGuard(int32_t Index);
    ~TCritSectGuard();
    TCritSectGuard(const TCritSectGuard &) = delete;
    TCritSectGuard &operator=(const TCritSectGuard &) = delete;

private:
    std::recursive_mutex *FLock;
};

void CritSectInit();
void CritSectDone();
