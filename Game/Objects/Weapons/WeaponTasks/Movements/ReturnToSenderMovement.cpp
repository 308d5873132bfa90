/*
 * Sends a task out to a puffet, then carries that puffet back to where the task began. Start
 * records the sender position and marks the target held; Process chases it until the catch, when
 * BeginReturn fixes the homeward direction and lifts the puffet's draw layer. From then on
 * CarryBack moves the puffet along with the task until HasReachedSender is true and ReleaseTarget
 * undoes the hold. If the puffet pops or is upgraded on the way, LoseTarget drops it and
 * terminates the task.
 */
#include "Game/Objects/Weapons/WeaponTasks/Movements/ReturnToSenderMovement.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

namespace
{
constexpr uint32_t AirDrawLayer = 4;
constexpr float CatchDistanceWithTargetSize = 1.0f;
constexpr float FacingAngleOffset = 90.0f;
} // namespace

CReturnToSenderMovement::CReturnToSenderMovement() : CPuffetObservingMovement(MovementType::ReturnToSender) {}

// The hold flag, the lifted flag and the saved layer are left at their defaults, so destroying a
// copy does not release a puffet held by the source. A new setting must be added to this list by
// hand.
CReturnToSenderMovement::CReturnToSenderMovement(const CReturnToSenderMovement& source)
    : CPuffetObservingMovement(source), m_Speed(source.m_Speed), m_ReturnSpeed(source.m_ReturnSpeed),
      m_Direction(source.m_Direction), m_SenderPosition(source.m_SenderPosition),
      m_Returning(source.m_Returning), m_TargetShouldFaceWeapon(source.m_TargetShouldFaceWeapon),
      m_HasTargetSize(source.m_HasTargetSize), m_StartOnTarget(source.m_StartOnTarget),
      m_TargetSize(source.m_TargetSize), m_CatchDistance(source.m_CatchDistance)
{
}

CReturnToSenderMovement::~CReturnToSenderMovement()
{
    // Covers a movement destroyed before it got home; after a normal return the hold is already
    // gone and this does nothing.
    ReleaseTarget();
}

std::unique_ptr<CWeaponTaskMovement> CReturnToSenderMovement::Clone() const
{
    return std::make_unique<CReturnToSenderMovement>(*this);
}

void CReturnToSenderMovement::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    {
        CScaledMovementKeys scaled{reader};
        reader.Read(m_Speed, "Speed");
        reader.Read(m_ReturnSpeed, "ReturnSpeed");
    }
    reader.ReadIfPresent(m_TargetShouldFaceWeapon, "TargetShouldFaceWeapon");
    reader.ReadIfPresent(m_StartOnTarget, "StartOnTarget");
    if (reader.ReadIfPresent(m_TargetSize, "TargetSize"))
    {
        // The presence of the key shrinks the catch distance from 10 to 1; its value serves as the
        // arrival radius in HasReachedSender.
        m_HasTargetSize = true;
        m_CatchDistance = CatchDistanceWithTargetSize;
    }
}

void CReturnToSenderMovement::Start(CWeaponTask* task, CPuffet* target, const CVec2& position,
                                    const CVec2& direction)
{
    CWeaponTaskMovement::Start(task, target, position, direction);
    if (!task)
        return;
    SubscribeToPuffets();
    // Must be read before "StartOnTarget" moves the task onto the puffet, or the sender would be
    // the puffet's own place.
    m_SenderPosition = task->GetXY();
    m_pTarget = target;
    m_Direction = direction.GetUnitOrZero();
    task->SetDirection(m_Direction);
    if (!target)
        return;
    // Held from launch, not from the catch, so IsSeekablePuffet rejects this puffet for other
    // movements while the task is still on its way out.
    target->Held = true;
    m_HoldsTarget = true;
    if (!m_StartOnTarget)
        return;
    task->SetXY(target->Position());
    if (auto* projectile = dynamic_cast<CProjectile*>(task))
        projectile->OnCollision(target);
    // The hit may have let the target go already.
    if (m_pTarget)
        BeginReturn();
}

void CReturnToSenderMovement::BeginReturn()
{
    if (!m_pTask || !m_pTarget)
        return;
    // Set once for the whole way back, which makes the return a straight line. A task already on
    // the sender gets a zero direction, which HasReachedSender counts as arrived when there is no
    // target size.
    m_Direction = (m_SenderPosition - m_pTask->GetXY()).GetUnitOrZero();
    m_Returning = true;
    // The layer is saved only once; saving it on a second call would record the air layer as the
    // puffet's own.
    if (!m_LiftedTarget)
    {
        m_TargetLayer = m_pTarget->DrawLayer;
        m_LiftedTarget = true;
    }
    m_pTarget->DrawLayer = AirDrawLayer;
    // Relies on the order of the PuffetType values: only VAZI and those after it are turned.
    if (m_TargetShouldFaceWeapon && m_pTarget->GetType() >= PuffetType::VAZI)
    {
        // An angle of -90 becomes 270, and with the offset the puffet is set to 360.
        float degrees = CVec2::GetAngle(m_Direction.x, m_Direction.y);
        if (degrees < 0.0f)
            degrees += 360.0f;
        m_pTarget->SetAngle(degrees + FacingAngleOffset);
    }
}

void CReturnToSenderMovement::Process(const GameTime& time)
{
    if (!HasLiveTask())
        return;
    if (!m_pTarget)
    {
        m_pTask->Terminate();
        return;
    }
    const CVec2 position = m_pTask->GetXY();
    // Going out, the direction is renewed every frame; coming back, it stays as BeginReturn set
    // it.
    if (!m_Returning)
        m_Direction = (m_pTarget->Position() - position).GetUnitOrZero();
    const CVec2 step = m_Direction * ((m_Returning ? m_ReturnSpeed : m_Speed) * time.deltaSeconds);
    m_pTask->SetXY(position + step);
    if (m_Returning)
    {
        // The puffet is moved before the arrival test, so on the last frame it is in its final
        // place when it is released.
        CarryBack(step);
        if (!HasReachedSender())
            return;
        // A task that started on its target ends without the movement-end call.
        if (!m_StartOnTarget)
            m_pTask->OnMovementEnd();
        m_pTask->Terminate();
        ReleaseTarget();
        return;
    }
    // Caught when near enough or when passed. With a catch distance of 10 the squared gap is
    // compared with 100; a fast step that jumps over the puffet leaves it behind the direction of
    // flight, and the dot product turns negative.
    const CVec2 toTarget = m_pTarget->Position() - m_pTask->GetXY();
    if (toTarget.LengthSquared() <= m_CatchDistance * m_CatchDistance || toTarget.Dot(m_Direction) <= 0.0f)
        BeginReturn();
}

// The puffet gets the same step as the task, so the gap between them at the catch is kept until
// the sender is reached.
void CReturnToSenderMovement::CarryBack(const CVec2& step)
{
    // The sender is passed: the puffet is set down on it.
    if ((m_SenderPosition - m_pTask->GetXY()).Dot(step) <= 0.0f)
        m_pTarget->SetXY(m_SenderPosition);
    else
        m_pTarget->SetXY(m_pTarget->Position() + step);
}

bool CReturnToSenderMovement::HasReachedSender() const
{
    const CVec2 toSender = m_SenderPosition - m_pTask->GetXY();
    // A size of 20 ends the return within 20 units of the sender; without one the task must reach
    // or pass it.
    if (m_HasTargetSize)
        return toSender.LengthSquared() <= m_TargetSize * m_TargetSize;
    return toSender.Dot(m_Direction) <= 0.0f;
}

void CReturnToSenderMovement::ReleaseTarget()
{
    if (!m_HoldsTarget)
        return;
    m_HoldsTarget = false;
    if (!m_pTarget)
        return;
    m_pTarget->Held = false;
    // A puffet that was held but never caught has no saved layer, so its own must not be
    // overwritten.
    if (m_LiftedTarget)
        m_pTarget->DrawLayer = m_TargetLayer;
}

void CReturnToSenderMovement::LoseTarget()
{
    // Hold and pointer are cleared before the task ends, so no later release writes to a puffet
    // that has left play.
    m_HoldsTarget = false;
    m_pTarget = nullptr;
    if (HasLiveTask())
        m_pTask->Terminate();
}

// The carried puffet is never swapped for its child or its regrown form.
void CReturnToSenderMovement::OnTargetPopped(const CPuffetPoppedEvent& /*event*/)
{
    LoseTarget();
}

void CReturnToSenderMovement::OnTargetUpgraded(const CPuffetUpgradedEvent& /*event*/)
{
    LoseTarget();
}
