#pragma once

class CWeaponTaskKinds;

// The kinds that put status effects on puffets: "StatusEffect".
void RegisterStatusTaskKinds(CWeaponTaskKinds& kinds);
