#pragma once

#include <cstdint>
#include <map>
#include <string>

// The tag without its weak-validator prefix "W/"; a strong tag is returned unchanged.
std::string StripWeakETag(const std::string& etag);

// Parameters after the first "?", split at "&"; a piece gives name=value at its first "=".
// Pieces without "=" or with an empty name are skipped, later names replace earlier ones and
// nothing is percent-decoded. No "?" gives an empty map.
std::map<std::string, std::string> ParseQueryString(const std::string& url);

// Escapes, as %XX, the bytes that may not appear in a URL as written: controls, space, bytes
// above 127 (so UTF-8 text travels) and " < > \ ^ ` { | }. Reserved characters and "%" stay,
// so an address that is already escaped comes out unchanged.
std::string PercentEscapeURL(const std::string& text);

// Whether the text holds a control character (below space, or DEL): such an address is never
// opened nor written to the log.
bool ContainsControlCharacter(const std::string& text);

// The scheme of an address ("https" of "https://host/"), lower-cased; empty when it has none.
std::string GetURLScheme(const std::string& url);

// An http or https address taken apart: the scheme and host lower-cased, the port (the scheme's
// default when none is written), and the path (at least "/") without query or fragment.
struct SParsedURL
{
    std::string scheme;
    std::string host;
    int32_t port = 0;
    std::string path;
};

// False for anything but an http or https address with a host: other schemes, user
// information ("user@host"), a bad port, control characters or spaces.
bool ParseHttpURL(const std::string& url, SParsedURL& parsed);

// Host and port of a proxy setting such as "http://user:secret@proxy.lan:3128/",
// "proxy.lan:8080" or "[::1]:3128" (an IPv6 host keeps its brackets, as libcurl wants it).
// The port is -1 when the setting names none or no number from 1 to 65535; false when no
// host can be read.
bool ParseProxyAddress(const std::string& setting, std::string& host, int32_t& port);
