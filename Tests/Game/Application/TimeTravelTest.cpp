/*
 * Checks how instants and spans are read from text, how a device clock set to an instant runs on,
 * and how the game clock answers a jump. Time comes from a CSyntheticClock, so the expected
 * milliseconds are exact. A CTravellingUTCClock decides what GetUTCTimeMS returns while it lives,
 * which makes its scope part of each test. In the last test each step starts from the timers and
 * game value the step before left, so the steps cannot be reordered.
 */
#include "Game/Application/GameTimeTravel.h"
#include "Game/Profile/GameClock.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Profile/ProfileRecords.h"
#include "Networking/WMAPI/WMManager.h"
#include "Platform/Core.h"
#include "Support/WebApiFixture.h"
#include "Utilities/UTCClock.h"

#include <gtest/gtest.h>

namespace
{
constexpr int64_t TravelHourMS = 3'600'000;
constexpr int64_t TravelDayMS = 24 * TravelHourMS;
} // namespace

TEST(TimeTravel, ReadsInstantsAndSpans)
{
    // The refused rows must give no value rather than be rolled over to a near date: 2025 has no
    // 29 February, hour 24 does not become the next day, and the Z, the two-digit month and whole
    // seconds are all required.
    const struct
    {
        const char* text;
        std::optional<int64_t> ms;
    } instants[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2026-03-02T00:00:00Z", 1772409600000},
        {"2024-02-29T23:59:59Z", 1709251199000},
        {"2025-02-29T00:00:00Z", std::nullopt},
        {"2026-03-02T24:00:00Z", std::nullopt},
        {"2026-03-02T13:00:00", std::nullopt},
        {"2026-3-02T13:00:00Z", std::nullopt},
        {"1969-12-31T23:59:59Z", std::nullopt},
        {"2026-03-02T13:00:00.5Z", std::nullopt},
    };
    for (const auto& row : instants)
        EXPECT_EQ(ParseUTCTimeText(row.text), row.ms) << row.text;
    // Zero is a valid span, so failure needs the empty optional and not 0. The upper bound is
    // inclusive: 36600 days, or 3,162,240,000,000 ms, is read and one day more is refused.
    const struct
    {
        const char* text;
        std::optional<int64_t> ms;
    } spans[] = {
        {"90m", 90 * 60'000LL}, {"25h", 25 * TravelHourMS}, {"-2d", -2 * TravelDayMS}, {"30s", 30'000},
        {"0h", 0},              {"h", std::nullopt},        {"-d", std::nullopt},      {"2w", std::nullopt},
        {"2 d", std::nullopt},  {"", std::nullopt},         {"36600d", 36600 * TravelDayMS},
        {"36601d", std::nullopt},
    };
    for (const auto& row : spans)
        EXPECT_EQ(ParseTimeSpanText(row.text), row.ms) << row.text;
}

// The device clock set to an instant runs on with the synthetic clock, frame by frame, and the
// device's day turns at 00:00 UTC.
TEST(TimeTravel, RunsOnFromTheInstantAndTurnsTheDayAtMidnightUTC)
{
    CSyntheticClock frames(100.0);
    const CSystemProfileClock profileClock;
    const int64_t lastSecond = *ParseUTCTimeText("2026-03-02T23:59:59Z");
    {
        CTravellingUTCClock clock(lastSecond);
        EXPECT_EQ(GetUTCTimeMS(), lastSecond);
        // Whole days since 1970: the division drops the time of day, so the number changes exactly
        // at 00:00 UTC.
        const int64_t day = profileClock.GetDeviceUtcSeconds() / 86400;
        frames.Advance(0.95);
        EXPECT_EQ(GetUTCTimeMS(), lastSecond + 950);
        EXPECT_EQ(profileClock.GetDeviceUtcSeconds() / 86400, day);
        frames.Advance(0.05);
        EXPECT_EQ(profileClock.GetDeviceUtcSeconds() / 86400, day + 1) << "00:00:00 UTC starts the next day";
        // Set starts a new count from the given instant; the 50 ms advanced next are added to that
        // and not to the first instant.
        clock.Set(lastSecond - TravelDayMS);
        EXPECT_EQ(GetUTCTimeMS(), lastSecond - TravelDayMS);
        frames.Advance(0.05);
        EXPECT_EQ(GetUTCTimeMS(), lastSecond - TravelDayMS + 50);
    }
    // Holds only where the system's own date is past 2 March 2026.
    EXPECT_GT(GetUTCTimeMS(), lastSecond) << "the system's clock is back";
}

// Offline the game clock runs on its own: a forward jump is added to it once, a backward one moves
// nothing; once the server's time is known it follows the server, which moves with the device.
TEST(TimeTravel, MovesTheGameClockOnceOfflineAndFollowsASyncedServer)
{
    WebApiFixture web;
    CSyntheticClock frames(0.0);
    const CSystemProfileClock clock;
    STimers timers;
    int64_t game = AdvanceGameClock(timers, false, 0, 0.5f, clock);
    EXPECT_EQ(game, 500);

    // 25 h is 90,000,000 ms, so both the game value and the stored timer go from 500 to
    // 90,000,500, and the next half second ends at 90,001,000.
    JumpGameClock(timers, true, game, 25 * TravelHourMS, false);
    EXPECT_EQ(game, 500 + 25 * TravelHourMS);
    EXPECT_EQ(timers.OfflineTimer, 500 + 25 * TravelHourMS);
    game = AdvanceGameClock(timers, true, game, 0.5f, clock);
    EXPECT_EQ(game, 1000 + 25 * TravelHourMS) << "added once, then the frames count on";

    JumpGameClock(timers, true, game, -2 * TravelDayMS, false);
    EXPECT_EQ(game, 1000 + 25 * TravelHourMS) << "a backward jump moves nothing";
    EXPECT_EQ(timers.OfflineTimer, 1000 + 25 * TravelHourMS);

    STimers notStarted;
    int64_t unused = 0;
    JumpGameClock(notStarted, false, unused, TravelHourMS, false);
    EXPECT_EQ(notStarted.OfflineTimer, TravelHourMS) << "before the first frame, the stored clock moves";

    WMManager::GetInstance()->SyncServerTime(true);
    web.Answer(200, WebApiFixture::TimeReply(static_cast<uint64_t>(web.utcNow) + TravelDayMS));
    ASSERT_TRUE(clock.IsServerTimeSynced());
    CTravellingUTCClock travel(web.utcNow);
    // The first step after the sync takes the game clock over to the server's time, so the
    // baseline for the jump is read only after it.
    game = AdvanceGameClock(timers, true, game, 0.5f, clock);
    const int64_t synced = game;
    const int64_t serverBefore = clock.GetServerTimeMs();
    travel.Set(web.utcNow + 90 * 60'000);
    JumpGameClock(timers, true, game, 90 * 60'000, true);
    EXPECT_EQ(game, synced) << "a synced clock is not moved by hand";
    EXPECT_EQ(clock.GetServerTimeMs(), serverBefore + 90 * 60'000) << "the server's time moves with the device";
    // The result grows by exactly 5,400,000 ms: the half second passed in is not added once the
    // clock is synced.
    game = AdvanceGameClock(timers, true, game, 0.5f, clock);
    EXPECT_EQ(game, synced + 90 * 60'000) << "the game clock follows the server";
}
