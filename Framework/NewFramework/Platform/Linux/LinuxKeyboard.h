#pragma once

#include "Platform/Keyboard.h"

union SDL_Event;

// The desktop keyboard: text comes from SDL's text input while the keyboard is shown. The
// newest keyboard is the one the window's events go to, as the system keyboard serves the
// text field that asked for it last. Main thread only.
class CLinuxKeyboard : public CBaseKeyboard
{
public:
    CLinuxKeyboard();
    ~CLinuxKeyboard() override;
    CLinuxKeyboard(const CLinuxKeyboard&) = delete;
    CLinuxKeyboard& operator=(const CLinuxKeyboard&) = delete;

    void Show() override;
    void Hide() override;
    bool WasDismissed() const override { return !m_showing; }
    void ApplyKeyboardCustomisation() override;

    // The layout and return key last applied; the desktop has no on-screen keyboard to show
    // them, but a value out of range is refused as it would be there.
    int32_t GetAppliedKeyboardType() const { return m_appliedKeyboardType; }
    int32_t GetAppliedReturnKeyType() const { return m_appliedReturnKeyType; }

    // Hands a window event to the shown keyboard: typed text, backspace, return, the paste
    // shortcut, and escape, which dismisses it. True when the keyboard took the event, so
    // that nothing else acts on the key.
    static bool HandleEvent(const SDL_Event& event);

private:
    int32_t m_appliedKeyboardType = KEYBOARD_TYPE_DEFAULT;
    int32_t m_appliedReturnKeyType = RETURN_KEY_DEFAULT;
};
