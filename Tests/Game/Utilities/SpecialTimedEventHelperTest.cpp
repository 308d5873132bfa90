/*
 * Checks the helpers for timed events: refresh cycles, remaining seconds, span texts, seeded
 * reward draws and the map pools made from a track list. The time test moves the fixture's clock
 * around one event, whose times are in milliseconds while the helpers answer in whole seconds. The
 * reward test works out seeds and picks by itself and compares them with what the helpers fill in,
 * so a change to the hash, the seed formula or the pick shows as a mismatch. The pool test writes
 * its own track list and reads the pools back by key.
 */
#include "Game/Utilities/SpecialTimedEventHelper.h"

#include "Game/Profile/GameRewardData.h"
#include "Math/RandomNumberGenerator.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "Support/WebApiFixture.h"

#include <gtest/gtest.h>

using namespace json_spirit;
namespace Helper = SpecialTimedEventHelper;

namespace
{
constexpr uint64_t HelperStart = 1'772'409'600'000;
constexpr uint64_t HelperHourMs = 3'600'000;

// The end is start plus length, by default 7 x 24 hours or 604,800,000 ms. Rewards and metadata
// stay empty, so the reward test hands its pools and definitions over as arguments.
CSpecialEvents::SpecialEvent HelperEvent(const std::string& id, uint64_t start, uint64_t length = 7 * 24 * HelperHourMs)
{
    return CSpecialEvents::SpecialEvent(mObject{{"type", "zlt5_mixnmatch"}, {"id", id},
                                                {"start", start},          {"end", start + length},
                                                {"rewards", mArray()},     {"metadata", mObject()}});
}
} // namespace

TEST(SpecialTimedEventHelper, CyclesAndTimesOnTheServersClock)
{
    WebApiFixture web;
    const CSpecialEvents::SpecialEvent event = HelperEvent("mix", HelperStart);
    // Exactly four hours in, cycle 0 is over and cycle 1 has just begun, so a full cycle of 14,400
    // s is left.
    web.utcNow = static_cast<int64_t>(HelperStart + 4 * HelperHourMs);
    EXPECT_EQ(Helper::GetCycleIndex(&event, 4.0f), 1);
    EXPECT_EQ(Helper::GetSecondsUntilNextRefresh(&event, 4.0f), 14'400u);
    // One millisecond earlier is still cycle 0, and the 1 ms left is cut to 0 whole seconds
    // instead of being rounded up.
    web.utcNow -= 1;
    EXPECT_EQ(Helper::GetCycleIndex(&event, 4.0f), 0) << "a cycle excludes its end";
    EXPECT_EQ(Helper::GetSecondsUntilNextRefresh(&event, 4.0f), 0u);
    EXPECT_EQ(Helper::GetCycleIndex(&event, 0.0f), 0) << "no refresh: one endless cycle";
    EXPECT_EQ(Helper::GetSecondsUntilNextRefresh(&event, 0.0f), 0u);
    // The clock still stands 1 ms short of four hours, so 164 h and 1 ms remain; the fraction is
    // dropped and 590,400 s are expected.
    EXPECT_EQ(Helper::GetSecondsUntilEventEnd(&event), (7 * 24 - 4) * 3600u);
    // Past the end the seconds must stop at 0, where a plain unsigned subtraction would wrap to a
    // huge number. The index has no such limit: 168 h in cycles of 24 h gives 7.
    web.utcNow = static_cast<int64_t>(event.end + 1);
    EXPECT_EQ(Helper::GetSecondsUntilEventEnd(&event), 0u);
    EXPECT_EQ(Helper::GetCycleIndex(&event, 24.0f), 7) << "counting on past the end";
    EXPECT_EQ(Helper::GetCycleIndex(nullptr, 4.0f), -1);
    EXPECT_EQ(Helper::GetSecondsUntilNextRefresh(nullptr, 4.0f), 0u);
    EXPECT_EQ(Helper::GetSecondsUntilEventEnd(nullptr), 0u);
}

TEST(SpecialTimedEventHelper, TimeSpanTextsInTheShippedWords)
{
    ProfileRegistry world;
    ASSERT_TRUE(world.UseShippedTexts());
    // Days come with hours and hours with minutes, but minutes stand alone, and the rest is cut:
    // 90,061 s is 1 d 1 h 1 min 1 s and keeps its first two parts. Days do not roll over into a
    // larger unit.
    const std::pair<uint64_t, const char*> spans[] = {
        {90'061, "1d 1h"}, {3'600, "1h 0m"}, {3'599, "59m"}, {59, "59s"}, {40 * 86'400, "40d 0h"},
    };
    for (const auto& [seconds, text] : spans)
        EXPECT_EQ(Helper::GetTimeSpanText(seconds, world.registry), text) << seconds;
}

// Every draw seeds a generator of its own: 11 + 10 x cycle + draw + the id's hash + the start.
TEST(SpecialTimedEventHelper, CycleRewardsDrawTheSameOnEveryDevice)
{
    ProfileRegistry world;
    LogCapture log;
    const struct
    {
        std::string id;
        uint64_t start;
    } events[] = {
        {"mix_n_match_2930", HelperStart},
        {"big", (uint64_t(1) << 32) + 5}, // only the start's low 32 bits count
        {"caf\xC3\xA9", HelperStart},     // bytes above 127 hash as signed
    };
    for (const auto& row : events)
    {
        SCOPED_TRACE(row.id);
        const CSpecialEvents::SpecialEvent event = HelperEvent(row.id, row.start);
        int32_t h = 0;
        // The product is taken before the XOR, in unsigned arithmetic so that overflow wraps. For
        // "big": 98, then 98 x 33 ^ 105 = 3,275, then 3,275 x 33 ^ 103 = 108,108. With the start's
        // low bits, 5, the base is 108,113 and the seed of cycle 0, draw 0 is 108,124.
        for (const char c : row.id)
            h = static_cast<int32_t>(static_cast<uint32_t>(h) * 33u ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))));
        const uint32_t base = static_cast<uint32_t>(h) + static_cast<uint32_t>(row.start);
        EXPECT_EQ(Helper::CycleRewardSeed(event, 0, 0), 11u + base);
        EXPECT_EQ(Helper::CycleRewardSeed(event, 0, 1), 12u + base);
        EXPECT_EQ(Helper::CycleRewardSeed(event, 1, 0), 21u + base);

        // "missing" is in the pool but has no definition, so drawing it must pay the "default"
        // entry, 1 money.
        std::vector<std::string> pool{"money", "tokens", "missing"};
        const mObject definitions{{"money", mObject{{"ZedezoMoney", 100}}},
                                  {"tokens", mObject{{"Tokens", 5}}},
                                  {"default", mObject{{"ZedezoMoney", 1}}}};
        Helper::CycleRewardNames names;
        Helper::CycleRewards rewards;
        Helper::PopulateCycleRewardsHelper(event, pool, "money", 3, 2, &world.registry, names, rewards, definitions);
        ASSERT_EQ(names.size(), 3u);
        ASSERT_EQ(rewards.size(), 3u);
        for (uint32_t cycle = 0; cycle < 3; ++cycle)
        {
            int32_t money = 0, tokens = 0;
            for (uint32_t draw = 0; draw < 2; ++draw)
            {
                // Only the first number of each new generator is used, so a pick does not depend
                // on the draws before it. The pool's order and size do matter, since the number is
                // reduced modulo the size.
                CRandomNumberGenerator random(static_cast<int32_t>(Helper::CycleRewardSeed(event, cycle, draw)));
                const std::string& name = pool[random.Next() % pool.size()];
                EXPECT_EQ(names[cycle][draw], name);
                // Both draws of a cycle add up in one reward, and a name may come twice: money and
                // money give 200, money and missing 101.
                money += name == "money" ? 100 : name == "missing" ? 1 : 0;
                tokens += name == "tokens" ? 5 : 0;
            }
            EXPECT_EQ(rewards[static_cast<int32_t>(cycle)].Tokens, tokens);
            EXPECT_EQ(rewards[static_cast<int32_t>(cycle)].ZedezoMoney, money);
        }
    }

    // An empty pool is filled in place with the fallback name. As the definitions hold neither
    // that name nor a default, the cycle's reward stays empty and both problems are logged.
    std::vector<std::string> empty;
    Helper::CycleRewardNames names;
    Helper::CycleRewards rewards;
    Helper::PopulateCycleRewardsHelper(HelperEvent("e", HelperStart), empty, "zedezoMoney_100", 1, 1, &world.registry,
                                       names, rewards, mObject());
    EXPECT_EQ(empty, std::vector<std::string>{"zedezoMoney_100"});
    EXPECT_TRUE(log.Contains("Reward pool empty, cannot pick a random reward. Mix n match"));
    EXPECT_TRUE(log.Contains("Default reward data not found for event"));
    EXPECT_TRUE(rewards.at(0).IsEmpty());
    EXPECT_TRUE(Helper::GetRewardDataJSONForEvent(nullptr, 0, 0, names, mObject()).empty());
    // The names hold a single cycle, index 0, so asking for cycle 1 must give an empty object.
    const CSpecialEvents::SpecialEvent other = HelperEvent("e", 0);
    EXPECT_TRUE(Helper::GetRewardDataJSONForEvent(&other, 1, 0, names, mObject()).empty()) << "no such cycle";
}

TEST(SpecialTimedEventHelper, BuiltInPoolsFromTheTrackList)
{
    ProfileRegistry world;
    // Level 0 goes to beginner, 2 to advanced and 4 to extreme; "d" with 7 is expected among all
    // maps and in none of these three.
    world.t.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/tracklist.json",
                         R"({"Tracks": [[0, "a"], [2, "b"], [4, "c"], [7, "d"]]})");
    Helper::MapPools pools;
    Helper::SetupBuiltInTrackLists(pools, world.registry);
    EXPECT_EQ(pools["*all_maps"], (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(pools["*all_beginner"], std::vector<std::string>{"a"});
    EXPECT_EQ(pools["*all_advanced"], std::vector<std::string>{"b"});
    EXPECT_EQ(pools["*all_extreme"], std::vector<std::string>{"c"});
    // Valid JSON without a "Tracks" member must throw, not leave the pools quietly as they were.
    world.t.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/tracklist.json", R"({"Size": [1, 1]})");
    EXPECT_THROW(Helper::SetupBuiltInTrackLists(pools, world.registry), JSON_PropertyException);
}
