/*
 * Checks the rules for a tower's two upgrade paths: whether the next upgrade can be bought, what
 * it costs, what buying it changes and which path leads the portrait. The fixture opens a real
 * game and pairs its tower with a definition that each test can alter, starting from a state in
 * which nothing blocks an upgrade. Tests that need other levels or a clean purchase make a new
 * tower from the factory. Profile, game rules, cash and mode are shared within a test, so loops
 * over cases must put them back.
 */
#include "Game/Screens/Upgrade/TowerUpgradePaths.h"

#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameScreen.h"
#include "Support/GameScreenWorld.h"
#include "Utilities/DebugXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A game on the test pack's TestMap with its TestTower at (100, 100); the tower's paths are read
// against a definition each test shapes (four levels a path unless told otherwise).
// Public: the case tables arrange the fixture through lambdas.
class TowerUpgradePathsTest : public testing::Test
{
public:
    TowerUpgradePathsTest()
        : game(world.Open(GameScreenWorld::Packet(StandardGame))), paths(world.registry.get(), &game),
          tower(*world.registry->m_pTowerManager->GetLiveTowers().front())
    {
        // With gateways of rank 0 and no experience, and cash above every price, a path is
        // available until a test changes something.
        for (uint32_t path = 0; path < 2; ++path)
        {
            info.UpgradePrices[path] = {100, 200, 300, 400};
            info.UpgradeGateways[path] = {{0, 0.0f}, {0, 0.0f}, {0, 0.0f}, {0, 0.0f}};
        }
        Profile().BypassRanks = false;
        Profile().Rank = 10;
        game.GetGameProfile()->m_Cash = 10000.0;
    }

    // Levels are only ever raised, so asking for less than the tower has changes nothing.
    void RaiseTo(int32_t a, int32_t b)
    {
        while (tower.GetUpgradeLevel(0) < a)
            tower.RaiseUpgradeLevel(0);
        while (tower.GetUpgradeLevel(1) < b)
            tower.RaiseUpgradeLevel(1);
    }
    // A new test tower (not on the map) at the levels.
    std::unique_ptr<CBaseTower> RaisedTestTower(int32_t a, int32_t b)
    {
        std::unique_ptr<CBaseTower> fresh =
            world.registry->m_pTowerFactory->InstantiateByName("TestTower.tower", 0);
        // The factory's result may be null. The loops then do nothing, and the callers assert on
        // the returned pointer.
        for (int32_t level = 0; fresh && level < a; ++level)
            fresh->RaiseUpgradeLevel(0);
        for (int32_t level = 0; fresh && level < b; ++level)
            fresh->RaiseUpgradeLevel(1);
        return fresh;
    }
    eUpgradeAvailability Status(uint32_t path) const
    {
        return paths.GetUpgradeAvailability(&tower, &info, path);
    }
    CPlayerProfileV1& Profile() { return *world.registry->m_pPlayerProfile; }

    // The order of these members matters: the game comes from the world, the paths need both, and
    // the tower is looked up in the opened game.
    GameScreenWorld world;
    CGameScreen& game;
    CTowerUpgradePaths paths;
    CBaseTower& tower;
    STowerInfo info;
};

TEST_F(TowerUpgradePathsTest, OnlyOnePathGoesBeyondLevelTwo)
{
    struct SCase
    {
        int32_t a, b;
        eUpgradeAvailability pathA, pathB;
    };
    // Once a path reaches level 3 the other is capped at 2. In the last case the first path has
    // used all four levels and reports maxed.
    const std::vector<SCase> cases = {
        {2, 2, eUpgradeAvailable, eUpgradeAvailable},
        {3, 2, eUpgradeAvailable, eUpgradeCapped},
        {2, 3, eUpgradeCapped, eUpgradeAvailable},
        {4, 2, eUpgradeMaxed, eUpgradeCapped},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "A" << c.a << " B" << c.b);
        std::unique_ptr<CBaseTower> fresh = RaisedTestTower(c.a, c.b);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(paths.GetUpgradeAvailability(fresh.get(), &info, 0), c.pathA);
        EXPECT_EQ(paths.GetUpgradeAvailability(fresh.get(), &info, 1), c.pathB);
    }
}

TEST_F(TowerUpgradePathsTest, TheChecksRunInTheirOrder)
{
    struct SCase
    {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing and get the
        // fixture as their argument.
        void (*arrange)(TowerUpgradePathsTest&);
        eUpgradeAvailability expected;
    };
    const std::vector<SCase> cases = {
        {"a LockedUpgrades cap of 0 caps at once",
         [](TowerUpgradePathsTest& t) {
             // The pair holds one cap per path. 0 allows no upgrade at all, and -1 sets no cap.
             t.game.GetGameRules()->LockedUpgrades["TestTower"] = {0, -1};
         },
         eUpgradeCapped},
        {"a cap for the other path leaves this one",
         [](TowerUpgradePathsTest& t) {
             t.game.GetGameRules()->LockedUpgrades["TestTower"] = {-1, 0};
         },
         eUpgradeAvailable},
        {"a rank below the gateway locks",
         [](TowerUpgradePathsTest& t) { t.info.UpgradeGateways[0][0].Rank = 11; }, eUpgradeRankLocked},
        {"experience below the gateway locks",
         [](TowerUpgradePathsTest& t) { t.info.UpgradeGateways[0][0].XP = 50.0f; }, eUpgradeXPLocked},
        {"BypassRanks ignores rank and experience",
         [](TowerUpgradePathsTest& t)
         {
             // Neither the rank of 99 nor the million experience is met by the fixture, so only
             // the bypass can make the path available.
             t.info.UpgradeGateways[0][0] = {99, 1.0e6f};
             t.Profile().BypassRanks = true;
         },
         eUpgradeAvailable},
        {"the developer switch ignores rank and experience",
         [](TowerUpgradePathsTest& t)
         {
             t.info.UpgradeGateways[0][0] = {99, 1.0e6f};
             t.world.registry->m_pDebugXml->SetValue(CTowerUpgradePaths::IgnoreLevelSwitch, true);
         },
         eUpgradeAvailable},
        {"too little cash", [](TowerUpgradePathsTest& t) { t.game.GetGameProfile()->m_Cash = 99.0; },
         eUpgradeTooExpensive},
        {"just enough cash", [](TowerUpgradePathsTest& t) { t.game.GetGameProfile()->m_Cash = 100.0; },
         eUpgradeAvailable},
        {"Sandbox ignores the cash",
         [](TowerUpgradePathsTest& t)
         {
             t.game.GetGameProfile()->m_Cash = 0.0;
             t.game.GetGameProfile()->m_Mode = CGameProfile::Sandbox;
         },
         eUpgradeAvailable},
        {"an agent is maxed", [](TowerUpgradePathsTest& t) { t.tower.m_Properties.IsAgent = true; },
         eUpgradeMaxed},
    };
    // The registry only borrows this local, so its pointer is cleared after the loop, before the
    // object goes away.
    CDebugXml debug;
    world.registry->m_pDebugXml = &debug;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TowerUpgradePathsTest& t = *this;
        // Each case starts from the fixture's state.
        info.UpgradeGateways[0] = {{0, 0.0f}, {0, 0.0f}, {0, 0.0f}, {0, 0.0f}};
        game.GetGameRules()->LockedUpgrades.clear();
        Profile().BypassRanks = false;
        Profile().Rank = 10;
        // The object is reset in place, so the registry's pointer to it stays good.
        debug = CDebugXml();
        game.GetGameProfile()->m_Cash = 10000.0;
        game.GetGameProfile()->m_Mode = CGameProfile::Standard;
        tower.m_Properties.IsAgent = false;
        c.arrange(t);
        EXPECT_EQ(Status(0), c.expected);
    }
    world.registry->m_pDebugXml = nullptr;
    // The last case leaves the tower an agent, which would make the next check report maxed for
    // the wrong reason.
    tower.m_Properties.IsAgent = false;
    info.UpgradeGateways[0].resize(2);
    // At level 2 the third upgrade has a price but no gateway, and that alone ends the path.
    RaiseTo(2, 0);
    EXPECT_EQ(Status(0), eUpgradeMaxed) << "a gateway list shorter than the prices maxes the path there";
    // A null tower and a path index beyond the two both come back as rank locked.
    EXPECT_EQ(paths.GetUpgradeAvailability(nullptr, &info, 0), eUpgradeRankLocked);
    EXPECT_EQ(paths.GetUpgradeAvailability(&tower, &info, 2), eUpgradeRankLocked);
}

TEST_F(TowerUpgradePathsTest, TheLevelFourUnlockLiftsOnlyTheRankLock)
{
    info.UpgradeGateways[0][0] = {11, 0.0f};
    EXPECT_EQ(Status(0), eUpgradeRankLocked);
    // The unlock already helps at level 0: the path opens although rank 10 is below the gateway's
    // 11. The experience check still applies.
    Profile().UnlockLevel4Upgrade(tower.m_TowerType);
    EXPECT_EQ(Status(0), eUpgradeAvailable);
    info.UpgradeGateways[0][0].XP = 50.0f;
    EXPECT_EQ(Status(0), eUpgradeXPLocked);
}

TEST_F(TowerUpgradePathsTest, TheExperienceBarCountsFromThePreviousThreshold)
{
    // Thresholds in the order A1, B1, A2, B2: 100, 150, 300, 400.
    info.UpgradeGateways[0] = {{0, 100.0f}, {0, 300.0f}};
    info.UpgradeGateways[1] = {{0, 150.0f}, {0, 400.0f}};
    Profile().TowerXP["TestTower"] = 200.0f;
    CTowerFactory& factory = *world.registry->m_pTowerFactory;
    RaiseTo(1, 0);
    EXPECT_EQ(Status(0), eUpgradeXPLocked);
    // With 200 experience, A2's bar runs from B1's 150 to its own 300 and stands at a third.
    // Counted from A1's 100 it would be half full.
    EXPECT_FLOAT_EQ(factory.GetUpgradeXPProgress(tower, &info, 0), (200.0f - 150.0f) / (300.0f - 150.0f));
    EXPECT_EQ(Status(1), eUpgradeAvailable);
    // B1 needs 150, which has been passed, so its bar is full.
    EXPECT_FLOAT_EQ(factory.GetUpgradeXPProgress(tower, &info, 1), 1.0f);
}

TEST_F(TowerUpgradePathsTest, ThePriceIsTheRulesPriceOfTheTowersOwnCost)
{
    CTowerStatModifier half;
    half.Stat(eTowerStat::Cost) = {0.5f, 0.0f};
    tower.GetModifierStack().AddModifier(half, 1);
    // The tower's own cost modifier halves the price of 100.
    EXPECT_EQ(paths.GetPathPrice(&tower, &info, 0), 50u);
    RaiseTo(4, 0);
    // A path with no level left and a path index that does not exist both cost 0.
    EXPECT_EQ(paths.GetPathPrice(&tower, &info, 0), 0u);
    EXPECT_EQ(paths.GetPathPrice(&tower, &info, 2), 0u);
}

TEST_F(TowerUpgradePathsTest, BuyingTakesThePriceAddsItToTheMoneySpentAndAnnouncesTheSeed)
{
    // Buying uses the tower's real definition and not the fixture's, so the price here is 50 and
    // not 100.
    const STowerInfo& own = *world.registry->m_pTowerFactory->GetTowerInfo(tower.m_TowerType);
    struct SCase
    {
        const char* name;
        int32_t mode;
        double cash;
        double cashAfter;
    };
    const std::vector<SCase> cases = {
        {"standard", CGameProfile::Standard, 500.0, 450.0},
        {"Sandbox with too little cash: never below 0", CGameProfile::Sandbox, 20.0, 0.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CBaseTower> fresh =
            world.registry->m_pTowerFactory->InstantiateByName("TestTower.tower", 0);
        ASSERT_TRUE(fresh);
        // This tower was not placed on the map, so it is given its system pointers by hand before
        // the purchase.
        fresh->SetSystemPointers(world.registry.get());
        game.GetGameProfile()->m_Mode = c.mode;
        game.GetGameProfile()->m_Cash = c.cash;
        // 12.3456 s is 12345.6 ms, and the fraction is dropped for the seed checked below.
        game.GetGameProfile()->m_TimePlayed = 12.3456;
        SetNetworkEventsEnabled(true);
        // The log is emptied for each case, so the single message expected below can only come
        // from this purchase.
        game.m_SentNetworkMessageLog.clear();
        const uint32_t spent = fresh->m_MoneySpent;
        ASSERT_TRUE(paths.BuyUpgrade(*fresh, own, 0));
        EXPECT_EQ(fresh->GetUpgradeLevel(0), 1);
        EXPECT_EQ(game.GetGameProfile()->m_Cash, c.cashAfter);
        EXPECT_EQ(fresh->m_MoneySpent, spent + 50u);
        // Without a launcher's seed the time played alone decides: 12345 whole ms.
        EXPECT_EQ(fresh->GetRandomSeed(), 12345u);
        ASSERT_EQ(game.m_SentNetworkMessageLog.size(), 1u);
        const auto upgraded = ReadCoopRecord<SOpponentUpgradedATower>(game.m_SentNetworkMessageLog[0]);
        ASSERT_TRUE(upgraded);
        EXPECT_EQ(upgraded->TowerId, fresh->GetTowerId());
        EXPECT_EQ(upgraded->LevelA, 1);
        EXPECT_EQ(upgraded->LevelB, 0);
        // The message carries the same seed the tower was given, along with the levels of both
        // paths.
        EXPECT_EQ(upgraded->Seed, 12345);
        // Nothing left on the path: refused, nothing taken.
        const double cash = game.GetGameProfile()->m_Cash;
        EXPECT_FALSE(paths.BuyUpgrade(*fresh, own, 0));
        EXPECT_EQ(game.GetGameProfile()->m_Cash, cash);
    }
}

// On equal levels the tower's own last upgrade decides, whoever made it.
TEST_F(TowerUpgradePathsTest, ThePortraitFollowsTheLeadingPath)
{
    struct SCase
    {
        // For both of the last two, -1 stands for no path.
        int32_t a, b, lastUpgraded, leading;
    };
    // The higher level wins even when the other path was upgraded last, as in {3, 2, 1, 0}. On
    // equal levels with no last path the first one leads, unless both are at 0, when none does.
    const std::vector<SCase> cases = {
        {0, 0, -1, -1}, {0, 1, 1, 1}, {2, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}, {2, 2, -1, 0}, {3, 2, 1, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "A" << c.a << " B" << c.b << " last " << c.lastUpgraded);
        std::unique_ptr<CBaseTower> fresh = RaisedTestTower(c.a, c.b);
        ASSERT_TRUE(fresh);
        // Set after the levels, because raising a level writes this field too.
        fresh->m_LastUpgradedPath = c.lastUpgraded;
        EXPECT_EQ(CTowerUpgradePaths::GetLeadingPath(*fresh), c.leading);
    }
    std::unique_ptr<CBaseTower> raised = RaisedTestTower(1, 0);
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->m_LastUpgradedPath, 0);
    // Here the field is left to the tower: raising B makes the levels equal at 1 and marks B as
    // the last, so B takes the lead.
    raised->RaiseUpgradeLevel(1);
    EXPECT_EQ(CTowerUpgradePaths::GetLeadingPath(*raised), 1) << "B upgraded last";
}
} // namespace
