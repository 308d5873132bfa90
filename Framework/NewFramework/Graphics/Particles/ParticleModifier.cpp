/*
 * Per-frame changes to one particle, made through its setters. The fade derives alpha from age
 * afresh on each call but adds gravity to the existing velocity. The snow replaces the velocity
 * with new random draws, so only angle and position build up from frame to frame.
 */
#include "Graphics/Particles/ParticleModifier.h"

#include "Graphics/Particles/Particle.h"
#include "Math/MathHelper.h"
#include "Utilities/ScreenInfo.h"

namespace PARTICLES
{

namespace
{
// Flakes this far below the screen are gone.
constexpr float BelowScreen = 20.0f;
} // namespace

void CFadeWithGrav::Apply(const double& timeStep, CParticle* particle)
{
    const float lifetime = particle->GetLifetime();
    const float alpha = lifetime > 0.0f ? 1.0f - particle->GetAge() / lifetime : 1.0f;
    particle->SetAlpha(MathHelper::Clamp(alpha, 0.0f, 1.0f), AllCorners);
    particle->SetVelocity(particle->GetVelocity() + m_gravity * static_cast<float>(timeStep));
}

CSnowModifier::CSnowModifier(const SSettings& settings, int32_t seed) : m_settings(settings), m_random(seed)
{
}

float CSnowModifier::DrawBelow(int32_t range)
{
    // Raising the range to 1 keeps the modulo from dividing by zero and a negative range from
    // turning into a huge unsigned one.
    return static_cast<float>(m_random.Next() % static_cast<uint32_t>(range < 1 ? 1 : range));
}

void CSnowModifier::Apply(const double& timeStep, CParticle* particle)
{
    const auto dt = static_cast<float>(timeStep);
    // The order of the three draws decides what a seed produces.
    const float fall = m_settings.fallBase + DrawBelow(m_settings.fallRange);
    const float sideways = m_settings.sidewaysBase + DrawBelow(m_settings.sidewaysRange);
    const float spin = m_settings.spinBase + m_random.NextUnit() * m_settings.spinRange;
    particle->SetVelocity(CVec2(sideways * dt, fall * dt));
    particle->SetAngle(particle->GetAngle() + spin * dt);
    particle->SetXY(particle->GetXY() + m_settings.drift);
    if (particle->GetY() > static_cast<float>(CScreenInfo::GetInstance()->height) + BelowScreen)
        particle->Kill();
}

} // namespace PARTICLES
