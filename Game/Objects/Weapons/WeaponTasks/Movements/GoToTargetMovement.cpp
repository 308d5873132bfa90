/*
 * Flies a task in a straight line to a stored point, not to a puffet, so a target that moves on
 * after launch is not followed. Start takes the point from the target, Process steps towards it
 * each frame and terminates the task on arrival, and ResetTarget aims at another puffet after a
 * hit. They share m_Goal, which changes only when there is a new puffet to take it from.
 */
#include "Game/Objects/Weapons/WeaponTasks/Movements/GoToTargetMovement.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/SeekingCandidates.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

CGoToTargetMovement::CGoToTargetMovement() : CWeaponTaskMovement(MovementType::GoToTarget) {}

std::unique_ptr<CWeaponTaskMovement> CGoToTargetMovement::Clone() const
{
    return std::make_unique<CGoToTargetMovement>(*this);
}

void CGoToTargetMovement::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    {
        CScaledMovementKeys scaled{reader};
        reader.Read(m_Speed, "Speed");
        reader.Read(m_NextTargetRange, "NextTargetRange");
    }
    reader.Read(m_DestroyWhenNoTarget, "DestroyWhenNoTarget");
}

void CGoToTargetMovement::Start(CWeaponTask* task, CPuffet* target, const CVec2& position,
                                const CVec2& direction)
{
    CWeaponTaskMovement::Start(task, target, position, direction);
    if (target)
        m_Goal = target->Position();
}

void CGoToTargetMovement::Process(const GameTime& time)
{
    if (!m_pTask)
        return;
    if (m_pTask->IsTerminated())
    {
        // Forgetting the ended task makes later calls return at the first check.
        m_pTask = nullptr;
        return;
    }
    const CVec2 position = m_pTask->GetXY();
    const CVec2 toGoal = m_Goal - position;
    // Tested before the step, so a task that lands on the goal in this frame ends in the next
    // Process call.
    if (toGoal.LengthSquared() <= ArrivalDistanceSquared)
    {
        m_pTask->OnMovementEnd();
        m_pTask->Terminate();
        return;
    }
    const CVec2 heading = toGoal.GetUnitOrZero();
    // With the goal 3 units ahead and a step of 5, goal minus next points 2 units back along the
    // heading. The dot product is then -2 and the task is put on the goal.
    const CVec2 next = position + heading * (m_Speed * time.deltaSeconds);
    // A step past the goal stops on it.
    m_pTask->SetXY((m_Goal - next).Dot(heading) < 0.0f ? m_Goal : next);
}

// The nearest unhit puffet around the task becomes the goal; the puffet just hit never does,
// even before the puffet manager has written the hit into its memory.
void CGoToTargetMovement::ResetTarget(CPuffet* hit)
{
    if (!hit || !HasLiveTask())
        return;
    CPuffetTargetingFilter unfiltered;
    const CScopedPuffetQuery query(*m_pTask, unfiltered);
    if (!query.Manager())
        return;
    const CVec2 position = m_pTask->GetXY();
    const CPuffet* nearest = nullptr;
    // Stands for "none yet"; the strict comparison below keeps the earlier of two equally near
    // candidates.
    float nearestSquared = 1e37f;
    for (const CPuffet* candidate : query.Near(position, m_NextTargetRange))
    {
        if (candidate == hit || !IsSeekablePuffet(*candidate) || TaskHasHit(*m_pTask, *candidate))
            continue;
        const float squared = (candidate->Position() - position).LengthSquared();
        if (squared < nearestSquared)
        {
            nearest = candidate;
            nearestSquared = squared;
        }
    }
    // Only the position is copied, so the puffet may leave play later without harm here. With none
    // found and m_DestroyWhenNoTarget off, the old goal stays and the task flies on to it.
    if (nearest)
        m_Goal = nearest->Position();
    else if (m_DestroyWhenNoTarget)
        m_pTask->Terminate();
}
