#include "Game/Application/GameTimeTravel.h"

#include "Networking/Http/CurlHttpRequestManager.h"
#include "Networking/WMAPI/WMManager.h"
#include "Support/WebApiFixture.h"
#include "Support/WebServicesServer.h"
#include "Utilities/UTCClock.h"

#include <gtest/gtest.h>

namespace
{
constexpr int64_t Saturday20260307 = 1'772'884'800'000; // 12:00 UTC
constexpr int64_t DayMs = 86'400'000;
} // namespace

// A jump of the game's clock is posted to the local server's knob route, so the server's time
// answers travel with the game: after jumps forward and back, the synced offset is the request's
// own delay, not the jump.
TEST(TimeTravelNetTest, AClockJumpMovesTheLocalServersClock)
{
    const UTCTimeSource previous = SetUTCTimeSource(nullptr);
    {
        WebServicesServer server;
        ASSERT_TRUE(server.Start({"--time-ms", std::to_string(Saturday20260307)}, WebApiFixture::ClientKey))
            << server.Error();
        CCurlHttpRequestManager http;
        server.ConnectWebApi(http);
        CGameTimeTravel travel(Saturday20260307, &http, server.GetControlURL());
        WMManager& manager = *WMManager::GetInstance();
        for (const int64_t jump : {3 * DayMs, -10 * DayMs})
        {
            SCOPED_TRACE(jump);
            travel.TravelTo(travel.Now() + jump);
            ASSERT_TRUE(RunRequestsUntil(http, [&http] { return !http.HasRequestsInFlight(); }));
            manager.SyncServerTime(true);
            ASSERT_TRUE(RunRequestsUntil(http, [&manager] { return !manager.IsServerTimeRequestPending(); }));
            ASSERT_TRUE(manager.IsServerTimeSynced());
            EXPECT_NEAR(static_cast<double>(manager.GetServerTimeOffsetMS()), 0.0, 5000.0);
            EXPECT_NEAR(static_cast<double>(manager.GetServerTime()), static_cast<double>(travel.Now()), 5000.0);
        }
        WebServicesServer::DisconnectWebApi();
        http.Shutdown();
    }
    SetUTCTimeSource(previous);
}
