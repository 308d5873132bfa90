#pragma once

class CWeaponTaskKinds;

// The kinds that act on puffets at once: "Damage" and "AreaOfEffect".
void RegisterDamageTaskKinds(CWeaponTaskKinds& kinds);
