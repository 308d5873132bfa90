/*
 * Answers the profile's clock questions by passing them to the engine, the web-API manager and the
 * C library.
 */
#include "Game/Profile/ProfileClock.h"

#include "Networking/WMAPI/WMManager.h"
#include "Platform/Core.h"
#include "Utilities/UTCClock.h"

double CSystemProfileClock::GetMonotonicSeconds() const
{
    return CCore::GetTime();
}

int64_t CSystemProfileClock::GetServerTimeMs() const
{
    return static_cast<int64_t>(WMManager::GetInstance()->GetServerTime());
}

bool CSystemProfileClock::IsServerTimeSynced() const
{
    return WMManager::GetInstance()->IsServerTimeSynced();
}

int64_t CSystemProfileClock::GetDeviceUtcSeconds() const
{
    return GetUTCTimeMS() / 1000;
}

std::tm CSystemProfileClock::ToLocalTime(int64_t utcSeconds) const
{
    const std::time_t time = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

int64_t CSystemProfileClock::FromLocalTime(std::tm local) const
{
    // Lets mktime work out daylight saving for the date. A flag left from another date could shift
    // the result by an hour.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}
