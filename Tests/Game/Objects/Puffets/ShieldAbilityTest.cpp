/*
 * Runs a boss's shield through spawning, hits, rebuilds and bad settings by stepping simulated
 * time and reading the shield's counters. The fixture writes the ability's pictures and settings
 * before a boss is spawned, then hands back the shield found on it. Hits go through the boss, so
 * the tests see both what the shield absorbs and what reaches the health. Tests of the running
 * shield end the opening first, because bursts are held back while it plays.
 */
#include "Game/Objects/Puffets/Abilities/ShieldAbility.h"
#include "BossWorld.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/GameSFXManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A Raruzerizev of 1000 health carrying only the shield, whose armour pieces play for a second.
class ShieldAbilityTest : public BossWorld
{
protected:
    ShieldAbilityTest()
    {
        for (const char* name :
             {"raruzerizev_armour.json", "raruzerizev_armour_on_01.json", "raruzerizev_armour_on_02.json",
              "raruzerizev_armour_on_03.json", "raruzerizev_armour_on_04.json"})
            Picture(name, "box30");
        Percentages("[0.25, 0.25, 0.25, 0.25]");
    }

    void Percentages(const std::string& list)
    {
        AbilityFile("ShieldAbility", R"({"NumSections": 4, "RegenPercentages": )" + list + "}");
    }

    // Also stores the new boss in the fixture, so a test can hit it afterwards. Takes the last
    // ability of type 8 and returns null when there is none or it is of another class.
    CShieldAbility* SpawnShielded(int32_t level)
    {
        boss = SpawnBoss("Raruzerizev", R"("ShieldAbility")", 1000.0f, level);
        const std::vector<CPuffetAbility*> found = abilities.GetAbilitiesOfType(8);
        return found.empty() ? nullptr : dynamic_cast<CShieldAbility*>(found.back());
    }

    // Past the opening, holding the given points.
    CShieldAbility* ReadyShield(int32_t level, float points)
    {
        CShieldAbility* shield = SpawnShielded(level);
        shield->EndIntro();
        shield->SetShieldCurrent(points);
        // One short step lets the ability act on the points just set, before the test looks at the
        // boss; the damage multiplier is read straight after this.
        abilities.Process(Step(0.01f));
        return shield;
    }

    // Replaced on every SpawnShielded; after manager.Clear() a test must spawn again before using
    // it.
    CPuffet* boss = nullptr;
};
} // namespace

TEST_F(ShieldAbilityTest, MaximaGrowWithTheLevelAndRegrowthStartsAboveTen)
{
    struct Case
    {
        int32_t level;
        float maximum;
        bool regrows;
    };
    // Levels 9 and 10 give 100 points a level, level 11 gives 110: 11 × 110 = 1210.
    for (const Case& test : {Case{9, 900.0f, false}, Case{10, 1000.0f, false}, Case{11, 1210.0f, true}})
    {
        SCOPED_TRACE(test.level);
        CShieldAbility* shield = SpawnShielded(test.level);
        ASSERT_NE(shield, nullptr);
        EXPECT_EQ(shield->GetShieldMax(), test.maximum);
        EXPECT_EQ(shield->GetShieldCurrent(), test.maximum);
        shield->EndIntro();
        // The 0.02 s step outlasts this cooldown, so a regrowth that is allowed falls due at once.
        // At level 11 it is counted even though the shield is still full.
        shield->SetRegenCooldown(0.01f);
        abilities.Process(Step(0.02f));
        EXPECT_EQ(shield->GetRebuilds(), test.regrows ? 1u : 0u);
        manager.Clear();
    }
}

// A 300 hit on 100 of 500 points: the shield empties, 200 go through, the rocks burst.
TEST_F(ShieldAbilityTest, OverflowGoesThroughAndAnEmptiedShieldBursts)
{
    CShieldAbility* shield = ReadyShield(5, 100.0f);
    EXPECT_EQ(boss->DamageMultiplier, 0.0f) << "the shield takes the hits";
    // Recording starts after the setup, so the list holds the cues of this hit alone, in order:
    // hit, then shatter.
    C_GameSFXManager::GetInstance()->StartRecording();
    boss->ApplyDamage(0, false, 300.0f);
    EXPECT_EQ(shield->GetShieldCurrent(), 0.0f);
    EXPECT_EQ(boss->Health, 800.0f);
    EXPECT_EQ(shield->GetShatterTimer(), 0.5f);
    EXPECT_TRUE(shield->IsShattering());
    EXPECT_EQ(C_GameSFXManager::GetInstance()->TakeRecordedCues(),
              (std::vector<int32_t>{SoundCue::VAZI_HIT, SoundCue::RARUZERIZEV_ROCK_SHATTER}));
    // Longer than the 0.5 s shatter, so the burst is over after one step.
    abilities.Process(Step(0.6f));
    EXPECT_FALSE(shield->IsShattering());
    EXPECT_EQ(boss->DamageMultiplier, 1.0f) << "a broken shield lets hits through";
}

TEST_F(ShieldAbilityTest, OnlyCrossingAQuarterMarkBursts)
{
    struct Case
    {
        float from;
        bool bursts;
    };
    // With 1000 points the marks lie at 750, 500 and 250: 800 to 700 crosses 750, while 700 to 600
    // crosses none.
    for (const Case& test : {Case{800.0f, true}, Case{700.0f, false}})
    {
        SCOPED_TRACE(test.from);
        CShieldAbility* shield = ReadyShield(10, test.from);
        boss->ApplyDamage(0, false, 100.0f);
        EXPECT_EQ(shield->GetShieldCurrent(), test.from - 100.0f);
        EXPECT_EQ(shield->IsShattering(), test.bursts);
        manager.Clear();
    }
}

// Losing a quarter of the health rebuilds the shield from 0 over 3 s, linearly, the boss held
// still and unhurt; the section never passes NumSections − 1.
TEST_F(ShieldAbilityTest, ANewSectionRebuildsOverThreeSeconds)
{
    CShieldAbility* shield = ReadyShield(5, 0.0f);
    // Set directly to bypass the shield: 740 of 1000 is just under the 750 where the second
    // section, index 1, begins.
    boss->Health = 740.0f;
    abilities.Process(Step(0.5f));
    EXPECT_EQ(shield->GetCurrentSection(), 1);
    EXPECT_EQ(shield->GetRebuilds(), 1u);
    EXPECT_FLOAT_EQ(shield->GetShieldCurrent(), 500.0f * 0.5f / 3.0f);
    ASSERT_NE(boss->GetStatusEffect(StatusEffect::Permafrost), nullptr) << "the boss stands still";
    abilities.Process(Step(1.0f));
    EXPECT_FLOAT_EQ(shield->GetShieldCurrent(), 250.0f);
    boss->ApplyDamage(0, false, 100.0f);
    EXPECT_EQ(boss->Health, 740.0f) << "no damage while rebuilding";
    EXPECT_FLOAT_EQ(shield->GetShieldCurrent(), 250.0f) << "and the rebuild absorbs nothing";
    // Brings the rebuild to 3.1 s, past its 3 s; the points stop at the maximum of 500 and the
    // timer returns to 0.
    abilities.Process(Step(1.6f));
    EXPECT_EQ(shield->GetShieldCurrent(), 500.0f);
    EXPECT_EQ(shield->GetRegenTimer(), 0.0f);

    // All four quarters are gone, yet the index stops at 3. The jump from section 1 to 3 counts as
    // one rebuild, not two.
    boss->Health = 0.0f;
    abilities.Process(Step(0.01f));
    EXPECT_EQ(shield->GetCurrentSection(), 3);
    EXPECT_EQ(shield->GetRebuilds(), 2u) << "into the last section; zero health starts no rebuild";
    abilities.Process(Step(0.01f));
    EXPECT_EQ(shield->GetRebuilds(), 2u);
}

// A periodic regrowth adds the section's share and queues the quarters it passes.
TEST_F(ShieldAbilityTest, RegrowthQueuesTheQuartersItReaches)
{
    struct Case
    {
        float fraction;
        float target;
        std::deque<int32_t> pieces;
    };
    // Adding 0.25 takes 0.6 to 0.85, past the 0.75 mark, which is piece 2. From 0.9 the sum of
    // 1.15 is cut to 1.0, and reaching full queues piece 3.
    for (const Case& test : {Case{0.6f, 0.85f, {2}}, Case{0.9f, 1.0f, {3}}})
    {
        SCOPED_TRACE(test.fraction);
        CShieldAbility* shield = ReadyShield(11, test.fraction * 1210.0f);
        shield->SetRegenCooldown(0.01f);
        abilities.Process(Step(0.02f));
        EXPECT_FLOAT_EQ(shield->GetShieldTarget() / shield->GetShieldMax(), test.target);
        EXPECT_EQ(shield->GetPendingPieces(), test.pieces);
        manager.Clear();
    }
}

// While the opening plays, hits drain but never burst; other bosses' hits are not this shield's.
TEST_F(ShieldAbilityTest, TheOpeningDrainsQuietlyAndOtherPuffetsAreIgnored)
{
    Define("Red", 1, "");
    CShieldAbility* shield = SpawnShielded(5);
    ASSERT_TRUE(shield->IsIntroRunning());
    abilities.Process(Step(0.01f));
    // From 500 to 100 passes the marks at 375, 250 and 125, which would burst the shield once the
    // opening is over.
    boss->ApplyDamage(0, false, 400.0f);
    EXPECT_EQ(shield->GetShieldCurrent(), 100.0f);
    EXPECT_FALSE(shield->IsShattering());

    CPuffet* other = Spawn("Red", 10.0f);
    events.SendEvent(new CPuffetDamagedEvent(other, true, 50.0f));
    EXPECT_EQ(shield->GetShieldCurrent(), 100.0f);
}

// Level 0 or no sections build no shield; too few percentages stop the regrowth; each is logged.
TEST_F(ShieldAbilityTest, BadSettingsAreLoggedAndLeaveTheShieldOut)
{
    // The ability is still found on the boss but inactive, so the 10 damage lands on the health in
    // full.
    CShieldAbility* levelZero = SpawnShielded(0);
    EXPECT_FALSE(levelZero->IsActive());
    EXPECT_TRUE(log.Contains("leaves no shield"));
    abilities.Process(Step(0.1f));
    boss->ApplyDamage(0, false, 10.0f);
    EXPECT_EQ(boss->Health, 990.0f);
    manager.Clear();

    // Level 12 is above ten, where regrowth is allowed, so the short list is what keeps the
    // rebuild count at 0 below.
    boss = SpawnBoss("Raruzerizev", R"("ShieldAbility")", 1000.0f, 12);
    auto* noSections = new CShieldAbility(registry.get(), boss, 8, 0, {});
    abilities.Add(noSections);
    EXPECT_FALSE(noSections->IsActive());
    // One share for four sections: the shield itself still works, but its periodic regrowth is
    // off.
    auto* shortList = new CShieldAbility(registry.get(), boss, 8, 4, {0.25f});
    abilities.Add(shortList);
    EXPECT_TRUE(shortList->IsActive());
    EXPECT_TRUE(log.Contains("no periodic regeneration"));
    shortList->SetRegenCooldown(0.01f);
    abilities.Process(Step(0.1f));
    EXPECT_EQ(shortList->GetRebuilds(), 0u);
}
