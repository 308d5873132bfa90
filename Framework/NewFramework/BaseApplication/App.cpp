/*
 * Owns the services and runs the frame loop across two threads. PreInit and then InitServices
 * build the services, and StartRenderThread adds the render thread. A frame is BeginFrame, Process
 * and EndFrame on the main thread, which records drawing while the render thread carries out the
 * frame before. The two exchange buffers, screen metrics and flags at a two-party barrier, and a
 * mutex parks the render thread while the app is in the background. Shutdown stops the render
 * thread before the destructor frees the services in order of dependence.
 */
#include "BaseApplication/App.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/LegacyFeatures.h"
#include "BaseApplication/ScreenManager.h"
#include "Console/Console.h"
#include "Events/EventManager.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Management/TextureMemoryListener.h"
#include "Graphics/Objects/TimerTrackerGraph.h"
#include "Graphics/Render/RenderLayer.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"
#include "Graphics/Render/RenderSystem.h"
#include "Graphics/Render/TextureCommandTarget.h"
#include "Loc/Loc.h"
#include "Math/Transitions/Transitions.h"
#include "Networking/Core/ConnectionManager.h"
#include "Networking/Http/CurlHttpRequestManager.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Networking/Legacy/LegacyNetConnectionManager.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Platform/Core.h"
#include "Platform/CrashReporter.h"
#include "Platform/GLView.h"
#include "Platform/GameCenter/GameCenterInterface.h"
#include "Platform/GameController.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Platform/MainThreadQueue.h"
#include "Platform/MusicManager.h"
#include "Platform/OpenGL/GLTextureLoader.h"
#include "Platform/ReplayKitInterface.h"
#include "Platform/SoundManager.h"
#include "Utilities/Assert.h"
#include "Utilities/DebugXml.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/MemoryTracker.h"
#include "Utilities/StringHelper.h"
#include "Utilities/TimerTracker.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

GameTime CApp::s_gameTime;

// DBL_MAX leaves the frame step uncapped. The main-thread queue is made here rather than in
// InitServices because Shutdown and Process use it without a null check.
CApp::CApp() : m_maxFrameDelta(DBL_MAX), m_mainThreadQueue(std::make_unique<CMainThreadQueue>())
{
    s_gameTime = GameTime();
    s_gameTime.wallClock = CCore::GetCalendarTime();
}

CApp::~CApp()
{
    // Joins the render thread first, so the services below are destroyed with no render thread
    // still using them.
    Shutdown();
    // Screens go before the services they point at.
    m_screenManager.reset();
    // Its invitation lookups use the partner link's connection manager.
    m_gameCenter.reset();
    m_pGameCenter = nullptr;
    // The queue lets go of its connection before the manager cleans the connections up and
    // joins its thread.
    m_legacyNetworkQueue.reset();
    m_pLegacyNetworkQueue = nullptr;
    m_legacyConnectionManager.reset();
    m_pLegacyConnectionManager = nullptr;
    m_eventManager.reset();
    m_input.reset();
    m_httpRequestManager.reset();
    // Music streams play on the sound manager's audio context.
    m_musicManager.reset();
    m_soundManager.reset();
    // Textures go after the screens whose sprites show them, and before the file IO; fonts
    // name their atlases.
    m_fontManager.reset();
    m_textureManager.reset();
    m_textureLoader.reset();
    m_glTextureLoader.reset();
    m_textureMemoryListener.reset();
    m_fileIO.reset();
}

// Has to run before InitServices, which passes the file IO and texture manager pointers on to the
// services it builds. The objects here build on each other: file IO, then loader, then manager.
void CApp::PreInit()
{
    auto fileIO = std::make_unique<CLinuxFileIO>();
    if (!m_assetRoot.empty())
        fileIO->SetAssetRoot(m_assetRoot);
    m_fileIO = std::move(fileIO);
    m_pFileIO = m_fileIO.get();
    m_textureLoader = std::make_unique<CTextureLoader>(m_pFileIO);
    m_pTextureLoader = m_textureLoader.get();
    m_glTextureLoader = std::make_unique<GLTextureLoader>();
    m_textureLoader->AddListener(m_glTextureLoader.get());
    m_textureManager = std::make_unique<CTextureManager>(m_pTextureLoader, m_pFileIO);
    m_pTextureManager = m_textureManager.get();
    RenderSystem::SetTextureCommandTarget(m_pTextureManager);
    RenderSystem::SetRenderState(RS_DEPTH_FUNC, COMPARE_LESS_OR_EQUAL);
}

void CApp::SetupSprites()
{
    if (m_useAssetBundles && m_pFileIO && m_pTextureManager)
        MountAssetBundles();
    LoadSpriteInfo();
}

// Adds each listed archive to the asset policy and loads its sprite sheet. An exception ends the
// loop and is only logged; bundles handled before it stay mounted.
void CApp::MountAssetBundles()
{
    const json_spirit::mObject list =
        CJSONWrapper(m_pFileIO).ReadObject("AssetBundles/packages.json", m_pFileIO->AssetPolicy);
    try
    {
        JSON_PropertyReader reader;
        reader.PropertyObject = &list;
        std::vector<std::string> packages;
        reader.Read(packages, "packages");
        for (const std::string& name : packages)
        {
            // The list can come from the cache folder: a name must stay inside the bundle folder.
            if (!CBaseFileIO::IsSafeName(name))
            {
                SKY_LOG("AssetBundle name '%s' is not a plain file name; skipped", name);
                continue;
            }
            const std::string path = m_pFileIO->GetFullPath(eFileLocation::Asset, "AssetBundles/" + name);
            if (m_pFileIO->OpenArchive(path, 0, FILE_READ))
                m_pFileIO->AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, path);
            else
                SKY_LOG("Failed to load AssetBundle archive at: %s, this is not a problem if bundle was "
                        "[copy]'d and "
                        "we are still able to find a sprite info xml",
                        path);
            // The sheet is named by the part before the first dot: "ui.hd.zip" gives
            // "Assets/Textures/ui_SpriteInfo.xml", and a name without a dot is used whole. It is
            // looked up even when the archive did not open.
            const std::string sheet =
                StringHelper::Format("Assets/Textures/%s_SpriteInfo.xml", name.substr(0, name.find('.')));
            if (m_pFileIO->FileExists(sheet, m_pFileIO->AssetPolicy))
                m_pTextureManager->LoadTextureXMLFile(sheet, m_lowMemoryDevice);
            else
                SKY_LOG("AssetBundle '%s' has no sprite info file", path);
        }
    }
    catch (const std::exception& e)
    {
        SKY_LOG("%s", e.what());
    }
}

void CApp::SetupFonts()
{
    if (!m_pLoc || !m_pFontManager)
        return;
    if (const std::vector<SLocalisedFontInfo>* fonts = m_pLoc->GetFontInfo())
        m_pFontManager->SetLocalisedFonts(*fonts);
}

void CApp::LoadSpriteInfo()
{
    if (m_pTextureManager)
        m_pTextureManager->LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", m_lowMemoryDevice);
}

// Creation order matters: a service receives the pointers that exist at that moment, so its
// dependencies must be built and their m_p pointers set before it.
bool CApp::InitServices(bool startNetworking)
{
    m_memoryTracker = std::make_unique<CMemoryTracker>();
    m_memoryTrackerTTY = std::make_unique<CMemoryTrackerTTY>();
    m_memoryTracker->AddListener(m_memoryTrackerTTY.get());
    if (m_textureLoader)
    {
        m_textureMemoryListener = std::make_unique<CTextureMemoryListener>(*m_memoryTracker);
        m_textureLoader->AddListener(m_textureMemoryListener.get());
    }
    m_timerTracker = std::make_unique<CTimerTracker>();
    m_pApp = this;
    m_input = std::make_unique<CInput>();
    m_pInput = m_input.get();
    m_fontManager = std::make_unique<CFontManager>(m_pTextureManager, m_pFileIO);
    m_pFontManager = m_fontManager.get();
    m_soundManager = CreatePlatformSoundManager(m_pFileIO);
    m_pSoundManager = m_soundManager.get();
    m_musicManager = CreatePlatformMusicManager(m_pFileIO);
    m_pMusicManager = m_musicManager.get();
    m_transitions = std::make_unique<CTransitions>();
    m_pTransitions = m_transitions.get();
    m_debugXml = std::make_unique<CDebugXml>();
    m_pDebugXml = m_debugXml.get();
    m_httpRequestManager = std::make_unique<CCurlHttpRequestManager>();
    m_httpRequestManager->SetUserAgent(
        StringHelper::Format("%s-%s-%d", GetGameCode(), "iphoneos", m_version.GetNumber()));
    m_pHttpRequestManager = m_httpRequestManager.get();
    m_loc = std::make_unique<CLoc>(m_pFileIO);
    m_pLoc = m_loc.get();
    m_eventManager = std::make_unique<CEventManager>();
    m_pEventManager = m_eventManager.get();
    if (C_GameController* controller = m_input->GetGameController())
        controller->SetEventManager(m_pEventManager);
    if (m_pScreenRecorder)
        m_pScreenRecorder->SetEventManager(m_pEventManager);
    m_musicManager->Init(m_soundManager->OpenDevice());
    // Before the screens, which take the store with the other services.
    m_pStore = CreateStoreInterface();
    m_gameCenter = std::make_unique<CGameCenterInterface>();
    m_pGameCenter = m_gameCenter.get();
    // Built from this app's service pointers, so it comes after them; InitNetworking has them
    // copied again once the connection objects exist.
    m_screenManager = std::make_unique<CScreenManager>(*this);
    m_pScreenManager = m_screenManager.get();
    if (startNetworking)
        InitNetworking(SNetworkQueueSettings());
    return true;
}

bool CApp::Initialise()
{
    return InitServices(true);
}

// Builds one of two network stacks, chosen by the legacy switch; the pointers of the other stay as
// they were. Needs the event manager from InitServices.
void CApp::InitNetworking(const SNetworkQueueSettings& settings)
{
    if (!LegacyFeatures::UseLegacyNetworking())
    {
        m_pConnectionManager = std::make_shared<CConnectionManager>(m_pEventManager, &m_pConnectionSlot);
        // Delegates hear from their connections in EndFrame, on the main thread.
        m_pConnectionManager->SetProcessActionsOnNetworkThread(false);
        m_pConnectionManager->StartNetworkThread();
    }
    else
    {
        m_legacyConnectionManager = std::make_unique<CLegacyNetConnectionManager>();
        m_pLegacyConnectionManager = m_legacyConnectionManager.get();
        CreateNetworkQueue(settings);
    }
    if (m_screenManager)
        m_screenManager->CopyPointers(*this);
}

void CApp::CreateNetworkQueue(const SNetworkQueueSettings& settings)
{
    m_legacyNetworkQueue = std::make_unique<CLegacyNetworkQueue>(nullptr, settings.packetSize, settings.reliable,
                                                                 false, settings.timeout, settings.interval);
    m_pLegacyNetworkQueue = m_legacyNetworkQueue.get();
}

// States 1 and 2 both give 1, 3 gives 2, and everything else gives 0. EndFrame passes the result
// to the legacy queue each frame.
int32_t CApp::GetConnectionType() const
{
    switch (GetReachability())
    {
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

void CApp::SetReachability(int32_t state)
{
    // Stored before the event goes out, so it is current when handlers run. An unchanged state
    // still sends an event.
    m_reachability = state;
    if (m_pEventManager)
        m_pEventManager->SendEvent(new CEvent_ReachabilityChanged_iOSOnly(state));
}

void CApp::BackButtonPressed()
{
    if (m_screenManager)
        m_screenManager->BroadcastBackButton();
}

void CApp::ScreenResized()
{
    if (m_screenManager)
        m_screenManager->BroadcastToChildren(&CBaseScreen::ScreenResized);
}

void CApp::DownloadMissingDLC()
{
    SKY_ASSERT(false, "Calling unimplemented method.");
}

void CApp::SetRequiredDLCState(eRequiredDLCState state)
{
    SKY_ASSERT(false, "Calling unimplemented method.");
}

void CApp::StartRenderThread(IGLView* view)
{
    // Two parties: the main thread and the render thread. The handover runs once at each meeting,
    // while both are held.
    m_frameBarrier = std::make_unique<std::barrier<SFrameHandover>>(2, SFrameHandover{this});
    m_renderThreadRunning = true;
    m_renderThread = std::thread(&CApp::RenderThreadMain, this, view);
    m_frameBarrier->arrive_and_wait();
}

// Meets the main thread twice a frame. The meeting in BeginFrame releases the drawing of the last
// recorded queue; the one in EndFrame swaps the buffers, after which resource commands run until
// the next BeginFrame. The layer is created, used and destroyed on this thread.
void CApp::RenderThreadMain(IGLView* view)
{
    CCrashReporter::PrepareThread();
    CCore::SetThreadName("Render Thread");
    CCore::SetThreadID(THREAD_RENDER);
    std::unique_ptr<CRenderLayer> layer = view ? view->CreateRenderLayer() : nullptr;
    if (layer)
    {
        // The main thread waits for this start, so the metrics are read safely here.
        layer->SetScreenInfo(*CScreenInfo::GetInstance());
        layer->ThreadStart();
        layer->Init(this, view);
        m_measuredDrawable = layer->GetScreenSize();
    }
    m_pRenderLayer = layer.get();
    m_frameBarrier->arrive_and_wait();

    CRenderQueue& queue = *CRenderQueue::GetInstance();
    while (true)
    {
        m_frameBarrier->arrive_and_wait();
        if (!m_renderThreadRunning)
            break;
        // Held to the end of the pass, including the meeting and the resource work, so
        // EnterBackground can take it only when the thread has finished its graphics work.
        std::lock_guard<std::mutex> pause(m_pauseMutex);
        // The commands the main thread recorded in the previous frame. A loading frame draws
        // nothing, but what was recorded outside any frame (start-up's shaders) is still carried
        // out; only the present is skipped.
        if (layer)
        {
            layer->BeginFrame();
            m_measuredDrawable = layer->GetScreenSize();
            layer->Draw(&queue.GetDrawQueue());
            if (!m_skipNextPresent)
                layer->EndFrame();
        }
        else
            queue.GetDrawQueue().Clear();
        m_skipNextPresent = false;
        m_frameCarriedOut = true;
        m_frameBarrier->arrive_and_wait();
        // The main thread is between frames and the buffers have changed hands: resource work runs.
        ITextureCommandTarget* textures = RenderSystem::GetTextureCommandTarget();
        if (textures && layer)
        {
            std::lock_guard<std::recursive_mutex> textureLock(textures->GetTextureLock());
            layer->ExecuteTextureCommands(&queue.GetTextureCommands(), textures);
        }
        RenderSystem::ExecuteRenderThreadCommands();
    }

    CCore::ClearThreadID();
    if (layer)
        layer->ThreadEnd();
}

// Runs while both threads are blocked in the barrier, so it may touch the state of both without a
// lock. std::barrier requires that it does not throw.
void CApp::SFrameHandover::operator()() noexcept
{
    CScreenInfo& info = *CScreenInfo::GetInstance();
    if (app->m_measuredDrawable)
        info.UpdateFromDrawable(app->m_measuredDrawable->x, app->m_measuredDrawable->y);
    app->m_measuredDrawable.reset();
    // Only the meeting that ends a frame finds the flag set. Without it the BeginFrame meeting
    // would swap too, and the queue just recorded would not be the one drawn.
    if (app->m_frameCarriedOut)
        CRenderQueue::GetInstance()->SwapBuffers();
    app->m_frameCarriedOut = false;
    // Once Shutdown has lowered the flag, the layer is about to be destroyed by its own thread, so
    // the pointer is left alone.
    if (app->m_pRenderLayer && app->m_renderThreadRunning)
        app->m_pRenderLayer->SetScreenInfo(info);
}

// The destructor calls this as well; on a second run the joined thread is not joinable, so the
// barrier part is skipped. Must be called between frames: inside one, the extra meeting would
// stand in for the one that ends the frame, and join would not return.
void CApp::Shutdown()
{
    m_mainThreadQueue->Clear();
    if (m_pConnectionManager)
        m_pConnectionManager->Shutdown();
    // Screens may still detach their HTTP callbacks afterwards; nothing is called back.
    if (m_httpRequestManager)
        m_httpRequestManager->Shutdown();
    if (m_renderThread.joinable())
    {
        // A mutex may not be destroyed while locked, and a render thread blocked on it could not
        // come back to the barrier.
        if (m_pauseMutexHeld)
        {
            m_pauseMutex.unlock();
            m_pauseMutexHeld = false;
        }
        // The render thread waits at the top of its loop: one more meeting lets it see the flag.
        m_renderThreadRunning = false;
        m_frameBarrier->arrive_and_wait();
        m_renderThread.join();
    }
    if (m_textureLoader)
        m_textureLoader->Shutdown();
    // Nothing will draw what is still queued.
    CRenderManager::GetInstance()->Reset();
    CRenderQueue::GetInstance()->Reset();
}

// Meets the render thread, then sets the time for the frame. Without StartRenderThread there is no
// barrier and no waiting.
void CApp::BeginFrame()
{
    m_frameStart = std::chrono::steady_clock::now();
    if (m_frameBarrier)
        m_frameBarrier->arrive_and_wait();
    m_workStart = std::chrono::steady_clock::now();
    if (m_input)
        m_input->PollGameController();

    double now = CCore::GetTime();
    if (m_firstFrame)
    {
        m_previousTime = now;
        m_firstFrame = false;
    }
    // The first frame always gets a step of zero, because the previous time was just set to now.
    double delta = now - m_previousTime;
    // A clock that steps back or reads NaN gives no time rather than a huge or poisoned step.
    if (!std::isfinite(delta) || delta < 0.0)
        delta = 0.0;
    // With a cap of 0.1, a jump from 10.0 to 13.5 gives a step of 0.1. The previous time still
    // becomes 13.5, so the other 3.4 seconds are not caught up.
    if (!(delta < m_maxFrameDelta))
        delta = m_maxFrameDelta;
    m_previousTime = now;

    // Limited before the cast, since converting a double beyond float's range is undefined.
    float deltaSeconds = static_cast<float>(std::fmin(delta, static_cast<double>(FLT_MAX)));
    s_gameTime.deltaSeconds = deltaSeconds;
    s_gameTime.totalSeconds += static_cast<double>(deltaSeconds);
    s_gameTime.wallClock = CCore::GetCalendarTime();
    PreProcess();
}

// Posted work, console input and the HTTP update come before the screens, so what they change is
// seen in the same frame. Queued events go last, after the steps that may queue them.
void CApp::Process()
{
    ++m_frameCount;
    // Between the frames: what was posted during the last one runs before this one's screens.
    m_mainThreadQueue->RunDue(s_gameTime.totalSeconds);
    Console::ExecuteInput();
    if (m_pHttpRequestManager)
        m_pHttpRequestManager->Update();
    if (m_screenManager)
        m_screenManager->ProcessFrame(s_gameTime);
    if (m_input)
        m_input->Update();
    if (m_eventManager)
        m_eventManager->ProcessQueuedEvents();
}

void CApp::EndFrame()
{
    if (m_input)
        m_input->EndFrame();
    if (m_soundManager)
    {
        m_soundManager->EndFrame();
        m_soundManager->Update();
        m_soundManager->EndFrame();
    }
    // Streamed music is topped up once a frame.
    if (m_musicManager)
        m_musicManager->Update();
    // Has to finish before the meeting below, where the recorded queue passes to the render
    // thread.
    CRenderManager::GetInstance()->EndFrame();
    if (m_pConnectionManager)
        m_pConnectionManager->ProcessPendingActions();
    if (m_legacyNetworkQueue)
        m_legacyNetworkQueue->Process(m_frameCount, s_gameTime);
    if (m_legacyConnectionManager)
        m_legacyConnectionManager->Process(s_gameTime);
    // Set after processing, so the queue's Process sees a change of connection one frame later.
    if (m_legacyNetworkQueue)
        m_legacyNetworkQueue->SetConnectionType(GetConnectionType());
    // Taken before the barrier so that waiting for the render thread is not counted as update
    // time.
    const auto workEnd = std::chrono::steady_clock::now();
    if (m_frameBarrier)
        m_frameBarrier->arrive_and_wait();
    ReportFrameTimes(workEnd);
}

bool CApp::IsLoadingAssets() const
{
    return (m_screenManager && m_screenManager->IsLoadingAssetsInTree()) ||
           (m_textureLoader && m_textureLoader->HasQueuedTextures());
}

bool CApp::IsMeetingPartner() const
{
    return (m_pLegacyNetworkQueue && m_pLegacyNetworkQueue->IsConnected()) ||
           CLegacyMatchmakingClient_ZLT5::AnyAlive();
}

bool CApp::HasHttpRequestsInFlight() const
{
    return m_pHttpRequestManager && m_pHttpRequestManager->HasRequestsInFlight();
}

// Goes through one frame's two meetings without recording anything, so that resource commands are
// carried out while loading. The flag makes the following pass draw without presenting, which
// leaves the last picture up. Call it between frames only.
void CApp::RunLoadingFrame()
{
    if (!m_frameBarrier)
        return;
    m_frameBarrier->arrive_and_wait();
    // Runs between the frames, once the queue this frame leaves (no drawing of its own) has become
    // the one to carry out next.
    RenderSystem::RunOnRenderThread([this] { m_skipNextPresent = true; });
    m_frameBarrier->arrive_and_wait();
}

void CApp::ReportFrameTimes(std::chrono::steady_clock::time_point workEnd)
{
    if (!m_timerTracker || !m_timerTracker->HasListeners())
        return;
    using Seconds = std::chrono::duration<double>;
    const auto frameEnd = std::chrono::steady_clock::now();
    m_timerTracker->AddTime("Frame", "Update", Seconds(workEnd - m_workStart).count());
    // Waiting is counted at both ends of the frame. With the start at 0 ms, work from 2 to 10 ms
    // and the end at 13 ms, the update is 8 ms and the wait 2 + 3 = 5 ms, passed on in seconds.
    m_timerTracker->AddTime("Frame", "Render wait",
                            Seconds((m_workStart - m_frameStart) + (frameEnd - workEnd)).count());
    m_timerTracker->Report();
}

void CApp::EnterBackground()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_gameCenter)
        m_gameCenter->EnterBackground();
    if (m_musicManager)
        m_musicManager->SuspendMusic();
    if (m_soundManager)
        m_soundManager->SuspendAudio();
    if (m_screenManager)
        m_screenManager->BroadcastToChildren(&CBaseScreen::AppEnteredBackground);
    if (m_frameBarrier && !m_pauseMutexHeld)
    {
        // Parks the render thread at the top of its next pass. Call this between frames: inside
        // one, the render thread can hold the mutex until EndFrame's meeting, and both threads
        // would wait forever. For the same reason no frame may run until BecomeActive.
        m_pauseMutex.lock();
        m_pauseMutexHeld = true;
    }
    if (m_pConnectionManager)
        m_pConnectionManager->Suspend();
    // What the partner link read is delivered before the app sleeps; its thread goes on.
    if (m_legacyConnectionManager)
        m_legacyConnectionManager->Process(GameTime());
}

// Only tells the screens; audio, network and rendering come back in BecomeActive.
void CApp::EnterForeground()
{
    if (m_screenManager)
        m_screenManager->BroadcastToChildren(&CBaseScreen::AppEnteredForeground);
}

void CApp::BecomeActive()
{
    if (m_active)
        return;
    m_active = true;
    if (m_gameCenter)
        m_gameCenter->BecomeActive();
    if (m_pConnectionManager)
        m_pConnectionManager->Resume();
    // The flag keeps an app without a render thread from unlocking a mutex it does not hold. The
    // unlock must come from the thread that locked it, as std::mutex demands.
    if (m_pauseMutexHeld)
    {
        m_pauseMutex.unlock();
        m_pauseMutexHeld = false;
    }
    if (m_screenManager)
        m_screenManager->BroadcastToChildren(&CBaseScreen::AppBecameActive);
    if (m_musicManager)
        m_musicManager->ResumeMusic();
    if (m_soundManager)
        m_soundManager->ResumeAudio();
}
