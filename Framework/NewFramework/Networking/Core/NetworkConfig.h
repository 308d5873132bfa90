#pragma once

#include "Utilities/JsonSpirit.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// Limits and timings of the realtime connections and of matchmaking. The downloaded settings
// may change them under the key "network_config"; server addresses are never taken from there.
struct SNetworkConfig
{
    double connectTimeoutS = 10.0;
    double receiveTimeoutS = 10.0;
    double keepaliveIntervalS = 2.0;
    uint32_t maxMessageBytes = 65536;
    uint32_t maxOutgoingBacklogBytes = 262144;
    uint32_t maxIncomingMessages = 4096;
    double reconnectWindowS = 30.0;
    double matchmakingRetryIntervalS = 2.0;
    uint32_t matchmakingConnectAttempts = 3;
    uint32_t matchmakingRequestAttempts = 3;
    uint32_t partnerConnectAttempts = 3;
    double failureHoldS = 6.0;
    double latencyTestIntervalS = 2.0;

    // Set by the application only, never by the downloaded settings.
    uint32_t maxDatagramBytes = 1446;
    uint32_t maxConnections = 256;

    bool operator==(const SNetworkConfig&) const = default;
};

// Holder of one configuration, read as snapshot copies from any thread. Values out of range
// are clamped and values of the wrong type ignored, each with a log line.
class CNetworkConfig
{
public:
    // The process-wide configuration that the downloaded settings feed.
    static CNetworkConfig& GetInstance();

    CNetworkConfig() = default;
    CNetworkConfig(const CNetworkConfig&) = delete;
    CNetworkConfig& operator=(const CNetworkConfig&) = delete;

    SNetworkConfig Get() const;
    // Counts the changes, so that readers can tell cheaply whether to take a new snapshot.
    uint64_t GetVersion() const { return m_version.load(std::memory_order_acquire); }

    void Set(const SNetworkConfig& config);
    void ResetToDefaults();

    // The value of "network_config": an object whose known keys replace the current values.
    void ApplyJSON(const json_spirit::mValue& networkConfig);
    // The whole settings object; only its "network_config" member is read.
    void ApplySettingsObject(const json_spirit::mObject& settings);

private:
    void Store(const SNetworkConfig& config);

    mutable std::mutex m_lock;
    SNetworkConfig m_config;
    std::atomic<uint64_t> m_version{0};
};
