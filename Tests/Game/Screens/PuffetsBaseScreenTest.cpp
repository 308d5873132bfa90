/*
 * Checks the helpers that menu screens share: making and placing buttons, passing input down a
 * tree of objects, counting unbeaten tracks and firing a weapon at its target. Most tests go
 * through one fixture, which sets up the content services and a profile registry first and then
 * initialises a bare screen over them. The tests change the profile or the screen metrics, ask the
 * screen for a button or a count, and compare the result with worked positions, texts and numbers.
 * The input test needs no screen state and walks a small tree of recording buttons. The last test
 * drives a weapon world instead of a menu screen.
 */
#include "Game/Screens/PuffetsBaseScreen.h"

#include "Game/Factories/TrackList.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/ContentServices.h"
#include "Support/LogCapture.h"
#include "Game/Profile/TrackKeys.h"
#include "Support/ProfileRegistry.h"
#include "Tests/Game/Objects/Weapons/WeaponWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
class MenuScreen : public CPuffetsBaseScreen
{
public:
    explicit MenuScreen(CGameSystemPointers* pointers) : CPuffetsBaseScreen("Menu", pointers) {}
};

// A menu screen over the shipped sheets on a 480 × 320 phone, with a profile in its registry.
class PuffetsBaseScreenTest : public testing::Test
{
protected:
    // The members are complete before this body runs, so the services exist when their pointers
    // are copied. The copy comes before Init, so that Init already finds them on the screen.
    PuffetsBaseScreenTest()
    {
        screen.CopyPointers(services.app);
        screen.Init(nullptr);
    }
    // Uninit runs in the destructor body, while the services and the registry are still alive; the
    // members are destroyed only afterwards.
    ~PuffetsBaseScreenTest() override { screen.Uninit(); }

    // The order of these three members matters: the screen takes the registry's address when it is
    // built, so it is declared last and is destroyed first.
    ContentServices services;
    ProfileRegistry world;
    MenuScreen screen{&world.registry};
};

// Records the order in which the input pass reaches buttons.
std::vector<std::string> served;
// ProcessInput is replaced by a note of the button's name, so a test can compare the whole calling
// order with a list. The list is shared by all instances and outlives them, so a test clears it
// before use.
class RecordingButton : public CSpriteButton
{
public:
    explicit RecordingButton(const std::string& name)
        : CSpriteButton(nullptr, name, nullptr, false, 0.0f, 0.0f)
    {
    }
    void ProcessInput() override { served.push_back(GetName()); }
};
} // namespace

TEST_F(PuffetsBaseScreenTest, CurrencyButtonsStandInTheirCornersWithTheShippedIcons)
{
    world.Profile().Tokens = 1234;
    world.Profile().ZedezoMoney = 1234567;
    // On a 480-point screen the right corner's x of 461 mirrors the left corner's 19, since 480 -
    // 19 = 461. The two rows with add marks have a y of 23 instead of 19. The side column is used
    // for tokens only; the money button is not given a side.
    const struct
    {
        const char* name;
        bool zedezo;
        bool add;
        int32_t side;
        CVec2 at;
        std::string text;
    } cases[] = {
        {"tokens right", false, true, 1, {461, 23}, "1234"},
        {"tokens left", false, false, 0, {19, 19}, "1234"},
        {"zedezo money", true, true, 0, {461, 23}, "$1,234,567"}, // always on the right
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The button is made without a parent, so the unique_ptr is its owner and deletes it at
        // the end of each case.
        std::unique_ptr<CPlayerCurrencyButton> button(
            c.zedezo ? screen.CreateZedezoMoneyButton(nullptr, c.add, "Zedezo", true)
                     : screen.CreateTokensButton(nullptr, c.add, c.side));
        EXPECT_EQ(button->GetW(), 28.0f);
        EXPECT_EQ(button->GetXY(), c.at);
        EXPECT_EQ(button->HasPressLook(), c.add);
        EXPECT_FALSE(button->HasHoverLook());
        EXPECT_EQ(button->GetHitAreaScale(), CVec2(2.0f, 2.0f));
        ASSERT_NE(button->GetAmountText(), nullptr);
        EXPECT_EQ(button->GetAmountText()->GetText(), c.text);
        ASSERT_NE(button->GetAddSymbolGroup(), nullptr);
        // The group for the add marks exists even on a button without them and is then merely
        // empty, which is why hiding it below works for each row.
        EXPECT_EQ(button->GetAddSymbolGroup()->GetChildren().empty(), !c.add);
        ASSERT_NE(button->GetExtraSprite(), nullptr);
        // A scale of -1 mirrors the leaves for the left corner. The money row also has side 0 but
        // stands on the right, so it is left out of the mirrored case.
        EXPECT_EQ(button->GetExtraSprite()->GetScale().x, c.side == 0 && !c.zedezo ? -1.0f : 1.0f);
        button->SetAddSymbolVisible(false);
        EXPECT_FALSE(button->GetAddSymbolGroup()->IsVisible());
    }
}

// Every sprite a currency button draws (its icon, the leaves behind it and the add marks on its
// corner) lies inside the screen of the default window and of the narrow phone.
TEST_F(PuffetsBaseScreenTest, CurrencyButtonsLieWhollyInsideTheScreen)
{
    // The centre is passed in because a nested sprite's own position is not its place on the
    // screen. For a 28-point icon at x 461 the right edge is 461 + 14 = 475, inside 480.
    const auto expectInside = [](const CSprite& sprite, CVec2 centre, int32_t width, int32_t height)
    {
        ASSERT_NE(sprite.GetSpriteInfo(), nullptr);
        SCOPED_TRACE(sprite.GetSpriteInfo()->name);
        // A mirrored sprite has a negative scale; without abs its half width would be negative and
        // the edge checks would pass or fail on the wrong side.
        const float halfW = sprite.GetHalfW() * std::abs(sprite.GetScale().x);
        const float halfH = sprite.GetHalfH() * std::abs(sprite.GetScale().y);
        // A sprite of no size would pass the edge checks wherever its centre lay inside the
        // screen, so a real width is required first.
        EXPECT_GT(halfW, 0.0f);
        EXPECT_GE(centre.x - halfW, 0.0f);
        EXPECT_GE(centre.y - halfH, 0.0f);
        EXPECT_LE(centre.x + halfW, static_cast<float>(width));
        EXPECT_LE(centre.y + halfH, static_cast<float>(height));
    };
    for (const int32_t width : {568, 480})
    {
        SCOPED_TRACE(width);
        CScreenInfo& metrics = *CScreenInfo::GetInstance();
        // The metrics are a singleton, so the width is set before the buttons are made; each width
        // gets four new buttons instead of moving old ones.
        metrics.width = metrics.fullWidth = width;
        std::unique_ptr<CPlayerCurrencyButton> buttons[] = {
            std::unique_ptr<CPlayerCurrencyButton>(screen.CreateTokensButton(nullptr, true, 0)),
            std::unique_ptr<CPlayerCurrencyButton>(screen.CreateTokensButton(nullptr, true, 1)),
            std::unique_ptr<CPlayerCurrencyButton>(
                screen.CreateZedezoMoneyButton(nullptr, true, "Zedezo", true)),
            std::unique_ptr<CPlayerCurrencyButton>(
                screen.CreateZedezoMoneyButton(nullptr, true, "Zedezo", false)),
        };
        for (const std::unique_ptr<CPlayerCurrencyButton>& button : buttons)
        {
            SCOPED_TRACE(button->GetName() + " on side " + std::to_string(button->GetSide()));
            expectInside(*button, button->GetXY(), width, metrics.height);
            expectInside(*button->GetExtraSprite(), button->GetExtraSprite()->GetXY(), width, metrics.height);
            const CBasePositionableObject& marks = *button->GetAddSymbolGroup();
            ASSERT_EQ(marks.GetChildren().size(), 2u);
            for (const CBasePositionableObject& mark : marks.GetChildren())
            {
                // The group holds plain positionable children, but the edge check needs a sprite's
                // size and scale, hence the cast.
                const auto* sprite = dynamic_cast<const CSprite*>(&mark);
                ASSERT_NE(sprite, nullptr);
                // A mark sits below the button's group, so its absolute position is used rather
                // than its own offset.
                const CVec3 at = sprite->GetAbsolutePosition();
                expectInside(*sprite, CVec2(at.x, at.y), width, metrics.height);
            }
        }
    }
}

TEST_F(PuffetsBaseScreenTest, LongZedezoMoneyTextsAreDrawnSmaller)
{
    // The text $1,234,567 is shrunk to three quarters on both axes, while $123,456 and a zero
    // amount keep full size. The rows fix the result on either side of the change, not the exact
    // length at which it happens.
    const struct
    {
        uint32_t money;
        float scale;
    } cases[] = {{1234567, 0.75f}, {123456, 1.0f}, {0, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.money);
        world.Profile().ZedezoMoney = c.money;
        std::unique_ptr<CPlayerCurrencyButton> button(
            screen.CreateZedezoMoneyButton(nullptr, false, "Zedezo", false));
        EXPECT_EQ(button->GetAmountText()->GetScale(), CVec2(c.scale, c.scale));
    }
}

TEST_F(PuffetsBaseScreenTest, StandardButtonsSitByTheirAnchors)
{
    // The help button's anchor is (53 - 240, 32 - 160) on 480 × 320; its 44-point sprite is
    // centred 49 points to the right of it.
    std::unique_ptr<CSpriteButton> help(screen.CreateHelpButton(nullptr, "Help"));
    EXPECT_EQ(help->GetW(), 44.0f);
    EXPECT_EQ(help->GetXY(), CVec2(-187.0f + 44.0f + 5.0f, -128.0f));
    std::unique_ptr<CSpriteButton> close(screen.CreateCloseButton(nullptr, "Back", true));
    // The expected centre is half the button's size plus 5 on each axis, so its edges keep a
    // 5-point margin from the origin corner whatever the size of the sprite.
    EXPECT_EQ(close->GetXY(), CVec2(close->GetHalfW() + 5.0f, close->GetHalfH() + 5.0f));
    EXPECT_EQ(close->GetSpriteInfo()->name, "newshared_back");
}

TEST_F(PuffetsBaseScreenTest, EdgeAnchoredButtonsFindTheirCentres)
{
    // The given point (100, 50) is the edge named by the alignment, and the centre lies half of
    // the 44-point sprite away: left and top give 100 + 22 and 50 + 22, right and bottom give 100
    // - 22 and 50 - 22. An alignment that belongs to the other axis is logged and leaves that axis
    // centred.
    const struct
    {
        SPRITE_ALIGNMENT horizontal;
        SPRITE_ALIGNMENT vertical;
        CVec2 centre;
        const char* logged;
    } cases[] = {
        {SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE, {100, 50}, nullptr},
        {SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP, {122, 72}, nullptr},
        {SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_BOTTOM, {78, 28}, nullptr},
        {SPRITE_ALIGN_TOP,
         SPRITE_ALIGN_CENTRE,
         {100, 50},
         "Unhandled case in horizontal SetupButtonCentered alignment."},
        {SPRITE_ALIGN_CENTRE,
         SPRITE_ALIGN_LEFT,
         {100, 50},
         "Unhandled case in vertical SetupButtonCentered alignment."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.horizontal << " " << c.vertical);
        LogCapture log;
        CBasePositionableObject parent;
        // The button comes back through this pointer and is at the same time a child of the
        // parent, so it is not deleted here directly.
        CSpriteButton* button = nullptr;
        screen.SetupButtonCentered("Help", &button, &parent, CVec2(100, 50), "newshared", "newshared_help",
                                   c.horizontal, c.vertical, true);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetXY(), c.centre);
        EXPECT_EQ(button->GetParent(), &parent);
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        parent.DestroyChildren();
    }
}

TEST_F(PuffetsBaseScreenTest, TheInputPassServesTheDeepestButtonsFirst)
{
    served.clear();
    CBasePositionableObject layer;
    auto* outer = new RecordingButton("outer");
    auto* inner = new RecordingButton("inner");
    auto* plain = new CBasePositionableObject();
    auto* last = new RecordingButton("last");
    outer->AddChild(inner);
    layer.AddChild(outer);
    layer.AddChild(plain);
    plain->AddChild(last);
    // Children come before their parent, so inner precedes outer, and siblings keep the order in
    // which they were added. The plain object is no button and records nothing, yet the walk still
    // goes through it to reach last.
    CPuffetsBaseScreen::ProcessButtonsInput(&layer, GameTime());
    EXPECT_EQ(served, (std::vector<std::string>{"inner", "outer", "last"}));
    // A null root is accepted and does nothing.
    CPuffetsBaseScreen::ProcessButtonsInput(nullptr, GameTime());
    layer.DestroyChildren();
}

TEST_F(PuffetsBaseScreenTest, CountUnbeatenTracksCountsNewPlayableTracksNotReachedYet)
{
    world.Profile().UnlockedTowers["TackTower"] = true;
    // The tower has an entry in the map but its value is false, so the count must look at the
    // value and not just at whether the key is present.
    world.Profile().UnlockedTowers["BombTower"] = false;
    // In these rows the seventh value marks a track as new, the eighth switches the tower
    // requirement on and the ninth lists the towers, all of which must be unlocked. Of the ten
    // rows old, needs_locked, played_round_1 and broken drop out, which leaves six.
    world.t.folder.Write(TestFileIO::AssetFolder() + CTrackList::Folder + "list.json", R"({"Tracks": [
        [0, "fresh", "", 0, 0, false, true],
        [0, "old", "", 0, 0, false, false],
        [0, "needs_nothing_listed", "", 0, 0, false, true, true],
        [0, "needs_unlocked", "", 0, 0, false, true, true, ["TackTower"]],
        [0, "needs_locked", "", 0, 0, false, true, true, ["TackTower", "BombTower"]],
        [0, "needs_flag_off", "", 0, 0, false, true, false, ["BombTower"]],
        [0, "played_round_0", "", 0, 0, false, true],
        [0, "played_round_1", "", 0, 0, false, true],
        [0, "broken"],
        [0, "played_round_1_coop", "", 0, 0, false, true]
    ]})");
    world.Profile().GetOrCreateMapProgress("played_round_0").HighestRound = 0;
    world.Profile().GetOrCreateMapProgress("played_round_1").HighestRound = 1;
    // Under plain names this record matches no row. Under co-op names it takes fresh out, while
    // played_round_1 comes back in because it has no co-op record, so both counts are six for
    // different reasons.
    world.Profile().GetOrCreateMapProgress("fresh_coop").HighestRound = 3;
    // The screen now reads through the file access of the test folder, where the list was written.
    screen.m_pFileIO = world.t.io.get();

    // fresh, needs_nothing_listed, needs_unlocked, needs_flag_off, played_round_0,
    // played_round_1_coop; the broken row is logged and left out.
    LogCapture log;
    EXPECT_EQ(screen.CountUnbeatenTracks("list.json"), 6u);
    // Rows are numbered from zero in the log, so the ninth row is track 8.
    EXPECT_TRUE(log.Contains("track 8"));
    // By the co-op keys the progress of other records counts: fresh_coop is reached.
    EXPECT_EQ(screen.CountUnbeatenTracks("list.json", &GetCoopTrackName), 6u);
    EXPECT_EQ(screen.CountUnbeatenTracks("missing.json"), 0u);
}

using TryFireTest = WeaponWorld;

TEST_F(TryFireTest, FiresAReadyWeaponAtItsTargetWhileARoundRuns)
{
    const struct
    {
        const char* keys;
        bool target;
        bool roundRunning;
        bool fires;
    } cases[] = {
        {"", true, true, true},
        {"", false, true, false},                                // needs a target
        {R"("RequiresTargetToFire": false)", false, true, true}, // fires at none
        {"", true, false, false},                                // between rounds
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.keys << " target " << c.target << " round " << c.roundRunning);
        // Each case adds a new weapon, so a shot in one row cannot leave the next row's weapon
        // unready.
        CWeapon& weapon = AddWeapon(c.keys);
        weapon.CurrentTarget = c.target ? &puffet : nullptr;
        rounds.SetRoundRunning(c.roundRunning);
        EXPECT_EQ(TryFireWeaponAtTarget(&weapon, registry.get()), c.fires);
        // A shot takes the weapon out of its ready state, and a refusal must leave it ready to try
        // again.
        EXPECT_EQ(weapon.GetState() != CWeapon::STATE_READY, c.fires);
        // Only a ready weapon is asked.
        EXPECT_FALSE(c.fires && TryFireWeaponAtTarget(&weapon, registry.get()));
    }
    EXPECT_FALSE(TryFireWeaponAtTarget(nullptr, registry.get()));
}
