#include "SkyWeb.h"

#include "Game/Application/GameWebApi.h"
#include "Networking/Http/CurlHttpRequestManager.h"
#include "Networking/WMAPI/WMManager.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Platform/Linux/LocalWebServices.h"

#include <chrono>
#include <ostream>
#include <thread>

namespace
{
// Three attempts, each resent up to ten times with its own 15-second bound, end well within this.
constexpr auto MaxWait = std::chrono::minutes(10);
constexpr double LocalServerMaxSeconds = 3600.0;

// The real request manager, counting what it is asked to send.
class CCountingRequestManager : public IHttpRequestManager
{
public:
    void SetUserAgent(const std::string& userAgent) override { m_http.SetUserAgent(userAgent); }
    int32_t SendRequest(const SHttpRequest& request, IHttpCallback* callback) override
    {
        ++m_sends;
        return m_http.SendRequest(request, callback);
    }
    void Update() override { m_http.Update(); }
    bool CancelRequest(int32_t requestId) override { return m_http.CancelRequest(requestId); }
    int32_t DetachCallback(IHttpCallback* callback) override { return m_http.DetachCallback(callback); }
    void Shutdown() override { m_http.Shutdown(); }
    bool HasRequestsInFlight() const override { return m_http.HasRequestsInFlight(); }
    void SetCABundlePath(const std::string& path) override { m_http.SetCABundlePath(path); }

    int32_t GetSends() const { return m_sends; }

private:
    CCurlHttpRequestManager m_http;
    int32_t m_sends = 0;
};

int RunTime(CCountingRequestManager& http, std::ostream& out)
{
    // The start of the web API asked for the time, as the game's does.
    WMManager& manager = *WMManager::GetInstance();
    const auto deadline = std::chrono::steady_clock::now() + MaxWait;
    while (manager.IsServerTimeRequestPending() && std::chrono::steady_clock::now() < deadline)
    {
        http.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (manager.IsServerTimeSynced())
    {
        out << "synced offset_ms=" << manager.GetServerTimeOffsetMS() << " sends=" << http.GetSends() << "\n";
        return 0;
    }
    if (const std::optional<WMError>& error = manager.GetLastServerTimeError())
        out << error->ToString() << "\n";
    else
        out << "no answer within " << std::chrono::duration_cast<std::chrono::seconds>(MaxWait).count()
            << " s\n";
    return 1;
}
} // namespace

std::string SkyWebUsage()
{
    return "Usage: skyweb [--local-server | --services FILE] COMMAND\n"
           "  --local-server   start the local web services and use them\n"
           "  --services FILE  the web services whose hosts FILE names (default: services.json of the\n"
           "                   documents folder, when there is one)\n"
           "Commands:\n"
           "  time             ask for the server's time as the game does; prints\n"
           "                   \"synced offset_ms=<n> sends=<k>\" or the error record\n";
}

bool ParseSkyWebArguments(const std::vector<std::string>& arguments, SSkyWebOptions& options,
                          std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (argument == "--local-server")
            options.localServer = true;
        else if (argument == "--services" && i + 1 < arguments.size() && !arguments[i + 1].empty())
            options.servicesFile = arguments[++i];
        else if (argument == "time" && options.command.empty())
            options.command = argument;
        else
        {
            error = "unexpected argument " + argument;
            return false;
        }
    }
    if (options.localServer && !options.servicesFile.empty())
        error = "--local-server and --services exclude each other";
    else if (options.command.empty())
        error = "no command";
    return error.empty();
}

int RunSkyWeb(const SSkyWebOptions& options, std::ostream& out)
{
    CLinuxFileIO fileIO;
    CLocalWebServices localServices;
    std::string servicesFile = options.servicesFile;
    if (options.localServer)
    {
        std::string error;
        if (!localServices.StartForThisRun(&fileIO, LocalServerMaxSeconds, error))
        {
            out << "local server: " << error << "\n";
            return 1;
        }
        servicesFile = localServices.GetServicesFile();
    }
    CCountingRequestManager http;
    StartGameWebApi(&http, &fileIO, servicesFile, nullptr, nullptr);
    const int status = RunTime(http, out);
    StopGameWebApi();
    http.Shutdown();
    return status;
}
