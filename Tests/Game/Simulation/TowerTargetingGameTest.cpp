/*
 * Plays one simulated round and checks a tower's targeting in each mode. Projectile shots become
 * recording tasks, whose Target is compared with the weapon's current target and with the puffet
 * manager's own pick for the tower's position and range. One tower serves the modes in turn, so
 * puffets, time and shot counts carry over from one to the next.
 */
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/RecordingTask.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Support/SimulatedGame.h"

#include <gtest/gtest.h>

namespace
{
// The newest recording task the tower has fired.
const CRecordingTask* NewestTaskOf(CGameSimulation& game, const CBaseTower* tower)
{
    // The loop runs on past a match, so the last one in the manager's list wins, which is the
    // newest as long as that list keeps firing order. Stays null when the tower has no recorded
    // shot.
    const CRecordingTask* newest = nullptr;
    for (CWeaponTask* task : game.Registry().m_pWeaponTaskManager->GetObjects())
        if (const auto* recording = dynamic_cast<const CRecordingTask*>(task);
            recording && task->GetTower() == tower)
            newest = recording;
    return newest;
}
} // namespace

// The test pack's tower, its shots recorded, beside TestMap's exit lane (y 160 from x 240) while
// reds and a blue pass: each target mode's shot goes to the puffet the puffet manager picks for
// that mode.
TEST(TowerTargetingGameTest, ATowerFiresAtThePuffetEachModePicks)
{
    // Declared before the game so that it is in force while the game is built and, locals being
    // destroyed in reverse order, outlives it.
    CScopedWeaponTaskKind<CRecordingTask> recording(TaskType::Projectile);
    CSimulatedGame testGame = CSimulatedGame::OnTestMap("12R@0/6; 1B@2/0");
    ASSERT_TRUE(testGame.Ready());
    CGameSimulation& game = testGame.Game();
    const CVec2 spot(330.0f, 185.0f);
    std::string refusal;
    ASSERT_TRUE(game.PlaceTower("TestTower", spot, refusal)) << refusal;
    // The list is in draw order, so back() need not be the tower just bought; the position check
    // below confirms it.
    CBaseTower* tower = game.Registry().m_pTowerManager->GetLiveTowers().back();
    ASSERT_EQ(tower->GetXY(), spot);
    CWeapon* weapon = tower->GetWeaponSlot(0)->GetWeapon();
    ASSERT_NE(weapon, nullptr);
    game.StartRound(game.GetStartRound());

    CPuffetManager& puffets = *game.Registry().m_pPuffetManager;
    const struct
    {
        const char* Name;
        uint32_t Mode;
        CPuffet* (CPuffetManager::*Pick)(float, float, float);
    } modes[] = {
        {"First", TargetMode::First, &CPuffetManager::FindFirstInRange},
        {"Last", TargetMode::Last, &CPuffetManager::FindLastInRange},
        {"Close", TargetMode::Close, &CPuffetManager::FindClosestInRange},
        {"Strong", TargetMode::Strong, &CPuffetManager::FindStrongestInRange},
    };
    std::vector<const CPuffet*> picks;
    for (const auto& mode : modes)
    {
        SCOPED_TRACE(mode.Name);
        tower->SetTargetMode(mode.Mode);
        // A shot while several puffets are in range, so that the modes can differ.
        const auto severalInRange = [&]
        {
            const float range = weapon->Settings.TargetRange;
            // A lone puffet is both first and last, and would satisfy every mode.
            return puffets.FindFirstInRange(spot.x, spot.y, range) !=
                   puffets.FindLastInRange(spot.x, spot.y, range);
        };
        const uint32_t before = weapon->ShotsFired;
        uint32_t shots = before;
        for (int32_t step = 0; step < 1800; ++step)
        {
            game.Step();
            // Tested right after the step, while the puffets still stand as that step left them.
            // If the count goes from 7 to 8 with one puffet in range, shots becomes 8 and the wait
            // goes on for a ninth.
            if (weapon->ShotsFired > shots && severalInRange())
                break;
            shots = weapon->ShotsFired;
        }
        ASSERT_GT(weapon->ShotsFired, before);
        const CRecordingTask* shot = NewestTaskOf(game, tower);
        ASSERT_NE(shot, nullptr);
        ASSERT_NE(shot->Target, nullptr);
        EXPECT_EQ(shot->Target, weapon->CurrentTarget);
        EXPECT_EQ(shot->Target,
                  (puffets.*mode.Pick)(tower->GetX(), tower->GetY(), weapon->Settings.TargetRange));
        picks.push_back(shot->Target);
    }
    // Indices follow the order of modes. Only addresses are compared, since an earlier pick may
    // have been popped by now.
    EXPECT_NE(picks[0], picks[1]) << "First and Last chose the same puffet";
}
