#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/BeeMovements.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/OtherMovementKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/SeekingMovementKinds.h"

// Every family of movement kinds registers here, one line per family.
void RegisterWeaponTaskMovementFamilies(CWeaponTaskMovementKinds& kinds)
{
    RegisterOtherMovementKinds(kinds);
    RegisterSeekingMovementKinds(kinds);
    RegisterBeeMovementKinds(kinds);
}
