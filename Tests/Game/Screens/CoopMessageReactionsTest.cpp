#include "Game/Screens/CoopMessageReactions.h"

#include "Game/Factories/RoundFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/GameScreen.h"
#include "Platform/Core.h"
#include "Support/GameScreenWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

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
        game.m_bNetworkEventsOn = true;
    }
    static SGameScreenPacket CoopPacket(int32_t side)
    {
        SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
        packet.isCoop = true;
        packet.localPlayerIndex = side;
        return packet;
    }
    void SetSide(int32_t side) { game.m_Packet.localPlayerIndex = side; }
    template <typename R> bool Receive(const R& record)
    {
        return NetworkMessageTranslator(&world.events, WriteCoopRecord(record));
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
    template <typename R> std::optional<R> LastSent()
    {
        return sent.empty() ? std::nullopt : ReadCoopRecord<R>(sent.back());
    }

    GameScreenWorld world;
    CGameScreen& game;
    std::vector<CNetworkMessage> sent;
};
} // namespace

TEST_F(CoopMessageReactionsTest, APartnerTowerLandsAtTheCentreOfThePlayArea)
{
    SetSide(1);
    CBaseTower* tower = PartnerTowerAt({0.0f, 0.0f}, 9001);
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->GetXY(), Centre());
    EXPECT_EQ(tower->m_PlayerSlot, 0);
    EXPECT_TRUE(sent.empty()) << "only the host confirms";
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
        double cashAfter;
        uint32_t inventoryAfter;
    };
    const SCase cases[] = {{"cash", 100, 600.0, 0}, {"game inventory", 0, 500.0, 1}};
    int32_t id = 1;
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        game.GetGameProfile()->m_Cash = 500.0;
        game.GetGameProfile()->m_Inventory.clear();
        auto* tower = world.registry->m_pTowerFactory->InstantiateByName("TestTower.tower", 1).release();
        tower->m_MoneySpent = row.moneySpent;
        tower->SetTowerId(id);
        Towers().AddTimed(tower, -1.0f);
        Receive(SOpponentConfirmBuiltATower{id++, 0.0, false});
        EXPECT_EQ(game.GetGameProfile()->m_Cash, row.cashAfter);
        EXPECT_EQ(game.GetGameProfile()->m_Inventory.size(), row.inventoryAfter);
        EXPECT_TRUE(tower->IsDying());
    }
}

TEST_F(CoopMessageReactionsTest, SeedsFollowTheModulusRule)
{
    EXPECT_EQ(CCoopMessageReactions::RandomSeedOf(0), 1u);
    EXPECT_EQ(CCoopMessageReactions::RandomSeedOf(2147483647u), 1u);
    EXPECT_EQ(CCoopMessageReactions::RandomSeedOf(2147483648u), 1u);
    EXPECT_EQ(CCoopMessageReactions::RandomSeedOf(12345u), 12345u);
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
    CBaseTower* partner = PartnerTowerAt({-60.0f, 40.0f}, 9004);
    ASSERT_NE(partner, nullptr);
    // Its build time has come.
    Towers().RemoveTimed(partner);
    Towers().Add(partner);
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
             NetworkMessageTranslator(&world.events, message);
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
