/*
 * Shields a boss's health with a pool of points, holding the boss's damage multiplier at zero
 * while the pool has points or is being rebuilt. Hits arrive as damage events, which drain the
 * pool and pass any excess to the boss. Process does the rest each frame: it sets the multiplier,
 * looks for a new health section, advances a rebuild, then moves the pictures and emitters. One
 * armour picture shows the fill, and four quarter pieces play in turn as it grows. With no shield
 * to build, Process and both event handlers return at once.
 */
#include "Game/Objects/Puffets/Abilities/ShieldAbility.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/PopEffectPool.h"
#include "Game/Objects/Puffets/Abilities/BossEmitters.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/ModifySpeedStatusEffect.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t SmallShieldLevels = 9;
constexpr float SmallShieldPerLevel = 100.0f;
constexpr float LargeShieldPerLevelSquared = 10.0f;
constexpr uint32_t FirstCooldownBase = 25;
constexpr uint32_t LaterCooldownBase = 28;
constexpr uint32_t CooldownSpread = 10;
constexpr float QuarterStep = 0.25f;
constexpr const char* ArmourFile = "raruzerizev_armour.json";
constexpr const char* PieceFiles[CShieldAbility::PieceCount] = {
    "raruzerizev_armour_on_01.json", "raruzerizev_armour_on_02.json", "raruzerizev_armour_on_03.json",
    "raruzerizev_armour_on_04.json"};
constexpr const char* RockFrames[] = {"raruzerizev_rock_particle_01", "raruzerizev_rock_particle_02",
                                      "raruzerizev_rock_particle_03"};

struct SRingSettings
{
    int32_t Count;
    bool Inward;
    float Interval;
    float Radius;
    float Lifetime;
    float Speed;
    float Scale;
};
constexpr SRingSettings RegrowRing{7, true, 0.05f, 100.0f, 0.5f, 150.0f, 1.0f};
constexpr SRingSettings ShatterRing{4, false, 0.05f, 30.0f, 0.5f, 150.0f, 1.0f};

bool IsArmourPlaying(const CCompoundSprite& sprite)
{
    const CAnimationSystem* animation = sprite.GetAnimation();
    return animation && animation->GetState() != ANIMATION_PAUSED;
}

void PlayShieldCue(int32_t cue)
{
    C_GameSFXManager::GetInstance()->PlayCue(cue);
}
} // namespace

// Level 9 gives 900, level 10 gives 1000 and level 20 gives 4000, so the change of formula causes
// no drop.
float CShieldAbility::ShieldMaxForLevel(int32_t level)
{
    const auto value = static_cast<float>(level);
    return level <= SmallShieldLevels ? value * SmallShieldPerLevel
                                      : value * value * LargeShieldPerLevelSquared;
}

// The owner is read at once and must not be null; systemPointers may be. Without a boss manager
// the owner's present health counts as full and the level stays at 1, which makes a shield of 100.
CShieldAbility::CShieldAbility(CGameSystemPointers* systemPointers, CPuffet* owner, int32_t type,
                               int32_t sections, std::vector<float> regenPercentages)
    : CPuffetAbility(systemPointers, owner, type), m_StartHealth(owner->Health), m_BossHealth(owner->Health),
      m_NumSections(sections), m_RegenPercentages(std::move(regenPercentages))
{
    CBossManager* bosses = systemPointers ? systemPointers->m_pBossManager : nullptr;
    if (bosses)
    {
        m_BossHealth = bosses->GetBossHealth(owner->GetType());
        m_BossLevel = bosses->GetBossLevel();
    }
    if (CEventManager* events = systemPointers ? systemPointers->m_pEventManager : nullptr)
    {
        CObserver<CPuffetDamagedEvent>::Subscribe(events);
        CObserver<CPuffetSparkEvent>::Subscribe(events);
    }
    m_RegenCooldown = DrawRegenCooldown(FirstCooldownBase);
    m_CurrentSection = SectionOf(m_StartHealth);
    m_ShieldMax = m_BossLevel > 0 ? ShieldMaxForLevel(m_BossLevel) : 0.0f;
    m_ShieldCurrent = m_ShieldMax;
    if (m_ShieldMax <= 0.0f || m_NumSections <= 0)
    {
        SKY_LOG("Boss level %d with %d sections leaves no shield", m_BossLevel, m_NumSections);
        m_Active = false;
        m_ShieldMax = 0.0f;
        m_ShieldCurrent = 0.0f;
    }
    m_PeriodicRegen = m_Active && m_BossLevel >= FirstRegenLevel;
    // ProcessPeriodicRegen indexes the table by section, so a table shorter than the section count
    // switches regrowth off instead of being read past its end.
    if (m_PeriodicRegen && m_RegenPercentages.size() < static_cast<size_t>(m_NumSections))
    {
        SKY_LOG("%zu regeneration percentages for %d sections: no periodic regeneration",
                m_RegenPercentages.size(), m_NumSections);
        m_PeriodicRegen = false;
    }

    CTextureManager* textures = systemPointers ? systemPointers->m_pTextureManager : nullptr;
    CEventManager* events = systemPointers ? systemPointers->m_pEventManager : nullptr;
    const auto makeArmour = [&](const char* file)
    {
        auto sprite = std::make_unique<CCompoundSprite>(
            CVec2(0.0f, 0.0f), textures ? textures->LoadCompound(SpriteFolder, file, true) : nullptr, events);
        if (CAnimationSystem* animation = sprite->GetAnimation())
            animation->Pause();
        sprite->SetParent(owner);
        return sprite;
    };
    // Pictures and emitters are built even when there is no shield, because Draw and IsShattering
    // use their pointers unchecked.
    m_ArmourSprite = makeArmour(ArmourFile);
    m_ArmourSprite->SetVisible(false);
    for (int32_t i = 0; i < PieceCount; ++i)
        m_ArmourPieces[static_cast<size_t>(i)] = makeArmour(PieceFiles[i]);
    const auto makeRing = [&](const SRingSettings& ring)
    {
        auto emitter =
            std::make_unique<CBossShieldEmitter>(systemPointers, ring.Count, ring.Inward, ring.Interval,
                                                 ring.Radius, ring.Lifetime, ring.Speed, ring.Scale);
        if (textures)
            for (const char* frame : RockFrames)
                emitter->AddSprite(textures->GetSpriteInfoPtr(RockSheet, frame));
        emitter->SetEmitting(false);
        emitter->SetParent(owner);
        return emitter;
    };
    m_RegrowEmitter = makeRing(RegrowRing);
    m_ShatterEmitter = makeRing(ShatterRing);
}

// The pictures ride on the boss as its children; they leave it here, with the ability.
CShieldAbility::~CShieldAbility() = default;

float CShieldAbility::DrawRegenCooldown(uint32_t base)
{
    CBossManager* bosses = SystemPointers ? SystemPointers->m_pBossManager : nullptr;
    // A draw of 47 with base 25 gives 7 + 25 = 32 seconds. The first wait is thus 25 to 34 seconds
    // and later ones 28 to 37; without a boss manager it is the base itself.
    const uint32_t draw = bosses ? bosses->NextGameplayDraw() : 0;
    return static_cast<float>(draw % CooldownSpread + base);
}

// A full health of 0 loses no section.
int32_t CShieldAbility::SectionOf(float health) const
{
    if (m_BossHealth == 0.0f)
        return 0;
    // Not clamped, unlike SectionsLost: with 4 sections and a full health of 1000, health 700
    // gives trunc(4 - 2.8) = 1, health 0 gives 4 and health 1500 gives -2. The result needs
    // bounding before it can index a table.
    const auto sections = static_cast<float>(m_NumSections);
    return static_cast<int32_t>(std::trunc(sections - sections * std::max(health, 0.0f) / m_BossHealth));
}

bool CShieldAbility::IsShattering() const
{
    return m_ShatterEmitter->IsEmitting();
}

void CShieldAbility::Process(const GameTime& time)
{
    if (!m_Active)
        return;
    const float dt = time.deltaSeconds;
    // CheckSection comes before ProcessRebuild so that a new section starts filling in the same
    // frame, and before ProcessPeriodicRegen, which relies on the upper bound it puts on the
    // section.
    GateDamage();
    CheckSection();
    ProcessRebuild(dt);
    ProcessPeriodicRegen(dt);
    ProcessPieces(time);
    for (CBossShieldEmitter* emitter : {m_RegrowEmitter.get(), m_ShatterEmitter.get()})
    {
        emitter->SetXY(Owner->GetXY());
        emitter->Process(time);
    }
    m_ShatterTimer -= dt;
    if (m_ShatterTimer <= 0.0f)
        m_ShatterEmitter->SetEmitting(false);
    ProcessIntro(dt);
}

void CShieldAbility::GateDamage()
{
    // Zero is not stored, since the line below writes it; storing it would leave the boss immune
    // after the shield broke. A multiplier of 0.5 is kept, held at 0 behind the shield, then put
    // back.
    if (Owner->DamageMultiplier > 0.0f)
        m_StoredDamageMultiplier = Owner->DamageMultiplier;
    Owner->DamageMultiplier = m_ShieldCurrent > 0.0f || m_RegenTimer > 0.0f ? 0.0f : m_StoredDamageMultiplier;
}

// The last section holds down to zero health: a boss that is popping does not rebuild.
void CShieldAbility::CheckSection()
{
    const int32_t section = std::min(SectionOf(Owner->Health), m_NumSections - 1);
    if (section == m_CurrentSection)
        return;
    // A change in either direction counts, so healing back across a boundary also rebuilds. The
    // new cooldown puts periodic regrowth at least 28 seconds off, and the inward rock ring is
    // switched on for this kind of rebuild alone.
    m_CurrentSection = section;
    m_RegenCooldown = DrawRegenCooldown(LaterCooldownBase);
    StartRebuild(m_ShieldMax);
    m_RegrowEmitter->SetEmitting(true);
}

void CShieldAbility::StartRebuild(float target)
{
    // Starting again during a rebuild restarts the full three seconds. The target has to be set
    // before QueuePieces, which compares it with the points still held.
    m_RegenTimer = RebuildSeconds;
    m_ShieldTarget = target;
    ++m_Rebuilds;
    ApplyRechargeStop();
    QueuePieces();
}

void CShieldAbility::ProcessRebuild(float seconds)
{
    if (m_RegenTimer > 0.0f)
    {
        m_RegenTimer -= seconds;
        // The fill rises in a straight line from zero: with a target of 900 and 1 second left of
        // 3, it is 900 × (1 - 1/3) = 600.
        m_ShieldCurrent = m_ShieldTarget * (1.0f - m_RegenTimer / RebuildSeconds);
        if (m_RegenTimer < 0.0f)
        {
            m_RegenTimer = 0.0f;
            m_ShieldCurrent = m_ShieldTarget;
            m_RegrowEmitter->SetEmitting(false);
        }
    }
    else if (!m_IntroRunning)
        ShowFillLevel();
}

void CShieldAbility::ProcessPeriodicRegen(float seconds)
{
    if (!m_PeriodicRegen || m_RegenCooldown <= 0.0f)
        return;
    m_RegenCooldown -= seconds;
    if (m_RegenCooldown > 0.0f)
        return;
    m_RegenCooldown = DrawRegenCooldown(LaterCooldownBase);
    const float percentage = m_RegenPercentages[static_cast<size_t>(std::max(m_CurrentSection, 0))];
    // The table value is used as a fraction of the maximum: 0.25 of 1210 on top of 1000 points is
    // 1302.5, capped at 1210.
    StartRebuild(std::min(percentage * m_ShieldMax + m_ShieldCurrent, m_ShieldMax));
}

void CShieldAbility::ApplyRechargeStop()
{
    Owner->AddStatusEffect(new CModifySpeedStatusEffect(StatusEffect::Permafrost, 1, 0.0f, RebuildSeconds),
                           true);
    PlayShieldCue(SoundCue::RARUZERIZEV_RECHARGE);
}

void CShieldAbility::ShowArmourAt(float fraction)
{
    if (CAnimationSystem* animation = m_ArmourSprite->GetAnimation())
        animation->SetTime(fraction * animation->GetLength(), false);
}

void CShieldAbility::ShowFillLevel()
{
    const float fraction = GetShieldFraction();
    ShowArmourAt(fraction);
    m_ArmourSprite->SetVisible(fraction > 0.0f);
}

void CShieldAbility::QueuePieces()
{
    m_PendingPieces.clear();
    const float fraction = GetShieldFraction();
    const float targetFraction = m_ShieldMax > 0.0f ? m_ShieldTarget / m_ShieldMax : 0.0f;
    for (int32_t i = 0; i < PieceCount; ++i)
    {
        // A piece is queued when the rebuild will reach its quarter: going from 0.3 to 0.8 queues
        // pieces 1 and 2, for 0.5 and 0.75. A shield that is already full queues none.
        const float threshold = QuarterStep * static_cast<float>(i + 1);
        if (fraction < threshold && threshold <= targetFraction)
            m_PendingPieces.push_back(i);
    }
    if (!m_PendingPieces.empty())
        PlayPiece(m_PendingPieces.front());
}

void CShieldAbility::PlayPiece(int32_t piece)
{
    CCompoundSprite& sprite = *m_ArmourPieces[static_cast<size_t>(piece)];
    if (CAnimationSystem* animation = sprite.GetAnimation())
    {
        animation->SetTime(0.0f, false);
        animation->PlayOnce(true);
    }
}

bool CShieldAbility::IsPiecePlaying(int32_t piece) const
{
    return IsArmourPlaying(*m_ArmourPieces[static_cast<size_t>(piece)]);
}

void CShieldAbility::ProcessPieces(const GameTime& time)
{
    for (const auto& piece : m_ArmourPieces)
    {
        piece->Process(time);
        piece->SetVisible(IsArmourPlaying(*piece));
    }
    if (m_PendingPieces.empty() || IsPiecePlaying(m_PendingPieces.front()))
        return;
    // The armour picture jumps to the finished quarter in the frame the piece is hidden, so no gap
    // shows; piece 1 puts it at 0.5.
    const int32_t done = m_PendingPieces.front();
    ShowArmourAt(static_cast<float>(done + 1) * QuarterStep);
    m_ArmourSprite->SetVisible(true);
    m_PendingPieces.pop_front();
    if (!m_PendingPieces.empty())
        PlayPiece(m_PendingPieces.front());
}

// Three seconds in, the quarters grow one after another while the shield still fills them.
void CShieldAbility::ProcessIntro(float seconds)
{
    m_IntroTimer -= seconds;
    if (m_IntroTimer > 0.0f || !m_IntroRunning)
        return;
    if (m_IntroPiece == -1)
    {
        m_IntroPiece = 0;
        PlayPiece(0);
        m_ArmourSprite->SetVisible(false);
        PlayShieldCue(SoundCue::RARUZERIZEV_RECHARGE_SHORT);
        return;
    }
    if (IsPiecePlaying(m_IntroPiece))
        return;
    const int32_t k = m_IntroPiece;
    // At a fill of 0.6, pieces 0 and 1 pass with 0.25 and 0.5; piece 2 is still played, but its
    // 0.75 fails and the intro ends. A full shield ends it after piece 3. From then on
    // ProcessRebuild shows the fill level.
    if (static_cast<float>(k + 1) * QuarterStep <= GetShieldFraction())
    {
        m_IntroPiece = k + 1;
        if (k <= 2)
        {
            PlayPiece(k + 1);
            m_ArmourSprite->SetVisible(true);
            ShowArmourAt(static_cast<float>(k + 1) * QuarterStep);
            return;
        }
    }
    m_IntroRunning = false;
}

// Hits on other puffets are theirs.
void CShieldAbility::HandleEvent(CPuffetDamagedEvent* event)
{
    if (!m_Active || event->Puffet != Owner)
        return;
    if (m_ShieldCurrent <= 0.0f || m_RegenTimer > 0.0f)
    {
        if (!event->Damaged)
            PlayShieldCue(SoundCue::METAL_HIT);
        return;
    }
    PlayShieldCue(SoundCue::VAZI_HIT);
    const float before = GetShieldFraction();
    // GateDamage holds the boss's own multiplier at 0 behind the shield, so the stored one scales
    // the hit.
    m_ShieldCurrent -= event->Amount * m_StoredDamageMultiplier;
    if (m_ShieldCurrent <= 0.0f)
    {
        // With 10 points, a hit of 40 and a multiplier of 0.5, the pool goes to -10 and 10 passes
        // through. That 10 is already scaled, so the multiplier is 1 for the call and then
        // restored. The points are zeroed first, so a damage event raised during ApplyDamage would
        // stop at the test above.
        const float overflow = -m_ShieldCurrent;
        m_ShieldCurrent = 0.0f;
        Owner->DamageMultiplier = 1.0f;
        if (overflow > 0.0f)
            Owner->ApplyDamage(0, false, overflow);
        Owner->DamageMultiplier = m_StoredDamageMultiplier;
    }
    const float after = GetShieldFraction();
    if (m_IntroRunning)
        return;
    bool crossed = after <= 0.0f;
    for (int32_t quarter = 1; quarter < PieceCount; ++quarter)
    {
        const float mark = QuarterStep * static_cast<float>(quarter);
        // Falling from 0.8 to 0.7 crosses the 0.75 mark. Landing exactly on a mark counts, and the
        // next hit from there does not count it again.
        crossed = crossed || (before > mark && after <= mark);
    }
    if (!crossed)
        return;
    m_ShatterEmitter->SetEmitting(true);
    m_ShatterTimer = ShatterSeconds;
    PlayShieldCue(SoundCue::RARUZERIZEV_ROCK_SHATTER);
}

void CShieldAbility::HandleEvent(CPuffetSparkEvent* event)
{
    if (!m_Active || event->Puffet != Owner || m_ShieldCurrent > 0.0f)
        return;
    CPuffetManager* puffets = SystemPointers ? SystemPointers->m_pPuffetManager : nullptr;
    if (CPopEffectPool* pool = puffets ? puffets->GetPopEffects() : nullptr)
        pool->AddLeadSpark(event->Position);
}

void CShieldAbility::Draw()
{
    // The pieces and rock rings are not drawn here; they hang on the boss as its children.
    m_ArmourSprite->Draw(true);
}
