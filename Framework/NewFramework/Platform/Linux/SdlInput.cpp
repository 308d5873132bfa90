/*
 * Turns SDL mouse, finger, key, wheel and controller events into calls on the engine's input. An
 * event is meant to meet CFramePresses first, which says whether it must be held for the next
 * frame, and then DeliverSdlInput, which passes it on. Both build touch keys the same way, so the
 * press that CFramePresses records is the touch that the engine sees begin. The only state kept
 * between events is the list of keys pressed in the current frame, emptied by NewFrame.
 */
#include "Platform/Linux/SdlInput.h"

#include "BaseApplication/Input.h"

#include <SDL_gamecontroller.h>
#include <algorithm>
#include <optional>
#include <utility>

namespace
{
// The mouse is one touch with a fixed key; fingers get keys from their device and finger ids.
constexpr TouchKey MouseTouchKey = ~0ull;

TouchKey FingerKey(SDL_TouchID device, SDL_FingerID finger)
{
    // The device id fills the upper half and the finger id is mixed into the lower, so equal
    // finger numbers on two devices differ: device 2, finger 5 gives 0x200000005.
    return (static_cast<uint64_t>(device) << 32) ^ static_cast<uint64_t>(finger);
}

// Controller buttons as the engine's input codes 256 to 274: B is the back button (264), A and X
// confirm (265, 267), the shoulders page back and forward (261, 262).
int32_t ControllerButtonCode(uint8_t button)
{
    static constexpr std::pair<SDL_GameControllerButton, int32_t> codes[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 256},      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 257},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 258},    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 259},
        {SDL_CONTROLLER_BUTTON_START, 260},        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 261},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 262}, {SDL_CONTROLLER_BUTTON_BACK, 263},
        {SDL_CONTROLLER_BUTTON_B, 264},            {SDL_CONTROLLER_BUTTON_A, 265},
        {SDL_CONTROLLER_BUTTON_Y, 266},            {SDL_CONTROLLER_BUTTON_X, 267},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 268},    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 269},
        {SDL_CONTROLLER_BUTTON_GUIDE, 270}};
    for (const auto& [sdlButton, code] : codes)
        if (sdlButton == button)
            return code;
    // No input code is negative, so -1 tells DeliverSdlInput to drop a button that the table does
    // not list.
    return -1;
}

// The press a button or finger event belongs to, or nothing for other events.
std::optional<std::pair<TouchKey, bool>> PressOf(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The same test as in DeliverSdlInput: an event that is not delivered as a touch must not
        // hold others back.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return std::nullopt;
        return std::pair{MouseTouchKey, event.type == SDL_MOUSEBUTTONDOWN};
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
        return std::pair{FingerKey(event.tfinger.touchId, event.tfinger.fingerId),
                         event.type == SDL_FINGERDOWN};
    default:
        return std::nullopt;
    }
}
} // namespace

// Answers by touch key, so a finger's release is not held back by a mouse press of the same frame.
bool CFramePresses::MustWait(const SDL_Event& event)
{
    const auto press = PressOf(event);
    if (!press)
        return false;
    const auto [key, down] = *press;
    const bool pressedNow =
        std::find(m_pressedThisFrame.begin(), m_pressedThisFrame.end(), key) != m_pressedThisFrame.end();
    if (down)
    {
        // A key pressed twice in one frame is stored once, which is enough for the search above.
        if (!pressedNow)
            m_pressedThisFrame.push_back(key);
        return false;
    }
    // The release waits while its press is in the list. After NewFrame the same event, asked about
    // again, finds the list empty and passes.
    return pressedNow;
}

void DeliverSdlInput(CInput& input, const SDL_Event& event, const STouchMapping& mapping, int windowWidth,
                     int windowHeight)
{
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches arrive as finger events too; their copies as mouse events are skipped.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return;
        DeliverTouch(input, event.type == SDL_MOUSEBUTTONDOWN ? eTouchPhase::Began : eTouchPhase::Ended,
                     MouseTouchKey, CInput::MouseTouchType, event.button.x, event.button.y, 1.0f, mapping);
        return;
    case SDL_MOUSEMOTION:
        // Motion is passed on whether or not a button is down.
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            DeliverTouch(input, eTouchPhase::Moved, MouseTouchKey, CInput::MouseTouchType, event.motion.x,
                         event.motion.y, 1.0f, mapping);
        return;
    case SDL_MOUSEWHEEL:
        input.Scroll(event.wheel.preciseY);
        return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        // SDL gives finger positions as fractions of the window: 0.25 in a window 800 wide is 200.
        const double x = event.tfinger.x * windowWidth;
        const double y = event.tfinger.y * windowHeight;
        const eTouchPhase phase = event.type == SDL_FINGERDOWN ? eTouchPhase::Began
                                  : event.type == SDL_FINGERUP ? eTouchPhase::Ended
                                                               : eTouchPhase::Moved;
        // A device that reports no pressure sends 0, which would look like no contact, so it
        // counts as full pressure.
        DeliverTouch(input, phase, FingerKey(event.tfinger.touchId, event.tfinger.fingerId), 0, x, y,
                     event.tfinger.pressure > 0.0f ? event.tfinger.pressure : 1.0f, mapping);
        return;
    }
    case SDL_KEYDOWN:
        // Auto-repeat is dropped, so a held key gives one KeyDown. SDL numbers keys without a
        // character, such as the arrows, far above 255, and the range test leaves them out.
        if (!event.key.repeat && event.key.keysym.sym >= 0 && event.key.keysym.sym < 256)
            input.KeyDown(event.key.keysym.sym);
        return;
    case SDL_KEYUP:
        if (event.key.keysym.sym >= 0 && event.key.keysym.sym < 256)
            input.KeyUp(event.key.keysym.sym);
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    {
        const int32_t code = ControllerButtonCode(event.cbutton.button);
        if (code < 0)
            return;
        if (event.type == SDL_CONTROLLERBUTTONDOWN)
            input.ControllerButtonDown(code);
        else
            input.ControllerButtonUp(code);
        return;
    }
    default:
        return;
    }
}
