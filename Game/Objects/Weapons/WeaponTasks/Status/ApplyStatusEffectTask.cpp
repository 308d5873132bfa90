/*
 * Applies one status effect to the puffet a task is fired at. ReadKeys fills the task's values
 * from its definition; FireAt passes them, with the modified duration and speed scale, to
 * MakeStatusEffect and gives the result to the target. ForcesOn decides whether the puffet's
 * immunities are overridden.
 */
#include "Game/Objects/Weapons/WeaponTasks/Status/ApplyStatusEffectTask.h"

#include "Game/Factories/DefinitionLimits.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskKeyReading.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Status/StatusEffectTable.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <bit>

namespace
{
constexpr uint32_t StatusNameCategory = 1;
constexpr uint32_t FireModeCategory = 8;
} // namespace

std::unique_ptr<CWeaponTask> CApplyStatusEffectTask::Clone() const
{
    return std::make_unique<CApplyStatusEffectTask>(*this);
}

bool CApplyStatusEffectTask::ForcesOn(const CPuffet& target) const
{
    // The VAZI limit applies only to the tower's ability; IgnoreImmunity forces the effect on any
    // type.
    return (m_ModifierStack.CanPopAllPuffets(false) && target.GetType() < PuffetType::VAZI) || IgnoreImmunity;
}

void CApplyStatusEffectTask::FireAt(CPuffet* target, CVec2 /*position*/, CVec2 /*direction*/)
{
    // Ending the task first means that every early return below leaves it finished.
    Terminate();
    if (!target || !Filter.Passes(target))
        return;
    // The modified values live in the order alone. The task's own fields stay as written, and some
    // makers read those instead.
    const SStatusEffectOrder order{*this, *target, m_ModifierStack.ModifyStatusDuration(Duration),
                                   m_ModifierStack.ModifyStatusSpeedScale(SpeedScale)};
    CStatusEffect* effect = MakeStatusEffect(order);
    // Null is a normal outcome, for instance when a push-back misses its chance or the tower lacks
    // the weapon slot.
    if (!effect)
        return;
    // The tower is set before the hand-over, because afterwards the puffet decides whether the
    // effect is kept.
    if (CBaseTower* tower = GetTower())
        effect->SetTower(tower);
    target->AddStatusEffect(effect, ForcesOn(*target));
}

void CApplyStatusEffectTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    // The caller must supply a reader; it is dereferenced without a test.
    JSON_PropertyReader& reader = *context.Reader;
    reader.ReadFlags(Status, "Status", &PuffetCategoryNames(), StatusNameCategory);
    // The table compares the whole value, so two flags together, such as binary 101, match no
    // single-flag row. A status of 0 is not logged.
    if (Status != 0 && !std::has_single_bit(Status))
        SKY_LOG("%s: a StatusEffect task names several statuses in \"Status\"; it applies nothing",
                context.Definition);
    reader.ReadIfPresent(Duration, "Duration");
    reader.ReadIfPresent(DamageRate, "DamageRate");
    reader.ReadIfPresent(InitialTimer, "InitialTimer");
    reader.ReadWithinIfPresent(NumPersists, "NumPersists", -1, MaxPersistCount);
    reader.ReadIfPresent(SpeedScale, "SpeedScale");
    // The flag tells a written speed of 0 from the default of 0.
    if (ReadScaledTaskKey(context, TargetSpeed, "TargetSpeed", false))
        HasTargetSpeed = true;
    reader.ReadIfPresent(ViralDepth, "ViralDepth");
    reader.ReadIfPresent(PercentageChance, "PercentageChance");
    reader.ReadIfPresent(Kill, "Kill");
    reader.ReadFlagsIfPresent(FireMode, "FireMode", context.Factory, FireModeCategory);
    reader.ReadIfPresent(ApplyDelay, "ApplyDelay");
    reader.ReadIfPresent(PuffetLifetime, "PuffetLifetime");
    ReadScaledTaskKey(context, RangeFromTower, "RangeFromTower", false);
    reader.ReadIfPresent(Amount, "Amount");
    reader.ReadIfPresent(ShredsMultipleLayers, "ShredsMultipleLayers");
    reader.ReadIfPresent(IgnoreImmunity, "IgnoreImmunity");
    ReadTaskTargetingFilter(context, Filter);
    // Checked after the keys are read, since it needs both values. DamageRate starts at -1, so a
    // ShredPuffet task that leaves the key out is logged too.
    if (Status == StatusEffect::ShredPuffet && DamageRate < 0.0f)
        SKY_LOG("%s: a ShredPuffet task with a negative \"DamageRate\" shreds nothing; the puffet is let go "
                "after its \"Duration\"",
                context.Definition);
}
