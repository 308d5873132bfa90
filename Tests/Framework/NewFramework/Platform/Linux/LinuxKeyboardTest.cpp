/*
 * Hands made-up SDL events to CLinuxKeyboard::HandleEvent and checks what arrives at the listener.
 * HandleEvent is static and its result tells whether the keyboard took the event, so the tests
 * depend on which keyboard is shown at that moment. Text, return and the paste shortcut all come
 * through OnText, while backspace has its own call. The remaining tests cover dismissal,
 * destruction, two keyboards at once and refused type values.
 */
#include "Platform/Linux/LinuxKeyboard.h"

#include "Support/LogCapture.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Texts and held keys are pushed together, so the same index in both lists belongs to one OnText
// call.
struct TypingRecorder : IKeyboardListener
{
    void OnText(const std::string& text, const KeyboardHeldKeys& held) override
    {
        texts.push_back(text);
        heldKeys.push_back(held);
    }
    void OnBackspace() override { ++backspaces; }
    void OnPaste(const char* text) override { pasted.push_back(text); }

    std::vector<std::string> texts;
    std::vector<KeyboardHeldKeys> heldKeys;
    std::vector<std::string> pasted;
    int backspaces = 0;
};

SDL_Event TextEvent(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event starts zeroed and at most size - 1 bytes are copied, so the text stays terminated
    // even when it is cut short.
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

SDL_Event KeyEvent(SDL_Keycode key, uint16_t modifiers = KMOD_NONE, uint32_t type = SDL_KEYDOWN)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    return event;
}
} // namespace

TEST(LinuxKeyboardTest, ShownKeyboardRelaysTextBackspaceAndReturn)
{
    TypingRecorder listener;
    CLinuxKeyboard keyboard;
    keyboard.SetListener(&listener);
    EXPECT_FALSE(CLinuxKeyboard::HandleEvent(TextEvent("a"))) << "nothing is typed while hidden";
    // A keyboard that was never shown already counts as dismissed; Show clears that.
    EXPECT_TRUE(keyboard.WasDismissed());

    keyboard.Show();
    EXPECT_TRUE(keyboard.IsShowing());
    EXPECT_FALSE(keyboard.WasDismissed());
    EXPECT_TRUE(CLinuxKeyboard::HandleEvent(TextEvent("a")));
    // One two-byte UTF-8 character, which must arrive whole in a single call and not byte by byte.
    EXPECT_TRUE(CLinuxKeyboard::HandleEvent(TextEvent("\xc3\xa9")));
    EXPECT_TRUE(CLinuxKeyboard::HandleEvent(KeyEvent(SDLK_BACKSPACE)));
    EXPECT_TRUE(CLinuxKeyboard::HandleEvent(KeyEvent(SDLK_RETURN)));
    EXPECT_TRUE(CLinuxKeyboard::HandleEvent(KeyEvent(SDLK_q))) << "keys going down belong to the text field";
    // The key going up is left for others, unlike the same key going down.
    EXPECT_FALSE(CLinuxKeyboard::HandleEvent(KeyEvent(SDLK_q, KMOD_NONE, SDL_KEYUP)));

    // Return arrives as a newline in the text. The q key adds nothing, although its event was
    // taken.
    EXPECT_EQ(listener.texts, (std::vector<std::string>{"a", "\xc3\xa9", "\n"}));
    for (const KeyboardHeldKeys& held : listener.heldKeys)
        EXPECT_TRUE(held.empty());
    EXPECT_EQ(listener.backspaces, 1);
}

TEST(LinuxKeyboardTest, ControlVIsThePasteShortcut)
{
    TypingRecorder listener;
    CLinuxKeyboard keyboard;
    keyboard.SetListener(&listener);
    keyboard.Show();
    // The shortcut is passed on as the text "v" with the control key that was held, left and right
    // kept apart. OnPaste isn't what the listener gets here.
    CLinuxKeyboard::HandleEvent(KeyEvent(SDLK_v, KMOD_LCTRL));
    CLinuxKeyboard::HandleEvent(KeyEvent(SDLK_v, KMOD_RCTRL));
    CLinuxKeyboard::HandleEvent(KeyEvent(SDLK_v)); // plain v arrives as text input instead
    ASSERT_EQ(listener.texts, (std::vector<std::string>{"v", "v"}));
    EXPECT_EQ(listener.heldKeys[0], KeyboardHeldKeys{KEYBOARD_HELD_LEFT_CONTROL});
    EXPECT_EQ(listener.heldKeys[1], KeyboardHeldKeys{KEYBOARD_HELD_RIGHT_CONTROL});
}

TEST(LinuxKeyboardTest, EscapeDismissesAndDestroyingDetaches)
{
    TypingRecorder listener;
    // Held by pointer so that the test can destroy it while it is still shown.
    auto keyboard = std::make_unique<CLinuxKeyboard>();
    keyboard->SetListener(&listener);
    keyboard->Show();
    EXPECT_TRUE(CLinuxKeyboard::HandleEvent(KeyEvent(SDLK_ESCAPE)));
    EXPECT_TRUE(keyboard->WasDismissed());
    EXPECT_FALSE(keyboard->IsShowing());

    keyboard->Show();
    keyboard.reset(); // while shown
    // After the reset a static call must find no keyboard; a pointer left behind would be used
    // after it was freed.
    EXPECT_FALSE(CLinuxKeyboard::HandleEvent(TextEvent("x")));
    EXPECT_TRUE(listener.texts.empty());
}

TEST(LinuxKeyboardTest, NewestKeyboardTakesTheText)
{
    TypingRecorder first, second;
    CLinuxKeyboard older;
    older.SetListener(&first);
    older.Show();
    {
        // The inner scope destroys the newer keyboard between the two events. "b" goes to the
        // newer one only, and "c" reaches neither listener: the older keyboard doesn't get the
        // text back, even though it was shown and never hidden.
        CLinuxKeyboard newer;
        newer.SetListener(&second);
        newer.Show();
        CLinuxKeyboard::HandleEvent(TextEvent("b"));
    }
    CLinuxKeyboard::HandleEvent(TextEvent("c"));
    EXPECT_TRUE(first.texts.empty());
    EXPECT_EQ(second.texts, (std::vector<std::string>{"b"}));
}

TEST(LinuxKeyboardTest, KeyboardTypesOutOfRangeAreRefused)
{
    LogCapture log;
    CLinuxKeyboard keyboard;
    keyboard.SetKeyboardType(KEYBOARD_TYPE_EMAIL_ADDRESS);
    keyboard.SetReturnKeyType(RETURN_KEY_DONE);
    keyboard.Show();
    EXPECT_EQ(keyboard.GetAppliedKeyboardType(), KEYBOARD_TYPE_EMAIL_ADDRESS);
    EXPECT_EQ(keyboard.GetAppliedReturnKeyType(), RETURN_KEY_DONE);
    EXPECT_TRUE(log.Lines().empty());

    // Both values are out of range, so Show logs them and the types applied earlier stay in force.
    keyboard.SetKeyboardType(9);
    keyboard.SetReturnKeyType(11);
    keyboard.Show();
    EXPECT_TRUE(log.Contains("Unhandled keyboard type: 9."));
    EXPECT_TRUE(log.Contains("Unhandled return key type: 11."));
    EXPECT_EQ(keyboard.GetAppliedKeyboardType(), KEYBOARD_TYPE_EMAIL_ADDRESS);
    EXPECT_EQ(keyboard.GetAppliedReturnKeyType(), RETURN_KEY_DONE);
}

TEST(LinuxKeyboardTest, BaseKeyboardForwardsOnlyToAListener)
{
    CLinuxKeyboard keyboard;
    // With no listener set these three calls must do nothing, and what they carried isn't kept for
    // a listener set later.
    keyboard.OnText("dropped", {});
    keyboard.OnBackspace();
    keyboard.OnPaste("dropped");

    TypingRecorder listener;
    keyboard.SetListener(&listener);
    keyboard.OnPaste("PASTED");
    EXPECT_EQ(listener.pasted, (std::vector<std::string>{"PASTED"}));
    EXPECT_TRUE(listener.texts.empty());
    EXPECT_FALSE(keyboard.IsExternal());
    const SKeyboardRect rect = keyboard.GetKeyboardRect();
    EXPECT_EQ(rect.height, 0.0f) << "the desktop shows no keyboard over the game";
    EXPECT_NE(CreateKeyboard(), nullptr);
}
