#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Effects/EffectTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/SlotTaskKinds.h"

// Every family of task kinds registers here, one line per family. "FireTaskAtLocation" never
// gets a kind: a definition of that type makes no task.
void RegisterWeaponTaskFamilies(CWeaponTaskKinds& kinds)
{
    RegisterSlotTaskKinds(kinds);
    RegisterEffectTaskKinds(kinds);
}
