/*
 * Checks how boss abilities respond to health, time and tower events, and how a boss takes its
 * health and level from the current attack. A test writes JSON records through BossWorld, spawns a
 * boss, sets its Health by hand and reads back events, stuns, slows or released puffets. Time
 * passes only through the ability manager, not the puffet manager, so bosses and released puffets
 * stay where they were put. Health decides which section an ability is in, and the section picks
 * its cooldown, slow factor or pulse radius. The attack and the ability files must be set before
 * the boss is spawned, since its abilities are made with it.
 */
#include "BossWorld.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Objects/Puffets/Abilities/SpawnPuffetAbility.h"
#include "Game/Objects/Puffets/Abilities/TowerAbilities.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class BossAbilitiesTest : public BossWorld
{
protected:
    BossAbilitiesTest()
    {
        DefineLine();
        Define("Ceramic", 10, "");
        AbilityFile("VedezidozavAbility",
                    R"({"NumSections": 4, "PuffetSpawns": [["Red", "Blue", "Green"]]})");
        // One cooldown per section: 3 s in the top quarter of the health, 0.5 s in the bottom
        // quarter.
        AbilityFile("StunTowersAbility", R"({"NumSections": 4, "Cooldown": [3, 2, 1, 0.5]})");
        AbilityFile("SlowTowersAbility",
                    R"({"NumSections": 2, "SlowModifer": [1.5, 2.0], "RadiusIncrease": [20, 40]})");
    }

    // Gives null when there is no ability of the type, when there is more than one, or when the
    // object is of another class, so callers assert on the result before using it.
    template <typename Ability> Ability* OnlyAbility(int32_t type)
    {
        const std::vector<CPuffetAbility*> found = abilities.GetAbilitiesOfType(type);
        return found.size() == 1 ? dynamic_cast<Ability*>(found[0]) : nullptr;
    }

    // Passing 1 through the stack reads out the combined factor itself: 1.0 means no modifier is
    // at work, 1.53 means the delay is 1.53 times as long.
    static float FireDelayFactor(const CBaseTower& tower)
    {
        return tower.GetModifierStack().ModifyFireDelay(1.0f);
    }
    static float CooldownFactor(const CBaseTower& tower)
    {
        return tower.GetModifierStack().ModifyCooldown(1.0f);
    }

    // Keeps the order of the manager's list, so the tests can compare release order as well as
    // types. The boss is in the same list and has to be skipped.
    std::vector<uint32_t> SpawnedTypes() const
    {
        std::vector<uint32_t> types;
        for (CPuffet* puffet : manager.GetObjects())
            if (!puffet->IsBoss)
                types.push_back(puffet->GetType());
        return types;
    }
};

// One run of the spawn ability: the boss begins at start, then takes each entry of healths for one
// frame, and released is what must have appeared by the end.
struct SpawnCase
{
    const char* name;
    float start;
    std::vector<float> healths;
    std::vector<uint32_t> released;
};
} // namespace

// Three sprite entries at health 1000 get levels 750, 500, 250; the boss follows the boss attack
// even from a cached record, and its abilities come in flag order.
TEST_F(BossAbilitiesTest, BossRecordsFollowTheBossManager)
{
    Picture("boss_a.json", "box30");
    Picture("boss_b.json", "box30");
    Picture("boss_c.json", "box100");
    bosses.SetAttack({1000.0f, 1});
    // Each sprite entry gives 0 as its own level, so the expected levels can only come from the
    // boss's health and the number of entries: steps of 1000 / (3 + 1) = 250.
    Define("Vedezidozav", 1, "",
           R"(, "PuffetAbility": ["ShieldAbility", "VedezidozavAbility", "StunTowersAbility"],)"
           R"( "SpriteFilesAtDamageLevels": [["boss_a.json", 0], ["boss_b.json", 0], ["boss_c.json", 0]])");
    CPuffet* boss = Spawn("Vedezidozav");
    std::vector<int32_t> levels;
    for (const auto& [level, sprite] : boss->Info->DamageSprites)
        levels.push_back(level);
    EXPECT_EQ(levels, (std::vector<int32_t>{250, 500, 750}));
    EXPECT_EQ(boss->Health, 1000.0f);
    std::vector<int32_t> types;
    for (CPuffetAbility* ability : abilities.GetAbilities())
        types.push_back(ability->GetType());
    // The stun ability is named last in the record but has type 2, so it lands in the middle; the
    // order of the JSON list does not matter.
    EXPECT_EQ(types, (std::vector<int32_t>{1, 2, 8}));

    bosses.SetAttack({0.0f, 2});
    CPuffet* second = Spawn("Vedezidozav");
    EXPECT_EQ(second->Health, 3000.0f) << "no attack health: the type's default";
    EXPECT_EQ(second->Info->InitialHealth, 3000.0f);

    // This boss never enters the puffet manager, yet its three abilities join the shared ability
    // manager: 3 bosses × 3 abilities = 9. Destroying it has to take its own three out again, or
    // they would keep a dangling owner.
    std::unique_ptr<CPuffet> loose = factory.InstantiateByName("Vedezidozav.puffet", 0);
    ASSERT_EQ(abilities.GetAbilities().size(), 9u);
    loose.reset();
    ASSERT_EQ(abilities.GetAbilities().size(), 6u) << "only the deleted boss's abilities go";
    // The survivors keep their order, the first boss's three ahead of the second's.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(abilities.GetAbilities()[i]->GetOwner(), i < 3 ? boss : second);
}

// Sections 4 of 1000 with the list [Red, Blue, Green]: the first boundary releases nothing.
TEST_F(BossAbilitiesTest, SpawningReleasesOnePuffetPerBoundaryAfterTheFirst)
{
    // The drops below 750, 500 and 250 release Red, Blue and Green. From 800 to 100 all three are
    // crossed in one frame. A start at 600 already lies below Red's boundary, so Red never comes.
    // Rising back to 1000 and falling to 700 again crosses 750 a second time but releases nothing
    // more.
    const std::vector<SpawnCase> cases = {
        {"first boundary", 1000.0f, {900.0f}, {}},
        {"each boundary",
         1000.0f,
         {900.0f, 740.0f, 499.0f, 249.0f},
         {PuffetType::Red, PuffetType::Blue, PuffetType::Green}},
        {"one big hit", 800.0f, {100.0f}, {PuffetType::Red, PuffetType::Blue, PuffetType::Green}},
        {"straight past two", 1000.0f, {740.0f}, {PuffetType::Red}},
        {"starting low", 600.0f, {499.0f, 200.0f}, {PuffetType::Blue, PuffetType::Green}},
        {"rising health", 1000.0f, {700.0f, 1000.0f, 700.0f}, {PuffetType::Red}},
    };
    for (const SpawnCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CPuffet* boss = SpawnBoss("Vedezidozav", R"("VedezidozavAbility")", 1000.0f, 1);
        // Health must be set before the ability is built, because the ability counts from the
        // health it starts with. Built at 1000, the 600 case would release Red as well.
        boss->Health = test.start;
        // Drops the ability that came with the boss; left in place, it would release puffets
        // beside the one under test.
        abilities.Clear();
        abilities.Add(new CSpawnPuffetAbility(registry.get(), boss, 1, 4,
                                              {PuffetType::Red, PuffetType::Blue, PuffetType::Green}));
        for (float health : test.healths)
        {
            boss->Health = health;
            abilities.Process(Step(0.01f));
        }
        EXPECT_EQ(SpawnedTypes(), test.released);
        // Empties the list SpawnedTypes reads, so the next case does not count these puffets.
        manager.Clear();
    }
}

// A release lands at max(0, d − 5 × index) on the spawn path; a level past the lists takes the last.
TEST_F(BossAbilitiesTest, ReleasesLandBehindTheBoss)
{
    // Pink belongs to level 1 alone. The boss below is level 7, beyond both lists, so seeing Pink
    // would mean the wrong list was taken.
    AbilityFile("VedezidozavAbility",
                R"({"NumSections": 4, "PuffetSpawns": [["Pink"], ["Red", "Blue", "Green"]]})");
    CPuffet* boss = SpawnBoss("Vedezidozav", R"("VedezidozavAbility")", 1000.0f, 7, 3.0f);
    // From 1000 to 1 crosses every boundary at once, giving releases with index 0, 1 and 2.
    boss->Health = 1.0f;
    abilities.Process(Step(0.01f));
    ASSERT_EQ(SpawnedTypes(), (std::vector<uint32_t>{PuffetType::Red, PuffetType::Blue, PuffetType::Green}));
    std::vector<float> distances;
    for (CPuffet* puffet : manager.GetObjects())
        if (!puffet->IsBoss)
            distances.push_back(puffet->GetDistance());
    // With the boss at 3, index 0 lands at 3 − 0 = 3, index 1 at 3 − 5 = −2 and index 2 at 3 − 10
    // = −7; the last two are held at 0, the start of the path.
    EXPECT_EQ(distances, (std::vector<float>{3.0f, 0.0f, 0.0f}));
}

// Level 7 throws at the two dearest live towers; a second later they cannot fire for 5 s.
TEST_F(BossAbilitiesTest, StunVolleysTargetTheDearestTowersAndStunThemAfterTheFlight)
{
    ReceivedEvents<CPuffetStunProjectileEvent> thrown{events};
    CBaseTower* cheap = PlaceTower(100.0f, 100.0f, 100);
    CBaseTower* dear = PlaceTower(200.0f, 100.0f, 900);
    CBaseTower* dearer = PlaceTower(300.0f, 100.0f, 1000);
    // The dearest of all, so it would be the first target if dying towers were not passed over.
    CBaseTower* dying = PlaceTower(400.0f, 100.0f, 5000);
    dying->SetDying();
    CPuffet* boss = SpawnBoss("Vurizodivuzido", R"("StunTowersAbility")", 1000.0f, 7);
    auto* stun = OnlyAbility<CStunTowersAbility>(2);
    ASSERT_NE(stun, nullptr);
    C_GameSFXManager::GetInstance()->StartRecording();
    // Three seconds make up the first section's cooldown, so the volley leaves in the third frame
    // and nothing has landed yet.
    for (int i = 0; i < 3; ++i)
        abilities.Process(Step(1.0f));
    ASSERT_EQ(thrown.events.size(), 2u);
    // Targets are taken in falling order of money spent: the 1000 tower at x 300, then the 900
    // tower at x 200.
    EXPECT_EQ(thrown.events[0].To.x, 300.0f);
    EXPECT_EQ(thrown.events[1].To.x, 200.0f);
    EXPECT_EQ(thrown.events[0].From.x, boss->GetX());
    EXPECT_TRUE(stun->GetStuns().empty()) << "still flying";
    abilities.Process(Step(1.0f));
    ASSERT_EQ(stun->GetStuns().size(), 2u);
    // A stun stretches both the fire delay and the ability cooldown; one is checked on each of the
    // two towers.
    EXPECT_EQ(FireDelayFactor(*dearer), CStunTowersAbility::StunMultiplier);
    EXPECT_EQ(CooldownFactor(*dear), CStunTowersAbility::StunMultiplier);
    EXPECT_EQ(FireDelayFactor(*cheap), 1.0f);
    EXPECT_EQ(C_GameSFXManager::GetInstance()->TakeRecordedCues(),
              (std::vector<int32_t>{SoundCue::VURIZODIVUZIDO_ATTACK, SoundCue::VURIZODIVUZIDO_ATTACK,
                                    SoundCue::VURIZODIVUZIDO_IMPACT, SoundCue::VURIZODIVUZIDO_IMPACT}));
}

// A renewed stun adds no second modifier; a child AcePlane keeps turning, its parent does not; a
// sale throws at once; a removed tower's records go.
TEST_F(BossAbilitiesTest, StunsRenewCoverChildTowersAndFollowSalesAndRemovals)
{
    CBaseTower* carrier = PlaceTower(100.0f, 100.0f, 900);
    CBaseTower* plane = PlaceTower(120.0f, 100.0f, 0, TowerType::AcePlane);
    carrier->AddChildTower(plane);
    carrier->SetAngle(10.0f);
    plane->SetAngle(10.0f);
    // At level 1 a volley holds one projectile, so the plane can only be stunned through its
    // parent.
    SpawnBoss("Vurizodivuzido", R"("StunTowersAbility")", 1000.0f, 1);
    auto* stun = OnlyAbility<CStunTowersAbility>(2);
    ASSERT_NE(stun, nullptr);
    abilities.Process(Step(3.0f));
    abilities.Process(Step(1.0f));
    ASSERT_EQ(stun->GetStuns().size(), 2u) << "the carrier and its plane";
    // Both are turned by hand. The stun puts the carrier back to the angle it was stunned at,
    // while the plane keeps its new one.
    carrier->SetAngle(50.0f);
    plane->SetAngle(50.0f);
    abilities.Process(Step(0.5f));
    EXPECT_EQ(carrier->GetAngle(), 10.0f);
    EXPECT_EQ(plane->GetAngle(), 50.0f);

    // A dying plane cannot be a target itself, which leaves the carrier for the sale's volley.
    plane->SetDying();
    events.SendEvent(new CTowerSoldEvent(plane));
    EXPECT_EQ(stun->GetVolleys(), 2u) << "a sale throws a volley";
    ASSERT_EQ(stun->GetProjectiles().size(), 1u);
    abilities.Process(Step(1.0f));
    EXPECT_EQ(stun->GetStuns().size(), 2u) << "renewed, not doubled";
    // Without the renewal 5 − 0.5 − 1 = 3.5 s would be left.
    EXPECT_FLOAT_EQ(stun->GetStuns()[0].TimeLeft, 5.0f);
    EXPECT_EQ(carrier->GetModifierStack().GetLevels()[1].size(), 1u);

    events.SendEvent(new CTowerRemovedEvent(carrier));
    ASSERT_EQ(stun->GetStuns().size(), 1u);
    EXPECT_EQ(stun->GetStuns()[0].Tower, plane);
    // Dropping the record also takes the modifier off the tower's stack.
    EXPECT_EQ(FireDelayFactor(*carrier), 1.0f);
}

// Health 0 uses the last section's cooldown; a change of section keeps running stuns.
TEST_F(BossAbilitiesTest, ZeroHealthUsesTheLastCooldown)
{
    PlaceTower(100.0f, 100.0f, 900);
    CPuffet* boss = SpawnBoss("Vurizodivuzido", R"("StunTowersAbility")", 1000.0f, 1);
    auto* stun = OnlyAbility<CStunTowersAbility>(2);
    ASSERT_NE(stun, nullptr);
    // Below zero the plain sum gives (1000 + 50) / 250 = 4 whole sections lost, one past the last
    // cooldown, so the count has to stop at 3.
    boss->Health = -50.0f;
    abilities.Process(Step(0.25f));
    EXPECT_EQ(stun->GetSectionsLost(), 3);
    EXPECT_EQ(stun->GetVolleys(), 0u);
    // 0.25 + 0.25 reaches the last cooldown of 0.5 s exactly, and reaching it is enough to throw.
    abilities.Process(Step(0.25f));
    EXPECT_EQ(stun->GetVolleys(), 1u);
}

// [1.5, 2.0] at level 3 gives 1.53 and 2.03; radius 30 with [20, 40] pulses 50 then 70; a new
// section ends every slow; deleting the ability lifts its modifiers.
TEST_F(BossAbilitiesTest, SlowPulsesFollowTheSections)
{
    Define("Vortex", 1, "", R"(, "PuffetAbility": "SlowTowersAbility", "Radius": 30)");
    bosses.SetAttack({1000.0f, 3});
    CPuffet* boss = Spawn("Vortex", 100.0f);
    auto* slow = OnlyAbility<CSlowTowersAbility>(4);
    ASSERT_NE(slow, nullptr);
    ASSERT_EQ(slow->GetSlowFactors().size(), 2u);
    // Each boss level adds 0.01 to the listed factor: 1.5 + 3 × 0.01 = 1.53.
    EXPECT_FLOAT_EQ(slow->GetSlowFactors()[0], 1.53f);
    EXPECT_FLOAT_EQ(slow->GetSlowFactors()[1], 2.03f);
    // At 45 this tower is inside the first pulse of 30 + 20 = 50; the other, at 65, is reached
    // only by the second section's 30 + 40 = 70.
    CBaseTower* near = PlaceTower(boss->GetX() + 45.0f, boss->GetY(), 100);
    CBaseTower* further = PlaceTower(boss->GetX() + 65.0f, boss->GetY(), 100);
    abilities.Process(Step(0.01f));
    EXPECT_EQ(slow->GetLastPulseRadius(), 50.0f) << "the first pulse comes in the first frame";
    EXPECT_FLOAT_EQ(FireDelayFactor(*near), 1.53f);
    EXPECT_EQ(FireDelayFactor(*further), 1.0f);

    // Two sections of 500 each put 400 in the second.
    boss->Health = 400.0f;
    abilities.Process(Step(0.01f));
    EXPECT_TRUE(slow->GetSlows().empty()) << "a new section ends every slow";
    EXPECT_EQ(FireDelayFactor(*near), 1.0f);
    abilities.Process(Step(7.0f));
    EXPECT_EQ(slow->GetLastPulseRadius(), 70.0f);
    EXPECT_FLOAT_EQ(CooldownFactor(*further), 2.03f);

    // Both towers are slowed at this point, so both must return to 1 when the ability goes.
    abilities.RemoveAbilitiesOf(boss);
    EXPECT_EQ(FireDelayFactor(*near), 1.0f);
    EXPECT_EQ(FireDelayFactor(*further), 1.0f);
}

// A boss above its full health (late rounds, a mode's health modifier) is in its first section:
// the stun throws its volley at the first section's cooldown and the slow pulses at once.
TEST_F(BossAbilitiesTest, ABossAboveItsFullHealthIsInItsFirstSection)
{
    CBaseTower* tower = PlaceTower(100.0f, 100.0f, 900);
    CPuffet* boss = SpawnBoss("Vurizodivuzido", R"(["StunTowersAbility", "SlowTowersAbility"])", 1000.0f, 7);
    // The plain sum is negative here, (1000 − 2500) / 250 = −6 for the stun, and must be held at 0
    // to pick a valid section.
    boss->Health = 2500.0f;
    auto* stun = OnlyAbility<CStunTowersAbility>(2);
    auto* slow = OnlyAbility<CSlowTowersAbility>(4);
    ASSERT_TRUE(stun && slow);
    // The boss's place is known only after the spawn, so the tower is moved beside it now, within
    // reach of the first pulse.
    tower->SetXY(boss->GetX() + 10.0f, boss->GetY());
    abilities.Process(Step(0.01f));
    EXPECT_EQ(stun->GetSectionsLost(), 0);
    EXPECT_EQ(slow->GetSectionsLost(), 0);
    // 1.5 + 7 × 0.01 = 1.57. No stun has been thrown yet, so the slow is the only factor.
    EXPECT_FLOAT_EQ(FireDelayFactor(*tower), 1.57f) << "the pulse slows the tower";
    abilities.Process(Step(3.0f));
    EXPECT_EQ(stun->GetVolleys(), 1u);
}
