/*
 * Feeds hand-written routing tables, in the layout of Linux's /proc/net/route and
 * /proc/net/ipv6_route, to ReachabilityFromRoutes and checks the state it derives. Two helpers
 * build one table line each, so the result does not depend on the routes of the machine that runs
 * the test.
 */
#include "Platform/Linux/NetworkReachability.h"

#include <gtest/gtest.h>

namespace
{
const std::string Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

std::string V4(const std::string& interface, const std::string& destination, const std::string& flags,
               const std::string& mask)
{
    return interface + "\t" + destination + "\t010200C0\t" + flags + "\t0\t0\t0\t" + mask + "\t0\t0\t0\n";
}

std::string V6(const std::string& destination, const std::string& prefix, const std::string& flags,
               const std::string& interface)
{
    return destination + " " + prefix + " " + std::string(32, '0') + " 00 " + std::string(32, '0') +
           " 00000400 00000002 00000000 " + flags + "     " + interface + "\n";
}

const std::string AnyV6(32, '0');
} // namespace

TEST(NetworkReachability, StateFromTheRoutingTables)
{
    // Flag bit 1 means up and bit 2 means through a gateway, so 0003 is a default route in use and
    // 0002 the same route while down. The damaged lines have too few fields, or flags that are not
    // hex.
    const struct
    {
        const char* name;
        std::string v4, v6;
        int32_t expected;
    } cases[] = {
        {"wired default route", Header + V4("eth0", "00000000", "0003", "00000000"), "", REACHABILITY_WIFI},
        {"wireless default route", Header + V4("wlp2s0", "00000000", "0003", "00000000"), "", REACHABILITY_WIFI},
        {"cellular modem", Header + V4("wwan0", "00000000", "0003", "00000000"), "", REACHABILITY_WWAN},
        {"only a local subnet", Header + V4("eth0", "000200C0", "0001", "00FFFFFF"), "", REACHABILITY_NONE},
        {"default route that is down", Header + V4("eth0", "00000000", "0002", "00000000"), "",
         REACHABILITY_NONE},
        {"IPv6 only", Header, V6(AnyV6, "00", "00000003", "eth0"), REACHABILITY_WIFI},
        {"IPv6 unreachable route on loopback", Header, V6(AnyV6, "00", "00200200", "lo"), REACHABILITY_NONE},
        {"IPv6 subnet only", Header, V6("fd00" + std::string(28, '0'), "40", "00000001", "eth0"),
         REACHABILITY_NONE},
        {"nothing readable", "", "", REACHABILITY_NONE},
        {"damaged lines", Header + "eth0 00000000\n" + V4("eth0", "00000000", "zz", "00000000"), "garbage\n",
         REACHABILITY_NONE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReachabilityFromRoutes(c.v4, c.v6), c.expected);
    }
}
