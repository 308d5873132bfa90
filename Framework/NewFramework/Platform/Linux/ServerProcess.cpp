/*
 * Runs a helper server as a child process and keeps a temporary folder for it. Start makes two
 * pipes, spawns the program with them as its standard input and output, and reads lines until
 * "READY"; the lines before it are kept for GetStartValue. The write end of the input pipe stays
 * open for as long as the server should run, because closing it in Stop is the request to end.
 * Stop also reaps the child, and Start calls it first, so one object has at most one child.
 */
#include "Platform/Linux/ServerProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
// This process's environment with the given variables put in (replacing any of the same name).
std::vector<std::string> ChildEnvironment(const CServerProcess::Environment& extra)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string variable = *entry;
        // An entry without "=" is taken whole as its name, since substr then runs to the end.
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const auto& [extraName, value] : extra)
            replaced = replaced || extraName == name;
        if (!replaced)
            variables.push_back(variable);
    }
    for (const auto& [name, value] : extra)
        variables.push_back(name + "=" + value);
    return variables;
}

// The pointers lead into the strings' own buffers, so the strings must outlive the result and stay
// unchanged. The closing null marks the end of the list for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}
} // namespace

bool CRunFolder::Make(const std::string& prefix)
{
    // A second Make would otherwise lose the path of the first folder and leave it on disk.
    Remove();
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error)
        return false;
    // mkdtemp writes the chosen letters over the six X's in place, so the text must be writable
    // and holds the real path afterwards.
    std::string pattern = (temporary / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return false;
    m_path = pattern;
    return true;
}

void CRunFolder::Remove()
{
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    // Forgotten even when the removal failed, so a later call does not try again.
    m_path.clear();
}

bool CServerProcess::Start(const std::vector<std::string>& arguments, const Environment& environment,
                           std::chrono::milliseconds timeout, std::string& error)
{
    Stop();
    m_startLines.clear();
    int input[2], output[2];
    // Close-on-exec keeps the pipes' original ends out of the child; the dup2 copies on
    // descriptors 0 and 1 do not inherit the flag. A child holding the write end of its own input
    // would never see it close.
    if (arguments.empty() || pipe2(input, O_CLOEXEC) != 0)
    {
        error = "cannot make pipes";
        return false;
    }
    if (pipe2(output, O_CLOEXEC) != 0)
    {
        close(input[0]);
        close(input[1]);
        error = "cannot make pipes";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environmentTexts = ChildEnvironment(environment);
    const std::vector<char*> argv = Pointers(argumentTexts);
    const std::vector<char*> envp = Pointers(environmentTexts);
    const int spawned = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies. While this process held the output's write end, the read in
    // ReadUntilReady could not report that the server had ended.
    close(input[0]);
    close(output[1]);
    // Stored before the result is checked, so that Stop closes it on failure too.
    m_input = input[1];
    if (spawned != 0)
    {
        // The pid is unspecified after a failed spawn, and Stop must not wait for it. posix_spawnp
        // returns the error number itself, hence strerror(spawned).
        m_pid = -1;
        close(output[0]);
        Stop();
        error = "cannot start " + arguments[0] + ": " + std::strerror(spawned);
        return false;
    }
    const bool ready = ReadUntilReady(output[0], timeout, error);
    // Nothing is read after the start, so the pipe goes: a server that still prints then fails
    // to write rather than blocking on a full pipe.
    close(output[0]);
    if (!ready)
        Stop();
    return ready;
}

bool CServerProcess::ReadUntilReady(int output, std::chrono::milliseconds timeout, std::string& error)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string text;
    for (;;)
    {
        // Takes out whole lines and leaves an unfinished one for the next read: "PORT 80\nREA"
        // stores "PORT 80" and keeps "REA" until "DY\n" follows.
        for (size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1))
        {
            const std::string line = text.substr(0, end);
            if (line == "READY")
                return true;
            m_startLines.push_back(line);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            error = "timed out waiting for the server to be ready";
            return false;
        }
        pollfd waiting = {output, POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
        {
            error = "cannot wait for the server";
            return false;
        }
        char buffer[512];
        const ssize_t count = read(output, buffer, sizeof buffer);
        // Zero bytes means that no process holds the write end any more.
        if (count == 0)
        {
            error = "the server ended before it was ready";
            return false;
        }
        if (count > 0)
            text.append(buffer, static_cast<size_t>(count));
    }
}

// The space belongs to the match: label "PORT" reads 8080 from "PORT 8080" but does not match
// "PORTS 3". Text that is not a number gives 0 as well.
int CServerProcess::GetStartValue(const std::string& label) const
{
    for (const std::string& line : m_startLines)
        if (line.rfind(label + " ", 0) == 0)
            return std::atoi(line.c_str() + label.size() + 1);
    return 0;
}

void CServerProcess::Stop(std::chrono::milliseconds grace)
{
    if (m_input >= 0)
        close(m_input);
    m_input = -1;
    // Also keeps kill from being called with -1, which would signal every process it may reach.
    if (m_pid <= 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    // 0 means still running. The child's end, now reaped, or an error leaves the loop.
    while (waitpid(m_pid, nullptr, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(m_pid, SIGKILL);
            // Waits without a limit, since SIGKILL cannot be ignored, so that no zombie stays
            // behind.
            waitpid(m_pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
}
