/*
 * Checks the two menu buttons, the main button with its label, icon and overlay marks, and the
 * toggle with its on and off mark. The fixture makes buttons from shipped frames, feeds them
 * touches by hand and collects the presses they report to a shared delegate. Parts are looked at
 * through the getters and through the child list, whose order is also the drawing order. Buttons
 * made by the fixture belong to it, and the last test deletes its own toggle to check who frees
 * the parts.
 */
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/ToggleButton.h"

#include "Graphics/Objects/ButtonDelegate.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/ShippedUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Keeps the names of the pressed buttons in order, so one recorder can serve several buttons.
class PressRecorder : public IButtonDelegate
{
public:
    void ButtonPressed(CBaseButton* button, SButtonCB&) override { pressed.push_back(button->GetName()); }
    std::vector<std::string> pressed;
};

// The button at the origin taken down and up again by one touch.
void TapWith(CSpriteButton& button, int32_t touch)
{
    button.TouchBegan(touch, {0.0f, 0.0f});
    // Input is processed after the touch goes down and again after it goes up, so the button sees
    // two separate states and not just the final one.
    button.ProcessInput();
    button.TouchEnded(touch, {1.0f, 1.0f});
    button.ProcessInput();
}

class MenuButtonsTest : public testing::Test
{
protected:
    // The buttons have no parent to free them, so their children go first and then the button
    // itself. This runs in the destructor's body, while the sheets, the input and the delegate
    // they were given still exist.
    ~MenuButtonsTest() override
    {
        for (CBasePositionableObject* button : made)
        {
            button->DestroyChildren();
            delete button;
        }
    }

    // An empty label or a null icon makes a button without that part. The reference stays valid
    // until the fixture is destroyed.
    CMainButton& MakeMain(const std::string& label, SSpriteInfo* icon)
    {
        SButtonStyle style;
        style.font = ui.Font();
        style.labelOffset = CVec2(4.0f, -2.0f);
        style.iconOffset = CVec2(-40.0f, 0.0f);
        auto* button = new CMainButton(&input, &delegate, "Play", label,
                                       ui.Frame("newshared", "newshared_button_wide"), icon, style);
        made.push_back(button);
        return *button;
    }
    // With inverted set, the mark shows while the toggle is off. The reference is owned by the
    // fixture, as for a main button.
    CToggleButton& MakeToggle(bool inverted)
    {
        auto* button =
            new CToggleButton(&input, &delegate, "Music", ui.Frame("newshared", "newshared_button"),
                              ui.Frame("shared_sheet", "music"), ui.Frame("newshared", "newshared_lightON"),
                              inverted, CVec2(-20.0f, 0.0f), CVec2(30.0f, 0.0f));
        made.push_back(button);
        return *button;
    }

    ShippedUi ui;
    CInput input;
    PressRecorder delegate;
    std::vector<CBasePositionableObject*> made;
};
} // namespace

// Touch 1 goes through the same down and up as touch 0 but reports no press. On a button made
// without a label or icon, the setters leave it without one: they change an existing part and do
// not create it.
TEST_F(MenuButtonsTest, AMainButtonLaysOutItsPartsAndAnswersATapOfTheFirstTouchOnly)
{
    CMainButton& button = MakeMain("Play", ui.Frame("shared_sheet", "music"));
    EXPECT_EQ(button.GetW(), 180.0f);
    ASSERT_NE(button.GetIcon(), nullptr);
    ASSERT_NE(button.GetLabel(), nullptr);
    EXPECT_EQ(button.GetIcon()->GetXY(), CVec2(-40.0f, 0.0f));
    EXPECT_EQ(button.GetLabel()->GetXY(), CVec2(4.0f, -2.0f));
    EXPECT_EQ(button.GetLabel()->GetTopColour(), CRGBA(72, 185, 255, 255));
    EXPECT_EQ(&button.GetChildren().front(), button.GetIcon()); // icon, then label: the label on top
    EXPECT_EQ(&button.GetChildren().back(), button.GetLabel());
    EXPECT_TRUE(button.HasPressLook());
    EXPECT_TRUE(button.HasHoverLook());
    EXPECT_TRUE(button.IsActive());

    TapWith(button, 1);
    EXPECT_TRUE(delegate.pressed.empty());
    TapWith(button, 0);
    EXPECT_EQ(delegate.pressed, std::vector<std::string>{"Play"});

    CMainButton& bare = MakeMain("", nullptr);
    EXPECT_EQ(bare.GetLabel(), nullptr);
    EXPECT_EQ(bare.GetIcon(), nullptr);
    bare.SetLabelText("ignored");
    bare.SetIconSprite(ui.Frame("shared_sheet", "sound"));
    EXPECT_TRUE(bare.GetChildren().empty());
}

TEST_F(MenuButtonsTest, OverlaySlotsZeroToThreeHoldHiddenMarksAndThePadlockDimsTheButton)
{
    CMainButton& button = MakeMain("Play", ui.Frame("shared_sheet", "music"));
    // Taken before any overlay is tried, so the loop can show that slots 4 and -1 add no child.
    const size_t parts = button.GetChildren().size();
    for (int32_t slot : {4, -1})
    {
        SCOPED_TRACE(slot);
        button.AddOverlaySprite(slot, ui.Frame("shared_sheet", "new_sash"), 0.0f, 0.0f);
        button.SetOverlayVisible(slot, true);
        EXPECT_EQ(button.GetChildren().size(), parts);
        EXPECT_EQ(button.GetOverlay(slot), nullptr);
    }

    button.SetOverlayVisible(CMainButton::PadlockSlot, true); // empty slot: no dimming either
    EXPECT_EQ(button.GetAlpha(AllCorners), 1.0f);
    // Adding a mark leaves it hidden until SetOverlayVisible is called. The sash goes in after the
    // padlock and so ends up last in the child list.
    button.AddOverlaySprite(CMainButton::PadlockSlot, ui.Frame("shared_sheet", "padlock_shared"), 0.0f, 0.0f);
    button.AddOverlaySprite(CMainButton::NewSashSlot, ui.Frame("shared_sheet", "new_sash"), -10.0f, -27.0f);
    ASSERT_NE(button.GetOverlay(CMainButton::NewSashSlot), nullptr);
    EXPECT_FALSE(button.GetOverlay(CMainButton::NewSashSlot)->IsVisible());
    EXPECT_FALSE(button.GetOverlay(CMainButton::PadlockSlot)->IsVisible());
    EXPECT_EQ(&button.GetChildren().back(), button.GetOverlay(CMainButton::NewSashSlot)); // sash over padlock

    // The steps run in order on one button, and each starts from the state the one before it left.
    // Showing the padlock and making the button inactive dim it alike, to 0.5 with the icon at
    // 0.3. Hiding the padlock restores full alpha even though the button is still inactive, so
    // reordering the rows changes the results.
    const struct
    {
        const char* step;
        bool active;
        bool padlock;
        float buttonAlpha;
        float iconAlpha;
    } steps[] = {
        {"padlock shown", true, true, 0.5f, 0.3f},
        {"padlock hidden", true, false, 1.0f, 1.0f},
        {"inactive", false, false, 0.5f, 0.3f},
        {"padlock hidden after inactive", false, false, 1.0f, 1.0f}, // the last call decides
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        // The name of the step picks the call, so renaming that row would turn it into another
        // padlock step.
        if (std::string(s.step) == "inactive")
            button.SetActive(false);
        else
            button.SetOverlayVisible(CMainButton::PadlockSlot, s.padlock);
        EXPECT_EQ(button.GetOverlay(CMainButton::PadlockSlot)->IsVisible(), s.padlock);
        EXPECT_EQ(button.IsActive(), s.active);
        EXPECT_NEAR(button.GetAlpha(AllCorners), s.buttonAlpha, 0.01f);
        EXPECT_NEAR(button.GetIcon()->GetAlpha(AllCorners), s.iconAlpha, 0.01f);
    }
}

// The state is read from the mark: on means that the mark is visible, or hidden when the toggle is
// inverted. With inverted and on both true, the mark is hidden and still reads back as on. Code
// that shows or hides the mark directly would therefore change the state as well.
TEST_F(MenuButtonsTest, AToggleReadsItsStateBackFromItsMark)
{
    const struct
    {
        bool inverted;
        bool on;
        bool markShown;
    } cases[] = {{false, true, true}, {false, false, false}, {true, true, false}, {true, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "inverted " << c.inverted << " on " << c.on);
        CToggleButton& toggle = MakeToggle(c.inverted);
        toggle.SetLabelTexts(ui.Font(), "On", "Off", CRGBA(255, 255, 255, 255));
        EXPECT_EQ(toggle.GetLabel()->GetText(), "Off"); // before any SetToggled
        toggle.SetToggled(c.on);
        EXPECT_EQ(toggle.GetMark()->IsVisible(), c.markShown);
        EXPECT_EQ(toggle.IsToggled(), c.on);
        EXPECT_EQ(toggle.GetLabel()->GetText(), c.on ? "On" : "Off");
        EXPECT_EQ(toggle.GetLabel()->GetXY(), CVec2(-7.0f, 0.0f));
    }

    CToggleButton& fresh = MakeToggle(false);
    EXPECT_TRUE(fresh.IsToggled()) << "a new button's mark starts visible";
    // The press only reaches the delegate. Whoever handles it has to call SetToggled to change the
    // state.
    TapWith(fresh, 0);
    EXPECT_TRUE(fresh.IsToggled()) << "a press changes nothing by itself";
    EXPECT_EQ(delegate.pressed, std::vector<std::string>{"Music"});

    // The alignment is passed on to the mark, while the icon keeps its centre alignment.
    fresh.SetXAlignment(SPRITE_ALIGN_LEFT);
    EXPECT_EQ(fresh.GetMark()->GetXAlignment(), SPRITE_ALIGN_LEFT);
    EXPECT_EQ(fresh.GetIcon()->GetXAlignment(), SPRITE_ALIGN_CENTRE);
}

// The toggle is deleted without DestroyChildren, unlike those of the fixture, so its own
// destructor has to free the mark and the label. It also gets by without input, delegate or icon.
TEST_F(MenuButtonsTest, AToggleDeletedOutsideTheTreeDeletesItsParts)
{
    auto* toggle =
        new CToggleButton(nullptr, nullptr, "Sound", ui.Frame("newshared", "newshared_button"), nullptr,
                          ui.Frame("newshared", "newshared_lightON"), false, CVec2(), CVec2());
    toggle->SetLabelTexts(ui.Font(), "On", "Off", CRGBA(255, 255, 255, 255));
    EXPECT_EQ(toggle->GetIcon(), nullptr);
    delete toggle; // the sanitizer reports a leak or a double delete
}
