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
#include "Support/BenchGameFill.h"
#include "Support/BenchGameScreen.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
constexpr int Puffets = 1000;
constexpr int Towers = 100;
// Both timed benchmarks use this count, one as a single delta of six tick lengths and the other as
// six calls of one tick, so an iteration of either covers the same game time.
constexpr int StepsPerFrame = 6;

// The game on zedezo_lane, then filled.
struct SBenchGame : SBenchGameScreen
{
    // The base is built first and supplies registry and record. The path has to be set before the
    // two fills, as both dereference it.
    SBenchGame() : SBenchGameScreen("skyrally-bench-game", "zedezo_lane")
    {
        path = registry->m_pPathManager->GetCurrentSpawnPath();
        // Ends the program even in a build without asserts, before a null path can be
        // dereferenced.
        if (!path)
            std::abort();
        // 1 << 30 is 1,073,741,824, a very large stock of health that still fits a signed 32-bit
        // int.
        record->m_Health = 1 << 30;
        AddPuffets();
        AddTowers();
    }

    void AddPuffets() { AddBenchPuffets(*registry, *path, Puffets); }

    void AddTowers() { AddBenchTowers(*registry, *path, "ZodaZuzeve.tower", Towers); }

    void RewindPuffets() { RewindBenchPuffets(*registry, *path); }

    void HideFromTowers(bool hidden) { HideBenchPuffets(*registry, hidden); }

    CPath* path = nullptr;
};

// The game is built on the first call and then shared, so what one benchmark leaves behind is what
// the next one starts from. Each benchmark therefore sets the puffets' hidden state itself before
// it measures.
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
        // The rewind runs with the timer paused, so only Process counts towards the time.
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
        // Calls the registry directly, without the screen, so the gap to BM_GameScreenProcess is
        // what the screen's own Process adds.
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
    // The thirty warm-up frames below pass 30 x 6 = 180 ticks' worth of time, with no rewind
    // between them.
    const GameTime frame = FrameTime(StepsPerFrame * CGameScreen::DefaultTickLength);
    // Shots already in the air land first.
    for (int i = 0; i < 30; ++i)
        bench.screen->Process(frame);
    // Here the rewind belongs to the step handed over, unlike in the timed benchmarks, where it
    // stays outside the measurement.
    RunStepsCountingAllocations(state,
                                [&]
                                {
                                    bench.screen->Process(frame);
                                    bench.RewindPuffets();
                                });
}
BENCHMARK(BM_QuietFrameAllocations)->Unit(benchmark::kMillisecond);
} // namespace
