/*
 * Deals a single hit per FireAt: the target goes through the filter, the amount through the
 * modifier stack, and the tower is credited only if this hit did the popping. ReadKeys fills the
 * damage types, amount and filter that FireAt works with.
 */
#include "Game/Objects/Weapons/WeaponTasks/Damage/ApplyDamageTask.h"

#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskKeyReading.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

namespace
{
constexpr uint32_t DamageTypeCategory = 1;
} // namespace

std::unique_ptr<CWeaponTask> CApplyDamageTask::Clone() const
{
    return std::make_unique<CApplyDamageTask>(*this);
}

void CApplyDamageTask::FireAt(CPuffet* target, CVec2 /*position*/, CVec2 /*direction*/)
{
    // Terminating first means that each return below leaves the task ended.
    Terminate();
    if (!target || !Filter.Passes(target))
        return;
    const bool popAll = m_ModifierStack.CanPopAllPuffets(false);
    target->UpdateCashValue(m_ModifierStack);
    const uint32_t damage = m_ModifierStack.ModifyDamage(static_cast<float>(Amount));
    // Only the hit that pops it counts: another task of the same hit, or a chain's first jump
    // back to it, finds it popped already.
    const bool wasPopped = target->Popped;
    target->ApplyDamage(DamageTypes, popAll, static_cast<float>(damage));
    if (target->Popped && !wasPopped)
        if (CBaseTower* tower = GetTower())
            tower->AddPops(1, target);
}

void CApplyDamageTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    // The flags are read through a 64-bit copy that starts as the current value, so a read that
    // leaves it untouched also leaves DamageTypes as it was.
    uint64_t types = DamageTypes;
    context.Reader->ReadFlags(types, "DamageType", context.Factory, DamageTypeCategory);
    DamageTypes = static_cast<uint32_t>(types);
    context.Reader->Read(Amount, "Amount");
    ReadTaskTargetingFilter(context, Filter);
}
