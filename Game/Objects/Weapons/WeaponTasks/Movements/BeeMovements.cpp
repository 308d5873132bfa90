/*
 * Holds what both bee movements rely on: joining the puffet events once, turning together with the
 * task, and moving on when the target is replaced. A pop and an upgrade both end in
 * FollowReplacement, which either hands the bee its new target or reports through OnTargetGone
 * that there is none.
 */
#include "Game/Objects/Weapons/WeaponTasks/Movements/BeeMovements.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/BeeStatusEffects.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"

// m_Subscribed is left at false on purpose: the copy has to join the events itself at its own
// first start.
CBeeMovementBase::CBeeMovementBase(const CBeeMovementBase& source)
    : CPuffetObservingMovement(source), m_Speed(source.m_Speed), m_Direction(source.m_Direction),
      m_State(source.m_State)
{
}

bool CBeeMovementBase::SubscribeOnFirstStart()
{
    if (m_Subscribed)
        return false;
    SubscribeToPuffets();
    m_Subscribed = true;
    return true;
}

void CBeeMovementBase::TurnTo(CVec2 direction)
{
    m_Direction = direction;
    if (m_pTask)
        m_pTask->SetDirection(direction);
}

void CBeeMovementBase::OnTargetPopped(const CPuffetPoppedEvent& event)
{
    FollowReplacement(*event.Puffet, event.FirstChild);
}

void CBeeMovementBase::OnTargetUpgraded(const CPuffetUpgradedEvent& event)
{
    FollowReplacement(*event.Puffet, event.NewPuffet);
}

// The replacement is announced before it is placed, so the bee starts again where the old
// puffet was; its own step puts it on the new one next.
void CBeeMovementBase::FollowReplacement(const CPuffet& leaving, CPuffet* replacement)
{
    // The derived bee decides what follows: the loyal one flies home, a stinging swarm bee ends.
    if (!replacement)
    {
        OnTargetGone();
        return;
    }
    // Set before the checks below, so a bee that may not sting at once still follows the
    // replacement.
    m_pTarget = replacement;
    auto* projectile = HasLiveTask() ? dynamic_cast<CProjectile*>(m_pTask) : nullptr;
    if (!projectile || replacement->HasStatusEffect(StatusEffect::BeeSting))
        return;
    projectile->m_Settings.PersistCount = 1;
    const CVec2 at = leaving.Position();
    projectile->SetXY(at);
    projectile->FireAt(replacement, at, CVec2());
    // Reported directly, so the sting does not wait for the bee to touch the new puffet.
    projectile->OnCollision(replacement);
    replacement->AddStatusEffect(new CBeeTarget, false);
}

void RegisterBeeMovementKinds(CWeaponTaskMovementKinds& kinds)
{
    kinds.Register<CBeeMovement>(MovementType::BeeMovement);
    kinds.Register<CBeeSwarmMovement>(MovementType::BeeSwarmMovement);
}
