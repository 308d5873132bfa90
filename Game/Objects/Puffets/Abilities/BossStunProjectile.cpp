/*
 * Moves one node along a four-point curve for a second, then turns the flight into an explosion.
 * The fireball, the explosion and both trail emitters are built up front as children of that node,
 * so they ride along with it. Process works from the elapsed time and calls Explode once, which
 * swaps the pictures and stops new trail particles. Process must still be called after that,
 * because IsFinished waits for the particles already in the air.
 */
#include "Game/Objects/Puffets/Abilities/BossStunProjectile.h"

#include "BaseApplication/GameTime.h"
#include "Game/Objects/Puffets/Abilities/BossEmitters.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr float StunFireballAngle = -90.0f;

// The curve's control points, as offsets along and across the flight (in units of its length).
constexpr float RiseBack = 0.4f;
constexpr float RiseUp = 0.4f;
constexpr float FallForward = 0.4f;
constexpr float FallUp = 0.2f;

struct SStunTrailSettings
{
    float Interval;
    float SpreadX;
    float SpreadY;
    float Lifetime;
    float Speed;
    float Scale;
};
constexpr SStunTrailSettings StunLavaTrail{0.05f, 10.0f, 10.0f, 1.0f, 50.0f, 1.0f};
constexpr SStunTrailSettings StunSmokeTrail{0.01f, 10.0f, 5.0f, 2.0f, 50.0f, 0.5f};

std::unique_ptr<CBossTrailEmitter> MakeStunTrail(CGameSystemPointers* pointers, const SStunTrailSettings& s)
{
    return std::make_unique<CBossTrailEmitter>(pointers, s.Interval, s.SpreadX, s.SpreadY, s.Lifetime,
                                               s.Speed, s.Scale);
}

bool IsStunSpritePlaying(const CCompoundSprite& sprite)
{
    const CAnimationSystem* animation = sprite.GetAnimation();
    return animation && animation->GetState() != ANIMATION_PAUSED;
}

// From (0, 0) to (100, 0) the length is 100, u is (1, 0) and v is (0, 1), so the middle control
// points are (-40, 40) and (40, 20): one behind the start, one short of the target, both on the
// same side.
CMotionCurve StunFlightCurve(const CVec2& start, const CVec2& target)
{
    const CVec2 d(target.x - start.x, target.y - start.y);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // When start and target coincide, d is already zero and serves as the direction, which avoids
    // a division by zero and puts all four points on the start.
    const CVec2 u = length > 0.0f ? CVec2(d.x / length, d.y / length) : d;
    const CVec2 v(-u.y, u.x);
    const auto offset = [&](float along, float across)
    {
        return CVec2(start.x + length * (along * u.x + across * v.x),
                     start.y + length * (along * u.y + across * v.y));
    };
    return CMotionCurve(start, offset(-RiseBack, RiseUp), offset(FallForward, FallUp), target);
}
} // namespace

// m_FlightPath is computed from m_Start and m_Target, so those two must stay declared before it in
// the class. Null gamePointers or a null texture manager is accepted: the sprites then get no
// compound and the emitters no pictures.
CBossStunProjectile::CBossStunProjectile(CGameSystemPointers* gamePointers, float startX, float startY,
                                         float targetX, float targetY)
    : m_GamePointers(gamePointers), m_Start(startX, startY), m_Target(targetX, targetY),
      m_FlightPath(StunFlightCurve(m_Start, m_Target)),
      m_LavaEmitter(MakeStunTrail(gamePointers, StunLavaTrail)),
      m_SmokeEmitter(MakeStunTrail(gamePointers, StunSmokeTrail))
{
    CTextureManager* textures = gamePointers ? gamePointers->m_pTextureManager : nullptr;
    CEventManager* events = gamePointers ? gamePointers->m_pEventManager : nullptr;
    m_Fireball = std::make_unique<CCompoundSprite>(
        CVec2(0.0f, 0.0f), textures ? textures->LoadCompound(FireballFolder, FireballFile, true) : nullptr,
        events);
    if (CAnimationSystem* animation = m_Fireball->GetAnimation())
        animation->PlayLooping(false);
    m_Fireball->SetAngle(StunFireballAngle);
    m_Explosion = std::make_unique<CCompoundSprite>(
        CVec2(0.0f, 0.0f), textures ? textures->LoadCompound(ExplosionFolder, ExplosionFile, true) : nullptr,
        events);
    if (CAnimationSystem* animation = m_Explosion->GetAnimation())
        animation->Pause();
    m_Explosion->SetVisible(false);
    if (textures)
    {
        m_LavaEmitter->AddSprite(textures->GetSpriteInfoPtr(TrailSheet, "vurizodivuzido_lava_particle_01"));
        m_LavaEmitter->AddSprite(textures->GetSpriteInfoPtr(TrailSheet, "vurizodivuzido_lava_particle_02"));
        m_SmokeEmitter->AddSprite(textures->GetSpriteInfoPtr(TrailSheet, "vurizodivuzido_smoke"));
    }
    m_SmokeEmitter->SetParent(this);
    m_LavaEmitter->SetParent(this);
    m_Fireball->SetParent(this);
    m_Explosion->SetParent(this);
    SetXY(m_Start);
}

// The children go before the node that lists them.
CBossStunProjectile::~CBossStunProjectile()
{
    m_Fireball.reset();
    m_Explosion.reset();
    m_LavaEmitter.reset();
    m_SmokeEmitter.reset();
}

void CBossStunProjectile::Process(const GameTime& time)
{
    m_Elapsed += time.deltaSeconds;
    if (m_Elapsed <= FlightSeconds)
    {
        const CVec2 point = m_FlightPath.GetPoint(m_Elapsed / FlightSeconds);
        const CVec2 previous = GetXY();
        SetXY(point);
        // The heading comes from the step just taken: a step of (0, -5) gives -90 degrees, which
        // becomes 270.
        float angle = std::atan2(point.y - previous.y, point.x - previous.x);
        if (angle < 0.0f)
            angle += 2.0f * std::numbers::pi_v<float>;
        SetAngle(angle * 180.0f / std::numbers::pi_v<float>);
    }
    else if (!m_Exploded)
        Explode();
    // Comes after the call to Explode, so the explosion shows in the frame it starts; a paused or
    // missing animation keeps it hidden.
    m_Explosion->SetVisible(IsStunSpritePlaying(*m_Explosion));
    m_Fireball->Process(time);
    m_Explosion->Process(time);
    // Still needed after the explosion: the emitters release nothing new then, but their live
    // particles have to age out.
    m_LavaEmitter->Process(time);
    m_SmokeEmitter->Process(time);
}

void CBossStunProjectile::Explode()
{
    m_Exploded = true;
    if (CAnimationSystem* animation = m_Explosion->GetAnimation())
        animation->PlayOnce(true);
    m_Fireball->SetVisible(false);
    m_LavaEmitter->SetEmitting(false);
    m_SmokeEmitter->SetEmitting(false);
}

float CBossStunProjectile::ExplosionLength() const
{
    const CAnimationSystem* animation = m_Explosion->GetAnimation();
    return animation ? animation->GetLength() : 0.0f;
}

bool CBossStunProjectile::IsFinished() const
{
    // With an explosion of 0.8 seconds the earliest end is 1.8 seconds after launch; smoke lives 2
    // seconds, so puffs released late in the flight can hold it longer.
    return m_Elapsed >= FlightSeconds + ExplosionLength() && m_LavaEmitter->GetLiveParticles().empty() &&
           m_SmokeEmitter->GetLiveParticles().empty();
}
