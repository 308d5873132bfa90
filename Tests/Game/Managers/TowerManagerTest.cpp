#include "Game/Managers/TowerManager.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/Input.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/GameProfile.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "Support/SheetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// A tower manager in a registry with an event manager and a game record, and the towers'
// spawn and removal news.
class TowerManagerTest : public testing::Test
{
protected:
    TowerManagerTest()
    {
        world.registry.m_pGameProfile = &game;
        manager.SetSystemPointers(&world.registry);
    }
    ~TowerManagerTest() override { world.registry.m_pGameProfile = nullptr; }

    CBaseTower* MakeTower(float x, float y, uint64_t type = TowerType::ZodaZuzeve, int32_t player = 0)
    {
        auto* tower = new CBaseTower(player);
        tower->m_TowerType = type;
        tower->SetXY(x, y);
        return tower;
    }

    void Frame() { manager.Process(GameTime{}); }

    bool IsLive(const CBaseTower* tower) const
    {
        const auto& live = manager.GetLiveTowers();
        return std::find(live.begin(), live.end(), tower) != live.end();
    }

    ProfileRegistry world;
    CGameProfile game{&world.registry, 0};
    CTowerManager manager;
    ReceivedEvents<CTowerSpawnedEvent> spawned{world.events};
    ReceivedEvents<CTowerRemovedEvent> removed{world.events};
};
} // namespace

// Game time 5: a tower timed at 5 enters, one at 6 waits, and one at -1 waits however long the
// game runs; a waiting tower that dies is reported and deleted without ever entering.
TEST_F(TowerManagerTest, TimedTowersEnterWhenDueAndANegativeTimeNeverDoes)
{
    CBaseTower* due = MakeTower(0.0f, 0.0f);
    CBaseTower* later = MakeTower(0.0f, 0.0f);
    CBaseTower* never = MakeTower(0.0f, 0.0f);
    CBaseTower* dies = MakeTower(0.0f, 0.0f);
    manager.AddTimed(due, 5.0f);
    manager.AddTimed(later, 6.0f);
    manager.AddTimed(never, -1.0f);
    manager.AddTimed(dies, 20.0f);
    manager.AddTimed(nullptr, 1.0f);
    game.m_TimePlayed = 5.0;
    dies->SetDying();
    Frame();
    EXPECT_TRUE(IsLive(due));
    EXPECT_FALSE(IsLive(later));
    ASSERT_EQ(spawned.events.size(), 1u);
    EXPECT_EQ(spawned.events[0].Tower, due);
    ASSERT_EQ(removed.events.size(), 1u);
    EXPECT_EQ(removed.events[0].Tower, dies);
    EXPECT_EQ(manager.FindTimedTowerById(later->GetTowerId()), later);
    game.m_TimePlayed = 1e9;
    Frame();
    EXPECT_TRUE(IsLive(later));
    EXPECT_FALSE(IsLive(never));
    ASSERT_EQ(manager.GetTimedTowers().size(), 1u);
    EXPECT_EQ(manager.GetTimedTowers()[0].Tower, never);
}

// A waiting tower's building animation stands on its first aircraft, which waits with it in the
// aircraft manager: built, both join the game without it; refused, both go (ASan and LeakSanitizer
// check the deletions).
TEST_F(TowerManagerTest, AWaitingTowersAircraftWaitUnderTheBuildingAnimation)
{
    ScopedQuality quality{QUALITY_LOW};
    SheetWriter sheets{world.t};
    sheets.ListedSheet("in_game_hud", 32, 32,
                       R"(<Cell name="building_animation" x="0" y="0" w="24" h="24"/>)");
    CTextureLoader loader{world.t.io.get()};
    CTextureManager textures{&loader, world.t.io.get()};
    textures.LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", false);
    CAircraftManager aircraftManager;
    aircraftManager.SetSystemPointers(&world.registry);
    world.registry.m_pTextureManager = &textures;
    world.registry.m_pAircraftManager = &aircraftManager;
    for (const bool refused : {false, true})
    {
        SCOPED_TRACE(refused ? "refused" : "built");
        CBaseTower* tower = MakeTower(100.0f, 100.0f, TowerType::HeliPilot);
        CBaseTower* aircraft = MakeTower(100.0f, 100.0f);
        aircraft->m_Properties.IsAircraft = true;
        // Hears of its tower's removal, as the factory's aircraft do.
        aircraft->SetSystemPointers(&world.registry);
        tower->AddChildTower(aircraft);
        aircraft->SetParentTower(tower);
        aircraftManager.AddPending(aircraft);
        aircraftManager.HoldUntilBuilt(*tower);
        manager.AddTimed(tower, 5.0f);
        EXPECT_TRUE(aircraftManager.GetPendingTowers().empty());
        EXPECT_EQ(aircraftManager.FindTimedTowerById(aircraft->GetTowerId()), aircraft);
        EXPECT_EQ(tower->GetBuildingAnimation(), nullptr);
        ASSERT_NE(aircraft->GetBuildingAnimation(), nullptr);

        game.m_TimePlayed = refused ? 0.0 : 5.0;
        if (refused)
            tower->SetDying();
        Frame();
        aircraftManager.Process(GameTime{});
        EXPECT_EQ(IsLive(tower), !refused);
        EXPECT_TRUE(aircraftManager.GetTimedTowers().empty());
        if (!refused)
        {
            EXPECT_EQ(aircraftManager.FindTowerById(aircraft->GetTowerId()), aircraft);
            EXPECT_EQ(aircraft->GetBuildingAnimation(), nullptr);
        }
    }
    aircraftManager.Clear();
    manager.Clear();
    world.registry.m_pAircraftManager = nullptr;
    world.registry.m_pTextureManager = nullptr;
}

// A holder keeps a dying tower alive: it is reported and leaves the live list in the frame it
// dies, and is deleted in the first frame after the holder lets go (ASan checks the reads).
TEST_F(TowerManagerTest, ADyingTowerIsReportedAtOnceAndDeletedWhenReleased)
{
    CBaseTower* tower = MakeTower(10.0f, 10.0f);
    CBaseTower* other = MakeTower(50.0f, 10.0f);
    manager.Add(tower);
    manager.Add(other);
    tower->AddReference(); // a task aiming from it
    Frame();
    EXPECT_TRUE(removed.events.empty());
    tower->SetDying();
    Frame();
    ASSERT_EQ(removed.events.size(), 1u);
    EXPECT_EQ(removed.events[0].Tower, tower);
    EXPECT_FALSE(IsLive(tower));
    EXPECT_EQ(manager.GetAllTowers().size(), 2u);
    EXPECT_EQ(tower->GetReferenceCount(), 1) << "still valid for its holder";
    tower->RemoveReference();
    Frame();
    EXPECT_EQ(manager.GetAllTowers(), std::vector<CBaseTower*>{other});
    EXPECT_EQ(removed.events.size(), 1u);
}

// Water platforms come before every other tower whatever their y; each group is ordered by y.
TEST_F(TowerManagerTest, WaterPlatformsAreDrawnFirstThenEveryTowerByY)
{
    const struct
    {
        uint64_t type;
        float y;
    } placed[] = {
        {TowerType::ZodaZuzeve, 50.0f},       {TowerType::Pontoon, 300.0f},    {TowerType::BombTower, 10.0f},
        {TowerType::PortableLake, 5.0f},      {TowerType::PontoonPro, 100.0f}, {TowerType::TackTower, 200.0f},
        {TowerType::PortableLakePro, 400.0f},
    };
    for (const auto& p : placed)
        manager.Add(MakeTower(0.0f, p.y, p.type));
    manager.SortTowers();
    std::vector<std::pair<uint64_t, float>> order;
    for (const CBaseTower* tower : manager.GetLiveTowers())
        order.emplace_back(tower->m_TowerType, tower->GetY());
    const std::vector<std::pair<uint64_t, float>> expected = {
        {TowerType::PortableLake, 5.0f},      {TowerType::PontoonPro, 100.0f}, {TowerType::Pontoon, 300.0f},
        {TowerType::PortableLakePro, 400.0f}, {TowerType::BombTower, 10.0f},   {TowerType::ZodaZuzeve, 50.0f},
        {TowerType::TackTower, 200.0f},
    };
    EXPECT_EQ(order, expected);
}

// Two footprints (radius 20, margin 20) overlap at x 60: the tower nearer to the point wins; a
// tower showing its range counts only when asked for, a partner's only when not local-only.
TEST_F(TowerManagerTest, APointPicksTheNearerOfTwoOverlappingTowers)
{
    CBaseTower* left = MakeTower(40.0f, 100.0f);
    CBaseTower* right = MakeTower(80.0f, 100.0f);
    manager.Add(left);
    manager.Add(right);
    const struct
    {
        const char* name;
        float x;
        bool leftShowsRange;
        bool leftIsPartners;
        bool includeShowingRange;
        bool localOnly;
        CBaseTower* expected;
    } cases[] = {
        {"nearer the left", 55.0f, false, false, false, true, left},
        {"nearer the right", 65.0f, false, false, false, true, right},
        {"outside both margins", 200.0f, false, false, false, true, nullptr},
        {"left shows its range", 55.0f, true, false, false, true, right},
        {"left shows its range, asked for", 55.0f, true, false, true, true, left},
        {"left is the partner's", 55.0f, false, true, false, true, right},
        {"left is the partner's, any player", 55.0f, false, true, false, false, left},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        left->m_ShowRange = c.leftShowsRange;
        left->m_PlayerSlot = c.leftIsPartners ? 1 : 0;
        EXPECT_EQ(manager.GetTowerAtPoint(c.includeShowingRange, c.localOnly, c.x, 100.0f), c.expected);
    }
}

// Footprints: circles meet below the sum of their radii, a rectangle's margin reaches its edges.
TEST_F(TowerManagerTest, FootprintsAndAreaQueries)
{
    CBaseTower* a = MakeTower(0.0f, 0.0f);
    CBaseTower* b = MakeTower(39.0f, 0.0f);
    CBaseTower* box = MakeTower(100.0f, 0.0f);
    box->m_Properties.UseRadiusPlacement = false;
    box->m_Properties.PlacementW = 20.0f;
    box->m_Properties.PlacementH = 10.0f;
    manager.Add(a);
    manager.Add(b);
    manager.Add(box);
    EXPECT_TRUE(CTowerManager::FootprintsOverlap(*a, *b));
    b->SetXY(40.0f, 0.0f);
    EXPECT_FALSE(CTowerManager::FootprintsOverlap(*a, *b)) << "touching circles do not overlap";
    b->SetXY(75.0f, 0.0f);
    EXPECT_TRUE(CTowerManager::FootprintsOverlap(*b, *box)) << "circle reaching x 95 meets the box from x 90";
    float distance = 0.0f;
    EXPECT_TRUE(CTowerManager::HitTestTower(*box, distance, 100.0f, 24.0f, 1.0f, 20.0f));
    EXPECT_EQ(distance, 576.0f);
    EXPECT_FALSE(CTowerManager::HitTestTower(*box, distance, 100.0f, 26.0f, 1.0f, 20.0f));
    b->m_Properties.CanBeOverlapped = true;
    EXPECT_FALSE(manager.OverlapsAnyTower(*box)) << "the only tower it meets may be overlapped";

    std::vector<CBaseTower*> found;
    manager.GetTowersInRange(found, 0.0f, 0.0f, 75.0f);
    EXPECT_EQ(found, std::vector<CBaseTower*>{a}) << "75 away is not strictly inside";
    found.clear();
    manager.GetTowersInRect(found, 50.0f, 0.0f, 50.0f, 2.0f);
    EXPECT_EQ(found, std::vector<CBaseTower*>{b}) << "x 75 is on the rectangle's edge";
}

// Clear lets go of every queued tower, deferred ones too, and forgets the add-deferred flag, so
// nothing of one game enters the next (LeakSanitizer checks the deletions).
TEST_F(TowerManagerTest, ClearDeletesDeferredTowersAndClearsTheFlag)
{
    CBaseTower preview(0); // the placement screen owns what it previews
    manager.Add(MakeTower(0.0f, 0.0f));
    manager.AddPending(&preview);
    manager.AddTimed(MakeTower(0.0f, 0.0f), -1.0f);
    manager.AddDeferred(MakeTower(0.0f, 0.0f));
    manager.SetAddDeferred(true);
    manager.Clear();
    EXPECT_TRUE(manager.GetAllTowers().empty());
    EXPECT_TRUE(manager.GetDeferredTowers().empty());
    EXPECT_TRUE(manager.GetPendingTowers().empty());
    EXPECT_FALSE(manager.GetAddDeferred());
    CBaseTower* next = MakeTower(0.0f, 0.0f);
    manager.AddDeferred(next);
    Frame();
    EXPECT_FALSE(IsLive(next)) << "deferred towers wait for the flag";
    manager.SetAddDeferred(true);
    Frame();
    EXPECT_TRUE(IsLive(next));
}

// An agent whose first path-A gateway asks for 3 placements becomes its Pro form in the
// inventory at the third, once; placing the Pro form afterwards adds nothing.
TEST_F(TowerManagerTest, AnAgentTurnsProAtItsThirdPlacement)
{
    world.DefineTower({.name = "MeerkatSpy", .agent = true, .gatewaysA = R"([{"Rank": 1, "XP": 3}])"});
    world.Profile().AddToTowerInventory(TowerType::MeerkatSpy, 2);
    ReceivedEvents<CTowerLeveledUpEvent> leveled{world.events};
    const struct
    {
        uint64_t placed;
        float xp;
        bool pro;
    } placements[] = {
        {TowerType::MeerkatSpy, 1.0f, false},
        {TowerType::MeerkatSpy, 2.0f, false},
        {TowerType::MeerkatSpy, 3.0f, true},
        {TowerType::MeerkatSpyPro, 3.0f, true},
    };
    int count = 0;
    for (const auto& p : placements)
    {
        SCOPED_TRACE("placement " + std::to_string(++count));
        manager.AddTowerExperience(p.placed, 1);
        EXPECT_EQ(world.Profile().GetTowerXP(TowerType::MeerkatSpy), p.xp);
        EXPECT_EQ(world.Profile().GetTowerInventoryCount(TowerType::MeerkatSpyPro), p.pro ? 2u : 0u);
        EXPECT_EQ(world.Profile().GetTowerInventoryCount(TowerType::MeerkatSpy), p.pro ? 0u : 2u);
    }
    ASSERT_EQ(leveled.events.size(), 1u);
    EXPECT_EQ(leveled.events[0].TowerType, TowerType::MeerkatSpyPro);
}

// Money spent 300 on one type and 100 on another shares 100 experience 75 / 25 before round 70
// and at 0.3 of that from round 70; a partner's towers and an empty total share nothing.
TEST_F(TowerManagerTest, ExperienceIsSharedByMoneySpent)
{
    const struct
    {
        int32_t round;
        float bomb;
        float tack;
    } rounds[] = {{69, 75.0f, 25.0f}, {70, 22.5f, 7.5f}};
    for (const auto& r : rounds)
    {
        SCOPED_TRACE(r.round);
        manager.Clear();
        world.Profile().GetTowerXP(TowerType::BombTower) = 0.0f;
        world.Profile().GetTowerXP(TowerType::TackTower) = 0.0f;
        manager.DistributeExperience(r.round, 100);
        EXPECT_EQ(world.Profile().GetTowerXP(TowerType::BombTower), 0.0f) << "no tower, nothing shared";
        for (const auto& [type, spent, player] :
             {std::tuple{TowerType::BombTower, 200u, 0}, std::tuple{TowerType::BombTower, 100u, 0},
              std::tuple{TowerType::TackTower, 100u, 0}, std::tuple{TowerType::TackTower, 900u, 1}})
        {
            CBaseTower* tower = MakeTower(0.0f, 0.0f, type, player);
            tower->m_MoneySpent = spent;
            manager.Add(tower);
        }
        manager.DistributeExperience(r.round, 100);
        EXPECT_FLOAT_EQ(world.Profile().GetTowerXP(TowerType::BombTower), r.bomb);
        EXPECT_FLOAT_EQ(world.Profile().GetTowerXP(TowerType::TackTower), r.tack);
    }
}

// An upgrade the type does not have is refused with a log line, and neither the level, the money
// spent nor the news change.
TEST_F(TowerManagerTest, AnUpgradeThatCannotBeAppliedChangesNothing)
{
    world.DefineTower({.name = "TestTower"});
    CBaseTower* tower = MakeTower(0.0f, 0.0f, TowerType::TestTower);
    tower->m_MoneySpent = 100;
    manager.Add(tower);
    ReceivedEvents<CTowerUpgradedEvent> upgraded{world.events};
    LogCapture log;
    EXPECT_FALSE(manager.UpgradeTower(tower, 0, true));
    EXPECT_FALSE(manager.UpgradeTower(tower, 2, true));
    EXPECT_FALSE(manager.UpgradeTower(nullptr, 0, true));
    EXPECT_TRUE(log.Contains("TestTower has no upgrade 1 on path 0"));
    EXPECT_EQ(tower->GetUpgradeLevel(0), 0);
    EXPECT_EQ(tower->m_MoneySpent, 100u);
    EXPECT_TRUE(upgraded.events.empty());
}

// A bought upgrade is applied, raises its level, is charged at the rules' price when asked and
// announced; a local player's tower raises the tips of "Submerge" and of its enabled hand-fired
// weapons, a partner's tower none.
TEST_F(TowerManagerTest, ABoughtUpgradeIsAppliedChargedAnnouncedAndTipped)
{
    CGameRules rules{SGameRulesInfo{}};
    world.registry.m_pGameRules = &rules;
    std::string weapon = world.CopyFromPack("WeaponDefinitions/TestTower/TestWeapon.weapon");
    weapon.replace(weapon.find("\"TestWeapon\""), 12, R"("VuduzuVodSupport", "ManuallyFired": true)");
    world.t.folder.Write(TestFileIO::AssetFolder() + CWeaponFactory::WeaponFolder +
                             "VuduzuVod/VuduzuVodSupport.weapon",
                         weapon);
    world.DefineTower({.name = "VuduzuVod",
                       .upgrades = R"([["Dive"], ["Support Core"]])",
                       .upgradePrices = "[[100], [200]]"});
    world.DefineUpgrades("VuduzuVod",
                         R"({"Name": "Dive", "TowerUpgrade": {"Replace": {"TargetingMode": "Submerge"}}},
        {"Name": "Support Core", "TowerUpgrade": {"Weapons": {"0": "VuduzuVodSupport"}}})");
    STowerInfo* info = world.towers.GetTowerInfo(TowerType::VuduzuVod);
    ASSERT_TRUE(info);
    CBaseTower* local = world.towers.Instantiate(info, 0).release();
    CBaseTower* partners = world.towers.Instantiate(info, 1).release();
    local->m_MoneySpent = partners->m_MoneySpent = 650;
    manager.Add(local);
    manager.Add(partners);
    ReceivedEvents<CTowerUpgradedEvent> upgraded{world.events};
    ReceivedEvents<CTipPopupEvent> tips{world.events};

    EXPECT_TRUE(manager.UpgradeTower(local, 0, true));
    EXPECT_EQ(local->GetUpgradeLevel(0), 1);
    EXPECT_EQ(local->GetTargetMode(), TargetMode::Submerge);
    EXPECT_EQ(local->m_MoneySpent, 750u);
    EXPECT_TRUE(manager.UpgradeTower(local, 1, false));
    EXPECT_EQ(local->m_MoneySpent, 750u);
    ASSERT_TRUE(local->GetWeaponSlot(0) && local->GetWeaponSlot(0)->GetWeapon());
    EXPECT_TRUE(local->GetWeaponSlot(0)->GetWeapon()->Settings.ManuallyFired);
    EXPECT_FALSE(manager.UpgradeTower(local, 0, true));
    EXPECT_EQ(local->m_MoneySpent, 750u);
    EXPECT_TRUE(manager.UpgradeTower(partners, 0, true));
    EXPECT_EQ(partners->m_MoneySpent, 750u);

    ASSERT_EQ(upgraded.events.size(), 3u);
    EXPECT_EQ(upgraded.events[0].Tower, local);
    EXPECT_EQ(upgraded.events[2].Tower, partners);
    std::vector<uint32_t> raised;
    for (const CTipPopupEvent& tip : tips.events)
        raised.push_back(tip.TipValue);
    EXPECT_EQ(raised, (std::vector<uint32_t>{0x8000, 0x8000, 0x100}));
}

// A mouse hovering at (100, 100) highlights the tower under it and aims the local towers in the
// manual passive mode, except one whose footprint holds the point and a partner's.
TEST_F(TowerManagerTest, ThePointerHighlightsAndAimsManualPassiveTowers)
{
    CBaseTower* under = MakeTower(110.0f, 100.0f);
    CBaseTower* aiming = MakeTower(300.0f, 100.0f);
    CBaseTower* partners = MakeTower(300.0f, 200.0f, TowerType::ZodaZuzeve, 1);
    CBaseTower* first = MakeTower(300.0f, 300.0f);
    for (CBaseTower* tower : {under, aiming, partners, first})
    {
        tower->SetTargetMode(tower == first ? TargetMode::First : TargetMode::ManualPassive);
        tower->m_TargetPosition = {1.0f, 1.0f};
        manager.Add(tower);
    }
    CInput input;
    input.TouchMoved(0, 7, CInput::MouseTouchType, 100.0f, 100.0f, 1.0f);
    IBasePointers pointers;
    pointers.m_pInput = &input;
    manager.ProcessInput(pointers);
    EXPECT_EQ(manager.GetHighlightedTower(), under);
    const struct
    {
        const char* name;
        const CBaseTower* tower;
        CVec2 target;
    } cases[] = {
        {"the tower under the pointer", under, {1.0f, 1.0f}},
        {"a local manual passive tower", aiming, {100.0f, 100.0f}},
        {"a partner's", partners, {1.0f, 1.0f}},
        {"a tower aiming by itself", first, {1.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tower->m_TargetPosition.x, c.target.x);
        EXPECT_EQ(c.tower->m_TargetPosition.y, c.target.y);
    }
}

// Two equal auras do not add up: per stat the first modifier's change wins, a stat only the
// second changes comes from it, and overrides follow the same rule.
TEST(TowerAuraTest, MergingKeepsTheFirstChangePerStat)
{
    CTowerStatModifier first;
    first.Stat(eTowerStat::TargetRange) = {1.25f, 0.0f};
    first.Stat(eTowerStat::Damage) = {2.0f, 0.0f}; // not an aura stat
    CTowerStatModifier second;
    second.Stat(eTowerStat::TargetRange) = {1.5f, 0.0f};
    second.Stat(eTowerStat::Cooldown) = {0.8f, 0.0f};
    second.Stat(eTowerStat::Cost) = {1.0f, 0.005f}; // changes 100 by no more than 0.01
    second.CamoOverride = {true, true};
    const CTowerStatModifier merged = CTowerManager::MergeAuraModifiers(first, second);
    EXPECT_EQ(merged.Stat(eTowerStat::TargetRange), (SStatPair{1.25f, 0.0f}));
    EXPECT_EQ(merged.Stat(eTowerStat::Cooldown), (SStatPair{0.8f, 0.0f}));
    EXPECT_EQ(merged.Stat(eTowerStat::Cost), SStatPair{});
    EXPECT_EQ(merged.Stat(eTowerStat::Damage), SStatPair{});
    EXPECT_TRUE(merged.CanTargetCamo(false));
}
