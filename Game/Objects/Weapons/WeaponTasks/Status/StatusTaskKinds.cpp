/*
 * Registers CApplyStatusEffectTask under the StatusEffect task type, the one kind this group adds
 * to the registry.
 */
#include "Game/Objects/Weapons/WeaponTasks/Status/StatusTaskKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Status/ApplyStatusEffectTask.h"

void RegisterStatusTaskKinds(CWeaponTaskKinds& kinds)
{
    kinds.Register<CApplyStatusEffectTask>(TaskType::StatusEffect);
}
