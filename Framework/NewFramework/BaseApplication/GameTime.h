#pragma once

#include <cstdint>

// The frame's time record, passed by reference to every process, input and per-frame call.
struct GameTime
{
    float deltaSeconds = 0.0f;  // seconds since the previous frame
    double totalSeconds = 0.0;  // running sum of the deltas
    bool flag = false;
    int64_t wallClock = 0;      // calendar seconds, refreshed every frame
    int64_t appTimeBase = 0;    // owned by the application subclass
    int64_t appTimeMs = 0;      // owned by the application subclass
};
