/*
 * Makes the identifier and signature that a web-API request carries and checks the signature on
 * data that comes back; the request counter is the only state kept between calls.
 */
#include "Networking/WMAPI/WMSecurity.h"

#include "Utilities/Digests.h"
#include "Utilities/StringHelper.h"

#include <atomic>

namespace
{
std::atomic<uint64_t> requestCounter{0};
} // namespace

std::string WMSecurity::MakeNonce(uint64_t creationTime, uint64_t bootTime)
{
    // fetch_add returns the value before the increment, so threads calling together still get
    // different numbers.
    const uint64_t counter = requestCounter.fetch_add(1);
    return StringHelper::Format("%llu:%llu:%llu", counter, creationTime, bootTime);
}

std::string WMSecurity::Sign(const std::string& sessionToken, const std::string& clientKey,
                             const std::string& data, const std::string& nonce)
{
    return GetMD5Hex(sessionToken + clientKey + data + nonce);
}

bool WMSecurity::Verify(const std::string&, const std::string& clientKey, const std::string& data,
                        const std::string& sig)
{
    return ConstantTimeEquals(GetHMACSHA1Hex(clientKey, data, 64), sig);
}
