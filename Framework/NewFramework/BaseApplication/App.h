#pragma once

#include "BaseApplication/BasePointers.h"
#include "BaseApplication/GameTime.h"
#include "Events/Event.h"
#include "Math/Vec2.h"
#include "Networking/PrivateGame/PrivateGameInterface.h"
#include "Utilities/VersionNumber.h"

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class CRenderLayer;
class CCurlHttpRequestManager;
class CMemoryTracker;
class CMemoryTrackerTTY;
class CTextureMemoryListener;
class GLTextureLoader;
class CTimerTracker;
class CTimerTrackerGraph;
class IGLView;
class CMainThreadQueue;

// Sent when the network reachability changes.
class CEvent_ReachabilityChanged_iOSOnly : public IEvent
{
public:
    explicit CEvent_ReachabilityChanged_iOSOnly(int32_t state) : m_state(state) {}
    int32_t m_state;
};

enum eRequiredDLCState : int32_t
{
    DLC_STATE_NONE = -1,
};

// Settings handed to the network queue by InitNetworking.
struct SNetworkQueueSettings
{
    float timeout = 60.0f;
    float interval = 2.0f;
    uint16_t packetSize = 1446;
    bool reliable = true;
};

// The application: owns every engine service, runs the frame (BeginFrame, Process, EndFrame on
// the main thread) in lockstep with the render thread, and relays life-cycle notifications to
// the screens. The game derives from it.
class CApp : public IBasePointers
{
public:
    CApp();
    ~CApp() override;
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    virtual std::string GetGameCode() const = 0;
    virtual bool InitServices(bool startNetworking);
    virtual bool Initialise();
    virtual void PreInit();
    virtual void Process();
    virtual void EnterBackground();
    virtual void EnterForeground();
    virtual void BecomeActive();
    virtual void SetReachability(int32_t state);
    virtual int32_t GetReachability() const { return m_reachability; }
    virtual int32_t GetConnectionType() const;
    virtual void DidReceiveMemoryWarning() {}
    virtual void BackButtonPressed();
    virtual void ScreenResized();
    virtual void DownloadMissingDLC();
    virtual int32_t GetRequiredDLCState() const { return DLC_STATE_NONE; }
    virtual void SetRequiredDLCState(eRequiredDLCState state);
    virtual CStoreInterface* CreateStoreInterface() { return nullptr; }
    // Mounts the asset bundles (when m_useAssetBundles is set) with their sprite sheets, then
    // loads the start-up sheets.
    virtual void SetupSprites();
    // Hands the current language's font set to the font manager.
    virtual void SetupFonts();
    virtual void PreProcess() {}

    // The folder holding the game's "Assets/"; set by the launcher before PreInit.
    void SetAssetRoot(const std::string& folder) { m_assetRoot = folder; }

    void StartRenderThread(IGLView* view);
    void BeginFrame();
    void EndFrame();
    // Whether a screen waits for a texture or font it asked for, or a texture is still on its way
    // to the GPU.
    bool IsLoadingAssets() const;
    // Whether a web request is queued or running; a finished one is delivered by the next frame.
    bool HasHttpRequestsInFlight() const;
    // Whether the partner of a co-op game is met or played with: the frames must then keep the
    // wall clock's pace, so that both games and the matchmaking time-outs count seconds.
    bool IsMeetingPartner() const;
    // Work for the main thread between frames, on the frame clock.
    CMainThreadQueue* GetMainThreadQueue() const { return m_mainThreadQueue.get(); }
    // A frame in place of BeginFrame, Process and EndFrame while assets load: the render thread
    // presents what the last frame recorded and hands decoded textures over, but nothing is
    // processed, no time passes and the empty frame is not presented. A launcher on a fixed frame
    // time runs these until the loads are done, so the game sees every load finish at once.
    void RunLoadingFrame();
    // The realtime connection manager, or with the legacy networking the legacy connection
    // manager and the network queue.
    void InitNetworking(const SNetworkQueueSettings& settings);
    void CreateNetworkQueue(const SNetworkQueueSettings& settings);
    // "Assets/Textures/SpriteInfo.xml" into the texture manager.
    void LoadSpriteInfo();

    // Stops and joins the render thread and the service threads; called by the destructor, and
    // by the desktop runner before it tears the window down.
    void Shutdown();

    CMemoryTracker* GetMemoryTracker() const { return m_memoryTracker.get(); }
    // While it has listeners, each frame reports "Frame" split into "Update" (the main thread's
    // work) and "Render wait" (waiting for the render thread).
    CTimerTracker* GetTimerTracker() const { return m_timerTracker.get(); }

    static const GameTime& GetGameTime() { return s_gameTime; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    bool IsActive() const { return m_active; }
    bool IsRenderThreadRunning() const { return m_renderThread.joinable(); }
    // Ends the run once the current frame is over, with this exit status (a scripted run that is done).
    void RequestQuit(int32_t exitStatus) { m_quitStatus = exitStatus; }
    std::optional<int32_t> GetQuitRequest() const { return m_quitStatus; }

    bool m_lowMemoryDevice = false;
    double m_maxFrameDelta;
    // The private-game services by key (1 friends service, 5 invite codes), entered by the game's
    // start-up; not owned.
    PrivateGameInterfaces m_PrivateGameInterfaces;
    SVersionNumber m_version;
    bool m_useAssetBundles = true;

protected:
    // Services created by PreInit and InitServices and owned here.
    std::unique_ptr<CBaseFileIO> m_fileIO;
    std::unique_ptr<CTextureLoader> m_textureLoader;
    std::unique_ptr<GLTextureLoader> m_glTextureLoader;
    std::unique_ptr<CTextureManager> m_textureManager;
    std::unique_ptr<CTextureMemoryListener> m_textureMemoryListener;
    std::unique_ptr<CFontManager> m_fontManager;
    std::unique_ptr<CMemoryTracker> m_memoryTracker;
    std::unique_ptr<CMemoryTrackerTTY> m_memoryTrackerTTY;
    std::unique_ptr<CTimerTracker> m_timerTracker;
    // Made by the game, which registers it with the timer tracker.
    std::unique_ptr<CTimerTrackerGraph> m_timerTrackerGraph;
    std::unique_ptr<CInput> m_input;
    std::unique_ptr<CSoundManager> m_soundManager;
    std::unique_ptr<CMusicManager> m_musicManager;
    std::unique_ptr<CTransitions> m_transitions;
    std::unique_ptr<CEventManager> m_eventManager;
    std::unique_ptr<CMainThreadQueue> m_mainThreadQueue;
    // The game service; the game's start-up initialises it and signs the player in.
    std::unique_ptr<CGameCenterInterface> m_gameCenter;
    std::unique_ptr<CDebugXml> m_debugXml;
    std::unique_ptr<CCurlHttpRequestManager> m_httpRequestManager;
    std::unique_ptr<CLoc> m_loc;
    std::unique_ptr<CScreenManager> m_screenManager;
    // The co-op partner link, built by InitNetworking when the legacy networking is on.
    std::unique_ptr<CLegacyNetConnectionManager> m_legacyConnectionManager;
    std::unique_ptr<CLegacyNetworkQueue> m_legacyNetworkQueue;

    // For PreProcess: the subclass's own fields of the frame's time record.
    static GameTime& GetMutableGameTime() { return s_gameTime; }

private:
    void RenderThreadMain(IGLView* view);
    void MountAssetBundles();
    void ReportFrameTimes(std::chrono::steady_clock::time_point workEnd);

    static GameTime s_gameTime;
    std::string m_assetRoot;
    int32_t m_reachability = 0;
    uint32_t m_frameCount = 0;
    bool m_active = true;
    bool m_firstFrame = true;
    std::optional<int32_t> m_quitStatus;
    double m_previousTime = 0.0;
    // Real time, whatever clock drives the game: these measure the frame's cost.
    std::chrono::steady_clock::time_point m_frameStart;
    std::chrono::steady_clock::time_point m_workStart;

    // Runs while both threads wait at the frame barrier: the drawable the render thread measured
    // becomes the screen metrics, which the main thread owns, and the render layer takes a copy of
    // them to draw the next frame with. At the meeting that ends a frame the render queue's buffers
    // change hands here too: between loading frames the main thread records while the render
    // thread runs its work, so this is the only moment neither touches the queue.
    struct SFrameHandover
    {
        CApp* app;
        void operator()() noexcept;
    };
    std::unique_ptr<std::barrier<SFrameHandover>> m_frameBarrier;
    // Render thread: its layer and the drawable in points, as measured since the last meeting.
    CRenderLayer* m_pRenderLayer = nullptr;
    std::optional<CVec2> m_measuredDrawable;
    // Render thread: the frame's commands are carried out, so the meeting it arrives at ends the frame.
    bool m_frameCarriedOut = false;
    std::mutex m_pauseMutex;
    bool m_pauseMutexHeld = false;
    std::thread m_renderThread;
    std::atomic<bool> m_renderThreadRunning{false};
    // Render thread: the queue it draws next was recorded by a loading frame.
    bool m_skipNextPresent = false;
};
