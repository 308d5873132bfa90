/*
 * Pairs three task types with the classes that carry them out, in the registry the caller passes
 * in. A further tower modifier task needs its own line here to be registered by this call.
 */
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/TowerModifierTaskKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/ApplyTowerModifierTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/OverclockTowerTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/TowerBoostTask.h"

void RegisterTowerModifierTaskKinds(CWeaponTaskKinds& kinds)
{
    kinds.Register<CApplyTowerModifierTask>(TaskType::TowerModifier);
    kinds.Register<COverclockTowerTask>(TaskType::OverclockTask);
    kinds.Register<CTowerBoostTask>(TaskType::TowerBoost);
}
