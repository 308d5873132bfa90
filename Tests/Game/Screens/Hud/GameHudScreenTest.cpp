/*
 * Exercises the phone HUD inside an open game: where it places its readouts and buttons, when it
 * rewrites its texts, and how it answers taps, firm presses and events. The fixture opens the game
 * on a shared world, and its frame and tap helpers feed scripted touches to one HUD screen at a
 * time. Tests that vary the packet or the rules build a second HUD on the same game, while the
 * others use the HUD that came with it. Positions on the right side follow from the screen width,
 * 480 points for a narrow phone and 568 for a wide one.
 */
#include "Game/Screens/Hud/GameHudScreen.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/ManualWeaponManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/UI/Spinner.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Simulation/ScriptedInput.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Platform/Core.h"
#include "Platform/MainThreadQueue.h"
#include "Platform/ReplayKitInterface.h"
#include "Platform/ScreenRecorder.h"
#include "Support/GameScreenWorld.h"
#include "Support/LogCapture.h"
#include "Support/ShippedUi.h"
#include "Support/StandInScreen.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace
{
// The button's corner named by the alignments, from its centre and its size.
CVec2 ButtonCorner(const CSpriteButton& button, SPRITE_ALIGNMENT horizontal, SPRITE_ALIGNMENT vertical)
{
    // Y grows downwards, so the top edge is the centre minus half the height. An alignment that
    // names no edge leaves its axis at the centre.
    CVec2 corner = button.GetXY();
    if (horizontal == SPRITE_ALIGN_LEFT)
        corner.x -= button.GetHalfW();
    else if (horizontal == SPRITE_ALIGN_RIGHT)
        corner.x += button.GetHalfW();
    if (vertical == SPRITE_ALIGN_TOP)
        corner.y -= button.GetHalfH();
    else if (vertical == SPRITE_ALIGN_BOTTOM)
        corner.y += button.GetHalfH();
    return corner;
}

// These are named arrays because a string literal cannot be a template argument, and StandInScreen
// takes the screen's name as one.
constexpr char HudAbilities[] = "AbilitiesSelectionScreen";
constexpr char HudSpawning[] = "PuffetSpawningScreen";
constexpr char HudShop[] = "ShopPopUp";

// The game's screens and the HUD's panels not built yet.
std::vector<SScreenEntry> WithHudPanels()
{
    std::vector<SScreenEntry> screens(GetGameScreens().begin(), GetGameScreens().end());
    screens.push_back({HudAbilities, &MakeScreen<StandInScreen<HudAbilities>>});
    // First, so that it stands in for the game's own.
    screens.insert(screens.begin(), SScreenEntry{HudShop, &MakeScreen<StandInScreen<HudShop>>});
    return screens;
}

// A game on the test pack's TestMap (a TestTower at (100, 100)) whose HUD is drawn from the
// shipped sheets, fonts and texts, on a phone screen of the width given.
class GameHudTest : public testing::Test
{
protected:
    // The span owns nothing, so a test with its own screen list keeps the vector in a local that
    // lives through the test body. The function has to return void for ASSERT_NE to compile in it.
    void OpenGame(int32_t width, int32_t gameType = StandardGame,
                  std::span<const SScreenEntry> screens = GetGameScreens(),
                  int32_t mode = CGameProfile::Standard, bool coop = false)
    {
        // The width goes into the shared screen info before the game opens, because the HUD made
        // by Open is laid out from it.
        CScreenInfo::GetInstance()->width = width;
        // The sheets are loaded once per fixture, even when a test opens several games one after
        // another.
        if (!shippedHud)
            UseShippedHud();
        SGameScreenPacket packet = GameScreenWorld::Packet(gameType);
        packet.gameMode = mode;
        packet.isCoop = coop;
        game = &world.Open(packet, screens);
        hud = dynamic_cast<CGameHudScreen_Phone*>(game->GetHud());
        ASSERT_NE(hud, nullptr);
    }
    void UseShippedHud()
    {
        shippedHud = true;
        ASSERT_TRUE(world.UseShippedSheets({"in_game_hud"}));
        // The registry and the root each hold their own pointers, so both are given the shipped
        // fonts and texts. The casts give the list's two elements one common type.
        for (IBasePointers* pointers :
             {static_cast<IBasePointers*>(world.registry.get()), static_cast<IBasePointers*>(world.root)})
        {
            pointers->m_pFontManager = &ui.fonts;
            pointers->m_pLoc = &ui.loc;
        }
    }
    // A second HUD on the same game, made after the test changed the packet or the rules.
    CGameHudScreen_Phone& ExtraHud(const SGameScreenPacket& packet)
    {
        // The packet is passed by address, so callers keep it in a local that outlives this call.
        // The fixture's hud still points to the first HUD, and the new one is reached only through
        // the returned reference.
        SGameHudData data;
        data.GameScreen = game;
        data.Packet = &packet;
        auto* extra = new CGameHudScreen_Phone(world.registry.get());
        game->AddChildScreen(extra, &data, 0, -1.0f);
        return *extra;
    }
    void Frame(CGameHudScreen_Phone& screen)
    {
        // Input is read before the screen is processed, and EndFrame comes last so that both steps
        // see the same touches. Only the screen passed in is run, at a fixed sixtieth of a second.
        GameTime time;
        time.deltaSeconds = 1.0f / 60.0f;
        screen.ProcessInput(time);
        screen.Process(time);
        world.input.EndFrame();
    }
    void Tap(CGameHudScreen_Phone& screen, CVec2 at)
    {
        // The touch and its release each get a frame of their own; ended before the first frame,
        // the touch would never be seen held down. The force of 1 is the ordinary press that fires
        // no ability.
        world.input.TouchBegan(0, 1, 0, at.x, at.y, 1.0f);
        Frame(screen);
        world.input.TouchEnded(0, 1, 0, at.x, at.y);
        Frame(screen);
    }
    // Whether a live upgrade menu stands over the HUD; it is closed again for the next tap.
    bool CloseUpgradeMenu()
    {
        bool open = false;
        // A killed menu can still be listed among the children, so its state is checked as well as
        // its name. Without that, a menu closed after an earlier tap could count as an answer to
        // the next one.
        for (CBaseScreen* child : hud->GetChildren())
            if (child->GetName() == "TowerUpgradeScreen" && child->GetState() != CBaseScreen::STATE_KILLED)
            {
                hud->KillScreen(child);
                open = true;
            }
        // This runs even when no menu was found, so each case starts with the readouts back on the
        // left.
        hud->RestoreLayout();
        return open;
    }
    CGameProfile& Record() { return *game->GetGameProfile(); }
    // Takes the first live tower, so a game must be open and hold at least one.
    CBaseTower& TestTower() { return *world.registry->m_pTowerManager->GetLiveTowers().front(); }

    // Members are destroyed in reverse order, so the world goes before the fonts and texts it
    // points to, and the log outlives both.
    LogCapture log;
    ShippedUi ui;
    GameScreenWorld world;
    CGameScreen* game = nullptr;
    CGameHudScreen_Phone* hud = nullptr;
    bool shippedHud = false;
};

TEST_F(GameHudTest, ANarrowPhoneKeepsThePanelsClosedAndPlacesTheButtonsFromTheEdges)
{
    const std::vector<SScreenEntry> screens = WithHudPanels();
    OpenGame(480, StandardGame, screens);
    EXPECT_EQ(hud->GetCashGroup()->GetXY(), CVec2(24.0f, 26.0f));
    EXPECT_EQ(hud->GetLivesGroup()->GetXY(), CVec2(24.0f, 56.0f));
    EXPECT_EQ(hud->GetRoundText()->GetXY(), CVec2(12.0f, 5.0f));
    EXPECT_EQ(hud->GetBuyButton()->GetXY(), CVec2(20.0f, 42.0f));
    CSpriteButton* towers = hud->GetButton("Towers");
    CSpriteButton* abilities = hud->GetButton("Abilities");
    ASSERT_TRUE(towers && abilities);
    // The corner is 6 points in from the left edge, and the Abilities corner mirrors it on the
    // right: 480 - 6 = 474.
    EXPECT_EQ(ButtonCorner(*towers, SPRITE_ALIGN_LEFT, SPRITE_ALIGN_BOTTOM), CVec2(6.0f, 314.0f));
    EXPECT_EQ(ButtonCorner(*abilities, SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_BOTTOM), CVec2(474.0f, 314.0f));
    EXPECT_EQ(hud->GetButton("StartRound")->GetXY(), CVec2(456.0f, 27.0f));
    // The column below the start button: a sixth of a button apart, each place rounded.
    EXPECT_EQ(hud->GetButton("Pause")->GetXY(), CVec2(456.0f, 73.0f));
    EXPECT_EQ(hud->GetLayout().RecordButton, CVec2(476.0f, 100.0f));
    EXPECT_EQ(hud->GetButton("Record"), nullptr) << "this platform offers no recorder";
    // These are centres, 30 points in from the corners checked above: 36 - 30 = 6 and 284 + 30 =
    // 314 for Towers, and 444 + 30 = 474 for Abilities.
    EXPECT_EQ(hud->GetTowerButtonPosition(), CVec2(36.0f, 284.0f));
    EXPECT_EQ(hud->GetAbilitiesButtonPosition(), CVec2(444.0f, 284.0f));
    EXPECT_TRUE(towers->IsVisible());
    EXPECT_EQ(hud->GetSideBackground(), nullptr);
    // A request for a screen that cannot be made is logged with the screen's name, so a log
    // without the name shows that no such request failed.
    EXPECT_FALSE(log.Contains("TowerSelectionScreen"));
    EXPECT_EQ(hud->GetFlags() & CBaseScreen::FLAG_HOLD_INPUT, 0u);
}

TEST_F(GameHudTest, AWidePhoneOpensTheTowerColumnAndMovesAbilitiesToTheBottomLeft)
{
    OpenGame(568);
    // The column takes the last 92 points of the width, 568 - 92 = 476, and the controls on the
    // right are placed from that edge instead of the screen's. The start button is therefore at
    // 476 - 24 = 452, just as it is at 480 - 24 = 456 on the narrow phone.
    EXPECT_EQ(hud->GetLayout().Right, 476.0f);
    ASSERT_NE(hud->GetSideBackground(), nullptr);
    EXPECT_EQ(hud->GetSideBackground()->GetXY(), CVec2(476.0f, 0.0f));
    EXPECT_FALSE(hud->GetButton("Towers")->IsVisible());
    EXPECT_EQ(hud->GetTowerButtonPosition(), hud->GetButton("Towers")->GetXY());
    // With the Towers button hidden, its corner at the bottom left is free for Abilities.
    EXPECT_EQ(ButtonCorner(*hud->GetButton("Abilities"), SPRITE_ALIGN_LEFT, SPRITE_ALIGN_BOTTOM),
              CVec2(6.0f, 314.0f));
    EXPECT_EQ(hud->GetButton("StartRound")->GetXY(), CVec2(452.0f, 27.0f));
    // The column is asked for by name: it opens where the factory makes it.
    const bool columnOpen = hud->FindChildScreen("TowerSelectionScreen") != nullptr;
    EXPECT_TRUE(columnOpen || log.Contains("The screen TowerSelectionScreen could not be made"));
    // The HUD holds input exactly when the column is open, so the flag is compared with the
    // outcome found above, not with a fixed value.
    EXPECT_EQ((hud->GetFlags() & CBaseScreen::FLAG_HOLD_INPUT) != 0, columnOpen);
}

TEST_F(GameHudTest, EachReadoutIsRewrittenOnlyWhenItsValueChanges)
{
    OpenGame(480);
    Record().m_CurrentRound = 0;
    Record().m_Cash = 100.2;
    Record().m_Health = 150;
    Frame(*hud);
    // Round 0 shows a text of its own from the text table and not "Round 0".
    EXPECT_EQ(hud->GetRoundText()->GetText(), ui.loc.GetText(241));
    EXPECT_EQ(hud->GetCashText()->GetText(), "100");
    EXPECT_EQ(hud->GetLivesText()->GetText(), "150");
    // The count is taken after a first frame has written the readouts, so the two idle frames that
    // follow must add nothing to it.
    const uint32_t settled = hud->GetTextRebuildCount();
    Frame(*hud);
    Frame(*hud);
    EXPECT_EQ(hud->GetTextRebuildCount(), settled);

    struct SChange
    {
        const char* Name;
        std::function<void(CGameProfile&)> Apply;
        std::function<const CTextObject*(const CGameHudScreen_Phone&)> Text;
        std::string Shown;
    };
    // The first case goes from 100.2 to 100.7. The shown text stays "100", yet one rewrite is
    // expected, so the comparison is made on the cash value and not on its text. The fraction is
    // dropped, not rounded: 12345.9 shows as "12345".
    const SChange changes[] = {
        {"cash by less than one", [](CGameProfile& r) { r.m_Cash = 100.7; },
         [](const CGameHudScreen_Phone& h) { return h.GetCashText(); }, "100"},
        {"cash", [](CGameProfile& r) { r.m_Cash = 12345.9; },
         [](const CGameHudScreen_Phone& h) { return h.GetCashText(); }, "12345"},
        {"a million lives", [](CGameProfile& r) { r.m_Health = 1000000; },
         [](const CGameHudScreen_Phone& h) { return h.GetLivesText(); }, "1000000"},
        {"round", [](CGameProfile& r) { r.m_CurrentRound = 7; },
         [](const CGameHudScreen_Phone& h) { return h.GetRoundText(); }, "Round 7"},
    };
    // Changes pile up from case to case, but each one touches a single value, so exactly one
    // rewrite is due. The second frame would reveal a readout that is rewritten again without a
    // new change.
    for (const SChange& change : changes)
    {
        SCOPED_TRACE(change.Name);
        const uint32_t before = hud->GetTextRebuildCount();
        change.Apply(Record());
        Frame(*hud);
        Frame(*hud);
        EXPECT_EQ(hud->GetTextRebuildCount(), before + 1);
        EXPECT_EQ(change.Text(*hud)->GetText(), change.Shown);
    }
}

TEST_F(GameHudTest, MirroringForTheUpgradeMenuRewritesEachReadoutOnceOnTheOtherSide)
{
    const std::vector<SScreenEntry> screens = WithHudPanels();
    OpenGame(480, StandardGame, screens);
    Frame(*hud);
    // The icon is the last child of its group. Its offset is saved here because mirroring negates
    // it and restoring must bring back the same value.
    const CVec2 cashIcon = hud->GetCashGroup()->GetChildren().back().GetXY();
    const uint32_t before = hud->GetTextRebuildCount();
    hud->MoveReadoutsRight();
    Frame(*hud);
    Frame(*hud);
    // Cash, lives and round each count one rewrite, and the second frame adds none. Restoring the
    // layout costs three more, which gives the before + 6 below.
    EXPECT_EQ(hud->GetTextRebuildCount(), before + 3);
    // Each anchor keeps its distance from the edge but measures it from the right: 480 - 24 = 456
    // for the groups, 480 - 12 = 468 for the round and 480 - 20 = 460 for the buy button.
    EXPECT_EQ(hud->GetCashGroup()->GetXY(), CVec2(456.0f, 26.0f));
    EXPECT_EQ(hud->GetLivesGroup()->GetXY(), CVec2(456.0f, 56.0f));
    EXPECT_EQ(hud->GetRoundText()->GetXY(), CVec2(468.0f, 5.0f));
    EXPECT_EQ(hud->GetBuyButton()->GetXY(), CVec2(460.0f, 42.0f));
    EXPECT_EQ(hud->GetCashGroup()->GetChildren().back().GetX(), -cashIcon.x);
    // The text stands on the inner side of the icon, so it is right-aligned and grows towards the
    // middle. With the icon 11 points from its anchor, x is 456 - 11 - 12 = 433. On the left the
    // gap is 10 instead of 12, which gives 24 + 11 + 10 = 45.
    EXPECT_EQ(hud->GetCashText()->GetXY(), CVec2(456.0f - cashIcon.x - 12.0f, 26.0f));
    EXPECT_EQ(hud->GetCashText()->GetXAlignment(), SPRITE_ALIGN_RIGHT);
    EXPECT_TRUE(hud->AreReadoutsRight());

    hud->RestoreLayout();
    Frame(*hud);
    EXPECT_EQ(hud->GetTextRebuildCount(), before + 6);
    EXPECT_EQ(hud->GetCashGroup()->GetChildren().back().GetXY(), cashIcon);
    EXPECT_EQ(hud->GetCashText()->GetXY(), CVec2(24.0f + cashIcon.x + 10.0f, 26.0f));
    EXPECT_EQ(hud->GetCashText()->GetXAlignment(), SPRITE_ALIGN_LEFT);
    EXPECT_FALSE(hud->AreReadoutsRight());
}

TEST_F(GameHudTest, TheGameKindDecidesTheRoundTextAndTheShopGroups)
{
    const std::vector<SScreenEntry> screens = WithHudPanels();
    OpenGame(480, StandardGame, screens);
    Record().m_CurrentRound = 3;
    struct SCase
    {
        const char* Name;
        int32_t GameType;
        bool CanEarnMoney;
        std::string RoundText;
        float CashY;  // 15 points higher in boss games
        float IconX;  // 3 points right of the anchor without the add symbol
        size_t Parts; // of each group: the add symbol and the icon
    };
    // The odyssey text takes its target from the rules of the open game, so this table can only be
    // built after OpenGame.
    const SCase cases[] = {
        {"standard", StandardGame, true, "Round 3", 26.0f, 11.0f, 2},
        {"boss", BossGame, true, " ", 11.0f, 11.0f, 2},
        {"odyssey", OdysseyGame, true, "Round 3/" + std::to_string(game->GetGameRules()->TargetRound), 26.0f,
         11.0f, 2},
        {"no money to earn", StandardGame, false, "Round 3", 26.0f, 3.0f, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The rules are shared by every HUD on this game, so each case sets the flag anew, and
        // does so before its HUD is made. The game type needs no reset, since it goes into a fresh
        // copy of the packet.
        game->GetGameRules()->CanEarnMoney = c.CanEarnMoney;
        SGameScreenPacket packet = game->GetPacket();
        packet.gameType = c.GameType;
        CGameHudScreen_Phone& extra = ExtraHud(packet);
        Frame(extra);
        EXPECT_EQ(extra.GetRoundText()->GetText(), c.RoundText);
        EXPECT_EQ(extra.GetCashGroup()->GetY(), c.CashY);
        // The icon comes after the add symbol, so back() finds it whether the group has two parts
        // or one.
        EXPECT_EQ(extra.GetCashGroup()->GetChildren().back().GetX(), c.IconX);
        EXPECT_EQ(extra.GetCashGroup()->GetChildren().size(), c.Parts);
        EXPECT_EQ(extra.GetBuyButton() != nullptr, c.CanEarnMoney);
    }
}

TEST_F(GameHudTest, SandboxShowsNoReadoutsAndStartsOnFastForward)
{
    OpenGame(480);
    SGameScreenPacket packet = game->GetPacket();
    // Only the copied packet says Sandbox; the game itself was opened in the standard mode. The
    // new HUD therefore has to take its mode from the packet it is given.
    packet.gameMode = CGameProfile::Sandbox;
    CGameHudScreen_Phone& sandbox = ExtraHud(packet);
    Frame(sandbox);
    EXPECT_EQ(sandbox.GetRoundText(), nullptr);
    EXPECT_EQ(sandbox.GetCashText(), nullptr);
    EXPECT_EQ(sandbox.GetBuyButton(), nullptr);
    ASSERT_NE(sandbox.GetButton("Puffets"), nullptr);
    EXPECT_EQ(sandbox.GetButton("StartRound")->GetSpriteInfo(),
              world.textures->GetSpriteInfoPtr("in_game_hud", "ff_icon"));
    // With no readouts there is nothing to rewrite, so the count stays at zero even after a frame.
    EXPECT_EQ(sandbox.GetTextRebuildCount(), 0u);
}

TEST_F(GameHudTest, ATapOnAShownLocalTowerAsksForItsUpgradeMenu)
{
    OpenGame(480);
    struct SCase
    {
        const char* Name;
        std::function<void()> Arrange;
        bool Asked;
    };
    const SCase cases[] = {
        {"shown", [] {}, true},
        {"hidden", [this] { TestTower().SetVisible(false); }, false},
        {"a weapon steers by touch", [this] { world.registry->m_TouchFollowingTasks = 1; }, false},
        {"the partner's", [this] { TestTower().m_PlayerSlot = 1; }, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        log.Clear();
        // Everything a case may change is put back before Arrange runs, so each case differs from
        // the plain tap in one condition. The range flag is cleared too, because an answered tap
        // leaves it set.
        TestTower().SetVisible(true);
        TestTower().m_PlayerSlot = 0;
        TestTower().m_ShowRange = false;
        world.registry->m_TouchFollowingTasks = 0;
        c.Arrange();
        Tap(*hud, TestTower().GetXY());
        EXPECT_EQ(CloseUpgradeMenu(), c.Asked);
        EXPECT_EQ(TestTower().m_ShowRange, c.Asked);
    }
}

TEST_F(GameHudTest, ATapNearACollectableOpensNothingAndCollectsOnlyTheLocalReadyOnes)
{
    OpenGame(480);
    CWeaponTaskManager& tasks = *world.registry->m_pWeaponTaskManager;
    struct SCase
    {
        const char* Name;
        float Distance;
        bool Ready;
        bool Collected;
        bool MenuAsked;
    };
    // The tap lands on the tower itself, so Distance is how far the collectable is from the
    // finger. A claimed one at 40 points is not collected, yet it still keeps the menu closed; at
    // 60 points the tap reaches the tower as usual.
    const SCase cases[] = {
        {"ready, 40 points away", 40.0f, true, true, false},
        {"claimed by a collector", 40.0f, false, false, false},
        {"beyond 50 points", 60.0f, true, false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        log.Clear();
        // The cast gives the null a pointer type, so the constructor is chosen by a sprite info
        // argument.
        auto* collectable =
            new CCollectableTask(static_cast<SSpriteInfo*>(nullptr), world.registry->m_pWeaponFactory[0]);
        collectable->m_TaskType = TaskType::Collectable;
        collectable->SetXY(TestTower().GetX() + c.Distance, TestTower().GetY());
        if (!c.Ready)
            collectable->Claim();
        tasks.Add(collectable);
        Tap(*hud, TestTower().GetXY());
        EXPECT_EQ(collectable->IsTerminated(), c.Collected);
        EXPECT_EQ(CloseUpgradeMenu(), c.MenuAsked);
        // The task leaves the manager before it is deleted, since the manager would otherwise keep
        // a pointer to freed memory. Its state has to be read before this point.
        tasks.Remove(collectable);
        delete collectable;
    }
}

TEST_F(GameHudTest, AFirmPressFiresOneAbilityPerPress)
{
    // The test moves this clock by hand, so a press can last 0.2 seconds without any real waiting.
    CSyntheticClock clock(10.0);
    OpenGame(480);
    std::unique_ptr<CBaseTower> made =
        world.registry->m_pTowerFactory->InstantiateByName("MortarTower.tower", 0);
    ASSERT_NE(made, nullptr);
    // release() ends the test's ownership, and the tower manager receives the plain pointer.
    CBaseTower* mortar = made.release();
    mortar->SetXY(300.0f, 100.0f);
    world.registry->m_pTowerManager->Add(mortar);
    CWeapon* ability = nullptr;
    // A slot may hold no weapon, so the pointer is tested before its settings are read. The search
    // does not stop at the first match, so the last manually fired weapon is the one kept.
    for (size_t i = 0; i < mortar->GetWeaponSlotCount(); ++i)
        if (CWeapon* weapon = mortar->GetWeaponSlot(i)->GetWeapon(); weapon && weapon->Settings.ManuallyFired)
            ability = weapon;
    ASSERT_NE(ability, nullptr);

    // Leaves the finger down on the mortar. The touch begins, is held for 0.2 seconds and then
    // reported again one point away with the same force, and two frames follow to let the HUD act
    // on it. Each press needs its own lift afterwards.
    auto press = [&](float force)
    {
        world.input.TouchBegan(0, 2, 0, 300.0f, 100.0f, force);
        Frame(*hud);
        clock.Advance(0.2);
        world.input.TouchMoved(0, 2, 0, 301.0f, 100.0f, force);
        Frame(*hud);
        Frame(*hud);
    };
    auto lift = [&]
    {
        world.input.TouchEnded(0, 2, 0, 301.0f, 100.0f);
        Frame(*hud);
    };

    press(1.0f);
    EXPECT_EQ(ability->GetState(), CWeapon::STATE_READY) << "an ordinary press fires nothing";
    lift();
    press(4.0f);
    EXPECT_NE(ability->GetState(), CWeapon::STATE_READY);
    // The weapon is made ready by hand while the finger is still down. If it stays ready after
    // another frame, it is the press that holds it back and not a weapon still busy with the last
    // shot.
    ability->SetReady();
    Frame(*hud);
    EXPECT_EQ(ability->GetState(), CWeapon::STATE_READY) << "the same press fires only once";
    lift();
    press(4.0f);
    EXPECT_NE(ability->GetState(), CWeapon::STATE_READY) << "a new press fires again";
    lift();
}

TEST_F(GameHudTest, TheStartButtonStartsARoundThenTogglesFastForward)
{
    OpenGame(480);
    game->GetGameRules()->PauseBetweenRounds = true;
    CSpriteButton& start = *hud->GetButton("StartRound");
    auto frame = [this](const char* name) { return world.textures->GetSpriteInfoPtr("in_game_hud", name); };
    EXPECT_EQ(start.GetSpriteInfo(), frame("play_icon"));
    SButtonCB tap;
    tap.event = BUTTON_EVENT_TAPPED;
    struct SStep
    {
        const char* Name;
        std::function<void()> Act;
        const char* Frame;
    };
    // The steps depend on their order, because each acts on the state the one before it left. The
    // same tap starts the round, then switches fast forward on, then off again, and the end of the
    // round brings the play icon back.
    const SStep steps[] = {
        {"start", [&] { hud->ButtonPressed(&start, tap); }, "ff_icon"},
        {"fast forward", [&] { hud->ButtonPressed(&start, tap); }, "ff_icon_red"},
        {"normal speed", [&] { hud->ButtonPressed(&start, tap); }, "ff_icon"},
        {"round over",
         [&]
         {
             CRoundEndedEvent ended(1);
             hud->HandleEvent(&ended);
         },
         "play_icon"},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.Name);
        step.Act();
        EXPECT_EQ(start.GetSpriteInfo(), frame(step.Frame));
    }
    // Three taps were made, but only the first started a round, so the record stands at round 1.
    EXPECT_EQ(Record().m_CurrentRound, 1);
    EXPECT_FALSE(hud->GetSpinner()->IsVisible());
}
} // namespace

// In co-op the start button waits while the partner is behind: the host's round start ends the
// wait, and so does the partner's completing the round this side is on.
TEST_F(GameHudTest, TheStartButtonWaitsForThePartner)
{
    OpenGame(480, StandardGame, GetGameScreens(), CGameProfile::Standard, true);
    const auto waiting = [&] { return hud->GetSpinner()->IsVisible(); };
    // The wait is set by hand here, so that the host's message alone has to end it.
    hud->SetStartRoundWaiting(true);
    SHostStartingARound start{1, 2, 3.0};
    CGameNetworkEvent<eNET_HostStartingARound> started(&start);
    hud->HandleEvent(&started);
    EXPECT_FALSE(waiting());

    // This side finishes round 3 while the partner stands at 2, so the end of the round must begin
    // a wait.
    Record().m_CurrentRound = 3;
    game->m_iOpponentRound = 2;
    CRoundEndedEvent ended(3);
    hud->HandleEvent(&ended);
    EXPECT_TRUE(waiting()) << "the partner has not finished round 3";
    // A message for round 2 is still below this side's round 3 and changes nothing; the one for
    // round 3 ends the wait.
    SOpponentRoundComplete behind{2};
    CGameNetworkEvent<eNET_OpponentRoundComplete> stillBehind(&behind);
    hud->HandleEvent(&stillBehind);
    EXPECT_TRUE(waiting());
    SOpponentRoundComplete caughtUp{3};
    CGameNetworkEvent<eNET_OpponentRoundComplete> complete(&caughtUp);
    hud->HandleEvent(&complete);
    EXPECT_FALSE(waiting());
}

// Each control is pressed as a script presses it, found by its name: it opens its screen, or it is
// not there to be found while the factory cannot make that screen. A panel that cannot be made
// leaves the open column as it was.
TEST_F(GameHudTest, EveryButtonOpensItsScreenOrIsHiddenUntilItCanBeMade)
{
    const std::vector<SScreenEntry> panels = WithHudPanels();
    // The abilities panel's entry there, but nothing made from it.
    std::vector<SScreenEntry> failing{{HudAbilities, [](CGameSystemPointers*) -> CPuffetsBaseScreen* { return nullptr; }}};
    failing.insert(failing.end(), GetGameScreens().begin(), GetGameScreens().end());
    const struct
    {
        const char* name;
        int32_t width;
        int32_t mode;
        std::span<const SScreenEntry> screens;
        std::vector<std::pair<const char*, const char*>> opens; // control, screen; null: hidden
    } cases[] = {
        {"the shipped screens",
         480,
         CGameProfile::Standard,
         GetGameScreens(),
         {{"Towers", "TowerSelectionScreen"},
          {"Abilities", HudAbilities},
          {"BuyCashLives", HudShop},
          {"Pause", "PauseScreen"}}},
        {"every panel made",
         480,
         CGameProfile::Standard,
         panels,
         {{"Towers", "TowerSelectionScreen"},
          {"Abilities", HudAbilities},
          {"BuyCashLives", HudShop},
          {"Pause", "PauseScreen"}}},
        {"Sandbox", 480, CGameProfile::Sandbox, GetGameScreens(), {{"Puffets", HudSpawning}}},
        {"a wide phone's abilities beside the column",
         568,
         CGameProfile::Standard,
         panels,
         {{"Abilities", HudAbilities}}},
        {"a wide phone's shipped side panel in place of the column",
         568,
         CGameProfile::Standard,
         GetGameScreens(),
         {{"Abilities", HudAbilities}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenGame(c.width, StandardGame, c.screens, c.mode);
        CGameHudScreen_Phone& shown = *hud;
        for (const auto& [control, screen] : c.opens)
        {
            SCOPED_TRACE(control);
            // A frame runs before each search, so the controls have settled after the screen
            // opened by the previous tap.
            Frame(shown);
            std::string error;
            const std::optional<CVec2> at = FindScriptTouchTarget(control, world.input, *world.root, error);
            EXPECT_EQ(at.has_value(), screen != nullptr) << error;
            if (!at)
                continue;
            // The tap goes to the point the script search returned, so this also proves that the
            // point lies on the control.
            Tap(shown, *at);
            const CBaseScreen* opened = shown.FindChildScreen(screen);
            ASSERT_NE(opened, nullptr);
            EXPECT_NE(opened->GetState(), CBaseScreen::STATE_KILLED);
        }
        // On the wide phone the opened panel takes the column's place and the buttons swap:
        // Abilities hides while its panel is open, and Towers appears to bring the column back.
        if (c.width == 568)
        {
            EXPECT_FALSE(shown.GetButton("Abilities")->IsVisible());
            EXPECT_TRUE(shown.GetButton("Towers")->IsVisible());
        }
        // The game is closed before the next case opens another in the same world.
        world.Close(*game);
    }
    {
        SCOPED_TRACE("a panel that cannot be made leaves the column");
        OpenGame(568, StandardGame, failing);
        CSpriteButton* abilities = hud->GetButton("Abilities");
        ASSERT_TRUE(abilities->IsVisible());
        SButtonCB tapped{};
        tapped.event = BUTTON_EVENT_TAPPED;
        // The handler is called directly, without a search or a touch, so the failed opening is
        // tested by itself.
        hud->ButtonPressed(abilities, tapped);
        const CBaseScreen* column = hud->FindChildScreen("TowerSelectionScreen");
        ASSERT_NE(column, nullptr);
        EXPECT_NE(column->GetState(), CBaseScreen::STATE_KILLED);
        // The buttons must not swap as they do after a successful opening, or Towers would be
        // offered while its column is still open.
        EXPECT_TRUE(abilities->IsVisible());
        EXPECT_FALSE(hud->GetButton("Towers")->IsVisible());
        world.Close(*game);
    }
    {
        SCOPED_TRACE("a spawning panel that cannot be made leaves the column");
        // The same check for Sandbox, where the Puffets button opens the spawning panel. The
        // failing entry again goes first, so it is found before any other with that name.
        std::vector<SScreenEntry> noSpawning(GetGameScreens().begin(), GetGameScreens().end());
        noSpawning.insert(
            noSpawning.begin(),
            SScreenEntry{HudSpawning, [](CGameSystemPointers*) -> CPuffetsBaseScreen* { return nullptr; }});
        OpenGame(568, StandardGame, noSpawning, CGameProfile::Sandbox);
        CSpriteButton* puffets = hud->GetButton("Puffets");
        ASSERT_TRUE(puffets->IsVisible());
        SButtonCB tapped{};
        tapped.event = BUTTON_EVENT_TAPPED;
        hud->ButtonPressed(puffets, tapped);
        const CBaseScreen* column = hud->FindChildScreen("TowerSelectionScreen");
        ASSERT_NE(column, nullptr);
        EXPECT_NE(column->GetState(), CBaseScreen::STATE_KILLED);
        EXPECT_TRUE(puffets->IsVisible());
        EXPECT_FALSE(hud->GetButton("Towers")->IsVisible());
    }
}

// With a recorder the column gets the Record button under Pause; a tap asks for a recording, which
// the recorder starts on a later frame, and the indicator stands in the button's place meanwhile
// only once it runs.
TEST_F(GameHudTest, TheRecordButtonStandsUnderPauseAndAsksForARecording)
{
    // Each object here is used by one declared after it, so they are destroyed in a safe order:
    // the interface first, then the recorder, the folder and the queue.
    CMainThreadQueue queue;
    TempFolder recordings;
    CScreenRecorder recorder(queue, {.root = recordings.Path()});
    CReplayKitInterface recording(&recorder);
    // The recorder has to be registered before the game opens, because the HUD decides whether to
    // make a Record button while it is being built.
    world.registry->m_pScreenRecorder = &recording;
    OpenGame(480);
    CSpriteButton* record = hud->GetButton("Record");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ButtonCorner(*record, SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_TOP), hud->GetLayout().RecordButton);
    Tap(*hud, record->GetXY());
    // The tap only queues the start. Nothing in this test runs the queue, so the request stays
    // pending and no recording begins.
    EXPECT_TRUE(recording.IsStartPending());
    EXPECT_FALSE(recording.IsRecording());
    EXPECT_EQ(queue.GetPendingCount(), 1u) << "the start waits for its two seconds";

    // The rules can keep recording out of a game.
    world.registry->m_pGameRules->DisableEveryplay = true;
    SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
    EXPECT_EQ(ExtraHud(packet).GetButton("Record"), nullptr);
    world.registry->m_pGameRules->DisableEveryplay = false;
    // The interface is a local and dies before the fixture's world, so the registry must not keep
    // pointing to it.
    world.registry->m_pScreenRecorder = nullptr;
}
