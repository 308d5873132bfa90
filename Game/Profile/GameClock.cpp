/*
 * Moves the game clock on by one step, from the server time when it is synced and from the frame's
 * seconds otherwise, and stores the result for the next call.
 */
#include "Game/Profile/GameClock.h"

#include "Game/Profile/ProfileClock.h"

int64_t AdvanceGameClock(STimers& timers, bool startedThisRun, int64_t previousMS, float deltaSeconds,
                         const IProfileClock& clock)
{
    int64_t gameClock = 0;
    if (clock.IsServerTimeSynced())
    {
        const int64_t server = clock.GetServerTimeMs();
        if (!timers.SeenServerTime)
        {
            // With 5000 ms played and a server time of 1000000 the offset becomes 995000, so this
            // call returns 5000 and one at 1000016 returns 5016.
            timers.FirstServerTime = server - timers.OfflineTimer;
            timers.SeenServerTime = true;
        }
        gameClock = server - timers.FirstServerTime;
    }
    else
        gameClock = (startedThisRun ? previousMS : timers.OfflineTimer) +
                    static_cast<int64_t>(deltaSeconds * 1000.0f);
    timers.OfflineTimer = gameClock;
    return gameClock;
}
