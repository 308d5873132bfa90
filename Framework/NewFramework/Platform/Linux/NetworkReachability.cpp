/*
 * Works out the kind of network connection from the text of the kernel's routing tables. Each
 * table is searched line by line for a default route that is up, and the name of its interface
 * decides the kind. Poll repeats this at intervals and compares the result with the last one
 * reported, so the caller hears of changes.
 */
#include "Platform/Linux/NetworkReachability.h"

#include <fstream>
#include <sstream>

namespace
{
constexpr unsigned long RouteUp = 0x1; // RTF_UP
constexpr auto PollInterval = std::chrono::seconds(1);

int32_t KindOf(const std::string& interface)
{
    // "wwan0" is cellular; "wlan0" and "eth0" both count as the local network.
    return interface.starts_with("ww") ? REACHABILITY_WWAN : REACHABILITY_WIFI;
}

bool IsUp(const std::string& flags)
{
    try
    {
        // The flags are hexadecimal text: "0003" has the lowest bit set and is up, "0200" is not.
        // Text that is no number makes stoul throw, and the route then counts as down.
        return (std::stoul(flags, nullptr, 16) & RouteUp) != 0;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ...; a header line first.
int32_t FromIPv4(const std::string& table)
{
    std::istringstream lines(table);
    std::string line;
    // Drops the header line; with an empty table this read fails, and so does the loop's.
    std::getline(lines, line);
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string interface, destination, gateway, flags, refCount, use, metric, mask;
        // Destination and mask must both be zero, since a zero destination with another mask
        // covers just part of the addresses. The first match in table order wins; the metric is
        // not compared.
        if (fields >> interface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask &&
            destination == "00000000" && mask == "00000000" && interface != "lo" && IsUp(flags))
            return KindOf(interface);
    }
    return REACHABILITY_NONE;
}

// Columns: destination, prefix length, source, source prefix, next hop, metric, refcount, use,
// flags, interface; no header.
int32_t FromIPv6(const std::string& table)
{
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use, flags, interface;
        // Both the address of 32 zeros and the prefix length "00" are needed for a default route.
        // The loopback interface is passed over because a route through it does not leave the
        // machine.
        if (fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCount >> use >>
                flags >> interface &&
            destination == std::string(32, '0') && prefix == "00" && interface != "lo" && IsUp(flags))
            return KindOf(interface);
    }
    return REACHABILITY_NONE;
}

std::string ReadAll(const char* path)
{
    // A file that cannot be opened gives empty text, which the parsers treat as a table without
    // routes.
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

int32_t ReachabilityFromRoutes(const std::string& ipv4Routes, const std::string& ipv6Routes)
{
    const int32_t v4 = FromIPv4(ipv4Routes);
    // IPv6 is looked at when IPv4 has no default route, so a cellular IPv4 route outweighs a local
    // IPv6 one.
    return v4 != REACHABILITY_NONE ? v4 : FromIPv6(ipv6Routes);
}

int32_t CNetworkReachability::ReadState()
{
    return ReachabilityFromRoutes(ReadAll("/proc/net/route"), ReadAll("/proc/net/ipv6_route"));
}

bool CNetworkReachability::Poll(int32_t& state)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastCheck < PollInterval)
        return false;
    // Set even when nothing changed, so the tables are read at most once per interval. A call that
    // comes too early leaves state untouched.
    m_lastCheck = now;
    state = ReadState();
    if (state == m_reported)
        return false;
    m_reported = state;
    return true;
}
