/*
 * Serves UTC time in milliseconds from a replaceable source, with the system clock as fallback,
 * and parses instants and time spans from text. A CTravellingUTCClock installs itself as the
 * source while it lives and runs on from a set time at the pace of CCore::GetTime. On destruction
 * it puts back the source it replaced, so nested clocks must end in reverse order of creation.
 * Text that doesn't fit the format exactly parses to nullopt.
 */
#include "Utilities/UTCClock.h"

#include "Platform/Core.h"

#include <charconv>
#include <chrono>
#include <cmath>

namespace
{
std::mutex sourceLock;
// Both callers hold sourceLock while they use the reference.
UTCTimeSource& Source()
{
    static UTCTimeSource source;
    return source;
}

int64_t SystemUTCTimeMS()
{
    using namespace std::chrono;
    // Microseconds first, so the division truncates toward zero as the clock's contract says.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1000;
}

// A whole number of exactly the text's digits, from lowest to highest.
bool ReadDigits(const std::string& text, size_t at, size_t count, int lowest, int highest, int& value)
{
    const char* first = text.data() + at;
    const char* last = first + count;
    // std::from_chars alone would accept a leading minus sign. The caller has already checked the
    // text's length, so the range lies inside it.
    for (const char* digit = first; digit != last; ++digit)
        if (*digit < '0' || *digit > '9')
            return false;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && value >= lowest && value <= highest;
}
} // namespace

int64_t GetUTCTimeMS()
{
    // Held while the source runs, so a source must not call GetUTCTimeMS or SetUTCTimeSource
    // itself. It also means that a source being replaced has finished its last call before the
    // swap.
    std::lock_guard<std::mutex> lock(sourceLock);
    const UTCTimeSource& source = Source();
    return source ? source() : SystemUTCTimeMS();
}

UTCTimeSource SetUTCTimeSource(UTCTimeSource source)
{
    std::lock_guard<std::mutex> lock(sourceLock);
    // After the swap the parameter holds the previous source, which goes back to the caller.
    Source().swap(source);
    return source;
}

CTravellingUTCClock::CTravellingUTCClock(int64_t startMS) : m_setMS(startMS), m_setAtSeconds(CCore::GetTime())
{
    // Installed only after both time members are set, because another thread may call Now at once.
    m_replaced = SetUTCTimeSource([this] { return Now(); });
}

CTravellingUTCClock::~CTravellingUTCClock()
{
    SetUTCTimeSource(std::move(m_replaced));
}

int64_t CTravellingUTCClock::Now() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Set to 1000 and read 2.5 seconds later, it gives 3500.
    return m_setMS + std::llround((CCore::GetTime() - m_setAtSeconds) * 1000.0);
}

void CTravellingUTCClock::Set(int64_t nowMS)
{
    // Both members change under one lock, so Now can't combine a new time with an old starting
    // point.
    std::lock_guard<std::mutex> lock(m_lock);
    m_setMS = nowMS;
    m_setAtSeconds = CCore::GetTime();
}

std::optional<int64_t> ParseUTCTimeText(const std::string& text)
{
    // 2026-03-02T13:00:00Z
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Seconds stop at 59, so a leap second written as 60 is refused.
    if (!ReadDigits(text, 0, 4, 1970, 9999, year) || !ReadDigits(text, 5, 2, 1, 12, month) ||
        !ReadDigits(text, 8, 2, 1, 31, day) || !ReadDigits(text, 11, 2, 0, 23, hour) ||
        !ReadDigits(text, 14, 2, 0, 59, minute) || !ReadDigits(text, 17, 2, 0, 59, second))
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // Catches days that pass the 1 to 31 check but not the calendar, such as 30 February.
    if (!date.ok())
        return std::nullopt;
    const sys_seconds instant = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
    return duration_cast<milliseconds>(instant.time_since_epoch()).count();
}

std::optional<int64_t> ParseTimeSpanText(const std::string& text)
{
    constexpr int64_t MaxSpanMS = 100LL * 366 * 86'400'000;
    if (text.size() < 2)
        return std::nullopt;
    int64_t unitMS = 0;
    switch (text.back())
    {
    case 's': unitMS = 1000; break;
    case 'm': unitMS = 60'000; break;
    case 'h': unitMS = 3'600'000; break;
    case 'd': unitMS = 86'400'000; break;
    default: return std::nullopt;
    }
    const size_t digitsFrom = text[0] == '-' ? 1 : 0;
    const char* first = text.data() + digitsFrom;
    const char* last = text.data() + text.size() - 1;
    // Refuses "-s", which has no digits, and "--5s", whose second minus std::from_chars would
    // accept.
    if (first == last || *first < '0' || *first > '9')
        return std::nullopt;
    int64_t count = 0;
    const auto result = std::from_chars(first, last, count);
    // Dividing the limit avoids an overflow in the product: days may go up to 36600. "-2h" gives
    // -7200000.
    if (result.ec != std::errc() || result.ptr != last || count > MaxSpanMS / unitMS)
        return std::nullopt;
    return (digitsFrom ? -count : count) * unitMS;
}
