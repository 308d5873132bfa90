#pragma once

#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"

// A puffet a swarm bee has claimed, so the other bees look elsewhere. It lasts until the puffet
// loses a layer.
class CBeeTarget : public CStatusEffect
{
public:
    CBeeTarget() : CStatusEffect(1) {}

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override {}
};

// A bee's sting: one point of damage every damage interval (none for a negative interval) for
// its duration, each tick credited to its tower as a pop. It goes with the puffet's layer.
class CBeeSting : public CStatusEffect
{
public:
    CBeeSting(float duration, float damageInterval);

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override {}
    void Process(const GameTime& time) override;

    float GetDamageInterval() const { return m_DamageInterval; }

private:
    float m_DamageInterval;
    float m_TickTimer = 0.0f;
};
