#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

enum HTTP_METHOD : int32_t
{
    HTTP_GET = 0,
    HTTP_POST = 1,
    HTTP_HEAD = 2,
};

// "GET", "POST", "HEAD", or "UNKNOWN" for any other value.
const char* HttpMethodName(HTTP_METHOD method);

// Index of the content-type header a request carries; any other value sends none.
enum HTTP_CONTENT_TYPE : int32_t
{
    HTTP_CONTENT_NONE = -1,
    HTTP_CONTENT_FORM = 0,
    HTTP_CONTENT_ATOM = 1,
    HTTP_CONTENT_JSON = 2,
    HTTP_CONTENT_TEXT = 3,
};

// The exact header line of a content-type index, or nullptr when the index sends none.
const char* HttpContentTypeHeader(int32_t contentType);

enum HTTP_REPLY_MODE : int32_t
{
    HTTP_REPLY_IN_MEMORY = 0,
    HTTP_REPLY_TO_FILE = 1,
};

// How a transfer ended. Kinds 1 to 3 mean the network was unreachable.
enum HTTP_RESULT_KIND : int32_t
{
    HTTP_RESULT_COMPLETED = 0,
    HTTP_RESULT_PROXY_NOT_RESOLVED = 1,
    HTTP_RESULT_HOST_NOT_RESOLVED = 2,
    HTTP_RESULT_COULD_NOT_CONNECT = 3,
    HTTP_RESULT_FAILED = 4,
};

HTTP_RESULT_KIND HttpResultKindFromCurlCode(int32_t curlCode);

// Seconds and bytes per second. A zero lets the request manager apply its default.
struct SHttpTimeoutOptions
{
    uint64_t connectSeconds = 0;
    uint64_t totalSeconds = 0;
    uint64_t lowSpeedLimit = 0;
    uint64_t lowSpeedSeconds = 0;
};

// Orders header names byte by byte after ASCII lower-casing, so "ETag" and "etag" are one key.
struct SHttpHeaderNameLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

using HttpHeaderMap = std::map<std::string, std::string, SHttpHeaderNameLess>;

// Receives a reply body in file mode, piece by piece, on the request manager's thread; false
// aborts the transfer.
using HttpReplySink = std::function<bool(const char* data, size_t size)>;

// One HTTP request and, once finished, its result. Callers fill a copy and hand it to the
// request manager, which hands its own completed copy back to the callback.
struct SHttpRequest
{
    // Set by the manager when sent.
    std::string userAgent;
    // The caller's name for the request, handed back unchanged.
    std::string key;
    std::string url;
    HTTP_METHOD method = HTTP_GET;
    int32_t contentType = HTTP_CONTENT_NONE;
    HTTP_REPLY_MODE replyMode = HTTP_REPLY_IN_MEMORY;
    // Seconds the resolved address of the host may be reused; 0 keeps the library default.
    int64_t dnsCacheTimeout = 0;
    SHttpTimeoutOptions timeouts;
    // Turns replies with status 400 or more into transfer failures, dropping their bodies.
    bool failOnError = false;
    HttpHeaderMap headers;

    // Results, written by the manager.
    int32_t requestId = 0;
    // Final status after redirects; 0 when no HTTP answer came.
    int64_t httpStatus = 0;
    HTTP_RESULT_KIND resultKind = HTTP_RESULT_COMPLETED;
    std::string responseBody;
    // Headers of the final response only.
    HttpHeaderMap responseHeaders;

    // Posted when the method is POST; may hold any bytes.
    std::string body;

    // Where the reply goes in file mode. The caller keeps its target open until the completion.
    HttpReplySink replySink;
    // The transfer library's code for the transfer (0 on success) and its detail text, for logs.
    int32_t transferCode = 0;
    std::string transferDetail;
    // Monotonic seconds at send and at completion.
    double sendTime = 0.0;
    double finishTime = 0.0;
    // The URL after redirects.
    std::string effectiveUrl;

    // A request fails when its transfer failed or its status is 400 or more.
    bool IsFailure() const { return resultKind != HTTP_RESULT_COMPLETED || httpStatus >= 400; }

    // The transfer library's text for the transfer code: "No error" for a finished transfer,
    // whatever its HTTP status.
    static std::string GetErrorString(const SHttpRequest& request);

    // The reply's entity tag without a leading weak marker "W/"; empty when absent.
    std::string GetETagHeader() const;

    // Every reply header as name "," value "," in map order, base64-encoded.
    std::string GetResponseHeadersText() const;

    // A reply header looked up in any letter case; empty when absent.
    std::string GetResponseHeader(const std::string& name) const;
};

// The URL as it may appear in logs: no user information, query or fragment.
std::string HttpUrlForLog(const std::string& url);
