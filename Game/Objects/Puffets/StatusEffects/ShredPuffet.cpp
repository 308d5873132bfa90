/*
 * Runs the time a captured puffet spends in its tower as a status effect. Applying it strips
 * competing effects, hides the puffet and plans how many shreds of what size will fall. Each step
 * then runs down the time left and a separate shred timer, and damage goes out whenever the timer
 * fills an interval. The effect expires only when both the time and the planned shreds are used
 * up, and its removal hands a survivor to a flight effect.
 */
#include "Game/Objects/Puffets/StatusEffects/ShredPuffet.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Objects/Puffets/StatusEffects/PullingStatusEffects.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/Logger.h"

namespace
{
constexpr uint32_t EffectsEndedByCapture =
    StatusEffect::Ice | StatusEffect::MoveToPath | StatusEffect::VacStatus | StatusEffect::PuffetChipperSuck;
constexpr float VaziShredInterval = 0.8f;
constexpr uint32_t VaziShreds = 2;
constexpr uint32_t HeavyShreds = 6;
constexpr uint32_t HeavyShredDamage = 100;
// Summed float steps can land just short of the interval; a timer at 0.79995 of 0.8 still shreds
// now instead of a step later.
constexpr float ShredTolerance = 0.0001f;
// A paused animation at or below this time counts as not yet played, so one that has stopped
// further in is not started again.
constexpr float AnimationRestTolerance = 0.001f;
// Equals the flight time of CMoveOnCurveStatusEffect; a longer value would keep the puffet waiting
// on its path point after landing.
constexpr float ReleaseFlightSeconds = 0.8f;
constexpr unsigned DestructionHolderUid = 1;
constexpr const char* DestructionFolder = "Assets/JSON/WeaponSprites/";

const char* DestructionCompoundOf(uint32_t type)
{
    switch (type)
    {
    case PuffetType::VAZI:
        return "vazi_destruction.json";
    case PuffetType::DOZ:
        return "doz_destruction.json";
    case PuffetType::DADE:
        return "dade_destruction.json";
    default:
        return nullptr;
    }
}
} // namespace

// m_ShredInterval keeps the given setting for Clone, while m_WorkingInterval is the one PlanShreds
// may change and Process counts with.
CShredPuffet::CShredPuffet(uint32_t damage, bool shredsMultipleLayers, float duration, float shredInterval)
    : CStatusEffect(-1), m_ShredInterval(shredInterval), m_WorkingInterval(shredInterval),
      m_ShredDamage(damage), m_ShredsMultipleLayers(shredsMultipleLayers)
{
    Duration = duration;
    TimeRemaining = duration;
}

// Defined here, where CCompoundSprite is complete, as the unique_ptr needs to delete it.
CShredPuffet::~CShredPuffet() = default;

CStatusEffect* CShredPuffet::Clone() const
{
    auto* clone = new CShredPuffet(m_ShredDamage, m_ShredsMultipleLayers, Duration, m_ShredInterval);
    // Carries the time left, which the clone's PlanShreds compares with the interval: with 0 left
    // and a positive interval the clone plans no shreds.
    clone->CopyStateFrom(*this);
    clone->SetTower(GetTower());
    return clone;
}

uint32_t CShredPuffet::GetType() const
{
    return StatusEffect::ShredPuffet;
}

void CShredPuffet::OnApply()
{
    // Comes first, so that whatever these effects change on the puffet as they end is overridden
    // by the flags set below.
    Owner->RemoveStatusEffects(EffectsEndedByCapture);
    if (GetTower())
        ShowDestruction();
    Owner->SetVisible(false);
    Owner->Targetable = false;
    Owner->Held = true;
    Owner->PathMoveSuspended = false;
    if (GetTower())
        Owner->SetXY(GetTower()->GetXY());
    PlanShreds();
}

// Shown on the tower; a missing picture only loses the show.
void CShredPuffet::ShowDestruction()
{
    const char* name = DestructionCompoundOf(Owner->GetType());
    const CGameSystemPointers* registry = GetTower()->GetSystemPointers();
    if (!name || !registry || !registry->m_pTextureManager)
        return;
    SCompoundSprite* compound = registry->m_pTextureManager->LoadCompound(DestructionFolder, name, false);
    if (!compound)
    {
        SKY_LOG("Shredding goes on without its destruction picture %s%s", DestructionFolder, name);
        return;
    }
    m_pDestructionSprite = std::make_unique<CCompoundSprite>(CVec2(), compound, registry->m_pEventManager);
    if (CCompoundSprite* towerSprite = GetTower()->GetSprite())
    {
        // The picture hangs on the tower's holder actor, or on the tower sprite itself where there
        // is none; the cast gives both choices one type.
        CSprite* holder = towerSprite->GetActorByUID(DestructionHolderUid);
        m_pDestructionSprite->SetParent(holder ? static_cast<CBasePositionableObject*>(holder) : towerSprite);
    }
    // Only the nested compounds loop from the start; the sprite's own animation waits for Process
    // to play it once.
    for (CCompoundSprite* nested : m_pDestructionSprite->GetNestedCompounds())
        if (CAnimationSystem* animation = nested->GetAnimation())
            animation->PlayLooping(false);
}

void CShredPuffet::PlanShreds()
{
    const uint32_t type = Owner->GetType();
    // Stays 0 when the time left is shorter than one interval, for example 0.5 s against 0.8 s.
    m_ShredsLeft = 0;
    // A negative rate never shreds: the puffet is held for the duration and let go unharmed.
    if (m_ShredInterval < 0.0f || TimeRemaining < m_ShredInterval)
        return;
    if (type == PuffetType::Ceramic)
    {
        // The fraction is cut off, so 9.5 health gives 9 shreds; the test avoids converting a
        // negative float to unsigned, which is undefined.
        m_ShredsLeft = Owner->Health > 0.0f ? static_cast<uint32_t>(Owner->Health) : 0;
        m_ShredDamage = 1;
        TimeRemaining = m_ShredInterval * static_cast<float>(m_ShredsLeft);
        return;
    }
    if (type >= PuffetType::VAZI)
    {
        // An interval of 0.3 s becomes 0.8 s and one of 1.5 s stays. At 0.8 s VAZI is held for 2 x
        // 0.8 = 1.6 s and the higher types for 6 x 0.8 = 4.8 s.
        if (m_ShredInterval < 1.0f)
            m_WorkingInterval = VaziShredInterval;
        m_ShredsLeft = type == PuffetType::VAZI ? VaziShreds : HeavyShreds;
        m_ShredDamage = HeavyShredDamage;
        TimeRemaining = m_WorkingInterval * static_cast<float>(m_ShredsLeft);
        return;
    }
    m_ShredsLeft = 1;
    TimeRemaining = m_ShredInterval;
}

void CShredPuffet::Process(const GameTime& time)
{
    if (m_pDestructionSprite)
        m_pDestructionSprite->Process(time);
    TimeRemaining -= time.deltaSeconds;
    // Running out of time is not enough while a shred is still owed. As this test precedes the
    // shred, a survivor of the last one is let go on a later step.
    if (TimeRemaining < 0.0f && m_ShredsLeft == 0)
        Expired = true;
    if (m_WorkingInterval < 0.0f || Expired || m_ShredsLeft == 0)
        return;
    m_ShredTimer += time.deltaSeconds;
    // With two shreds left at 0.8 s and an animation of 1 s, it starts once the timer reaches 1.6
    // - 1 = 0.6 s.
    CAnimationSystem* animation = m_pDestructionSprite ? m_pDestructionSprite->GetAnimation() : nullptr;
    // Started so that it ends with the last shred.
    if (animation &&
        m_ShredTimer >= m_WorkingInterval * static_cast<float>(m_ShredsLeft) - animation->GetLength() &&
        animation->GetState() == ANIMATION_PAUSED && animation->GetTime() <= AnimationRestTolerance)
        animation->PlayOnce(false);
    // At most one shred falls per step; time beyond the interval stays in the timer for the next.
    if (m_ShredTimer >= m_WorkingInterval - ShredTolerance)
        Shred();
}

void CShredPuffet::Shred()
{
    --m_ShredsLeft;
    // Subtracting instead of zeroing keeps the overshoot, so 0.82 s against 0.8 s leaves 0.02 s
    // and the rhythm does not drift.
    m_ShredTimer -= m_WorkingInterval;
    const uint32_t type = Owner->GetType();
    if (m_ShredsMultipleLayers && type < PuffetType::VAZI)
    {
        // Added before the damage so that it is already on the puffet when the hit lands.
        auto* layered = new CMultiLayerDamageEffect(false);
        layered->SetTower(GetTower());
        Owner->AddStatusEffect(layered, false);
    }
    Owner->ApplyDamage(DamageType::Plasma, false, static_cast<float>(m_ShredDamage));
    if (!GetTower() || !Owner->Popped)
        return;
    // Its children start with nothing left to shred and are thrown out at once.
    if (type >= PuffetType::VAZI)
    {
        m_ShredsLeft = 0;
        TimeRemaining = 0.0f;
    }
    GetTower()->AddPops(1, Owner);
}

void CShredPuffet::OnRemove()
{
    // A puffet taken out of play (a reset) is not handed back either.
    if (!Owner || Owner->Popped || Owner->Removed)
        return;
    ReleaseToPath();
}

void CShredPuffet::ReleaseToPath()
{
    // Without a tower or registry only the event is skipped; the puffet is still released.
    const CGameSystemPointers* registry = GetTower() ? GetTower()->GetSystemPointers() : nullptr;
    if (registry && registry->m_pEventManager)
        registry->m_pEventManager->SendEvent(new CPuffetLeftStoreEvent(Owner));
    Owner->SetVisible(true);
    Owner->PathMoveSuspended = false;
    Owner->Targetable = true;
    auto* flight = new CMoveOnCurveStatusEffect(ReleaseFlightSeconds);
    // Set before the effect is added, because the flight has no curve without a tower.
    flight->SetTower(GetTower());
    Owner->RemoveStatusEffects(StatusEffect::PuffetChipperSuck);
    Owner->AddStatusEffect(flight, false);
}
