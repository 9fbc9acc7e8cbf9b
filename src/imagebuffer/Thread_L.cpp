#include "imagebuffer/Thread_L.h"

#include "core/Errors_L.h"
#include "core/Service_L.h"
#include "core/Timer_L.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <tuple>
#include <vector>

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

// The routine of slot Index; its exit code, and what escaped it in Failure.
uint32_t RunRoutine(int32_t Index, TThreadFunc Routine, std::exception_ptr &Failure)
{
    g_OwnSlot = Index;
    uint32_t Code = 0;
    try {
        Code = Routine(uintptr_t(Index));
    } catch (const TThreadExitSignal &) {
        Code = 0;
    } catch (...) {
        Failure = std::current_exception();
    }
    g_OwnSlot = -1;
    return Code;
}

// The worker's end, for those who wait for it.
void FinishSlot(tHdrThread *S, uint32_t Code, const std::exception_ptr &Failure)
{
    std::lock_guard<std::mutex> Lock(S->ThreadCritSect);
    S->ExitCode = Code;
    S->Failure = Failure;
    S->ThreadActive = 0;
    S->ThreadExit = 1;
    S->ExitSignal.notify_all();
}

void ThreadEntry(tHdrThread *S, int32_t Index, TThreadFunc Routine)
{
    std::exception_ptr Failure;
    const uint32_t Code = RunRoutine(Index, Routine, Failure);
    FinishSlot(S, Code, Failure);
}

// A started worker whose end has not been taken up by a stop.
bool HasThread(const tHdrThread &S) { return S.hWinThread.joinable() || S.Kept; }

// Threads kept alive under the table. They take the slots given to them in
// order and run them as a fresh thread would; they end with ThreadDone.
struct TKeptThreads {
    std::mutex Lock;
    std::condition_variable Work;
    std::deque<std::tuple<tHdrThread *, int32_t, TThreadFunc>> Queue;
    std::vector<std::thread> Threads;
    // Threads without a job, or whose job's routine has returned: counted
    // before the slot's end is signalled, so that the next start finds them.
    size_t Free = 0;
    bool Quit = false;
};
// Made on first use, on the main thread like every start.
TKeptThreads *g_Kept = nullptr;
// More than this many at once wait for a kept thread to come free.
constexpr size_t MaxKeptThreads = 256;

void KeptThreadLoop(TKeptThreads *K)
{
    std::unique_lock<std::mutex> Lock(K->Lock);
    for (;;) {
        K->Work.wait(Lock, [&] { return K->Quit || !K->Queue.empty(); });
        if (K->Queue.empty())
            return;
        const auto [S, Index, Routine] = K->Queue.front();
        K->Queue.pop_front();
        --K->Free;
        Lock.unlock();
        std::exception_ptr Failure;
        const uint32_t Code = RunRoutine(Index, Routine, Failure);
        Lock.lock();
        ++K->Free;
        Lock.unlock();
        FinishSlot(S, Code, Failure);
        Lock.lock();
    }
}

// Hands the slot to an idle kept thread, or to a new one; false when there is
// none and none can be made.
bool KeptRun(tHdrThread *S, int32_t Index, TThreadFunc Routine)
{
    if (!g_Kept)
        g_Kept = new TKeptThreads;
    TKeptThreads *K = g_Kept;
    std::lock_guard<std::mutex> Lock(K->Lock);
    if (K->Free <= K->Queue.size() && K->Threads.size() < MaxKeptThreads) {
        try {
            K->Threads.emplace_back(KeptThreadLoop, K);
            ++K->Free;
        } catch (...) {
            if (K->Threads.empty())
                return false;
        }
    }
    K->Queue.emplace_back(S, Index, Routine);
    K->Work.notify_one();
    return true;
}

void KeptDone()
{
    TKeptThreads *K = g_Kept;
    if (!K)
        return;
    {
        std::lock_guard<std::mutex> Lock(K->Lock);
        K->Quit = true;
    }
    K->Work.notify_all();
    for (std::thread &T : K->Threads)
        T.join();
    delete K;
    g_Kept = nullptr;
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

namespace {

bool StartSlot(int32_t Index, bool Kept)
{
    tHdrThread &S = ThreadSlot(Index);
    std::lock_guard<std::mutex> Lock(S.ThreadCritSect);
    if (!S.InUse || S.ThreadActive || HasThread(S) || !S.pFuncThread)
        return false;
    ClearFlags(S);
    S.ThreadActive = 1;
    S.ThreadExit = 0;
    S.StopRequested = 0;
    S.Failure = nullptr;
    // The worker takes the slot's lock only when it ends, after this start
    // has released it.
    bool Started = false;
    try {
        if (Kept) {
            S.Kept = 1;
            Started = KeptRun(&S, Index, S.pFuncThread);
        } else {
            S.hWinThread = std::thread(ThreadEntry, &S, Index, S.pFuncThread);
            Started = true;
        }
    } catch (...) {
    }
    if (!Started) {
        S.Kept = 0;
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

} // namespace

bool ThreadStart(int32_t Index) { return StartSlot(Index, false); }

bool ThreadStartKept(int32_t Index) { return StartSlot(Index, true); }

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
    S.ExitSignal.wait(Lock, [&] { return !S.InUse || S.ThreadExit || !HasThread(S); });
}

bool ThreadWaitFinishedFor(int32_t Index, int32_t TimeoutMs)
{
    tHdrThread &S = ThreadSlot(Index);
    std::unique_lock<std::mutex> Lock(S.ThreadCritSect);
    return S.ExitSignal.wait_for(Lock, std::chrono::milliseconds(std::max(TimeoutMs, 0)),
                                 [&] { return !S.InUse || S.ThreadExit || !HasThread(S); });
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
        if (HasThread(S)) {
            const auto Done = [&] { return S.ThreadExit != 0; };
            if (TimeoutMs > 0) {
                if (!S.ExitSignal.wait_for(Lock, std::chrono::milliseconds(TimeoutMs), Done))
                    return false;
            } else {
                S.ExitSignal.wait(Lock, Done);
            }
            Finished = std::move(S.hWinThread);
            S.Kept = 0;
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
    if (S.ThreadActive || HasThread(S))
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
            if (HasThread(S)) {
                S.ExitSignal.wait(Lock, [&] { return S.ThreadExit != 0; });
                T = std::move(S.hWinThread);
                S.Kept = 0;
            }
        }
        if (T.joinable())
            T.join();
    }
    KeptDone();
    ThreadTable.Length.store(0, std::memory_order_release);
    for (auto &C : ThreadTable.Chunks)
        delete C.exchange(nullptr, std::memory_order_acq_rel);
}

// ---- bands of rows ---------------------------------------------------------------

int32_t ThreadWorkerCount(int64_t Most)
{
    return int32_t(std::clamp<int64_t>(int64_t(SvcProcessorCount()), 1, std::max<int64_t>(Most, 1)));
}

TBand ThreadBand(int32_t Rows, int32_t N, int32_t k)
{
    const int32_t Band = Rows / N;
    return TBand{k * Band, k == N - 1 ? Rows - (N - 1) * Band : Band};
}

namespace {

// The slots of one run; every started worker is waited for and its slot freed
// on every exit.
struct TBandSlots {
    std::vector<int32_t> Slot;
    std::vector<std::exception_ptr> Failure;
    void Finish()
    {
        ThreadWaitAll(Slot);
        for (size_t k = 0; k < Slot.size(); ++k) {
            if (Slot[k] < 0)
                continue;
            ThreadStop(Slot[k], 0);
            if (std::exception_ptr F = ThreadTakeFailure(Slot[k]))
                Failure[k] = F;
            ThreadFree(Slot[k]);
            Slot[k] = -1;
        }
    }
    ~TBandSlots()
    {
        try {
            Finish();
        } catch (...) {
        }
    }
};

struct TBandCall {
    const std::function<void(int32_t)> *Fn;
    int32_t k;
};

uint32_t BandCallWorker(uintptr_t Slot)
{
    const auto *C = static_cast<const TBandCall *>(ThreadGetParam(int32_t(Slot)));
    (*C->Fn)(C->k);
    return 0;
}

} // namespace

void ThreadRunBands(std::span<void *const> Params, TThreadFunc Worker, const std::function<void(size_t)> &Inline)
{
    if (Params.size() == 1) {
        Inline(0);
        return;
    }
    TBandSlots Slots;
    Slots.Slot.assign(Params.size(), -1);
    Slots.Failure.assign(Params.size(), nullptr);
    std::vector<size_t> Here;
    for (size_t k = 0; k < Params.size(); ++k) {
        const int32_t S = ThreadAlloc(Worker, Params[k]);
        if (S >= 0 && ThreadStartKept(S)) {
            Slots.Slot[k] = S;
        } else {
            if (S >= 0)
                ThreadFree(S);
            Here.push_back(k);
        }
    }
    for (const size_t k : Here) {
        try {
            Inline(k);
        } catch (...) {
            Slots.Failure[k] = std::current_exception();
        }
    }
    Slots.Finish();
    for (const std::exception_ptr &F : Slots.Failure)
        if (F)
            std::rethrow_exception(F);
}

void ThreadRunBands(int32_t N, const std::function<void(int32_t)> &Fn)
{
    std::vector<TBandCall> Calls;
    for (int32_t k = 0; k < N; ++k)
        Calls.push_back(TBandCall{&Fn, k});
    ThreadRunBands<TBandCall>(Calls, &BandCallWorker, [](TBandCall &C) { (*C.Fn)(C.k); });
}
