/*
 * Pairs each aircraft task type with the class that carries it out, in the table of kinds the
 * caller passes in.
 */
#include "Game/Objects/Weapons/WeaponTasks/Aircraft/AircraftTaskKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Aircraft/LaunchAircraftTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Aircraft/RestoreAmmoTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"

void RegisterAircraftTaskKinds(CWeaponTaskKinds& kinds)
{
    kinds.Register<CLaunchAircraftTask>(TaskType::LaunchAircraft);
    kinds.Register<CRestoreAmmoTask>(TaskType::RestoreAmmo);
}
