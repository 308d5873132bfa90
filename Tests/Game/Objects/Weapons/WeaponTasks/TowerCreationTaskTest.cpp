/*
 * Runs the tasks that sacrifice, create and redeploy towers against a tower, a task and a round
 * manager joined by one registry. A test hands its task to the task manager, fires it by hand and,
 * where the outcome needs time, steps frames in which tasks run before towers. Checks therefore
 * come in two groups: what firing does at once, such as totals or a deferred tower, and what the
 * following frame completes. The managers own the towers and tasks, so the tests keep plain
 * pointers and references that last only until a pass removes the object.
 */
#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerCreation/CreateTowerTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerCreation/RedeployTowerTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerCreation/SacrificeTask.h"
#include "Game/Objects/Weapons/WeaponWorld.h"
#include "Game/Profile/GameProfile.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

namespace
{
// A registry with a tower, task and round manager, a game record and an own tower at (100, 100)
// whose weapons come from definitions the test writes.
class TowerCreationWorld : public testing::Test
{
protected:
    // The registry gets its manager pointers first, then the managers and the own tower get the
    // registry, so each can find the others from its first call. From the Add on, the own tower
    // belongs to the tower manager.
    TowerCreationWorld()
    {
        world.registry.m_pGameProfile = &game;
        world.registry.m_pTowerManager = &towers;
        world.registry.m_pWeaponTaskManager = &tasks;
        world.registry.m_pRoundManager = &rounds;
        towers.SetSystemPointers(&world.registry);
        tasks.SetSystemPointers(&world.registry);
        own->SetSystemPointers(&world.registry);
        own->SetXY(100.0f, 100.0f);
        towers.Add(own);
    }
    ~TowerCreationWorld() override
    {
        // Tasks go before towers because they hold pointers to the firing tower and to towers they
        // created.
        tasks.Clear();
        towers.Clear();
        // The registry is destroyed after the managers and the game record, so it must not keep
        // pointers to them.
        world.registry.m_pGameProfile = nullptr;
        world.registry.m_pTowerManager = nullptr;
        world.registry.m_pWeaponTaskManager = nullptr;
        world.registry.m_pRoundManager = nullptr;
    }

    // Weapons (range 100) in the own tower's slots up to count.
    void FillSlots(size_t count)
    {
        // The count is a total, not an addition: a tower that already has that many slots gets
        // none. The current slot count also makes each weapon name unique, slot0, slot1 and so on.
        while (own->GetWeaponSlotCount() < count)
            AddTestWeapon(*world.registry.m_pWeaponFactory[0], *own,
                          "slot" + std::to_string(own->GetWeaponSlotCount()), "", "[]");
    }

    // A live tower of the manager's.
    CBaseTower* Place(uint64_t type, CVec2 at, uint32_t spent, int32_t player = 0)
    {
        // The manager takes the tower over at Add, so callers must not delete it. Type, money and
        // position are set before it becomes live.
        auto* tower = new CBaseTower(player);
        tower->SetSystemPointers(&world.registry);
        tower->m_TowerType = type;
        tower->m_MoneySpent = spent;
        tower->SetXY(at);
        towers.Add(tower);
        return tower;
    }

    // Prepares a task and passes its ownership to the task manager without firing it; the caller
    // does that. The weapon may be null for tasks that need none.
    template <typename Task> Task& Start(std::unique_ptr<Task> made, CWeapon* weapon)
    {
        // The reference is taken before release() empties the pointer.
        Task& task = *made;
        task.SetSystemPointers(&world.registry);
        task.SetTower(own);
        task.SetWeapon(weapon);
        tasks.Add(made.release());
        return task;
    }

    // One game frame. With tasks stepped first, a tower removed in the tower pass reports to a
    // task that has already run this frame, and a tower created by firing joins the live ones in
    // the same call.
    void Frame(float seconds)
    {
        GameTime time;
        time.deltaSeconds = seconds;
        tasks.Process(time);
        towers.Process(time);
    }

    // Declared first, so it is built before the game record that takes its registry and destroyed
    // after everything below.
    ProfileRegistry world;
    CGameProfile game{&world.registry, 0};
    CTowerManager towers;
    CWeaponTaskManager tasks;
    CRoundManager rounds;
    CBaseTower* own = new CBaseTower(0);
};

// Each limit is the last total of its tier: 1500 is still tier 1 and 1501 is tier 2. Only a total
// of 0 gives tier 0. The category numbers checked below index the five sacrifice totals.
TEST(SacrificeTiers, ALimitMustBeExceeded)
{
    const struct
    {
        uint32_t Total;
        uint32_t Tier;
    } cases[] = {{0, 0}, {1, 1}, {1500, 1}, {1501, 2}, {4000, 2}, {4001, 3}, {30000, 4}, {30001, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Total);
        EXPECT_EQ(CSacrificeTask::TierOf(c.Total), c.Tier);
    }
    EXPECT_EQ(CSacrificeTask::CategoryOf(TowerType::MortarTower), 0u);
    EXPECT_EQ(CSacrificeTask::CategoryOf(TowerType::IceTower), 1u);
    EXPECT_EQ(CSacrificeTask::CategoryOf(TowerType::GlueGunner), 2u);
    EXPECT_EQ(CSacrificeTask::CategoryOf(TowerType::ZodaZuzeve), 3u);
    EXPECT_EQ(CSacrificeTask::CategoryOf(TowerType::WizardLord), 4u);
}

TEST_F(TowerCreationWorld, ASacrificeAbsorbsOnlyItsOwnersSellableTowersInRange)
{
    // Thirty slots reach past the highest one expected to stay, 26.
    FillSlots(30);
    CBaseTower* bomb = Place(TowerType::BombTower, {130.0f, 100.0f}, 31000);
    CBaseTower* pins = Place(TowerType::ZodaZuzeve, {100.0f, 130.0f}, 1600);
    // Each of the next four towers breaks one condition: another player's, not sellable, carrying
    // towers, or about 283 units away with a range of 100.
    CBaseTower* partners = Place(TowerType::IceTower, {90.0f, 100.0f}, 5000, 1);
    CBaseTower* unsellable = Place(TowerType::IceTower, {110.0f, 100.0f}, 5000);
    unsellable->m_CanBeSold = false;
    CBaseTower* carrying = Place(TowerType::GlueGunner, {100.0f, 90.0f}, 5000);
    carrying->m_CarryingTowers = true;
    CBaseTower* far = Place(TowerType::GlueGunner, {300.0f, 300.0f}, 5000);

    CWeapon* weapon = own->GetWeaponSlot(0)->GetWeapon();
    CSacrificeTask& sacrifice = Start(std::make_unique<CSacrificeTask>(nullptr), weapon);
    sacrifice.FireAt(nullptr, own->GetXY(), {1.0f, 0.0f});
    // Firing alone sums the money by category, 31000 in category 0 and 1600 in category 3, marks
    // the absorbed towers as dying and disables every slot; slots come back only in the next
    // frame.
    EXPECT_EQ(sacrifice.CategoryTotals, (std::array<uint32_t, 5>{31000, 0, 0, 1600, 0}));
    EXPECT_TRUE(bomb->IsDying());
    EXPECT_TRUE(pins->IsDying());
    for (const CBaseTower* kept : {partners, unsellable, carrying, far, own})
        EXPECT_FALSE(kept->IsDying());
    for (size_t slot = 0; slot < own->GetWeaponSlotCount(); ++slot)
        EXPECT_FALSE(own->GetWeaponSlot(slot)->IsEnabled()) << slot;

    Frame(0.1f);
    EXPECT_TRUE(sacrifice.IsTerminated());
    // Beside slot 7, the enabled slots fit 9 + 5 × category + tier: 9 + 0 + 5 = 14 for 31000 and 9
    // + 15 + 2 = 26 for 1600.
    for (size_t slot : {7u, 14u, 26u})
        EXPECT_TRUE(own->GetWeaponSlot(slot)->IsEnabled()) << slot;
    EXPECT_FALSE(own->GetWeaponSlot(13)->IsEnabled()) << "one tier slot per category";
    // From slot 9 up, the slots not chosen lose their weapon altogether and are not merely
    // disabled.
    for (size_t slot = 9; slot < own->GetWeaponSlotCount(); ++slot)
        EXPECT_EQ(own->GetWeaponSlot(slot)->GetWeapon() != nullptr, slot == 14 || slot == 26) << slot;
    const auto& periodic = own->GetWeaponSlot(7)->GetWeapon()->GetPeriodicModifiers();
    ASSERT_EQ(periodic.count(1), 1u);
    // The pair is a factor and an addend, so damage is multiplied by 1 and raised by 7.
    EXPECT_EQ(periodic.at(1)->Stat(eTowerStat::Damage), (SStatPair{1.0f, 7.0f})) << "tiers 5 + 2";
}

// The refusal comes before any slot is disabled, so slot 0 keeps working and no frame is needed.
TEST_F(TowerCreationWorld, ATowerThatMayNotSacrificeEndsAtOnce)
{
    FillSlots(10);
    own->m_SacrificeAllowed = false;
    CSacrificeTask& sacrifice =
        Start(std::make_unique<CSacrificeTask>(nullptr), own->GetWeaponSlot(0)->GetWeapon());
    sacrifice.FireAt(nullptr, own->GetXY(), {1.0f, 0.0f});
    EXPECT_TRUE(sacrifice.IsTerminated());
    EXPECT_TRUE(own->GetWeaponSlot(0)->IsEnabled());
}

// A parent Tinker levelled 2/3 and its sentry type with three upgrades on each path.
class CreatedTowerWorld : public TowerCreationWorld
{
protected:
    CreatedTowerWorld()
    {
        // The names in the two paths must match the upgrade entries defined below. Levels 2 and 3
        // then stand for S1 and S2 on the first path and S4 to S6 on the second.
        world.DefineTower({.name = "ZedezoEngineerSentry",
                           .upgrades = R"([["S1", "S2", "S3"], ["S4", "S5", "S6"]])",
                           .upgradePrices = "[[10, 20, 30], [40, 50, 60]]"});
        std::string entries;
        for (const char* name : {"S1", "S2", "S3", "S4", "S5", "S6"})
            entries += std::string(entries.empty() ? "" : ",") + R"({"Name": ")" + name +
                       R"(", "TowerUpgrade": {"Replace": {"TargetingMode": "Close"}}})";
        world.DefineUpgrades("ZedezoEngineerSentry", entries);
        own->m_TowerType = TowerType::ZedezoEngineer;
        own->RaiseUpgradeLevel(0);
        own->RaiseUpgradeLevel(0);
        for (int level = 0; level < 3; ++level)
            own->RaiseUpgradeLevel(1);
    }

    // A lifetime of 0 means no limit. All settings are made before FireAt, which creates the
    // tower.
    CCreateTowerTask& Create(bool copyLevels, float lifetime)
    {
        auto made = std::make_unique<CCreateTowerTask>(nullptr);
        made->TowerType = TowerType::ZedezoEngineerSentry;
        made->HasParentTower = true;
        made->UseParentTowerUpgradeLevel = copyLevels;
        made->HasLifetime = lifetime > 0.0f;
        made->Lifetime = lifetime;
        CCreateTowerTask& task = Start(std::move(made), nullptr);
        task.FireAt(nullptr, {120.0f, 100.0f}, {0.0f, 5.0f});
        return task;
    }
};

TEST_F(CreatedTowerWorld, ACreatedTowerCopiesItsParentsLevelsForFreeAndJoinsOnTheNextPass)
{
    CCreateTowerTask& task = Create(true, 0.0f);
    EXPECT_TRUE(task.IsTerminated()) << "without a lifetime the task ends at once";
    // The new tower waits in the deferred list and is not live until the tower manager's next
    // pass.
    ASSERT_EQ(towers.GetDeferredTowers().size(), 1u);
    CBaseTower* sentry = towers.GetDeferredTowers().front();
    EXPECT_EQ(sentry->GetUpgradeLevel(0), 2);
    EXPECT_EQ(sentry->GetUpgradeLevel(1), 3);
    // Bought one by one, these levels would cost 10 + 20 + 40 + 50 + 60 = 180.
    EXPECT_EQ(sentry->m_MoneySpent, 0u);
    EXPECT_EQ(sentry->GetXY(), CVec2(120.0f, 105.0f)) << "the direction is an offset";
    EXPECT_EQ(sentry->GetParentTower(), own);
    EXPECT_TRUE(sentry->m_CreatedByTask);
    EXPECT_FALSE(sentry->m_CanUpgradeInMenu);
    Frame(0.1f);
    EXPECT_EQ(towers.GetLiveTowers().size(), 2u);
}

TEST_F(CreatedTowerWorld, ALimitedTowerDiesAfterItsRoundTimeAndOneRemovedEarlyEndsItsTask)
{
    rounds.SetRoundRunning(true);
    CCreateTowerTask& timed = Create(false, 20.0f);
    Frame(0.1f);
    CBaseTower* sentry = timed.GetCreatedTower();
    ASSERT_NE(sentry, nullptr);
    rounds.SetRoundRunning(false);
    Frame(30.0f);
    EXPECT_FALSE(sentry->IsDying()) << "only round time counts";
    rounds.SetRoundRunning(true);
    // With the first 0.1 s frame counted or not, 19 steps stay below the limit of 20 and the
    // twentieth reaches it.
    for (int second = 0; second < 19; ++second)
        Frame(1.0f);
    EXPECT_FALSE(timed.IsTerminated());
    Frame(1.0f);
    EXPECT_TRUE(timed.IsTerminated());

    CCreateTowerTask& sold = Create(false, 20.0f);
    Frame(0.1f);
    sold.GetCreatedTower()->SetDying();
    Frame(0.1f); // the manager removes it, and its task hears of it
    // Read right after the frame, while the ended task still exists. Its pointer must be null by
    // now, since the tower is gone.
    EXPECT_TRUE(sold.IsTerminated());
    EXPECT_EQ(sold.GetCreatedTower(), nullptr);
}

TEST_F(TowerCreationWorld, ARedeployWithoutAGameScreenOpensNothingAndEndsNextFrame)
{
    // The capture must exist before FireAt, which writes the line.
    LogCapture log;
    CRedeployTowerTask& redeploy = Start(std::make_unique<CRedeployTowerTask>(nullptr), nullptr);
    redeploy.FireAt(nullptr, own->GetXY(), {1.0f, 0.0f});
    EXPECT_FALSE(redeploy.OpenedSelection());
    EXPECT_TRUE(log.Contains("RedeployTower: no game screen"));
    Frame(0.1f);
    EXPECT_TRUE(redeploy.IsTerminated());
}

// Until the tower selection exists nothing can be redeployed: the ability that fired the task
// is ready again, its cooldown not spent.
TEST_F(TowerCreationWorld, ARedeployThatOpensNoSelectionGivesItsCooldownBack)
{
    FillSlots(1);
    CWeapon* weapon = own->GetWeaponSlot(0)->GetWeapon();
    // The task is started directly and not by its weapon, so the cooldown is begun by hand;
    // without it the ready state below would prove nothing.
    weapon->StartCooldown();
    LogCapture log;
    CRedeployTowerTask& redeploy = Start(std::make_unique<CRedeployTowerTask>(nullptr), weapon);
    redeploy.FireAt(nullptr, own->GetXY(), {1.0f, 0.0f});
    Frame(0.1f);
    EXPECT_TRUE(redeploy.IsTerminated());
    EXPECT_EQ(weapon->GetState(), CWeapon::STATE_READY);
    EXPECT_TRUE(log.Contains("cooldown"));
}
} // namespace
