/*
 * Drives a bare request module against a fake web API and checks the callbacks, the analytics
 * events and the requests that result. A test sends a request, the fixture then answers or fails
 * it by hand, and the module turns the outcome into one callback with an optional error and, for
 * some failures, a "WMNetworkingError" event. Successful replies are signed envelopes, so a 200
 * status alone doesn't make a success. The remaining tests cover resending while the API is
 * unavailable, requests that cannot be sent, time-outs, and modules that let go of their pending
 * requests.
 */
#include "Networking/WMAPI/Modules/WMModule.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Support/LogCapture.h"
#include "Support/WebApiFixture.h"
#include "Utilities/Digests.h"
#include "Utilities/StringHelper.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
// What the callbacks of a module's requests received.
struct SCompletions
{
    // The returned callback keeps a plain pointer to this object, so the object must still exist
    // whenever the callback runs.
    WMModuleCallback Callback()
    {
        return [this](const WMError* error, WMMessageResponse reply, RequestContext)
        {
            // A null error means success and becomes an empty optional. The error is copied so
            // that a test can read it after the callback has returned.
            errors.push_back(error ? std::optional<WMError>(*error) : std::nullopt);
            replies.push_back(reply);
        };
    }
    // Grows in step with replies: the entries at one index belong to the same completion, and the
    // size is the number of callbacks so far.
    std::vector<std::optional<WMError>> errors;
    std::vector<WMMessageResponse> replies;
};

void RequestTimeRoute(WMModule& module, SCompletions& completions, int64_t timeout = -1)
{
    module.RequestPath("/utility/time", "{}", HTTP_POST, completions.Callback(), nullptr, timeout, 0);
}

// How a row answers its request.
struct SAnswer
{
    // The defaults let a row with an HTTP reply give just its status and body. The curl code
    // matters for the other result kinds, which the test passes to Fail.
    SAnswer(int64_t status, std::string body, HTTP_RESULT_KIND kind = HTTP_RESULT_COMPLETED,
            int32_t curlCode = 0)
        : status(status), body(std::move(body)), kind(kind), curlCode(curlCode)
    {
    }
    int64_t status;
    std::string body;
    HTTP_RESULT_KIND kind;
    int32_t curlCode;
};

// A transfer that failed with a libcurl code, of the result kind the request manager gives it.
SAnswer Transfer(CURLcode curlCode)
{
    // Status 0 and an empty body are fillers, since no reply came; the test loop doesn't read them
    // for a failed transfer.
    return {0, "", HttpResultKindFromCurlCode(curlCode), curlCode};
}

// The error the callback gets; code 0 for none.
struct SExpectedError
{
    // The HTTP status defaults to -1, which is what the error holds even for a 500 or 404 reply,
    // where the number shows up in the reason or the event instead. Failed transfers expect 0.
    SExpectedError(int32_t code = 0, std::string reason = "", std::string type = "", int32_t httpStatus = -1)
        : code(code), reason(std::move(reason)), type(std::move(type)), httpStatus(httpStatus)
    {
    }
    int32_t code;
    std::string reason;
    std::string type;
    int32_t httpStatus;
};

// The "WMNetworkingError" event sent; no type for none.
struct SExpectedEvent
{
    const char* type = nullptr;
    std::string info;
};

// Empty braces for the error give code 0 and for the event a null type, so a row ending in {}, {}
// expects success with nothing reported. The two are independent: a refused connection has an
// error but no event.
struct SCompletionCase
{
    const char* name;
    SAnswer answer;
    SExpectedError error;
    SExpectedEvent event;
};

// The text is taken from libcurl at run time, so the expectation still holds when another libcurl
// version words it differently.
SExpectedError TransferError(CURLcode curlCode)
{
    return {kWMErrorHttp, std::string("HTTP Error: ") + curl_easy_strerror(curlCode), "", 0};
}
} // namespace

TEST(WMModule, EachCompletionBecomesOneCallbackWithTheRightErrorAndEvent)
{
    const std::string data = "{\"ok\":true}";
    // The signature covers the unescaped data text, {"ok":true}, while the envelopes below carry
    // that text as a JSON string with escaped quotes.
    const std::string sig = GetHMACSHA1Hex(WebApiFixture::ClientKey, data, 64);
    const std::string good = WebApiFixture::SignedReply(data);
    // The signature is right although the error member is filled in. The row expects success, so
    // an error member doesn't spoil a correctly signed 200 reply.
    const std::string namingAnError =
        R"({"error":{"type":"T","details":{"reason":"R","fix":"F"}},"data":"{\"ok\":true}","sig":")" + sig +
        "\"}";
    const std::string badSig = R"({"error":null,"data":"{\"ok\":true}","sig":"0000"})";
    // The same digest in upper-case hex must be refused, so the signature comparison is
    // case-sensitive.
    const std::string upperSig =
        R"({"error":null,"data":"{\"ok\":true}","sig":")" + StringHelper::ToUpper(sig) + "\"}";
    // The fix text "F" gives the later check for an empty fix something to catch.
    const std::string typeAndReason = WebApiFixture::ErrorReply("T", "R", "F");
    const std::string reasonOnly = WebApiFixture::ErrorReply("", "R");
    const std::string typeOnly = WebApiFixture::ErrorReply("T", "");
    const std::string invalid = "Invalid Payload";
    const std::string code500 = "Request Error: Http Code 500";
    const std::string code404 = "Request Error: Http Code 404";
    constexpr int32_t Payload = kWMErrorInvalidPayload;
    constexpr int32_t Server = kWMErrorServer;
    // A refused 200 gives the payload code, and another status the server code. With a reason in
    // the body, the event is "HTTP:Vyrn" and its info joins status and type, "500 : T", or is just
    // "503" when the type is empty. Without a reason, the error's reason is built from the status
    // and the event becomes "HTTP:Request". Of the failed transfers listed, the time-out alone
    // sends an event.
    const SCompletionCase cases[] = {
        {"a good reply", {200, good}, {}, {}},
        {"a good reply naming an error", {200, namingAnError}, {}, {}},
        {"a bad signature", {200, badSig}, {Payload, invalid}, {"HTTP:Security", invalid}},
        {"an upper-case signature", {200, upperSig}, {Payload, invalid}, {"HTTP:Security", invalid}},
        {"a 200 error envelope", {200, typeAndReason}, {Payload, "R", "T"}, {"HTTP:Security", "R"}},
        {"a 200 unreadable body", {200, "<html>"}, {Payload, invalid}, {"HTTP:Security", invalid}},
        {"500 with a reason and a type", {500, typeAndReason}, {Server, "R", "T"}, {"HTTP:Vyrn", "500 : T"}},
        {"503 with a reason and no type", {503, reasonOnly}, {Server, "R"}, {"HTTP:Vyrn", "503"}},
        {"500 without a reason", {500, typeOnly}, {Server, code500, "T"}, {"HTTP:Request", "500"}},
        {"404 without a body", {404, ""}, {Server, code404}, {"HTTP:Request", "404"}},
        {"an unknown host",
         Transfer(CURLE_COULDNT_RESOLVE_HOST),
         TransferError(CURLE_COULDNT_RESOLVE_HOST),
         {}},
        {"a refused connection", Transfer(CURLE_COULDNT_CONNECT), TransferError(CURLE_COULDNT_CONNECT), {}},
        {"a time-out",
         Transfer(CURLE_OPERATION_TIMEDOUT),
         TransferError(CURLE_OPERATION_TIMEDOUT),
         {"HTTP:Error", curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)}},
    };
    for (const SCompletionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Fixture, module and completions are new for each row, so events and pending requests of
        // one row cannot be counted in the next.
        WebApiFixture web;
        WMModule module;
        SCompletions completions;
        RequestTimeRoute(module, completions);
        if (c.answer.kind == HTTP_RESULT_COMPLETED)
            web.Answer(c.answer.status, c.answer.body);
        else
            web.Fail(c.answer.kind, c.answer.curlCode);

        ASSERT_EQ(completions.errors.size(), 1u);
        const std::optional<WMError>& error = completions.errors[0];
        if (c.error.code == 0)
        {
            // The message is evaluated only when the check fails, that is when an error is
            // present, so an empty optional isn't dereferenced.
            EXPECT_FALSE(error.has_value()) << error->ToString();
        }
        else
        {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->code, c.error.code);
            EXPECT_EQ(error->reason, c.error.reason);
            EXPECT_EQ(error->type, c.error.type);
            EXPECT_EQ(error->fix, "") << "the module layer never copies the fix";
            EXPECT_EQ(error->httpStatus, c.error.httpStatus);
        }
        std::vector<SAnalyticsEvent> events;
        // Events with other names are passed over, so the count below concerns networking errors
        // alone.
        for (const SAnalyticsEvent& event : web.analytics.queuedEvents)
            if (event.name == "WMNetworkingError")
                events.push_back(event);
        if (!c.event.type)
        {
            EXPECT_TRUE(events.empty());
        }
        else
        {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].parameters.at("type"), c.event.type);
            EXPECT_EQ(events[0].parameters.at("info"), c.event.info);
            EXPECT_EQ(events[0].parameters.at("url"), std::string(WebApiFixture::BaseURL) + "/utility/time");
        }
        // The module must forget a request once it has called back, after a failure as well as
        // after a success.
        EXPECT_EQ(module.GetPendingRequestCount(), 0u);
    }
}

TEST(WMModule, AnUnavailableApiIsAskedAgainTenTimesWithNewNonces)
{
    // One first send and ten resends make 11 requests. With 10 failures the eleventh request gets
    // the good reply and the callback has no error; with 11 the resends are used up and the last
    // failure is delivered.
    for (const int failures : {10, 11})
    {
        SCOPED_TRACE(failures);
        WebApiFixture web;
        WMModule module;
        SCompletions completions;
        RequestTimeRoute(module, completions);
        for (int i = 0; i < failures; ++i)
        {
            EXPECT_TRUE(completions.errors.empty()) << "no callback while it is resent";
            // The reason text marks the reply for resending, not the status: the 503 with reason
            // "R" in the table above calls back after a single request.
            web.Answer(503, WebApiFixture::ErrorReply("ERR_SERVICE", WMModule::NotAvailableReason));
        }
        if (failures == 10)
            web.Answer(200, WebApiFixture::SignedReply("{}"));
        EXPECT_EQ(web.http.Sent().size(), 11u);
        EXPECT_EQ(web.http.UnansweredCount(), 0u);
        std::set<std::string> nonces;
        for (size_t i = 0; i < web.http.Sent().size(); ++i)
            nonces.insert(web.SentEnvelope(i).at("nonce").get_str());
        // Eleven different values for eleven requests mean that a resend builds a new envelope
        // instead of repeating the old one.
        EXPECT_EQ(nonces.size(), 11u);
        ASSERT_EQ(completions.errors.size(), 1u);
        if (failures == 10)
        {
            EXPECT_FALSE(completions.errors[0].has_value());
        }
        else
        {
            ASSERT_TRUE(completions.errors[0].has_value());
            EXPECT_EQ(completions.errors[0]->code, kWMErrorServer);
            EXPECT_EQ(completions.errors[0]->reason, WMModule::NotAvailableReason);
        }
    }
}

TEST(WMModule, NothingToSendCallsBackAtOnceWithCode1)
{
    const char* const reason = "Sending a message gave an invalid request ID";
    {
        SCOPED_TRACE("no request manager");
        WebApiFixture web;
        // Taken away after the fixture is built, because the fixture connects its own request
        // manager.
        WMEndpoints::SetHttpRequestManager(nullptr);
        WMModule module;
        SCompletions completions;
        RequestTimeRoute(module, completions);
        // Nothing has been answered here, so the callback ran inside the request call itself.
        // Callers must be ready for it before that call returns.
        ASSERT_EQ(completions.errors.size(), 1u);
        ASSERT_TRUE(completions.errors[0].has_value());
        EXPECT_EQ(completions.errors[0]->code, kWMErrorRequest);
        EXPECT_EQ(completions.errors[0]->reason, reason);
        EXPECT_TRUE(web.http.Sent().empty());
        EXPECT_EQ(module.GetPendingRequestCount(), 0u);
    }
    {
        SCOPED_TRACE("no host for the web API");
        WebApiFixture web;
        SWMServices services;
        services.environments[0].webApiBase = "http://127.0.0.1:1";
        WMEndpoints::SetServices(services);
        LogCapture log;
        WMModule module;
        SCompletions completions;
        RequestTimeRoute(module, completions);
        // The second request gets its own callback but must not add a second log line, which the
        // count at the end checks.
        RequestTimeRoute(module, completions);
        ASSERT_EQ(completions.errors.size(), 2u);
        EXPECT_EQ(completions.errors[1]->code, kWMErrorRequest);
        EXPECT_EQ(completions.errors[1]->reason, reason);
        EXPECT_TRUE(web.http.Sent().empty());
        EXPECT_TRUE(web.analytics.queuedEvents.empty());
        int offlineLines = 0;
        for (const std::string& line : log.Lines())
            offlineLines += line.find("no host for the web API") != std::string::npos;
        EXPECT_EQ(offlineLines, 1) << "once per service and run";
    }
}

TEST(WMModule, RequestsCarryTheWebApiSettingsAndTheirTimeOuts)
{
    WebApiFixture web;
    WMModule module;
    SCompletions completions;
    RequestTimeRoute(module, completions);
    RequestTimeRoute(module, completions, 2);
    // Request takes a complete endpoint, so its URL must go out unchanged, without the web API
    // base in front.
    module.Request(WMEndpoints::Endpoint("https://elsewhere.test/time", 1), "{}", HTTP_POST,
                   completions.Callback(), nullptr, 0, 0);
    ASSERT_EQ(web.http.Sent().size(), 3u);
    const SHttpRequest& first = web.http.Sent()[0];
    EXPECT_EQ(first.url, std::string(WebApiFixture::BaseURL) + "/utility/time");
    EXPECT_EQ(first.method, HTTP_POST);
    EXPECT_EQ(first.contentType, HTTP_CONTENT_JSON);
    EXPECT_EQ(first.replyMode, HTTP_REPLY_IN_MEMORY);
    EXPECT_EQ(first.dnsCacheTimeout, 60);
    // The body of a 4xx or 5xx reply must still be delivered, since the error's reason and type
    // are read from it.
    EXPECT_FALSE(first.failOnError);
    EXPECT_EQ(first.key, "");
    EXPECT_TRUE(first.headers.empty());
    // Time-outs -1 (the defaults), 2 and 0 (no bound of its own on the whole transfer).
    const SHttpTimeoutOptions expected[] = {{15, 15, 1024, 10}, {15, 2, 1024, 2}, {15, 0, 1024, 10}};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const SHttpTimeoutOptions& sent = web.http.Sent()[i].timeouts;
        EXPECT_EQ(sent.connectSeconds, expected[i].connectSeconds);
        EXPECT_EQ(sent.totalSeconds, expected[i].totalSeconds);
        EXPECT_EQ(sent.lowSpeedLimit, expected[i].lowSpeedLimit);
        EXPECT_EQ(sent.lowSpeedSeconds, expected[i].lowSpeedSeconds);
    }
    EXPECT_EQ(web.http.Sent()[2].url, "https://elsewhere.test/time");
}

TEST(WMModule, ADetachedOrDestroyedModuleHearsNothingMore)
{
    WebApiFixture web;
    SCompletions completions;
    {
        // The inner scope covers both ways of letting go: the first two requests are detached by
        // the call, which returns how many it dropped, and the third is still pending when the
        // module is destroyed.
        WMModule module;
        RequestTimeRoute(module, completions);
        RequestTimeRoute(module, completions);
        EXPECT_EQ(module.DetachPendingRequests(), 2);
        EXPECT_EQ(module.DetachPendingRequests(), 0);
        RequestTimeRoute(module, completions);
    }
    // The three requests can still be answered after the module is gone: letting go drops the
    // callbacks, not the requests.
    for (int i = 0; i < 3; ++i)
        web.Answer(200, WebApiFixture::SignedReply("{}"));
    EXPECT_TRUE(completions.errors.empty());
}
