/*
 * Turns the failure of a web-API operation into a record, its text form and an analytics event;
 * sending the event is a separate call that neither creating nor printing a record makes.
 */
#include "Networking/WMAPI/WMError.h"

#include "Analytics/JZAnalytics.h"
#include "Utilities/StringHelper.h"

// The parameters run reason, type, fix while the fields and the printed text put type before
// reason; swapped arguments would still compile.
WMError::WMError(int32_t code, std::string reason, std::string type, std::string fix, int32_t httpStatus)
    : code(code), type(std::move(type)), reason(std::move(reason)), fix(std::move(fix)),
      httpStatus(httpStatus)
{
}

std::string WMError::ToString() const
{
    return StringHelper::Format("Code: %d\nType: %s\nReason: %s\nFix: %s", code, type, reason, fix);
}

void SendWMNetworkingError(const char* type, const std::string& info, const std::string& url)
{
    SAnalyticsEvent event("WMNetworkingError");
    event.AddParameter("type", type);
    event.AddParameter("info", info);
    event.AddParameter("url", url);
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Framework, 2);
}
