#pragma once

#include "Events/Observer.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

struct SWeaponTaskReadContext;

// Keeps its weapon unusable while the tower its tower last launched lives ("ResetCooldown"):
// when that tower is removed the weapon starts cooling down and the task ends.
class CResetCooldownWeaponTask : public CWeaponTask, public CObserver<CTowerRemovedEvent>
{
public:
    using CWeaponTask::CWeaponTask;
    // A clone watches nothing until it is fired.
    CResetCooldownWeaponTask(const CResetCooldownWeaponTask& source);

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void HandleEvent(CTowerRemovedEvent* event, bool& consumed) override;
    using CObserver<CTowerRemovedEvent>::HandleEvent;
    void ReadKeys(const SWeaponTaskReadContext& /*context*/) {}

    CBaseTower* GetWatchedTower() const { return m_pWatchedTower; }

private:
    CBaseTower* m_pWatchedTower = nullptr; // compared only, never followed
};
