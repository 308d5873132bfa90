/*
 * Pairs four task types with the classes that switch slots and sub-tasks or hold back a cooldown,
 * in the registry the caller passes in. Each class must match its task type, as the type selects
 * what is registered.
 */
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/SlotTaskKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/ChangeSubtaskEnabledTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/EnableNextWeaponSlotTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/EnableWeaponSlotTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/ResetCooldownWeaponTask.h"

void RegisterSlotTaskKinds(CWeaponTaskKinds& kinds)
{
    kinds.Register<CEnableNextWeaponSlotTask>(TaskType::EnableNextWeaponSlot);
    kinds.Register<CEnableWeaponSlotTask>(TaskType::EnableWeaponSlot);
    kinds.Register<CResetCooldownWeaponTask>(TaskType::ResetCooldown);
    kinds.Register<CChangeSubtaskEnabledTask>(TaskType::ChangeSubtaskEnabled);
}
