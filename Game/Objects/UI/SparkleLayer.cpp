/*
 * Wraps a particle emitter in a scene object. Switching on places the emitter at the object and
 * runs it ahead by one burst; switching off only stops new sparkles, as Process keeps advancing
 * those in flight.
 */
#include "Game/Objects/UI/SparkleLayer.h"

#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Particles/ParticleModifier.h"

#include <numbers>

namespace
{
constexpr float SparkleDirection = -90.0f;
constexpr float SparkleSpread = 360.0f;

float Radians(float degrees)
{
    return degrees * std::numbers::pi_v<float> / 180.0f;
}
} // namespace

CSparkleLayer::CSparkleLayer(SSpriteInfo* sparkle, const SSettings& settings)
    : m_pModifier(std::make_unique<PARTICLES::CFadeWithGrav>(CVec2(0.0f, 0.0f))),
      m_pEmitter(std::make_unique<PARTICLES::CParticleEmitter>(CVec2(0.0f, 0.0f), sparkle, nullptr))
{
    m_pEmitter->SetParticlesPerEmission(settings.Count);
    m_pEmitter->SetFixedDirection(true);
    // The range is a middle and a spread either way, so half of 360 degrees around -90 covers the
    // full circle.
    m_pEmitter->ranges.direction = {Radians(SparkleDirection), Radians(SparkleSpread) / 2.0f};
    m_pEmitter->ranges.lifetime = {settings.Lifetime, settings.LifetimeSpread};
    m_pEmitter->ranges.speed = {settings.Speed, settings.SpeedSpread};
    // The emitter gets a raw pointer; the modifier is declared before it and is therefore
    // destroyed after it.
    m_pEmitter->AddModifier(m_pModifier.get());
    m_pEmitter->SetEmitting(false);
}

CSparkleLayer::~CSparkleLayer() = default;

void CSparkleLayer::MoveEmitterHere()
{
    UpdateMatrix(true);
    const CVec3 at = GetAbsolutePosition();
    m_pEmitter->SetPosition(CVec2(at.x, at.y));
}

void CSparkleLayer::SwitchOn()
{
    MoveEmitterHere();
    m_pEmitter->SetEmitDuration(0.0f);
    m_pEmitter->SetEmitting(true);
    m_pEmitter->Process(BurstSeconds);
}

void CSparkleLayer::SwitchOff()
{
    m_pEmitter->SetEmitting(false);
}

void CSparkleLayer::Burst()
{
    // SwitchOn already processes the burst, so switching off at once loses nothing.
    SwitchOn();
    SwitchOff();
}

bool CSparkleLayer::IsOn() const
{
    return m_pEmitter->IsEmitting();
}

void CSparkleLayer::Process(const GameTime& time)
{
    if (m_pEmitter->IsEmitting())
        MoveEmitterHere();
    m_pEmitter->Process(time.deltaSeconds);
}

void CSparkleLayer::Draw(bool drawChildren)
{
    if (!IsVisible())
        return;
    m_pEmitter->Draw();
    CBasePositionableObject::Draw(drawChildren);
}
