#pragma once

#include <cstdint>
#include <functional>

// The device's UTC clock in milliseconds since 1970: the system's clock, or the source a test
// or a time-travelling run puts in its place. Any thread.
int64_t GetUTCTimeMS();

// Milliseconds since 1970 UTC; the system's clock when empty.
using UTCTimeSource = std::function<int64_t()>;

// Puts the source under GetUTCTimeMS and returns the one it replaces.
UTCTimeSource SetUTCTimeSource(UTCTimeSource source);
