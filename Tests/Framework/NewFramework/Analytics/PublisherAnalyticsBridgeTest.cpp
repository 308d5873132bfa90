/*
 * Covers how the bridge starts the publisher SDK and when it accepts common properties. Init hands
 * the configuration to the SDK, and the SDK reports back through an API event during its first
 * processed frame; from then on updates reach both the SDK and the bridge's own copy. The SDK
 * state and the shared bridge are static, so the fixture clears them around each test. A last test
 * checks the start of the attribution SDK.
 */
#include "Analytics/AttributionInit.h"
#include "Analytics/PublisherAnalyticsBridge.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
struct PublisherAnalyticsBridgeTest : testing::Test
{
    PublisherAnalyticsBridgeTest() { CPublisherSDK::Reset(); }
    ~PublisherAnalyticsBridgeTest() override
    {
        // The shared bridge was started with this fixture's owner, so it is withdrawn before that
        // owner is destroyed.
        PublisherAnalyticsBridge::SetShared(nullptr);
        CPublisherSDK::Reset();
    }

    // Each filled field has its own text, so two settings passed in the wrong places would show up
    // in the comparison.
    SPublisherAnalyticsConfig config{.gameId = 4242,
                                     .apiKey = "",
                                     .analyticsKey = "ak",
                                     .analyticsId = "aid",
                                     .attributionAppToken = "app",
                                     .attributionEnvironment = "sandbox",
                                     .saleEventToken = "sale",
                                     .sessionEventToken = "session",
                                     .installEventToken = "install",
                                     .analyticsFilter = "filter"};
    SPublisherAnalyticsOwner owner;
};
} // namespace

TEST_F(PublisherAnalyticsBridgeTest, TheSdkStartsWithItsSettingsAndAnEmptyKeyAbsent)
{
    PublisherAnalyticsBridge::Init(config, &owner);
    const CPublisherSDK::SState& sdk = CPublisherSDK::GetState();
    EXPECT_EQ(sdk.gameId, 4242);
    EXPECT_FALSE(sdk.apiKey.has_value()) << "absent, not an empty text";
    // Compared as a whole, so an extra setting fails as surely as a missing one. The two push
    // entries are booleans, not text.
    const PublisherSettings expected = {{"pell_analytics_key", std::string("ak")},
                                        {"pell_analytics_id", std::string("aid")},
                                        {PublisherAnalyticsBridge::AttributionAppTokenKey, std::string("app")},
                                        {PublisherAnalyticsBridge::AttributionEnvironmentKey, std::string("sandbox")},
                                        {PublisherAnalyticsBridge::AttributionSaleEventKey, std::string("sale")},
                                        {PublisherAnalyticsBridge::AttributionSessionEventKey, std::string("session")},
                                        {PublisherAnalyticsBridge::AttributionInstallEventKey, std::string("install")},
                                        {"auto_analytics_mode", std::string("ENABLE_ALL")},
                                        {"auto_analytics_filter", std::string("filter")},
                                        {PublisherAnalyticsBridge::PushEnabledKey, false},
                                        {PublisherAnalyticsBridge::PushTokenCollectionKey, false}};
    EXPECT_EQ(sdk.settings, expected);

    // A second Init with a key shows that the absence above came from the configuration.
    config.apiKey = "key";
    PublisherAnalyticsBridge::Init(config, &owner);
    EXPECT_EQ(CPublisherSDK::GetState().apiKey, std::optional<std::string>("key"));
}

TEST_F(PublisherAnalyticsBridgeTest, UpdatesWaitForTheReadyEventThenKeepEveryEntry)
{
    LogCapture log;
    PublisherAnalyticsBridge::UpdateCommonProperty("level", "3");
    // The counts add up over the test: one refusal without a bridge, a second before the SDK is
    // ready, and none after that.
    EXPECT_EQ(log.Count("Not prepared"), 1u) << "no bridge set";

    PublisherAnalyticsBridge* bridge = PublisherAnalyticsBridge::Init(config, &owner);
    PublisherAnalyticsBridge::SetShared(bridge);
    PublisherAnalyticsBridge::UpdateCommonProperty("level", "3");
    EXPECT_EQ(log.Count("Not prepared"), 2u) << "not ready before the SDK's first frame";
    EXPECT_TRUE(bridge->GetCommonProperties().empty());

    // An event of another name must not mark the owner ready; that happens in the SDK's first
    // frame.
    bridge->OnApiEvent("PELL_API_EVENT_OTHER");
    EXPECT_FALSE(owner.ready);
    CPublisherSDK::ProcessFrame();
    EXPECT_TRUE(owner.ready);
    PublisherAnalyticsBridge::UpdateCommonProperty("level", "3");
    // Adds to the properties already there, so level survives the arrival of mode.
    PublisherAnalyticsBridge::UpdateCommonProperties({{"mode", "coop"}});
    const std::map<std::string, std::string> both = {{"level", "3"}, {"mode", "coop"}};
    EXPECT_EQ(CPublisherSDK::GetState().commonProperties, both);
    EXPECT_EQ(bridge->GetCommonProperties(), both);
    EXPECT_EQ(log.Count("Not prepared"), 2u);
}

// The attribution SDK's start beside it: once, with the account, and the secret never kept.
TEST(AttributionInit, StartsTheSdkWithTheAccountAndKeepsNoSecret)
{
    // The list of starts is static and may already hold entries, so the test measures growth by
    // one instead of a fixed size.
    const size_t before = CAttributionSDK::GetStarts().size();
    AttributionInit::Initialise("wexmoor", "0123456789abcdefghijkl");
    const std::vector<CAttributionSDK::SStart> starts = CAttributionSDK::GetStarts();
    ASSERT_EQ(starts.size(), before + 1);
    EXPECT_EQ(starts.back().accountName, "wexmoor");
    EXPECT_TRUE(starts.back().hasDeveloperSecret);
    EXPECT_EQ(starts.back().config.environment, CAttributionSDK::DefaultConfig().environment);
}
