/*
 * Runs the boss manager against a small simulated game and checks its fields, its log lines and
 * the boss record kept in the player profile. A test usually gives the world an event description,
 * lets Start or Update make the manager adopt it, moves the server clock with At, and then reads
 * the results. At counts hours from BossWeekStartMs, with an optional offset in seconds. The
 * profile record carries the attack index and the window times, so a test that resumes progress
 * fills it before Start. The order of opening a window, moving the clock and then awarding or
 * updating decides the outcome.
 */
#include "Game/Managers/BossManager.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Loc/Loc.h"
#include "Support/BossEventWorld.h"
#include "Support/LogCapture.h"
#include "Utilities/StringHelper.h"

#include <gtest/gtest.h>

using namespace json_spirit;

TEST(BossManager, FollowsTheEventFromRank25)
{
    struct SCase
    {
        int32_t rank;
        bool tracked;
    };
    for (const SCase& c : {SCase{24, false}, SCase{25, true}})
    {
        SCOPED_TRACE(c.rank);
        BossEventWorld w;
        w.Start({SBossEventSpec{}});
        // The event is adopted before the rank changes, so the rank 24 case shows Update dropping
        // a running event, not one that failed to begin.
        ASSERT_EQ(w.bosses.GetCurrentEventID(), "boss_week");
        w.world.Profile().Rank = c.rank;
        w.bosses.Update();
        EXPECT_EQ(w.bosses.GetCurrentEventID(), c.tracked ? "boss_week" : "");
        EXPECT_EQ(w.bosses.eventStarted, c.tracked);
        EXPECT_EQ(w.bosses.mapName, c.tracked ? "map_a" : "");
        EXPECT_EQ(w.bosses.bossHealth, c.tracked ? 2500.0f : 0.0f);
        // The level reads 1 in both cases, so unlike the health it does not tell a dropped event
        // from a tracked one.
        EXPECT_EQ(w.bosses.bossLevel, 1u);
    }
}

TEST(BossManager, SelectorsAndTheirFallbacks)
{
    BossEventWorld w;
    LogCapture log;
    // Only the map selectors are given. The attack and reward selectors stay empty, which is
    // enough to keep selectorsLoaded false.
    w.Settings(mObject{{"mapSelectors", mObject{{"default", mArray{"map_b"}}}}});
    EXPECT_FALSE(w.bosses.selectorsLoaded);
    EXPECT_TRUE(log.Contains("BOSS MANAGER : One of the selectors is empty... events aint gonna work!!!"));
    w.events.LoadSpecialEventList(mArray{BossEventJson(SBossEventSpec{})});
    w.bosses.Update();
    EXPECT_FALSE(w.bosses.eventStarted) << "no event starts without all three selectors";

    // A string where an object is expected ends as a logged JSON error, and the manager stays
    // usable: the valid settings applied next load normally.
    w.Settings(mObject{{"mapSelectors", "not an object"}});
    EXPECT_TRUE(log.Contains("JSON Error : CBossManager :"));
    EXPECT_FALSE(w.bosses.selectorsLoaded);

    // Unknown names take "default"; a map that is no track becomes zedezo_lane.
    w.Settings(BossDataJson());
    SBossEventSpec spec;
    spec.mapSelection = "nowhere";
    spec.attacks = {"a_unknown"};
    spec.rewards = {"r_unknown"};
    w.events.LoadSpecialEventList(mArray{BossEventJson(spec)});
    w.bosses.Update();
    EXPECT_TRUE(log.Contains("GetMapDataJSONForEvent object not found nowhere...using default"));
    EXPECT_TRUE(log.Contains("GetAttackDataJSONForEvent object not found a_unknown...using default"));
    EXPECT_TRUE(log.Contains("GetRewardDataJSONForEvent object not found r_unknown...using default"));
    EXPECT_EQ(w.bosses.mapName, "zedezo_lane");
    // Level 9 and the 5 money below come from the "default" entries, since neither a_unknown nor
    // r_unknown exists.
    EXPECT_EQ(w.bosses.bossLevel, 9u);
    EXPECT_EQ(w.bosses.GetRewardDataForCurrentEvent().ZedezoMoney, 5);

    BossEventWorld stray;
    SBossEventSpec strayMaps;
    strayMaps.mapSelection = "stray";
    stray.Start({strayMaps});
    // The fallback replaces a single map within the list: map_a keeps its place and only the entry
    // beside it turns into zedezo_lane.
    EXPECT_EQ(stray.bosses.eventMaps, (std::vector<std::string>{"map_a", "zedezo_lane"}));
}

TEST(BossManager, AttacksMapsAndRewardsByIndex)
{
    struct SCase
    {
        const char* name;
        int32_t index;
        bool wrap;
        const char* map;
        uint32_t level; // attack a<level - 1>
        int32_t money;
    };
    // Maps repeat whatever the wrap flags say, while attacks and rewards repeat only when told to
    // and otherwise stay on their last entry. With index 9, the map is 9 % 3 = 0, map_a. Wrapping
    // gives attack 9 % 5 = 4 (level 5) and reward 9 % 3 = 0 (100). Without wrapping, both stop at
    // the end, at a4 and r2 (300).
    const SCase cases[] = {
        {"seventh attack, three maps", 7, false, "map_b", 5, 300},
        {"index 9 wrapping", 9, true, "map_a", 5, 100},
        {"index 9 not wrapping", 9, false, "map_a", 5, 300},
        {"index 6 wrapping", 6, true, "map_a", 2, 100},
        {"index 6 not wrapping", 6, false, "map_a", 5, 300},
        {"first attack", 0, false, "map_a", 1, 100},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BossEventWorld w;
        SBossEventSpec spec;
        spec.attacks = {"a0", "a1", "a2", "a3", "a4"};
        spec.rewards = {"r0", "r1", "r2"};
        spec.wrapAttacks = c.wrap;
        spec.wrapRewards = c.wrap;
        // The stored id has to match the event being started. With a different id the manager
        // would treat the event as new and reset the index to 0.
        w.Record().EventID = spec.id;
        w.Record().BossIndex = c.index;
        w.Start({spec});
        EXPECT_EQ(w.bosses.attackIndex, c.index);
        EXPECT_EQ(w.bosses.mapName, c.map);
        EXPECT_EQ(w.bosses.bossLevel, c.level);
        EXPECT_EQ(w.bosses.GetRewardDataForCurrentEvent().ZedezoMoney, c.money);
        EXPECT_EQ(w.bosses.bossType, PuffetType::Vortex);
        // Attack a<n> carries n * 1000 health, so level 5 expects 4000. Level 1 falls back to the
        // default of the boss type, 2500.
        EXPECT_EQ(w.bosses.bossHealth, c.level == 1 ? 2500.0f : 1000.0f * static_cast<float>(c.level - 1))
            << "a0 has no health: the Vortex's own";
    }
}

TEST(BossManager, AttackValuesAndEdgeLists)
{
    BossEventWorld w;
    SBossEventSpec spec;
    spec.bosses = {"Raruzerizev", "Vedezidozav"};
    spec.abilities = true;
    w.Start({spec});
    // At index 0 the first of the two listed bosses is taken, and its name also decides the type.
    EXPECT_EQ(w.bosses.bossName, "Raruzerizev");
    EXPECT_EQ(w.bosses.bossType, PuffetType::Raruzerizev);
    EXPECT_EQ(w.bosses.difficulty, 2) << "Hard";
    EXPECT_FALSE(w.bosses.singleBoss);
    EXPECT_TRUE(w.bosses.bossAbilitiesEnabled);
    EXPECT_EQ(w.bosses.GetBossHealth(PuffetType::Raruzerizev), 1800.0f);

    // No attacks and no rewards: the default attack and an empty reward.
    BossEventWorld empty;
    SBossEventSpec none;
    none.attacks = {};
    none.rewards = {};
    // The capture has to exist before Start, because the messages about the empty lists are logged
    // while the event is being set up.
    LogCapture log;
    empty.Start({none});
    EXPECT_TRUE(log.Contains("has no attacks"));
    EXPECT_TRUE(log.Contains("has no rewards"));
    EXPECT_EQ(empty.bosses.bossLevel, 1u);
    EXPECT_TRUE(empty.bosses.GetRewardDataForCurrentEvent().IsEmpty());
    EXPECT_FALSE(empty.bosses.bossAbilitiesEnabled) << "absent from the metadata by default";
    EXPECT_TRUE(empty.bosses.GetRewardDataForEventAttackIndex(-1).IsEmpty());
}

TEST(BossManager, DefaultHealthAndColourByType)
{
    struct SCase
    {
        uint32_t type;
        float health;
        CRGBA colour;
    };
    // Red stands for a type that is no boss: it gets 1000 health and white text.
    const SCase cases[] = {
        {PuffetType::Vedezidozav, 3000.0f, CRGBA(170, 240, 22, 255)},
        {PuffetType::Vurizodivuzido, 2500.0f, CRGBA(255, 105, 50, 255)},
        {PuffetType::Vortex, 2500.0f, CRGBA(45, 215, 255, 255)},
        {PuffetType::Raruzerizev, 1800.0f, CRGBA(255, 227, 118, 255)},
        {PuffetType::Red, 1000.0f, CRGBA(255, 255, 255, 255)},
    };
    LogCapture log;
    for (const SCase& c : cases)
    {
        EXPECT_EQ(CBossManager::GetDefaultHealthForBossType(c.type), c.health) << c.type;
        EXPECT_EQ(CBossManager::GetTextColourForBossType(c.type), c.colour) << c.type;
    }
    // One message over the whole table means that only Red took the fallback and the four boss
    // types were recognised.
    EXPECT_EQ(log.Count("Invalid boss type passed to GetDefaultHealthForBossType"), 1u);
    EXPECT_EQ(log.Count("Invalid boss type passed to GetTextColourForBossType"), 1u);
}

TEST(BossManager, AttackWindowsOnTheServerClock)
{
    struct SCase
    {
        const char* name;
        int64_t timeAvailableInSecs;
        int64_t winHour;
        int64_t nextOpensHour; // after the win
    };
    // The window opens at 09:00, and a win inside it makes the next attack wait until that window
    // would have closed: 09:00 + 4 h = 13:00, or 09:00 + 2 h = 11:00. A win after closing time
    // leaves the start at 09:00, which is already past, so the next attack is open at once.
    const SCase cases[] = {
        {"four-hour window, won at 10:00", 0, 10, 13},
        {"two-hour window, won at 10:00", 7200, 10, 11},
        {"four-hour window closed at 13:00, won 14:30", 0, 14, 9},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BossEventWorld w;
        SBossEventSpec spec;
        spec.attacks = {"a0", "a1"};
        spec.timeAvailableInSecs = c.timeAvailableInSecs;
        w.Start({spec});
        // A time of 0 in the event means the default window of four hours; 7200 seconds gives two.
        EXPECT_EQ(w.bosses.timeAvailableMs, static_cast<uint64_t>(c.timeAvailableInSecs ? 2 : 4) * BossHourMs);
        w.bosses.OpenAttackWindow(); // 09:00
        EXPECT_EQ(w.Record().SeenTime, w.Record().StartTime);
        w.At(c.winHour, c.winHour == 14 ? 1800 : 0);
        w.bosses.AwardCurrentAttack();
        EXPECT_EQ(w.bosses.attackIndex, 1);
        EXPECT_EQ(w.Record().BossIndex, 1);
        // A zero SeenTime marks the new attack as not yet seen, so its window does not run until
        // it is opened.
        EXPECT_EQ(w.Record().SeenTime, 0u);
        EXPECT_EQ(w.world.Profile().ZedezoMoney, 100u);
        EXPECT_EQ(w.Record().StartTime, static_cast<uint64_t>(BossWeekStartMs + c.nextOpensHour * BossHourMs));
        EXPECT_EQ(w.bosses.IsWaitingForNextAttack(), c.winHour == 10);
        // The index has already moved on to 1, so the reward just earned needs its own lookup,
        // separate from the one for the current attack.
        EXPECT_EQ(w.bosses.GetRewardDataForJustCompletedEvent().ZedezoMoney, 100);
    }
}

TEST(BossManager, AnUnbeatenAttackRunsOutWithoutReward)
{
    BossEventWorld w;
    SBossEventSpec spec;
    spec.attacks = {"a0", "a1"};
    w.Start({spec});
    // Listening starts after Start, so updates sent while the event is first adopted are not
    // counted.
    ReceivedEvents<CBossUpdatedEvent> updates(w.world.events);
    w.bosses.OpenAttackWindow();
    w.At(13);
    w.bosses.Update();
    EXPECT_EQ(w.bosses.attackIndex, 0) << "13:00 is the window's last moment";
    // One second past the closing time is enough for Update to move to the next attack.
    w.At(13, 1);
    w.bosses.Update();
    EXPECT_EQ(w.bosses.attackIndex, 1);
    EXPECT_EQ(w.bosses.bossLevel, 2u);
    // The Update at exactly 13:00 sends nothing; the single event comes from the advance one
    // second later.
    EXPECT_EQ(updates.events.size(), 1u);
    EXPECT_EQ(w.world.Profile().ZedezoMoney, 0u);
    w.At(20);
    w.bosses.Update();
    EXPECT_EQ(w.bosses.attackIndex, 1) << "an attack not yet seen has no window to run out";
}

TEST(BossManager, TimeRemainingTexts)
{
    struct SCase
    {
        const char* name;
        int64_t secondsLeft;
        std::string shortText; // the LOC pattern filled
    };
    BossEventWorld texts;
    const std::string lastChance = texts.Text("LOC_BOSS_LASTCHANCE");
    // Guards the cases below: if the text were missing, an equally empty result would pass the
    // comparison.
    ASSERT_FALSE(lastChance.empty());
    // Below a minute the last-chance text replaces the number. 61 s rounds down to 1 minute, and
    // 25 h splits into 1 day and 1 hour.
    const SCase cases[] = {
        {"59 s", 59, lastChance},
        {"61 s", 61, StringHelper::FormatDataPattern(texts.Text("LOC_DURATIONFORMATSHORT_Minutes"), 1)},
        {"25 h", 25 * 3600, StringHelper::FormatDataPattern(texts.Text("LOC_TIMEFORMAT_D_H"), 1, 1)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BossEventWorld w;
        SBossEventSpec spec;
        // The window has to be longer than the largest case, 25 h, so that this much time can
        // still be left after it opens.
        spec.timeAvailableInSecs = 30 * 3600;
        w.Start({spec});
        w.bosses.OpenAttackWindow();
        // Opened at hour 9 and lasting 30 h, the window ends at hour 39; stepping back by
        // secondsLeft leaves exactly that much.
        w.At(9 + 30, -c.secondsLeft);
        EXPECT_EQ(w.bosses.GetTimeRemainingText(true), c.shortText);
        // The last-chance text is the same in both forms, while other times are placed inside a
        // longer sentence.
        const std::string longText = c.secondsLeft < 60
                                         ? lastChance
                                         : StringHelper::Format(w.Text("LOC_BOSS_ATTACK_TIME_REMAINING"),
                                                                c.shortText.c_str());
        EXPECT_EQ(w.bosses.GetTimeRemainingText(false), longText);
    }
}

TEST(BossManager, ANewEventResetsProgress)
{
    BossEventWorld w;
    w.Record() = {"old_week", 5, 6, 3, 4};
    SBossEventSpec spec;
    spec.attacks = {"a0", "a1", "a2"};
    w.Start({spec});
    // The stored id differs from the new event's, so the id is replaced and the other four values
    // are cleared.
    EXPECT_EQ(w.Record(), (SBossRecord{"boss_week", 0, 0, 0, 0}));
    EXPECT_EQ(w.bosses.attackIndex, 0);

    // Back to back: the next week's event follows the moment this one ends.
    w.bosses.OpenAttackWindow();
    // Gives the first week some progress, so that the reset to 0 in the second week can be seen.
    w.Record().BossIndex = 2;
    SBossEventSpec next = spec;
    next.id = "next_week";
    mObject nextJson = BossEventJson(next);
    nextJson["start"] = BossWeekStartMs + 7 * 24 * BossHourMs;
    nextJson["end"] = BossWeekStartMs + 14 * 24 * BossHourMs;
    w.events.LoadSpecialEventList(mArray{BossEventJson(spec), nextJson});
    // One hour into the second week. Both events are in the list, so the clock alone decides which
    // one is current, and a single Update makes the switch.
    w.At(7 * 24 + 1);
    w.bosses.Update();
    EXPECT_EQ(w.bosses.GetCurrentEventID(), "next_week");
    EXPECT_EQ(w.Record(), (SBossRecord{"next_week", 0, 0, 0, 0}));
    EXPECT_EQ(w.bosses.attackIndex, 0);
}

TEST(BossManager, TheEventGoneGivesDefaults)
{
    BossEventWorld w;
    w.Start({SBossEventSpec{}});
    // The list is emptied without an Update, so the manager still follows an event that can no
    // longer be found.
    w.events.LoadSpecialEventList(mArray());
    LogCapture log;
    EXPECT_EQ(w.bosses.GetCurrentEvent(), nullptr);
    EXPECT_EQ(w.bosses.GetAttackDataForEventAttackIndex(0).bossLevel, 1u);
    EXPECT_TRUE(w.bosses.GetRewardDataForCurrentEvent().IsEmpty());
    EXPECT_EQ(w.bosses.GetTimeIntoCurrentEvent(), 0u);
    EXPECT_EQ(log.Count("Boss event no longer exists!"), 3u);
    w.bosses.AwardCurrentAttack();
    // With no event to look up, the award still moves the index from 0 to 1.
    EXPECT_EQ(w.Record().BossIndex, 1) << "the advance keeps its index";
}

TEST(BossManager, TheWaitAfterAWinSurvivesARestart)
{
    BossEventWorld w;
    SBossEventSpec spec;
    spec.attacks = {"a0", "a1"};
    w.Start({spec});
    w.bosses.OpenAttackWindow();
    w.At(10);
    w.world.clock.monotonicSeconds += 10.0;
    w.bosses.AwardCurrentAttack();
    // The award has to be written out by now, because the second profile below reads it back from
    // the saved file.
    EXPECT_FALSE(w.world.Profile().HasPendingSave());

    CPlayerProfileV1 restarted;
    restarted.m_fileName = "Profile.save";
    restarted.SetClock(&w.world.clock);
    ASSERT_TRUE(restarted.Load(w.world.t.io.get(), false));
    // The win at 10:00 falls in the window from 09:00 to 13:00, so the saved start of the next
    // attack is 13:00.
    EXPECT_EQ(restarted.Bosses.StartTime, static_cast<uint64_t>(BossWeekStartMs + 13 * BossHourMs));
    EXPECT_EQ(restarted.Bosses.BossIndex, 1);
}
