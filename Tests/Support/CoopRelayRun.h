#pragma once

#include "Platform/Linux/ServerProcess.h"
#include "Support/SkySimRun.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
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

// A launcher run as RunLauncher runs it, whose output the test reads while it plays, line by line
// with the time each line arrived, and which the test may kill. Killed, if still running, when this
// object goes.
class CLauncherProcess
{
public:
    using Clock = std::chrono::steady_clock;

    CLauncherProcess(const TempFolder& folder, const std::string& arguments);
    ~CLauncherProcess();
    CLauncherProcess(const CLauncherProcess&) = delete;
    CLauncherProcess& operator=(const CLauncherProcess&) = delete;

    // Reads on until a line starting with the text has come for the count-th time in all: the time
    // it came; nothing when the output ends before.
    std::optional<Clock::time_point> WaitForLine(const std::string& start, size_t count = 1);
    // Ends the launcher at once, with no chance to tell anyone.
    void Kill();
    // Reads the rest of the output and waits for the launcher to end: its lines and status (-1
    // when killed).
    SCommandRun Finish();

private:
    bool ReadLine();

    pid_t m_pid = -1;
    std::FILE* m_output = nullptr;
    SCommandRun m_run;
};

// The text of the run's log file (skyrally.log in its cache folder).
std::string LauncherLog(const TempFolder& folder);
