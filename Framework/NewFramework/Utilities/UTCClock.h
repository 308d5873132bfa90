#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// The device's UTC clock in milliseconds since 1970: the system's clock, or the source a test
// or a time-travelling run puts in its place. Any thread.
int64_t GetUTCTimeMS();

// Milliseconds since 1970 UTC; the system's clock when empty.
using UTCTimeSource = std::function<int64_t()>;

// Puts the source under GetUTCTimeMS and returns the one it replaces.
UTCTimeSource SetUTCTimeSource(UTCTimeSource source);

// A device clock set to an instant, for runs that travel in time: from there it runs on with
// CCore::GetTime, so with the wall clock, or with the launcher's synthetic clock, which moves by the
// fixed frame time on each frame and not at all while frames are held. While it lives it is the
// source under GetUTCTimeMS. Any thread.
class CTravellingUTCClock
{
public:
    explicit CTravellingUTCClock(int64_t startMS);
    ~CTravellingUTCClock();
    CTravellingUTCClock(const CTravellingUTCClock&) = delete;
    CTravellingUTCClock& operator=(const CTravellingUTCClock&) = delete;

    int64_t Now() const;
    // The clock reads this now and runs on from there.
    void Set(int64_t nowMS);

private:
    mutable std::mutex m_lock;
    int64_t m_setMS = 0;
    double m_setAtSeconds = 0.0;
    UTCTimeSource m_replaced;
};

// "YYYY-MM-DDThh:mm:ssZ" (UTC, whole seconds) in milliseconds since 1970; nothing for any other
// text or a date that does not exist.
std::optional<int64_t> ParseUTCTimeText(const std::string& text);

// A signed span of whole seconds, minutes, hours or days ("90m", "25h", "-2d", "30s") in
// milliseconds; nothing for any other text or a span beyond 100 years.
std::optional<int64_t> ParseTimeSpanText(const std::string& text);
