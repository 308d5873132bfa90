#include "TestPaths.h"

#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Maps/Masks/MapMask.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Support/SimulatedGame.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// What an agent's description promises, seen in a round on the shipped zedezo_lane.
enum class eAgentPromise
{
    Pops,           // it pops puffets itself
    CamoBesideSpy,  // a Pin Tosser beside it pops the camo Reds it could not see alone
    Water,          // the ground under it is water where a Harbour Skiff may stand
    LandOnWater,    // it floats in the pond and a Pin Tosser may stand on it
    CollectsFigs,   // it collects a Fig Grove's bundles without a tap
};

struct SAgentRow
{
    const char* Type;
    eAgentPromise Promise;
    CVec2 Spot = {196.0f, 216.0f}; // beside the lane's bend
    const char* Waves = "8R@0/4";
    double PlaceAfter = 0.0; // seconds into the round
    double Watch = 16.0;     // seconds after placing
};

constexpr CVec2 AgentPond = {396.0f, 165.0f}; // the pond beside the lane's last stretch
constexpr CVec2 AgentLane = {60.0f, 100.0f};  // on the lane
constexpr CVec2 AgentBesideSpot = {172.0f, 216.0f};

CBaseTower* PlaceAgentTower(CGameSimulation& game, const std::string& type, const CVec2& spot)
{
    std::string refusal;
    CBaseTower* tower = game.PlaceTower(type, spot, refusal);
    EXPECT_NE(tower, nullptr) << type << " at (" << spot.x << ", " << spot.y << "): " << refusal;
    return tower;
}

void PlayAgentRound(CGameSimulation& game, double until)
{
    while (game.GetTime() < until)
        game.Step();
}

// The whole round of one row: the agent placed, and then what it promises.
void CheckAgentRow(const SAgentRow& row)
{
    CSimulatedGame simulated(SKYRALLY_ASSET_ROOT, SSimulationSetup(), row.Waves);
    ASSERT_TRUE(simulated.Ready());
    CGameSimulation& game = simulated.Game();
    game.Registry().m_pGameProfile->m_Cash = 5000.0f;
    game.StartRound(game.GetStartRound());
    PlayAgentRound(game, row.PlaceAfter);
    CBaseTower* agent = PlaceAgentTower(game, row.Type, row.Spot);
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->m_Properties.IsAgent);
    const double end = row.PlaceAfter + row.Watch;
    switch (row.Promise)
    {
    case eAgentPromise::Pops:
        PlayAgentRound(game, end);
        EXPECT_GT(game.GetTally().Pops, 0u);
        break;
    case eAgentPromise::CamoBesideSpy:
        ASSERT_NE(PlaceAgentTower(game, "ZodaZuzeve", AgentBesideSpot), nullptr);
        PlayAgentRound(game, end);
        EXPECT_GT(game.GetTally().Pops, 0u) << "the Pin Tosser sees camo beside the spy";
        break;
    case eAgentPromise::Water:
    {
        PlayAgentRound(game, 0.5);
        const CMapMask& mask = game.GetMap().GetMask();
        EXPECT_FALSE(mask.IsCircleOnFlag(row.Spot + CVec2(60.0f, 0.0f), 8.0f, MAP_MASK_WATER, nullptr));
        EXPECT_TRUE(mask.IsCircleOnFlag(row.Spot, 16.0f, MAP_MASK_WATER, nullptr)) << "water cells around the lake";
        EXPECT_NE(PlaceAgentTower(game, "ZedezoBuccaneer", row.Spot), nullptr) << "a water tower on the lake";
        break;
    }
    case eAgentPromise::LandOnWater:
        PlayAgentRound(game, 0.5);
        EXPECT_NE(PlaceAgentTower(game, "ZodaZuzeve", row.Spot), nullptr) << "a land tower on the float";
        break;
    case eAgentPromise::CollectsFigs:
        ASSERT_NE(PlaceAgentTower(game, "BananaFarm", AgentBesideSpot), nullptr);
        PlayAgentRound(game, end);
        EXPECT_GT(game.GetTally().CashGranted, 0u) << "bundles collected with no tap";
        break;
    }
}
} // namespace

// Without the spy the same Pin Tosser lets the camo Reds by: the spy's row shows its sight.
TEST(AgentTowersTest, APinTosserAloneLetsCamoRedsBy)
{
    CSimulatedGame simulated(SKYRALLY_ASSET_ROOT, SSimulationSetup(), "8Rc@0/4");
    ASSERT_TRUE(simulated.Ready());
    CGameSimulation& game = simulated.Game();
    game.StartRound(game.GetStartRound());
    ASSERT_NE(PlaceAgentTower(game, "ZodaZuzeve", AgentBesideSpot), nullptr);
    PlayAgentRound(game, 16.0);
    EXPECT_EQ(game.GetTally().Pops, 0u);
}

// Every agent and its Pro form, placed in a round of the shipped pack, does what its card says.
TEST(AgentTowersTest, EachAgentDoesWhatItsDescriptionPromises)
{
    const SAgentRow rows[] = {
        {"MeerkatSpy", eAgentPromise::CamoBesideSpy, {196.0f, 216.0f}, "8Rc@0/4"},
        {"MeerkatSpyPro", eAgentPromise::Pops, {196.0f, 216.0f}, "8Rc@0/4"}, // its blaster sees camo
        {"TribalTurtle", eAgentPromise::Pops},
        {"TribalTurtlePro", eAgentPromise::Pops},
        {"PortableLake", eAgentPromise::Water},
        {"PortableLakePro", eAgentPromise::Water},
        {"PortableLakePro", eAgentPromise::Pops}, // its sea monster
        {"Pontoon", eAgentPromise::LandOnWater, AgentPond},
        {"PontoonPro", eAgentPromise::LandOnWater, AgentPond},
        {"PuffetsdayDevice", eAgentPromise::Pops, {196.0f, 216.0f}, "8R@0/4", 2.0},
        {"PuffetsdayDevicePro", eAgentPromise::Pops, {196.0f, 216.0f}, "8R@0/4", 2.0},
        {"AngrySquirrel", eAgentPromise::Pops},
        {"AngrySquirrelPro", eAgentPromise::Pops},
        {"SuperZedezoStorm", eAgentPromise::Pops, {196.0f, 216.0f}, "8R@0/4", 3.0, 2.0},
        {"SuperZedezoStormPro", eAgentPromise::Pops, {196.0f, 216.0f}, "8R@0/4", 3.0, 4.0},
        {"BeeKeeper", eAgentPromise::Pops},
        {"BeeKeeperPro", eAgentPromise::Pops},
        {"PuffetberryBush", eAgentPromise::Pops, AgentLane},
        {"PuffetberryBushPro", eAgentPromise::Pops, AgentLane},
        {"Radadactyl", eAgentPromise::Pops},
        {"RadadactylPro", eAgentPromise::Pops},
        {"BananaFarmer", eAgentPromise::CollectsFigs, {196.0f, 216.0f}, "30R@0/28", 0.0, 28.0},
        {"BananaFarmerPro", eAgentPromise::CollectsFigs, {196.0f, 216.0f}, "30R@0/28", 0.0, 28.0},
        {"Wexmoor", eAgentPromise::Pops},
        {"WexmoorPro", eAgentPromise::Pops},
    };
    for (const SAgentRow& row : rows)
    {
        SCOPED_TRACE(row.Type);
        CheckAgentRow(row);
    }
}
