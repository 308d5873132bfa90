/*
 * Ties a weapon's cooldown to the life of a launched tower. FireAt picks the tower and subscribes
 * to removals, and the matching removal event starts the cooldown and ends the task.
 */
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/ResetCooldownWeaponTask.h"

#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Registry/GameSystemPointers.h"

// The observer base is built fresh, so no subscription is copied, and the watched tower keeps its
// null default.
CResetCooldownWeaponTask::CResetCooldownWeaponTask(const CResetCooldownWeaponTask& source)
    : CWeaponTask(source), CObserver<CTowerRemovedEvent>()
{
}

std::unique_ptr<CWeaponTask> CResetCooldownWeaponTask::Clone() const
{
    return std::make_unique<CResetCooldownWeaponTask>(*this);
}

void CResetCooldownWeaponTask::FireAt(CPuffet* /*target*/, CVec2 /*position*/, CVec2 /*direction*/)
{
    // The child is taken at this moment, so the tower must have been launched before this task
    // fires.
    if (CBaseTower* tower = GetTower(); tower && !tower->GetChildTowers().empty())
        m_pWatchedTower = tower->GetChildTowers().back();
    if (CGameSystemPointers* pointers = GetSystemPointers())
        Subscribe(pointers->m_pEventManager);
}

void CResetCooldownWeaponTask::HandleEvent(CTowerRemovedEvent* event, bool& /*consumed*/)
{
    if (!m_pWatchedTower || event->Tower != m_pWatchedTower || IsTerminated())
        return;
    m_pWatchedTower = nullptr;
    if (CWeapon* weapon = GetWeapon())
        weapon->StartCooldown();
    Terminate();
}
