#include "Game/Application/GameSystemPointers.h"
#include "Support/SimulatedGame.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

// Every tower whose tasks exist, bought beside a lane while Reds come: its shots pop some. The
// test pack's Reds enter TestMap down the lane at x 240; the shipped ones walk zedezo_lane.
TEST(TowersFireGameTest, EveryTowerWithItsTasksPops)
{
    const struct
    {
        const char* Type;
        bool Shipped;
        CVec2 Spot;
        double PlaceAfter; // seconds
    } cases[] = {
        {"TestTower", false, {265.0f, 45.0f}, 0.0},
        {"BombTower", false, {280.0f, 45.0f}, 0.0},        // its shell bursts at its cut-off
        {"ZedezoApprentice", false, {265.0f, 45.0f}, 0.0}, // chains
        {"MortarTower", false, {300.0f, 185.0f}, 0.0},     // fires at the middle of the screen
        {"ZodaZuzeve", true, {196.0f, 216.0f}, 0.0},
        {"TackTower", true, {140.0f, 220.0f}, 0.0},
        {"SniperZedezo", true, {290.0f, 120.0f}, 0.0},
        {"BombTower", true, {196.0f, 216.0f}, 0.0},
        {"RoadSpikes", true, {60.0f, 100.0f}, 0.0},         // on the lane
        {"ExplodingPineapple", true, {60.0f, 100.0f}, 2.5}, // bursts at once
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.Type) + (test.Shipped ? " (shipped)" : " (test pack)"));
        CSimulatedGame simulated = test.Shipped
                                       ? CSimulatedGame(SKYRALLY_ASSET_ROOT, SSimulationSetup(), "6R@0/3")
                                       : CSimulatedGame::OnTestMap("6R@0/3");
        ASSERT_TRUE(simulated.Ready());
        CGameSimulation& game = simulated.Game();
        game.StartRound(game.GetStartRound());
        while (game.GetTime() < test.PlaceAfter)
            game.Step();
        std::string refusal;
        ASSERT_TRUE(game.PlaceTower(test.Type, test.Spot, refusal)) << refusal;
        while (game.GetTime() < test.PlaceAfter + 16.0)
            game.Step();
        EXPECT_GT(game.GetTally().Pops, 0u);
    }
}
