/*
 * Runs the relay and launchers as real processes for co-op tests and collects what they print. The
 * relay reports the port it got, which tests pass on to the launchers. Launchers run either as a
 * blocking pair or singly behind a pipe, read line by line until the wanted text comes.
 */
#include "Support/CoopRelayRun.h"

#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

CTestCoopRelay::CTestCoopRelay(const std::vector<std::string>& options)
{
    // Port 0 lets the system pick a free one, so parallel test runs do not collide; the number is
    // read back from the LISTENING value.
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
    // Side 1 runs on its own thread while side 0 runs on the caller's, so the arguments callback
    // may be called from both at once. Each thread writes its own element, and the join comes
    // before the array is returned.
    std::thread joiner([&] { runs[1] = RunLauncher(*folders[1], arguments(1)); });
    runs[0] = RunLauncher(*folders[0], arguments(0));
    joiner.join();
    return runs;
}

std::string LauncherLog(const TempFolder& folder)
{
    // With the error code, a missing cache folder gives an empty range and so an empty text, not
    // an exception.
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

CLauncherProcess::CLauncherProcess(const TempFolder& folder, const std::string& arguments)
{
    int output[2];
    if (pipe(output) != 0)
        return;
    const std::string command = LauncherCommand(folder, arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end, or reading would never reach end of file
    // after the launcher exits.
    close(output[1]);
    m_output = fdopen(output[0], "r");
}

CLauncherProcess::~CLauncherProcess()
{
    Kill();
    Finish();
}

bool CLauncherProcess::ReadLine()
{
    std::string line;
    if (!m_output || !ReadOutputLine(m_output, line))
        return false;
    m_run.lines.push_back(std::move(line));
    return true;
}

std::optional<CLauncherProcess::Clock::time_point> CLauncherProcess::WaitForLine(const std::string& start,
                                                                                 size_t count)
{
    // Lines read by earlier calls count too, so a text that has already gone by is not waited for
    // again.
    size_t seen = LinesStartingWith(m_run.lines, start).size();
    while (seen < count)
    {
        if (!ReadLine())
            return std::nullopt;
        if (m_run.lines.back().starts_with(start))
            ++seen;
    }
    return Clock::now();
}

void CLauncherProcess::Kill()
{
    // The guard matters: kill with -1 would signal every process the user may signal.
    if (m_pid > 0)
        kill(m_pid, SIGKILL);
}

SCommandRun CLauncherProcess::Finish()
{
    // The output is drained before waiting, since a launcher blocked on a full pipe would never
    // exit.
    while (ReadLine())
    {
    }
    if (m_output)
        std::fclose(m_output);
    m_output = nullptr;
    if (m_pid > 0)
    {
        int status = 0;
        if (waitpid(m_pid, &status, 0) == m_pid)
            m_run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Forgetting the pid lets the destructor call Finish again without a second wait.
        m_pid = -1;
    }
    return m_run;
}
