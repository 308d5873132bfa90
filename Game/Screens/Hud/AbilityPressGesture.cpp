/*
 * Turns a firm press on a tower into a shot from one of its hand-fired weapons. Each call reads
 * the touch afresh; the only state kept between calls is a flag that the press has already fired.
 * The flag is set by a successful shot alone, so a press that finds no weapon ready tries again on
 * the next pass while the finger stays down.
 */
#include "Game/Screens/Hud/AbilityPressGesture.h"

#include "BaseApplication/Input.h"
#include "Game/Managers/ManualWeaponManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"

namespace
{

// Shared by every caller, so a press that goes on while the upgrade menu opens fires only once.
bool g_FiredDuringThisPress = false;

// Falls back to the first child tower when the tower has no weapons of its own; further children
// are not looked at.
CManualWeaponManager::tWeaponSet PressableWeapons(const CManualWeaponManager& weapons,
                                                  const CBaseTower& tower)
{
    CManualWeaponManager::tWeaponSet found = weapons.GetWeaponsOfTower(&tower);
    if (found.empty() && !tower.GetChildTowers().empty())
        found = weapons.GetWeaponsOfTower(tower.GetChildTowers().front());
    return found;
}

// Fires the weapon when its slot is on and it is ready; true when it fired.
bool FireWhenReady(CWeapon& weapon, CGameSystemPointers& pointers)
{
    // The owner may be the child tower rather than the one pressed, so the slot index and the
    // tower id sent to the partner are both taken from it.
    CBaseTower* owner = weapon.GetTower();
    const CWeaponSlot* slot = owner ? owner->FindWeaponSlot(&weapon) : nullptr;
    if (!slot)
        return false;
    const int32_t index = owner->GetWeaponSlotIndex(slot);
    // The slot's own switch is only an input here: the owner's modifier stack gives the final
    // answer.
    if (!owner->GetModifierStack().IsSlotEnabled(slot->IsEnabled(), index, true) ||
        weapon.GetState() != CWeapon::STATE_READY)
        return false;
    weapon.TryFireAt(nullptr);
    if (pointers.m_pGameScreen)
        pointers.m_pGameScreen->SendNetworkEvent(SOpponentUsedAbility{
            .TowerId = owner->GetTowerId(), .Slot = index, .Aircraft = owner->m_Properties.IsAircraft});
    return true;
}
} // namespace

void ProcessAbilityPressGesture(CGameSystemPointers* pointers)
{
    CInput* input = pointers ? pointers->m_pInput : nullptr;
    if (!input || !input->IsForceHold(0, FirmPressForce, FirmPressSeconds))
    {
        g_FiredDuringThisPress = false;
        return;
    }
    if (g_FiredDuringThisPress || !pointers->m_pTowerManager || !pointers->m_pManualWeaponManager)
        return;
    const STouchPoint now = input->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT);
    const STouchPoint start = input->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN);
    CBaseTower* tower = pointers->m_pTowerManager->GetTowerAtPoint(true, true, now.x, now.y);
    // Comparing the towers under the first and the current touch point rejects a finger that slid
    // in from elsewhere.
    if (!tower || tower != pointers->m_pTowerManager->GetTowerAtPoint(true, true, start.x, start.y))
        return;
    for (CWeapon* weapon : PressableWeapons(*pointers->m_pManualWeaponManager, *tower))
        if (weapon && FireWhenReady(*weapon, *pointers))
        {
            g_FiredDuringThisPress = true;
            return;
        }
}
