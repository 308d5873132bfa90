#pragma once

#include "Game/Managers/PuffetManagerGrid.h"
#include "Game/Objects/TargetingFilter.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPuffet;
class CPuffetManager;
class CWeaponTask;

// What the kinds that fire children share: making the children from the task tree, launching
// them, and asking the puffet manager with a filter of their own.

// The enabled children of a live task from its place in the tree; empty without a factory.
std::vector<std::unique_ptr<CWeaponTask>> MakeChildTasks(const CWeaponTask& parent);

// Hands the child the parent's modifiers, camo answer, weapon and tower, gives it to the task
// manager and fires it. Without a task manager the child is logged and dropped.
void LaunchChildTask(const CWeaponTask& parent, std::unique_ptr<CWeaponTask> child, CPuffet* target,
                     CVec2 position, CVec2 direction);
// Launches a clone of a child template (the template stays with the caller).
void LaunchChildClone(const CWeaponTask& parent, const CWeaponTask& child, CPuffet* target, CVec2 position,
                      CVec2 direction);

// The targeting filter of the definition the task was made from (empty when there is none);
// with honourCamo, camo is excluded when the task cannot target it.
CPuffetTargetingFilter MakeWeaponTaskFilter(const CWeaponTask& task, bool honourCamo);
// The same into a filter the caller keeps, reusing its storage.
void SetWeaponTaskFilter(CPuffetTargetingFilter& filter, const CWeaponTask& task, bool honourCamo);

// Puffets below "VAZI" remember the last ids that hit them.
bool KeepsHitIds(const CPuffet& puffet);

// The registry's puffet manager with a filter of the caller's for one scope; the manager's own
// filter comes back at the end. Null manager when the task has no registry or none is set.
class CScopedPuffetQuery
{
public:
    // With the manager's own filter.
    explicit CScopedPuffetQuery(const CWeaponTask& task);
    CScopedPuffetQuery(const CWeaponTask& task, CTargetingFilter& filter);
    ~CScopedPuffetQuery();
    CScopedPuffetQuery(const CScopedPuffetQuery&) = delete;
    CScopedPuffetQuery& operator=(const CScopedPuffetQuery&) = delete;

    CPuffetManager* Manager() const { return m_pManager; }
    // The puffets whose bodies touch the circle of radius around the point and pass the filter,
    // in the manager's order.
    std::vector<CPuffet*> Near(CVec2 point, float radius) const;
    // The same into a vector the caller keeps (emptied first), reusing its storage.
    void Near(CVec2 point, float radius, std::vector<CPuffet*>& found) const;
    // Near's puffets before the filter, in the same order (emptied first): a search that settles
    // on one asks Accepts about those it would take, so that it reads few of the puffets.
    void CandidatesNear(CVec2 point, float radius, std::vector<CPuffetGridIndex::SEntry>& candidates) const;
    // Whether Near would list the puffet.
    bool Accepts(const CPuffet& puffet) const;

private:
    CPuffetManager* m_pManager = nullptr;
};
