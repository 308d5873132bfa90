/*
 * Opens the Sandbox puffet panel inside a real game screen and checks its layout, its camo toggle,
 * its touch handling and the puffets it spawns. A test calls OpenGame first, because OpenPanel
 * hangs the panel under the HUD of the game stored there. Input then reaches the panel either as
 * touches, one frame for each phase, or straight through its button handler. Results are read from
 * the previews on the buttons and from the puffet manager's list. The toggles are shared state
 * that outlives a panel, so the tests that depend on camo set it first and switch it off before
 * they end.
 */
#include "Game/Screens/Hud/PuffetSpawningScreen.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hud/PuffetSelectionButton.h"
#include "Game/Screens/Hud/PuffetSpawningData.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Support/GameScreenWorld.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// At this step the 15 frames the sliding test waits are 0.25 s, enough for the panel to finish
// sliding in or out.
constexpr float SpawnStep = 1.0f / 60.0f;

// A Sandbox game on the test pack's TestMap with the shipped puffets and the shipped HUD and game
// sheets, on a phone of the width given, and its spawning panel opened as the HUD's Puffets button
// opens it.
class PuffetSpawningTest : public testing::Test
{
protected:
    // The width has to be set before the game opens, since it decides which panel is built: 480
    // gives the sliding one and 568 the side column. With shipped false the test pack's own puffet
    // definitions stay in use.
    void OpenGame(int32_t width, bool shipped = true)
    {
        CScreenInfo::GetInstance()->width = width;
        if (shipped)
            UseShippedContent();
        SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
        packet.gameMode = CGameProfile::Sandbox;
        game = &world.Open(packet);
    }
    // The puffets' own sheet gives the previews their size.
    void UseShippedContent() { ASSERT_TRUE(world.UseShippedSheets({"in_game_hud", "InGame"})); }
    CPuffetSpawningScreen& OpenPanel()
    {
        SPuffetSpawningData data;
        CBaseScreen* hud = game->GetHud();
        EXPECT_NE(hud, nullptr);
        EXPECT_TRUE(
            OpenChildScreen(hud, CPuffetSpawningScreen::ScreenName, world.registry.get(), &data, 0, -1.0f));
        // A panel closed earlier can still be among the HUD's children, so matching the name alone
        // could return a dead one. The state check leaves the panel just opened.
        CPuffetSpawningScreen* panel = nullptr;
        for (CBaseScreen* child : hud->GetChildren())
            if (child->GetName() == CPuffetSpawningScreen::ScreenName &&
                child->GetState() != CBaseScreen::STATE_KILLED)
                panel = dynamic_cast<CPuffetSpawningScreen*>(child);
        EXPECT_NE(panel, nullptr);
        panel->Start();
        return *panel;
    }
    // Transitions move first, so the input is tested against the panel's position in this frame.
    // The input ages last, so a touch that begins is new for one frame only.
    void Frame(CPuffetSpawningScreen& panel)
    {
        GameTime time;
        time.deltaSeconds = SpawnStep;
        world.transitions.Process(SpawnStep);
        panel.ProcessInput(time);
        // A touch can close the panel during ProcessInput, and a killed panel is not processed any
        // further.
        if (panel.GetState() != CBaseScreen::STATE_KILLED)
            panel.Process(time);
        world.input.EndFrame();
    }
    void Frames(CPuffetSpawningScreen& panel, int count)
    {
        for (int i = 0; i < count; ++i)
            Frame(panel);
    }
    // Began, moved and ended each get their own frame, so the panel sees every phase. Equal points
    // make a tap, different points a drag.
    void Touch(CPuffetSpawningScreen& panel, CVec2 from, CVec2 to)
    {
        world.input.TouchBegan(0, 3, 0, from.x, from.y, 1.0f);
        Frame(panel);
        world.input.TouchMoved(0, 3, 0, to.x, to.y, 1.0f);
        Frame(panel);
        world.input.TouchEnded(0, 3, 0, to.x, to.y);
        Frame(panel);
    }
    static CVec2 Where(const CBasePositionableObject& object)
    {
        const CVec3 at = object.GetAbsolutePosition();
        return {at.x, at.y};
    }
    // A missing name fails the test but still returns the first button, because the caller needs a
    // valid reference to go on with.
    static CPuffetSelectionButton& Button(CPuffetSpawningScreen& panel, const std::string& type)
    {
        for (const auto& button : panel.GetPuffetButtons())
            if (button->GetTypeName() == type)
                return *button;
        ADD_FAILURE() << "no button " << type;
        return *panel.GetPuffetButtons().front();
    }
    // Calls the panel's handler directly, so it needs no touch position and no wait for the slide.
    // A null button ends only this helper, not the calling test.
    static void Press(CPuffetSpawningScreen& panel, CBaseButton* button)
    {
        ASSERT_NE(button, nullptr);
        SButtonCB pressed{};
        panel.ButtonPressed(button, pressed);
    }
    size_t Puffets() const { return world.registry->m_pPuffetManager->GetObjects().size(); }

    GameScreenWorld world;
    CGameScreen* game = nullptr;
};

TEST_F(PuffetSpawningTest, TheNarrowPanelOffersTwoRowsOfSevenWithClampedPreviews)
{
    OpenGame(480);
    CPuffetSpawningScreen& panel = OpenPanel();
    ASSERT_NE(dynamic_cast<CPuffetSpawningScreen_Phone*>(&panel), nullptr);
    std::vector<std::string> names;
    for (const auto& button : panel.GetPuffetButtons())
        names.push_back(button->GetTypeName());
    // The order here is the order on screen: indexes 0 to 6 (Red to White) form the upper row and
    // 7 to 13 (Lead to DADE) the lower one.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Red", "Blue", "Green", "Yellow", "Pink", "Black", "White", "Lead",
                                        "Zebra", "Rainbow", "Ceramic", "VAZI", "DOZ", "DADE"}));
    const auto& buttons = panel.GetPuffetButtons();
    for (size_t i = 1; i < buttons.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        // Index 7 is the first button of the second row, so it is compared with the row above
        // instead of with a left neighbour.
        const bool sameRow = i != 7;
        if (sameRow)
        {
            EXPECT_EQ(buttons[i]->GetY(), buttons[i - 1]->GetY());
            EXPECT_GT(buttons[i]->GetX(), buttons[i - 1]->GetX());
        }
        else
            EXPECT_GT(buttons[i]->GetY(), buttons[i - 1]->GetY());
    }
    const float box = buttons.front()->GetH();
    ASSERT_GT(box, 0.0f);
    // The test pack's own types (Red, Blue, Lead, Ceramic, VAZI) draw from frames no sheet here
    // holds and have no size; the shipped ones are measured.
    int measured = 0;
    for (const auto& button : buttons)
    {
        const CPuffet* preview = button->GetPreview();
        ASSERT_NE(preview, nullptr) << button->GetTypeName();
        const float* bounds = preview->GetBounds();
        if (bounds[3] - bounds[1] <= 0.0f)
            continue;
        ++measured;
        SCOPED_TRACE(button->GetTypeName());
        // The bounds are unscaled, so the height on screen is their extent times the preview's
        // scale. For a box of 40 points it has to lie between 20 and 44.
        const float height = (bounds[3] - bounds[1]) * preview->GetScale().y;
        EXPECT_GE(height, box * 0.5f - 0.01f);
        EXPECT_LE(height, box * 1.1f + 0.01f);
    }
    // Fourteen types less the five without a size leaves nine. Without this check the loop could
    // skip every preview and still pass.
    EXPECT_GE(measured, 9);
}

TEST_F(PuffetSpawningTest, TheTogglesOutliveThePanelAndTheGame)
{
    OpenGame(480);
    {
        CPuffetSpawningScreen& panel = OpenPanel();
        // The setting may be left over from another panel, so it is put to a known state; the
        // press below then flips camo from off to on.
        panel.SetCamo(false);
        panel.SetRegen(false);
        Press(panel, panel.GetButton("Camo"));
        EXPECT_TRUE(CPuffetSpawningScreen::IsCamoOn());
        EXPECT_TRUE(Button(panel, "Red").GetPreview()->HasStatusEffect(StatusEffect::Camo));
        panel.KillScreen(&panel);
    }
    {
        CPuffetSpawningScreen& again = OpenPanel();
        EXPECT_TRUE(again.GetTick(true)->IsVisible());
        EXPECT_FALSE(again.GetTick(false)->IsVisible());
        EXPECT_TRUE(Button(again, "Blue").GetPreview()->HasStatusEffect(StatusEffect::Camo));
    }
    // The first game is closed completely before the second opens, so whatever is still on can
    // only come from the toggle's own state.
    world.Close(*game);
    SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
    packet.gameMode = CGameProfile::Sandbox;
    game = &world.Open(packet);
    CPuffetSpawningScreen& later = OpenPanel();
    EXPECT_TRUE(later.GetTick(true)->IsVisible()) << "a later game keeps them too";
    Press(later, &Button(later, "Red"));
    ASSERT_EQ(Puffets(), 1u);
    const CPuffet* spawned = world.registry->m_pPuffetManager->GetObjects().front();
    EXPECT_TRUE(spawned->HasStatusEffect(StatusEffect::Camo));
    // This second press switches camo off. The preview follows at once, while the puffet already
    // on the path keeps the effect it was spawned with.
    Press(later, later.GetButton("Camo"));
    EXPECT_FALSE(Button(later, "Red").GetPreview()->HasStatusEffect(StatusEffect::Camo));
    EXPECT_TRUE(spawned->HasStatusEffect(StatusEffect::Camo)) << "spawned puffets keep theirs";
    // Leaves the shared toggle off for whichever test runs next in the same process.
    later.SetCamo(false);
}

TEST_F(PuffetSpawningTest, TheSlidingPanelTakesTapsOnlyAtRestAndATapOutsideClosesIt)
{
    OpenGame(480);
    auto& panel = static_cast<CPuffetSpawningScreen_Phone&>(OpenPanel());
    panel.SetCamo(false);
    panel.SetRegen(false);
    Frame(panel);
    const CVec2 blue = Where(Button(panel, "Blue"));
    // One frame has passed and the tap takes three more, about 0.07 s in all, so the whole tap
    // falls within the slide.
    Touch(panel, blue, blue);
    EXPECT_EQ(Puffets(), 0u) << "a tap while the panel slides in";
    Frames(panel, 15);
    ASSERT_TRUE(panel.IsAtRest());
    // The position is read again because the button has moved with the panel since the first tap.
    const CVec2 rested = Where(Button(panel, "Blue"));
    for (int tap = 1; tap <= 3; ++tap)
    {
        Touch(panel, rested, rested);
        EXPECT_EQ(Puffets(), static_cast<size_t>(tap));
    }
    const auto H = static_cast<float>(CScreenInfo::GetInstance()->height);
    // The end point is outside the panel, as the later tap on the same spot shows by closing it.
    // What counts is where the touch began.
    Touch(panel, rested, {rested.x, H - 5.0f});
    Frames(panel, 15);
    EXPECT_NE(panel.GetState(), CBaseScreen::STATE_KILLED) << "a drag from the panel keeps it";
    Touch(panel, {rested.x, H - 5.0f}, {rested.x, H - 5.0f});
    EXPECT_FALSE(panel.IsAtRest()) << "slides out";
    Frames(panel, 15);
    EXPECT_EQ(panel.GetState(), CBaseScreen::STATE_KILLED);
    // Still the three from the taps: neither the drag that began on a button nor the closing tap
    // spawned one.
    EXPECT_EQ(Puffets(), 3u);
}

// The test pack defines only some of the types: the others get a button without a preview, and
// their button spawns nothing.
TEST_F(PuffetSpawningTest, ATypeWithoutADefinitionHasNoPreviewAndSpawnsNothing)
{
    OpenGame(480, false);
    CPuffetSpawningScreen& panel = OpenPanel();
    // Camo goes on while some buttons have no preview, so the toggle has to cope with null
    // previews.
    panel.SetCamo(true);
    CPuffetSelectionButton& green = Button(panel, "Green");
    EXPECT_EQ(green.GetPreview(), nullptr);
    Press(panel, &green);
    EXPECT_EQ(Puffets(), 0u);
    // Red is defined in the test pack. Its spawn shows that the panel works in this game and that
    // the zero above is down to Green.
    Press(panel, &Button(panel, "Red"));
    EXPECT_EQ(Puffets(), 1u);
    panel.SetCamo(false);
}

TEST_F(PuffetSpawningTest, TheWidePanelStandsInTheSideColumnInTwoColumns)
{
    OpenGame(568);
    CPuffetSpawningScreen& panel = OpenPanel();
    ASSERT_NE(dynamic_cast<CPuffetSpawningScreen_Phone5*>(&panel), nullptr);
    EXPECT_EQ(panel.GetFlags() & CBaseScreen::FLAG_HOLD_INPUT, 0u);
    EXPECT_EQ(panel.GetButton("Close"), nullptr);
    const auto& buttons = panel.GetPuffetButtons();
    ASSERT_EQ(buttons.size(), 14u);
    // Buttons fill the column in pairs: even indexes stand on the left, odd ones on the right, and
    // both of a pair share a height, such as 0 with 1 and 12 with 13.
    for (size_t i = 0; i + 1 < buttons.size(); i += 2)
    {
        EXPECT_EQ(buttons[i]->GetY(), buttons[i + 1]->GetY());
        EXPECT_EQ(buttons[i]->GetX(), buttons[0]->GetX());
        EXPECT_EQ(buttons[i + 1]->GetX(), buttons[1]->GetX());
        EXPECT_LT(buttons[i]->GetX(), buttons[i + 1]->GetX());
    }
    // The two toggles line up with the two button columns, Camo with the left and Regen with the
    // right.
    EXPECT_EQ(panel.GetButton("Camo")->GetX(), buttons[0]->GetX());
    EXPECT_EQ(panel.GetButton("Regen")->GetX(), buttons[1]->GetX());
}
} // namespace
