#include "Game/Objects/Towers/BaseTower.h"

#include "Game/Objects/Puffets/Puffet.h"

#include <gtest/gtest.h>

TEST(BaseTowerTest, PopsClimbTheParentChainAndMarkThePuffet)
{
    CBaseTower tower(0);
    tower.m_TowerType = 1u << 5;
    tower.RaiseUpgradeLevel(0);
    tower.RaiseUpgradeLevel(1);
    tower.RaiseUpgradeLevel(1);
    tower.RaiseUpgradeLevel(2); // no such path
    EXPECT_EQ(tower.GetUpgradeWord(), 0x102u);
    {
        CBaseTower aircraft(0);
        aircraft.m_TowerType = 1u << 9;
        aircraft.SetParentTower(&tower);
        EXPECT_EQ(tower.GetReferenceCount(), 1);

        CPuffet puffet(nullptr, 0.0f, 0.0f, nullptr);
        aircraft.AddPops(3, &puffet);
        EXPECT_EQ(aircraft.GetPopCount(), 3u);
        EXPECT_EQ(tower.GetPopCount(), 3u);
        EXPECT_EQ(puffet.PoppedByTower, (SPoppedByTower{tower.m_TowerType, 0x102u}));
        tower.AddPops(2, nullptr);
        EXPECT_EQ(tower.GetPopCount(), 5u);
    }
    EXPECT_EQ(tower.GetReferenceCount(), 0) << "a child lets go of its parent";
}
