#pragma once

class CWeaponTaskKinds;

// The kinds that change which towers stand on the map: "Sacrifice", "CreateTower" and
// "RedeployTower".
void RegisterTowerCreationKinds(CWeaponTaskKinds& kinds);
