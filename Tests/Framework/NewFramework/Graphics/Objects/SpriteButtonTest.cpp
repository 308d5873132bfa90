/*
 * Checks where sprite and compound buttons can be hit, how they scale when held or hovered, and
 * that the hit area follows the button. The fixture writes a small sprite sheet to test files and
 * loads it through the real texture manager, so the 20 × 10 sprite "box" sets the sizes the tests
 * count on. Touches reach a button either directly through its touch methods or through the shared
 * input object, which ProcessInput then reads.
 */
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/CompoundSpriteButton.h"

#include "BaseApplication/Input.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Support/RenderRecording.h"
#include "Support/SheetFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
struct CTapCounter : IButtonDelegate
{
    // Runs when ProcessButtons hands out the events a button has left for this delegate, not at
    // the moment of the touch.
    void ButtonPressed(CBaseButton*, SButtonCB& callback) override { events.push_back(callback.event); }
    std::vector<uint32_t> events;
};

class SpriteButtonTest : public RenderRecording
{
protected:
    void SetUp() override
    {
        RenderRecording::SetUp();
        // The image, the sheet and the list naming the sheet have to exist before the texture
        // manager loads the list.
        sheets.Image("Low/ui.png", 64, 64, CRGBA(255, 255, 255, 255));
        sheets.Sheet("Low", "ui", "png", 64, 64, R"(<Cell name="box" x="0" y="0" w="20" h="10"/>)");
        sheets.Xml("SpriteInfo.xml", R"(<SpriteInformation><SpriteInfoXml name="ui"/></SpriteInformation>)");
        ASSERT_TRUE(textures.LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", false));
    }

    // Touches at x (y 50) and reports whether the button heard a touch going down inside.
    bool Hits(CBaseButton& button, float x)
    {
        CTapCounter counter;
        button.AddDelegate({0xF, BUTTON_EVENT_DOWN_INSIDE, &counter});
        button.TouchBegan(0, {x, 50});
        // Delivers the waiting event; without this call events would stay empty and a hit would
        // look like a miss.
        counter.ProcessButtons();
        button.TouchRemoved(0);
        // The counter is a local object, so the button must let go of it before the function
        // returns.
        button.RemoveDelegate(&counter);
        return !counter.events.empty();
    }

    ScopedQuality quality{QUALITY_LOW};
    TestFileIO files;
    SheetWriter sheets{files};
    CTextureLoader loader{files.io.get()};
    CTextureManager textures{&loader, files.io.get()};
    CInput input;
};
} // namespace

TEST_F(SpriteButtonTest, HitBoxIsTheAlignedSpriteRectangle)
{
    CSpriteButton button(&input, "box", textures.GetSpriteInfoPtr("ui", "box"), true, 100, 50);
    // Left alignment puts the 20-point sprite between 100 and 120 instead of around 100. Both
    // edges count as outside.
    button.SetXAlignment(SPRITE_ALIGN_LEFT);
    EXPECT_TRUE(Hits(button, 101));
    EXPECT_TRUE(Hits(button, 119));
    EXPECT_FALSE(Hits(button, 100));
    EXPECT_FALSE(Hits(button, 99));
    EXPECT_FALSE(Hits(button, 120));

    button.TouchBegan(0, {110, 50});
    button.ProcessInput();
    EXPECT_FLOAT_EQ(button.GetScale().x, 0.9f);
    // Hiding the button while it is held also ends the press, so the scale goes from 0.9 back to
    // 1.
    button.SetInvisibleAndDisabled();
    EXPECT_FALSE(button.IsVisible());
    EXPECT_TRUE(button.IsDisabled());
    EXPECT_FLOAT_EQ(button.GetScale().x, 1.0f);
    button.SetVisibleAndEnabled();
    EXPECT_TRUE(button.IsVisible());
    EXPECT_FALSE(button.IsDisabled());

    button.Draw(true);
    EXPECT_EQ(Batches().size(), 1u);
}

TEST_F(SpriteButtonTest, CompoundButtonsHitTheirBounds)
{
    // Two boxes, 20 wide and centred at -10 and 30, cover -20 to 0 and 20 to 40. With the button
    // at 100, the bounds run from 80 to 140.
    files.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/pair.json",
                       R"({"stageOptions": {"Version": 1, "StageLength": 1,
                             "SpriteInfo": [{"SpriteInfo": "box", "Texture": "ui"}]},
                           "actors": [
                             {"uid": 0, "sprite": "box", "Position": [-10, 0], "Scale": [1, 1], "Alignment": [0, 0], "Alpha": 1},
                             {"uid": 1, "sprite": "box", "Position": [30, 0], "Scale": [1, 1], "Alignment": [0, 0], "Alpha": 1}],
                           "timelines": [], "events": []})");
    SCompoundSprite* pair = textures.LoadCompound("Assets/JSON/", "pair.json", false);
    ASSERT_NE(pair, nullptr);
    CCompoundSpriteButton button(&input, "pair", pair, false, 100, 50);
    // Actors from -20 to 40 around the compound's position.
    EXPECT_TRUE(Hits(button, 81));
    EXPECT_TRUE(Hits(button, 139));
    EXPECT_FALSE(Hits(button, 79));
    EXPECT_FALSE(Hits(button, 141));
    button.SetInvisibleAndDisabled();
    // 100 lies inside the bounds, so it is the disabled state that stops the hit.
    EXPECT_FALSE(Hits(button, 100));
}

// With no touch or pointer the input step tests nothing, yet the hit area still follows the
// button; a mouse resting on it with no event of its own keeps it hovered until it moves away.
TEST_F(SpriteButtonTest, AnUntouchedButtonFollowsItsPlaceAndARestingMouseHoversIt)
{
    CBasePositionableObject root;
    CSpriteButton button(&input, "box", textures.GetSpriteInfoPtr("ui", "box"), true, 100, 50);
    button.SetParent(&root);
    button.ProcessInput();
    // An assertion that ends the test, because the value is dereferenced right after it.
    ASSERT_TRUE(button.GetScreenCentre());
    EXPECT_EQ(*button.GetScreenCentre(), CVec2(100, 50));
    const struct
    {
        const char* change;
        std::function<void()> make;
        // The changes add up, so the order of the cases matters: 100 + 30 = 130, and left
        // alignment then moves the centre by half the width to 140.
        CVec2 centre;
    } cases[] = {
        {"the parent moves", [&] { root.SetXY(30, 0); }, {130, 50}},
        {"the button moves", [&] { button.SetXY(100, 80); }, {130, 80}},
        {"its alignment changes", [&] { button.SetXAlignment(SPRITE_ALIGN_LEFT); }, {140, 80}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.change);
        test.make();
        button.ProcessInput();
        EXPECT_EQ(*button.GetScreenCentre(), test.centre);
    }

    input.TouchBegan(0, 1, CInput::MouseTouchType, 0, 0, 1.0f);
    input.EndFrame();
    input.TouchEnded(0, 1, CInput::MouseTouchType, 0, 0);
    input.EndFrame();
    input.TouchMoved(0, 1, CInput::MouseTouchType, 140, 80, 1.0f);
    button.ProcessInput();
    input.EndFrame();
    // No mouse event has come since EndFrame, yet the button must still count as hovered.
    button.ProcessInput();
    EXPECT_TRUE(button.IsHovered());
    EXPECT_FLOAT_EQ(button.GetScale().x, CBaseButton::DefaultHoverScale);
    // Moves the button and not the mouse: its centre goes to 410, far from the pointer at 140.
    root.SetXY(300, 0);
    button.ProcessInput();
    EXPECT_FALSE(button.IsHovered());
    EXPECT_FLOAT_EQ(button.GetScale().x, 1.0f);
}
