#pragma once

#include "Graphics/Particles/Particle.h"
#include "Graphics/TransitionHelper.h"
#include "Math/RGBA.h"
#include "Math/RandomNumberGenerator.h"
#include "Math/Transitions/Transitions.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBasePositionableObject;
struct SCompoundSprite;
struct SSpriteInfo;

namespace PARTICLES
{

// A randomised parameter: each draw is uniform in [base - jitter, base + jitter).
template <typename T> struct SJittered
{
    T base;
    T jitter;
};

// Where particles are born around the emitter's position.
class ISpawnArea
{
public:
    virtual ~ISpawnArea() = default;
    // An offset for t in [0, 1).
    virtual CVec2 Sample(float t) const = 0;
};

// What each new particle draws its motion and looks from.
struct SParticleRanges
{
    CVec2 positionJitter;
    SJittered<float> scale{1.0f, 0.0f};    // both axes
    SJittered<float> lifetime{0.0f, 0.0f}; // seconds; negative never expires
    SJittered<float> speed{0.0f, 0.0f};    // points per second
    SJittered<float> damping{1.0f, 0.0f};  // velocity factor per second; 1 is none
    SJittered<CVec2> dampingWeights{{1.0f, 1.0f}, {0.0f, 0.0f}};
    SJittered<CVec2> acceleration{{0.0f, 0.0f}, {0.0f, 0.0f}};
    SJittered<float> angle{0.0f, 0.0f};     // degrees
    SJittered<float> spin{0.0f, 0.0f};      // degrees per second
    SJittered<float> direction{0.0f, 0.0f}; // radians; the base is used with a fixed direction
    SJittered<float> animationSpeed{1.0f, 0.0f};
    SJittered<float> animationTime{0.0f, 0.0f};
};

// Emits sprite (or compound sprite) particles at a rate, updates them and hands them to its
// modifiers. Dead particles are reused before new ones are made, so a steady emitter stops
// allocating once it holds as many particles as are alive at once. Every random draw comes from
// the emitter's own seeded generator, so a run with the same seed and frames is reproducible.
// The emitter also owns a transition registry and helper for animating its particles.
class CParticleEmitter
{
public:
    static constexpr int32_t DefaultSeed = 1;

    // With a compound definition the particles are compound sprites, else sprites of the info.
    CParticleEmitter(const CVec2& position, SSpriteInfo* spriteInfo, SCompoundSprite* compound);
    ~CParticleEmitter();
    CParticleEmitter(const CParticleEmitter&) = delete;
    CParticleEmitter& operator=(const CParticleEmitter&) = delete;

    void Process(const double& timeStep);
    // Emits one particle: the given dead one, or a new one for null.
    void EmitParticle(CParticle* particle);
    // With randomiseFirst the first emission comes after a random part of one interval.
    void SetEmitInterval(const float& interval, bool randomiseFirst);
    // Draws the live particles in list order.
    void Draw();
    void KillAllParticles();
    bool HasLiveParticles() const;
    bool HasModifier(const CParticleModifier* modifier) const;

    // Restarts the random sequence.
    void SetSeed(int32_t seed) { m_random = CRandomNumberGenerator(seed); }
    void AddModifier(CParticleModifier* modifier) { m_modifiers.push_back(modifier); }
    void SetEmitting(bool emitting) { m_emitting = emitting; }
    // Seconds until emitting stops for good; 0 emits without end.
    void SetEmitDuration(float seconds) { m_emitDuration = seconds; }
    void SetStartDelay(float seconds) { m_startDelay = seconds; }
    void SetPosition(const CVec2& position) { m_position = position; }
    void SetParticlesPerEmission(uint32_t count) { m_particlesPerEmission = count; }
    // Not owned; null spawns at the position itself.
    void SetSpawnArea(const ISpawnArea* area) { m_spawnArea = area; }
    // Fixed: the direction parameter; else away from the position through the spawn offset.
    void SetFixedDirection(bool fixed) { m_fixedDirection = fixed; }
    void SetColour(const CRGBA& colour) { m_colour = colour; }
    // Emits several times in one frame when a long frame has let the countdown run over.
    void SetCatchUp(bool catchUp) { m_catchUp = catchUp; }
    // Every emitted particle becomes a child of the node.
    void SetParent(CBasePositionableObject* parent) { m_parent = parent; }
    void SetScreenStep(bool screenStep) { m_screenStep = screenStep; }

    SParticleRanges ranges;

    bool IsEmitting() const { return m_emitting; }
    float GetCountdown() const { return m_countdown; }
    const CVec2& GetPosition() const { return m_position; }
    const std::vector<std::unique_ptr<CParticle>>& GetParticles() const { return m_particles; }
    CTransitions& GetTransitions() { return m_transitions; }
    CTransitionHelper& GetTransitionHelper() { return m_helper; }
    const CRandomNumberGenerator& GetRandom() const { return m_random; }

private:
    float Uniform(const SJittered<float>& parameter);
    CVec2 Uniform(const SJittered<CVec2>& parameter);
    // One emission of the per-emission count, reusing dead particles from the cursor on.
    void EmissionPass(size_t& deadCursor);
    CParticle* NextDead(size_t& cursor);
    CVec2 DrawVelocity(const CVec2& offset);

    CTransitions m_transitions;
    CTransitionHelper m_helper;
    CRandomNumberGenerator m_random{DefaultSeed};
    bool m_emitting = true;
    float m_emitDuration = 0.0f;
    float m_startDelay = 0.0f;
    CVec2 m_position;
    float m_emitInterval = 0.0f;
    float m_countdown = 0.0f;
    uint32_t m_particlesPerEmission = 1;
    SSpriteInfo* m_spriteInfo;
    SCompoundSprite* m_compound;
    ModifierList m_modifiers;
    const ISpawnArea* m_spawnArea = nullptr;
    bool m_fixedDirection = false;
    CRGBA m_colour{255, 255, 255, 255};
    bool m_catchUp = false;
    std::vector<std::unique_ptr<CParticle>> m_particles;
    CBasePositionableObject* m_parent = nullptr;
    bool m_screenStep = false;
};

} // namespace PARTICLES
