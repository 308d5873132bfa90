/*
 * Drives the confirmation, generic confirmation and alert popups through opening, standing still
 * and closing, and checks which button name the delegate hears. A typical case fills a data
 * record, passes it with a new screen to the fixture's Open, runs frames until the popup is
 * static, then presses back, taps or calls ButtonPressed. Answers gather in a recorder in arrival
 * order, so comparing the whole list also catches extra or repeated answers. Layout checks work
 * from a screen centre of (240, 160). One further test asks the screen factory for popups by name.
 */
#include "Game/Screens/Popups/ConfirmationScreen.h"

#include "Game/Screens/Popups/AlertScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Hears the answer and notes the popup's state at that moment.
class PopupAnswerRecorder : public IButtonDelegate
{
public:
    // The name is always kept, but the state is kept only while popup is set, so statesHeard can
    // be shorter than answers.
    void ButtonPressed(CBaseButton* button, SButtonCB&) override
    {
        answers.push_back(button->GetName());
        if (popup)
            statesHeard.push_back(popup->GetPopupState());
    }
    std::vector<std::string> answers;
    std::vector<int32_t> statesHeard;
    // Not owned; null means that only names are recorded.
    const CPopupScreenBase* popup = nullptr;
};

// Keeps the order of GetButtons, so a comparison with the result checks the order of the buttons
// as well as their names. Each listed object must be a CBaseButton, since the cast result is used
// directly.
std::vector<std::string> PopupButtonNames(const CPopupScreenBase& popup)
{
    std::vector<std::string> names;
    for (CBasePositionableObject* object : popup.GetButtons())
        names.push_back(dynamic_cast<CBaseButton*>(object)->GetName());
    return names;
}
} // namespace

// (delegate, title, text) gives No then Yes, and back answers No; the OK form answers OK. The
// delegate hears the answer while the popup is already closing.
TEST_F(PopupTest, ConfirmationsAnswerByButtonNameAndBackPressesNoOrOk)
{
    const struct
    {
        const char* name;
        int32_t mode;
        std::vector<std::string> buttons;
        const char* back;
    } cases[] = {
        {"no and yes", SConfirmationScreenData::BUTTONS_NO_YES, {"ConfirmNo", "ConfirmYes"}, "ConfirmNo"},
        {"ok", SConfirmationScreenData::BUTTONS_OK, {"ConfirmOk"}, "ConfirmOk"},
    };
    for (const auto& c : cases)
    {
        // Names the case in a failure message. A failed ASSERT inside the loop leaves the whole
        // test, so the later cases do not run then.
        SCOPED_TRACE(c.name);
        PopupAnswerRecorder caller;
        SConfirmationScreenData data(&caller, "Sure?", "Really sure?");
        data.buttonMode = c.mode;
        auto* popup = Open(new CConfirmationScreen(nullptr), &data);
        // The record needs the recorder before the popup exists, so the popup can be filled in
        // only after Open. It must be set before the first answer, or statesHeard stays empty.
        caller.popup = popup;
        EXPECT_EQ(PopupButtonNames(*popup), c.buttons);
        EXPECT_TRUE(popup->GetFlags() & CBaseScreen::FLAG_HOLD_INPUT);

        popup->BackButtonPressed(); // while opening: nothing
        EXPECT_TRUE(caller.answers.empty());
        ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        popup->BackButtonPressed();
        // Exactly one answer is expected, so this also shows that the earlier press during opening
        // was not stored and delivered later.
        EXPECT_EQ(caller.answers, std::vector<std::string>{c.back});
        EXPECT_EQ(caller.statesHeard, std::vector<int32_t>{CPopupScreenBase::POPUP_CLOSING});
        // The recorder stops looking at the popup before the next round opens another one.
        caller.popup = nullptr;
    }
}

// A tap on Yes reaches the caller through the popup: No stands left of Yes, 150 apart, and the
// texts are the language's 262 and 261.
TEST_F(PopupTest, ATapOnYesAnswersYes)
{
    SConfirmationScreenData data(parent, "Sure?", "Really sure?");
    // Moves the whole row 10 to the right: the buttons stand 75 either side of 250, which puts No
    // at x 175 and Yes at x 325.
    data.buttonOffset = CVec2(10.0f, 0.0f);
    auto* popup = Open(new CConfirmationScreen(nullptr), &data);
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    CMainButton& yes = *popup->GetYesButton();
    const CVec3 yesAt = yes.GetAbsolutePosition();
    const CVec3 noAt = popup->GetNoButton()->GetAbsolutePosition();
    EXPECT_EQ(CVec2(yesAt.x - noAt.x, yesAt.y - noAt.y), CVec2(150, 0));
    // Centre 240 plus offset 10 plus half the spacing of 150 gives 325; the row lies 40 below the
    // centre, at 200.
    EXPECT_EQ(CVec2(yesAt.x, yesAt.y), CVec2(240 + 10 + 75, 160 + 40));

    Tap(CVec2(yesAt.x + 40.0f, yesAt.y)); // clear of the No button's overlap
    // The answer is read after a frame has run on the tap.
    Frame();
    EXPECT_EQ(parent->answers, std::vector<std::string>{"ConfirmYes"});
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    // Both labels are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(yes.GetLabel() && popup->GetNoButton()->GetLabel());
    EXPECT_EQ(yes.GetLabel()->GetText(), loc.GetText(261));
    EXPECT_EQ(popup->GetNoButton()->GetLabel()->GetText(), loc.GetText(262));
}

// A generic confirmation answers with the caller's names, back with the No name; a null delegate
// still closes it; a note adds a line.
TEST_F(PopupTest, GenericConfirmationsAnswerWithTheCallersNames)
{
    PopupAnswerRecorder caller;
    SGenericConfirmationScreenData data(&caller, "Buy?", "It costs 5.", "Buy", "Keep");
    // These names are what the delegate hears. The "Buy" and "Keep" given to the constructor do
    // not name the buttons, as the second popup below shows by answering "GenericConfirmNo".
    data.yesButtonName = "BuyIt";
    data.noButtonName = "KeepIt";
    data.note = "Tokens left: 3";
    auto* popup = Open(new CGenericConfirmationScreen(nullptr), &data);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(PopupButtonNames(*popup), (std::vector<std::string>{"KeepIt", "BuyIt"}));
    ASSERT_NE(popup->GetNote(), nullptr);
    EXPECT_EQ(popup->GetNote()->GetText(), "Tokens left: 3");
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    SButtonCB tap;
    // Hands the press straight to the popup, so this step does not depend on where the button
    // stands.
    popup->ButtonPressed(popup->GetYesButton(), tap);
    EXPECT_EQ(caller.answers, std::vector<std::string>{"BuyIt"});

    SGenericConfirmationScreenData plain(&caller, "Buy?", "It costs 5.", "Buy", "Keep");
    auto* second = Open(new CGenericConfirmationScreen(nullptr), &plain);
    EXPECT_EQ(second->GetNote(), nullptr);
    ASSERT_TRUE(RunUntil(*second, CPopupScreenBase::POPUP_STATIC));
    second->BackButtonPressed();
    // The recorder is shared with the first popup, so its "BuyIt" still leads the list.
    EXPECT_EQ(caller.answers, (std::vector<std::string>{"BuyIt", "GenericConfirmNo"}));

    // With no delegate set there is no answer to compare, so the closing state is the evidence
    // that back worked.
    SGenericConfirmationScreenData unheard;
    auto* third = Open(new CGenericConfirmationScreen(nullptr), &unheard);
    ASSERT_TRUE(RunUntil(*third, CPopupScreenBase::POPUP_STATIC));
    third->BackButtonPressed();
    EXPECT_EQ(third->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}

// An alert shows the caller's object from the caller's sheet and only the close button, which
// back presses; without a title it makes none.
TEST_F(PopupTest, AnAlertOwnsTheCallersObjectAndAnswersWithItsCloseButton)
{
    PopupAnswerRecorder caller;
    SAlertScreenData data;
    data.delegate = &caller;
    data.text = "No connection.";
    // The test never deletes this sprite; Open puts it under the popup's main layer, which the
    // parent check below confirms.
    data.extraObject =
        new CSprite(services.app.m_pTextureManager->GetSpriteInfoPtr("ui", "panel"), false, 0, 0);
    data.textureSheet = "ui";
    auto* popup = Open(new CAlertScreen(nullptr), &data);
    EXPECT_EQ(popup->GetTitle(), nullptr);
    EXPECT_EQ(data.extraObject->GetParent(), popup->GetMainLayer());
    // The close button is not part of this list, although back still answers with its name.
    EXPECT_TRUE(popup->GetButtons().empty());
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    popup->BackButtonPressed();
    EXPECT_EQ(caller.answers, std::vector<std::string>{"Close"});
}

// The factory makes every popup by its name.
TEST(PopupFactory, MakesThePopupsByName)
{
    for (const char* name : {"ConfirmationScreen", "GenericConfirmationScreen", "AlertScreen", "InfoBoxPopUp",
                             "ProcessingScreen"})
    {
        SCOPED_TRACE(name);
        // The caller owns the screen the factory returns, and the smart pointer frees it after
        // each name.
        std::unique_ptr<CPuffetsBaseScreen> screen(GetScreenForParadigm(name, UI_PARADIGM_PHONE, nullptr));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetName(), name);
    }
}

namespace
{
// Searches only the direct children of the main layer and returns the first text object whose
// content equals the given text, or null if none does. Matching by content tells the body from
// other texts such as the title, so the title and body must differ.
const CTextObject* FindConfirmationBody(const CPopupScreenBase& popup, const std::string& text)
{
    for (const CBasePositionableObject& child : popup.GetMainLayer()->GetChildren())
        if (const auto* body = dynamic_cast<const CTextObject*>(&child); body && body->GetText() == text)
            return body;
    return nullptr;
}
} // namespace

// The record's modes and offsets place the row and the body; back answers the row's back answer,
// and a popup without buttons only closes.
TEST_F(PopupTest, ConfirmationRecordPlacesItsRowAndBodyAndBackFitsTheMode)
{
    const struct
    {
        const char* name;
        int32_t mode;
        CVec2 buttonOffset;
        CVec2 textOffset;
        std::vector<std::string> buttons;
        // Two buttons 150 apart around the centre put the first at -75, while a single one stands
        // at 0. The row's height is 40 plus the offset, so an offset of 50 gives 90. Cases without
        // buttons leave this empty and it is not read.
        CVec2 firstButton; // relative to the screen centre
        // The body stands at -50 plus the text offset, so -20 gives -70.
        CVec2 body;
        // Empty where no button exists to answer for back. The unknown mode 9 expects the same as
        // BUTTONS_NONE.
        std::vector<std::string> backAnswers;
    } cases[] = {
        {"default", SConfirmationScreenData::BUTTONS_NO_YES, {}, {}, {"ConfirmNo", "ConfirmYes"}, {-75, 40}, {0, -50},
         {"ConfirmNo"}},
        {"ok with offsets", SConfirmationScreenData::BUTTONS_OK, {0, 50}, {0, -20}, {"ConfirmOk"}, {0, 90}, {0, -70},
         {"ConfirmOk"}},
        {"no buttons", SConfirmationScreenData::BUTTONS_NONE, {}, {}, {}, {}, {0, -50}, {}},
        {"unknown mode", 9, {}, {}, {}, {}, {0, -50}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PopupAnswerRecorder caller;
        SConfirmationScreenData data(&caller, "Saved game", "Overwrite it?");
        data.buttonMode = c.mode;
        data.buttonOffset = c.buttonOffset;
        data.textOffset = c.textOffset;
        auto* popup = Open(new CConfirmationScreen(nullptr), &data);
        EXPECT_EQ(PopupButtonNames(*popup), c.buttons);
        const CTextObject* body = FindConfirmationBody(*popup, "Overwrite it?");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetXY(), c.body);
        ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        // Calling front on an empty list is undefined, so the cases without buttons must skip
        // this.
        if (!c.buttons.empty())
        {
            const CVec3 at = popup->GetButtons().front()->GetAbsolutePosition();
            // Takes the centre away again: in the default case an absolute (165, 200) becomes
            // (-75, 40).
            EXPECT_EQ(CVec2(at.x - 240, at.y - 160), c.firstButton);
        }
        popup->BackButtonPressed();
        EXPECT_EQ(caller.answers, c.backAnswers);
        EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    }
}
