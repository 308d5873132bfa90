#pragma once

#include "Events/Observer.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Objects/TargetingFilter.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <cstdint>
#include <utility>
#include <vector>

struct SWeaponTaskReadContext;

// Puts its stat modifier on the towers in its range or area ("TowerModifier"): auras, timed
// buffs, the crucible's boost. Level 0 is the aura level, rebuilt by the tower manager from every
// level-0 task covering a tower, so equal auras do not add up; other levels go straight onto the
// stacks and do. The task follows towers placed, dragged, upgraded and removed while it lives.
class CApplyTowerModifierTask : public CWeaponTask,
                                public CObserver<CTowerUpgradedEvent>,
                                public CObserver<CTowerSpawnedEvent>,
                                public CObserver<CTowerRemovedEvent>,
                                public CObserver<CTowerMovedEvent>
{
public:
    // The modifier ids one tower received, by priority level ((0, 0) for an aura application).
    struct SAffectedTower
    {
        CBaseTower* Tower = nullptr; // compared and followed only while the tower is live
        std::vector<std::pair<uint32_t, uint32_t>> Applications;
    };

    using CWeaponTask::CWeaponTask;
    // A clone buffs no tower and listens to nothing until it is fired.
    CApplyTowerModifierTask(const CApplyTowerModifierTask& source);
    // Lets go of the towers it holds; their modifiers go with them (the game is being cleared).
    ~CApplyTowerModifierTask() override;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    void ReadKeys(const SWeaponTaskReadContext& context);
    // The effect picture of its modifier.
    CSprite* GetSkinnedSprite() override;

    using CObserver<CTowerUpgradedEvent>::HandleEvent;
    using CObserver<CTowerSpawnedEvent>::HandleEvent;
    using CObserver<CTowerRemovedEvent>::HandleEvent;
    using CObserver<CTowerMovedEvent>::HandleEvent;
    void HandleEvent(CTowerUpgradedEvent* event) override;
    void HandleEvent(CTowerSpawnedEvent* event) override;
    void HandleEvent(CTowerRemovedEvent* event) override;
    void HandleEvent(CTowerMovedEvent* event) override;

    void ApplyTo(CBaseTower* tower);
    void RemoveFrom(CBaseTower* tower);
    void RemoveFromAll();
    // The tower stands inside the task's circle or area (the own tower with apply-to-own).
    bool Covers(const CBaseTower* tower) const;
    // A live level-0 task that applied itself to the tower (an aircraft's parent stands for it)
    // and still covers it: what the tower manager folds into the tower's aura level.
    bool GivesAuraTo(const CBaseTower& tower) const;
    const std::vector<SAffectedTower>& GetAffectedTowers() const { return m_Affected; }
    int32_t GetPersistCount() const { return PersistCount; }

    float Duration = -1.0f;    // <= 0: no time limit
    int32_t PersistCount = -1; // towers still to buff; -1 no limit
    bool ApplyToOwnTower = false;
    bool CanApplyToOwnTower = false; // read with the definition; nothing depends on it
    bool ModifyNewlySpawnedTowers = true;
    bool ModifyMovingTowers = true;
    float Range = 0.0f;
    CVec2 Area;
    bool UseArea = false;
    bool TerminateOnUserUpgrade = false;
    bool TerminateOnUserTargetChange = false;
    CTowerStatModifier Modifier;
    uint32_t PriorityLevel = 0;
    CTowerTargetingFilter TowerFilter;
    bool TargetIsWeaponTaskOrigin = false;
    bool ReplacesPriorityLevel = false;

private:
    void Subscribe();
    void SearchTowers();
    // Applies to the tower and its child towers when the persist count allows.
    void ApplyWithChildren(CBaseTower* tower);
    std::vector<SAffectedTower>::iterator FindEntry(const CBaseTower* tower);
    bool HasEntry(const CBaseTower* tower) const;
    // Forgets the entry and lets go of its tower.
    void DropEntry(std::vector<SAffectedTower>::iterator entry);
    void MarkAuraDirty(CBaseTower& tower) const;
    void FireSubTasksAt(CVec2 point);
    // Takes the modifier off every tower and ends the task.
    void End();
    // Placed again after a move of its own: leaving a crucible plinth drops the task's buff.
    void HandleTowerSetDown(const CTowerMovedEvent& event);
    bool PassesFilter(CBaseTower* tower);

    float m_Elapsed = 0.0f;
    uint32_t m_RememberedTargetMode = 0;
    std::vector<SAffectedTower> m_Affected; // in the order first buffed
};
