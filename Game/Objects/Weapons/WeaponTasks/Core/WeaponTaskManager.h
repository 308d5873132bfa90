#pragma once

#include "Game/Managers/ObjectManager.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Math/Vec2.h"
#include "Utilities/BlockPool.h"

#include <cstdint>
#include <vector>

class CApplyTowerModifierTask;

// Owns every live weapon task: processes each once per frame, draws them by layer and deletes
// them on the pass after they terminate. Tasks added during a pass wait for the next one. Fired
// tasks come from the manager's block pool, where the finished ones leave their memory.
// Main thread only.
class CWeaponTaskManager : public ObjectManager<CWeaponTask*>
{
public:
    ~CWeaponTaskManager() override;

    // The task's weapon records it; during a pass the task waits in the pending list.
    void Add(CWeaponTask* task) override;
    // During a pass only terminates the task (a later pass deletes it); otherwise takes it out
    // undeleted and the caller owns it again.
    void Remove(CWeaponTask* task) override;
    // Deletes every listed task; the pending list is left alone.
    void Clear() override;
    void Process(const GameTime& time) override;
    // Every task in list order, whatever its layers.
    void Draw() override;
    // The tasks sharing a layer bit, last added first; terminated ones too until deleted.
    void DrawLayer(uint32_t layers);
    // Clears every live task's target that has popped, escaped or is about to be replaced.
    void ReleaseDeadTargets();
    // Appends the tasks of the type within radius of the point (terminated ones too), in order.
    void GetTasksOfTypeInRange(uint32_t taskType, CVec2 point, std::vector<CWeaponTask*>& out,
                               float radius) const;

    bool IsUpdating() const { return m_Updating; }
    CBlockPool& GetPool() { return m_Pool; }
    const std::vector<CWeaponTask*>& GetPending() const { return m_Pending; }
    // The tower-modifier tasks among the listed and among the pending tasks, in the lists' order:
    // the tower manager rebuilds aura levels from these alone.
    const std::vector<CApplyTowerModifierTask*>& GetAuras() const { return m_Auras; }
    const std::vector<CApplyTowerModifierTask*>& GetPendingAuras() const { return m_PendingAuras; }

private:
    void DeleteFinished();
    // Deletes a listed task, which leaves the auras too.
    void Delete(CWeaponTask* task);

    // Declared first, so that it goes after the other members (a block may outlive it).
    CBlockPool m_Pool;
    std::vector<CWeaponTask*> m_Pending;
    std::vector<CApplyTowerModifierTask*> m_Auras;
    std::vector<CApplyTowerModifierTask*> m_PendingAuras;
    std::vector<size_t> m_Finished; // indices of this pass's terminated tasks
    bool m_Updating = false;
};
