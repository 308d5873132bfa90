/*
 * Runs the burning, damage-over-time and weakening effects on puffets with a chosen health and
 * checks their timing, the pops credited to a tower and what children inherit. A test defines its
 * types, spawns a puffet, adds an effect to it and steps the puffet manager, which runs the
 * effects and turns popped puffets into their children. The tower an effect is given matters: it
 * receives the credit, is the centre of the range check and is needed for the skulls. Damage dealt
 * between frames shows in Health at once, but children appear only in the next step, so some tests
 * take a step of 0 s to get them without ageing the effects.
 */
#include "Game/Objects/Puffets/StatusEffects/DamageStatusEffects.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "StatusEffectWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
using DamageStatusEffectsTest = StatusEffectWorld;

// The cast is unchecked, so it relies on the Napalm key holding nothing but this class. A null
// result passes through, and callers must test for it.
CNapalmStatusEffect* NapalmOf(const CPuffet& puffet)
{
    return static_cast<CNapalmStatusEffect*>(puffet.GetStatusEffect(StatusEffect::Napalm));
}
} // namespace

// Covers the timer against frames shorter and longer than the interval, together with the rule
// that each burn tick earns the tower a pop even if the puffet survives it.
TEST_F(DamageStatusEffectsTest, NapalmTicksAtMostOncePerFrameAndCreditsEveryTick)
{
    struct SCase
    {
        float interval;
        float frame;
        const char* ticks; // one character per frame: 1 when that frame burnt a point
    };
    // At 0.5 s with frames of 0.25 s each second frame burns. A frame of 2 s spans four intervals
    // but still burns once. At 0.1 s with 30 frames a second it is each third frame. A negative
    // interval never burns.
    const SCase cases[] = {
        {0.5f, 0.25f, "01010101"},
        {0.5f, 2.0f, "1111"},
        {0.1f, 1.0f / 30.0f, "001001001"},
        {-1.0f, 0.25f, "00000000"},
    };
    Define("Red", 1, "", R"(, "InitialHealth": 100)");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("interval " + std::to_string(c.interval) + " frame " + std::to_string(c.frame));
        // The tower is shared by the cases, so its count has to start again from 0.
        tower.SetPopCount(0);
        CPuffet* red = Spawn("Red", 100.0f);
        // 100 s outlasts each case, so a missing tick can only come from the interval.
        auto* napalm = new CNapalmStatusEffect(&textures, files.io.get(), 100.0f, c.interval);
        napalm->SetTower(&tower);
        red->AddStatusEffect(napalm, false);
        std::string ticks;
        for (size_t frame = 0; frame < std::string(c.ticks).size(); ++frame)
        {
            const float before = red->Health;
            manager.Process(Step(c.frame));
            ticks += red->Health < before ? '1' : '0';
        }
        EXPECT_EQ(ticks, c.ticks);
        const auto burnt = static_cast<uint32_t>(std::count(ticks.begin(), ticks.end(), '1'));
        EXPECT_EQ(tower.GetPopCount(), burnt) << "every tick is credited, popping or not";
        manager.Clear();
    }
}

// Four frames of 0.25 s bring the remaining time to exactly 0, which does not yet end the burn;
// the fifth takes it below 0 and the effect goes. The ticks fall at 0.5 s and 1.0 s, hence 100 − 2
// = 98.
TEST_F(DamageStatusEffectsTest, NapalmRunsOutAfterItsTime)
{
    Define("Red", 1, "", R"(, "InitialHealth": 100)");
    CPuffet* red = Spawn("Red", 100.0f);
    red->AddStatusEffect(new CNapalmStatusEffect(&textures, files.io.get(), 1.0f, 0.5f), false);
    Run(0.25f, 4);
    EXPECT_TRUE(red->HasStatusEffect(StatusEffect::Napalm)) << "time left 0 still burns";
    Run(0.25f, 1);
    EXPECT_FALSE(red->HasStatusEffect(StatusEffect::Napalm));
    EXPECT_EQ(red->Health, 98.0f);
}

// Children get a burn that carries on from the parent's: the time left, the progress towards the
// next tick and the tower to credit.
TEST_F(DamageStatusEffectsTest, ABurnPassesToEveryChildWithItsTimePhaseAndTower)
{
    Define("Red", 1, "", R"(, "InitialHealth": 5)");
    Define("Blue", 2, R"("Red.puffet", "Red.puffet")");
    CPuffet* blue = Spawn("Blue", 100.0f);
    auto* napalm = new CNapalmStatusEffect(&textures, files.io.get(), 5.0f, 0.5f);
    napalm->SetTower(&tower);
    blue->AddStatusEffect(napalm, false);
    // Shorter than the interval, so nothing burns yet: 5 − 0.3 = 4.7 s remain and the tick timer
    // stands at 0.3.
    manager.Process(Step(0.3f));
    blue->ApplyDamage(0, false, 1.0f);
    // A step of no length brings out the two children while leaving the copied timers as they
    // were.
    manager.Process(Step(0.0f));
    ASSERT_EQ(manager.GetObjects().size(), 2u);
    for (CPuffet* red : manager.GetObjects())
    {
        const CNapalmStatusEffect* burn = NapalmOf(*red);
        ASSERT_NE(burn, nullptr);
        EXPECT_FLOAT_EQ(burn->TimeRemaining, 4.7f);
        EXPECT_FLOAT_EQ(burn->GetIntervalTimer(), 0.3f);
        EXPECT_EQ(burn->GetTower(), &tower);
    }
    // 0.3 + 0.2 reaches the 0.5 s interval. A timer started afresh would stand at 0.2 and burn
    // nobody.
    manager.Process(Step(0.2f));
    for (CPuffet* red : manager.GetObjects())
        EXPECT_EQ(red->Health, 4.0f) << "the children tick on the parent's phase";
    EXPECT_EQ(tower.GetPopCount(), 2u);
}

// The flame's compound is loaded for both types, so whether it shows is judged by its place:
// drawing moves it under the smaller puffet and leaves it elsewhere for VAZI.
TEST_F(DamageStatusEffectsTest, TheFlameShowsUnderPuffetsBelowTheVaziClassOnly)
{
    Define("Red", 1, "", R"(, "InitialHealth": 100)");
    Define("VAZI", 200, "", R"(, "InitialHealth": 100)");
    for (const char* type : {"Red", "VAZI"})
    {
        SCOPED_TRACE(type);
        CPuffet* puffet = Spawn(type, 300.0f);
        auto* napalm = new CNapalmStatusEffect(&textures, files.io.get(), 5.0f, 0.5f);
        puffet->AddStatusEffect(napalm, false);
        ASSERT_NE(napalm->GetFlame().GetCompound(), nullptr);
        EXPECT_EQ(napalm->DrawOrder, 1) << "drawn under the puffet";
        puffet->DrawWithEffects();
        const bool shown = std::string(type) == "Red";
        // Half the puffet's height plus 3 units down from its position.
        const float below = puffet->GetY() - 0.5f * (puffet->GetMaxY() - puffet->GetMinY()) - 3.0f;
        EXPECT_EQ(napalm->GetFlame().GetXY() == CVec2(puffet->GetX(), below), shown);
        manager.Process(Step(0.5f));
        EXPECT_EQ(puffet->Health, 99.0f) << "the VAZI class burns without a flame";
        manager.Clear();
    }
}

// Unlike napalm, this effect gives no credit for ticks the puffet survives: 3 health falls to 1
// with the count still 0, and the third tick pops it and counts once.
TEST_F(DamageStatusEffectsTest, DamageOverTimeCreditsOnlyThePoppingTick)
{
    Define("Red", 1, "", R"(, "InitialHealth": 3)");
    CPuffet* red = Spawn("Red", 300.0f);
    // Standing still keeps the puffet's distance from the tower constant, so the range cannot end
    // the effect during the test.
    red->PathMoveSuspended = true;
    auto* burn = new CDamageOverTimeStatusEffect(-1, 0.5f, 100.0f);
    burn->SetTower(&tower);
    red->AddStatusEffect(burn, false);
    Run(0.5f, 2);
    EXPECT_EQ(red->Health, 1.0f);
    EXPECT_EQ(tower.GetPopCount(), 0u);
    Run(0.5f, 1);
    EXPECT_EQ(tower.GetPopCount(), 1u);
    EXPECT_EQ(news.popped.size(), 1u);
}

TEST_F(DamageStatusEffectsTest, DamageOverTimeEndsOutOfRangeAfterThatFramesTick)
{
    struct SCase
    {
        float range;
        bool withTower;
        bool lastsOutside;
    };
    // Only a range together with a tower can end the effect: a range of −1 sets no limit, and
    // without a tower there is nothing to measure from.
    const SCase cases[] = {{100.0f, true, false}, {-1.0f, true, true}, {100.0f, false, true}};
    Define("Red", 1, "", R"(, "InitialHealth": 100)");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("range " + std::to_string(c.range) + (c.withTower ? " with tower" : " without"));
        CPuffet* red = Spawn("Red", 300.0f);
        red->PathMoveSuspended = true;
        auto* burn = new CDamageOverTimeStatusEffect(-1, 0.5f, c.range);
        if (c.withTower)
            burn->SetTower(&tower);
        red->AddStatusEffect(burn, false);
        manager.Process(Step(0.5f));
        EXPECT_EQ(red->Health, 99.0f);
        // Half a unit beyond the range of 100.
        red->SetXY(tower.GetX() + 100.5f, tower.GetY());
        manager.Process(Step(0.5f));
        // The tick comes before the range check, so the effect still burns once in the frame that
        // removes it. The next frame tells the cases apart: 97 if it stayed, 98 if it went.
        EXPECT_EQ(red->Health, 98.0f) << "the frame that leaves range still ticks";
        EXPECT_EQ(red->HasStatusEffect(StatusEffect::DamageOverTime), c.lastsOutside);
        manager.Process(Step(0.5f));
        EXPECT_EQ(red->Health, c.lastsOutside ? 97.0f : 98.0f);
        manager.Clear();
    }
}

// The doubling and the effect itself end at different times: damage is back to normal when the
// time is out, but the effect stays on the puffet until its last skull has played.
TEST_F(DamageStatusEffectsTest, WeakenDoublesDamageThenSkullsFinishAfterTheTimeRunsOut)
{
    Define("Red", 1, "", R"(, "InitialHealth": 10)");
    CPuffet* red = Spawn("Red", 300.0f);
    red->PathMoveSuspended = true;
    auto* weaken = new CDamageMultiplierStatusEffect(0.5f);
    weaken->SetTower(&tower);
    red->AddStatusEffect(weaken, false);
    red->ApplyDamage(0, false, 1.0f);
    EXPECT_EQ(red->Health, 8.0f);

    // Had this one taken over, its 5 s would keep the damage doubled at the later check.
    red->AddStatusEffect(new CDamageMultiplierStatusEffect(5.0f), false);
    EXPECT_EQ(red->GetStatusEffect(StatusEffect::DamageMultiplier), weaken) << "the second is discarded";

    Run(0.125f, 4);
    // The frames end at 0.125, 0.25, 0.375 and 0.5 s. The first three each add a skull; at 0.5 s
    // no time is left, so the fourth adds none.
    EXPECT_EQ(weaken->GetLiveSkulls(), 3u) << "a skull every 0.1 s while time is left";
    for (uint32_t i = 0; i < weaken->GetLiveSkulls(); ++i)
    {
        const CVec2 offset = weaken->GetSkull(i)->GetXY() - red->Position();
        EXPECT_LE(std::abs(offset.x), 50.0f);
        EXPECT_LE(std::abs(offset.y), 50.0f);
    }
    red->ApplyDamage(0, false, 1.0f);
    EXPECT_EQ(red->Health, 7.0f) << "1x once the time is out, skulls still showing";
    Run(0.125f, 4);
    EXPECT_TRUE(red->HasStatusEffect(StatusEffect::DamageMultiplier));
    Run(0.125f, 4);
    EXPECT_FALSE(red->HasStatusEffect(StatusEffect::DamageMultiplier)) << "the last skull has finished";
}

// Two rules: skulls come from a pool that grows only when none is free, and children do not
// inherit the weakening.
TEST_F(DamageStatusEffectsTest, WeakenReusesRetiredSkullsAndLeavesAtThePop)
{
    Define("Red", 1, "", R"(, "InitialHealth": 100)");
    Define("Blue", 2, R"("Red.puffet")", R"(, "InitialHealth": 100)");
    CPuffet* blue = Spawn("Blue", 300.0f);
    blue->PathMoveSuspended = true;
    auto* weaken = new CDamageMultiplierStatusEffect(3.0f);
    weaken->SetTower(&tower);
    blue->AddStatusEffect(weaken, false);
    uint32_t mostLive = 0;
    // 2.5 s in all, within the effect's 3 s, so skulls keep coming while earlier ones retire. A
    // pool without reuse would end up larger than the most ever live.
    for (int frame = 0; frame < 25; ++frame)
    {
        manager.Process(Step(0.1f));
        mostLive = std::max(mostLive, weaken->GetLiveSkulls());
    }
    EXPECT_EQ(weaken->GetPoolSize(), mostLive) << "retired skulls are shown again";

    blue->ApplyDamage(0, false, 100.0f);
    // 100 − 2 × 100 = −100. This is read before the next step, which replaces the blue with its
    // child.
    EXPECT_EQ(blue->Health, -100.0f) << "doubled";
    manager.Process(Step(0.0f));
    ASSERT_EQ(manager.GetObjects().size(), 1u);
    const CPuffet* red = manager.GetObjects().front();
    EXPECT_FALSE(red->HasStatusEffect(StatusEffect::DamageMultiplier));
    EXPECT_EQ(red->DamageMultiplier, 1.0f);
}

// A time of −1 never runs out, so only removal ends the effect, and removal must put the
// multiplier back to 1.
TEST_F(DamageStatusEffectsTest, AnEndlessWeakenHoldsUntilRemovedAndNoTowerMeansNoSkulls)
{
    Define("Red", 1, "", R"(, "InitialHealth": 100)");
    CPuffet* red = Spawn("Red", 300.0f);
    auto* weaken = new CDamageMultiplierStatusEffect(-1.0f);
    red->AddStatusEffect(weaken, false);
    Run(0.5f, 4);
    EXPECT_EQ(red->DamageMultiplier, 2.0f);
    EXPECT_EQ(weaken->GetPoolSize(), 0u);
    red->RemoveStatusEffects(StatusEffect::DamageMultiplier);
    EXPECT_EQ(red->DamageMultiplier, 1.0f);

    auto* unseen = new CDamageMultiplierStatusEffect(1.0f);
    red->AddStatusEffect(unseen, false);
    // Half of its 1 s is still left, so the damage stays doubled. With a tower, this stretch would
    // have brought skulls.
    Run(0.1f, 5);
    EXPECT_EQ(unseen->GetPoolSize(), 0u) << "no tower, no texture manager to draw skulls from";
    EXPECT_EQ(red->DamageMultiplier, 2.0f);
}
