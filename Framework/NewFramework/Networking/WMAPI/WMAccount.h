#pragma once

#include <cstdint>
#include <string>

// The identity providers an account of the web service can sign in with, as the login pages name
// them; an index into kWMAccountProviderNames.
enum eWMAccountProvider : int32_t
{
    kWMAccountProviderUnknown = -1,
    kWMAccountProviderCache = 0,
    kWMAccountProviderEmail = 1,
    kWMAccountProviderGameCenter = 2,
    kWMAccountProviderFacebook = 3,
    kWMAccountProviderGooglePlay = 4,
    kWMAccountProviderSteam = 5,
    kWMAccountProviderApple = 6,
};

inline constexpr const char* kWMAccountProviderNames[] = {"cache",      "email", "gamecenter", "facebook",
                                                          "googleplay", "steam", "apple"};

namespace WMAccount
{
// The index of the provider of that exact name (case-sensitive, no trimming), or -1.
int32_t GetProviderIndex(const std::string& name);
} // namespace WMAccount
