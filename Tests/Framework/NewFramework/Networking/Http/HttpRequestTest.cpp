/*
 * Checks an HTTP request value type, its id sequence, the mapping and text helpers around it, the
 * callback functor and a fake request manager, all without network traffic. The request tests set
 * fields by hand and read the derived answers back. The functor tests follow ownership through
 * weak pointers: a functor holds itself until it is delivered or released. In the manager tests a
 * request passes through three steps, sent, answered by the test and then delivered by Update, and
 * RecordingCallback shows which of the two callbacks was taken.
 */
#include "Networking/Http/HttpRequestManager.h"
#include "Support/FakeHttpRequestManager.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Keeps copies of what it is told, split by outcome, so a test can inspect the requests after the
// call that delivered them has returned.
struct RecordingCallback : IHttpCallback
{
    void HttpComplete(const SHttpRequest& request) override { completed.push_back(request); }
    void HttpFailed(const SHttpRequest& request) override { failed.push_back(request); }
    std::vector<SHttpRequest> completed;
    std::vector<SHttpRequest> failed;
};
} // namespace

TEST(HttpRequestTest, ConstructorValueInitialisesEveryField)
{
    // Declared without braces on purpose: the values below must come from the type itself, not
    // from zeroing at the point of use.
    SHttpRequest request;
    EXPECT_EQ(request.method, HTTP_GET);
    // -1 means that no content type was chosen; HttpContentTypeHeader(-1) gives nullptr for it.
    EXPECT_EQ(request.contentType, -1);
    EXPECT_EQ(request.replyMode, HTTP_REPLY_IN_MEMORY);
    EXPECT_EQ(request.dnsCacheTimeout, 0);
    EXPECT_EQ(request.timeouts.connectSeconds + request.timeouts.totalSeconds +
                  request.timeouts.lowSpeedLimit + request.timeouts.lowSpeedSeconds,
              0u);
    EXPECT_FALSE(request.failOnError);
    EXPECT_EQ(request.requestId, 0);
    EXPECT_EQ(request.httpStatus, 0);
    EXPECT_EQ(request.resultKind, HTTP_RESULT_COMPLETED);
    EXPECT_EQ(request.transferCode, 0);
    EXPECT_TRUE(request.userAgent.empty() && request.key.empty() && request.url.empty() &&
                request.body.empty());
    EXPECT_TRUE(request.headers.empty() && request.responseHeaders.empty() && request.responseBody.empty());
    EXPECT_FALSE(request.replySink);
    // A status of 0 is not a failure by itself, so a request that was never sent does not count as
    // failed.
    EXPECT_FALSE(request.IsFailure());
}

TEST(HttpRequestTest, IdsCountUpSkippingZeroAfterMinusOne)
{
    CHttpRequestIdSequence fresh;
    EXPECT_EQ(fresh.Next(), 1);
    EXPECT_EQ(fresh.Next(), 2);

    // The constructor argument is the next id to hand out, not the last one used. 0xFFFFFFFE comes
    // out as -2 and 0xFFFFFFFF as -1; the counter then wraps to 0, which is skipped, so the next
    // id is 1.
    CHttpRequestIdSequence nearWrap(0xFFFFFFFEu);
    EXPECT_EQ(nearWrap.Next(), -2);
    EXPECT_EQ(nearWrap.Next(), -1);
    EXPECT_EQ(nearWrap.Next(), 1);

    // Ids are counted unsigned and returned signed, so 0x7FFFFFFF is followed by the lowest int32.
    // Callers must accept negative ids as valid. The expected value is written as a subtraction
    // because 2147483648 does not fit an int literal.
    CHttpRequestIdSequence signFlip(0x7FFFFFFFu);
    EXPECT_EQ(signFlip.Next(), 2147483647);
    EXPECT_EQ(signFlip.Next(), -2147483647 - 1);
}

TEST(HttpRequestTest, HeaderNamesMatchInAnyCaseAndKeepTheFirstSpelling)
{
    HttpHeaderMap headers;
    headers["ETag"] = "1";
    // Finds the entry made as "ETag" and replaces its value alone: a map keeps the key it was
    // first given. Hence two entries in all, with the old spelling and the new value.
    headers["etag"] = "2";
    headers["Content-Type"] = "x";
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers.begin()->first, "Content-Type");
    EXPECT_EQ(headers.find("ETAG")->first, "ETag");
    EXPECT_EQ(headers.find("eTaG")->second, "2");

    SHttpRequest request;
    request.responseHeaders = headers;
    EXPECT_EQ(request.GetResponseHeader("content-type"), "x");
    // An absent header reads as an empty string, so this getter cannot tell it from a header with
    // an empty value.
    EXPECT_EQ(request.GetResponseHeader("missing"), "");
}

TEST(HttpRequestTest, ETagHeaderDropsOnlyTheExactWeakPrefix)
{
    // A null header stands for a response without an ETag. W/"x" loses its two-character prefix
    // and keeps the quotes, while the lower-case w/"x" comes back whole, because the prefix is
    // compared by exact case although header names are not.
    struct Case
    {
        const char* header;
        const char* expected;
    } cases[] = {{"W/\"x\"", "\"x\""}, {"\"x\"", "\"x\""}, {nullptr, ""}, {"w/\"x\"", "w/\"x\""}};
    for (const Case& c : cases)
    {
        SHttpRequest request;
        if (c.header)
            request.responseHeaders["Etag"] = c.header;
        EXPECT_EQ(request.GetETagHeader(), c.expected) << (c.header ? c.header : "(absent)");
    }
}

TEST(HttpRequestTest, ResponseHeadersTextIsBase64OfNamesAndValuesInMapOrder)
{
    SHttpRequest request;
    // Inserted in reverse of the expected order, to show that the text follows the map's sorting
    // and not the order of arrival. Each name and each value is followed by a comma, the last one
    // too. A comma inside a value, as in "a, b", is not escaped, so the text cannot be split back
    // reliably.
    request.responseHeaders["X-Multi"] = "a, b";
    request.responseHeaders["ETag"] = "\"abc\"";
    request.responseHeaders["Content-Type"] = "text/plain";
    // "Content-Type,text/plain,ETag,"abc",X-Multi,a, b,"
    EXPECT_EQ(request.GetResponseHeadersText(),
              "Q29udGVudC1UeXBlLHRleHQvcGxhaW4sRVRhZywiYWJjIixYLU11bHRpLGEsIGIs");
    EXPECT_EQ(SHttpRequest().GetResponseHeadersText(), "");
}

TEST(HttpRequestTest, CurlCodesMapToResultKinds)
{
    // Three failures to reach the proxy or host have kinds of their own. Timeouts, TLS, write and
    // HTTP errors share HTTP_RESULT_FAILED, and so does -1, which is not a curl code: an unknown
    // code must not pass as completed.
    struct Case
    {
        int32_t code;
        HTTP_RESULT_KIND kind;
    } cases[] = {
        {CURLE_OK, HTTP_RESULT_COMPLETED},
        {CURLE_COULDNT_RESOLVE_PROXY, HTTP_RESULT_PROXY_NOT_RESOLVED},
        {CURLE_COULDNT_RESOLVE_HOST, HTTP_RESULT_HOST_NOT_RESOLVED},
        {CURLE_COULDNT_CONNECT, HTTP_RESULT_COULD_NOT_CONNECT},
        {CURLE_OPERATION_TIMEDOUT, HTTP_RESULT_FAILED},
        {CURLE_SSL_CONNECT_ERROR, HTTP_RESULT_FAILED},
        {CURLE_PEER_FAILED_VERIFICATION, HTTP_RESULT_FAILED},
        {CURLE_WRITE_ERROR, HTTP_RESULT_FAILED},
        {CURLE_HTTP_RETURNED_ERROR, HTTP_RESULT_FAILED},
        {CURLE_URL_MALFORMAT, HTTP_RESULT_FAILED},
        {CURLE_TOO_MANY_REDIRECTS, HTTP_RESULT_FAILED},
        {-1, HTTP_RESULT_FAILED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpResultKindFromCurlCode(c.code), c.kind) << c.code;
}

TEST(HttpRequestTest, FailureRuleAndErrorText)
{
    SHttpRequest request;
    // Two independent things make a failure: the HTTP status (304 passes, 404 does not) or a
    // result kind other than completed, which fails even with status 200.
    request.httpStatus = 304;
    EXPECT_FALSE(request.IsFailure());
    request.httpStatus = 404;
    EXPECT_TRUE(request.IsFailure());
    // The text comes from transferCode, still 0 here, and not from the HTTP status. A 404 is
    // therefore a failure whose text is "No error"; whoever reports it has to add the status.
    EXPECT_EQ(SHttpRequest::GetErrorString(request), "No error");
    request.httpStatus = 200;
    request.resultKind = HTTP_RESULT_COULD_NOT_CONNECT;
    request.transferCode = CURLE_COULDNT_CONNECT;
    EXPECT_TRUE(request.IsFailure());
    EXPECT_EQ(SHttpRequest::GetErrorString(request), curl_easy_strerror(CURLE_COULDNT_CONNECT));
}

TEST(HttpRequestTest, NamesAndHeaderLines)
{
    EXPECT_STREQ(HttpMethodName(HTTP_HEAD), "HEAD");
    // A value outside the enum gets a fixed word instead of a null pointer, unlike the content
    // types below.
    EXPECT_STREQ(HttpMethodName(static_cast<HTTP_METHOD>(7)), "UNKNOWN");
    EXPECT_STREQ(HttpContentTypeHeader(HTTP_CONTENT_FORM), "Content-type:application/x-www-form-urlencoded");
    EXPECT_STREQ(HttpContentTypeHeader(HTTP_CONTENT_ATOM), "Content-type:application/atom+xml");
    EXPECT_STREQ(HttpContentTypeHeader(HTTP_CONTENT_JSON), "Content-type:application/json");
    EXPECT_STREQ(HttpContentTypeHeader(HTTP_CONTENT_TEXT), "Content-type:text/plain");
    // Both sides of the valid range give nullptr, so a caller has to test the result before using
    // it as a header line.
    EXPECT_EQ(HttpContentTypeHeader(-1), nullptr);
    EXPECT_EQ(HttpContentTypeHeader(4), nullptr);
}

TEST(HttpRequestTest, LoggedUrlsLoseCredentialsQueryAndFragment)
{
    struct Case
    {
        const char* url;
        const char* shown;
    } cases[] = {
        {"https://host/path?session=secret", "https://host/path"},
        {"https://user:pw@host:8443/a#frag", "https://host:8443/a"},
        {"http://host/a@b", "http://host/a@b"},
        {"http://host?x=@y", "http://host"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpUrlForLog(c.url), c.shown) << c.url;
}

TEST(HttpCallbackFunctorTest, SelfStaysAliveDuringTheCallAndDeliversOnce)
{
    std::weak_ptr<HttpCallbackFunctor> weak;
    int calls = 0;
    bool aliveDuringCall = false;
    {
        std::shared_ptr<HttpCallbackFunctor> functor = HttpCallbackFunctor::Create(
            [&](const SHttpRequest&)
            {
                ++calls;
                // The lambda holds weak by reference, so it sees the value assigned after Create,
                // and can test from inside the call whether the functor still exists.
                aliveDuringCall = weak.lock() != nullptr;
            });
        weak = functor;
    }
    ASSERT_FALSE(weak.expired()) << "the functor keeps itself alive until it delivers";
    // The temporary shared_ptr is gone after this statement. The raw pointer stays valid because
    // the functor owns itself, which is how a manager holding a plain IHttpCallback pointer can
    // use it.
    IHttpCallback* callback = weak.lock().get();
    callback->HttpFailed(SHttpRequest());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(aliveDuringCall);
    EXPECT_TRUE(weak.expired());
}

TEST(HttpCallbackFunctorTest, DetachedOrRepeatedDeliveryCallsNothing)
{
    int calls = 0;
    auto functor = HttpCallbackFunctor::Create([&](const SHttpRequest&) { ++calls; });
    // The functor variable keeps the object alive here, so the second delivery reaches a live
    // object and is ignored by it, not by chance of lifetime.
    functor->HttpComplete(SHttpRequest());
    functor->HttpComplete(SHttpRequest());
    EXPECT_EQ(calls, 1);

    std::weak_ptr<HttpCallbackFunctor> weak;
    {
        auto detached = HttpCallbackFunctor::Create([&](const SHttpRequest&) { ++calls; });
        weak = detached;
    }
    // Detaching drops the function but not the functor: it must outlive this call, because a
    // delivery may still come. That delivery calls nothing and ends the self-ownership.
    weak.lock()->Detach();
    weak.lock()->HttpComplete(SHttpRequest());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(weak.expired());
}

TEST(HttpCallbackFunctorTest, ReleasingAnUndeliveredFunctorFreesIt)
{
    std::weak_ptr<HttpCallbackFunctor> weak;
    bool called = false;
    {
        auto functor = HttpCallbackFunctor::Create([&](const SHttpRequest&) { called = true; });
        weak = functor;
    }
    // For a request that will get no answer: without this release the functor would go on owning
    // itself.
    HttpCallbackFunctor::ReleaseUndelivered(weak.lock().get());
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(called);
    RecordingCallback plain;
    // A callback that is not a functor is left alone; this one lives on the stack and must not be
    // freed. Null is accepted as well.
    HttpCallbackFunctor::ReleaseUndelivered(&plain);
    HttpCallbackFunctor::ReleaseUndelivered(nullptr);
}

TEST(FakeHttpRequestManagerTest, AnswersArriveInUpdateByTheFailureRule)
{
    CFakeHttpRequestManager manager;
    RecordingCallback callback;
    manager.SetUserAgent("agent-1");
    SHttpRequest request;
    request.key = "getscore";
    request.url = "https://scores.invalid/get";
    int32_t first = manager.SendRequest(request, &callback);
    int32_t second = manager.SendRequest(request, &callback);
    int32_t third = manager.SendRequest(request, &callback);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(manager.Sent().at(0).userAgent, "agent-1");

    // Answers the second request out of turn. CompleteNext then takes the oldest one still
    // unanswered, the first, and FailNext is left with the third.
    manager.Complete(second, 404, "{\"error\":1}");
    EXPECT_EQ(manager.CompleteNext(304), first);
    EXPECT_TRUE(manager.HasRequestsInFlight());
    EXPECT_EQ(manager.FailNext(HTTP_RESULT_HOST_NOT_RESOLVED, CURLE_COULDNT_RESOLVE_HOST), third);
    EXPECT_FALSE(manager.HasRequestsInFlight()) << "answered, waiting for the update";
    EXPECT_TRUE(callback.completed.empty() && callback.failed.empty());

    manager.Update();
    ASSERT_EQ(callback.completed.size(), 1u);
    EXPECT_EQ(callback.completed[0].httpStatus, 304);
    EXPECT_EQ(callback.completed[0].key, "getscore");
    ASSERT_EQ(callback.failed.size(), 2u);
    // Failures arrive in the order they were answered: the 404 of the second request, then the
    // unresolved host of the third. The 304 went to HttpComplete, by the same rule as IsFailure.
    EXPECT_EQ(callback.failed[0].responseBody, "{\"error\":1}");
    EXPECT_EQ(callback.failed[1].resultKind, HTTP_RESULT_HOST_NOT_RESOLVED);
    EXPECT_EQ(callback.failed[1].requestId, third);
}

TEST(FakeHttpRequestManagerTest, CancelledDetachedAndShutDownRequestsCallNothing)
{
    CFakeHttpRequestManager manager;
    RecordingCallback kept, detached;
    int32_t cancelled = manager.SendRequest(SHttpRequest(), &kept);
    manager.SendRequest(SHttpRequest(), &detached);
    int32_t delivered = manager.SendRequest(SHttpRequest(), &kept);
    EXPECT_TRUE(manager.CancelRequest(cancelled));
    EXPECT_FALSE(manager.CancelRequest(cancelled));
    EXPECT_EQ(manager.DetachCallback(&detached), 1);
    // The detached request is still in flight and uses up the first answer; the second goes to the
    // delivered one. The cancelled request takes none.
    manager.CompleteNext(200);
    manager.CompleteNext(200);
    manager.Update();
    ASSERT_EQ(kept.completed.size(), 1u);
    EXPECT_EQ(kept.completed[0].requestId, delivered);
    EXPECT_TRUE(detached.completed.empty());

    manager.SendRequest(SHttpRequest(), &kept);
    manager.CompleteNext(200);
    // The answer is already waiting when the manager shuts down, and it is discarded: the later
    // Update leaves the count at the 1 from before.
    manager.Shutdown();
    manager.Update();
    EXPECT_EQ(kept.completed.size(), 1u);
}
