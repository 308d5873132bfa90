#pragma once

#include <cstdint>
#include <ctime>

// The clocks the profile spaces its saves with and stamps its records with, and the device's
// calendar. The game uses the system's; tests install their own.
class IProfileClock
{
public:
    virtual ~IProfileClock() = default;

    // Seconds that never step back, whatever the device's date does.
    virtual double GetMonotonicSeconds() const = 0;
    // UTC milliseconds corrected by the server; the device's own time until the server answered.
    virtual int64_t GetServerTimeMs() const = 0;
    virtual bool IsServerTimeSynced() const = 0;
    virtual int64_t GetDeviceUtcSeconds() const = 0;
    // The local date and time of a UTC instant, and the UTC instant of a local date and time
    // (whose fields may run over their ranges, as with mktime).
    virtual std::tm ToLocalTime(int64_t utcSeconds) const = 0;
    virtual int64_t FromLocalTime(std::tm local) const = 0;
};

// The engine's monotonic clock, the web-API manager's server time and the device's UTC clock and
// calendar.
class CSystemProfileClock : public IProfileClock
{
public:
    double GetMonotonicSeconds() const override;
    int64_t GetServerTimeMs() const override;
    bool IsServerTimeSynced() const override;
    int64_t GetDeviceUtcSeconds() const override;
    std::tm ToLocalTime(int64_t utcSeconds) const override;
    int64_t FromLocalTime(std::tm local) const override;
};
