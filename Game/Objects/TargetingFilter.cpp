#include "Game/Objects/TargetingFilter.h"

#include "Game/Factories/PuffetInfo.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"

#include <algorithm>

namespace
{
constexpr size_t ReservedRules = 5;
}

CTargetingFilter::CTargetingFilter()
{
    ExactRules.reserve(ReservedRules);
    FlagRules.reserve(ReservedRules);
}

bool CTargetingFilter::Passes(const void* object) const
{
    for (const STargetingRule& rule : ExactRules)
        if (rule.Flag == 1 && GetFlags(object, rule.Category) == rule.Value)
            return false;
    for (const STargetingRule& rule : FlagRules)
    {
        const bool shares = (GetFlags(object, rule.Category) & rule.Value) != 0;
        if (shares != (rule.Flag == 0))
            return false;
    }
    return true;
}

void CTargetingFilter::AddRule(int32_t list, const STargetingRule& rule)
{
    Rules(list).push_back(rule);
}

void CTargetingFilter::RemoveRule(int32_t list, const STargetingRule& rule)
{
    std::vector<STargetingRule>& rules = Rules(list);
    const auto found = std::find(rules.begin(), rules.end(), rule);
    if (found != rules.end())
        rules.erase(found);
}

void CTargetingFilter::Clear()
{
    ExactRules.clear();
    FlagRules.clear();
}

uint64_t CPuffetTargetingFilter::GetFlags(const void* object, int32_t category) const
{
    const auto* puffet = static_cast<const CPuffet*>(object);
    switch (category)
    {
    case TYPE:
        return puffet->GetType();
    case STATUS_EFFECTS:
        return puffet->ActiveEffects;
    case STATUS_IMMUNITY:
        return puffet->StatusImmunity;
    case DAMAGE_IMMUNITY:
        return puffet->DamageImmunity;
    case IDENTITY:
        return reinterpret_cast<uintptr_t>(puffet);
    case SERIAL:
        return puffet->GetId();
    case UNDERGROUND:
        return puffet->IsUnderground() ? 1 : 0;
    case COVERED:
        return puffet->IsCovered() ? 1 : 0;
    default:
        return 0;
    }
}

uint64_t CTowerTargetingFilter::GetFlags(const void* object, int32_t category) const
{
    return category == 1 ? static_cast<const CBaseTower*>(object)->m_TowerType : 0;
}

uint64_t CEnabledSubtaskFilter::GetFlags(const void* object, int32_t category) const
{
    const auto index = reinterpret_cast<uintptr_t>(object);
    return category == 1 && index < 64 ? uint64_t(1) << index : 0;
}
