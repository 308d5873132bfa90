#pragma once

#include "Utilities/BlockPool.h"

#include <vector>

class CWeapon;
class CWeaponTask;

// A weapon as its tasks meet it: it keeps the list of its live tasks and, when it goes, takes
// itself out of each of them, so that no task keeps a dead weapon. The weapon derives from it
// and names itself at construction.
class CWeaponTaskOwner
{
public:
    // Added to with every task the weapon fires: the list grows in the thread's block pool.
    using tLiveTasks = std::vector<CWeaponTask*, TBlockPoolAllocator<CWeaponTask*>>;

    explicit CWeaponTaskOwner(CWeapon* weapon) : m_pWeapon(weapon) {}
    virtual ~CWeaponTaskOwner();
    CWeaponTaskOwner(const CWeaponTaskOwner&) = delete;
    CWeaponTaskOwner& operator=(const CWeaponTaskOwner&) = delete;

    void AddLiveTask(CWeaponTask* task) { m_LiveTasks.push_back(task); }
    // Forgets the first entry of the task, if any.
    void ForgetLiveTask(CWeaponTask* task);
    const tLiveTasks& GetLiveTasks() const { return m_LiveTasks; }
    CWeapon* GetWeapon() const { return m_pWeapon; }

private:
    CWeapon* const m_pWeapon;
    tLiveTasks m_LiveTasks;
};
