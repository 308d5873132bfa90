/*
 * Moves a short-lived bee that drifts until it finds an unclaimed puffet, then chases it and stays
 * on it while stinging. Clone sets the life span and the first drift; Process ages the bee and
 * picks the step for its state. Wander searches for a target after each move, and a target is
 * marked as soon as it is chosen, so that other bees leave it alone. Losing a target sends the bee
 * back to wandering, unless the target vanished during the sting, which ends the bee.
 */
#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/BeeStatusEffects.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/BeeMovements.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/SeekingCandidates.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

#include <cmath>

namespace
{
constexpr float ShortestLifetime = 7.0f;
// Used as a bit mask, so it must stay one less than a power of two: 3 gives 0, 1, 2 or 3 added
// seconds, while 4 would give just 0 or 4.
constexpr uint32_t LifetimeSpread = 3; // whole seconds added: the low two bits of a draw
constexpr float WanderSpread = 0.8f;
// Together with the spread, a drift lasts from 0.2 s to just under 1 s.
constexpr float ShortestWander = 0.2f;
constexpr float SwarmTwoPi = 6.2831855f;
const CVec2 SwarmBeeStingingDirection{0.0f, 1.0f};

// Swarm bees spread out: none picks a puffet another bee claimed or stings, nor a Lead.
void ExcludeClaimedAndLead(CPuffetTargetingFilter& filter)
{
    filter.AddRule(CTargetingFilter::FLAG_RULES,
                   {CPuffetTargetingFilter::STATUS_EFFECTS, StatusEffect::BeeTarget, 1});
    filter.AddRule(CTargetingFilter::FLAG_RULES,
                   {CPuffetTargetingFilter::STATUS_EFFECTS, StatusEffect::BeeSting, 1});
    filter.AddRule(CTargetingFilter::FLAG_RULES, {CPuffetTargetingFilter::TYPE, PuffetType::Lead, 1});
}

// Checks the candidate's present condition on top of the filter, and rejects a puffet this task
// has already hit.
bool IsStingablePuffet(const CWeaponTask& task, const CPuffet& puffet)
{
    return !puffet.Popped && !puffet.Removed && puffet.Targetable && !puffet.IsCovered() &&
           !TaskHasHit(task, puffet);
}
} // namespace

CBeeSwarmMovement::CBeeSwarmMovement() : CBeeMovementBase(MovementType::BeeSwarmMovement) {}

// A bee in flight draws its age limit and first drift from its tower; a template has none.
std::unique_ptr<CWeaponTaskMovement> CBeeSwarmMovement::Clone() const
{
    auto clone = std::make_unique<CBeeSwarmMovement>(*this);
    clone->m_Lifetime = DefaultLifetime;
    clone->m_WanderTimer = ShortestWander;
    clone->m_Direction = CVec2();
    CBaseTower* tower = m_pTask && m_pTask->GetWeapon() ? m_pTask->GetTower() : nullptr;
    if (!tower)
        return clone;
    // A draw whose low bits are 10 adds 2, for a life of 9 s. Each draw advances the tower's
    // generator, so changing their order changes the bees that follow from the same seed.
    clone->m_Lifetime = static_cast<float>(tower->NextRandom() & LifetimeSpread) + ShortestLifetime;
    clone->m_WanderTimer = tower->NextRandomUnit() * WanderSpread + ShortestWander;
    // Drawn into a local first because C++ does not fix the order in which arguments are
    // evaluated. A draw of 0.25 becomes -0.5.
    const float x = tower->NextRandomUnit() * 2.0f - 1.0f;
    clone->m_Direction = CVec2(x, tower->NextRandomUnit() * 2.0f - 1.0f);
    return clone;
}

float CBeeSwarmMovement::DrawUnit() const
{
    CBaseTower* tower = m_pTask ? m_pTask->GetTower() : nullptr;
    // Without a tower the draws are all 0, so Wander picks the drift (-1, -1) and renews it every
    // 0.2 s or so.
    return tower ? tower->NextRandomUnit() : 0.0f;
}

void CBeeSwarmMovement::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    CScaledMovementKeys scaled{reader};
    reader.Read(m_Speed, "Speed");
    reader.Read(m_TargetRange, "TargetRange");
}

void CBeeSwarmMovement::Start(CWeaponTask* task, CPuffet* target, const CVec2& position,
                              const CVec2& direction)
{
    CWeaponTaskMovement::Start(task, target, position, direction);
    if (task)
        SubscribeOnFirstStart();
}

void CBeeSwarmMovement::ResetTarget(CPuffet* hit)
{
    if (!hit || hit != m_pTarget || !HasLiveTask())
        return;
    m_State = STATE_STINGING;
    TurnTo(SwarmBeeStingingDirection);
}

void CBeeSwarmMovement::LoseTarget()
{
    // The wander timer ran on during the chase, so after a long one the next Wander draws a new
    // drift at once.
    m_pTarget = nullptr;
    m_State = STATE_WANDERING;
}

void CBeeSwarmMovement::OnTargetGone()
{
    // A target that vanishes before the sting costs the bee nothing; it looks for another.
    if (m_State != STATE_STINGING || !HasLiveTask())
    {
        LoseTarget();
        return;
    }
    m_pTask->OnMovementEnd();
    m_pTask->Terminate();
}

void CBeeSwarmMovement::Process(const GameTime& time)
{
    const float seconds = time.deltaSeconds;
    m_Age += seconds;
    m_WanderTimer -= seconds;
    if (m_Age >= m_Lifetime && HasLiveTask())
    {
        m_pTask->OnMovementEnd();
        m_pTask->Terminate();
    }
    // Comes after the age check because that may just have ended the task.
    if (!HasLiveTask())
        return;
    if (!m_pTarget)
        Wander(seconds);
    else if (m_State == STATE_STINGING)
        m_pTask->SetXY(m_pTarget->Position());
    else if (m_State == STATE_CHASING)
        Chase(seconds);
}

// The drift is not normalised: a bee wanders at up to about 1.41 times its speed.
void CBeeSwarmMovement::Wander(float seconds)
{
    if (m_WanderTimer <= 0.0f)
    {
        const float x = DrawUnit() * 2.0f - 1.0f;
        const float y = DrawUnit() * 2.0f - 1.0f;
        m_Direction = CVec2(x, y);
        m_WanderTimer = DrawUnit() * WanderSpread + ShortestWander;
    }
    m_pTask->SetXY(m_pTask->GetXY() + m_Direction * (m_Speed * seconds));
    TurnTo(m_Direction);
    float angle = std::atan2(m_Direction.y, m_Direction.x);
    // atan2 gives -pi to pi, and this moves the lower half up: the drift (0, -1) turns from about
    // -1.57 into 4.71.
    if (angle < 0.0f)
        angle += SwarmTwoPi;
    m_pTask->SetAngle(angle);
    AcquireTarget();
}

void CBeeSwarmMovement::Chase(float seconds)
{
    const CVec2 goal = m_pTarget->Position();
    TurnTo((goal - m_pTask->GetXY()).GetUnitOrZero());
    const CVec2 next = m_pTask->GetXY() + m_Direction * (m_Speed * seconds);
    // A negative product means the step went past the goal. With the goal at 10, the bee at 9 and
    // a step of 3, next is 12 and the product -2, so the bee lands on 10 instead of swinging back
    // and forth.
    m_pTask->SetXY((goal - next).Dot(m_Direction) < 0.0f ? goal : next);
}

void CBeeSwarmMovement::AcquireTarget()
{
    CPuffetTargetingFilter filter = MakeWeaponTaskFilter(*m_pTask, true);
    ExcludeClaimedAndLead(filter);
    const CScopedPuffetQuery query(*m_pTask, filter);
    if (!query.Manager())
        return;
    const CVec2 position = m_pTask->GetXY();
    CPuffet* nearest = nullptr;
    float nearestSquared = 0.0f;
    for (CPuffet* candidate : query.Near(position, m_TargetRange))
    {
        if (!IsStingablePuffet(*m_pTask, *candidate))
            continue;
        // Squared distances order the same way as distances and save the root. At equal distance
        // the earlier candidate stays.
        const float squared = (candidate->Position() - position).LengthSquared();
        if (!nearest || squared < nearestSquared)
        {
            nearest = candidate;
            nearestSquared = squared;
        }
    }
    if (!nearest)
        return;
    m_pTarget = nearest;
    // Marked at once, so another bee searching later in the same frame already skips it.
    nearest->AddStatusEffect(new CBeeTarget, false);
    m_State = STATE_CHASING;
    if (auto* projectile = dynamic_cast<CProjectile*>(m_pTask))
    {
        *projectile->GetTargetPtr() = nearest;
        projectile->m_Settings.PersistCount = 1;
    }
}
