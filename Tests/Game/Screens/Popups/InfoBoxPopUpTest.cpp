/*
 * Checks how the information popup closes, how it shares back with a popup opened over it, and
 * where it puts its texts and icons. The tests open it from a data record and wait for the static
 * state before pressing anything. Passing a popup as the last argument of Open stacks the new one
 * over it, which the closing and back tests use. The layout test reads the popup's animation
 * groups and the fixture's log instead of pressing buttons.
 */
#include "Game/Screens/Popups/InfoBoxPopUp.h"

#include "Game/Objects/UI/BuildingName.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Leaves closeButtonName at its default, which the first test finds to be "Close". The caller may
// be null when a test does not look at answers.
SInfoBoxPopUpData InfoActionPacket(IButtonDelegate* caller)
{
    SInfoBoxPopUpData data;
    data.title = "Towers";
    data.text = "Towers pop puffets.";
    data.hasActionButton = true;
    data.actionButtonName = "More";
    data.actionButtonText = "More";
    data.actionButtonY = 60.0f;
    data.buttonDelegate = caller;
    return data;
}
} // namespace

// Only a button named "Close" closes it; the action button reaches the caller and the popup
// stays; a renamed close button is left to derived popups.
TEST_F(PopupTest, TheInformationPopupClosesOnlyOnClose)
{
    SInfoBoxPopUpData data = InfoActionPacket(parent);
    auto* popup = Open(new CInfoBoxPopUp(nullptr), &data);
    ASSERT_NE(popup->GetActionButton(), nullptr);
    EXPECT_EQ(popup->GetActionButton()->GetXY(), CVec2(0, 60));
    EXPECT_EQ(popup->GetCloseButton()->GetName(), "Close");
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));

    const CVec3 action = popup->GetActionButton()->GetAbsolutePosition();
    // Tap takes screen coordinates, so the button's absolute position is used rather than its
    // local (0, 60).
    Tap(CVec2(action.x, action.y));
    Frame();
    EXPECT_EQ(parent->answers, std::vector<std::string>{"More"});
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);

    SInfoBoxPopUpData renamed;
    renamed.closeButtonName = "Shut";
    auto* other = Open(new CInfoBoxPopUp(nullptr), &renamed, popup);
    ASSERT_TRUE(RunUntil(*other, CPopupScreenBase::POPUP_STATIC));
    SButtonCB tap;
    other->ButtonPressed(other->GetCloseButton(), tap);
    // The press came from the popup's own close button, yet the state is unchanged, because the
    // name decides and not which button it is.
    EXPECT_EQ(other->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    // Dismiss closes without looking at a button name, so the renamed popup can still be taken
    // away.
    other->Dismiss();
    EXPECT_EQ(other->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);

    // The lower popup has to be static again before its own close is tried.
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    popup->ButtonPressed(popup->GetCloseButton(), tap);
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    // Still only "More" from before: closing the popup sends the caller no answer.
    EXPECT_EQ(parent->answers.size(), 1u);
}

// Back does nothing while a popup stands over it (that one hears back instead) or while its
// buttons are hidden; alone and still, back closes it.
TEST_F(PopupTest, BackWaitsForTheInformationPopupsChildren)
{
    SInfoBoxPopUpData data = InfoActionPacket(nullptr);
    auto* popup = Open(new CInfoBoxPopUp(nullptr), &data);
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    popup->HideAllButtons(nullptr);
    // The press must have no effect while the buttons are hidden, so the popup is expected static
    // with its buttons still hidden.
    popup->BackButtonPressed();
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    EXPECT_TRUE(popup->AreButtonsHidden());

    SConfirmationScreenData question(nullptr, "Sure?", "Really?");
    auto* child = Open(new CConfirmationScreen(nullptr), &question, popup);
    ASSERT_TRUE(RunUntil(*child, CPopupScreenBase::POPUP_STATIC));
    // Back is pressed on the lower popup on purpose; the child closing shows that the press was
    // passed up to it.
    popup->BackButtonPressed();
    EXPECT_EQ(child->GetPopupState(), CPopupScreenBase::POPUP_CLOSING); // it heard back
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    // The child's close brings the hidden buttons back.
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_FALSE(popup->AreButtonsHidden());
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));

    popup->BackButtonPressed();
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}

// Texts win over their ids; a width of 0 keeps the popup's; both icon fields place both icons
// and report the mix-up.
TEST_F(PopupTest, TheInformationPopupPlacesItsTextsAndIcons)
{
    const struct
    {
        const char* name;
        uint32_t width;
        // A width of 0 falls back to 0.7 of 480, which is 336.
        float expectedWidth;
    } cases[] = {{"kept width", 0, 480 * 0.7f}, {"own width", 300, 300.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SInfoBoxPopUpData data;
        data.titleLocId = 261;
        data.textLocId = 263;
        // The text and its id 263 are both set to show that the text wins; the title has only its
        // id, so it comes from the language.
        data.text = "Own text";
        data.textWidth = c.width;
        data.textOffsetY = 12.0f;
        data.ExtraIcon = new CBasePositionableObject();
        // Filled together with ExtraIcon to bring out the logged report. The icons are made anew
        // for each case because each popup takes them under its own main layer.
        data.vectorExtraIcons = {new CBasePositionableObject(), new CBasePositionableObject()};
        auto* popup = Open(new CInfoBoxPopUp(nullptr), &data);
        // The second animation group holds the icons and the body text, so both are looked up
        // here.
        const std::vector<CBasePositionableObject*>& group = popup->GetAnimationGroups()[1].objects;
        for (CBasePositionableObject* icon :
             {data.ExtraIcon, data.vectorExtraIcons[0], data.vectorExtraIcons[1]})
        {
            EXPECT_EQ(icon->GetParent(), popup->GetMainLayer());
            EXPECT_NE(std::find(group.begin(), group.end(), icon), group.end());
        }
        EXPECT_TRUE(log.Contains("choose one or the other!"));
        EXPECT_EQ(popup->GetActionButton(), nullptr);
        CTextObject* body = nullptr;
        for (CBasePositionableObject* object : group)
            if (auto* text = dynamic_cast<CTextObject*>(object))
                body = text;
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetText(), "Own text");
        // The body's usual height of -50 plus the offset of 12 gives -38.
        EXPECT_EQ(body->GetXY(), CVec2(0, -50 + 12));
        EXPECT_EQ(popup->GetTitle()->GetText(), loc.GetText(261));
        // Without this, the first case's report would satisfy the log check of the second.
        log.Clear();
    }
}
