/*
 * Delivers numbered events with six parameters to the clients of a server, at once through EvtSend
 * or later through EvtPost. Posts gather in EvtQueue; EvtDispatch swaps that queue with an empty
 * one and sends its events in order, so whatever the callbacks post waits for the next dispatch.
 * For servers that collapse events, a hash index over EvtQueue finds a waiting event with the same
 * key, and the new one takes its place at the end of the queue. The state is global and has no
 * locks, so calls must not overlap on several threads.
 */
#include "services/EventProc_L.h"

#include "core/Img_H.h"
#include "core/Timer_L.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <bit>
#include <chrono>
#include <memory>
#include <utility>

TEvtExceptionHook EvtExceptionHook;

namespace {

// Ends a chain of NextSame links.
constexpr uint32_t kNone = UINT32_MAX;
// The mask bits that take part in the collapse key; others set in wPrmMask are stored but have no
// influence on it.
constexpr uint16_t kMaskBits = 0x3F;
// Dead slots tolerated before the posting queue is compacted.
constexpr size_t kCompactSlack = 4096;

// A queue slot. A collapsed event stays behind as a dead slot, so that
// removing it is O(1); the slots keep the posting order.
struct TSlot {
    tMessageEP Msg;
    uint32_t NextSame; // next waiting event with the same collapse key
    bool Live;
};

struct TQueue {
    std::vector<TSlot> Slots;
    int32_t Count = 0; // live slots

    // Keeps the capacity, so that the steady state allocates nothing.
    void Clear()
    {
        Slots.clear();
        Count = 0;
    }
};

// Collapse key -> chain of the waiting events with that key, in queue order.
// Open addressing with linear probing; entries are never removed one by one
// (a collapse keeps the key), only all at once, by a generation step.
class TCollapseIndex {
public:
    // 16 bytes: the low half of the hash both places the entry and screens
    // keys before the full comparison.
    struct TEntry {
        uint32_t Hash;
        uint32_t Head;
        uint32_t Tail;
        uint32_t Gen;
    };
    static_assert(sizeof(TEntry) == 16);

    void Clear()
    {
        FUsed = 0;
        // A new generation empties the table without touching its entries. When the counter wraps
        // to 0, the entries are reset and counting restarts at 1, or very old entries could seem
        // current again.
        if (++FGen == 0) {
            for (TEntry &E : FTable)
                E.Gen = 0;
            FGen = 1;
        }
    }

    void Release()
    {
        // Swapping with an empty vector gives the memory back, which clear() would not.
        std::vector<TEntry>().swap(FTable);
        FUsed = 0;
        FGen = 1;
    }

    template <class TSame> TEntry *Find(uint64_t FullHash, TSame &&Same)
    {
        const uint32_t Hash = uint32_t(FullHash);
        if (FTable.empty())
            return nullptr;
        const size_t Mask = FTable.size() - 1;
        // The probe stops at the first empty entry, and one must exist because the table is at
        // most half used. Equal hash halves do not prove equal keys, so Same compares the chain's
        // first event in full.
        for (size_t i = size_t(Hash) & Mask;; i = (i + 1) & Mask) {
            TEntry &E = FTable[i];
            if (E.Gen != FGen)
                return nullptr;
            if (E.Hash == Hash && Same(E.Head))
                return &E;
        }
    }

    // The key must not be in the index yet.
    void Insert(uint64_t FullHash, uint32_t Slot)
    {
        // A table of 1024 entries takes 512 keys; the 513th makes it grow to 2048. An empty table
        // grows to 1024 at its first key.
        if ((FUsed + 1) * 2 > FTable.size())
            Grow();
        Place(TEntry{uint32_t(FullHash), Slot, Slot, FGen});
        ++FUsed;
    }

private:
    void Place(const TEntry &New)
    {
        const size_t Mask = FTable.size() - 1;
        size_t i = size_t(New.Hash) & Mask;
        while (FTable[i].Gen == FGen)
            i = (i + 1) & Mask;
        FTable[i] = New;
    }

    void Grow()
    {
        // The fresh entries have generation 0, which FGen never keeps, so they count as empty.
        // Current entries are placed anew because the larger mask changes their positions; FUsed
        // stays right, as none is lost.
        std::vector<TEntry> Old(std::max<size_t>(1024, FTable.size() * 2), TEntry{0, 0, 0, 0});
        Old.swap(FTable);
        for (const TEntry &E : Old)
            if (E.Gen == FGen)
                Place(E);
    }

    std::vector<TEntry> FTable; // size a power of two, at most half used
    uint32_t FGen = 1;          // entries of other generations are empty
    size_t FUsed = 0;
};

// Unit state. Servers are only appended; each sits behind its own pointer so
// that a callback registering a server never moves the one being sent to.
std::vector<std::unique_ptr<tServerEP>> EvtServers;
TQueue EvtQueue;         // where posts land
TQueue EvtDispatchQueue; // being delivered
TCollapseIndex EvtIndex; // over EvtQueue
bool EvtPostingEnabled = true;
bool EvtDispatchBusy = false;
// Set by every swap of the queues; EvtWaitDispatch clears it and then watches for it.
bool EvtDispatchedOnce = false;

uint32_t EvtTickCount()
{
    return uint32_t(TimerTickCount64());
}

bool EvtValidServer(intptr_t hServer)
{
    // A handle is an index into EvtServers. As servers are only appended, it stays valid until
    // EvtReset empties the list.
    return hServer >= 0 && hServer < intptr_t(EvtServers.size());
}

bool Holds(const std::vector<int32_t> &Ids, intptr_t EventID)
{
    return std::find(Ids.begin(), Ids.end(), EventID) != Ids.end();
}

// A masked double that is not a number equals nothing, so such an event
// neither collapses nor is collapsed.
bool Collapsible(const tMessageEP &M, uint16_t Mask)
{
    return !(((Mask & EvtMaskPrm5) && M.fPrm5 != M.fPrm5) ||
             ((Mask & EvtMaskPrm6) && M.fPrm6 != M.fPrm6));
}

bool SameKey(const tMessageEP &A, const tMessageEP &B, uint16_t Mask)
{
    // Server and event number must match in any case, a parameter only if its mask bit is set.
    // With mask 0, two posts of one event are equal whatever their parameters.
    return A.hServerEP == B.hServerEP && A.EventID == B.EventID &&
           (!(Mask & EvtMaskPrm1) || A.nPrm1 == B.nPrm1) &&
           (!(Mask & EvtMaskPrm2) || A.nPrm2 == B.nPrm2) &&
           (!(Mask & EvtMaskPrm3) || A.nPrm3 == B.nPrm3) &&
           (!(Mask & EvtMaskPrm4) || A.nPrm4 == B.nPrm4) &&
           (!(Mask & EvtMaskPrm5) || A.fPrm5 == B.fPrm5) &&
           (!(Mask & EvtMaskPrm6) || A.fPrm6 == B.fPrm6);
}

uint64_t Mix(uint64_t H, uint64_t V)
{
    // A multiplication carries changes only towards the high bits; the shift brings them back
    // down, where the index takes its table position from.
    H = (H ^ V) * 0x9E3779B97F4A7C15ULL;
    return H ^ (H >> 29);
}

// 0 and -0 are equal, so they must hash alike.
uint64_t DoubleKey(double D)
{
    return std::bit_cast<uint64_t>(D == 0 ? 0.0 : D);
}

uint64_t KeyHash(const tMessageEP &M, uint16_t Mask)
{
    // Must cover only fields that SameKey compares under the same mask. An extra one would give
    // equal events different hashes, and the waiting one would not be found.
    uint64_t H = Mix(uint64_t(M.hServerEP), uint64_t(M.EventID));
    if (Mask & EvtMaskPrm1)
        H = Mix(H, uint64_t(M.nPrm1));
    if (Mask & EvtMaskPrm2)
        H = Mix(H, uint64_t(M.nPrm2));
    if (Mask & EvtMaskPrm3)
        H = Mix(H, uint64_t(M.nPrm3));
    if (Mask & EvtMaskPrm4)
        H = Mix(H, uint64_t(M.nPrm4));
    if (Mask & EvtMaskPrm5)
        H = Mix(H, DoubleKey(M.fPrm5));
    if (Mask & EvtMaskPrm6)
        H = Mix(H, DoubleKey(M.fPrm6));
    H ^= H >> 33;
    H *= 0xFF51AFD7ED558CCDULL;
    return H ^ (H >> 33);
}

uint16_t CollapseMask(const tServerEP &S)
{
    return S.wPrmMask & kMaskBits;
}

uint32_t Append(const tMessageEP &M)
{
    EvtQueue.Slots.push_back(TSlot{M, kNone, true});
    ++EvtQueue.Count;
    // The slot number holds only until the queue is compacted or swapped.
    return uint32_t(EvtQueue.Slots.size() - 1);
}

// Chains every waiting event again under the servers' current masks.
void RebuildIndex()
{
    EvtIndex.Clear();
    std::vector<TSlot> &Slots = EvtQueue.Slots;
    // Going up through the slots makes each chain run from the oldest event to the newest. Nothing
    // is collapsed here: events that became equal through a new mask all stay waiting, which is
    // how a chain can have more than one member.
    for (uint32_t i = 0; i < Slots.size(); ++i) {
        TSlot &Slot = Slots[i];
        Slot.NextSame = kNone;
        if (!Slot.Live)
            continue;
        const tServerEP &S = *EvtServers[size_t(Slot.Msg.hServerEP)];
        const uint16_t Mask = CollapseMask(S);
        if (!S.bIsCollapseEventsEP || !Collapsible(Slot.Msg, Mask))
            continue;
        const uint64_t H = KeyHash(Slot.Msg, Mask);
        auto Same = [&](uint32_t j) { return SameKey(Slots[j].Msg, Slot.Msg, Mask); };
        if (TCollapseIndex::TEntry *E = EvtIndex.Find(H, Same)) {
            Slots[E->Tail].NextSame = i;
            E->Tail = i;
        } else {
            EvtIndex.Insert(H, i);
        }
    }
}

// Bounds the dead slots by the live ones, so that a burst of collapsing
// posts between two deliveries keeps the queue small.
void CompactIfSparse()
{
    std::vector<TSlot> &Slots = EvtQueue.Slots;
    const size_t Dead = Slots.size() - size_t(EvtQueue.Count);
    // With 100 live slots, compaction starts at 4096 dead ones; with 10000 live slots it takes
    // 10001. The cost of a pass is thus spread over the many posts that made it necessary.
    if (Dead < kCompactSlack || Dead <= size_t(EvtQueue.Count))
        return;
    std::erase_if(Slots, [](const TSlot &Slot) { return !Slot.Live; });
    // Erasing shifts the slots, so the numbers held in the index and in NextSame no longer fit.
    RebuildIndex();
}

void EvtSwapQueues()
{
    std::swap(EvtQueue, EvtDispatchQueue);
    // The index refers to slots of the queue that has just moved to the dispatch side, while the
    // new posting queue is empty.
    EvtIndex.Clear();
    EvtDispatchedOnce = true;
}

void EvtReportException(const tMessageEP &M, std::exception_ptr Error) noexcept
{
    // A hook that returns normally replaces the log entry. Since neither a failing hook nor a
    // failing log lets an exception out, the dispatch can go on with the next event.
    if (EvtExceptionHook) {
        try {
            EvtExceptionHook(M, Error);
            return;
        } catch (...) {
            // fall back to the log below
        }
    }
    try {
        const QString Server =
            EvtValidServer(M.hServerEP) ? EvtServers[size_t(M.hServerEP)]->NameServerEP : QString();
        qWarning().noquote() << QStringLiteral("Event %1 of server \"%2\": a client raised: %3")
                                    .arg(qint64(M.EventID))
                                    .arg(Server, EvtExceptionText(Error));
    } catch (...) {
    }
}

void EvtReset()
{
    EvtServers.clear();
    EvtServers.shrink_to_fit();
    EvtQueue = TQueue();
    EvtDispatchQueue = TQueue();
    EvtIndex.Release();
    EvtPostingEnabled = true;
    EvtDispatchBusy = false;
    EvtDispatchedOnce = false;
}

} // namespace

void EvtInit()
{
    EvtReset();
}

void EvtDone()
{
    EvtReset();
}

void EvtInitialize() {}

void EvtFinalize() {}

intptr_t EvtFindServer(const QString &Name)
{
    for (size_t i = 0; i < EvtServers.size(); ++i)
        if (EvtServers[i]->NameServerEP == Name)
            return intptr_t(i);
    return -1;
}

intptr_t EvtRegisterServer(const QString &Name)
{
    // Registering a known name gives back its handle and leaves its settings and clients as they
    // are.
    const intptr_t Found = EvtFindServer(Name);
    if (Found >= 0)
        return Found;
    auto S = std::make_unique<tServerEP>();
    S->NameServerEP = Name;
    EvtServers.push_back(std::move(S));
    return intptr_t(EvtServers.size() - 1);
}

bool EvtSetParamMask(intptr_t hServer, uint16_t Mask)
{
    if (!EvtValidServer(hServer))
        return false;
    tServerEP &S = *EvtServers[size_t(hServer)];
    // Chains depend on the key bits alone, so another change of the mask, or one with nothing
    // waiting, needs no rebuild.
    const bool KeyChanged = CollapseMask(S) != (Mask & kMaskBits);
    S.wPrmMask = Mask;
    if (KeyChanged && EvtQueue.Count > 0)
        RebuildIndex();
    return true;
}

bool EvtSetExcludeFilter(intptr_t hServer, const std::vector<int32_t> &EventIDs)
{
    if (!EvtValidServer(hServer))
        return false;
    // The filters are consulted when an event is posted. Events already waiting stay, and EvtSend
    // does not look at the filters.
    EvtServers[size_t(hServer)]->ExcludeFilterEvent = EventIDs;
    return true;
}

bool EvtSetIncludeFilter(intptr_t hServer, const std::vector<int32_t> &EventIDs)
{
    if (!EvtValidServer(hServer))
        return false;
    EvtServers[size_t(hServer)]->IncludeFilterEvent = EventIDs;
    return true;
}

int32_t EvtFindClient(intptr_t hServer, const QString &Name)
{
    if (!EvtValidServer(hServer))
        return -1;
    const std::deque<tClientEP> &Clients = EvtServers[size_t(hServer)]->ClientsEP;
    for (size_t i = 0; i < Clients.size(); ++i)
        if (Clients[i].NameClientEP == Name)
            return int32_t(i);
    return -1;
}

int32_t EvtRegisterClient(intptr_t hServer, const QString &ClientName, tEventFunc Callback)
{
    if (!EvtValidServer(hServer))
        return -1;
    // For a name already present the old callback stays and the new one is dropped.
    const int32_t Found = EvtFindClient(hServer, ClientName);
    if (Found >= 0)
        return Found;
    std::deque<tClientEP> &Clients = EvtServers[size_t(hServer)]->ClientsEP;
    tClientEP C;
    C.NameClientEP = ClientName;
    C.EventFunc = std::move(Callback);
    // Appending to a deque does not move its elements, so a callback may register a client while
    // EvtSend holds a reference to the function being run.
    Clients.push_back(std::move(C));
    return int32_t(Clients.size() - 1);
}

int32_t EvtRegisterClientByName(const QString &ServerName, const QString &ClientName,
                                tEventFunc Callback)
{
    // An unknown server name gives -1, which EvtRegisterClient refuses.
    return EvtRegisterClient(EvtFindServer(ServerName), ClientName, std::move(Callback));
}

bool EvtPost(intptr_t hServer, intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3,
             intptr_t nPrm4, double fPrm5, double fPrm6, uint32_t Ticket)
{
    if (!EvtPostingEnabled || !EvtValidServer(hServer))
        return false;
    // Ticket 0 stands for the current tick count, here and in EvtSend.
    if (Ticket == 0)
        Ticket = EvtTickCount();
    const tServerEP &S = *EvtServers[size_t(hServer)];
    // The exclude list is asked first, so a number in both lists is refused. An empty include list
    // admits every number.
    if (!S.ExcludeFilterEvent.empty() && Holds(S.ExcludeFilterEvent, EventID))
        return false;
    if (!S.IncludeFilterEvent.empty() && !Holds(S.IncludeFilterEvent, EventID))
        return false;

    const tMessageEP M{hServer, EventID, nPrm1, nPrm2, nPrm3, nPrm4, fPrm5, fPrm6, Ticket};
    const uint16_t Mask = CollapseMask(S);
    if (!S.bIsCollapseEventsEP || !Collapsible(M, Mask)) {
        if (EvtQueue.Count >= EvtQueueMax)
            return false;
        Append(M);
        return true;
    }

    // Must run before the lookup, because it renumbers the slots that E and its chain refer to.
    CompactIfSparse();
    const uint64_t H = KeyHash(M, Mask);
    auto Same = [&](uint32_t j) { return SameKey(EvtQueue.Slots[j].Msg, M, Mask); };
    if (TCollapseIndex::TEntry *E = EvtIndex.Find(H, Same)) {
        // The first waiting copy goes; the new one joins the end of the queue
        // and of its key's chain. This never meets the cap.
        TSlot &Old = EvtQueue.Slots[E->Head];
        Old.Live = false;
        --EvtQueue.Count;
        // Read before Append, which may reallocate the slots and leave Old dangling.
        const uint32_t Next = Old.NextSame;
        const uint32_t New = Append(M);
        // If the removed event was the only one of its key, the new slot starts the chain over.
        // Otherwise it goes behind the tail and the second event becomes the head: a chain 3, 7
        // with new slot 9 becomes 7, 9.
        if (Next == kNone) {
            E->Head = New;
        } else {
            EvtQueue.Slots[E->Tail].NextSame = New;
            E->Head = Next;
        }
        E->Tail = New;
        return true;
    }
    if (EvtQueue.Count >= EvtQueueMax)
        return false;
    EvtIndex.Insert(H, Append(M));
    return true;
}

bool EvtSend(intptr_t hServer, intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3,
             intptr_t nPrm4, double fPrm5, double fPrm6, uint32_t Ticket)
{
    if (!EvtValidServer(hServer))
        return false;
    tServerEP &S = *EvtServers[size_t(hServer)];
    // A callback that sends to the server now calling it gets false, and no client is called; this
    // stops endless recursion.
    if (S.bIsServerBusy)
        return false;
    if (Ticket == 0)
        Ticket = EvtTickCount();

    // The destructor clears the flag even when a client throws, so the server can be sent to
    // again.
    struct TBusy {
        tServerEP &S;
        explicit TBusy(tServerEP &Server) : S(Server) { S.bIsServerBusy = true; }
        ~TBusy() { S.bIsServerBusy = false; }
    } Busy(S);

    // Clients registered by a callback are not called by this send.
    const size_t n = S.ClientsEP.size();
    // True only if there is at least one client and none returned false. A false does not keep the
    // later clients from being called, and a client without a function is passed over.
    bool Result = n > 0;
    for (size_t i = 0; i < n; ++i) {
        const tEventFunc &F = S.ClientsEP[i].EventFunc;
        if (F && !F(EventID, nPrm1, nPrm2, nPrm3, nPrm4, fPrm5, fPrm6, Ticket))
            Result = false;
    }
    return Result;
}

void EvtDispatch()
{
    // A dispatch started from a callback returns at once; a swap in mid-loop would exchange the
    // slots being walked.
    if (EvtDispatchBusy)
        return;
    EvtDispatchBusy = true;
    struct TBusy {
        ~TBusy() { EvtDispatchBusy = false; }
    } Busy;

    EvtSwapQueues();
    std::vector<TSlot> &Slots = EvtDispatchQueue.Slots;
    for (size_t i = 0; i < Slots.size(); ++i) {
        if (!Slots[i].Live)
            continue;
        // Off the queue before the send: an exception cannot bring it back.
        const tMessageEP M = Slots[i].Msg;
        // Copied to M first, then marked dead, so the send works on data that does not depend on
        // the queue.
        Slots[i].Live = false;
        --EvtDispatchQueue.Count;
        try {
            EvtSend(M.hServerEP, M.EventID, M.nPrm1, M.nPrm2, M.nPrm3, M.nPrm4, M.fPrm5, M.fPrm6,
                    M.dwTicket);
        } catch (...) {
            EvtReportException(M, std::current_exception());
        }
    }
    // The buffer keeps its capacity and receives the posts after the next swap.
    EvtDispatchQueue.Clear();
}

bool EvtWaitDispatch(int32_t TimeoutMs)
{
    // Within a callback no further dispatch can start, so waiting for one would only use up the
    // timeout.
    if (EvtDispatchBusy)
        return false;
    EvtDispatchedOnce = false;
    using Clock = std::chrono::steady_clock;
    // A negative timeout counts as 0. The hook still runs once then, because the time is tested
    // after it.
    const Clock::time_point End = Clock::now() + std::chrono::milliseconds(std::max(TimeoutMs, 0));
    for (;;) {
        if (TimerIdleHook)
            TimerIdleHook();
        // Any dispatch counts, even one that found an empty queue.
        if (EvtDispatchedOnce)
            return true;
        if (Clock::now() >= End)
            return false;
        TimerSleep(1); // the hook runs the timer; no need to spin a core
    }
}

void EvtDisable()
{
    // Stops new posts only; waiting events can still be dispatched, and EvtSend works as before.
    EvtPostingEnabled = false;
}

void EvtEnable()
{
    EvtPostingEnabled = true;
}

QString EvtExceptionText(std::exception_ptr Error)
{
    if (!Error)
        return QString();
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception &E) {
        return QString::fromLocal8Bit(E.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

bool EvtIsPostingEnabled()
{
    return EvtPostingEnabled;
}

bool EvtIsDispatchBusy()
{
    return EvtDispatchBusy;
}

int32_t EvtServerCount()
{
    return int32_t(EvtServers.size());
}

const tServerEP *EvtGetServer(intptr_t hServer)
{
    return EvtValidServer(hServer) ? EvtServers[size_t(hServer)].get() : nullptr;
}

int32_t EvtQueueCount()
{
    // Events taken over by a running dispatch are no longer counted here, nor listed by
    // EvtQueueItems.
    return EvtQueue.Count;
}

tMsgBuffEP EvtQueueItems()
{
    tMsgBuffEP Items;
    Items.reserve(size_t(EvtQueue.Count));
    for (const TSlot &Slot : EvtQueue.Slots)
        if (Slot.Live)
            Items.push_back(Slot.Msg);
    return Items;
}

// ---------------------------------------------------------------------------
// The channels of an image buffer.

namespace {
bool BuffEvent(bool Send, intptr_t Server, tImgBuff *Buff, intptr_t EventID, intptr_t Index,
               intptr_t nPrm3, intptr_t nPrm4, double fPrm5, double fPrm6)
{
    const auto Deliver = Send ? EvtSend : EvtPost;
    // The buffer travels as the first parameter and Index as the second, so those two mask bits
    // decide whether posts for different buffers or indexes may collapse. The last 0 asks for a
    // ticket of the current time.
    return Deliver(Server, EventID, EvtBufPrm(Buff), Index, nPrm3, nPrm4, fPrm5, fPrm6, 0);
}
} // namespace

bool EvtPostBuf(tImgBuff *Buff, TBufEvent EventID, intptr_t Index, intptr_t nPrm3, intptr_t nPrm4,
                double fPrm5, double fPrm6)
{
    // Buff must not be null, as its server handle is read here. The four wrappers differ only in
    // that handle and in posting or sending; an invalid handle gives false.
    return BuffEvent(false, Buff->BufferServerID, Buff, EventID, Index, nPrm3, nPrm4, fPrm5, fPrm6);
}

bool EvtSendBuf(tImgBuff *Buff, TBufEvent EventID, intptr_t Index, intptr_t nPrm3, intptr_t nPrm4,
                double fPrm5, double fPrm6)
{
    return BuffEvent(true, Buff->BufferServerID, Buff, EventID, Index, nPrm3, nPrm4, fPrm5, fPrm6);
}

bool EvtPostWnd(tImgBuff *Buff, TWndEvent EventID, intptr_t Index, intptr_t nPrm3, intptr_t nPrm4,
                double fPrm5, double fPrm6)
{
    return BuffEvent(false, Buff->WindowServerID, Buff, EventID, Index, nPrm3, nPrm4, fPrm5, fPrm6);
}

bool EvtSendWnd(tImgBuff *Buff, TWndEvent EventID, intptr_t Index, intptr_t nPrm3, intptr_t nPrm4,
                double fPrm5, double fPrm6)
{
    return BuffEvent(true, Buff->WindowServerID, Buff, EventID, Index, nPrm3, nPrm4, fPrm5, fPrm6);
}
