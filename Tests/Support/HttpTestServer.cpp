/*
 * Runs a Python server script as a child process and builds test URLs from the ports it reports.
 * Start makes a temporary folder, launches the script and reads the ports, and Stop undoes all of
 * it. The URLs carry port 0 until a Start has returned true, and again after Stop.
 */
#include "Support/HttpTestServer.h"
#include "BuildPaths.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr auto StartTimeout = std::chrono::seconds(30);

std::string ScriptPath()
{
    return std::string(SKYRALLY_SOURCE_DIR) + "/Tools/TestServers/http_test_server.py";
}
} // namespace

bool HttpTestServer::Start(bool tls)
{
    // Ends an earlier run first, so Start may be called again on the same object.
    Stop();
    m_error.clear();
    if (!m_folder.Make("skyrally-http"))
    {
        m_error = "cannot make a temporary folder";
        return false;
    }
    std::vector<std::string> args = {"python3", ScriptPath(), "--exit-on-stdin-eof"};
    if (tls)
    {
        args.push_back("--tls-dir");
        args.push_back(m_folder.GetPath());
    }
    if (!m_process.Start(args, {}, StartTimeout, m_error))
    {
        // Stop leaves m_error alone, so the reason survives the cleanup.
        Stop();
        return false;
    }
    m_port = m_process.GetStartValue("LISTENING");
    m_tlsPort = m_process.GetStartValue("LISTENING_TLS");
    // A zero TLS port counts as a failure only when TLS was asked for.
    if (m_port == 0 || (tls && m_tlsPort == 0))
    {
        m_error = "the server did not report its ports";
        Stop();
        return false;
    }
    return true;
}

void HttpTestServer::Stop()
{
    m_process.Stop();
    m_folder.Remove();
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
    // The address keeps port 0, so bind picks a free port and getsockname tells which. Without a
    // listen call, connections to it are refused. The result is 0 if either call fails.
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
