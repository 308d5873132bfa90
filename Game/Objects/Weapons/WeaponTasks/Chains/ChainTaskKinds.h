#pragma once

class CWeaponTaskKinds;

// The kinds that find puffets along a shape: "ChainTasks" and "RayIntersect".
void RegisterChainTaskKinds(CWeaponTaskKinds& kinds);
