// The specialty buildings' tiers on towers: the prototype carries the lowest and the last active
// tier (level 1), and every tower made from it adds the tiers between them at the real level.
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"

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

// The buildings at their real levels, without the tiers the prototype already gave.
void CTowerFactory::ApplyLoadoutSpecialties(CBaseTower& tower, const STowerLoadout& loadout)
{
    for (const auto& [building, level] : loadout.Buildings)
        ApplySpecialtyBuilding(tower, building, level, 1);
}

// Every active tier's slot modifiers go on the weapons in their slots, as every-Nth-shot
// modifiers; a slot the tower lacks, or an empty one, takes nothing.
void CTowerFactory::ApplyLoadoutSlotModifiers(CBaseTower& tower, const STowerLoadout& loadout)
{
    CSpecialtyFactory* specialties = SystemPointers ? SystemPointers->m_pSpecialtyFactory : nullptr;
    if (!specialties)
        return;
    for (const auto& [building, level] : loadout.Buildings)
    {
        CSpecialtyInfo* info = specialties->GetInfo(building);
        if (!info)
            continue;
        for (const SSpecialtyTier* tier : GetActiveSpecialtyTiers(*info, level))
            for (const STierSlotModifier& entry : tier->SlotModifiers)
            {
                const CWeaponSlot* slot = tower.GetWeaponSlot(entry.WeaponSlotIndex);
                if (entry.Filter.Passes(&tower) && slot && slot->GetWeapon())
                    slot->GetWeapon()->SetPeriodicModifier(entry.Period, entry.Modifier);
            }
    }
}
