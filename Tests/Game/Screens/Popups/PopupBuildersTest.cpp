#include "Game/Screens/Popups/PopupScreenBase.h"

#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Where an object stands in its popup's main layer.
CVec2 PositionInMainLayer(const CPopupScreenBase& popup, const CBasePositionableObject& object)
{
    const CVec3 at = object.GetAbsolutePosition();
    const CVec3 layer = popup.GetMainLayer()->GetAbsolutePosition();
    return {at.x - layer.x, at.y - layer.y};
}
} // namespace

// Rows of 3 (or of 1 when asked for 0): full rows centred on the centre's x, a short last row
// centred too, the rows centred on its y.
TEST_F(PopupTest, ButtonRowsAreCentredOnTheLayoutCentre)
{
    const struct
    {
        const char* name;
        int count;
        int32_t perRow;
        CVec2 spacing;
        CVec2 centre;
        std::vector<CVec2> at;
    } cases[] = {
        {"two", 2, 3, {150, 70}, {0, 40}, {{-75, 40}, {75, 40}}},
        {"four", 4, 3, {135, 70}, {0, 0}, {{-135, -35}, {0, -35}, {135, -35}, {0, 35}}},
        {"six", 6, 3, {135, 70}, {0, 0}, {{-135, -35}, {0, -35}, {135, -35}, {-135, 35}, {0, 35}, {135, 35}}},
        {"none per row", 2, 0, {135, 70}, {0, 0}, {{0, -35}, {0, 35}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<CMainButton*> buttons;
        TestPopup* popup =
            Open(new TestPopup(
                     [&](TestPopup& p)
                     {
                         for (int i = 0; i < c.count; ++i)
                             buttons.push_back(p.AddAnimatedButton(
                                 "B" + std::to_string(i), "newshared_button_wide", "", "", 0.0f, 0.0f));
                         p.ArrangeButtonsInRows({c.centre, c.spacing, c.perRow}, p.GetButtonLayer());
                     }),
                 nullptr);
        ASSERT_EQ(buttons.size(), c.at.size());
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(PositionInMainLayer(*popup, *buttons[i]), c.at[i]) << i;
        EXPECT_EQ(popup->GetButtons().size(), buttons.size());
        popup->ArrangeButtonsInRows({c.centre, c.spacing, c.perRow},
                                    popup->GetMainLayer()); // no buttons there
        EXPECT_EQ(popup->GetMainLayer()->GetXY(), CVec2(240, 160));
    }
}

// On a 480 × 320 phone the title stands at y -128 and the close button at (-187, -128) of the
// foreground layer, 53 points from the left and 32 from the top; a title twice as wide as half
// the screen is drawn at half its size.
TEST_F(PopupTest, TitleAndCloseButtonStandWhereThePhoneLayoutPutsThem)
{
    TestPopup* popup = Open(new TestPopup(
                                [](TestPopup& p)
                                {
                                    p.CreateTitle("Notice");
                                    p.CreateCloseButton("");
                                }),
                            nullptr);
    EXPECT_EQ(popup->GetTitle()->GetY(), -128.0f);
    EXPECT_EQ(popup->GetTitle()->GetParent(), popup->GetForegroundLayer());
    EXPECT_EQ(popup->GetCloseButton()->GetXY(), CVec2(-187, -128));
    const CVec3 onScreen = popup->GetCloseButton()->GetAbsolutePosition();
    EXPECT_EQ(CVec2(onScreen.x, onScreen.y), CVec2(53, 32));
    EXPECT_EQ(popup->GetCloseButton()->GetHitAreaScale(), CVec2(2, 2));
    // The close and help buttons grow in as group 0.
    EXPECT_EQ(popup->GetAnimationGroups()[0].objects.size(), 1u);

    // The same text at scale 1, then one twice as wide as half the screen.
    CBuildingName probe(fonts.GetFont("main_menu_font"), &transitions, 0.0f);
    std::string text = "Wide";
    probe.SetText(text);
    while (probe.GetW() < 240.0f)
    {
        text += " wide";
        probe.SetText(text);
    }
    const float natural = probe.GetW();
    TestPopup* wide = Open(new TestPopup([&](TestPopup& p) { p.CreateTitle(text); }), nullptr);
    EXPECT_NEAR(wide->GetTitle()->GetScale().x, 240.0f / natural, 1e-5f);
    EXPECT_NEAR(wide->GetTitle()->GetScaledW(), 240.0f, 1e-3f);
}

// A lockable button carries the padlock under the "new" sash, both hidden until a screen shows
// them; the body text and the layout go where the popup's settings put them.
TEST_F(PopupTest, BuildersPutTheirObjectsInPlace)
{
    CMainButton* lockable = nullptr;
    CTextObject* body = nullptr;
    CCompoundSprite* layout = nullptr;
    CToggleButton* toggle = nullptr;
    TestPopup* popup = Open(new TestPopup(
                                [&](TestPopup& p)
                                {
                                    p.m_ButtonStyle.buttonSheet = "newshared";
                                    lockable =
                                        p.AddLockableButton("Lock", "newshared_button_wide", "", "Go", 0, 0);
                                    toggle = p.AddToggleButton("Sound", "newshared_button_small", "",
                                                               "newshared_lightON", "On", true, 0, 0);
                                    body = p.CreateBodyText("Body", CRGBA(255, 255, 255, 255));
                                    layout = p.LoadLayout("loading_screen.json");
                                }),
                            nullptr);
    CTextureManager& textures = *services.app.m_pTextureManager;
    CSprite* padlock = lockable->GetOverlay(CMainButton::PadlockSlot);
    CSprite* sash = lockable->GetOverlay(CMainButton::NewSashSlot);
    ASSERT_TRUE(padlock && sash);
    EXPECT_EQ(padlock->GetSpriteInfo(), textures.GetSpriteInfoPtr("shared_sheet", "padlock_shared"));
    EXPECT_EQ(sash->GetSpriteInfo(), textures.GetSpriteInfoPtr("shared_sheet", "new_sash"));
    EXPECT_EQ(sash->GetXY(), CVec2(-10, -27));
    EXPECT_FALSE(padlock->IsVisible());
    std::vector<const CBasePositionableObject*> order;
    for (const CBasePositionableObject& child : lockable->GetChildren())
        order.push_back(&child);
    const auto padlockAt = std::find(order.begin(), order.end(), padlock);
    const auto sashAt = std::find(order.begin(), order.end(), sash);
    EXPECT_LT(padlockAt, sashAt); // drawn first, so under the sash
    EXPECT_EQ(lockable->GetSpriteInfo(), textures.GetSpriteInfoPtr("newshared", "newshared_button_wide"));

    EXPECT_FALSE(toggle->IsToggled()); // inverted: the shown mark reads as off
    EXPECT_EQ(toggle->GetMark()->GetXY(), CVec2(-2, 0));

    EXPECT_EQ(body->GetXY(), CVec2(0, -50));
    EXPECT_EQ(body->GetYAlignment(), SPRITE_ALIGN_TOP);
    EXPECT_EQ(popup->GetAnimationGroups()[1].objects.size(), 3u);
    EXPECT_EQ(layout->GetXY(), CVec2(0, 30));
    EXPECT_EQ(layout->GetScale().x, 1.0f); // plain: no part in the animation

    // Taken out, an object lives on outside the popup.
    const int32_t animated = popup->GetAnimatedCount();
    popup->RemoveObject(body);
    EXPECT_EQ(popup->GetAnimatedCount(), animated - 1);
    EXPECT_EQ(body->GetParent(), nullptr);
    std::unique_ptr<CTextObject> kept(body);
}

// The spotlight cuts a hole in the dimming: the four quads frame it and it takes their colour.
TEST_F(PopupTest, TheSpotlightIsFramedByTheDimQuads)
{
    TestPopup* popup =
        Open(new TestPopup([](TestPopup& p) { p.SetSpotlight(100.0f, 120.0f, 100.0f); }), nullptr);
    Frame();
    const CSprite& light = *popup->GetSpotlight();
    const float left = light.GetX();
    const float top = light.GetY();
    EXPECT_NEAR(left + light.GetScaledW() / 2.0f, 100.0f, 1e-3f);
    EXPECT_NEAR(top + light.GetScaledH() / 2.0f, 120.0f, 1e-3f);
    EXPECT_EQ(popup->GetDimQuad(0)->GetH(), top);                       // above
    EXPECT_EQ(popup->GetDimQuad(1)->GetW(), left);                      // left of it
    EXPECT_EQ(popup->GetDimQuad(2)->GetX(), left + light.GetScaledW()); // right of it
    EXPECT_EQ(popup->GetDimQuad(3)->GetY(), top + light.GetScaledH());  // below
    EXPECT_EQ(light.GetColour(0), popup->GetDimQuad(0)->GetColour(0));
}
