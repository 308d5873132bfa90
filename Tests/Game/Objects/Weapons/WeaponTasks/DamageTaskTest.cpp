#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Game/Objects/Weapons/WeaponTasks/Damage/ApplyDamageTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Damage/AreaOfEffectTask.h"
#include "PuffetTaskWorld.h"

#include <algorithm>

using DamageTaskTest = PuffetTaskWorld;

// Amount 3 against a puffet of health 10, with and without a modifier that doubles damage,
// and against a puffet immune to the damage type unless a modifier lets the tower pop all.
TEST_F(DamageTaskTest, DamageGoesThroughTheModifiersAndImmunity)
{
    const struct
    {
        const char* name;
        float damageMultiplier;
        bool immune;
        bool popAll;
        float healthLeft;
    } cases[] = {
        {"plain", 1.0f, false, false, 7.0f},
        {"doubled", 2.0f, false, false, 4.0f},
        {"immune", 1.0f, true, false, 10.0f},
        {"immune but the tower pops all", 1.0f, true, true, 7.0f},
    };
    CWeapon& weapon = Arm(R"({"Type": "Damage", "Amount": 3, "DamageType": "Piercing"})");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTowerStatModifier modifier;
        modifier.Stat(eTowerStat::Damage) = {c.damageMultiplier, 0.0f};
        modifier.PopAllOverride = {c.popAll, true};
        tower.GetModifierStack().ClearLevel(0);
        tower.GetModifierStack().AddModifier(modifier, 0);
        CPuffet* puffet = Spawn("Red", 100.0f);
        puffet->Health = 10.0f;
        puffet->DamageImmunity = c.immune ? static_cast<uint32_t>(DamageType::Piercing) : 0u;
        CWeaponTask& task = Fire(weapon, puffet, puffet->Position(), {1.0f, 0.0f});
        EXPECT_FLOAT_EQ(puffet->Health, c.healthLeft);
        EXPECT_TRUE(task.IsTerminated());
    }
}

// A popping hit counts for the tower; a target the task's filter refuses is left alone.
TEST_F(DamageTaskTest, APopCountsForTheTowerAndTheFilterIsObeyed)
{
    CWeapon& weapon = Arm(
        R"({"Type": "Damage", "Amount": 1, "DamageType": [], "TargetingFilter": {"Exclude": {"PuffetType": "Blue"}}})");
    CPuffet* red = Spawn("Red", 100.0f);
    CPuffet* blue = Spawn("Blue", 120.0f);
    Fire(weapon, red, red->Position(), {});
    Fire(weapon, blue, blue->Position(), {});
    EXPECT_TRUE(red->Popped);
    EXPECT_FALSE(blue->Popped);
    EXPECT_EQ(tower.GetPopCount(), 1u);
    EXPECT_TRUE(Fire(weapon, nullptr, {}, {}).IsTerminated());
}

// Only the hit that pops a puffet credits the pop: a later damage task of the same hit, or a
// chain whose first jump goes back to the popped target, counts nothing more.
TEST_F(DamageTaskTest, OnlyTheHitThatPopsAPuffetCreditsIt)
{
    CWeapon& damage = Arm(R"({"Type": "Damage", "Amount": 1, "DamageType": "Piercing"})");
    CWeapon& chain = Arm(R"({"Type": "ChainTasks", "NumPersists": 1, "NumJumps": 0, "CutOffDistance": 10,
        "Tasks": [{"Type": "Damage", "Amount": 1, "DamageType": "Piercing"}]})");
    CPuffet* red = Spawn("Red", 100.0f);
    Fire(damage, red, red->Position(), {});
    EXPECT_TRUE(red->Popped);
    EXPECT_EQ(tower.GetPopCount(), 1u);
    Fire(damage, red, red->Position(), {});
    EXPECT_EQ(tower.GetPopCount(), 1u) << "the second damage task of the hit";
    Fire(chain, red, red->Position(), {});
    EXPECT_EQ(tower.GetPopCount(), 1u) << "the chain's first jump";
}

// Five puffets around (300, 160): the area fires each child at most MaxTargets times, never at
// lead or golden puffets without "CanHitLead" (which defaults to true), and never at camo
// puffets when its task cannot target camo.
TEST_F(DamageTaskTest, AnAreaHitsUpToItsMaximumAndSkipsWhatItMayNotTouch)
{
    Define("Lead", 1, "");
    Define("Golden", 1, "");
    std::vector<CPuffet*> reds;
    for (float distance : {396.0f, 398.0f, 400.0f, 402.0f})
        reds.push_back(Spawn("Red", distance));
    CPuffet* lead = Spawn("Lead", 404.0f);
    CPuffet* golden = Spawn("Golden", 394.0f);
    reds[0]->ActiveEffects |= StatusEffect::Camo;
    manager.RebuildSpatialLists();
    const auto hits = [&](CPuffet* puffet)
    { return std::count_if(Shots().begin(), Shots().end(), [&](const SRecordedShot& shot) { return shot.Target == puffet; }); };
    const struct
    {
        const char* name;
        const char* keys;
        bool camo;
        size_t shots;
        int leadHits; // -1: not checked
        int camoHits;
    } cases[] = {
        {"two of six", R"("MaxTargets": 2)", true, 2, -1, -1},
        {"none", R"("MaxTargets": 0)", true, 0, 0, 0},
        {"lead by default", R"("MaxTargets": 10)", true, 6, 2, 1},
        {"no lead", R"("MaxTargets": 10, "CanHitLead": false)", true, 4, 0, 1},
        {"no camo", R"("MaxTargets": 10)", false, 5, 2, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CShotRecorderTask::Shots().clear();
        CWeapon& weapon = Arm(std::string(R"({"Type": "AreaOfEffect", "Range": 40, )") + c.keys +
                              R"(, "Tasks": [)" + RecordedChild + "]}");
        Fire(weapon, nullptr, {300.0f, 160.0f}, {}, c.camo);
        EXPECT_EQ(Shots().size(), c.shots);
        if (c.leadHits >= 0)
        {
            EXPECT_EQ(hits(lead) + hits(golden), c.leadHits);
        }
        if (c.camoHits >= 0)
        {
            EXPECT_EQ(hits(reds[0]), c.camoHits);
        }
    }
}

// The area stays 1.5 s after firing its children, then ends; its range is read at 0.625.
TEST_F(DamageTaskTest, AnAreaLivesOneAndAHalfSeconds)
{
    CWeapon& weapon = Arm(R"({"Type": "AreaOfEffect", "Range": 40, "MaxTargets": 1})");
    auto& area = static_cast<CAreaOfEffectTask&>(Fire(weapon, nullptr, {300.0f, 160.0f}, {}));
    EXPECT_FLOAT_EQ(area.Range, 25.0f);
    StepTasks(1.0f);
    EXPECT_FALSE(area.IsTerminated());
    StepTasks(0.5f);
    EXPECT_TRUE(area.IsTerminated());
}
