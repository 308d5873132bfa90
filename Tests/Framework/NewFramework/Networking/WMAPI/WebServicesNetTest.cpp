/*
 * Runs the web API and the analytics uploader against a local HTTPS server, so signing, transport,
 * retries and reply checks work together. Each test starts the server with its own knobs, sends
 * requests through the real request manager, and pumps that manager until the callback arrives.
 * What happened is then read from three places: the error given to the callback, the server's log
 * of requests, and the recorded analytics events. Start must come before the first request,
 * because it also points the web API at the server.
 */
#include "Analytics/JZAnalytics_Redshift.h"
#include "BaseApplication/LegacyFeatures.h"
#include "Events/EventManager.h"
#include "Networking/Http/CurlHttpRequestManager.h"
#include "Networking/WMAPI/Impl/WMJSON.h"
#include "Networking/WMAPI/Modules/WMModulePayment.h"
#include "Networking/WMAPI/Modules/WMModule.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/WebApiFixture.h"
#include "Support/WebServicesServer.h"
#include "Platform/Linux/LocalWebServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <thread>

namespace
{
// The web API over HTTPS against the local server, through the real request manager.
class WebServicesNetTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The web API is detached while the request manager is still running. The members are
        // destroyed after this in reverse order, so the manager goes before the server it talks
        // to.
        WebServicesServer::DisconnectWebApi();
        http.Shutdown();
    }

    // The server with these knobs and key, and the client signing with the test key.
    void Start(const std::vector<std::string>& knobs, const std::string& serverKey = WebApiFixture::ClientKey)
    {
        ASSERT_TRUE(server.Start(knobs, serverKey)) << server.Error();
        server.ConnectWebApi(http);
    }

    // Runs frames until the condition holds; false after the bound.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(60))
    {
        // Replies are delivered by the manager's updates, so a test that only waited would not see
        // its callback. The bound keeps a lost reply from hanging the run.
        return RunRequestsUntil(http, done, bound);
    }

    // One module request to the time route; its error (none on success) once it has come.
    std::optional<WMError> RequestTime(int64_t timeout = -1)
    {
        // An empty result means success but is also the starting value, so the count is what tells
        // that the callback has come. It also shows up a callback that runs twice.
        int callbacks = 0;
        std::optional<WMError> result;
        module.RequestPath(
            "/utility/time", "{}", HTTP_POST,
            [&](const WMError* error, WMMessageResponse, RequestContext)
            {
                ++callbacks;
                result = error ? std::optional<WMError>(*error) : std::nullopt;
            },
            nullptr, timeout, 0);
        EXPECT_TRUE(RunUntil([&] { return callbacks > 0; }));
        EXPECT_EQ(callbacks, 1);
        return result;
    }

    // The types of the recorded networking error events, in the order they were queued; other
    // events are passed over.
    std::vector<std::string> NetworkingErrorTypes() const
    {
        std::vector<std::string> types;
        for (const SAnalyticsEvent& event : analytics.queuedEvents)
            if (event.name == "WMNetworkingError")
                types.push_back(event.parameters.at("type"));
        return types;
    }

    WebServicesServer server;
    CCurlHttpRequestManager http;
    WMModule module;
    AnalyticsRecorder analytics;
};
} // namespace

TEST_F(WebServicesNetTest, ASkewedServerClockGivesItsOffset)
{
    Start({"--skew-ms", "90000"});
    WMManager& manager = *WMManager::GetInstance();
    manager.SyncServerTime(true);
    ASSERT_TRUE(RunUntil([&] { return !manager.IsServerTimeRequestPending(); }));
    ASSERT_TRUE(manager.IsServerTimeSynced()) << manager.GetLastServerTimeError()->ToString();
    // The offset includes the time the reply took to travel, so it is only near 90000; one second
    // either way is allowed.
    EXPECT_NEAR(static_cast<double>(manager.GetServerTimeOffsetMS()), 90000.0, 1000.0);
}

TEST_F(WebServicesNetTest, AnUnavailableApiIsResentWithNewNoncesUntilItAnswers)
{
    // The server turns down three requests before it answers, so the log holds 503, 503, 503, 200.
    // The caller sees one callback without an error.
    Start({"--not-available", "3"});
    EXPECT_FALSE(RequestTime().has_value());
    const std::vector<json_spirit::mObject> requests = server.LoggedRequests();
    ASSERT_EQ(requests.size(), 4u);
    std::set<std::string> nonces;
    for (const json_spirit::mObject& request : requests)
        nonces.insert(request.at("nonce").get_str());
    // Each resend is signed afresh. Sending the same nonce again would be refused by the server,
    // as ARepeatedNonceIsRefused shows.
    EXPECT_EQ(nonces.size(), 4u);
    EXPECT_EQ(requests[2].at("status").get_int(), 503);
    EXPECT_EQ(requests[3].at("status").get_int(), 200);
}

TEST_F(WebServicesNetTest, AClientWithAnotherKeyGetsTheServersErrorEnvelope)
{
    // The server checks with this key while the client signs with the test key, so the signature
    // cannot match.
    Start({}, "FEDCBA9876543210");
    const std::optional<WMError> error = RequestTime();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, kWMErrorServer);
    // Type and reason are the server's own words from its error envelope, while the code says only
    // that the server reported an error.
    EXPECT_EQ(error->type, "ERR_INVALID_SIGNATURE");
    EXPECT_EQ(error->reason, "The request signature does not match");
    EXPECT_EQ(NetworkingErrorTypes(), std::vector<std::string>{"HTTP:Vyrn"});
}

TEST_F(WebServicesNetTest, AStalledReplyEndsInTheRequestsOwnTimeOut)
{
    // The reply is held back for 20 seconds. An end before 15 seconds can therefore only be the
    // request's own time-out, with plenty of room for a slow machine.
    Start({"--delay-ms", "20000"});
    const auto started = std::chrono::steady_clock::now();
    const std::optional<WMError> error = RequestTime(2);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, kWMErrorHttp);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << "not the late reply";
    EXPECT_EQ(NetworkingErrorTypes(), std::vector<std::string>{"HTTP:Error"});
}

TEST_F(WebServicesNetTest, AStoppedServerIsAnHttpErrorWithoutAnEvent)
{
    Start({});
    // The web API still points at the address of the stopped server, so the connection itself
    // fails. The code is the same as for a time-out, but no networking event is queued.
    server.Stop();
    const std::optional<WMError> error = RequestTime();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, kWMErrorHttp);
    EXPECT_TRUE(NetworkingErrorTypes().empty());
}

TEST_F(WebServicesNetTest, KnobsChangedWhileItRunsShapeItsReplies)
{
    Start({});
    // The reply arrives, but the client does not accept its signature, so the error is made by the
    // client and not sent by the server.
    ASSERT_TRUE(server.Control(R"({"signature": "upper"})"));
    std::optional<WMError> error = RequestTime();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, kWMErrorInvalidPayload);
    EXPECT_EQ(error->reason, "Invalid Payload");

    // The signature knob is put back in the same call, so that the error envelope alone decides
    // the result.
    ASSERT_TRUE(server.Control(R"({"signature": "", "error_200": 1})"));
    error = RequestTime();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, kWMErrorInvalidPayload) << "an error envelope with status 200 has no signed data";
    EXPECT_EQ(error->type, "ERR_TEST");

    ASSERT_TRUE(server.Control(R"({"status": {"/utility/time": 500}})"));
    error = RequestTime();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, kWMErrorServer);
    EXPECT_EQ(error->reason, "status 500 set by the test");

    // A status of 99 and an unknown knob are both refused, which the caller sees as false.
    EXPECT_FALSE(server.Control(R"({"status": {"/utility/time": 99}})"));
    EXPECT_FALSE(server.Control(R"({"sky": 1})"));
    // The empty map lifts the 500 from the time route, which the sync below uses. The server's
    // clock starts from the given time and keeps running, hence the wide margin in the last check.
    ASSERT_TRUE(server.Control(R"({"status": {}, "time_ms": 1000000000000})"));
    WMManager& manager = *WMManager::GetInstance();
    manager.SyncServerTime(true);
    ASSERT_TRUE(RunUntil([&] { return !manager.IsServerTimeRequestPending(); }));
    ASSERT_TRUE(manager.IsServerTimeSynced());
    EXPECT_NEAR(static_cast<double>(manager.GetServerTime()), 1e12, 60000.0) << "the set time, running on";
}

TEST_F(WebServicesNetTest, ARepeatedNonceIsRefused)
{
    Start({});
    // Both outcomes are stored in one list, so the test can judge a reply by its status whichever
    // way the manager reports it.
    struct SReplies : IHttpCallback
    {
        void HttpComplete(const SHttpRequest& request) override { answers.push_back(request); }
        void HttpFailed(const SHttpRequest& request) override { answers.push_back(request); }
        std::vector<SHttpRequest> answers;
    } replies;
    ASSERT_NE(WMEndpoints::SendMessageToPath("/utility/time", "{}", HTTP_POST, &replies, -1), 0);
    // In flight until the reply is in; the next update delivers it.
    EXPECT_TRUE(http.HasRequestsInFlight());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits without calling Update, to show that a finished reply stays with the manager and no
    // callback runs until the next update.
    while (http.HasRequestsInFlight() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(replies.answers.empty());
    http.Update();
    ASSERT_EQ(replies.answers.size(), 1u);
    ASSERT_EQ(replies.answers[0].httpStatus, 200);
    // A copy of the request as it was sent, with its nonce and signature. Handing it straight to
    // the manager skips the step that would make a new nonce. The old reply is cleared so that
    // only the second one is parsed.
    SHttpRequest again = replies.answers[0];
    again.responseBody.clear();
    http.SendRequest(again, &replies);
    ASSERT_TRUE(RunUntil([&] { return replies.answers.size() == 2; }));
    EXPECT_EQ(replies.answers[1].httpStatus, 409);
    WMMessageResponse reply;
    EXPECT_TRUE(WMJSON::TryParse(reply, replies.answers[1].responseBody));
    EXPECT_EQ(reply.error.type, "ERR_NONCE_REUSED");
}

TEST_F(WebServicesNetTest, AnalyticsEventsPassTheServersChecksAndADisabledNameStops)
{
    Start({"--analytics-disabled", "GameRun"});
    LegacyFeatures::StripAnalyticsKeyUnderscores.Set(true);
    CEventManager events;
    JZAnalytics_Redshift uploader(&http, &events, true, true, true);
    // The name given here serves events queued with source 0, so their paths start with
    // /analytics/zlt5. Source 2 is named vyrn above, and the attribution event goes there.
    uploader.Setup(server.ReadServices().environments[3].analyticsBase, "zlt5",
                   CLocalWebServices::UseSecret(AnalyticsKeySetting, nullptr));
    uploader.SetSource("framework", 1);
    uploader.SetSource("vyrn", 2);
    uploader.Init("", SVersionNumber(10203));
    SAnalyticsEvent language("Set Language");
    language.AddParameter("New Language", "fr");
    language.AddParameter("Previous Language", "en");
    SAnalyticsEvent attribution("attribution");
    attribution.AddParameter("attribution_id", "0123");
    uploader.QueueEvent("NO_VYRNdevice", language, 0);
    uploader.QueueEvent("NO_VYRNdevice", attribution, 2);
    uploader.QueueEvent("NO_VYRNdevice", SAnalyticsEvent("Game Run"), 0);
    events.ProcessQueuedEvents();
    // Three events make three requests. The log can be complete before the replies are back, so
    // both are awaited.
    ASSERT_TRUE(RunUntil([&] { return server.LoggedRequests().size() == 3 && !http.HasRequestsInFlight(); }));
    // Delivers replies that came in after the last update. The uploader learns from the reply that
    // Game Run is disabled, so the checks below depend on this.
    http.Update();
    const std::vector<json_spirit::mObject> requests = server.LoggedRequests();
    std::map<std::string, json_spirit::mObject> byPath;
    // Looked up by path, because the three requests may reach the server in any order.
    for (const json_spirit::mObject& request : requests)
        byPath[request.at("path").get_str()] = request;
    ASSERT_TRUE(byPath.contains("/analytics/zlt5/mobile/SetLanguage"));
    const json_spirit::mObject& set = byPath["/analytics/zlt5/mobile/SetLanguage"];
    EXPECT_EQ(set.at("status").get_int(), 200) << json_spirit::write(json_spirit::mValue(set));
    EXPECT_EQ(json_spirit::write(set.at("reply")), R"({"send":true})");
    EXPECT_EQ(byPath["/analytics/vyrn/mobile/attribution"].at("status").get_int(), 200);
    EXPECT_EQ(byPath["/analytics/vyrn/mobile/attribution"].at("body").get_obj().at("attribution_id").get_str(),
              "0123");
    // The space is dropped from the event name in the path, and the server's knob uses that form,
    // while IsDisabled takes the name as it was queued.
    EXPECT_EQ(json_spirit::write(byPath["/analytics/zlt5/mobile/GameRun"].at("reply")),
              R"({"error":"disabled","send":false})");
    EXPECT_TRUE(uploader.IsDisabled("Game Run"));
    EXPECT_FALSE(uploader.IsDisabled("Set Language"));

    // The disabled event is dropped before sending, so only the language event follows: 3 + 1 = 4
    // requests.
    uploader.QueueEvent("NO_VYRNdevice", SAnalyticsEvent("Game Run"), 0);
    uploader.QueueEvent("NO_VYRNdevice", language, 0);
    events.ProcessQueuedEvents();
    ASSERT_TRUE(RunUntil([&] { return server.LoggedRequests().size() == 4 && !http.HasRequestsInFlight(); }));
    EXPECT_EQ(server.LoggedRequests().back().at("path").get_str(), "/analytics/zlt5/mobile/SetLanguage");
    // The setting is global and would otherwise carry over into later tests.
    LegacyFeatures::StripAnalyticsKeyUnderscores.Reset();
}

TEST_F(WebServicesNetTest, TheAppleAttributionEnvelopePassesTheServersChecks)
{
    Start({});
    WMMessagePaymentAppleAttribution request;
    request.token = "test";
    request.sessionid = "1700000000";
    int callbacks = 0;
    std::optional<WMError> result;
    WMManager::GetInstance()->GetPaymentModule()->RequestAppleAttribution(
        request,
        [&](const WMError* error, WMPaymentAppleAttributionResponse)
        {
            ++callbacks;
            result = error ? std::optional<WMError>(*error) : std::nullopt;
        });
    ASSERT_TRUE(RunUntil([&] { return callbacks > 0; }));
    EXPECT_FALSE(result.has_value()) << result->ToString();
    const std::vector<json_spirit::mObject> requests = server.LoggedRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("path").get_str(), "/payment/apple/attribution");
    EXPECT_EQ(requests[0].at("status").get_int(), 200);
    // The data is compared as exact text: the keys are in alphabetical order, not in the order
    // they were set above, and the closing newline is part of it.
    EXPECT_EQ(requests[0].at("data").get_str(), "{\"sessionid\":\"1700000000\",\"token\":\"test\"}\n");
}
