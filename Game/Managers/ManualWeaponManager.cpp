/*
 * Sorts weapons into sets by weapon type as tower events arrive, and takes them out of every set
 * when a weapon or its tower is removed. Events come in only after SetSystemPointers and then
 * SubscribeToEvents have run.
 */
#include "Game/Managers/ManualWeaponManager.h"

#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"

void CManualWeaponManager::SubscribeToEvents()
{
    CEventManager* events = m_pSystemPointers ? m_pSystemPointers->m_pEventManager : nullptr;
    if (!events)
        return;
    CObserver<CTowerAddedManualWeaponEvent>::Subscribe(events);
    CObserver<CTowerRemovedEvent>::Subscribe(events);
    CObserver<CTowerRemovedManualWeaponEvent>::Subscribe(events);
}

void CManualWeaponManager::HandleEvent(CTowerAddedManualWeaponEvent* event)
{
    const CGameProfile* game = m_pSystemPointers ? m_pSystemPointers->m_pGameProfile : nullptr;
    // Without a game profile or a tower the slots cannot be compared, and the weapon is
    // registered.
    if (!event->Weapon || (game && event->Tower && event->Tower->m_PlayerSlot != game->m_LocalPlayerIndex))
        return;
    m_WeaponsByType[static_cast<int32_t>(event->Weapon->Settings.WeaponType)].insert(event->Weapon);
}

void CManualWeaponManager::HandleEvent(CTowerRemovedManualWeaponEvent* event)
{
    // Erases by pointer value alone, so the weapon itself is not read.
    for (auto& [type, weapons] : m_WeaponsByType)
        weapons.erase(event->Weapon);
}

void CManualWeaponManager::HandleEvent(CTowerRemovedEvent* event)
{
    // Calls GetTower on the kept weapons, so they must still be alive when this event arrives.
    for (auto& [type, weapons] : m_WeaponsByType)
        std::erase_if(weapons, [event](const CWeapon* weapon) { return weapon->GetTower() == event->Tower; });
}

CManualWeaponManager::tWeaponSet CManualWeaponManager::GetWeaponsOfTower(const CBaseTower* tower) const
{
    tWeaponSet found;
    for (const auto& [type, weapons] : m_WeaponsByType)
        for (CWeapon* weapon : weapons)
            if (weapon->GetTower() == tower)
                found.insert(weapon);
    return found;
}
