/*
 * Sends the Apple attribution message as one signed POST and reports only success or failure. The
 * caller's function travels in the request's context until the module layer hands the reply to
 * OnAppleAttributionResponse.
 */
#include "Networking/WMAPI/Modules/WMModulePayment.h"

#include <json/json.h>

#include <memory>

std::string WMModulePayment::WriteAppleAttribution(const WMMessagePaymentAppleAttribution& request)
{
    Json::Value object(Json::objectValue);
    object["sessionid"] = request.sessionid;
    object["token"] = request.token;
    Json::StreamWriterBuilder compact;
    // Empty indentation puts the object on one line without spaces; this writer ends without a
    // line feed, so one is appended below.
    compact["indentation"] = "";
    return Json::writeString(compact, object) + "\n";
}

void WMModulePayment::RequestAppleAttribution(const WMMessagePaymentAppleAttribution& request,
                                              AppleAttributionCallback callback)
{
    RequestPath(
        WMEndpoints::PaymentAppleAttribution(), WriteAppleAttribution(request), HTTP_POST,
        [this](const WMError* error, WMMessageResponse reply, RequestContext context)
        { OnAppleAttributionResponse(error, std::move(reply), std::move(context)); },
        std::make_shared<AppleAttributionCaller>(std::move(callback)), -1, 0);
}

void WMModulePayment::OnAppleAttributionResponse(const WMError* error, WMMessageResponse reply,
                                                 RequestContext context)
{
    Json::Value ignored;
    std::string problems;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    // The parse result is not looked at: an unreadable body does not turn a success into an error.
    reader->parse(reply.data.data(), reply.data.data() + reply.data.size(), &ignored, &problems);
    // The cast gives null for a missing context or one of another type, and then nobody is called.
    const auto caller = std::dynamic_pointer_cast<AppleAttributionCaller>(context.context);
    if (caller && caller->function)
        caller->function(error, WMPaymentAppleAttributionResponse());
}
