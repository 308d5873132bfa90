/*
 * Hits the puffets that a straight ray from the firing point meets. FireAt scales the direction by
 * the tower's modified range, gathers nearby puffets, drops the covered ones and those whose
 * circle the ray misses, and launches clones of the sub-tasks at the rest.
 */
#include "Game/Objects/Weapons/WeaponTasks/Chains/RayIntersectionTask.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/Geometry/CircleTests.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The ray meets a body it starts inside, however far it reaches beyond it.
bool RayMeetsBody(CVec2 start, CVec2 ray, CVec2 centre, float radius)
{
    return (start - centre).LengthSquared() < radius * radius || SegmentMeetsCircle(start, ray, centre, radius);
}
} // namespace

std::unique_ptr<CWeaponTask> CRayIntersectionTask::Clone() const
{
    return std::make_unique<CRayIntersectionTask>(*this);
}

float CRayIntersectionTask::HitRadius(const CPuffet& puffet)
{
    const float* bounds = puffet.GetBounds();
    const float margin = puffet.GetType() >= PuffetType::VAZI ? 20.0f : 3.0f;
    // A difference of 50 gives a radius of 47, or 30 from VAZI upwards. Without the floor at zero
    // a small puffet's negative radius would turn positive when squared and could be hit.
    return std::max(std::fabs(bounds[3] - bounds[1]) - margin, 0.0f);
}

void CRayIntersectionTask::FireAt(CPuffet* /*target*/, CVec2 position, CVec2 direction)
{
    // Called first so that the early return ends the task too; the sub-tasks are still launched
    // afterwards.
    Terminate();
    const CWeapon* weapon = GetWeapon();
    const CBaseTower* tower = weapon ? weapon->GetTower() : nullptr;
    if (!tower)
    {
        SKY_LOG("RayIntersect: fired without a weapon on a tower; it has no range and hits nothing");
        return;
    }
    const float range = tower->GetModifierStack().ModifyTargetRange(weapon->Settings.TargetRange);
    // The ray reaches the range times the direction's length: every puffet it can meet is asked for.
    const CVec2 ray = direction * range;
    const CScopedPuffetQuery query(*this);
    // With a range of 100, a direction of length 2 searches 200 and one of length 0.5 still
    // searches 100.
    std::vector<CPuffet*> hits = query.Near(position, std::max(range, ray.Length()));
    std::erase_if(hits, [&](const CPuffet* puffet)
                  { return puffet->IsCovered() || !RayMeetsBody(position, ray, puffet->Position(), HitRadius(*puffet)); });
    // The hits are settled before the first launch, so every sub-task gets the same puffets.
    for (const std::unique_ptr<CWeaponTask>& child : MakeChildTasks(*this))
        for (CPuffet* puffet : hits)
            LaunchChildClone(*this, *child, puffet, position, direction);
}
