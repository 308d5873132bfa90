/*
 * Checks how CNetworkConfig turns JSON and records set from code into a usable SNetworkConfig.
 * Values out of range are clamped and values of the wrong type are ignored, each with a log line
 * that the tests look for through LogCapture. Expected results are written as edits to a default
 * SNetworkConfig, so the other tests lean on the literal defaults checked first. Later input is
 * layered over earlier input until ResetToDefaults.
 */
#include "Networking/Core/NetworkConfig.h"
#include "Support/LogCapture.h"
#include "Support/TestJson.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
} // namespace

TEST(NetworkConfigTest, DefaultsAreTheDocumentedOnes)
{
    CNetworkConfig config;
    SNetworkConfig values = config.Get();
    EXPECT_EQ(values.connectTimeoutS, 10.0);
    EXPECT_EQ(values.receiveTimeoutS, 10.0);
    EXPECT_EQ(values.keepaliveIntervalS, 2.0);
    EXPECT_EQ(values.maxMessageBytes, 65536u);
    EXPECT_EQ(values.maxOutgoingBacklogBytes, 262144u);
    EXPECT_EQ(values.maxIncomingMessages, 4096u);
    EXPECT_EQ(values.reconnectWindowS, 30.0);
    EXPECT_EQ(values.matchmakingRetryIntervalS, 2.0);
    EXPECT_EQ(values.matchmakingConnectAttempts, 3u);
    EXPECT_EQ(values.matchmakingRequestAttempts, 3u);
    EXPECT_EQ(values.partnerConnectAttempts, 3u);
    EXPECT_EQ(values.failureHoldS, 6.0);
    EXPECT_EQ(values.latencyTestIntervalS, 2.0);
    EXPECT_EQ(values.maxDatagramBytes, 1446u);
    EXPECT_EQ(values.maxConnections, 256u);
}

TEST(NetworkConfigTest, JsonInputsGiveTheseValues)
{
    struct Case
    {
        const char* json;
        // Edits a default record into the expected result; an empty function means the input must
        // leave the defaults alone.
        std::function<void(SNetworkConfig&)> expect;
        const char* logged; // "" when nothing is logged
    };
    // A number out of range moves to the nearest bound: 0.5 becomes 1, and -5 becomes 64 even
    // though the field is unsigned. A wrong type keeps the default instead, and 2048.0 counts as
    // wrong for an integer field.
    const Case cases[] = {
        {R"({})", [](SNetworkConfig&) {}, ""},
        {R"({"connect_timeout_s": 5})", [](SNetworkConfig& c) { c.connectTimeoutS = 5; }, ""},
        {R"({"connect_timeout_s": 2.5, "max_message_bytes": 2048, "reconnect_window_s": 0})",
         [](SNetworkConfig& c)
         {
             c.connectTimeoutS = 2.5;
             c.maxMessageBytes = 2048;
             c.reconnectWindowS = 0;
         },
         ""},
        {R"({"connect_timeout_s": 0.5})", [](SNetworkConfig& c) { c.connectTimeoutS = 1; },
         "\"connect_timeout_s\" = 0.5 is outside 1..60; using 1"},
        {R"({"max_message_bytes": 99999999999})", [](SNetworkConfig& c) { c.maxMessageBytes = 1048576; },
         "outside"},
        {R"({"max_incoming_messages": -5})", [](SNetworkConfig& c) { c.maxIncomingMessages = 64; },
         "outside"},
        {R"({"connect_timeout_s": "5"})", [](SNetworkConfig&) {},
         "\"connect_timeout_s\" should be a number, not str"},
        {R"({"max_message_bytes": 2048.0})", [](SNetworkConfig&) {},
         "\"max_message_bytes\" should be an integer, not real"},
        {R"({"partner_connect_attempts": null})", [](SNetworkConfig&) {}, "not null"},
        {R"({"receive_timeout_s": 2})",
         [](SNetworkConfig& c)
         {
             // Half of 2 is 1, so the default keepalive interval of 2 is lowered to 1 although the
             // JSON never names it.
             c.receiveTimeoutS = 2;
             c.keepaliveIntervalS = 1;
         },
         "above half of \"receive_timeout_s\""},
        {R"({"unknown_key": 1, "max_datagram_bytes": 20, "max_connections": 1})", [](SNetworkConfig&) {}, ""},
        {R"([1, 2])", [](SNetworkConfig&) {}, "expected an object, not array"},
        {R"("text")", [](SNetworkConfig&) {}, "expected an object, not str"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        // Created anew for each row, before the config, so lines logged for one row cannot satisfy
        // another.
        LogCapture log;
        CNetworkConfig config;
        config.ApplyJSON(ParseJson(c.json));
        SNetworkConfig expected;
        c.expect(expected);
        EXPECT_EQ(config.Get(), expected);
        // An empty string demands a silent run, which also proves that unknown keys,
        // max_datagram_bytes and max_connections are passed over without a log line.
        if (*c.logged)
            EXPECT_TRUE(log.Contains(c.logged));
        else
            EXPECT_TRUE(log.Lines().empty());
    }
}

TEST(NetworkConfigTest, LaterSettingsKeepWhatTheyDoNotName)
{
    CNetworkConfig config;
    uint64_t version = config.GetVersion();
    config.ApplyJSON(ParseJson(R"({"connect_timeout_s": 4})"));
    // Only the object under "network_config" is applied; the connect timeout of 4 set before it
    // must survive.
    config.ApplySettingsObject(
        ParseJson(R"({"network_config": {"receive_timeout_s": 20}, "other": 1})").get_obj());
    // The key must match exactly: this 30 is ignored and the receive timeout stays 20.
    config.ApplySettingsObject(ParseJson(R"({"no_network_config": {"receive_timeout_s": 30}})").get_obj());
    EXPECT_EQ(config.Get().connectTimeoutS, 4);
    EXPECT_EQ(config.Get().receiveTimeoutS, 20);
    EXPECT_GT(config.GetVersion(), version);

    config.ResetToDefaults();
    EXPECT_EQ(config.Get(), SNetworkConfig());
}

TEST(NetworkConfigTest, SetClampsRecordsFromCode)
{
    LogCapture log;
    CNetworkConfig config;
    SNetworkConfig values;
    values.maxDatagramBytes = 5;
    // NaN compares false with every bound, so an ordinary range test would not catch it. It ends
    // as 0.25, not as the default of 2.
    values.keepaliveIntervalS = std::numeric_limits<double>::quiet_NaN();
    config.Set(values);
    // 13 is one byte more than the 12-byte header that DatagramFraming puts before a message.
    EXPECT_EQ(config.Get().maxDatagramBytes, 13u);
    EXPECT_EQ(config.Get().keepaliveIntervalS, 0.25);
    EXPECT_TRUE(log.Contains("\"keepalive_interval_s\" is not a number"));
}
