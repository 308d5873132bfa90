/*
 * Implements speed effects that also show something on the puffet. The boss effect answers the
 * speed pass with a fixed speed and runs a pool of trail particles, whose live ones fill the front
 * of two parallel vectors. The stun and daze share a base that is both effect and sprite: applying
 * it attaches the picture to the puffet, each step animates it and counts down, and removal
 * detaches it. They differ in speed factor, in the picture cache they supply and in the time a
 * clone receives.
 */
#include "Game/Objects/Puffets/StatusEffects/SpeedStatusEffects.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"

#include <cmath>
#include <numbers>

CBossModifySpeedStatusEffect::CBossModifySpeedStatusEffect(uint32_t type, int32_t layers, float targetSpeed,
                                                           float duration)
    : CModifySpeedStatusEffect(type, layers, targetSpeed, duration)
{
    // Makes ModifySpeed call OwnSpeed, which returns SpeedFactor as an absolute speed; the scaling
    // rule would multiply by it instead.
    SpeedRule = ESpeedRule::Own;
}

CBossModifySpeedStatusEffect::~CBossModifySpeedStatusEffect() = default;

void CBossModifySpeedStatusEffect::OnApply()
{
    SpawnTimer = 0.0f;
    // Seeding with the puffet's id gives the same puffet the same run of offsets.
    OffsetRandom.seed(Owner->GetId());
    CBaseTower* tower = GetTower();
    CGameSystemPointers* registry = tower ? tower->GetSystemPointers() : nullptr;
    CTextureManager* textures = registry ? registry->m_pTextureManager : nullptr;
    // The pictures then stay null and no particle is launched, but the speed change still works.
    if (!textures)
        return;
    for (uint32_t j = 0; j < BlastCompoundCount; ++j)
        BlastCompounds[j] = textures->LoadCompound(BlastFolder, BlastCompoundNames[j], false);
}

void CBossModifySpeedStatusEffect::Process(const GameTime& time)
{
    const float seconds = time.deltaSeconds;
    if (Duration >= 0.0f)
    {
        Elapsed += seconds;
        if (Elapsed >= Duration)
        {
            SpeedFactor = 1.0f;
            // Tested before the particles are stepped, so the effect expires on the step after the
            // last one finishes.
            if (LiveCount == 0)
                Expired = true;
        }
    }
    // Moving comes before spawning, so a new particle is first drawn where it was launched.
    ProcessParticles(time);
    if (Elapsed < Duration)
        SpawnParticles(seconds);
}

// A finished particle swaps places with the last live one and stays in the pool.
void CBossModifySpeedStatusEffect::ProcessParticles(const GameTime& time)
{
    const float step = time.deltaSeconds * ParticleSpeed;
    // The index stays put after a swap, since the slot now holds a particle not yet stepped. With
    // three live and the first finished, entries 0 and 2 swap, LiveCount drops to 2 and index 0 is
    // visited again.
    for (size_t i = 0; i < LiveCount;)
    {
        CCompoundSprite& particle = *Particles[i];
        particle.Process(time);
        particle.SetXY(particle.GetXY() + Velocities[i] * step);
        const CAnimationSystem* animation = particle.GetAnimation();
        if (animation && animation->GetState() != ANIMATION_PAUSED)
        {
            ++i;
            continue;
        }
        // A particle without an animation also ends up here, as nothing else would tell when it is
        // done. Velocities must be swapped along, because both vectors share one index.
        --LiveCount;
        std::swap(Particles[i], Particles[LiveCount]);
        std::swap(Velocities[i], Velocities[LiveCount]);
    }
}

void CBossModifySpeedStatusEffect::SpawnParticles(float seconds)
{
    SpawnTimer += seconds;
    // A long step catches up: 0.2 s from an empty timer launches two rounds and leaves 0.05 s.
    while (SpawnTimer >= SpawnInterval)
    {
        SpawnTimer -= SpawnInterval;
        for (uint32_t j = 0; j < BlastCompoundCount; ++j)
            if (BlastCompounds[j])
                LaunchParticle(j);
    }
}

void CBossModifySpeedStatusEffect::LaunchParticle(uint32_t compound)
{
    // Every pooled particle is in use, so both vectors grow by one; otherwise the finished one at
    // LiveCount is reused.
    if (LiveCount == Particles.size())
    {
        Particles.push_back(std::make_unique<CCompoundSprite>(CVec2(), BlastCompounds[compound], nullptr));
        Velocities.emplace_back();
    }
    // Degrees turned to the opposite heading, then to radians: an angle of 90 becomes 270 degrees
    // and a direction of about (0, -1), which ProcessParticles scales by ParticleSpeed.
    const float behind = (Owner->GetAngle() + 180.0f) * std::numbers::pi_v<float> / 180.0f;
    Velocities[LiveCount] = CVec2(std::cos(behind), std::sin(behind));
    // Maps a unit draw to the range from -50 to 50, so 0.25 gives -25.
    const float offsetX = LehmerStateToUnit(OffsetRandom()) * 2.0f * ParticleSpread - ParticleSpread;
    const float offsetY = LehmerStateToUnit(OffsetRandom()) * 2.0f * ParticleSpread - ParticleSpread;
    CCompoundSprite& particle = *Particles[LiveCount];
    particle.SetXY(Owner->Position() + CVec2(offsetX, offsetY));
    if (CAnimationSystem* animation = particle.GetAnimation())
    {
        // A reused animation has already ended; left paused, the particle would be retired at the
        // next ProcessParticles.
        animation->SetTime(0.0f, false);
        animation->PlayOnce(true);
    }
    ++LiveCount;
}

void CBossModifySpeedStatusEffect::Draw()
{
    for (size_t i = 0; i < LiveCount; ++i)
        Particles[i]->Draw(true);
}

// While active the target speed replaces whatever the lower effects made of the speed.
float CBossModifySpeedStatusEffect::OwnSpeed(float speed)
{
    // Past its time the effect may linger for its particles, and the incoming speed then passes
    // through unchanged.
    return Elapsed < Duration ? SpeedFactor : speed;
}

CConfusedStatusEffect::CConfusedStatusEffect(uint32_t type, float speedFactor,
                                             CTextureManager* textureManager, CBaseFileIO* fileIO,
                                             int32_t layers, float duration)
    : CModifySpeedStatusEffect(type, layers, speedFactor, duration),
      CCompoundSprite(CVec2(), nullptr, nullptr), TextureManager(textureManager), FileIO(fileIO)
{
    TimeRemaining = duration;
}

SCompoundSprite* CConfusedStatusEffect::FindCompound() const
{
    if (!TextureManager || !FileIO)
        return nullptr;
    SConfusedCompoundCache& cache = CompoundCache();
    if (cache.ManagerSerial != TextureManager->GetSerial())
    {
        // Stored before the load, so a picture that fails to load is not asked for again from the
        // same manager. Comparing serials keeps a picture from an earlier manager from being used.
        cache.ManagerSerial = TextureManager->GetSerial();
        cache.Compound = TextureManager->LoadCompound(CompoundFolder, CompoundName, false);
    }
    return cache.Compound;
}

void CConfusedStatusEffect::OnApply()
{
    SetParent(Owner);
    // Relative to the puffet: a height of 40 puts the picture at -20. Without a picture the speed
    // change and countdown still run.
    SetXY(0.0f, -0.5f * (Owner->GetMaxY() - Owner->GetMinY()));
    if (SCompoundSprite* compound = FindCompound())
    {
        SetCompound(compound, true, false);
        PlayLooping(0.0f);
    }
}

void CConfusedStatusEffect::OnRemove()
{
    // Detached before the effect is deleted, so the puffet does not keep a child that is gone.
    SetParent(nullptr);
}

void CConfusedStatusEffect::Process(const GameTime& time)
{
    // Only the sprite base is stepped; expiry here rests on TimeRemaining alone.
    CCompoundSprite::Process(time);
    TimeRemaining -= time.deltaSeconds;
    if (TimeRemaining <= 0.0f)
        Expired = true;
}

// A child of its puffet in the scene, the picture is drawn with the puffet, once.
void CConfusedStatusEffect::Draw() {}

CStunStatusEffect::CStunStatusEffect(CTextureManager* textureManager, CBaseFileIO* fileIO, int32_t layers,
                                     float duration)
    : CConfusedStatusEffect(StatusEffect::Stun, 0.0f, textureManager, fileIO, layers, duration)
{
}

CStatusEffect* CStunStatusEffect::Clone() const
{
    auto* clone = new CStunStatusEffect(TextureManager, FileIO, Layers, Duration);
    CopyLayers(*this, clone);
    // Replaces the full time set by the constructor: a 3 s stun with 1.2 s left passes on 1.2 s.
    clone->TimeRemaining = TimeRemaining;
    return clone;
}

SConfusedCompoundCache& CStunStatusEffect::CompoundCache() const
{
    // One cache for all stuns; the daze has its own static.
    static SConfusedCompoundCache cache;
    return cache;
}

CDazeStatusEffect::CDazeStatusEffect(CTextureManager* textureManager, CBaseFileIO* fileIO, int32_t layers,
                                     float duration)
    : CConfusedStatusEffect(StatusEffect::DazeEffect, DazeSpeedFactor, textureManager, fileIO, layers,
                            duration)
{
}

CStatusEffect* CDazeStatusEffect::Clone() const
{
    // The constructor's full time is kept, so a 3 s daze passes on 3 s however little was left.
    auto* clone = new CDazeStatusEffect(TextureManager, FileIO, Layers, Duration);
    CopyLayers(*this, clone);
    return clone;
}

SConfusedCompoundCache& CDazeStatusEffect::CompoundCache() const
{
    static SConfusedCompoundCache cache;
    return cache;
}
