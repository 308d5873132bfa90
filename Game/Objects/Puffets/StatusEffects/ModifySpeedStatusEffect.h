#pragma once

#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"

// The plain speed effect and the base of every speed-changing one: multiplies the puffet's
// speed until its duration (negative: forever) has elapsed.
class CModifySpeedStatusEffect : public CStatusEffect
{
public:
    CModifySpeedStatusEffect(uint32_t type, int32_t layers, float speedFactor, float duration);

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override { return Type; }
    void OnApply() override {}
    void Process(const GameTime& time) override;

    // The target's layers and layers left become the source's; a null target is ignored.
    static void CopyLayers(const CStatusEffect& source, CStatusEffect* target);

    float GetSpeedFactor() const { return SpeedFactor; }
    float GetElapsed() const { return Elapsed; }

protected:
    uint32_t Type;
    float Elapsed = 0.0f;
};
