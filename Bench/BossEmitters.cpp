// Heap allocations per step of the boss particle emitters once their particle counts have
// settled: the stun projectile's lava and smoke trails behind a moving parent, and the shield's
// inward regrow ring and outward shatter ring (none expected: dead particles are reused).
#include "Game/Objects/Puffets/Abilities/BossEmitters.h"
#include "BaseApplication/GameTime.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Simulation/GameSimulation.h"
#include "Graphics/Management/TextureManager.h"
#include "Platform/Linux/LinuxFileIO.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr float EmitterStepSeconds = 1.0f / 60.0f;
constexpr int WarmUpSteps = 600;

// A shipped game for its texture manager and a frame for the particles.
struct EmitterField
{
    EmitterField() : game(&files)
    {
        files.SetAssetRoot(SKYRALLY_ASSET_ROOT);
        game.Setup(SSimulationSetup());
        frame = game.Registry().m_pTextureManager->GetSpriteInfoPtr("InGame", "pop");
    }

    // Warms the emitter up, moving its parent as a flying fireball moves, then counts.
    void Run(benchmark::State& state, CBossTrailEmitter& emitter)
    {
        emitter.AddSprite(frame);
        emitter.SetParent(&parent);
        GameTime time;
        time.deltaSeconds = EmitterStepSeconds;
        float x = 0.0f;
        const auto step = [&]
        {
            x = x > 400.0f ? 0.0f : x + 2.0f;
            parent.SetXY(x, 100.0f);
            parent.SetAngle(x);
            emitter.Process(time);
        };
        for (int warm = 0; warm < WarmUpSteps; ++warm)
            step();
        RunStepsCountingAllocations(state, step);
        emitter.SetParent(nullptr);
    }

    CLinuxFileIO files;
    CGameSimulation game;
    SSpriteInfo* frame = nullptr;
    CBasePositionableObject parent;
};

EmitterField& SharedEmitterField()
{
    static EmitterField field;
    return field;
}

void BM_LavaTrail(benchmark::State& state)
{
    CBossTrailEmitter lava(&SharedEmitterField().game.Registry(), 0.05f, 10.0f, 10.0f, 1.0f, 50.0f, 1.0f);
    SharedEmitterField().Run(state, lava);
}
BENCHMARK(BM_LavaTrail)->Unit(benchmark::kMicrosecond);

void BM_SmokeTrail(benchmark::State& state)
{
    CBossTrailEmitter smoke(&SharedEmitterField().game.Registry(), 0.01f, 10.0f, 5.0f, 2.0f, 50.0f, 0.5f);
    SharedEmitterField().Run(state, smoke);
}
BENCHMARK(BM_SmokeTrail)->Unit(benchmark::kMicrosecond);

void BM_ShieldRegrowRing(benchmark::State& state)
{
    CBossShieldEmitter regrow(&SharedEmitterField().game.Registry(), 7, true, 0.05f, 100.0f, 0.5f, 150.0f,
                              1.0f);
    SharedEmitterField().Run(state, regrow);
}
BENCHMARK(BM_ShieldRegrowRing)->Unit(benchmark::kMicrosecond);

void BM_ShieldShatterRing(benchmark::State& state)
{
    CBossShieldEmitter shatter(&SharedEmitterField().game.Registry(), 4, false, 0.05f, 30.0f, 0.5f, 150.0f,
                               1.0f);
    SharedEmitterField().Run(state, shatter);
}
BENCHMARK(BM_ShieldShatterRing)->Unit(benchmark::kMicrosecond);
} // namespace
