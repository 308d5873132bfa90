#include "TestPaths.h"

#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Support/SimulatedGame.h"

#include <gtest/gtest.h>

// The shipped Beacon Camp beside a Pin Tosser on zedezo_lane: the Pin Tosser's range of 64 becomes
// 70.4 once the camp's aura is up, and a second camp adds nothing (auras do not stack).
TEST(BeaconCampGameTest, APinTossersRangeGrowsInsideTheCamp)
{
    SSimulationSetup setup;
    setup.Map = "zedezo_lane";
    CSimulatedGame simulated(SKYRALLY_ASSET_ROOT, setup, "1R@0/0");
    ASSERT_TRUE(simulated.Ready());
    CGameSimulation& game = simulated.Game();
    game.Registry().m_pGameProfile->m_Cash = 100000;
    std::string refusal;
    CBaseTower* pin = game.PlaceTower("ZodaZuzeve", {80.0f, 180.0f}, refusal);
    ASSERT_NE(pin, nullptr) << refusal;
    const auto range = [pin] { return pin->GetModifierStack().ModifyTargetRange(64.0f); };
    EXPECT_FLOAT_EQ(range(), 64.0f);
    ASSERT_NE(game.PlaceTower("ZedezoVillage", {80.0f, 140.0f}, refusal), nullptr) << refusal;
    for (int step = 0; step < 10; ++step)
        game.Step();
    EXPECT_NEAR(range(), 70.4f, 1e-3f);
    ASSERT_NE(game.PlaceTower("ZedezoVillage", {80.0f, 220.0f}, refusal), nullptr) << refusal;
    for (int step = 0; step < 10; ++step)
        game.Step();
    EXPECT_NEAR(range(), 70.4f, 1e-3f);
}
