/*
 * Asks a server for the time and hands the caller either a readable time or an error. A
 * process-wide switch, shared by all instances, picks the endpoint at each request; the answer
 * comes back through OnTimeResponse.
 */
#include "Networking/WMAPI/Modules/WMModuleUtility.h"

#include "Networking/WMAPI/Impl/WMJSON.h"

namespace
{
bool useFastTime = false;
} // namespace

void WMModuleUtility::SetUseFastTime(bool on)
{
    useFastTime = on;
}

bool WMModuleUtility::GetUseFastTime()
{
    return useFastTime;
}

void WMModuleUtility::RequestTime(TimeCallback callback)
{
    const WMEndpoints::Endpoint endpoint =
        useFastTime ? WMEndpoints::TimeServer() : WMEndpoints::Endpoint(WMEndpoints::UtilityTime(), 0);
    Request(
        endpoint, WMJSON::WriteText(WMMessageUtilityTime()), HTTP_POST,
        [this](const WMError* error, WMMessageResponse reply, RequestContext context)
        { OnTimeResponse(error, std::move(reply), std::move(context)); },
        std::make_shared<TimeCaller>(std::move(callback)), -1, 0);
}

void WMModuleUtility::OnTimeResponse(const WMError* error, WMMessageResponse reply, RequestContext context)
{
    WMResponseUtilityTime time;
    const bool read = WMJSON::TryParse(time, reply.data);
    // A good reply without a time must not move the clock: it is a failed attempt.
    const WMError unreadable(kWMErrorData, "The time reply has no \"date\".\"time\"", std::string(),
                             std::string(), -1);
    // An error from the module layer is kept as it is; only an otherwise good reply gets this one.
    // It lives on this stack frame, so the caller must not keep the pointer after the call.
    if (!error && !read)
        error = &unreadable;
    const auto caller = std::dynamic_pointer_cast<TimeCaller>(context.context);
    if (caller && caller->function)
        caller->function(error, time);
}
