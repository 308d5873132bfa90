#pragma once

class CWeaponTaskKinds;

// "Projectile" and its variants.
void RegisterProjectileKinds(CWeaponTaskKinds& kinds);
