/*
 * Runs the invasion event manager in a simulated world with a server clock, settings, an event
 * list and a profile record, then compares its state, the money paid and the events posted with
 * expected values. The record is the shared state: PrevHighestRound marks what has been paid and
 * HighestRound what was reached, and tests write both in place of playing rounds. A new day or
 * event is taken up by an update, so clock and list changes come before that call.
 */
#include "Game/Managers/PuffetvasionManager.h"

#include "Game/Profile/PlayerProfileV1.h"
#include "Support/LogCapture.h"
#include "Support/PuffetvasionWorld.h"

#include <gtest/gtest.h>

using namespace json_spirit;

namespace
{
// The money of the prizes p<k> with the indices given (2^k each).
int64_t InvasionPrizeMoney(std::initializer_list<int32_t> indices)
{
    // Distinct powers of two let a sum name its prizes: {2, 3, 4} gives 4 + 8 + 16 = 28, and a
    // missing prize changes the total.
    int64_t money = 0;
    for (int32_t k : indices)
        money += int64_t{1} << k;
    return money;
}
} // namespace

TEST(PuffetvasionManager, DaysShareTheEventsLength)
{
    // A day is the event's length divided by its number of days, so it need not be 24 hours: 48
    // hours over 4 days gives 12 hours, or 43,200 seconds.
    const struct
    {
        int32_t days;
        int64_t lengthMs;
        uint64_t daySeconds;
    } cases[] = {
        {7, 604'800'000, 86'400},
        {3, 72 * InvasionHourMs, 86'400},
        {4, 48 * InvasionHourMs, 43'200},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.days);
        PuffetvasionWorld w;
        SInvasionEventSpec spec;
        spec.days = c.days;
        spec.lengthMs = c.lengthMs;
        w.At(1);
        w.Start(spec);
        ASSERT_TRUE(w.invasion.IsEventStarted());
        EXPECT_EQ(w.invasion.GetCurrentEventID(), "invasion_week");
        EXPECT_EQ(w.invasion.GetDayLengthSeconds(), c.daySeconds);
    }
}

// Prizes between the rounds granted before and the highest reached, the last prize standing in for
// prize rounds beyond the list.
TEST(PuffetvasionManager, GrantsThePrizesOfTheRoundsReached)
{
    // The default prize rounds are 5, 10, 15, 20, 25, 35 and 50. From 12 to 27 the rounds 15, 20
    // and 25 are passed, paying p2, p3 and p4. With only five prizes, rounds 35 and 50 have none
    // of their own, so p4 is paid twice more: 31 + 2 * 16 = 63. The last row gives its rounds out
    // of order and still gets both prizes, 1 + 2 = 3.
    const struct
    {
        const char* name;
        std::vector<int32_t> prizeRounds; // empty: the default 5, 10, ... 50
        size_t prizeCount;
        int32_t from;
        int32_t to;
        int64_t money;
    } cases[] = {
        {"27 after 12", {}, 7, 12, 27, InvasionPrizeMoney({2, 3, 4})},
        {"60 with five prizes", {}, 5, 0, 60, InvasionPrizeMoney({0, 1, 2, 3, 4}) + 2 * InvasionPrizeMoney({4})},
        {"below the first prize round", {}, 7, 0, 4, 0},
        {"the same round again", {}, 7, 27, 27, 0},
        {"rounds 3 and 6 to round 50", {6, 3}, 7, 0, 50, InvasionPrizeMoney({0, 1})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PuffetvasionWorld w;
        mObject data;
        if (!c.prizeRounds.empty())
            data["prize_rounds"] = mArray(c.prizeRounds.begin(), c.prizeRounds.end());
        w.Settings(InvasionRewardSelectors(), data);
        SInvasionEventSpec spec;
        spec.prizes.resize(c.prizeCount);
        w.Start(spec);
        w.Record().PrevHighestRound = c.from;
        w.Record().HighestRound = c.to;
        const int64_t before = w.Money();
        w.invasion.AwardPendingPrizes();
        EXPECT_EQ(w.Money() - before, c.money);
        // The mark rises to the highest round even when no prize was due, as from 0 to 4; this is
        // what keeps a second call from paying again.
        EXPECT_EQ(w.Record().PrevHighestRound, std::max(c.from, c.to));
    }
}

TEST(PuffetvasionManager, PrizeIndicesFollowTheSettingsPrizeRounds)
{
    PuffetvasionWorld w;
    w.Settings(InvasionRewardSelectors());
    EXPECT_EQ(w.invasion.GetPrizeRounds(), (std::vector<int32_t>{5, 10, 15, 20, 25, 35, 50}));
    // The index is that of the last prize round at or below the round: 49 is past 35 but short of
    // 50, giving 5. Before the first prize round it is -1, and beyond the last it stays at 6.
    for (const auto& [round, index] : {std::pair{4, -1}, {5, 0}, {9, 0}, {49, 5}, {50, 6}, {500, 6}})
        EXPECT_EQ(w.invasion.GetPrizeIndexForRound(round), index) << round;
    w.Settings(InvasionRewardSelectors(), mObject{{"prize_rounds", mArray{3, 6}}, {"cooldown_ms", 60'000}});
    EXPECT_EQ(w.invasion.GetPrizeIndexForRound(6), 1);
    EXPECT_EQ(w.invasion.GetPrizeIndexForRound(50), 1);
    EXPECT_EQ(w.invasion.GetCooldownMs(), 60'000);
}

// The day's highest round is a maximum: a weaker game between two strong ones grants nothing again.
TEST(PuffetvasionManager, ADayOfThreeGamesGrantsEachPrizeOnce)
{
    PuffetvasionWorld w;
    w.Start();
    const int64_t before = w.Money();
    // The first game pays p0 to p4, which is 1 + 2 + 4 + 8 + 16 = 31. The second leaves the
    // highest round at 27 and the third only equals it, so both pay nothing.
    for (int32_t reached : {27, 12, 27})
    {
        w.invasion.CacheCurrentPrizes();
        w.Record().HighestRound = std::max(w.Record().HighestRound, reached);
        w.invasion.AwardPendingPrizes();
    }
    EXPECT_EQ(w.Money() - before, InvasionPrizeMoney({0, 1, 2, 3, 4}));
    EXPECT_EQ(w.Record().PrevHighestRound, 27);
}

// A game the application left while it ran: its cached prizes are granted by the next run's first
// update, once.
TEST(PuffetvasionManager, PendingPrizesCrossARestart)
{
    PuffetvasionWorld first;
    first.Start();
    first.invasion.CacheCurrentPrizes();
    EXPECT_EQ(first.Record().Rewards, (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "p5", "p6"}));
    first.Record().PrevHighestRound = 12;
    first.Record().HighestRound = 27;
    const SPuffetvasionRecord saved = first.Record();

    PuffetvasionWorld next;
    next.Record() = saved;
    // The saved record has to be in place before the manager loads from it, and the pending prizes
    // before Start, whose update pays them: 15, 20 and 25 lie between 12 and 27.
    next.invasion.LoadFromProfile();
    next.invasion.LoadPendingPrizes();
    const int64_t before = next.Money();
    next.Start();
    EXPECT_EQ(next.Money() - before, InvasionPrizeMoney({2, 3, 4}));
    EXPECT_TRUE(next.Record().Rewards.empty());
    EXPECT_EQ(next.Record().PrevHighestRound, 27);
    next.invasion.Update();
    EXPECT_EQ(next.Money() - before, InvasionPrizeMoney({2, 3, 4})) << "granted once";
}

// While a game runs the day and the event stay; the first update after it moves on, resets the day's
// progress and posts the change.
TEST(PuffetvasionManager, DayAndEventChangesWaitForTheGamesEnd)
{
    PuffetvasionWorld w;
    // The listeners must exist before Start, since the change to the first event is posted during
    // it.
    ReceivedEvents<CPuffetvasionDayChangedEvent> days(w.world.events);
    ReceivedEvents<CPuffetvasionEventChangedEvent> changes(w.world.events);
    w.Start();
    ASSERT_EQ(changes.events.size(), 1u);
    EXPECT_EQ(changes.events[0].NewEventID, "invasion_week");
    EXPECT_EQ(w.invasion.GetDayIndex(), 0);
    w.Record().HighestRound = 22;
    w.Record().LastAttempt = static_cast<uint64_t>(w.world.clock.serverTimeMs);

    w.GameRunning(true);
    // Hour 25 lies in the second day of 24 hours, so only the running game holds the day index at
    // 0.
    w.At(25);
    w.invasion.Update();
    EXPECT_EQ(w.invasion.GetDayIndex(), 0);
    EXPECT_TRUE(days.events.empty());
    EXPECT_EQ(w.Record().HighestRound, 22) << "the game's rounds count for the day it began";

    w.GameRunning(false);
    w.invasion.Update();
    EXPECT_EQ(w.invasion.GetDayIndex(), 1);
    ASSERT_EQ(days.events.size(), 1u);
    EXPECT_EQ(days.events[0].PreviousDay, 0);
    EXPECT_EQ(days.events[0].NewDay, 1);
    EXPECT_EQ(w.Record().HighestRound, 0);
    EXPECT_EQ(w.Record().PrizeIndexSeen, -1);

    // Another event replaces it while a game runs: nothing until the game ends.
    SInvasionEventSpec other;
    other.id = "invasion_next";
    w.GameRunning(true);
    w.events.LoadSpecialEventList(mArray{InvasionEventJson(other)});
    w.invasion.Update();
    EXPECT_EQ(w.Record().EventID, "invasion_week");
    w.GameRunning(false);
    w.invasion.Update();
    EXPECT_EQ(w.Record().EventID, "invasion_next");
    EXPECT_EQ(w.invasion.GetCurrentEventID(), "invasion_next");
    ASSERT_EQ(changes.events.size(), 2u);
    EXPECT_EQ(changes.events[1].PreviousEventID, "invasion_week");
    EXPECT_EQ(days.events.size(), 1u) << "an event change posts no day change";
}

TEST(PuffetvasionManager, TheCooldownCountsOnlyForTheProfilesOwnEvent)
{
    PuffetvasionWorld w;
    w.Settings(InvasionRewardSelectors(), mObject{{"cooldown_ms", 7'200'000}});
    w.Start();
    // The start is at hour 9, so a two-hour cooldown runs to hour 11: at hour 10, 3600 seconds
    // remain.
    w.Record().LastAttempt = static_cast<uint64_t>(w.world.clock.serverTimeMs);
    EXPECT_EQ(w.invasion.GetCooldownRemainingSeconds(), 7200u);
    w.At(10);
    EXPECT_EQ(w.invasion.GetCooldownRemainingSeconds(), 3600u);
    EXPECT_EQ(w.invasion.GetCooldownRemainingText(), "1h 0m");

    SInvasionEventSpec other;
    other.id = "invasion_next";
    w.events.LoadSpecialEventList(mArray{InvasionEventJson(other)});
    w.invasion.Update();
    // An hour would still be left by the clock, but the attempt belongs to the event that was
    // replaced.
    EXPECT_EQ(w.invasion.GetCooldownRemainingSeconds(), 0u);
}

TEST(PuffetvasionManager, TimeLeftInTheDayAndTheEventsLastMoment)
{
    // With two days and 30 minutes left, days 5 and 6 are still whole, so day 4 has 1,800 seconds
    // to go. With exactly two days left, day 5 has just begun. At the end itself a plain division
    // would give 7, one past the last day, so the index stays at 6 and the prizes can still be
    // cached.
    const struct
    {
        const char* name;
        int64_t msBeforeEnd;
        uint64_t dayLeft;
        int32_t day;
    } cases[] = {
        {"two days and 30 minutes", 2 * 24 * InvasionHourMs + 1'800'000, 1'800, 4},
        {"exactly two days", 2 * 24 * InvasionHourMs, 86'400, 5},
        {"the last moment", 0, 0, 6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PuffetvasionWorld w;
        w.world.clock.serverTimeMs = InvasionStartMs + 7 * 24 * InvasionHourMs - c.msBeforeEnd;
        w.Start();
        EXPECT_EQ(w.invasion.GetTimeRemainingInDaySeconds(), c.dayLeft);
        EXPECT_EQ(w.invasion.GetDayIndex(), c.day);
        w.invasion.CacheCurrentPrizes();
        EXPECT_EQ(w.Record().Rewards.size(), 7u);
    }
    PuffetvasionWorld w;
    w.At(24 * 2 + 12, 5);
    w.Start();
    // 2 days and 12 hours plus a little have passed, leaving just under 4 days and 12 hours; the
    // text drops the partial hour.
    EXPECT_EQ(w.invasion.GetTimeRemainingInEventText(), "4d 11h");
}

// Outside input that does not fit takes the defaults, logged.
TEST(PuffetvasionManager, BadInputTakesTheDefaults)
{
    PuffetvasionWorld w;
    LogCapture log;
    w.Settings(mObject{});
    EXPECT_FALSE(w.invasion.AreSelectorsLoaded());
    EXPECT_TRUE(log.Contains("PUFFETVASION MANAGER : One of the selectors is empty... events aint gonna work!!!"));
    w.events.LoadSpecialEventList(mArray{InvasionEventJson({})});
    w.invasion.Update();
    EXPECT_FALSE(w.invasion.IsEventStarted()) << "no event without reward selectors";

    w.Settings(InvasionRewardSelectors(), mObject{{"prize_rounds", "many"}});
    EXPECT_TRUE(log.Contains("JSON Error : CPuffetvasionManager :"));

    SInvasionEventSpec spec;
    spec.prizes[3] = "p_unknown";
    spec.track = "../secret";
    w.events.LoadSpecialEventList(mArray{InvasionEventJson(spec)});
    w.invasion.Update();
    ASSERT_TRUE(w.invasion.IsEventStarted());
    EXPECT_TRUE(log.Contains("GetRewardDataJSONForEvent object not found p_unknown...using default"));
    EXPECT_EQ(w.invasion.GetRewardDataForCurrentEvent(-1)[3].ZedezoMoney, 1000);
    EXPECT_EQ(w.invasion.GetCurrentEventTrack(), "zedezo_lane");
    EXPECT_TRUE(log.Contains("is no map of the game"));

    // Days run from 0 to 6 here; day 9 still yields a full list of seven rewards, with a log
    // entry, rather than an empty one.
    EXPECT_EQ(w.invasion.GetRewardDataForCurrentEvent(9).size(), 7u);
    EXPECT_TRUE(log.Contains("Day index out of bounds (9)."));
    EXPECT_EQ(w.invasion.GetAllowedTowersForCurrentEvent(9), (std::vector<std::string>{"ZodaZuzeve", "TackTower"}));

    // A track list map and the invasion's own track, both shipped with their map mode files.
    for (const char* track : {"twin_brook", "puffetvasion"})
    {
        SInvasionEventSpec known;
        known.track = track;
        w.events.LoadSpecialEventList(mArray{InvasionEventJson(known)});
        EXPECT_EQ(w.invasion.GetCurrentEventTrack(), track);
    }
}
