/*
 * Checks the parts of a player profile that follow timed events: bosses, Puffetvasion, odysseys,
 * the puffet hunt, collectibles, completed cycles, daily challenges and quests. A ProfileRegistry
 * supplies the profile and fake clocks; the tests fill records, call the profile's methods and
 * compare the fields. Where a live event is needed, a CZLT5SpecialEvents object is loaded with a
 * list made by Event, and the profile finds it without being handed it. Three clocks matter:
 * server time decides which event is active, Timers.OfflineTimer times maps and cooldowns, and
 * device time drives the daily challenge.
 */
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Support/ProfileRegistry.h"
#include "Support/TestJson.h"

#include <gtest/gtest.h>

#include <functional>

using namespace json_spirit;

namespace
{
constexpr int64_t DayMs = 86'400'000;

// An event of the list that began a day and a second before the fake server time, so that it is
// on its day 1.
mObject Event(const std::string& type, const std::string& id, int64_t serverTimeMs, mObject metadata)
{
    // The elapsed time is 86,401,000 ms, which holds one whole day of 86,400,000 ms. The end lies
    // five days ahead, so a test that adds six days to the server clock is past it.
    return mObject{{"type", type},
                   {"id", id},
                   {"start", serverTimeMs - DayMs - 1000},
                   {"end", serverTimeMs + 5 * DayMs},
                   {"rewards", mArray()},
                   {"metadata", std::move(metadata)}};
}

// Day 0 lists maps a and b, day 1 lists c. As Event puts the server time on day 1, today's list is
// c alone. The flag chooses between maps by day and maps by the player's progress; the times are
// in seconds.
mObject CollectibleMetadata(bool usesDailyMaps)
{
    mObject rewardData{{"reward_levels", mArray{5, 10}},
                       {"rewards", mArray{mObject(), mObject()}},
                       {"refreshTimeForDifficulty", mArray{600, 1200}}};
    return mObject{{"value", mObject{{"rewarddata", rewardData},
                                     {"mapsOnDayIndex", MapLists({{"a", "b"}, {"c"}})},
                                     {"UsesDailyMaps", usesDailyMaps},
                                     {"ExpiryTimer", 7200}}}};
}

// Needs a collectible event active at the given time, because the search result is dereferenced
// directly. The cast to a reference throws std::bad_cast if the object is of another type.
const CZLT5SpecialEvents::CollectibleEvent& Collectible(const CZLT5SpecialEvents& events, int64_t serverTimeMs)
{
    return dynamic_cast<const CZLT5SpecialEvents::CollectibleEvent&>(
        *events.FindActiveEvent("zlt5_collectible", static_cast<uint64_t>(serverTimeMs)));
}
} // namespace

TEST(ProfileEvents, BossAndInvasionResets)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    // Values are put in first, so that one left behind by the reset fails the comparison with a
    // new record.
    profile.Bosses = {"boss_week", 1'700'000'000'000, 1'700'000'100'000, 3, 2};
    profile.ResetBossRecord();
    EXPECT_EQ(profile.Bosses, SBossRecord());

    const SPuffetvasionRecord played{{"prize_a", "prize_b"}, "invasion", 1'700'000'000'000, 4, 2, 30, 35};
    profile.Puffetvasion = played;
    // The day reset keeps the prizes, the event id and the 4. It zeroes the time and the last two
    // counts, and the 2 goes back to -1, not to 0.
    profile.ResetPuffetvasionDay();
    EXPECT_EQ(profile.Puffetvasion,
              (SPuffetvasionRecord{{"prize_a", "prize_b"}, "invasion", 0, 4, -1, 0, 0}));
    profile.Puffetvasion = played;
    // The event reset starts from the same record and also drops the id and the 4. The prizes
    // outlive both resets.
    profile.ResetPuffetvasionEvent();
    EXPECT_EQ(profile.Puffetvasion, (SPuffetvasionRecord{{"prize_a", "prize_b"}, "", 0, 0, -1, 0, 0}));
}

TEST(ProfileEvents, OdysseyRecord)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    // The second argument sets how many progress slots there are, here three, numbered 0 to 2.
    profile.SetOdysseyID("odyssey_1", 3);
    profile.SetOdysseyPathIndex(1);
    profile.SetOdysseyProgress(1, 2);
    EXPECT_FALSE(profile.HasOdysseyInProgress());
    EXPECT_EQ(profile.GetOdysseyProgress(1), 0); // nothing counts before it runs
    profile.SetOdysseyInProgress(true);
    EXPECT_TRUE(profile.HasOdysseyInProgress());
    EXPECT_EQ(profile.GetOdysseyProgress(1), 2);
    // The slots end at 2, so 3 and -1 are out of range and read as 0.
    EXPECT_EQ(profile.GetOdysseyProgress(3), 0);
    EXPECT_EQ(profile.GetOdysseyProgress(-1), 0);
    // A write outside the slots is ignored; the list neither grows nor changes.
    profile.SetOdysseyProgress(5, 9);
    EXPECT_EQ(profile.Odyssey.Progress, (std::vector<int32_t>{0, 2, 0}));
    // An index past the end is held at the last slot: 7 becomes 2 with three slots.
    profile.SetOdysseyPathIndex(7);
    EXPECT_EQ(profile.GetOdysseyPathIndex(), 2);
    // A path index of -1 makes the odyssey count as not in progress. Going back to 0 is enough for
    // the full record to be written further down, with no new call to SetOdysseyInProgress.
    profile.SetOdysseyPathIndex(-1);
    EXPECT_FALSE(profile.HasOdysseyInProgress());
    profile.SetOdysseyPathIndex(0);

    // The expiry warning belongs to one odyssey.
    profile.SetOdysseyExpiryWarningSeen();
    // Setting the same id again keeps the warning but rebuilds the progress: {0, 2, 0} becomes two
    // zeros, so the 2 is lost.
    profile.SetOdysseyID("odyssey_1", 2);
    EXPECT_TRUE(profile.Odyssey.ExpiryWarningSeen);
    EXPECT_EQ(profile.Odyssey.Progress, (std::vector<int32_t>{0, 0}));
    // A new id clears the warning, and the 9 slots asked for are limited to 3.
    profile.SetOdysseyID("odyssey_2", 9);
    EXPECT_FALSE(profile.Odyssey.ExpiryWarningSeen);
    EXPECT_EQ(profile.Odyssey.Progress.size(), 3u);
    EXPECT_EQ(profile.GetOdysseyID(), "odyssey_2");

    // The tracks are stored with the id they belong to, so asking for another odyssey's tracks
    // gives an empty list.
    profile.SetOdysseyTracks("odyssey_2", {"zedezo_lane", "snowy_backyard"});
    EXPECT_EQ(profile.GetOdysseyTracks("odyssey_2").size(), 2u);
    EXPECT_TRUE(profile.GetOdysseyTracks("odyssey_1").empty());
    profile.AddCompletedOdyssey("odyssey_1");
    profile.AddCompletedOdyssey("odyssey_1");
    EXPECT_TRUE(profile.IsOdysseyCompleted("odyssey_1"));
    EXPECT_EQ(profile.OdysseysCompleted.size(), 1u);

    // In the file, an odyssey that does not run is its id and its flag alone.
    profile.SetOdysseyHealth(150);
    // The odyssey still runs here, so the full record of 13 fields is written, health included.
    EXPECT_EQ(profile.ToJSON().at("Odyssey").get_obj().size(), 13u);
    profile.SetOdysseyInProgress(false);
    const mObject written = profile.ToJSON().at("Odyssey").get_obj();
    // The whole object is compared, so a leftover field such as the health set above would fail
    // the test.
    EXPECT_EQ(written, (mObject{{"CurrentID", "odyssey_2"}, {"InProgress", false}}));
}

TEST(ProfileEvents, PuffetHuntRecord)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    CZLT5SpecialEvents events;
    // The rotation index picks one list of maps: index 0 offers a, index 1 offers b.
    const mObject hunt{{"rankUnlock", 10}, {"mapsRotation", MapLists({{"a"}, {"b"}})}, {"rewardTiers", mObject()}};
    events.LoadSpecialEventList(mArray{Event("zlt5_puffethunt", "golden", world.clock.serverTimeMs, hunt)});

    // The unlock rank is inclusive: 9 is too low and 10 is enough.
    profile.Rank = 9;
    EXPECT_FALSE(profile.IsPuffetHuntRewardAvailableOnMap("a"));
    profile.Rank = 10;
    EXPECT_TRUE(profile.IsPuffetHuntRewardAvailableOnMap("a"));
    EXPECT_FALSE(profile.IsPuffetHuntRewardAvailableOnMap("b"));

    // Each golden puffet moves the rotation on and starts the cooldown on the game clock.
    profile.Timers.OfflineTimer = 5'000'500;
    // The game clock of 5,000,500 ms gives 5000 whole seconds; with the 600 s cooldown the next
    // hunt starts at 5600 s, or 5,600,000 ms. The half second is dropped.
    profile.RecordPuffetHuntSpawn(600);
    EXPECT_EQ(profile.GetPuffetHuntIndex(), 1);
    EXPECT_EQ(profile.GetPuffetHuntStartTime(), 5600);
    EXPECT_EQ(profile.GetNextHuntTimeMs(), 5'600'000);
    // Map b is offered although the cooldown has 600 s to run: this answer depends on rank, event
    // and rotation, not on the start time.
    EXPECT_TRUE(profile.IsPuffetHuntRewardAvailableOnMap("b"));

    profile.ResetPuffetHuntRecord("golden_2");
    EXPECT_EQ(profile.PuffetHunt, (SPuffetHuntRecord{"golden_2", 0, 0}));

    // Rank 10 and the reset index 0 would still offer map a, so the refusal comes from the event
    // having ended a day earlier.
    world.clock.serverTimeMs += 6 * DayMs;
    EXPECT_FALSE(profile.IsPuffetHuntRewardAvailableOnMap("a"));
}

TEST(ProfileEvents, CollectibleRecord)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    const int64_t now = world.clock.serverTimeMs;
    CZLT5SpecialEvents events;
    events.LoadSpecialEventList(mArray{Event("zlt5_collectible", "eggs", now, CollectibleMetadata(true))});
    const auto& daily = Collectible(events, now);
    profile.Timers.OfflineTimer = 10'000'000; // game clock 10,000 s

    profile.CollectibleEvent = {7, 1, 4, 50, 60, {"a"}, 3};
    profile.ResetCollectibleEventData();
    EXPECT_EQ(profile.CollectibleEvent, SCollectibleRecord());

    // A game start times the current map once.
    profile.CollectibleEvent.currentMapStartTime = 12'000;
    // The stored start of 12,000 s is still ahead of the game clock's 10,000 s, so it is kept, and
    // the end is 12,000 + 7200 = 19,200.
    profile.RecordCollectibleGameStart(daily);
    EXPECT_EQ(profile.CollectibleEvent.currentMapStartTime, 12'000);
    EXPECT_EQ(profile.CollectibleEvent.currentMapEndTime, 19'200);
    profile.Timers.OfflineTimer = 30'000'000;
    // The clock has passed the end, but an end time that is already set is not moved by another
    // game start.
    profile.RecordCollectibleGameStart(daily);
    EXPECT_EQ(profile.CollectibleEvent.currentMapEndTime, 19'200);
    // Moving to the next map clears the end time, and that is what lets the next game start time
    // the map again.
    profile.AdvanceCollectibleMap();
    EXPECT_EQ(profile.CollectibleEvent.currentMapIndex, 1);
    EXPECT_EQ(profile.CollectibleEvent.currentMapEndTime, 0);
    profile.RecordCollectibleGameStart(daily);
    // No start time lies ahead any more, so the clock's 30,000 s becomes the start and 37,200 the
    // end.
    EXPECT_EQ(profile.CollectibleEvent.currentMapStartTime, 30'000);
    EXPECT_EQ(profile.CollectibleEvent.currentMapEndTime, 37'200);

    // A daily event remembers today's maps; another day starts a new list.
    profile.CollectibleEvent.collectedDay = 0;
    profile.CollectibleEvent.collectedMaps = {"a"};
    // The stored day is 0 and today is day 1, so map a is forgotten before c is added. Had the day
    // matched, the list would have had to keep a.
    profile.RecordCollectibleWin(daily, 3, "c", 2);
    EXPECT_EQ(profile.CollectibleEvent.currency, 3);
    EXPECT_EQ(profile.CollectibleEvent.collectedDay, 1);
    EXPECT_EQ(profile.CollectibleEvent.collectedMaps, std::vector<std::string>{"c"});
    // A win in a daily event leaves the map index alone, as the maps follow the day there.
    EXPECT_EQ(profile.CollectibleEvent.currentMapIndex, 1);

    events.LoadSpecialEventList(mArray{Event("zlt5_collectible", "eggs", now, CollectibleMetadata(false))});
    const auto& stepped = Collectible(events, now);
    // Without daily maps a win moves the player on: the index goes from 1 to 2, the currency from
    // 3 to 5, and the next map opens 1200 s, the second refresh time, after the clock's 30,000 s.
    // The end stays 0 until a game starts.
    profile.RecordCollectibleWin(stepped, 2, "a", 1);
    EXPECT_EQ(profile.CollectibleEvent.currency, 5);
    EXPECT_EQ(profile.CollectibleEvent.currentMapIndex, 2);
    EXPECT_EQ(profile.CollectibleEvent.currentMapStartTime, 30'000 + 1200);
    EXPECT_EQ(profile.CollectibleEvent.currentMapEndTime, 0);
}

TEST(ProfileEvents, CollectibleMapsAvailable)
{
    struct Case
    {
        const char* name;
        bool daily;
        // Changes a new record into the state the case needs; an empty function leaves it as it
        // is.
        std::function<void(SCollectibleRecord&)> record;
        const char* map;
        bool available;
    };
    // Today is day 1 with list c. There are two rewards, so reward_idx 2 means none is left and 1
    // means one is. By progress, index 0 gives the list a and b whatever the day, and index 3
    // wraps over the two lists to 3 mod 2 = 1, which is c.
    const Case cases[] = {
        {"daily, on today's list", true, [](SCollectibleRecord&) {}, "c", true},
        {"daily, collected today", true, [](SCollectibleRecord& r) { r = {.collectedMaps = {"c"}, .collectedDay = 1}; },
         "c", false},
        {"daily, collected another day", true,
         [](SCollectibleRecord& r) { r = {.collectedMaps = {"c"}, .collectedDay = 0}; }, "c", true},
        {"daily, not on today's list", true, [](SCollectibleRecord&) {}, "a", false},
        {"every reward taken", true, [](SCollectibleRecord& r) { r.reward_idx = 2; }, "c", false},
        {"one reward left", true, [](SCollectibleRecord& r) { r.reward_idx = 1; }, "c", true},
        {"by progress, at its map", false, [](SCollectibleRecord&) {}, "a", true},
        {"by progress, another day's map", false, [](SCollectibleRecord&) {}, "c", false},
        {"by progress, the lists repeat", false, [](SCollectibleRecord& r) { r.currentMapIndex = 3; }, "c", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProfileRegistry world;
        CZLT5SpecialEvents events;
        events.LoadSpecialEventList(
            mArray{Event("zlt5_collectible", "eggs", world.clock.serverTimeMs, CollectibleMetadata(c.daily))});
        c.record(world.Profile().CollectibleEvent);
        EXPECT_EQ(world.Profile().IsCollectibleAvailableOnMap(c.map), c.available);
    }

    // The first check must come before the event list object is built, because building it is
    // enough for the profile to find it. The two checks tell a missing list from an empty one.
    ProfileRegistry world;
    EXPECT_FALSE(world.Profile().IsCollectibleAvailableOnMap("c")); // no event list
    CZLT5SpecialEvents events;
    events.LoadSpecialEventList(mArray());
    EXPECT_FALSE(world.Profile().IsCollectibleAvailableOnMap("c")); // no event
}

TEST(ProfileEvents, CompletedCycles)
{
    using Is = bool (CPlayerProfileV1::*)(const std::string&, int32_t) const;
    using Set = void (CPlayerProfileV1::*)(const std::string&, int32_t);
    // The four kinds of event share one set of rules, so each setter is paired with its query and
    // run through the same checks.
    const std::pair<Set, Is> kinds[] = {
        {&CPlayerProfileV1::SetLastCompletedTheCrucible, &CPlayerProfileV1::IsTheCrucibleCycleCompleted},
        {&CPlayerProfileV1::SetLastCompletedMixNMatch, &CPlayerProfileV1::IsMixNMatchCycleCompleted},
        {&CPlayerProfileV1::SetLastCompletedPreferredZedezo, &CPlayerProfileV1::IsPreferredZedezoCycleCompleted},
        {&CPlayerProfileV1::SetLastCompletedZedezoTeam, &CPlayerProfileV1::IsZedezoTeamCycleCompleted},
    };
    for (const auto& [set, is] : kinds)
    {
        ProfileRegistry world;
        CPlayerProfileV1& profile = world.Profile();
        // The stored pair equals the one asked for, yet it must not count as a completed cycle.
        EXPECT_FALSE((profile.*is)("", -1)); // a new profile's stored pair
        (profile.*set)("event", 4);
        // Id and cycle must both match: a different cycle or a different id is not completed.
        EXPECT_TRUE((profile.*is)("event", 4));
        EXPECT_FALSE((profile.*is)("event", 5));
        EXPECT_FALSE((profile.*is)("other", 4));
        (profile.*set)("event", -1);
        // An exact match is refused here for its negative cycle, and below for its empty id, so
        // each half is checked by itself.
        EXPECT_FALSE((profile.*is)("event", -1));
        (profile.*set)("", 2);
        EXPECT_FALSE((profile.*is)("", 2));
    }

    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    profile.CurrentTheCrucibleEvent = profile.CurrentMixNMatchEvent = "now";
    profile.SetLastCompletedTheCrucible("crucible", 3);
    profile.SetLastCompletedMixNMatch("mix", 3);
    // Clearing one kind resets its current event and its completed pair; the other kind, set to
    // the same cycle number, must stay as it was.
    profile.ClearTheCrucibleProgress();
    EXPECT_EQ(profile.CurrentTheCrucibleEvent, "");
    EXPECT_FALSE(profile.IsTheCrucibleCycleCompleted("crucible", 3));
    EXPECT_EQ(profile.LastCompletedTheCrucibleEventCycle, -1);
    EXPECT_TRUE(profile.IsMixNMatchCycleCompleted("mix", 3));
    profile.ClearMixNMatchProgress();
    EXPECT_EQ(profile.CurrentMixNMatchEvent, "");
    EXPECT_EQ(profile.LastCompletedMixNMatchEvent, "");
    EXPECT_EQ(profile.LastCompletedMixNMatchEventCycle, -1);
}

namespace
{
// GoogleTest builds a new fixture for each test, so the registry and its time zone start afresh.
class DailyChallengeTest : public ::testing::Test
{
protected:
    // Local time in a zone two hours east of UTC, so that local and UTC days differ.
    DailyChallengeTest() { world.clock.utcOffsetSeconds = 2 * 3600; }

    // Turns a local time in January 2024 into the UTC seconds that the device clock uses: midnight
    // on the 10th is 22:00 UTC on the 9th.
    int64_t Local(int day, int hour, int minute = 0, int second = 0) const
    {
        // The braces zero the fields that are not set below, such as tm_isdst, which would
        // otherwise be indeterminate.
        std::tm local{};
        local.tm_year = 2024 - 1900;
        local.tm_mon = 0;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        return world.clock.FromLocalTime(local);
    }

    ProfileRegistry world;
};
} // namespace

// 10 January 2024 is a Wednesday, the 14th a Sunday.
TEST_F(DailyChallengeTest, ADayClearsItsDrawsAndAWeekItsWins)
{
    struct Case
    {
        const char* name;
        int64_t lastTime, now;
        bool dayCleared, weekCleared;
    };
    // The day is cleared once the clock is past LastTime itself, even within one calendar day, as
    // at 23:30 after 23:00. The week ends at the first Sunday midnight at or after LastTime, and
    // its wins go only when the clock is later than that: on the 14th at 00:00:00 they stay, a
    // second later they are cleared.
    const Case cases[] = {
        {"Wednesday, before it", Local(10, 0), Local(9, 23), false, false},
        {"Wednesday, later that day", Local(10, 0), Local(10, 10), true, false},
        {"Wednesday, at its week's end", Local(10, 0), Local(14, 0), true, false},
        {"Wednesday, past its week's end", Local(10, 0), Local(14, 0, 0, 1), true, true},
        {"Saturday night, before midnight", Local(13, 23), Local(13, 23, 30), true, false},
        {"Saturday night, after midnight", Local(13, 23), Local(14, 0, 30), true, true},
        {"Sunday midnight ends its own week", Local(14, 0), Local(14, 0, 0, 1), true, true},
        {"Sunday midnight, before it", Local(14, 0), Local(13, 23), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SDailyChallengeRecord& record = world.Profile().DailyChallenge;
        // The cases share one registry, so the record is filled again before each of them.
        for (SDailyChallengeRecord::SDifficulty& difficulty : record.Difficulties)
            difficulty = {true, 1234, true, 5, 2};
        record.LastTime = c.lastTime;
        record.TotalEver = 40;
        world.clock.deviceUtcSeconds = c.now;
        world.Profile().UpdateDailyChallengeDay();
        for (const SDailyChallengeRecord::SDifficulty& difficulty : record.Difficulties)
        {
            const SDailyChallengeRecord::SDifficulty played{true, 1234, true, 5, 2};
            EXPECT_EQ(difficulty.Completed, !c.dayCleared);
            EXPECT_EQ(difficulty.ChallengeLocked, !c.dayCleared);
            EXPECT_EQ(difficulty.ChallengeSeed, c.dayCleared ? 0 : played.ChallengeSeed);
            EXPECT_EQ(difficulty.SpinsToday, c.dayCleared ? 0 : played.SpinsToday);
            EXPECT_EQ(difficulty.ThisWeek, c.weekCleared ? 0 : played.ThisWeek);
        }
        // The lifetime total survives both the daily and the weekly clearing.
        EXPECT_EQ(record.TotalEver, 40);
    }
}

TEST_F(DailyChallengeTest, TheFirstWinOfEachDayCounts)
{
    CPlayerProfileV1& profile = world.Profile();
    SDailyChallengeRecord& record = profile.DailyChallenge;
    record.LastTime = Local(14, 0);
    for (int day = 14; day <= 20; ++day)
    {
        world.clock.deviceUtcSeconds = Local(day, 12);
        profile.UpdateDailyChallengeDay();
        EXPECT_TRUE(profile.RecordDailyChallengeWin(1));
        // A second win at the same difficulty on the same day returns false and adds nothing.
        EXPECT_FALSE(profile.RecordDailyChallengeWin(1));
        // The midnights of the 15th to the 20th all have the 21st as their week's end, so the
        // updates in the loop clear days but keep the week's wins, which reach 7.
        record.LastTime = Local(day + 1, 0); // the spin's next local midnight
    }
    // Difficulties are counted apart, so this one can still win on the 20th. Valid numbers are 0
    // to 3; 4 and -1 are refused.
    EXPECT_TRUE(profile.RecordDailyChallengeWin(3));
    EXPECT_FALSE(profile.RecordDailyChallengeWin(4));
    EXPECT_FALSE(profile.RecordDailyChallengeWin(-1));
    EXPECT_EQ(record.Difficulties[1].ThisWeek, 7);
    EXPECT_EQ(record.Difficulties[3].ThisWeek, 1);
    // Seven wins at difficulty 1 and one at difficulty 3.
    EXPECT_EQ(record.TotalEver, 8);

    // LastTime is now midnight on Sunday the 21st, which ends its own week, so by noon the weekly
    // count is cleared.
    world.clock.deviceUtcSeconds = Local(21, 12);
    profile.UpdateDailyChallengeDay();
    EXPECT_EQ(record.Difficulties[1].ThisWeek, 0);
    EXPECT_EQ(record.TotalEver, 8);
}

TEST(ProfileEvents, QuestRecords)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    EXPECT_EQ(profile.GetQuestRecord("PopRed"), nullptr);
    // A new record is a change even when it holds what a new one holds.
    EXPECT_TRUE(profile.SetQuestRecord("PopRed", false, -1, 0));
    EXPECT_EQ(*profile.GetQuestRecord("PopRed"), (SQuestProgress{"PopRed", false, -1, 0}));
    // The return value tells whether anything changed; each of the next three calls alters one
    // value and so returns true.
    EXPECT_FALSE(profile.SetQuestRecord("PopRed", false, -1, 0));
    EXPECT_TRUE(profile.SetQuestRecord("PopRed", false, 19'700, 0));
    EXPECT_TRUE(profile.SetQuestRecord("PopRed", false, 19'700, 25));
    EXPECT_TRUE(profile.SetQuestRecord("PopRed", true, 19'700, 25));
    EXPECT_FALSE(profile.SetQuestRecord("PopRed", true, 19'700, 25));
    // A quest without a name is refused, so the two records counted below are PopRed and EarnMM.
    EXPECT_FALSE(profile.SetQuestRecord("", true, 1, 1));
    EXPECT_TRUE(profile.SetQuestRecord("EarnMM", false, 19'700, 10));
    EXPECT_EQ(profile.QuestProgress.size(), 2u);

    // An old file may hold a quest twice: removing takes the first.
    profile.QuestProgress.push_back({"PopRed", false, 19'701, 3});
    profile.RemoveQuestRecord("PopRed");
    ASSERT_EQ(profile.QuestProgress.size(), 2u);
    EXPECT_EQ(profile.QuestProgress[0].Name, "EarnMM");
    // The lookup now finds the second copy, which shows that one call removes one record and keeps
    // the order of the rest.
    EXPECT_EQ(*profile.GetQuestRecord("PopRed"), (SQuestProgress{"PopRed", false, 19'701, 3}));
    profile.RemoveQuestRecord("Missing");
    EXPECT_EQ(profile.QuestProgress.size(), 2u);
    profile.ClearQuestRecords();
    EXPECT_TRUE(profile.QuestProgress.empty());
}
