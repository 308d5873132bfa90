#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <cstdint>

struct SWeaponTaskReadContext;

// Strips the named status effects from its target ("RemoveStatusEffect") and ends.
class CRemoveStatusEffectTask : public CWeaponTask
{
public:
    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void ReadKeys(const SWeaponTaskReadContext& context);

    uint32_t StatusMask = 0; // status-effect flags
};

// Zeroes its tower's pop count ("ResetPopCount") and ends.
class CResetPopCountTask : public CWeaponTask
{
public:
    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void ReadKeys(const SWeaponTaskReadContext& /*context*/) {}
};

// Swallows its target whole ("TrapPuffet"): the tower is credited with every layer, the puffet
// pops without children and pays no cash. Without "RemovesPuffet" or a tower it only ends.
class CTrapPuffetTask : public CWeaponTask
{
public:
    // Damage dealt per layer of the trapped puffet.
    static constexpr float DamagePerLayer = 2000.0f;

    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void ReadKeys(const SWeaponTaskReadContext& context);

    bool RemovesPuffet = false;
};
