#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Support/LogCapture.h"
#include "Support/OdysseyWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace json_spirit;

namespace
{
constexpr const char* OdysseyZones[] = {"UTC", "Europe/London"};

bool InAnyPool(const COdysseyManager& odyssey, const std::string& name)
{
    return std::ranges::any_of(odyssey.MapPools, [&](const std::vector<std::string>& pool)
                               { return std::ranges::find(pool, name) != pool.end(); });
}
} // namespace

// The week's seed changes at local midnight between Saturday and Sunday; in summer London's
// Sunday starts an hour before the UTC one.
TEST(OdysseyDefinitions, TheWeeklySeedFollowsTheLocalCalendar)
{
    struct SCase
    {
        const char* when;
        uint32_t utc;
        uint32_t london;
    };
    const SCase cases[] = {
        {"2026-01-01T10:00:00", 126, 126}, // Thursday
        {"2026-01-03T23:59:59", 126, 126}, // Saturday
        {"2026-01-04T00:00:00", 127, 127}, // Sunday
        {"2026-06-06T23:30:00", 148, 149}, // Saturday in UTC, Sunday in London
    };
    for (const char* zone : OdysseyZones)
    {
        ScopedTimeZone pinned(zone);
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(zone) + " " + c.when);
            const uint32_t expected = std::string(zone) == "UTC" ? c.utc : c.london;
            EXPECT_EQ(COdysseyManager::WeeklySeed(OdysseyUtcMs(c.when) / 1000), expected);
            OdysseyWorld w;
            w.At(c.when);
            w.odyssey.GenerateWeeklyOdyssey();
            EXPECT_EQ(w.odyssey.RandomSeed, static_cast<int32_t>(expected));
            EXPECT_EQ(w.odyssey.CurrentID, "generated_" + std::to_string(expected));
        }
    }
}

// Made Sunday or Monday it ends at the start of Tuesday, any other day at the start of the next
// Monday, local time (in London across the change to summer time too).
TEST(OdysseyDefinitions, AGeneratedOdysseyEndsAtLocalMidnight)
{
    struct SCase
    {
        const char* zone;
        const char* made;
        const char* ends; // UTC
    };
    const SCase cases[] = {
        {"UTC", "2026-01-07T10:00:00", "2026-01-12T00:00:00"},           // Wednesday
        {"UTC", "2026-01-04T10:00:00", "2026-01-06T00:00:00"},           // Sunday
        {"UTC", "2026-01-05T23:59:59", "2026-01-06T00:00:00"},           // Monday
        {"UTC", "2026-01-10T00:00:00", "2026-01-12T00:00:00"},           // Saturday
        {"Europe/London", "2026-01-07T10:00:00", "2026-01-12T00:00:00"}, // Wednesday in winter
        {"Europe/London", "2026-01-04T10:00:00", "2026-01-06T00:00:00"}, // Sunday in winter
        {"Europe/London", "2026-03-25T10:00:00", "2026-03-29T23:00:00"}, // Monday 00:00 BST
        {"Europe/London", "2026-06-07T23:30:00", "2026-06-08T23:00:00"}, // Monday 00:30 BST
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.zone) + " " + c.made);
        ScopedTimeZone pinned(c.zone);
        OdysseyWorld w;
        w.At(c.made);
        w.odyssey.GenerateOdyssey(7);
        EXPECT_EQ(w.odyssey.GetEndTimeMs(), OdysseyUtcMs(c.ends));
    }
}

// The same seed and track snapshot give the same maps: 3, 4 and 5, all played at Easy, none
// repeating within a path; the snapshot is kept under "created_" while the id is "generated_".
TEST(OdysseyDefinitions, AGeneratedOdysseyIsTheSameForTheSameSeedAndSnapshot)
{
    ScopedTimeZone pinned("UTC");
    OdysseyWorld first;
    first.odyssey.GenerateOdyssey(1);
    EXPECT_TRUE(first.odyssey.WasRandom);
    EXPECT_EQ(first.odyssey.CurrentID, "generated_1");
    EXPECT_EQ(first.world.Profile().Odyssey.TracksId, "created_1");
    EXPECT_EQ(first.world.Profile().Odyssey.Tracks.size(), 15u);
    // The generator's first draw from seed 1 is 48271: map 3 of pool 0's four.
    EXPECT_EQ(first.PathMaps(0).front(), "p0_d");
    const int32_t counts[] = {3, 4, 5};
    const uint32_t money[] = {1000, 2000, 4000};
    for (int32_t path = 0; path < 3; ++path)
    {
        SCOPED_TRACE(path);
        const std::vector<std::string> maps = first.PathMaps(path);
        ASSERT_EQ(maps.size(), static_cast<size_t>(counts[path]));
        EXPECT_EQ(maps.front(), "p0_d");
        EXPECT_EQ(std::set<std::string>(maps.begin(), maps.end()).size(), maps.size());
        for (const SOdysseyPathMap& map : first.odyssey.Paths[static_cast<size_t>(path)].Maps)
            EXPECT_EQ(map.Difficulty, 0);
        EXPECT_EQ(first.odyssey.Paths[static_cast<size_t>(path)].Health,
                  COdysseyManager::DefaultPathHealth[path]);
        const SOdysseyReward& reward = first.odyssey.Rewards[static_cast<size_t>(path)];
        EXPECT_EQ(reward.ZedezoMoney, money[path]);
        EXPECT_TRUE(reward.ZedezoMoneyIgnoreMapRewards);
        EXPECT_FALSE(reward.XPIgnoreMapRewards);
        EXPECT_TRUE(reward.TokensIgnoreMapRewards);
    }

    OdysseyWorld again;
    again.odyssey.GenerateOdyssey(1);
    for (int32_t path = 0; path < 3; ++path)
        EXPECT_EQ(again.PathMaps(path), first.PathMaps(path));

    // A snapshot taken before keeps later tracks out.
    OdysseyWorld snapshot;
    snapshot.world.Profile().SetOdysseyTracks("created_1", {"zedezo_lane", "p1_a"});
    snapshot.odyssey.GenerateOdyssey(1);
    EXPECT_EQ(snapshot.odyssey.MapPools[0], std::vector<std::string>{"zedezo_lane"});
    EXPECT_EQ(snapshot.odyssey.MapPools[1], std::vector<std::string>{"p1_a"});
    for (int32_t path = 0; path < 3; ++path)
        for (const std::string& map : snapshot.PathMaps(path))
            EXPECT_TRUE(map == "zedezo_lane" || map == "p1_a") << map;
}

// The two water maps join the pools only once VuduzuVod is unlocked.
TEST(OdysseyDefinitions, WaterMapsNeedTheirTower)
{
    for (const bool unlocked : {false, true})
    {
        SCOPED_TRACE(unlocked);
        OdysseyWorld w;
        if (unlocked)
            w.world.Profile().UnlockTower(TowerType::VuduzuVod);
        for (uint32_t seed = 1; seed < 40; ++seed)
        {
            w.odyssey.GenerateOdyssey(seed);
            EXPECT_EQ(InAnyPool(w.odyssey, "ice_flow"), unlocked);
            EXPECT_EQ(InAnyPool(w.odyssey, "challenger_deep"), unlocked);
            if (unlocked)
                continue;
            for (int32_t path = 0; path < 3; ++path)
                for (const std::string& map : w.PathMaps(path))
                {
                    EXPECT_NE(map, "ice_flow");
                    EXPECT_NE(map, "challenger_deep");
                }
        }
    }
}

// Names that are no pool's map become random maps of the path's pools, never one already used in
// the odyssey; an initial map in no pool becomes one map of pool 0 for all three paths.
TEST(OdysseyDefinitions, UnknownMapsAreReplacedWithoutRepeats)
{
    OdysseyWorld w;
    LogCapture log;
    const mObject definition =
        OdysseyDefinition("nowhere", {{"x1", "x2", "x3"}, {"p1_a", "y1", "y2"}, {"z1", "z2", "z3"}});
    w.odyssey.BuildMapPools("abc");
    ASSERT_TRUE(w.odyssey.ReadOdysseyFromJSON(definition, "abc"));
    // "abc" hashes to 108832, whose first draw 958462178 picks map 2 of pool 0's four.
    const std::string initial = w.PathMaps(0).front();
    EXPECT_EQ(initial, "p0_c");
    std::vector<std::string> later;
    for (int32_t path = 0; path < 3; ++path)
    {
        const std::vector<std::string> maps = w.PathMaps(path);
        ASSERT_EQ(maps.size(), 4u);
        EXPECT_EQ(maps.front(), initial);
        later.insert(later.end(), maps.begin() + 1, maps.end());
    }
    EXPECT_EQ(std::set<std::string>(later.begin(), later.end()).size(), later.size());
    EXPECT_FALSE(std::ranges::count(later, initial));
    for (int32_t i = 0; i < 3; ++i)
    {
        const std::vector<std::string>& pool0 = w.odyssey.MapPools[0];
        EXPECT_TRUE(std::ranges::find(pool0, w.PathMaps(0)[static_cast<size_t>(i + 1)]) != pool0.end());
    }
    EXPECT_EQ(w.PathMaps(1)[1], "p1_a");
    EXPECT_TRUE(log.Contains("The odyssey map nowhere is no map of its pools"));
}

// Healths: "PathInfo" with "Health" gives it, without "Health" 0, and no "PathInfo" the default
// of the index, also right after a definition with explicit healths.
TEST(OdysseyDefinitions, PathHealthsAndTheirDefaults)
{
    OdysseyWorld w;
    mObject definition = OdysseyDefinition("zedezo_lane", {{"p0_b"}, {"p1_a"}, {"p1_b"}});
    mArray& paths = definition["Paths"].get_array();
    paths[0].get_obj()["PathInfo"] = mObject{{"Health", 77}};
    paths[1].get_obj()["PathInfo"] = mObject{};
    w.odyssey.BuildMapPools("healths");
    ASSERT_TRUE(w.odyssey.ReadOdysseyFromJSON(definition, "healths"));
    EXPECT_EQ(w.odyssey.Paths[0].Health, 77);
    EXPECT_EQ(w.odyssey.Paths[1].Health, 0);
    EXPECT_EQ(w.odyssey.Paths[2].Health, 100);

    w.odyssey.BuildMapPools("plain");
    ASSERT_TRUE(w.odyssey.ReadOdysseyFromJSON(
        OdysseyDefinition("zedezo_lane", {{"p0_b"}, {"p1_a"}, {"p1_b"}}), "plain"));
    EXPECT_EQ(w.odyssey.Paths[0].Health, 200);
    EXPECT_EQ(w.odyssey.Paths[1].Health, 150);
    EXPECT_EQ(w.odyssey.Paths[2].Health, 100);
}

// Difficulties, rewards and additional rules as the definition gives them.
TEST(OdysseyDefinitions, MapEntriesRewardsAndRules)
{
    OdysseyWorld w;
    mObject definition = OdysseyDefinition("zedezo_lane", {{"p0_b"}});
    mObject& path = definition["Paths"].get_array()[0].get_obj();
    path["MapInfo"] = mArray{OdysseyMapEntry("p0_b", "Hard"), OdysseyMapEntry("p0_c", "Impossible")};
    definition["InitialMap"] = OdysseyMapEntry("zedezo_lane", "Zarodazeze");
    path["CompletionReward"] = mObject{{"ZedezoMoney", 300},
                                       {"TokensMultiplier", 2},
                                       {"TokensIgnoreMapRewards", true},
                                       {"Agents", mArray{mObject{{"Type", "ZodaZuzeve"}, {"Amount", 2}},
                                                         mObject{{"Type", "ZodaZuzeve"}, {"Amount", 1}},
                                                         mObject{{"Type", "NoSuchTower"}, {"Amount", 4}}}}};
    path["AdditionalRules"] = mObject{{"Rules", mObject{{"TargetRound", 6}}}};
    w.odyssey.BuildMapPools("rich");
    ASSERT_TRUE(w.odyssey.ReadOdysseyFromJSON(definition, "rich"));
    const SOdysseyPath& read = w.odyssey.Paths[0];
    ASSERT_EQ(read.Maps.size(), 3u);
    EXPECT_EQ(read.Maps[0].Difficulty, 3);
    EXPECT_EQ(read.Maps[1].Difficulty, 2);
    EXPECT_EQ(read.Maps[2].Difficulty, SOdysseyPathMap::PathDifficulty);
    const SOdysseyReward& reward = w.odyssey.Rewards[0];
    EXPECT_EQ(reward.ZedezoMoney, 300u);
    EXPECT_EQ(reward.ZedezoMoneyMultiplier, 1u);
    EXPECT_EQ(reward.TokensMultiplier, 2u);
    EXPECT_TRUE(reward.TokensIgnoreMapRewards);
    EXPECT_TRUE(reward.ZedezoMoneyIgnoreMapRewards);
    EXPECT_EQ(reward.Agents, (std::map<uint64_t, int32_t>{{0, 4}, {TowerType::ZodaZuzeve, 3}}));
    EXPECT_EQ(read.AdditionalRules.at("Rules").get_obj().at("TargetRound").get_int(), 6);
    // Paths the definition leaves out keep no maps.
    EXPECT_TRUE(w.odyssey.Paths[1].Maps.empty());
}

// A required key missing or of the wrong type fails the read (logged); only three paths are read.
TEST(OdysseyDefinitions, BrokenDefinitionsAndExtraPaths)
{
    struct SCase
    {
        const char* name;
        mObject definition;
        bool read;
        const char* logged;
    };
    mObject noInitial = OdysseyDefinition("zedezo_lane", {{"p0_b"}});
    noInitial.erase("InitialMap");
    mObject noMapInfo = OdysseyDefinition("zedezo_lane", {{"p0_b"}});
    noMapInfo["Paths"].get_array()[0].get_obj().erase("MapInfo");
    mObject pathsText = OdysseyDefinition("zedezo_lane", {});
    pathsText["Paths"] = "three";
    mObject badAmount = OdysseyDefinition("zedezo_lane", {{"p0_b"}});
    badAmount["Paths"].get_array()[0].get_obj()["CompletionReward"] =
        mObject{{"Towers", mArray{mObject{{"Type", "ZodaZuzeve"}}}}};
    const SCase cases[] = {
        {"no initial map", noInitial, false, "bool COdysseyManager::ReadOdysseyFromJSON"},
        {"no map info", noMapInfo, false, "bool COdysseyManager::ReadOdysseyFromJSON"},
        {"paths not a list", pathsText, false, "bool COdysseyManager::ReadOdysseyFromJSON"},
        {"tower without amount", badAmount, false, "bool COdysseyManager::ReadOdysseyFromJSON"},
        {"four paths", OdysseyDefinition("zedezo_lane", {{"p0_b"}, {"p1_a"}, {"p1_b"}, {"p2_a"}}), true,
         "Odyssey four has 4 paths; only the first 3 are read"},
        {"empty path", OdysseyDefinition("zedezo_lane", {{}}), true,
         "Odyssey PATH has no maps ODYSSEY ( empty path)  PATH (0)!!!!"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        OdysseyWorld w;
        LogCapture log;
        const std::string id = std::string(c.name) == "four paths" ? "four" : c.name;
        w.Events(mArray{OdysseyEventJson(id, c.definition)});
        w.At("2026-01-07T10:00:00");
        EXPECT_EQ(w.odyssey.LoadActiveOdyssey(), c.read);
        EXPECT_EQ(w.odyssey.Loaded, c.read);
        EXPECT_TRUE(log.Contains(c.logged));
    }
    OdysseyWorld w;
    w.odyssey.BuildMapPools("four");
    ASSERT_TRUE(w.odyssey.ReadOdysseyFromJSON(
        OdysseyDefinition("zedezo_lane", {{"p0_b"}, {"p1_a"}, {"p1_b"}, {"p2_a"}}), "four"));
    EXPECT_EQ(w.PathMaps(2), (std::vector<std::string>{"zedezo_lane", "p1_b"}));
}

// On the shipped track list pool 0 holds two tracks: path 0's third map repeats one, logged.
TEST(OdysseyDefinitions, TheShippedPackRepeatsAMapOfItsSmallPool)
{
    ScopedTimeZone pinned("UTC");
    OdysseyWorld w(true);
    LogCapture log;
    w.odyssey.GenerateOdyssey(126);
    EXPECT_EQ(w.odyssey.MapPools[0], (std::vector<std::string>{"zedezo_lane", "z_factor"}));
    const std::vector<std::string> maps = w.PathMaps(0);
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(std::set<std::string>(maps.begin(), maps.end()).size(), 2u);
    EXPECT_TRUE(log.Contains("PickRandomMap: every map of pick type 0 is used; a used one repeats"));
    EXPECT_FALSE(InAnyPool(w.odyssey, "challenger_deep"));
}

// A pick type with no maps falls back to pool 0, and with no maps at all to zedezo_lane.
TEST(OdysseyDefinitions, PicksFromEmptyPoolsFallBack)
{
    OdysseyWorld w;
    LogCapture log;
    w.odyssey.MapPools = {};
    w.odyssey.MapPools[0] = {"p0_b"};
    EXPECT_EQ(w.odyssey.PickRandomMap(3, {}), "p0_b");
    EXPECT_TRUE(log.Contains("PickRandomMap: pick type 3 has no maps; the first pool stands in"));
    w.odyssey.MapPools = {};
    EXPECT_EQ(w.odyssey.PickRandomMap(1, {"zedezo_lane"}), "zedezo_lane");
    EXPECT_TRUE(log.Contains("PickRandomMap: the odyssey has no maps; zedezo_lane is played"));
}
