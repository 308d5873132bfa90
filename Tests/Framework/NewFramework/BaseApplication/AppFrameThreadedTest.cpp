/*
 * Tests the frame loop of CApp and what hangs on it: the render thread, pausing, time steps,
 * reachability, input, transitions and timers. A stub view gives the render thread a layer that
 * counts instead of drawing. The main thread brackets each frame with BeginFrame, Process and
 * EndFrame, and the render thread presents in step with it, one frame behind what is being
 * recorded. Tests with a render thread declare the record and the view ahead of the app, so that
 * both outlive the thread using them.
 */
#include "BaseApplication/App.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Events/Observer.h"
#include "Graphics/Render/RenderLayer.h"
#include "Graphics/Render/RenderSystem.h"
#include "IO/File/BaseFileIO.h"
#include "Math/Transitions/Transitions.h"
#include "Platform/Core.h"
#include "Platform/GameController.h"
#include "Support/StubGLView.h"
#include "Support/VirtualJoystick.h"
#include "Utilities/MemoryTracker.h"
#include "Utilities/TimerTracker.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Counters shared by the test and the render thread.
struct RenderRecord
{
    // Raised in EndFrame of the layer, so it counts presented frames, not queues carried out.
    std::atomic<int> draws{0};
    std::atomic<int> drawsOffRenderThread{0};
    std::atomic<int> shadersAdded{0};
    std::atomic<bool> threadEnded{false};
};

class RecordingLayer : public CRenderLayer
{
public:
    explicit RecordingLayer(RenderRecord& record) : m_record(record) {}
    void ThreadStart() override {}
    void ThreadEnd() override { m_record.threadEnded = true; }
    void Init(CApp*, IGLView*) override {}
    void SetEnabledAttributes(uint32_t) override {}
    void UpdateModelViewProj(SShaderProgram*) override {}
    void BeginFrame() override
    {
        // Counted here and asserted on the main thread after the app has gone.
        if (!CCore::IsThread(THREAD_RENDER))
            ++m_record.drawsOffRenderThread;
    }
    void Draw(CRenderCommandList* queue) override
    {
        // Counts the shader commands before the queue is cleared, since Clear takes them away.
        m_record.shadersAdded += static_cast<int>(std::count_if(queue->begin(), queue->end(),
                                                                [](const SRenderCommand& command)
                                                                { return command.type == RC_ADD_SHADER; }));
        queue->Clear();
    }
    void EndFrame() override { ++m_record.draws; }
    void ExecuteTextureCommands(tTextureCommandList* commands, ITextureCommandTarget*) override
    {
        // The layer carries out no texture command, but the list still has to be released.
        ReleaseTextureCommands(*commands);
    }
    CVec2 GetScreenSize() override { return {64.0f, 64.0f}; }
    void CheckErrors() override {}

private:
    RenderRecord& m_record;
};

// Each layer it creates writes to the same record, which the test keeps and reads.
class RecordingView : public StubGLView
{
public:
    explicit RecordingView(RenderRecord& record) : m_record(record) {}
    std::unique_ptr<CRenderLayer> CreateRenderLayer() override
    {
        return std::make_unique<RecordingLayer>(m_record);
    }

private:
    RenderRecord& m_record;
};

// Gives the tests a way to the screen manager, so that they can add a screen of their own.
class FrameApp : public CApp
{
public:
    std::string GetGameCode() const override { return "test"; }
    CScreenManager* Screens() { return m_pScreenManager; }
};

class CountingScreen : public CBaseScreen
{
public:
    CountingScreen() : CBaseScreen("Counting") {}
    void AppEnteredBackground() override { ++background; }
    void AppBecameActive() override { ++active; }
    int background = 0;
    int active = 0;
};

} // namespace

TEST(AppFrame, RenderThreadAlternatesWithTheMainThreadAndRunsCommandsBetweenFrames)
{
    RenderRecord record;
    RecordingView view(record);
    std::atomic<int> framesBegun{0}, framesEnded{0};
    std::atomic<int> commandsRun{0}, commandsOutOfPlace{0};
    {
        // The inner scope ends the app, and with it the render thread, before the final counts are
        // read.
        FrameApp app;
        app.PreInit();
        app.StartRenderThread(&view);
        ASSERT_TRUE(app.Initialise());
        for (int k = 0; k < 100; ++k)
        {
            EXPECT_EQ(record.draws, k);
            app.BeginFrame();
            ++framesBegun;
            // The command of frame k - 1 has run by the time BeginFrame of frame k returns, so in
            // frame 0 the count is still 0.
            EXPECT_EQ(commandsRun, k);
            // k is captured by value because the command runs later, when the loop variable may
            // have moved on or gone; the counters are captured by reference and outlive the app.
            RenderSystem::RunOnRenderThread(
                [&, k]
                {
                    // Recorded in frame k: runs after that frame ended and before the next began.
                    if (framesBegun != k + 1 || framesEnded != k + 1 || !CCore::IsThread(THREAD_RENDER))
                        ++commandsOutOfPlace;
                    ++commandsRun;
                });
            app.Process();
            // Raised before EndFrame, because the render thread may run the command as soon as
            // EndFrame hands over, and the command expects to see k + 1 here.
            ++framesEnded;
            app.EndFrame();
            EXPECT_EQ(record.draws, k + 1);
        }
        EXPECT_EQ(app.GetFrameCount(), 100u);
        EXPECT_FALSE(record.threadEnded);
    }
    // Destroying the application stops and joins the render thread.
    EXPECT_TRUE(record.threadEnded);
    // The command of the last frame has no BeginFrame after it and must still have run by the time
    // the app is destroyed.
    EXPECT_EQ(commandsRun, 100);
    EXPECT_EQ(commandsOutOfPlace, 0);
    EXPECT_EQ(record.drawsOffRenderThread, 0);
}

// A loading frame lets the render thread present what the frame before it recorded, and nothing of
// its own; nothing is processed, and the frames after it are presented as usual.
TEST(AppFrame, LoadingFramesPresentOnlyTheFrameBeforeThem)
{
    RenderRecord record;
    RecordingView view(record);
    FrameApp app;
    app.StartRenderThread(&view);
    ASSERT_TRUE(app.Initialise());
    auto frame = [&app]
    {
        app.BeginFrame();
        app.Process();
        app.EndFrame();
    };
    frame();
    // This is the presentation of the empty frame before the first; what the first frame itself
    // recorded is still waiting.
    EXPECT_EQ(record.draws, 1);
    for (int k = 0; k < 3; ++k)
        app.RunLoadingFrame();
    // The first loading frame presents what that frame recorded, the other two add nothing, and
    // none of the three raises the frame count.
    EXPECT_EQ(record.draws, 2);
    EXPECT_EQ(app.GetFrameCount(), 1u);
    frame();
    // The frame before this one was a loading frame, so there is nothing to present yet; the next
    // full frame presents this one and brings the count to 3.
    EXPECT_EQ(record.draws, 2);
    frame();
    EXPECT_EQ(record.draws, 3);
    EXPECT_FALSE(app.IsLoadingAssets());
}

// What start-up records before the first frame (a font manager's shaders) is carried out even when
// the first frames are loading ones, which present nothing.
TEST(AppFrame, LoadingFramesCarryOutWhatStartUpRecorded)
{
    RenderRecord record;
    RecordingView view(record);
    FrameApp app;
    app.StartRenderThread(&view);
    ASSERT_TRUE(app.Initialise());
    // Recorded after Initialise and before any frame, so it is up to the loading frames to carry
    // it out.
    RenderSystem::AddShader("made_at_start_up");
    for (int k = 0; k < 3; ++k)
        app.RunLoadingFrame();
    // The font manager's two distance-field programs and this one.
    EXPECT_EQ(record.shadersAdded, 3);
    // The first loading frame presents the empty frame before it; the others present nothing.
    EXPECT_EQ(record.draws, 1);
}

// Repeated calls must not count twice: the screen hears of each change of state once, whichever
// way the app goes.
TEST(AppFrame, BackgroundPausesOnceAndFramesResumeAfterwards)
{
    RenderRecord record;
    RecordingView view(record);
    FrameApp app;
    app.StartRenderThread(&view);
    app.Initialise();
    auto* screen = new CountingScreen;
    app.Screens()->AddChildScreen(screen, nullptr, 0, 0.0f);

    app.BecomeActive(); // already active at launch
    EXPECT_EQ(screen->active, 0);
    app.EnterBackground();
    // A second call while already paused is ignored; one BecomeActive is then enough to resume.
    app.EnterBackground();
    EXPECT_EQ(screen->background, 1);
    app.BecomeActive();
    EXPECT_EQ(screen->active, 1);

    app.BeginFrame();
    app.Process();
    app.EndFrame();
    // A presented frame shows that the render thread is running again after the pause.
    EXPECT_EQ(record.draws, 1);

    // Shutting down while in the background must not hang on the pause lock.
    app.EnterBackground();
    app.Shutdown();
    EXPECT_TRUE(record.threadEnded);
}

TEST(AppFrame, FrameDeltaFromTheMonotonicClock)
{
    // Replaces the real clock, so the steps are exact. Neither Initialise nor a render thread is
    // needed for BeginFrame to measure time.
    CSyntheticClock clock(100.0);
    FrameApp app;
    app.BeginFrame();
    EXPECT_EQ(app.GetGameTime().deltaSeconds, 0.0f); // the first frame measures from itself
    clock.Advance(5.0);
    app.BeginFrame();
    EXPECT_FLOAT_EQ(app.GetGameTime().deltaSeconds, 5.0f); // no limit unless the game sets one
    // Caps the step, so the next 5 seconds count as 0.25.
    app.m_maxFrameDelta = 0.25;
    clock.Advance(5.0);
    app.BeginFrame();
    EXPECT_FLOAT_EQ(app.GetGameTime().deltaSeconds, 0.25f);
    clock.Advance(-1.0); // a clock that steps back gives no time
    app.BeginFrame();
    EXPECT_EQ(app.GetGameTime().deltaSeconds, 0.0f);
    // Not a number must give a step of zero, since adding it once would spoil the total for good.
    clock.Set(NAN);
    app.BeginFrame();
    EXPECT_EQ(app.GetGameTime().deltaSeconds, 0.0f);
    EXPECT_TRUE(std::isfinite(app.GetGameTime().totalSeconds));
    // 0 + 5 + 0.25 + 0 + 0: the total sums the limited steps, not the time on the clock.
    EXPECT_DOUBLE_EQ(app.GetGameTime().totalSeconds, 5.25);
}

namespace
{
struct ReachabilityListener : CObserver<CEvent_ReachabilityChanged_iOSOnly>
{
    void HandleEvent(CEvent_ReachabilityChanged_iOSOnly* event) override { states.push_back(event->m_state); }
    std::vector<int32_t> states;
};
} // namespace

TEST(AppFrame, ReachabilityAndConnectionType)
{
    FrameApp app;
    app.SetReachability(2); // no event manager yet: stored only
    app.Initialise();
    ReachabilityListener listener;
    listener.Subscribe(app.m_pEventManager);
    // States 1 and 2 share type 1, state 3 gives type 2, and the rest, including values outside
    // the range such as 4 and -1, fall back to 0.
    const std::pair<int32_t, int32_t> table[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 0}, {-1, 0}};
    for (auto [state, type] : table)
    {
        app.SetReachability(state);
        EXPECT_EQ(app.GetConnectionType(), type) << state;
    }
    // Listeners get the raw state, even an unknown one. The 2 set before Initialise is missing,
    // because nobody could be told of it.
    EXPECT_EQ(listener.states, (std::vector<int32_t>{0, 1, 2, 3, 4, -1}));
    // Leaves while the event manager still exists; the listener is destroyed before the app.
    listener.Subscribe(nullptr);
}

namespace
{
struct ControllerPressListener : CObserver<GameControllerInputPressed>
{
    void HandleEvent(GameControllerInputPressed*) override { ++presses; }
    int presses = 0;
};
} // namespace

TEST(AppFrame, FramesPollTheControllerAndAgeTheInput)
{
    FrameApp app;
    app.Initialise();
    ASSERT_NE(app.m_pInput, nullptr);
    // A real joystick could take the virtual one's place or add presses of its own, which would
    // upset the count.
    if (SDL_NumJoysticks() != 0)
        GTEST_SKIP() << "a real joystick is connected";
    ControllerPressListener listener;
    listener.Subscribe(app.m_pEventManager);
    VirtualJoystick pad(true);
    ASSERT_TRUE(pad.IsAttached()) << SDL_GetError();
    // Set before BeginFrame, because that is where the controller is polled and the press is sent
    // out.
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);

    app.m_pInput->KeyDown('P');
    app.BeginFrame();
    EXPECT_EQ(listener.presses, 1);
    EXPECT_TRUE(app.m_pInput->KeyHasFlags('P', KEY_PRESSED));
    app.Process();
    app.EndFrame();
    // The end of the frame turns a fresh press into a held key, so KEY_PRESSED is seen during one
    // frame alone.
    EXPECT_FALSE(app.m_pInput->KeyHasFlags('P', KEY_PRESSED));
    EXPECT_TRUE(app.m_pInput->KeyHasFlags('P', KEY_HELD));
    listener.Subscribe(nullptr);
}

TEST(AppFrame, FramesAdvanceTheTransitions)
{
    CSyntheticClock clock(100.0);
    FrameApp app;
    app.Initialise();
    // Runs from 0 to 10 in one second. The first frame has a step of 0 and the next two 0.25 each,
    // so half the way is done; the last Advance comes after the final frame and is not used.
    TRANS_ID id = app.m_pTransitions->AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 10.0f, 1.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        app.BeginFrame();
        app.Process();
        app.EndFrame();
        clock.Advance(0.25);
    }
    EXPECT_FLOAT_EQ(app.m_pTransitions->GetValue(id), 5.0f); // two quarter-second steps
}

TEST(AppFrame, PreInitCreatesTheFileIOOverTheAssetRoot)
{
    FrameApp app;
    // Must come before PreInit, which builds the file access on this root; the slash between root
    // and relative path is added there.
    app.SetAssetRoot("/srv/skyrally-assets");
    app.PreInit();
    ASSERT_NE(app.m_pFileIO, nullptr);
    EXPECT_EQ(app.m_pFileIO->GetFullPath(eFileLocation::Asset, "Assets/x.json"),
              "/srv/skyrally-assets/Assets/x.json");
}

TEST(AppFrame, FramesReportTheirTimesToTimerListeners)
{
    class FrameTimes : public ITimerTrackerListener
    {
    public:
        void TimerTracker(const STimerTable& table) override
        {
            const STimerEntry& frame = *table.timers.at("Frame");
            // Emptied at each report, so the test sees the names of the last frame, while negative
            // stays set once any entry has been below zero.
            names.clear();
            for (const auto& [name, entry] : frame.subEntries)
            {
                names.push_back(name);
                negative |= entry->accumulated < 0.0;
            }
            ++reports;
        }
        int reports = 0;
        bool negative = false;
        std::vector<std::string> names;
    };

    RenderRecord record;
    RecordingView view(record);
    FrameApp app;
    app.StartRenderThread(&view);
    ASSERT_TRUE(app.Initialise());
    ASSERT_NE(app.GetMemoryTracker(), nullptr);
    ASSERT_NE(app.GetTimerTracker(), nullptr);

    // Nothing is timed until someone listens.
    app.BeginFrame();
    // A full frame without a listener has to leave the timer table empty.
    app.Process();
    app.EndFrame();
    EXPECT_TRUE(app.GetTimerTracker()->GetTable().timers.empty());

    FrameTimes listener;
    app.GetTimerTracker()->AddListener(&listener);
    for (int frame = 0; frame < 3; ++frame)
    {
        app.BeginFrame();
        app.Process();
        app.EndFrame();
    }
    // One report arrives per frame, and the untimed frame before the listener joined is not among
    // them.
    EXPECT_EQ(listener.reports, 3);
    EXPECT_EQ(listener.names, (std::vector<std::string>{"Render wait", "Update"}));
    EXPECT_FALSE(listener.negative);

    // The memory report goes to standard output.
    testing::internal::CaptureStdout();
    app.GetMemoryTracker()->Report();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MemoryTracker: RAM (0MB 0KB 0B) TEX (0MB 0KB 0B)\n");
}
