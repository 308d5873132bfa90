#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"

#include <cstdint>

// A projectile whose capacity is the summed strength (RPE) of the puffets it hits rather than a
// number of hits: it stops once that sum reaches "MaxRPE". VAZI-class and golden puffets pass
// through it untouched. Its terminate tasks pay out the strength it absorbed.
class CRPELimitedProjectile : public CProjectile
{
public:
    using CProjectile::CProjectile;
    // The projectile's copy with the maximum and the strength used so far.
    CRPELimitedProjectile(const CRPELimitedProjectile& source) = default;

    // The template of a definition, read like a projectile's.
    static std::unique_ptr<CWeaponTask> Make(const SWeaponTaskReadContext& context);
    // The projectile's keys, then "MaxRPE".
    void ReadKeys(const SWeaponTaskReadContext& context);

    std::unique_ptr<CWeaponTask> Clone() const override;
    // Fires the terminate tasks once, with no target.
    void Terminate() override;
    // Fires the prepared sub-tasks and adds the puffet's strength; the persist count plays no part
    // and no hit is blocked.
    void OnCollision(CPuffet* puffet) override;

    uint32_t m_MaxRPE = 0;
    uint32_t m_UsedRPE = 0;
};
