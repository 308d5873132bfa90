#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Utilities/Logger.h"

void CMissingTaskKinds::Report(uint32_t taskType)
{
    if (taskType < m_Logged.size())
    {
        if (m_Logged.test(taskType))
            return;
        m_Logged.set(taskType);
    }
    SKY_LOG("%s: no task kind for type %u (%s); the node makes no task", m_Definition.c_str(), taskType,
            taskType < TaskType::Count ? TaskType::Names[taskType] : "unknown");
}

CWeaponTaskKinds::CWeaponTaskKinds()
{
    for (uint32_t type = 0; type < TaskType::Count; ++type)
        m_Kinds[type].Name = TaskType::Names[type];
}

CWeaponTaskKinds& CWeaponTaskKinds::Get()
{
    static CWeaponTaskKinds kinds = []
    {
        CWeaponTaskKinds made;
        RegisterWeaponTaskFamilies(made);
        return made;
    }();
    return kinds;
}

const SWeaponTaskKind* CWeaponTaskKinds::Find(uint32_t taskType) const
{
    if (taskType >= m_Kinds.size() || !m_Kinds[taskType].Make)
        return nullptr;
    return &m_Kinds[taskType];
}

std::unique_ptr<CWeaponTask> CWeaponTaskKinds::MakeTask(uint32_t taskType,
                                                        const SWeaponTaskReadContext& context,
                                                        CMissingTaskKinds& missing) const
{
    const SWeaponTaskKind* kind = Find(taskType);
    if (!kind)
    {
        missing.Report(taskType);
        return nullptr;
    }
    std::unique_ptr<CWeaponTask> task = kind->Make(context);
    if (!task)
        return nullptr;
    task->m_TaskType = taskType;
    if (kind->ReadKeys)
        kind->ReadKeys(*task, context);
    return task;
}

void CWeaponTaskKinds::ReadKeys(CWeaponTask& task, const SWeaponTaskReadContext& context) const
{
    if (const SWeaponTaskKind* kind = Find(task.m_TaskType); kind && kind->ReadKeys)
        kind->ReadKeys(task, context);
}

SWeaponTaskKind CWeaponTaskKinds::Register(uint32_t taskType, SWeaponTaskKind::tMake make,
                                           SWeaponTaskKind::tReadKeys readKeys)
{
    if (taskType >= m_Kinds.size())
    {
        SKY_LOG("Task type %u is past the task-type names; not registered", taskType);
        return {};
    }
    const SWeaponTaskKind previous = m_Kinds[taskType];
    m_Kinds[taskType].Make = make;
    m_Kinds[taskType].ReadKeys = readKeys;
    return previous;
}

void CWeaponTaskKinds::Restore(uint32_t taskType, const SWeaponTaskKind& kind)
{
    if (taskType < m_Kinds.size())
        m_Kinds[taskType] = kind;
}
