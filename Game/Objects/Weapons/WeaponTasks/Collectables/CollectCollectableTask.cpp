/*
 * Runs a pickup through one cycle of claim, wait, pull and collect. FireAt fixes the goal,
 * searches around it and claims a collectable, or ends the task at once when none qualifies.
 * Process then finds the claim again by serial, waits out CollectionDelay and steps the
 * collectable toward the goal until MoveCollectable reports arrival, when CollectTarget pays out
 * and the task ends. Only the serial is kept between frames, not a pointer, because the claimed
 * task can end in the meantime.
 */
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectCollectableTask.h"

#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

namespace
{
CWeaponTaskManager* CollectorTaskManager(const CWeaponTask& task)
{
    CGameSystemPointers* registry = task.GetSystemPointers();
    return registry ? registry->m_pWeaponTaskManager : nullptr;
}

CCollectableTask* FindCollectableBySerial(const std::vector<CWeaponTask*>& tasks, uint64_t serial)
{
    // The type is tested before the cast, since the list can hold other kinds of task.
    for (CWeaponTask* task : tasks)
        if (task->m_TaskType == TaskType::Collectable &&
            static_cast<CCollectableTask*>(task)->GetSerial() == serial)
            return static_cast<CCollectableTask*>(task);
    return nullptr;
}
} // namespace

void CCollectCollectableTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    // An upgrade may leave out Speed or Range and so keep the value it had.
    if (context.Mode == eTaskReadMode::New)
    {
        reader.Read(Speed, "Speed");
        reader.Read(Range, "Range");
    }
    else
    {
        reader.ReadIfPresent(Speed, "Speed");
        reader.ReadIfPresent(Range, "Range");
    }
    reader.ReadIfPresent(EnableSlots, "EnableSlots");
    reader.ReadIfPresent(AnimateOnCollection, "AnimateOnCollection");
    reader.ReadIfPresent(CollectionDelay, "CollectionDelay");
}

std::unique_ptr<CWeaponTask> CCollectCollectableTask::Clone() const
{
    return std::make_unique<CCollectCollectableTask>(*this);
}

void CCollectCollectableTask::FireAt(CPuffet* /*target*/, CVec2 position, CVec2 /*direction*/)
{
    // FindCollectable searches around GetXY, so the task must stand at the goal before it runs.
    m_Goal = GetTower() ? GetTower()->GetXY() : position;
    SetXY(m_Goal);
    CCollectableTask* found = FindCollectable();
    if (!found)
    {
        Terminate();
        return;
    }
    found->Claim();
    m_ClaimedSerial = found->GetSerial();
}

CCollectableTask* CCollectCollectableTask::FindCollectable() const
{
    CWeaponTaskManager* manager = CollectorTaskManager(*this);
    if (!manager)
        return nullptr;
    std::vector<CWeaponTask*> inRange;
    manager->GetTasksOfTypeInRange(TaskType::Collectable, GetXY(), inRange, Range);
    // The first match in the manager's order wins, which need not be the nearest.
    for (CWeaponTask* task : inRange)
        if (auto* collectable = static_cast<CCollectableTask*>(task);
            collectable->CanCollect() && !collectable->ClickOnly)
            return collectable;
    return nullptr;
}

CCollectableTask* CCollectCollectableTask::FindClaimed() const
{
    CWeaponTaskManager* manager = CollectorTaskManager(*this);
    // Serials start at 1, so 0 can mean no claim. Both of the manager's lists are searched, and a
    // collectable that is still listed but already terminated counts as gone.
    if (m_ClaimedSerial == 0 || !manager)
        return nullptr;
    CCollectableTask* claimed = FindCollectableBySerial(manager->GetObjects(), m_ClaimedSerial);
    if (!claimed)
        claimed = FindCollectableBySerial(manager->GetPending(), m_ClaimedSerial);
    return claimed && !claimed->IsTerminated() ? claimed : nullptr;
}

void CCollectCollectableTask::Process(const GameTime& time)
{
    if (IsTerminated())
        return;
    CCollectableTask* claimed = FindClaimed();
    if (!claimed)
    {
        Terminate();
        return;
    }
    m_DelayTimer += time.deltaSeconds;
    // With a delay of 0.5 and frames of 0.2 seconds the timer reads 0.2, 0.4 and 0.6, so the pull
    // starts on the third frame, with a full step.
    if (m_DelayTimer < CollectionDelay)
        return;
    // The collectable's own movement is switched off, or it would go on steering against the pull.
    claimed->MovementActive = false;
    if (!MoveCollectable(*claimed, time.deltaSeconds))
        return;
    CollectTarget(*claimed);
    Terminate();
}

bool CCollectCollectableTask::MoveCollectable(CCollectableTask& collectable, float seconds) const
{
    const CVec2 offset = m_Goal - collectable.GetXY();
    const float length = offset.Length();
    // A collectable already at the goal has length 0. Its zero offset then serves as the heading,
    // which avoids a division by zero, and the distance test reports arrival.
    const CVec2 heading = length > 0.0f ? offset / length : offset;
    const CVec2 moved = collectable.GetXY() + heading * (Speed * seconds);
    const CVec2 left = m_Goal - moved;
    // A negative dot product means the step passed the goal. At Speed 100 and 0.1 seconds a step
    // is 10: from 15 away it leaves 5 and goes on, and the next one lands 5 beyond and is set back
    // to the goal.
    const bool arrived = left.x * left.x + left.y * left.y <= ArrivalDistance * ArrivalDistance ||
                         left.x * heading.x + left.y * heading.y < 0.0f;
    collectable.SetXY(arrived ? m_Goal : moved);
    return arrived;
}

void CCollectCollectableTask::CollectTarget(CCollectableTask& collectable)
{
    collectable.Collect();
    CBaseTower* tower = GetTower();
    if (!tower)
        return;
    if (AnimateOnCollection)
        tower->StartFireAnimation();
    CGameSystemPointers* registry = GetSystemPointers();
    const CRoundManager* rounds = registry ? registry->m_pRoundManager : nullptr;
    if (!rounds || !rounds->IsRoundRunning())
        return;
    // An index for which the tower returns no slot is skipped.
    for (uint32_t index : EnableSlots)
        if (CWeaponSlot* slot = tower->GetWeaponSlot(index))
            slot->SetEnabled(true);
}

void CCollectCollectableTask::Terminate()
{
    CWeaponTask::Terminate();
    m_ClaimedSerial = 0;
}
