/*
 * Runs two abilities that hamper towers, both built on records that pair a tower with a modifier
 * id and an effect sprite. Each step turns the owner's health into a number of lost sections, and
 * that number is the index into the ability's tables. The stun ability counts down to volleys,
 * lets each projectile run out its flight time and then stuns the target; the slow ability pulses
 * on a timer and slows the towers in range. Records hold plain tower pointers, so both abilities
 * watch for removed towers and lift their modifiers before letting a record go.
 */
#include "Game/Objects/Puffets/Abilities/TowerAbilities.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Render/RenderSystem.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
// Levels below 5 get one target per volley, 5 to 9 two, and 10 or more three.
constexpr int32_t FewTargetsBelowLevel = 5;
constexpr int32_t ManyTargetsFromLevel = 10;
constexpr float PulseScale = 2.0f;
// Each boss level adds 0.01 to every slow factor, so level 20 turns 1.5 into 1.7.
constexpr float BossLevelToFactor = 0.01f;

// Fire delay and cooldown multiplied by the factor; every other value neutral.
CTowerStatModifier FiringSlowedBy(float factor)
{
    // A larger multiplier means slower fire: factor 1.5 turns a delay of 0.4 into 0.6, and the
    // stun's 100000 turns it into 40000, which outlasts the stun by far.
    CTowerStatModifier modifier;
    modifier.Stat(eTowerStat::FireDelay).Multiplier = factor;
    modifier.Stat(eTowerStat::Cooldown).Multiplier = factor;
    return modifier;
}

float BossFullHealth(CGameSystemPointers* systemPointers, const CPuffet* owner)
{
    return systemPointers && systemPointers->m_pBossManager
               ? systemPointers->m_pBossManager->GetBossHealth(owner->GetType())
               : owner->Health;
}

int32_t CurrentBossLevel(CGameSystemPointers* systemPointers)
{
    return systemPointers && systemPointers->m_pBossManager ? systemPointers->m_pBossManager->GetBossLevel()
                                                            : 1;
}

// A looping effect picture placed on the tower; an empty sprite when the picture is missing.
CCompoundSprite* TowerEffectSprite(CGameSystemPointers* systemPointers, const char* folder, const char* file,
                                   const CBaseTower& tower)
{
    // Missing managers or pictures still give a sprite, never null. The drawing and updating
    // helpers count on that, as they use a record's sprite unchecked. The caller takes ownership.
    CTextureManager* textures = systemPointers ? systemPointers->m_pTextureManager : nullptr;
    auto* sprite =
        new CCompoundSprite(tower.GetXY(), textures ? textures->LoadCompound(folder, file, true) : nullptr,
                            systemPointers ? systemPointers->m_pEventManager : nullptr);
    if (CAnimationSystem* animation = sprite->GetAnimation())
        animation->PlayLooping(true);
    return sprite;
}

// Needs a living tower, since the modifier is lifted through its pointer. Afterwards the record
// has no sprite, so it must be dropped before the next ShowTowerRecords or DrawTowerRecords.
void EndTowerRecord(SAbilityTowerRecord& record, uint32_t level)
{
    record.Tower->GetModifierStack().RemoveModifier(level, record.ModifierId);
    record.Sprite.reset();
}

// Ends and drops the records that match, keeping the order of the rest.
template <typename Match>
void EndTowerRecordsWhere(std::vector<SAbilityTowerRecord>& records, uint32_t level, Match match)
{
    // The record is ended inside the test because erasing alone would leave the modifier on the
    // tower: a record's destructor frees the sprite and nothing more.
    std::erase_if(records,
                  [&](SAbilityTowerRecord& record)
                  {
                      if (!match(record))
                          return false;
                      EndTowerRecord(record, level);
                      return true;
                  });
}

void ShowTowerRecords(std::vector<SAbilityTowerRecord>& records, const GameTime& time)
{
    for (SAbilityTowerRecord& record : records)
    {
        // Time is only counted down here; the callers drop expired records right afterwards.
        record.TimeLeft -= time.deltaSeconds;
        record.Sprite->SetXY(record.Tower->GetXY());
        record.Sprite->Process(time);
    }
}

void DrawTowerRecords(const std::vector<SAbilityTowerRecord>& records)
{
    for (const SAbilityTowerRecord& record : records)
        record.Sprite->Draw(true);
}

void PlayBossCue(int32_t cue)
{
    C_GameSFXManager::GetInstance()->PlayCue(cue);
}
} // namespace

SAbilityTowerRecord::SAbilityTowerRecord(uint32_t modifierId, float timeLeft, CBaseTower* tower,
                                         CCompoundSprite* sprite)
    : ModifierId(modifierId), TimeLeft(timeLeft), Tower(tower), Sprite(sprite)
{
}
// These are defaulted here and not in the header because the header only forward-declares the
// sprite class, and unique_ptr needs the full type to delete it.
SAbilityTowerRecord::~SAbilityTowerRecord() = default;
SAbilityTowerRecord::SAbilityTowerRecord(SAbilityTowerRecord&&) noexcept = default;
SAbilityTowerRecord& SAbilityTowerRecord::operator=(SAbilityTowerRecord&&) noexcept = default;

CStunTowersAbility::CStunTowersAbility(CGameSystemPointers* systemPointers, CPuffet* owner, int32_t type,
                                       int32_t sections, std::vector<float> cooldowns)
    : CPuffetAbility(systemPointers, owner, type), m_StartHealth(owner->Health),
      m_FullHealth(BossFullHealth(systemPointers, owner)), m_Sections(sections),
      m_SectionsLost(SectionsLost(m_StartHealth, m_FullHealth, sections)), m_Cooldowns(std::move(cooldowns))
{
    // Without an event manager the ability still runs on its timer, but hears of neither removals
    // nor sales.
    if (CEventManager* events = systemPointers ? systemPointers->m_pEventManager : nullptr)
    {
        CObserver<CTowerRemovedEvent>::Subscribe(events);
        CObserver<CTowerSoldEvent>::Subscribe(events);
    }
}

// Stuns must not outlive the ability, as nobody else holds the modifier ids. Projectiles in flight
// need no such care: they have changed nothing on their targets yet.
CStunTowersAbility::~CStunTowersAbility()
{
    for (SAbilityTowerRecord& stun : m_Stuns)
        EndTowerRecord(stun, ModifierLevel);
}

void CStunTowersAbility::Process(const GameTime& time)
{
    m_SectionsLost = SectionsLost(Owner->Health, m_FullHealth, m_Sections);
    ShowTowerRecords(m_Stuns, time);
    // The angle saved at the stun is written back each step, which undoes any turning since the
    // last one. Ace planes are left to turn.
    for (SAbilityTowerRecord& stun : m_Stuns)
        if (stun.Tower->m_TowerType != TowerType::AcePlane)
            stun.Tower->SetAngle(stun.Angle);
    EndTowerRecordsWhere(m_Stuns, ModifierLevel,
                         [](const SAbilityTowerRecord& stun) { return stun.TimeLeft <= 0.0f; });
    // Projectiles land after expired stuns are dropped, so a hit in the very step a stun ends
    // makes a new record with a freshly saved angle.
    ProcessProjectiles(time.deltaSeconds);
    m_VolleyTimer += time.deltaSeconds;
    // Sections past the end of the cooldown table fire no timed volleys. The timer carries over
    // between sections: at 7 seconds, a change from a cooldown of 10 to one of 6 fires at once.
    if (static_cast<size_t>(m_SectionsLost) < m_Cooldowns.size() &&
        m_VolleyTimer >= m_Cooldowns[static_cast<size_t>(m_SectionsLost)])
    {
        // Set to zero without keeping the overshoot, so a long step fires one volley at the most.
        m_VolleyTimer = 0.0f;
        FireVolley();
    }
}

// A stunned tower hit again is stunned anew; towers it made are stunned with it.
void CStunTowersAbility::ProcessProjectiles(float seconds)
{
    // Arrivals are copied out first, so that the stunning below does not run in the middle of an
    // erase.
    std::vector<SProjectile> arrived;
    std::erase_if(m_Projectiles,
                  [&](SProjectile& projectile)
                  {
                      projectile.TimeLeft -= seconds;
                      if (projectile.TimeLeft > 0.0f)
                          return false;
                      arrived.push_back(projectile);
                      return true;
                  });
    for (const SProjectile& projectile : arrived)
    {
        bool renewed = false;
        for (SAbilityTowerRecord& stun : m_Stuns)
            if (stun.Tower == projectile.Target)
            {
                // A renewal sets the time back to the full five seconds and does not add to what
                // is left. No second modifier goes on the target.
                stun.TimeLeft = StunSeconds;
                renewed = true;
            }
        if (!renewed)
        {
            StunTower(projectile.Target);
            for (CBaseTower* child : projectile.Target->GetChildTowers())
                StunTower(child);
        }
        PlayBossCue(SoundCue::VURIZODIVUZIDO_IMPACT);
    }
}

void CStunTowersAbility::FireVolley()
{
    CTowerManager* towers = SystemPointers ? SystemPointers->m_pTowerManager : nullptr;
    if (!towers)
        return;
    const int32_t level = CurrentBossLevel(SystemPointers);
    int32_t targets = level < FewTargetsBelowLevel ? 1 : level < ManyTargetsFromLevel ? 2 : 3;
    std::vector<CBaseTower*> byMoney;
    towers->GetTowersByMoneySpent(byMoney);
    CEventManager* events = SystemPointers->m_pEventManager;
    for (CBaseTower* tower : byMoney)
    {
        if (targets == 0)
            break;
        // A dying tower is passed over without using up a target, so the next one in the list gets
        // the projectile.
        if (tower->IsDying())
            continue;
        // The projectile is no more than a countdown with a target; the event tells listeners
        // where it starts and where it is going.
        m_Projectiles.push_back({FlightSeconds, tower});
        if (events)
            events->SendEvent(new CPuffetStunProjectileEvent(Owner, Owner->GetXY(), tower->GetXY()));
        PlayBossCue(SoundCue::VURIZODIVUZIDO_ATTACK);
        --targets;
    }
    // Counts volleys that found no target too, but not calls that returned for want of a tower
    // manager.
    ++m_Volleys;
}

void CStunTowersAbility::StunTower(CBaseTower* tower)
{
    // The id is the only handle for lifting this modifier later, so it goes straight into the
    // record.
    const uint32_t id = tower->GetModifierStack().AddModifier(FiringSlowedBy(StunMultiplier), ModifierLevel);
    SAbilityTowerRecord& stun = m_Stuns.emplace_back(
        id, StunSeconds, tower, TowerEffectSprite(SystemPointers, EffectFolder, EffectFile, *tower));
    stun.Angle = tower->GetAngle();
}

void CStunTowersAbility::DrawEffects()
{
    DrawTowerRecords(m_Stuns);
}

// The tower must still be alive while this runs, because its modifier is lifted first. Both lists
// have to let go of it, or the next Process would follow a pointer to a tower that is gone.
void CStunTowersAbility::HandleEvent(CTowerRemovedEvent* event)
{
    const CBaseTower* tower = event->Tower;
    EndTowerRecordsWhere(m_Stuns, ModifierLevel,
                         [tower](const SAbilityTowerRecord& stun) { return stun.Tower == tower; });
    std::erase_if(m_Projectiles,
                  [tower](const SProjectile& projectile) { return projectile.Target == tower; });
}

// The volley timer runs on: a sale adds a volley.
void CStunTowersAbility::HandleEvent(CTowerSoldEvent*)
{
    FireVolley();
}

CSlowTowersAbility::CSlowTowersAbility(CGameSystemPointers* systemPointers, CPuffet* owner, int32_t type,
                                       int32_t sections, std::vector<float> slowFactors,
                                       std::vector<int32_t> radiusIncreases)
    : CPuffetAbility(systemPointers, owner, type), m_StartHealth(owner->Health),
      m_FullHealth(BossFullHealth(systemPointers, owner)), m_Sections(sections),
      m_SectionsLost(SectionsLost(m_StartHealth, m_FullHealth, sections)),
      m_RadiusIncreases(std::move(radiusIncreases)), m_SlowFactors(std::move(slowFactors))
{
    if (CEventManager* events = systemPointers ? systemPointers->m_pEventManager : nullptr)
        CObserver<CTowerRemovedEvent>::Subscribe(events);
    // Applied once, to the ability's own copy of the factors; a later change of boss level has no
    // effect on them.
    const float levelFactor = static_cast<float>(CurrentBossLevel(systemPointers)) * BossLevelToFactor;
    for (float& factor : m_SlowFactors)
        factor += levelFactor;
    // The render thread keeps a program once it has it.
    static const bool shaderAdded = (RenderSystem::AddShader(PulseShader), true);
    (void)shaderAdded;
    CTextureManager* textures = systemPointers ? systemPointers->m_pTextureManager : nullptr;
    m_PulseSprite = std::make_unique<CCompoundSprite>(
        CVec2(0.0f, 0.0f), textures ? textures->LoadCompound(PulseFolder, PulseFile, true) : nullptr,
        systemPointers ? systemPointers->m_pEventManager : nullptr);
    // Hidden until the first pulse, which comes with the first Process step because the pulse
    // timer starts at 0.
    m_PulseSprite->SetVisible(false);
    m_PulseSprite->SetScale(PulseScale, PulseScale);
    m_PulseSprite->SetShader(StringHelper::HashFNV1a(PulseShader));
}

CSlowTowersAbility::~CSlowTowersAbility()
{
    EndAllSlows();
}

void CSlowTowersAbility::EndAllSlows()
{
    for (SAbilityTowerRecord& slow : m_Slows)
        EndTowerRecord(slow, ModifierLevel);
    m_Slows.clear();
}

void CSlowTowersAbility::Process(const GameTime& time)
{
    const int32_t current = SectionsLost(Owner->Health, m_FullHealth, m_Sections);
    // A change in either direction counts. Slows end at once so that none keeps the old section's
    // factor; the towers stay free until the next pulse, whose timer is not touched.
    if (current != m_SectionsLost)
    {
        m_SectionsLost = current;
        EndAllSlows();
    }
    ShowTowerRecords(m_Slows, time);
    // Dropped before the pulse below, so a tower whose slow ends in this step can be slowed again
    // by it. Usually a slow is long over by then: it lasts 6 seconds and pulses are 7 apart.
    EndTowerRecordsWhere(m_Slows, ModifierLevel,
                         [](const SAbilityTowerRecord& slow) { return slow.TimeLeft <= 0.0f; });
    m_PulseTimer -= time.deltaSeconds;
    if (m_PulseTimer <= 0.0f)
    {
        Pulse();
        m_PulseTimer = PulseSeconds;
    }
    m_PulseSprite->Process(time);
    const CAnimationSystem* animation = m_PulseSprite->GetAnimation();
    // Hides the pulse once its single run has come to rest; without an animation it is hidden in
    // the same step it was shown.
    if (!animation || animation->GetState() == ANIMATION_PAUSED)
        m_PulseSprite->SetVisible(false);
}

void CSlowTowersAbility::Pulse()
{
    m_PulseSprite->SetXY(Owner->GetXY());
    m_PulseSprite->SetVisible(true);
    if (CAnimationSystem* animation = m_PulseSprite->GetAnimation())
    {
        animation->SetTime(0.0f, false);
        animation->PlayOnce(false);
    }
    CTowerManager* towers = SystemPointers ? SystemPointers->m_pTowerManager : nullptr;
    // Checked only after the picture has started, so the pulse is seen even when it can slow
    // nothing. The last radius then keeps its old value.
    if (static_cast<size_t>(m_SectionsLost) >= m_RadiusIncreases.size() || !towers)
        return;
    // The table adds to the owner's own radius: a radius of 30 and an entry of 120 reach 150.
    m_LastPulseRadius =
        Owner->GetRadius() + static_cast<float>(m_RadiusIncreases[static_cast<size_t>(m_SectionsLost)]);
    m_InRange.clear();
    towers->GetTowersInRange(m_InRange, Owner->GetX(), Owner->GetY(), m_LastPulseRadius);
    // At most one record per tower: factors never stack, and a running slow is not prolonged. The
    // handler for removed towers relies on this.
    for (CBaseTower* tower : m_InRange)
        if (std::none_of(m_Slows.begin(), m_Slows.end(),
                         [tower](const SAbilityTowerRecord& slow) { return slow.Tower == tower; }))
            SlowTower(tower);
}

void CSlowTowersAbility::SlowTower(CBaseTower* tower)
{
    // The factor table may be shorter than the radius table; in such a section the pulse reaches
    // towers but slows none.
    if (static_cast<size_t>(m_SectionsLost) >= m_SlowFactors.size())
        return;
    const float factor = m_SlowFactors[static_cast<size_t>(m_SectionsLost)];
    const uint32_t id = tower->GetModifierStack().AddModifier(FiringSlowedBy(factor), ModifierLevel);
    m_Slows.emplace_back(id, SlowSeconds, tower,
                         TowerEffectSprite(SystemPointers, EffectFolder, EffectFile, *tower));
}

void CSlowTowersAbility::DrawEffects()
{
    DrawTowerRecords(m_Slows);
}

void CSlowTowersAbility::Draw()
{
    m_PulseSprite->Draw(true);
}

// Only the tower's first record: it never holds two.
void CSlowTowersAbility::HandleEvent(CTowerRemovedEvent* event)
{
    const auto found =
        std::find_if(m_Slows.begin(), m_Slows.end(),
                     [event](const SAbilityTowerRecord& slow) { return slow.Tower == event->Tower; });
    if (found == m_Slows.end())
        return;
    // Ended before the erase, while the record still holds the id.
    EndTowerRecord(*found, ModifierLevel);
    m_Slows.erase(found);
}
