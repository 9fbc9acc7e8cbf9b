/*
 * Exercises a growable pool of recursive locks that are handed out by index, first on local pool
 * objects and then through the program-wide functions and the scoped guard. A test that allocates
 * indexes locks or inspects through them and gives them back at its end; a successful release also
 * sets the caller's variable to -1. Threads are joined before the locals they capture go away.
 */
#include "core/CritSect_L.h"
#include "core/Errors_L.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
TEST(CritSectPool, FirstAllocGrowsAnEmptyPoolAndReleasedEntriesComeBack)
{
    TCritSectPool Pool;
    EXPECT_EQ(Pool.Length(), 0);
    int32_t A = Pool.Alloc();
    EXPECT_EQ(A, 0);
    EXPECT_EQ(Pool.Length(), TCritSectPool::Growth);
    std::recursive_mutex *Lock0 = Pool.Get(0);
    ASSERT_NE(Lock0, nullptr);
    CritSectHdr Hdr;
    ASSERT_TRUE(Pool.Info(0, Hdr));
    EXPECT_TRUE(Hdr.WasInit);
    EXPECT_TRUE(Hdr.InUse);
    EXPECT_EQ(Pool.Alloc(), 1);

    EXPECT_TRUE(Pool.Release(A));
    EXPECT_EQ(A, -1);
    ASSERT_TRUE(Pool.Info(0, Hdr));
    EXPECT_FALSE(Hdr.InUse);
    EXPECT_TRUE(Hdr.WasInit); // stays initialised

    int32_t Again = Pool.Alloc();
    EXPECT_EQ(Again, 0);
    EXPECT_EQ(Pool.Get(0), Lock0); // the same lock, not a new one
    EXPECT_EQ(Pool.Length(), TCritSectPool::Growth);
    int32_t One = 1;
    EXPECT_TRUE(Pool.Release(Again));
    EXPECT_TRUE(Pool.Release(One));
}

TEST(CritSectPool, ReleaseOfWrongIndexesFails)
{
    TCritSectPool Pool;
    int32_t Index = 0;
    EXPECT_FALSE(Pool.Release(Index)); // empty pool
    Index = Pool.Alloc();
    int32_t Free = 3;                  // in the pool, never handed out
    EXPECT_FALSE(Pool.Release(Free));
    EXPECT_EQ(Free, 3);
    int32_t Out = 8;
    EXPECT_FALSE(Pool.Release(Out));
    int32_t Neg = -1;
    EXPECT_FALSE(Pool.Release(Neg));
    // The release below sets Index to -1, so the old number is kept here; without it the second
    // release would only repeat the negative case.
    int32_t Copy = Index;
    EXPECT_TRUE(Pool.Release(Index));
    EXPECT_FALSE(Pool.Release(Copy)); // twice
    EXPECT_EQ(Pool.Get(8), nullptr);
    EXPECT_EQ(Pool.Get(-1), nullptr);
}

// A held entry must keep its place while the pool grows under it.
TEST(CritSectPool, HeldEntriesKeepTheirAddressWhenThePoolGrows)
{
    TCritSectPool Pool;
    const int32_t First = Pool.Alloc();
    std::recursive_mutex *Held = Pool.Get(First);
    Held->lock();

    std::atomic<bool> Stop{false};
    std::atomic<long> Turns{0};
    const int32_t Busy = Pool.Alloc();
    std::thread Worker([&] {
        while (!Stop) {
            std::lock_guard<std::recursive_mutex> G(*Pool.Get(Busy));
            ++Turns;
        }
    });
    // The pool has to grow while the worker is really taking locks, so the growth waits for its
    // first turn.
    while (Turns == 0)
        std::this_thread::yield();
    std::vector<int32_t> More;
    for (int i = 0; i < 100; ++i)
        More.push_back(Pool.Alloc());
    const long Before = Turns;
    while (Turns == Before)
        std::this_thread::yield();
    Stop = true;
    Worker.join();

    // First, Busy and the 100 later entries are in use together: 1 + 1 + 100 = 102.
    EXPECT_GE(Pool.Length(), 102);
    EXPECT_EQ(Pool.Get(First), Held);
    Held->unlock();
    for (int32_t &I : More)
        EXPECT_TRUE(Pool.Release(I));
    int32_t F = First, B = Busy;
    EXPECT_TRUE(Pool.Release(F));
    EXPECT_TRUE(Pool.Release(B));
}

TEST(CritSectProgramPool, GuardExcludesOtherThreadsAndIsReentrant)
{
    int32_t Index = CritSectAlloc();
    ASSERT_GE(Index, 0);
    long Counter = 0;
    auto Work = [&] {
        for (int i = 0; i < 20000; ++i) {
            TCritSectGuard Outer(Index);
            TCritSectGuard Inner(Index); // same thread again
            ++Counter;
        }
    };
    std::thread T1(Work), T2(Work);
    T1.join();
    T2.join();
    // Counter is a plain long and each thread adds 20000, so overlapping guards could lose updates
    // and leave it below 40000.
    EXPECT_EQ(Counter, 40000);

    CritSectEnter(Index);
    bool OtherGot = true;
    // The attempt needs another thread: the lock is recursive, so the thread that holds it would
    // simply get it again.
    std::thread([&] { OtherGot = CritSectTryEnter(Index); }).join();
    EXPECT_FALSE(OtherGot);
    CritSectLeave(Index);

    EXPECT_TRUE(CritSectRelease(Index));
    EXPECT_EQ(Index, -1);
}

TEST(CritSectProgramPool, EnteringAnIndexOutsideThePoolRaises)
{
    EXPECT_THROW(CritSectEnter(-1), ERangeError);
    EXPECT_THROW(TCritSectGuard(1 << 30), ERangeError);
    CritSectLeave(-1); // harmless
}
} // namespace
