#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/StatusEffects/AbsoluteZeroStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/SpeedStatusEffects.h"
#include "Game/Objects/Puffets/StatusEffects/WeaponStatusEffects.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Game/Objects/Weapons/WeaponTasks/Status/ApplyStatusEffectTask.h"
#include "PuffetTaskWorld.h"

#include <memory>
#include <string>
#include <vector>

// Status tasks fired from the test tower at puffets on the path.
class StatusTaskTest : public PuffetTaskWorld
{
protected:
    StatusTaskTest()
    {
        Define("Vedezidozav", 1, "");
        manager.SetBossPath(&path);
    }
    // Effects hold the tower: the puffets go first.
    ~StatusTaskTest() override { manager.Clear(); }

    // A weapon firing one status task with the keys given (JSON members after "Status").
    CWeapon& ArmStatus(const std::string& status, const std::string& keys = "")
    {
        return Arm(R"({"Type": "StatusEffect", "Status": ")" + status + "\"" + (keys.empty() ? "" : ", ") +
                   keys + "}");
    }

    void Hit(CWeapon& weapon, CPuffet* target) { Fire(weapon, target, target->Position(), {1.0f, 0.0f}); }

    // The tower's modifiers at level 0 become the one given.
    void Modify(const CTowerStatModifier& modifier)
    {
        tower.GetModifierStack().ClearLevel(0);
        tower.GetModifierStack().AddModifier(modifier, 0);
    }
};

// Each status name against a fresh Red from a tower with five slots: every type with a row puts its
// own effect on it, held by the tower, and Regen, Camo and Freeplay put nothing.
TEST_F(StatusTaskTest, EachStatusMakesItsOwnEffectAndThreeMakeNone)
{
    for (int slot = 0; slot < 5; ++slot)
        Arm(RecordedChild);
    for (const char* status : StatusEffect::Names)
    {
        SCOPED_TRACE(status);
        const uint32_t type = static_cast<uint32_t>(BitOfName(StatusEffect::Names, status));
        const bool applies =
            type != StatusEffect::Regen && type != StatusEffect::Camo && type != StatusEffect::Freeplay;
        CWeapon& weapon = ArmStatus(status, R"("Duration": 5, "SpeedScale": 0.5, "DamageRate": 1)");
        CPuffet* red = Spawn("Red", 100.0f);
        red->Health = -1.0f; // a hit past its health keeps the multi-layer mark
        Hit(weapon, red);
        const CStatusEffect* effect = red->GetStatusEffect(type);
        ASSERT_EQ(effect != nullptr, applies);
        if (effect)
        {
            EXPECT_EQ(effect->GetTower(), &tower);
        }
    }
}

// The weapon-firing types fire the weapons of slots 2, 3 and 4; a tower without the slot gets a
// log line and no effect. Each task's own weapon takes the tower's next slot.
TEST_F(StatusTaskTest, WeaponFiringTypesTakeTheirSlotOrNothing)
{
    const struct
    {
        const char* status;
        size_t slot;
    } cases[] = {{"GlueOnTrack", 2}, {"IceShards", 3}, {"ViralFrost", 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        const uint32_t type = static_cast<uint32_t>(BitOfName(StatusEffect::Names, c.status));
        CPuffet* red = Spawn("Red", 100.0f);
        Hit(ArmStatus(c.status, R"("Duration": 5)"), red);
        EXPECT_FALSE(red->HasStatusEffect(type));
        EXPECT_TRUE(log.Contains("slot " + std::to_string(c.slot)));
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        while (tower.GetWeaponSlotCount() <= c.slot)
            Arm(RecordedChild);
        const uint32_t type = static_cast<uint32_t>(BitOfName(StatusEffect::Names, c.status));
        CPuffet* red = Spawn("Red", 100.0f);
        Hit(ArmStatus(c.status, R"("Duration": 5)"), red);
        const auto* effect = dynamic_cast<const CWeaponStatusEffect*>(red->GetStatusEffect(type));
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetWeapon(), tower.GetWeaponSlot(c.slot)->GetWeapon());
    }
}

// A push-back at chance 0 never happens and at 1 always does.
TEST_F(StatusTaskTest, PushBackFollowsItsChance)
{
    for (const float chance : {0.0f, 1.0f})
    {
        SCOPED_TRACE(chance);
        CWeapon& weapon = ArmStatus("MoveToPath", R"("PercentageChance": )" + std::to_string(chance));
        for (int hit = 0; hit < 20; ++hit)
        {
            CPuffet* red = Spawn("Red", 300.0f);
            Hit(weapon, red);
            EXPECT_EQ(red->HasStatusEffect(StatusEffect::MoveToPath), chance == 1.0f);
        }
    }
}

// Cripples for 1 s: a DADE gets 0.35 of it, a DOZ all of it; a second cripple replaces the first.
TEST_F(StatusTaskTest, CrippleTakesAShareOnADadeAndReplacesTheOneHeld)
{
    Define("DOZ", 1, "");
    Define("DADE", 1, "");
    CWeapon& weapon = ArmStatus("CrippleVAZI", R"("Duration": 1)");
    const struct
    {
        const char* puffet;
        float time;
    } cases[] = {{"DOZ", 1.0f}, {"DADE", 0.35f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.puffet);
        CPuffet* puffet = Spawn(c.puffet, 100.0f);
        Hit(weapon, puffet);
        puffet->Process(Step(0.25f));
        Hit(weapon, puffet);
        const CStatusEffect* cripple = puffet->GetStatusEffect(StatusEffect::CrippleVAZI);
        ASSERT_NE(cripple, nullptr);
        EXPECT_FLOAT_EQ(cripple->TimeRemaining, c.time);
    }
}

// Duration 4 and speed scale 0.5 through a modifier that doubles the duration and adds 0.1 to
// the scale; the target speed is read at 0.625.
TEST_F(StatusTaskTest, SlowUsesTheTargetSpeedOnABossAndTheModifiedScaleElsewhere)
{
    CTowerStatModifier modifier;
    modifier.Stat(eTowerStat::StatusDuration) = {2.0f, 0.0f};
    modifier.Stat(eTowerStat::StatusSpeedScale) = {1.0f, 0.1f};
    Modify(modifier);
    CWeapon& weapon = ArmStatus("Slow", R"("Duration": 4, "SpeedScale": 0.5, "TargetSpeed": 16)");
    CPuffet* red = Spawn("Red", 100.0f);
    CPuffet* boss = Spawn("Vedezidozav", 150.0f);
    Hit(weapon, red);
    Hit(weapon, boss);

    const auto* plain =
        dynamic_cast<const CModifySpeedStatusEffect*>(red->GetStatusEffect(StatusEffect::Slow));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<const CBossModifySpeedStatusEffect*>(plain), nullptr);
    EXPECT_FLOAT_EQ(plain->GetSpeedFactor(), 0.6f);
    EXPECT_FLOAT_EQ(plain->Duration, 8.0f);

    const auto* bossSlow =
        dynamic_cast<const CBossModifySpeedStatusEffect*>(boss->GetStatusEffect(StatusEffect::Slow));
    ASSERT_NE(bossSlow, nullptr);
    EXPECT_FLOAT_EQ(bossSlow->GetSpeedFactor(), 10.0f);
    EXPECT_FLOAT_EQ(bossSlow->Duration, 8.0f);
}

// A puffet immune to Stun takes it only when forced: by a tower that pops all while the puffet is
// below the VAZI class, or by a task that ignores immunity.
TEST_F(StatusTaskTest, TheForceRule)
{
    Define("VAZI", 1, "");
    const struct
    {
        const char* name;
        const char* puffet;
        bool popAll;
        bool ignoreImmunity;
        bool stunned;
    } cases[] = {
        {"immune", "Red", false, false, false},
        {"tower pops all", "Red", true, false, true},
        {"tower pops all, VAZI", "VAZI", true, false, false},
        {"ignores immunity, VAZI", "VAZI", false, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTowerStatModifier modifier;
        modifier.PopAllOverride = {c.popAll, true};
        Modify(modifier);
        CWeapon& weapon = ArmStatus("Stun", std::string(R"("Duration": 1, "IgnoreImmunity": )") +
                                                (c.ignoreImmunity ? "true" : "false"));
        CPuffet* puffet = Spawn(c.puffet, 100.0f);
        puffet->StatusImmunity = StatusEffect::Stun;
        Hit(weapon, puffet);
        EXPECT_EQ(puffet->HasStatusEffect(StatusEffect::Stun), c.stunned);
    }
}

// Sabotage never reaches a boss; with a lifetime of 0 or more only puffets no older than it.
TEST_F(StatusTaskTest, SabotageSparesBossesAndOldPuffets)
{
    const struct
    {
        const char* name;
        const char* puffet;
        float lifetime;
        float age;
        bool sabotaged;
    } cases[] = {
        {"any age", "Red", -1.0f, 50.0f, true},
        {"young enough", "Red", 3.0f, 3.0f, true},
        {"too old", "Red", 3.0f, 3.5f, false},
        {"boss", "Vedezidozav", -1.0f, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CWeapon& weapon = ArmStatus("Sabotage", R"("Duration": 1, "SpeedScale": 0.5, "PuffetLifetime": )" +
                                                    std::to_string(c.lifetime));
        CPuffet* puffet = Spawn(c.puffet, 100.0f);
        puffet->TimeAlive = c.age;
        Hit(weapon, puffet);
        EXPECT_EQ(puffet->HasStatusEffect(StatusEffect::Sabotage), c.sabotaged);
    }
}

// The deep freeze is ice under its own type: it holds the puffet, shields it from piercing and
// passes to children as itself; an ordinary freeze still takes beside it.
TEST_F(StatusTaskTest, AbsoluteZeroIsIceOfItsOwnType)
{
    CWeapon& deepFreeze = ArmStatus("AbsoluteZero", R"("Duration": 3, "NumPersists": 2)");
    CWeapon& freeze = ArmStatus("Ice", R"("Duration": 3, "NumPersists": 2)");
    CPuffet* blue = Spawn("Blue", 100.0f);
    Hit(deepFreeze, blue);
    Hit(freeze, blue);
    EXPECT_TRUE(blue->HasStatusEffect(StatusEffect::Ice));
    const float at = blue->GetDistance();
    blue->Process(Step(1.0f));
    EXPECT_EQ(blue->GetDistance(), at);
    blue->RemoveStatusEffects(StatusEffect::Ice);
    EXPECT_NE(blue->DamageImmunity & DamageType::Piercing, 0u);

    std::vector<CPuffet*> children;
    manager.PopPuffet(blue, children, false);
    ASSERT_EQ(children.size(), 1u);
    const std::unique_ptr<CPuffet> child(children[0]);
    const CStatusEffect* inherited = child->GetStatusEffect(StatusEffect::AbsoluteZero);
    ASSERT_NE(dynamic_cast<const CAbsoluteZeroStatusEffect*>(inherited), nullptr);
    EXPECT_FLOAT_EQ(inherited->TimeRemaining, 2.0f);
}

// A missing target and a target the filter refuses end the task and apply nothing.
TEST_F(StatusTaskTest, NoTargetOrAFilteredOneAppliesNothing)
{
    CWeapon& weapon =
        ArmStatus("Stun", R"("Duration": 1, "TargetingFilter": {"Exclude": {"PuffetType": "Blue"}})");
    CPuffet* blue = Spawn("Blue", 100.0f);
    EXPECT_TRUE(Fire(weapon, nullptr, {}, {}).IsTerminated());
    EXPECT_TRUE(Fire(weapon, blue, blue->Position(), {}).IsTerminated());
    EXPECT_FALSE(blue->HasStatusEffect(StatusEffect::Stun));
}
