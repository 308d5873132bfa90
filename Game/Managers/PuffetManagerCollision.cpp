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

CPuffetManager::SProjectileSweep::SProjectileSweep(const CProjectile& projectile)
    : Position(projectile.GetXY()), Sweep(projectile.GetLastPosition() - Position),
      Radius(projectile.m_Settings.Radius), Low(std::min(Position.x, Position.x + Sweep.x) - Radius,
                                                std::min(Position.y, Position.y + Sweep.y) - Radius),
      High(std::max(Position.x, Position.x + Sweep.x) + Radius,
           std::max(Position.y, Position.y + Sweep.y) + Radius)
{
}

// Every contact lies in the box of the swept circle, so a circle clear of it is missed cheaply.
bool CPuffetManager::SProjectileSweep::MayTouch(const CVec2& centre, float radius) const
{
    return centre.x + radius >= Low.x && centre.x - radius <= High.x && centre.y + radius >= Low.y &&
           centre.y - radius <= High.y;
}

bool CPuffetManager::SProjectileSweep::Touches(const CVec2& centre, float radius) const
{
    return CirclesOverlap(Position, Radius, centre, radius) ||
           SegmentMeetsCircle(Position, Sweep, centre, radius);
}

// The searched cells cover the whole sweep, so a projectile that moved further than a cell in one
// step still meets the puffets it passed. A projectile that cannot hit now touches nothing: the
// puffets it passes do not remember it.
void CPuffetManager::CollideProjectile(CProjectile* projectile)
{
    if (!projectile || IsSpent(*projectile) || projectile->NeverCollides() || !projectile->CanHit())
        return;
    const SProjectileSweep sweep(*projectile);
    const SCellRange cells = CellsAroundBox(sweep.Low.x, sweep.Low.y, sweep.High.x, sweep.High.y);
    for (int32_t column = cells.FirstColumn; column <= cells.LastColumn; ++column)
        for (int32_t row = cells.FirstRow; row <= cells.LastRow; ++row)
            if (!CollideInCell(column * GridRows + row, *projectile, sweep))
                return;
    CollideInLargeList(*projectile, sweep);
}

// Only a hit changes the projectile, so it is asked whether it is spent after each one. A hit
// may pop or retire a puffet; the index keeps it, and the popped check passes it over.
bool CPuffetManager::CollideInCell(int32_t cell, CProjectile& projectile, const SProjectileSweep& sweep)
{
    for (const CPuffetGridIndex::SEntry& entry : GridIndex.ByDistance(static_cast<size_t>(cell)))
        if (sweep.MayTouch(entry.Position, entry.Radius) &&
            TryHitWithProjectile(*entry.Puffet, projectile, sweep) && IsSpent(projectile))
            return false;
    return true;
}

// The large puffets are few and read where they are now; a retired one is passed over.
void CPuffetManager::CollideInLargeList(CProjectile& projectile, const SProjectileSweep& sweep)
{
    for (const CPuffetGridIndex::SEntry& entry : GridIndex.ByDistance(GridCells))
    {
        CPuffet& candidate = *entry.Puffet;
        if (!candidate.Retired && sweep.MayTouch(candidate.Position(), candidate.GetRadius()) &&
            TryHitWithProjectile(candidate, projectile, sweep) && IsSpent(projectile))
            return;
    }
}

bool CPuffetManager::TryHitWithProjectile(CPuffet& puffet, CProjectile& projectile,
                                          const SProjectileSweep& sweep)
{
    const SProjectileSettings& settings = projectile.m_Settings;
    if (puffet.Popped || puffet.Removed || puffet.Held || !puffet.Targetable || puffet.IsCovered())
        return false;
    if (puffet.HasStatusEffect(StatusEffect::Camo) && !projectile.CanTargetCamo())
        return false;
    const CPuffet* target = projectile.GetTarget();
    if (settings.CollidesOnlyWithTarget && target && target->GetId() != puffet.GetId())
        return false;
    if ((settings.IgnoredStatusEffects & puffet.ActiveEffects) != 0)
        return false;
    if (!sweep.Touches(puffet.Position(), puffet.GetRadius()))
        return false;
    if (projectile.CollidesOnce() && puffet.HasBeenHitBy(&projectile))
        return false;
    projectile.OnCollision(&puffet);
    if (projectile.CollidesOnce() && puffet.GetType() < PuffetType::VAZI)
        puffet.HitByIds.Push(static_cast<uint32_t>(projectile.GetProjectileID()));
    return true;
}
