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
