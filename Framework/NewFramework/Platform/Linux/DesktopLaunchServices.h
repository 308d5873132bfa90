#pragma once

#include "Platform/Linux/NetworkReachability.h"

#include <cstdint>
#include <memory>
#include <string>

class CApp;
class JZAnalytics_CrashReporter;

// The launch steps of the platform layer beside the window and the frame: the rating prompt,
// the version line, the crash reporter, the network reachability watch, attribution and the link
// the game was opened with. The launcher calls them in the order of the launch sequence.
class CDesktopLaunchServices
{
public:
    // Names the crash reporter's analytics back end; nothing is sent with it.
    static constexpr const char* CrashReporterKey = "5c0ffee0dd5ba11ed0c0ffee0dd5ba11ed0c0ffe";
    static constexpr const char* AttributionAccount = "wexmoor";
    static constexpr const char* CrashLogName = "crash.log";

    CDesktopLaunchServices();
    ~CDesktopLaunchServices();
    CDesktopLaunchServices(const CDesktopLaunchServices&) = delete;
    CDesktopLaunchServices& operator=(const CDesktopLaunchServices&) = delete;

    // Before the window: the rating prompt's set-up, the version line, the crash reporter. The
    // version number, from the build's version text.
    int32_t BeforeWindow();
    // After the screen metrics: the network state handed to the application. With the services
    // on this machine the local network is always there, whatever the routing tables say.
    void StartNetworkCheck(CApp& app, bool localServices);
    // Inside a frame: a changed network state is handed over.
    void PollNetwork(CApp& app);
    // At the end of launch: the attribution SDK starts; then a link the game was opened with
    // (empty: none) is stored, logged and announced.
    void AfterStartUp(CApp& app, const std::string& openedUrl);

private:
    std::unique_ptr<JZAnalytics_CrashReporter> m_crashReporter;
    CNetworkReachability m_reachability;
    bool m_localServices = false;
};
