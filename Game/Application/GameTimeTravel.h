#pragma once

#include "Utilities/UTCClock.h"

#include <cstdint>
#include <memory>
#include <string>

class IHttpRequestManager;
struct STimers;

// Offline, a forward jump of the device clock is added once to the game clock (and so to the
// profile's "OfflineTimer"); a backward jump moves nothing. A clock that follows a synced server
// time moves with the jump by itself, since the server's offset stays.
void JumpGameClock(STimers& timers, bool startedThisRun, int64_t& gameClockMS, int64_t jumpMS, bool synced);

// Time travel for a run (the launcher's --clock and the script's clock steps): the device clock
// set to an instant and moved by jumps. A jump moves device and server time alike. With the local
// server, the server's clock travels along: it starts at the same instant (the launcher's part)
// and every jump is posted to its clock knob. Main thread.
class CGameTimeTravel
{
public:
    // controlURL: the local server's knob route, empty without one.
    CGameTimeTravel(int64_t startMS, IHttpRequestManager* http, std::string controlURL);

    int64_t Now() const { return m_Clock.Now(); }
    // Sets the device clock to the instant; returns the jump (ms, negative for backward).
    int64_t TravelTo(int64_t nowMS);

private:
    void PostServerClock(int64_t nowMS);

    CTravellingUTCClock m_Clock;
    IHttpRequestManager* m_pHttp;
    std::string m_ControlURL;
};
