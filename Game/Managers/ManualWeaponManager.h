#pragma once

#include "Events/Observer.h"
#include "Game/Events/TowerEvents.h"

#include <cstdint>
#include <map>
#include <set>

class CBaseTower;
class CGameSystemPointers;
class CWeapon;

// The local player's manually fired weapons (the abilities of the HUD), by weapon type. It
// learns of them only through the tower and weapon events; it owns none of them. Main thread only.
class CManualWeaponManager : public CObserver<CTowerAddedManualWeaponEvent>,
                             public CObserver<CTowerRemovedEvent>,
                             public CObserver<CTowerRemovedManualWeaponEvent>
{
public:
    using tWeaponSet = std::set<CWeapon*>;

    void SetSystemPointers(CGameSystemPointers* systemPointers) { m_pSystemPointers = systemPointers; }
    // Joins the three events on the registry's event manager.
    void SubscribeToEvents();

    // A partner's weapon is not registered.
    void HandleEvent(CTowerAddedManualWeaponEvent* event) override;
    void HandleEvent(CTowerRemovedManualWeaponEvent* event) override;
    // A removed tower takes all its weapons out of the register.
    void HandleEvent(CTowerRemovedEvent* event) override;
    using CObserver<CTowerAddedManualWeaponEvent>::HandleEvent;
    using CObserver<CTowerRemovedEvent>::HandleEvent;
    using CObserver<CTowerRemovedManualWeaponEvent>::HandleEvent;

    tWeaponSet GetWeaponsOfTower(const CBaseTower* tower) const;
    // By ascending weapon type; a type stays with an empty set after its last weapon left.
    const std::map<int32_t, tWeaponSet>& GetWeaponsByType() const { return m_WeaponsByType; }
    void Clear() { m_WeaponsByType.clear(); }

private:
    CGameSystemPointers* m_pSystemPointers = nullptr;
    std::map<int32_t, tWeaponSet> m_WeaponsByType;
};
