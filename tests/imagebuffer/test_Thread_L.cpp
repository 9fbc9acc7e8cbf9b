#include "imagebuffer/Thread_L.h"

#include "core/Errors_L.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A worker that runs until the test releases it, then records that it ran to
// its end. Work items are per test.
struct TGate {
    std::atomic<bool> Open{false};
    std::atomic<bool> Started{false};
    std::atomic<bool> Finished{false};
    std::atomic<bool> SawStopRequest{false};
    // Set when the worker's stack unwound past a local object.
    std::atomic<bool> Unwound{false};
};

void WaitFor(const std::atomic<bool> &Flag)
{
    while (!Flag.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

uint32_t GatedWorker(uintptr_t Slot)
{
    auto *G = static_cast<TGate *>(ThreadGetParam(int32_t(Slot)));
    G->Started = true;
    WaitFor(G->Open);
    G->Finished = true;
    ThreadExitSelf(int32_t(Slot));
}

// Runs until a stop is requested, as a long worker should.
uint32_t CooperativeWorker(uintptr_t Slot)
{
    auto *G = static_cast<TGate *>(ThreadGetParam(int32_t(Slot)));
    G->Started = true;
    while (!ThreadStopRequested(int32_t(Slot)))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    G->SawStopRequest = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    G->Finished = true;
    ThreadExitSelf(int32_t(Slot));
}

uint32_t ThrowingWorker(uintptr_t)
{
    throw std::runtime_error("band failed");
}

struct TUnwindMark {
    std::atomic<bool> *Flag;
    ~TUnwindMark() { *Flag = true; }
};

uint32_t ExitingWorker(uintptr_t Slot)
{
    auto *G = static_cast<TGate *>(ThreadGetParam(int32_t(Slot)));
    {
        TUnwindMark Mark{&G->Unwound};
        try {
            ThreadExitSelf(int32_t(Slot));
        } catch (const std::exception &) {
            // A worker's own handlers must not stop the exit.
        }
        G->Finished = true; // never reached
    }
    return 7;
}

uint32_t NoopWorker(uintptr_t)
{
    return 0;
}

uint32_t IdWorker(uintptr_t Slot)
{
    *static_cast<std::thread::id *>(ThreadGetParam(int32_t(Slot))) = std::this_thread::get_id();
    return 5;
}

double ThreadCpuMs()
{
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return T.tv_sec * 1e3 + T.tv_nsec / 1e6;
}

class ThreadTable : public ::testing::Test {
protected:
    // Every test starts from an empty table.
    void SetUp() override { ThreadDone(); }
    void TearDown() override
    {
        for (int32_t i = 0; i < ThreadTableLength(); ++i) {
            ThreadStop(i, 0);
            ThreadFree(i);
        }
        ThreadDone();
    }
};

} // namespace

TEST_F(ThreadTable, AllocTakesTheLowestFreeSlotOrGrowsByOne)
{
    int Dummy = 0;
    EXPECT_EQ(ThreadAlloc(nullptr, &Dummy), -1);
    EXPECT_EQ(ThreadTableLength(), 0);

    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(ThreadAlloc(&NoopWorker, &Dummy), i);
    EXPECT_EQ(ThreadTableLength(), 5);
    EXPECT_TRUE(ThreadFree(2));
    EXPECT_EQ(ThreadGetParam(2), nullptr);
    EXPECT_EQ(ThreadAlloc(&NoopWorker, &Dummy), 2);
    EXPECT_EQ(ThreadGetParam(2), &Dummy);
    EXPECT_EQ(ThreadAlloc(&NoopWorker, nullptr), 5);
    EXPECT_EQ(ThreadTableLength(), 6);

    // An allocated slot that never ran counts as exited and stops at once.
    EXPECT_TRUE(ThreadHasExited(5));
    EXPECT_FALSE(ThreadIsActive(5));
    EXPECT_TRUE(ThreadStop(5, 0));
    EXPECT_TRUE(ThreadFree(5));
    EXPECT_TRUE(ThreadFree(5)); // a free slot frees again
}

TEST_F(ThreadTable, IndexOutsideTheTableIsARangeError)
{
    EXPECT_THROW(ThreadStart(0), ERangeError);
    EXPECT_THROW(ThreadIsActive(-1), ERangeError);
    EXPECT_THROW(ThreadGetParam(3), ERangeError);
}

TEST_F(ThreadTable, SlotLifecycleRunningFinishedStoppedFree)
{
    TGate G;
    const int32_t S = ThreadAlloc(&GatedWorker, &G);
    ASSERT_TRUE(ThreadStart(S));
    WaitFor(G.Started);

    // Running: active, cannot start again or be freed.
    EXPECT_TRUE(ThreadIsActive(S));
    EXPECT_FALSE(ThreadHasExited(S));
    EXPECT_FALSE(ThreadStart(S));
    EXPECT_FALSE(ThreadFree(S));

    G.Open = true;
    ThreadWaitFinished(S);
    // Finished: no longer active, but its thread is not yet joined.
    EXPECT_TRUE(G.Finished);
    EXPECT_FALSE(ThreadIsActive(S));
    EXPECT_TRUE(ThreadHasExited(S));
    EXPECT_FALSE(ThreadFree(S));
    EXPECT_FALSE(ThreadStart(S));
    EXPECT_NE(ThreadSlot(S).idThread, 0u);

    // Stopped: every flag clear, no thread.
    EXPECT_TRUE(ThreadStop(S, 0));
    const tHdrThread &T = ThreadSlot(S);
    EXPECT_FALSE(T.ThreadActive);
    EXPECT_FALSE(T.ThreadExit);
    EXPECT_FALSE(T.hWinThread.joinable());
    EXPECT_EQ(T.idThread, 0u);
    EXPECT_TRUE(ThreadFree(S));
    EXPECT_EQ(ThreadAlloc(&GatedWorker, &G), S);

    // The same slot can run again after a stop.
    G.Open = true;
    G.Finished = false;
    ASSERT_TRUE(ThreadStart(S));
    ThreadWaitFinished(S);
    EXPECT_TRUE(G.Finished);
}

TEST_F(ThreadTable, IsActiveCountsAHeldLockAsBusy)
{
    TGate G;
    const int32_t S = ThreadAlloc(&GatedWorker, &G);
    EXPECT_FALSE(ThreadIsActive(S));
    std::atomic<bool> Held{false}, Release{false};
    std::thread Holder([&] {
        std::lock_guard<std::mutex> Lock(ThreadSlot(S).ThreadCritSect);
        Held = true;
        WaitFor(Release);
    });
    WaitFor(Held);
    EXPECT_TRUE(ThreadIsActive(S));
    Release = true;
    Holder.join();
    EXPECT_FALSE(ThreadIsActive(S));
}

// A stop never kills a worker: a short time-out fails and leaves it running,
// the worker sees the request and finishes on its own, and a stop without a
// time-out waits for that and joins.
TEST_F(ThreadTable, StopWaitsForTheWorkerInsteadOfKillingIt)
{
    TGate G;
    const int32_t S = ThreadAlloc(&CooperativeWorker, &G);
    ASSERT_TRUE(ThreadStart(S));
    WaitFor(G.Started);
    EXPECT_FALSE(ThreadStop(S, 5));
    EXPECT_TRUE(ThreadSlot(S).hWinThread.joinable());
    EXPECT_FALSE(ThreadFree(S));
    EXPECT_TRUE(ThreadStop(S, 0));
    EXPECT_TRUE(G.SawStopRequest);
    EXPECT_TRUE(G.Finished);
    EXPECT_TRUE(ThreadFree(S));

    // A gated worker that cannot see the request: stop with time-out 0 still
    // returns only after it ran to its end.
    TGate G2;
    const int32_t S2 = ThreadAlloc(&GatedWorker, &G2);
    ASSERT_TRUE(ThreadStart(S2));
    WaitFor(G2.Started);
    std::thread Opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        G2.Open = true;
    });
    EXPECT_TRUE(ThreadStop(S2, 0));
    EXPECT_TRUE(G2.Finished);
    Opener.join();
}

// Waiting blocks instead of spinning: the waiting thread uses almost no
// processor time while a worker sleeps, and so does ThreadDelay.
TEST_F(ThreadTable, WaitingDoesNotSpin)
{
    TGate G;
    const int32_t S = ThreadAlloc(&GatedWorker, &G);
    ASSERT_TRUE(ThreadStart(S));
    std::thread Opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        G.Open = true;
    });
    const double Cpu0 = ThreadCpuMs();
    const int32_t Slots[] = {S, -1};
    ThreadWaitAll(Slots);
    const double Cpu = ThreadCpuMs() - Cpu0;
    Opener.join();
    EXPECT_TRUE(G.Finished);
    EXPECT_LT(Cpu, 50.0);

    const double Cpu1 = ThreadCpuMs();
    EXPECT_GT(ThreadDelay(40), 40u);
    EXPECT_LT(ThreadCpuMs() - Cpu1, 20.0);
}

TEST_F(ThreadTable, ExceptionsAndExitStayInsideTheWorker)
{
    const int32_t S = ThreadAlloc(&ThrowingWorker, nullptr);
    ASSERT_TRUE(ThreadStart(S));
    ThreadWaitFinished(S);
    EXPECT_TRUE(ThreadStop(S, 0));
    const std::exception_ptr F = ThreadTakeFailure(S);
    ASSERT_TRUE(F);
    EXPECT_THROW(std::rethrow_exception(F), std::runtime_error);
    EXPECT_FALSE(ThreadTakeFailure(S));
    EXPECT_TRUE(ThreadFree(S));

    // ThreadExitSelf unwinds the worker's stack, passes its handlers and ends
    // the routine there.
    TGate G;
    const int32_t E = ThreadAlloc(&ExitingWorker, &G);
    ASSERT_TRUE(ThreadStart(E));
    EXPECT_TRUE(ThreadStop(E, 0));
    EXPECT_TRUE(G.Unwound);
    EXPECT_FALSE(G.Finished);
    EXPECT_FALSE(ThreadTakeFailure(E));
    EXPECT_EQ(ThreadSlot(E).ExitCode, 0u);

    // Only the slot's own worker may leave through it.
    EXPECT_THROW(ThreadExitSelf(E), EPictoraError);
}

// Slots keep their addresses while the table grows under running workers.
TEST_F(ThreadTable, GrowingKeepsSlotsInPlace)
{
    TGate G;
    const int32_t S = ThreadAlloc(&GatedWorker, &G);
    const tHdrThread *Before = &ThreadSlot(S);
    ASSERT_TRUE(ThreadStart(S));
    std::vector<int32_t> More;
    for (int i = 0; i < 300; ++i)
        More.push_back(ThreadAlloc(&NoopWorker, nullptr));
    EXPECT_EQ(More.back(), 300);
    EXPECT_EQ(&ThreadSlot(S), Before);
    EXPECT_EQ(ThreadGetParam(S), &G);
    G.Open = true;
    EXPECT_TRUE(ThreadStop(S, 0));
    EXPECT_TRUE(G.Finished);
}

TEST(ThreadBands, BoundariesFollowFromRowsAndCountAlone)
{
    const struct {
        int32_t Rows, N;
        std::vector<int32_t> Firsts, Counts;
    } Cases[] = {
        {10, 3, {0, 3, 6}, {3, 3, 4}},
        {7, 1, {0}, {7}},
        {5, 5, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}},
        {3073, 2, {0, 1536}, {1536, 1537}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Rows << " rows, " << C.N << " bands");
        for (int32_t k = 0; k < C.N; ++k) {
            const TBand B = ThreadBand(C.Rows, C.N, k);
            EXPECT_EQ(B.First, C.Firsts[size_t(k)]);
            EXPECT_EQ(B.Count, C.Counts[size_t(k)]);
        }
    }
}

// Every band runs once, on a worker of its own unless it is the only one; the
// call returns with every slot free and raises the lowest failing band's
// failure, whichever band failed first in time.
TEST_F(ThreadTable, BandsRunOnceEachAndRaiseInBandOrder)
{
    const std::thread::id Caller = std::this_thread::get_id();
    std::vector<std::thread::id> Ran(4);
    std::atomic<int> Runs{0};
    ThreadRunBands(4, [&](int32_t k) {
        Ran[size_t(k)] = std::this_thread::get_id();
        ++Runs;
    });
    EXPECT_EQ(Runs, 4);
    for (const std::thread::id Id : Ran)
        EXPECT_NE(Id, Caller);
    ThreadRunBands(1, [&](int32_t k) { Ran[size_t(k)] = std::this_thread::get_id(); });
    EXPECT_EQ(Ran[0], Caller);

    std::atomic<bool> LateDone{false};
    try {
        ThreadRunBands(4, [&](int32_t k) {
            if (k == 3)
                throw std::runtime_error("band 3");
            if (k == 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                LateDone = true;
                throw std::runtime_error("band 1");
            }
        });
        ADD_FAILURE() << "no failure raised";
    } catch (const std::runtime_error &E) {
        EXPECT_STREQ(E.what(), "band 1");
    }
    EXPECT_TRUE(LateDone);
    for (int32_t i = 0; i < ThreadTableLength(); ++i)
        EXPECT_FALSE(ThreadSlot(i).InUse) << i;
}

// A kept thread runs a slot through the same life as a fresh thread, and is
// there for the next start; a worker that leaves through ThreadExitSelf does
// not end it.
TEST_F(ThreadTable, KeptThreadsRunSlotsAndStayAlive)
{
    std::thread::id Ran[2];
    for (std::thread::id &Id : Ran) {
        const int32_t S = ThreadAlloc(&IdWorker, &Id);
        ASSERT_TRUE(ThreadStartKept(S));
        ThreadWaitFinished(S);
        EXPECT_TRUE(ThreadHasExited(S));
        EXPECT_FALSE(ThreadFree(S));
        EXPECT_FALSE(ThreadStartKept(S));
        EXPECT_EQ(ThreadSlot(S).ExitCode, 5u);
        EXPECT_TRUE(ThreadStop(S, 0));
        EXPECT_TRUE(ThreadFree(S));

        TGate G;
        G.Open = true;
        const int32_t E = ThreadAlloc(&GatedWorker, &G);
        ASSERT_TRUE(ThreadStartKept(E));
        EXPECT_TRUE(ThreadStop(E, 0));
        EXPECT_TRUE(G.Finished);
        EXPECT_TRUE(ThreadFree(E));
    }
    EXPECT_EQ(Ran[0], Ran[1]);
    EXPECT_NE(Ran[0], std::this_thread::get_id());
}
