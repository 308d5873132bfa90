#include "Game/Screens/Generic/Menu/ToggleUnlockPopup.h"

#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

namespace
{
class ToggleUnlockPopupTest : public EndOfGameTest
{
protected:
    CToggleUnlockPopup* OpenToggle(const SToggleUnlockPopupData& data)
    {
        auto* popup = Open(new CToggleUnlockPopup(&p.registry), &data);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
};
} // namespace

// A locked toggle shows its state but takes no press.
TEST_F(ToggleUnlockPopupTest, ALockedToggleShowsItsStateButCannotBePressed)
{
    SToggleUnlockPopupData data;
    data.title = "Double cash";
    data.body = "Every pop pays twice.";
    data.toggled = true;
    data.locked = true;
    CToggleUnlockPopup* popup = OpenToggle(data);
    EXPECT_TRUE(popup->IsToggled());
    EXPECT_TRUE(popup->GetToggleButton()->IsDisabled());
    EXPECT_EQ(popup->GetStateLabel()->GetText(), loc.GetText(CToggleUnlockPopup::OnText));
    ASSERT_NE(popup->GetBody(), nullptr);
    EXPECT_EQ(popup->GetBody()->GetText(), "Every pop pays twice.");
}

// With a picture the picture, its caption and its note show and the body text does not; two
// presses of the toggle come back to the start, and the delegate hears both.
TEST_F(ToggleUnlockPopupTest, APictureWinsOverTheBodyAndTwoPressesReturnToTheStart)
{
    SToggleUnlockPopupData data;
    data.delegate = parent;
    data.title = "Double cash";
    data.body = "Not shown";
    data.picture = services.app.m_pTextureManager->GetSpriteInfoPtr("shared_sheet", "money_shared");
    data.caption = "x2";
    data.note = "Every pop pays twice";
    CToggleUnlockPopup* popup = OpenToggle(data);
    EXPECT_EQ(popup->GetBody(), nullptr);
    ASSERT_NE(popup->GetPicture(), nullptr);
    EXPECT_EQ(popup->GetPicture()->GetChildren().size(), 2u) << "the note and the caption";
    EXPECT_FALSE(popup->IsToggled());
    EXPECT_EQ(popup->GetStateLabel()->GetText(), loc.GetText(CToggleUnlockPopup::OffText));
    const float iconRight = popup->GetStateIcon()->GetX();
    Press(*popup, popup->GetToggleButton());
    EXPECT_TRUE(popup->IsToggled());
    EXPECT_EQ(popup->GetStateLabel()->GetText(), loc.GetText(CToggleUnlockPopup::OnText));
    Press(*popup, popup->GetToggleButton());
    EXPECT_FALSE(popup->IsToggled());
    EXPECT_EQ(popup->GetStateIcon()->GetX(), iconRight);
    EXPECT_EQ(parent->answers, (std::vector<std::string>{"Toggle", "Toggle"}));
    // Icon and label stand centred on the button together.
    const float total = popup->GetStateLabel()->GetScaledW() + 5.0f + popup->GetStateIcon()->GetScaledW();
    EXPECT_FLOAT_EQ(iconRight, popup->GetStateIcon()->GetScaledW() - total / 2.0f);
}
