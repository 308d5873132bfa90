#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A fresh folder under the system's temporary folder for one run of a server (its certificates,
// its files), removed with everything in it.
class CRunFolder
{
public:
    CRunFolder() = default;
    ~CRunFolder() { Remove(); }
    CRunFolder(const CRunFolder&) = delete;
    CRunFolder& operator=(const CRunFolder&) = delete;

    // A new folder named prefix and random letters; false when none can be made.
    bool Make(const std::string& prefix);
    void Remove();
    // Empty while there is none.
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
};

// A helper server run as a child process: started from an argument vector, never through a shell,
// with its standard input a pipe whose closing asks it to stop, and its standard output read
// until it says it is ready. Stopped (and if need be killed) when this object goes.
class CServerProcess
{
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    CServerProcess() = default;
    ~CServerProcess() { Stop(); }
    CServerProcess(const CServerProcess&) = delete;
    CServerProcess& operator=(const CServerProcess&) = delete;

    // Starts the program (found along PATH) with this process's environment and the variables
    // given, which only the child sees, and waits at most the time-out for a line "READY". False,
    // with the reason, when it cannot start, ends or stays silent.
    bool Start(const std::vector<std::string>& arguments, const Environment& environment,
               std::chrono::milliseconds timeout, std::string& error);
    // The lines it printed before "READY".
    const std::vector<std::string>& GetStartLines() const { return m_startLines; }
    // The number after "<label> " in the first start line that begins with it; 0 when none does.
    int GetStartValue(const std::string& label) const;
    // Closes its input and waits for it to end, at most the grace period before it is killed.
    void Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    bool IsRunning() const { return m_pid > 0; }

private:
    bool ReadUntilReady(int output, std::chrono::milliseconds timeout, std::string& error);

    pid_t m_pid = -1;
    int m_input = -1;
    std::vector<std::string> m_startLines;
};
