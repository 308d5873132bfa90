/*
 * Keeps a task on a circle around its tower, or around the launch point when it has no tower.
 * Start sets the angle and places the task at once; each Process call advances the angle and
 * places it again through PlaceOnOrbit. The position is computed afresh from centre, angle and
 * radius each time, so errors do not build up along the path.
 */
#include "Game/Objects/Weapons/WeaponTasks/Movements/RotateAroundTowerMovement.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

CRotateAroundTowerMovement::CRotateAroundTowerMovement()
    : CWeaponTaskMovement(MovementType::RotateAroundTower)
{
}

std::unique_ptr<CWeaponTaskMovement> CRotateAroundTowerMovement::Clone() const
{
    return std::make_unique<CRotateAroundTowerMovement>(*this);
}

void CRotateAroundTowerMovement::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    reader.Read(m_Offset, "Offset");
    reader.Read(m_InitialAngle, "InitialAngle");
    reader.Read(m_Speed, "Speed");
    reader.ReadIfPresent(m_TerminateOnCompletedRevolution, "TerminateOnCompletedRevolution");
}

void CRotateAroundTowerMovement::Start(CWeaponTask* task, CPuffet* target, const CVec2& position,
                                       const CVec2& direction)
{
    CWeaponTaskMovement::Start(task, target, position, direction);
    if (!task)
        return;
    // The launch point and the angle must both be set before PlaceOnOrbit reads them.
    m_LaunchPosition = position;
    m_Angle = m_InitialAngle;
    PlaceOnOrbit();
}

void CRotateAroundTowerMovement::PlaceOnOrbit()
{
    const CBaseTower* tower = m_pTask->GetTower();
    const CVec2 centre = tower ? tower->GetXY() : m_LaunchPosition;
    m_pTask->SetXY(centre + CVec2::FromAngle(m_Angle, 1.0f) * m_Offset);
}

void CRotateAroundTowerMovement::Process(const GameTime& time)
{
    if (!m_pTask)
        return;
    if (m_pTask->IsTerminated())
    {
        m_pTask = nullptr;
        return;
    }
    // Checked before the angle moves, so the task stays where it was when its weapon went.
    if (!m_pTask->GetWeaponOwner())
    {
        // Its weapon was destroyed: the orbit ends with it.
        m_pTask->OnMovementEnd();
        m_pTask->Terminate();
        return;
    }
    // The angle is not wrapped at 360, because the full-turn test below needs the running total:
    // an orbit that starts at 90 is complete at 450.
    m_Angle += m_Speed * time.deltaSeconds;
    PlaceOnOrbit();
    // The task is placed for this frame first, then ended without the movement-end call.
    if (m_TerminateOnCompletedRevolution && m_Angle >= m_InitialAngle + 360.0f)
        m_pTask->Terminate();
}
