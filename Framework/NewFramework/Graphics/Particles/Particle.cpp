/*
 * Moves, ages and draws one particle that can live many times. Init resets position, velocity, age
 * and the dead flag and runs a first Process; later calls to Process advance the particle until
 * its age check marks it dead, after which Process and Draw do nothing until the next Init. Init
 * leaves damping, spin, acceleration and screen step as they were, so whoever reuses a particle
 * must set them again.
 */
#include "Graphics/Particles/Particle.h"

#include "BaseApplication/GameTime.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Particles/ParticleModifier.h"
#include "Utilities/ScreenInfo.h"

#include <cmath>

namespace PARTICLES
{

namespace
{
// Init's first step, so that a new particle has moved and aged before it is first drawn.
constexpr double FirstStep = 0.0001;
} // namespace

CParticle::CParticle(SSpriteInfo* info) : CSprite(info, false, 0.0f, 0.0f) {}

CParticle::CParticle(SCompoundSprite* definition) : CSprite(nullptr, false, 0.0f, 0.0f)
{
    m_compound = new CCompoundSprite(CVec2(), definition, nullptr);
    m_compound->PlayLooping(0.0f);
    AddChild(m_compound);
}

CParticle::~CParticle()
{
    // Owned here although it is also a child; null for a plain sprite, where the delete does
    // nothing.
    delete m_compound;
}

void CParticle::Init(const CVec2& position, const CVec2& velocity, const float& lifetime,
                     const ModifierList* modifiers)
{
    SetXY(position);
    m_velocity = velocity;
    m_lifetime = lifetime;
    m_age = 0.0f;
    m_dead = false;
    m_modifiers = modifiers;
    // Comes last because Process returns at once for a dead particle and uses the values stored
    // above. A lifetime of 0 is already over here, as 0 >= 0.
    Process(FirstStep);
}

void CParticle::SetDamping(float base, const CVec2& weights)
{
    m_dampingBase = base;
    m_dampingWeights = weights;
}

void CParticle::Process(const double& timeStep)
{
    if (m_dead)
        return;
    // Tested before the age grows: with lifetime 1 and steps of 0.4, the ages reach 0.4, 0.8 and
    // 1.2, and the fourth call marks the particle dead.
    if (m_lifetime >= 0.0f && m_age >= m_lifetime)
    {
        m_dead = true;
        return;
    }
    const auto dt = static_cast<float>(timeStep);
    if (m_compound)
    {
        GameTime time;
        time.deltaSeconds = dt;
        m_compound->Process(time);
    }
    // Modifiers run before the motion, so a velocity they set already counts in this step.
    if (m_modifiers)
        for (CParticleModifier* modifier : *m_modifiers)
            modifier->Apply(timeStep, this);
    if (m_dampingBase != 1.0f)
        ApplyDamping(timeStep);
    if (m_acceleration.x != 0.0f || m_acceleration.y != 0.0f)
        m_velocity += m_acceleration * dt;
    MoveXY(m_velocity.x * dt, m_velocity.y * dt);
    SetAngle(GetAngle() + m_spin * dt);
    if (m_screenStep)
    {
        const auto width = static_cast<float>(CScreenInfo::GetInstance()->width);
        MoveXY(width, width);
    }
    m_age += dt;
}

void CParticle::ApplyDamping(double timeStep)
{
    // Each axis becomes v × (1 + weight × (factor - 1)). Base 0.25 over 0.5 s gives factor 0.5: a
    // speed of 100 drops to 50 with weight 1, to 75 with weight 0.5, and stays at 100 with weight
    // 0.
    const auto factor = static_cast<float>(std::pow(static_cast<double>(m_dampingBase), timeStep));
    m_velocity.x += m_velocity.x * m_dampingWeights.x * factor - m_velocity.x * m_dampingWeights.x;
    m_velocity.y += m_velocity.y * m_dampingWeights.y * factor - m_velocity.y * m_dampingWeights.y;
}

void CParticle::SetAnimationSpeed(const float& speed)
{
    if (m_compound && m_compound->GetAnimation())
        m_compound->GetAnimation()->SetSpeed(speed, false);
}

void CParticle::SetAnimationTime(const float& time)
{
    if (m_compound && m_compound->GetAnimation())
        m_compound->GetAnimation()->SetTime(time, false);
}

void CParticle::Draw(bool drawChildren)
{
    if (!m_dead)
        CSprite::Draw(drawChildren);
}

} // namespace PARTICLES
