// A co-op game tick of 200 aimed objects (150 towers, 50 aircraft) sent and received, each against
// a reference that copies the same bytes through a reused buffer. Sending runs from the record to
// the message the network queue hands its connection at its flush (the queue has a partner link
// and no connection manager, so nothing leaves the process); receiving runs from the message the
// queue gives the game to the record an observer is handed. Counter: heap allocations per step.
#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Game/Events/CoopMessages.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace
{
constexpr int TowerEntries = 150;
constexpr int AircraftEntries = 50;

SGameNetTick BusyTick()
{
    SGameNetTick tick;
    tick.Cash = 12345.5;
    for (int i = 0; i < TowerEntries; ++i)
        tick.Towers.push_back({i + 1, 10.0f + float(i), -4.5f * float(i)});
    for (int i = 0; i < AircraftEntries; ++i)
        tick.Aircraft.push_back({1000 + i, 0.25f * float(i), 80.0f - float(i)});
    return tick;
}

// A partner link as the lobby hands it over, with no connection manager behind it.
struct SLinkedQueue
{
    SLinkedQueue()
    {
        queue.OnLegacyDelegateAttached(Link);
        queue.OnLegacyConnected(Link);
    }
    static constexpr uint64_t Link = 1;
    CLegacyNetworkQueue queue{nullptr, 1446, true, false, 60.0f, 1.0e9f};
    // A frame long enough for the queue's flush to fall due every time.
    const GameTime frame{.deltaSeconds = 1.0f / 30.0f};
};

struct STickReader : CObserver<CGameNetworkEvent<eNET_GameNetTick>>
{
    void HandleEvent(CGameNetworkEvent<eNET_GameNetTick>* event) override
    {
        entries += event->m_pRecord->Towers.size() + event->m_pRecord->Aircraft.size();
    }
    size_t entries = 0;
};

void BM_TickSend(benchmark::State& state)
{
    SLinkedQueue link;
    const SGameNetTick tick = BusyTick();
    RunStepsCountingAllocations(state,
                                [&]
                                {
                                    SendNetworkEvent(tick, &link.queue);
                                    link.queue.Process(0, link.frame);
                                });
    if (link.queue.GetDroppedCount() != 0)
        state.SkipWithError("the queue dropped ticks");
}
BENCHMARK(BM_TickSend);

void BM_TickReceive(benchmark::State& state)
{
    CEventManager events;
    STickReader reader;
    reader.Subscribe(&events);
    const CNetworkMessage received = GameEventMessageOf(BusyTick());
    RunStepsCountingAllocations(state, [&] { NetworkMessageTranslator(&events, received); });
    if (reader.entries != size_t(state.iterations()) * (TowerEntries + AircraftEntries))
        state.SkipWithError("ticks were not delivered whole");
}
BENCHMARK(BM_TickReceive);

// The floor both ways: the message's bytes copied into a buffer that is kept.
void BM_TickCopyReference(benchmark::State& state)
{
    const CNetworkMessage message = GameEventMessageOf(BusyTick());
    std::vector<uint8_t> buffer(message.GetSize());
    for (auto _ : state)
    {
        std::memcpy(buffer.data(), message.GetData(), message.GetSize());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * message.GetSize());
}
BENCHMARK(BM_TickCopyReference);
} // namespace
