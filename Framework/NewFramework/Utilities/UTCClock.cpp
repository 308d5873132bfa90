#include "Utilities/UTCClock.h"

#include <chrono>
#include <mutex>

namespace
{
std::mutex sourceLock;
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
} // namespace

int64_t GetUTCTimeMS()
{
    std::lock_guard<std::mutex> lock(sourceLock);
    const UTCTimeSource& source = Source();
    return source ? source() : SystemUTCTimeMS();
}

UTCTimeSource SetUTCTimeSource(UTCTimeSource source)
{
    std::lock_guard<std::mutex> lock(sourceLock);
    Source().swap(source);
    return source;
}
