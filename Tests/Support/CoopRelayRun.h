#pragma once

#include "Platform/Linux/ServerProcess.h"
#include "Support/SkySimRun.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TempFolder;

// The coop_relay built beside the game, listening on a free port of this machine for as long as
// this object lives (its input closing ends it).
class CTestCoopRelay
{
public:
    explicit CTestCoopRelay(const std::vector<std::string>& options = {});
    // 0 when the relay did not start.
    uint16_t GetPort() const { return m_port; }
    // "127.0.0.1:PORT", for --matchmaking.
    std::string GetAddress() const { return "127.0.0.1:" + std::to_string(m_port); }
    const std::string& GetError() const { return m_error; }

private:
    CServerProcess m_process;
    uint16_t m_port = 0;
    std::string m_error;
};

// Two launchers at once, side 0 and side 1 of a co-op pair, each in its own folder with the
// arguments made for its side; both runs, side 0 first.
std::array<SCommandRun, 2> RunLauncherPair(const std::array<const TempFolder*, 2>& folders,
                                           const std::function<std::string(int side)>& arguments);

// The text of the run's log file (skyrally.log in its cache folder).
std::string LauncherLog(const TempFolder& folder);
