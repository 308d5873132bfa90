/*
 * Guards a movement against calling into a task that is missing or has terminated.
 */
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovement.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

bool CWeaponTaskMovement::HasLiveTask() const
{
    return m_pTask && !m_pTask->IsTerminated();
}
