// One warm shot of an upgraded weapon: the factory finds the tree of the weapon's task-upgrade
// counts (built before timing), applies the tower's sub-task switches and clones the enabled top
// level, keyed to the weapon. The reference copies the same task records from a flat array in
// this file, with the same key and pointers, and nothing else. Beside them, the time of a whole
// weapon caching run over the shipped towers, as the game starts one at start-up.
#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Simulation/GameSimulation.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Support/AllocationCounter.h"
#include "Utilities/JsonSpirit.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Three darts fanned out and an area hit, each with sub-tasks, upgraded twice on path A.
constexpr const char* FireWeapon = R"({"Type": "ZodaZuzeve", "TargetRange": 160, "CooldownTime": 0.95,
    "FireDelayTime": 0, "Tasks": [
    {"Type": "Projectile", "NumPersists": 1, "TerminateOnZeroPersists": true, "CollisionType": "Once",
     "Movement": {"Type": "Forward", "Speed": 480, "CutOffDistance": 320},
     "Tasks": [{"Type": "Damage", "DamageType": "Piercing", "Amount": 1}]},
    {"Type": "Projectile", "NumPersists": 1, "TerminateOnZeroPersists": true, "CollisionType": "Once",
     "SpreadAngle": 15, "Movement": {"Type": "Forward", "Speed": 480, "CutOffDistance": 320},
     "Tasks": [{"Type": "Damage", "DamageType": "Piercing", "Amount": 1}]},
    {"Type": "Projectile", "NumPersists": 1, "TerminateOnZeroPersists": true, "CollisionType": "Once",
     "SpreadAngle": -15, "Movement": {"Type": "Forward", "Speed": 480, "CutOffDistance": 320},
     "Tasks": [{"Type": "Damage", "DamageType": "Piercing", "Amount": 1}]},
    {"Type": "AreaOfEffect", "Range": 40, "MaxTargets": 8,
     "Tasks": [{"Type": "Damage", "DamageType": "Explosive", "Amount": 1}]}]})";
constexpr const char* FireUpgrade = R"({"TaskUpgrade": [{"Operation": "SelectByType", "Type": "Projectile"},
    {"Operation": "Adjust", "NumPersists": 1, "Movement": {"Speed": 80}}]})";

// A tower holding the upgraded weapon in slot 0, its tree built.
struct FireField
{
    FireField()
    {
        services.m_pEventManager = &events;
        registry = std::make_unique<CGameSystemPointers>(services, SGameSystemMembers{});
        factory.AssignServices(registry.get(), nullptr, nullptr);
        json_spirit::mValue definition;
        json_spirit::read(FireWeapon, definition);
        info = factory.GetInfo(definition.get_obj(), "ZodaZuzeve/ZodaZuzeve.weapon");
        std::unique_ptr<CWeapon> made = factory.Instantiate(info, 0);
        weapon = made.get();
        weapon->SetTower(&tower, false);
        tower.AddWeaponSlot(std::make_unique<CWeaponSlot>(std::move(made), 0));
        json_spirit::mValue upgrade;
        json_spirit::read(FireUpgrade, upgrade);
        for (int i = 0; i < 2; ++i)
            factory.ApplyUpgrade(weapon, upgrade.get_obj(), 0);
        factory.PrebuildWeaponTasks(*weapon);
        const SWeaponTaskNode& tree = factory.GetUpgradedTree(*info, {2, 0});
        for (const auto& child : tree.Children)
            flat.push_back(child->Task.get());
    }

    // The same records, the same key, the same pointers: only the look-up and the switches differ.
    std::vector<std::unique_ptr<CWeaponTask>> CopyFlat() const
    {
        const SWeaponTaskKey key{2, 0, tower.m_TowerType, static_cast<int32_t>(weapon->Settings.WeaponType),
                                 0};
        std::vector<std::unique_ptr<CWeaponTask>> tasks;
        for (const CWeaponTask* task : flat)
        {
            std::unique_ptr<CWeaponTask> clone = task->Clone();
            clone->m_Key = key;
            clone->SetSystemPointers(weapon->GetSystemPointers());
            tasks.push_back(std::move(clone));
        }
        return tasks;
    }

    IBasePointers services;
    CEventManager events;
    std::unique_ptr<CGameSystemPointers> registry;
    CWeaponFactory factory;
    CBaseTower tower{0};
    SWeaponInfo* info = nullptr;
    CWeapon* weapon = nullptr;
    std::vector<const CWeaponTask*> flat;
};

void BM_WarmShotFromUpgradedTree(benchmark::State& state)
{
    FireField field;
    if (field.factory.CreateWeaponTasks(*field.weapon).size() != field.flat.size())
        state.SkipWithError("the shot and the reference must make the same tasks");
    RunStepsCountingAllocations(
        state, [&] { benchmark::DoNotOptimize(field.factory.CreateWeaponTasks(*field.weapon)); });
}
BENCHMARK(BM_WarmShotFromUpgradedTree)->Unit(benchmark::kMicrosecond);

void BM_FlatArrayCopyReference(benchmark::State& state)
{
    FireField field;
    RunStepsCountingAllocations(state, [&] { benchmark::DoNotOptimize(field.CopyFlat()); });
}
BENCHMARK(BM_FlatArrayCopyReference)->Unit(benchmark::kMicrosecond);

// Every shipped tower type at every cached pair, on a registry fresh from loading the game.
void BM_WeaponCachingRun(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        CLinuxFileIO files;
        files.SetAssetRoot(SKYRALLY_ASSET_ROOT);
        auto game = std::make_unique<CGameSimulation>(&files);
        if (!game->Setup(SSimulationSetup{}))
        {
            state.SkipWithError("the shipped game does not load");
            return;
        }
        CTowerFactory& towers = *game->Registry().m_pTowerFactory;
        state.ResumeTiming();
        towers.StartWeaponCaching();
        towers.WaitForWeaponCaching();
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WeaponCachingRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace
