/*
 * Provides the passive side of an HTTP request: fixed texts for methods and content types, the
 * sorting of curl results into a few kinds, and read access to a finished reply. Header lookups go
 * through the response map, whose ordering ignores ASCII case, so the accessors needn't normalise
 * names. Nothing here performs a transfer or changes a request.
 */
#include "Networking/Http/HttpRequest.h"

#include "Utilities/Encoding.h"
#include "Utilities/UrlHelper.h"

#include <curl/curl.h>

#include <algorithm>

namespace
{
// Leaves bytes above 127 alone and ignores the locale, so the header order can't shift with system
// settings.
unsigned char LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
} // namespace

const char* HttpMethodName(HTTP_METHOD method)
{
    switch (method)
    {
    case HTTP_GET:
        return "GET";
    case HTTP_POST:
        return "POST";
    case HTTP_HEAD:
        return "HEAD";
    }
    return "UNKNOWN";
}

const char* HttpContentTypeHeader(int32_t contentType)
{
    switch (contentType)
    {
    case HTTP_CONTENT_FORM:
        return "Content-type:application/x-www-form-urlencoded";
    case HTTP_CONTENT_ATOM:
        return "Content-type:application/atom+xml";
    case HTTP_CONTENT_JSON:
        return "Content-type:application/json";
    case HTTP_CONTENT_TEXT:
        return "Content-type:text/plain";
    default:
        return nullptr;
    }
}

HTTP_RESULT_KIND HttpResultKindFromCurlCode(int32_t curlCode)
{
    switch (curlCode)
    {
    case CURLE_OK:
        return HTTP_RESULT_COMPLETED;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HTTP_RESULT_PROXY_NOT_RESOLVED;
    case CURLE_COULDNT_RESOLVE_HOST:
        return HTTP_RESULT_HOST_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return HTTP_RESULT_COULD_NOT_CONNECT;
    // Other curl errors, timeouts included, end up here and so don't count as an unreachable
    // network.
    default:
        return HTTP_RESULT_FAILED;
    }
}

bool SHttpHeaderNameLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y)
        { return LowerAscii(static_cast<unsigned char>(x)) < LowerAscii(static_cast<unsigned char>(y)); });
}

std::string SHttpRequest::GetErrorString(const SHttpRequest& request)
{
    return curl_easy_strerror(static_cast<CURLcode>(request.transferCode));
}

std::string SHttpRequest::GetETagHeader() const
{
    return StripWeakETag(GetResponseHeader("etag"));
}

std::string SHttpRequest::GetResponseHeadersText() const
{
    std::string text;
    // Headers A=1 and B=2 give "A,1,B,2," before encoding.
    for (const auto& [name, value] : responseHeaders)
        text += name + "," + value + ",";
    std::string encoded;
    if (!TryEncodeBase64(text, encoded))
        return "FAILED TO TRANSLATE HEADERS";
    return encoded;
}

std::string SHttpRequest::GetResponseHeader(const std::string& name) const
{
    auto found = responseHeaders.find(name);
    return found == responseHeaders.end() ? std::string() : found->second;
}

std::string HttpUrlForLog(const std::string& url)
{
    std::string shown = url.substr(0, url.find_first_of("?#"));
    size_t authority = shown.find("://");
    authority = (authority == std::string::npos) ? 0 : authority + 3;
    size_t authorityEnd = std::min(shown.find('/', authority), shown.size());
    // The search runs backwards from the end of the authority: a password containing '@' goes
    // completely, while an '@' in the path is left alone.
    size_t at = shown.rfind('@', authorityEnd - 1);
    if (at != std::string::npos && at >= authority && at < authorityEnd)
        shown.erase(authority, at + 1 - authority);
    return shown;
}
