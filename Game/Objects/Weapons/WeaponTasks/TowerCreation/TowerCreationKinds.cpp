/*
 * Binds the sacrifice, tower creation and redeploy task classes to their task types in the
 * registry it is given, keeping no state of its own.
 */
#include "Game/Objects/Weapons/WeaponTasks/TowerCreation/TowerCreationKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerCreation/CreateTowerTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerCreation/RedeployTowerTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerCreation/SacrificeTask.h"

void RegisterTowerCreationKinds(CWeaponTaskKinds& kinds)
{
    kinds.Register<CSacrificeTask>(TaskType::Sacrifice);
    kinds.Register<CCreateTowerTask>(TaskType::CreateTower);
    kinds.Register<CRedeployTowerTask>(TaskType::RedeployTower);
}
