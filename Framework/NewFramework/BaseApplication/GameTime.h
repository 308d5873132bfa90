#pragma once

#include <cstdint>

// The frame's time record, passed by reference to every process, input and per-frame call.
struct GameTime
{
    float deltaSeconds = 0.0f;  // seconds since the previous frame
    double totalSeconds = 0.0;  // running sum of the deltas
    bool flag = false;
    int64_t wallClock = 0;      // calendar seconds, refreshed every frame
    // Kept by the application subclass: the game's debug time offset and its game clock (ms).
    int64_t m_DebugTimeMS = 0;
    int64_t m_GameClockMS = 0;
};
