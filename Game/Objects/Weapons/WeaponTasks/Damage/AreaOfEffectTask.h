#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <cstdint>

struct SWeaponTaskReadContext;

// Fires its children at the puffets within its range of where it is fired ("AreaOfEffect"),
// at most MaxTargets of them, then stays 1.5 s before it ends.
class CAreaOfEffectTask : public CWeaponTask
{
public:
    static constexpr float Lifetime = 1.5f;

    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    void ReadKeys(const SWeaponTaskReadContext& context);

    float Range = 0.0f;
    float TimeLeft = Lifetime;
    uint32_t MaxTargets = 0;
    bool UseRangeModifier = false;
    bool CanHitLead = true;
};
