/*
 * Implements a projectile that is used up by the strength of the puffets it hits. OnCollision adds
 * each accepted puffet's RPE to m_UsedRPE and fires the prepared sub-tasks, and the hit that
 * reaches m_MaxRPE calls Terminate. Terminate then launches the listed terminate tasks, writing
 * the used strength into collectables, so the sum must be complete before it runs.
 */
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/RPELimitedProjectile.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/ProjectileKinds.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

std::unique_ptr<CWeaponTask> CRPELimitedProjectile::Make(const SWeaponTaskReadContext& context)
{
    return MakeProjectileTemplate<CRPELimitedProjectile>(context);
}

void CRPELimitedProjectile::ReadKeys(const SWeaponTaskReadContext& context)
{
    // A definition without "MaxRPE" leaves the maximum as it was, which is 0 unless set before.
    CProjectile::ReadKeys(context);
    if (context.Reader)
        context.Reader->ReadIfPresent(m_MaxRPE, "MaxRPE");
}

std::unique_ptr<CWeaponTask> CRPELimitedProjectile::Clone() const
{
    return std::make_unique<CRPELimitedProjectile>(*this);
}

void CRPELimitedProjectile::OnCollision(CPuffet* puffet)
{
    // With a maximum of 0 this holds from the start, so such a projectile reacts to no puffet.
    if (!puffet || m_UsedRPE == m_MaxRPE)
        return;
    const uint32_t type = puffet->GetType();
    if (type >= PuffetType::VAZI || type == PuffetType::Golden)
        return;
    if (m_UsedRPE <= m_MaxRPE)
    {
        // The last hit counts in full: with a maximum of 10 and 8 used, a puffet of 5 brings the
        // sum to 13. Its sub-tasks fire before the projectile ends.
        m_UsedRPE += puffet->GetRPE();
        FirePreparedSubTasks(*puffet);
        if (m_UsedRPE >= m_MaxRPE)
        {
            Terminate();
            return;
        }
    }
    if (CWeaponTaskMovement* movement = GetMovement())
        movement->ResetTarget(puffet);
}

void CRPELimitedProjectile::Terminate()
{
    if (IsTerminated())
        return;
    // Marked first: a terminate task that leads back here finds the projectile already done.
    CWeaponTask::Terminate();
    if (m_Settings.TerminateTaskIndices.empty())
        return;
    // A collectable pays the strength absorbed.
    for (std::unique_ptr<CWeaponTask>& task : CreateListedSubTasks(m_Settings.TerminateTaskIndices))
    {
        // The cast relies on the type tag matching the class. Both ends of the range get the same
        // value, so the payout has no spread, and they are set before the launch gives the task
        // away.
        if (task->m_TaskType == TaskType::Collectable)
        {
            auto& collectable = static_cast<CCollectableTask&>(*task);
            collectable.MoneyRange[0] = static_cast<float>(m_UsedRPE);
            collectable.MoneyRange[1] = static_cast<float>(m_UsedRPE);
        }
        LaunchChildTask(*this, std::move(task), nullptr, GetXY(), GetDirection());
    }
}
