/*
 * Enters three target-seeking movement classes in the given registry, each under its movement
 * type.
 */
#include "Game/Objects/Weapons/WeaponTasks/Movements/SeekingMovementKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/GoToTargetMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/ReturnToSenderMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/TargetMovement.h"

void RegisterSeekingMovementKinds(CWeaponTaskMovementKinds& kinds)
{
    // Each class passes this same MovementType to its base constructor or shares it by
    // registration, so class and type must be changed together.
    kinds.Register<CGoToTargetMovement>(MovementType::GoToTarget);
    kinds.Register<CTargetMovement>(MovementType::Target);
    kinds.Register<CReturnToSenderMovement>(MovementType::ReturnToSender);
}
