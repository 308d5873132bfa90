/*
 * Builds event records from JSON metadata and checks what each kind keeps, defaults, corrects or
 * drops when keys are missing, mistyped, duplicated or out of range. Most cases go through
 * MakeKind, which wraps the metadata in a complete element and constructs the kind directly; the
 * first case goes through CreateEvent instead, to check the choice of class. A bad value does not
 * throw out of a constructor: it is logged, and the event stays usable with what it has. A
 * LogCapture is therefore declared ahead of the kinds whose messages a case checks. The last case
 * draws rewards from seeded generators and resolves them through a tower registry.
 */
#include "Game/Events/ZLT5SpecialEvents.h"

#include "Math/RandomNumberGenerator.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

using namespace json_spirit;

namespace
{
constexpr uint64_t KindsStart = 1'772'409'600'000; // Monday 2026-03-02 00:00 UTC
// 604,800,000 ms. The ULL suffix keeps the product in 64 unsigned bits, matching the start it is
// added to.
constexpr uint64_t KindsWeekMs = 7 * 86'400'000ULL;

// The id is the type plus "_7", and log expectations quote it: "zlt5_puffetvasion" becomes
// 'zlt5_puffetvasion_7'. Changing the suffix breaks those texts.
mObject KindElement(const std::string& type, const mObject& metadata)
{
    return mObject{{"type", type},        {"id", type + "_7"},
                   {"start", KindsStart}, {"end", KindsStart + KindsWeekMs},
                   {"rewards", mArray()}, {"metadata", metadata}};
}

// Constructs the kind itself rather than asking the factory, so a test can read its fields without
// a cast. The type string ends up in the element and is not matched against Kind here; the caller
// has to pair them.
template <class Kind> Kind MakeKind(const char* type, const mObject& metadata)
{
    return Kind(KindElement(type, metadata));
}

using Events = CZLT5SpecialEvents;
} // namespace

TEST(ZLT5EventKinds, TheFactoryBuildsEachKindByItsType)
{
    Events events;
    // Lambdas without captures convert to the plain function pointer in the struct, which also
    // fixes what auto* stands for. Two type strings, with and without the "skin" ending, share
    // PreferredZedezoEvent.
    const struct
    {
        const char* type;
        bool (*is)(const CSpecialEvents::SpecialEvent*);
    } kinds[] = {
        {"zlt5_puffetvasion", [](auto* e) { return dynamic_cast<const Events::PuffetvasionEvent*>(e) != nullptr; }},
        {"zlt5_boss", [](auto* e) { return dynamic_cast<const Events::BossEvent*>(e) != nullptr; }},
        {"zlt5_weeklyleaderboard", [](auto* e) { return dynamic_cast<const Events::LeaderboardEvent*>(e) != nullptr; }},
        {"zlt5_preferredzedezo", [](auto* e) { return dynamic_cast<const Events::PreferredZedezoEvent*>(e) != nullptr; }},
        {"zlt5_preferredzedezoskin",
         [](auto* e) { return dynamic_cast<const Events::PreferredZedezoEvent*>(e) != nullptr; }},
        {"zlt5_zedezoteam", [](auto* e) { return dynamic_cast<const Events::ZedezoTeamEvent*>(e) != nullptr; }},
        {"zlt5_thecrucible", [](auto* e) { return dynamic_cast<const Events::TheCrucibleEvent*>(e) != nullptr; }},
        {"zlt5_mixnmatch", [](auto* e) { return dynamic_cast<const Events::MixNMatchEvent*>(e) != nullptr; }},
    };
    for (const auto& kind : kinds)
    {
        // The metadata is empty, so each kind must also survive construction with nothing to read.
        // A null result would fail the next check as well, because dynamic_cast turns null into
        // null.
        const std::unique_ptr<CSpecialEvents::SpecialEvent> made =
            events.CreateEvent(kind.type, KindElement(kind.type, mObject()));
        EXPECT_TRUE(kind.is(made.get())) << kind.type;
    }
    const std::unique_ptr<CSpecialEvents::SpecialEvent> news =
        events.CreateEvent("zlt5_news", KindElement("zlt5_news", mObject()));
    // Index 1 is the boss row, so this check depends on the order of the table; a row inserted
    // above it changes which class is tested.
    EXPECT_FALSE(kinds[1].is(news.get()));
}

// Day keys are numbered from 1, and a day needs both rewards_data_N and allowed_towers_N. Reading
// ends at the first number that lacks either, so days 1 and 3 give one day and day 3 is not
// reached.
TEST(ZLT5EventKinds, InvasionDaysStopAtTheFirstGap)
{
    LogCapture log;
    const mArray week{"a", "b", "c", "d", "e", "f", "g"};
    const struct
    {
        const char* name;
        mObject metadata;
        size_t days;
    } cases[] = {
        {"days 1 and 3 without day 2",
         mObject{{"rewards_data_1", week}, {"allowed_towers_1", mArray{"IceTower"}},
                 {"rewards_data_3", week}, {"allowed_towers_3", mArray{"IceTower"}}},
         1},
        {"day 2 without its towers",
         mObject{{"rewards_data_1", week}, {"allowed_towers_1", mArray{"IceTower"}}, {"rewards_data_2", week}}, 1},
        {"an empty day is left out, the next moves up",
         mObject{{"rewards_data_1", mArray()}, {"allowed_towers_1", mArray{"IceTower"}},
                 {"rewards_data_2", week}, {"allowed_towers_2", mArray{"GlueGunner"}}},
         1},
    };
    // An empty reward list is different from a missing one: it skips the day without ending the
    // reading. In the last row day 1 is dropped and day 2 is still read, leaving one entry, so a
    // position in days is not the day number minus one.
    for (const auto& row : cases)
        EXPECT_EQ(MakeKind<Events::PuffetvasionEvent>("zlt5_puffetvasion", row.metadata).days.size(), row.days)
            << row.name;

    // A day with too few rewards is reported but not dropped. The message counts from day 1,
    // although the entry is the first in days.
    const auto shortDay = MakeKind<Events::PuffetvasionEvent>(
        "zlt5_puffetvasion", mObject{{"track", "zedezo_lane"}, {"rewards_data_1", mArray{"a"}},
                                     {"allowed_towers_1", mArray{"IceTower"}}});
    ASSERT_EQ(shortDay.days.size(), 1u) << "kept, with its line";
    EXPECT_EQ(shortDay.track, "zedezo_lane");
    EXPECT_TRUE(log.Contains(
        "Incorrect puffetvasion reward count for day 1: 1 rewards found.  Event: 'zlt5_puffetvasion_7'"));
}

TEST(ZLT5EventKinds, BossNamesAndRewards)
{
    LogCapture log;
    // The unknown name stands between two known ones, so the test shows that the rest close up in
    // their order instead of leaving a hole.
    const auto boss = MakeKind<Events::BossEvent>(
        "zlt5_boss", mObject{{"bossesActive", mArray{"Vortex", "Puffet", "Raruzerizev"}},
                             {"attackData", mArray{"a1", "a2"}},
                             {"rewardsData", mArray{"r1"}},
                             {"newsData", mObject{{"NewsID", 900}}},
                             {"wrapRewardsData", true}});
    EXPECT_EQ(boss.bossesActive, (std::vector<std::string>{"Vortex", "Raruzerizev"}));
    EXPECT_TRUE(log.Contains("Invalid boss name: Puffet from SKU"));
    // An index past the end wraps around the names that were accepted: two remain, and 5 % 2 = 1
    // gives the second. The dropped name does not take part in the count.
    EXPECT_EQ(boss.GetBossName(5), "Raruzerizev");
    EXPECT_EQ(boss.GetBossName(0), "Vortex");
    EXPECT_FALSE(boss.IsSingleBossEvent());
    EXPECT_TRUE(boss.wrapRewardsData);
    EXPECT_EQ(boss.timeAvailableInSecs, 0u);
    EXPECT_EQ(boss.newsData.at("NewsID").get_int64(), 900);

    const auto single = MakeKind<Events::BossEvent>("zlt5_boss", mObject{{"bossesActive", mArray{"Vortex"}}});
    EXPECT_TRUE(single.IsSingleBossEvent());
    // With one boss every index wraps to it: 7 % 1 = 0.
    EXPECT_EQ(single.GetBossName(7), "Vortex");
    EXPECT_TRUE(log.Contains("No rewards specified for boss event!"));
    // No names means there is no count to wrap by, and a remainder by zero is undefined in C++.
    // The method must catch the empty list first and answer with an empty name.
    EXPECT_EQ(MakeKind<Events::BossEvent>("zlt5_boss", mObject()).GetBossName(3), "");

    // The field is unsigned. The reader refuses -5 and logs it, so the value stays at its default
    // 0 instead of wrapping to a huge time.
    const auto negative = MakeKind<Events::BossEvent>("zlt5_boss", mObject{{"timeAvailableInSecs", -5}});
    EXPECT_TRUE(log.Contains("JSON Error : CBossEvent : Error reading property \"timeAvailableInSecs\""));
    EXPECT_EQ(negative.timeAvailableInSecs, 0u);
}

TEST(ZLT5EventKinds, LeaderboardFlagsAndPercentiles)
{
    LogCapture log;
    // Towers and Difficulty are maps from a name to a flag, and just the names set to true count.
    // "Nightmare" is a name the event does not know and is ignored without spoiling the others.
    const auto board = MakeKind<Events::LeaderboardEvent>(
        "zlt5_weeklyleaderboard",
        mObject{{"Towers", mObject{{"SniperZedezo", true}, {"ZodaZuzeve", true}, {"IceTower", false}}},
                {"Difficulty", mObject{{"Hard", true}, {"Easy", false}, {"Nightmare", true}}},
                {"Percentiles", mObject{{"Gold", 10}}},
                {"GoldRewards", mArray{"g1"}}});
    // The rule, key order: the Part's example gives them the other way round.
    EXPECT_EQ(board.towers, (std::vector<std::string>{"SniperZedezo", "ZodaZuzeve"}));
    // Once the key is present the list has four slots, one per medal. Gold is the second, and
    // medals that are not named stay 0.
    EXPECT_EQ(board.percentiles, (std::vector<float>{0, 10, 0, 0}));
    // Slots follow the difficulty order, Easy first, so "Hard" sets index 2.
    EXPECT_EQ(board.difficulties, (std::array<bool, 4>{false, false, true, false}));
    EXPECT_EQ(board.goldRewards, std::vector<std::string>{"g1"});
    // Without the key the list is empty, not four zeros, so code that indexes it by medal has to
    // check for that first.
    EXPECT_TRUE(MakeKind<Events::LeaderboardEvent>("zlt5_weeklyleaderboard", mObject()).percentiles.empty());

    // The number 1 is not taken as true. The failure ends the reading of the whole event, not just
    // of this flag, so a valid GoldRewards further on is lost too.
    const auto mistyped = MakeKind<Events::LeaderboardEvent>(
        "zlt5_weeklyleaderboard", mObject{{"Towers", mObject{{"IceTower", 1}}}, {"GoldRewards", mArray{"g1"}}});
    EXPECT_TRUE(log.Contains("JSON Error : LeaderboardEvent : "));
    EXPECT_TRUE(mistyped.goldRewards.empty()) << "read after the failing key";
}

TEST(ZLT5EventKinds, RotatingKindsDefaultsAndBounds)
{
    LogCapture log;
    // Empty metadata shows the built-in defaults. Discounts are held as fractions, and the float
    // comparison allows for their rounding.
    const auto preferred = MakeKind<Events::PreferredZedezoEvent>("zlt5_preferredzedezo", mObject());
    EXPECT_FLOAT_EQ(preferred.discount, 0.20f);
    EXPECT_FLOAT_EQ(preferred.upgradesDiscount, 0.20f);
    EXPECT_FLOAT_EQ(preferred.buildingBonus, 0.10f);
    EXPECT_EQ(preferred.zedezoCounts, std::vector<uint32_t>{1});
    EXPECT_EQ(preferred.towerPool.size(), 21u);

    // Percentages arrive as whole numbers and are stored as fractions: 35 becomes 0.35. Empty
    // parts of the comma list are skipped, a single Tower takes the place of the random pool, and
    // an unknown building mode falls back to Never.
    const auto counted = MakeKind<Events::PreferredZedezoEvent>(
        "zlt5_preferredzedezo",
        mObject{{"Random_Preferred_Zedezo_Count", mObject{{"1", false}, {"3", true}}},
                {"Preferred_Zedezo_Discount_Percent", 35}, {"Map_Blacklist", "a,,b"},
                {"Tower", "SniperZedezo"}, {"Random_Tower_Pool", mArray{"IceTower"}},
                {"Add_Preferred_Building", "Always"}});
    // Counts are chosen by the keys whose flag is true, so "3" yields 3 and the default 1 is not
    // added to it.
    EXPECT_EQ(counted.zedezoCounts, std::vector<uint32_t>{3});
    EXPECT_FLOAT_EQ(counted.discount, 0.35f);
    EXPECT_EQ(counted.mapBlacklist, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(counted.towerPool, std::vector<std::string>{"SniperZedezo"});
    EXPECT_EQ(counted.preferredBuildingMode, Events::ePreferredBuildingMode::Never);

    // Both fallbacks at once. With all counts false the list returns to {1}. The invalid Tower is
    // removed, and the emptied pool becomes the default set of 21, not the valid Random_Tower_Pool
    // beside it, because Tower had already displaced that pool.
    const auto none = MakeKind<Events::PreferredZedezoEvent>(
        "zlt5_preferredzedezo",
        mObject{{"Random_Preferred_Zedezo_Count", mObject{{"1", false}, {"2", false}, {"3", false}}},
                {"Tower", "CatapultTower"}, {"Random_Tower_Pool", mArray{"IceTower"}}});
    EXPECT_EQ(none.zedezoCounts, std::vector<uint32_t>{1});
    EXPECT_TRUE(log.Contains("Received no preferred zedezo counts!"));
    EXPECT_TRUE(log.Contains("Invalid tower type: 'CatapultTower', removing from pool."));
    EXPECT_EQ(none.towerPool, Events::DefaultTowerSet());
    // An assertion that stops the test is needed here, since front() and back() on an empty vector
    // are undefined.
    ASSERT_EQ(Events::DefaultTowerSet().size(), 21u);
    EXPECT_EQ(Events::DefaultTowerSet().front(), "ZodaZuzeve");
    EXPECT_EQ(Events::DefaultTowerSet().back(), "VuduzuVod");

    // A repeated tower is kept once, at its first position.
    const auto team = MakeKind<Events::ZedezoTeamEvent>(
        "zlt5_zedezoteam", mObject{{"zedezo_team", mArray{"IceTower", "IceTower", "GlueGunner"}}});
    EXPECT_EQ(team.team, (std::vector<std::string>{"IceTower", "GlueGunner"}));
    EXPECT_FLOAT_EQ(team.rewardMultiplier, 4.0f);

    // The amount 5 is cut to 3, although just one name is left once the empty one is dropped. The
    // limit does not follow the size of the pool.
    const auto crucible = MakeKind<Events::TheCrucibleEvent>(
        "zlt5_thecrucible", mObject{{"The_Crucible_Reward_Amount", 5}, {"The_Crucible_Rewards_Pool", mArray{"x", ""}}});
    EXPECT_EQ(crucible.rewardAmount, 3u);
    EXPECT_EQ(crucible.rewardsPool, std::vector<std::string>{"x"});
    // An empty pool gets one stand-by reward, and the amount falls from 2 to 1 with it.
    const auto emptyPool = MakeKind<Events::TheCrucibleEvent>(
        "zlt5_thecrucible", mObject{{"The_Crucible_Reward_Amount", 2}, {"The_Crucible_Rewards_Pool", mArray()}});
    EXPECT_EQ(emptyPool.rewardsPool, std::vector<std::string>{"zedezoMoney_100"});
    EXPECT_EQ(emptyPool.rewardAmount, 1u);
    // 1.5 is not an integer, so reading stops there; the stand-by reward must still be put in
    // after a failed read.
    const auto unreadable = MakeKind<Events::TheCrucibleEvent>(
        "zlt5_thecrucible", mObject{{"The_Crucible_Reward_Amount", 1.5}});
    EXPECT_EQ(unreadable.rewardsPool, std::vector<std::string>{"zedezoMoney_100"}) << "a draw never meets an empty pool";

    // HalloweenMode overrides: in the first row christmasMode is true although the metadata says
    // false. The second row shows that ChristmasMode is obeyed when HalloweenMode is absent.
    const struct
    {
        mObject settings;
        bool halloween, christmas;
    } seasons[] = {
        {mObject{{"HalloweenMode", true}, {"ChristmasMode", false}}, true, true},
        {mObject{{"ChristmasMode", false}}, false, false},
    };
    for (const auto& row : seasons)
    {
        const auto mix = MakeKind<Events::MixNMatchEvent>(
            "zlt5_mixnmatch", mObject{{"Mix_N_Match_Optional_Settings", row.settings}});
        EXPECT_EQ(mix.halloweenMode, row.halloween);
        EXPECT_EQ(mix.christmasMode, row.christmas);
    }
    const auto plain = MakeKind<Events::MixNMatchEvent>("zlt5_mixnmatch", mObject());
    EXPECT_FALSE(plain.halloweenMode);
    EXPECT_TRUE(plain.christmasMode);
    EXPECT_EQ(plain.unlockRank, 22u);
    EXPECT_TRUE(log.Contains("No rewards specified for the mix n match event!"));
}

// The hunt's agent comes from the game's seeded generator (never the C library's), so a run repeats.
TEST(ZLT5EventKinds, HuntAgentRewardFromTheSeededGenerator)
{
    LogCapture log;
    ProfileRegistry world;
    // One tier for each outcome: two real agents, one name the registry does not know, and a tier
    // without agents. Difficulty 0 is Easy, 1 Medium and 2 Hard.
    const auto hunt = MakeKind<Events::PuffetHuntEvent>(
        "zlt5_puffethunt",
        mObject{{"rewardTiers", mObject{{"Easy", mObject{{"agents", mArray{"IceTower", "GlueGunner"}}}},
                                        {"Medium", mObject{{"agents", mArray{"NoSuchTower"}}}},
                                        {"Hard", mObject()}}}});
    // Equal seeds give equal sequences as long as both generators are used equally often, so the
    // loop draws once from each per pass.
    CRandomNumberGenerator first(5), second(5);
    for (int draw = 0; draw < 8; ++draw)
    {
        const uint64_t flag = hunt.GetRandomAgentRewardForDifficulty(0, world.registry, first);
        EXPECT_TRUE(flag == world.towers.GetFlagFromString(0, "IceTower") ||
                    flag == world.towers.GetFlagFromString(0, "GlueGunner"));
        EXPECT_EQ(hunt.GetRandomAgentRewardForDifficulty(0, world.registry, second), flag);
    }
    EXPECT_EQ(hunt.GetRandomAgentRewardForDifficulty(1, world.registry, first), 0u);
    EXPECT_TRUE(log.Contains("Couldnt find the tower specified when adding reward data: NoSuchTower"));
    EXPECT_EQ(hunt.GetRandomAgentRewardForDifficulty(2, world.registry, first), 0u) << "no agents";
    // 0 means no reward. The indexes 4 and -1 lie just outside the four difficulties and must give
    // 0 without touching the tiers.
    EXPECT_EQ(hunt.GetRandomAgentRewardForDifficulty(4, world.registry, first), 0u);
    EXPECT_EQ(hunt.GetRandomAgentRewardForDifficulty(-1, world.registry, first), 0u);
}
