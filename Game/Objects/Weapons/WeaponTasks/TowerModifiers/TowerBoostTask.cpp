/*
 * Fires the boost weapon of the game screen's dummy tower and then rewrites its timer, so that the
 * wait for the next boost is shortened. FireAt finds the weapon through the dummy's slots and
 * leaves the firing and the timer to FireBoostWeapon. The file-wide flag links nested calls: a
 * boost task reached while the weapon fires returns at once.
 */
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/TowerBoostTask.h"

#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"

#include <algorithm>

namespace
{
// Set while the boost weapon fires, so that a boost inside its own tree cannot recurse.
bool g_BoostWeaponFiring = false;

CWeapon* FindBoostWeapon(const CBaseTower& dummy)
{
    // The first slot holding a boost weapon wins; slots without a weapon are passed over.
    for (size_t i = 0; i < dummy.GetWeaponSlotCount(); ++i)
        if (CWeapon* weapon = dummy.GetWeaponSlot(i)->GetWeapon();
            weapon && weapon->Settings.WeaponType == WeaponType::TowerBoost)
            return weapon;
    return nullptr;
}

void FireBoostWeapon(CWeapon& weapon, const CBaseTower& dummy)
{
    // The timer and state are noted before the shot, since the restarted cooldown below no longer
    // tells how far the old one had come.
    const float timer = weapon.GetTimer();
    const bool coolingDown = weapon.GetState() == CWeapon::STATE_COOLDOWN;
    g_BoostWeaponFiring = true;
    weapon.Fire();
    g_BoostWeaponFiring = false;
    weapon.StartCooldown();
    const CModifierStack& stack = dummy.GetModifierStack();
    // The dummy's own modifiers count: a manually fired weapon takes the ability cooldown, another
    // the ordinary one.
    const float cooldown = weapon.Settings.ManuallyFired
                               ? stack.ModifyAbilityCooldown(weapon.Settings.CooldownTime)
                               : stack.ModifyCooldown(weapon.Settings.CooldownTime);
    // The timer runs up towards the cooldown. With a cooldown of 60 the cut is 30, leaving 30 to
    // wait; a weapon already cooling at 45 stays there with 15 left, and one at 10 moves up to 30.
    const float cut = cooldown - CTowerBoostTask::CooldownCut;
    // A cooldown already nearer its end than the cut keeps its place.
    weapon.SetTimer(coolingDown ? std::max(timer, cut) : cut);
}
} // namespace

std::unique_ptr<CWeaponTask> CTowerBoostTask::Clone() const
{
    return std::make_unique<CTowerBoostTask>(*this);
}

void CTowerBoostTask::FireAt(CPuffet* /*target*/, CVec2 /*position*/, CVec2 /*direction*/)
{
    CGameSystemPointers* registry = GetSystemPointers();
    CGameScreen* game = registry ? registry->m_pGameScreen : nullptr;
    if (!game || g_BoostWeaponFiring)
        return;
    if (const CBaseTower* dummy = game->GetDummyTower())
        if (CWeapon* weapon = FindBoostWeapon(*dummy))
            FireBoostWeapon(*weapon, *dummy);
    // The profile is marked whether or not a boost weapon was found, but not for a nested boost,
    // which has returned above.
    if (CGameProfile* record = game->GetGameProfile())
        record->m_TowerBoostUsed = true;
}
