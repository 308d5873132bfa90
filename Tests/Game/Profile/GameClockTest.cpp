#include "Game/Profile/GameClock.h"
#include "Game/Profile/ProfileClock.h"
#include "Networking/WMAPI/WMManager.h"
#include "Support/WebApiFixture.h"

#include <gtest/gtest.h>

// The game clock counts play time offline and goes on from there when the server first answers,
// through the system clock that reads the web-API manager.
TEST(GameClock, CountsPlayTimeOfflineAndDoesNotJumpAtTheFirstSync)
{
    WebApiFixture web;
    const CSystemProfileClock clock;
    STimers timers;
    timers.OfflineTimer = 40000; // an earlier launch played 40 s
    int64_t game = AdvanceGameClock(timers, false, 0, 0.5f, clock);
    EXPECT_EQ(game, 40500);
    web.utcNow += 500;
    game = AdvanceGameClock(timers, true, game, 0.5f, clock);
    EXPECT_EQ(game, 41000);
    EXPECT_EQ(clock.GetServerTimeMs(), web.utcNow) << "unsynced: the device's time";
    EXPECT_EQ(clock.GetDeviceUtcSeconds(), web.utcNow / 1000);

    WMManager::GetInstance()->SyncServerTime(true);
    web.Answer(200, WebApiFixture::TimeReply(static_cast<uint64_t>(web.utcNow) + 86400000));
    ASSERT_TRUE(clock.IsServerTimeSynced());
    game = AdvanceGameClock(timers, true, game, 0.5f, clock);
    EXPECT_EQ(game, 41000) << "no jump at the first server time";
    EXPECT_TRUE(timers.SeenServerTime);
    web.utcNow += 500;
    game = AdvanceGameClock(timers, true, game, 0.5f, clock);
    EXPECT_EQ(game, 41500) << "then it follows the server";
    EXPECT_EQ(timers.OfflineTimer, game);

    // A changed device date moves nothing once synced with a later reply's offset.
    WMManager::GetInstance()->SyncServerTime(true);
    web.utcNow -= 7 * 86400000LL;
    web.Answer(200, WebApiFixture::TimeReply(static_cast<uint64_t>(web.utcNow) + 7 * 86400000LL + 86400000));
    game = AdvanceGameClock(timers, true, game, 0.5f, clock);
    EXPECT_EQ(game, 41500);
}
