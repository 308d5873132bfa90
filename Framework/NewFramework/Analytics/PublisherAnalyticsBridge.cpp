/*
 * Keeps the state of the publisher SDK and connects its ready event to the bridge's owner. Init
 * creates the bridge, starts the SDK and installs a listener; the next ProcessFrame calls it,
 * which sets the owner's flag. Property updates go through the bridge given to SetShared, which
 * Init does not call, and are refused until that bridge's owner is ready.
 */
#include "Analytics/PublisherAnalyticsBridge.h"

#include "Utilities/Logger.h"

#include <memory>

namespace
{
CPublisherSDK::SState sdk;
PublisherAnalyticsBridge* sharedBridge = nullptr;
// The bridge the SDK's listener reaches: the one started last, owned here for the process.
std::unique_ptr<PublisherAnalyticsBridge> listeningBridge;
} // namespace

// A restart keeps the listener and the common properties, and makes the next frame report ready
// again.
void CPublisherSDK::Start(int64_t gameId, const std::optional<std::string>& apiKey, const PublisherSettings& settings)
{
    sdk.started = true;
    sdk.readyReported = false;
    sdk.gameId = gameId;
    sdk.apiKey = apiKey;
    sdk.settings = settings;
}

void CPublisherSDK::SetApiEventListener(Listener listener)
{
    sdk.listener = listener;
}

void CPublisherSDK::SetCommonProperties(const std::map<std::string, std::string>& properties)
{
    sdk.commonProperties = properties;
}

void CPublisherSDK::ProcessFrame()
{
    if (!sdk.started || sdk.readyReported)
        return;
    // Set before the call, so a listener that restarts the SDK gets a new ready event. With no
    // listener set by now, this start's event reaches nobody.
    sdk.readyReported = true;
    if (sdk.listener)
        sdk.listener(ReadyEvent);
}

const CPublisherSDK::SState& CPublisherSDK::GetState()
{
    return sdk;
}

void CPublisherSDK::Reset()
{
    sdk = SState();
}

PublisherSettings PublisherAnalyticsBridge::BuildSettings(const SPublisherAnalyticsConfig& config)
{
    // The type of "ENABLE_ALL" is spelled out because a bare literal can also convert to bool, the
    // variant's other alternative.
    return {{"pell_analytics_key", config.analyticsKey},
            {"pell_analytics_id", config.analyticsId},
            {AttributionAppTokenKey, config.attributionAppToken},
            {AttributionEnvironmentKey, config.attributionEnvironment},
            {AttributionSaleEventKey, config.saleEventToken},
            {AttributionSessionEventKey, config.sessionEventToken},
            {AttributionInstallEventKey, config.installEventToken},
            {"auto_analytics_mode", std::string("ENABLE_ALL")},
            {"auto_analytics_filter", config.analyticsFilter},
            {PushEnabledKey, false},
            {PushTokenCollectionKey, false}};
}

PublisherAnalyticsBridge* PublisherAnalyticsBridge::Init(const SPublisherAnalyticsConfig& config,
                                                         SPublisherAnalyticsOwner* owner)
{
    // Replaces the previous bridge, so a pointer from an earlier Init is no longer valid. The
    // constructor is private, which rules out make_unique.
    listeningBridge.reset(new PublisherAnalyticsBridge(owner));
    const std::optional<std::string> apiKey =
        config.apiKey.empty() ? std::nullopt : std::optional<std::string>(config.apiKey);
    CPublisherSDK::Start(config.gameId, apiKey, BuildSettings(config));
    // A listener is a plain function pointer, so the lambda cannot capture and finds the bridge
    // through listeningBridge.
    CPublisherSDK::SetApiEventListener([](const std::string& event) { listeningBridge->OnApiEvent(event); });
    return listeningBridge.get();
}

void PublisherAnalyticsBridge::OnApiEvent(const std::string& event)
{
    if (event == CPublisherSDK::ReadyEvent && m_pOwner)
        m_pOwner->ready = true;
}

PublisherAnalyticsBridge* PublisherAnalyticsBridge::Prepared()
{
    if (!sharedBridge || !sharedBridge->m_pOwner || !sharedBridge->m_pOwner->ready)
    {
        SKY_LOG("Not prepared");
        return nullptr;
    }
    return sharedBridge;
}

void PublisherAnalyticsBridge::HandOver() const
{
    CPublisherSDK::SetCommonProperties(m_CommonProperties);
}

void PublisherAnalyticsBridge::UpdateCommonProperties(const std::map<std::string, std::string>& entries)
{
    PublisherAnalyticsBridge* bridge = Prepared();
    if (!bridge)
        return;
    // Existing keys are overwritten and none removed: {a=1, b=2} merged with {b=3} gives {a=1,
    // b=3}. The whole map is then handed over, because the SDK replaces its own.
    for (const auto& [key, value] : entries)
        bridge->m_CommonProperties[key] = value;
    bridge->HandOver();
}

void PublisherAnalyticsBridge::UpdateCommonProperty(const std::string& key, const std::string& value)
{
    UpdateCommonProperties({{key, value}});
}

void PublisherAnalyticsBridge::SetShared(PublisherAnalyticsBridge* bridge)
{
    sharedBridge = bridge;
}

PublisherAnalyticsBridge* PublisherAnalyticsBridge::GetShared()
{
    return sharedBridge;
}
