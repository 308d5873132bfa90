/*
 * Builds attribution events and sends them through the analytics singleton. Both senders refuse an
 * empty device id first, then replace the id with digests, so the raw id is never a parameter.
 */
#include "Networking/WMAPI/REDuzeduzezur.h"

#include "Analytics/JZAnalytics.h"
#include "Utilities/Assert.h"
#include "Utilities/Digests.h"
#include "Utilities/StringHelper.h"

namespace
{
// Not forwarded to the plain log; the back ends of flag 2 take it on the account service's source.
void SendAccountServiceEvent(const SAnalyticsEvent& event)
{
    JZAnalytics::GetInstance()->SendEvent(event, false, eAnalyticsChannel::Vyrn, 2);
}

std::string Decimal(int32_t value)
{
    return StringHelper::Format("%d", value);
}

const char* ActionName(REDuzeduzezur::CrossPromoAction action)
{
    switch (action)
    {
    case REDuzeduzezur::Viewed:
        return "viewed";
    case REDuzeduzezur::Clicked:
        return "clicked";
    default:
        return "unknown";
    }
}
} // namespace

std::string REDuzeduzezur::AdID(int32_t appID, const std::string& deviceID)
{
    // The app id is part of the hashed text, so one device has a different id in each app: app 12
    // and device "abc" hash "AD12abc". Changing the prefix or order would change the ids of known
    // devices.
    return deviceID.empty() ? std::string() : GetMD5Hex("AD" + Decimal(appID) + deviceID);
}

std::string REDuzeduzezur::AttributionID(const std::string& deviceID)
{
    // No app id goes in, so apps that pass the same device id get the same value: "abc" hashes
    // "ATTRabc" in each.
    return deviceID.empty() ? std::string() : GetMD5Hex("ATTR" + deviceID);
}

void REDuzeduzezur::send_vyrn_attribution_event(std::string deviceID, int32_t appID, int32_t skuID,
                                                std::string providerID)
{
    // The assertion's result is also the guard: when the condition fails, the function returns
    // before an event is built.
    if (!SKY_ASSERT(!deviceID.empty(), "UDID invalid for vyrn attribution"))
        return;
    SAnalyticsEvent event("attribution");
    event.AddParameter("ad_id", AdID(appID, deviceID));
    event.AddParameter("attribution_id", AttributionID(deviceID));
    event.AddParameter("provider_id", providerID);
    event.AddParameter("appid", Decimal(appID));
    event.AddParameter("skuid", Decimal(skuID));
    SendAccountServiceEvent(event);
}

void REDuzeduzezur::send_cross_promo_vyrn_attribution_event(std::string deviceID, CrossPromoAction action,
                                                            const std::string& type, int32_t sourceAppID,
                                                            int32_t sourceSkuID, int32_t targetAppID)
{
    if (!SKY_ASSERT(!deviceID.empty(), "UDID invalid for cross promo attribution"))
        return;
    SAnalyticsEvent event("crosspromotion");
    // Only the id common to the apps is sent here; the source and target app ids below tell the
    // two sides of the promotion apart.
    event.AddParameter("attribution_id", AttributionID(deviceID));
    event.AddParameter("action", ActionName(action));
    event.AddParameter("type", type);
    event.AddParameter("source_appid", Decimal(sourceAppID));
    event.AddParameter("source_skuid", Decimal(sourceSkuID));
    event.AddParameter("platform", "ios");
    event.AddParameter("target_appid", Decimal(targetAppID));
    SendAccountServiceEvent(event);
}
