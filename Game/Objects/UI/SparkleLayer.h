#pragma once

#include "Graphics/Objects/BasePositionableObject.h"

#include <cstdint>
#include <memory>

namespace PARTICLES
{
class CFadeWithGrav;
class CParticleEmitter;
} // namespace PARTICLES
struct SSpriteInfo;

// Sparkles flying out of one point in every direction and fading as they go, drawn where this
// object stands among its siblings. The sparkles start where the object is on screen at the
// moment they are emitted, so they stay where they were thrown when the object moves.
class CSparkleLayer : public CBasePositionableObject
{
public:
    // Per burst, how many and how long (seconds) and fast (points a second) each flies, as
    // middle and spread either way.
    struct SSettings
    {
        uint32_t Count = 3;
        float Lifetime = 0.8f;
        float LifetimeSpread = 0.3f;
        float Speed = 75.0f;
        float SpeedSpread = 20.0f;
    };
    // One burst's worth of emitting.
    static constexpr double BurstSeconds = 0.4;

    CSparkleLayer(SSpriteInfo* sparkle, const SSettings& settings);
    ~CSparkleLayer() override;

    // Emits from now on, starting with one burst's worth at once.
    void SwitchOn();
    void SwitchOff();
    // One burst's worth, then off again.
    void Burst();
    bool IsOn() const;
    void Process(const GameTime& time) override;
    void Draw(bool drawChildren) override;

    const PARTICLES::CParticleEmitter& GetEmitter() const { return *m_pEmitter; }

private:
    void MoveEmitterHere();

    std::unique_ptr<PARTICLES::CFadeWithGrav> m_pModifier;
    std::unique_ptr<PARTICLES::CParticleEmitter> m_pEmitter;
};
