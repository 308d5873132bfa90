/*
 * Enters four movement classes in the given registry, each under its movement type.
 */
#include "Game/Objects/Weapons/WeaponTasks/Movements/OtherMovementKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/ForwardMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/MotionCurveMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/MoveToTouchMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/RotateAroundTowerMovement.h"

void RegisterOtherMovementKinds(CWeaponTaskMovementKinds& kinds)
{
    kinds.Register<CForwardMovement>(MovementType::Forward);
    // This class and the two below pass the same MovementType to their base constructor, so a type
    // changed there must be changed here too.
    kinds.Register<CRotateAroundTowerMovement>(MovementType::RotateAroundTower);
    kinds.Register<CMotionCurveMovement>(MovementType::MotionCurve);
    kinds.Register<CMoveToTouchMovement>(MovementType::MoveToTouch);
}
