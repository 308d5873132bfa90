#pragma once

class CWeaponTaskMovementKinds;

// "GoToTarget", "Target" and "ReturnToSender".
void RegisterSeekingMovementKinds(CWeaponTaskMovementKinds& kinds);
