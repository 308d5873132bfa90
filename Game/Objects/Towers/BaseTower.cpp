#include "Game/Objects/Towers/BaseTower.h"

#include "Game/Application/GameSystemPointers.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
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
            radians += 2.0f * std::numbers::pi_v<float>;
        SetAngle(radians * 180.0f / std::numbers::pi_v<float> + 90.0f);
    }
    m_TargetPositionChanged = true;
}

void CBaseTower::SetFirePosition(const CVec2& offset)
{
    m_FireOffset = offset;
    float angle = std::atan2(offset.y, offset.x);
    if (angle < 0.0f)
        angle += 2.0f * std::numbers::pi_v<float>;
    m_FireAngle = angle;
}

CVec2 CBaseTower::GetFirePosition() const
{
    const float length = std::hypot(m_FireOffset.x, m_FireOffset.y);
    const float angle = m_FireAngle + GetAngle() * std::numbers::pi_v<float> / 180.0f;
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
