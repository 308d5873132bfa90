#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// What the publisher's analytics SDK is started with, in order; its secrets come from the build's
// configuration, never from the code.
struct SPublisherAnalyticsConfig
{
    int64_t gameId = 0;
    // Empty: the SDK is started without a key.
    std::string apiKey;
    std::string analyticsKey;
    std::string analyticsId;
    std::string attributionAppToken;
    std::string attributionEnvironment;
    std::string saleEventToken;
    std::string sessionEventToken;
    std::string installEventToken;
    std::string analyticsFilter;
};

// Whoever owns the bridge: it only needs to know when the SDK is ready.
struct SPublisherAnalyticsOwner
{
    bool ready = false;
};

using PublisherSettingValue = std::variant<std::string, bool>;
using PublisherSettings = std::vector<std::pair<std::string, PublisherSettingValue>>;

// The publisher's analytics SDK on this platform: a stand-in that measures and sends nothing. It
// keeps how it was started and the common properties it was handed, and reports itself ready on
// the first frame after its start. Main thread.
class CPublisherSDK
{
public:
    static constexpr const char* ReadyEvent = "PELL_API_EVENT_READY";
    using Listener = void (*)(const std::string& event);

    static void Start(int64_t gameId, const std::optional<std::string>& apiKey, const PublisherSettings& settings);
    static void SetApiEventListener(Listener listener);
    static void SetCommonProperties(const std::map<std::string, std::string>& properties);
    // One frame: a start of the frame before is reported ready.
    static void ProcessFrame();

    struct SState
    {
        bool started = false;
        bool readyReported = false;
        int64_t gameId = 0;
        std::optional<std::string> apiKey;
        PublisherSettings settings;
        std::map<std::string, std::string> commonProperties;
        Listener listener = nullptr;
    };
    static const SState& GetState();
    // Back to never started (tests).
    static void Reset();
};

// The engine's bridge to the publisher's analytics SDK: starts it with the game's configuration,
// marks its owner ready on the SDK's ready event, and keeps the common properties the SDK adds
// to every event. Nothing in this program creates one; a build that wires it to a back end sets
// the process-wide bridge. Main thread.
class PublisherAnalyticsBridge
{
public:
    // The publisher SDK's own names for the settings of the SDKs it drives.
    static constexpr const char* AttributionAppTokenKey = "attribution_app_token";
    static constexpr const char* AttributionEnvironmentKey = "attribution_environment";
    static constexpr const char* AttributionSaleEventKey = "attribution_sale_event_token";
    static constexpr const char* AttributionSessionEventKey = "attribution_session_event_token";
    static constexpr const char* AttributionInstallEventKey = "attribution_install_event_token";
    static constexpr const char* PushEnabledKey = "push_enabled";
    static constexpr const char* PushTokenCollectionKey = "push_collect_device_token";

    // Starts the SDK with the eleven settings and listens for its events.
    static PublisherAnalyticsBridge* Init(const SPublisherAnalyticsConfig& config, SPublisherAnalyticsOwner* owner);
    // The settings the SDK is started with, in order.
    static PublisherSettings BuildSettings(const SPublisherAnalyticsConfig& config);
    void OnApiEvent(const std::string& event);

    // Merge into the common properties and hand them all to the SDK; only through the process-wide
    // bridge once its owner is ready, else the log line "Not prepared" and no change.
    static void UpdateCommonProperties(const std::map<std::string, std::string>& entries);
    static void UpdateCommonProperty(const std::string& key, const std::string& value);

    // The process-wide bridge the updates go through; null unless a build sets it.
    static void SetShared(PublisherAnalyticsBridge* bridge);
    static PublisherAnalyticsBridge* GetShared();

    const std::map<std::string, std::string>& GetCommonProperties() const { return m_CommonProperties; }

private:
    explicit PublisherAnalyticsBridge(SPublisherAnalyticsOwner* owner) : m_pOwner(owner) {}
    static PublisherAnalyticsBridge* Prepared();
    void HandOver() const;

    SPublisherAnalyticsOwner* m_pOwner;
    std::map<std::string, std::string> m_CommonProperties;
};
