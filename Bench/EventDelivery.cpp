// Event delivery cost with 50 observers of one type: one map lookup and a walk per event; and the
// cost of an observer leaving and coming back among many of its type (a puffet's handle does so
// on every pop), which should not grow with their count.
#include "Events/Observer.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
struct TickEvent : IEvent
{
};
struct OtherEvent : IEvent
{
};

struct Counter : CObserver<TickEvent>
{
    void HandleEvent(TickEvent*) override { ++count; }
    long count = 0;
};

// Other event types in the table make the lookup realistic.
struct Bystander : CObserver<OtherEvent>
{
};

void Populate(CEventManager& manager, std::vector<std::unique_ptr<Counter>>& counters,
              std::vector<std::unique_ptr<Bystander>>& bystanders)
{
    for (int i = 0; i < 50; ++i)
    {
        counters.push_back(std::make_unique<Counter>());
        counters.back()->Subscribe(&manager);
        bystanders.push_back(std::make_unique<Bystander>());
        bystanders.back()->Subscribe(&manager);
    }
}

void BM_SendEvent50Observers(benchmark::State& state)
{
    CEventManager manager;
    std::vector<std::unique_ptr<Counter>> counters;
    std::vector<std::unique_ptr<Bystander>> bystanders;
    Populate(manager, counters, bystanders);
    for (auto _ : state)
        manager.SendEvent(new TickEvent);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendEvent50Observers);

void BM_QueuedEvents50Observers(benchmark::State& state)
{
    CEventManager manager;
    std::vector<std::unique_ptr<Counter>> counters;
    std::vector<std::unique_ptr<Bystander>> bystanders;
    Populate(manager, counters, bystanders);
    const int perFrame = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        for (int i = 0; i < perFrame; ++i)
            manager.QueueEvent(new TickEvent);
        manager.ProcessQueuedEvents();
    }
    state.SetItemsProcessed(state.iterations() * perFrame);
}
BENCHMARK(BM_QueuedEvents50Observers)->Arg(1)->Arg(100);

void BM_LeaveAndReturnAmongObservers(benchmark::State& state)
{
    CEventManager manager;
    std::vector<std::unique_ptr<Counter>> counters(static_cast<size_t>(state.range(0)));
    for (auto& counter : counters)
    {
        counter = std::make_unique<Counter>();
        counter->Subscribe(&manager);
    }
    size_t next = 0;
    for (auto _ : state)
    {
        // The earliest subscribers leave in turn, from the front of the list.
        Counter& counter = *counters[next];
        next = (next + 1) % counters.size();
        counter.Unsubscribe(&manager);
        counter.Subscribe(&manager);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeaveAndReturnAmongObservers)->Arg(100)->Arg(10000);
} // namespace
