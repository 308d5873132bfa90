/*
 * Turns lab items and their experience into the JSON adjustments that the rules or setup factory
 * adds to its record. Experience becomes a level, the level picks one upgrade of the item, and
 * that upgrade's data goes into the result. In co-op, a shared item counts once, at the higher
 * level of the two players.
 */
#include "Game/Factories/LabAdjustments.h"

#include "Game/Factories/LabFactory.h"
#include "Game/Profile/PlayerProfileV1.h"

#include <algorithm>
#include <map>

using json_spirit::mObject;

namespace
{
constexpr const char* BigPuffetSabotage = "BigPuffetSabotage";
constexpr const char* StartingLives = "StartingLives";

const SLabInfo* FindLabItem(CLabFactory* labs, const std::string& item)
{
    return labs ? labs->GetInfo(item + CLabFactory::Extension) : nullptr;
}

uint32_t LabLevelOf(CLabFactory* labs, const std::string& item, uint32_t experience)
{
    const SLabInfo* info = FindLabItem(labs, item);
    return info ? info->GetLevel(experience) : 0;
}

void AddLabLevel(CLabFactory* labs, const std::string& item, uint32_t level, std::vector<mObject>& out)
{
    const SLabInfo* info = FindLabItem(labs, item);
    // Levels count from 1, so level 3 reads Upgrades[2]. Level 0 would wrap the index, and a level
    // past the list adds nothing.
    if (!info || level == 0 || level > info->Upgrades.size())
        return;
    const mObject& adjustment = info->Upgrades[level - 1].FactoryData;
    if (!adjustment.empty())
        out.push_back(adjustment);
}

// The items whose partner's level counts in co-op for this composition.
bool IsSharedLabItem(const std::string& item, eLabTarget target, bool zarodazeze)
{
    if (item == BigPuffetSabotage)
        return true;
    return item == StartingLives && target == eLabTarget::Setup && !zarodazeze;
}

bool AppliesToTarget(const std::string& item, eLabTarget target, bool zarodazeze)
{
    if (item != StartingLives)
        return true;
    return target == eLabTarget::Setup && !zarodazeze;
}
} // namespace

std::vector<std::pair<std::string, uint32_t>> ProfileLabItems(CPlayerProfileV1* profile)
{
    std::vector<std::pair<std::string, uint32_t>> items;
    if (!profile)
        return items;
    // Negative experience is raised to 0 first, as converting a negative float to unsigned is
    // undefined; 12.7 becomes 12.
    for (const std::string& item : profile->GetLabItems())
        items.emplace_back(item, static_cast<uint32_t>(std::max(0.0f, profile->GetLabXP(item))));
    return items;
}

std::vector<mObject> CollectLabAdjustments(CLabFactory* labs, const SLabLoadout& loadout, eLabTarget target,
                                           const std::function<bool(const std::string&)>& allowed)
{
    std::map<std::string, uint32_t> partnerLevels;
    // A repeated item keeps its highest level; a new entry starts at 0.
    for (const auto& [item, experience] : loadout.Partner)
        if (IsSharedLabItem(item, target, loadout.Zarodazeze))
            partnerLevels[item] = std::max(partnerLevels[item], LabLevelOf(labs, item, experience));

    std::vector<mObject> adjustments;
    for (const auto& [item, experience] : loadout.Player)
    {
        if (!AppliesToTarget(item, target, loadout.Zarodazeze) || !allowed(item))
            continue;
        uint32_t level = LabLevelOf(labs, item, experience);
        if (const auto partner = partnerLevels.find(item); partner != partnerLevels.end())
        {
            level = std::max(level, partner->second);
            // Removed so the last loop does not add the item again: levels 2 and 4 give one
            // adjustment, for level 4.
            partnerLevels.erase(partner);
        }
        AddLabLevel(labs, item, level, adjustments);
    }
    // What remains are shared items not merged above, added after the player's in name order.
    for (const auto& [item, level] : partnerLevels)
        AddLabLevel(labs, item, level, adjustments);
    return adjustments;
}
