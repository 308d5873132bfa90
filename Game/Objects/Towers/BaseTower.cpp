#include "Game/Objects/Towers/BaseTower.h"

#include "BaseApplication/GameTime.h"
#include "Game/Application/GameSystemPointers.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Graphics/Objects/CompoundSprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float TowerTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float TowerPi = std::numbers::pi_v<float>;

// An angle taken into [-pi, pi].
float WrapToHalfTurnAngle(float radians)
{
    if (radians > TowerPi)
        return std::fmod(radians + TowerPi, TowerTwoPi) - TowerPi;
    if (radians < -TowerPi)
        return std::fmod(radians - TowerPi, TowerTwoPi) + TowerPi;
    return radians;
}

constexpr uint64_t LehmerModulus = 2147483647; // 2^31 − 1
constexpr uint64_t LehmerMultiplier = 48271;

int32_t NextTowerId()
{
    static int32_t counter = 0;
    return ++counter;
}
} // namespace

CBaseTower::CBaseTower(int32_t playerSlot) : m_PlayerSlot(playerSlot), m_TowerId(NextTowerId())
{
    m_ModifierStack.SetOwnerTower(this);
}

CBaseTower::~CBaseTower()
{
    ReleaseChildTowers();
    SetParentTower(nullptr);
}

void CBaseTower::AddChildTower(CBaseTower* child)
{
    if (child)
        m_ChildTowers.push_back(child);
}

void CBaseTower::RemoveChildTower(CBaseTower* child)
{
    const auto found = std::find(m_ChildTowers.begin(), m_ChildTowers.end(), child);
    if (found != m_ChildTowers.end())
        m_ChildTowers.erase(found);
}

void CBaseTower::ReleaseChildTowers()
{
    for (CBaseTower* child : m_ChildTowers)
        child->SetDying();
    m_ChildTowers.clear();
}

void CBaseTower::HandleEvent(CTowerRemovedEvent* event)
{
    if (!m_pParentTower || event->Tower != m_pParentTower)
        return;
    SetParentTower(nullptr);
    m_Dying = true;
}

void CBaseTower::SetTargetPosition(float x, float y)
{
    m_TargetPosition = {x, y};
    if (m_TowerType != TowerType::PuffetsdayDevice && m_TowerType != TowerType::PuffetsdayDevicePro)
    {
        const CVec2 towards = m_TargetPosition - GetXY();
        float radians = std::atan2(towards.y, towards.x);
        if (radians < 0.0f)
            radians += TowerTwoPi;
        SetAngle(radians * 180.0f / TowerPi + 90.0f);
    }
    m_TargetPositionChanged = true;
}

CPuffet* CBaseTower::FindTargetForMode(uint32_t mode, const CVec2& centre, float range, float halfArc)
{
    CPuffetManager* puffets = m_pSystemPointers ? m_pSystemPointers->m_pPuffetManager : nullptr;
    if (!puffets)
        return nullptr;
    switch (mode)
    {
    case TargetMode::First:
        return puffets->FindFirstInRange(centre.x, centre.y, range);
    case TargetMode::Last:
        return puffets->FindLastInRange(centre.x, centre.y, range);
    case TargetMode::Close:
    case TargetMode::AnyInRange:
        return puffets->FindClosestInRange(centre.x, centre.y, range);
    case TargetMode::Strong:
        return puffets->FindStrongestInRange(centre.x, centre.y, range);
    case TargetMode::Any:
    case TargetMode::ManualActive:
    case TargetMode::ManualPassive:
        return puffets->FindFirst();
    case TargetMode::Arc:
        return FindTargetInArc(*puffets, centre, range, halfArc);
    default:
        return nullptr;
    }
}

// The puffet whose direction from the centre deviates least from the tower's facing, when that
// deviation is inside half the (modified) arc; the first of equals stays. Arcs are in degrees,
// deviations in radians.
CPuffet* CBaseTower::FindTargetInArc(CPuffetManager& puffets, const CVec2& centre, float range, float halfArc)
{
    std::vector<CPuffet*> inRange;
    puffets.FindAllInRange(inRange, centre.x, centre.y, range);
    const float facing = (GetAngle() - 90.0f) * TowerPi / 180.0f;
    const float limit = m_ModifierStack.ModifyWeaponTargetingArc(2.0f * halfArc) * 0.5f * TowerPi / 180.0f;
    CPuffet* best = nullptr;
    float bestDeviation = 0.0f;
    for (CPuffet* puffet : inRange)
    {
        const CVec2 towards = puffet->GetXY() - centre;
        float direction = std::atan2(towards.y, towards.x);
        if (direction < 0.0f)
            direction += TowerTwoPi;
        const float deviation = std::fabs(WrapToHalfTurnAngle(direction - facing));
        if (!best || deviation < bestDeviation)
        {
            best = puffet;
            bestDeviation = deviation;
        }
    }
    return best && bestDeviation < limit ? best : nullptr;
}

void CBaseTower::GetPlacementRect(float& x, float& y, float& width, float& height) const
{
    width = m_ModifierStack.ModifyPlacementWidth(m_Properties.PlacementW);
    height = m_ModifierStack.ModifyPlacementHeight(m_Properties.PlacementH);
    x = GetX() - width * 0.5f;
    y = GetY() - height * 0.5f;
}

void CBaseTower::SetFirePosition(const CVec2& offset)
{
    m_FireOffset = offset;
    float angle = std::atan2(offset.y, offset.x);
    if (angle < 0.0f)
        angle += TowerTwoPi;
    m_FireAngle = angle;
}

CVec2 CBaseTower::GetFirePosition() const
{
    const float length = std::hypot(m_FireOffset.x, m_FireOffset.y);
    const float angle = m_FireAngle + GetAngle() * TowerPi / 180.0f;
    return GetXY() + CVec2(length * std::cos(angle), length * std::sin(angle));
}

void CBaseTower::RaiseUpgradeLevel(uint32_t path)
{
    if (path < 2)
        ++m_UpgradeLevels[path];
    m_UpgradeBit = uint32_t(1) << (5 * m_UpgradeLevels[0] + m_UpgradeLevels[1]);
}

void CBaseTower::SetParentTower(CBaseTower* parent)
{
    if (parent == m_pParentTower)
        return;
    if (m_pParentTower)
        m_pParentTower->RemoveReference();
    m_pParentTower = parent;
    if (m_pParentTower)
        m_pParentTower->AddReference();
    CEventManager* events = m_pSystemPointers ? m_pSystemPointers->m_pEventManager : nullptr;
    if (m_pParentTower && events)
        Subscribe(events);
    else if (!m_pParentTower && m_manager)
        Unsubscribe(m_manager);
}

void CBaseTower::AddPops(uint32_t count, CPuffet* puffet)
{
    if (m_pParentTower)
        m_pParentTower->AddPops(count, puffet);
    else if (puffet)
        puffet->PoppedByTower = {m_TowerType, m_UpgradeBit};
    m_PopCount += count;
    const int32_t budget = m_Properties.DestroyAfterPops;
    if (!m_Dying && budget > 0 && m_PopCount >= static_cast<uint32_t>(budget))
        m_Dying = true;
}

// The sprite and its fire animation, the stop once the game has ended, turning toward the
// weapons' targets and the every-N-shots slots are not run here yet.
void CBaseTower::Process(const GameTime& time)
{
    if (!m_Active)
        return;
    ProcessSprite(time);
    if (m_Properties.FiresWeaponsInSequence)
    {
        ProcessFiringSequences(time);
        ProcessWeaponsInSlotOrder(time, true);
    }
    else
        ProcessWeaponsInSlotOrder(time, false);
    const CRoundManager* rounds = m_pSystemPointers ? m_pSystemPointers->m_pRoundManager : nullptr;
    ProcessLifetime(time.deltaSeconds, rounds && rounds->IsRoundRunning());
}

// Each sequence fires its current slot and moves on after a shot; it waits on a weapon that is
// cooling down, but passes a disabled slot, a weapon out of ammunition and a slot without one.
void CBaseTower::ProcessFiringSequences(const GameTime& time)
{
    const auto& sequences = m_Properties.FiringSequence;
    m_SequencePositions.resize(sequences.size(), 0);
    for (size_t k = 0; k < sequences.size(); ++k)
    {
        const std::vector<uint32_t>& sequence = sequences[k];
        if (sequence.empty())
            continue;
        uint32_t& position = m_SequencePositions[k];
        position %= sequence.size();
        const uint32_t index = sequence[position];
        CWeaponSlot* slot = GetWeaponSlot(index);
        CWeapon* weapon = slot ? slot->GetWeapon() : nullptr;
        bool advance = !weapon;
        if (weapon)
        {
            const bool enabled = ApplySlotEnable(*slot, index);
            const bool fired = ProcessWeapon(time, weapon, slot);
            if (fired)
                ++m_ShotCount;
            advance = fired || !enabled || (weapon->TotalAmmo >= 1 && weapon->RemainingAmmo == 0);
        }
        if (advance)
            position = static_cast<uint32_t>((position + 1) % sequence.size());
    }
}

// Every slot with a weapon in slot order, counting shots; with onlyManual the manually fired
// weapons alone, whose shots do not count.
void CBaseTower::ProcessWeaponsInSlotOrder(const GameTime& time, bool onlyManual)
{
    for (size_t index = 0; index < m_WeaponSlots.size(); ++index)
    {
        CWeaponSlot& slot = *m_WeaponSlots[index];
        CWeapon* weapon = slot.GetWeapon();
        if (!weapon || (onlyManual && !weapon->Settings.ManuallyFired))
            continue;
        ApplySlotEnable(slot, index);
        if (ProcessWeapon(time, weapon, &slot) && !onlyManual)
            ++m_ShotCount;
    }
}

bool CBaseTower::ApplySlotEnable(CWeaponSlot& slot, size_t index)
{
    CWeapon* weapon = slot.GetWeapon();
    const bool enabled =
        m_ModifierStack.IsSlotEnabled(slot.IsEnabled(), static_cast<int32_t>(index), weapon != nullptr);
    if (weapon)
        weapon->Enabled = enabled;
    return enabled;
}

bool CBaseTower::ProcessWeapon(const GameTime& time, CWeapon* weapon, CWeaponSlot* /*slot*/)
{
    if (!m_Active || !weapon)
        return false;
    if (m_Properties.FireWeaponAndDestroy)
        weapon->Fire();
    if (CPuffetManager* puffets = m_pSystemPointers ? m_pSystemPointers->m_pPuffetManager : nullptr)
        FindWeaponTarget(*weapon, *puffets);
    return weapon->Process(time);
}

// The weapon's own range around the tower (nudged toward an independently aiming weapon), through
// its filter, plus a camo rule when it cannot see camo. Spotting from other towers' ranges, and
// the camo they lend, waits for the tower manager.
void CBaseTower::FindWeaponTarget(CWeapon& weapon, CPuffetManager& puffets)
{
    const SWeaponSettings& settings = weapon.Settings;
    const SWeaponInfo* definition = weapon.GetDefinition();
    CPuffetTargetingFilter& filter = m_SearchFilter;
    filter = definition ? definition->TargetingFilter : CPuffetTargetingFilter();
    const bool seesCamo = settings.CanSelfTargetCamoSet
                              ? settings.CanSelfTargetCamo
                              : m_ModifierStack.CanTargetCamo(m_Properties.CanTargetCamo);
    if (!seesCamo)
        filter.AddRule(CTargetingFilter::FLAG_RULES,
                       {CPuffetTargetingFilter::STATUS_EFFECTS, StatusEffect::Camo, 1});
    puffets.SetFilter(&filter);
    CVec2 centre = GetXY();
    if (settings.TargetsIndependently)
        centre = centre + (weapon.GetLaunchPosition() - centre) * 0.1f;
    const float range = m_ModifierStack.ModifyTargetRange(settings.TargetRange);
    const uint32_t mode = settings.SelfTargetModeSet ? settings.SelfTargetMode : GetTargetMode();
    weapon.CurrentTarget = FindTargetForMode(mode, centre, range, settings.HalfArc);
    puffets.SetFilter(nullptr);
}

void CBaseTower::ProcessLifetime(float dt, bool roundRunning)
{
    if (!m_Active)
        return;
    if (m_HasLifetime && roundRunning)
    {
        m_LifetimeLeft -= dt;
        if (m_LifetimeLeft <= 0.0f)
            m_Dying = true;
    }
    if (m_Properties.FireWeaponAndDestroy)
        m_Dying = true;
    if (m_Properties.Duration > 0.0f)
    {
        m_TimeAlive += dt;
        if (m_TimeAlive >= m_Properties.Duration)
            m_Dying = true;
    }
}

void CBaseTower::SetLifetime(float seconds)
{
    m_HasLifetime = true;
    m_LifetimeLeft = seconds;
}

void CBaseTower::SeedRandom(uint32_t seed)
{
    m_RandomSeed = seed;
    const auto state = static_cast<uint32_t>(seed % LehmerModulus);
    m_GeneratorState = state == 0 ? 1 : state;
}

uint32_t CBaseTower::NextRandom()
{
    m_GeneratorState = static_cast<uint32_t>(m_GeneratorState * LehmerMultiplier % LehmerModulus);
    return m_GeneratorState;
}

void CBaseTower::AddWeaponSlot(std::unique_ptr<CWeaponSlot> slot)
{
    m_WeaponSlots.push_back(std::move(slot));
}

CWeaponSlot* CBaseTower::GetWeaponSlot(size_t index) const
{
    return index < m_WeaponSlots.size() ? m_WeaponSlots[index].get() : nullptr;
}

CWeaponSlot* CBaseTower::FindWeaponSlot(const CWeapon* weapon) const
{
    if (!weapon)
        return nullptr;
    for (const auto& slot : m_WeaponSlots)
        if (slot->GetWeapon() == weapon)
            return slot.get();
    return nullptr;
}

int32_t CBaseTower::GetWeaponSlotIndex(const CWeaponSlot* slot) const
{
    for (size_t i = 0; i < m_WeaponSlots.size(); ++i)
        if (m_WeaponSlots[i].get() == slot)
            return static_cast<int32_t>(i);
    return -1;
}
