#pragma once

class CWeaponTaskMovementKinds;

// "Forward", "MotionCurve", "RotateAroundTower" and "MoveToTouch".
void RegisterOtherMovementKinds(CWeaponTaskMovementKinds& kinds);
