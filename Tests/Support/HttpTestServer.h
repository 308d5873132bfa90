#pragma once

#include "Platform/Linux/ServerProcess.h"

#include <string>

// Runs the local HTTP test server (Tools/TestServers/http_test_server.py) on loopback for the
// life of this object. With TLS it also serves HTTPS with a certificate authority made for
// this run in a temporary folder.
class HttpTestServer
{
public:
    HttpTestServer() = default;
    ~HttpTestServer() { Stop(); }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Starts the server and waits (bounded) until it listens; on failure Error() says why.
    bool Start(bool tls);
    // Closes the server's input, which ends it; kills it if it lingers.
    void Stop();

    const std::string& Error() const { return m_error; }
    int Port() const { return m_port; }
    int TlsPort() const { return m_tlsPort; }
    // "http://127.0.0.1:<port>" + path, and the same over HTTPS.
    std::string Url(const std::string& path) const;
    std::string TlsUrl(const std::string& path) const;
    // The authority that signed the server's certificate, and one that signed nothing.
    std::string CAPath() const { return m_folder.GetPath() + "/ca.pem"; }
    std::string UntrustedCAPath() const { return m_folder.GetPath() + "/untrusted-ca.pem"; }

    // A loopback port on which nothing listens.
    static int ClosedPort();

private:
    CRunFolder m_folder;
    CServerProcess m_process;
    int m_port = 0;
    int m_tlsPort = 0;
    std::string m_error;
};
