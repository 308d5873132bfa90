// One pop through the game screen's reactions (cash, rank experience, pop statistics) against a
// reference doing the same sums on plain fields plus one event delivery, and the heap allocations
// of a pop.
#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Profile/PlayerProfileV1.h"

#include "Support/AllocationCounter.h"
#include "Support/BenchGameScreen.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>

namespace
{
// A game on zedezo_lane at round 1 and a Red to pop; the rank cannot rise (no rank-up news).
struct SPopBench : SBenchGameScreen
{
    SPopBench() : SBenchGameScreen("skyrally-bench-pops", "zedezo_lane")
    {
        red = registry->m_pPuffetFactory->InstantiateByName("Red.puffet", 0);
        if (!red)
            std::abort();
        record->m_CurrentRound = 1;
        registry->m_pPlayerProfile->RankProgress.levelEnd = 1.0e18;
    }

    void Pop() { registry->m_pEventManager->SendEvent(new CPuffetPoppedEvent(red.get(), nullptr, false)); }

    std::unique_ptr<CPuffet> red;
};

SPopBench& SharedPopBench()
{
    static SPopBench bench;
    return bench;
}

// The sums of a pop on plain fields, reached through one delivered event.
struct SPlainPopBook : CObserver<CPuffetPoppedEvent>
{
    void HandleEvent(CPuffetPoppedEvent* event) override
    {
        const CPuffet& puffet = *event->Puffet;
        const uint32_t pops = event->DestroyedOutright ? puffet.GetRPE() : 1;
        cash += static_cast<double>(puffet.CashValue * static_cast<float>(pops) * cashModifier * popModifier);
        experience += (round < 70 ? 1.0 : 0.3) * pops;
        popped += pops;
        if (puffet.GetType() & typeMask)
            ++typed;
    }

    double cash = 0.0;
    double experience = 0.0;
    uint64_t popped = 0;
    uint64_t typed = 0;
    float cashModifier = 1.0f;
    float popModifier = 1.0f;
    int32_t round = 1;
    uint32_t typeMask = 0x3c;
};

void BM_PopThroughGameScreen(benchmark::State& state)
{
    SPopBench& bench = SharedPopBench();
    for (auto _ : state)
        bench.Pop();
    benchmark::DoNotOptimize(bench.record->m_Cash);
}
BENCHMARK(BM_PopThroughGameScreen);

void BM_PopOnPlainFields(benchmark::State& state)
{
    SPopBench& bench = SharedPopBench();
    CEventManager events;
    SPlainPopBook book;
    book.Subscribe(&events);
    for (auto _ : state)
        events.SendEvent(new CPuffetPoppedEvent(bench.red.get(), nullptr, false));
    benchmark::DoNotOptimize(book.cash);
}
BENCHMARK(BM_PopOnPlainFields);

// The event itself is made with new (the cash news it brings goes from the stack); the reactions
// add nothing.
void BM_PopAllocations(benchmark::State& state)
{
    SPopBench& bench = SharedPopBench();
    bench.Pop();
    RunStepsCountingAllocations(state, [&] { bench.Pop(); });
}
BENCHMARK(BM_PopAllocations);
} // namespace
