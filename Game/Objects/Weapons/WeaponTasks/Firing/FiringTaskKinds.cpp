/*
 * Enters three firing task classes under their task types in the caller's table, which is used
 * only during the call and not kept here.
 */
#include "Game/Objects/Weapons/WeaponTasks/Firing/FiringTaskKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Firing/MultiFireTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Firing/RandomFireTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Firing/TimerFireTask.h"

void RegisterFiringTaskKinds(CWeaponTaskKinds& kinds)
{
    kinds.Register<CMultiFireTask>(TaskType::MultiFire);
    kinds.Register<CRandomFireTask>(TaskType::RandomFire);
    kinds.Register<CTimerFireTask>(TaskType::TimerFire);
}
