/*
 * Ties the two collectable task types to the classes that implement them, by registering each
 * class under its TaskType in the table passed in.
 */
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectCollectableTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"

void RegisterCollectableKinds(CWeaponTaskKinds& kinds)
{
    kinds.Register<CCollectableTask>(TaskType::Collectable);
    kinds.Register<CCollectCollectableTask>(TaskType::CollectCollectables);
}
