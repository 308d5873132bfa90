#pragma once

#include "Game/Objects/TargetingFilter.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <cstdint>

struct SWeaponTaskReadContext;

// Deals typed damage to its target once ("Damage"), through the task's modifiers, and credits
// the pop to the tower. Ends inside FireAt.
class CApplyDamageTask : public CWeaponTask
{
public:
    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    // A missing target, or one the filter refuses, only ends the task.
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    uint32_t GetDamageTypes() const override { return DamageTypes; }
    void ReadKeys(const SWeaponTaskReadContext& context);

    uint32_t DamageTypes = 0; // flags of the damage-type names
    uint32_t Amount = 0;
    CPuffetTargetingFilter Filter;
};
