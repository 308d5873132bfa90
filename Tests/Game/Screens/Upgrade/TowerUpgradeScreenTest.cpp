#include "Game/Screens/Upgrade/TowerUpgradeScreen_Phone.h"

#include "BaseApplication/GameTime.h"
#include "Events/Observer.h"
#include "Game/Events/WeaponEvents.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Upgrade/TowerUpgradeInfoBox.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/GameScreenWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr float Step = 1.0f / 60.0f;

// A game on the test pack's TestMap (500 cash, a TestTower of the map at (100, 100) that cannot be
// sold) with the upgrade menu
// opened on a tower as the HUD opens it, co-op messages captured.
class TowerUpgradeScreenTest : public testing::Test, public CObserver<CTowerSoldEvent>
{
protected:
    TowerUpgradeScreenTest() : game(world.Open(GameScreenWorld::Packet(StandardGame)))
    {
        CObserver<CTowerSoldEvent>::Subscribe(&world.events);
        game.m_bNetworkEventsOn = true;
    }
    ~TowerUpgradeScreenTest() override { CObserver<CTowerSoldEvent>::Unsubscribe(&world.events); }
    void HandleEvent(CTowerSoldEvent* event) override { sold.push_back(event->Tower); }

    CBaseTower& PlaceTower(float x, float y)
    {
        CBaseTower* tower =
            world.registry->m_pTowerFactory->InstantiateByName("TestTower.tower", 0).release();
        tower->SetXY(x, y);
        Towers().Add(tower);
        return *tower;
    }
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
    void Frames(CTowerUpgradeScreen_Phone& menu, int count)
    {
        for (int i = 0; i < count && !IsClosed(menu); ++i)
            Frame(menu);
    }
    void Tap(CTowerUpgradeScreen_Phone& menu, float x, float y)
    {
        world.input.TouchBegan(0, 7, 0, x, y, 1.0f);
        Frame(menu);
        world.input.TouchEnded(0, 7, 0, x, y);
        Frame(menu);
    }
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
    std::vector<int32_t> Messages() const
    {
        std::vector<int32_t> messages;
        for (const CNetworkMessage& sent : game.m_SentNetworkMessageLog)
            messages.push_back(PeekCoopMessageNumber(sent));
        return messages;
    }
    CTowerManager& Towers() { return *world.registry->m_pTowerManager; }
    CBaseTower& FirstTower() { return *Towers().GetLiveTowers().front(); }

    GameScreenWorld world;
    CGameScreen& game;
    std::vector<CBaseTower*> sold;
};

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
        Frames(menu, 12);
        EXPECT_TRUE(menu.IsSlideResting());
        EXPECT_EQ(menu.GetSlideValue(), 1.0f);
        Press(menu, "Close");
        Frames(menu, 12);
        EXPECT_TRUE(IsClosed(menu));
    }
}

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
    EXPECT_EQ(soldMessage->TowerId, tower.GetTowerId());
    Frames(menu, 12);
    EXPECT_TRUE(IsClosed(menu));
}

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
    Frame(menu);
    // The test tower has one upgrade a path.
    EXPECT_EQ(menu.GetShownStatus(0), eUpgradeMaxed);
    EXPECT_FALSE(menu.GetNameText(0)->GetText().empty() && menu.GetPriceText(0)->IsVisible());
    EXPECT_FALSE(menu.GetPriceText(0)->IsVisible());
}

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
    EXPECT_EQ(menu.GetMessageBox()->GetDisplayTimer(), 2.0f);
    Press(menu, "PrevTargetMode");
    EXPECT_EQ(tower.GetTargetMode(), TargetMode::Strong);
    ASSERT_EQ(Messages(), (std::vector<int32_t>{27, 27}));
    const auto modeMessage = ReadCoopRecord<SOpponentTowerTargetModeChanged>(game.m_SentNetworkMessageLog[1]);
    ASSERT_TRUE(modeMessage);
    EXPECT_EQ(modeMessage->TowerId, tower.GetTowerId());
    EXPECT_EQ(modeMessage->Mode, static_cast<int32_t>(TargetMode::Strong));

    SCOPED_TRACE("a mode missing from the list does nothing");
    tower.SetTargetMode(TargetMode::Submerge);
    Press(menu, "NextTargetMode");
    EXPECT_EQ(tower.GetTargetMode(), TargetMode::Submerge);
}

TEST_F(TowerUpgradeScreenTest, TheInfoButtonTogglesTheBoxes)
{
    CTowerUpgradeScreen_Phone& menu = Open(FirstTower());
    Frames(menu, 12);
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
    Frames(menu, 30);
    EXPECT_EQ(reference.GetState(), CTowerUpgradeInfoBox::Out);
    Press(menu, "Info");
    EXPECT_FALSE(menu.IsInfoShown());
    EXPECT_EQ(reference.GetState(), CTowerUpgradeInfoBox::SlidingBack);
    {
        SCOPED_TRACE("with info off, a press while a box is out only hides");
        Frames(menu, 30);
        reference.Show(2.0f);
        Press(menu, "Info");
        EXPECT_FALSE(menu.IsInfoShown());
        EXPECT_EQ(reference.GetState(), CTowerUpgradeInfoBox::SlidingBack);
    }
}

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
    DefinitionModes(STowerInfo& info, std::vector<uint32_t> modes) : m_Info(info), m_Saved(info.TargetModes)
    {
        info.TargetModes = std::move(modes);
    }
    ~DefinitionModes() { m_Info.TargetModes = m_Saved; }

private:
    STowerInfo& m_Info;
    std::vector<uint32_t> m_Saved;
};

class TowerUpgradeModePanelTest : public TowerUpgradeScreenTest, public CObserver<CGiveMoneyEvent>
{
protected:
    TowerUpgradeModePanelTest() { CObserver<CGiveMoneyEvent>::Subscribe(&world.events); }
    ~TowerUpgradeModePanelTest() override { CObserver<CGiveMoneyEvent>::Unsubscribe(&world.events); }
    void HandleEvent(CGiveMoneyEvent* event) override { given.push_back(event->Amount); }
    using TowerUpgradeScreenTest::HandleEvent;

    STowerInfo& Info() { return *world.registry->m_pTowerFactory->GetTowerInfo(FirstTower().m_TowerType); }
    CWeapon& FirstWeapon() { return *FirstTower().GetWeaponSlot(0)->GetWeapon(); }

    std::vector<uint32_t> given;
};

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
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefinitionModes modes(Info(), c.definition);
        CBaseTower& tower = FirstTower();
        tower.m_AvailableTargetModes.clear();
        tower.SetTargetMode(c.mode);
        CTowerUpgradeScreen_Phone& menu = Open(tower);
        Frames(menu, 12);
        EXPECT_EQ(menu.GetModeBox() != nullptr, c.box != nullptr);
        if (c.box && menu.GetModeBox())
        {
            EXPECT_EQ(menu.GetModeBox()->GetName(), c.box);
        }
        EXPECT_EQ(menu.GetButton("NextTargetMode") != nullptr, c.arrows);
        EXPECT_EQ(menu.GetMessageBox()->IsVisible(), c.message);
        EXPECT_EQ(menu.GetPopsText() != nullptr && menu.GetPopsText()->IsVisible(), c.pops);
        Press(menu, "Close");
        Frames(menu, 12);
    }
}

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
    Frame(menu);
    EXPECT_EQ(menu.GetBankText()->GetText(), "$30");
    Press(menu, "CollectBalance");
    EXPECT_EQ(given, std::vector<uint32_t>{30});
    Frame(menu);
    EXPECT_EQ(menu.GetBankText()->GetText(), "$0");
    bank.Settings.WeaponType = type;
}
} // namespace
