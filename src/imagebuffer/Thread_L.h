#pragma once
// The program's table of worker-thread slots. A caller takes a slot for a
// routine and a parameter, starts it, waits until the worker has finished,
// then stops and frees the slot and merges what the worker left in its work
// item. ThreadStart runs a fresh thread; ThreadStartKept runs the routine on
// one of the threads kept alive under the table, which costs far less than a
// thread's start when the work is short (a band of a small image).
//
// Allocation, start, stop, free and waiting happen on one thread (the main
// thread). Workers call only ThreadGetParam, ThreadStopRequested and
// ThreadExitSelf on their own slot. Workers always run to completion: a stop
// never kills a thread, it waits for the worker and joins it.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

// The worker routine: receives its own slot index; the result is the thread's
// exit code.
using TThreadFunc = uint32_t (*)(uintptr_t Index);

// One slot of the table. Flags and the thread change only under ThreadCritSect.
struct tHdrThread {
    int32_t InUse = 0;     // Boolean32: the slot is allocated
    int32_t hThread = -1;  // the slot's own index, the routine's parameter
    std::thread hWinThread; // joinable from the start until a stop joins it
    uint32_t idThread = 0;  // the start's serial number, 0 when there is no thread
    TThreadFunc pFuncThread = nullptr;
    int32_t ThreadActive = 0; // set by a start, cleared by a stop request and at the worker's end
    // A suspend handshake that nothing sets; allocation, start and stop clear
    // it, and ThreadSleep set makes a stop skip its request.
    int32_t ThreadSleep = 0, ThreadMustBeSleep = 0, ThreadReadyForSleep = 0;
    int32_t ThreadExit = 0; // the worker has finished, or the slot was not started since allocation
    std::mutex ThreadCritSect;
    void *pUserParam = nullptr;

    // Signalled when the worker has finished.
    std::condition_variable ExitSignal;
    // Set by a stop request while the worker runs; a long worker may look at it.
    int32_t StopRequested = 0;
    uint32_t ExitCode = 0;
    // What escaped the routine, kept for the caller (ThreadTakeFailure).
    std::exception_ptr Failure;
    // Started on a kept thread, until a stop; hWinThread then stays empty.
    int32_t Kept = 0;
};

// The number of slots in the table; it only grows while the program runs.
int32_t ThreadTableLength();
// The slot at Index; ERangeError outside the table. Its address never changes.
tHdrThread &ThreadSlot(int32_t Index);

// -1 for a nil Routine. Otherwise the lowest free slot (or a new one at the
// end), allocated and not started.
int32_t ThreadAlloc(TThreadFunc Routine, void *Param);
// False for a free slot, an active one and one whose earlier thread has not
// been stopped yet, and when the thread cannot be created.
bool ThreadStart(int32_t Index);
// The same on a thread kept alive under the table (one more is made when
// none is idle). The slot then counts as having a thread until it is stopped.
bool ThreadStartKept(int32_t Index);
// pUserParam of an allocated slot, nullptr for a free one.
void *ThreadGetParam(int32_t Index);
// The worker's last call: ends the worker's routine at once (the stack
// unwinds); the slot then counts as finished. Called from any other thread it
// raises EPictoraError.
[[noreturn]] void ThreadExitSelf(int32_t Index);
// True while another thread holds the slot's lock, else InUse and ThreadActive.
// Never blocks.
bool ThreadIsActive(int32_t Index);
// The slot is free or its worker has finished.
bool ThreadHasExited(int32_t Index);
// True once a stop request was made for the running worker of the slot.
bool ThreadStopRequested(int32_t Index);
// Sleeps until more than Ms milliseconds have passed; the elapsed milliseconds
// (modulo 2^32).
uint32_t ThreadDelay(uint32_t Ms);
// Blocks until the slot's worker has finished (at once for a free, unstarted
// or stopped slot).
void ThreadWaitFinished(int32_t Index);
// The same for at most TimeoutMs milliseconds; true when the worker has
// finished, so that a caller can keep a window alive between waits.
bool ThreadWaitFinishedFor(int32_t Index, int32_t TimeoutMs);
// The same for every slot of Slots; indexes below 0 are skipped.
void ThreadWaitAll(std::span<const int32_t> Slots);
// Makes a stop request, waits for the worker to finish and joins its thread.
// TimeoutMs > 0 waits at most that long and gives false, with the request
// made but nothing else changed, when the worker is still running; 0 or less
// waits as long as the worker runs. On success the flags are clear and the
// slot has no thread.
bool ThreadStop(int32_t Index, int32_t TimeoutMs);
// True for a free slot. False for an active slot and one whose thread has not
// been stopped. Otherwise releases the slot.
bool ThreadFree(int32_t Index);
// The exception that escaped the slot's last worker (null when none), cleared.
std::exception_ptr ThreadTakeFailure(int32_t Index);

// Program end: waits for and joins any thread still held, ends the kept
// threads, then releases the table. Must not run while the table is in use.
void ThreadDone();

// ---- bands of rows ---------------------------------------------------------------
// How many workers a job may use: the machine's logical processors
// (SvcProcessorCount, which tests and benchmarks may set), at least 1 and at
// most Most.
int32_t ThreadWorkerCount(int64_t Most = INT32_MAX);

// Band k of N over Rows rows: N - 1 bands of Rows div N rows, the last with
// the rest. The boundaries follow from Rows and N alone, so that partial
// results merged in band order never depend on how the bands ran.
struct TBand {
    int32_t First = 0;
    int32_t Count = 0;
};
TBand ThreadBand(int32_t Rows, int32_t N, int32_t k);

// Runs band k (k < Params.size()) as Worker with parameter Params[k] on a
// slot of the table and a kept thread, or as Inline(k) on the calling thread:
// the only band, and any band whose worker cannot be started. Returns after every worker has
// finished and its slot is free again; then raises what a band raised, the
// lowest band's failure first.
void ThreadRunBands(std::span<void *const> Params, TThreadFunc Worker, const std::function<void(size_t)> &Inline);

// The same with the work item of band k at Items[k].
template <class TItem> void ThreadRunBands(std::span<TItem> Items, TThreadFunc Worker, void (*Inline)(TItem &))
{
    std::vector<void *> Params(Items.size());
    for (size_t k = 0; k < Items.size(); ++k)
        Params[k] = &Items[k];
    ThreadRunBands(Params, Worker, [&](size_t k) { Inline(Items[k]); });
}

// Fn(k) for every band k < N, as above.
void ThreadRunBands(int32_t N, const std::function<void(int32_t)> &Fn);
