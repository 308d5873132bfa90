/*
 * Ties a weapon's lifetime to its slot. Whichever way a weapon arrives, it is given the slot's
 * index, and replacement and destruction both go through ReleaseWeapon.
 */
#include "Game/Objects/Weapons/WeaponSlot.h"

#include "Events/EventManager.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Registry/GameSystemPointers.h"

CWeaponSlot::CWeaponSlot(std::unique_ptr<CWeapon> weapon, int32_t index)
    : m_pWeapon(std::move(weapon)), m_Index(index)
{
    if (m_pWeapon)
        m_pWeapon->SlotIndex = index;
}

CWeaponSlot::CWeaponSlot(int32_t index) : m_Index(index) {}

CWeaponSlot::~CWeaponSlot()
{
    ReleaseWeapon();
}

void CWeaponSlot::SetWeapon(std::unique_ptr<CWeapon> weapon)
{
    // Two owners of one address would delete the weapon twice, so the argument gives up its claim.
    // Null given to an empty slot also ends here.
    if (weapon.get() == m_pWeapon.get())
    {
        (void)weapon.release(); // the same object: already ours
        return;
    }
    ReleaseWeapon();
    m_pWeapon = std::move(weapon);
    if (m_pWeapon)
        m_pWeapon->SlotIndex = m_Index;
}

void CWeaponSlot::ReleaseWeapon()
{
    if (!m_pWeapon)
        return;
    CBaseTower* tower = m_pWeapon->GetTower();
    // The event carries the raw pointer, so it is sent before reset.
    if (m_pWeapon->Settings.ManuallyFired && tower)
        if (CEventManager* events = m_pWeapon->GetEventManager())
            events->SendEvent(new CTowerRemovedManualWeaponEvent(tower, m_pWeapon.get()));
    m_pWeapon.reset();
}
