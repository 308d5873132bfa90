#pragma once

#include "Networking/WMAPI/Modules/WMModule.h"

#include <functional>

// The utility module: the server's time.
class WMModuleUtility : public WMModule
{
public:
    using TimeCallback = std::function<void(const WMError*, WMResponseUtilityTime)>;
    using TimeCaller = WMRequestCaller<const WMError*, WMResponseUtilityTime>;

    // Asks for the time, from the dedicated time service while the remote switch is on, else
    // from the web API's time route. A reply without a readable time counts as failed.
    void RequestTime(TimeCallback callback);
    void OnTimeResponse(const WMError* error, WMMessageResponse reply, RequestContext context);

    // The remote settings' "use_fast_time": process-wide, off at start, read at each request.
    static void SetUseFastTime(bool on);
    static bool GetUseFastTime();
};
