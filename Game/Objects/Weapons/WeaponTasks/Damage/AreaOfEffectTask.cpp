/*
 * Hits an area once, at the moment of firing: FireAt collects the puffets around the position,
 * caps their number and launches clones of its children at them. Process then only counts TimeLeft
 * down, so a puffet that comes into range later is not hit.
 */
#include "Game/Objects/Weapons/WeaponTasks/Damage/AreaOfEffectTask.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskKeyReading.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

#include <algorithm>

std::unique_ptr<CWeaponTask> CAreaOfEffectTask::Clone() const
{
    return std::make_unique<CAreaOfEffectTask>(*this);
}

void CAreaOfEffectTask::FireAt(CPuffet* /*target*/, CVec2 position, CVec2 direction)
{
    SetXY(position);
    CPuffetTargetingFilter filter = MakeWeaponTaskFilter(*this, true);
    if (!CanHitLead)
    {
        // Golden gets the same rule as Lead, so CanHitLead governs both types.
        filter.AddRule(CTargetingFilter::FLAG_RULES, {CPuffetTargetingFilter::TYPE, PuffetType::Lead, 1});
        filter.AddRule(CTargetingFilter::FLAG_RULES, {CPuffetTargetingFilter::TYPE, PuffetType::Golden, 1});
    }
    const float radius = UseRangeModifier ? m_ModifierStack.ModifyTargetRange(Range) : Range;
    std::vector<CPuffet*> found;
    {
        // The inner scope ends the query before any child is launched; only the list of found
        // puffets outlives it.
        const CScopedPuffetQuery query(*this, filter);
        found = query.Near(position, radius);
    }
    // With 5 puffets found, MaxTargets 3 and two children there are 6 launches: the first child at
    // puffets 0 to 2, then the second at the same three. MaxTargets 0 launches nothing.
    const size_t hits = std::min<size_t>(found.size(), MaxTargets);
    for (const std::unique_ptr<CWeaponTask>& child : MakeChildTasks(*this))
        for (size_t i = 0; i < hits; ++i)
            LaunchChildClone(*this, *child, found[i], position, direction);
}

void CAreaOfEffectTask::Process(const GameTime& time)
{
    TimeLeft -= time.deltaSeconds;
    if (TimeLeft <= 0.0f)
        Terminate();
}

void CAreaOfEffectTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    ReadScaledTaskKey(context, Range, "Range", true);
    context.Reader->Read(MaxTargets, "MaxTargets");
    context.Reader->ReadIfPresent(UseRangeModifier, "UseRangeModifier");
    context.Reader->ReadIfPresent(CanHitLead, "CanHitLead");
}
