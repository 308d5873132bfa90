#include "Game/Screens/CoopMessageReactions.h"

#include "BaseApplication/GameTime.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/RoundFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Objects/Weapons/WeaponTasks/PuffetTaskWorld.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/OverclockTowerTask.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Platform/Core.h"
#include "Support/GameScreenWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A co-op game on the test pack's TestMap (a TestTower of the local player at (100, 100)), fed
// the partner's messages as the translator delivers them.
class CoopMessageReactionsTest : public testing::Test
{
protected:
    CoopMessageReactionsTest() : game(world.Open(CoopPacket(0)))
    {
        game.m_pSentNetworkMessages = &sent;
        SetNetworkEventsEnabled(true);
    }
    static SGameScreenPacket CoopPacket(int32_t side)
    {
        SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
        packet.isCoop = true;
        packet.localPlayerIndex = side;
        return packet;
    }
    void SetSide(int32_t side)
    {
        game.m_Packet.localPlayerIndex = side;
        game.GetGameProfile()->m_LocalPlayerIndex = side;
    }
    template <typename R> bool Receive(const R& record)
    {
        return NetworkMessageTranslator(&world.events, GameEventMessageOf(record));
    }
    CTowerManager& Towers() { return *world.registry->m_pTowerManager; }
    CVec2 Centre() const
    {
        const SPlayArea area = game.GetMap()->GetPlayArea();
        return {(area.MinX + area.MaxX) * 0.5f, (area.MinY + area.MaxY) * 0.5f};
    }
    CBaseTower* PartnerTowerAt(const CVec2& offset, int32_t id)
    {
        Receive(SOpponentBuiltATower{.TowerId = id,
                                     .TowerType = TowerType::TestTower,
                                     .X = offset.x,
                                     .Y = offset.y,
                                     .Seed = 5,
                                     .ActivationTime = -1.0,
                                     .AircraftIds = {}});
        return Towers().FindTimedTowerById(id);
    }
    // A partner tower whose build time has come.
    CBaseTower& LivePartnerTowerAt(const CVec2& offset, int32_t id)
    {
        CBaseTower* tower = PartnerTowerAt(offset, id);
        EXPECT_NE(tower, nullptr);
        Towers().RemoveTimed(tower);
        Towers().Add(tower);
        return *tower;
    }
    template <typename R> std::optional<R> LastSent()
    {
        return sent.empty() ? std::nullopt : ReadCoopRecord<R>(sent.back());
    }
    template <typename R> size_t CountSent() const
    {
        return static_cast<size_t>(std::count_if(sent.begin(), sent.end(), [](const CNetworkMessage& message)
                                                 { return ReadCoopRecord<R>(message).has_value(); }));
    }
    // Plays the game's steps until the round manager leaves the round or its round is over and
    // no longer running; false when neither comes.
    bool PlayOutRound()
    {
        CRoundManager& rounds = *world.registry->m_pRoundManager;
        const int32_t round = rounds.GetRoundNumber();
        for (int step = 0; step < 3000; ++step)
        {
            game.ProcessGame(CGameScreen::DefaultTickLength);
            if (rounds.GetRoundNumber() != round || !rounds.IsRoundRunning())
                return true;
        }
        return false;
    }
    size_t PuffetsOut() const { return world.registry->m_pPuffetManager->GetObjects().size(); }

    GameScreenWorld world;
    CGameScreen& game;
    std::vector<CNetworkMessage> sent;
};
} // namespace

// Each device lays the map out for its own screen: the offset is from its own play area's centre.
TEST(CoopPartnerTowerTest, APartnerTowerLandsAtTheCentreOfThePlayAreaOnEveryWidth)
{
    std::vector<CVec2> centres;
    for (const int32_t width : {480, 568})
    {
        SCOPED_TRACE(width);
        GameScreenWorld world;
        CScreenInfo::GetInstance()->width = width;
        SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
        packet.isCoop = true;
        packet.localPlayerIndex = 1;
        CGameScreen& game = world.Open(packet);
        std::vector<CNetworkMessage> sent;
        game.m_pSentNetworkMessages = &sent;
        NetworkMessageTranslator(&world.events,
                                 GameEventMessageOf(SOpponentBuiltATower{.TowerId = 9001,
                                                                         .TowerType = TowerType::TestTower,
                                                                         .Seed = 0,
                                                                         .ActivationTime = -1.0,
                                                                         .AircraftIds = {}}));
        const CBaseTower* tower = world.registry->m_pTowerManager->FindTimedTowerById(9001);
        ASSERT_NE(tower, nullptr);
        const SPlayArea area = game.GetMap()->GetPlayArea();
        centres.emplace_back((area.MinX + area.MaxX) * 0.5f, (area.MinY + area.MaxY) * 0.5f);
        EXPECT_EQ(tower->GetXY(), centres.back());
        EXPECT_EQ(tower->m_PlayerSlot, 0);
        EXPECT_EQ(tower->GetRandomSeed(), 1u) << "seed 0";
        EXPECT_TRUE(sent.empty()) << "only the host confirms";
    }
    EXPECT_NE(centres[0], centres[1]) << "the two widths lay the map out differently";
}

// The partner's aircraft stand on its tower under the building animation, with the partner's
// ids, and take off with it at its build time.
TEST_F(CoopMessageReactionsTest, APartnerTowersAircraftWaitWithItUntilItIsBuilt)
{
    SetSide(1);
    Receive(SOpponentBuiltATower{.TowerId = 9010,
                                 .TowerType = TowerType::HeliPilot,
                                 .X = 40.0f,
                                 .Y = 20.0f,
                                 .Seed = 9,
                                 .ActivationTime = 3.0,
                                 .AircraftIds = {9011}});
    CBaseTower* tower = Towers().FindTimedTowerById(9010);
    ASSERT_NE(tower, nullptr);
    CAircraftManager& aircraft = *world.registry->m_pAircraftManager;
    ASSERT_EQ(tower->GetChildTowers().size(), 1u);
    CBaseTower* heli = tower->GetChildTowers().front();
    EXPECT_EQ(heli->GetTowerId(), 9011);
    EXPECT_EQ(heli->GetXY(), tower->GetXY());
    EXPECT_EQ(heli->GetAngle(), 90.0f);
    EXPECT_EQ(heli->GetRandomSeed(), 9u);
    EXPECT_TRUE(aircraft.GetPendingTowers().empty());
    EXPECT_EQ(aircraft.FindTimedTowerById(9011), heli);

    game.GetGameProfile()->m_TimePlayed = 3.0;
    world.registry->ProcessGameObjects(GameTime{});
    EXPECT_EQ(Towers().FindTowerById(9010), tower);
    EXPECT_EQ(aircraft.FindTowerById(9011), heli);
    EXPECT_TRUE(aircraft.GetTimedTowers().empty());
}

TEST_F(CoopMessageReactionsTest, TheHostRefusesABlockedSpotAndThePartnerIsRefunded)
{
    const CBaseTower* own = Towers().GetLiveTowers().front();
    const CVec2 blocked = own->GetXY() - Centre();
    EXPECT_EQ(PartnerTowerAt(blocked, 9002), nullptr);
    const std::optional<SOpponentConfirmBuiltATower> answer = LastSent<SOpponentConfirmBuiltATower>();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->TowerId, 9002);
    EXPECT_FALSE(answer->Ok);

    // The guest's side of it: its waiting tower, paid in cash, in inventory or by an agent.
    SetSide(1);
    struct SCase
    {
        const char* name;
        uint32_t moneySpent;
        bool agent;
        double cashAfter;
        uint32_t inventoryAfter;
        uint32_t agentsBack;
    };
    const SCase cases[] = {{"cash", 100, false, 600.0, 0, 0},
                           {"game inventory", 0, false, 500.0, 1, 0},
                           {"agent", 100, true, 500.0, 0, 1}};
    CPlayerProfileV1& profile = *world.registry->m_pPlayerProfile;
    int32_t id = 1;
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        game.GetGameProfile()->m_Cash = 500.0;
        game.GetGameProfile()->m_Inventory.clear();
        const uint32_t agentsBefore = profile.GetTowerInventoryCount(TowerType::TestTower);
        auto* tower = world.registry->m_pTowerFactory->InstantiateByName("TestTower.tower", 1).release();
        tower->m_MoneySpent = row.moneySpent;
        tower->m_Properties.IsAgent = row.agent;
        tower->SetTowerId(id);
        Towers().AddTimed(tower, -1.0f);
        Receive(SOpponentConfirmBuiltATower{id++, 0.0, false});
        EXPECT_EQ(game.GetGameProfile()->m_Cash, row.cashAfter);
        EXPECT_EQ(game.GetGameProfile()->m_Inventory.size(), row.inventoryAfter);
        EXPECT_EQ(profile.GetTowerInventoryCount(TowerType::TestTower), agentsBefore + row.agentsBack);
        EXPECT_TRUE(tower->IsDying());
    }
}

TEST_F(CoopMessageReactionsTest, SeedsFollowTheModulusRule)
{
    EXPECT_EQ(CCoopMessageReactions::RandomSeedOf(0), 1u);
    EXPECT_EQ(CCoopMessageReactions::RandomSeedOf(2147483647u), 1u);
    EXPECT_EQ(CCoopMessageReactions::RandomSeedOf(2147483648u), 1u);
    EXPECT_EQ(CCoopMessageReactions::RandomSeedOf(12345u), 12345u);
    // A partner's tower keeps the value it was sent as its seed base.
    SetSide(1);
    Receive(SOpponentBuiltATower{.TowerId = 77,
                                 .TowerType = TowerType::TestTower,
                                 .X = -40.0f,
                                 .Y = 40.0f,
                                 .Seed = 2147483648u,
                                 .ActivationTime = 0.5,
                                 .AircraftIds = {}});
    const CBaseTower* tower = Towers().FindTimedTowerById(77);
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->GetRandomSeed(), 1u);
    EXPECT_EQ(tower->GetSeedBase(), 2147483648u);
}

// Path A of four levels here: (3, 1) on a tower at (1, 0) buys A2, A3 and B1, and a level past the
// top stops at 4.
TEST_F(CoopMessageReactionsTest, UpgradesCatchUpToTheAskedLevelsAndPayEachPrice)
{
    STowerInfo& info = *world.registry->m_pTowerFactory->GetInfo("TestTower.tower");
    const auto savedNames = info.UpgradeNames[0];
    const auto savedPrices = info.UpgradePrices[0];
    info.UpgradeNames[0] = {"T_A1", "T_A1", "T_A1", "T_A1"};
    info.UpgradePrices[0] = {50, 60, 70, 80};
    SetSide(1);
    CBaseTower* tower = PartnerTowerAt({-60.0f, 40.0f}, 9005);
    ASSERT_NE(tower, nullptr);
    ASSERT_TRUE(Towers().UpgradeTower(tower, 0, true));
    const uint32_t spent = tower->m_MoneySpent;
    Receive(SOpponentUpgradedATower{9005, 3, 1, 0});
    EXPECT_EQ(tower->GetUpgradeLevel(0), 3);
    EXPECT_EQ(tower->GetUpgradeLevel(1), 1);
    EXPECT_EQ(tower->m_MoneySpent, spent + 60 + 70 + 50);
    Receive(SOpponentUpgradedATower{9005, 9, 1, 0});
    EXPECT_EQ(tower->GetUpgradeLevel(0), 4);
    EXPECT_EQ(tower->m_MoneySpent, spent + 60 + 70 + 50 + 80);
    info.UpgradeNames[0] = savedNames;
    info.UpgradePrices[0] = savedPrices;
}

// The host's round start shares the seed its generated rounds come from and the calendar second,
// which seeds its towers; on the synthetic clock that second is the same in every run.
TEST_F(CoopMessageReactionsTest, TheHostsRoundStartSharesItsRoundSeedAndSeedsItsTowersByTheCalendar)
{
    const CSyntheticClock clock(100.5);
    world.registry->m_pRoundFactory->SetSeed(777);
    game.StartNextRound(false);
    const std::optional<SHostStartingARound> start = LastSent<SHostStartingARound>();
    ASSERT_TRUE(start);
    const int64_t second = CSyntheticClock::CalendarStart + 100;
    EXPECT_EQ(start->RoundSeed, 777);
    EXPECT_EQ(start->TowerSeed, second);
    ASSERT_FALSE(Towers().GetLiveTowers().empty());
    for (const CBaseTower* tower : Towers().GetLiveTowers())
        EXPECT_EQ(tower->GetRandomSeed(), CCoopMessageReactions::RandomSeedOf(static_cast<uint32_t>(second)));
}

// Before the first round neither side has completed one: the joiner's request starts round 1, and
// each side takes the other's round start. Later a partner behind the host holds the next round.
TEST_F(CoopMessageReactionsTest, TheFirstRoundStartsOnRequestAndALaterOneWaitsForThePartner)
{
    Receive(SOpponentLoaded{});
    EXPECT_TRUE(game.IsPartnerCaughtUp());
    Receive(SRequestStartRound{1});
    ASSERT_TRUE(LastSent<SHostStartingARound>()) << "the host started round 1";
    EXPECT_EQ(world.registry->m_pRoundManager->GetRoundNumber(), 1);
    EXPECT_FALSE(game.IsPartnerCaughtUp()) << "the partner has not completed round 1";
    Receive(SOpponentRoundComplete{1});
    EXPECT_TRUE(game.IsPartnerCaughtUp());
}

// Without a pause between rounds the host starts its next round as its round ends and tells the
// guest; the guest's request for the next round, whether it comes before the host's round has
// ended or after the host has started the next one, starts nothing more.
TEST_F(CoopMessageReactionsTest, WithoutAPauseTheHostStartsItsNextRoundAtOnceAndOnlyOnce)
{
    game.GetGameRules()->PauseBetweenRounds = false;
    CRoundManager& rounds = *world.registry->m_pRoundManager;
    Receive(SOpponentLoaded{});
    Receive(SRequestStartRound{0});
    ASSERT_EQ(rounds.GetRoundNumber(), 1);
    Receive(SOpponentRoundComplete{1});
    Receive(SRequestStartRound{1});
    EXPECT_EQ(rounds.GetRoundNumber(), 1) << "the guest ended round 1 first";
    EXPECT_EQ(CountSent<SHostStartingARound>(), 1u);
    ASSERT_TRUE(PlayOutRound());
    EXPECT_EQ(rounds.GetRoundNumber(), 2);
    EXPECT_TRUE(rounds.IsRoundRunning());
    EXPECT_EQ(CountSent<SOpponentRoundComplete>(), 1u);
    EXPECT_EQ(CountSent<SHostStartingARound>(), 2u) << "rounds 1 and 2";

    Receive(SOpponentRoundComplete{1});
    Receive(SRequestStartRound{1});
    EXPECT_EQ(rounds.GetRoundNumber(), 2);
    EXPECT_EQ(CountSent<SHostStartingARound>(), 2u);
}

// Without a pause between rounds the guest ends its round once, asks the host for the next and
// plays the host's start with puffets still on the track; a start that comes while the guest is
// still in its round is played as that round ends, without asking.
TEST_F(CoopMessageReactionsTest, WithoutAPauseTheGuestEndsEachRoundOnceAndPlaysTheHostsNext)
{
    game.GetGameRules()->PauseBetweenRounds = false;
    SetSide(1);
    CRoundManager& rounds = *world.registry->m_pRoundManager;
    const SHostStartingARound start{.RoundSeed = 3, .TowerSeed = 11, .HostTime = 0.0};
    Receive(SOpponentLoaded{});
    Receive(start);
    ASSERT_EQ(rounds.GetRoundNumber(), 1);
    ASSERT_TRUE(PlayOutRound());
    EXPECT_EQ(rounds.GetRoundNumber(), 1);
    EXPECT_EQ(CountSent<SRequestStartRound>(), 1u);
    for (int step = 0; step < 20; ++step)
        game.ProcessGame(CGameScreen::DefaultTickLength);
    EXPECT_EQ(CountSent<SOpponentRoundComplete>(), 1u) << "the round ends once";
    EXPECT_EQ(CountSent<SRequestStartRound>(), 1u);

    ASSERT_GT(PuffetsOut(), 0u);
    Receive(SOpponentRoundComplete{1});
    Receive(start);
    ASSERT_EQ(rounds.GetRoundNumber(), 2);
    EXPECT_TRUE(rounds.IsRoundRunning());

    LogCapture log;
    Receive(SOpponentRoundComplete{2});
    Receive(start);
    EXPECT_EQ(rounds.GetRoundNumber(), 2) << "held until this round ends";
    EXPECT_TRUE(log.Lines().empty());
    ASSERT_TRUE(PlayOutRound());
    EXPECT_EQ(rounds.GetRoundNumber(), 3);
    EXPECT_TRUE(rounds.IsRoundRunning());
    EXPECT_EQ(CountSent<SOpponentRoundComplete>(), 2u);
    EXPECT_EQ(CountSent<SRequestStartRound>(), 1u) << "the held start needs no request";
}

// A start the guest held when its game restarts belongs to the old game: the restarted game
// holds none, so its first round cannot be followed at once by the old game's second.
TEST_F(CoopMessageReactionsTest, ARestartForgetsAHeldRoundStartOfTheHost)
{
    game.GetGameRules()->PauseBetweenRounds = false;
    SetSide(1);
    CRoundManager& rounds = *world.registry->m_pRoundManager;
    const SHostStartingARound start{.RoundSeed = 3, .TowerSeed = 11, .HostTime = 0.0};
    Receive(SOpponentLoaded{});
    Receive(start);
    Receive(SOpponentRoundComplete{1});
    Receive(start);
    ASSERT_EQ(rounds.GetRoundNumber(), 1) << "the second start is held";

    game.RestartGame();
    EXPECT_EQ(rounds.GetRoundNumber(), 0);
    EXPECT_FALSE(game.m_pCoopReactions->StartHeldHostRound()) << "nothing is held after the restart";
    EXPECT_EQ(rounds.GetRoundNumber(), 0);
}

// A guest whose host is lost in a game without a pause asks the vanished host for its next round
// as its round ends and waits, the start button held; once it plays on alone nothing starts a
// round by itself, the start button no longer waits, and its press starts the next round, whose
// end leaves the button free.
TEST_F(CoopMessageReactionsTest, WithoutAPauseAGuestThatLostItsHostStartsItsNextRoundByTheStartButton)
{
    game.GetGameRules()->PauseBetweenRounds = false;
    SetSide(1);
    CRoundManager& rounds = *world.registry->m_pRoundManager;
    auto* hud = dynamic_cast<CGameHudScreen_Phone*>(game.GetHud());
    ASSERT_NE(hud, nullptr);
    CSpriteButton* start = hud->GetButton("StartRound");
    ASSERT_NE(start, nullptr);
    Receive(SOpponentLoaded{});
    Receive(SHostStartingARound{.RoundSeed = 3, .TowerSeed = 11, .HostTime = 0.0});
    ASSERT_EQ(rounds.GetRoundNumber(), 1);
    world.events.SendEvent(CDisconnectGameEvent("gone"));
    ASSERT_TRUE(PlayOutRound());
    EXPECT_EQ(rounds.GetRoundNumber(), 1);
    EXPECT_EQ(CountSent<SRequestStartRound>(), 1u) << "the guest asks the vanished host";
    EXPECT_TRUE(hud->IsStartRoundWaiting());
    EXPECT_TRUE(start->IsDisabled());

    CSpriteButton yes(&world.input, "GenericConfirmYes", nullptr, false, 0.0f, 0.0f);
    SButtonCB callback;
    game.ButtonPressed(&yes, callback);
    EXPECT_FALSE(hud->IsStartRoundWaiting());
    EXPECT_FALSE(start->IsDisabled());
    for (int step = 0; step < 3000 && PuffetsOut() > 0; ++step)
        game.ProcessGame(CGameScreen::DefaultTickLength);
    ASSERT_EQ(PuffetsOut(), 0u);
    for (int step = 0; step < 100; ++step)
        game.ProcessGame(CGameScreen::DefaultTickLength);
    EXPECT_EQ(rounds.GetRoundNumber(), 1) << "no round starts by itself";
    EXPECT_EQ(CountSent<SRequestStartRound>(), 1u);

    SButtonCB tap;
    tap.event = BUTTON_EVENT_TAPPED;
    hud->ButtonPressed(start, tap);
    EXPECT_EQ(rounds.GetRoundNumber(), 2);
    EXPECT_TRUE(rounds.IsRoundRunning());
    EXPECT_EQ(CountSent<SRequestStartRound>(), 1u) << "alone, nobody is asked";
    ASSERT_TRUE(PlayOutRound());
    EXPECT_FALSE(hud->IsStartRoundWaiting()) << "alone, a round's end waits for nobody";
}

// The host tells the guest its lives at each escape, down to the one that ends the game; escapes
// after that tell nothing. They used to go on telling 0, and a retry vote let one of those reach
// the restarted guest, which began its new game with no lives.
TEST_F(CoopMessageReactionsTest, TheHostTellsItsLivesUntilItsGameIsLostAndNotAfter)
{
    std::unique_ptr<CPuffet> puffet = world.registry->m_pPuffetFactory->InstantiateByName("Red.puffet", 0);
    ASSERT_NE(puffet, nullptr);
    game.GetGameProfile()->m_Health = 2;
    CPuffetEscapedEvent escaped(puffet.get());
    std::vector<int32_t> told;
    for (int escape = 0; escape < 4; ++escape)
    {
        sent.clear();
        game.HandleEvent(&escaped);
        if (const auto lives = LastSent<SOpponentSyncRetrieved>())
            told.push_back(lives->LivesTotal);
    }
    EXPECT_EQ(told, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(game.GetGameProfile()->m_Health, 0);
}

TEST_F(CoopMessageReactionsTest, UpgradesStopAtThePathsEndWhateverLevelIsAsked)
{
    SetSide(1);
    CBaseTower* tower = PartnerTowerAt({-60.0f, 40.0f}, 9003);
    ASSERT_NE(tower, nullptr);
    const int32_t priceA = Towers().GetUpgradePrice(*tower, 0);
    const int32_t priceB = Towers().GetUpgradePrice(*tower, 1);
    const uint32_t spent = tower->m_MoneySpent;
    Receive(SOpponentUpgradedATower{9003, 9, 1, 0});
    EXPECT_EQ(tower->GetUpgradeLevel(0), 1);
    EXPECT_EQ(tower->GetUpgradeLevel(1), 1);
    EXPECT_EQ(tower->m_MoneySpent, spent + static_cast<uint32_t>(priceA + priceB));
}

// The partner chose where the overclock goes: it fires there at once, opens no choice here and
// tells nobody again.
TEST_F(CoopMessageReactionsTest, APartnersOverclockFiresAtThePointItNames)
{
    CScopedWeaponTaskKind<CShotRecorderTask> recorder{TaskType::Sacrifice};
    CShotRecorderTask::Shots().clear();
    SetSide(1);
    CBaseTower& tower = LivePartnerTowerAt({-60.0f, 40.0f}, 9006);
    CWeapon& weapon = AddTestWeapon(*world.registry->m_pWeaponFactory[0], tower, "overclock", "",
                                    R"([{"Type": "OverclockTask", "Tasks": [{"Type": "Sacrifice"}]}])");
    weapon.Settings.WeaponType = WeaponType::Overclock;
    LogCapture log;
    Receive(SOpponentOverclock{9006, 30.0f, -20.0f});
    world.registry->m_pWeaponTaskManager->Process(GameTime{});
    ASSERT_EQ(CShotRecorderTask::Shots().size(), 1u);
    EXPECT_EQ(CShotRecorderTask::Shots()[0].Position, tower.GetXY() + CVec2(30.0f, -20.0f));
    EXPECT_FALSE(log.Contains(COverclockTowerTask::TargetScreenName));
    EXPECT_TRUE(sent.empty());
    CShotRecorderTask::Shots().clear();

    // A tower without an overclock fires nothing.
    CBaseTower& plain = LivePartnerTowerAt({60.0f, 40.0f}, 9007);
    Receive(SOpponentOverclock{9007, 0.0f, 0.0f});
    world.registry->m_pWeaponTaskManager->Process(GameTime{});
    EXPECT_TRUE(CShotRecorderTask::Shots().empty());
    EXPECT_TRUE(log.Contains("has no overclock")) << plain.GetTowerId();
}

// Only the partner's own pickups near the point it names go, and none pays this player.
TEST_F(CoopMessageReactionsTest, APartnersPickUpTakesOnlyItsOwnCollectablesThere)
{
    SetSide(1);
    CBaseTower& partner = LivePartnerTowerAt({-60.0f, 40.0f}, 9008);
    CBaseTower& mine = *Towers().GetLiveTowers().front();
    mine.m_PlayerSlot = 1;
    const CVec2 point = partner.GetXY() + CVec2(10.0f, 10.0f);
    CWeaponTaskManager& tasks = *world.registry->m_pWeaponTaskManager;
    struct SCase
    {
        const char* name;
        CBaseTower* owner;
        float distance;
        bool collected;
    };
    const SCase cases[] = {
        {"the partner's, 40 away", &partner, 40.0f, true},
        {"the partner's, 60 away", &partner, 60.0f, false},
        {"mine, 10 away", &mine, 10.0f, false},
    };
    std::vector<CCollectableTask*> laid;
    for (const SCase& row : cases)
    {
        auto* collectable =
            new CCollectableTask(static_cast<SSpriteInfo*>(nullptr), world.registry->m_pWeaponFactory[0]);
        collectable->m_TaskType = TaskType::Collectable;
        collectable->MoneyAmount = 20;
        collectable->SetSystemPointers(world.registry.get());
        collectable->SetTower(row.owner);
        collectable->SetXY(point.x + row.distance, point.y);
        tasks.Add(collectable);
        laid.push_back(collectable);
    }
    const double cash = game.GetGameProfile()->m_Cash;
    Receive(SOpponentCollectedCollectable{9008, 10.0f, 10.0f, false});
    world.events.ProcessQueuedEvents();
    for (size_t i = 0; i < laid.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(laid[i]->IsTerminated(), cases[i].collected);
        tasks.Remove(laid[i]);
        delete laid[i];
    }
    EXPECT_EQ(game.GetGameProfile()->m_Cash, cash);
}

TEST_F(CoopMessageReactionsTest, FastForwardRequestsOnlyToggleTowardTheOtherSpeed)
{
    game.m_fGameSpeed = 3.0f;
    Receive(SRequestFastForward{true});
    EXPECT_EQ(game.m_fGameSpeed, 3.0f);
    Receive(SRequestFastForward{false});
    EXPECT_LT(game.m_fGameSpeed, 2.0f);
}

TEST_F(CoopMessageReactionsTest, ATickWithEmptyListsOnlySetsTheAllyCash)
{
    const size_t towers = Towers().GetLiveTowers().size();
    Receive(SGameNetTick{.Cash = 321.0, .Towers = {}, .Aircraft = {}});
    EXPECT_EQ(game.GetGameProfile()->m_AllyCash, 321.0f);
    EXPECT_EQ(Towers().GetLiveTowers().size(), towers);
    EXPECT_EQ(game.GetGameProfile()->m_Cash, 500.0);
}

// Whatever the partner sends, a record that fails its checks changes nothing.
TEST_F(CoopMessageReactionsTest, HostileRecordsChangeNothingAndAreLogged)
{
    SetSide(1);
    CBaseTower* partner = &LivePartnerTowerAt({-60.0f, 40.0f}, 9004);
    // The map's tower is the local player's here.
    Towers().GetLiveTowers().front()->m_PlayerSlot = 1;
    const int32_t own = Towers().GetLiveTowers().front()->GetTowerId();
    struct SCase
    {
        const char* name;
        std::function<void()> send;
        const char* log;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SCase cases[] = {
        {"negative slot",
         [&] {
             Receive(SOpponentUsedAbility{9004, -1, false});
         },
         "not a slot"},
        {"unknown type",
         [&] { Receive(SOpponentBuiltATower{.TowerId = 9100, .TowerType = 3, .AircraftIds = {}}); },
         "cannot be built"},
        {"NaN offset",
         [&] {
             Receive(SOpponentTargetPositionChanged{9004, nan, 0.0f});
         },
         "malformed"},
        {"short record",
         [&]
         {
             CNetworkMessage message;
             message.AddInt32(SOpponentUpgradedATower::Number);
             message.AddInt32(9004);
             NetworkMessageTranslator(&world.events, GameEventMessageOf(message));
         },
         "malformed"},
        {"host-only message on the guest", [&] { Receive(SRequestStartRound{1}); }, "for the host only"},
        {"the local player's own tower", [&] { Receive(SOpponentSoldATower{own}); }, "not the partner's"},
        {"gift beyond the limit", [&] { Receive(SAllyGaveMoney{1.0e9}); }, "outside 0 to 5000"},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        LogCapture log;
        const double cash = game.GetGameProfile()->m_Cash;
        const int32_t round = game.GetGameProfile()->m_CurrentRound;
        row.send();
        EXPECT_TRUE(log.Contains(row.log));
        EXPECT_EQ(game.GetGameProfile()->m_Cash, cash);
        EXPECT_EQ(game.GetGameProfile()->m_CurrentRound, round);
        EXPECT_FALSE(Towers().FindTimedTowerById(9100));
        EXPECT_FALSE(Towers().GetLiveTowers().front()->IsDying());
        EXPECT_EQ(partner->GetXY(), Centre() + CVec2(-60.0f, 40.0f));
        EXPECT_EQ(partner->GetUpgradeLevel(0), 0);
    }
}

// A flood of unknown ids costs one line per message, and the same refusal message after message
// is counted, not logged again, until a good one comes.
TEST_F(CoopMessageReactionsTest, AGameTickNamingUnknownTowersLogsOneLineAndRepeatsAreFolded)
{
    SetSide(1);
    CBaseTower& partner = LivePartnerTowerAt({-60.0f, 40.0f}, 9010);
    SGameNetTick flood{.Cash = 10.0, .Towers = {}, .Aircraft = {}};
    for (int32_t id = 0; id < 5000; ++id)
        flood.Towers.push_back({.Id = 20000 + id, .X = 1.0f, .Y = 2.0f});
    flood.Towers.push_back({.Id = 9010, .X = 5.0f, .Y = 6.0f});
    LogCapture log;
    Receive(flood);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Count("names 5000 of its 5001 towers"), 1u);
    EXPECT_EQ(partner.m_TargetPosition, partner.GetXY() + CVec2(5.0f, 6.0f)) << "the known entry is applied";
    for (int tick = 0; tick < 3; ++tick)
        Receive(flood);
    EXPECT_EQ(log.Lines().size(), 1u);
    Receive(SGameNetTick{.Cash = 10.0, .Towers = {{.Id = 9010, .X = 1.0f, .Y = 1.0f}}, .Aircraft = {}});
    EXPECT_TRUE(log.Contains("Co-op message 42 works again after 3 more failures"));
}

// The guest checks the host's new tower as the host checks the guest's: a place off the play
// area is refused; only which of two towers on one spot stands is the host's to say.
TEST_F(CoopMessageReactionsTest, BothSidesRefuseAPartnerTowerOffThePlayArea)
{
    struct SCase
    {
        const char* name;
        int32_t side;
        CVec2 offset;
        CVec2 standing; // a good place for the tower that ends the previous series
    };
    const SCase cases[] = {
        {"the guest, far right", 1, {3.0e38f, 0.0f}, {-60.0f, 40.0f}},
        {"the guest, far down", 1, {0.0f, -3.0e38f}, {60.0f, 40.0f}},
        {"the host, far right", 0, {3.0e38f, 0.0f}, {-60.0f, -40.0f}},
    };
    int32_t id = 9100;
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        SetSide(row.side);
        // A tower that stands ends the series of refusals, so that the next one is logged.
        EXPECT_NE(PartnerTowerAt(row.standing, ++id), nullptr);
        sent.clear();
        LogCapture log;
        EXPECT_EQ(PartnerTowerAt(row.offset, ++id), nullptr);
        EXPECT_TRUE(log.Contains("outside the play area"));
        if (row.side == 0)
        {
            const auto confirmation = LastSent<SOpponentConfirmBuiltATower>();
            ASSERT_TRUE(confirmation.has_value());
            EXPECT_FALSE(confirmation->Ok);
        }
        else
            EXPECT_TRUE(sent.empty());
    }
    // On the guest a tower on the spot of one of its own waits for the host's word.
    SetSide(1);
    const CVec2 own = Towers().GetLiveTowers().front()->GetXY();
    EXPECT_NE(PartnerTowerAt(own - Centre(), ++id), nullptr);
}

// Each side hands out ids of its own from the start of every game, its map's towers included,
// so the host never finds the id of the joiner's new tower in use, as two processes counting
// from the same start would.
TEST(CoopTowerIdTest, TheSidesHandOutDisjointIdsAndTheHostTakesTheJoinersTower)
{
    const auto mapTowerIdOf = [](int32_t side)
    {
        GameScreenWorld world;
        SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
        packet.isCoop = true;
        packet.localPlayerIndex = side;
        world.Open(packet);
        const std::vector<CBaseTower*>& towers = world.registry->m_pTowerManager->GetLiveTowers();
        EXPECT_FALSE(towers.empty());
        return towers.empty() ? 0u : static_cast<uint32_t>(towers.front()->GetTowerId());
    };
    const uint32_t joinersMapTower = mapTowerIdOf(1);
    const uint32_t hostsMapTower = mapTowerIdOf(0);
    EXPECT_GT(joinersMapTower, CoopSideOneLastTowerId);
    EXPECT_LT(hostsMapTower, joinersMapTower);
    EXPECT_EQ(mapTowerIdOf(0), hostsMapTower) << "every game starts the count again";

    GameScreenWorld world;
    SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
    packet.isCoop = true;
    CGameScreen& host = world.Open(packet);
    std::vector<CNetworkMessage> sent;
    host.m_pSentNetworkMessages = &sent;
    SetNetworkEventsEnabled(true);
    const int32_t joinersTower = static_cast<int32_t>(joinersMapTower + 1);
    NetworkMessageTranslator(&world.events,
                             GameEventMessageOf(SOpponentBuiltATower{.TowerId = joinersTower,
                                                                     .TowerType = TowerType::TestTower,
                                                                     .X = -60.0f,
                                                                     .Y = 40.0f,
                                                                     .Seed = 5,
                                                                     .ActivationTime = -1.0,
                                                                     .AircraftIds = {}}));
    ASSERT_FALSE(sent.empty());
    const std::optional<SOpponentConfirmBuiltATower> answer =
        ReadCoopRecord<SOpponentConfirmBuiltATower>(sent.back());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->TowerId, joinersTower);
    EXPECT_TRUE(answer->Ok);
}

// The partner's towers and aircraft, built or still waiting for their build time, become this
// player's, and the game plays on alone.
TEST_F(CoopMessageReactionsTest, PlayingOnAloneMakesEveryTowerAndAircraftThePlayersOwn)
{
    LivePartnerTowerAt({-60.0f, 40.0f}, 9020);
    Receive(SOpponentBuiltATower{.TowerId = 9021,
                                 .TowerType = TowerType::HeliPilot,
                                 .X = 40.0f,
                                 .Y = 20.0f,
                                 .Seed = 9,
                                 .ActivationTime = 0.5,
                                 .AircraftIds = {9022}});
    Receive(SOpponentBuiltATower{.TowerId = 9023,
                                 .TowerType = TowerType::HeliPilot,
                                 .X = 60.0f,
                                 .Y = -20.0f,
                                 .Seed = 9,
                                 .ActivationTime = 60.0,
                                 .AircraftIds = {9024}});
    CAircraftManager& aircraft = *world.registry->m_pAircraftManager;
    game.GetGameProfile()->m_TimePlayed = 1.0;
    world.registry->ProcessGameObjects(GameTime{});
    ASSERT_NE(aircraft.FindTowerById(9022), nullptr);
    ASSERT_EQ(aircraft.FindTowerById(9022)->m_PlayerSlot, 1);

    CSpriteButton yes(&world.input, "GenericConfirmYes", nullptr, false, 0.0f, 0.0f);
    SButtonCB callback;
    game.ButtonPressed(&yes, callback);
    EXPECT_FALSE(game.GetPacket().isCoop);
    auto sides = [](const CTowerManager& manager)
    {
        std::vector<int32_t> slots;
        for (const CBaseTower* tower : manager.GetLiveTowers())
            slots.push_back(tower->m_PlayerSlot);
        for (const CTowerManager::STimedTower& timed : manager.GetTimedTowers())
            slots.push_back(timed.Tower->m_PlayerSlot);
        for (const CBaseTower* tower : manager.GetPendingTowers())
            slots.push_back(tower->m_PlayerSlot);
        return slots;
    };
    for (const CTowerManager* manager : {static_cast<const CTowerManager*>(&Towers()), static_cast<const CTowerManager*>(&aircraft)})
    {
        const std::vector<int32_t> slots = sides(*manager);
        EXPECT_FALSE(slots.empty());
        EXPECT_EQ(std::count(slots.begin(), slots.end(), 0), static_cast<std::ptrdiff_t>(slots.size()));
    }
    // The game plays on, and the waiting tower joins at its time as the survivor's.
    game.GetGameProfile()->m_Ready = true;
    const double played = game.GetGameProfile()->m_TimePlayed;
    GameTime frame;
    frame.deltaSeconds = 0.1f;
    for (int i = 0; i < 10; ++i)
        game.Process(frame);
    EXPECT_GT(game.GetGameProfile()->m_TimePlayed, played);
    game.GetGameProfile()->m_TimePlayed = 61.0;
    world.registry->ProcessGameObjects(GameTime{});
    ASSERT_NE(Towers().FindTowerById(9023), nullptr);
    EXPECT_EQ(Towers().FindTowerById(9023)->m_PlayerSlot, 0);
    EXPECT_EQ(aircraft.FindTowerById(9024)->m_PlayerSlot, 0);
}

// A game keeps the records it sends only once something watches them: a long co-op game that
// nobody reads sends its ticks without collecting them.
TEST_F(CoopMessageReactionsTest, TheGameKeepsItsSentRecordsOnlyOnceAskedTo)
{
    game.m_pSentNetworkMessages = nullptr; // as in a game nobody watches
    game.m_SentNetworkMessageLog.clear();
    game.SendNetworkEvent(SOpponentRoundComplete{1});
    EXPECT_TRUE(game.m_SentNetworkMessageLog.empty());

    game.KeepSentRecords();
    game.SendNetworkEvent(SOpponentRoundComplete{2});
    ASSERT_EQ(game.m_SentNetworkMessageLog.size(), 1u);
    EXPECT_EQ(ReadCoopRecord<SOpponentRoundComplete>(game.m_SentNetworkMessageLog.front())->Round, 2);

    // A log handed in stays the one written.
    game.m_pSentNetworkMessages = &sent;
    game.KeepSentRecords();
    game.SendNetworkEvent(SOpponentRoundComplete{3});
    EXPECT_EQ(game.m_SentNetworkMessageLog.size(), 1u);
    EXPECT_EQ(CountSent<SOpponentRoundComplete>(), 1u);
}
