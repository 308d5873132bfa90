#pragma once

#include "Networking/WMAPI/Modules/WMModule.h"

#include <functional>
#include <string>

// The payment module: the Apple attribution request, which hands the platform's attribution
// token to the service with the analytics session id.
class WMModulePayment : public WMModule
{
public:
    using AppleAttributionCallback = std::function<void(const WMError*, WMPaymentAppleAttributionResponse)>;
    using AppleAttributionCaller = WMRequestCaller<const WMError*, WMPaymentAppleAttributionResponse>;

    // The record's data text as jsoncpp's fast writer writes it: {"sessionid":..,"token":..}
    // (members in that order, no spaces) and a line feed, all of it signed.
    static std::string WriteAppleAttribution(const WMMessagePaymentAppleAttribution& request);

    // One POST, no retry beyond the module layer's; the callback hears the error or null.
    void RequestAppleAttribution(const WMMessagePaymentAppleAttribution& request, AppleAttributionCallback callback);
    // The reply's data is read as JSON and dropped: nothing of it reaches the caller.
    void OnAppleAttributionResponse(const WMError* error, WMMessageResponse reply, RequestContext context);
};
