/*
 * Makes the nonce and signature of outgoing requests and checks signatures that come back. The
 * only state is an atomic counter shared by all threads.
 */
#include "Networking/WMAPI/WMRequestSigning.h"

#include "Utilities/Digests.h"
#include "Utilities/StringHelper.h"

#include <atomic>

namespace
{
std::atomic<uint64_t> requestCounter{0};
} // namespace

std::string WMGenerateNonce(uint64_t first, uint64_t second)
{
    // Yields the value before the increment, so no two calls share a counter: the first call with
    // 1000 and 500 gives "0:1000:500".
    const uint64_t counter = requestCounter.fetch_add(1);
    return StringHelper::Format("%llu:%llu:%llu", counter, first, second);
}

std::string WMGenerateSignature(const std::string& sessionToken, const std::string& clientKey,
                                const std::string& data, const std::string& nonce)
{
    return GetMD5Hex(sessionToken + clientKey + data + nonce);
}

bool WMVerifySignature(const std::string& key, const std::string& message, const std::string& expected)
{
    return ConstantTimeEquals(GetHMACSHA1Hex(key, message, 64), expected);
}
