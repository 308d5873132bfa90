/*
 * Turns a modifier's sub-task switches into flag rules on the filter, one bit per child index, so
 * child 3 is bit 8.
 */
#include "Game/Objects/Weapons/WeaponTasks/Core/SubtaskOverrides.h"

#include "Game/Objects/TargetingFilter.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"

namespace
{
constexpr uint32_t SwitchableChildren = 20;
} // namespace

void ApplySubtaskOverrides(CEnabledSubtaskFilter& filter, const ITowerStatModifier& modifier,
                           int32_t slotIndex, const SWeaponTaskAddress& address)
{
    if (!modifier.HasEnabledSubtasks() && !modifier.HasDisabledSubtasks())
        return;
    SWeaponTaskAddress child = address;
    child.Path.push_back(0);
    for (uint32_t index = 0; index < SwitchableChildren; ++index)
    {
        child.Path.back() = index;
        const uint64_t bit = uint64_t(1) << index;
        // The child is asked about with opposite defaults: true despite false means enabled, false
        // despite true means disabled. A child the modifier does not mention passes both tests and
        // keeps its rules.
        if (modifier.IsSubtaskEnabled(false, slotIndex, child))
            filter.RemoveRule(CTargetingFilter::FLAG_RULES, {1, bit, 1});
        else if (!modifier.IsSubtaskEnabled(true, slotIndex, child))
        {
            filter.RemoveRule(CTargetingFilter::FLAG_RULES, {1, bit, 0});
            filter.AddRule(CTargetingFilter::FLAG_RULES, {1, bit, 1});
        }
    }
}
