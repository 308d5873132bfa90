#include "Utilities/UrlHelper.h"

#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <vector>

std::string StripWeakETag(const std::string& etag)
{
    return etag.rfind("W/", 0) == 0 ? etag.substr(2) : etag;
}

std::map<std::string, std::string> ParseQueryString(const std::string& url)
{
    std::map<std::string, std::string> parameters;
    const size_t question = url.find('?');
    if (question == std::string::npos)
        return parameters;
    std::vector<std::string> pieces;
    StringHelper::Split(url.substr(question + 1), "&", pieces);
    for (const std::string& piece : pieces)
    {
        const size_t equals = piece.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        parameters[piece.substr(0, equals)] = piece.substr(equals + 1);
    }
    return parameters;
}

std::string PercentEscapeURL(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || std::strchr("\"<>\\^`{|}", c))
        {
            escaped += '%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0xF];
        }
        else
            escaped += c;
    }
    return escaped;
}

std::string GetURLScheme(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return "";
    for (size_t i = 1; i < colon; ++i)
    {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return "";
    }
    return StringHelper::ToLower(url.substr(0, colon));
}

bool ParseHttpURL(const std::string& url, SParsedURL& parsed)
{
    parsed = SParsedURL();
    const std::string scheme = GetURLScheme(url);
    if ((scheme != "http" && scheme != "https") || url.compare(scheme.size(), 3, "://") != 0)
        return false;
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }))
        return false;
    const size_t authorityStart = scheme.size() + 3;
    const size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    const std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    if (authority.empty() || authority.find('@') != std::string::npos)
        return false;
    std::string host = authority;
    int32_t port = scheme == "https" ? 443 : 80;
    const size_t colon = authority.rfind(':');
    const size_t bracket = authority.rfind(']');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket))
    {
        const std::string digits = authority.substr(colon + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port < 1 ||
            port > 65535)
            return false;
        host = authority.substr(0, colon);
    }
    if (host.empty() || (host[0] == '[') != (host.back() == ']') ||
        (host[0] != '[' && host.find(':') != std::string::npos))
        return false;
    std::string path = authorityEnd == std::string::npos ? std::string() : url.substr(authorityEnd);
    path = path.substr(0, path.find_first_of("?#"));
    parsed.scheme = scheme;
    parsed.host = StringHelper::ToLower(host);
    parsed.port = port;
    parsed.path = path.empty() ? "/" : path;
    return true;
}

bool ParseProxyAddress(const std::string& setting, std::string& host, int32_t& port)
{
    host.clear();
    port = -1;
    std::string rest = setting;
    const size_t schemeEnd = rest.find("://");
    if (schemeEnd != std::string::npos)
        rest = rest.substr(schemeEnd + 3);
    rest = rest.substr(0, rest.find('/'));
    const size_t at = rest.rfind('@');
    if (at != std::string::npos)
        rest = rest.substr(at + 1);

    // A port follows the last colon, unless that colon is inside an IPv6 address's brackets.
    size_t hostEnd = rest.size();
    const size_t colon = rest.rfind(':');
    const size_t bracket = rest.rfind(']');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket))
    {
        hostEnd = colon;
        const std::string digits = rest.substr(colon + 1);
        int32_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error == std::errc() && end == digits.data() + digits.size() && value >= 1 && value <= 65535)
            port = value;
    }
    host = rest.substr(0, hostEnd);
    if (host.empty() || (host[0] == '[') != (host.back() == ']') ||
        (host[0] != '[' && host.find(':') != std::string::npos))
    {
        host.clear();
        port = -1;
        return false;
    }
    return true;
}

bool ContainsControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c)
                       {
                           const auto byte = static_cast<unsigned char>(c);
                           return byte < 0x20 || byte == 0x7F;
                       });
}
