/*
 * Checks four event managers that split a week-long special event into repeating cycles, each with
 * its own map, towers or reward. CycleEventsWorld links the managers to a test registry, loads
 * fixture tracks, events and settings, and sets the clock; the tests then ask for offers by time,
 * by cycle number or as the current one. Expected draws come from a reference data file. The
 * settings and the screen size are process-wide objects, so they are put back after use. Tracks
 * have to be loaded before settings, because map pools are checked against the track list.
 */
#include "Game/Factories/TrackList.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/CycleEventFrame.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "Support/TestJson.h"
#include "TestPaths.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace json_spirit;

namespace
{
// Held as int64_t so that products such as 7 x 24 x 3,600,000 = 604,800,000 stay in 64-bit
// arithmetic when added to epoch times.
constexpr int64_t CycleHourMs = 3'600'000;
constexpr int64_t CycleWeekStartMs = 1'772'409'600'000; // 2026-03-02T00:00:00Z

// Reads a whole file from the Events test data. A file that cannot be opened gives an empty string
// and raises no error here, since the stream only sets its fail state.
std::string ReadCycleDataFile(const std::string& name)
{
    std::ifstream file(std::string(SKYRALLY_TEST_DATA_DIR) + "/Events/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The fixture's track list, remote settings and events, with the four managers in a rank-25
// profile's registry and the water-only "VuduzuVod".
struct CycleEventsWorld
{
    // Builds the world in dependency order: registry links, profile and clock, tracks, the tower
    // definition, built-in pools, events, then settings. Passing false leaves out the fixture's
    // events, so the managers start with nothing to offer; the settings are applied either way.
    explicit CycleEventsWorld(bool withFixtureEvents = true)
    {
        fixture = ParseJsonObject(ReadCycleDataFile("cycle_fixture.json"));
        // The links run both ways: the registry holds raw pointers to the managers, which stay
        // owned by this struct, and each manager is given the registry.
        world.registry.m_pPreferredZedezoManager = &preferred;
        world.registry.m_pZedezoTeamManager = &team;
        world.registry.m_pCrucibleManager = &crucible;
        world.registry.m_pMixNMatchManager = &mix;
        preferred.SetSystemPointers(&world.registry);
        team.SetSystemPointers(&world.registry);
        crucible.SetSystemPointers(&world.registry);
        mix.SetSystemPointers(&world.registry);
        // 25 is the lowest rank that opens the preferred offers: the boundary test below sees them
        // refused at 24.
        world.Profile().Rank = 25;
        // Nine hours into the week is cycle 0 of the 24-hour events and cycle 1 of both the 8-hour
        // and the 6-hour ones. Tests that do not call At run at this time.
        At(9);
        world.t.folder.Write(TestFileIO::AssetFolder() + CTrackList::Folder + CTrackList::SinglePlayerFile,
                             json_spirit::write(mValue(mObject{{"Tracks", fixture["tracks"]}})));
        // Clearing first leaves the fixture's tracks as the only ones, so a pool that names
        // anything else can be recognised as naming no track.
        world.registry.m_pTrackList->Tracks.clear();
        world.registry.m_pTrackList->Load(world.t.io.get(), CTrackList::SinglePlayerFile);
        // Placeable in water but not on land, so a team that contains it needs a water map. The
        // extra text continues the tower's JSON, hence its leading comma.
        STestTowerDefinition vod;
        vod.name = "VuduzuVod";
        vod.extra = ", \"CanBePlacedInWater\": true, \"CanBePlacedOnLand\": false";
        world.DefineTower(vod);
        // The settings object is one instance for the whole process. It is emptied here and again
        // in the destructor, so that no test sees another's values.
        WMSKUSettings::GetInstance()->Reset();
        preferred.SetupBuiltInTrackLists();
        team.SetupBuiltInTrackLists();
        mix.SetupBuiltInTrackLists();
        if (withFixtureEvents)
            events.LoadSpecialEventList(fixture["events"]);
        Settings(fixture["settings"].get_obj());
    }
    // Clears the registry's pointers by hand. Members are destroyed in reverse order of
    // declaration, so the managers go before world, whose registry would otherwise hold pointers
    // to dead objects while it is torn down.
    ~CycleEventsWorld()
    {
        world.registry.m_pPreferredZedezoManager = nullptr;
        world.registry.m_pZedezoTeamManager = nullptr;
        world.registry.m_pCrucibleManager = nullptr;
        world.registry.m_pMixNMatchManager = nullptr;
        WMSKUSettings::GetInstance()->Reset();
    }

    // Applies a settings object and makes all four managers read it again. It can be called
    // repeatedly: an empty object applied after the fixture's leaves the selectors empty, so
    // earlier values do not linger.
    void Settings(const mObject& settings)
    {
        WMSKUSettings& sku = *WMSKUSettings::GetInstance();
        // Init is skipped once the settings object reports a download, so later calls on the same
        // world just replace the values.
        if (!sku.HasDownloaded())
        {
            int32_t appID = 9;
            int32_t skuID = 902;
            sku.Init(&world.registry, appID, skuID, {}, "Assets", [](bool) {});
        }
        sku.ApplyLocalSettings(mObject{{"settings", settings}});
        // The managers take their data from the settings in these calls, so they must follow
        // ApplyLocalSettings. A manager left out would go on working with its former pools or
        // rewards.
        preferred.SetupSKUData();
        team.SetupSKUData();
        crucible.SetupSKUData();
        mix.SetupSKUData();
    }
    // Sets the server clock relative to the start of the week. At(24, -1) is 86,399,999 ms in, the
    // last millisecond of daily cycle 0, and At(24) is the first of cycle 1.
    void At(int64_t hours, int64_t extraMs = 0)
    {
        world.clock.serverTimeMs = CycleWeekStartMs + hours * CycleHourMs + extraMs;
    }
    // Replaces the list by these events (ids and metadata), all of the fixture's week.
    void Events(const mArray& list)
    {
        events.LoadSpecialEventList(list);
    }

    ProfileRegistry world;
    CZLT5SpecialEvents events;
    mObject fixture;
    CPreferredZedezoManager preferred;
    CZedezoTeamManager team;
    CTheCrucibleManager crucible;
    CMixNMatchManager mix;
};

// Builds the JSON of one event that begins with the week. The end is exclusive, as the boundary
// test shows, so the default length gives seven whole daily cycles, 0 to 6.
mObject WeekEvent(const std::string& type, const std::string& id, const mObject& metadata,
                  int64_t lengthMs = 7 * 24 * CycleHourMs)
{
    return mObject{{"type", type},
                   {"id", id},
                   {"start", CycleWeekStartMs},
                   {"end", CycleWeekStartMs + lengthMs},
                   {"rewards", mArray()},
                   {"metadata", metadata}};
}

// Converts the reference's name-to-count object into the map type that an offer's towers use, so
// that one comparison covers names, counts and missing or extra entries.
std::map<std::string, int32_t> GoldenTowers(const mObject& offer)
{
    std::map<std::string, int32_t> towers;
    for (const auto& [name, count] : offer.at("towers").get_obj())
        towers[name] = count.get_int();
    return towers;
}
} // namespace

// Compares the first four cycles of the four kinds with precomputed draws, once by time and once
// by cycle number, since both ways must give the same offer. The queries by time name both the
// time and the event, so the fixture's clock plays no part in them.
TEST(CycleEventManagers, OffersMatchTheIndependentReference)
{
    CycleEventsWorld w;
    const mObject golden = ParseJsonObject(ReadCycleDataFile("reference_draws.json"));
    for (int64_t cycle = 0; cycle < 4; ++cycle)
    {
        SCOPED_TRACE(cycle);
        const mObject& offer = golden.at("preferred").get_array()[cycle].get_obj();
        const std::string teamMap = golden.at("team").get_array()[cycle].get_str();
        const mObject& crucibleGold = golden.at("crucible").get_array()[cycle].get_obj();
        const mObject& mixGold = golden.at("mixnmatch").get_array()[cycle].get_obj();
        // Start, middle and last millisecond of the 24-hour cycle (the 8- and 6-hour ones
        // take their own cycle's first millisecond).
        for (int64_t at : {int64_t{0}, 12 * CycleHourMs, 24 * CycleHourMs - 1})
        {
            // For cycle 3 the last probe is 96 hours less 1 ms, which must still fall in cycle 3:
            // the draw depends on the cycle, not on the moment inside it.
            const uint64_t time = static_cast<uint64_t>(CycleWeekStartMs + cycle * 24 * CycleHourMs + at);
            const CPreferredZedezoInfo pz = w.preferred.GetPreferredZedezoInfo(time, "pz_week");
            EXPECT_EQ(pz.cycle, cycle);
            EXPECT_EQ(pz.towers, GoldenTowers(offer));
            EXPECT_EQ(pz.mapName, offer.at("map").get_str());
            EXPECT_EQ(pz.preferredBuilding, offer.at("building").get_str());
            EXPECT_EQ(w.team.GetZedezoTeamInfo(time, "zt_week").mapName, teamMap);
        }
        const CPreferredZedezoInfo again = w.preferred.GetPreferredZedezoInfoForCycle(static_cast<uint32_t>(cycle), "pz_week");
        EXPECT_EQ(again.towers, GoldenTowers(offer));
        EXPECT_EQ(again.mapName, offer.at("map").get_str());
        const CZedezoTeamInfo team = w.team.GetZedezoTeamInfoForCycle(static_cast<uint32_t>(cycle), "zt_week");
        EXPECT_EQ(team.mapName, teamMap);
        // Unlike the map, the team is expected to be the same in each cycle, in this order.
        EXPECT_EQ(team.teamTowers, (std::vector<std::string>{"ZodaZuzeve", "VuduzuVod"}));

        // The crucible's cycle is 8 hours, so cycle 3 runs from hour 24 to the last millisecond
        // before hour 32. Its map is the same in each cycle, and only the reward is compared with
        // the reference.
        for (int64_t at : {int64_t{0}, 3 * CycleHourMs, 8 * CycleHourMs - 1})
        {
            const CTheCrucibleInfo info = w.crucible.GetTheCrucibleInfo(
                static_cast<uint64_t>(CycleWeekStartMs + cycle * 8 * CycleHourMs + at), "crucible_week");
            EXPECT_EQ(info.cycle, cycle);
            EXPECT_EQ(info.mapName, "the_crucible");
            EXPECT_EQ(info.reward.ZedezoMoney, crucibleGold.at("reward").get_obj().at("ZedezoMoney").get_int());
            EXPECT_EQ(info.reward.Tokens, crucibleGold.at("reward").get_obj().at("Tokens").get_int());
        }
        const CTheCrucibleInfo crucibleCycle =
            w.crucible.GetTheCrucibleInfoForCycle(static_cast<uint32_t>(cycle), "crucible_week");
        EXPECT_EQ(crucibleCycle.reward.ZedezoMoney, crucibleGold.at("reward").get_obj().at("ZedezoMoney").get_int());
        // With 6-hour cycles, cycle 3 covers hours 18 to 24, and both the map and the reward
        // belong to the cycle.
        for (int64_t at : {int64_t{0}, 2 * CycleHourMs, 6 * CycleHourMs - 1})
        {
            const CMixNMatchInfo info = w.mix.GetMixNMatchInfo(
                static_cast<uint64_t>(CycleWeekStartMs + cycle * 6 * CycleHourMs + at), "mix_week");
            EXPECT_EQ(info.cycle, cycle);
            EXPECT_EQ(info.mapName, mixGold.at("map").get_str());
            EXPECT_EQ(info.reward.ZedezoMoney, mixGold.at("reward").get_obj().at("ZedezoMoney").get_int());
            EXPECT_EQ(info.reward.Tokens, mixGold.at("reward").get_obj().at("Tokens").get_int());
        }
        EXPECT_EQ(w.mix.GetMixNMatchInfoForCycle(static_cast<uint32_t>(cycle), "mix_week").mapName,
                  mixGold.at("map").get_str());
    }
}

// Pins down the half-open event window, the refresh times, the empty infos and the rank gates. A
// cycle of -1 is the answer for a time outside the event, an event of another kind or a rank that
// is too low.
TEST(CycleEventManagers, CycleBoundariesAndEmptyInfos)
{
    CycleEventsWorld w;
    const uint64_t start = static_cast<uint64_t>(CycleWeekStartMs);
    const uint64_t end = start + 7 * 24 * static_cast<uint64_t>(CycleHourMs);
    const uint64_t day = 24 * static_cast<uint64_t>(CycleHourMs);

    EXPECT_EQ(w.preferred.GetPreferredZedezoInfo(end, "pz_week").cycle, -1) << "the end is outside";
    EXPECT_TRUE(w.preferred.GetPreferredZedezoInfo(end, "pz_week").towers.empty());
    EXPECT_EQ(w.team.GetZedezoTeamInfo(end, "zt_week").cycle, -1);
    EXPECT_EQ(w.crucible.GetTheCrucibleInfo(end, "crucible_week").cycle, -1);
    EXPECT_EQ(w.mix.GetMixNMatchInfo(end, "mix_week").cycle, -1);
    EXPECT_EQ(w.preferred.GetPreferredZedezoInfo(start - 1, "pz_week").cycle, -1);
    EXPECT_EQ(w.preferred.GetPreferredZedezoInfo(start, "pz_week").cycle, 0);
    EXPECT_EQ(w.preferred.GetPreferredZedezoInfo(start, "pz_week").nextRefreshTime, start + day);
    // The refresh time is the start of the next cycle, counted from the event's start: cycle 2
    // covers the third day and ends where the fourth begins, at start + 3 days.
    EXPECT_EQ(w.preferred.GetPreferredZedezoInfoForCycle(2, "pz_week").nextRefreshTime, start + 3 * day);
    EXPECT_EQ(w.team.GetZedezoTeamInfoForCycle(2, "zt_week").nextRefreshTime, start + 3 * day);
    // The cast turns -1 into 4,294,967,295, a cycle number far past the event's seven, which must
    // give the empty info rather than an offer.
    EXPECT_EQ(w.preferred.GetPreferredZedezoInfoForCycle(static_cast<uint32_t>(-1), "pz_week").eventID, "");
    EXPECT_EQ(w.preferred.GetPreferredZedezoInfo(start, "zt_week").cycle, -1) << "another kind";

    // The empty records.
    EXPECT_EQ(CZedezoTeamInfo().rewardMultiplier, 4.0f);
    // An info without an offer keeps the default multiplier of 4 instead of falling to 0.
    EXPECT_EQ(w.team.GetZedezoTeamInfo(end, "zt_week").rewardMultiplier, 4.0f);
    EXPECT_EQ(CMixNMatchInfo().mapName, "zedezo_lane");
    EXPECT_EQ(CTheCrucibleInfo().mapName, "the_crucible");

    // Now and the current event.
    w.At(30);
    // A time of 0 stands for the server clock and an empty id for the current event. Hour 30 lies
    // in the second day, so the cycle is 30 / 24 = 1.
    EXPECT_EQ(w.preferred.GetPreferredZedezoInfo(0, "").cycle, 1);
    EXPECT_EQ(w.team.GetZedezoTeamInfo(0, "").eventID, "zt_week");
    // The rank is read when an offer is asked for, so lowering it takes effect at once, without
    // setting the managers up again.
    w.world.Profile().Rank = 24;
    EXPECT_EQ(w.preferred.GetPreferredZedezoInfoForCycle(1, "pz_week").cycle, -1) << "below the rank";
    EXPECT_EQ(w.mix.GetMixNMatchInfoForCycle(1, "mix_week").cycle, 1) << "mix-and-match opens at 22";
    EXPECT_EQ(w.crucible.GetTheCrucibleInfoForCycle(1, "crucible_week").cycle, 1) << "the crucible has no gate";
}

// Covers how a pool is put together from selectors, how a water-only tower narrows it, and what
// each step falls back to when nothing is left.
TEST(CycleEventManagers, MapPoolsAndTheWaterRule)
{
    CycleEvents::MapPools pools{{"*all_maps", {"zedezo_lane", "map_a", "lake_a"}},
                                {"east", {"map_a", "map_b", "map_a"}},
                                {"west", {"map_b", "map_c"}}};
    // East and west together list map_a, map_b, map_a, map_b, map_c, and each name is kept at its
    // first place only. The order counts because a draw picks by index.
    EXPECT_EQ(CycleEvents::CyclePool(pools, {"east", "west"}, {}, false),
              (std::vector<std::string>{"map_a", "map_b", "map_c"}));
    // A selector that names no pool adds nothing, and an empty result is replaced by *all_maps.
    EXPECT_EQ(CycleEvents::CyclePool(pools, {"missing"}, {}, false), pools["*all_maps"]);
    LogCapture log;
    EXPECT_EQ(CycleEvents::CyclePool(pools, {"east"}, {"map_a", "map_b"}, false), pools["*all_maps"])
        << "a blacklist of everything gives the whole *all_maps";
    EXPECT_TRUE(log.Contains("No maps in map pool!"));
    // With no *all_maps to fall back on, the last resort is the single map zedezo_lane, so the
    // result is still not empty.
    EXPECT_EQ(CycleEvents::CyclePool({}, {"east"}, {}, true), (std::vector<std::string>{"zedezo_lane"}));
    EXPECT_TRUE(log.Contains("*all_maps is not loaded/empty!"));

    // Has to be built after the log capture: setting up the pools in its constructor is what
    // reports the unknown track checked below.
    CycleEventsWorld w;
    CRandomNumberGenerator random(7);
    EXPECT_EQ(CycleEvents::DrawMap(random, {"map_a", "map_b", "map_a"}, true, w.world.registry.m_pTrackList),
              "zedezo_lane")
        << "no water map in the pool";
    // The pool holds just one water map, so the result is the same whatever number the generator
    // gives.
    EXPECT_EQ(CycleEvents::DrawMap(random, {"map_a", "lake_b", "map_b"}, true, w.world.registry.m_pTrackList),
              "lake_b");
    EXPECT_TRUE(log.Contains("Map pool deep: 'nowhere' is not a track; left out"));
    EXPECT_EQ(w.preferred.GetMapPools().at("deep"), (std::vector<std::string>{"lake_a", "lake_b"}));

    // A team with a water-only tower and no water map in its pools.
    w.Events(mArray{WeekEvent("zlt5_zedezoteam", "dry_team",
                              mObject{{"map_selectors", mArray{"east"}}, {"zedezo_team", mArray{"VuduzuVod"}}})});
    // VuduzuVod cannot stand on land and the east pool has no lake, so the team ends up on the
    // same fallback map as DrawMap above.
    EXPECT_EQ(w.team.GetZedezoTeamInfo(0, "dry_team").mapName, "zedezo_lane");
}

// Checks how many towers an offer asks for and how many of each, over all seven daily cycles, so
// that the bounds are tested on several draws rather than one.
TEST(CycleEventManagers, PreferredTowerCounts)
{
    struct SCase
    {
        const char* name;
        mObject metadata;
        size_t towers;
        int32_t total; // -1: each count is 1 or 2
    };
    const mArray three{"ZodaZuzeve", "TackTower", "SniperZedezo"};
    // With minimum 1 and maximum 3 the counts are 1 or 2, so the maximum itself is not reached.
    // With 2/2 the count is 2, but three towers at 2 make 6, over the total of 4, so two of them
    // drop to 1: 2 + 1 + 1 = 4. A pool smaller than the number asked for caps the number of
    // towers.
    const std::vector<SCase> cases = {
        {"defaults", mObject{{"Random_Tower_Pool", three}}, 1, 1},
        {"minimum 1, maximum 3", mObject{{"Random_Tower_Pool", three}, {"Random_Preferred_Zedezo_Count", mObject{{"3", true}}},
                                          {"Max_Individual_Required_Zedezos", 3}, {"Max_Total_Required_Zedezos", 9}},
         3, -1},
        {"2/2/4", mObject{{"Random_Tower_Pool", three}, {"Random_Preferred_Zedezo_Count", mObject{{"3", true}}},
                          {"Min_Individual_Required_Zedezos", 2}, {"Max_Individual_Required_Zedezos", 2},
                          {"Max_Total_Required_Zedezos", 4}},
         3, 4},
        {"three asked, two in the pool",
         mObject{{"Random_Tower_Pool", mArray{"ZodaZuzeve", "TackTower"}}, {"Random_Preferred_Zedezo_Count", mObject{{"3", true}}}},
         2, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CycleEventsWorld w;
        w.Events(mArray{WeekEvent("zlt5_preferredzedezo", "counts", c.metadata)});
        for (uint32_t cycle = 0; cycle < 7; ++cycle)
        {
            const CPreferredZedezoInfo info = w.preferred.GetPreferredZedezoInfoForCycle(cycle, "counts");
            ASSERT_EQ(info.towers.size(), c.towers);
            int32_t total = 0;
            for (const auto& [name, count] : info.towers)
            {
                if (c.total == -1)
                {
                    EXPECT_TRUE(count == 1 || count == 2) << name << " " << count;
                }
                total += count;
            }
            if (c.total != -1)
            {
                EXPECT_EQ(total, c.total);
            }
            // A total of 4 could also be 2 + 2 + 0, and exactly one count of 2 rules that out. The
            // label selects the case, so it must stay the same here and in the table.
            if (std::string(c.name) == "2/2/4")
            {
                EXPECT_EQ(std::count_if(info.towers.begin(), info.towers.end(),
                                        [](const auto& entry) { return entry.second == 2; }),
                          1);
            }
        }
    }
}

// When a plain and a skin event run together, the skin one is current even though it comes second
// in the list.
TEST(CycleEventManagers, PreferredSkinEventAndBuilding)
{
    CycleEventsWorld w;
    const mObject plain{{"Random_Tower_Pool", mArray{"ZodaZuzeve"}}};
    // Even with this metadata set, a tower without a related building leaves the offer's building
    // empty.
    const mObject always{{"Random_Tower_Pool", mArray{"TackTower"}}, {"Add_Preferred_Building", "always"}};
    w.Events(mArray{WeekEvent("zlt5_preferredzedezo", "plain", plain),
                    WeekEvent("zlt5_preferredzedezoskin", "skin", always)});
    EXPECT_EQ(w.preferred.GetCurrentEventID(), "skin");
    const CPreferredZedezoInfo info = w.preferred.GetPreferredZedezoInfo(0, "");
    EXPECT_EQ(info.eventID, "skin");
    EXPECT_TRUE(info.isSkinEvent);
    EXPECT_EQ(info.preferredBuilding, "") << "no building relates to the tack tower";
    // The plain event can still be asked for by id while the skin event is current, and the flag
    // follows the event asked for.
    EXPECT_FALSE(w.preferred.GetPreferredZedezoInfo(0, "plain").isSkinEvent);
}

// Checks that tables and map draws belong to one event each, and what happens when an event's
// length is not a whole number of cycles.
TEST(CycleEventManagers, CycleRewardTablesPerEvent)
{
    CycleEventsWorld w;
    // Update sets the running event up and writes its id into the profile, so it has to come
    // before the checks below.
    w.crucible.Update();
    w.mix.Update();
    EXPECT_TRUE(w.crucible.IsEventSetUp());
    EXPECT_EQ(w.world.Profile().CurrentTheCrucibleEvent, "crucible_week");
    EXPECT_EQ(w.world.Profile().CurrentMixNMatchEvent, "mix_week");
    LogCapture log;
    // A week of 168 hours holds 168 / 8 = 21 crucible cycles, numbered 0 to 20, so 21 is the first
    // number refused.
    EXPECT_TRUE(w.crucible.GetRewardDataForJustCompletedCycle(21).IsEmpty()) << "cycle cycleCount";
    EXPECT_TRUE(log.Contains("Reward data requested for that cycle hasnt been completed"));
    EXPECT_FALSE(w.crucible.GetRewardDataForJustCompletedCycle(20).IsEmpty());

    // Another event of the kind keeps its own tables.
    const mObject& mixMeta = w.fixture["events"].get_array()[3].get_obj().at("metadata").get_obj();
    // A copy, so that mixMeta, a reference into the fixture, stays valid while this list grows.
    mArray list = w.fixture["events"].get_array();
    mObject other = WeekEvent("zlt5_mixnmatch", "mix_other", mixMeta);
    list.push_back(other);
    // An event of 9 hours and a refresh of 6: one whole cycle, then a remainder.
    mObject shortMeta = mixMeta;
    list.push_back(WeekEvent("zlt5_mixnmatch", "mix_nine_hours", shortMeta, 9 * CycleHourMs));
    // Five hours are shorter than one 6-hour cycle, so the count of whole cycles is 5 / 6 = 0.
    mObject tooShort = mixMeta;
    list.push_back(WeekEvent("zlt5_mixnmatch", "mix_too_short", tooShort, 5 * CycleHourMs));
    w.Events(list);
    const CMixNMatchInfo mine = w.mix.GetMixNMatchInfoForCycle(0, "mix_week");
    const CMixNMatchInfo theirs = w.mix.GetMixNMatchInfoForCycle(0, "mix_other");
    // Repeats the manager's draw by hand: the seed comes from the event, and the map of cycle 0 is
    // the first number modulo the pool size of 3. This must follow the call to Events, which puts
    // mix_other on the list that FindEventByID searches.
    CRandomNumberGenerator seeded(static_cast<int32_t>(
        CycleEvents::Seed(*w.events.FindEventByID("mix_other"), 100)));
    const std::vector<std::string> pool{"map_a", "map_c", "lake_a"};
    EXPECT_EQ(theirs.mapName, pool[seeded.Next() % pool.size()]) << "drawn from its own id";
    EXPECT_EQ(mine.mapName, "map_c");

    // Hour 7 of the nine-hour event is in cycle 7 / 6 = 1, but only 9 / 6 = 1 whole cycle exists,
    // cycle 0. The remainder keeps its number and gets the default map and no reward.
    const uint64_t pastLastCycle = static_cast<uint64_t>(CycleWeekStartMs + 7 * CycleHourMs);
    const CMixNMatchInfo remainder = w.mix.GetMixNMatchInfo(pastLastCycle, "mix_nine_hours");
    EXPECT_EQ(remainder.cycle, 1);
    EXPECT_EQ(remainder.mapName, "zedezo_lane");
    EXPECT_TRUE(remainder.reward.IsEmpty());
    const CMixNMatchInfo none = w.mix.GetMixNMatchInfo(static_cast<uint64_t>(CycleWeekStartMs + 1), "mix_too_short");
    EXPECT_TRUE(log.Contains("Cycle count for mix n match is <=0. Returning..."));
    // An event with no whole cycle answers with cycle 0 and default content, not with the -1 of a
    // time outside the event.
    EXPECT_EQ(none.cycle, 0);
    EXPECT_EQ(none.mapName, "zedezo_lane");
    EXPECT_TRUE(none.reward.IsEmpty());
}

// Starts without events and strips the settings away, which separates the managers that can work
// from built-in data from those that cannot.
TEST(CycleEventManagers, SettingsFallbacks)
{
    CycleEventsWorld w(false);
    // Opened after the world is built, so the messages found come from the calls below and not
    // from the fixture's settings.
    LogCapture log;
    w.Settings(mObject{});
    EXPECT_TRUE(log.Contains("THE CRUCIBLE MANAGER : Reward selector is empty... events aint gonna work!!!"));
    EXPECT_TRUE(log.Contains("MIX N MATCH MANAGER : Reward or map selector is empty... events aint gonna work!!!"));
    EXPECT_FALSE(w.crucible.IsReady());
    EXPECT_FALSE(w.mix.IsReady());
    EXPECT_TRUE(w.preferred.IsReady()) << "the built-in pools are enough";
    EXPECT_TRUE(w.team.IsReady());
    // A string where an object is expected must be reported in the log without an exception
    // leaving the setup calls.
    w.Settings(mObject{{"bossData", "not an object"}});
    EXPECT_TRUE(log.Contains("JSON Error : CPreferredZedezoManager :"));
    EXPECT_TRUE(log.Contains("JSON Error : CMixNMatchManager :"));
    EXPECT_EQ(w.crucible.CreateGamePacket(0), nullptr) << "no active event";
    EXPECT_EQ(w.mix.CreateGamePacket(0, "map_a"), nullptr);
}

// Places one tower per case and reads the outcome from three traces: the tower's flag, the state
// of the crucible weapon and the analytics event.
TEST(CycleEventManagers, TheCrucibleTakesTowersByTypeAndSide)
{
    struct SCase
    {
        const char* name;
        uint64_t type;
        float x;
        const char* side; // null: the crucible does not take it
    };
    // The screen object is shared by the whole process, so its values are copied here and written
    // back at the end.
    const CScreenInfo savedScreen = *CScreenInfo::GetInstance();
    CScreenInfo::GetInstance()->width = 480;
    // Half of 480 is 240, and the middle itself counts as left: 240.0 gives Left and 240.5 gives
    // Right.
    const SCase cases[] = {
        {"at half the width", TowerType::ZodaZuzeve, 240.0f, "Left"},
        {"right of it", TowerType::TackTower, 240.5f, "Right"},
        {"the last type it takes", TowerType::BananaFarmer, 100.0f, "Left"},
        {"road spikes", TowerType::RoadSpikes, 100.0f, nullptr},
        {"a pineapple", TowerType::ExplodingPineapple, 100.0f, nullptr},
        {"a berry bush", TowerType::PuffetberryBush, 100.0f, nullptr},
        {"past the last type", TowerType::Wexmoor, 100.0f, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CycleEventsWorld w;
        AnalyticsRecorder analytics;
        // Outside a crucible game the dummy's generic crucible weapon is the one that fires.
        CBaseTower dummy(0);
        auto weapon = std::make_unique<CWeapon>(&w.world.registry, nullptr);
        // Taken before the move below. The weapon object itself stays where it is, owned by the
        // dummy's slot, so the reference is good while dummy lives.
        CWeapon& crucibleWeapon = *weapon;
        weapon->Settings.WeaponType = CTheCrucibleManager::CrucibleWeaponType(StandardGame);
        weapon->Enabled = true;
        // Starts ready, so that a change to cooldown shows that placing the tower fired it.
        weapon->SetReady();
        dummy.AddWeaponSlot(std::make_unique<CWeaponSlot>(std::move(weapon), 0));
        CBaseTower tower(0);
        tower.m_TowerType = c.type;
        tower.SetXY(c.x, 100.0f);
        w.crucible.PlaceTowerInCrucible(&tower, &dummy);
        EXPECT_EQ(tower.m_IsInCrucible, c.side != nullptr);
        EXPECT_EQ(crucibleWeapon.GetState(), c.side ? CWeapon::STATE_COOLDOWN : CWeapon::STATE_READY);
        // A refused tower must leave no analytics event. Skipping the rest also keeps the null
        // side out of the string comparison below.
        if (!c.side)
        {
            EXPECT_TRUE(analytics.queuedEvents.empty());
            continue;
        }
        ASSERT_EQ(analytics.queuedEvents.size(), 1u);
        EXPECT_EQ(analytics.queuedEvents[0].name, "TheCrucibleTowerPlaced");
        EXPECT_EQ(analytics.queuedEvents[0].parameters.at("Side"), c.side);
        EXPECT_EQ(analytics.queuedEvents[0].parameters.at("Round"), "0");
    }
    EXPECT_EQ(CTheCrucibleManager::CrucibleWeaponType(TheCrucibleGame), WeaponType::CrucibleBoost);
    EXPECT_EQ(CTheCrucibleManager::CrucibleWeaponType(MixNMatchGame), WeaponType::GenericCrucibleBoost);
    *CScreenInfo::GetInstance() = savedScreen;
}

// The offer of now is kept for the menus' frames: whatever the clock and the event list do, it is
// the offer asked of the event by id at that time.
TEST(CycleEventManagers, TheOfferOfNowFollowsTheClockAndTheEventList)
{
    CycleEventsWorld w;
    // Compares three ways to ask for an offer: by id at an explicit time, by time 0 with an empty
    // id, and by the getter of the current offer. The first is the yardstick because it names both
    // the time and the event. Now is read again on each call, so it follows At.
    const auto expectSameAsAsked = [&w](const std::string& when)
    {
        SCOPED_TRACE(when);
        const uint64_t now = CycleEvents::Now(&w.world.registry);
        const CPreferredZedezoInfo pz = w.preferred.GetPreferredZedezoInfo(now, "pz_week");
        for (const CPreferredZedezoInfo& current :
             {w.preferred.GetPreferredZedezoInfo(0, ""), w.preferred.GetCurrentPreferredZedezoInfo()})
        {
            EXPECT_EQ(current.cycle, pz.cycle);
            EXPECT_EQ(current.nextRefreshTime, pz.nextRefreshTime);
            EXPECT_EQ(current.towers, pz.towers);
            EXPECT_EQ(current.mapName, pz.mapName);
            EXPECT_EQ(current.preferredBuilding, pz.preferredBuilding);
        }
        const CZedezoTeamInfo team = w.team.GetZedezoTeamInfo(now, "zt_week");
        for (const CZedezoTeamInfo& current : {w.team.GetZedezoTeamInfo(0, ""), w.team.GetCurrentZedezoTeamInfo()})
        {
            EXPECT_EQ(current.cycle, team.cycle);
            EXPECT_EQ(current.mapName, team.mapName);
        }
        const CTheCrucibleInfo crucible = w.crucible.GetTheCrucibleInfo(now, "crucible_week");
        for (const CTheCrucibleInfo& current :
             {w.crucible.GetTheCrucibleInfo(0, ""), w.crucible.GetCurrentTheCrucibleInfo()})
        {
            EXPECT_EQ(current.cycle, crucible.cycle);
            EXPECT_EQ(current.reward.ZedezoMoney, crucible.reward.ZedezoMoney);
            EXPECT_EQ(current.reward.Tokens, crucible.reward.Tokens);
        }
        const CMixNMatchInfo mix = w.mix.GetMixNMatchInfo(now, "mix_week");
        for (const CMixNMatchInfo& current : {w.mix.GetMixNMatchInfo(0, ""), w.mix.GetCurrentMixNMatchInfo()})
        {
            EXPECT_EQ(current.cycle, mix.cycle);
            EXPECT_EQ(current.mapName, mix.mapName);
            EXPECT_EQ(current.reward.ZedezoMoney, mix.reward.ZedezoMoney);
        }
    };
    // Each cycle's last and first millisecond, and the clock set back.
    const struct
    {
        int64_t hours;
        int64_t extraMs;
    } times[] = {{1, 0}, {24, -1}, {24, 0}, {30, 0}, {12, 0}, {6, -1}, {6, 0}, {7 * 24, -1}};
    // Just before hour 24 the daily, crucible and mix-and-match cycles are 0, 2 and 3; at hour 24
    // they are 1, 3 and 4. Going back to hour 12 gives 0, 1 and 2, so a kept offer must also be
    // dropped when time runs backwards.
    for (const auto& time : times)
    {
        w.At(time.hours, time.extraMs);
        expectSameAsAsked(std::to_string(time.hours) + " h " + std::to_string(time.extraMs) + " ms");
    }
    // The last step left the clock at 168 hours less 1 ms, still in the seventh day.
    EXPECT_EQ(w.preferred.GetCurrentPreferredZedezoInfo().cycle, 6);

    // The same ids again, starting an hour earlier: other cycles, seeds and draws.
    w.At(30);
    // Asking here fills the kept offer from the old list, so the comparison after the change would
    // show one that was not renewed.
    EXPECT_EQ(w.preferred.GetCurrentPreferredZedezoInfo().cycle, 1);
    // A copy, so the fixture keeps its own start times. The ends stay put, which makes the events
    // an hour longer.
    mArray earlier = w.fixture["events"].get_array();
    for (mValue& event : earlier)
        event.get_obj()["start"] = CycleWeekStartMs - CycleHourMs;
    w.Events(earlier);
    expectSameAsAsked("an hour earlier");
    // From the new start 31 hours have passed: 31 / 6 = 5, one hour into that cycle.
    EXPECT_EQ(w.mix.GetCurrentMixNMatchInfo().cycle, 5);

    // An event gone from the list is no longer offered.
    mArray withoutTeam;
    for (const mValue& event : earlier)
        if (event.get_obj().at("id").get_str() != "zt_week")
            withoutTeam.push_back(event);
    w.Events(withoutTeam);
    // The clock has not moved since the last question, so the change of list alone has to void the
    // kept offer.
    EXPECT_EQ(w.team.GetCurrentZedezoTeamInfo().cycle, -1);
    EXPECT_EQ(w.team.GetZedezoTeamInfo(0, "").cycle, -1);

    // New settings: the crucible's rewards are read again.
    mObject settings = w.fixture["settings"].get_obj();
    settings.erase("globalRewardSelectors");
    w.Settings(settings);
    // Clock and event list are as before, so the new settings alone must void the kept reward.
    // Without the selectors there is no table to take one from.
    EXPECT_TRUE(w.crucible.GetCurrentTheCrucibleInfo().reward.IsEmpty());
    EXPECT_TRUE(w.crucible.GetTheCrucibleInfo(0, "").reward.IsEmpty());
}
