/*
 * Moves a task in a straight line, with optional bouncing, slowing and a limit on the distance
 * flown. Start settles the position, the unit direction and the modified cut-off; Process then
 * takes one step per frame, adds it to the distance and ends the movement at the limit. Both use
 * FindBounceBounds and BounceCoordinate to keep the task inside the play area.
 */
#include "Game/Objects/Weapons/WeaponTasks/Movements/ForwardMovement.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/MovementKeys.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

namespace
{
// Pulls a coordinate back to the nearer edge when it lies outside [low, high]; reports a bounce.
bool BounceCoordinate(float& value, float low, float high)
{
    // A value exactly on an edge is no bounce. With a low edge of 5, a value of 3 becomes 5 and
    // reports true, while 5 itself reports false, so a task put back on the edge does not turn
    // round twice.
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
    else
        return false;
    return true;
}
} // namespace

CForwardMovement::CForwardMovement() : CWeaponTaskMovement(MovementType::Forward) {}

std::unique_ptr<CWeaponTaskMovement> CForwardMovement::Clone() const
{
    return std::make_unique<CForwardMovement>(*this);
}

void CForwardMovement::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    {
        // Keys read while this object lives are scaled; the block ends it before the plain factors
        // and flags are read.
        CScaledMovementKeys scaled{reader};
        reader.Read(m_Speed, "Speed");
        reader.ReadIfPresent(m_CutOffDistance, "CutOffDistance");
    }
    reader.ReadIfPresent(m_SpeedDecay, "SpeedDecay");
    reader.ReadIfPresent(m_KeepOnScreen, "KeepOnScreen");
    reader.ReadIfPresent(m_KeepOnScreenBuffer, "KeepOnScreenBuffer");
    reader.ReadIfPresent(m_TerminateOnCutOffEnd, "TerminateOnCutOffEnd");
    if (ReadMovementPoint(reader, m_Direction, "Direction"))
        m_HasFixedDirection = true;
}

std::optional<SPlayArea> CForwardMovement::FindBounceBounds() const
{
    // Uses m_pTask unchecked, so callers make sure there is a task first.
    const CGameSystemPointers* registry = m_pTask->GetSystemPointers();
    if (!registry)
        return std::nullopt;
    const CBaseTower* tower = m_pTask->GetTower();
    // A task without a tower counts as the first player's.
    const size_t player = tower && tower->m_PlayerSlot == 1 ? 1 : 0;
    SPlayArea area;
    // In split co-op each player keeps to the half of their side.
    if (registry->m_pPlayAreas[player])
        area = *registry->m_pPlayAreas[player];
    else if (registry->m_pMap)
        area = registry->m_pMap->GetLoadedPlayArea();
    else
        return std::nullopt;
    // A buffer of 5 turns an area from 0 to 100 into 5 to 95.
    area.MinX += m_KeepOnScreenBuffer;
    area.MaxX -= m_KeepOnScreenBuffer;
    area.MinY += m_KeepOnScreenBuffer;
    area.MaxY -= m_KeepOnScreenBuffer;
    return area;
}

void CForwardMovement::Start(CWeaponTask* task, CPuffet* target, const CVec2& position,
                             const CVec2& direction)
{
    CWeaponTaskMovement::Start(task, target, position, direction);
    if (!task)
        return;
    CVec2 start = position;
    if (m_KeepOnScreen)
        if (const std::optional<SPlayArea> bounds = FindBounceBounds())
        {
            // The result is ignored: a start outside the area is pulled in without turning the
            // flight.
            BounceCoordinate(start.x, bounds->MinX, bounds->MaxX);
            BounceCoordinate(start.y, bounds->MinY, bounds->MaxY);
        }
    if (!m_HasFixedDirection)
        m_Direction = direction;
    // Unit length makes m_Speed the real speed, also for a "Direction" such as [3, 4]. A zero
    // direction stays zero, and the task stands still.
    m_Direction = m_Direction.GetUnitOrZero();
    task->SetXY(start);
    task->SetDirection(m_Direction);
    m_CutOffDistance = task->m_ModifierStack.ModifyProjectileCutOff(m_CutOffDistance);
}

void CForwardMovement::Process(const GameTime& time)
{
    if (!HasLiveTask())
        return;
    // Kept in a local, so the modifier acts on the base speed each frame and does not build up in
    // m_Speed.
    const float speed = m_pTask->m_ModifierStack.ModifyProjectileSpeed(m_Speed);
    const CVec2 step = m_Direction * (speed * time.deltaSeconds);
    CVec2 next = m_pTask->GetXY() + step;
    if (m_KeepOnScreen)
        if (const std::optional<SPlayArea> bounds = FindBounceBounds())
        {
            // The new direction shows from the next frame on.
            if (BounceCoordinate(next.x, bounds->MinX, bounds->MaxX))
                m_Direction.x = -m_Direction.x;
            // The axes are tested separately, so a task that hits a corner turns back on both.
            if (BounceCoordinate(next.y, bounds->MinY, bounds->MaxY))
                m_Direction.y = -m_Direction.y;
        }
    m_pTask->SetXY(next);
    // Counts the full step even when a bounce shortened the move.
    m_DistanceTravelled += step.Length();
    // Tested after the move, so the flight can overshoot by part of a step: with a limit of 30 and
    // steps of 8 it ends at 32.
    if (m_CutOffDistance > 0.0f && m_DistanceTravelled >= m_CutOffDistance)
    {
        m_pTask->OnMovementEnd();
        if (m_TerminateOnCutOffEnd)
            m_pTask->Terminate();
    }
    // Applied after the move, so the first step has full speed: 100 with a decay of 0.9 runs 100,
    // 90, 81. It acts per frame, whatever the frame's length.
    m_Speed *= m_SpeedDecay;
}
