#include "Game/Managers/AircraftManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Support/SimulatedGame.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>

// Every tower whose tasks exist, bought beside a lane while Reds come: its shots pop some. The
// test pack's Reds enter TestMap down the lane at x 240; the shipped ones walk zedezo_lane. The
// dearer shipped towers are paid for with cash added first; a tower of a position mode aims at
// a point of the lane.
TEST(TowersFireGameTest, EveryTowerWithItsTasksPops)
{
    const struct
    {
        const char* Type;
        bool Shipped;
        CVec2 Spot;
        double PlaceAfter; // seconds
        float ExtraCash = 0.0f;
        CVec2 Aim = {-1.0f, -1.0f};
        double Watch = 16.0; // seconds after placing
    } cases[] = {
        {"TestTower", false, {265.0f, 45.0f}, 0.0},
        {"BombTower", false, {280.0f, 45.0f}, 0.0},        // its shell bursts at its cut-off
        {"ZedezoApprentice", false, {265.0f, 45.0f}, 0.0}, // chains
        {"MortarTower", false, {300.0f, 185.0f}, 0.0},     // fires at the middle of the screen
        {"ZodaZuzeve", true, {196.0f, 216.0f}, 0.0},
        {"TackTower", true, {140.0f, 220.0f}, 0.0},
        {"SniperZedezo", true, {290.0f, 120.0f}, 0.0},
        {"BombTower", true, {196.0f, 216.0f}, 0.0},
        {"RoadSpikes", true, {60.0f, 100.0f}, 0.0},            // on the lane
        {"ExplodingPineapple", true, {60.0f, 100.0f}, 2.5},    // bursts at once
        {"SpikeFactory", true, {196.0f, 216.0f}, 0.0, 100.0f}, // drops piles on the lane
        {"DartlingGun", true, {290.0f, 120.0f}, 0.0, 200.0f, {110.0f, 175.0f}},
        {"SuperZedezo", true, {196.0f, 216.0f}, 0.0, 1800.0f},
        {"BoomerangThrower", true, {196.0f, 216.0f}, 0.0},
        {"ZedezoApprentice", true, {196.0f, 216.0f}, 0.0},
        // In the pond beside the lane's last stretch, which the Reds reach after some 20 s.
        {"ZedezoBuccaneer", true, {396.0f, 165.0f}, 0.0, 0.0f, {-1.0f, -1.0f}, 30.0},
        {"VuduzuVod", true, {396.0f, 165.0f}, 0.0, 300.0f, {-1.0f, -1.0f}, 30.0},
        {"ZedezoAce", true, {196.0f, 216.0f}, 0.0, 500.0f},  // its plane pops
        {"HeliPilot", true, {196.0f, 216.0f}, 0.0, 1200.0f}, // its heli pops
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
        game.Registry().m_pGameProfile->m_Cash += test.ExtraCash;
        std::string refusal;
        CBaseTower* tower = game.PlaceTower(test.Type, test.Spot, refusal);
        ASSERT_TRUE(tower) << refusal;
        if (test.Aim.x >= 0.0f)
            tower->SetTargetPosition(test.Aim.x, test.Aim.y);
        while (game.GetTime() < test.PlaceAfter + test.Watch)
            game.Step();
        EXPECT_GT(game.GetTally().Pops, 0u);
    }
}

// The test pack's Loop Flyer launches one plane, which flies its figure eight around the tower
// and pops Reds for it.
TEST(TowersFireGameTest, TheTestPacksAircraftTowerLaunchesAPlaneThatPopsForIt)
{
    CSimulatedGame simulated = CSimulatedGame::OnTestMap("6R@0/3");
    ASSERT_TRUE(simulated.Ready());
    CGameSimulation& game = simulated.Game();
    game.StartRound(game.GetStartRound());
    std::string refusal;
    CBaseTower* tower = game.PlaceTower("ZedezoAce", {265.0f, 45.0f}, refusal);
    ASSERT_TRUE(tower) << refusal;
    CAircraftManager& aircraft = *game.Registry().m_pAircraftManager;
    float furthest = 0.0f;
    while (game.GetTime() < 16.0)
    {
        game.Step();
        for (const CBaseTower* plane : aircraft.GetLiveTowers())
            furthest = std::max(furthest, (plane->GetXY() - tower->GetXY()).Length());
    }
    ASSERT_EQ(aircraft.GetLiveTowers().size(), 1u) << "one plane at most";
    const auto& plane = dynamic_cast<const CAircraft&>(*aircraft.GetLiveTowers().front());
    EXPECT_EQ(plane.GetParentTower(), tower);
    EXPECT_NEAR(furthest, 40.0f, 1.0f) << "the vertical eight reaches one radius from its centre";
    EXPECT_GT(plane.GetOwnPopCount(), 0u);
    EXPECT_EQ(tower->GetPopCount(), plane.GetOwnPopCount()) << "the tower's pops are its plane's";
}

// The test pack's frost tower hits with nothing but its freeze: the Reds it reaches stand still.
TEST(TowersFireGameTest, TheTestPacksIceTowerFreezesTheRedsItReaches)
{
    CSimulatedGame simulated = CSimulatedGame::OnTestMap("6R@0/3");
    ASSERT_TRUE(simulated.Ready());
    CGameSimulation& game = simulated.Game();
    game.StartRound(game.GetStartRound());
    std::string refusal;
    ASSERT_TRUE(game.PlaceTower("IceTower", {265.0f, 45.0f}, refusal)) << refusal;
    while (game.GetTime() < 16.0)
        game.Step();
    EXPECT_GT(game.GetTally().HeldSeconds, 0.0);
    EXPECT_EQ(game.GetTally().Pops, 0u);
}

// The last upgrade of the barrel's path A acts on puffets: Shock Core's burst stuns what it hits.
TEST(TowersFireGameTest, ShockCoreStunsWhatItHits)
{
    CSimulatedGame simulated(SKYRALLY_ASSET_ROOT, SSimulationSetup(), "20G@0/10");
    ASSERT_TRUE(simulated.Ready());
    CGameSimulation& game = simulated.Game();
    game.Registry().m_pGameProfile->m_Cash = 20000.0f;
    std::string refusal;
    CBaseTower* tower = game.PlaceTower("BombTower", {196.0f, 216.0f}, refusal);
    ASSERT_TRUE(tower) << refusal;
    for (int level = 0; level < 4; ++level)
        ASSERT_TRUE(game.UpgradeTower(*tower, 0, refusal)) << refusal;
    game.StartRound(game.GetStartRound());
    while (game.GetTime() < 30.0)
        game.Step();
    EXPECT_GT(game.GetTally().StunnedSeconds, 0.0);
}
