#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Support/ContentUiServices.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The screen popups open over: it hears what its popups tell it and what they answer.
class PopupParent : public CBaseScreen, public IButtonDelegate
{
public:
    PopupParent() : CBaseScreen("Parent") {}
    void ChildScreenClosed(const std::string& name, bool hidden) override
    {
        closed.emplace_back(name, hidden);
    }
    void ButtonPressed(CBaseButton* button, SButtonCB&) override { answers.push_back(button->GetName()); }

    std::vector<std::pair<std::string, bool>> closed;
    std::vector<std::string> answers;
};

// A popup that its test fills in Init.
class TestPopup : public CPopupScreenBase
{
public:
    using Builder = std::function<void(TestPopup&)>;

    explicit TestPopup(Builder build) : CPopupScreenBase("TestPopup", nullptr), m_Build(std::move(build)) {}
    void Init(const IScreenData* data) override
    {
        CPopupScreenBase::Init(data);
        if (m_Build)
            m_Build(*this);
    }
    void ButtonPressed(CBaseButton* button, SButtonCB&) override { pressed.push_back(button->GetName()); }

    using CPopupScreenBase::m_bKeepInput;
    using CPopupScreenBase::m_bNotifyParent;
    using CPopupScreenBase::m_ButtonStyle;
    std::vector<std::string> pressed;

private:
    Builder m_Build;
};

// Popups over the shipped sheets, fonts and English texts on a 480 × 320 phone, stepped as the
// screen manager steps a frame (transitions, input, processing) on a clock of 1/64 s. Popups
// start at once: without a render thread their sheets never count as uploaded.
class PopupTest : public testing::Test, public ContentUiServices
{
protected:
    static constexpr float Step = 1.0f / 64.0f;

    PopupTest()
    {
        CPopupScreenBase::ResetOpenPopupCount();
        parent->CopyPointers(services.app);
    }
    ~PopupTest() override
    {
        parent->DestroyScreenTree();
        CPopupScreenBase::ResetOpenPopupCount();
    }

    // Opens the popup over the given screen (the parent when null) and starts it.
    template <typename Popup> Popup* Open(Popup* popup, const IScreenData* data, CBaseScreen* over = nullptr)
    {
        (over ? over : parent)->AddChildScreen(popup, data, CBaseScreen::ADD_NO_AUTO_START, -1.0f);
        popup->Start();
        return popup;
    }

    void Frame()
    {
        GameTime time;
        time.deltaSeconds = Step;
        transitions.Process(Step);
        parent->ProcessInputTree(time);
        parent->ProcessScreenTree(time);
        input.EndFrame();
    }

    // Frames until the popup reaches the state; false after five seconds.
    bool RunUntil(const CPopupScreenBase& popup, int32_t state)
    {
        for (int i = 0; i < 320 && popup.GetPopupState() != state; ++i)
            Frame();
        return popup.GetPopupState() == state;
    }

    // A tap at a point of the screen, heard in the next frame's input pass.
    void Tap(CVec2 at)
    {
        input.TouchBegan(0, 7, 0, at.x, at.y, 1.0f);
        input.TouchEnded(0, 7, 0, at.x, at.y);
    }

    static bool IsDead(const CBaseScreen& screen)
    {
        return screen.GetState() == CBaseScreen::STATE_KILLED ||
               screen.GetState() == CBaseScreen::STATE_STOPPED ||
               screen.GetState() == CBaseScreen::STATE_WAITING;
    }

    LogCapture log;
    PopupParent* parent = new PopupParent();
};
