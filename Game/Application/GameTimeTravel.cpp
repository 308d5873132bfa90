/*
 * Moves the device clock in jumps and carries the game's timers and a local server along. TravelTo
 * measures the jump against the old instant, sets the clock and posts the new instant as JSON. The
 * returned jump is meant for JumpGameClock, which adds it to the timers when no synced server time
 * does so.
 */
#include "Game/Application/GameTimeTravel.h"

#include "Game/Profile/ProfileRecords.h"
#include "Networking/Http/HttpCallback.h"
#include "Networking/Http/HttpRequestManager.h"
#include "Utilities/Logger.h"

// With an unsynced jump of 5000 ms an OfflineTimer of 1000 becomes 6000; the game clock moves by
// the same 5000 only if it has already started in this run.
void JumpGameClock(STimers& timers, bool startedThisRun, int64_t& gameClockMS, int64_t jumpMS, bool synced)
{
    if (synced || jumpMS <= 0)
        return;
    if (startedThisRun)
        gameClockMS += jumpMS;
    timers.OfflineTimer += jumpMS;
}

CGameTimeTravel::CGameTimeTravel(int64_t startMS, IHttpRequestManager* http, std::string controlURL)
    : m_Clock(startMS), m_pHttp(http), m_ControlURL(std::move(controlURL))
{
    SKY_LOG("Time travel: the device clock starts at %lld ms", static_cast<long long>(startMS));
}

int64_t CGameTimeTravel::TravelTo(int64_t nowMS)
{
    // Read before Set, or the jump would come out as 0.
    const int64_t jump = nowMS - m_Clock.Now();
    m_Clock.Set(nowMS);
    SKY_LOG("Time travel: the device clock jumps %lld ms to %lld ms", static_cast<long long>(jump),
            static_cast<long long>(nowMS));
    PostServerClock(nowMS);
    return jump;
}

void CGameTimeTravel::PostServerClock(int64_t nowMS)
{
    if (m_ControlURL.empty() || !m_pHttp)
        return;
    SHttpRequest request;
    request.url = m_ControlURL;
    request.method = HTTP_POST;
    request.contentType = HTTP_CONTENT_JSON;
    request.body = "{\"time_ms\":" + std::to_string(nowMS) + "}";
    std::shared_ptr<HttpCallbackFunctor> answer = HttpCallbackFunctor::Create(
        [](const SHttpRequest& reply)
        {
            if (reply.httpStatus != 200)
                SKY_LOG("Time travel: the local server's clock knob answered %lld",
                        static_cast<long long>(reply.httpStatus));
        });
    // A result of 0 means the request was not taken, so the callback has to be released here.
    if (m_pHttp->SendRequest(request, answer.get()) == 0)
    {
        HttpCallbackFunctor::ReleaseUndelivered(answer.get());
        SKY_LOG("Time travel: the local server's clock knob cannot be reached");
    }
}
