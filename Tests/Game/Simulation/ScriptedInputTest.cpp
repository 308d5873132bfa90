#include "Game/Simulation/ScriptedInput.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Simulation/ScriptedRetap.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Math/Transitions/Transitions.h"
#include "Platform/Core.h"
#include "Support/InputRecorder.h"
#include "Support/LogCapture.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Two buttons, "Start" over (400..440, 10..50) and "Pause" over (400..440, 60..100), and a list
// item "Item" that is no button at (120, 200); it writes down what its buttons and the back
// button tell it.
class CButtonsScreen : public CBaseScreen, public IButtonDelegate
{
public:
    CButtonsScreen() : CBaseScreen("Buttons") {}

    void Init(const IScreenData* data) override
    {
        CBaseScreen::Init(data);
        for (const auto& [name, y] : {std::pair{"Start", 30.0f}, std::pair{"Pause", 80.0f}})
        {
            // A quad is placed by its centre.
            buttons.push_back(std::make_unique<CColouredButton>(m_pInput, name, true, 420, y, 40, 40));
            buttons.back()->AddDelegate({0xF, BUTTON_EVENT_ALL, this});
        }
    }
    void ProcessInput(const GameTime&) override
    {
        ProcessButtons();
        // A lift heard on the screen itself, as the map hears a tap.
        if (m_pInput->TouchHasFlags(0, TOUCH_ENDED))
            ++lifts;
    }
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override
    {
        if (callback.event == BUTTON_EVENT_TAPPED)
            taps.push_back(button->GetName());
    }
    void BackButtonPressed() override { ++backs; }
    bool FindTouchTarget(const std::string& name, CVec2& point) const override
    {
        if (name != "Item")
            return false;
        point = {120, 200};
        return true;
    }

    std::vector<std::unique_ptr<CColouredButton>> buttons;
    std::vector<std::string> taps;
    int lifts = 0;
    int backs = 0;
};

// A popup that holds the input of the screens beneath, as the game's popups do. Nothing is in it,
// so it opens at once and has closed when its dimming has faded.
class HoldingPopup : public CPopupScreenBase
{
public:
    HoldingPopup() : CPopupScreenBase("HoldingPopup", nullptr) { m_flags |= FLAG_HOLD_INPUT; }
    void ButtonPressed(CBaseButton*, SButtonCB&) override {}
};

// A popup of a given name with a "Close" button that closes it.
class RetapNamedPopup : public CPopupScreenBase
{
public:
    explicit RetapNamedPopup(const std::string& name) : CPopupScreenBase(name, nullptr) { m_flags |= FLAG_HOLD_INPUT; }
    void Init(const IScreenData* data) override
    {
        CPopupScreenBase::Init(data);
        close = std::make_unique<CColouredButton>(m_pInput, "Close", true, 300, 150, 40, 40);
        close->AddDelegate({0xF, BUTTON_EVENT_ALL, this});
    }
    void ProcessInput(const GameTime& time) override
    {
        CPopupScreenBase::ProcessInput(time);
        if (GetPopupState() == POPUP_STATIC)
            ProcessButtons();
    }
    void ButtonPressed(CBaseButton*, SButtonCB& callback) override
    {
        if (callback.event == BUTTON_EVENT_TAPPED)
            ClosePopup();
    }
    std::unique_ptr<CColouredButton> close;
};

// A "News" button that opens, tap by tap, the popups of its list in turn (an empty name opens
// nothing), as a rotating news item does.
class RetapNewsScreen : public CBaseScreen, public IButtonDelegate
{
public:
    RetapNewsScreen() : CBaseScreen("News") {}
    void Init(const IScreenData* data) override
    {
        CBaseScreen::Init(data);
        news = std::make_unique<CColouredButton>(m_pInput, "News", true, 200, 260, 40, 40);
        news->AddDelegate({0xF, BUTTON_EVENT_ALL, this});
    }
    void ProcessInput(const GameTime&) override { ProcessButtons(); }
    void ButtonPressed(CBaseButton*, SButtonCB& callback) override
    {
        if (callback.event != BUTTON_EVENT_TAPPED || opens.empty())
            return;
        const std::string name = opens.front();
        opens.erase(opens.begin());
        if (!name.empty())
            AddChildScreen(new RetapNamedPopup(name), nullptr, 0, -1.0f);
    }
    std::unique_ptr<CColouredButton> news;
    std::vector<std::string> opens;
};

class ScriptedInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedScreen = *CScreenInfo::GetInstance();
        services.m_pInput = &input;
        services.m_pTransitions = &transitions;
        manager = std::make_unique<CScreenManager>(services);
        manager->AddChildScreen(screen, nullptr, 0, 0.0f);
        input.AddListener(&recorder);
        // The screen starts, then its buttons are placed by their first input pass.
        Frame();
        Frame();
        recorder.calls.clear();
    }
    void TearDown() override
    {
        input.RemoveListener(&recorder);
        manager.reset();
        *CScreenInfo::GetInstance() = savedScreen;
    }

    // A frame as the game runs it: the platform's events, the screens, the input's ageing.
    void Frame()
    {
        clock.Advance(1.0 / 60.0);
        scripted.Deliver(*manager);
        manager->ProcessFrame(time);
        input.EndFrame();
    }

    // Runs the step to its end; the frames it took.
    int Run(const std::string& json, CScriptedInput::eProgress expected = CScriptedInput::eProgress::Done)
    {
        std::string parseError;
        const auto steps = ParsePlayerScript("[" + json + "]", parseError);
        EXPECT_TRUE(steps) << parseError;
        if (!steps)
            return -1;
        for (int frames = 0; frames < 1000; ++frames)
        {
            const CScriptedInput::eProgress progress = scripted.Advance(steps->front(), *manager, error);
            if (progress != CScriptedInput::eProgress::Running)
            {
                EXPECT_EQ(progress, expected) << error;
                return frames;
            }
            Frame();
        }
        ADD_FAILURE() << "the step never ended";
        return -1;
    }

    CScreenInfo savedScreen;
    CInput input;
    CTransitions transitions;
    IBasePointers services;
    std::unique_ptr<CScreenManager> manager;
    CButtonsScreen* screen = new CButtonsScreen;
    InputRecorder recorder;
    CScriptedInput scripted;
    GameTime time;
    std::string error;
    CSyntheticClock clock{10.0};
};
} // namespace

// Taps land where the platform's finger would put them: on a button found by name, on a named item
// of a screen, on a point; each takes the frame it lands in and the frame it lifts in.
TEST_F(ScriptedInputTest, TapsReachButtonsByNameItemsAndPoints)
{
    const struct
    {
        const char* step;
        std::vector<std::string> taps;
        std::vector<std::string> heard;
    } cases[] = {
        {R"({"tap": "Start"})", {"Start"}, {"began 0 420,30", "ended 0 420,30"}},
        {R"({"tap": [435, 90]})", {"Pause"}, {"began 0 435,90", "ended 0 435,90"}},
        {R"({"tap": "Item"})", {}, {"began 0 120,200", "ended 0 120,200"}},
        {R"({"tap": [240, 160]})", {}, {"began 0 240,160", "ended 0 240,160"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        screen->taps.clear();
        recorder.calls.clear();
        EXPECT_EQ(Run(c.step), 2);
        EXPECT_EQ(screen->taps, c.taps);
        std::vector<std::string> landed;
        for (const std::string& call : recorder.calls)
            if (call.rfind("moved", 0) != 0)
                landed.push_back(call);
        EXPECT_EQ(landed, c.heard);
        EXPECT_FALSE(input.IsUsingMouse()) << "a finger, as a phone's touch";
    }
}

// On a screen of two view points per unit with a left inset, the finger reports view points that
// the input maps back onto the same button.
TEST_F(ScriptedInputTest, TouchesLandOnTheSameUnitsWhateverTheViewScale)
{
    CScreenInfo& info = *CScreenInfo::GetInstance();
    info.inputScale = 2.0f;
    info.insetLeft = 22.0f;
    info.fullWidth = 612;
    info.width = 568;
    info.fullHeight = info.height = 320;
    EXPECT_EQ(Run(R"({"tap": "Pause"})"), 2);
    EXPECT_EQ(screen->taps, std::vector<std::string>{"Pause"});
}

// A drag moves in even steps, one a frame; one left down goes on with drag_to and lifts there.
TEST_F(ScriptedInputTest, DragsMoveOneStepAFrameAndCanGoOnLater)
{
    EXPECT_EQ(Run(R"({"drag": "Start", "to": [300, 30], "frames": 4, "release": false})"), 5);
    EXPECT_TRUE(input.TouchHasFlags(0, TOUCH_DOWN)) << "still down between the steps";
    EXPECT_TRUE(screen->taps.empty()) << "dragged off the button";
    EXPECT_EQ(Run(R"({"drag_to": [300, 130], "frames": 2})"), 3);
    EXPECT_FALSE(input.TouchHasFlags(0, TOUCH_DOWN));
    std::vector<std::string> moves;
    for (const std::string& call : recorder.calls)
        if (moves.empty() || call != moves.back())
            moves.push_back(call);
    EXPECT_EQ(moves, (std::vector<std::string>{"began 0 420,30", "moved 0 420,30", "moved 0 390,30",
                                               "moved 0 360,30", "moved 0 330,30", "moved 0 300,30",
                                               "moved 0 300,80", "moved 0 300,130", "ended 0 300,130"}));
}

// A hover is the desktop's pointer with no button down: the screens see it hovering there, not
// touching.
TEST_F(ScriptedInputTest, AHoverMovesTheMousePointerWithoutAButton)
{
    EXPECT_EQ(Run(R"({"hover": [200, 150]})"), 1);
    EXPECT_TRUE(input.TouchHasFlags(0, TOUCH_HOVER));
    EXPECT_FALSE(input.TouchHasFlags(0, TOUCH_DOWN | TOUCH_BEGAN));
    EXPECT_TRUE(input.IsUsingMouse());
    EXPECT_EQ(ToVec2(input.GetTouchPosition(0, TOUCH_SAMPLE_HOVER)), CVec2(200.0f, 150.0f));
    EXPECT_EQ(Run(R"({"hover": [300, 150], "frames": 2})"), 2);
    EXPECT_EQ(ToVec2(input.GetTouchPosition(0, TOUCH_SAMPLE_HOVER)), CVec2(300.0f, 150.0f));
    EXPECT_TRUE(screen->taps.empty());
    EXPECT_EQ(screen->lifts, 0);
}

// A held tap reports its pressure each frame it rests, so a firm press is the platform's own; a
// tap without one carries the full pressure of 1.
TEST_F(ScriptedInputTest, AHeldTapKeepsItsPressure)
{
    const struct
    {
        const char* step;
        bool firm;
    } cases[] = {
        {R"({"tap": [420, 30], "frames": 3, "pressure": 6})", true},
        {R"({"tap": [420, 30], "frames": 3})", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        std::string parseError;
        const auto steps = ParsePlayerScript(std::string("[") + c.step + "]", parseError);
        ASSERT_TRUE(steps) << parseError;
        bool firm = false;
        int frames = 0;
        for (; scripted.Advance(steps->front(), *manager, error) == CScriptedInput::eProgress::Running;
             ++frames)
        {
            Frame();
            firm = firm || input.IsForceHold(0, 5.0f, 0.02);
        }
        EXPECT_EQ(frames, 4);
        EXPECT_EQ(firm, c.firm);
    }
    EXPECT_EQ(screen->taps, (std::vector<std::string>{"Start", "Start"}));
}

// Keys arrive as the window's key events, down for the frames asked and then up; escape is the
// back button too.
TEST_F(ScriptedInputTest, KeysGoDownAndUpAndEscapeIsTheBackButton)
{
    const struct
    {
        const char* step;
        int32_t code;
        int frames;
        int backs;
    } cases[] = {
        {R"({"key": "q"})", 'q', 2, 0},
        {R"({"key": "Q", "frames": 3})", 'q', 4, 0},
        {R"({"key": "escape"})", 27, 2, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        screen->backs = 0;
        recorder.calls.clear();
        EXPECT_EQ(Run(c.step), c.frames);
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{"down " + std::to_string(c.code),
                                                            "up " + std::to_string(c.code)}));
        EXPECT_EQ(screen->backs, c.backs);
    }
}

// Touch steps that cannot run fail with the reason; a control that never appears fails once the
// step's frames are up, and a disabled or doubled button is not a target.
TEST_F(ScriptedInputTest, StepsThatCannotRunFailWithTheReason)
{
    EXPECT_EQ(Run(R"({"drag_to": [1, 2]})", CScriptedInput::eProgress::Failed), 0);
    EXPECT_EQ(error, "no touch is down to drag on");

    EXPECT_EQ(Run(R"({"tap": "Missing", "max_frames": 3})", CScriptedInput::eProgress::Failed), 2);
    EXPECT_EQ(error, "no enabled control named \"Missing\" within 3 frames");

    screen->buttons[1]->SetDisabled(true);
    EXPECT_EQ(Run(R"({"tap": "Pause", "max_frames": 1})", CScriptedInput::eProgress::Failed), 0);
    EXPECT_EQ(error, "no enabled control named \"Pause\" within 1 frames");

    CColouredButton twin(&input, "Start", true, 0, 0, 10, 10);
    twin.ProcessInput();
    EXPECT_EQ(Run(R"({"tap": "Start", "max_frames": 1})", CScriptedInput::eProgress::Failed), 0);
    EXPECT_EQ(error, "2 enabled buttons are named \"Start\" within 1 frames");

    // A button drawn from a missing frame has no area a touch could land in.
    CSpriteButton frameless(&input, "Frameless", nullptr, false, 200.0f, 150.0f);
    frameless.ProcessInput();
    EXPECT_EQ(Run(R"({"tap": "Frameless", "max_frames": 1})", CScriptedInput::eProgress::Failed), 0);
    EXPECT_EQ(error, "the button \"Frameless\" has no area to tap: its frame is missing within 1 frames");

    EXPECT_EQ(Run(R"({"drag": [420, 30], "to": [0, 0], "frames": 1, "release": false})"), 2);
    EXPECT_EQ(Run(R"({"tap": [420, 30]})", CScriptedInput::eProgress::Failed), 0);
    EXPECT_EQ(error, "a touch is still down: a drag_to lifts it");
}

// While a popup stands or goes it holds the input of the screen beneath: a tap then reaches
// neither, not even once the popup has gone. A tap that lands after the popup has closed, from the
// next frame on, reaches the screen's button and the screen itself.
TEST_F(ScriptedInputTest, ATapOnceAPopupHasClosedReachesTheScreenBeneath)
{
    LogCapture log; // the popup's sheets and fonts, which this screen tree has none of
    time.deltaSeconds = 1.0f / 60.0f;
    const struct
    {
        const char* name;
        int framesAfterClosed; // -1: while the popup still fades out
        bool heard;
    } cases[] = {
        {"while it goes", -1, false},
        {"in the next frame", 0, true},
        {"a frame later", 1, true},
        {"two frames later", 2, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        screen->taps.clear();
        screen->lifts = 0;
        auto* popup = new HoldingPopup;
        screen->AddChildScreen(popup, nullptr, 0, -1.0f);
        for (int i = 0; i < 10 && popup->GetPopupState() != CPopupScreenBase::POPUP_STATIC; ++i)
            Frame();
        ASSERT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
        popup->ClosePopup();
        if (c.framesAfterClosed < 0)
        {
            EXPECT_EQ(Run(R"({"tap": "Start"})"), 2);
        }
        // The popup is killed in the frame it closes and goes from the tree in the next.
        for (int i = 0; i < 60 && popup->GetPopupState() != CPopupScreenBase::POPUP_CLOSED; ++i)
            Frame();
        ASSERT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSED);
        for (int i = 0; i < c.framesAfterClosed; ++i)
            Frame();
        if (c.framesAfterClosed >= 0)
        {
            EXPECT_EQ(Run(R"({"tap": "Start"})"), 2);
        }
        Frame();
        EXPECT_EQ(screen->taps, c.heard ? std::vector<std::string>{"Start"} : std::vector<std::string>{});
        EXPECT_EQ(screen->lifts, c.heard ? 1 : 0);
        ASSERT_TRUE(screen->GetChildren().empty());
    }
}

// Other popups the tap opens are closed by their control before the next tap; a tap that opens
// nothing is repeated; the step ends once the wanted popup stands.
TEST_F(ScriptedInputTest, ARepeatedTapGoesOnUntilTheWantedPopupStands)
{
    LogCapture log; // the popups' sheets and fonts, which this screen tree has none of
    time.deltaSeconds = 1.0f / 60.0f;
    auto* news = new RetapNewsScreen;
    manager->AddChildScreen(news, nullptr, 0, 0.0f);
    Frame();
    Frame();
    const struct
    {
        const char* name;
        std::vector<std::string> opens;
        int taps;
    } cases[] = {
        {"at once", {"Wanted"}, 1},
        {"after two others", {"Other", "Other", "Wanted"}, 3},
        {"after a tap that opens nothing", {"", "Wanted"}, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        news->opens = c.opens;
        std::string error;
        const auto steps =
            ParsePlayerScript(R"([{"tap": "News", "until_popup": "Wanted", "closing": "Close"}])", error);
        ASSERT_TRUE(steps) << error;
        CScriptedRetap retap;
        CScriptedRetap::eProgress progress = CScriptedRetap::eProgress::Running;
        for (int frames = 0; frames < 2000 && progress == CScriptedRetap::eProgress::Running; ++frames)
        {
            progress = retap.Advance(steps->front(), *manager, scripted, error);
            Frame();
        }
        ASSERT_EQ(progress, CScriptedRetap::eProgress::Done) << error;
        EXPECT_EQ(retap.GetTaps(), c.taps);
        EXPECT_TRUE(news->opens.empty());
        const auto* wanted = dynamic_cast<const CPopupScreenBase*>(news->FindChildScreen("Wanted"));
        ASSERT_NE(wanted, nullptr);
        EXPECT_EQ(wanted->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
        EXPECT_EQ(news->FindChildScreen("Other"), nullptr) << "every other popup was closed";
        const_cast<CPopupScreenBase*>(wanted)->ClosePopup();
        for (int i = 0; i < 120 && news->FindChildScreen("Wanted"); ++i)
            Frame();
        ASSERT_EQ(news->FindChildScreen("Wanted"), nullptr);
    }
}
