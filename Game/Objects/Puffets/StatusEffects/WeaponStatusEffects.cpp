#include "Game/Objects/Puffets/StatusEffects/WeaponStatusEffects.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Status/ApplyStatusEffectTask.h"
#include "Game/Registry/GameSystemPointers.h"

#include <utility>
#include <vector>

CWeaponStatusEffect::CWeaponStatusEffect(uint32_t type, uint32_t fireMode, CWeapon* weapon, int32_t layers,
                                         int32_t applyDelay)
    : CStatusEffect(layers), Type(type), FireModes(fireMode), Weapon(weapon),
      WeaponTower(weapon ? weapon->GetTower() : nullptr), SlotIndex(-1), ApplyDelay(applyDelay)
{
    if (!weapon)
        return;
    weapon->Settings.ForceTargetWeaponOrigin = true;
    if (!WeaponTower)
        return;
    WeaponTower->AddReference();
    if (const CWeaponSlot* slot = weapon->FindSlot())
    {
        SlotIndex = WeaponTower->GetWeaponSlotIndex(slot);
        Weapon = nullptr;
    }
}

CWeaponStatusEffect::~CWeaponStatusEffect()
{
    if (WeaponTower)
        WeaponTower->RemoveReference();
}

CWeapon* CWeaponStatusEffect::GetWeapon() const
{
    if (SlotIndex < 0)
        return Weapon;
    const CWeaponSlot* slot = WeaponTower->GetWeaponSlot(static_cast<size_t>(SlotIndex));
    return slot ? slot->GetWeapon() : nullptr;
}

// The copy fires the same slot; the tower that popping credits is not carried over.
CStatusEffect* CWeaponStatusEffect::Clone() const
{
    auto* clone = new CWeaponStatusEffect(Type, FireModes, nullptr, Layers, ApplyDelay);
    clone->CopyWeaponFrom(*this);
    return clone;
}

void CWeaponStatusEffect::CopyWeaponFrom(const CWeaponStatusEffect& source)
{
    CopyStateFrom(source);
    Duration = source.Duration;
    Weapon = source.Weapon;
    SlotIndex = source.SlotIndex;
    WeaponTower = source.WeaponTower;
    if (WeaponTower)
        WeaponTower->AddReference();
}

void CWeaponStatusEffect::OnApply()
{
    if (Expired)
        return;
    PoppedAtApply = Owner->Popped;
    if (ApplyDelay > 0)
        --ApplyDelay;
    else if (ApplyDelay == 0 && (FireModes & FireMode::FireOnApply) && !Owner->Popped)
        Fire();
    if ((FireModes & FireMode::RemoveOnLastApply) && LayersRemaining == 1)
        Expired = true;
}

bool CWeaponStatusEffect::OwnerPoppedSinceApply() const
{
    return Owner->Popped && !PoppedAtApply;
}

// An escaping or regrown puffet has not popped; a puffet discarded with the game fires nothing.
void CWeaponStatusEffect::OnRemove()
{
    if (Owner->Discarded)
        return;
    if ((FireModes & FireMode::FireOnPop) && OwnerPoppedSinceApply())
        Fire();
    const bool lastLayer =
        LayersRemaining == 0 || (LayersRemaining == -1 && Owner->GetType() == PuffetType::Red);
    if ((FireModes & FireMode::FireOnLastPop) && OwnerPoppedSinceApply() && lastLayer)
        Fire();
    if (FireModes & FireMode::FireOnRemove)
        Fire();
}

void CWeaponStatusEffect::Process(const GameTime& time)
{
    if (CWeapon* weapon = GetWeapon())
        weapon->Process(time);
    if (FireModes & FireMode::FireNormal)
        Fire();
}

void CWeaponStatusEffect::Fire()
{
    FireWeaponAt(*Owner);
}

void CWeaponStatusEffect::FireWeaponAt(CPuffet& target)
{
    CWeapon* weapon = GetWeapon();
    if (!weapon)
        return;
    weapon->Settings.ForceTargetWeaponOrigin = true;
    weapon->CurrentTarget = &target;
    weapon->Fire();
    // Every effect of the slot shares the weapon; none leaves it aiming at a puffet that may go.
    weapon->CurrentTarget = nullptr;
}

CViralFrostStatusEffect::CViralFrostStatusEffect(CWeapon* weapon, int32_t viralDepth, float duration)
    : CWeaponStatusEffect(StatusEffect::ViralFrost, FireMode::FireNormal, weapon, -1, 0),
      ViralDepth(viralDepth)
{
    Duration = duration;
    TimeRemaining = duration;
}

// Every child gets its own chance to spread, with the full time.
CStatusEffect* CViralFrostStatusEffect::Clone() const
{
    auto* clone = new CViralFrostStatusEffect(nullptr, ViralDepth, Duration);
    clone->CopyWeaponFrom(*this);
    clone->TimeRemaining = Duration;
    return clone;
}

// The time left only sets the durations handed on; the effect ends once it has spread.
void CViralFrostStatusEffect::Process(const GameTime& time)
{
    TimeRemaining -= time.deltaSeconds;
    if (ViralDepth == 0)
        Expired = true;
    else if (!Expired)
        CWeaponStatusEffect::Process(time);
}

void CViralFrostStatusEffect::Fire()
{
    CPuffet* target = FindSpreadTarget();
    if (!target)
        return;
    HandOnTo(*target);
    ViralDepth = 0;
}

// The first puffet close behind that neither ice nor viral frost is barred from; one barred
// from both stops the spread for good.
CPuffet* CViralFrostStatusEffect::FindSpreadTarget()
{
    const CGameSystemPointers* pointers = GetWeaponTower() ? GetWeaponTower()->GetSystemPointers() : nullptr;
    if (!pointers || !pointers->m_pPuffetManager)
        return nullptr;
    std::vector<CPuffet*> near;
    pointers->m_pPuffetManager->GetPuffetsNear(near, Owner->Position().x, Owner->Position().y, SpreadRadius);
    constexpr auto freezing = static_cast<uint32_t>(StatusEffect::Ice | StatusEffect::ViralFrost);
    for (CPuffet* candidate : near)
    {
        const uint32_t immunity = candidate->StatusImmunity & freezing;
        if (candidate->GetDistance() >= Owner->GetDistance())
            continue;
        if (immunity == freezing)
        {
            ViralDepth = 0;
            return nullptr;
        }
        if (immunity == 0)
            return candidate;
    }
    return nullptr;
}

// The target's ice and viral frost, new or already there, take this effect's time and one
// spread fewer.
void CViralFrostStatusEffect::HandOnTo(CPuffet& target)
{
    if (CWeapon* weapon = GetWeapon())
        RetuneStatusTasks(*weapon);
    FireWeaponAt(target);
    if (CStatusEffect* ice = target.GetStatusEffect(StatusEffect::Ice))
        ice->TimeRemaining = TimeRemaining;
    if (auto* viral =
            dynamic_cast<CViralFrostStatusEffect*>(target.GetStatusEffect(StatusEffect::ViralFrost)))
    {
        viral->ViralDepth = ViralDepth - 1;
        viral->TimeRemaining = TimeRemaining;
    }
}

// The weapon's status tasks still in play freeze for this effect's time and spread once less.
void CViralFrostStatusEffect::RetuneStatusTasks(const CWeapon& weapon) const
{
    std::vector<CWeaponTask*> statusTasks;
    weapon.GetTasksOfType(TaskType::StatusEffect, statusTasks);
    for (CWeaponTask* task : statusTasks)
    {
        auto* status = dynamic_cast<CApplyStatusEffectTask*>(task);
        if (!status || (status->Status != StatusEffect::Ice && status->Status != StatusEffect::ViralFrost))
            continue;
        status->Duration = TimeRemaining;
        if (status->Status == StatusEffect::ViralFrost)
            status->ViralDepth = static_cast<uint32_t>(ViralDepth - 1);
    }
}
