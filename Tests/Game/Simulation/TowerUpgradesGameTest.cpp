#include "Game/Application/GameSystemPointers.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Support/SimulatedGame.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

// Every shipped tower with upgrades takes each path to its end with two levels of the other: each
// upgrade applies (a misnamed upgrade, slot or key fails it), and the finished tower still pops
// the Reds walking past it on zedezo_lane.
TEST(TowerUpgradesGameTest, EveryShippedTowerTakesEachPathToItsEndAndStillPops)
{
    const CVec2 land = {196.0f, 216.0f};
    const CVec2 water = {396.0f, 165.0f}; // the pond by the lane's last stretch, reached after ~20 s
    const struct
    {
        const char* Type;
        CVec2 Spot;
    } towers[] = {
        {"ZodaZuzeve", land},       {"TackTower", land},        {"SniperZedezo", land},
        {"BombTower", land},        {"GlueGunner", land},       {"IceTower", land},
        {"ZodizZedezo", land},      {"SpikeFactory", land},     {"SuperZedezo", land},
        {"Puffetchipper", land},    {"BoomerangThrower", land}, {"ZedezoApprentice", land},
        {"ZedezoBuccaneer", water}, {"VuduzuVod", water},
    };
    const uint32_t plans[][6] = {{0, 0, 0, 0, 1, 1}, {1, 1, 1, 1, 0, 0}};
    for (const auto& test : towers)
        for (const auto& plan : plans)
        {
            SCOPED_TRACE(std::string(test.Type) + (plan[0] == 0 ? " A4 B2" : " B4 A2"));
            CSimulatedGame simulated(SKYRALLY_ASSET_ROOT, SSimulationSetup(), "30R@0/10");
            ASSERT_TRUE(simulated.Ready());
            CGameSimulation& game = simulated.Game();
            game.Registry().m_pGameProfile->m_Cash = 100000.0f;
            std::string refusal;
            CBaseTower* tower = game.PlaceTower(test.Type, test.Spot, refusal);
            ASSERT_TRUE(tower) << refusal;
            for (uint32_t path : plan)
                ASSERT_TRUE(game.UpgradeTower(*tower, path, refusal)) << "path " << path << ": " << refusal;
            game.StartRound(game.GetStartRound());
            while (game.GetTime() < 30.0)
                game.Step();
            EXPECT_GT(game.GetTally().Pops, 0u);
        }
}
