/*
 * Checks how the profile's two currencies and its timed money multiplier are added, spent and
 * limited. The tests write a starting balance straight into the profile, make one or more calls,
 * then compare the balance with what the listeners and the analytics recorder received. Earned
 * money passes through the special in force, while refunds do not. Time comes from the world's
 * server clock, which the last test moves forward by hand.
 */
#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileEvents.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
// The two limits differ in width: money stops at the largest 32-bit number, tokens at the largest
// 64-bit one.
constexpr uint32_t MaxMoney = std::numeric_limits<uint32_t>::max();
constexpr uint64_t MaxTokens = std::numeric_limits<uint64_t>::max();

void SetMoneySpecial(float modifier)
{
    SSpecial special;
    special.type = CSpecialsManager::ZedezoMoneyModify;
    special.modifier = modifier;
    CSpecialsManager::GetInstance()->AddSpecial(special, CSpecialsManager::ZedezoMoneyModify);
}
} // namespace

TEST(ProfileCurrencies, ZedezoMoneyTakesTheSpecialAndSaturates)
{
    struct Case
    {
        const char* name;
        std::optional<float> special;
        uint32_t before;
        int64_t amount;
        bool announce;
        // What the call returns: the amount that really arrived, after the special and the limit,
        // which may be less or more than was asked for.
        uint32_t added;
    };
    // Worked through: 33 * 1.5 = 49.5 is cut to 49; 50 * 2 = 100 at ten below the limit adds just
    // 10; five billion is more than 32 bits hold and fills the balance to the limit. A negative
    // amount adds 0 and takes nothing away. The special applies to bought money too, which differs
    // only in sending no event.
    const Case cases[] = {
        {"no special", std::nullopt, 100, 50, true, 50},
        {"special 1.0", 1.0f, 100, 50, true, 50},
        {"special 2.0", 2.0f, 100, 50, true, 100},
        {"special 2.0, bought money", 2.0f, 100, 50, false, 100},
        {"special 1.5 truncates", 1.5f, 0, 33, true, 49},
        {"up to the limit", 2.0f, MaxMoney - 10, 50, true, 10},
        {"at the limit", std::nullopt, MaxMoney, 50, true, 0},
        {"bought at the limit", std::nullopt, MaxMoney - 3, 50, false, 3},
        {"beyond 32 bits at once", std::nullopt, 0, 5'000'000'000, true, MaxMoney},
        {"negative", 2.0f, 100, -5, true, 0},
        {"zero", std::nullopt, 100, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProfileRegistry world;
        if (c.special)
            SetMoneySpecial(*c.special);
        ReceivedEvents<CZedezoMoneyEarned> earned(world.events);
        ReceivedEvents<CZedezoMoneyUpdated> updated(world.events);
        world.Profile().ZedezoMoney = c.before;

        EXPECT_EQ(world.Profile().AddZedezoMoney(c.amount, c.announce), c.added);
        EXPECT_EQ(world.Profile().ZedezoMoney, c.before + c.added);
        // Announced additions send what arrived, after the special; the total is the
        // callers' to announce.
        if (c.announce && c.added > 0)
        {
            ASSERT_EQ(earned.events.size(), 1u);
            EXPECT_EQ(earned.events[0].m_amount, c.added);
        }
        else
            EXPECT_TRUE(earned.events.empty());
        EXPECT_TRUE(updated.events.empty());
    }
}

TEST(ProfileCurrencies, SpendingZedezoMoneyNeedsEnoughAndIsReported)
{
    struct Case
    {
        const char* name;
        uint64_t before;
        uint32_t cost;
        bool spent;
    };
    const Case cases[] = {
        {"more than enough", 600, 500, true},
        {"exactly enough", 500, 500, true},
        {"short by one", 499, 500, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProfileRegistry world;
        AnalyticsRecorder analytics;
        ReceivedEvents<CZedezoMoneyUpdated> updated(world.events);
        world.Profile().ZedezoMoney = c.before;

        // The cost is compared before anything is taken: 500 out of 500 leaves 0, while 499 stays
        // whole. Subtracting first would wrap an unsigned balance around.
        EXPECT_EQ(world.Profile().SpendZedezoMoney(c.cost, "Continue", "zedezo_lane"), c.spent);
        EXPECT_EQ(world.Profile().ZedezoMoney, c.spent ? c.before - c.cost : c.before);
        EXPECT_TRUE(updated.events.empty());
        if (!c.spent)
        {
            // A refused purchase must leave no trace in the analytics either.
            EXPECT_TRUE(analytics.queuedEvents.empty());
            continue;
        }
        ASSERT_EQ(analytics.queuedEvents.size(), 1u);
        const SAnalyticsEvent& event = analytics.queuedEvents[0];
        EXPECT_EQ(event.name, "Spent MM");
        // The cost is sent as text. "500" is fixed here because every row costs 500; a row with
        // another cost would need this taken from the row.
        EXPECT_EQ(event.parameters,
                  (std::map<std::string, std::string>{
                      {"Cost", "500"}, {"Description", "Continue"}, {"Map", "zedezo_lane"}}));
    }
}

TEST(ProfileCurrencies, RefundsGiveBackExactlyWhatWasTaken)
{
    ProfileRegistry world;
    SetMoneySpecial(2.0f);
    ReceivedEvents<CZedezoMoneyEarned> earned(world.events);
    world.Profile().ZedezoMoney = 20;
    // The special of 2.0 must not touch a refund: 20 + 500 = 520, where earning the same amount
    // would give 1020.
    world.Profile().RefundZedezoMoney(500);
    EXPECT_EQ(world.Profile().ZedezoMoney, 520u);
    // One below the limit, so a refund of 500 is cut to 1 instead of wrapping.
    world.Profile().ZedezoMoney = MaxMoney - 1;
    world.Profile().RefundZedezoMoney(500);
    EXPECT_EQ(world.Profile().ZedezoMoney, MaxMoney);
    EXPECT_TRUE(earned.events.empty());
}

TEST(ProfileCurrencies, TokensCountWhatWasEarnedAndAnnounceWhatWasSpent)
{
    ProfileRegistry world;
    ReceivedEvents<CTokensUpdated> updated(world.events);
    CPlayerProfileV1& profile = world.Profile();
    profile.AddTokens(25);
    profile.AddTokens(-5);
    profile.AddTokens(0);
    EXPECT_EQ(profile.Tokens, 25u);
    EXPECT_EQ(profile.TotalTokensEarned, 25u);
    // Adding tokens sends no event, unlike spending them below, so whoever adds has to announce
    // the new total.
    EXPECT_TRUE(updated.events.empty());

    EXPECT_FALSE(profile.SpendTokens(26));
    EXPECT_EQ(profile.Tokens, 25u);
    EXPECT_TRUE(updated.events.empty());
    EXPECT_TRUE(profile.SpendTokens(25));
    EXPECT_EQ(profile.Tokens, 0u);
    // Spending lowers the balance but not the total ever earned.
    EXPECT_EQ(profile.TotalTokensEarned, 25u);
    ASSERT_EQ(updated.events.size(), 1u);
    EXPECT_EQ(updated.events[0].m_tokens, 0u);

    // Both counters start one below the limit. Adding 10 in plain 64-bit arithmetic would wrap to
    // 8, so each has to be held at the limit.
    profile.Tokens = profile.TotalTokensEarned = MaxTokens - 1;
    profile.AddTokens(10);
    EXPECT_EQ(profile.Tokens, MaxTokens);
    EXPECT_EQ(profile.TotalTokensEarned, MaxTokens);
}

TEST(ProfileCurrencies, RewardMultiplierRunsUntilItsEndAndStacksItsHours)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    const int64_t now = world.clock.serverTimeMs / 1000;
    // Without a multiplier the factor is 1 and not 0, so callers can multiply by it without
    // checking first.
    EXPECT_FALSE(profile.IsRewardZedezoMoneyMultiplierActive());
    EXPECT_EQ(profile.GetRewardZedezoMoneyMultiplier(), 1);

    profile.AddRewardZedezoMoneyMultiplier(2, 48);
    EXPECT_EQ(profile.RewardZedezoMoneyMultiplierEnd, now + 48 * 3600);
    EXPECT_EQ(profile.GetRewardZedezoMoneyMultiplier(), 2);
    // A second reward while it runs: the larger multiplier, the hours added to what is left.
    profile.AddRewardZedezoMoneyMultiplier(3, 24);
    EXPECT_EQ(profile.GetRewardZedezoMoneyMultiplier(), 3);
    // The 24 hours are added to the old end and not to the current time: 48 + 24 = 72.
    EXPECT_EQ(profile.RewardZedezoMoneyMultiplierEnd, now + 72 * 3600);
    profile.AddRewardZedezoMoneyMultiplier(1, 24);
    profile.AddRewardZedezoMoneyMultiplier(4, 0);
    // Neither a factor of 1 nor a span of 0 hours moves the end.
    EXPECT_EQ(profile.RewardZedezoMoneyMultiplierEnd, now + 72 * 3600);

    // At its end it stops and is cleared.
    world.clock.serverTimeMs += 72 * 3600 * 1000;
    // The clock stands exactly on the end, and that moment already counts as over.
    EXPECT_FALSE(profile.IsRewardZedezoMoneyMultiplierActive());
    EXPECT_EQ(profile.RewardZedezoMoneyMultiplier, 1);
    EXPECT_EQ(profile.RewardZedezoMoneyMultiplierEnd, 0);
    profile.AddRewardZedezoMoneyMultiplier(2, 1);
    // With the old end cleared, the hour counts from the current time, which is 72 hours after the
    // start: 72 + 1 = 73.
    EXPECT_EQ(profile.RewardZedezoMoneyMultiplierEnd, now + 73 * 3600);
}
