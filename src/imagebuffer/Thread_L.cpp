#include "imagebuffer/Thread_L.h"

#include "core/Errors_L.h"
#include "core/Timer_L.h"

#include <array>
#include <atomic>
#include <chrono>

namespace {

// Slots live in chunks that are never moved or freed while the program runs,
// so a worker may look up its own slot while the main thread appends one.
constexpr int32_t ChunkShift = 6;
constexpr int32_t ChunkSize = 1 << ChunkShift;
constexpr int32_t MaxChunks = 1024;

struct TChunk {
    tHdrThread Slots[ChunkSize];
};

struct TThreadTable {
    std::array<std::atomic<TChunk *>, MaxChunks> Chunks{};
    std::atomic<int32_t> Length{0};
};

// Constant-initialised: no work at start-up or at exit.
constinit TThreadTable ThreadTable;
std::atomic<uint32_t> g_NextThreadId{0};
thread_local int32_t g_OwnSlot = -1;

// Thrown by ThreadExitSelf and caught by the thread's entry; deliberately not
// a std::exception so that a worker's own handlers let it pass.
struct TThreadExitSignal {};

tHdrThread *Append()
{
    const int32_t N = ThreadTable.Length.load(std::memory_order_relaxed);
    const int32_t C = N >> ChunkShift;
    if (C >= MaxChunks)
        return nullptr;
    if (!ThreadTable.Chunks[size_t(C)].load(std::memory_order_relaxed))
        ThreadTable.Chunks[size_t(C)].store(new TChunk, std::memory_order_release);
    ThreadTable.Length.store(N + 1, std::memory_order_release);
    return &ThreadTable.Chunks[size_t(C)].load(std::memory_order_relaxed)->Slots[N & (ChunkSize - 1)];
}

void ThreadEntry(tHdrThread *S, int32_t Index, TThreadFunc Routine)
{
    g_OwnSlot = Index;
    uint32_t Code = 0;
    std::exception_ptr Failure;
    try {
        Code = Routine(uintptr_t(Index));
    } catch (const TThreadExitSignal &) {
        Code = 0;
    } catch (...) {
        Failure = std::current_exception();
    }
    g_OwnSlot = -1;
    std::lock_guard<std::mutex> Lock(S->ThreadCritSect);
    S->ExitCode = Code;
    S->Failure = Failure;
    S->ThreadActive = 0;
    S->ThreadExit = 1;
    S->ExitSignal.notify_all();
}

void ClearFlags(tHdrThread &S)
{
    S.ThreadActive = 0;
    S.ThreadSleep = 0;
    S.ThreadMustBeSleep = 0;
    S.ThreadReadyForSleep = 0;
}

} // namespace

int32_t ThreadTableLength()
{
    return ThreadTable.Length.load(std::memory_order_acquire);
}

tHdrThread &ThreadSlot(int32_t Index)
{
    if (Index < 0 || Index >= ThreadTableLength())
        throw ERangeError();
    TChunk *C = ThreadTable.Chunks[size_t(Index >> ChunkShift)].load(std::memory_order_acquire);
    return C->Slots[Index & (ChunkSize - 1)];
}

int32_t ThreadAlloc(TThreadFunc Routine, void *Param)
{
    if (!Routine)
        return -1;
    const int32_t N = ThreadTableLength();
    tHdrThread *S = nullptr;
    int32_t Index = -1;
    for (int32_t i = 0; i < N && !S; ++i) {
        tHdrThread &T = ThreadSlot(i);
        std::lock_guard<std::mutex> Lock(T.ThreadCritSect);
        if (!T.InUse) {
            S = &T;
            Index = i;
            // Taken under its lock, so that no later look finds it free.
            T.InUse = 1;
        }
    }
    if (!S) {
        S = Append();
        if (!S)
            return -1;
        Index = N;
    }
    std::lock_guard<std::mutex> Lock(S->ThreadCritSect);
    S->InUse = 1;
    S->hThread = Index;
    S->pFuncThread = Routine;
    S->pUserParam = Param;
    ClearFlags(*S);
    S->ThreadExit = 1;
    S->StopRequested = 0;
    S->ExitCode = 0;
    S->Failure = nullptr;
    return Index;
}

bool ThreadStart(int32_t Index)
{
    tHdrThread &S = ThreadSlot(Index);
    std::lock_guard<std::mutex> Lock(S.ThreadCritSect);
    if (!S.InUse || S.ThreadActive || S.hWinThread.joinable() || !S.pFuncThread)
        return false;
    ClearFlags(S);
    S.ThreadActive = 1;
    S.ThreadExit = 0;
    S.StopRequested = 0;
    S.Failure = nullptr;
    try {
        // The new thread takes the slot's lock only when it ends, after this
        // start has released it.
        S.hWinThread = std::thread(ThreadEntry, &S, Index, S.pFuncThread);
    } catch (...) {
        S.ThreadActive = 0;
        S.ThreadExit = 1;
        return false;
    }
    uint32_t Id = g_NextThreadId.fetch_add(1) + 1;
    if (Id == 0)
        Id = g_NextThreadId.fetch_add(1) + 1;
    S.idThread = Id;
    return true;
}

void *ThreadGetParam(int32_t Index)
{
    tHdrThread &S = ThreadSlot(Index);
    return S.InUse ? S.pUserParam : nullptr;
}

void ThreadExitSelf(int32_t Index)
{
    ThreadSlot(Index);
    if (g_OwnSlot != Index)
        throw EPictoraError("ThreadExitSelf called outside the slot's own worker");
    throw TThreadExitSignal{};
}

bool ThreadIsActive(int32_t Index)
{
    tHdrThread &S = ThreadSlot(Index);
    std::unique_lock<std::mutex> Lock(S.ThreadCritSect, std::try_to_lock);
    if (!Lock.owns_lock())
        return true;
    return S.InUse && S.ThreadActive;
}

bool ThreadHasExited(int32_t Index)
{
    tHdrThread &S = ThreadSlot(Index);
    std::lock_guard<std::mutex> Lock(S.ThreadCritSect);
    return !S.InUse || S.ThreadExit;
}

bool ThreadStopRequested(int32_t Index)
{
    tHdrThread &S = ThreadSlot(Index);
    std::lock_guard<std::mutex> Lock(S.ThreadCritSect);
    return S.StopRequested != 0;
}

uint32_t ThreadDelay(uint32_t Ms)
{
    const uint64_t Start = TimerTickCount64();
    uint32_t Elapsed = 0;
    while (Elapsed <= Ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(uint64_t(Ms) - Elapsed + 1));
        Elapsed = uint32_t(TimerTickCount64() - Start);
    }
    return Elapsed;
}

void ThreadWaitFinished(int32_t Index)
{
    tHdrThread &S = ThreadSlot(Index);
    std::unique_lock<std::mutex> Lock(S.ThreadCritSect);
    S.ExitSignal.wait(Lock, [&] { return !S.InUse || S.ThreadExit || !S.hWinThread.joinable(); });
}

void ThreadWaitAll(std::span<const int32_t> Slots)
{
    for (const int32_t Index : Slots)
        if (Index >= 0)
            ThreadWaitFinished(Index);
}

bool ThreadStop(int32_t Index, int32_t TimeoutMs)
{
    tHdrThread &S = ThreadSlot(Index);
    std::thread Finished;
    {
        std::unique_lock<std::mutex> Lock(S.ThreadCritSect);
        if (S.InUse && S.ThreadActive && !S.ThreadSleep) {
            S.ThreadActive = 0;
            S.StopRequested = 1;
        }
        if (S.hWinThread.joinable()) {
            const auto Done = [&] { return S.ThreadExit != 0; };
            if (TimeoutMs > 0) {
                if (!S.ExitSignal.wait_for(Lock, std::chrono::milliseconds(TimeoutMs), Done))
                    return false;
            } else {
                S.ExitSignal.wait(Lock, Done);
            }
            Finished = std::move(S.hWinThread);
        }
        ClearFlags(S);
        S.ThreadExit = 0;
        S.StopRequested = 0;
        S.idThread = 0;
    }
    // The worker has left its routine; joining only waits for its thread's end.
    if (Finished.joinable())
        Finished.join();
    return true;
}

bool ThreadFree(int32_t Index)
{
    tHdrThread &S = ThreadSlot(Index);
    std::lock_guard<std::mutex> Lock(S.ThreadCritSect);
    if (!S.InUse)
        return true;
    if (S.ThreadActive || S.hWinThread.joinable())
        return false;
    S.pFuncThread = nullptr;
    S.pUserParam = nullptr;
    S.Failure = nullptr;
    S.InUse = 0;
    return true;
}

std::exception_ptr ThreadTakeFailure(int32_t Index)
{
    tHdrThread &S = ThreadSlot(Index);
    std::lock_guard<std::mutex> Lock(S.ThreadCritSect);
    std::exception_ptr F = S.Failure;
    S.Failure = nullptr;
    return F;
}

void ThreadDone()
{
    const int32_t N = ThreadTableLength();
    for (int32_t i = 0; i < N; ++i) {
        tHdrThread &S = ThreadSlot(i);
        std::thread T;
        {
            std::unique_lock<std::mutex> Lock(S.ThreadCritSect);
            if (S.hWinThread.joinable()) {
                S.ExitSignal.wait(Lock, [&] { return S.ThreadExit != 0; });
                T = std::move(S.hWinThread);
            }
        }
        if (T.joinable())
            T.join();
    }
    ThreadTable.Length.store(0, std::memory_order_release);
    for (auto &C : ThreadTable.Chunks)
        delete C.exchange(nullptr, std::memory_order_acq_rel);
}
