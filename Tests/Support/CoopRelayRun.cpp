#include "Support/CoopRelayRun.h"

#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

CTestCoopRelay::CTestCoopRelay(const std::vector<std::string>& options)
{
    std::vector<std::string> arguments = {SKYRALLY_COOP_RELAY, "--listen", "127.0.0.1:0",
                                          "--exit-on-stdin-eof"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    if (m_process.Start(arguments, {}, std::chrono::seconds(20), m_error))
        m_port = static_cast<uint16_t>(m_process.GetStartValue("LISTENING"));
}

std::array<SCommandRun, 2> RunLauncherPair(const std::array<const TempFolder*, 2>& folders,
                                           const std::function<std::string(int side)>& arguments)
{
    std::array<SCommandRun, 2> runs;
    std::thread joiner([&] { runs[1] = RunLauncher(*folders[1], arguments(1)); });
    runs[0] = RunLauncher(*folders[0], arguments(0));
    joiner.join();
    return runs;
}

std::string LauncherLog(const TempFolder& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "cache", error))
        if (entry.path().filename() == "skyrally.log")
        {
            std::ostringstream text;
            text << std::ifstream(entry.path()).rdbuf();
            return text.str();
        }
    return "";
}
