#pragma once

#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>

namespace PARTICLES
{
class CFadeWithGrav;
class CParticleEmitter;
} // namespace PARTICLES

// Cripple: holds a large puffet for its time, capped to 2 s on a DOZ and 0.5 s on a DADE. A boss
// is not held but stands (speed 0) and shows a burst of snowflakes where it was hit; a boss slow,
// which comes later in the speed pass, still sets its speed.
class CCrippleVAZIEffect : public CStatusEffect
{
public:
    explicit CCrippleVAZIEffect(float duration);
    ~CCrippleVAZIEffect() override;

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;
    void Process(const GameTime& time) override;
    void Draw() override;

    // Null unless a boss was crippled with a tower to reach the snowflake frame.
    const PARTICLES::CParticleEmitter* GetEmitter() const { return Emitter.get(); }

private:
    float OwnSpeed(float speed) override;
    void StartSnowflakeBurst();

    std::unique_ptr<PARTICLES::CFadeWithGrav> Gravity;
    std::unique_ptr<PARTICLES::CParticleEmitter> Emitter;
};

// Push-back: slides the puffet in a straight line back to a random fraction of the distance it
// has travelled, stripping the removal mask's effects as it starts. A puffet that pops on the way
// leaves children that carry on the same slide.
class CMoveToPathStatusEffect : public CStatusEffect
{
public:
    CMoveToPathStatusEffect(uint32_t removeMask, float minFactor, float maxFactor);

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;
    void OnRemove() override;
    void Process(const GameTime& time) override;

    const CVec2& GetTarget() const { return Target; }
    bool HasStarted() const { return Started; }

private:
    // Picks the fraction from the tower's generator and aims at that point of the path.
    void Start();

    CVec2 Position;
    CVec2 Target;
    CVec2 Direction;
    bool Started = false;
    uint32_t SavedLayer = 0;
    uint32_t RemoveMask;
    float MinFactor;
    float MaxFactor;
};

// Foam: takes camo and regrow off the puffet and, staying on it, off every descendant.
class CFoamStatusEffect : public CStatusEffect
{
public:
    CFoamStatusEffect() : CStatusEffect(-1) {}

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;
};
