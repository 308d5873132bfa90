// The specialty buildings' tiers on towers: the prototype carries the lowest and the last active
// tier (level 1), and every tower made from it adds the tiers between them at the real level.
#include "Game/Application/GameSystemPointers.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Profile/PlayerProfileV1.h"

#include <algorithm>

namespace
{
constexpr uint32_t SpecialtyModifierLevel = 1;
} // namespace

const std::vector<SSpecialtyTier*>& CTowerFactory::GetActiveSpecialtyTiers(CSpecialtyInfo& info,
                                                                           uint32_t level)
{
    std::vector<SSpecialtyTier*>& active = info.ActiveTiers;
    active.clear();
    const auto count = static_cast<int64_t>(info.Tiers.size());
    if (count == 0)
        return active;
    active.push_back(info.Tiers.back().get());
    for (int64_t i = std::min<int64_t>(int64_t(level) - 1, count - 2); i >= 0;)
    {
        SSpecialtyTier* tier = info.Tiers[static_cast<size_t>(i)].get();
        active.push_back(tier);
        i -= 1 + (tier->ReplacesPreviousTier ? 1 : 0);
    }
    std::reverse(active.begin(), active.end());
    return active;
}

void CTowerFactory::ApplySpecialtyBuilding(CBaseTower& tower, const std::string& building, uint32_t level,
                                           uint32_t skip)
{
    CSpecialtyFactory* specialties = SystemPointers ? SystemPointers->m_pSpecialtyFactory : nullptr;
    CSpecialtyInfo* info = specialties ? specialties->GetInfo(building) : nullptr;
    if (!info)
        return;
    const std::vector<SSpecialtyTier*>& active = GetActiveSpecialtyTiers(*info, level);
    for (size_t position = skip; position + skip < active.size(); ++position)
        for (const STierTowerModifier& entry : active[position]->TowerModifiers)
            if (entry.Filter.Passes(&tower))
                tower.m_ModifierStack.AddModifier(entry.Modifier, SpecialtyModifierLevel);
}

void CTowerFactory::ApplyOwnedSpecialtiesToPrototype(CBaseTower& prototype)
{
    CPlayerProfileV1* profile = SystemPointers ? SystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    for (const std::string& building : profile->GetSpecialtyBuildings())
        ApplySpecialtyBuilding(prototype, building, 1, 0);
}

// The player's buildings at their real levels, without the tiers the prototype already gave: a
// co-op partner's towers take the partner's buildings from the match record.
void CTowerFactory::ApplyLoadoutSpecialties(CBaseTower& tower)
{
    if (!SystemPointers)
        return;
    const SCoopMatchRecord* match = SystemPointers->m_pCoopMatch;
    if (match && tower.m_PlayerSlot != match->LocalSlot)
    {
        for (const auto& [building, level] : match->PartnerSpecialties)
            if (level > 0)
                ApplySpecialtyBuilding(tower, building, static_cast<uint32_t>(level), 1);
        return;
    }
    CPlayerProfileV1* profile = SystemPointers->m_pPlayerProfile;
    if (!profile)
        return;
    for (const std::string& building : profile->GetSpecialtyBuildings())
    {
        const int32_t level = profile->GetSpecialtyLevel(building);
        if (level > 0)
            ApplySpecialtyBuilding(tower, building, static_cast<uint32_t>(level), 1);
    }
}
