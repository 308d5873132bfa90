/*
 * Opens the tower upgrade menu inside a real game screen and checks what it does to the tower, the
 * player's cash, the local events and the messages meant for a co-op partner. A test gets a tower,
 * opens the menu on it, runs frames until the panel has slid in, presses a button or taps a point,
 * then reads the menu, the tower and the message log. The base fixture holds the world and the
 * stepping helpers; one derived fixture adds money events and access to the shared tower
 * definition, another a store with a purchasable level-up. Tests that edit the shared definition
 * put it back, because the factory holds it and not the tower.
 */
#include "Game/Screens/Upgrade/TowerUpgradeScreen_Phone.h"
#include "Game/Application/GameServiceReactions.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "IAP/StoreInterface.h"

#include "BaseApplication/GameTime.h"
#include "Events/Observer.h"
#include "Game/Events/WeaponEvents.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Pickers/PickerScreens.h"
#include "Game/Screens/Upgrade/TowerUpgradeInfoBox.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Platform/Core.h"
#include "Support/GameScreenWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Seconds in one simulated frame. The usual wait of 12 frames is therefore 12 / 60 = 0.2 s, which
// is enough for the panel to slide fully in or out.
constexpr float Step = 1.0f / 60.0f;

// A game on the test pack's TestMap (500 cash, a TestTower of the map at (100, 100) that cannot be
// sold) with the upgrade menu
// opened on a tower as the HUD opens it, co-op messages captured.
class TowerUpgradeScreenTest : public testing::Test, public CObserver<CTowerSoldEvent>
{
protected:
    // Uses world to make game, so world has to be constructed first; the order of the member
    // declarations below sees to that.
    TowerUpgradeScreenTest() : game(world.Open(GameScreenWorld::Packet(StandardGame)))
    {
        CObserver<CTowerSoldEvent>::Subscribe(&world.events);
        SetNetworkEventsEnabled(true);
    }
    // The body of a destructor runs before the members go, so world.events still exists when the
    // fixture leaves it.
    ~TowerUpgradeScreenTest() override { CObserver<CTowerSoldEvent>::Unsubscribe(&world.events); }
    void HandleEvent(CTowerSoldEvent* event) override { sold.push_back(event->Tower); }

    // Builds a tower through the factory and puts it straight into the tower manager. release()
    // ends the smart pointer's ownership, so the raw pointer has to reach Add. The position is set
    // before that, so the manager receives the tower already in place.
    CBaseTower& PlaceTower(float x, float y, const char* definition = "TestTower.tower")
    {
        CBaseTower* tower = world.registry->m_pTowerFactory->InstantiateByName(definition, 0).release();
        tower->SetXY(x, y);
        Towers().Add(tower);
        return *tower;
    }
    // The range flag is set here by hand, as part of opening; the test that switches towers relies
    // on it when it expects the first tower's flag to drop. data is a local, so the pointer given
    // to AddChildScreen is good only until Open returns.
    CTowerUpgradeScreen_Phone& Open(CBaseTower& tower)
    {
        STowerUpgradeData data;
        data.Tower = &tower;
        tower.m_ShowRange = true;
        auto* menu = new CTowerUpgradeScreen_Phone(world.registry.get());
        game.AddChildScreen(menu, &data, 0, -1.0f);
        menu->Start();
        return *menu;
    }
    // Steps the menu alone, not the game screen around it. Input comes before Process, and
    // EndFrame last, once the menu has read this frame's touches. ProcessInput may close the menu,
    // hence the second look at its state before Process.
    void Frame(CTowerUpgradeScreen_Phone& menu)
    {
        GameTime time;
        time.deltaSeconds = Step;
        world.transitions.Process(Step);
        menu.ProcessInput(time);
        if (!IsClosed(menu))
            menu.Process(time);
        world.input.EndFrame();
    }
    // count is an upper limit: the loop stops as soon as the menu is closed, so a test can ask for
    // more frames than the slide needs, or call this on a menu already closed.
    void Frames(CTowerUpgradeScreen_Phone& menu, int count)
    {
        for (int i = 0; i < count && !IsClosed(menu); ++i)
            Frame(menu);
    }
    // Press and release fall in separate frames, both with touch id 7 at the same point, so the
    // menu sees the touch go down in one step and come up in the next.
    void Tap(CTowerUpgradeScreen_Phone& menu, float x, float y)
    {
        world.input.TouchBegan(0, 7, 0, x, y, 1.0f);
        Frame(menu);
        world.input.TouchEnded(0, 7, 0, x, y);
        Frame(menu);
    }
    // Calls the menu's handler directly, without a touch and without looking at the button's
    // disabled state. Tests can thus press a disabled button and see what the handler itself does.
    // The ASSERT leaves only this helper when the button is missing; the calling test carries on.
    static void Press(CTowerUpgradeScreen_Phone& menu, const std::string& name)
    {
        CSpriteButton* button = menu.GetButton(name);
        ASSERT_TRUE(button) << name;
        SButtonCB callback{};
        menu.ButtonPressed(button, callback);
    }
    static bool IsClosed(const CTowerUpgradeScreen_Phone& menu)
    {
        return menu.GetState() == CBaseScreen::STATE_KILLED;
    }
    // Gives the message numbers in the order they were logged. The log is not emptied between
    // steps of a test, so expectations list everything since the start, such as {27, 27} after two
    // mode changes.
    std::vector<int32_t> Messages() const
    {
        std::vector<int32_t> messages;
        for (const CNetworkMessage& sent : game.m_SentNetworkMessageLog)
            messages.push_back(PeekCoopMessageNumber(sent));
        return messages;
    }
    CTowerManager& Towers() { return *world.registry->m_pTowerManager; }
    // Takes the front of the live list, which must not be empty. Towers placed by a test are added
    // after the map's own one.
    CBaseTower& FirstTower() { return *Towers().GetLiveTowers().front(); }

    // Must stay above game: members are initialised in declaration order, and game refers to the
    // screen that world opens.
    GameScreenWorld world;
    CGameScreen& game;
    std::vector<CBaseTower*> sold;
};

// The panel goes right only for a tower left of the middle. The case at exactly the middle expects
// false, so equality falls to the left side.
TEST_F(TowerUpgradeScreenTest, ThePanelTakesTheSideAwayFromTheTower)
{
    const float middle = static_cast<float>(CScreenInfo::GetInstance()->width) * 0.5f;
    struct SCase
    {
        float x;
        bool right;
    };
    for (const SCase& c : {SCase{100.0f, true}, SCase{middle, false}, SCase{400.0f, false}})
    {
        SCOPED_TRACE(c.x);
        CTowerUpgradeScreen_Phone& menu = Open(PlaceTower(c.x, 200.0f));
        EXPECT_EQ(menu.IsOnRightSide(), c.right);
        // A slide value of 1 is the panel fully in and at rest. Each pass closes its menu before
        // the next one opens, so two menus never stand over the game together.
        Frames(menu, 12);
        EXPECT_TRUE(menu.IsSlideResting());
        EXPECT_EQ(menu.GetSlideValue(), 1.0f);
        Press(menu, "Close");
        Frames(menu, 12);
        EXPECT_TRUE(IsClosed(menu));
    }
}

// The sell value comes from the money spent on the tower, so the test sets that to 200 and asks
// the rules for the matching value instead of fixing a number. Cash, the sold event and message 20
// are all expected straight after the press, with no frame in between; only the closing of the
// menu needs further frames.
TEST_F(TowerUpgradeScreenTest, SellingPaysTheSellValueAndTellsEveryone)
{
    CBaseTower& tower = PlaceTower(300.0f, 250.0f);
    tower.m_MoneySpent = 200;
    const int32_t value = game.GetGameRules()->GetSellValue(200);
    const double cash = game.GetGameProfile()->m_Cash;
    CTowerUpgradeScreen_Phone& menu = Open(tower);
    Frames(menu, 12);
    Press(menu, "Sell");
    EXPECT_EQ(game.GetGameProfile()->m_Cash, cash + value);
    EXPECT_TRUE(tower.IsDying());
    EXPECT_EQ(sold, std::vector<CBaseTower*>{&tower});
    ASSERT_EQ(Messages(), std::vector<int32_t>{20});
    const auto soldMessage = ReadCoopRecord<SOpponentSoldATower>(game.m_SentNetworkMessageLog[0]);
    ASSERT_TRUE(soldMessage);
    // The partner is told the tower by its id, so the record must carry the id of the tower just
    // sold.
    EXPECT_EQ(soldMessage->TowerId, tower.GetTowerId());
    Frames(menu, 12);
    EXPECT_TRUE(IsClosed(menu));
}

// Press reaches the handler whatever the button looks like, so this shows that the handler refuses
// the sale: the tower lives on, and neither an event nor a message goes out.
TEST_F(TowerUpgradeScreenTest, AMapTowerCannotBeSold)
{
    CBaseTower& tower = FirstTower();
    ASSERT_FALSE(tower.m_CanBeSold);
    CTowerUpgradeScreen_Phone& menu = Open(tower);
    Frames(menu, 12);
    Press(menu, "Sell");
    EXPECT_FALSE(tower.IsDying());
    EXPECT_TRUE(sold.empty());
    EXPECT_TRUE(Messages().empty());
}

// A weapon task may forbid selling for a while: the terrain a tower made carries others.
TEST_F(TowerUpgradeScreenTest, ATowerCarryingOthersCannotBeSold)
{
    CBaseTower& tower = PlaceTower(300.0f, 250.0f);
    // Gives the tower something to pay back, so that unchanged cash below means that no sale took
    // place.
    tower.m_MoneySpent = 200;
    tower.m_CarryingTowers = true;
    const double cash = game.GetGameProfile()->m_Cash;
    CTowerUpgradeScreen_Phone& menu = Open(tower);
    Frames(menu, 12);
    Press(menu, "Sell");
    EXPECT_FALSE(tower.IsDying());
    EXPECT_EQ(game.GetGameProfile()->m_Cash, cash);
    EXPECT_TRUE(sold.empty());
    EXPECT_TRUE(Messages().empty());
}

// On the shipped sheet, whose frames have sizes: a tap on the background as it is drawn is the
// panel's and leaves the menu open, one just beside it on the map closes the menu, on either side.
TEST_F(TowerUpgradeScreenTest, TapsOnTheDrawnBackgroundBelongToThePanelOnBothSides)
{
    ASSERT_TRUE(world.UseShippedSheets({"in_game_hud"}));
    const auto W = static_cast<float>(CScreenInfo::GetInstance()->width);
    for (const bool right : {true, false})
        for (const bool inside : {true, false})
        {
            SCOPED_TRACE(testing::Message()
                         << (right ? "right" : "left") << (inside ? " inside" : " beside"));
            CTowerUpgradeScreen_Phone& menu = Open(PlaceTower(right ? 100.0f : 400.0f, 200.0f));
            Frames(menu, 12);
            ASSERT_EQ(menu.IsOnRightSide(), right);
            const float width = menu.GetBackground()->GetW();
            // With a width of 0 the edge would lie on the border of the screen and there would be
            // no inside to tap.
            ASSERT_GT(width, 0.0f);
            // The edge towards the map, and two points into the panel or onto the map.
            const float edge = right ? W - width : width;
            // Two points right or left of the edge. On a right-hand panel +2 goes into the panel
            // and -2 onto the map; on a left-hand one it is the reverse. So the step is positive
            // for right with inside and for left with beside, which is what comparing the two
            // flags gives.
            const float step = (right == inside) ? 2.0f : -2.0f;
            Tap(menu, edge + step, 160.0f);
            Frames(menu, 12);
            EXPECT_EQ(IsClosed(menu), !inside);
            // A tap inside leaves the menu open, so it is closed here before the next combination
            // opens its own.
            if (!IsClosed(menu))
            {
                Press(menu, "Close");
                Frames(menu, 12);
            }
        }
}

// With a lifespan rule the sell text shows what is left of the tower's life instead of a price: a
// lifespan of 5 less an age of 2 gives "3". The press afterwards goes past the disabled button and
// still must change nothing.
TEST_F(TowerUpgradeScreenTest, ALifespanRuleDisablesSelling)
{
    game.GetGameRules()->TowerLifespan = 5;
    CBaseTower& tower = FirstTower();
    tower.m_Age = 2;
    CTowerUpgradeScreen_Phone& menu = Open(tower);
    Frames(menu, 12);
    EXPECT_TRUE(menu.GetButton("Sell")->IsDisabled());
    ASSERT_TRUE(menu.GetHourglass());
    EXPECT_EQ(menu.GetSellText()->GetText(), "3");
    const double cash = game.GetGameProfile()->m_Cash;
    Press(menu, "Sell");
    EXPECT_EQ(game.GetGameProfile()->m_Cash, cash);
    EXPECT_FALSE(tower.IsDying());
    EXPECT_TRUE(sold.empty());
}

// Tapping another tower keeps the same menu and moves the selection, and the shown range goes with
// it from the first tower to the second. The tap at (200, 300) near the end is away from both
// towers, at (100, 100) and (120, 260), so it lands on ground.
TEST_F(TowerUpgradeScreenTest, TapsSwitchTowersAndCloseOnGroundOrTheSameTower)
{
    CBaseTower& first = FirstTower();
    CBaseTower& second = PlaceTower(120.0f, 260.0f);
    CTowerUpgradeScreen_Phone& menu = Open(first);
    Frames(menu, 12);
    Tap(menu, 120.0f, 260.0f);
    EXPECT_FALSE(IsClosed(menu));
    EXPECT_EQ(menu.GetSelectedTower(), &second);
    EXPECT_TRUE(second.m_ShowRange);
    EXPECT_FALSE(first.m_ShowRange);
    {
        SCOPED_TRACE("the selected tower again counts as ground");
        Tap(menu, 120.0f, 260.0f);
        Frames(menu, 12);
        EXPECT_TRUE(IsClosed(menu));
    }
    CTowerUpgradeScreen_Phone& again = Open(first);
    Frames(again, 12);
    Tap(again, 200.0f, 300.0f);
    Frames(again, 12);
    EXPECT_TRUE(IsClosed(again));
}

// The level, the cash and message 21 change within the press itself. The price of the first
// upgrade on this path is 50.
TEST_F(TowerUpgradeScreenTest, BuyingAPathTakesThePriceAndTellsThePartner)
{
    CBaseTower& tower = FirstTower();
    CTowerUpgradeScreen_Phone& menu = Open(tower);
    Frames(menu, 12);
    EXPECT_EQ(menu.GetShownStatus(0), eUpgradeAvailable);
    const double cash = game.GetGameProfile()->m_Cash;
    Press(menu, "FirstUpgrade");
    EXPECT_EQ(tower.GetUpgradeLevel(0), 1);
    EXPECT_EQ(game.GetGameProfile()->m_Cash, cash - 50.0);
    EXPECT_EQ(Messages(), std::vector<int32_t>{21});
    // The shown status is read after one more frame, once the menu has been processed with the new
    // level.
    Frame(menu);
    // The test tower has one upgrade a path.
    EXPECT_EQ(menu.GetShownStatus(0), eUpgradeMaxed);
    EXPECT_FALSE(menu.GetNameText(0)->GetText().empty() && menu.GetPriceText(0)->IsVisible());
    EXPECT_FALSE(menu.GetPriceText(0)->IsVisible());
}

// The list is a ring. Strong is the last of the four entries, so next wraps to First at index 0,
// and previous wraps from there back to Strong at index 3. Each of the two changes sends message
// 27.
TEST_F(TowerUpgradeScreenTest, TargetModesCycleOverTheTowersOwnList)
{
    CBaseTower& tower = FirstTower();
    tower.m_AvailableTargetModes = {TargetMode::First, TargetMode::Last, TargetMode::Close,
                                    TargetMode::Strong};
    tower.SetTargetMode(TargetMode::Strong);
    CTowerUpgradeScreen_Phone& menu = Open(tower);
    Frames(menu, 12);
    ASSERT_TRUE(menu.GetButton("NextTargetMode"));
    Press(menu, "NextTargetMode");
    EXPECT_EQ(tower.GetTargetMode(), TargetMode::First);
    EXPECT_EQ(menu.GetMessageBox()->GetState(), CTowerUpgradeInfoBox::SlidingOut);
    // No frame has run since the press, so the timer still holds the full two seconds.
    EXPECT_EQ(menu.GetMessageBox()->GetDisplayTimer(), 2.0f);
    Press(menu, "PrevTargetMode");
    EXPECT_EQ(tower.GetTargetMode(), TargetMode::Strong);
    ASSERT_EQ(Messages(), (std::vector<int32_t>{27, 27}));
    // Entry 1 is the second press, the one that returned to Strong.
    const auto modeMessage = ReadCoopRecord<SOpponentTowerTargetModeChanged>(game.m_SentNetworkMessageLog[1]);
    ASSERT_TRUE(modeMessage);
    EXPECT_EQ(modeMessage->TowerId, tower.GetTowerId());
    EXPECT_EQ(modeMessage->Mode, static_cast<int32_t>(TargetMode::Strong));

    SCOPED_TRACE("a mode missing from the list does nothing");
    // A mode outside the list has no position to step from, so the tower keeps it.
    tower.SetTargetMode(TargetMode::Submerge);
    Press(menu, "NextTargetMode");
    EXPECT_EQ(tower.GetTargetMode(), TargetMode::Submerge);
}

TEST_F(TowerUpgradeScreenTest, TheInfoButtonTogglesTheBoxes)
{
    CTowerUpgradeScreen_Phone& menu = Open(FirstTower());
    Frames(menu, 12);
    // The box of path 0 stands for the info boxes in what follows. Its state moves from SlidingOut
    // to Out, and on hiding to SlidingBack.
    CTowerUpgradeInfoBox& reference = *menu.GetPathBox(0);
    Press(menu, "Info");
    EXPECT_TRUE(menu.IsInfoShown());
    EXPECT_EQ(reference.GetState(), CTowerUpgradeInfoBox::SlidingOut);
    {
        SCOPED_TRACE("a second press while sliding out shows them again");
        Frame(menu);
        Press(menu, "Info");
        EXPECT_TRUE(menu.IsInfoShown());
        EXPECT_EQ(reference.GetState(), CTowerUpgradeInfoBox::SlidingOut);
    }
    // 30 frames are half a second, enough for the box to arrive. From Out, unlike from SlidingOut,
    // the next press hides it.
    Frames(menu, 30);
    EXPECT_EQ(reference.GetState(), CTowerUpgradeInfoBox::Out);
    Press(menu, "Info");
    EXPECT_FALSE(menu.IsInfoShown());
    EXPECT_EQ(reference.GetState(), CTowerUpgradeInfoBox::SlidingBack);
    {
        SCOPED_TRACE("with info off, a press while a box is out only hides");
        Frames(menu, 30);
        // Shown directly, so the box is out while the info flag stays off. The press then sends
        // the box back and must not turn the flag on.
        reference.Show(2.0f);
        Press(menu, "Info");
        EXPECT_FALSE(menu.IsInfoShown());
        EXPECT_EQ(reference.GetState(), CTowerUpgradeInfoBox::SlidingBack);
    }
}

// The flag is set before the menu opens. Both path buttons are then hidden and Info is disabled,
// while selling works as for other towers.
TEST_F(TowerUpgradeScreenTest, AnAgentHidesItsPathsAndStillSells)
{
    CBaseTower& tower = PlaceTower(300.0f, 250.0f);
    tower.m_Properties.IsAgent = true;
    tower.m_MoneySpent = 100;
    CTowerUpgradeScreen_Phone& menu = Open(tower);
    Frames(menu, 12);
    EXPECT_FALSE(menu.GetButton("FirstUpgrade")->IsVisible());
    EXPECT_FALSE(menu.GetButton("SecondUpgrade")->IsVisible());
    EXPECT_TRUE(menu.GetButton("Info")->IsDisabled());
    Press(menu, "Sell");
    EXPECT_TRUE(tower.IsDying());
}

// The event goes straight to the menu's handler. The menu is closed with no frames for sliding
// out, and it drops its tower pointer, so it is not left pointing at a tower that is gone.
TEST_F(TowerUpgradeScreenTest, ATowerRemovedClosesTheMenuAtOnce)
{
    CBaseTower& tower = FirstTower();
    CTowerUpgradeScreen_Phone& menu = Open(tower);
    Frames(menu, 12);
    CTowerRemovedEvent removed(&tower);
    menu.HandleEvent(&removed);
    EXPECT_TRUE(IsClosed(menu));
    EXPECT_EQ(menu.GetSelectedTower(), nullptr);
}
} // namespace

namespace
{
// The test tower's definition offers the listed modes while a case runs.
class DefinitionModes
{
public:
    // m_Saved copies the old modes in the initialiser list, before the body overwrites them.
    DefinitionModes(STowerInfo& info, std::vector<uint32_t> modes) : m_Info(info), m_Saved(info.TargetModes)
    {
        info.TargetModes = std::move(modes);
    }
    // Restores at the end of the scope, also when an ASSERT leaves the test early.
    ~DefinitionModes() { m_Info.TargetModes = m_Saved; }

private:
    // A reference into the factory's definition, which therefore has to outlive this object.
    STowerInfo& m_Info;
    std::vector<uint32_t> m_Saved;
};

// Adds a second observed event to the base fixture. Declaring HandleEvent here would hide the
// base's overload for sold towers, so a using declaration brings it back into view.
class TowerUpgradeModePanelTest : public TowerUpgradeScreenTest, public CObserver<CGiveMoneyEvent>
{
protected:
    // The class now has two CObserver bases, each with its own Subscribe, so the call has to name
    // the one it means.
    TowerUpgradeModePanelTest() { CObserver<CGiveMoneyEvent>::Subscribe(&world.events); }
    ~TowerUpgradeModePanelTest() override { CObserver<CGiveMoneyEvent>::Unsubscribe(&world.events); }
    void HandleEvent(CGiveMoneyEvent* event) override { given.push_back(event->Amount); }
    using TowerUpgradeScreenTest::HandleEvent;

    // The definition the factory keeps for the map tower's type. It is shared: a change here
    // applies to the type, not to one tower.
    STowerInfo& Info() { return *world.registry->m_pTowerFactory->GetTowerInfo(FirstTower().m_TowerType); }
    // Requires slot 0 to exist and to hold a weapon; neither pointer is checked.
    CWeapon& FirstWeapon() { return *FirstTower().GetWeaponSlot(0)->GetWeapon(); }

    std::vector<uint32_t> given;
};

// An empty list on the tower makes the menu use the definition's modes, where next wraps from Last
// to First. Once the tower gets a list of its own, with the menu still open, previous from First
// gives Strong, the end of that list; the definition's list would have given Last. The menu thus
// picks the list at the press, not when it opens.
TEST_F(TowerUpgradeModePanelTest, TheDefinitionsModesServeUntilTheTowerHasItsOwn)
{
    DefinitionModes modes(Info(), {TargetMode::First, TargetMode::Last});
    CBaseTower& tower = FirstTower();
    tower.m_AvailableTargetModes.clear();
    tower.SetTargetMode(TargetMode::Last);
    CTowerUpgradeScreen_Phone& menu = Open(tower);
    Frames(menu, 12);
    Press(menu, "NextTargetMode");
    EXPECT_EQ(tower.GetTargetMode(), TargetMode::First);
    tower.m_AvailableTargetModes = {TargetMode::First, TargetMode::Close, TargetMode::Strong};
    Press(menu, "PrevTargetMode");
    EXPECT_EQ(tower.GetTargetMode(), TargetMode::Strong);
}

TEST_F(TowerUpgradeModePanelTest, TheModePanelFollowsTheTowersMode)
{
    struct SCase
    {
        const char* name;
        std::vector<uint32_t> definition;
        uint32_t mode;
        const char* box; // the mode box's name; null for none
        bool arrows;
        bool message;
        bool pops;
    };
    const std::vector<SCase> cases = {
        {"several modes", {TargetMode::First, TargetMode::Last}, TargetMode::First, "", true, true, true},
        {"only ManualActive: the set-target panel",
         {TargetMode::ManualActive},
         TargetMode::ManualActive,
         "SetManualTarget",
         false,
         true,
         true},
        {"a single AnyInRange: no panel",
         {TargetMode::AnyInRange},
         TargetMode::AnyInRange,
         nullptr,
         false,
         false,
         true},
        {"None: no panel and no pops", {TargetMode::First}, TargetMode::None, nullptr, false, false, false},
    };
    // All cases use the same tower, with its own list cleared so that the definition's modes
    // count. The definition is restored at the end of each pass, after that pass's menu has
    // closed.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefinitionModes modes(Info(), c.definition);
        CBaseTower& tower = FirstTower();
        tower.m_AvailableTargetModes.clear();
        // The mode is set apart from the list because the panel depends on both. In the last case
        // the definition offers First, yet the tower stands at None and shows neither panel,
        // message box nor pops.
        tower.SetTargetMode(c.mode);
        CTowerUpgradeScreen_Phone& menu = Open(tower);
        Frames(menu, 12);
        EXPECT_EQ(menu.GetModeBox() != nullptr, c.box != nullptr);
        // A missing box has already failed the check above, which does not stop the test, so the
        // name is read only when there is a box.
        if (c.box && menu.GetModeBox())
        {
            EXPECT_EQ(menu.GetModeBox()->GetName(), c.box);
        }
        EXPECT_EQ(menu.GetButton("NextTargetMode") != nullptr, c.arrows);
        EXPECT_EQ(menu.GetMessageBox()->IsVisible(), c.message);
        // The pops text may be absent altogether; null and hidden both count as not shown.
        EXPECT_EQ(menu.GetPopsText() != nullptr && menu.GetPopsText()->IsVisible(), c.pops);
        Press(menu, "Close");
        Frames(menu, 12);
    }
}

// The weapon type is changed before the menu opens, which then has a balance text and no pops
// text. Collecting at $0 raises no money event. With 30 in the bank it raises one event for 30,
// and the next frame shows $0 again.
TEST_F(TowerUpgradeModePanelTest, ABankTowerShowsItsBalanceAndCollectsOnlyWhatItHolds)
{
    CWeapon& bank = FirstWeapon();
    const uint32_t type = bank.Settings.WeaponType;
    bank.Settings.WeaponType = WeaponType::ZedezoBank;
    CTowerUpgradeScreen_Phone& menu = Open(FirstTower());
    Frames(menu, 12);
    ASSERT_TRUE(menu.GetBankText());
    EXPECT_EQ(menu.GetBankText()->GetText(), "$0");
    EXPECT_EQ(menu.GetPopsText(), nullptr);
    Press(menu, "CollectBalance");
    EXPECT_TRUE(given.empty());
    bank.BankMoney = 30;
    // The new balance reaches the text when the menu is processed.
    Frame(menu);
    EXPECT_EQ(menu.GetBankText()->GetText(), "$30");
    Press(menu, "CollectBalance");
    EXPECT_EQ(given, std::vector<uint32_t>{30});
    Frame(menu);
    EXPECT_EQ(menu.GetBankText()->GetText(), "$0");
    bank.Settings.WeaponType = type;
}

// A hand-aimed tower's reticule stands at its target point, turns small once path A reaches
// level 1 and goes in any other mode.
TEST_F(TowerUpgradeModePanelTest, TheReticuleMarksTheTargetAndTurnsSmallAtA1)
{
    DefinitionModes modes(Info(), {TargetMode::ManualActive});
    CBaseTower& tower = FirstTower();
    tower.m_AvailableTargetModes.clear();
    tower.SetTargetMode(TargetMode::ManualActive);
    tower.m_TargetPosition = {220.0f, 180.0f};
    CTowerUpgradeScreen_Phone& menu = Open(tower);
    Frames(menu, 12);
    const CCompoundSprite* reticule = menu.GetReticule();
    ASSERT_NE(reticule, nullptr);
    EXPECT_TRUE(reticule->IsVisible());
    EXPECT_EQ(reticule->GetXY(), tower.m_TargetPosition);
    EXPECT_EQ(menu.GetReticuleFile(), Pickers::LargeReticule);
    Press(menu, "FirstUpgrade");
    // The press raises path A from 0 to 1 and the reticule's file changes at once, with no frame
    // in between.
    EXPECT_EQ(menu.GetReticuleFile(), Pickers::SmallReticule);
    tower.SetTargetMode(TargetMode::First);
    // The mode was changed on the tower behind the menu's back and no frame follows, so the
    // reticule is updated by hand. The sprite fetched earlier is hidden, not replaced.
    menu.UpdateReticule();
    EXPECT_FALSE(reticule->IsVisible());
}

// A plane flying its path steps through the three path shapes both ways round, telling the
// partner the new index each time.
TEST_F(TowerUpgradeModePanelTest, AFollowPathPlaneWrapsThroughItsThreePathShapes)
{
    CBaseTower& ace = PlaceTower(160.0f, 220.0f, "ZedezoAce.tower");
    CAircraft* plane = world.registry->m_pTowerFactory->AddAircraft(&ace, "", "AcePlane");
    ASSERT_NE(plane, nullptr);
    ASSERT_EQ(plane->GetFlightMode(), FlightMode::FollowPath);
    // Starts from index 0, so that the first step back has to wrap to 2 and the step forward has
    // to wrap to 0 again.
    plane->SetFlightPath(0, false);
    CTowerUpgradeScreen_Phone& menu = Open(ace);
    Frames(menu, 12);
    ASSERT_TRUE(menu.GetButton("PrevFlightMode"));
    Press(menu, "PrevFlightMode");
    EXPECT_EQ(plane->GetFlightPathIndex(), 2);
    Press(menu, "NextFlightMode");
    EXPECT_EQ(plane->GetFlightPathIndex(), 0);
    ASSERT_EQ(Messages(), (std::vector<int32_t>{28, 28}));
    // Pairs a place in the message log with the path index it should carry: the first message
    // holds 2, the second 0. The aircraft is named by its own id, not by that of the tower it
    // belongs to.
    for (const auto& [sent, index] : {std::pair{0, 2}, std::pair{1, 0}})
    {
        const auto record = ReadCoopRecord<SOpponentFlightPathChanged>(game.m_SentNetworkMessageLog[sent]);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->AircraftId, plane->GetTowerId());
        EXPECT_EQ(record->Value, index);
    }
}

// The test tower's path A made four levels long, the last asking for a confirmation and bringing
// a hand-fired ability (PopAndAwe in slot 1), while a case runs.
class FourLevelsOnPathA
{
public:
    // Keeps copies of the four path-A fields it is about to change, taken in the initialiser list
    // before the body writes to them.
    explicit FourLevelsOnPathA(STowerInfo& info)
        : m_Info(info), m_Names(info.UpgradeNames[0]), m_Prices(info.UpgradePrices[0]),
          m_Gateways(info.UpgradeGateways[0]), m_Confirm(info.ConfirmLevel4FirstUpgrade)
    {
        // One name and one price for each of the four levels. Only the last name differs.
        info.UpgradeNames[0] = {"T_A1", "T_A1", "T_A1", "T_A4"};
        info.UpgradePrices[0] = {50, 50, 50, 50};
        info.UpgradeGateways[0].assign(4, info.UpgradeGateways[0].front());
        info.ConfirmLevel4FirstUpgrade = true;
    }
    // The definition belongs to the factory, so everything changed in it goes back here, also when
    // a test stops early.
    ~FourLevelsOnPathA()
    {
        m_Info.UpgradeNames[0] = m_Names;
        m_Info.UpgradePrices[0] = m_Prices;
        m_Info.UpgradeGateways[0] = m_Gateways;
        m_Info.ConfirmLevel4FirstUpgrade = m_Confirm;
    }

private:
    STowerInfo& m_Info;
    std::vector<std::string> m_Names;
    std::vector<uint32_t> m_Prices;
    std::vector<STowerUpgradeGateway> m_Gateways;
    bool m_Confirm;
};

// The fourth path-A upgrade asks first; the answer yes buys it and the new ability joins the row.
TEST_F(TowerUpgradeModePanelTest, YesToTheLevelFourConfirmationBuysAndRebuildsTheAbilityRow)
{
    FourLevelsOnPathA path(Info());
    CBaseTower& tower = PlaceTower(160.0f, 220.0f);
    // Raises path A to level 3 directly, without paying, so the purchase below is the fourth level
    // and cash is still untouched when it is read.
    for (int level = 0; level < 3; ++level)
        tower.RaiseUpgradeLevel(0);
    CTowerUpgradeScreen_Phone& menu = Open(tower);
    Frames(menu, 12);
    ASSERT_EQ(menu.GetShownStatus(0), eUpgradeAvailable);
    EXPECT_FALSE(menu.GetAbilityRow()->IsVisible());
    const double cash = game.GetGameProfile()->m_Cash;

    Press(menu, "FirstUpgrade");
    EXPECT_NE(menu.FindChildScreen("GenericConfirmationScreen"), nullptr);
    EXPECT_EQ(tower.GetUpgradeLevel(0), 3) << "nothing bought before the answer";
    EXPECT_EQ(game.GetGameProfile()->m_Cash, cash);

    // Stands in for the yes button of the confirmation screen. It is a fresh button with nothing
    // but that name, so the menu must recognise the answer by name.
    CSpriteButton yes(&world.input, "GenericConfirmYes", nullptr, false, 0.0f, 0.0f);
    SButtonCB callback{};
    menu.ButtonPressed(&yes, callback);
    EXPECT_EQ(tower.GetUpgradeLevel(0), 4);
    EXPECT_EQ(game.GetGameProfile()->m_Cash, cash - 50.0);
    // The ability row was hidden at level 3; the purchase alone, with no further frame, fills it
    // with one item and shows it.
    EXPECT_EQ(menu.GetAbilityRow()->GetItemCount(), 1);
    EXPECT_TRUE(menu.GetAbilityRow()->IsVisible());
}

// A firm press held on the selected tower fires its ability from inside the menu, once, and
// tells the partner.
TEST_F(TowerUpgradeModePanelTest, AFirmPressInsideTheMenuFiresTheTowersAbilityOnce)
{
    // Puts time under the test's control, so the hold is made by advancing the clock and not by
    // waiting.
    CSyntheticClock clock(10.0);
    CBaseTower& mortar = PlaceTower(160.0f, 220.0f, "MortarTower.tower");
    CWeapon* ability = nullptr;
    // Searches the slots for a hand-fired weapon. A slot may be empty, hence the null check; with
    // several matches the last one is kept.
    for (size_t i = 0; i < mortar.GetWeaponSlotCount(); ++i)
        if (CWeapon* weapon = mortar.GetWeaponSlot(i)->GetWeapon(); weapon && weapon->Settings.ManuallyFired)
            ability = weapon;
    ASSERT_NE(ability, nullptr);
    CTowerUpgradeScreen_Phone& menu = Open(mortar);
    Frames(menu, 12);
    ASSERT_TRUE(menu.IsSlideResting());
    ASSERT_FALSE(IsClosed(menu));

    // Pressed exactly where the tower stands, with 4.0 as the last argument where Tap gives 1.0:
    // that is the firm press. The clock then moves on 0.2 s while the same touch shifts by one
    // point, so it counts as held.
    world.input.TouchBegan(0, 2, 0, 160.0f, 220.0f, 4.0f);
    Frame(menu);
    clock.Advance(0.2);
    world.input.TouchMoved(0, 2, 0, 161.0f, 220.0f, 4.0f);
    Frame(menu);
    EXPECT_NE(ability->GetState(), CWeapon::STATE_READY);
    // Makes the ability ready again while the finger is still down. If the held touch could fire
    // twice, the next frame would do it, and a second message 29 would follow.
    ability->SetReady();
    Frame(menu);
    EXPECT_EQ(ability->GetState(), CWeapon::STATE_READY) << "one press fires once";
    EXPECT_EQ(Messages(), std::vector<int32_t>{29});
}
} // namespace

namespace
{
// Outlives the game world, whose menus leave it as they go.
struct LevelUpStore
{
    // Kept in a base class and not as a member of the fixture. Bases are destroyed in reverse
    // order, and this one is listed first, so the store goes after the base fixture and its world.
    // A member of the derived fixture would go before them.
    CStoreInterface store;
};

// The menu over a store that takes payments and the game's own store delegate.
class TowerLevelUpPurchaseTest : protected LevelUpStore, public TowerUpgradeScreenTest
{
protected:
    // Connects three parties: the game gets the store by pointer, the store gets grants as its
    // delegate, and the product list tells the store what can be bought. m_PlatformProductID is
    // the id the last test later passes to GrantProduct.
    TowerLevelUpPurchaseTest()
    {
        game.m_pStore = &store;
        store.AddDelegate(&grants);
        store.SetProductList({{.m_ProductID = "TowerMaxRank",
                               .m_PlatformProductID = "zlt5towerlevelup",
                               .m_DefaultPrice = "0.99",
                               .m_LocalPrice = "",
                               .m_Title = "",
                               .m_Description = "",
                               .m_CurrencyCode = "",
                               .m_PriceDigits = "",
                               .m_Number = 8,
                               .m_bConsumable = true,
                               .m_bSubscription = false,
                               .m_bRestorable = false}});
    }
    // Runs while both still exist: grants is a member and goes after this body, and the store in
    // the first base goes later still.
    ~TowerLevelUpPurchaseTest() override { store.RemoveDelegate(&grants); }
    // Refreshes first, because the tests change the profile, the store or the tower without
    // telling the menu. An enabled button and a visible label are both needed for true.
    bool Offered(CTowerUpgradeScreen_Phone& menu)
    {
        menu.RefreshAll();
        return !menu.GetUnlockUpgradesButton()->IsDisabled() && menu.GetUnlockUpgradesLabel()->IsVisible();
    }
    CPlayerProfileV1& Profile() { return *world.registry->m_pPlayerProfile; }

    // Declared before grants, whose initialiser uses it.
    bool saveProfile = false;
    CGameServiceReactions grants{*world.registry, nullptr, saveProfile};
};
} // namespace

// The level-up is offered for an upgradable tower of the player's own game while the store takes
// payments; never in co-op, for agents, without upgrades, once the last level-up is the player's or
// for a tower fired by hand.
TEST_F(TowerLevelUpPurchaseTest, TheLevelUpIsOfferedOnlyWhereItCanBeGranted)
{
    // Starts from a state in which the level-up is offered, then breaks one condition at a time
    // and restores it before the next, so each refusal has a single cause.
    CBaseTower& tower = PlaceTower(300.0f, 250.0f);
    CTowerUpgradeScreen_Phone& menu = Open(tower);
    Frames(menu, 12);
    ASSERT_NE(menu.GetUnlockUpgradesButton(), nullptr);
    ASSERT_TRUE(Offered(menu));

    store.m_bPurchasesEnabled = false;
    EXPECT_FALSE(Offered(menu));
    store.m_bPurchasesEnabled = true;
    game.m_bCoopGame = true;
    EXPECT_FALSE(Offered(menu));
    game.m_bCoopGame = false;
    tower.m_Properties.IsAgent = true;
    EXPECT_FALSE(Offered(menu));
    tower.m_Properties.IsAgent = false;
    Profile().UnlockTowerLevelUp(tower.m_TowerType, 1, 3);
    EXPECT_FALSE(Offered(menu));
    Profile().UnlockedTowerLevelUps.clear();
    STowerInfo& info = *world.registry->m_pTowerFactory->GetTowerInfo(tower.m_TowerType);
    const auto names = info.UpgradeNames;
    // Empties the names in the shared definition, which leaves the tower without upgrades; the
    // saved copy goes back right after the check.
    info.UpgradeNames = {};
    EXPECT_FALSE(Offered(menu));
    info.UpgradeNames = names;
    // Confirms that all earlier changes have been undone, so the refusal below can only come from
    // the hand-fired weapon.
    ASSERT_TRUE(Offered(menu));
    CWeapon* weapon = tower.GetWeaponSlot(0) ? tower.GetWeaponSlot(0)->GetWeapon() : nullptr;
    ASSERT_NE(weapon, nullptr);
    weapon->Settings.ManuallyFired = true;
    EXPECT_FALSE(Offered(menu));
}

// A store that is not ready, "BuyNo" and a purchase that does not go through all forget the
// tower; a store that never answers lets the game go on after the wait, and its late answer is
// still granted to the tower.
TEST_F(TowerLevelUpPurchaseTest, TheTowerIsForgottenUnlessBoughtAndALateAnswerStillGrants)
{
    CBaseTower& tower = PlaceTower(300.0f, 250.0f);
    CTowerUpgradeScreen_Phone& menu = Open(tower);
    Frames(menu, 12);
    Press(menu, CTowerUpgradeScreen_Phone::UnlockUpgradesName);
    EXPECT_EQ(Profile().pendingLevelUpTower, 0u) << "the store is not ready";

    // Set by hand to stand for a purchase under way, since the press above left nothing pending.
    Profile().pendingLevelUpTower = tower.m_TowerType;
    SButtonCB callback{};
    CSpriteButton no(&world.input, "BuyNo", nullptr, false, 0.0f, 0.0f);
    menu.ButtonPressed(&no, callback);
    EXPECT_EQ(Profile().pendingLevelUpTower, 0u);

    Profile().pendingLevelUpTower = tower.m_TowerType;
    // A started transaction halts the game and leaves the load unfinished. Cancelling releases the
    // halt and clears the pending tower.
    menu.TransactionStarted();
    EXPECT_TRUE(game.IsHalted());
    EXPECT_FALSE(menu.IsLoadFinished());
    menu.ProductPurchaseCancelled("Cancelled");
    EXPECT_FALSE(game.IsHalted());
    EXPECT_EQ(Profile().pendingLevelUpTower, 0u);

    Profile().pendingLevelUpTower = tower.m_TowerType;
    menu.TransactionStarted();
    // Stands for the end of the wait. The game resumes, but the purchase stays unfinished and the
    // pending tower is kept, because a late grant has no other word of which tower it is for.
    menu.OnTransitionDone();
    EXPECT_FALSE(game.IsHalted());
    EXPECT_FALSE(menu.IsPurchaseFinished());
    // The store's late answer reaches the delegate, which unlocks the level-up for the pending
    // tower type and then clears it. The menu marks the purchase finished, and with the last
    // level-up owned the offer is gone.
    store.GrantProduct("zlt5towerlevelup");
    EXPECT_TRUE(menu.IsPurchaseFinished());
    EXPECT_TRUE(Profile().IsTowerLevelUpUnlocked(tower.m_TowerType, 1, 3));
    EXPECT_EQ(Profile().pendingLevelUpTower, 0u);
    EXPECT_FALSE(Offered(menu));
}
