// Projectiles against puffets: the grid search and the hit test of one candidate.
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/Geometry/CircleTests.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"

#include <algorithm>

namespace
{
bool IsSpent(const CProjectile& projectile)
{
    return projectile.IsTerminated() || projectile.m_Settings.PersistCount == 0;
}

} // namespace

// The searched cells cover the whole sweep, so a projectile that moved further than a cell in one
// step still meets the puffets it passed.
void CPuffetManager::CollideProjectile(CProjectile* projectile)
{
    if (!projectile || projectile->IsTerminated())
        return;
    const CVec2 position = projectile->GetXY();
    const CVec2 last = projectile->GetLastPosition();
    const CVec2 sweep = last - position;
    const float radius = projectile->m_Settings.Radius;
    const SCellRange cells =
        CellsAroundBox(std::min(position.x, last.x) - radius, std::min(position.y, last.y) - radius,
                       std::max(position.x, last.x) + radius, std::max(position.y, last.y) + radius);
    for (int32_t column = cells.FirstColumn; column <= cells.LastColumn; ++column)
        for (int32_t row = cells.FirstRow; row <= cells.LastRow; ++row)
        {
            CollideInList(DistanceGrid[column * GridRows + row], *projectile, sweep);
            if (IsSpent(*projectile))
                return;
        }
    CollideInList(LargeByDistance, *projectile, sweep);
}

// A hit may pop or retire the puffet, so the walk steps on before each test.
template <typename List> void CPuffetManager::CollideInList(List& list, CProjectile& projectile, const CVec2& sweep)
{
    for (auto next = list.begin(); next != list.end();)
    {
        if (IsSpent(projectile))
            return;
        CPuffet& candidate = *next++;
        TryHitWithProjectile(candidate, projectile, sweep);
    }
}

// A projectile waiting for its cut-off passes through: the puffet does not remember it.
void CPuffetManager::TryHitWithProjectile(CPuffet& puffet, CProjectile& projectile, const CVec2& sweep)
{
    const SProjectileSettings& settings = projectile.m_Settings;
    if (projectile.NeverCollides() || !projectile.CanHit() || puffet.Popped || puffet.Removed || !puffet.Targetable || puffet.IsCovered())
        return;
    if (puffet.HasStatusEffect(StatusEffect::Camo) && !projectile.CanTargetCamo())
        return;
    const CPuffet* target = projectile.GetTarget();
    if (settings.CollidesOnlyWithTarget && target && target->GetId() != puffet.GetId())
        return;
    if ((settings.IgnoredStatusEffects & puffet.ActiveEffects) != 0)
        return;
    const CVec2 position = projectile.GetXY();
    if (!CirclesOverlap(position, settings.Radius, puffet.Position(), puffet.GetRadius()) &&
        !SegmentMeetsCircle(position, sweep, puffet.Position(), puffet.GetRadius()))
        return;
    if (projectile.CollidesOnce() && puffet.HasBeenHitBy(&projectile))
        return;
    projectile.OnCollision(&puffet);
    if (projectile.CollidesOnce() && puffet.GetType() < PuffetType::VAZI)
        puffet.HitByIds.Push(static_cast<uint32_t>(projectile.GetProjectileID()));
}
