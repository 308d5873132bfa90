/*
 * Gives weapon tasks their shared means of making and launching children, and of finding puffets.
 * A child goes from MakeChildTasks or a clone to LaunchChildTask, which hands it to the task
 * manager and fires it. For targets, a task builds a filter from its definition and holds a
 * CScopedPuffetQuery, which keeps that filter set on the puffet manager for as long as the query
 * lives.
 */
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/Logger.h"

std::vector<std::unique_ptr<CWeaponTask>> MakeChildTasks(const CWeaponTask& parent)
{
    CWeaponFactory* factory = parent.GetWeaponFactory();
    return factory ? factory->CreateSubTasks(parent) : std::vector<std::unique_ptr<CWeaponTask>>{};
}

void LaunchChildTask(const CWeaponTask& parent, std::unique_ptr<CWeaponTask> child, CPuffet* target,
                     CVec2 position, CVec2 direction)
{
    CGameSystemPointers* pointers = parent.GetSystemPointers();
    CWeaponTaskManager* manager = pointers ? pointers->m_pWeaponTaskManager : nullptr;
    if (!manager)
    {
        SKY_LOG("a child task of type %u has no task manager to run in and is dropped", child->m_TaskType);
        return;
    }
    // The order matters: the child receives the parent's base data and is handed to the manager
    // before FireAt, which may already need its tower or registry, or end it.
    parent.CopyBaseTo(child.get());
    CWeaponTask* launched = child.release();
    manager->Add(launched);
    launched->FireAt(target, position, direction);
}

void LaunchChildClone(const CWeaponTask& parent, const CWeaponTask& child, CPuffet* target, CVec2 position,
                      CVec2 direction)
{
    LaunchChildTask(parent, child.Clone(), target, position, direction);
}

CPuffetTargetingFilter MakeWeaponTaskFilter(const CWeaponTask& task, bool honourCamo)
{
    CPuffetTargetingFilter filter;
    SetWeaponTaskFilter(filter, task, honourCamo);
    return filter;
}

void SetWeaponTaskFilter(CPuffetTargetingFilter& filter, const CWeaponTask& task, bool honourCamo)
{
    CWeaponFactory* factory = task.GetWeaponFactory();
    // The filter is replaced or cleared, so rules it held before do not survive; the camo rule is
    // added afterwards, or the assignment would erase it.
    if (const SWeaponInfo* definition = factory ? factory->FindTaskDefinition(task) : nullptr)
        filter = definition->TargetingFilter;
    else
        filter.Clear();
    if (honourCamo && !task.CanTargetCamo())
        filter.AddRule(CTargetingFilter::FLAG_RULES,
                       {CPuffetTargetingFilter::STATUS_EFFECTS, StatusEffect::Camo, 1});
}

bool KeepsHitIds(const CPuffet& puffet)
{
    // This depends on the order of the PuffetType values: a type inserted before VAZI is included
    // as well.
    return puffet.GetType() < PuffetType::VAZI;
}

CScopedPuffetQuery::CScopedPuffetQuery(const CWeaponTask& task)
{
    if (CGameSystemPointers* pointers = task.GetSystemPointers())
        m_pManager = pointers->m_pPuffetManager;
}

CScopedPuffetQuery::CScopedPuffetQuery(const CWeaponTask& task, CTargetingFilter& filter)
    : CScopedPuffetQuery(task)
{
    // The manager receives a pointer to the filter, so the filter must outlive the query.
    if (m_pManager)
        m_pManager->SetFilter(&filter);
}

CScopedPuffetQuery::~CScopedPuffetQuery()
{
    // This sets no filter rather than restoring an earlier one, so a query that ends inside
    // another's scope leaves the outer one unfiltered.
    if (m_pManager)
        m_pManager->SetFilter(nullptr);
}

std::vector<CPuffet*> CScopedPuffetQuery::Near(CVec2 point, float radius) const
{
    std::vector<CPuffet*> found;
    Near(point, radius, found);
    return found;
}

void CScopedPuffetQuery::Near(CVec2 point, float radius, std::vector<CPuffet*>& found) const
{
    // Clearing first means that without a manager the caller gets an empty list, not old results.
    found.clear();
    if (m_pManager)
        m_pManager->GetPuffetsNear(found, point.x, point.y, radius);
}

void CScopedPuffetQuery::CandidatesNear(CVec2 point, float radius,
                                        std::vector<CPuffetGridIndex::SEntry>& candidates) const
{
    candidates.clear();
    if (m_pManager)
        m_pManager->GetCandidatesNear(candidates, point.x, point.y, radius);
}

bool CScopedPuffetQuery::Accepts(const CPuffet& puffet) const
{
    // Without a manager no puffet is accepted.
    return m_pManager && m_pManager->IsAcceptable(puffet);
}
