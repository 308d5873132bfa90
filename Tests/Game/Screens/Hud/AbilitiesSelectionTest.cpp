/*
 * Runs the in-game abilities screen on a real game world, as the side panel of wide phones and as
 * the bar of narrow ones. StartGame sets the screen size and opens the game, Open has the factory
 * build the panel for that size, and Close removes it again. The tests then change inventories,
 * towers and touches, send the matching events, and look at the two lists: agents, which end with
 * the shop's button, and abilities, one button for each kind. Panels are stepped by hand, so an
 * effect that needs time shows only after frames have been run.
 */
#include "Game/Screens/Hud/AbilitiesSelectionScreen_Phone.h"
#include "Game/Screens/Hud/AbilitiesSelectionScreen_Phone5.h"
#include "TestPaths.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hud/TowerSelectionButtons.h"
#include "Game/Screens/Hud/TowerSelectionData.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/Shops/SpecialAgentScreen.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Game/Screens/Upgrade/AbilitySelectionButton.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Support/GameScreenWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
// Frame counts in the tests turn into time through this: 20 frames are a third of a second, 120
// are two seconds.
constexpr float AbilitiesFrame = 1.0f / 60.0f;
// OwnAgents takes agents from the front of this array without a bounds check, so its count must
// not pass twelve.
const std::array<uint64_t, 12> AllAgents = {
    TowerType::MeerkatSpy,       TowerType::TribalTurtle,  TowerType::PortableLake,     TowerType::Pontoon,
    TowerType::PuffetsdayDevice, TowerType::AngrySquirrel, TowerType::SuperZedezoStorm, TowerType::BeeKeeper,
    TowerType::PuffetberryBush,  TowerType::Radadactyl,    TowerType::BananaFarmer,     TowerType::Wexmoor};

// A game on the test pack's TestMap on a phone of the given width, with the shipped in_game_hud
// records, and the abilities screen the factory makes for that width opened as the HUD opens it.
class AbilitiesSelectionTest : public testing::Test
{
protected:
    // The screen size has to be set before Open, for the factory chooses the layout by it. A
    // negative mode keeps the one the packet comes with.
    void StartGame(int32_t width, int32_t mode = -1)
    {
        CScreenInfo::GetInstance()->width = width;
        CScreenInfo::GetInstance()->tablet = 0;
        // The sprite information comes from the shipped assets and the map from the test pack, so
        // the root is switched between the two; it must stand on the test pack when the game is
        // opened.
        world.io->SetAssetRoot(SKYRALLY_ASSET_ROOT);
        world.textures->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
        world.io->SetAssetRoot(SKYRALLY_TEST_PACK_DIR);
        auto packet = GameScreenWorld::Packet(StandardGame);
        if (mode >= 0)
            packet.gameMode = mode;
        game = &world.Open(packet);
    }

    // Opens the panel, starts it by hand and runs 20 frames so that it has settled before a test
    // looks at it. The reference is good only until Close.
    CAbilitiesSelectionScreen_Base& Open()
    {
        STowerSelectionData data;
        data.GameScreen = game;
        EXPECT_TRUE(OpenChildScreen(game, "AbilitiesSelectionScreen", world.registry.get(), &data, 0, -1.0f));
        auto* panel = dynamic_cast<CAbilitiesSelectionScreen_Base*>(game->FindChildScreen("AbilitiesSelectionScreen"));
        panel->Start();
        Frames(*panel, 20);
        return *panel;
    }
    // KillScreen alone leaves the deletion to a later step; DeleteStoppedScreens does it now, so
    // that the panel can be opened again under the same name.
    void Close(CAbilitiesSelectionScreen_Base& panel)
    {
        game->KillScreen(&panel);
        game->DeleteStoppedScreens();
    }
    void Frame(CBaseScreen& screen) { world.Step(screen, AbilitiesFrame); }
    void Frames(CBaseScreen& screen, int count)
    {
        for (int i = 0; i < count; ++i)
            Frame(screen);
    }
    // One frame of the bar and of the popup standing over the game beside it.
    void FrameWithPopup(CBaseScreen& bar, CBaseScreen& popup)
    {
        // Transitions advance once for the frame, not once for each screen.
        world.transitions.Process(AbilitiesFrame);
        GameTime time;
        time.deltaSeconds = AbilitiesFrame;
        // The popup is handled before the bar, and both see the same touches because EndFrame
        // comes after them. A screen that has stopped is passed over, which lets a loop go on
        // while the shop closes.
        for (CBaseScreen* screen : {&popup, &bar})
            if (screen->GetState() == CBaseScreen::STATE_RUNNING)
            {
                screen->ProcessInput(time);
                screen->Process(time);
            }
        world.input.EndFrame();
    }
    CBaseTower& PlaceTower(float x, float y, const char* definition)
    {
        // release() gives up the factory's owning pointer, so that the tower lives on in the tower
        // manager after this function returns.
        CBaseTower* tower = world.registry->m_pTowerFactory->InstantiateByName(definition, 0).release();
        tower->SetXY(x, y);
        world.registry->m_pTowerManager->Add(tower);
        return *tower;
    }
    void OwnAgents(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            Profile().AddToTowerInventory(AllAgents[i]);
    }
    // Reads the agents in the order they are listed. The shop's button is an item too and reports
    // type 0, so a player who owns only Wexmoor gives {Wexmoor, 0}.
    static std::vector<uint64_t> AgentTypes(const CAbilitiesSelectionScreen_Base& panel)
    {
        std::vector<uint64_t> types;
        const CDynamicScroller* list = panel.GetList(CAbilitiesSelectionScreen_Base::AgentList);
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            types.push_back(panel.GetAgentButton(i)->GetTowerType());
        return types;
    }
    // The first item standing in the list's window.
    static int32_t FirstShown(const CDynamicScroller& list, int32_t halfWindow)
    {
        // The scroller reports its middle item. In the side panel's window of five, halfWindow is
        // 2, so a centred index of 2 means that item 0 stands first.
        return list.GetCentredIndex() - halfWindow;
    }
    // An arrow that can't be used is drawn with a lower alpha; full strength is 255.
    static bool Dimmed(const CSpriteButton* arrow) { return arrow->GetColour(0).a < 255; }
    CPlayerProfileV1& Profile() { return *world.registry->m_pPlayerProfile; }

    LogCapture log;
    GameScreenWorld world;
    CGameScreen* game = nullptr;
};
} // namespace

TEST_F(AbilitiesSelectionTest, TheFactoryBuildsTheSidePanelOnWideLayoutsAndTheBarOnNarrowOnes)
{
    for (int32_t width : {568, 480})
    {
        SCOPED_TRACE(width);
        StartGame(width);
        CAbilitiesSelectionScreen_Base& panel = Open();
        EXPECT_EQ(dynamic_cast<CAbilitiesSelectionScreen_Phone5*>(&panel) != nullptr, width == 568);
        EXPECT_EQ(AgentTypes(panel), std::vector<uint64_t>{0}) << "no agents: only the shop's button";
        Close(panel);
    }
}

TEST_F(AbilitiesSelectionTest, OwnedAndGameAgentsAreListedInTowerOrderAndABoughtOneAtOnce)
{
    StartGame(568);
    Profile().AddToTowerInventory(TowerType::Wexmoor);
    // Agents come from two places, the player's inventory and the one of this game. Wexmoor is
    // added first and still listed last, so the order is not that of adding.
    game->GetGameProfile()->m_Inventory[TowerType::Pontoon] = 1;
    CAbilitiesSelectionScreen_Base& panel = Open();
    EXPECT_EQ(AgentTypes(panel), (std::vector<uint64_t>{TowerType::Pontoon, TowerType::Wexmoor, 0}));
    // The inventory changes before the event is sent, because the list is rebuilt while the event
    // is handled; no frame is run in between.
    Profile().AddToTowerInventory(TowerType::MeerkatSpy);
    world.events.SendEvent(new CTowerPurchaseAgentEvent(nullptr, TowerType::MeerkatSpy, false));
    EXPECT_EQ(AgentTypes(panel),
              (std::vector<uint64_t>{TowerType::MeerkatSpy, TowerType::Pontoon, TowerType::Wexmoor, 0}));
    CVec2 at;
    EXPECT_TRUE(panel.FindTouchTarget("MeerkatSpy", at));
    EXPECT_TRUE(panel.FindTouchTarget("add_agent_icon", at));
}

TEST_F(AbilitiesSelectionTest, TwoTowersWithOneAbilityShareAButtonAndARemovedTowerTakesItsWeapon)
{
    for (int32_t width : {568, 480})
    {
        SCOPED_TRACE(width);
        StartGame(width);
        // Two towers of one definition bring the same ability, so one button has to hold both
        // weapons.
        CBaseTower& first = PlaceTower(160.0f, 220.0f, "MortarTower.tower");
        CBaseTower& second = PlaceTower(260.0f, 220.0f, "MortarTower.tower");
        CAbilitiesSelectionScreen_Base& panel = Open();
        const CDynamicScroller& abilities = *panel.GetList(CAbilitiesSelectionScreen_Base::AbilityList);
        ASSERT_EQ(abilities.GetItemCount(), 1);
        EXPECT_EQ(panel.GetAbilityButton(0)->GetWeapons().size(), 2u);
        CVec2 at;
        EXPECT_TRUE(panel.FindTouchTarget("PopAndAwe", at));
        // Between rounds a tap fires nothing.
        const int32_t ready = panel.GetAbilityButton(0)->GetReadyCount();
        panel.ItemTapped(panel.GetList(CAbilitiesSelectionScreen_Base::AbilityList), 0);
        Frame(panel);
        EXPECT_EQ(panel.GetAbilityButton(0)->GetReadyCount(), ready);

        // The test sends only the event and leaves the tower in the manager, so the panel has to
        // drop the weapon on the event's word.
        world.events.SendEvent(new CTowerRemovedEvent(&first));
        ASSERT_EQ(abilities.GetItemCount(), 1);
        EXPECT_EQ(panel.GetAbilityButton(0)->GetWeapons().size(), 1u) << "the going tower's weapon is left out";
        world.events.SendEvent(new CTowerRemovedEvent(&second));
        // With no weapon left the button itself goes.
        EXPECT_EQ(abilities.GetItemCount(), 0);
        Close(panel);
    }
}

TEST_F(AbilitiesSelectionTest, TheSidePanelPagesByFiveAndDimsArrowsAtTheEnds)
{
    StartGame(568);
    OwnAgents(11); // eleven agents and the shop's button: twelve items
    CAbilitiesSelectionScreen_Base& panel = Open();
    CDynamicScroller& agents = *panel.GetList(CAbilitiesSelectionScreen_Base::AgentList);
    ASSERT_EQ(agents.GetItemCount(), 12);
    EXPECT_EQ(FirstShown(agents, 2), 0);
    EXPECT_TRUE(Dimmed(panel.GetArrow(CAbilitiesSelectionScreen_Base::AgentList, false)));
    EXPECT_FALSE(Dimmed(panel.GetArrow(CAbilitiesSelectionScreen_Base::AgentList, true)));
    // Twelve items in a window of five leave 12 - 5 = 7 as the furthest first item, so the second
    // page stops at 7 instead of going on to 10.
    for (int32_t expected : {5, 7})
    {
        panel.PageList(CAbilitiesSelectionScreen_Base::AgentList, true);
        // The list's position is read only after a frame has let the scroller act on the page.
        Frame(panel);
        EXPECT_EQ(FirstShown(agents, 2), expected);
    }
    EXPECT_TRUE(Dimmed(panel.GetArrow(CAbilitiesSelectionScreen_Base::AgentList, true)));
    panel.PageList(CAbilitiesSelectionScreen_Base::AgentList, false);
    Frame(panel);
    EXPECT_EQ(FirstShown(agents, 2), 0);

    // The position survives closing and opening again.
    panel.PageList(CAbilitiesSelectionScreen_Base::AgentList, true);
    Frame(panel);
    Close(panel);
    // Close has deleted the first panel, so the position must be kept somewhere outside it.
    CAbilitiesSelectionScreen_Base& again = Open();
    EXPECT_EQ(FirstShown(*again.GetList(CAbilitiesSelectionScreen_Base::AgentList), 2), 5);
}

TEST_F(AbilitiesSelectionTest, ShortListsDoNotScrollAndDimBothArrows)
{
    const struct
    {
        int32_t width;
        size_t owned;
        int32_t halfWindow;
    } cases[] = {{568, 4, 2}, {480, 6, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        StartGame(c.width);
        OwnAgents(c.owned);
        CAbilitiesSelectionScreen_Base& panel = Open();
        CDynamicScroller& agents = *panel.GetList(CAbilitiesSelectionScreen_Base::AgentList);
        ASSERT_EQ(agents.GetItemCount(), static_cast<int32_t>(c.owned) + 1);
        panel.PageList(CAbilitiesSelectionScreen_Base::AgentList, true);
        Frame(panel);
        EXPECT_EQ(FirstShown(agents, c.halfWindow), 0);
        EXPECT_TRUE(Dimmed(panel.GetArrow(CAbilitiesSelectionScreen_Base::AgentList, false)));
        EXPECT_TRUE(Dimmed(panel.GetArrow(CAbilitiesSelectionScreen_Base::AgentList, true)));
        Close(panel);
        // Emptied so that the next width starts from its own number of agents.
        Profile().TowerInventory.clear();
    }
}

TEST_F(AbilitiesSelectionTest, SandboxGamesHaveNoAgentsAndTheBarsAbilitiesMoveUp)
{
    for (int32_t width : {568, 480})
    {
        SCOPED_TRACE(width);
        StartGame(width, CGameProfile::Sandbox);
        // Agents are owned on purpose, so that their absence comes from the mode and not from an
        // empty inventory.
        OwnAgents(3);
        CAbilitiesSelectionScreen_Base& panel = Open();
        CVec2 at;
        EXPECT_FALSE(panel.FindTouchTarget("MeerkatSpy", at));
        // In a sandbox game the agent list's arrows are not even made.
        EXPECT_EQ(panel.GetArrow(CAbilitiesSelectionScreen_Base::AgentList, false), nullptr);
        if (auto* bar = dynamic_cast<CAbilitiesSelectionScreen_Phone*>(&panel))
        {
            const float height = bar->GetBackground()->GetScaledH();
            // Both parts are cut to whole points separately: a height of 90 gives -40 + 22 = -18,
            // the quarter being the distance the list moves up.
            const float quarter = std::trunc(height * 0.25f);
            EXPECT_FLOAT_EQ(panel.GetList(CAbilitiesSelectionScreen_Base::AbilityList)->GetY(),
                            -std::trunc(height * 0.45f) + quarter);
        }
        Close(panel);
    }
}

TEST_F(AbilitiesSelectionTest, ADraggedAgentCarriesTheNoDropRectanglesOfItsLayout)
{
    const struct
    {
        int32_t width;
        size_t zones;
    } cases[] = {{568, 5}, {480, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        StartGame(c.width);
        OwnAgents(1);
        CAbilitiesSelectionScreen_Base& panel = Open();
        // With one agent owned, item 0 is the agent and item 1 the shop's button.
        panel.ItemDraggedSideways(panel.GetList(CAbilitiesSelectionScreen_Base::AgentList), 0);
        EXPECT_EQ(panel.GetLastNoDropZones().size(), c.zones);
        // The placement screen that carries the dragged agent is looked up from the game.
        EXPECT_NE(game->FindChildScreen("TowerPlacementScreen"), nullptr);
        // The shop's button is never dragged.
        panel.ItemDraggedSideways(panel.GetList(CAbilitiesSelectionScreen_Base::AgentList), 1);
        EXPECT_EQ(panel.GetChildren().size(), 0u);
        Profile().TowerInventory.clear();
    }
}

TEST_F(AbilitiesSelectionTest, TheBarSlidesDownForTheShopItsBuyMoreOpensAndUpWhenItClosesListingTheBoughtAgent)
{
    StartGame(480);
    // The shop opens over everything, on the screen manager the game was given.
    auto* manager = new CScreenManager(world.services);
    // Registry and game must name the same manager, since the shop is looked for on it below.
    world.registry->m_pScreenManager = manager;
    game->m_pScreenManager = manager;
    auto& bar = dynamic_cast<CAbilitiesSelectionScreen_Phone&>(Open());
    // Taken after the settling frames of Open, so this is the place the bar must come back to.
    const float rest = bar.GetBackground()->GetY();
    const auto height = static_cast<float>(CScreenInfo::GetInstance()->height);
    Profile().SetViewedScreenHelp(CSpecialAgentScreen::ScreenName); // no first-visit help holds it
    // No agent is owned yet, so item 0 is the buy-more button.
    bar.ItemTapped(bar.GetList(CAbilitiesSelectionScreen_Base::AgentList), 0);
    auto* shop = dynamic_cast<CPopupScreenBase*>(manager->FindChildScreen(CSpecialAgentScreen::ScreenName));
    ASSERT_NE(shop, nullptr) << "the buy-more button opens the agent shop";
    shop->Start();
    // 40 frames, two thirds of a second, for the shop to come in and the bar to leave.
    for (int i = 0; i < 40; ++i)
        FrameWithPopup(bar, *shop);
    // y grows downwards, so a value above the screen's height lies below its lower edge.
    EXPECT_GT(bar.GetBackground()->GetY(), height) << "the bar is out of the shop's way";
    EXPECT_EQ(bar.GetState(), CBaseScreen::STATE_RUNNING) << "and waits for it below the screen";

    Profile().AddToTowerInventory(TowerType::MeerkatSpy);
    // The bar must still handle events while it is out of sight; that is why it has to keep
    // running.
    world.events.SendEvent(new CTowerPurchaseAgentEvent(nullptr, TowerType::MeerkatSpy, false));
    EXPECT_EQ(AgentTypes(bar), (std::vector<uint64_t>{TowerType::MeerkatSpy, 0})) << "the bought agent at once";

    shop->ClosePopup();
    // The loop ends when the shop stops, or after two seconds, so a shop that never closes fails
    // the check below instead of hanging the test.
    for (int i = 0; i < 120 && shop->GetState() == CBaseScreen::STATE_RUNNING; ++i)
        FrameWithPopup(bar, *shop);
    EXPECT_NE(shop->GetState(), CBaseScreen::STATE_RUNNING) << "the shop has closed";
    // Half a second for the bar alone to slide up again.
    Frames(bar, 30);
    EXPECT_FLOAT_EQ(bar.GetBackground()->GetY(), rest) << "back up where it rested";
    EXPECT_TRUE(bar.IsAtRest());
    // The bar goes first, then the manager's screens, and the registry lets go of the manager
    // last, so that screens can still reach it while they are torn down.
    Close(bar);
    manager->DestroyScreenTree();
    world.registry->m_pScreenManager = nullptr;
}

TEST_F(AbilitiesSelectionTest, ATapOnTheMapReleasedNearACollectableCollectsItAndKeepsTheBar)
{
    StartGame(480);
    auto& bar = dynamic_cast<CAbilitiesSelectionScreen_Phone&>(Open());
    CWeaponTaskManager& tasks = *world.registry->m_pWeaponTaskManager;
    const CVec2 tap = {200.0f, 100.0f};
    const struct
    {
        float Distance;
        bool Collected;
    } cases[] = {{40.0f, true}, {60.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Distance);
        auto* collectable =
            new CCollectableTask(static_cast<SSpriteInfo*>(nullptr), world.registry->m_pWeaponFactory[0]);
        collectable->m_TaskType = TaskType::Collectable;
        collectable->SetXY(tap.x + c.Distance, tap.y);
        tasks.Add(collectable);
        // Touch and release fall into separate frames, so the bar sees a press first and then its
        // end at the same point, which makes it a tap and not a drag.
        world.input.TouchBegan(0, 1, 0, tap.x, tap.y, 1.0f);
        Frame(bar);
        world.input.TouchEnded(0, 1, 0, tap.x, tap.y);
        Frame(bar);
        EXPECT_EQ(collectable->IsTerminated(), c.Collected);
        EXPECT_EQ(bar.IsAtRest(), c.Collected) << "a pick-up keeps the bar; a tap on the map closes it";
        // The collectable is taken out of the manager before it is deleted, or the manager would
        // keep a dangling pointer into the next case.
        tasks.Remove(collectable);
        delete collectable;
    }
}
