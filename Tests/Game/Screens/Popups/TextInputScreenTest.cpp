/*
 * Tests the text input screen by calling the handlers its keyboard would call, then reading back
 * the field, the placeholder, the flash and what the delegate heard. Each test builds a data
 * packet, opens a screen over the popup fixture's parent and feeds it text, backspaces or pastes,
 * running a frame where the result is read after processing. One recorder serves all the screens
 * of a test, so its lists run on from screen to screen unless cleared.
 */
#include "Game/Screens/Popups/TextInputScreen.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Platform/Core.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"

#include <utf8.h>

#include <gtest/gtest.h>

namespace
{
// Keeps changes and accepts in separate lists, in the order heard, so a test can tell an edit from
// a confirmed text and count repeats.
class TextRecorder : public ITextInputScreenDelegate
{
public:
    void TextChanged(const std::string& text) override { changes.push_back(text); }
    void TextAccepted(const std::string& text) override { accepted.push_back(text); }
    std::vector<std::string> changes;
    std::vector<std::string> accepted;
};

// An on-screen keyboard of the given height, as a phone's would be.
class TallKeyboard : public CBaseKeyboard
{
public:
    explicit TallKeyboard(float height) : m_Height(height) {}
    void Show() override { m_showing = true; }
    void Hide() override { m_showing = false; }
    void ApplyKeyboardCustomisation() override {}
    SKeyboardRect GetKeyboardRect() const override { return {0.0f, 0.0f, 480.0f, m_Height}; }

private:
    float m_Height;
};

// Swaps in the tall keyboard through the factory method, so the screen reads a height of 150 by
// its usual path.
class TallKeyboardScreen : public CTextInputScreen
{
protected:
    std::unique_ptr<IKeyboard> MakeKeyboard() override { return std::make_unique<TallKeyboard>(150.0f); }
};

// Text screens over the popups' parent, fed through the keyboard's entry points.
class TextInputScreenTest : public PopupTest
{
protected:
    STextInputScreenData Packet(const std::string& text = "", int32_t maxLength = -1, int32_t caseMode = 0)
    {
        return STextInputScreenData(&recorder, text, "Enter a code", "Join", 0.0f, -1.0f, maxLength, 9,
                                    caseMode);
    }
    // Callers often pass a temporary packet that dies with the calling statement, so the screen
    // must have taken what it needs from the data by the time this returns.
    CTextInputScreen& OpenScreen(const STextInputScreenData& data, CTextInputScreen* screen = nullptr)
    {
        return *Open(screen ? screen : new CTextInputScreen(), &data);
    }
    void Type(CTextInputScreen& screen, const std::string& text)
    {
        screen.OnText(text, {});
        Frame();
    }
    // Counts every state but running as closed, so it only means something for a screen that has
    // already been started.
    static bool IsClosed(const CBaseScreen& screen)
    {
        return screen.GetState() != CBaseScreen::STATE_RUNNING;
    }

    TextRecorder recorder;
};
} // namespace

TEST_F(TextInputScreenTest, ALoneSpaceLeavesTheFieldEmptyWithThePlaceholderAndNoAccept)
{
    CTextInputScreen& screen = OpenScreen(Packet());
    Type(screen, " ");
    EXPECT_EQ(screen.GetText(), "");
    EXPECT_TRUE(screen.IsShowingPlaceholder());
    // The placeholder is drawn by the same text object as the typed text, so the object reads
    // "Enter a code" while the screen's own text is empty.
    EXPECT_EQ(screen.GetTextObject()->GetText(), "Enter a code");
    EXPECT_TRUE(screen.GetAcceptButton()->IsDisabled());
    EXPECT_EQ(recorder.changes, (std::vector<std::string>{"", ""})) << "the first change is Init's";
}

TEST_F(TextInputScreenTest, ALengthLimitInCapitalsCutsTheSeventhLetterAndFlashesOnce)
{
    CTextInputScreen& screen = OpenScreen(Packet("", 6, 1));
    int flashes = 0;
    bool flashing = false;
    for (const char letter : std::string("abcdefg"))
    {
        Type(screen, std::string(1, letter));
        // Counts only the change from still to flashing, so a flash that lasts several frames
        // counts once. Letters a to f fit the limit of 6; g is the first one refused.
        flashes += screen.IsFlashing() && !flashing ? 1 : 0;
        flashing = screen.IsFlashing();
        SCOPED_TRACE(letter);
        EXPECT_EQ(flashing, letter == 'g');
    }
    EXPECT_EQ(screen.GetText(), "ABCDEF");
    EXPECT_EQ(flashes, 1);
}

TEST_F(TextInputScreenTest, DeletesInOneFrameRemoveWholeCharacters)
{
    // Two letters and three characters of two bytes each, 8 bytes in all. Three presses must take
    // 6 bytes and leave "ab"; removing single bytes would leave 5 and split a character.
    CTextInputScreen& screen = OpenScreen(Packet("ab\xC3\xA9\xC3\xBC\xC3\xB6"));
    for (int press = 0; press < 3; ++press)
        screen.OnBackspace();
    Frame();
    EXPECT_EQ(screen.GetText(), "ab");
    // More presses than the two characters left: the surplus must do nothing.
    for (int press = 0; press < 5; ++press)
        screen.OnBackspace();
    Frame();
    EXPECT_EQ(screen.GetText(), "");
    EXPECT_TRUE(screen.IsShowingPlaceholder());
}

TEST_F(TextInputScreenTest, AcceptNeedsTheShortestLengthAndReturnOnAnEmptyFieldCancels)
{
    // A minimum of -1 sets no lower limit, and a text of exactly the minimum length passes. The
    // empty text is below its minimum of 6 too, yet it closes the screen with nothing accepted
    // instead of being refused.
    const struct
    {
        std::string text;
        int32_t minLength;
        bool closed;
        std::vector<std::string> accepted;
    } cases[] = {{"abc", 6, false, {}},
                 {"abc", -1, true, {"abc"}},
                 {"", 6, true, {}},
                 {"abcdef", 6, true, {"abcdef"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.minLength);
        recorder.accepted.clear();
        STextInputScreenData data = Packet(c.text);
        data.minLength = c.minLength;
        CTextInputScreen& screen = OpenScreen(data);
        Type(screen, "\n");
        EXPECT_EQ(IsClosed(screen), c.closed);
        EXPECT_EQ(recorder.accepted, c.accepted);
        EXPECT_EQ(screen.IsFlashing(), !c.closed) << "a refused accept flashes";
        parent->KillScreen(&screen);
    }
}

TEST_F(TextInputScreenTest, CutsKeepWholeCharactersWithinTheLimits)
{
    // The length limit counts bytes but cuts between characters. The first text has 6 characters
    // in 7 bytes, so at limit 6 its last character goes whole and 5 bytes stay. In the second,
    // "abc" and one accented character fill the 5 bytes exactly.
    const struct
    {
        std::string typed;
        int32_t maxLength;
        bool widthOfAbc;
        std::string kept;
    } cases[] = {{"abcde\xC3\xA9", 6, false, "abcde"},
                 {"abc\xC3\xA9\xC3\xA9", 5, false, "abc\xC3\xA9"},
                 {"abcd\xC3\xA9", -1, true, "abc"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kept);
        STextInputScreenData data = Packet("", c.maxLength);
        // The width limit is measured on a separate screen, so it follows the font: "abc" just
        // fits and the "d" is the first letter over.
        CTextInputScreen& measure = OpenScreen(Packet());
        Type(measure, "abc");
        measure.GetTextObject()->RefreshVertices();
        const float abc = measure.GetTextObject()->GetScaledW();
        parent->KillScreen(&measure);
        if (c.widthOfAbc)
            data.maxWidth = abc;
        CTextInputScreen& screen = OpenScreen(data);
        Type(screen, c.typed);
        EXPECT_EQ(screen.GetText(), c.kept);
        EXPECT_TRUE(utf8::is_valid(screen.GetText().begin(), screen.GetText().end()));
        EXPECT_TRUE(screen.IsFlashing());
        screen.GetTextObject()->RefreshVertices();
        if (c.widthOfAbc)
        {
            EXPECT_LE(screen.GetTextObject()->GetScaledW(), abc);
        }
        parent->KillScreen(&screen);
    }
}

TEST_F(TextInputScreenTest, PasteReplacesTheTextAndBrokenUtf8IsDroppedFromItsFirstBadByte)
{
    CTextInputScreen& screen = OpenScreen(Packet("code"));
    screen.OnPaste("XY12");
    EXPECT_EQ(screen.GetText(), "XY12");
    // C3 announces a two-byte character, but "(" cannot continue it. The text is cut before C3,
    // and the valid "(cd" behind it goes as well.
    screen.OnPaste("ab\xC3(cd");
    EXPECT_EQ(screen.GetText(), "ab");
    // The first two bytes of a three-byte character: nothing valid remains to add, so the field
    // stays as it was.
    Type(screen, "\xE2\x82");
    EXPECT_EQ(screen.GetText(), "ab");
    CCore::SetClipboardText("clip");
    screen.OnText("v", {KEYBOARD_HELD_LEFT_CONTROL});
    EXPECT_EQ(screen.GetText(), "clip") << "control and v paste";
    screen.OnText("x", {KEYBOARD_HELD_LEFT_CONTROL});
    EXPECT_EQ(screen.GetText(), "clip") << "other shortcuts type nothing";
}

TEST_F(TextInputScreenTest, ADigitFilterLeavesAnEmptyBarThatMayStillBeAccepted)
{
    STextInputScreenData data = Packet();
    data.characterFilter = 2;
    data.excludedCodePoints = {'7'};
    CTextInputScreen& screen = OpenScreen(data);
    Type(screen, "a");
    // Unlike the lone space, a filtered letter leaves the field empty without bringing back the
    // placeholder or disabling accept.
    EXPECT_EQ(screen.GetText(), "");
    EXPECT_FALSE(screen.IsShowingPlaceholder());
    EXPECT_FALSE(screen.GetAcceptButton()->IsDisabled());
    // The exclusion works on top of the digit filter: 1 and 2 pass, 7 is dropped from between
    // them.
    Type(screen, "172");
    EXPECT_EQ(screen.GetText(), "12");
}

TEST_F(TextInputScreenTest, ACancelTellsNobodyAndTheNextScreenOpensAtTheLearnedKeyboardHeight)
{
    CTextInputScreen& tall = OpenScreen(Packet("abc"), new TallKeyboardScreen());
    Frame();
    EXPECT_EQ(tall.GetKeyboardHeight(), 150.0f);
    EXPECT_EQ(CTextInputScreen::GetLearnedKeyboardHeight(), 150.0f);
    // Twenty frames of 1/64 s, about 0.31 s, are enough for the panel to finish its slide up to
    // the keyboard's height.
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_NEAR(tall.GetPanelOffset(), 150.0f, 1e-3f);
    SButtonCB tap;
    tall.ButtonPressed(tall.GetCancelButton(), tap);
    EXPECT_TRUE(IsClosed(tall));
    EXPECT_TRUE(recorder.accepted.empty());

    // This screen has the ordinary keyboard and has run no frame yet, so its 150 can only come
    // from the height shared by the class, and its panel starts in place without sliding.
    CTextInputScreen& next = OpenScreen(Packet());
    EXPECT_EQ(next.GetKeyboardHeight(), 150.0f);
    EXPECT_EQ(next.GetPanelOffset(), 150.0f);
}
