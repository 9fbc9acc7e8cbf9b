// Posting and delivering a full queue of 64000 events, with and without
// collapsing, beside a plain vector append of the same records and a loop
// that calls the same client over them. Items/s count posted events.
#include "services/EventProc_L.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr intptr_t kEvents = EvtQueueMax;

int64_t g_Delivered = 0;

bool Client(intptr_t, intptr_t nPrm1, intptr_t, intptr_t, intptr_t, double, double, uint32_t)
{
    g_Delivered += nPrm1 & 1;
    return true;
}

// The window server as the program sets it up: mask 3, one client.
intptr_t WindowServer()
{
    EvtInit();
    const intptr_t S = EvtRegisterServer(EvtNameWindowServer);
    EvtSetParamMask(S, EvtMaskBufferWindow);
    EvtRegisterClient(S, EvtNameAppClient, Client);
    return S;
}

// Keys: the number of distinct (nPrm1, nPrm2) pairs among the posts; every
// post beyond the first of its key collapses.
void PostAndDeliver(benchmark::State &State, intptr_t Keys)
{
    const intptr_t S = WindowServer();
    for (auto _ : State) {
        for (intptr_t i = 0; i < kEvents; ++i)
            EvtPost(S, 2014, i % Keys, 3, i, 0, 0, 0, uint32_t(i + 1));
        EvtDispatch();
    }
    benchmark::DoNotOptimize(g_Delivered);
    State.SetItemsProcessed(State.iterations() * kEvents);
    EvtDone();
    EvtInit();
}

void BM_EvtPostDeliver_Distinct(benchmark::State &State)
{
    PostAndDeliver(State, kEvents);
}
BENCHMARK(BM_EvtPostDeliver_Distinct)->Unit(benchmark::kMicrosecond);

// Half the posts collapse: the queue carries dead slots into the delivery.
void BM_EvtPostDeliver_HalfCollapse(benchmark::State &State)
{
    PostAndDeliver(State, kEvents / 2);
}
BENCHMARK(BM_EvtPostDeliver_HalfCollapse)->Unit(benchmark::kMicrosecond);

// A repaint storm: 64000 posts over 500 windows, 500 deliveries.
void BM_EvtPostDeliver_Collapse500(benchmark::State &State)
{
    PostAndDeliver(State, 500);
}
BENCHMARK(BM_EvtPostDeliver_Collapse500)->Unit(benchmark::kMicrosecond);

// Baselines over the same records.
void BM_VectorAppend(benchmark::State &State)
{
    std::vector<tMessageEP> Q;
    Q.reserve(size_t(kEvents));
    for (auto _ : State) {
        Q.clear();
        for (intptr_t i = 0; i < kEvents; ++i)
            Q.push_back(tMessageEP{0, 2014, i % kEvents, 3, i, 0, 0, 0, uint32_t(i + 1)});
        benchmark::DoNotOptimize(Q.data());
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * kEvents);
}
BENCHMARK(BM_VectorAppend)->Unit(benchmark::kMicrosecond);

void BM_VectorAppendDeliver(benchmark::State &State)
{
    std::vector<tMessageEP> Q;
    Q.reserve(size_t(kEvents));
    const tEventFunc F = Client;
    for (auto _ : State) {
        Q.clear();
        for (intptr_t i = 0; i < kEvents; ++i)
            Q.push_back(tMessageEP{0, 2014, i % kEvents, 3, i, 0, 0, 0, uint32_t(i + 1)});
        for (const tMessageEP &M : Q)
            F(M.EventID, M.nPrm1, M.nPrm2, M.nPrm3, M.nPrm4, M.fPrm5, M.fPrm6, M.dwTicket);
    }
    benchmark::DoNotOptimize(g_Delivered);
    State.SetItemsProcessed(State.iterations() * kEvents);
}
BENCHMARK(BM_VectorAppendDeliver)->Unit(benchmark::kMicrosecond);

} // namespace
