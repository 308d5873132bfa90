/*
 * Keeps the network settings inside their ranges and publishes them as whole snapshots. A table
 * ties each JSON key to a struct member, and both the validation and the reading of downloaded
 * values loop over it. ApplyJSON copies the current values, overwrites those it finds and hands
 * the result to Set, which validates everything and stores it under the lock. Each store also
 * raises the version that readers compare. ResetToDefaults stores the struct's own initial values
 * directly.
 */
#include "Networking/Core/NetworkConfig.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// One setting: its key, whether the downloaded settings may set it, and its range.
struct SField
{
    const char* key;
    bool remote;
    double min;
    double max;
    // The table's builders set one of these two member pointers and leave the other null; the null
    // one tells which type the setting has.
    double SNetworkConfig::*seconds;
    uint32_t SNetworkConfig::*count;

    bool IsInteger() const { return count != nullptr; }
    double Read(const SNetworkConfig& config) const
    {
        // A double holds every uint32_t exactly, so a count passes through Clamp and back
        // unchanged.
        return IsInteger() ? static_cast<double>(config.*count) : config.*seconds;
    }
    // A count loses its fraction in the cast. Callers clamp first, because converting a double
    // outside the uint32_t range is undefined.
    void Write(SNetworkConfig& config, double value) const
    {
        if (IsInteger())
            config.*count = static_cast<uint32_t>(value);
        else
            config.*seconds = value;
    }
};

// Settings in seconds are all open to the downloaded settings, hence the fixed true.
constexpr SField Seconds(const char* key, double min, double max, double SNetworkConfig::*member)
{
    return {key, true, min, max, member, nullptr};
}

constexpr SField Count(const char* key, bool remote, double min, double max, uint32_t SNetworkConfig::*member)
{
    return {key, remote, min, max, nullptr, member};
}

// Both ends of a range are allowed values. A new setting needs a row here to be validated or read
// from JSON.
const SField Fields[] = {
    Seconds("connect_timeout_s", 1, 60, &SNetworkConfig::connectTimeoutS),
    Seconds("receive_timeout_s", 2, 120, &SNetworkConfig::receiveTimeoutS),
    Seconds("keepalive_interval_s", 0.25, 30, &SNetworkConfig::keepaliveIntervalS),
    Count("max_message_bytes", true, 1024, 1048576, &SNetworkConfig::maxMessageBytes),
    Count("max_outgoing_backlog_bytes", true, 16384, 16777216, &SNetworkConfig::maxOutgoingBacklogBytes),
    Count("max_incoming_messages", true, 64, 65536, &SNetworkConfig::maxIncomingMessages),
    Seconds("reconnect_window_s", 0, 600, &SNetworkConfig::reconnectWindowS),
    Seconds("matchmaking_retry_interval_s", 0.5, 30, &SNetworkConfig::matchmakingRetryIntervalS),
    Count("matchmaking_connect_attempts", true, 1, 10, &SNetworkConfig::matchmakingConnectAttempts),
    Count("matchmaking_request_attempts", true, 1, 10, &SNetworkConfig::matchmakingRequestAttempts),
    Count("partner_connect_attempts", true, 1, 10, &SNetworkConfig::partnerConnectAttempts),
    Seconds("failure_hold_s", 5.5, 60, &SNetworkConfig::failureHoldS),
    Seconds("latency_test_interval_s", 0.5, 60, &SNetworkConfig::latencyTestIntervalS),
    // A datagram must hold its header and one byte, and fit in one UDP payload.
    Count("max_datagram_bytes", false, 13, 65507, &SNetworkConfig::maxDatagramBytes),
    Count("max_connections", false, 1, 65536, &SNetworkConfig::maxConnections),
};

double Clamp(const SField& field, double value)
{
    // NaN compares false with everything, so std::clamp would let it through; it becomes the
    // minimum instead.
    if (std::isnan(value))
    {
        CLogger::GetInstance()->Log("network_config: \"%s\" is not a number; using %g", field.key, field.min);
        return field.min;
    }
    double clamped = std::clamp(value, field.min, field.max);
    if (clamped != value)
        CLogger::GetInstance()->Log("network_config: \"%s\" = %g is outside %g..%g; using %g", field.key,
                                    value, field.min, field.max, clamped);
    return clamped;
}

// Every field in its range, and keepalives at least twice per receive time-out.
SNetworkConfig Validated(SNetworkConfig config)
{
    for (const SField& field : Fields)
        field.Write(config, Clamp(field, field.Read(config)));
    // The loop has already put the receive time-out in 2..120, so its half is at least 1 and
    // cannot push the keepalive interval below its own minimum of 0.25. With a time-out of 10, an
    // interval of 8 becomes 5.
    double keepaliveLimit = config.receiveTimeoutS / 2;
    if (config.keepaliveIntervalS > keepaliveLimit)
    {
        CLogger::GetInstance()->Log("network_config: \"keepalive_interval_s\" = %g is above half of "
                                    "\"receive_timeout_s\"; using %g",
                                    config.keepaliveIntervalS, keepaliveLimit);
        config.keepaliveIntervalS = keepaliveLimit;
    }
    return config;
}

// The JSON value as a number for the field, or false with a log line when its type is wrong.
bool NumberFor(const SField& field, const json_spirit::mValue& value, double& out)
{
    // A seconds field takes 5 as well as 5.0, but a count refuses a real even when it is whole,
    // such as 3.0.
    bool accepted = value.type() == json_spirit::int_type ||
                    (!field.IsInteger() && value.type() == json_spirit::real_type);
    if (!accepted)
    {
        CLogger::GetInstance()->Log("network_config: \"%s\" should be %s, not %s; ignored", field.key,
                                    field.IsInteger() ? "an integer" : "a number",
                                    json_spirit::type_name(value.type()));
        return false;
    }
    // A value too large for int64 is read as unsigned, so it keeps its size and is later clamped
    // to the maximum.
    if (value.is_uint64())
        out = static_cast<double>(value.get_uint64());
    else if (value.type() == json_spirit::int_type)
        out = static_cast<double>(value.get_int64());
    else
        out = value.get_real();
    return true;
}
} // namespace

CNetworkConfig& CNetworkConfig::GetInstance()
{
    // Created on the first call, which C++ makes thread-safe, and not deleted, so the reference
    // stays valid while other statics are destroyed at exit.
    static CNetworkConfig* instance = new CNetworkConfig();
    return *instance;
}

SNetworkConfig CNetworkConfig::Get() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_config;
}

void CNetworkConfig::Store(const SNetworkConfig& config)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_config = config;
    // Raised after the copy and still under the lock: a reader that sees the new number and then
    // calls Get receives this configuration or a later one. Storing equal values counts as a
    // change too.
    m_version.fetch_add(1, std::memory_order_acq_rel);
}

void CNetworkConfig::Set(const SNetworkConfig& config)
{
    Store(Validated(config));
}

void CNetworkConfig::ResetToDefaults()
{
    Store(SNetworkConfig());
}

void CNetworkConfig::ApplyJSON(const json_spirit::mValue& networkConfig)
{
    if (networkConfig.type() != json_spirit::obj_type)
    {
        CLogger::GetInstance()->Log("network_config: expected an object, not %s; ignored",
                                    json_spirit::type_name(networkConfig.type()));
        return;
    }
    // Starting from the current values lets a partial object change only the keys it names.
    SNetworkConfig config = Get();
    const json_spirit::mObject& members = networkConfig.get_obj();
    for (const SField& field : Fields)
    {
        auto found = members.find(field.key);
        double value;
        // The order of the tests matters: value is set only once NumberFor has answered true. Keys
        // that are unknown or not remote are passed over without a log line.
        if (field.remote && found != members.end() && NumberFor(field, found->second, value))
            field.Write(config, Clamp(field, value));
    }
    // Set checks the values together, which clamping one by one cannot. If only a receive time-out
    // of 3 is downloaded while the keepalive interval is 2, the interval drops to 1.5.
    Set(config);
}

void CNetworkConfig::ApplySettingsObject(const json_spirit::mObject& settings)
{
    auto found = settings.find("network_config");
    if (found != settings.end())
        ApplyJSON(found->second);
}
