/*
 * Turns SDL window events into calls on the keyboard that is currently shown. A file-level pointer
 * names the keyboard constructed last; HandleEvent is static and finds its target through it. Show
 * and Hide switch SDL's text input on and off, which decides whether typed characters arrive as
 * text events at all.
 */
#include "Platform/Linux/LinuxKeyboard.h"

#include "Utilities/Logger.h"

#include <SDL.h>

namespace
{
// The keyboard the window's text goes to.
CLinuxKeyboard* viewKeyboard = nullptr;

void SetTextInput(bool enabled)
{
    // Lets a keyboard be shown, hidden or destroyed in a program that never started SDL's video
    // part.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    if (enabled)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

KeyboardHeldKeys HeldControlKeys(uint16_t modifiers)
{
    KeyboardHeldKeys held;
    if (modifiers & KMOD_LCTRL)
        held.insert(KEYBOARD_HELD_LEFT_CONTROL);
    if (modifiers & KMOD_RCTRL)
        held.insert(KEYBOARD_HELD_RIGHT_CONTROL);
    return held;
}
} // namespace

std::unique_ptr<IKeyboard> CreateKeyboard()
{
    return std::make_unique<CLinuxKeyboard>();
}

CLinuxKeyboard::CLinuxKeyboard()
{
    viewKeyboard = this;
}

CLinuxKeyboard::~CLinuxKeyboard()
{
    Hide();
    // An older keyboard may be destroyed after a newer one took over, and must not disconnect it.
    if (viewKeyboard == this)
        viewKeyboard = nullptr;
}

void CLinuxKeyboard::Show()
{
    ApplyKeyboardCustomisation();
    SetTextInput(true);
    m_showing = true;
}

void CLinuxKeyboard::Hide()
{
    // Hiding a keyboard that is not shown leaves SDL alone, so the destructor of an idle one
    // cannot stop text input another has started.
    if (m_showing)
        SetTextInput(false);
    m_showing = false;
}

void CLinuxKeyboard::ApplyKeyboardCustomisation()
{
    // A value out of range is logged and the one applied before stays.
    if (m_keyboardType >= KEYBOARD_TYPE_DEFAULT && m_keyboardType <= KEYBOARD_TYPE_DECIMAL_PAD)
        m_appliedKeyboardType = m_keyboardType;
    else
        SKY_LOG("Unhandled keyboard type: %d.", m_keyboardType);
    if (m_returnKeyType >= RETURN_KEY_DEFAULT && m_returnKeyType <= RETURN_KEY_EMERGENCY_CALL)
        m_appliedReturnKeyType = m_returnKeyType;
    else
        SKY_LOG("Unhandled return key type: %d.", m_returnKeyType);
}

bool CLinuxKeyboard::HandleEvent(const SDL_Event& event)
{
    CLinuxKeyboard* keyboard = viewKeyboard;
    if (!keyboard || !keyboard->m_showing)
        return false;
    if (event.type == SDL_TEXTINPUT)
    {
        keyboard->OnText(event.text.text, {});
        return true;
    }
    if (event.type != SDL_KEYDOWN)
        return false;

    // While the keyboard is shown it owns every key going down; releases pass on so that
    // keys held before it opened do not stick.
    const SDL_Keysym& key = event.key.keysym;
    const KeyboardHeldKeys controls = HeldControlKeys(key.mod);
    switch (key.sym)
    {
    case SDLK_BACKSPACE:
        keyboard->OnBackspace();
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        // Holding return gives a single line break, while a held backspace above goes on deleting.
        if (!event.key.repeat)
            keyboard->OnText("\n", {});
        break;
    case SDLK_ESCAPE:
        keyboard->Hide();
        break;
    case SDLK_v:
        // Control+V types no text; it reaches the field as the paste shortcut.
        if (!controls.empty() && !event.key.repeat)
            keyboard->OnText("v", controls);
        break;
    // Other keys are still reported as taken; their characters come separately as SDL_TEXTINPUT
    // events.
    default:
        break;
    }
    return true;
}
