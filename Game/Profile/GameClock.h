#pragma once

#include "Game/Profile/ProfileRecords.h"

#include <cstdint>

class IProfileClock;

// The game clock's next value (ms), kept in the profile's timers. Play time from 0 for a new
// profile, carried over launches in "OfflineTimer", until a server time is known; from the first
// one on, the server's time less the offset fixed then, so that the clock never jumps and the
// device's date cannot move it. previousMS is the clock's value in this run, when it has started.
int64_t AdvanceGameClock(STimers& timers, bool startedThisRun, int64_t previousMS, float deltaSeconds,
                         const IProfileClock& clock);
