#pragma once

#include <cstdint>
#include <string>

// The account service's attribution facts, sent as analytics events (channel 7, the account
// service's source). The device id leaves only as MD5 digests behind a fixed prefix.
namespace REDuzeduzezur
{
enum CrossPromoAction : int32_t
{
    Viewed = 0,
    Clicked = 1,
};

// Lower-case hex MD5 of "AD", the app id in decimal and the device id; empty for an empty id.
std::string AdID(int32_t appID, const std::string& deviceID);
// Lower-case hex MD5 of "ATTR" and the device id; empty for an empty id.
std::string AttributionID(const std::string& deviceID);

// "attribution": the installation's ids, the provider, app and SKU. An empty device id asserts
// "UDID invalid for vyrn attribution" and sends nothing.
void send_vyrn_attribution_event(std::string deviceID, int32_t appID, int32_t skuID, std::string providerID);
// "crosspromotion": a sibling app's promotion viewed or clicked ("unknown" for another action).
// An empty device id asserts "UDID invalid for cross promo attribution" and sends nothing.
void send_cross_promo_vyrn_attribution_event(std::string deviceID, CrossPromoAction action,
                                             const std::string& type, int32_t sourceAppID, int32_t sourceSkuID,
                                             int32_t targetAppID);
} // namespace REDuzeduzezur
