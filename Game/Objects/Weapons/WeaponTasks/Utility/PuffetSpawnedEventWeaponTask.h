#pragma once

#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <memory>
#include <vector>

struct SWeaponTaskReadContext;

// Fires its sub-tasks at every puffet that spawns during "Duration" seconds after it was fired
// ("PuffetSpawnedEvent").
class CPuffetSpawnedEventWeaponTask : public CWeaponTask, public CObserver<CPuffetSpawnedEvent>
{
public:
    using CWeaponTask::CWeaponTask;
    // A clone keeps the duration; it has not started and prepared nothing.
    CPuffetSpawnedEventWeaponTask(const CPuffetSpawnedEventWeaponTask& source);

    std::unique_ptr<CWeaponTask> Clone() const override;
    // Only the first call acts: it starts listening and prepares the sub-tasks.
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    CPuffet** GetTargetPtr() override { return &m_pCurrentTarget; }
    using CObserver<CPuffetSpawnedEvent>::HandleEvent;
    void HandleEvent(CPuffetSpawnedEvent* event) override;
    void ReadKeys(const SWeaponTaskReadContext& context);

    bool IsStarted() const { return m_Started; }

    float Duration = 0.0f; // seconds left once started

private:
    bool m_Started = false;
    CPuffet* m_pCurrentTarget = nullptr; // not owned; set only while the event is handled
    std::vector<std::unique_ptr<CWeaponTask>> m_PreparedSubTasks;
};
