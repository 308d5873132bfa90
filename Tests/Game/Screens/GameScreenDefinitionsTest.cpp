#include "Game/Factories/LabFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Screens/GameScreen.h"
#include "Support/GameScreenWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
float DefinitionRange(CTowerFactory& towers)
{
    const STowerInfo* info = towers.GetInfo("TestTower.tower");
    return info && info->Prototype ? info->Prototype->m_ModifierStack.ModifyTargetRange(100.0f) : 0.0f;
}
} // namespace

// A specialty switched on and a lab level bought between games: the cached tower definitions keep
// what they were given until a game's loading, once no caching run reads them, rebuilds them and
// clears the stale mark; the towers of that game have both.
TEST(GameScreenDefinitions, AGamesLoadingRebuildsTheStaleTowerDefinitions)
{
    GameScreenWorld world;
    CTowerFactory& towers = *world.registry->m_pTowerFactory;
    CPlayerProfileV1& profile = *world.registry->m_pPlayerProfile;
    ASSERT_FLOAT_EQ(DefinitionRange(towers), 100.0f);

    profile.AddSpecialty("TestTowerTraining.json");
    profile.SetSpecialtyActive("TestTowerTraining.json", true);
    profile.AddLabXP("TestLab", 100.0f);
    profile.SetLabItemActive("TestLab", true);
    CGameScreen game(world.registry.get());
    EXPECT_TRUE(game.IsLoadFinished());
    EXPECT_FLOAT_EQ(DefinitionRange(towers), 100.0f) << "nothing marked the definitions stale";

    towers.DefinitionsStale = true;
    EXPECT_TRUE(game.IsLoadFinished());
    EXPECT_FALSE(towers.DefinitionsStale);
    EXPECT_FLOAT_EQ(DefinitionRange(towers), 110.0f) << "the building's first tier";
    const std::unique_ptr<CBaseTower> tower = towers.InstantiateByName("TestTower.tower", 0);
    ASSERT_NE(tower, nullptr);
    EXPECT_FLOAT_EQ(tower->m_ModifierStack.ModifyTargetRange(100.0f), 120.0f) << "and the lab's first level";
}
