/*
 * Binds two task types to their classes: one for the single hit, one for spreading child tasks
 * over an area.
 */
#include "Game/Objects/Weapons/WeaponTasks/Damage/DamageTaskKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Damage/ApplyDamageTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Damage/AreaOfEffectTask.h"

void RegisterDamageTaskKinds(CWeaponTaskKinds& kinds)
{
    kinds.Register<CApplyDamageTask>(TaskType::Damage);
    kinds.Register<CAreaOfEffectTask>(TaskType::AreaOfEffect);
}
