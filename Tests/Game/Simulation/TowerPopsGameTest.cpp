#include "Game/Events/PuffetEvents.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/PopEffectPool.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Support/SimulatedGame.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
struct SPopListener : CObserver<CPuffetPoppedEvent>
{
    uint32_t Events = 0;
    void HandleEvent(CPuffetPoppedEvent*) override { ++Events; }
};
} // namespace

// The test pack's tower, bought beside TestMap's straight lane down from (240, 20), where the
// first round's Red enters: its shots pop it, the tower is credited, and the pop flash shows for
// one drawn frame.
TEST(TowerPopsGameTest, ATowerBesideTheLanePopsARed)
{
    CSimulatedGame testGame = CSimulatedGame::OnTestMap("1R@0/0");
    ASSERT_TRUE(testGame.Ready());
    CGameSimulation& game = testGame.Game();
    const CVec2 spot(265.0f, 45.0f);
    std::string refusal;
    ASSERT_TRUE(game.PlaceTower("TestTower", spot, refusal)) << refusal;
    // Towers are kept in draw order: the map's own TestTower at (100, 100) comes after this one.
    const std::vector<CBaseTower*>& towers = game.Registry().m_pTowerManager->GetLiveTowers();
    const auto placed = std::find_if(towers.begin(), towers.end(),
                                     [&](const CBaseTower* tower) { return tower->GetXY() == spot; });
    ASSERT_NE(placed, towers.end());
    const CBaseTower* tower = *placed;
    SPopListener pops;
    pops.Subscribe(game.Registry().m_pEventManager);
    CPuffetManager& puffets = *game.Registry().m_pPuffetManager;

    game.StartRound(game.GetStartRound());
    uint32_t framesWithPops = 0;
    for (int step = 0; step < 180; ++step)
    {
        game.Step();
        framesWithPops += puffets.GetPopEffects()->CountActivePops() > 0 ? 1 : 0;
        puffets.DrawPopEffects();
    }
    EXPECT_EQ(pops.Events, 1u);
    EXPECT_EQ(tower->GetPopCount(), 1u);
    EXPECT_EQ(framesWithPops, 1u);
    EXPECT_EQ(game.LivePuffets(), 0u);
    pops.Unsubscribe(game.Registry().m_pEventManager);
}
