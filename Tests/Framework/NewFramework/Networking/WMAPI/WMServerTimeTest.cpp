/*
 * Drives the manager's server clock with a scripted web connection and a device clock that the
 * test sets. A sync sends a time request, the test answers or fails it, and the manager then keeps
 * the difference between the server's time and the device's as an offset. The tests follow that
 * offset through retries, overlapping syncs, clearing and bad replies. A sync must be answered or
 * run out of attempts before another one can start.
 */
#include "Networking/WMAPI/Modules/WMModuleUtility.h"
#include "Networking/WMAPI/WMManager.h"
#include "Support/LogCapture.h"
#include "Support/WebApiFixture.h"
#include "Utilities/UTCClock.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace
{
class WMServerTimeTest : public testing::Test
{
protected:
    WMManager& Manager() { return *WMManager::GetInstance(); }
    size_t Sends() const { return web.http.Sent().size(); }
    // Ends the outstanding request as a failed connection. While attempts remain, the next request
    // is out when this returns, so calls can follow each other directly.
    void FailAttempt() { web.Fail(HTTP_RESULT_COULD_NOT_CONNECT, CURLE_COULDNT_CONNECT); }

    WebApiFixture web;
};
} // namespace

TEST_F(WMServerTimeTest, TheClockIsTheDevicesUntilAReplyThenFollowsItWithTheServersOffset)
{
    EXPECT_EQ(GetUTCTimeMS(), web.utcNow);
    EXPECT_EQ(Manager().GetServerTime(), static_cast<uint64_t>(web.utcNow));
    EXPECT_FALSE(Manager().IsServerTimeSynced());

    Manager().SyncServerTime(true);
    EXPECT_TRUE(Manager().IsServerTimeRequestPending());
    EXPECT_EQ(Manager().GetServerTime(), static_cast<uint64_t>(web.utcNow)) << "pending: still the device's";
    const int64_t local = web.utcNow;
    // The server is 90 seconds ahead of the device.
    const uint64_t server = static_cast<uint64_t>(local) + 90000;
    web.Answer(200, WebApiFixture::TimeReply(server));
    EXPECT_TRUE(Manager().IsServerTimeSynced());
    EXPECT_FALSE(Manager().IsServerTimeRequestPending());
    EXPECT_EQ(Manager().GetServerTimeOffsetMS(), 90000);

    // The offset stays while the device's clock moves on, or is moved.
    web.utcNow += 12345;
    // The server time minus the local time at the reply is 90000, so this expects the moved device
    // clock plus 90000.
    EXPECT_EQ(Manager().GetServerTime(),
              static_cast<uint64_t>(web.utcNow) + server - static_cast<uint64_t>(local));
    web.utcNow -= 3600000;
    EXPECT_EQ(Manager().GetServerTime(), static_cast<uint64_t>(web.utcNow) + 90000);
}

TEST_F(WMServerTimeTest, ASyncMakesThreeAttemptsThenLeavesTheClockAsItWas)
{
    Manager().SyncServerTime(true);
    for (int attempt = 0; attempt < 3; ++attempt)
        FailAttempt();
    // The first request and two retries; the third failure ends the sync.
    EXPECT_EQ(Sends(), 3u);
    EXPECT_FALSE(Manager().IsServerTimeRequestPending());
    EXPECT_FALSE(Manager().IsServerTimeSynced());
    ASSERT_TRUE(Manager().GetLastServerTimeError().has_value());
    EXPECT_EQ(Manager().GetLastServerTimeError()->code, kWMErrorHttp);

    // A later sync starts again with three attempts; the third one succeeds.
    Manager().SyncServerTime(true);
    FailAttempt();
    FailAttempt();
    web.Answer(200, WebApiFixture::TimeReply(5000));
    // Three sends from the failed sync and three from this one. Success also clears the error that
    // the earlier sync left.
    EXPECT_EQ(Sends(), 6u);
    EXPECT_TRUE(Manager().IsServerTimeSynced());
    EXPECT_FALSE(Manager().GetLastServerTimeError().has_value());

    // Without reset a failed sync keeps the last offset.
    Manager().SyncServerTime(false);
    for (int attempt = 0; attempt < 3; ++attempt)
        FailAttempt();
    EXPECT_TRUE(Manager().IsServerTimeSynced());
    // The device's clock has not moved since the reply of 5000, so the kept offset still gives
    // exactly that value.
    EXPECT_EQ(Manager().GetServerTime(), 5000u);
}

TEST_F(WMServerTimeTest, ASyncWhileOneIsPendingChangesNothing)
{
    Manager().SyncServerTime(true);
    web.Answer(200, WebApiFixture::TimeReply(1000));
    ASSERT_TRUE(Manager().IsServerTimeSynced());
    Manager().SyncServerTime(false);
    FailAttempt();
    // The retry is pending: a new sync with reset neither sends nor clears the clock or the count.
    Manager().SyncServerTime(true);
    // One send for the first sync, one for the second and one for its retry; the call above adds
    // none.
    EXPECT_EQ(Sends(), 3u);
    EXPECT_TRUE(Manager().IsServerTimeSynced());
    FailAttempt();
    FailAttempt();
    // The first failure here brings the last attempt, and the second ends the sync. Had the count
    // been reset, there would be a fifth send.
    EXPECT_EQ(Sends(), 4u) << "the retries of the first sync, not of a new one";
}

TEST_F(WMServerTimeTest, BackgroundForgetsTheOffsetUntilTheNextReply)
{
    Manager().SyncServerTime(true);
    web.Answer(200, WebApiFixture::TimeReply(static_cast<uint64_t>(web.utcNow) + 60000));
    // Dropping the offset puts the clock back on the device's time at once, without waiting for
    // another sync.
    Manager().ClearServerTimeSync();
    EXPECT_EQ(Manager().GetServerTime(), static_cast<uint64_t>(web.utcNow));
    Manager().SyncServerTime(true);
    EXPECT_EQ(Manager().GetServerTime(), static_cast<uint64_t>(web.utcNow)) << "active, awaiting the reply";
    web.Answer(200, WebApiFixture::TimeReply(static_cast<uint64_t>(web.utcNow) + 30000));
    EXPECT_EQ(Manager().GetServerTime(), static_cast<uint64_t>(web.utcNow) + 30000);
}

TEST_F(WMServerTimeTest, TheFastTimeSwitchPicksTheDedicatedTimeService)
{
    Manager().SyncServerTime(true);
    // The switch is flipped while the first request is out. That request keeps its address; the
    // next sync picks up the change. Each answer must come before the following sync, which would
    // otherwise be ignored as a duplicate.
    WMModuleUtility::SetUseFastTime(true);
    web.Answer(200, WebApiFixture::TimeReply(1));
    Manager().SyncServerTime(true);
    WMModuleUtility::SetUseFastTime(false);
    web.Answer(200, WebApiFixture::TimeReply(1));
    Manager().SyncServerTime(true);
    ASSERT_EQ(Sends(), 3u);
    EXPECT_EQ(web.http.Sent()[0].url, std::string(WebApiFixture::BaseURL) + "/utility/time");
    EXPECT_EQ(web.http.Sent()[1].url, WebApiFixture::TimeServiceURL);
    EXPECT_EQ(web.http.Sent()[2].url, std::string(WebApiFixture::BaseURL) + "/utility/time");
}

TEST_F(WMServerTimeTest, AReplyWithoutATimeIsAFailedAttempt)
{
    LogCapture log;
    Manager().SyncServerTime(true);
    // Status 200 and a valid signature are not enough: the reply is signed, but its date object
    // has no time.
    web.Answer(200, WebApiFixture::SignedReply("{\"date\":{}}"));
    EXPECT_TRUE(log.Contains("object is missing key: time"));
    EXPECT_FALSE(Manager().IsServerTimeSynced());
    EXPECT_EQ(Sends(), 2u) << "retried as a failure";
    // The second and third attempts fail in other ways, with no date at all and then with a time
    // that is text instead of a number. That uses up the three attempts, and the data error is the
    // one kept.
    web.Answer(200, WebApiFixture::SignedReply("{}"));
    web.Answer(200, WebApiFixture::SignedReply("{\"date\":{\"time\":\"now\"}}"));
    EXPECT_FALSE(Manager().IsServerTimeSynced());
    EXPECT_EQ(Manager().GetServerTime(), static_cast<uint64_t>(web.utcNow)) << "the clock never moved";
    ASSERT_TRUE(Manager().GetLastServerTimeError().has_value());
    EXPECT_EQ(Manager().GetLastServerTimeError()->code, kWMErrorData);
}

TEST_F(WMServerTimeTest, OfflineASyncEndsAtOnceAndLeavesTheDevicesClock)
{
    // With default services there is no address to send to, so the sync ends inside the call with
    // a request error and leaves no retry pending.
    WMEndpoints::SetServices(SWMServices());
    Manager().SyncServerTime(true);
    EXPECT_FALSE(Manager().IsServerTimeRequestPending());
    EXPECT_FALSE(Manager().IsServerTimeSynced());
    EXPECT_EQ(Sends(), 0u);
    ASSERT_TRUE(Manager().GetLastServerTimeError().has_value());
    EXPECT_EQ(Manager().GetLastServerTimeError()->code, kWMErrorRequest);
}
