#include "Game/Screens/MainMenu/JZSplashScreen.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Screens/MainMenu/MainMenuScreen.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Math/Transitions/Transitions.h"
#include "Support/ContentServices.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// What the splash opens in the main menu's place: it counts itself and keeps the packet's flag.
class MenuStandIn : public CPuffetsBaseScreen
{
public:
    explicit MenuStandIn(CGameSystemPointers* pointers)
        : CPuffetsBaseScreen(CMainMenuScreen::ScreenName, pointers)
    {
    }
    void Init(const IScreenData* data) override
    {
        CPuffetsBaseScreen::Init(data);
        ++made;
        const auto* packet = dynamic_cast<const SMainMenuScreenData*>(data);
        fromSplash = packet && packet->fromSplash;
    }
    static inline int made = 0;
    static inline bool fromSplash = false;
};

constexpr SScreenEntry MenuTable[] = {{CMainMenuScreen::ScreenName, &MakeScreen<MenuStandIn>}};

class TableSplash : public CJZSplashScreen
{
public:
    explicit TableSplash(CGameSystemPointers* pointers) : CJZSplashScreen(pointers)
    {
        m_ScreenTable = MenuTable;
    }
};

// What a splash did frame by frame on a fixed clock.
struct SSplashTrace
{
    std::vector<int32_t> states; // after each frame
    // The frame of the close-down (from 1) on which the menu came; 0 when it never did.
    int32_t menuFrame = 0;
    int32_t menusMade = 0;
    bool fromSplash = false;
    int32_t schwings = 0;
    float logoTimeAfterFirstFrame = -1.0f;
};

// The shipped splash layout over the shipped sheets, in a registry whose definitions folder is
// empty (the caching run finds nothing to cache), processed frame by frame as the screen manager
// would, on a clock of one fixed step.
class SplashTest : public testing::Test
{
protected:
    SplashTest()
    {
        services.app.m_pInput = &input;
        services.app.m_pTransitions = &transitions;
        p.registry.m_pTextureManager = services.app.m_pTextureManager;
        manager = new CScreenManager(services.app);
    }
    ~SplashTest() override
    {
        manager->DestroyScreenTree();
        p.registry.m_pTextureManager = nullptr;
        services.app.m_pInput = nullptr;
        services.app.m_pTransitions = nullptr;
    }

    // A new process's splash, every frame with a touch and the back button when poked.
    SSplashTrace Run(float step, int32_t frames, float firstStep, bool poked)
    {
        CJZSplashScreen::ForgetProcessFlags();
        MenuStandIn::made = 0;
        auto* splash = new TableSplash(&p.registry);
        manager->AddChildScreen(splash, nullptr, CBaseScreen::ADD_NO_AUTO_START, -1.0f);
        splash->Start();
        C_GameSFXManager::GetInstance()->StartRecording();
        SSplashTrace trace;
        int32_t closeDownFrames = 0;
        for (int32_t frame = 1; frame <= frames; ++frame)
        {
            GameTime time;
            time.deltaSeconds = frame == 1 ? firstStep : step;
            if (poked)
            {
                input.TouchBegan(0, 7, 0, 240.0f, 160.0f, 1.0f);
                input.TouchEnded(0, 7, 0, 240.0f, 160.0f);
                splash->BackButtonPressed();
                splash->ProcessInput(time);
            }
            splash->Process(time);
            input.EndFrame();
            trace.states.push_back(splash->GetSplashState());
            if (splash->GetSplashState() == CJZSplashScreen::CloseDown)
                ++closeDownFrames;
            if (MenuStandIn::made > trace.menusMade && trace.menuFrame == 0)
                trace.menuFrame = closeDownFrames;
            trace.menusMade = MenuStandIn::made;
            if (frame == 1 && splash->GetLogo())
                trace.logoTimeAfterFirstFrame = splash->GetLogo()->GetAnimation()->GetTime();
        }
        trace.fromSplash = MenuStandIn::fromSplash;
        const std::vector<int32_t> cues = C_GameSFXManager::GetInstance()->TakeRecordedCues();
        trace.schwings = static_cast<int32_t>(std::count(cues.begin(), cues.end(), SoundCue::SCHWING));
        return trace;
    }

    ContentServices services;
    CInput input;
    CTransitions transitions;
    ProfileRegistry p;
    CScreenManager* manager = nullptr;
};

// The states in the order they came, each once.
std::vector<int32_t> StateOrder(const std::vector<int32_t>& states)
{
    std::vector<int32_t> order;
    for (int32_t state : states)
        if (order.empty() || order.back() != state)
            order.push_back(state);
    return order;
}
} // namespace

// On a fixed clock the splash runs its seven states in order, the one-frame ones for one frame,
// and adds the menu (with the start-up flag) once, on the fourth frame of the close-down after
// 0.5 s: frame 14 at 0.05 s and 34 at 1/60 s (float sums of the step pass 0.5 a frame early, so
// one frame either way), however long it runs on. "SCHWING" plays once for the shipped logo,
// which is longer than 0.8 s. Touches and the back button change nothing.
TEST_F(SplashTest, RunsItsStatesAndAddsTheMenuOnceOnTheFourthCloseDownFrame)
{
    const struct
    {
        const char* name;
        float step;
        int32_t frames;
        int32_t menuFrame;
        bool poked;
    } cases[] = {
        {"0.05 s", 0.05f, 140, 14, false},
        {"1/60 s", 1.0f / 60.0f, 400, 34, false},
        {"0.05 s, touched and backed", 0.05f, 140, 14, true},
    };
    std::vector<int32_t> untouched;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SSplashTrace trace = Run(c.step, c.frames, c.step, c.poked);
        EXPECT_EQ(StateOrder(trace.states), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
        for (int32_t oneFrame : {CJZSplashScreen::Preload, CJZSplashScreen::RestLogo,
                                 CJZSplashScreen::MenuServices, CJZSplashScreen::Settle})
            EXPECT_EQ(std::count(trace.states.begin(), trace.states.end(), oneFrame), 1) << oneFrame;
        EXPECT_NEAR(trace.menuFrame, c.menuFrame, 1);
        EXPECT_EQ(trace.menusMade, 1);
        EXPECT_TRUE(trace.fromSplash);
        EXPECT_EQ(trace.schwings, 1);
        if (!c.poked && c.step == 0.05f)
            untouched = trace.states;
        if (c.poked)
        {
            EXPECT_EQ(trace.states, untouched);
        }
    }
}

// However long the loading before it, the process's first frame moves nothing: the logo's time
// and the hold stand still. The sound plays once a process, not once a splash.
TEST_F(SplashTest, TheFirstFrameMovesNothingAndTheSoundPlaysOnceAProcess)
{
    const SSplashTrace first = Run(0.05f, 140, 5.0f, false);
    EXPECT_LT(first.logoTimeAfterFirstFrame, 0.01f);
    EXPECT_EQ(first.states.front(), CJZSplashScreen::Hold);
    EXPECT_EQ(std::count(first.states.begin(), first.states.end(), CJZSplashScreen::Hold), 10)
        << "the frame standing still and nine of 0.05 s; the tenth step reaches 0.5 s";
    EXPECT_EQ(first.schwings, 1);

    // In the same process a second splash moves from its first frame on and plays nothing.
    auto* again = new TableSplash(&p.registry);
    manager->AddChildScreen(again, nullptr, CBaseScreen::ADD_NO_AUTO_START, -1.0f);
    again->Start();
    C_GameSFXManager::GetInstance()->StartRecording();
    for (int32_t frame = 0; frame < 140; ++frame)
    {
        GameTime time;
        time.deltaSeconds = 0.05f;
        again->Process(time);
    }
    EXPECT_TRUE(C_GameSFXManager::GetInstance()->TakeRecordedCues().empty());
    EXPECT_EQ(again->GetSplashState(), CJZSplashScreen::CloseDown);
}
