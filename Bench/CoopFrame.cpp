// A frame of the game screen on z_factor with 500 puffets and 100 towers, as a co-op host plays it
// (half the towers the partner's, a tick of the game built every sixth fixed step and handed to
// a network queue with a partner link, one tick of the partner applied for each of ours) against
// the same frame of a one-player game. An iteration is six frames of one fixed step each; the
// co-op run's "ratio" counter is its median time over the one-player run's. The allocation
// benchmark counts the heap allocations the frames make on their own thread, of a tick (built,
// sent, and the partner's applied) and of the frames without one, in both games; what the
// network threads beside them allocate meanwhile (the game's writing the ticks out, the partner
// sink's reading them) lands in no frame of its own and is counted per tick apart.
#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/PathManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Networking/Core/ConnectionManager.h"
#include "Networking/Core/NetworkConfig.h"
#include "Networking/Legacy/LegacyNetConnectionManager.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"

#include "Support/AllocationCounter.h"
#include "Support/BenchGameFill.h"
#include "Support/BenchGameScreen.h"
#include "Support/BenchTiming.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int Puffets = 500;
constexpr int Towers = 100;
constexpr int FramesPerTick = 6;
// The local towers whose aim moves each tick, so that every tick has entries to send.
constexpr int AimedTowers = 5;

// The partner's end of the link: a server on loopback that takes whatever arrives and answers
// nothing but its connection's keepalives.
struct SPartnerSink : IConnectionDelegate
{
    SPartnerSink() : manager(std::make_shared<CConnectionManager>(nullptr, nullptr, config))
    {
        manager->StartNetworkThread();
        port = manager->GetLocalPort(manager->Listen("127.0.0.1", 0, Transport::eKind::Tcp, self));
    }
    ~SPartnerSink() override { manager->Shutdown(); }
    void OnMessageReceived(ConnectionHandle, CNetworkMessage&) override {}

    CNetworkConfig config;
    // The manager holds its delegates shared: this one lives as long as the sink.
    std::shared_ptr<IConnectionDelegate> self{this, [](IConnectionDelegate*) {}};
    std::shared_ptr<CConnectionManager> manager;
    uint16_t port = 0;
};

// The game on z_factor, one-player or as the co-op host, then filled. The sink is made before the
// game and goes after it, since the game screen drops its link as it goes.
struct SCoopFrameGame : SPartnerSink, SBenchGameScreen
{
    explicit SCoopFrameGame(bool coopGame)
        : SBenchGameScreen(coopGame ? "skyrally-bench-coop-frame" : "skyrally-bench-solo-frame", "z_factor",
                           {},
                           [coopGame](SGameScreenPacket& packet)
                           {
                               packet.isCoop = coopGame;
                               packet.localPlayerIndex = 0;
                           }),
          coop(coopGame)
    {
        path = registry->m_pPathManager->GetCurrentSpawnPath();
        if (!path)
            std::abort();
        record->m_Health = 1 << 30;
        if (coop)
            LinkToPartner();
        AddPuffets();
        AddTowers();
        partnerTick = GameEventMessageOf(PartnerTick());
        // The start's saves of the profile come too close together for the last to be written at
        // once: it is written now rather than in a measured frame.
        screen->m_pPlayerProfile->Flush(registry->m_pFileIO);
    }

    // The link on the launcher's own connection manager and network queue, as a quick match hands
    // it over; then the partner has loaded.
    void LinkToPartner()
    {
        legacy = CLegacyNetConnectionManager::GetInstance();
        queue = screen->m_pLegacyNetworkQueue;
        if (!legacy || !queue || port == 0)
            std::abort();
        legacy->SetConnectionDelegate(legacy->Connect("127.0.0.1", port, nullptr), queue);
        for (int i = 0; i < 2000 && !queue->IsConnected(); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            legacy->Process(frame);
        }
        if (!queue->IsConnected())
            std::abort();
        NetworkMessageTranslator(registry->m_pEventManager, GameEventMessageOf(SOpponentLoaded{}));
    }

    void AddPuffets() { AddBenchPuffets(*registry, *path, Puffets); }

    // In the co-op game every other tower is the partner's, with an id from the partner's end of
    // the range.
    void AddTowers()
    {
        AddBenchTowers(*registry, *path, "ZodaZuzeve.tower", Towers,
                       [this](CBaseTower& tower, int index)
                       {
                           if (coop && index % 2 == 1)
                           {
                               tower.m_PlayerSlot = 1;
                               tower.SetTowerId(static_cast<int32_t>(CoopSideOneLastTowerId) - index);
                               partnerTowers.push_back(&tower);
                           }
                           else
                               localTowers.push_back(&tower);
                       });
    }

    // Every partner tower's aim, where it already looks.
    SGameNetTick PartnerTick() const
    {
        SGameNetTick tick;
        tick.Cash = 650.0;
        for (const CBaseTower* tower : partnerTowers)
            tick.Towers.push_back({tower->GetTowerId(), 0.0f, -10.0f});
        return tick;
    }

    // A few local towers aim anew, for the next tick to carry.
    void AimLocalTowers()
    {
        for (int i = 0; i < AimedTowers; ++i)
        {
            CBaseTower* tower = localTowers[static_cast<size_t>(i)];
            tower->SetTargetPosition(tower->GetX() + float(aim % 3) - 1.0f, tower->GetY() - 10.0f);
        }
        ++aim;
    }
    // The first aimed tower's aim has gone out in a tick since it was set.
    bool TickBuilt() const { return !localTowers.front()->HasTargetPositionChanged(); }

    void RewindPuffets() { RewindBenchPuffets(*registry, *path); }

    void HideFromTowers(bool hidden) { HideBenchPuffets(*registry, hidden); }

    // One frame of one fixed step as the application runs it: the network queue flushes what the
    // last frame sent, the link's events arrive, then the screen.
    void Frame()
    {
        if (coop)
        {
            queue->Process(0, frame);
            legacy->Process(frame);
        }
        screen->Process(frame);
    }
    void ApplyPartnerTick() { NetworkMessageTranslator(registry->m_pEventManager, partnerTick); }

    const bool coop;
    const GameTime frame{.deltaSeconds = CGameScreen::DefaultTickLength};
    CLegacyNetConnectionManager* legacy = nullptr;
    CLegacyNetworkQueue* queue = nullptr;
    CPath* path = nullptr;
    std::vector<CBaseTower*> localTowers;
    std::vector<CBaseTower*> partnerTowers;
    CNetworkMessage partnerTick;
    int aim = 0;
};

std::unique_ptr<SCoopFrameGame> benchGame;

// One game at a time, as the launcher runs one: the one-player game goes before the co-op game
// is made. The last one goes at exit before the engine's singletons that the first one made.
SCoopFrameGame& BenchGame(bool coop)
{
    if (!benchGame || benchGame->coop != coop)
    {
        const bool first = !benchGame;
        benchGame.reset();
        benchGame = std::make_unique<SCoopFrameGame>(coop);
        if (first)
            std::atexit([] { benchGame.reset(); });
    }
    return *benchGame;
}

// The one-player run's median time of six frames, for the co-op run's ratio.
double soloMicroseconds = 0.0;

void BM_SixFrames(benchmark::State& state)
{
    const bool coop = state.range(0) != 0;
    SCoopFrameGame& bench = BenchGame(coop);
    bench.HideFromTowers(false);
    std::vector<double> times;
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.RewindPuffets();
        if (coop)
            bench.AimLocalTowers();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < FramesPerTick; ++i)
            bench.Frame();
        if (coop)
            bench.ApplyPartnerTick();
        times.push_back(Microseconds(start));
    }
    const double median = Median(times);
    state.counters["median_us"] = median;
    if (!coop)
        soloMicroseconds = median;
    else if (soloMicroseconds > 0.0)
        state.counters["ratio"] = median / soloMicroseconds;
    if (coop && (!bench.queue->IsConnected() || bench.queue->GetDroppedCount() != 0))
        state.SkipWithError("the link ended or the queue dropped ticks");
}
BENCHMARK(BM_SixFrames)->ArgName("coop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Frames in which nothing is popped and nothing fires: in the co-op game a tick's allocations (the
// frame that builds it and applies the partner's, and the next, whose queue sends it) against
// those of the other frames, which the one-player game's frames measure alone.
void BM_FrameAllocations(benchmark::State& state)
{
    const bool coop = state.range(0) != 0;
    SCoopFrameGame& bench = BenchGame(coop);
    bench.HideFromTowers(true);
    // Shots already in the air land first.
    for (int i = 0; i < 30 * FramesPerTick; ++i)
        bench.Frame();
    bench.AimLocalTowers();
    long tickAllocations = 0, quietAllocations = 0;
    int64_t ticks = 0, quietFrames = 0;
    bool sending = false;
    const long allBefore = AllocationCount(), ownBefore = ThreadAllocationCount();
    for (auto _ : state)
    {
        for (int i = 0; i < FramesPerTick; ++i)
        {
            const long before = ThreadAllocationCount();
            bench.Frame();
            const bool built = bench.TickBuilt();
            if (built)
                bench.ApplyPartnerTick();
            const long made = ThreadAllocationCount() - before;
            if (built || sending)
                tickAllocations += made;
            else
            {
                quietAllocations += made;
                ++quietFrames;
            }
            sending = built;
            if (built)
            {
                ++ticks;
                bench.AimLocalTowers();
            }
            bench.RewindPuffets();
        }
    }
    state.counters["allocs_per_tick"] = ticks ? double(tickAllocations) / double(ticks) : 0.0;
    state.counters["allocs_per_other_frame"] =
        quietFrames ? double(quietAllocations) / double(quietFrames) : 0.0;
    const long besideFrames = (AllocationCount() - allBefore) - (ThreadAllocationCount() - ownBefore);
    state.counters["network_threads_allocs_per_tick"] = ticks ? double(besideFrames) / double(ticks) : 0.0;
    state.counters["tick_frames"] = double(ticks);
    if (coop && ticks == 0)
        state.SkipWithError("no tick was built");
}
BENCHMARK(BM_FrameAllocations)->ArgName("coop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
