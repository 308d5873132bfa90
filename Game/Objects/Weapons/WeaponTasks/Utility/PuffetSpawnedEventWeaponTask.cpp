/*
 * Launches the sub-tasks at newly spawned puffets for a limited time. FireAt subscribes to the
 * spawn event and prepares one set of children, HandleEvent launches clones of that set at the
 * puffet that spawned, and Process counts the time down and terminates the task. Spawns from
 * before FireAt are not made up for.
 */
#include "Game/Objects/Weapons/WeaponTasks/Utility/PuffetSpawnedEventWeaponTask.h"

#include "BaseApplication/GameTime.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

// The observer base starts fresh instead of being copied, so a clone has no subscription until its
// own FireAt runs.
CPuffetSpawnedEventWeaponTask::CPuffetSpawnedEventWeaponTask(const CPuffetSpawnedEventWeaponTask& source)
    : CWeaponTask(source), CObserver<CPuffetSpawnedEvent>(), Duration(source.Duration)
{
}

std::unique_ptr<CWeaponTask> CPuffetSpawnedEventWeaponTask::Clone() const
{
    return std::make_unique<CPuffetSpawnedEventWeaponTask>(*this);
}

void CPuffetSpawnedEventWeaponTask::FireAt(CPuffet* /*target*/, CVec2 /*position*/, CVec2 /*direction*/)
{
    if (m_Started)
        return;
    m_Started = true;
    if (CGameSystemPointers* registry = GetSystemPointers())
        Subscribe(registry->m_pEventManager);
    // These children serve as templates: HandleEvent launches clones of them, which leaves the set
    // ready for the next spawn.
    m_PreparedSubTasks = MakeChildTasks(*this);
    for (std::unique_ptr<CWeaponTask>& child : m_PreparedSubTasks)
        child->SetSystemPointers(GetSystemPointers());
}

void CPuffetSpawnedEventWeaponTask::HandleEvent(CPuffetSpawnedEvent* event)
{
    // A spawn reported after the time ran out launches nothing.
    if (IsTerminated())
        return;
    // GetTargetPtr gives out this field's address, so it is set before the launches and cleared
    // after them, when the puffet may soon be gone.
    m_pCurrentTarget = event->Puffet;
    if (m_Started && m_pCurrentTarget && !m_pCurrentTarget->Popped)
        for (const std::unique_ptr<CWeaponTask>& child : m_PreparedSubTasks)
            LaunchChildClone(*this, *child, m_pCurrentTarget, m_pCurrentTarget->Position(), {0.0f, 0.0f});
    m_pCurrentTarget = nullptr;
}

void CPuffetSpawnedEventWeaponTask::Process(const GameTime& time)
{
    if (!m_Started || IsTerminated())
        return;
    // With Duration 1.0 and steps of 0.4 s the value runs 0.6, 0.2, -0.2, and the third call ends
    // the task.
    Duration -= time.deltaSeconds;
    if (Duration <= 0.0f)
        Terminate();
}

void CPuffetSpawnedEventWeaponTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    context.Reader->Read(Duration, "Duration");
}
