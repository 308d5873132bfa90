/*
 * Starts attribution with the default configuration and keeps a record of each start in one list
 * that is appended to and read under the same lock.
 */
#include "Analytics/AttributionInit.h"

#include <mutex>

namespace
{
std::mutex startsLock;
std::vector<CAttributionSDK::SStart> starts;
} // namespace

void CAttributionSDK::CreateSharedInstance(const std::string& accountName, const std::string& developerSecret,
                                           const SAttributionConfig& config)
{
    std::lock_guard<std::mutex> guard(startsLock);
    starts.push_back({accountName, !developerSecret.empty(), config});
}

std::vector<CAttributionSDK::SStart> CAttributionSDK::GetStarts()
{
    std::lock_guard<std::mutex> guard(startsLock);
    // The copy is made before the guard releases the lock, so a later start cannot disturb it.
    return starts;
}

SAttributionConfig AttributionInit::Initialise(const std::string& accountName, const std::string& developerSecret)
{
    const SAttributionConfig config = CAttributionSDK::DefaultConfig();
    CAttributionSDK::CreateSharedInstance(accountName, developerSecret, config);
    return config;
}
