/*
 * Runs a Python test server as a child process and gives it a temporary folder, secrets and
 * options. StartForThisRun first settles the secrets and puts them in this process's environment,
 * then calls Start, which makes the folder, builds the command line, waits for the server and
 * reads back the ports it announced. Folder, process and ports belong to one run, and Stop ends
 * all three together.
 */
#include "Platform/Linux/LocalWebServices.h"
#include "BuildPaths.h"

#include "Analytics/JZAnalytics_Redshift.h"
#include "Networking/WMAPI/WMSecurity.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/Logger.h"
#include "Utilities/SecretSettings.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace
{
// Making the run's certificates takes a moment on a busy machine.
constexpr auto StartTimeout = std::chrono::seconds(60);

// Gives an empty string when the file is missing, is not a JSON object, or holds no string under
// the setting's key; a missing file reads as empty text, which does not parse.
std::string ReadTestSecret(const SSecretSetting& setting)
{
    std::ifstream file(CLocalWebServices::TestSecretsPath());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    json_spirit::mValue root;
    if (!json_spirit::read(text, root) || root.type() != json_spirit::obj_type)
        return std::string();
    const json_spirit::mObject& secrets = root.get_obj();
    auto key = secrets.find(setting.fileKey);
    return key != secrets.end() && key->second.type() == json_spirit::str_type ? key->second.get_str()
                                                                               : std::string();
}
} // namespace

std::string CLocalWebServices::ScriptPath()
{
    return std::string(SKYRALLY_SOURCE_DIR) + "/Tools/TestServers/web_services.py";
}

std::string CLocalWebServices::TestSecretsPath()
{
    return std::string(SKYRALLY_SOURCE_DIR) + "/Tools/TestServers/test-secrets.json";
}

std::string CLocalWebServices::UseSecret(const SSecretSetting& setting, const CBaseFileIO* fileIO)
{
    // A configured value wins; the test file is read when this one is empty.
    std::string key = ReadSecretSetting(setting, fileIO);
    if (key.empty())
    {
        key = ReadTestSecret(setting);
        SKY_LOG("Local web services: the test value of %s in %s is used", setting.fileKey, TestSecretsPath());
    }
    // The last argument replaces a value already in the environment, so this process and a child
    // that inherits from it see the key returned here.
    setenv(setting.environmentVariable, key.c_str(), 1);
    return key;
}

bool CLocalWebServices::Start(const std::string& clientKey, const std::vector<std::string>& options,
                              const std::string& logFile, double maxSeconds, std::string& error)
{
    // Ends an earlier run first, so its server, folder and ports do not mix with the new ones. On
    // a fresh object this runs with nothing started.
    Stop();
    // The folder must exist before the arguments are built, because the TLS directory and the
    // services file are paths inside it.
    if (!m_folder.Make("skyrally-services"))
    {
        error = "cannot make a temporary folder";
        return false;
    }
    std::vector<std::string> arguments = {"python3", ScriptPath(), "--exit-on-stdin-eof", "--tls-dir",
                                          m_folder.GetPath()};
    arguments.insert(arguments.end(), {"--max-seconds", std::to_string(maxSeconds)});
    arguments.insert(arguments.end(), {"--services-out", GetServicesFile()});
    if (!logFile.empty())
    {
        arguments.push_back("--log");
        arguments.push_back(logFile);
    }
    arguments.insert(arguments.end(), options.begin(), options.end());
    // The key goes in as an environment variable, not among the arguments, since a command line
    // can be read by other processes of the machine.
    if (!m_process.Start(arguments, {{WMClientKeySetting.environmentVariable, clientKey}}, StartTimeout,
                         error))
    {
        // A failed start leaves the same state as Stop: no folder and both ports 0. The reason
        // stays in error.
        Stop();
        return false;
    }
    // The ports come from the values the server reported under these two names while starting, so
    // they are read after Start has succeeded.
    m_port = m_process.GetStartValue("LISTENING");
    m_tlsPort = m_process.GetStartValue("LISTENING_TLS");
    SKY_LOG("Local web services: listening on 127.0.0.1 ports %d and %d (HTTPS)", m_port, m_tlsPort);
    return true;
}

bool CLocalWebServices::StartForThisRun(const CBaseFileIO* fileIO, double maxSeconds, std::string& error,
                                        const std::vector<std::string>& options)
{
    // The server finds the analytics key in the environment it inherits.
    UseSecret(AnalyticsKeySetting, fileIO);
    // UseSecret is evaluated as an argument, so the client key is in the environment before the
    // server is launched.
    return Start(UseSecret(WMClientKeySetting, fileIO), options, CLinuxFileIO::CacheFolder() + "/web_services.log",
                 maxSeconds, error);
}

void CLocalWebServices::Stop()
{
    // The server ends before its folder is removed, since its certificate and services files are
    // kept there.
    m_process.Stop();
    m_folder.Remove();
    m_port = m_tlsPort = 0;
}
