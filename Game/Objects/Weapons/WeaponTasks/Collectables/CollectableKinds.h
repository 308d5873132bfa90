#pragma once

class CWeaponTaskKinds;

// "Collectable" and "CollectCollectables".
void RegisterCollectableKinds(CWeaponTaskKinds& kinds);
