#pragma once

#include <cstdint>

class CApplyStatusEffectTask;
class CPuffet;
class CStatusEffect;

// What the status table makes an effect from: the task, its duration and speed scale after the
// task's modifiers, and the puffet the effect is for.
struct SStatusEffectOrder
{
    const CApplyStatusEffectTask& Task;
    CPuffet& Target;
    float Duration;
    float SpeedScale;
};

// A new effect of the task's status type, not yet given to the puffet; null when the type has
// no row (Regen, Camo, Freeplay), the row's condition fails or its weapon slot is missing.
// Gameplay draws come from the task's tower.
CStatusEffect* MakeStatusEffect(const SStatusEffectOrder& order);
