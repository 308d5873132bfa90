/*
 * Pairs the chain and ray task types with the classes that carry them out, in the table of kinds
 * the caller passes in.
 */
#include "Game/Objects/Weapons/WeaponTasks/Chains/ChainTaskKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Chains/ChainWeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Chains/RayIntersectionTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"

void RegisterChainTaskKinds(CWeaponTaskKinds& kinds)
{
    kinds.Register<CChainWeaponTask>(TaskType::ChainTasks);
    kinds.Register<CRayIntersectionTask>(TaskType::RayIntersect);
}
