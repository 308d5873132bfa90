/*
 * Drives bare CBaseTower objects, with no weapons or tower manager, through pop counting, random
 * numbers, the ways a tower ends, and the geometry of facing and firing. Pops and references pass
 * between a child and its parent, so those tests watch both ends of the link. A tower that ends is
 * marked as dying and can still be called, which the tests rely on. The child in the parent test
 * also needs a registry, because it learns of its parent's removal through the event manager.
 */
#include "Game/Objects/Towers/BaseTower.h"

#include "Events/EventManager.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Registry/GameSystemPointers.h"

#include <gtest/gtest.h>

TEST(BaseTowerTest, PopsClimbTheParentChainAndMarkThePuffet)
{
    CBaseTower tower(0);
    tower.m_TowerType = 1u << 5;
    // The word is 0 before the first raise. With path 0 at level 1 and path 1 at level 2 it
    // becomes the single bit 5 × 1 + 2 = 7.
    EXPECT_EQ(tower.GetUpgradeWord(), 0u);
    tower.RaiseUpgradeLevel(0);
    tower.RaiseUpgradeLevel(1);
    tower.RaiseUpgradeLevel(1);
    tower.RaiseUpgradeLevel(2); // no such path
    EXPECT_EQ(tower.GetUpgradeWord(), 1u << 7) << "1 << (5 × A + B)";
    {
        // The inner scope destroys the aircraft before the last check, so its destructor has to
        // give the reference back.
        CBaseTower aircraft(0);
        aircraft.m_TowerType = 1u << 9;
        aircraft.SetParentTower(&tower);
        EXPECT_EQ(tower.GetReferenceCount(), 1);

        CPuffet puffet(nullptr, 0.0f, 0.0f);
        aircraft.AddPops(3, &puffet);
        EXPECT_EQ(aircraft.GetPopCount(), 3u);
        EXPECT_EQ(tower.GetPopCount(), 3u);
        // The puffet carries the type and upgrades of the parent, not of the aircraft that was
        // given the pops.
        EXPECT_EQ(puffet.PoppedByTower, (SPoppedByTower{tower.m_TowerType, 1u << 7}));
        tower.AddPops(2, nullptr);
        EXPECT_EQ(tower.GetPopCount(), 5u);
    }
    EXPECT_EQ(tower.GetReferenceCount(), 0) << "a child lets go of its parent";
}

TEST(BaseTowerTest, TheGeneratorIsTheMinimalStandardOne)
{
    const struct
    {
        // Seeds are reduced modulo 2147483647 and a remainder of 0 becomes 1. Since 4294967295
        // leaves 1 too, four of the five cases start alike, yet GetRandomSeed returns each seed as
        // given.
        uint32_t seed;
        uint32_t first;
    } cases[] = {{0, 48271}, {2147483647u, 48271}, {1, 48271}, {2, 96542}, {4294967295u, 48271}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seed);
        CBaseTower tower(0);
        tower.SeedRandom(c.seed);
        EXPECT_EQ(tower.GetRandomSeed(), c.seed);
        EXPECT_EQ(tower.NextRandom(), c.first);
    }
    CBaseTower tower(0);
    tower.SeedRandom(1);
    tower.NextRandom();
    EXPECT_EQ(tower.NextRandom(), 182605794u) << "48271² mod (2^31 − 1)";
}

TEST(BaseTowerTest, BudgetsDurationsAndLifetimesEndTheTower)
{
    CBaseTower budget(0);
    budget.m_Properties.DestroyAfterPops = 5;
    budget.AddPops(3, nullptr);
    EXPECT_FALSE(budget.IsDying());
    budget.AddPops(4, nullptr);
    EXPECT_TRUE(budget.IsDying());
    budget.AddPops(2, nullptr);
    EXPECT_EQ(budget.GetPopCount(), 9u) << "pops still count once dying";

    CBaseTower timed(0);
    timed.m_Properties.Duration = 1.0f;
    timed.ProcessLifetime(0.6f, false);
    EXPECT_FALSE(timed.IsDying());
    timed.ProcessLifetime(0.4f, false);
    EXPECT_TRUE(timed.IsDying());

    CBaseTower limited(0);
    // The 5 seconds outside a round cost nothing, then 2.0 − 1.5 leaves 0.5, which a float holds
    // exactly, so a plain comparison works.
    limited.SetLifetime(2.0f);
    limited.ProcessLifetime(5.0f, false);
    EXPECT_FALSE(limited.IsDying()) << "the lifetime runs only while a round does";
    limited.ProcessLifetime(1.5f, true);
    EXPECT_EQ(limited.GetLifetimeLeft(), 0.5f);
    limited.ProcessLifetime(0.5f, true);
    EXPECT_TRUE(limited.IsDying());

    CBaseTower inactive(0);
    inactive.m_Properties.FireWeaponAndDestroy = true;
    inactive.SetActive(false);
    inactive.ProcessLifetime(0.1f, true);
    EXPECT_FALSE(inactive.IsDying());
    inactive.SetActive(true);
    inactive.ProcessLifetime(0.1f, true);
    EXPECT_TRUE(inactive.IsDying());
}

TEST(BaseTowerTest, ChildrenLeaveWithTheirParent)
{
    CEventManager events;
    IBasePointers services;
    services.m_pEventManager = &events;
    CGameSystemPointers registry(services, {});
    CBaseTower parent(0);
    CBaseTower child(0);
    CBaseTower other(0);
    child.SetSystemPointers(&registry);
    child.SetParentTower(&parent);
    parent.AddChildTower(&child);
    parent.AddChildTower(nullptr);
    parent.RemoveChildTower(&other);
    EXPECT_EQ(parent.GetChildTowers(), std::vector<CBaseTower*>{&child});

    events.SendEvent(new CTowerRemovedEvent(&other));
    EXPECT_FALSE(child.IsDying());
    events.SendEvent(new CTowerRemovedEvent(&parent));
    EXPECT_TRUE(child.IsDying());
    EXPECT_EQ(child.GetParentTower(), nullptr);
    EXPECT_EQ(parent.GetReferenceCount(), 0);

    // This tower has no registry through which to hear events, so ReleaseChildTowers itself must
    // mark it as dying.
    CBaseTower launched(0);
    parent.AddChildTower(&launched);
    parent.ReleaseChildTowers();
    EXPECT_TRUE(launched.IsDying());
    EXPECT_TRUE(parent.GetChildTowers().empty());
}

TEST(BaseTowerTest, FacingTheTargetPointAndWhereShotsLeave)
{
    const struct
    {
        uint64_t type;
        CVec2 point;
        float angle;
    } cases[] = {
        {TowerType::ZodaZuzeve, {110.0f, 100.0f}, 90.0f},
        {TowerType::ZodaZuzeve, {100.0f, 90.0f}, 360.0f},
        {TowerType::ZodaZuzeve, {90.0f, 100.0f}, 270.0f},
        {TowerType::PuffetsdayDevice, {90.0f, 100.0f}, 45.0f},
    };
    // Angles run clockwise from straight up. A point 10 above lies at 270 degrees, and adding 90
    // gives 360, which is not wrapped to 0. The PuffetsdayDevice keeps its 45 degrees but still
    // reports a changed target.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.angle);
        CBaseTower tower(0);
        tower.m_TowerType = c.type;
        tower.SetXY(100.0f, 100.0f);
        tower.SetAngle(45.0f);
        tower.SetTargetPosition(c.point.x, c.point.y);
        EXPECT_NEAR(tower.GetAngle(), c.angle, 1e-4f);
        EXPECT_TRUE(tower.HasTargetPositionChanged());
    }
    CBaseTower tower(0);
    tower.SetXY(10.0f, 20.0f);
    tower.SetAngle(90.0f);
    tower.SetFirePosition({3.0f, 0.0f});
    // The offset (3, 0) turned by 90 degrees becomes (0, 3), which is added to (10, 20).
    EXPECT_NEAR(tower.GetFirePosition().x, 10.0f, 1e-5f);
    EXPECT_NEAR(tower.GetFirePosition().y, 23.0f, 1e-5f) << "turned a quarter with the tower";
    EXPECT_EQ(tower.GetAimPoint().x, -1.0f);
}
