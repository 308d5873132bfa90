// A frame of the game screen on zedezo_lane with 1,000 puffets and 100 towers: six fixed steps
// through CGameScreen::Process against six bare ProcessGameObjects steps of the same game, and
// the heap allocations of a frame in which nothing is popped and nothing fires.
#include "BaseApplication/GameTime.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Application/SplashStartUpWork.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/PathManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/QuickPlay.h"

#include "Support/AllocationCounter.h"
#include "Support/BenchGameScreen.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
constexpr int Puffets = 1000;
constexpr int Towers = 100;
constexpr int StepsPerFrame = 6;
// Far more than any shot takes: nothing pops, so the count stays.
constexpr float PuffetHealth = 1.0e9f;
// A pass of the lane is rewound to here once a puffet is past this share of it.
constexpr float RewindShare = 0.9f;

// The game on zedezo_lane, then filled.
struct SBenchGame : SBenchGameScreen
{
    SBenchGame() : SBenchGameScreen("skyrally-bench-game", "zedezo_lane")
    {
        path = registry->m_pPathManager->GetCurrentSpawnPath();
        if (!path)
            std::abort();
        record->m_Health = 1 << 30;
        AddPuffets();
        AddTowers();
    }

    void AddPuffets()
    {
        CPuffetManager& puffets = *registry->m_pPuffetManager;
        for (int i = 0; i < Puffets; ++i)
        {
            std::unique_ptr<CPuffet> puffet = registry->m_pPuffetFactory->InstantiateByName("Red.puffet", 0);
            puffet->Health = PuffetHealth;
            CPuffet* added = puffet.release();
            puffets.Add(added);
            added->PlaceOnPath(path, path->GetLength() * RewindShare * float(i) / float(Puffets));
        }
        puffets.RebuildSpatialLists();
    }

    // Two rows of towers, 30 points either side of the lane, spread along it.
    void AddTowers()
    {
        CTowerManager& towers = *registry->m_pTowerManager;
        for (int i = 0; i < Towers; ++i)
        {
            std::unique_ptr<CBaseTower> tower =
                registry->m_pTowerFactory->InstantiateByName("ZodaZuzeve.tower", 0);
            const float along = path->GetLength() * (float(i / 2) + 0.5f) / float(Towers / 2);
            const auto point = path->GetPositionAtDistance(along);
            tower->SetXY(point.position.x, point.position.y + (i % 2 ? 30.0f : -30.0f));
            tower->SeedRandom(1);
            towers.Add(tower.release());
        }
        towers.SortTowers();
    }

    // Puffets near the end walk the lane again, so none escapes and the count stays.
    void RewindPuffets()
    {
        for (CPuffet* puffet : registry->m_pPuffetManager->GetObjects())
            if (puffet->GetDistance() > path->GetLength() * RewindShare)
                puffet->PlaceOnPath(path, puffet->GetDistance() - path->GetLength() * (RewindShare - 0.1f));
    }

    // Towers see nothing camo: with every puffet camo no shot is fired.
    void HideFromTowers(bool hidden)
    {
        for (CPuffet* puffet : registry->m_pPuffetManager->GetObjects())
            puffet->ActiveEffects = hidden ? puffet->ActiveEffects | StatusEffect::Camo
                                           : puffet->ActiveEffects & ~uint32_t(StatusEffect::Camo);
    }

    CPath* path = nullptr;
};

SBenchGame& SharedBenchGame()
{
    static SBenchGame bench;
    return bench;
}

GameTime FrameTime(float seconds)
{
    GameTime time;
    time.deltaSeconds = seconds;
    return time;
}

void BM_GameScreenProcess(benchmark::State& state)
{
    SBenchGame& bench = SharedBenchGame();
    bench.HideFromTowers(false);
    const GameTime frame = FrameTime(StepsPerFrame * CGameScreen::DefaultTickLength);
    for (auto _ : state)
    {
        bench.screen->Process(frame);
        state.PauseTiming();
        bench.RewindPuffets();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GameScreenProcess)->Unit(benchmark::kMillisecond);

void BM_BareProcessGameObjects(benchmark::State& state)
{
    SBenchGame& bench = SharedBenchGame();
    bench.HideFromTowers(false);
    const GameTime step = FrameTime(CGameScreen::DefaultTickLength);
    for (auto _ : state)
    {
        for (int i = 0; i < StepsPerFrame; ++i)
            bench.registry->ProcessGameObjects(step);
        state.PauseTiming();
        bench.RewindPuffets();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareProcessGameObjects)->Unit(benchmark::kMillisecond);

void BM_QuietFrameAllocations(benchmark::State& state)
{
    SBenchGame& bench = SharedBenchGame();
    bench.HideFromTowers(true);
    const GameTime frame = FrameTime(StepsPerFrame * CGameScreen::DefaultTickLength);
    // Shots already in the air land first.
    for (int i = 0; i < 30; ++i)
        bench.screen->Process(frame);
    RunStepsCountingAllocations(state,
                                [&]
                                {
                                    bench.screen->Process(frame);
                                    bench.RewindPuffets();
                                });
}
BENCHMARK(BM_QuietFrameAllocations)->Unit(benchmark::kMillisecond);
} // namespace
