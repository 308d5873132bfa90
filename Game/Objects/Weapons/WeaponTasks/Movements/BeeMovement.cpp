/*
 * Steers a task at one puffet, pins it there after the hit, and brings it back to where it first
 * started. Process moves the task according to the state, while ResetTarget and LoseTarget, called
 * from outside it, switch the state to holding and returning. Reaching home gives a shot back to
 * the weapon and ends the task.
 */
#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/BeeMovements.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

namespace
{
// Clinging to its puffet, the bee faces down the screen.
const CVec2 LoyalBeeHoldingDirection{0.0f, 1.0f};
} // namespace

CBeeMovement::CBeeMovement() : CBeeMovementBase(MovementType::BeeMovement) {}

std::unique_ptr<CWeaponTaskMovement> CBeeMovement::Clone() const
{
    return std::make_unique<CBeeMovement>(*this);
}

void CBeeMovement::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    CScaledMovementKeys scaled{reader};
    reader.Read(m_Speed, "Speed");
    reader.Read(m_ReturnSpeed, "ReturnSpeed");
}

void CBeeMovement::Start(CWeaponTask* task, CPuffet* target, const CVec2& position, const CVec2& direction)
{
    CWeaponTaskMovement::Start(task, target, position, direction);
    if (!task)
        return;
    // A bee that moves on to a replacement puffet may be started again, and that must not shift
    // its home.
    if (SubscribeOnFirstStart())
        m_Home = task->GetXY();
    m_pTarget = target;
    TurnTo(direction.GetUnitOrZero());
}

void CBeeMovement::ResetTarget(CPuffet* hit)
{
    // A hit on a puffet other than the target does not stop the flight.
    if (!hit || hit != m_pTarget || !HasLiveTask())
        return;
    m_State = STATE_HOLDING;
    TurnTo(LoyalBeeHoldingDirection);
    m_pTask->OnMovementEnd();
}

void CBeeMovement::LoseTarget()
{
    m_pTarget = nullptr;
    m_State = STATE_RETURNING;
    if (!m_pTask)
        return;
    // The way home is set once here; Process flies along it without aiming again.
    TurnTo((m_Home - m_pTask->GetXY()).GetUnitOrZero());
    if (CPuffet** taskTarget = m_pTask->GetTargetPtr())
        *taskTarget = nullptr;
}

void CBeeMovement::Process(const GameTime& time)
{
    if (!HasLiveTask())
        return;
    if (!m_pTarget)
        m_State = STATE_RETURNING;
    const CVec2 position = m_pTask->GetXY();
    CVec2 step;
    if (m_State == STATE_RETURNING)
    {
        step = m_Direction * (m_ReturnSpeed * time.deltaSeconds);
        // The product is positive while home lies ahead and turns negative once the bee has passed
        // it. Flying left to home at x = 0, it is 3 at x = 3 and -0.5 at x = -0.5. A bee started
        // without a target and still at home gets 0 and arrives at once.
        if ((m_Home - position).Dot(m_Direction) <= 0.0f)
            ArriveHome();
    }
    else if (m_State == STATE_HOLDING)
    {
        m_pTask->SetXY(m_pTarget->Position());
        return;
    }
    else
    {
        TurnTo((m_pTarget->Position() - position).GetUnitOrZero());
        step = m_Direction * (m_Speed * time.deltaSeconds);
    }
    m_pTask->SetXY(position + step);
}

// The weapon may send another bee in its place.
void CBeeMovement::ArriveHome()
{
    // The check keeps the count from dropping below zero.
    if (CWeapon* weapon = m_pTask->GetWeapon(); weapon && weapon->ShotsFired > 0)
        --weapon->ShotsFired;
    m_pTask->Terminate();
}
