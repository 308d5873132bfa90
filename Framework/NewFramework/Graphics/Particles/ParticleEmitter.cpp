/*
 * Runs a countdown that releases particles, and gives each one randomly drawn motion and looks.
 * Process advances the transitions and the existing particles first, then the start delay, the
 * countdown and the emit duration. Each emission looks for a dead particle to bring back and
 * creates one only when none is found. The particles keep a pointer to the emitter's modifier
 * list, and the order of the random draws is part of the behaviour: moving one changes everything
 * a seeded run produces after it.
 */
#include "Graphics/Particles/ParticleEmitter.h"

#include "BaseApplication/GameTime.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Particles/ParticleModifier.h"
#include "Math/MathHelper.h"

#include <algorithm>
#include <cmath>

namespace PARTICLES
{

CParticleEmitter::CParticleEmitter(const CVec2& position, SSpriteInfo* spriteInfo, SCompoundSprite* compound)
    : m_helper(&m_transitions, "CParticleEmitter", nullptr), m_position(position), m_spriteInfo(spriteInfo),
      m_compound(compound)
{
}

CParticleEmitter::~CParticleEmitter() = default;

float CParticleEmitter::Uniform(const SJittered<float>& parameter)
{
    // Base 10 with jitter 2 and a draw of 0.25 gives 8 + 0.25 × 4 = 9. A number is drawn even for
    // jitter 0, so changing a jitter does not shift the sequence here.
    return (parameter.base - parameter.jitter) + m_random.NextUnit() * 2.0f * parameter.jitter;
}

CVec2 CParticleEmitter::Uniform(const SJittered<CVec2>& parameter)
{
    // x is drawn before y; swapping the two would change seeded runs.
    const float x = Uniform(SJittered<float>{parameter.base.x, parameter.jitter.x});
    const float y = Uniform(SJittered<float>{parameter.base.y, parameter.jitter.y});
    return {x, y};
}

void CParticleEmitter::SetEmitInterval(const float& interval, bool randomiseFirst)
{
    // Without randomiseFirst the running countdown is kept, and the new interval counts from the
    // next emission.
    m_emitInterval = interval;
    if (randomiseFirst)
        m_countdown = m_random.NextUnit() * interval;
}

void CParticleEmitter::Process(const double& timeStep)
{
    const auto dt = static_cast<float>(timeStep);
    m_transitions.Process(dt);
    GameTime time;
    time.deltaSeconds = dt;
    m_helper.Process(time);

    // Existing particles move before any are emitted, so a particle born in this frame gets only
    // the tiny step from Init.
    for (const std::unique_ptr<CParticle>& particle : m_particles)
        particle->Process(timeStep);

    if (m_startDelay > 0.0f && dt > 0.0f)
        m_startDelay -= dt;
    if (!m_emitting || m_startDelay > 0.0f)
        return;

    // The countdown starts at 0, so unless its first value is randomised the first emission comes
    // in the first frame with a positive step after the delay.
    m_countdown -= dt;
    if (m_countdown <= 0.0f)
    {
        // Shared by all passes of this frame, so the list is searched only once however many
        // particles are emitted.
        size_t deadCursor = 0;
        // With interval 0.1 and a countdown at -0.35, catching up makes four passes, through
        // -0.25, -0.15 and -0.05 to 0.05. An interval of 0 would never get above zero, hence the
        // last condition, which leaves it one pass per frame.
        do
        {
            EmissionPass(deadCursor);
            m_countdown += m_emitInterval;
        } while (m_catchUp && m_countdown <= 0.0f && m_emitInterval > 0.0f);
        // Without catch-up a long overrun is dropped and a full interval starts; a short one, such
        // as -0.02 + 0.1 = 0.08, is kept so that the rate holds.
        if (m_countdown < 0.0f)
            m_countdown = m_emitInterval;
    }
    if (m_emitDuration > 0.0f)
    {
        // Reached only while emitting and after the start delay, so waiting does not use up the
        // duration. The frame in which it ends has still emitted.
        m_emitDuration -= dt;
        if (m_emitDuration <= 0.0f)
        {
            m_emitDuration = 0.0f;
            m_emitting = false;
        }
    }
}

CParticle* CParticleEmitter::NextDead(size_t& cursor)
{
    // Particles before the cursor were alive or have been brought back in this frame.
    for (; cursor < m_particles.size(); ++cursor)
        if (m_particles[cursor]->IsDead())
            return m_particles[cursor++].get();
    return nullptr;
}

void CParticleEmitter::EmissionPass(size_t& deadCursor)
{
    for (uint32_t i = 0; i < m_particlesPerEmission; ++i)
        EmitParticle(NextDead(deadCursor));
}

CVec2 CParticleEmitter::DrawVelocity(const CVec2& offset)
{
    float direction = 0.0f;
    float reach = 1.0f;
    if (m_fixedDirection)
        direction = Uniform(ranges.direction);
    else if (offset.x != 0.0f || offset.y != 0.0f)
    {
        // Outward through the offset, then jittered.
        float outward = static_cast<float>(std::atan2(offset.y, offset.x));
        if (outward < 0.0f)
            outward += 2.0f * MathHelper::Pi;
        direction = Uniform(SJittered<float>{outward, ranges.direction.jitter});
    }
    else
        reach = 0.0f; // born on the emitter itself: it has no way out
    const float speed = Uniform(ranges.speed) * reach;
    return {speed * std::cos(direction), speed * std::sin(direction)};
}

void CParticleEmitter::EmitParticle(CParticle* particle)
{
    // A given particle must be a dead one from this emitter's own list, as it is not added to the
    // list here.
    if (!particle)
    {
        auto created =
            m_compound ? std::make_unique<CParticle>(m_compound) : std::make_unique<CParticle>(m_spriteInfo);
        particle = created.get();
        m_particles.push_back(std::move(created));
        for (CParticleModifier* modifier : m_modifiers)
            modifier->OnParticleCreated(particle);
    }
    else
        for (CParticleModifier* modifier : m_modifiers)
            modifier->OnParticleReused(particle);

    CVec2 offset = m_spawnArea ? m_spawnArea->Sample(m_random.NextUnit()) : CVec2();
    offset += Uniform(SJittered<CVec2>{{0.0f, 0.0f}, ranges.positionJitter});
    const CVec2 velocity = DrawVelocity(offset);

    if (m_parent)
    {
        // A reused particle goes to the end of the children again, on top of the others.
        if (particle->GetParent() == m_parent)
            m_parent->RemoveChild(particle);
        particle->SetParent(m_parent);
    }
    // The particle stores the list's address, so a modifier added later also acts on particles
    // already alive.
    particle->Init(m_position + offset, velocity, Uniform(ranges.lifetime), &m_modifiers);

    // Drawn in its own statement because C++ does not fix the order in which function arguments
    // are evaluated.
    const float damping = Uniform(ranges.damping);
    particle->SetDamping(damping, Uniform(ranges.dampingWeights));
    // Colour, angle and scale are set after the modifier hooks and Init's first step, so they
    // replace whatever those gave the particle.
    particle->SetAngle(Uniform(ranges.angle));
    particle->SetColour(m_colour, AllCorners);
    const float scale = Uniform(ranges.scale);
    particle->SetScale(scale, scale);
    particle->SetScreenStep(m_screenStep);
    particle->SetAnimationSpeed(Uniform(ranges.animationSpeed));
    particle->SetAnimationTime(Uniform(ranges.animationTime));
    particle->SetSpin(Uniform(ranges.spin));
    particle->SetAcceleration(Uniform(ranges.acceleration));
}

void CParticleEmitter::Draw()
{
    for (const std::unique_ptr<CParticle>& particle : m_particles)
        if (!particle->IsDead())
            particle->Draw(true);
}

void CParticleEmitter::KillAllParticles()
{
    // Destroys the particles instead of marking them dead: pointers to them become invalid, and
    // later emissions have to allocate again.
    m_particles.clear();
}

bool CParticleEmitter::HasLiveParticles() const
{
    return std::any_of(m_particles.begin(), m_particles.end(),
                       [](const std::unique_ptr<CParticle>& particle) { return !particle->IsDead(); });
}

bool CParticleEmitter::HasModifier(const CParticleModifier* modifier) const
{
    return std::find(m_modifiers.begin(), m_modifiers.end(), modifier) != m_modifiers.end();
}

} // namespace PARTICLES
