/*
 * Steers a task towards its tower's target position, which Process reads again every frame, so the
 * task follows when that point moves. Start adds one to the registry's count of touch-following
 * tasks and the destructor takes it off again. m_pCountedOn links the two: it is set only by the
 * movement that raised the count, so raising and lowering stay paired.
 */
#include "Game/Objects/Weapons/WeaponTasks/Movements/MoveToTouchMovement.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>

CMoveToTouchMovement::CMoveToTouchMovement() : CWeaponTaskMovement(MovementType::MoveToTouch)
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    m_Goal = {static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2)};
}

// m_pCountedOn is left out and stays null. Copying it would let two destructors lower a count that
// was raised once. A new setting must be added to this list by hand.
CMoveToTouchMovement::CMoveToTouchMovement(const CMoveToTouchMovement& source)
    : CWeaponTaskMovement(source), m_Speed(source.m_Speed), m_Goal(source.m_Goal)
{
}

CMoveToTouchMovement::~CMoveToTouchMovement()
{
    // The registry must outlive this movement, since it is written to here.
    if (m_pCountedOn)
        m_pCountedOn->m_TouchFollowingTasks = std::max(m_pCountedOn->m_TouchFollowingTasks - 1, 0);
}

std::unique_ptr<CWeaponTaskMovement> CMoveToTouchMovement::Clone() const
{
    // The copy constructor is private, so make_unique could not call it.
    return std::unique_ptr<CWeaponTaskMovement>(new CMoveToTouchMovement(*this));
}

void CMoveToTouchMovement::ReadKeys(const SWeaponTaskReadContext& context)
{
    CScaledMovementKeys scaled{*context.Reader};
    context.Reader->Read(m_Speed, "Speed");
}

void CMoveToTouchMovement::Start(CWeaponTask* task, CPuffet* target, const CVec2& position,
                                 const CVec2& direction)
{
    CWeaponTaskMovement::Start(task, target, position, direction);
    // The m_pCountedOn test keeps a second Start from counting the same movement twice.
    if (!HasLiveTask() || m_pCountedOn)
        return;
    if (CGameSystemPointers* registry = task->GetSystemPointers())
    {
        // A negative count is treated as zero first, so -1 becomes 1.
        registry->m_TouchFollowingTasks = std::max(registry->m_TouchFollowingTasks, 0) + 1;
        m_pCountedOn = registry;
    }
}

void CMoveToTouchMovement::Process(const GameTime& time)
{
    if (!HasLiveTask())
        return;
    // Without a tower the last goal stays in force.
    if (const CBaseTower* tower = m_pTask->GetTower())
        m_Goal = tower->m_TargetPosition;
    const CVec2 position = m_pTask->GetXY();
    const CVec2 heading = (m_Goal - position).GetUnitOrZero();
    const CVec2 next = position + heading * (m_Speed * time.deltaSeconds);
    // Never past the goal: the step that would overshoot lands on it.
    m_pTask->SetXY((m_Goal - next).Dot(heading) < 0.0f ? m_Goal : next);
}
