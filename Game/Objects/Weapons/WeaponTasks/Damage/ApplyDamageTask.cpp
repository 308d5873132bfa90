#include "Game/Objects/Weapons/WeaponTasks/Damage/ApplyDamageTask.h"

#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskKeyReading.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

std::unique_ptr<CWeaponTask> CApplyDamageTask::Clone() const
{
    return std::make_unique<CApplyDamageTask>(*this);
}

void CApplyDamageTask::FireAt(CPuffet* target, CVec2 /*position*/, CVec2 /*direction*/)
{
    Terminate();
    if (!target || !Filter.Passes(target))
        return;
    const bool popAll = m_ModifierStack.CanPopAllPuffets(false);
    target->UpdateCashValue(m_ModifierStack);
    const uint32_t damage = m_ModifierStack.ModifyDamage(static_cast<float>(Amount));
    target->ApplyDamage(DamageTypes, popAll, static_cast<float>(damage));
    if (target->Popped)
        if (CBaseTower* tower = GetTower())
            tower->AddPops(1, target);
}

void CApplyDamageTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    context.Reader->ReadFlagsIfPresent(DamageTypes, "DamageType", context.Factory, 1);
    context.Reader->Read(Amount, "Amount");
    ReadTaskTargetingFilter(context, Filter);
}
