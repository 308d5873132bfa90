/*
 * Stateless tests by which the seeking movements decide whether a puffet is still worth steering
 * at.
 */
#include "Game/Objects/Weapons/WeaponTasks/Movements/SeekingCandidates.h"

#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"

bool IsSeekablePuffet(const CPuffet& puffet)
{
    return !puffet.Popped && !puffet.Removed && !puffet.Held && puffet.Targetable && !puffet.IsCovered();
}

bool TaskHasHit(const CWeaponTask& task, const CPuffet& puffet)
{
    // The cast gives null for a task that is no projectile, and the result is then false.
    const auto* projectile = dynamic_cast<const CProjectile*>(&task);
    return projectile && puffet.HasBeenHitBy(projectile);
}
