#pragma once

#include "Utilities/SecretSettings.h"

#include <cstdint>
#include <string>

// Signing of web-API requests and checking of what the service signs back.

// Where a deployment supplies the client key it shares with the web service.
inline constexpr SSecretSetting WMClientKeySetting = {"wm_client_key", "SKYRALLY_WM_CLIENT_KEY"};

// The request identifier ("nonce") "counter:first:second" in decimal. The counter is one for
// the whole process, 0 for the first identifier of a run; any thread may take one. Callers pass
// the web-API manager's creation time (seconds since 1970) and the device's boot time (ms).
std::string WMGenerateNonce(uint64_t first, uint64_t second);

// The request signature: lower-case hexadecimal MD5 of the four texts joined without separators.
std::string WMGenerateSignature(const std::string& sessionToken, const std::string& clientKey,
                                const std::string& data, const std::string& nonce);

// Whether expected is the lower-case hexadecimal HMAC-SHA1 of the message under the key, byte
// for byte (no case folding, no trimming). The comparison takes the same time wherever the
// texts differ, so a forger learns nothing from timing.
bool WMVerifySignature(const std::string& key, const std::string& message, const std::string& expected);
