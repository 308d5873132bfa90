/*
 * Ties the utility task types to the classes that carry them out, by registering the pairs with
 * the object the caller passes in. A task class added to this group needs its own line here, or
 * this function leaves its type unregistered.
 */
#include "Game/Objects/Weapons/WeaponTasks/Utility/UtilityTaskKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Utility/ChangeTerrainTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Utility/DamageSpreadTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Utility/PuffetSpawnedEventWeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Utility/PuffetUtilityTasks.h"

void RegisterUtilityTaskKinds(CWeaponTaskKinds& kinds)
{
    kinds.Register<CPuffetSpawnedEventWeaponTask>(TaskType::PuffetSpawnedEvent);
    kinds.Register<CRemoveStatusEffectTask>(TaskType::RemoveStatusEffect);
    kinds.Register<CResetPopCountTask>(TaskType::ResetPopCount);
    kinds.Register<CTrapPuffetTask>(TaskType::TrapPuffet);
    kinds.Register<CChangeTerrainTask>(TaskType::ChangeTerrain);
    kinds.Register<CDamageSpreadTask>(TaskType::DamageSpread);
}
