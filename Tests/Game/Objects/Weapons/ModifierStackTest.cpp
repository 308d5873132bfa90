/*
 * Checks how a stack of stat modifiers turns a weapon's base values into final ones. Modifiers are
 * filed under numbered levels. A query passes the base value through level 0 upward, in the order
 * of adding within a level, and each modifier works on the result of the one before. The tests use
 * numbers that come out differently if the order, the rounding or the level is wrong. Tests on
 * random draws and displays also need an owner tower set before the modifier is added or used.
 */
#include "Game/Objects/Weapons/StatModifiers/ModifierStack.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Game/Objects/Towers/BaseTower.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Only the named stat is set. The tests count on the others keeping their neutral defaults, so
// that one modifier changes one result.
CTowerStatModifier StatModifier(eTowerStat stat, float multiplier, float addend)
{
    CTowerStatModifier modifier;
    modifier.Stat(stat) = {multiplier, addend};
    return modifier;
}
} // namespace

TEST(ModifierStackTest, AnEmptyStackIsNeutral)
{
    const CModifierStack stack;
    EXPECT_EQ(stack.ModifyTargetRange(62.5f), 62.5f);
    EXPECT_EQ(stack.ModifyCooldown(0.85f), 0.85f);
    // Counts are cut to whole numbers even when no modifier acts, so 3.9 gives 3 and not 4.
    EXPECT_EQ(stack.ModifyPoppingPower(3.9f), 3u);
    EXPECT_EQ(stack.ModifyFireCount(4u), 4u);
    EXPECT_EQ(stack.ModifyTargetMode(8u), 8u);
    EXPECT_TRUE(stack.CanTargetCamo(true));
    EXPECT_FALSE(stack.CanPopAllPuffets(false));
    EXPECT_TRUE(stack.IsSlotEnabled(true, 0, false)); // an empty slot is judged by modifiers only
    EXPECT_TRUE(stack.IsSubtaskEnabled(true, 0, {0, {1}}));
    EXPECT_FALSE(stack.HasDisplay(false));
    EXPECT_FALSE(stack.HasEnabledSubtasks() || stack.HasDisabledSubtasks());
    CModifierStack drawing;
    // No owner tower is set here, so the answer has to come without a random draw: 2.5 is just cut
    // to 2.
    EXPECT_EQ(drawing.ApplyDoublePierceChance(2.5f), 2u);
}

TEST(ModifierStackTest, FoldOrderIsLevelsUpwardThenAddition)
{
    CModifierStack stack;
    // Added out of level order: level 1 still acts last and scales what level 0 added.
    stack.AddModifier(StatModifier(eTowerStat::TargetRange, 2.0f, 0.0f), 1);
    stack.AddModifier(StatModifier(eTowerStat::TargetRange, 1.0f, 10.0f), 0);
    // Level 0 gives 50 × 1 + 10 = 60 and level 1 doubles it to 120. Folding in order of adding
    // would give 50 × 2 + 10 = 110.
    EXPECT_EQ(stack.ModifyTargetRange(50.0f), 120.0f);
}

TEST(ModifierStackTest, OneDefinitionAddedTwiceAppliesTwiceUnderTwoIds)
{
    CModifierStack stack;
    const CTowerStatModifier faster = StatModifier(eTowerStat::Cooldown, 0.5f, 0.0f);
    const uint32_t first = stack.AddModifier(faster, 0);
    const uint32_t second = stack.AddModifier(faster, 0);
    EXPECT_NE(first, second);
    // Both copies act in turn: 1 × 0.5 × 0.5 = 0.25. Removing by id must take away just one of
    // them, which leaves 0.5.
    EXPECT_EQ(stack.ModifyCooldown(1.0f), 0.25f);
    CModifierStack other;
    other.RemoveModifier(0, first); // ids are process-wide: another stack has nothing to remove
    stack.RemoveModifier(0, first);
    EXPECT_EQ(stack.ModifyCooldown(1.0f), 0.5f);
}

TEST(ModifierStackTest, CountsAreTruncatedAfterEveryStep)
{
    struct Case
    {
        const char* name;
        float input;
        std::vector<SStatPair> steps;
        uint32_t expected;
    };
    // In the first case 5 × 1.5 = 7.5 is cut to 7, then 7 × 1.5 = 10.5 to 10. Cutting only at the
    // end would give 11.25 and so 11. In the second, 2 - 5 = -3 must stop at 0 and not wrap round
    // as an unsigned number.
    const Case cases[] = {{"pierce 5 x1.5 x1.5", 5.0f, {{1.5f, 0.0f}, {1.5f, 0.0f}}, 10u},
                          {"below zero", 2.0f, {{1.0f, -5.0f}}, 0u},
                          {"NaN", std::nanf(""), {{1.0f, 1.0f}}, 0u},
                          {"input truncated too", 2.9f, {}, 2u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CModifierStack stack;
        for (const SStatPair& step : c.steps)
        {
            CTowerStatModifier modifier;
            modifier.Stat(eTowerStat::PoppingPower) = step;
            modifier.Stat(eTowerStat::Damage) = step;
            modifier.Stat(eTowerStat::FireCount) = step;
            stack.AddModifier(modifier, 0);
        }
        EXPECT_EQ(stack.ModifyPoppingPower(c.input), c.expected);
        EXPECT_EQ(stack.ModifyDamage(c.input), c.expected);
    }
    CModifierStack shots;
    shots.AddModifier(StatModifier(eTowerStat::FireCount, 1.5f, 0.0f), 0);
    shots.AddModifier(StatModifier(eTowerStat::FireCount, 1.5f, 0.0f), 0);
    // The fire count goes in as a whole number, so it is checked apart from the fractional and NaN
    // inputs: 5 becomes 7, then 10.
    EXPECT_EQ(shots.ModifyFireCount(5u), 10u);
}

TEST(ModifierStackTest, FloatStatsUseOneFusedStep)
{
    // 0.1 × 3 + 0.7 rounds differently when the product is rounded first.
    CModifierStack stack;
    stack.AddModifier(StatModifier(eTowerStat::FireDelay, 3.0f, 0.7f), 0);
    // The comparison is exact, so the expected value has to be built with the same fused
    // operation. Writing 0.1f * 3.0f + 0.7f here could differ in the last bit.
    EXPECT_EQ(stack.ModifyFireDelay(0.1f), std::fmaf(0.1f, 3.0f, 0.7f));
}

TEST(ModifierStackTest, DoublePierceDrawsFromTheOwnerOnlyWhenItHasAChance)
{
    struct Case
    {
        const char* name;
        float chance;
        uint32_t expected;
        // Random numbers the stack is expected to take from the tower. A draw is used up even when
        // it fails to double the count.
        uint32_t drawsMade;
    };
    // The first draw of a fresh tower is 48271 / 2^31 ≈ 0.0000225.
    const Case cases[] = {{"chance 0 never draws", 0.0f, 5u, 0u},
                          {"chance 1 always doubles", 1.0f, 10u, 1u},
                          {"draw above the chance", 0.00001f, 5u, 1u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new tower for each case, built like the witness below, so that both start the same
        // random sequence and can be compared draw by draw.
        CBaseTower tower(0);
        CModifierStack stack;
        stack.SetOwnerTower(&tower);
        CTowerStatModifier modifier;
        modifier.DoublePierceChance = c.chance;
        stack.AddModifier(modifier, 0);
        EXPECT_EQ(stack.ApplyDoublePierceChance(5.0f), c.expected);
        // The tower's next draw shows how many the stack made.
        CBaseTower witness(0);
        for (uint32_t i = 0; i < c.drawsMade; ++i)
            witness.NextRandom();
        EXPECT_EQ(tower.NextRandom(), witness.NextRandom());
    }
    CTowerStatModifier ownerless;
    ownerless.DoublePierceChance = 1.0f;
    // Called on the modifier itself, with no tower to draw from, even a certain chance doubles
    // nothing. The count is still cut, from 5.5 to 5.
    EXPECT_EQ(ownerless.ApplyDoublePierceChance(5.5f), 5u);
}

TEST(ModifierStackTest, OverridesTheLaterInFoldOrderWins)
{
    CTowerStatModifier first;
    first.TargetMode = 4;
    first.CamoOverride = {true, true};
    CTowerStatModifier none; // mode 0 is no override, camo not set
    CTowerStatModifier last;
    last.TargetMode = 16;
    last.CamoOverride = {true, false};
    CModifierStack stack;
    stack.AddModifier(last, 1);
    stack.AddModifier(first, 0);
    // Comes after the override to 16 within level 1, so it would reset the mode if 0 counted as a
    // value.
    stack.AddModifier(none, 1);
    EXPECT_EQ(stack.ModifyTargetMode(1u), 16u);
    EXPECT_FALSE(stack.CanTargetCamo(true)); // (set, false) turns camo off
    CModifierStack zeroOnly;
    zeroOnly.AddModifier(none, 0);
    EXPECT_EQ(zeroOnly.ModifyTargetMode(1u), 1u);
}

TEST(ModifierStackTest, SwitchesEachModifierDecidesOnTheAnswerBefore)
{
    // The rule names slot 0 and the path {2}. The two queries below change the weapon type and
    // then the slot, to show which parts must match.
    const SSubtaskRule child{0, {0, {2}}};
    CTowerStatModifier disables;
    disables.SetSubtaskRule(child, false);
    CTowerStatModifier enables;
    enables.SetSubtaskRule(child, true);
    CModifierStack stack;
    stack.AddModifier(disables, 0);
    stack.AddModifier(enables, 0);
    // The query starts from false and the later rule enables, so the last decision wins over both
    // the starting answer and the earlier rule.
    EXPECT_TRUE(stack.IsSubtaskEnabled(false, 0, {9, {2}}));  // the weapon type takes no part
    EXPECT_FALSE(stack.IsSubtaskEnabled(false, 1, {0, {2}})); // another slot's child

    CTowerStatModifier slotOff;
    slotOff.SlotRules = {{1, false}};
    CTowerStatModifier slotOn;
    slotOn.SlotRules = {{1, true}};
    CModifierStack slots;
    slots.AddModifier(slotOff, 0);
    slots.AddModifier(slotOn, 0);
    EXPECT_TRUE(slots.IsSlotEnabled(false, 1, true));  // disable then enable: enabled
    // The starting answer is true, the first rule turns it off, and the enabling rule cannot turn
    // it on again while the slot is empty.
    EXPECT_FALSE(slots.IsSlotEnabled(true, 1, false)); // no weapon in the slot
    EXPECT_TRUE(slots.IsSlotEnabled(true, 2, true));
}

TEST(ModifierStackTest, SubtaskRulesNeverSitInBothLists)
{
    CTowerStatModifier modifier;
    const SSubtaskRule rule{1, {0, {0, 3}}};
    modifier.SetSubtaskRule(rule, true);
    modifier.SetSubtaskRule(rule, true);
    EXPECT_EQ(modifier.EnabledSubtasks.size(), 1u);
    // Setting the opposite state moves the rule: it leaves the enabled list and joins the disabled
    // one, so no lookup can find both answers.
    modifier.SetSubtaskRule({1, {5, {0, 3}}}, false); // equal: the weapon type is not compared
    EXPECT_TRUE(modifier.EnabledSubtasks.empty());
    EXPECT_EQ(modifier.DisabledSubtasks.size(), 1u);
}

TEST(ModifierStackTest, LevelsGrowOnDemandAndClearingKeepsThem)
{
    CModifierStack stack;
    stack.AddModifier(StatModifier(eTowerStat::Cost, 0.5f, 0.0f), 3);
    // Adding to level 3 of an empty stack creates levels 0 to 2 as well, so a level number can be
    // used directly as an index.
    ASSERT_EQ(stack.GetLevels().size(), 4u);
    for (uint32_t level = 0; level < 3; ++level)
        EXPECT_TRUE(stack.GetLevels()[level].empty());
    const uint32_t kept = stack.AddModifier(StatModifier(eTowerStat::Cost, 1.0f, 5.0f), 1);
    stack.ClearLevel(3);
    stack.ClearLevel(9); // no such level: nothing
    // The id exists, but at level 1. Removal looks only in the level it is given, so the addend of
    // 5 survives and the cost below is 100 + 5 = 105.
    stack.RemoveModifier(7, kept);
    EXPECT_EQ(stack.GetLevels().size(), 4u);
    EXPECT_EQ(stack.ModifyCost(100.0f), 105.0f);
    const uint32_t next = stack.AddModifier(StatModifier(eTowerStat::Cost, 1.0f, 0.0f), 0);
    EXPECT_EQ(next, kept + 1); // clearing leaves the id counter alone
}

TEST(ModifierStackTest, AttachedDisplaysAreTheTowersOwnAndOutliveRemovalInCopies)
{
    // Declared before the stack, which holds a pointer to it, so the tower is destroyed after the
    // stack.
    CBaseTower tower(0);
    CTowerStatModifier definition;
    definition.Display = std::make_shared<CCompoundSprite>(CVec2(0, 0), nullptr, nullptr);
    CModifierStack stack;
    stack.SetOwnerTower(&tower);
    const uint32_t id = stack.AddModifier(definition, 0);
    CCompoundSprite* instance = stack.GetDisplay(nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, definition.Display.get()); // the prototype stays the definition's
    const CModifierStack shot = stack;             // what a task takes when its weapon fires
    stack.RemoveModifier(0, id);
    EXPECT_EQ(stack.GetDisplay(nullptr), nullptr);
    // The copy shares the display instance with the stack it was made from, so removing the
    // modifier from that stack does not take the display from the copy.
    ASSERT_EQ(shot.GetDisplay(nullptr), instance);
    instance->SetXY(1.0f, 2.0f); // ASan: the copy keeps the instance alive
    EXPECT_TRUE(shot.HasDisplay(false));
}
