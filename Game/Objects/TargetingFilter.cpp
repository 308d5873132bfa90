/*
 * Keeps a filter's rules in two lists and, after each change to them, condenses the common
 * exclusions into a small summary that the tests read first. The subclasses differ only in how
 * they turn an object and a category into flags. A change that bypassed SummariseRules would leave
 * the tests answering from old rules.
 */
#include "Game/Objects/TargetingFilter.h"

#include "Game/Factories/PuffetInfo.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"

#include <algorithm>

namespace
{
constexpr size_t ReservedRules = 5;

// Inline in the filter's tests, which ask it of every candidate of a query.
inline uint64_t FlagsOf(const CPuffet& puffet, int32_t category)
{
    switch (category)
    {
    case CPuffetTargetingFilter::TYPE:
        return puffet.GetType();
    case CPuffetTargetingFilter::STATUS_EFFECTS:
        return puffet.ActiveEffects;
    case CPuffetTargetingFilter::STATUS_IMMUNITY:
        return puffet.StatusImmunity;
    case CPuffetTargetingFilter::DAMAGE_IMMUNITY:
        return puffet.DamageImmunity;
    // The puffet's address serves as its flags, so an exact rule can single out one puffet.
    case CPuffetTargetingFilter::IDENTITY:
        return reinterpret_cast<uintptr_t>(&puffet);
    case CPuffetTargetingFilter::SERIAL:
        return puffet.GetId();
    case CPuffetTargetingFilter::UNDERGROUND:
        return puffet.IsUnderground() ? 1 : 0;
    case CPuffetTargetingFilter::COVERED:
        return puffet.IsCovered() ? 1 : 0;
    default:
        return 0;
    }
}
} // namespace

CTargetingFilter::CTargetingFilter()
{
    ExactRules.reserve(ReservedRules);
    FlagRules.reserve(ReservedRules);
}

bool CTargetingFilter::Passes(const void* object) const
{
    return PassesWith([&](int32_t category) { return GetFlags(object, category); });
}

void CTargetingFilter::AddRule(int32_t list, const STargetingRule& rule)
{
    Rules(list).push_back(rule);
    SummariseRules();
}

void CTargetingFilter::RemoveRule(int32_t list, const STargetingRule& rule)
{
    // A rule that is not found changes nothing, and of several equal rules the others stay in
    // force.
    tRules& rules = Rules(list);
    const auto found = std::find(rules.begin(), rules.end(), rule);
    if (found != rules.end())
        rules.erase(found);
    SummariseRules();
}

void CTargetingFilter::Clear()
{
    ExactRules.clear();
    FlagRules.clear();
    SummariseRules();
}

// An exact rule that does not reject a match decides nothing; an exact exclusion past the ones
// held apart, and a flag rule that includes or names a category past the merged ones, is walked
// with the rest.
void CTargetingFilter::SummariseRules()
{
    // The summary is built from nothing each time, because an OR-ed mask cannot tell which bits a
    // removed rule alone had set.
    ExcludedFlags.fill(0);
    ExcludingCategories = 0;
    ExactExclusionCount = 0;
    NeedsEveryRule = false;
    for (const STargetingRule& rule : ExactRules)
    {
        if (rule.Flag != 1)
            continue;
        if (ExactExclusionCount < HeldExactExclusions)
            ExactExclusions[ExactExclusionCount++] = {rule.Category, rule.Value};
        else
            NeedsEveryRule = true;
    }
    for (const STargetingRule& rule : FlagRules)
    {
        const auto category = static_cast<uint32_t>(rule.Category);
        const bool merged = rule.Flag != 0 && std::has_single_bit(category) &&
                            std::countr_zero(category) < static_cast<int>(MergedCategories);
        if (!merged)
        {
            NeedsEveryRule = true;
            continue;
        }
        // Category 4 gives bit 2, so rules excluding 1 and 8 there merge to 9, and one read of the
        // category tests both.
        const auto bit = static_cast<size_t>(std::countr_zero(category));
        ExcludedFlags[bit] |= rule.Value;
        // A rule with value 0 excludes nothing; leaving its bit clear spares the tests a useless
        // read.
        if (ExcludedFlags[bit] != 0)
            ExcludingCategories |= 1u << bit;
    }
}

uint64_t CPuffetTargetingFilter::GetFlags(const void* object, int32_t category) const
{
    return FlagsOf(*static_cast<const CPuffet*>(object), category);
}

bool CPuffetTargetingFilter::PassesPuffet(const void* puffet) const
{
    return PassesWith([&](int32_t category) { return FlagsOf(*static_cast<const CPuffet*>(puffet), category); });
}

uint64_t CTowerTargetingFilter::GetFlags(const void* object, int32_t category) const
{
    return category == 1 ? static_cast<const CBaseTower*>(object)->m_TowerType : 0;
}

uint64_t CEnabledSubtaskFilter::GetFlags(const void* object, int32_t category) const
{
    // The object is the index itself disguised as a pointer and must not be dereferenced. Index 3
    // gives 8; from 64 on the shift would be undefined, so no flag is given.
    const auto index = reinterpret_cast<uintptr_t>(object);
    return category == 1 && index < 64 ? uint64_t(1) << index : 0;
}
