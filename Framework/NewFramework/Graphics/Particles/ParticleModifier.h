#pragma once

#include "Math/RandomNumberGenerator.h"
#include "Math/Vec2.h"

#include <cstdint>

namespace PARTICLES
{

class CParticle;

// Shapes live particles every frame, before they move. Modifiers belong to the emitter's owner,
// who keeps them alive while the emitter runs.
class CParticleModifier
{
public:
    virtual ~CParticleModifier() = default;
    virtual void Apply(const double& timeStep, CParticle* particle) = 0;
    virtual void OnParticleCreated(CParticle* particle) {}
    virtual void OnParticleReused(CParticle* particle) {}
};

// Fades a particle out over its lifetime while gravity pulls it.
class CFadeWithGrav : public CParticleModifier
{
public:
    explicit CFadeWithGrav(const CVec2& gravity) : m_gravity(gravity) {}

    // A particle that never expires stays opaque.
    void Apply(const double& timeStep, CParticle* particle) override;

private:
    CVec2 m_gravity;
};

// Falling, drifting, spinning flakes that die once they fall below the screen. Each frame's
// fall, sideways speed and spin are drawn from the modifier's own seeded generator.
class CSnowModifier : public CParticleModifier
{
public:
    struct SSettings
    {
        float fallBase = 0.0f;
        int32_t fallRange = 1; // the fall adds 0 to fallRange - 1
        float sidewaysBase = 0.0f;
        int32_t sidewaysRange = 1;
        float spinBase = 0.0f;
        float spinRange = 0.0f;
        CVec2 drift; // added to the position once a frame, whatever the frame's length
    };

    CSnowModifier(const SSettings& settings, int32_t seed);

    void Apply(const double& timeStep, CParticle* particle) override;

private:
    // 0 to range - 1; a range below 1 counts as 1.
    float DrawBelow(int32_t range);

    SSettings m_settings;
    CRandomNumberGenerator m_random;
};

} // namespace PARTICLES
