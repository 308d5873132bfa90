/*
 * Checks what the attribution senders and the payment module send out. The first two tests read
 * the analytics events that the recorder queued; the third reads the HTTP request and the answers
 * handed to the callback. Each test builds its own WebApiFixture first, because the recorder and
 * the HTTP side it inspects belong to that fixture. Expected hashes and signatures are computed
 * with the program's own helpers, so the tests pin which text goes into them and not the digests
 * themselves.
 */
#include "Networking/WMAPI/Modules/WMModulePayment.h"
#include "Networking/WMAPI/REDuzeduzezur.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSecurity.h"
#include "Support/WebApiFixture.h"
#include "Utilities/Digests.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// The result points into the recorder's queue and copies nothing, so call this after the events
// are sent and keep the recorder alive while reading it.
std::vector<const SAnalyticsEvent*> Named(const AnalyticsRecorder& recorder, const std::string& name)
{
    std::vector<const SAnalyticsEvent*> found;
    for (const SAnalyticsEvent& event : recorder.queuedEvents)
        if (event.name == name)
            found.push_back(&event);
    return found;
}
} // namespace

TEST(Attribution, TheEventsCarryHashedIdsOnTheAccountServicesSource)
{
    WebApiFixture web;
    const std::string device = "2F0A9C1E-77B4-4D0E-9A51-3C8E5D7F1B20";
    REDuzeduzezur::send_vyrn_attribution_event(device, 9, 902, "NO_VYRN" + device);
    const auto attribution = Named(web.analytics, "attribution");
    ASSERT_EQ(attribution.size(), 1u);
    // The hashed texts start differently, so one device gives two unrelated ids, while provider_id
    // goes out unhashed. Comparing the whole map also catches an extra parameter.
    const std::map<std::string, std::string> expected = {{"ad_id", GetMD5Hex("AD9" + device)},
                                                         {"attribution_id", GetMD5Hex("ATTR" + device)},
                                                         {"provider_id", "NO_VYRN" + device},
                                                         {"appid", "9"},
                                                         {"skuid", "902"}};
    EXPECT_EQ(attribution[0]->parameters, expected);
    // back() is the latest entry, so this check has to stand before the cross promotion events are
    // sent.
    EXPECT_EQ(web.analytics.sourceIndices.back(), 2) << "channel 7 is the account service's source";
    EXPECT_TRUE(web.analytics.loggedEvents.empty()) << "not forwarded to the log";

    struct SCase
    {
        int32_t action;
        const char* text;
    };
    // The cast lets a bare number through: 2 takes the same path as 0 and 1 and comes out as
    // "unknown".
    for (const SCase c : {SCase{0, "viewed"}, SCase{1, "clicked"}, SCase{2, "unknown"}})
        REDuzeduzezur::send_cross_promo_vyrn_attribution_event(
            device, static_cast<REDuzeduzezur::CrossPromoAction>(c.action), "banner", 9, 902, 12);
    const auto promotions = Named(web.analytics, "crosspromotion");
    ASSERT_EQ(promotions.size(), 3u);
    EXPECT_EQ(promotions[2]->parameters.at("action"), "unknown");
    EXPECT_EQ(promotions[1]->parameters.at("action"), "clicked");
    // The attribution_id is the same hash as in the attribution event above, so both events of one
    // device can be matched.
    EXPECT_EQ(promotions[0]->parameters,
              (std::map<std::string, std::string>{{"attribution_id", GetMD5Hex("ATTR" + device)},
                                                  {"action", "viewed"},
                                                  {"type", "banner"},
                                                  {"source_appid", "9"},
                                                  {"source_skuid", "902"},
                                                  {"platform", "ios"},
                                                  {"target_appid", "12"}}));
}

TEST(Attribution, AnEmptyDeviceIdAssertsAndSendsNothing)
{
    WebApiFixture web;
    REDuzeduzezur::send_vyrn_attribution_event("", 9, 902, "");
    REDuzeduzezur::send_cross_promo_vyrn_attribution_event("", REDuzeduzezur::Viewed, "banner", 9, 902, 12);
    EXPECT_TRUE(Named(web.analytics, "attribution").empty());
    EXPECT_TRUE(Named(web.analytics, "crosspromotion").empty());
    // The rejected calls show up as events of their own, in call order, and the first one does not
    // keep the second from running.
    const auto asserts = Named(web.analytics, "WMAssert");
    ASSERT_EQ(asserts.size(), 2u);
    EXPECT_EQ(asserts[0]->parameters.at("message"), "UDID invalid for vyrn attribution");
    EXPECT_EQ(asserts[1]->parameters.at("message"), "UDID invalid for cross promo attribution");
}

TEST(Attribution, TheAppleRequestSignsItsDataTextWithTheLineFeed)
{
    WebApiFixture web;
    WMMessagePaymentAppleAttribution request;
    request.token = "tok\"en";
    request.sessionid = "1700000000";
    // The quote in the token is escaped, and sessionid comes first although token was set first.
    // The line feed is part of the text that gets signed.
    const std::string text = R"({"sessionid":"1700000000","token":"tok\"en"})"
                             "\n";
    EXPECT_EQ(WMModulePayment::WriteAppleAttribution(request), text);

    std::vector<std::optional<WMError>> answers;
    // A null error means success and is stored as an empty optional; the response itself is not
    // looked at.
    const auto record = [&](const WMError* error, WMPaymentAppleAttributionResponse)
    { answers.push_back(error ? std::optional<WMError>(*error) : std::nullopt); };
    WMModulePayment& payment = *WMManager::GetInstance()->GetPaymentModule();
    EXPECT_EQ(&payment, WMManager::GetInstance()->GetPaymentModule()) << "made once";
    payment.RequestAppleAttribution(request, record);
    ASSERT_EQ(web.http.Sent().size(), 1u);
    EXPECT_EQ(web.http.Sent()[0].url, std::string(WebApiFixture::BaseURL) + "/payment/apple/attribution");
    const json_spirit::mObject envelope = web.SentEnvelope(0);
    EXPECT_EQ(envelope.at("data").get_str(), text);
    // The nonce is read back from the envelope, so the check holds whatever nonce the request
    // drew.
    EXPECT_EQ(envelope.at("sig").get_str(),
              WMSecurity::Sign("", WebApiFixture::ClientKey, text, envelope.at("nonce").get_str()));
    web.Answer(200, WebApiFixture::SignedReply("not json"));
    payment.RequestAppleAttribution(request, record);
    web.Answer(400, WebApiFixture::ErrorReply("ERR_TOKEN", "bad token"));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[0].has_value()) << "a signed reply succeeds whatever its data";
    ASSERT_TRUE(answers[1].has_value());
    EXPECT_EQ(answers[1]->code, kWMErrorServer);
    EXPECT_EQ(answers[1]->reason, "bad token");
    EXPECT_EQ(web.http.Sent().size(), 2u) << "no retry";
}
