#pragma once

#include "Platform/Linux/ServerProcess.h"

#include <string>
#include <vector>

class CBaseFileIO;
struct SSecretSetting;

// The local stand-in for the web services (Tools/TestServers/web_services.py) for one run of the
// game or a tool: HTTPS on loopback with a certificate authority made for the run, its hosts in a
// services file, the client key handed over through the environment, never on a command line.
// It ends when this object goes, or when this process does (its input closes).
class CLocalWebServices
{
public:
    // Where the build keeps the server and the test values of the secrets it checks.
    static std::string ScriptPath();
    static std::string TestSecretsPath();

    // A secret the local server checks (the client key, the analytics key) for a run against it:
    // the configured one (secrets file or its variable), else the repository's test value, so
    // that what one run keeps verifies in the next. It is also put in this process's
    // environment, where the game reads it and the server finds it.
    static std::string UseSecret(const SSecretSetting& setting, const CBaseFileIO* fileIO);

    CLocalWebServices() = default;
    ~CLocalWebServices() { Stop(); }
    CLocalWebServices(const CLocalWebServices&) = delete;
    CLocalWebServices& operator=(const CLocalWebServices&) = delete;

    // Starts the server with the key and the server's own options (its knobs); each request goes
    // as a JSON line to the log file when one is named. Waits, bounded, until it listens; false
    // with the reason otherwise.
    bool Start(const std::string& clientKey, const std::vector<std::string>& options,
               const std::string& logFile, double maxSeconds, std::string& error);
    // For a run of the game or a tool: the secrets of UseSecret, each request a line of
    // "web_services.log" in the cache folder, the server's own options as for Start.
    bool StartForThisRun(const CBaseFileIO* fileIO, double maxSeconds, std::string& error,
                         const std::vector<std::string>& options = {});
    void Stop();

    // The services file naming its hosts, inside the run's folder.
    std::string GetServicesFile() const { return m_folder.GetPath() + "/services.json"; }
    // The authority that signed its certificate.
    std::string GetCAPath() const { return m_folder.GetPath() + "/ca.pem"; }
    int GetPort() const { return m_port; }
    // The loopback route its knobs are posted to.
    std::string GetControlURL() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/_control"; }
    int GetTlsPort() const { return m_tlsPort; }

private:
    CRunFolder m_folder;
    CServerProcess m_process;
    int m_port = 0;
    int m_tlsPort = 0;
};
