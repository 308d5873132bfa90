/*
 * Homes a task in on puffets by turning its heading a limited amount each frame. Start sets the
 * heading and may keep the launch target; Process drops a target that is spent, searches with
 * FindTarget when none is kept, steers, moves the task and checks the cut-off distance. A pop or
 * an upgrade hands the target on to the puffet named in the event, while a hit clears it through
 * ResetTarget. m_DistanceTravelled carries the cut-off state: a negative value means that counting
 * has not begun.
 */
#include "Game/Objects/Weapons/WeaponTasks/Movements/TargetMovement.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/SeekingCandidates.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Math/MathHelper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t TowerTargetModeCategory = 1;
constexpr float HomingFullTurn = 2.0f * MathHelper::Pi;

// Into [-pi, pi] by whole turns.
float WrapToHalfTurn(float radians)
{
    // For example 1.5 pi becomes -0.5 pi, while pi and -pi stay as they are. It takes one turn per
    // pass, which suits angles only a few turns out.
    while (radians < -MathHelper::Pi)
        radians += HomingFullTurn;
    while (radians > MathHelper::Pi)
        radians -= HomingFullTurn;
    return radians;
}

// Whether the candidate beats the best so far under the mode, as the grid has them; a later equal
// one wins.
bool IsBetterForMode(uint32_t mode, const CPuffetGridIndex::SEntry& candidate, const CPuffetGridIndex::SEntry& best,
                     const CVec2& from)
{
    // First and Last read the same Distance in opposite senses. A mode outside the four would be
    // treated as Strong here, so FindTarget checks ModePicksTarget beforehand.
    switch (mode)
    {
    case TargetMode::First:
        return candidate.Distance >= best.Distance;
    case TargetMode::Last:
        return candidate.Distance <= best.Distance;
    case TargetMode::Close:
        return (candidate.Position - from).LengthSquared() <= (best.Position - from).LengthSquared();
    default: // Strong
        return candidate.RPE >= best.RPE;
    }
}

bool ModePicksTarget(uint32_t mode)
{
    // The mode is compared as a whole, not bit by bit; for anything else FindTarget finds nothing.
    return mode == TargetMode::First || mode == TargetMode::Last || mode == TargetMode::Close ||
           mode == TargetMode::Strong;
}
} // namespace

CTargetMovement::CTargetMovement() : CPuffetObservingMovement(MovementType::Target) {}

std::unique_ptr<CWeaponTaskMovement> CTargetMovement::Clone() const
{
    return std::make_unique<CTargetMovement>(*this);
}

void CTargetMovement::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    {
        CScaledMovementKeys scaled{reader};
        reader.Read(m_TargetRange, "TargetRange");
        reader.Read(m_TurnSpeed, "TurnSpeed");
        reader.Read(m_Speed, "Speed");
        reader.Read(m_CutOffDistance, "CutOffDistance");
    }
    reader.Read(m_SeekAngle, "SeekAngle");
    reader.ReadFlagsIfPresent(m_TargetMode, "TargetMode", &TowerCategoryNames(), TowerTargetModeCategory);
    reader.ReadIfPresent(m_TerminateOnNoTarget, "TerminateOnNoTarget");
    reader.ReadIfPresent(m_SeekNewTarget, "SeekNewTarget");
    reader.ReadIfPresent(m_ActivateCutOffFromSpotter, "ActivateCutOffFromSpotter");
}

void CTargetMovement::Start(CWeaponTask* task, CPuffet* target, const CVec2& position, const CVec2& direction)
{
    CWeaponTaskMovement::Start(task, target, position, direction);
    if (!task)
        return;
    // Must be set before IsWithinSeekAngle is called below, which measures from it.
    m_Direction = direction.GetUnitOrZero();
    const CBaseTower* tower = task->GetTower();
    if (const CBaseTower* spotter = tower ? tower->GetSpotter() : nullptr;
        spotter && m_ActivateCutOffFromSpotter)
    {
        // Holds the cut-off count back until the task is inside the spotter's range or ResetTarget
        // runs. The spotter's place and range are stored now, so later changes to them have no
        // effect on this task.
        m_DistanceTravelled = -1.0f;
        m_SpotterPosition = spotter->GetXY();
        const float range = spotter->GetMaxRange();
        m_SpotterRangeSquared = range * range;
    }
    SubscribeToPuffets();
    // With m_SeekNewTarget, or a target outside the seek angle, the launch target is dropped and
    // the first Process call searches instead.
    m_pTarget = target && !m_SeekNewTarget && IsWithinSeekAngle(target->Position()) ? target : nullptr;
}

bool CTargetMovement::IsWithinSeekAngle(const CVec2& puffetPosition) const
{
    // Measured from the current heading, so the puffets that qualify change as the task turns.
    return CVec2::AngleBetween(m_Direction, puffetPosition - m_pTask->GetXY()) <= m_SeekAngle;
}

CPuffet* CTargetMovement::FindTarget() const
{
    if (!m_pTask || !ModePicksTarget(m_TargetMode))
        return nullptr;
    // A targetless homing task looks every frame: the filter and the candidates reuse this
    // thread's storage (nothing here looks again while they are in use).
    thread_local CPuffetTargetingFilter filter;
    thread_local std::vector<CPuffetGridIndex::SEntry> candidates;
    // Set up on every call, because the filter is shared by all movements of this class on the
    // thread.
    SetWeaponTaskFilter(filter, *m_pTask, true);
    const CScopedPuffetQuery query(*m_pTask, filter);
    const CVec2 position = m_pTask->GetXY();
    query.CandidatesNear(position, m_TargetRange, candidates);
    const auto* projectile = dynamic_cast<const CProjectile*>(m_pTask);
    const CPuffetGridIndex::SEntry* best = nullptr;
    // Hundreds of candidates, most of them outside the seek angle: the comparison with the best so
    // far and the angle read the grid's copies, and only a candidate that passes both has its
    // puffet read for the filter and the hit records.
    for (const CPuffetGridIndex::SEntry& candidate : candidates)
    {
        if ((best && !IsBetterForMode(m_TargetMode, candidate, *best, position)) ||
            !IsWithinSeekAngle(candidate.Position))
            continue;
        const CPuffet& puffet = *candidate.Puffet;
        if (!query.Accepts(puffet) || !IsSeekablePuffet(puffet) || (projectile && puffet.HasBeenHitBy(projectile)))
            continue;
        // Set only after every test has passed, so a better candidate that is rejected does not
        // shut out a lesser valid one.
        best = &candidate;
    }
    // The entry lies in storage that the next search reuses, so the puffet pointer is returned and
    // not the entry.
    return best ? best->Puffet : nullptr;
}

void CTargetMovement::Process(const GameTime& time)
{
    if (!HasLiveTask())
        return;
    // A puffet this projectile has hit is dropped even though it may still be in play.
    if (m_pTarget && (m_pTarget->Popped || m_pTarget->Removed || TaskHasHit(*m_pTask, *m_pTarget)))
        m_pTarget = nullptr;
    // A target found here steers this frame only; the next frame looks again.
    if (const CPuffet* steering = m_pTarget ? m_pTarget : FindTarget())
        SteerTowards(steering->Position(), time.deltaSeconds);
    else if (m_TerminateOnNoTarget)
    {
        // Ends before this frame's move and without the movement-end call.
        m_pTask->Terminate();
        return;
    }
    const float step = m_pTask->m_ModifierStack.ModifyProjectileSpeed(m_Speed) * time.deltaSeconds;
    // Comes before SetXY, so the spotter's range is tested from the position before the step.
    CountDistance(step);
    m_pTask->SetXY(m_pTask->GetXY() + m_Direction * step);
    m_pTask->SetDirection(m_Direction);
    // A cut-off distance of zero means no limit. A count that has not begun is negative and cannot
    // reach it.
    if (m_CutOffDistance > 0.0f && m_DistanceTravelled >= m_CutOffDistance)
    {
        m_pTask->OnMovementEnd();
        m_pTask->Terminate();
    }
}

void CTargetMovement::SteerTowards(const CVec2& point, float seconds)
{
    // The turn speed is in degrees per second: 180 over 0.05 seconds allows 9 degrees. It must not
    // be negative, since std::clamp needs its bounds in order.
    const float maxTurn = MathHelper::DegToRad(m_TurnSpeed * seconds);
    const CVec2 offset = point - m_pTask->GetXY();
    const float desired = std::atan2(offset.y, offset.x);
    float current = std::atan2(m_Direction.y, m_Direction.x);
    if (current < 0.0f)
        current += HomingFullTurn;
    // Wrapping picks the shorter way round. In degrees, heading 350 and desired 10 differ by -340,
    // which wraps to 20; a limit of 9 gives 359, stored as -1.
    const float turn = std::clamp(WrapToHalfTurn(desired - current), -maxTurn, maxTurn);
    const float turned = WrapToHalfTurn(current + turn);
    // The length is kept, so a zero direction stays zero and such a task does not move.
    const float length = m_Direction.Length();
    m_Direction = CVec2(std::cos(turned), std::sin(turned)) * length;
}

void CTargetMovement::CountDistance(float step)
{
    // The frame that first finds the task in the spotter's range sets the count to zero without
    // adding its own step; adding begins in the next frame.
    if (m_DistanceTravelled >= 0.0f)
        m_DistanceTravelled += step;
    else if (m_ActivateCutOffFromSpotter &&
             (m_pTask->GetXY() - m_SpotterPosition).LengthSquared() <= m_SpotterRangeSquared)
        m_DistanceTravelled = 0.0f;
}

void CTargetMovement::ResetTarget(CPuffet* /*hit*/)
{
    // With no target kept, the next Process call searches again.
    m_pTarget = nullptr;
    // A hit starts the cut-off count even outside the spotter's range; a count already running
    // goes on.
    if (m_ActivateCutOffFromSpotter && m_DistanceTravelled < 0.0f)
        m_DistanceTravelled = 0.0f;
}

void CTargetMovement::LoseTarget()
{
    // ResetTarget ignores its argument, so null is fine. Losing the target therefore also starts a
    // waiting cut-off count, just as a hit does.
    ResetTarget(nullptr);
    if (m_TerminateOnNoTarget && HasLiveTask())
        m_pTask->Terminate();
}

void CTargetMovement::OnTargetPopped(const CPuffetPoppedEvent& event)
{
    // The child is taken without a seek-angle test. If it is null, the next Process call searches;
    // if the projectile has already hit it, that call drops it.
    m_pTarget = event.FirstChild;
}

void CTargetMovement::OnTargetUpgraded(const CPuffetUpgradedEvent& event)
{
    // The chase passes to the new puffet with heading and distance count unchanged.
    m_pTarget = event.NewPuffet;
}
