#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

struct SWeaponTaskReadContext;

// Fires its children at every puffet whose body a straight ray from the firing point meets
// ("RayIntersect"); the ray reaches the weapon's range times the length of the direction.
// Ends inside FireAt.
class CRayIntersectionTask : public CWeaponTask
{
public:
    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void ReadKeys(const SWeaponTaskReadContext& /*context*/) {}

    // How far from its centre the ray must pass to touch a puffet.
    static float HitRadius(const CPuffet& puffet);
};
