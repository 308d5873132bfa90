/*
 * Emits particles around a boss's scene node and moves, shrinks and fades them until their life
 * runs out. An emitter's Process turns elapsed time into EmitParticle calls, which choose
 * positions and headings for MakeParticle; that reuses a spent particle or builds a new one.
 * Particles are not children of the emitter, so it steps, draws and deletes them itself, from a
 * live and a spare list. The intro and shield emitters replace EmitParticle and adjust the
 * particles' look after the base Process has run.
 */
#include "Game/Objects/Puffets/Abilities/BossEmitters.h"

#include "BaseApplication/App.h"
#include "BaseApplication/GameTime.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr float EmitterDegreesToRadians = std::numbers::pi_v<float> / 180.0f;
constexpr float EmitterFullTurn = 360.0f;
constexpr float EmitterHalfTurn = 180.0f;
constexpr int32_t ParticleAllCorners = 4;

CEventManager* EmitterEvents(CGameSystemPointers* systemPointers)
{
    return systemPointers ? systemPointers->m_pEventManager : nullptr;
}
} // namespace

CBossTrailParticle::CBossTrailParticle(CGameSystemPointers* systemPointers, SSpriteInfo* frame, float x,
                                       float y, float heading, float lifetime, float speed, float scaleFactor)
    : m_pSystemPointers(systemPointers), m_ScaleFactor(scaleFactor),
      m_Sprite(std::make_unique<CSprite>(frame, false, 0.0f, 0.0f))
{
    m_Sprite->SetParent(this);
    Start(x, y, heading, lifetime, speed);
}

CBossTrailParticle::CBossTrailParticle(CGameSystemPointers* systemPointers, SCompoundSprite* compound,
                                       float x, float y, float heading, float lifetime, float speed,
                                       float scaleFactor)
    : m_pSystemPointers(systemPointers), m_ScaleFactor(scaleFactor)
{
    auto sprite =
        std::make_unique<CCompoundSprite>(CVec2(0.0f, 0.0f), compound, EmitterEvents(systemPointers));
    if (CAnimationSystem* animation = sprite->GetAnimation())
        animation->PlayLooping(true);
    m_Sprite = std::move(sprite);
    m_Sprite->SetParent(this);
    Start(x, y, heading, lifetime, speed);
}

CBossTrailParticle::~CBossTrailParticle()
{
    m_Sprite.reset();
}

// Shared by the constructors and Reset, so a reused particle gets a fresh position, heading, life
// and speed. Its sprite and scale factor stay as they were built, and its alpha is set again by
// the next Process.
void CBossTrailParticle::Start(float x, float y, float heading, float lifetime, float speed)
{
    SetXY(x, y);
    m_Heading = heading;
    m_Lifetime = lifetime;
    m_LifeLeft = lifetime;
    m_Speed = speed;
    SetScale(m_ScaleFactor, m_ScaleFactor);
}

void CBossTrailParticle::Reset(const CVec2& position, float heading, float lifetime, float speed)
{
    Start(position.x, position.y, heading, lifetime, speed);
}

void CBossTrailParticle::SetAlpha(float alpha)
{
    m_Sprite->SetAlpha(alpha, ParticleAllCorners);
}

void CBossTrailParticle::Process(const GameTime& time)
{
    const float t = time.deltaSeconds;
    // The sign of the speed is dropped, so direction comes from the heading alone: a speed of -100
    // over 0.1 s still moves 10 units along it.
    const float step = std::fabs(m_Speed * t);
    const float radians = m_Heading * EmitterDegreesToRadians;
    MoveXY(std::cos(radians) * step, std::sin(radians) * step);
    m_Sprite->Process(time);
    m_LifeLeft -= t;
    // The share of life left drives both size and alpha: with 0.5 s left of 2 s, the particle has
    // a quarter of its scale factor and an alpha of 0.25. A lifetime of zero gives 0 instead of a
    // division by zero.
    const float fraction = m_Lifetime > 0.0f ? m_LifeLeft / m_Lifetime : 0.0f;
    SetScale(fraction * m_ScaleFactor, fraction * m_ScaleFactor);
    SetAlpha(fraction);
}

// Without an application (a tool or a test) every request draws.
void CBossTrailParticle::Draw(bool drawChildren)
{
    const CApp* app = m_pSystemPointers ? m_pSystemPointers->m_pApp : nullptr;
    if (app)
    {
        const auto frame = static_cast<int64_t>(app->GetFrameCount());
        // When the emitter is drawn several times within one application frame, only the first
        // request draws the particle.
        if (frame == m_LastDrawnFrame)
            return;
        m_LastDrawnFrame = frame;
    }
    CBasePositionableObject::Draw(drawChildren);
}

CBossTrailEmitter::CBossTrailEmitter(CGameSystemPointers* systemPointers, float emitInterval, float spreadX,
                                     float spreadY, float particleLifetime, float particleSpeed,
                                     float particleScale)
    : m_pSystemPointers(systemPointers), m_EmitInterval(emitInterval), m_Spread(spreadX, spreadY),
      m_ParticleLifetime(particleLifetime), m_ParticleSpeed(particleSpeed), m_ParticleScale(particleScale)
{
}

CBossTrailEmitter::~CBossTrailEmitter()
{
    // A particle is in exactly one of the two lists, so each is deleted once.
    for (CBossTrailParticle* particle : m_Live)
        delete particle;
    for (CBossTrailParticle* particle : m_Spare)
        delete particle;
}

void CBossTrailEmitter::AddSprite(SSpriteInfo* frame)
{
    // Null entries are kept out so that MakeParticle can use whichever index it picks.
    if (frame)
        m_Sprites.push_back(frame);
}

void CBossTrailEmitter::AddCompound(SCompoundSprite* compound)
{
    if (compound)
        m_Compounds.push_back(compound);
}

float CBossTrailEmitter::NextSigned()
{
    // Maps the raw number onto a range from -1 to about 1: 0 gives -1, and 2147483648 is halved,
    // scaled to 0.5 and ends as 0.
    return static_cast<float>(NextCosmetic() >> 1) * (1.0f / 2147483648.0f) * 2.0f - 1.0f;
}

void CBossTrailEmitter::Process(const GameTime& time)
{
    // An interval of zero or less turns emission off; the loop below would never end with it.
    // Particles already live keep moving while emission is off.
    if (m_Emitting && m_EmitInterval > 0.0f)
    {
        m_EmitTimer += time.deltaSeconds;
        // The remainder carries over: with an interval of 0.1 s, a timer at 0.25 emits twice and
        // keeps 0.05. New particles join the live list before the loop below, so they take this
        // call's step before they are first drawn.
        while (m_EmitTimer > m_EmitInterval)
        {
            m_EmitTimer -= m_EmitInterval;
            EmitParticle();
        }
    }
    // In place, keeping the order of the live ones.
    size_t kept = 0;
    for (CBossTrailParticle* particle : m_Live)
    {
        // Life is tested before the step, so a particle that runs out during one step becomes a
        // spare on the next call.
        if (particle->GetLifeLeft() <= 0.0f)
        {
            m_Spare.push_back(particle);
            continue;
        }
        particle->Process(time);
        m_Live[kept++] = particle;
    }
    // Cuts off the leftover pointers behind the kept ones. With the first of two particles spent,
    // the list reads second, second at this point; leaving both would step and later delete the
    // same particle twice.
    m_Live.resize(kept);
}

void CBossTrailEmitter::Draw(bool drawChildren)
{
    CBasePositionableObject::Draw(drawChildren);
    // The particles are not reached through the child drawing above, so a hidden emitter has to
    // skip them here.
    if (!IsVisible())
        return;
    for (CBossTrailParticle* particle : m_Live)
        particle->Draw(true);
}

void CBossTrailEmitter::MakeParticle(const CVec2& position, float heading)
{
    // Spares go first, the longest-waiting one at the front. Only when none is left is a particle
    // built, from a random frame, or from a random compound if no frames were added; with neither,
    // nothing is emitted.
    if (!m_Spare.empty())
    {
        CBossTrailParticle* particle = m_Spare.front();
        m_Spare.erase(m_Spare.begin());
        particle->Reset(position, heading, m_ParticleLifetime, m_ParticleSpeed);
        m_Live.push_back(particle);
        return;
    }
    if (!m_Sprites.empty())
    {
        SSpriteInfo* frame = m_Sprites[NextCosmetic() % m_Sprites.size()];
        m_Live.push_back(new CBossTrailParticle(m_pSystemPointers, frame, position.x, position.y, heading,
                                                m_ParticleLifetime, m_ParticleSpeed, m_ParticleScale));
    }
    else if (!m_Compounds.empty())
    {
        SCompoundSprite* compound = m_Compounds[NextCosmetic() % m_Compounds.size()];
        m_Live.push_back(new CBossTrailParticle(m_pSystemPointers, compound, position.x, position.y, heading,
                                                m_ParticleLifetime, m_ParticleSpeed, m_ParticleScale));
    }
}

CVec2 CBossTrailEmitter::RandomSpreadPoint()
{
    // One random factor serves both axes, so the points lie on a line through the emitter's
    // origin: a spread of (10, 4) and a factor of 0.5 give (5, 2). The matrix is refreshed first
    // so that the point follows the emitter's present place.
    const float r = NextSigned();
    UpdateMatrix(true);
    return GetMatrix().TransformPoint(CVec2(m_Spread.x * r, m_Spread.y * r));
}

void CBossTrailEmitter::EmitParticle()
{
    const CBasePositionableObject* parent = GetParent();
    if (!parent)
        return;
    const CVec2 start = RandomSpreadPoint();
    // Particles leave opposite to the parent's angle: a parent at 90 degrees gives a heading of
    // -90.
    MakeParticle(start, parent->GetAngle() - EmitterHalfTurn);
}

CBossIntroEmitter::CBossIntroEmitter(CGameSystemPointers* systemPointers, int32_t burstCount,
                                     float emitInterval, float spreadX, float spreadY, float particleLifetime,
                                     float particleSpeed, float particleScale)
    : CBossTrailEmitter(systemPointers, emitInterval, spreadX, spreadY, particleLifetime, particleSpeed,
                        particleScale),
      m_BurstCount(burstCount)
{
}

void CBossIntroEmitter::Process(const GameTime& time)
{
    CBossTrailEmitter::Process(time);
    // Undoes the fade the base step has just applied, so these particles shrink at full alpha.
    for (CBossTrailParticle* particle : m_Live)
        particle->SetAlpha(1.0f);
}

void CBossIntroEmitter::EmitParticle()
{
    if (m_BurstCount <= 0)
        return;
    // The whole burst shares one random starting degree from 0 to 359. Four particles starting at
    // 30 head for 30, 120, 210 and 300, each from its own random spread point.
    const uint32_t start = NextCosmetic() % static_cast<uint32_t>(EmitterFullTurn);
    for (int32_t i = 0; i < m_BurstCount; ++i)
    {
        const CVec2 position = RandomSpreadPoint();
        MakeParticle(position, EmitterFullTurn / static_cast<float>(m_BurstCount) * static_cast<float>(i) +
                                   static_cast<float>(start));
    }
}

// The spread is zero because EmitParticle places particles by the radius instead.
CBossShieldEmitter::CBossShieldEmitter(CGameSystemPointers* systemPointers, int32_t count, bool inward,
                                       float emitInterval, float radius, float particleLifetime,
                                       float particleSpeed, float particleScale)
    : CBossTrailEmitter(systemPointers, emitInterval, 0.0f, 0.0f, particleLifetime, particleSpeed,
                        particleScale),
      m_Count(count), m_Radius(radius), m_Inward(inward)
{
}

void CBossShieldEmitter::Process(const GameTime& time)
{
    CBossTrailEmitter::Process(time);
    if (!m_Inward)
        return;
    for (CBossTrailParticle* particle : m_Live)
    {
        particle->SetAlpha(1.0f);
        // Turns shrinking into growing: with a scale factor of 2 and three quarters of life left,
        // the base step sets 1.5 and this makes it 0.5. It relies on the base step having just set
        // the scale; applied twice, it would flip back.
        const float grown = particle->GetScaleFactor() - particle->GetScale().x;
        particle->SetScale(grown, grown);
    }
}

void CBossShieldEmitter::EmitParticle()
{
    if (m_Count <= 0)
        return;
    const uint32_t start = NextCosmetic() % static_cast<uint32_t>(EmitterFullTurn);
    for (int32_t i = 0; i < m_Count; ++i)
    {
        const float angle =
            EmitterFullTurn / static_cast<float>(m_Count) * static_cast<float>(i) + static_cast<float>(start);
        const float radians = angle * EmitterDegreesToRadians;
        // The ring is centred on the emitter's own x and y. With a count of 2, a start of 0 and a
        // radius of 50, the points lie 50 to either side along x, heading 0 and 180; inward adds a
        // half turn, so both head for the centre.
        const CVec2 position(GetX() + m_Radius * std::cos(radians), GetY() + m_Radius * std::sin(radians));
        MakeParticle(position, m_Inward ? angle + EmitterHalfTurn : angle);
    }
}
