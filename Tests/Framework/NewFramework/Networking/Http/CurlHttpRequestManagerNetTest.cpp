/*
 * Runs the curl-based HTTP request manager against a local test server, over plain HTTP and TLS. A
 * test sends requests with a recording callback, then calls Update repeatedly, because transfers
 * proceed in the background but completions are delivered only from Update. The recorded replies,
 * threads and request ids are then compared with what was expected. A table of rows covers single
 * request and reply behaviour, while separate tests cover file replies, connection and TLS
 * failures, parallel delivery, cancelling, calls made from callbacks and shutdown.
 */
#include "Networking/Http/CurlHttpRequestManager.h"
#include "Support/HttpTestServer.h"
#include "Support/LogCapture.h"
#include "Utilities/Encoding.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// One completion as the callback saw it. The request is copied, so it can be examined after the
// callback has returned.
struct Delivery
{
    bool failed = false;
    SHttpRequest request;
    std::thread::id thread;
};

// Keeps every completion with the thread it arrived on.
struct RecordingCallback : IHttpCallback
{
    void HttpComplete(const SHttpRequest& request) override { Add(false, request); }
    void HttpFailed(const SHttpRequest& request) override { Add(true, request); }
    // The delivery is stored before the action runs, so it counts even while the action is busy.
    // The action runs with the mutex held, and the mutex is not recursive, so an action must not
    // call Count on its own callback object.
    void Add(bool failed, const SHttpRequest& request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        deliveries.push_back({failed, request, std::this_thread::get_id()});
        if (action)
            action(request);
    }
    // Takes the lock because Update, and so Add, may run on another thread. The tests read
    // deliveries directly only once pumping is over.
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return deliveries.size();
    }
    std::mutex mutex;
    std::vector<Delivery> deliveries;
    std::function<void(const SHttpRequest&)> action;
};

// The bytes the test server's sized routes send.
std::string PatternBytes(size_t size)
{
    // Appends whole 16-byte blocks until there is enough, then cuts to size: 20 grows to 32 bytes
    // and ends as 0123456789abcdef0123.
    std::string bytes;
    while (bytes.size() < size)
        bytes += "0123456789abcdef";
    bytes.resize(size);
    return bytes;
}

// The headers /echo saw, by name in any case (the last of repeated names).
HttpHeaderMap EchoedHeaders(const SHttpRequest& reply)
{
    // A reply that is not the expected JSON gives an empty map, so the caller's checks fail on
    // missing headers instead of crashing here.
    HttpHeaderMap headers;
    rapidjson::Document json;
    json.Parse(reply.responseBody.c_str());
    if (json.HasParseError() || !json.IsObject() || !json.HasMember("headers"))
        return headers;
    for (const auto& pair : json["headers"].GetArray())
        headers[pair[0].GetString()] = pair[1].GetString();
    return headers;
}

// Returns the request body as the server received it. The body travels as base64 because JSON text
// cannot carry arbitrary bytes, and the "(no echo)" marker keeps a broken reply apart from a body
// that was really empty.
std::string EchoedBody(const SHttpRequest& reply)
{
    rapidjson::Document json;
    json.Parse(reply.responseBody.c_str());
    if (json.HasParseError() || !json.IsObject() || !json.HasMember("body_base64"))
        return "(no echo)";
    return DecodeBase64(json["body_base64"].GetString());
}

SHttpRequest Get(const std::string& url)
{
    SHttpRequest request;
    request.url = url;
    return request;
}

// Names of this process's threads.
std::multiset<std::string> ThreadNames()
{
    // A multiset, because several threads may share a name and the tests count them.
    std::multiset<std::string> names;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
        {
            // A thread can exit between the directory read and this open. The getline below then
            // fails and the entry is skipped.
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            if (entry->d_name[0] != '.' && std::getline(comm, name))
                names.insert(name);
        }
        closedir(tasks);
    }
    return names;
}

// Gives each test its own server and a manager set up to trust that server's certificate
// authority. Run handles the common case of one request and one reply; tests that need several
// requests at once, or control over when Update runs, call the manager directly and use PumpUntil.
class CurlHttpRequestManagerNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works against a server
        // that did not start.
        ASSERT_TRUE(server.Start(true)) << server.Error();
        manager.SetUserAgent("skyrally-linux-100");
        manager.SetCABundlePath(server.CAPath());
        // The machine's proxy setting must not route loopback traffic.
        manager.SetProxyProvider([] { return CCurlHttpRequestManager::SProxy(); });
    }

    // Sends the request and runs Update until its one callback arrives (bounded).
    Delivery Run(const SHttpRequest& request)
    {
        RecordingCallback callback;
        int32_t id = manager.SendRequest(request, &callback);
        EXPECT_NE(id, 0);
        PumpUntil([&] { return callback.Count() > 0; });
        EXPECT_EQ(callback.Count(), 1u) << request.url;
        // After a time-out there is nothing to return, so a made-up failed delivery stands in and
        // the caller can go on with its checks. The count check above has already failed the test.
        if (callback.deliveries.empty())
            return Delivery{true, request, {}};
        EXPECT_EQ(callback.deliveries[0].request.requestId, id);
        return callback.deliveries[0];
    }

    // Calls Update every 5 ms until the condition holds or the limit passes. Reaching the limit is
    // not reported, so callers must check the outcome themselves. The condition is tested first,
    // so Update is not called at all if it already holds.
    void PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30))
    {
        auto deadline = Clock::now() + limit;
        while (!done() && Clock::now() < deadline)
        {
            manager.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Members are destroyed in reverse order, so the manager goes away before the server it talks
    // to.
    HttpTestServer server;
    CCurlHttpRequestManager manager;
};

// Each row runs over plain HTTP and over HTTPS with the test authority.
struct Row
{
    // The request is built by a function because the base URL differs between the HTTP and HTTPS
    // passes. The failed flag and the result kind are separate: a 404 is reported through
    // HttpFailed although its transfer completed. The check may be null when the common fields say
    // enough.
    const char* name;
    std::function<SHttpRequest(const std::function<std::string(const std::string&)>& url)> request;
    bool failed;
    HTTP_RESULT_KIND kind;
    int64_t status;
    std::function<void(const SHttpRequest&)> check;
};

// Builds the table anew on each call. A new row must work in parallel with the others, over both
// schemes, and under the reply cap set by the test that runs the table.
std::vector<Row> Rows()
{
    using Url = std::function<std::string(const std::string&)>;
    return {
        {"GET /echo sends the fixed headers, the user agent and the caller's headers",
         [](const Url& url)
         {
             SHttpRequest request = Get(url("/echo"));
             request.key = "getscore";
             request.headers["X-Skyrally"] = "yes";
             request.headers["wm-sessionid"] = "";
             return request;
         },
         false, HTTP_RESULT_COMPLETED, 200,
         [](const SHttpRequest& reply)
         {
             HttpHeaderMap seen = EchoedHeaders(reply);
             EXPECT_EQ(seen["Pragma"], "no-cache");
             EXPECT_EQ(seen["User-Agent"], "skyrally-linux-100");
             EXPECT_EQ(seen["Accept-Encoding"], "deflate");
             EXPECT_EQ(seen["X-Skyrally"], "yes");
             // The count comes before the subscript below, because subscripting a standard map
             // adds a missing name and would hide a header that was not sent.
             EXPECT_TRUE(seen.count("wm-sessionid")) << "an empty header is still sent";
             EXPECT_EQ(seen["wm-sessionid"], "");
             EXPECT_FALSE(seen.count("Content-Type"));
             EXPECT_EQ(reply.key, "getscore");
             EXPECT_EQ(reply.userAgent, "skyrally-linux-100");
             EXPECT_GE(reply.finishTime, reply.sendTime);
         }},
        {"a caller's header replaces the built-in one of the same name",
         [](const Url& url)
         {
             SHttpRequest request = Get(url("/echo"));
             request.contentType = HTTP_CONTENT_JSON;
             request.headers["pragma"] = "custom";
             return request;
         },
         false, HTTP_RESULT_COMPLETED, 200,
         [](const SHttpRequest& reply)
         {
             HttpHeaderMap seen = EchoedHeaders(reply);
             EXPECT_EQ(seen["Pragma"], "custom");
             EXPECT_EQ(seen["Content-Type"], "application/json");
         }},
        {"POST carries a binary body byte for byte",
         [](const Url& url)
         {
             SHttpRequest request = Get(url("/echo"));
             request.method = HTTP_POST;
             request.contentType = HTTP_CONTENT_FORM;
             // The explicit length of 8 is needed because the body contains NUL bytes; without it
             // the string would end after the first letter.
             request.body = std::string("a\0b\0\xff\r\nc", 8);
             return request;
         },
         false, HTTP_RESULT_COMPLETED, 200,
         [](const SHttpRequest& reply)
         {
             EXPECT_EQ(EchoedBody(reply), std::string("a\0b\0\xff\r\nc", 8));
             EXPECT_EQ(EchoedHeaders(reply)["Content-Type"], "application/x-www-form-urlencoded");
         }},
        {"an empty POST sends Content-Length 0",
         [](const Url& url)
         {
             SHttpRequest request = Get(url("/echo"));
             request.method = HTTP_POST;
             return request;
         },
         false, HTTP_RESULT_COMPLETED, 200,
         [](const SHttpRequest& reply)
         {
             // Without a body the length must still be stated, as 0, rather than left out.
             EXPECT_EQ(EchoedHeaders(reply)["Content-Length"], "0");
             EXPECT_EQ(EchoedBody(reply), "");
         }},
        {"HEAD has no body",
         [](const Url& url)
         {
             SHttpRequest request = Get(url("/status/200"));
             request.method = HTTP_HEAD;
             return request;
         },
         false, HTTP_RESULT_COMPLETED, 200,
         [](const SHttpRequest& reply) { EXPECT_EQ(reply.responseBody, ""); }},
        {"a matching entity tag answers 304, which completes",
         [](const Url& url)
         {
             // %22 is a quotation mark, so the tag is \"v1\" with its quotes, the same text that
             // If-None-Match sends below.
             SHttpRequest request = Get(url("/etag?tag=%22v1%22"));
             request.headers["If-None-Match"] = "\"v1\"";
             return request;
         },
         false, HTTP_RESULT_COMPLETED, 304,
         [](const SHttpRequest& reply) { EXPECT_EQ(reply.GetETagHeader(), "\"v1\""); }},
        {"404 fails with its body and no transfer error",
         [](const Url& url) { return Get(url("/status/404?body=%7B%22error%22%3A%22missing%22%7D")); }, true,
         HTTP_RESULT_COMPLETED, 404,
         [](const SHttpRequest& reply)
         {
             EXPECT_EQ(reply.responseBody, "{\"error\":\"missing\"}");
             // The exchange itself worked, so there is no transfer error to name; only the status
             // makes this a failure.
             EXPECT_EQ(SHttpRequest::GetErrorString(reply), "No error");
         }},
        {"500 fails with its body", [](const Url& url) { return Get(url("/status/500")); }, true,
         HTTP_RESULT_COMPLETED, 500,
         [](const SHttpRequest& reply) { EXPECT_EQ(reply.responseBody, "{\"status\": 500}"); }},
        {"fail-on-error turns a 404 into a transfer failure",
         [](const Url& url)
         {
             SHttpRequest request = Get(url("/status/404"));
             // With this flag the same status counts as a failed transfer: the kind becomes
             // HTTP_RESULT_FAILED and curl's own error code is set, while the status stays 404.
             request.failOnError = true;
             return request;
         },
         true, HTTP_RESULT_FAILED, 404,
         [](const SHttpRequest& reply) { EXPECT_EQ(reply.transferCode, CURLE_HTTP_RETURNED_ERROR); }},
        {"three redirects keep only the final response's headers",
         [](const Url& url) { return Get(url("/redirect?n=3")); }, false, HTTP_RESULT_COMPLETED, 200,
         [](const SHttpRequest& reply)
         {
             EXPECT_EQ(reply.responseBody, "redirected");
             EXPECT_EQ(reply.GetResponseHeader("X-Final"), "yes");
             // X-Hop and Location must be empty: headers collected from the redirect responses
             // have to be dropped when the next response begins.
             EXPECT_EQ(reply.GetResponseHeader("X-Hop"), "");
             EXPECT_EQ(reply.GetResponseHeader("Location"), "");
             EXPECT_NE(reply.effectiveUrl.find("/redirect?n=0"), std::string::npos) << reply.effectiveUrl;
         }},
        {"six redirects are too many", [](const Url& url) { return Get(url("/redirect?n=6")); }, true,
         HTTP_RESULT_FAILED, 302,
         [](const SHttpRequest& reply) { EXPECT_EQ(reply.transferCode, CURLE_TOO_MANY_REDIRECTS); }},
        {"a deflated body arrives inflated", [](const Url& url) { return Get(url("/deflate?size=100000")); },
         false, HTTP_RESULT_COMPLETED, 200,
         [](const SHttpRequest& reply)
         {
             // The header still names the encoding although the body has already been inflated, so
             // a reader of the reply must not inflate it again.
             EXPECT_EQ(reply.GetResponseHeader("Content-Encoding"), "deflate");
             EXPECT_EQ(reply.responseBody, PatternBytes(100000));
         }},
        {"repeated reply headers are joined and found in any case",
         [](const Url& url) { return Get(url("/headers")); }, false, HTTP_RESULT_COMPLETED, 200,
         [](const SHttpRequest& reply)
         {
             // Both values are kept, in the order received, joined by a comma and a space.
             EXPECT_EQ(reply.GetResponseHeader("X-MULTI"), "first, second");
             EXPECT_EQ(reply.GetResponseHeader("x-mixed-case"), "mixed");
             EXPECT_EQ(reply.GetETagHeader(), "\"weak-tag\"");
         }},
        {"a server that stalls past the total time-out",
         [](const Url& url)
         {
             SHttpRequest request = Get(url("/delay?before_headers_ms=5000"));
             // The server waits 5 s before its headers, so the 1 s limit expires first and the
             // status stays 0.
             request.timeouts.totalSeconds = 1;
             return request;
         },
         true, HTTP_RESULT_FAILED, 0,
         [](const SHttpRequest& reply) { EXPECT_EQ(reply.transferCode, CURLE_OPERATION_TIMEDOUT); }},
        {"a body that trickles below the low-speed limit",
         [](const Url& url)
         {
             // At 20 bytes per second the body would need 5000 s. The speed is under the limit of
             // 1000 for more than 1 s, so the transfer is ended; the status is already 200 because
             // the headers had arrived.
             SHttpRequest request = Get(url("/delay?size=100000&trickle_bytes_per_s=20"));
             request.timeouts.lowSpeedLimit = 1000;
             request.timeouts.lowSpeedSeconds = 1;
             return request;
         },
         true, HTTP_RESULT_FAILED, 200,
         [](const SHttpRequest& reply) { EXPECT_EQ(reply.transferCode, CURLE_OPERATION_TIMEDOUT); }},
        {"a reply over the cap is cut off", [](const Url& url) { return Get(url("/big?size=3000000")); },
         true, HTTP_RESULT_FAILED, 200,
         [](const SHttpRequest& reply)
         {
             // The number comes from SetMaxReplyBytes in the test that runs this table, so the two
             // must change together. The 3000000-byte body is three times that cap.
             EXPECT_EQ(reply.transferDetail, "reply exceeds 1000000 bytes");
             EXPECT_LE(reply.responseBody.size(), 1000000u);
         }},
        {"a connection dropped mid-body", [](const Url& url) { return Get(url("/drop?after_bytes=5000")); },
         true, HTTP_RESULT_FAILED, 200,
         [](const SHttpRequest& reply) { EXPECT_NE(reply.transferCode, CURLE_OK); }},
        {"a header value with CR LF never leaves the process",
         [](const Url& url)
         {
             SHttpRequest request = Get(url("/echo"));
             // Sent as it is, the line break would end this header and start a second one,
             // X-Injected. The whole request is refused instead, and status 0 shows that no reply
             // was received.
             request.headers["If-None-Match"] = "\"x\"\r\nX-Injected: 1";
             return request;
         },
         true, HTTP_RESULT_FAILED, 0,
         [](const SHttpRequest& reply)
         {
             // The detail gives the header's name but not its value, since details may end up in
             // the log.
             EXPECT_EQ(reply.transferDetail, "invalid header If-None-Match");
             EXPECT_EQ(reply.responseBody, "");
         }},
        {"a header name that is not a token",
         [](const Url& url)
         {
             SHttpRequest request = Get(url("/echo"));
             request.headers["Bad Name"] = "x";
             return request;
         },
         true, HTTP_RESULT_FAILED, 0, nullptr},
        {"an unknown method",
         [](const Url& url)
         {
             SHttpRequest request = Get(url("/echo"));
             // 9 is a value the request is expected to reject, and the message has to report it as
             // a number.
             request.method = static_cast<HTTP_METHOD>(9);
             return request;
         },
         true, HTTP_RESULT_FAILED, 0,
         [](const SHttpRequest& reply) { EXPECT_EQ(reply.transferDetail, "unknown HTTP method 9"); }},
    };
}

// Compares the outcome every row states, then runs the row's own check. The trace adds the row's
// name to any failure reported inside that check.
void CheckRow(const Row& row, const Delivery& delivery)
{
    SCOPED_TRACE(row.name);
    const SHttpRequest& reply = delivery.request;
    EXPECT_EQ(delivery.failed, row.failed) << reply.transferDetail;
    EXPECT_EQ(reply.resultKind, row.kind) << reply.transferDetail;
    EXPECT_EQ(reply.httpStatus, row.status);
    if (row.check)
        row.check(reply);
}
} // namespace

TEST_F(CurlHttpRequestManagerNetTest, RequestTableOverHttpAndHttps)
{
    LogCapture log;
    // Must match the cap named in the "reply over the cap" row, and leaves room for the
    // 100000-byte deflate row.
    manager.SetMaxReplyBytes(1000000);
    for (bool tls : {false, true})
    {
        SCOPED_TRACE(tls ? "https" : "http");
        auto url = [&](const std::string& path) { return tls ? server.TlsUrl(path) : server.Url(path); };
        std::vector<Row> rows = Rows();
        // All rows at once: they run in parallel, and each gets its own callback.
        std::vector<RecordingCallback> callbacks(rows.size());
        // The manager is given pointers into the callbacks vector, so the vector must not be
        // resized until the replies have been delivered.
        for (size_t i = 0; i < rows.size(); ++i)
            manager.SendRequest(rows[i].request(url), &callbacks[i]);
        // Waits until no callback is still empty. As the rows overlap, the wait is closer to the
        // slowest row than to the sum of their delays.
        PumpUntil(
            [&]
            {
                for (RecordingCallback& callback : callbacks)
                    if (callback.Count() == 0)
                        return false;
                return true;
            });
        for (size_t i = 0; i < rows.size(); ++i)
        {
            // Fatal, because the next line takes the first delivery and there must be one.
            ASSERT_EQ(callbacks[i].Count(), 1u) << rows[i].name;
            CheckRow(rows[i], callbacks[i].deliveries[0]);
        }
    }
    // One line per failure, without query strings or header values, which may carry secrets.
    EXPECT_TRUE(log.Contains("HTTP GET " + server.Url("/status/404") +
                             " failed: result kind 0, No error, status 404"));
    // The 404 row has a body parameter in its URL and another row tries to inject a header, so a
    // line that printed either in full would be caught here.
    for (const std::string& line : log.Lines())
    {
        EXPECT_EQ(line.find("?body="), std::string::npos) << line;
        EXPECT_EQ(line.find("X-Injected"), std::string::npos) << line;
    }
}

TEST_F(CurlHttpRequestManagerNetTest, FileModeWritesTheReplyThroughTheSink)
{
    // The process id keeps test runs going on at the same time from writing to the same file.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("skyrally-http-reply-" + std::to_string(::getpid()) + ".bin");
    auto file = std::make_shared<std::ofstream>(path, std::ios::binary);
    SHttpRequest request = Get(server.Url("/big?size=300000"));
    request.replyMode = HTTP_REPLY_TO_FILE;
    // The lambda shares ownership of the stream, so the stream lives as long as any copy of the
    // request. The stream converts to false once a write has failed, which is how the sink reports
    // an error.
    request.replySink = [file](const char* data, size_t size) { return bool(file->write(data, size)); };
    Delivery delivery = Run(request);
    // Closing flushes the buffered bytes, which must happen before the file is read back.
    file->close();
    EXPECT_FALSE(delivery.failed) << delivery.request.transferDetail;
    // The bytes went to the sink, so the reply must not hold them a second time.
    EXPECT_EQ(delivery.request.responseBody, "");
    std::ifstream written(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, PatternBytes(300000));
    std::filesystem::remove(path);

    // File mode without a sink has nowhere to put the reply, so it must fail instead of falling
    // back to memory. The number in the message is the reply mode's value.
    SHttpRequest noSink = Get(server.Url("/echo"));
    noSink.replyMode = HTTP_REPLY_TO_FILE;
    delivery = Run(noSink);
    EXPECT_TRUE(delivery.failed);
    EXPECT_EQ(delivery.request.transferDetail, "reply mode 1 without a file");
}

TEST_F(CurlHttpRequestManagerNetTest, UnreachableAndRefusedPeersGiveTheirResultKinds)
{
    // Pairs a URL that cannot be fetched with the curl code it must end with. Other schemes and an
    // empty URL share one code, while the closed port gives a connection error.
    struct Case
    {
        const char* name;
        std::string url;
        int32_t code;
    } cases[] = {
        {"refused connection", "http://127.0.0.1:" + std::to_string(HttpTestServer::ClosedPort()) + "/",
         CURLE_COULDNT_CONNECT},
        {"not http", "ftp://127.0.0.1/file", CURLE_URL_MALFORMAT},
        {"local file", "file:///etc/hostname", CURLE_URL_MALFORMAT},
        {"empty", "", CURLE_URL_MALFORMAT},
    };
    for (const Case& c : cases)
    {
        Delivery delivery = Run(Get(c.url));
        EXPECT_TRUE(delivery.failed) << c.name;
        EXPECT_EQ(delivery.request.transferCode, c.code) << c.name;
        EXPECT_EQ(delivery.request.resultKind, HttpResultKindFromCurlCode(c.code)) << c.name;
    }
    // The loop compares the result kind with the mapping function itself, so one mapping is also
    // pinned to a fixed value here.
    EXPECT_EQ(HttpResultKindFromCurlCode(CURLE_COULDNT_CONNECT), HTTP_RESULT_COULD_NOT_CONNECT);
}

TEST_F(CurlHttpRequestManagerNetTest, TlsFailsWithAWrongAuthorityAWrongHostOrADowngrade)
{
    // Shows first that the certificate works, so the failures below come from the one thing each
    // of them changes.
    Delivery trusted = Run(Get(server.TlsUrl("/status/200")));
    EXPECT_FALSE(trusted.failed) << trusted.request.transferDetail;

    // The certificate names 127.0.0.1 only.
    Delivery wrongHost = Run(Get("https://localhost:" + std::to_string(server.TlsPort()) + "/status/200"));
    EXPECT_TRUE(wrongHost.failed);
    EXPECT_EQ(wrongHost.request.resultKind, HTTP_RESULT_FAILED) << wrongHost.request.transferDetail;

    // The HTTPS reply redirects to plain HTTP. Status 302 shows that the redirect was received but
    // not followed.
    Delivery downgrade = Run(Get(server.TlsUrl("/redirect-to?url=" + server.Url("/echo"))));
    EXPECT_TRUE(downgrade.failed);
    EXPECT_EQ(downgrade.request.resultKind, HTTP_RESULT_FAILED);
    EXPECT_EQ(downgrade.request.httpStatus, 302);

    // Comes last because it replaces the authority for later requests, and the earlier checks need
    // the right one.
    manager.SetCABundlePath(server.UntrustedCAPath());
    Delivery wrongAuthority = Run(Get(server.TlsUrl("/status/200")));
    EXPECT_TRUE(wrongAuthority.failed);
    EXPECT_EQ(wrongAuthority.request.resultKind, HTTP_RESULT_FAILED);
    EXPECT_EQ(wrongAuthority.request.transferCode, CURLE_PEER_FAILED_VERIFICATION)
        << wrongAuthority.request.transferDetail;
}

// These ask the system resolver about names that cannot exist; a resolver that stalls makes
// them inconclusive rather than failed.
TEST_F(CurlHttpRequestManagerNetTest, UnresolvableHostAndProxyGiveTheirResultKinds)
{
    // The .invalid top-level domain is reserved and never resolves.
    SHttpRequest request = Get("http://nosuchhost.invalid/");
    request.timeouts.connectSeconds = 5;
    Delivery host = Run(request);
    if (host.request.transferCode == CURLE_OPERATION_TIMEDOUT)
        GTEST_SKIP() << "the resolver took more than 5 s";
    EXPECT_EQ(host.request.resultKind, HTTP_RESULT_HOST_NOT_RESOLVED) << host.request.transferDetail;

    // The target is now the local test server, so the proxy is the name that cannot be resolved.
    // The request keeps its 5 s connect limit, as only the URL changes.
    manager.SetProxyProvider([] { return CCurlHttpRequestManager::SProxy{"proxy.invalid", 3128}; });
    request.url = server.Url("/echo");
    Delivery proxy = Run(request);
    if (proxy.request.transferCode == CURLE_OPERATION_TIMEDOUT)
        GTEST_SKIP() << "the resolver took more than 5 s";
    EXPECT_EQ(proxy.request.resultKind, HTTP_RESULT_PROXY_NOT_RESOLVED) << proxy.request.transferDetail;
}

TEST_F(CurlHttpRequestManagerNetTest, FiftyParallelRequestsAreEachDeliveredOnceOnTheUpdatingThread)
{
    RecordingCallback callback;
    std::set<int32_t> ids;
    for (int i = 0; i < 50; ++i)
        ids.insert(manager.SendRequest(Get(server.Url("/echo?n=" + std::to_string(i))), &callback));
    // A set drops duplicates, so 50 entries mean that the ids are distinct.
    EXPECT_EQ(ids.size(), 50u);
    // Gives the transfers time to finish, so an empty callback shows that delivery waits for
    // Update and not for the network.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(callback.Count(), 0u) << "nothing arrives before Update";

    std::thread::id updater;
    // Update runs on a thread other than the one that sent the requests, so the thread check below
    // can tell the two apart. The join makes it valid to read updater and the deliveries
    // afterwards.
    std::thread pump(
        [&]
        {
            updater = std::this_thread::get_id();
            PumpUntil([&] { return callback.Count() >= 50; });
            // A few more rounds would reveal a second delivery.
            for (int i = 0; i < 5; ++i)
                manager.Update();
        });
    pump.join();

    ASSERT_EQ(callback.Count(), 50u);
    std::set<int32_t> delivered;
    for (const Delivery& delivery : callback.deliveries)
    {
        EXPECT_FALSE(delivery.failed) << delivery.request.transferDetail;
        EXPECT_EQ(delivery.thread, updater);
        delivered.insert(delivery.request.requestId);
    }
    // Together with the count of 50, equal sets mean that each id was delivered exactly once.
    EXPECT_EQ(delivered, ids);
}

// Takes requests away in three states: running, waiting for a slot, and finished but undelivered.
// None of them may reach its callback afterwards.
TEST_F(CurlHttpRequestManagerNetTest, CancelledAndDetachedRequestsAreNeverCalledBack)
{
    RecordingCallback callback, detached;
    // Only a weak pointer is kept, so the test can see when the functor is released. The functor
    // has to survive the end of the block below, since it is passed to SendRequest later.
    std::weak_ptr<HttpCallbackFunctor> functor;
    bool functorCalled = false;
    {
        auto created = HttpCallbackFunctor::Create([&](const SHttpRequest&) { functorCalled = true; });
        functor = created;
    }
    // Two slots: the stalled requests run, the others wait behind them.
    manager.SetMaxParallelTransfers(2);
    std::string stalled = server.Url("/delay?before_headers_ms=1500");
    // The order matters: the two stalled requests take both slots, so the two echo requests after
    // them have to wait.
    int32_t running = manager.SendRequest(Get(stalled), &callback);
    manager.SendRequest(Get(stalled), &detached);
    int32_t waiting = manager.SendRequest(Get(server.Url("/echo")), functor.lock().get());
    manager.SendRequest(Get(server.Url("/echo")), &detached);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(manager.CancelRequest(waiting));
    EXPECT_TRUE(functor.expired()) << "a cancelled functor is released";
    EXPECT_TRUE(manager.CancelRequest(running));
    // The first cancel already removed the request, so a second one finds nothing and returns
    // false.
    EXPECT_FALSE(manager.CancelRequest(running));
    // Two requests use this callback, one running and one still waiting, and both must be counted.
    EXPECT_EQ(manager.DetachCallback(&detached), 2);

    // Finished but not yet delivered.
    manager.SetMaxParallelTransfers(4);
    int32_t finished = manager.SendRequest(Get(server.Url("/echo")), &callback);
    manager.SendRequest(Get(server.Url("/echo")), &detached);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(manager.CancelRequest(finished));
    // Only the newest request is left for this callback; the two detached earlier must not be
    // counted again.
    EXPECT_EQ(manager.DetachCallback(&detached), 1);

    // Has the same delay as the stalled requests but starts later, so by the time it arrives a
    // wrongly kept one would have had time to show up too.
    int32_t kept = manager.SendRequest(Get(server.Url("/delay?before_headers_ms=1500")), &callback);
    PumpUntil([&] { return callback.Count() > 0; });
    ASSERT_EQ(callback.Count(), 1u);
    EXPECT_EQ(callback.deliveries[0].request.requestId, kept);
    EXPECT_EQ(detached.Count(), 0u);
    EXPECT_FALSE(functorCalled);
    // A delivered request can no longer be cancelled, and neither can an id that was not handed
    // out.
    EXPECT_FALSE(manager.CancelRequest(kept));
    EXPECT_FALSE(manager.CancelRequest(999999));
}

TEST_F(CurlHttpRequestManagerNetTest, CallbacksMaySendCancelAndDetachButNotUpdate)
{
    LogCapture log;
    RecordingCallback first, second, later;
    int32_t secondId = 0;
    // Runs inside Update while the first callback holds its own mutex, so it touches only the
    // manager and the other callbacks. It captures secondId by reference because the id is
    // assigned further down, before the first Update can run this.
    first.action = [&](const SHttpRequest&)
    {
        // The nested call must return without delivering anything and leave a log message, which
        // is checked below.
        manager.Update();
        manager.CancelRequest(secondId);
        manager.SendRequest(Get(server.Url("/echo")), &later);
    };
    manager.SendRequest(Get(server.Url("/echo")), &first);
    // Slow enough that it is still running when the first callback cancels it.
    secondId = manager.SendRequest(Get(server.Url("/delay?before_headers_ms=2000")), &second);
    PumpUntil([&] { return first.Count() > 0; });
    EXPECT_EQ(first.Count(), 1u);
    EXPECT_EQ(later.Count(), 0u) << "a request sent from a callback is not delivered in the same Update";
    EXPECT_TRUE(log.Contains("updated from inside one of its callbacks"));
    PumpUntil([&] { return later.Count() > 0; });
    EXPECT_EQ(later.Count(), 1u);
    EXPECT_EQ(second.Count(), 0u) << "cancelled from the first callback";
}

TEST_F(CurlHttpRequestManagerNetTest, ShutdownWithStalledTransfersIsPromptAndSilent)
{
    RecordingCallback callback;
    std::weak_ptr<HttpCallbackFunctor> functor;
    {
        auto created = HttpCallbackFunctor::Create([](const SHttpRequest&) {});
        functor = created;
    }
    // Three stalled requests plus the functor's make four, each with 20 s to go. The echo request
    // has time to finish but is not delivered, so shutdown meets both kinds.
    for (int i = 0; i < 3; ++i)
        manager.SendRequest(Get(server.Url("/delay?before_headers_ms=20000")), &callback);
    manager.SendRequest(Get(server.Url("/delay?before_headers_ms=20000")), functor.lock().get());
    manager.SendRequest(Get(server.Url("/echo")), &callback);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Linux keeps at most 15 characters of a thread name, so this is the name as the system
    // reports it.
    EXPECT_EQ(ThreadNames().count("HTTP Request Co"), 1u);

    // Waiting for the stalled replies would take close to 20 s, so staying under the 5 s bound
    // shows that the transfers were cut short.
    auto started = Clock::now();
    manager.Shutdown();
    auto took = Clock::now() - started;
    std::printf("Shutdown with 4 stalled transfers took %.3f s\n",
                std::chrono::duration<double>(took).count());
    // Typically about a tenth of a second; the bound is loose so that a loaded machine passes.
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(ThreadNames().count("HTTP Request Co"), 0u);
    // Shutdown must also release a functor whose request was dropped without being called.
    EXPECT_TRUE(functor.expired());

    // Sending after shutdown still returns an id, but the request must not be called back.
    EXPECT_NE(manager.SendRequest(Get(server.Url("/echo")), &callback), 0);
    // About 200 ms of updates give a late delivery the chance to appear. The final count covers
    // the stalled requests, the finished echo and the one sent after shutdown.
    for (int i = 0; i < 20; ++i)
    {
        manager.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(callback.Count(), 0u);
}
