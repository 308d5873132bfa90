#pragma once

#include "Platform/Core.h"
#include "Platform/Linux/DesktopLaunchServices.h"
#include "Platform/Linux/LaunchOptions.h"
#include "Platform/Linux/SdlInput.h"

#include <SDL_events.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CApp;
class CBaseFileIO;
class CBaseScreen;
class CFileLogOutput;
class IGLView;
class CSdlGLView;

// Launches the application on a Linux desktop: a window (or a headless EGL view), the launch
// sequence, the frame loop driven by the view's refresh, life-cycle events and shutdown.
class CDesktopRunner
{
public:
    using AppFactory = std::function<std::unique_ptr<CApp>()>;

    // The game's demo scenes come from its launch table and open by --demo like the engine's own.
    CDesktopRunner(const SLaunchOptions& options, const SGameLaunchTable& game = {});
    ~CDesktopRunner();

    // Returns the process exit code.
    int Run(const AppFactory& makeApp);

private:
    struct SFrameRequests
    {
        bool quit = false;
        bool enterBackground = false;
        bool becomeActive = false;
    };

    bool CreateView();
    // Screen metrics from the window (or the headless framebuffer); a resize keeps the quality
    // class chosen at launch, since the loaded textures belong to it.
    void ApplyScreenMetrics(bool keepQualityClass);
    void DeliverInput(CApp& app, const SDL_Event& event);
    void Launch(CApp& app);
    // Plays the music and the sound named on the command line.
    void StartAudioDemo(CApp& app);
    // Opens the demo scene the options name, over whatever the game opened.
    void OpenDemo(CApp& app);
    void RunFrames(CApp& app);
    // True while the next frame on the synthetic clock waits for the assets asked for.
    bool HoldWhileLoading(CApp& app);
    // On the synthetic clock, holds a frame of a game meeting or playing with its partner to the
    // wall clock's pace.
    void KeepPartnerPace(CApp& app);
    // The run's log, in the cache folder beside the other files the game keeps.
    void OpenLogFile(CBaseFileIO& fileIO);
    // Handles window events inside a frame; life-cycle changes wait until the frame has ended.
    void PumpEvents(CApp& app, SFrameRequests& requests);
    // The event held from the last frame first, then SDL's queue.
    bool NextEvent(SDL_Event& event);
    void WaitWhileInBackground(CApp& app, SFrameRequests& requests);
    // Prints the captures written; false when one is missing.
    bool ReportCaptures();

    SLaunchOptions m_options;
    bool m_sdlVideo = false;
    // A release that came in the frame of its press, held with what followed it for the next frame.
    CFramePresses m_framePresses;
    std::optional<SDL_Event> m_heldEvent;
    std::unique_ptr<IGLView> m_view;
    CSdlGLView* m_pWindowView = nullptr;
    std::unique_ptr<CSyntheticClock> m_syntheticClock; // with a fixed frame time
    static constexpr std::chrono::seconds MaxLoadingWait{60};
    std::optional<std::chrono::steady_clock::time_point> m_loadingSince;
    bool m_loadingWaitOver = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastFrameStart;
    struct SCaptureState;
    std::unique_ptr<SCaptureState> m_capture;
    std::unique_ptr<CFileLogOutput> m_logFile;
    CDesktopLaunchServices m_launchServices;
    std::vector<SGameDemo> m_gameDemos;
    int32_t m_version = 0;
};
