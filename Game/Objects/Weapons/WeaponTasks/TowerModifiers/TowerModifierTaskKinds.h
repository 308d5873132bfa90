#pragma once

class CWeaponTaskKinds;

// The kinds that act on towers rather than puffets: "TowerModifier", "OverclockTask" and
// "TowerBoost".
void RegisterTowerModifierTaskKinds(CWeaponTaskKinds& kinds);
