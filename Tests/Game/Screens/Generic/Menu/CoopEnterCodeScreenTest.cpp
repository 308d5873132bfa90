#include "Game/Screens/Generic/Menu/CoopEnterCodeScreen.h"

#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <string>
#include <vector>

namespace
{
class RecordingCodeDelegate : public ICoopEnterCodeScreenDelegate
{
public:
    void OnCodeChanged(const std::string& code) override { changed.push_back(code); }
    void OnCodeEntered(const std::string& code) override { entered.push_back(code); }
    std::vector<std::string> changed;
    std::vector<std::string> entered;
};

// The code entry over a parent with the shipped English texts and fonts; on the desktop it opens
// the text input screen at once, which the tests close to type themselves.
class CoopEnterCodeTest : public EndOfGameTest
{
protected:
    CoopEnterCodeTest() { p.registry.m_pFontManager = &fonts; }
    ~CoopEnterCodeTest() override { p.registry.m_pFontManager = nullptr; }

    CCoopEnterCodeScreen* OpenEntry(ICoopEnterCodeScreenDelegate* to)
    {
        const SCoopEnterCodeScreenData data(to);
        auto* entry = Open(new CCoopEnterCodeScreen(&p.registry), &data);
        EXPECT_TRUE(RunUntil(*entry, CPopupScreenBase::POPUP_STATIC));
        return entry;
    }
    // The code as the player types it, one piece at a time.
    static void Type(CCoopEnterCodeScreen& entry, const std::string& text) { entry.OnText(text, {}); }

    RecordingCodeDelegate delegate;
};
} // namespace

// Typed text keeps capitals A to Z, at most six; a text of no letter leaves an empty code shown as
// nothing, not as the placeholder, and a cut flashes.
TEST_F(CoopEnterCodeTest, TypedTextBecomesTheCode)
{
    const struct
    {
        const char* typed;
        const char* code;
        bool flashes;
    } cases[] = {
        {"abc", "ABC", false},      {"123", "", false},      {"ABCDEFG", "ABCDEF", true},
        {"a b-c\xc3\xa9", "ABC", false}, {"\xff\xfe", "", false}, {"qwertyuiop", "QWERTY", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        CCoopEnterCodeScreen* entry = OpenEntry(&delegate);
        Type(*entry, c.typed);
        EXPECT_EQ(entry->GetCode(), c.code);
        EXPECT_EQ(entry->GetCodeText()->GetText(), c.code);
        EXPECT_EQ(delegate.changed.back(), c.code);
        Frame();
        EXPECT_EQ(entry->IsFlashing(), c.flashes);
        entry->BackButtonPressed();
        EXPECT_TRUE(RunUntilGone(*parent, CCoopEnterCodeScreen::ScreenName));
    }
}

// A paste replaces the code; an empty one shows the placeholder again. Two backspaces in one frame
// take two letters at the next frame.
TEST_F(CoopEnterCodeTest, PasteReplacesAndBackspacesCount)
{
    CCoopEnterCodeScreen* entry = OpenEntry(&delegate);
    EXPECT_EQ(entry->GetCodeText()->GetText(), entry->GetPlaceholder());
    Type(*entry, "XYZ");
    entry->OnPaste("ab-c");
    EXPECT_EQ(entry->GetCode(), "ABC");
    entry->OnBackspace();
    entry->OnBackspace();
    EXPECT_EQ(entry->GetCode(), "ABC");
    Frame();
    EXPECT_EQ(entry->GetCode(), "A");
    entry->OnPaste("  ");
    EXPECT_EQ(entry->GetCode(), "");
    EXPECT_EQ(entry->GetCodeText()->GetText(), entry->GetPlaceholder());
}

// Return submits: five letters flash and stay, six are reported and close the popup; "join" on the
// placeholder does nothing, and on an empty code flashes.
TEST_F(CoopEnterCodeTest, ReturnSubmitsOnlyASixLetterCode)
{
    CCoopEnterCodeScreen* entry = OpenEntry(&delegate);
    Press(*entry, entry->GetJoinButton());
    Frame();
    EXPECT_FALSE(entry->IsFlashing());
    Type(*entry, "1");
    Press(*entry, entry->GetJoinButton());
    Frame();
    EXPECT_TRUE(entry->IsFlashing());
    Type(*entry, "ABCDE");
    Type(*entry, "\n");
    Frame();
    EXPECT_TRUE(delegate.entered.empty());
    EXPECT_TRUE(entry->IsFlashing());
    EXPECT_EQ(entry->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    Type(*entry, "F");
    Type(*entry, "\n");
    EXPECT_EQ(delegate.entered, std::vector<std::string>{"ABCDEF"});
    EXPECT_TRUE(RunUntilGone(*parent, CCoopEnterCodeScreen::ScreenName));
}

// Without a delegate the code is kept and shown, and a valid submit still closes.
TEST_F(CoopEnterCodeTest, ANullDelegateStillCloses)
{
    CCoopEnterCodeScreen* entry = OpenEntry(nullptr);
    Type(*entry, "abcdef");
    EXPECT_EQ(entry->GetCodeText()->GetText(), "ABCDEF");
    entry->TextAccepted("abcdef");
    EXPECT_TRUE(RunUntilGone(*parent, CCoopEnterCodeScreen::ScreenName));
}

// On the desktop the keyboard takes no text itself: the text input screen opens with the popup,
// and what it reports becomes the code.
TEST_F(CoopEnterCodeTest, TheTextInputScreenTypesTheCode)
{
    CCoopEnterCodeScreen* entry = OpenEntry(&delegate);
    ASSERT_NE(entry->FindChildScreen(CTextInputScreen::ScreenName), nullptr);
    entry->TextChanged("zq");
    EXPECT_EQ(entry->GetCode(), "ZQ");
}
