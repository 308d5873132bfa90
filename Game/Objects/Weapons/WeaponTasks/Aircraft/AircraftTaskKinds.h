#pragma once

class CWeaponTaskKinds;

// The kinds that serve aircraft towers: "LaunchAircraft" and "RestoreAmmo".
void RegisterAircraftTaskKinds(CWeaponTaskKinds& kinds);
