/*
 * Three one-shot tasks that act directly on a puffet or a tower and terminate inside FireAt,
 * whether or not there was something to act on. The first strips status effects by mask, the
 * second zeroes a tower's pop count, and the third credits the tower with a whole puffet and then
 * destroys it. None of them uses the position or direction it is fired with.
 */
#include "Game/Objects/Weapons/WeaponTasks/Utility/PuffetUtilityTasks.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

namespace
{
constexpr uint32_t StatusNameCategory = 1;
} // namespace

std::unique_ptr<CWeaponTask> CRemoveStatusEffectTask::Clone() const
{
    return std::make_unique<CRemoveStatusEffectTask>(*this);
}

void CRemoveStatusEffectTask::FireAt(CPuffet* target, CVec2 /*position*/, CVec2 /*direction*/)
{
    if (target)
        target->RemoveStatusEffects(StatusMask);
    Terminate();
}

void CRemoveStatusEffectTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    // The reader works on a 64-bit mask, so the value passes through a local and the low 32 bits
    // are kept.
    uint64_t mask = StatusMask;
    context.Reader->ReadFlags(mask, "Status", &PuffetCategoryNames(), StatusNameCategory);
    StatusMask = static_cast<uint32_t>(mask);
}

std::unique_ptr<CWeaponTask> CResetPopCountTask::Clone() const
{
    return std::make_unique<CResetPopCountTask>(*this);
}

void CResetPopCountTask::FireAt(CPuffet* /*target*/, CVec2 /*position*/, CVec2 /*direction*/)
{
    if (CBaseTower* tower = GetTower())
        tower->SetPopCount(0);
    Terminate();
}

std::unique_ptr<CWeaponTask> CTrapPuffetTask::Clone() const
{
    return std::make_unique<CTrapPuffetTask>(*this);
}

void CTrapPuffetTask::FireAt(CPuffet* target, CVec2 /*position*/, CVec2 /*direction*/)
{
    // Ends first, so that the early return below leaves the task terminated as well.
    Terminate();
    CBaseTower* tower = GetTower();
    if (!target || !tower || !RemovesPuffet)
        return;
    // Read before the damage can change the puffet, as one count feeds both credit and damage: 10
    // layers give 10 pops and 10 * 2000 = 20000 damage.
    const uint32_t layers = target->GetRPE();
    tower->AddPops(layers, target);
    // The flags are in place before the damage lands, so a pop during ApplyDamage already finds
    // the cash switched off.
    target->Held = true;
    target->Targetable = false;
    target->GivesCash = false;
    target->ApplyDamage(DamageType::Plasma, true, static_cast<float>(layers) * DamagePerLayer);
    // The layers were credited already: the pop takes the children with it.
    target->AddStatusEffect(new CMultiLayerDamageEffect(true), true);
}

void CTrapPuffetTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    context.Reader->ReadIfPresent(RemovesPuffet, "RemovesPuffet");
}
