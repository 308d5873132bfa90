// Event delivery cost with 50 observers of one type: one map lookup and a walk per event.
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
} // namespace
