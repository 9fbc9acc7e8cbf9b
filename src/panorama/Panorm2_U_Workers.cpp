// The align's worker pool: how many workers, how the tiles and links are
// dealt to them, the units they run, and the wait that keeps the driver's
// progress alive.
#include "panorama/Panorm2_U.h"

#include "core/Errors_L.h"
#include "core/Service_L.h"
#include "imagebuffer/Thread_L.h"
#include "services/LanguageTranslator_L.h"

#include <algorithm>
#include <exception>

// Finished units of all lists, added to by several workers at once. A unit is a whole item for
// filter and contrast, but one level for reduce and merge.
std::atomic<int64_t> PnrmWorkDone{0};
// Zero lets the align go on. Worker threads do not read it: Wait sees it and stops them.
int32_t PnrmCancelled = 0;
int32_t PnrmAligning = 0;

namespace {

// Between two looks at the progress: short, so that Cancel is seen soon.
constexpr int32_t PnrmPollMs = 20;

// Go() is asked after every unit (and between filters).
void RunList(TPnrmWorkList *L, const std::function<bool()> &Go)
{
    switch (L->Kind) {
    case TPnrmWorkList::Filter:
        for (PPnrmItem I : L->Items) {
            const bool Whole = PanormFilterUnit(*I, L->Filters, L->Radius, Go);
            if (!Whole)
                break;
            PnrmWorkDone.fetch_add(1);
            if (!Go())
                break;
        }
        break;
    case TPnrmWorkList::Reduce:
        // A worker makes its tiles' levels alone, so that it also first
        // touches their pages, and a level is made while its source is warm.
        for (PPnrmItem I : L->Items)
            if (!PanormReduceUnit(*I, 1, [&] {
                    PnrmWorkDone.fetch_add(1);
                    return Go();
                }))
                break;
        break;
    case TPnrmWorkList::Contrast:
        for (PPnrmItem I : L->Items) {
            PanormCalcContrast(I);
            PnrmWorkDone.fetch_add(1);
            if (!Go())
                break;
        }
        break;
    case TPnrmWorkList::Merge:
        for (PContrastChainItem Link : L->Links)
            if (!PanormMergeUnit(*Link, [&] {
                    PnrmWorkDone.fetch_add(1);
                    return Go();
                }))
                break;
        break;
    }
}

uint32_t PnrmWorker(uintptr_t Slot)
{
    // The parameter is the list's address inside the pool's FLists, so that vector must not change
    // while a worker runs.
    if (auto *L = static_cast<TPnrmWorkList *>(ThreadGetParam(int32_t(Slot))))
        RunList(L, [Slot] { return !ThreadStopRequested(int32_t(Slot)); });
    return 0;
}

} // namespace

void PanormCancelAlign()
{
    PnrmCancelled = -1;
}

// A negative ThreadsCountMax stands for the processor count. Half the tile count is a further
// limit: 8 processors and 5 tiles give 2 workers, a single tile gives 0.
int32_t PanormAlignWorkerCount(int32_t TileTotal)
{
    const int32_t P = int32_t(SvcProcessorCount());
    int32_t T = ThreadsCountMax >= 0 ? ThreadsCountMax : P;
    T = std::min(T, P);
    return std::min(T, TileTotal / 2);
}

// Deals round robin: 7 units to 3 workers give 0 3 6, 1 4 and 2 5. With T of 0 or less there are
// no lists at all.
std::vector<std::vector<int32_t>> PanormDealUnits(int32_t Units, int32_t T)
{
    std::vector<std::vector<int32_t>> Lists(size_t(std::max(T, 0)));
    for (int32_t K = 0; K < Units && T > 0; ++K)
        Lists[size_t(K % T)].push_back(K);
    return Lists;
}

// Runs the filters in their order on the first level. Next is asked after the last one too, so a
// stop there returns false though all have run.
bool PanormFilterUnit(TPnrmItem &Item, const std::vector<TPnrmFilter> &Filters, int32_t Radius,
                      const std::function<bool()> &Next)
{
    if (Item.hImg.empty())
        return true;
    for (const TPnrmFilter F : Filters) {
        PanormPreFilter(Item.hImg[0], F, Radius);
        if (!Next())
            return false;
    }
    return true;
}

// Levels go upward from 1, so a level that serves as source for a later one is already made; level
// 0 is the input.
bool PanormReduceUnit(TPnrmItem &Item, int32_t Workers, const std::function<bool()> &Next)
{
    const TPnrmScheme *S = PnrmCurScheme;
    if (!S)
        return true;
    for (int32_t Lv = 1; Lv < S->nPnrmZoomLevelNum && size_t(Lv) < Item.hImg.size(); ++Lv) {
        int32_t Source = 0, Factor = 1;
        PanormLevelSource(*S, Lv, Source, Factor);
        const int32_t From = Item.hImg[size_t(Source)], To = Item.hImg[size_t(Lv)];
        const bool Ok = S->nPnrmZoomType == pzSumming ? PanormReduceSum(From, To, Factor, Workers)
                                                       : PanormReduceResample(From, To, Factor, Workers);
        // Thrown on a worker thread, this reaches the driver through the pool's Wait.
        if (!Ok)
            PanormNoMemory();
        if (!Next())
            return false;
    }
    return true;
}

void PanormNoMemory()
{
    throw EPictoraError(LngTranslate(QStringLiteral("<$Not enough memory to perform operation$>")).toStdString());
}

bool PanormMergeUnit(TContrastChainItem &Link, const std::function<bool()> &Next)
{
    const TPnrmScheme *S = PnrmCurScheme;
    // Positions index rows first, Y then X. One outside PnrmItems gives null, and its link is then
    // passed over.
    const auto Item = [](TPoint P) -> TPnrmItem * {
        if (P.Y < 0 || P.X < 0 || size_t(P.Y) >= PnrmItems.size() || size_t(P.X) >= PnrmItems[size_t(P.Y)].size())
            return nullptr;
        return &PnrmItems[size_t(P.Y)][size_t(P.X)];
    };
    TPnrmItem *M = Item(Link.MasterPos), *Sl = Item(Link.SlavePos);
    if (!S || !M || !Sl)
        return true;
    // Works from the highest level down to 0 with one Prev for them all. A level missing in either
    // tile is skipped but still reported through Next, so it counts in the progress.
    int32_t Prev = -1;
    for (int32_t L = S->nPnrmZoomLevelNum - 1; L >= 0; --L) {
        if (size_t(L) < M->hImg.size() && size_t(L) < Sl->hImg.size() && size_t(L) < S->arrPnrmZoomLevelsValue.size())
            PanormFindMerge(M->hImg[size_t(L)], Sl->hImg[size_t(L)], Link.MergeSide,
                            S->arrPnrmZoomLevelsValue[size_t(L)], Sl->Shift, Prev, Link.dMergeCoeff, Link.nMergeArea,
                            Link.RawShift);
        if (!Next())
            return false;
    }
    return true;
}

TPanormPool::~TPanormPool()
{
    try {
        Stop();
    } catch (...) {
    }
}

void TPanormPool::Start(std::vector<TPnrmWorkList> Lists)
{
    Stop();
    // The lists must be in place before the first ThreadAlloc, because workers get pointers to the
    // elements.
    FLists = std::move(Lists);
    FSlots.assign(FLists.size(), -1);
    // These lists wait until the other workers are started, so that both run side by side; Start
    // returns when they are through or cancelled.
    std::vector<size_t> Here;
    for (size_t K = 0; K < FLists.size(); ++K) {
        const int32_t S = ThreadAlloc(&PnrmWorker, &FLists[K]);
        if (S >= 0 && ThreadStartKept(S)) {
            FSlots[K] = S;
        } else {
            if (S >= 0)
                ThreadFree(S);
            Here.push_back(K);
        }
    }
    // A list without a worker runs on this thread, as the worker would.
    for (const size_t K : Here)
        RunList(&FLists[K], [] { return PnrmCancelled == 0; });
}

// Returns true when no worker is left running and false after a cancel; a worker's exception is
// thrown again here. A cancel raised by Poll takes effect in the same round.
bool TPanormPool::Wait(const std::function<void()> &Poll)
{
    for (;;) {
        int32_t Running = -1;
        std::exception_ptr Failure;
        for (const int32_t S : FSlots) {
            if (S < 0)
                continue;
            if (!ThreadHasExited(S)) {
                if (Running < 0)
                    Running = S;
            } else if (!Failure) {
                Failure = ThreadTakeFailure(S);
            }
        }
        if (Failure) {
            // Failure is already held here, because Stop drops what the slots still hold.
            Stop();
            std::rethrow_exception(Failure);
        }
        if (Poll)
            Poll();
        if (PnrmCancelled != 0) {
            Stop();
            return false;
        }
        if (Running < 0)
            return true;
        // Sleeps on one running worker; the end of another is seen at the next round.
        ThreadWaitFinishedFor(Running, PnrmPollMs);
    }
}

void TPanormPool::Stop()
{
    for (int32_t &S : FSlots) {
        if (S < 0)
            continue;
        ThreadStop(S, 0);
        ThreadTakeFailure(S);
        ThreadFree(S);
        S = -1;
    }
    // Cleared after the slots are freed, since workers read their lists through pointers.
    FSlots.clear();
    FLists.clear();
}
