// 1,000 glued and burning puffets on zedezo_lane stepping through their effects (speed pass, glue
// corrosion, napalm ticks, movement), against a flat-array loop doing the same work in the same
// file; and the heap allocations a boss slow's trail and a weaken's skulls make per step once
// their pools are warm (none expected).
#include "BaseApplication/GameTime.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/StatusEffects/DamageStatusEffects.h"
#include "Game/Objects/Puffets/StatusEffects/GlueStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/SpeedStatusEffects.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Simulation/GameSimulation.h"
#include "Platform/Linux/LinuxFileIO.h"

#include "Support/AllocationCounter.h"
#include "Support/ZedezoLane.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr int Puffets = 1000;
constexpr float StepSeconds = 1.0f / 60.0f;
// Long enough that no effect runs out and no puffet pops while timed.
constexpr float Endless = 1.0e9f;
constexpr float GlueSpeed = 0.5f;
constexpr float GlueInterval = 2.0f;
constexpr float BurnInterval = 1.0f;

struct Lane : SLoopingRedLane
{
    Lane() : SLoopingRedLane(Puffets) {}
};

Lane& SharedLane()
{
    static Lane lane;
    return lane;
}

void BM_GluedBurningPuffetsStep(benchmark::State& state)
{
    Lane& lane = SharedLane();
    std::vector<std::unique_ptr<CPuffet>> puffets;
    for (int i = 0; i < Puffets; ++i)
    {
        auto& puffet = puffets.emplace_back(std::make_unique<CPuffet>(nullptr, 0.0f, 0.0f));
        puffet->Info = &lane.info;
        puffet->Health = Endless;
        puffet->PlaceOnPath(&lane.path, lane.StartDistance(i));
        puffet->AddStatusEffect(new CGlueStatusEffect(nullptr, 1, Endless, GlueSpeed, GlueInterval, 0.0f),
                                true);
        puffet->AddStatusEffect(new CNapalmStatusEffect(nullptr, nullptr, Endless, BurnInterval), true);
    }
    GameTime time;
    time.deltaSeconds = StepSeconds;
    RunStepsCountingAllocations(state,
                                [&]
                                {
                                    for (auto& puffet : puffets)
                                    {
                                        puffet->Process(time);
                                        puffet->SetDistance(lane.Rewound(puffet->GetDistance()));
                                    }
                                });
}
BENCHMARK(BM_GluedBurningPuffetsStep)->Unit(benchmark::kMicrosecond);

// The same work on plain arrays: both effects' timers and ticks, the glue's factor on the speed,
// the move along the path with the previous location as the hint, and the facing angle.
struct FlatPuffet
{
    float distance = 0.0f;
    float health = Endless;
    float glueLeft = Endless;
    float glueTimer = 0.0f;
    float burnLeft = Endless;
    float burnTimer = 0.0f;
    float angle = 0.0f;
    SPathLocation location;
};

void BM_FlatArrayReference(benchmark::State& state)
{
    Lane& lane = SharedLane();
    std::vector<FlatPuffet> puffets = lane.FlatCrowd<FlatPuffet>();
    const float speed = lane.info.BaseSpeed * (lane.info.SpeedMultiplier + 1.0f);
    RunStepsCountingAllocations(
        state,
        [&]
        {
            for (FlatPuffet& puffet : puffets)
            {
                puffet.glueLeft -= StepSeconds;
                puffet.glueTimer += StepSeconds;
                if (puffet.glueTimer >= GlueInterval)
                {
                    puffet.glueTimer -= GlueInterval;
                    puffet.health -= 1.0f;
                }
                puffet.burnLeft -= StepSeconds;
                puffet.burnTimer += StepSeconds;
                if (puffet.burnTimer >= BurnInterval - 0.0001f)
                {
                    puffet.burnTimer -= BurnInterval;
                    puffet.health -= 1.0f;
                }
                puffet.distance = std::max(0.0f, puffet.distance + StepSeconds * speed * GlueSpeed);
                puffet.location = lane.path.GetPositionAtDistanceFrom(puffet.distance, puffet.location);
                puffet.distance = lane.Rewound(puffet.location.distance);
                float angle = std::atan2(puffet.location.direction.y, puffet.location.direction.x);
                if (angle < 0.0f)
                    angle += 2.0f * std::numbers::pi_v<float>;
                puffet.angle = angle * 180.0f / std::numbers::pi_v<float>;
                benchmark::DoNotOptimize(puffet.health);
            }
        });
}
BENCHMARK(BM_FlatArrayReference)->Unit(benchmark::kMicrosecond);

// A shipped game with a tower to apply effects from (the effects reach the texture manager
// through it) and a VAZI on the lane.
struct EffectField
{
    EffectField() : game(&files)
    {
        files.SetAssetRoot(SKYRALLY_ASSET_ROOT);
        game.Setup(SSimulationSetup());
        game.Registry().m_pGameProfile->m_Cash = 10000.0f;
        std::string refusal;
        tower = game.PlaceTower("ZodaZuzeve", CVec2(196.0f, 216.0f), refusal);
        puffet = game.Registry().m_pPuffetFactory->InstantiateByName("VAZI.puffet", 0);
        puffet->Health = Endless;
    }
    // Steps the effect once per iteration, after a warm-up long enough for its pool to reach its
    // steady size. Only the effect is counted: the puffet's own step is not the effect's.
    void Run(benchmark::State& state, CStatusEffect* effect)
    {
        effect->SetTower(tower);
        puffet->AddStatusEffect(effect, true);
        GameTime time;
        time.deltaSeconds = StepSeconds;
        for (int warm = 0; warm < 120; ++warm)
            effect->Process(time);
        RunStepsCountingAllocations(state, [&] { effect->Process(time); });
    }

    CLinuxFileIO files;
    CGameSimulation game;
    CBaseTower* tower = nullptr;
    std::unique_ptr<CPuffet> puffet;
};

void BM_BossSlowTrail(benchmark::State& state)
{
    EffectField field;
    field.puffet->IsBoss = true;
    field.Run(state, new CBossModifySpeedStatusEffect(StatusEffect::Slow, 1, 10.0f, Endless));
}
BENCHMARK(BM_BossSlowTrail)->Unit(benchmark::kMicrosecond);

void BM_WeakenSkulls(benchmark::State& state)
{
    EffectField field;
    field.Run(state, new CDamageMultiplierStatusEffect(Endless));
}
BENCHMARK(BM_WeakenSkulls)->Unit(benchmark::kMicrosecond);
} // namespace
