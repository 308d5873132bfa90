#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Reachability states handed to the application (CApp::SetReachability).
enum eReachability : int32_t
{
    REACHABILITY_NONE = 0,
    REACHABILITY_WIFI = 2, // the local network: Wi-Fi or a wired link
    REACHABILITY_WWAN = 3, // a cellular modem
};

// The reachability the kernel's routing tables show, from the text of /proc/net/route and
// /proc/net/ipv6_route: a default route that is up, through a cellular modem (an interface
// named "ww...") is WWAN, through any other interface but loopback the local network; none is
// not reachable.
int32_t ReachabilityFromRoutes(const std::string& ipv4Routes, const std::string& ipv6Routes);

// Watches the system's network state for the launcher, on the main thread.
class CNetworkReachability
{
public:
    // The state now.
    static int32_t ReadState();
    // At most once a second: true with the new state when it changed since the last report.
    bool Poll(int32_t& state);
    void Reported(int32_t state) { m_reported = state; }

private:
    int32_t m_reported = REACHABILITY_NONE;
    std::chrono::steady_clock::time_point m_lastCheck;
};
