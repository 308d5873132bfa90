#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Puffets/StatusEffects/FreeplayStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Objects/Weapons/WeaponTasks/Utility/ChangeTerrainTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Utility/DamageSpreadTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Utility/PuffetSpawnedEventWeaponTask.h"
#include "PuffetTaskWorld.h"

using UtilityTaskTest = PuffetTaskWorld;

namespace
{
std::string SpreadOf(int amount, float bossFactor = 1.0f)
{
    return R"({"Type": "DamageSpread", "Range": 100, "MaxTargets": 3, "DamageType": "Piercing", "Amount": )" +
           std::to_string(amount) + R"(, "BossDamageMod": )" + std::to_string(bossFactor) + "}";
}
} // namespace

// For five seconds after it was fired the task fires its children at each puffet that spawns,
// never at one already popped, and at none afterwards.
TEST_F(UtilityTaskTest, ASpawnedEventTaskListensForItsDuration)
{
    CWeapon& weapon = Arm(R"({"Type": "PuffetSpawnedEvent", "Duration": 5, "Tasks": [)" +
                          std::string(RecordedChild) + "]}");
    auto& task = static_cast<CPuffetSpawnedEventWeaponTask&>(Fire(weapon, nullptr, {}, {}));
    task.FireAt(nullptr, {}, {});
    CPuffet* early = Spawn("Red", 100.0f);
    StepTasks(4.9f);
    std::unique_ptr<CPuffet> popped = factory.InstantiateByName("Blue.puffet", 0);
    popped->Popped = true;
    events.SendEvent(new CPuffetSpawnedEvent(popped.get()));
    CPuffet* late = Spawn("Red", 140.0f);
    ASSERT_EQ(Shots().size(), 2u) << "the second firing prepared nothing more";
    EXPECT_EQ(Shots()[0].Target, early);
    EXPECT_EQ(Shots()[1].Target, late);
    StepTasks(0.2f);
    EXPECT_TRUE(task.IsTerminated());
    Spawn("Red", 160.0f);
    EXPECT_EQ(Shots().size(), 2u);
}

// "Status" naming two effects removes both and leaves the others; a trapped puffet of strength
// total 47 credits the tower with 47 pops, pays no cash and leaves no children.
TEST_F(UtilityTaskTest, StatusRemovalAndTrapsActOnTheirTarget)
{
    CPuffet* marked = Spawn("Red", 100.0f);
    marked->AddStatusEffect(new CCamoStatusEffect(), true);
    marked->AddStatusEffect(new CFreeplayStatusEffect(), true);
    marked->AddStatusEffect(new CMultiLayerDamageEffect(false), true);
    Fire(Arm(R"({"Type": "RemoveStatusEffect", "Status": ["Camo", "MultiLayerDamage"]})"), marked, {}, {});
    EXPECT_FALSE(marked->HasStatusEffect(StatusEffect::Camo | StatusEffect::MultiLayerDamage));
    EXPECT_TRUE(marked->HasStatusEffect(StatusEffect::Freeplay));

    Define("Ceramic", 47, R"("Pink.puffet")");
    CPuffet* trapped = Spawn("Ceramic", 200.0f);
    CPuffet* spared = Spawn("Ceramic", 220.0f);
    Fire(Arm(R"({"Type": "TrapPuffet", "RemovesPuffet": true})"), trapped, {}, {});
    Fire(Arm(R"({"Type": "TrapPuffet"})"), spared, {}, {});
    EXPECT_EQ(tower.GetPopCount(), 47u);
    EXPECT_TRUE(trapped->Popped);
    EXPECT_FALSE(trapped->GivesCash);
    EXPECT_FALSE(spared->Popped);
    const int spawnedBefore = news.spawned;
    manager.Process(Step(0.01f));
    EXPECT_EQ(news.spawned, spawnedBefore) << "no children";
    ASSERT_FALSE(news.destroyedOutright.empty());
    EXPECT_TRUE(news.destroyedOutright.back());
}

// The terrain tower carries the towers placed on it: it cannot be sold until they are gone,
// and its removal takes them with it and the terrain off the map. Both shape keys make a
// rectangle.
TEST_F(UtilityTaskTest, TerrainTowersCarryTheTowersOnThem)
{
    CMap map(registry.get());
    registry->m_pMap = &map;
    CBaseTower standing{0};
    CBaseTower other{0};
    auto& terrain = static_cast<CChangeTerrainTask&>(
        Fire(Arm(R"({"Type": "ChangeTerrain", "Radius": 30, "Area": [40, 20], "Mask": "Water"})"), nullptr,
             {200.0f, 200.0f}, {}));
    ASSERT_NE(dynamic_cast<CAreaMapMaskModifier*>(terrain.GetTerrain()), nullptr);
    EXPECT_EQ(map.GetMask().GetModifiers().size(), 1u);
    std::vector<CBaseTower*>& placed = terrain.GetTerrain()->GetTowers();
    placed = {&standing, &other};
    StepTasks(0.01f);
    EXPECT_TRUE(tower.m_CarryingTowers);
    events.SendEvent(new CTowerRemovedEvent(&other));
    StepTasks(0.01f);
    EXPECT_TRUE(tower.m_CarryingTowers);
    events.SendEvent(new CTowerRemovedEvent(&standing));
    StepTasks(0.01f);
    EXPECT_FALSE(tower.m_CarryingTowers) << "sellable once the towers on it are gone";
    placed.push_back(&standing);
    events.SendEvent(new CTowerRemovedEvent(&tower));
    EXPECT_TRUE(standing.IsDying());
    EXPECT_FALSE(other.IsDying());
    EXPECT_TRUE(terrain.IsTerminated());
    EXPECT_TRUE(map.GetMask().GetModifiers().empty());
    tasks.Clear();
    registry->m_pMap = nullptr;
}

// "Range" 100 reaches 62.5; the pool goes to the strongest first, on equal strength to the one
// farther along, and a pool of 0 does nothing.
TEST_F(UtilityTaskTest, TheSpreadPoolGoesToTheStrongestFirst)
{
    const struct
    {
        const char* name;
        int amount;
        bool nearPops, farPops;
    } cases[] = {{"one for the farther", 1, false, true}, {"both", 2, true, true}, {"none", 0, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPuffet* nearer = Spawn("Blue", 300.0f);
        CPuffet* farther = Spawn("Blue", 310.0f);
        manager.RebuildSpatialLists();
        auto& spread =
            static_cast<CDamageSpreadTask&>(Fire(Arm(SpreadOf(c.amount)), nullptr, {205.0f, 160.0f}, {}));
        EXPECT_FLOAT_EQ(spread.Range, 62.5f);
        EXPECT_TRUE(spread.IsTerminated());
        EXPECT_EQ(nearer->Popped, c.nearPops);
        EXPECT_EQ(farther->Popped, c.farPops);
        manager.Clear();
    }
}

// Pool 10 against a health-1 puffet of strength 11 and a Red: each takes 1, then the stronger
// one's layers take the 8 left, one child's health a pass, carried by the overflow marker.
TEST_F(UtilityTaskTest, ALeftoverPoolPoursIntoTheLayers)
{
    Define("Ceramic", 11, R"("Pink.puffet")");
    CPuffet* strong = Spawn("Ceramic", 300.0f);
    CPuffet* red = Spawn("Red", 310.0f);
    manager.RebuildSpatialLists();
    auto& spread = static_cast<CDamageSpreadTask&>(Fire(Arm(SpreadOf(10)), nullptr, {205.0f, 160.0f}, {}));
    EXPECT_EQ(spread.Amount, 0u);
    EXPECT_FLOAT_EQ(red->Health, 0.0f);
    EXPECT_FLOAT_EQ(strong->Health, -8.0f);
    EXPECT_TRUE(strong->HasStatusEffect(StatusEffect::MultiLayerDamage));
    EXPECT_EQ(tower.GetPopCount(), 2u);
}

// A boss takes half of what is offered each pass (50 of 100 first), until the pool runs dry.
TEST_F(UtilityTaskTest, ABossTakesItsFactorOfThePool)
{
    CPuffet* boss = Spawn("Red", 300.0f);
    boss->IsBoss = true;
    boss->Health = 1000.0f;
    manager.RebuildSpatialLists();
    Fire(Arm(SpreadOf(100, 0.5f)), nullptr, {205.0f, 160.0f}, {});
    // 50 + 25 + 12.5 + 6 + 3 + 1.5 + 0.5: the pool is truncated after every deal.
    EXPECT_FLOAT_EQ(boss->Health, 1000.0f - 98.5f);
}

// A pool the puffets in range cannot spend ends the spread: past 2^24 a deal of 1 leaves the float
// pool as it was (an immune puffet, offered the pool, takes nothing), and the layers of a popped
// puffet take no more once the overflow passes its strength.
TEST_F(UtilityTaskTest, APoolThePuffetsCannotSpendStops)
{
    const struct
    {
        const char* name;
        int amount;
        bool immune;
        bool pops;
        bool told; // the pool could not shrink
    } cases[] = {
        {"an immune Red, a pool past 2^24", 20000000, true, false, true},
        {"a Blue, a pool past 2^24", 20000000, false, true, true},
        {"a Blue, a pool below 2^24", 1000000, false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.Clear();
        CPuffet* puffet = Spawn(c.immune ? "Red" : "Blue", 300.0f);
        if (c.immune)
            puffet->DamageImmunity = DamageType::Piercing;
        manager.RebuildSpatialLists();
        auto& spread =
            static_cast<CDamageSpreadTask&>(Fire(Arm(SpreadOf(c.amount)), nullptr, {205.0f, 160.0f}, {}));
        EXPECT_TRUE(spread.IsTerminated());
        EXPECT_EQ(puffet->Popped, c.pops);
        EXPECT_GE(puffet->Health, -static_cast<float>(puffet->GetRPE() + 1))
            << "the overflow stops past the strength";
        EXPECT_EQ(log.Contains("DamageSpread"), c.told);
        manager.Clear();
    }
}
