#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

// Held-key codes a keyboard may report with typed text: a text typed while one of the control
// keys is held is a shortcut, not text.
enum eKeyboardHeldKey : int32_t
{
    KEYBOARD_HELD_LEFT_SHIFT = 256,
    KEYBOARD_HELD_RIGHT_SHIFT = 257,
    KEYBOARD_HELD_LEFT_CONTROL = 259,
    KEYBOARD_HELD_RIGHT_CONTROL = 260,
};

using KeyboardHeldKeys = std::set<int32_t>;

// Receives what the player types while a keyboard is shown.
class IKeyboardListener
{
public:
    virtual ~IKeyboardListener() = default;
    // Typed text in UTF-8; the return key arrives as "\n".
    virtual void OnText(const std::string& text, const KeyboardHeldKeys& heldKeys) = 0;
    // One character deleted backwards.
    virtual void OnBackspace() = 0;
    virtual void OnPaste(const char* text) = 0;
};

// Layouts a text field can ask of the system keyboard.
enum eKeyboardType : int32_t
{
    KEYBOARD_TYPE_DEFAULT = 0,
    KEYBOARD_TYPE_ASCII_CAPABLE = 1,
    KEYBOARD_TYPE_NUMBERS_AND_PUNCTUATION = 2,
    KEYBOARD_TYPE_URL = 3,
    KEYBOARD_TYPE_NUMBER_PAD = 4,
    KEYBOARD_TYPE_PHONE_PAD = 5,
    KEYBOARD_TYPE_NAME_PHONE_PAD = 6,
    KEYBOARD_TYPE_EMAIL_ADDRESS = 7,
    KEYBOARD_TYPE_DECIMAL_PAD = 8,
};

// Labels of the return key.
enum eReturnKeyType : int32_t
{
    RETURN_KEY_DEFAULT = 0,
    RETURN_KEY_GO = 1,
    RETURN_KEY_WEB_SEARCH = 2,
    RETURN_KEY_JOIN = 3,
    RETURN_KEY_NEXT = 4,
    RETURN_KEY_ROUTE = 5,
    RETURN_KEY_SEARCH = 6,
    RETURN_KEY_SEND = 7,
    RETURN_KEY_WEB_SEARCH_ALTERNATIVE = 8,
    RETURN_KEY_DONE = 9,
    RETURN_KEY_EMERGENCY_CALL = 10,
};

struct SKeyboardRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// A keyboard a text entry screen shows and listens to.
class IKeyboard
{
public:
    virtual ~IKeyboard() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsShowing() const = 0;
    virtual void SetListener(IKeyboardListener* listener) = 0;
    // Whether text comes from a keyboard that covers nothing on screen.
    virtual bool IsExternal() const = 0;
};

// The common keyboard: remembers the listener and forwards typed text to it, and keeps the
// layout and return key asked for until the platform keyboard applies them in Show.
class CBaseKeyboard : public IKeyboard, public IKeyboardListener
{
public:
    bool IsShowing() const override { return m_showing; }
    void SetListener(IKeyboardListener* listener) override { m_listener = listener; }
    bool IsExternal() const override { return false; }

    void OnText(const std::string& text, const KeyboardHeldKeys& heldKeys) override;
    void OnBackspace() override;
    void OnPaste(const char* text) override;

    // True once the player closed the keyboard by other means than Hide.
    virtual bool WasDismissed() const { return false; }
    virtual SKeyboardRect GetKeyboardRect() const { return {}; }
    virtual void ApplyKeyboardCustomisation() = 0;

    void SetKeyboardType(int32_t type) { m_keyboardType = type; }
    int32_t GetKeyboardType() const { return m_keyboardType; }
    void SetReturnKeyType(int32_t type) { m_returnKeyType = type; }
    int32_t GetReturnKeyType() const { return m_returnKeyType; }

protected:
    IKeyboardListener* m_listener = nullptr;
    int32_t m_keyboardType = KEYBOARD_TYPE_DEFAULT;
    int32_t m_returnKeyType = RETURN_KEY_DEFAULT;
    bool m_showing = false;
};

// The platform keyboard; the caller owns it.
std::unique_ptr<IKeyboard> CreateKeyboard();
