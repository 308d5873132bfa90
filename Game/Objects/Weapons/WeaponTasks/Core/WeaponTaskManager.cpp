#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"

#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskOwner.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/ApplyTowerModifierTask.h"
#include "Game/Registry/GameSystemPointers.h"

#include <algorithm>

CWeaponTaskManager::~CWeaponTaskManager()
{
    Clear();
    for (CWeaponTask* task : m_Pending)
        delete task;
}

void CWeaponTaskManager::Add(CWeaponTask* task)
{
    if (!task)
        return;
    if (CWeaponTaskOwner* weapon = task->GetWeaponOwner())
        weapon->AddLiveTask(task);
    (m_Updating ? m_Pending : Objects).push_back(task);
    // Only the tower-modifier kind makes these tasks: its tag finds them without a cast.
    if (task->m_TaskType == TaskType::TowerModifier)
        (m_Updating ? m_PendingAuras : m_Auras).push_back(static_cast<CApplyTowerModifierTask*>(task));
}

void CWeaponTaskManager::Remove(CWeaponTask* task)
{
    if (!task)
        return;
    if (m_Updating)
    {
        task->Terminate();
        return;
    }
    const auto found = std::find(Objects.begin(), Objects.end(), task);
    if (found == Objects.end())
        return;
    if (CWeaponTaskOwner* weapon = task->GetWeaponOwner())
        weapon->ForgetLiveTask(task);
    Objects.erase(found);
    if (task->m_TaskType == TaskType::TowerModifier)
        std::erase(m_Auras, task);
}

void CWeaponTaskManager::Clear()
{
    for (CWeaponTask* task : Objects)
        delete task;
    Objects.clear();
    m_Auras.clear();
}

void CWeaponTaskManager::Process(const GameTime& time)
{
    // The tasks that hits and timers start come from the pool too.
    const CBlockPool::CUse pooled(&m_Pool);
    // Tasks found terminated are deleted after the walk, so that every entry stays valid for
    // the searches live tasks make while they run. The tasks live apart on the heap: each is
    // asked for some places ahead of its turn, so that the waits for them overlap.
    constexpr size_t TasksAhead = 6;
    m_Updating = true;
    m_Finished.clear();
    for (size_t index = 0; index < Objects.size(); ++index)
    {
        if (index + TasksAhead < Objects.size())
            Objects[index + TasksAhead]->Prefetch();
        if (Objects[index]->IsTerminated())
            m_Finished.push_back(index);
        else
            Objects[index]->Process(time);
    }
    m_Updating = false;
    DeleteFinished();
    Objects.insert(Objects.end(), m_Pending.begin(), m_Pending.end());
    m_Pending.clear();
    m_Auras.insert(m_Auras.end(), m_PendingAuras.begin(), m_PendingAuras.end());
    m_PendingAuras.clear();
}

void CWeaponTaskManager::DeleteFinished()
{
    size_t kept = 0;
    size_t finished = 0;
    for (size_t index = 0; index < Objects.size(); ++index)
    {
        CWeaponTask* task = Objects[index];
        if (finished < m_Finished.size() && m_Finished[finished] == index)
        {
            ++finished;
            Delete(task);
            continue;
        }
        Objects[kept++] = task;
    }
    Objects.resize(kept);
}

void CWeaponTaskManager::Delete(CWeaponTask* task)
{
    if (task->m_TaskType == TaskType::TowerModifier)
        std::erase(m_Auras, task);
    delete task;
}

void CWeaponTaskManager::Draw()
{
    for (CWeaponTask* task : Objects)
        task->DrawTask();
}

void CWeaponTaskManager::DrawLayer(uint32_t layers)
{
    for (auto task = Objects.rbegin(); task != Objects.rend(); ++task)
        if (((*task)->m_DrawLayers & layers) != 0)
            (*task)->DrawTask();
}

void CWeaponTaskManager::ReleaseDeadTargets()
{
    const CPuffetManager* puffets = SystemPointers ? SystemPointers->m_pPuffetManager : nullptr;
    if (!puffets)
        return;
    for (CWeaponTask* task : Objects)
        if (!task->IsTerminated())
            if (CPuffet** target = task->GetTargetPtr())
                puffets->ForgetIfGone(*target);
}

void CWeaponTaskManager::GetTasksOfTypeInRange(uint32_t taskType, CVec2 point, std::vector<CWeaponTask*>& out,
                                               float radius) const
{
    const float radiusSquared = radius * radius;
    for (CWeaponTask* task : Objects)
    {
        if (task->m_TaskType != taskType)
            continue;
        const CVec2 offset = task->GetXY() - point;
        if (offset.x * offset.x + offset.y * offset.y <= radiusSquared)
            out.push_back(task);
    }
}
