/*
 * Keeps weapon and tasks from pointing at each other after one is gone: the destructor clears the
 * weapon in each listed task.
 */
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskOwner.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <algorithm>

CWeaponTaskOwner::~CWeaponTaskOwner()
{
    for (CWeaponTask* task : m_LiveTasks)
        task->SetWeapon(nullptr);
}

void CWeaponTaskOwner::ForgetLiveTask(CWeaponTask* task)
{
    const auto found = std::find(m_LiveTasks.begin(), m_LiveTasks.end(), task);
    if (found != m_LiveTasks.end())
        m_LiveTasks.erase(found);
}
