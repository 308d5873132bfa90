/*
 * Folds the state of a running game into one 64-bit number, so that two runs or two devices can be
 * compared by a single value. Both functions feed whole numbers to the same accumulator, real
 * amounts being rounded to fixed steps first. The order of the Add calls is part of the result:
 * moving, adding or dropping one changes the values, so hashes compare only between builds that
 * hash alike.
 */
#include "Game/Simulation/GameStateHash.h"

#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr uint64_t FnvOffset = 14695981039346656037ull;
constexpr uint64_t FnvPrime = 1099511628211ull;
// Positions and amounts are hashed in steps of 1/64, so a hash does not hang on the last bits.
constexpr double HashResolution = 64.0;

struct SStateFnv1a
{
    uint64_t Value = FnvOffset;

    // Takes the lowest byte first, by shifts, so the result does not depend on the machine's byte
    // order. Eight bytes go in even for small numbers: 1 gives a 1 and seven zeros.
    void Add(int64_t number)
    {
        for (int byte = 0; byte < 8; ++byte)
        {
            Value ^= static_cast<uint64_t>(number >> (8 * byte)) & 0xFF;
            Value *= FnvPrime;
        }
    }
    // With 64 steps to the unit, 10.5 and 10.501 both become 672.
    void AddScaled(double number) { Add(std::llround(number * HashResolution)); }
};
} // namespace

uint64_t GameStateHash(const CGameSystemPointers& registry, const CGameProfile& game)
{
    SStateFnv1a hash;
    hash.Add(game.m_Health);
    hash.AddScaled(game.m_Cash);
    hash.Add(registry.m_pRoundManager->GetRoundNumber());
    for (const CPuffet* puffet : registry.m_pPuffetManager->GetObjects())
    {
        hash.Add(puffet->GetType());
        hash.AddScaled(puffet->Health);
        hash.Add(puffet->ActiveEffects);
        hash.AddScaled(puffet->GetDistance());
    }
    for (const CBaseTower* tower : registry.m_pTowerManager->GetLiveTowers())
    {
        hash.Add(static_cast<int64_t>(tower->m_TowerType));
        hash.AddScaled(tower->GetX());
        hash.AddScaled(tower->GetY());
        hash.Add(tower->GetUpgradeLevel(0));
        hash.Add(tower->GetUpgradeLevel(1));
        hash.Add(tower->GetPopCount());
        hash.Add(tower->m_MoneySpent);
    }
    for (const CWeaponTask* task : registry.m_pWeaponTaskManager->GetObjects())
    {
        hash.Add(task->m_TaskType);
        hash.AddScaled(task->GetX());
        hash.AddScaled(task->GetY());
    }
    return hash.Value;
}

uint64_t CoopSharedHash(const CGameSystemPointers& registry, const CGameProfile& game)
{
    std::vector<std::array<int64_t, 6>> towers;
    for (const CBaseTower* tower : registry.m_pTowerManager->GetLiveTowers())
        towers.push_back({static_cast<int64_t>(tower->m_TowerType),
                          std::llround(tower->GetX() * HashResolution),
                          std::llround(tower->GetY() * HashResolution), tower->GetUpgradeLevel(0),
                          tower->GetUpgradeLevel(1), tower->GetTargetMode()});
    // Arrays compare field by field, type first, so devices that list the same towers in different
    // orders still get one hash.
    std::sort(towers.begin(), towers.end());
    SStateFnv1a hash;
    hash.Add(game.m_CurrentRound);
    hash.Add(game.m_Health);
    for (const std::array<int64_t, 6>& tower : towers)
        for (int64_t field : tower)
            hash.Add(field);
    return hash.Value;
}
