#pragma once

#include "Utilities/SecretSettings.h"

#include <cstdint>
#include <string>

// Where a deployment supplies the client key it shares with the web service.
inline constexpr SSecretSetting WMClientKeySetting = {"wm_client_key", "SKYRALLY_WM_CLIENT_KEY"};

// Signing of web-API requests and checking of what the service signs back.
namespace WMSecurity
{
// The request identifier ("nonce") "counter:creation:boot" in decimal. The counter is one for
// the whole process, 0 for the first identifier of a run; any thread may take one. Callers pass
// the web-API manager's creation time (seconds since 1970) and the device's boot time (ms).
std::string MakeNonce(uint64_t creationTime, uint64_t bootTime);

// The request signature: lower-case hexadecimal MD5 of the four texts joined without separators.
std::string Sign(const std::string& sessionToken, const std::string& clientKey, const std::string& data,
                 const std::string& nonce);

// Whether sig is the lower-case hexadecimal HMAC-SHA1 of the data under the client key, byte for
// byte (no case folding, no trimming). Replies are not bound to the session, so the token takes no
// part. The comparison takes the same time wherever the texts differ, so a forger learns nothing
// from timing.
bool Verify(const std::string& sessionToken, const std::string& clientKey, const std::string& data,
            const std::string& sig);
} // namespace WMSecurity
