#pragma once

class CWeaponTaskKinds;

// The kinds that act on the game rather than fly: "PuffetSpawnedEvent", "RemoveStatusEffect",
// "ResetPopCount", "TrapPuffet", "ChangeTerrain" and "DamageSpread".
void RegisterUtilityTaskKinds(CWeaponTaskKinds& kinds);
