// The player's bonuses on a new tower: premium upgrades and lab items (the specialty buildings
// are in TowerSpecialties.cpp).
#include "Game/Factories/LabFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"

namespace
{
constexpr uint32_t LoadoutModifierLevel = 1;
constexpr const char* BiggerBeaconsUpgrade = "zlt5biggerbeacons";
constexpr float BiggerBeaconsRange = 104.0f;
} // namespace

// The source depends on the slot alone: during a match, a tower outside the local slot takes the
// partner's figures from the match record, and every other tower reads the local profile. With no
// system pointers, or no profile on the local branch, the loadout comes back empty.
STowerLoadout CTowerFactory::GetLoadout(const CBaseTower& tower) const
{
    STowerLoadout loadout;
    if (!SystemPointers)
        return loadout;
    const SCoopMatchRecord* match = SystemPointers->m_pCoopMatch;
    if (match && tower.m_PlayerSlot != match->LocalSlot)
    {
        // The level is signed in the record, so the test must come before the cast: a level of -1
        // would otherwise become 4294967295.
        for (const auto& [building, level] : match->PartnerSpecialties)
            if (level > 0)
                loadout.Buildings.emplace_back(building, static_cast<uint32_t>(level));
        loadout.PremiumUpgrades = match->PartnerPremiumUpgrades;
        loadout.LabItems.assign(match->PartnerLabItems.begin(), match->PartnerLabItems.end());
        return loadout;
    }
    CPlayerProfileV1* profile = SystemPointers->m_pPlayerProfile;
    if (!profile)
        return loadout;
    for (const std::string& building : profile->GetSpecialtyBuildings())
        if (const int32_t level = profile->GetSpecialtyLevel(building); level > 0)
            loadout.Buildings.emplace_back(building, static_cast<uint32_t>(level));
    loadout.PremiumUpgrades = profile->GetPremiumUpgrades();
    for (const std::string& item : profile->GetLabItems())
        loadout.LabItems.emplace_back(item, static_cast<uint32_t>(profile->GetLabXP(item)));
    return loadout;
}

void CTowerFactory::ApplyPremiumUpgrade(CBaseTower& tower, const std::string& upgrade)
{
    // Both the upgrade name and the tower type must match, so a loadout's whole list can be passed
    // through here one name at a time.
    if (upgrade != BiggerBeaconsUpgrade || tower.m_TowerType != TowerType::ZedezoVillage)
        return;
    CTowerStatModifier wider;
    wider.Stat(eTowerStat::TargetRange) = {1.0f, BiggerBeaconsRange};
    tower.m_ModifierStack.AddModifier(wider, LoadoutModifierLevel);
}

void CTowerFactory::ApplyLabItem(CBaseTower& tower, const std::string& item, uint32_t experience)
{
    CLabFactory* lab = SystemPointers ? SystemPointers->m_pLabFactory : nullptr;
    const SLabInfo* info = lab ? lab->GetInfo(item + CLabFactory::Extension) : nullptr;
    if (!info)
        return;
    const uint32_t level = info->GetLevel(experience);
    // Levels count from 1 while Upgrades is indexed from 0. With three entries, level 3 reads
    // index 2, and level 0 or level 4 adds nothing.
    if (level == 0 || info->Upgrades.size() < level)
        return;
    const SLabLevel& entry = info->Upgrades[level - 1];
    if (entry.HasModifier)
        tower.m_ModifierStack.AddModifier(entry.Modifier, LoadoutModifierLevel);
}
