#include "Game/Objects/Weapons/WeaponTasks/Aircraft/AircraftTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Chains/ChainTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Damage/DamageTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Effects/EffectTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Firing/FiringTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/ProjectileKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Status/StatusTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerCreation/TowerCreationKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/TowerModifierTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/SlotTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Utility/UtilityTaskKinds.h"

// Every family of task kinds registers here, one line per family. "FireTaskAtLocation" never
// gets a kind: a definition of that type makes no task.
void RegisterWeaponTaskFamilies(CWeaponTaskKinds& kinds)
{
    RegisterSlotTaskKinds(kinds);
    RegisterDamageTaskKinds(kinds);
    RegisterFiringTaskKinds(kinds);
    RegisterChainTaskKinds(kinds);
    RegisterEffectTaskKinds(kinds);
    RegisterProjectileKinds(kinds);
    RegisterStatusTaskKinds(kinds);
    RegisterTowerModifierTaskKinds(kinds);
    RegisterUtilityTaskKinds(kinds);
    RegisterCollectableKinds(kinds);
    RegisterTowerCreationKinds(kinds);
    RegisterAircraftTaskKinds(kinds);
}
