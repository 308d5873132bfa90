#pragma once

#include "Game/Objects/Puffets/StatusEffects/ModifySpeedStatusEffect.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Math/RandomNumberGenerator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CBaseFileIO;
class CTextureManager;
struct SCompoundSprite;

// The boss slow: while it lasts the boss travels at a fixed speed whatever the lower effects
// made of it, leaving a trail of blast particles. Once its time is up the boss is at its own
// speed again and the effect waits for the last particles to finish. Particles are pooled.
class CBossModifySpeedStatusEffect : public CModifySpeedStatusEffect
{
public:
    static constexpr uint32_t BlastCompoundCount = 4;
    static constexpr const char* BlastFolder = "Assets/JSON/PuffetAbilitySprites/";
    static constexpr std::array<const char*, BlastCompoundCount> BlastCompoundNames = {
        "blast_fx_dust.json", "blast_fx_wind.json", "blast_fx_green_leaf.json", "blast_fx_green_red.json"};
    static constexpr float SpawnInterval = 0.075f;
    static constexpr float ParticleSpeed = 50.0f;
    static constexpr float ParticleSpread = 50.0f;

    CBossModifySpeedStatusEffect(uint32_t type, int32_t layers, float targetSpeed, float duration);
    ~CBossModifySpeedStatusEffect() override;

    // The blast pictures come through the applying tower's registry; without a tower, or where
    // one is missing, that picture is never launched.
    void OnApply() override;
    void Process(const GameTime& time) override;
    void Draw() override;

    size_t GetLiveParticleCount() const { return LiveCount; }
    size_t GetPoolSize() const { return Particles.size(); }
    const CCompoundSprite* GetParticle(size_t index) const { return Particles[index].get(); }

private:
    float OwnSpeed(float speed) override;
    void ProcessParticles(const GameTime& time);
    void SpawnParticles(float seconds);
    void LaunchParticle(uint32_t compound);

    std::vector<std::unique_ptr<CCompoundSprite>> Particles;
    std::vector<CVec2> Velocities;
    size_t LiveCount = 0;
    float SpawnTimer = 0.0f;
    std::array<SCompoundSprite*, BlastCompoundCount> BlastCompounds{};
    // Offsets are cosmetic: their own generator leaves play untouched.
    MinStd OffsetRandom{1};
};

// Which confused picture a class found, for the texture manager it asked; loaded once per
// manager and class (a process has one manager in the game).
struct SConfusedCompoundCache
{
    uint64_t ManagerSerial = 0;
    SCompoundSprite* Compound = nullptr;
};

// A speed effect with the looping "confused" picture over its puffet and its own countdown:
// the stun (the puffet stands) and the daze (half speed).
class CConfusedStatusEffect : public CModifySpeedStatusEffect, public CCompoundSprite
{
public:
    // Both bases come from the block pool; the effect's operators are the ones that apply.
    using CStatusEffect::operator new;
    using CStatusEffect::operator delete;

    static constexpr const char* CompoundFolder = "Assets/JSON/PuffetSprites/";
    static constexpr const char* CompoundName = "confused_status.json";

    void OnApply() override;
    void OnRemove() override;
    void Process(const GameTime& time) override;
    void Draw() override;
    using CCompoundSprite::Draw;

protected:
    CConfusedStatusEffect(uint32_t type, float speedFactor, CTextureManager* textureManager,
                          CBaseFileIO* fileIO, int32_t layers, float duration);

    // The class's own cache of the picture.
    virtual SConfusedCompoundCache& CompoundCache() const = 0;

    CTextureManager* TextureManager;
    CBaseFileIO* FileIO;

private:
    SCompoundSprite* FindCompound() const;
};

// Stun: the puffet stands still. Children of a pop are stunned for what was left.
class CStunStatusEffect : public CConfusedStatusEffect
{
public:
    CStunStatusEffect(CTextureManager* textureManager, CBaseFileIO* fileIO, int32_t layers, float duration);

    CStatusEffect* Clone() const override;

protected:
    SConfusedCompoundCache& CompoundCache() const override;
};

// Daze: the puffet moves at half speed. Children of a pop are dazed afresh.
class CDazeStatusEffect : public CConfusedStatusEffect
{
public:
    static constexpr float DazeSpeedFactor = 0.5f;

    CDazeStatusEffect(CTextureManager* textureManager, CBaseFileIO* fileIO, int32_t layers, float duration);

    CStatusEffect* Clone() const override;

protected:
    SConfusedCompoundCache& CompoundCache() const override;
};
