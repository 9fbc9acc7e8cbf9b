/*
 * Tests the event module's server registry, its posting queue, its direct sends and its delivery.
 * A test registers servers and clients, usually with the callback of a TRecorder, drives the
 * module and then compares the recorded calls or a queue snapshot with the expected ones. A posted
 * event waits in the queue until EvtDispatch hands it to the clients, while EvtSend calls them at
 * once and bypasses the queue. The module's state is global, so the fixture resets it around each
 * of its tests; that is why server ids can be counted from 0 in every one of them.
 */
#include "TestUtil.h"
#include "core/Img_H.h"
#include "core/Timer_L.h"
#include "services/EventProc_L.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// What a client saw.
struct TCall {
    // The members stand in the order of the callback's arguments, because Func fills the record by
    // position.
    intptr_t EventID, nPrm1, nPrm2, nPrm3, nPrm4;
    double fPrm5, fPrm6;
    uint32_t Ticket;
};

// A client that records its calls and answers Answer.
struct TRecorder {
    // The reference passed to OnCall points into this vector, so it holds only until the next call
    // is recorded.
    std::vector<TCall> Calls;
    // Read at the time of the call, so a test may change it after registration.
    bool Answer = true;
    std::function<void(const TCall &)> OnCall;

    // The callback keeps the recorder's address, not a copy, so the recorder must stay alive and
    // in place for as long as events can reach it.
    tEventFunc Func()
    {
        return [this](intptr_t Id, intptr_t P1, intptr_t P2, intptr_t P3, intptr_t P4, double F5,
                      double F6, uint32_t T) {
            // Recording comes before OnCall, so a call whose OnCall throws is still listed. The
            // raising tests rely on this when they count event 2 among the calls.
            Calls.push_back({Id, P1, P2, P3, P4, F5, F6, T});
            if (OnCall)
                OnCall(Calls.back());
            return Answer;
        };
    }
    std::vector<intptr_t> Ids() const
    {
        std::vector<intptr_t> R;
        for (const TCall &C : Calls)
            R.push_back(C.EventID);
        return R;
    }
};

// Ids in queue order, the next event to be delivered first. Looking does not deliver or remove
// anything.
std::vector<intptr_t> QueueIds()
{
    std::vector<intptr_t> R;
    for (const tMessageEP &M : EvtQueueItems())
        R.push_back(M.EventID);
    return R;
}

// Resets the registry, the queue and the exception hook around each test, so that ids and queue
// contents never depend on which tests ran before.
class EventProcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EvtInit();
        EvtExceptionHook = nullptr;
    }
    void TearDown() override
    {
        // Cleared first: a test's hook may capture locals by reference, and those are gone once
        // the test body has returned.
        EvtExceptionHook = nullptr;
        EvtDone();
        // Leaves the module initialized and empty instead of shut down for whatever runs next in
        // the process.
        EvtInit();
    }
    // Guards the global idle hook, since the waiting tests put lambdas into it that capture their
    // own locals by reference.
    testutil::TKeep<TTimerIdleHook> FKeepIdle{TimerIdleHook};
};

// ---------------------------------------------------------------- registry

TEST_F(EventProcTest, ProgramServerAndClientNames)
{
    // Clients look servers up by these strings and the match is exact, so one changed letter would
    // leave a client without its server.
    EXPECT_STREQ(EvtNameCommonServer, "COMMON_SERVER");
    EXPECT_STREQ(EvtNameBufferServer, "ImgBufferServer");
    EXPECT_STREQ(EvtNameWindowServer, "IMGWND_SERVER");
    EXPECT_STREQ(EvtNamePanoramaServer, "Panorama_ServerEP");
    EXPECT_STREQ(EvtNameFileFinderServer, "FileFinderEventServer");
    EXPECT_STREQ(EvtNameAppClient, "Pictora__View_App");
    // Bits 0 and 1 together: an event replaces a waiting one only if nPrm1 and nPrm2 both agree.
    EXPECT_EQ(EvtMaskBufferWindow, 3);
    EXPECT_EQ(EvtQueueMax, 64000);
}

TEST_F(EventProcTest, ServersAreFoundByExactNameAndKeptOnReRegistration)
{
    EXPECT_EQ(EvtFindServer("COMMON_SERVER"), -1); // empty table
    const QStringList Names = {EvtNameCommonServer, EvtNameBufferServer, EvtNameWindowServer,
                               EvtNamePanoramaServer, EvtNameFileFinderServer};
    // Ids are given out from 0 in the order of registration, so the index in the list is also the
    // expected id.
    for (int i = 0; i < Names.size(); ++i)
        EXPECT_EQ(EvtRegisterServer(Names[i]), i);
    EXPECT_EQ(EvtFindServer("IMGWND_SERVER"), 2);
    EXPECT_EQ(EvtFindServer("imgwnd_server"), -1);

    const intptr_t Buf = EvtFindServer(EvtNameBufferServer);
    // Read again after the repeated registration below, which must change this same entry in
    // nothing.
    const tServerEP *S = EvtGetServer(Buf);
    ASSERT_NE(S, nullptr);
    // A new server collapses with mask 0, which means that the event id alone decides whether a
    // post replaces a waiting event.
    EXPECT_EQ(S->wPrmMask, 0);
    EXPECT_TRUE(S->bIsCollapseEventsEP);
    EXPECT_TRUE(S->ClientsEP.empty());

    TRecorder First, Second;
    // Mask and filter are moved away from their defaults first; otherwise a registration that
    // wrongly reset them would go unnoticed.
    ASSERT_TRUE(EvtSetParamMask(Buf, EvtMaskBufferWindow));
    ASSERT_TRUE(EvtSetExcludeFilter(Buf, {1003}));
    EXPECT_EQ(EvtRegisterClientByName(EvtNameBufferServer, EvtNameAppClient, First.Func()), 0);
    // An empty callback is accepted and takes an id like any other client.
    EXPECT_EQ(EvtRegisterClient(Buf, "Other", nullptr), 1);

    // Registering again changes nothing; the first callback stays.
    EXPECT_EQ(EvtRegisterServer(EvtNameBufferServer), Buf);
    // The known name gives back id 0 instead of a new id 2, and the second callback is dropped.
    EXPECT_EQ(EvtRegisterClient(Buf, EvtNameAppClient, Second.Func()), 0);
    EXPECT_EQ(EvtServerCount(), 5);
    EXPECT_EQ(S->wPrmMask, EvtMaskBufferWindow);
    EXPECT_EQ(S->ExcludeFilterEvent, std::vector<int32_t>{1003});
    EXPECT_EQ(S->ClientsEP.size(), 2u);
    EXPECT_EQ(EvtFindClient(Buf, "Other"), 1);
    EXPECT_EQ(EvtFindClient(Buf, "other"), -1);

    // True although "Other" has no callback: such a client is skipped and does not count as a
    // refusal.
    EXPECT_TRUE(EvtSend(Buf, 1000));
    EXPECT_EQ(First.Calls.size(), 1u);
    EXPECT_TRUE(Second.Calls.empty());

    EXPECT_EQ(EvtRegisterClientByName("NoSuchServer", "X", First.Func()), -1);
}

TEST_F(EventProcTest, InvalidServerIdsFail)
{
    EvtRegisterServer("A");
    TRecorder R;
    // Below the range, one past the only id 0, and 2^32. The last would turn into the valid id 0
    // if it were cut to 32 bits anywhere on its way.
    for (intptr_t Bad : {intptr_t(-1), intptr_t(1), intptr_t(1) << 32}) {
        SCOPED_TRACE(qint64(Bad));
        EXPECT_FALSE(EvtSetParamMask(Bad, 1));
        EXPECT_FALSE(EvtSetExcludeFilter(Bad, {1}));
        EXPECT_FALSE(EvtSetIncludeFilter(Bad, {1}));
        EXPECT_EQ(EvtFindClient(Bad, "C"), -1);
        EXPECT_EQ(EvtRegisterClient(Bad, "C", R.Func()), -1);
        EXPECT_FALSE(EvtPost(Bad, 1));
        EXPECT_FALSE(EvtSend(Bad, 1));
        EXPECT_EQ(EvtGetServer(Bad), nullptr);
    }
    // The refused calls must also leave nothing behind, neither a queued event nor a client on the
    // valid server.
    EXPECT_EQ(EvtQueueCount(), 0);
    EXPECT_TRUE(EvtGetServer(0)->ClientsEP.empty());
}

// ---------------------------------------------------------------- posting

struct TCollapseCase {
    const char *Name;
    uint16_t Mask;
    double FirstF5; // the first post is (2014, 1, 2, 3, 4, FirstF5, 6)
    // Only the event id and the six parameters are taken from it. The first and last values,
    // server and ticket, are replaced by S and 13 in the loop.
    tMessageEP Second;
    bool Collapses;
};

// Mask bits 0 to 5 select nPrm1 to fPrm6. A post replaces a waiting event of the same server and
// event id if all selected parameters are equal. With mask 3, (1, 2, 9, 9) replaces (1, 2, 3, 4),
// but (1, 8, 3, 4) does not, because nPrm2 differs.
TEST_F(EventProcTest, CollapseBySelectedParameters)
{
    // NaN is unequal even to itself, so under bit 4 two NaN events both stay, whereas -0.0 and 0.0
    // compare equal and collapse. A comparison of the raw bytes would get both cases the wrong way
    // round.
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const TCollapseCase Cases[] = {
        {"mask 3, same p1 p2", 3, 5, {0, 2014, 1, 2, 9, 9, 9, 9, 0}, true},
        {"mask 3, other p2", 3, 5, {0, 2014, 1, 8, 3, 4, 5, 6, 0}, false},
        {"mask 0, all differ", 0, 5, {0, 2014, 9, 9, 9, 9, 9, 9, 0}, true},
        {"mask 0, other event id", 0, 5, {0, 2029, 1, 2, 3, 4, 5, 6, 0}, false},
        {"bit 2, other p3", EvtMaskPrm3, 5, {0, 2014, 1, 2, 8, 4, 5, 6, 0}, false},
        {"bit 3, other p4", EvtMaskPrm4, 5, {0, 2014, 1, 2, 3, 8, 5, 6, 0}, false},
        {"bit 4, -0 equals 0", EvtMaskPrm5, 0.0, {0, 2014, 1, 2, 3, 4, -0.0, 6, 0}, true},
        {"bit 4, NaN", EvtMaskPrm5, NaN, {0, 2014, 1, 2, 3, 4, NaN, 6, 0}, false},
        {"bit 5, other f6", EvtMaskPrm6, 5, {0, 2014, 1, 2, 3, 4, 5, 7, 0}, false},
        {"bits 6-15 ignored", 0xFFC0, 5, {0, 2014, 9, 9, 9, 9, 9, 9, 0}, true},
        {"all bits, all equal", 0x3F, 5, {0, 2014, 1, 2, 3, 4, 5, 6, 0}, true},
    };
    for (const TCollapseCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case starts with an empty queue and default masks, or leftovers of the case before
        // could collapse with its posts.
        EvtDone();
        EvtInit();
        const intptr_t S = EvtRegisterServer("S");
        const intptr_t Other = EvtRegisterServer("Other");
        EvtSetParamMask(S, C.Mask);
        // The tickets 11, 12 and 13 take no part in the comparison; they only tell the three posts
        // apart afterwards.
        ASSERT_TRUE(EvtPost(S, 2014, 1, 2, 3, 4, C.FirstF5, 6, 11));
        ASSERT_TRUE(EvtPost(Other, 2014, 1, 2, 3, 4, C.FirstF5, 6, 12)); // another server never collapses
        const tMessageEP &M = C.Second;
        ASSERT_TRUE(EvtPost(S, M.EventID, M.nPrm1, M.nPrm2, M.nPrm3, M.nPrm4, M.fPrm5, M.fPrm6, 13));
        const tMsgBuffEP Q = EvtQueueItems();
        // A collapse removes ticket 11 and leaves 12, 13. Without one all of 11, 12, 13 wait.
        ASSERT_EQ(Q.size(), C.Collapses ? 2u : 3u);
        // The newer event, with its own parameters, stands at the end.
        EXPECT_EQ(Q.back().dwTicket, 13u);
        EXPECT_EQ(Q.back().nPrm1, M.nPrm1);
        EXPECT_EQ(Q.back().nPrm3, M.nPrm3);
        EXPECT_EQ(Q.front().dwTicket, C.Collapses ? 12u : 11u);
    }
}

TEST_F(EventProcTest, RepeatedEventMovesBehindLaterPosts)
{
    const intptr_t S = EvtRegisterServer("S");
    EvtSetParamMask(S, EvtMaskBufferWindow);
    EvtPost(S, 2014, 1, 1);
    EvtPost(S, 2029, 1, 1);
    EvtPost(S, 2014, 2, 1);
    // Matches the first post in id, nPrm1 and nPrm2. That one is removed and this one appended, so
    // the order becomes 2029, then 2014 with nPrm1 2, then 2014 with nPrm1 1.
    EvtPost(S, 2014, 1, 1, 0, 0, 0, 0, 99);
    const tMsgBuffEP Q = EvtQueueItems();
    ASSERT_EQ(Q.size(), 3u);
    EXPECT_EQ(Q[0].EventID, 2029);
    EXPECT_EQ(Q[1].nPrm1, 2);
    EXPECT_EQ(Q[2].nPrm1, 1);
    EXPECT_EQ(Q[2].dwTicket, 99u);
}

// After a mask change the queue may hold several events that now share a
// key: a post removes only the first of them.
TEST_F(EventProcTest, MaskChangeWhileEventsWaitRemovesTheFirstMatchOnly)
{
    const intptr_t S = EvtRegisterServer("S");
    EvtSetParamMask(S, EvtMaskBufferWindow);
    // Under mask 3 the keys (1,1), (1,2) and (2,2) all differ, so the three events wait side by
    // side.
    EvtPost(S, 5, 1, 1, 0, 0, 0, 0, 1);
    EvtPost(S, 5, 1, 2, 0, 0, 0, 0, 2);
    EvtPost(S, 5, 2, 2, 0, 0, 0, 0, 3);
    // With nPrm1 as the only key, tickets 1 and 2 now both stand for key 1. The waiting events are
    // not merged by the change itself.
    EvtSetParamMask(S, EvtMaskPrm1);
    // Removes ticket 1, the older of the two, and leaves 2, 3, 4.
    EvtPost(S, 5, 1, 7, 0, 0, 0, 0, 4);
    auto Tickets = [] {
        std::vector<uint32_t> R;
        for (const tMessageEP &M : EvtQueueItems())
            R.push_back(M.dwTicket);
        return R;
    };
    EXPECT_EQ(Tickets(), (std::vector<uint32_t>{2, 3, 4}));
    // Ticket 2 is now the first with key 1 and goes; ticket 4 stays although it matches too.
    EvtPost(S, 5, 1, 8, 0, 0, 0, 0, 5);
    EXPECT_EQ(Tickets(), (std::vector<uint32_t>{3, 4, 5}));
    // Only ticket 4 comes before 5 with key 1, so 4 goes and 3, 5, 6 remain.
    EvtPost(S, 5, 1, 9, 0, 0, 0, 0, 6);
    EXPECT_EQ(Tickets(), (std::vector<uint32_t>{3, 5, 6}));
}

TEST_F(EventProcTest, QueueHoldsAtMost64000Events)
{
    const intptr_t S = EvtRegisterServer("S");
    EvtSetParamMask(S, EvtMaskPrm1);
    // nPrm1 is the key and differs in each post, so none collapses and the queue fills to its
    // limit exactly.
    for (intptr_t i = 0; i < EvtQueueMax; ++i)
        ASSERT_TRUE(EvtPost(S, 1, i, 0, 0, 0, 0, 0, uint32_t(i + 1)));
    // Neither post finds a partner: the first has a new key, the second a new event id. Both need
    // a free place and are refused.
    EXPECT_FALSE(EvtPost(S, 1, -1));
    EXPECT_FALSE(EvtPost(S, 2, 0));
    EXPECT_EQ(EvtQueueCount(), EvtQueueMax);
    // A collapsing post into a full queue still succeeds and goes to the end.
    EXPECT_TRUE(EvtPost(S, 1, 0, 0, 0, 0, 0, 0, 777));
    // The old event is taken out before the capacity test, so the count goes 64000, 63999, 64000.
    EXPECT_EQ(EvtQueueCount(), EvtQueueMax);

    TRecorder R;
    // Registered after the posts and still served: the clients are looked up at delivery, not when
    // an event is posted.
    EvtRegisterClient(S, "C", R.Func());
    EvtDispatch();
    ASSERT_EQ(R.Calls.size(), size_t(EvtQueueMax));
    // The event with key 0 was first and has moved to the end, so delivery begins with key 1.
    EXPECT_EQ(R.Calls.front().nPrm1, 1);
    EXPECT_EQ(R.Calls.back().nPrm1, 0);
    EXPECT_EQ(R.Calls.back().Ticket, 777u);
    EXPECT_EQ(EvtQueueCount(), 0);
    EXPECT_TRUE(EvtPost(S, 1, -1)); // room again
}

// The queue against a plain model of the posting rules: linear search for
// the first match, removal, capacity test, append. Small key spaces and long
// runs drive the dead-slot compaction and the index rebuilds.
TEST_F(EventProcTest, PostingMatchesALinearModel)
{
    // Masks is indexed by server id, which works because the two servers registered below get the
    // ids 0 and 1.
    struct TModel {
        tMsgBuffEP Q;
        uint16_t Masks[2] = {0, 0};
        // Compares bits 0, 1 and 4 only, as MaskChoices holds no others. A further bit in that
        // list needs a comparison here as well.
        bool Post(const tMessageEP &M)
        {
            const uint16_t Mask = Masks[M.hServerEP];
            for (size_t i = 0; i < Q.size(); ++i) {
                const tMessageEP &E = Q[i];
                if (E.hServerEP == M.hServerEP && E.EventID == M.EventID &&
                    (!(Mask & 1) || E.nPrm1 == M.nPrm1) && (!(Mask & 2) || E.nPrm2 == M.nPrm2) &&
                    (!(Mask & 16) || E.fPrm5 == M.fPrm5)) {
                    // Only the first match goes, and the capacity test follows the removal, so
                    // that a collapsing post fits even into a full queue.
                    Q.erase(Q.begin() + ptrdiff_t(i));
                    break;
                }
            }
            if (Q.size() >= size_t(EvtQueueMax))
                return false;
            Q.push_back(M);
            return true;
        }
    } Model;

    // A braced list is evaluated from left to right, so "A" is surely 0 and "B" is 1.
    const intptr_t S[2] = {EvtRegisterServer("A"), EvtRegisterServer("B")};
    // The fixed seed gives the same run each time, so a reported step number can be reached again.
    std::mt19937 Rng(12345);
    const double F5[] = {0.0, -0.0, 1.5, std::numeric_limits<double>::quiet_NaN()};
    const uint16_t MaskChoices[] = {0, 1, 2, 3, 16, 19};
    uint32_t Ticket = 0;
    for (int Step = 0; Step < 60000; ++Step) {
        const uint32_t R = Rng();
        if (R % 4000 == 0) {
            // Needs a draw of its own: R is a multiple of 4000 here and thus even, and R % 2 would
            // pick server 0 each time.
            const int Which = int(Rng() % 2);
            Model.Masks[Which] = MaskChoices[Rng() % 6];
            EvtSetParamMask(S[Which], Model.Masks[Which]);
            continue;
        }
        const int Which = int(R % 2);
        // A phase with many distinct keys, then phases of heavy collapsing.
        const intptr_t Spread = (Step / 15000) % 2 == 0 ? 400 : 7;
        // The draws stand in a braced list, whose order of evaluation is fixed; as function
        // arguments they could come in another order with another compiler.
        const tMessageEP M{Which, intptr_t(Rng() % 3), intptr_t(Rng() % Spread),
                           intptr_t(Rng() % 3), 0, 0, F5[Rng() % 4], 0, ++Ticket};
        // Both sides post the same event, and their answers are compared at each step. The
        // contents are compared only at every 997th, by ticket, which is unique to each post.
        ASSERT_EQ(EvtPost(S[Which], M.EventID, M.nPrm1, M.nPrm2, 0, 0, M.fPrm5, 0, M.dwTicket),
                  Model.Post(M));
        if (Step % 997 == 0) {
            const tMsgBuffEP Q = EvtQueueItems();
            ASSERT_EQ(Q.size(), Model.Q.size()) << "step " << Step;
            for (size_t i = 0; i < Q.size(); ++i)
                ASSERT_EQ(Q[i].dwTicket, Model.Q[i].dwTicket) << "step " << Step << " at " << i;
        }
    }
    ASSERT_EQ(EvtQueueCount(), int32_t(Model.Q.size()));
}

TEST_F(EventProcTest, TicketIsTheTickOfPostingUnlessGiven)
{
    const intptr_t S = EvtRegisterServer("S");
    TRecorder R;
    EvtRegisterClient(S, "C", R.Func());
    // Cut to 32 bits like the ticket itself, so that the three values can be compared.
    const uint32_t Before = uint32_t(TimerTickCount64());
    EvtPost(S, 1);
    const uint32_t After = uint32_t(TimerTickCount64());
    EvtPost(S, 2, 0, 0, 0, 0, 0, 0, 0xDEADBEEF);
    EvtDispatch();
    ASSERT_EQ(R.Calls.size(), 2u);
    // Unsigned differences survive a wrap of the tick. With Before 0xFFFFFFF0, a ticket of 5 and
    // After 16 this checks 21 <= 32, where a direct comparison would fail.
    EXPECT_LE(R.Calls[0].Ticket - Before, After - Before); // modulo 2^32, like the tick
    EXPECT_EQ(R.Calls[1].Ticket, 0xDEADBEEFu);
}

TEST_F(EventProcTest, FiltersAndDisabledPostingRefusePostsButNotSends)
{
    const intptr_t S = EvtRegisterServer("S");
    TRecorder R;
    EvtRegisterClient(S, "C", R.Func());

    EvtSetExcludeFilter(S, {1003, 1007, 1013});
    EXPECT_FALSE(EvtPost(S, 1007));
    EXPECT_TRUE(EvtPost(S, (intptr_t(1) << 32) + 1007)); // no truncation to 32 bits
    // A send ignores the filters, so the id just refused for posting still reaches the client.
    EXPECT_TRUE(EvtSend(S, 1007));
    // An empty list switches the exclude filter off, and the same id can be posted again.
    EvtSetExcludeFilter(S, {});
    EXPECT_TRUE(EvtPost(S, 1007));

    EvtSetIncludeFilter(S, {5});
    EXPECT_FALSE(EvtPost(S, 6));
    EXPECT_TRUE(EvtPost(S, 5));
    // For the include filter, too, an empty list means no restriction rather than that nothing may
    // pass; the later post of 10 depends on it.
    EvtSetIncludeFilter(S, {});

    EvtDisable();
    EXPECT_FALSE(EvtIsPostingEnabled());
    EXPECT_FALSE(EvtPost(S, 8));
    EXPECT_TRUE(EvtSend(S, 9));
    EvtEnable();
    EXPECT_TRUE(EvtPost(S, 10));

    // The refused posts 1007 (the first one), 6 and 8 are missing here. Nothing was dispatched, so
    // the client has seen just the two sends.
    EXPECT_EQ(QueueIds(), (std::vector<intptr_t>{(intptr_t(1) << 32) + 1007, 1007, 5, 10}));
    EXPECT_EQ(R.Ids(), (std::vector<intptr_t>{1007, 9}));
}

// ---------------------------------------------------------------- sending

TEST_F(EventProcTest, SendIsTheAndOfAllClientsAndCallsEveryOne)
{
    const intptr_t S = EvtRegisterServer("S");
    // Without clients the answer is false, not the true that an AND over nothing would give.
    EXPECT_FALSE(EvtSend(S, 1)); // no clients

    TRecorder Yes, No, Late;
    No.Answer = false;
    EvtRegisterClient(S, "Yes", Yes.Func());
    EvtRegisterClient(S, "Nil", nullptr);
    EXPECT_TRUE(EvtSend(S, 2)); // an empty callback is skipped

    EvtRegisterClient(S, "No", No.Func());
    // A client registered during the send is not called by it.
    Yes.OnCall = [&](const TCall &) { EvtRegisterClient(S, "Late", Late.Func()); };
    // False because of "No" alone. "Yes" comes before it and "Nil" is skipped, yet the result is
    // known only after all of them.
    EXPECT_FALSE(EvtSend(S, 3, 1, 2, 3, 4, 5.5, 6.5, 42));
    ASSERT_EQ(No.Calls.size(), 1u);
    const TCall &C = No.Calls[0];
    EXPECT_EQ(C.EventID, 3);
    EXPECT_EQ(C.nPrm4, 4);
    EXPECT_EQ(C.fPrm6, 6.5);
    EXPECT_EQ(C.Ticket, 42u);
    EXPECT_TRUE(Late.Calls.empty());
    // The sends of 2 and 3; event 1 was sent before this client existed.
    EXPECT_EQ(Yes.Calls.size(), 2u);
    EXPECT_EQ(EvtQueueCount(), 0); // a send queues nothing
}

// A buffer's events go to its own two channels with the buffer first and
// every other parameter in place; a receiver gets the buffer back.
TEST_F(EventProcTest, BufferChannelsCarryTheBufferFirst)
{
    tImgBuff Buff;
    Buff.BufferServerID = EvtRegisterServer(EvtNameBufferServer);
    Buff.WindowServerID = EvtRegisterServer(EvtNameWindowServer);
    TRecorder OnBuf, OnWnd;
    EvtRegisterClient(Buff.BufferServerID, "B", OnBuf.Func());
    EvtRegisterClient(Buff.WindowServerID, "W", OnWnd.Func());

    // The buffer takes nPrm1, so 3, 10 and 7 arrive as nPrm2 to nPrm4, while the two
    // floating-point values keep their places.
    EXPECT_TRUE(EvtSendBuf(&Buff, EvtBufResized, 3, 10, 7, 1.0, 2.0));
    EXPECT_TRUE(EvtPostWnd(&Buff, EvtWndRender, 2));
    EXPECT_TRUE(EvtPostBuf(&Buff, EvtBufStatusChanged, 2));
    EXPECT_TRUE(EvtSendWnd(&Buff, EvtWndToolRemoving, 1, -1));
    ASSERT_EQ(OnBuf.Calls.size(), 1u); // the posts wait
    ASSERT_EQ(OnWnd.Calls.size(), 1u);
    EvtDispatch();

    ASSERT_EQ(OnBuf.Ids(), (std::vector<intptr_t>{1000, 1006}));
    // The send of 2115 overtakes 2014, which was posted earlier but had to wait for the dispatch.
    ASSERT_EQ(OnWnd.Ids(), (std::vector<intptr_t>{2115, 2014}));
    const TCall &R = OnBuf.Calls[0];
    EXPECT_EQ(EvtPrmBuf(R.nPrm1), &Buff);
    EXPECT_EQ(R.nPrm2, 3);
    EXPECT_EQ(R.nPrm3, 10);
    EXPECT_EQ(R.nPrm4, 7);
    EXPECT_EQ(R.fPrm5, 1.0);
    EXPECT_EQ(R.fPrm6, 2.0);
    EXPECT_EQ(OnWnd.Calls[0].nPrm1, EvtBufPrm(&Buff));
    EXPECT_EQ(OnWnd.Calls[0].nPrm3, -1);
    EXPECT_EQ(OnWnd.Calls[1].nPrm2, 2);
}

// A rectangle travels by value as two parameters of two 32-bit halves each;
// negative and extreme corners come back whole.
TEST(EventPairPrm, TwoValuesComeBackWhole)
{
    // Negative low halves are the critical ones. In {-5, 7} the low half is 0xFFFFFFFB; if its
    // sign were extended to 64 bits, it would overwrite the 7 above it with ones.
    const std::pair<int32_t, int32_t> Cases[] = {
        {-1, -1}, {0, 0}, {7, -5}, {-5, 7}, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}};
    for (const auto &[Low, High] : Cases) {
        const intptr_t P = EvtPairPrm(Low, High);
        EXPECT_EQ(EvtPrmLow(P), Low) << Low << " " << High;
        EXPECT_EQ(EvtPrmHigh(P), High) << Low << " " << High;
    }
}

TEST_F(EventProcTest, ServerInsideASendRefusesAnotherSend)
{
    const intptr_t S = EvtRegisterServer("S");
    const intptr_t T = EvtRegisterServer("T");
    TRecorder OnS, OnT;
    std::vector<bool> Nested;
    OnS.OnCall = [&](const TCall &C) {
        if (C.EventID == 1) {
            // S is in the middle of its own send, so this is refused and the client never sees
            // event 2. T is idle and takes event 3.
            Nested.push_back(EvtSend(S, 2));
            Nested.push_back(EvtSend(T, 3));
            Nested.push_back(EvtGetServer(S)->bIsServerBusy);
        }
    };
    EvtRegisterClient(S, "C", OnS.Func());
    EvtRegisterClient(T, "C", OnT.Func());
    EXPECT_TRUE(EvtSend(S, 1));
    EXPECT_EQ(Nested, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(OnS.Ids(), std::vector<intptr_t>{1});
    EXPECT_EQ(OnT.Ids(), std::vector<intptr_t>{3});
    // The flag must fall when the send returns, or S would refuse each later send.
    EXPECT_FALSE(EvtGetServer(S)->bIsServerBusy);
}

TEST_F(EventProcTest, ExceptionOfASendPassesToTheSenderAndFreesTheServer)
{
    const intptr_t S = EvtRegisterServer("S");
    TRecorder R;
    R.OnCall = [](const TCall &C) {
        if (C.EventID == 1)
            throw std::runtime_error("boom");
    };
    EvtRegisterClient(S, "C", R.Func());
    // Unlike a delivery, a send has a caller who can handle the exception, so it is not caught or
    // reported on the way.
    EXPECT_THROW(EvtSend(S, 1), std::runtime_error);
    // A flag left standing would make the server refuse sends for good, as the send of 2 below
    // would show.
    EXPECT_FALSE(EvtGetServer(S)->bIsServerBusy);
    EXPECT_TRUE(EvtSend(S, 2));
}

// ---------------------------------------------------------------- delivery

TEST_F(EventProcTest, DeliverySendsInOrderAndLaterPostsWaitForTheNext)
{
    const intptr_t S = EvtRegisterServer("S");
    EvtSetParamMask(S, EvtMaskPrm1);
    TRecorder R;
    std::vector<bool> Inner;
    R.OnCall = [&](const TCall &C) {
        if (C.EventID == 1) {
            // Same key as the event being delivered: queued, not collapsed
            // into the delivery, and not delivered in this pass.
            Inner.push_back(EvtPost(S, 1, 0));
            Inner.push_back(EvtPost(S, 3));
            EvtDispatch(); // does nothing while a delivery runs
            Inner.push_back(EvtIsDispatchBusy());
        }
    };
    EvtRegisterClient(S, "C", R.Func());
    EvtPost(S, 1, 0, 0, 0, 0, 1.5, 2.5, 100);
    EvtPost(S, 2, 7, 8, 9, 10, 0, 0, 200);
    EvtDispatch();
    EXPECT_EQ(R.Ids(), (std::vector<intptr_t>{1, 2}));
    EXPECT_EQ(R.Calls[0].fPrm5, 1.5);
    EXPECT_EQ(R.Calls[0].Ticket, 100u);
    EXPECT_EQ(R.Calls[1].nPrm3, 9);
    EXPECT_EQ(Inner, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(EvtIsDispatchBusy());
    // The two inner posts, in posting order. The event under delivery had already left the queue,
    // so the one with the same key had nothing to replace.
    EXPECT_EQ(QueueIds(), (std::vector<intptr_t>{1, 3}));

    // Otherwise the second delivery of event 1 would post again and the queue would never run
    // empty.
    R.OnCall = nullptr;
    EvtDispatch();
    EXPECT_EQ(R.Ids(), (std::vector<intptr_t>{1, 2, 1, 3}));
    EvtDispatch();
    EXPECT_EQ(R.Calls.size(), 4u);
}

// A client that raises must not get the events of that delivery delivered
// again, must not stop the rest of the delivery, and is reported.
TEST_F(EventProcTest, RaisingClientDuringDeliveryIsReportedAndNothingRepeats)
{
    const intptr_t S = EvtRegisterServer("S");
    TRecorder R;
    R.OnCall = [](const TCall &C) {
        if (C.EventID == 2)
            throw std::runtime_error("client failed");
    };
    EvtRegisterClient(S, "C", R.Func());
    std::vector<std::pair<intptr_t, QString>> Reports;
    // The hook gets the event and its exception; the text is taken here because only the id and
    // text are kept.
    EvtExceptionHook = [&](const tMessageEP &M, std::exception_ptr E) {
        Reports.push_back({M.EventID, EvtExceptionText(E)});
    };
    // The ids differ, so even with mask 0 none of the three replaces another.
    for (intptr_t Id : {1, 2, 3})
        EvtPost(S, Id);
    EXPECT_NO_THROW(EvtDispatch());
    EXPECT_EQ(R.Ids(), (std::vector<intptr_t>{1, 2, 3}));
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].first, 2);
    EXPECT_EQ(Reports[0].second, "client failed");
    EXPECT_FALSE(EvtIsDispatchBusy());
    EXPECT_FALSE(EvtGetServer(S)->bIsServerBusy);

    EvtPost(S, 4);
    // Two dispatches after one new post: the events 1 to 3 must not come back, and 4 must come
    // once.
    EvtDispatch();
    EvtDispatch();
    EXPECT_EQ(R.Ids(), (std::vector<intptr_t>{1, 2, 3, 4}));
}

// Global because Qt's message handler is a plain function pointer and cannot capture anything.
QStringList g_Warnings;
void CaptureWarnings(QtMsgType Type, const QMessageLogContext &, const QString &Text)
{
    if (Type == QtWarningMsg)
        g_Warnings << Text;
}

TEST_F(EventProcTest, RaisingClientWithoutHookGoesToTheWarningLog)
{
    const intptr_t S = EvtRegisterServer("IMGWND_SERVER");
    // An int is no std::exception and carries no message, which leads to the "Unknown exception"
    // text checked below.
    EvtRegisterClient(S, "C", [](intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, double, double,
                                 uint32_t) -> bool { throw 5; });
    EvtPost(S, 2014);
    g_Warnings.clear();
    const QtMessageHandler Old = qInstallMessageHandler(CaptureWarnings);
    EvtDispatch();
    // Put back before the assertions, since a failing ASSERT leaves the test at once and would
    // keep the capture installed.
    qInstallMessageHandler(Old);
    ASSERT_EQ(g_Warnings.size(), 1);
    EXPECT_TRUE(g_Warnings[0].contains("2014")) << g_Warnings[0].toStdString();
    EXPECT_TRUE(g_Warnings[0].contains("IMGWND_SERVER"));
    EXPECT_TRUE(g_Warnings[0].contains("Unknown exception"));
}

TEST_F(EventProcTest, WaitDispatchReturnsOnceADeliveryStarted)
{
    const intptr_t S = EvtRegisterServer("S");
    TRecorder R;
    EvtRegisterClient(S, "C", R.Func());
    EvtPost(S, 1);
    int Ticks = 0;
    // The wait calls this hook once per round. The dispatch in round 3 ends the wait, so Ticks
    // stops at 3.
    TimerIdleHook = [&] {
        if (++Ticks == 3)
            EvtDispatch(); // the timer fires on the third round of messages
    };
    EXPECT_TRUE(EvtWaitDispatch());
    EXPECT_EQ(Ticks, 3);
    EXPECT_EQ(R.Ids(), std::vector<intptr_t>{1});

    // The arranging pattern: pending events out first, then a quiet spell.
    EvtPost(S, 2);
    // The hook fires on exactly 3, so the count must start again for a second wait to end.
    Ticks = 0;
    EXPECT_TRUE(EvtWaitDispatch());
    EvtDisable();
    EXPECT_FALSE(EvtPost(S, 3));
    EvtEnable();
    EXPECT_EQ(R.Ids(), (std::vector<intptr_t>{1, 2}));
}

TEST_F(EventProcTest, WaitDispatchTimesOut)
{
    int Calls = 0;
    TimerIdleHook = [&] { ++Calls; }; // a timer that no longer delivers
    const Clock::time_point Start = Clock::now();
    EXPECT_FALSE(EvtWaitDispatch(50));
    const auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Start);
    EXPECT_GE(Ms.count(), 50);
    EXPECT_LT(Ms.count(), 1000);
    // At least two rounds show that the wait keeps processing messages instead of sleeping through
    // its time.
    EXPECT_GE(Calls, 2);

    TimerIdleHook = nullptr;
    EXPECT_FALSE(EvtWaitDispatch(0));

    // From inside a delivery no delivery can start: no wait at all.
    const intptr_t S = EvtRegisterServer("S");
    // The start values are ones the checks below reject, so a callback that never ran cannot pass
    // for a success.
    bool Inner = true;
    int64_t InnerMs = -1;
    EvtRegisterClient(S, "C", [&](intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, double, double,
                                  uint32_t) {
        const Clock::time_point T0 = Clock::now();
        Inner = EvtWaitDispatch(5000);
        InnerMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - T0).count();
        return true;
    });
    EvtPost(S, 1);
    EvtDispatch();
    EXPECT_FALSE(Inner);
    EXPECT_GE(InnerMs, 0);
    EXPECT_LT(InnerMs, 1000); // far below the 5000 ms it was given
}

} // namespace
