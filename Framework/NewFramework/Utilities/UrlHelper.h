#pragma once

#include <map>
#include <string>

// The tag without its weak-validator prefix "W/"; a strong tag is returned unchanged.
std::string StripWeakETag(const std::string& etag);

// Parameters after the first "?", split at "&"; a piece gives name=value at its first "=".
// Pieces without "=" or with an empty name are skipped, later names replace earlier ones and
// nothing is percent-decoded. No "?" gives an empty map.
std::map<std::string, std::string> ParseQueryString(const std::string& url);
