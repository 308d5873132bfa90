/*
 * Turns a script step into a list of events and feeds them to the game one a frame. Advance first
 * asks Plan to fill m_Plan, again each frame while a named control cannot be found, then moves one
 * event at a time into m_Pending. With SDL's video running the event is pushed into SDL's queue at
 * once; otherwise Deliver must be called at the start of the next frame to hand it over, or the
 * following Advance overwrites it. m_Held and m_Pointer outlive a step, so a later drag or hover
 * starts where the last one stopped.
 */
#include "Game/Simulation/ScriptedInput.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Graphics/Objects/BaseButton.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Platform/Linux/LinuxKeyboard.h"
#include "Platform/Linux/SdlInput.h"
#include "Platform/TouchMapping.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <SDL.h>
#include <SDL_events.h>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// The scripted finger, as a touch device would name it.
constexpr SDL_TouchID ScriptTouchDevice = 7;
constexpr SDL_FingerID ScriptFinger = 1;
constexpr int32_t EscapeKeyCode = 27;
constexpr int32_t ReturnKeyCode = SDLK_RETURN;
// The bytes of text one window text event carries.
constexpr size_t TextEventBytes = sizeof(SDL_TextInputEvent::text) - 1;

bool FindScreenTouchTarget(const CBaseScreen& screen, const std::string& name, CVec2& point)
{
    // Depth first, a screen before its children, and any_of stops at the first hit, so point comes
    // from the first match in that order.
    if (screen.FindTouchTarget(name, point))
        return true;
    return std::any_of(screen.GetChildren().begin(), screen.GetChildren().end(),
                       [&](const CBaseScreen* child) { return FindScreenTouchTarget(*child, name, point); });
}

// The view's size in its own points: a finger reports its place as a fraction of it.
std::pair<int, int> ScriptViewSize(const CScreenInfo& info)
{
    // An inputScale of zero or less counts as 1, and neither side goes below 1, because
    // DeliverTouch divides by both. For example, 1136 x 640 at scale 0.5 gives 568 x 320.
    const float scale = info.inputScale > 0.0f ? info.inputScale : 1.0f;
    return {std::max(1, static_cast<int>(static_cast<float>(info.fullWidth) * scale)),
            std::max(1, static_cast<int>(static_cast<float>(info.fullHeight) * scale))};
}
} // namespace

std::optional<CVec2> FindScriptTouchTarget(const std::string& name, const CInput& input,
                                           const CBaseScreen& root, std::string& error, int32_t index)
{
    std::vector<CVec2> centres;
    bool placedWithoutArea = false;
    for (IInput* listener : input.GetListeners())
    {
        const auto* button = dynamic_cast<const CBaseButton*>(listener);
        if (!button || button->IsDisabled() || button->GetName() != name)
            continue;
        // A hidden button is not there to be pressed.
        if (const auto* drawn = dynamic_cast<const CBasePositionableObject*>(button);
            drawn && !drawn->IsVisible())
            continue;
        if (const std::optional<CVec2> centre = button->GetScreenCentre())
            centres.push_back(*centre);
        else
            placedWithoutArea = placedWithoutArea || button->IsPlaced();
    }
    // An index asks for one button among namesakes and does not fall back to the screen tree.
    // Centres (200,100), (50,100) and (10,40) sort to (10,40), (50,100), (200,100), so index 1 is
    // (50,100). Two buttons share a row when their y is exactly equal.
    if (index >= 0)
    {
        // Reading order: rows from the top of the screen, each from the left.
        std::sort(centres.begin(), centres.end(),
                  [](const CVec2& a, const CVec2& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        if (static_cast<size_t>(index) < centres.size())
            return centres[static_cast<size_t>(index)];
        error = "no enabled button " + std::to_string(index) + " named \"" + name + "\" of " +
                std::to_string(centres.size());
        return std::nullopt;
    }
    // Without an index a shared name is ambiguous and nothing is picked. Plan retries this like a
    // missing control, so the step fails only if the names still clash at the frame limit.
    if (centres.size() > 1)
    {
        error = std::to_string(centres.size()) + " enabled buttons are named \"" + name + "\"";
        return std::nullopt;
    }
    std::optional<CVec2> found;
    if (!centres.empty())
        found = centres.front();
    CVec2 point;
    if (!found && FindScreenTouchTarget(root, name, point))
        found = point;
    if (!found)
        error = placedWithoutArea ? "the button \"" + name + "\" has no area to tap: its frame is missing"
                                  : "no enabled control named \"" + name + "\"";
    return found;
}

CScriptedInput::eProgress CScriptedInput::Advance(const SScriptStep& step, CScreenManager& screens,
                                                  std::string& error)
{
    if (!m_Planned)
    {
        bool failed = false;
        if (!Plan(step, screens, error, failed))
        {
            if (failed)
                return eProgress::Failed;
            // Counts attempts: with MaxFrames 3 the first two misses return Running and the third
            // fails. The count starts again from zero for the next step.
            if (++m_FramesWaited < step.MaxFrames)
                return eProgress::Running;
            error += " within " + std::to_string(step.MaxFrames) + " frames";
            m_FramesWaited = 0;
            return eProgress::Failed;
        }
        m_Planned = true;
        m_FramesWaited = 0;
        m_Next = 0;
    }
    if (m_Next < m_Plan.size())
    {
        m_Pending = m_Plan[m_Next++];
        // Noted before the exchange below empties m_Pending. In a window that exchange also leaves
        // Deliver nothing to hand over, so the event arrives once.
        NoteHeldTouch(*m_Pending);
        if (SDL_WasInit(SDL_INIT_VIDEO))
            PushToWindow(*std::exchange(m_Pending, std::nullopt));
        return eProgress::Running;
    }
    // Reached one call after the last event was handed out, so the screens have had a frame with
    // it. A plan of four events returns Running four times and Done on the fifth call.
    m_Planned = false;
    m_Plan.clear();
    return eProgress::Done;
}

bool CScriptedInput::Plan(const SScriptStep& step, CScreenManager& screens, std::string& error, bool& failed)
{
    using eAction = SScriptStep::eAction;
    m_Plan.clear();
    if (step.Action == eAction::Key)
    {
        m_Plan.push_back({SEvent::eKind::KeyDown, {}, 1.0f, step.KeyCode});
        // The resize counts the key-down already in the list: Frames 3 gives down, rest, rest, up,
        // so the key comes up three frames after it went down.
        m_Plan.resize(step.Frames, {SEvent::eKind::Rest, {}});
        m_Plan.push_back({SEvent::eKind::KeyUp, {}, 1.0f, step.KeyCode});
        return true;
    }
    if (step.Action == eAction::Type)
    {
        PlanTyping(step.Text);
        return true;
    }
    if (step.Action == eAction::Hover)
    {
        const CVec2 to(step.ToX, step.ToY);
        // Without an earlier hover there is no start point, so the moves all land on the target.
        // From (0,0) to (100,0) in 4 frames the pointer goes to x 25, 50, 75, 100.
        const CVec2 from = m_Pointer.value_or(to);
        for (uint32_t move = 1; move <= step.Frames; ++move)
            m_Plan.push_back({SEvent::eKind::Hover, from + (to - from) * (static_cast<float>(move) /
                                                                          static_cast<float>(step.Frames))});
        m_Pointer = to;
        return true;
    }
    // A drag_to needs a touch that is down, a tap or drag needs none; key, type and hover steps
    // have returned above. Waiting would not change this, so failed makes Advance give up at once.
    if ((step.Action == eAction::DragTo) != m_Held.has_value())
    {
        failed = true;
        error = m_Held ? "a touch is still down: a drag_to lifts it" : "no touch is down to drag on";
        return false;
    }
    if (step.Action == eAction::DragTo)
    {
        PlanTouchPath(m_Held->At, {step.ToX, step.ToY}, step.Frames, m_Held->Pressure, false, step.Release);
        return true;
    }
    CVec2 from(step.X, step.Y);
    if (!step.TargetName.empty())
    {
        const std::optional<CVec2> target =
            FindScriptTouchTarget(step.TargetName, *screens.m_pInput, screens, error, step.TargetIndex);
        if (!target)
            return false;
        from = *target;
    }
    if (step.Action == eAction::Tap)
    {
        // A finger held still reports its pressure again each frame, as a touch screen does.
        PlanTouchPath(from, from, step.Frames - 1, step.Pressure, true, true);
        return true;
    }
    PlanTouchPath(from, {step.ToX, step.ToY}, step.Frames, step.Pressure, true, step.Release);
    return true;
}

void CScriptedInput::PlanTouchPath(CVec2 from, CVec2 to, uint32_t moves, float pressure, bool press,
                                   bool release)
{
    if (press)
        m_Plan.push_back({SEvent::eKind::Press, from, pressure});
    // The last move has along equal to 1 and so ends on the target; with no moves the loop, and
    // its division, is skipped.
    for (uint32_t move = 1; move <= moves; ++move)
    {
        const float along = static_cast<float>(move) / static_cast<float>(moves);
        m_Plan.push_back({SEvent::eKind::Move, from + (to - from) * along, pressure});
    }
    if (release)
        m_Plan.push_back({SEvent::eKind::Release, to, pressure});
}

void CScriptedInput::PlanTyping(const std::string& text)
{
    size_t at = 0;
    while (at < text.size())
    {
        if (text[at] == '\n')
        {
            m_Plan.push_back({SEvent::eKind::KeyDown, {}, 1.0f, ReturnKeyCode});
            m_Plan.push_back({SEvent::eKind::KeyUp, {}, 1.0f, ReturnKeyCode});
            ++at;
            continue;
        }
        size_t end = std::min(text.find('\n', at), text.size());
        // A piece never splits a character.
        end = std::min(end, at + TextEventBytes);
        // Steps back from UTF-8 continuation bytes (10xxxxxx) to the start of a character. With a
        // 31-byte limit, 30 ASCII letters and then a two-byte character put end on that
        // character's second byte; it moves back to 30, and the character opens the next piece.
        while (end < text.size() && end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        m_Plan.push_back({.Kind = SEvent::eKind::Text, .Text = text.substr(at, end - at)});
        at = end;
    }
}

void CScriptedInput::Deliver(CScreenManager& screens)
{
    if (!m_Pending || !screens.m_pInput)
        return;
    const SEvent event = *std::exchange(m_Pending, std::nullopt);
    switch (event.Kind)
    {
    case SEvent::eKind::Rest:
        return;
    case SEvent::eKind::Text:
        // As the window's pump, the shown keyboard takes the text.
        CLinuxKeyboard::HandleEvent(WindowEventOf(event));
        return;
    case SEvent::eKind::KeyDown:
    case SEvent::eKind::KeyUp:
    {
        const SDL_Event key = WindowEventOf(event);
        // The shown keyboard has first claim: a key it takes reaches neither the back button nor
        // the input.
        if (CLinuxKeyboard::HandleEvent(key))
            return;
        // The window's pump makes escape the back button before the key reaches the input.
        if (key.type == SDL_KEYDOWN && event.KeyCode == EscapeKeyCode)
            screens.BroadcastBackButton();
        DeliverSdlInput(*screens.m_pInput, key, ScreenTouchMapping(*CScreenInfo::GetInstance()), 1, 1);
        return;
    }
    case SEvent::eKind::Hover:
        // The window's pointer, as the desktop moves it.
        DeliverSdlInput(*screens.m_pInput, WindowEventOf(event),
                        ScreenTouchMapping(*CScreenInfo::GetInstance()), 1, 1);
        return;
    default:
        DeliverTouch(*screens.m_pInput, event);
        return;
    }
}

void CScriptedInput::NoteHeldTouch(const SEvent& event)
{
    // A tap ends in a release and leaves nothing held; a drag without one leaves its last move
    // here, which gives the next drag_to its start and pressure.
    if (event.Kind == SEvent::eKind::Release)
        m_Held.reset();
    else if (event.Kind == SEvent::eKind::Press || event.Kind == SEvent::eKind::Move)
        m_Held = event;
}

SDL_Event CScriptedInput::WindowEventOf(const SEvent& event)
{
    SDL_Event pushed{};
    switch (event.Kind)
    {
    case SEvent::eKind::Rest:
        break;
    case SEvent::eKind::Text:
        pushed.type = SDL_TEXTINPUT;
        event.Text.copy(pushed.text.text, TextEventBytes);
        break;
    case SEvent::eKind::KeyDown:
    case SEvent::eKind::KeyUp:
        pushed.type = event.Kind == SEvent::eKind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        pushed.key.keysym.sym = event.KeyCode;
        pushed.key.state = event.Kind == SEvent::eKind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
        break;
    default:
    {
        // The mouse takes whole view points, so the script's place is mapped to the view and
        // rounded. Pressure has no field here and is lost in a window.
        const STouchPoint view =
            ViewPointOf({event.At.x, event.At.y}, ScreenTouchMapping(*CScreenInfo::GetInstance()));
        const int x = static_cast<int>(std::lround(view.x));
        const int y = static_cast<int>(std::lround(view.y));
        if (event.Kind == SEvent::eKind::Move || event.Kind == SEvent::eKind::Hover)
        {
            pushed.type = SDL_MOUSEMOTION;
            // The button mask is what tells a dragging touch from a hover once both are mouse
            // motion.
            pushed.motion.state = event.Kind == SEvent::eKind::Move ? SDL_BUTTON_LMASK : 0;
            pushed.motion.x = x;
            pushed.motion.y = y;
        }
        else
        {
            pushed.type = event.Kind == SEvent::eKind::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            pushed.button.button = SDL_BUTTON_LEFT;
            pushed.button.state = event.Kind == SEvent::eKind::Press ? SDL_PRESSED : SDL_RELEASED;
            pushed.button.clicks = 1;
            pushed.button.x = x;
            pushed.button.y = y;
        }
        break;
    }
    }
    return pushed;
}

void CScriptedInput::PushToWindow(const SEvent& event)
{
    if (event.Kind == SEvent::eKind::Rest)
        return;
    SDL_Event pushed = WindowEventOf(event);
    if (SDL_PushEvent(&pushed) < 0)
        SKY_LOG("Scripted input: SDL refused an event: %s", std::string(SDL_GetError()));
}

void CScriptedInput::DeliverTouch(CInput& input, const SEvent& event)
{
    const CScreenInfo& info = *CScreenInfo::GetInstance();
    const STouchMapping mapping = ScreenTouchMapping(info);
    const STouchPoint view = ViewPointOf({event.At.x, event.At.y}, mapping);
    const auto [width, height] = ScriptViewSize(info);
    SDL_Event finger{};
    finger.type = event.Kind == SEvent::eKind::Press  ? SDL_FINGERDOWN
                  : event.Kind == SEvent::eKind::Move ? SDL_FINGERMOTION
                                                      : SDL_FINGERUP;
    finger.tfinger.touchId = ScriptTouchDevice;
    finger.tfinger.fingerId = ScriptFinger;
    // SDL gives a finger's place as a fraction of the view: view x 142 of 568 becomes 0.25. The
    // same width and height go along to DeliverSdlInput with it.
    finger.tfinger.x = view.x / static_cast<float>(width);
    finger.tfinger.y = view.y / static_cast<float>(height);
    finger.tfinger.pressure = event.Pressure;
    DeliverSdlInput(input, finger, mapping, width, height);
}
