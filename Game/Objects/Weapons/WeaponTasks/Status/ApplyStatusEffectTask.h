#pragma once

#include "Game/Objects/TargetingFilter.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <cstdint>

struct SWeaponTaskReadContext;

// Puts one status effect on its target ("StatusEffect") and ends inside FireAt. The effect is
// made by the status table from the task's values after its modifiers; the puffet decides
// whether to keep it (one of a type, immunities unless forced).
class CApplyStatusEffectTask : public CWeaponTask
{
public:
    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    // A missing target, or one the filter refuses, only ends the task.
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void ReadKeys(const SWeaponTaskReadContext& context);

    // Whether the puffet must take the effect despite its immunities: the tower pops all and
    // the target is below the VAZI class, or the task ignores immunity.
    bool ForcesOn(const CPuffet& target) const;

    uint64_t Status = 0; // one flag of the status-effect names
    float Duration = 0.0f;
    float DamageRate = -1.0f;
    float InitialTimer = 0.0f;
    int32_t NumPersists = 0;
    float SpeedScale = 0.0f;
    float TargetSpeed = 0.0f; // read at the game's 0.625 scale
    bool HasTargetSpeed = false;
    uint32_t ViralDepth = 0;
    float PercentageChance = 1.0f;
    bool Kill = false;
    uint32_t FireMode = 2; // "FireOnPop"
    uint32_t ApplyDelay = 0;
    float PuffetLifetime = -1.0f;
    float RangeFromTower = 0.0f; // read at the game's 0.625 scale
    uint32_t Amount = 0;
    bool ShredsMultipleLayers = false;
    bool IgnoreImmunity = false;
    CPuffetTargetingFilter Filter;
};
