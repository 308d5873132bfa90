#include "Support/HttpTestServer.h"
#include "BuildPaths.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
constexpr auto StartTimeout = std::chrono::seconds(30);
constexpr auto StopTimeout = std::chrono::seconds(5);

std::string ScriptPath()
{
    return std::string(SKYRALLY_SOURCE_DIR) + "/Tools/TestServers/http_test_server.py";
}
} // namespace

bool HttpTestServer::Start(bool tls)
{
    Stop();
    m_error.clear();
    std::string pattern = (std::filesystem::temp_directory_path() / "skyrally-http-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
    {
        m_error = "cannot make a temporary folder";
        return false;
    }
    m_folder = pattern;

    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
    {
        m_error = "cannot make pipes";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);

    std::vector<std::string> args = {"python3", ScriptPath(), "--exit-on-stdin-eof"};
    if (tls)
    {
        args.push_back("--tls-dir");
        args.push_back(m_folder);
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int spawned = posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    m_input = input[1];
    m_output = output[0];
    if (spawned != 0)
    {
        m_pid = -1;
        m_error = "cannot start python3";
        Stop();
        return false;
    }
    if (!ReadPorts() || (tls && m_tlsPort == 0))
    {
        if (m_error.empty())
            m_error = "the server did not report its ports";
        Stop();
        return false;
    }
    return true;
}

bool HttpTestServer::ReadPorts()
{
    auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    std::string text;
    while (text.find("READY\n") == std::string::npos)
    {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            m_error = "timed out waiting for the server";
            return false;
        }
        pollfd waiting = {m_output, POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
        char buffer[256];
        ssize_t count = read(m_output, buffer, sizeof buffer);
        if (count == 0)
            return false;
        if (count > 0)
            text.append(buffer, static_cast<size_t>(count));
    }
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    {
        std::string line = text.substr(start, end - start);
        if (line.rfind("LISTENING_TLS ", 0) == 0)
            m_tlsPort = std::atoi(line.c_str() + 14);
        else if (line.rfind("LISTENING ", 0) == 0)
            m_port = std::atoi(line.c_str() + 10);
    }
    return m_port != 0;
}

void HttpTestServer::Stop()
{
    if (m_input >= 0)
        close(m_input);
    m_input = -1;
    if (m_pid > 0)
    {
        auto deadline = std::chrono::steady_clock::now() + StopTimeout;
        while (waitpid(m_pid, nullptr, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    m_pid = -1;
    if (m_output >= 0)
        close(m_output);
    m_output = -1;
    if (!m_folder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    m_folder.clear();
    m_port = m_tlsPort = 0;
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string HttpTestServer::TlsUrl(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(m_tlsPort) + path;
}

int HttpTestServer::ClosedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}
