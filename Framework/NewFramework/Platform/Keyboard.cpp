/*
 * Hands typed text, deletions and pastes to the listener, and drops them while none is set.
 */
#include "Platform/Keyboard.h"

void CBaseKeyboard::OnText(const std::string& text, const KeyboardHeldKeys& heldKeys)
{
    if (m_listener)
        m_listener->OnText(text, heldKeys);
}

void CBaseKeyboard::OnBackspace()
{
    if (m_listener)
        m_listener->OnBackspace();
}

void CBaseKeyboard::OnPaste(const char* text)
{
    if (m_listener)
        m_listener->OnPaste(text);
}
