#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/RandomNumberGenerator.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGameSystemPointers;
class CSprite;
struct SCompoundSprite;
struct SSpriteInfo;

// One particle of the boss emitters: flies straight, shrinking and fading over its life, and is
// kept by its emitter for reuse once dead. It draws at most once per application frame however
// often it is asked.
class CBossTrailParticle : public CBasePositionableObject
{
public:
    CBossTrailParticle(CGameSystemPointers* systemPointers, SSpriteInfo* frame, float x, float y,
                       float heading, float lifetime, float speed, float scaleFactor);
    // An animated particle: the compound loops, nested animations included.
    CBossTrailParticle(CGameSystemPointers* systemPointers, SCompoundSprite* compound, float x, float y,
                       float heading, float lifetime, float speed, float scaleFactor);
    ~CBossTrailParticle() override;

    void Reset(const CVec2& position, float heading, float lifetime, float speed);
    void SetAlpha(float alpha);
    void Process(const GameTime& time) override;
    void Draw(bool drawChildren) override;

    float GetLifetime() const { return m_Lifetime; }
    float GetLifeLeft() const { return m_LifeLeft; }
    float GetScaleFactor() const { return m_ScaleFactor; }
    float GetHeading() const { return m_Heading; }
    CSprite* GetSprite() const { return m_Sprite.get(); }

private:
    void Start(float x, float y, float heading, float lifetime, float speed);

    CGameSystemPointers* m_pSystemPointers;
    float m_Lifetime = 0.0f;
    float m_LifeLeft = 0.0f;
    float m_Heading = 0.0f;
    float m_Speed = 0.0f;
    float m_ScaleFactor = 1.0f;
    int64_t m_LastDrawnFrame = -1;
    std::unique_ptr<CSprite> m_Sprite;
};

// Spawns particles behind its parent at a fixed interval, each at a random point of the
// diagonal of its spread box, heading away from the parent's facing. Dead particles are reused,
// so a steady emitter stops allocating once its count settles. Cosmetic only: its draws come
// from a generator of its own.
class CBossTrailEmitter : public CBasePositionableObject
{
public:
    CBossTrailEmitter(CGameSystemPointers* systemPointers, float emitInterval, float spreadX, float spreadY,
                      float particleLifetime, float particleSpeed, float particleScale);
    ~CBossTrailEmitter() override;

    void AddSprite(SSpriteInfo* frame);
    void AddCompound(SCompoundSprite* compound);
    void SetEmitting(bool emitting) { m_Emitting = emitting; }
    bool IsEmitting() const { return m_Emitting; }
    void SeedCosmetic(int32_t seed) { m_Cosmetic = CRandomNumberGenerator(seed); }

    void Process(const GameTime& time) override;
    void Draw(bool drawChildren) override;
    virtual void EmitParticle();

    const std::vector<CBossTrailParticle*>& GetLiveParticles() const { return m_Live; }
    size_t GetSpareCount() const { return m_Spare.size(); }
    float GetEmitTimer() const { return m_EmitTimer; }

protected:
    // A random number in [-1, 1).
    float NextSigned();
    uint32_t NextCosmetic() { return m_Cosmetic.Next(); }
    // Reuses the first spare particle or makes one; nothing with no pictures to make it of.
    void MakeParticle(const CVec2& position, float heading);
    // A point of the spread box's diagonal, in world space.
    CVec2 RandomSpreadPoint();

    CGameSystemPointers* m_pSystemPointers;
    bool m_Emitting = true;
    float m_EmitTimer = 0.0f;
    float m_EmitInterval;
    CVec2 m_Spread;
    float m_ParticleLifetime;
    float m_ParticleSpeed;
    float m_ParticleScale;
    std::vector<CBossTrailParticle*> m_Live;
    std::vector<CBossTrailParticle*> m_Spare;
    std::vector<SSpriteInfo*> m_Sprites;
    std::vector<SCompoundSprite*> m_Compounds;

private:
    CRandomNumberGenerator m_Cosmetic{1};
};

// Bursts of particles, evenly spaced round the circle from a random start; they shrink but stay
// opaque. Needs no parent.
class CBossIntroEmitter : public CBossTrailEmitter
{
public:
    CBossIntroEmitter(CGameSystemPointers* systemPointers, int32_t burstCount, float emitInterval,
                      float spreadX, float spreadY, float particleLifetime, float particleSpeed,
                      float particleScale);

    void Process(const GameTime& time) override;
    void EmitParticle() override;

private:
    int32_t m_BurstCount;
};

// A ring of particles round the emitter: flying out (shrinking and fading) or in (growing from
// nothing, opaque). Needs no parent.
class CBossShieldEmitter : public CBossTrailEmitter
{
public:
    CBossShieldEmitter(CGameSystemPointers* systemPointers, int32_t count, bool inward, float emitInterval,
                       float radius, float particleLifetime, float particleSpeed, float particleScale);

    void Process(const GameTime& time) override;
    void EmitParticle() override;

private:
    int32_t m_Count;
    float m_Radius;
    bool m_Inward;
};
