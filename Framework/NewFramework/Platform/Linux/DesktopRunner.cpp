#include "Platform/Linux/DesktopRunner.h"

#include "BaseApplication/App.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Demo/RenderDemoScreen.h"
#include "Demo/SpriteDemoScreen.h"
#include "Demo/TextDemoScreen.h"
#include "Demo/WebPopupDemoScreen.h"
#include "Demo/WidgetsDemoScreen.h"
#include "Graphics/FrameCapture.h"
#include "Graphics/Render/RenderSystem.h"
#include "IO/File/BaseFileIO.h"
#include "Platform/Core.h"
#include "Platform/FramePacer.h"
#include "Platform/Linux/HeadlessGLView.h"
#include "Platform/Linux/LinuxKeyboard.h"
#include "Platform/Linux/SdlGLView.h"
#include "Platform/Linux/SdlInput.h"
#include "Platform/MusicManager.h"
#include "Platform/SoundManager.h"
#include "Platform/TouchMapping.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <sys/sysinfo.h>
#include <thread>
#include <utility>

namespace
{
std::atomic<bool> stopRequested{false};

void RequestStop(int)
{
    stopRequested = true;
}

constexpr uint64_t LowMemoryLimit = 256ull * 1024 * 1024;

bool IsLowMemoryDevice()
{
    struct sysinfo info
    {
    };
    if (sysinfo(&info) != 0)
        return false;
    return static_cast<uint64_t>(info.totalram) * info.mem_unit <= LowMemoryLimit;
}
} // namespace

struct CDesktopRunner::SCaptureState
{
    CFrameCapture capture;
};

CDesktopRunner::CDesktopRunner(const SLaunchOptions& options, const SGameLaunchTable& game)
    : m_options(options), m_gameDemos(game.demos)
{
}

CDesktopRunner::~CDesktopRunner()
{
    if (m_logFile)
        CLogger::GetInstance()->RemoveOutput(m_logFile.get());
    if (m_capture)
        RenderSystem::RemoveFrameObserver(&m_capture->capture);
    m_view.reset();
    if (m_sdlVideo)
        SDL_Quit();
}

bool CDesktopRunner::CreateView()
{
    std::string error;
    if (m_options.headless)
    {
        // Nobody watches a headless run on the synthetic clock: it draws only the frames it
        // captures, which come out the same whatever was drawn before them.
        auto view =
            std::make_unique<CHeadlessGLView>(m_options.width, m_options.height, m_options.fixedDt <= 0.0);
        if (!view->Create(error))
        {
            SKY_LOG("Cannot start headless: %s", error);
            return false;
        }
        m_view = std::move(view);
        return true;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        SKY_LOG("Cannot open a window (%s); run with --headless where there is no display", SDL_GetError());
        return false;
    }
    m_sdlVideo = true;
    auto view = std::make_unique<CSdlGLView>();
    if (!view->Create("Skyrally", m_options.width, m_options.height, m_options.windowPosition, error))
    {
        SKY_LOG("Cannot create the game window: %s", error);
        return false;
    }
    // Text input runs only while a keyboard is shown, so that no input method pops up over
    // the game.
    SDL_StopTextInput();
    m_pWindowView = view.get();
    m_view = std::move(view);
    return true;
}

void CDesktopRunner::ApplyScreenMetrics(bool keepQualityClass)
{
    uint32_t width = m_options.width, height = m_options.height;
    float pixelScale = 1.0f;
    if (m_pWindowView)
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_pWindowView->GetWindow(), &w, &h);
        width = static_cast<uint32_t>(std::max(w, 1));
        height = static_cast<uint32_t>(std::max(h, 1));
        pixelScale = m_pWindowView->GetPixelScale();
    }
    CScreenInfo& info = *CScreenInfo::GetInstance();
    SLaunchMetrics metrics = CScreenInfo::ComputeLaunchMetrics(width, height, pixelScale, m_options.tablet);
    if (keepQualityClass)
        metrics.qualityClass = info.qualityClass;
    info.ApplyLaunchMetrics(metrics);
    // A desktop has no safe area of its own: the option stands in for a device's insets. No
    // aspect inset is set on this platform.
    ApplySafeAreaBorders(ComputeSafeAreaBorders(m_options.safeArea, pixelScale, metrics.contentScale, 0.0f),
                         info);
}

int CDesktopRunner::Run(const AppFactory& makeApp)
{
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    m_version = m_launchServices.BeforeWindow();
    if (!CreateView())
        return 1;
    if (!m_options.captures.empty())
    {
        m_capture = std::make_unique<SCaptureState>();
        for (const auto& capture : m_options.captures)
            m_capture->capture.Request(capture.frame, capture.path);
        RenderSystem::AddFrameObserver(&m_capture->capture);
    }
    if (m_options.fixedDt > 0.0)
        m_syntheticClock = std::make_unique<CSyntheticClock>();

    std::unique_ptr<CApp> app = makeApp();
    Launch(*app);
    if (!app->Initialise())
    {
        SKY_LOG("The game failed to start");
        app->Shutdown();
        return 1;
    }
    m_launchServices.AfterStartUp(*app, m_options.openedUrl);
    StartAudioDemo(*app);
    if (!m_options.demo.empty())
        OpenDemo(*app);
    RunFrames(*app);
    const std::optional<int32_t> quitStatus = app->GetQuitRequest();
    app->Shutdown();
    app.reset();
    m_syntheticClock.reset();
    const bool captured = ReportCaptures();
    if (quitStatus && *quitStatus != 0)
        return *quitStatus;
    return captured ? 0 : 1;
}

void CDesktopRunner::OpenDemo(CApp& app)
{
    const auto game = std::find_if(m_gameDemos.begin(), m_gameDemos.end(),
                                   [this](const SGameDemo& demo) { return demo.name == m_options.demo; });
    if (game != m_gameDemos.end())
        app.m_pScreenManager->AddChildScreen(game->make(m_options), nullptr, 0, 0.0f);
    else if (m_options.demo == "render")
        app.m_pScreenManager->AddChildScreen(new CRenderDemoScreen, nullptr, 0, 0.0f);
    else if (m_options.demo == "sprites")
        app.m_pScreenManager->AddChildScreen(new CSpriteDemoScreen, nullptr, 0, 0.0f);
    else if (m_options.demo == "text")
        app.m_pScreenManager->AddChildScreen(new CTextDemoScreen, nullptr, 0, 0.0f);
    else if (m_options.demo == "widgets")
        app.m_pScreenManager->AddChildScreen(new CWidgetsDemoScreen, nullptr, 0, 0.0f);
    else if (m_options.demo == WebPopupDemoName)
        app.m_pScreenManager->AddChildScreen(new CWebPopupDemoScreen(m_options.demoURL), nullptr, 0, 0.0f);
}

void CDesktopRunner::Launch(CApp& app)
{
    ApplyScreenMetrics(false);
    m_launchServices.StartNetworkCheck(app, m_options.localServices);
    app.m_lowMemoryDevice = IsLowMemoryDevice();
    app.m_version.SetNumber(m_version);
    app.SetAssetRoot(m_options.assetRoot);
    app.PreInit();
    OpenLogFile(*app.m_pFileIO);
    CCore::LoadVendorID(*app.m_pFileIO);
    app.StartRenderThread(m_view.get());
}

void CDesktopRunner::OpenLogFile(CBaseFileIO& fileIO)
{
    const std::string cache = fileIO.GetLocationRoot(eFileLocation::Cache);
    if (cache.empty() || !fileIO.CreateDirectoryForPath(cache))
        return;
    m_logFile = std::make_unique<CFileLogOutput>(cache + "/skyrally.log");
    if (m_logFile->IsOpen())
        CLogger::GetInstance()->AddOutput(m_logFile.get());
    else
        m_logFile.reset();
}

void CDesktopRunner::RunFrames(CApp& app)
{
    // The render thread has taken the view's context by now, so the view knows its vertical sync.
    CFramePacer pacer(*m_view);
    if (m_options.fixedDt <= 0.0 && !m_view->HasVerticalSync())
    {
        const double period = std::chrono::duration<double>(pacer.GetPeriod()).count();
        SKY_LOG("Frames are paced to %d Hz", static_cast<int>(std::lround(1.0 / period)));
    }
    bool advanceClock = false;
    for (int64_t frame = 0; m_options.frames < 0 || frame < m_options.frames;)
    {
        SFrameRequests requests;
        // Window events wait for the next frame too, so that a touch is stamped with its time.
        const bool loading = HoldWhileLoading(app);
        if (loading)
            app.RunLoadingFrame();
        else
        {
            if (advanceClock)
            {
                KeepPartnerPace(app);
                m_syntheticClock->Advance(m_options.fixedDt);
            }
            app.BeginFrame();
            PumpEvents(app, requests);
            m_launchServices.PollNetwork(app);
            app.Process();
            app.EndFrame();
            advanceClock = m_options.fixedDt > 0.0;
            ++frame;
        }

        if (requests.quit || stopRequested || app.GetQuitRequest())
            return;
        if (requests.enterBackground)
        {
            app.EnterBackground();
            WaitWhileInBackground(app, requests);
            if (requests.quit || stopRequested)
                return;
        }
        // The real clock keeps the display's pace; a synthetic clock runs as fast as it can,
        // yielding while it waits.
        if (m_options.fixedDt <= 0.0)
            pacer.FrameEnded();
        else if (loading)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Two games playing together on the synthetic clock keep step with each other and with the
// matchmaking server's seconds: while a partner is met or played with, a frame starts no sooner
// than the fixed frame time of wall time after the one before.
void CDesktopRunner::KeepPartnerPace(CApp& app)
{
    const auto now = std::chrono::steady_clock::now();
    if (app.IsMeetingPartner() && m_lastFrameStart)
    {
        const auto due = *m_lastFrameStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(m_options.fixedDt));
        if (now < due)
            std::this_thread::sleep_until(due);
    }
    m_lastFrameStart = std::chrono::steady_clock::now();
}

// Asset loading and web requests run on other threads and the wall clock, so a run on the
// synthetic clock waits for them between two frames: no screen is processed, drawn or timed while
// the loads and requests a frame asked for complete, and the next frame finds them all done. A run
// so gives the same frames however busy the machine is. A screen that never gets its assets, or a
// request that never ends, stops the wait after a while.
bool CDesktopRunner::HoldWhileLoading(CApp& app)
{
    if (m_options.fixedDt <= 0.0 || !(app.IsLoadingAssets() || app.HasHttpRequestsInFlight()))
    {
        m_loadingSince.reset();
        m_loadingWaitOver = false;
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!m_loadingSince)
        m_loadingSince = now;
    if (now - *m_loadingSince < MaxLoadingWait)
        return true;
    if (!m_loadingWaitOver)
        SKY_LOG("A screen is still loading after %d seconds; frames count on",
                static_cast<int>(MaxLoadingWait.count()));
    m_loadingWaitOver = true;
    return false;
}

bool CDesktopRunner::NextEvent(SDL_Event& event)
{
    if (m_heldEvent)
    {
        event = *std::exchange(m_heldEvent, std::nullopt);
        return true;
    }
    return SDL_PollEvent(&event) != 0;
}

void CDesktopRunner::PumpEvents(CApp& app, SFrameRequests& requests)
{
    if (!m_sdlVideo)
        return;
    m_framePresses.NewFrame();
    SDL_Event event;
    while (NextEvent(event))
    {
        if (m_framePresses.MustWait(event))
        {
            m_heldEvent = event;
            break;
        }
        if (CLinuxKeyboard::HandleEvent(event))
            continue;
        switch (event.type)
        {
        case SDL_QUIT:
            requests.quit = true;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE && !event.key.repeat)
                app.BackButtonPressed();
            DeliverInput(app, event);
            break;
        case SDL_APP_LOWMEMORY:
            app.DidReceiveMemoryWarning();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event)
            {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                requests.enterBackground = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                m_pWindowView->UpdateDrawableSize();
                RenderSystem::RecreateBuffers();
                ApplyScreenMetrics(true);
                app.ScreenResized();
                break;
            default:
                break;
            }
            break;
        default:
            DeliverInput(app, event);
            break;
        }
    }
    CCore::PresentPendingAlerts();
}

void CDesktopRunner::StartAudioDemo(CApp& app)
{
    if (!m_options.playMusic.empty() && app.m_pMusicManager)
    {
        app.m_pMusicManager->LoadMusic(m_options.playMusic, m_options.playMusic);
        app.m_pMusicManager->PlayMusic(m_options.playMusic, true);
    }
    if (!m_options.playSound.empty() && app.m_pSoundManager)
        if (const CSoundManager::s_Sound* sound =
                app.m_pSoundManager->LoadSound(m_options.playSound, m_options.playSound))
            app.m_pSoundManager->PlaySound(sound->source);
}

void CDesktopRunner::DeliverInput(CApp& app, const SDL_Event& event)
{
    if (!app.m_pInput)
        return;
    int width = 1, height = 1;
    if (m_pWindowView)
        SDL_GetWindowSize(m_pWindowView->GetWindow(), &width, &height);
    DeliverSdlInput(*app.m_pInput, event, ScreenTouchMapping(*CScreenInfo::GetInstance()), width, height);
}

void CDesktopRunner::WaitWhileInBackground(CApp& app, SFrameRequests& requests)
{
    // No frames run while in the background: the render thread is held at its pause lock.
    while (!stopRequested)
    {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 100))
            continue;
        if (event.type == SDL_QUIT)
        {
            requests.quit = true;
            return;
        }
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN))
        {
            app.EnterForeground();
            app.BecomeActive();
            return;
        }
    }
}

bool CDesktopRunner::ReportCaptures()
{
    if (!m_capture)
        return true;
    const std::vector<std::string> written = m_capture->capture.GetWritten();
    for (const std::string& path : written)
        std::printf("Captured %s\n", path.c_str());
    if (written.size() != m_options.captures.size())
        std::fprintf(stderr, "skyrally: %zu of %zu captures were written (%llu frames were drawn)\n",
                     written.size(), m_options.captures.size(),
                     static_cast<unsigned long long>(m_capture->capture.GetFramesSeen()));
    return written.size() == m_options.captures.size();
}
