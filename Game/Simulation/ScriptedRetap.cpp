/*
 * Repeats a tap, frame by frame, until the wanted popup stands. Advance moves through phases: it
 * taps through CScriptedInput, watches the screen tree for what the tap opened, taps the closing
 * control if that was another popup, and waits for that popup to go before tapping again. Phase,
 * counts and the other popup's name persist between calls. The step ends only when the wanted
 * popup stands or a touch fails.
 */
#include "Game/Simulation/ScriptedRetap.h"

#include "BaseApplication/ScreenManager.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Simulation/PlayerScript.h"
#include "Game/Simulation/ScriptedInput.h"

namespace
{
bool IsRetapScreenOpen(const CBaseScreen& screen)
{
    return screen.GetState() != CBaseScreen::STATE_KILLED && screen.GetState() != CBaseScreen::STATE_STOPPED;
}

// The first open popup of the tree that passes the test.
template <typename Test> const CPopupScreenBase* FindRetapPopup(const CBaseScreen& screen, Test test)
{
    // Unlike the popup itself, its parents are not tested for being open, so an open popup below a
    // closed screen is found too.
    for (const CBaseScreen* child : screen.GetChildren())
    {
        const auto* popup = dynamic_cast<const CPopupScreenBase*>(child);
        if (popup && IsRetapScreenOpen(*popup) && test(*popup))
            return popup;
        if (const CPopupScreenBase* found = FindRetapPopup(*child, test))
            return found;
    }
    return nullptr;
}

bool IsRetapPopupStanding(const CPopupScreenBase& popup)
{
    return popup.GetPopupState() == CPopupScreenBase::POPUP_STATIC;
}
} // namespace

CScriptedRetap::eProgress CScriptedRetap::Advance(const SScriptStep& step, CScreenManager& screens,
                                                  CScriptedInput& input, std::string& error)
{
    switch (m_Phase)
    {
    case ePhase::Tapping:
    case ePhase::Closing:
    {
        // The closing touch works on a copy, which leaves the step's own target intact for the
        // next tap.
        SScriptStep touch = step;
        if (m_Phase == ePhase::Closing)
        {
            touch.TargetName = step.ClosingName;
            touch.TargetIndex = -1;
            touch.Frames = 1;
        }
        const CScriptedInput::eProgress progress = input.Advance(touch, screens, error);
        if (progress == CScriptedInput::eProgress::Failed)
            return eProgress::Failed;
        if (progress == CScriptedInput::eProgress::Done)
        {
            // Closing touches are not counted as taps.
            m_Taps += m_Phase == ePhase::Tapping ? 1 : 0;
            m_Phase = m_Phase == ePhase::Tapping ? ePhase::Watching : ePhase::Closed;
            m_WatchedFrames = 0;
        }
        return eProgress::Running;
    }
    case ePhase::Watching:
    {
        bool done = false;
        Watch(step, screens, done);
        return done ? eProgress::Done : eProgress::Running;
    }
    case ePhase::Closed:
        if (!FindRetapPopup(screens, [this](const CPopupScreenBase& popup) { return popup.GetName() == m_Other; }))
            m_Phase = ePhase::Tapping;
        return eProgress::Running;
    }
    return eProgress::Running;
}

void CScriptedRetap::Watch(const SScriptStep& step, const CBaseScreen& root, bool& done)
{
    const auto wanted = [&step](const CPopupScreenBase& popup) { return popup.GetName() == step.ScreenName; };
    // The wanted popup is looked for first, so another one open at the same time does not get
    // closed.
    if (const CPopupScreenBase* popup = FindRetapPopup(root, wanted))
    {
        // Still sliding in: it stands soon.
        done = IsRetapPopupStanding(*popup);
        return;
    }
    // Another popup that is still moving neither counts as a watched frame nor is closed yet. With
    // no popup at all, the 20th watched frame leads back to tapping.
    const CPopupScreenBase* other = FindRetapPopup(root, [](const CPopupScreenBase&) { return true; });
    if (other && IsRetapPopupStanding(*other))
    {
        m_Other = other->GetName();
        m_Phase = ePhase::Closing;
    }
    else if (!other && ++m_WatchedFrames >= SettleFrames)
        m_Phase = ePhase::Tapping;
}
