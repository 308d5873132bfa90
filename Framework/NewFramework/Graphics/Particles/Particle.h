#pragma once

#include "Graphics/Objects/Sprite.h"
#include "Math/Vec2.h"

#include <vector>

class CCompoundSprite;
struct SCompoundSprite;
struct SSpriteInfo;

namespace PARTICLES
{

class CParticleModifier;
using ModifierList = std::vector<CParticleModifier*>;

// A sprite (or a compound sprite) that flies on its own: velocity, spin, damping and
// acceleration, shaped each frame by the emitter's modifiers. A particle is dead until Init and
// again once its age reaches its lifetime; dead particles stay with their emitter for reuse.
class CParticle : public CSprite
{
public:
    explicit CParticle(SSpriteInfo* info);
    // A frameless sprite owning a looping compound sprite built from the definition.
    explicit CParticle(SCompoundSprite* definition);
    ~CParticle() override;

    // Brings the particle to life at the position and gives it one tiny step.
    void Init(const CVec2& position, const CVec2& velocity, const float& lifetime,
              const ModifierList* modifiers);
    void Process(const double& timeStep);
    using CSprite::Process;
    void Draw(bool drawChildren) override;
    // For compound particles only: the compound's own animation, not its nested ones.
    void SetAnimationSpeed(const float& speed);
    void SetAnimationTime(const float& time);
    void Kill() { m_dead = true; }

    bool IsDead() const { return m_dead; }
    // A negative lifetime never expires.
    float GetLifetime() const { return m_lifetime; }
    float GetAge() const { return m_age; }
    const CVec2& GetVelocity() const { return m_velocity; }
    void SetVelocity(const CVec2& velocity) { m_velocity = velocity; }
    float GetSpin() const { return m_spin; }
    void SetSpin(float degreesPerSecond) { m_spin = degreesPerSecond; }
    // With weights (1, 1) the velocity is multiplied by base every second.
    void SetDamping(float base, const CVec2& weights);
    void SetAcceleration(const CVec2& acceleration) { m_acceleration = acceleration; }
    void SetScreenStep(bool screenStep) { m_screenStep = screenStep; }
    CCompoundSprite* GetCompound() const { return m_compound; }

private:
    void ApplyDamping(double timeStep);

    const ModifierList* m_modifiers = nullptr;
    CCompoundSprite* m_compound = nullptr;
    float m_lifetime = 0.0f;
    float m_age = 0.0f;
    bool m_dead = true;
    CVec2 m_velocity;
    float m_spin = 0.0f;
    float m_dampingBase = 1.0f;
    CVec2 m_dampingWeights{1.0f, 1.0f};
    CVec2 m_acceleration;
    bool m_screenStep = false;
};

} // namespace PARTICLES
