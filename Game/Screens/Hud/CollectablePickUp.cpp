/*
 * Finds the collectables around a point, collects those that are ready and belong to the local
 * player, and sends the partner one message for the whole tap. The return value answers a
 * different question, whether a live collectable was there at all, so it can be true with nothing
 * collected.
 */
#include "Game/Screens/Hud/CollectablePickUp.h"

#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"

#include <vector>

namespace
{

// Kept between taps, so a tap allocates nothing.
std::vector<CWeaponTask*> g_NearbyCollectables;

// The partner finds the collectable by its tower and the touch's offset from it; false when
// it has no tower to name.
bool TellPartnerOfPickUp(CGameSystemPointers& pointers, const CCollectableTask& collectable, CVec2 point)
{
    const CBaseTower* tower = collectable.GetTower();
    if (!tower || !pointers.m_pGameScreen)
        return false;
    // With the tower at (300, 200) and the touch at (330, 190), the offset sent is (30, -10).
    const CVec2 offset = point - tower->GetXY();
    pointers.m_pGameScreen->SendNetworkEvent(
        SOpponentCollectedCollectable{.TowerId = tower->GetTowerId(),
                                      .X = offset.x,
                                      .Y = offset.y,
                                      .Aircraft = tower->m_Properties.IsAircraft});
    return true;
}
} // namespace

bool CollectLocalCollectablesNear(CGameSystemPointers& pointers, CVec2 point, float radius)
{
    if (!pointers.m_pWeaponTaskManager)
        return false;
    g_NearbyCollectables.clear();
    pointers.m_pWeaponTaskManager->GetTasksOfTypeInRange(TaskType::Collectable, point, g_NearbyCollectables,
                                                         radius);
    bool found = false;
    bool told = false;
    for (CWeaponTask* task : g_NearbyCollectables)
    {
        auto* collectable = dynamic_cast<CCollectableTask*>(task);
        if (!collectable || collectable->IsTerminated())
            continue;
        // Set before the ownership and readiness checks, so a collectable that cannot be taken yet
        // still claims the tap.
        found = true;
        if (!collectable->CanCollect() || !collectable->BelongsToLocalPlayer())
            continue;
        // If the first one has no tower to name, told stays false and the next collectable gets
        // its turn. The message is built before Collect changes the task.
        if (!told)
            told = TellPartnerOfPickUp(pointers, *collectable, point);
        collectable->Collect();
    }
    return found;
}
