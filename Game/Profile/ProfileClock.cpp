#include "Game/Profile/ProfileClock.h"

#include "Platform/Core.h"

#include <chrono>

double CSystemProfileClock::GetMonotonicSeconds() const
{
    return CCore::GetTime();
}

int64_t CSystemProfileClock::GetServerTimeMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t CSystemProfileClock::GetDeviceUtcSeconds() const
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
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
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}
