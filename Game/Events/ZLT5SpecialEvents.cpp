#include "Game/Events/ZLT5SpecialEvents.h"

#include "Loc/Loc.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace
{
constexpr uint64_t MillisecondsPerDay = 86'400'000;

// [{"Maps": [name, ...]}, ...] appended to lists, entry by entry.
void ReadMapLists(const json_spirit::mArray& entries, std::vector<std::vector<std::string>>& lists)
{
    JSON_PropertyReader reader;
    reader.PropertyArray = &entries;
    for (int32_t i = 0; i < static_cast<int32_t>(entries.size()); ++i)
    {
        json_spirit::mObject entry;
        reader.ReadAt(entry, i);
        JSON_PropertyReader maps;
        maps.PropertyObject = &entry;
        std::vector<std::string> list;
        maps.Read(list, "Maps");
        lists.push_back(std::move(list));
    }
}

// The list of an index; the lists repeat once the index passes their count. Null for none.
const std::vector<std::string>* ListOf(const std::vector<std::vector<std::string>>& lists, uint32_t index)
{
    return lists.empty() ? nullptr : &lists[index % lists.size()];
}

// Reads an event's own keys from its metadata; a missing required key is logged and ends the
// reading, keeping what was read before it.
void ReadMetadata(json_spirit::mObject& metadata, const char* kind,
                  const std::function<void(JSON_PropertyReader&)>& read)
{
    try
    {
        JSON_PropertyReader reader;
        reader.PropertyObject = &metadata;
        read(reader);
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("JSON Error : %s : %s", kind, error.what());
    }
}

bool Holds(const std::vector<std::string>* list, const std::string& name)
{
    return list && std::find(list->begin(), list->end(), name) != list->end();
}
} // namespace

CZLT5SpecialEvents::CollectibleEvent::CollectibleEvent(const json_spirit::mObject& object)
    : SpecialEvent(object)
{
    ReadMetadata(metadata, "CollectibleEvent", [this](JSON_PropertyReader& reader) { Read(reader); });
}

void CZLT5SpecialEvents::CollectibleEvent::Read(JSON_PropertyReader& reader)
{
    json_spirit::mObject value;
    reader.Read(value, "value");
    reader.PropertyObject = &value;

    json_spirit::mObject rewardData;
    reader.Read(rewardData, "rewarddata");
    JSON_PropertyReader data;
    data.PropertyObject = &rewardData;
    data.Read(rewardLevels, "reward_levels");
    data.Optional = true;
    data.Read(rewardsForDifficulty, "rewardsForDifficulty");
    data.Read(refreshTimeForDifficulty, "refreshTimeForDifficulty");
    data.Optional = false;
    json_spirit::mArray rewardList;
    data.Read(rewardList, "rewards");
    JSON_PropertyReader rewardEntries;
    rewardEntries.PropertyArray = &rewardList;
    for (int32_t i = 0; i < static_cast<int32_t>(rewardList.size()); ++i)
    {
        json_spirit::mObject reward;
        rewardEntries.ReadAt(reward, i);
        rewards.push_back(std::move(reward));
    }

    json_spirit::mArray days;
    reader.Read(days, "mapsOnDayIndex");
    ReadMapLists(days, mapsOnDayIndex);

    reader.Optional = true;
    json_spirit::mObject display;
    reader.Read(display, "displayData");
    JSON_PropertyReader displayData;
    displayData.PropertyObject = &display;
    displayData.Optional = true;
    displayData.Read(titleStringID, "titleStringID");
    displayData.Read(introStringID, "introStringID");
    displayData.Read(buttonTextID, "buttonTextID");
    displayData.Read(valueDescIDSingle, "valueDescIDSingle");
    displayData.Read(valueDescIDMultiple, "valueDescIDMultiple");
    displayData.Read(introSheet, "introSheet");
    displayData.Read(introTexture, "introTexture");

    reader.Read(uiicon, "uiicon");
    reader.Read(mapIcon, "mapIcon");
    reader.Read(texture, "texture");
    reader.Read(uiLayoutLocation, "uiLayoutLocation");
    reader.Read(usesDailyMaps, "UsesDailyMaps");
    reader.Read(canShowInCoop, "canShowInCoop");
    reader.Read(expiryTimer, "ExpiryTimer");
}

int32_t CZLT5SpecialEvents::CollectibleEvent::GetDayIndex(uint64_t time) const
{
    if (!IsActive(time))
        return -1;
    return static_cast<int32_t>((time - start) / MillisecondsPerDay);
}

bool CZLT5SpecialEvents::CollectibleEvent::IsMapOnDay(uint32_t index, const std::string& map) const
{
    return Holds(ListOf(mapsOnDayIndex, index), map);
}

std::string CZLT5SpecialEvents::CollectibleEvent::GetValueDescription(uint32_t count, const CLoc& loc) const
{
    return StringHelper::Format("%u %s", count,
                                loc.GetText(count == 1 ? valueDescIDSingle : valueDescIDMultiple));
}

uint32_t CZLT5SpecialEvents::CollectibleEvent::GetRewardsForDifficulty(int32_t difficulty) const
{
    static constexpr uint32_t BuiltIn[] = {1, 2, 3, 5};
    if (difficulty >= 0 && static_cast<size_t>(difficulty) < rewardsForDifficulty.size())
        return rewardsForDifficulty[static_cast<size_t>(difficulty)];
    if (difficulty >= 0 && static_cast<size_t>(difficulty) < std::size(BuiltIn))
        return BuiltIn[difficulty];
    return 0;
}

uint32_t CZLT5SpecialEvents::CollectibleEvent::GetRefreshTimeForDifficulty(int32_t difficulty) const
{
    if (difficulty >= 0 && static_cast<size_t>(difficulty) < refreshTimeForDifficulty.size())
        return refreshTimeForDifficulty[static_cast<size_t>(difficulty)];
    return 3600;
}

CZLT5SpecialEvents::PuffetHuntEvent::PuffetHuntEvent(const json_spirit::mObject& object)
    : SpecialEvent(object)
{
    ReadMetadata(metadata, "PuffetHuntEvent", [this](JSON_PropertyReader& reader) { Read(reader); });
}

void CZLT5SpecialEvents::PuffetHuntEvent::Read(JSON_PropertyReader& reader)
{
    reader.Optional = true;
    reader.Read(puffetType, "puffetType");
    reader.Read(rankUnlock, "rankUnlock");
    reader.Read(roundRangeMin, "roundRangeMin");
    reader.Read(roundRangeMax, "roundRangeMax");
    reader.Read(additionalRules, "additionalRules");
    if (roundRangeMax < roundRangeMin)
    {
        SKY_LOG("Puffet Hunt :  Invalid max round set");
        roundRangeMax = roundRangeMin + 1;
    }
    reader.Read(respawnTimerSecs, "respawnTimerSecs");

    if (metadata.contains("mapsRotation"))
    {
        json_spirit::mArray rotation;
        reader.Read(rotation, "mapsRotation");
        ReadMapLists(rotation, mapsRotation);
    }
    else
        SKY_LOG("Puffet Hunt :  No maps set for event! ");

    reader.Optional = false;
    json_spirit::mObject tiers;
    reader.Read(tiers, "rewardTiers");
    JSON_PropertyReader tierReader;
    tierReader.PropertyObject = &tiers;
    tierReader.Optional = true;
    for (size_t d = 0; d < rewardTiers.size(); ++d)
    {
        json_spirit::mObject tierObject;
        if (!tiers.contains(DifficultyNames[d]))
        {
            SKY_LOG("Puffet Hunt :  Rewards not found for difficulty (%s)", DifficultyNames[d]);
            continue;
        }
        tierReader.Read(tierObject, DifficultyNames[d]);
        JSON_PropertyReader values;
        values.PropertyObject = &tierObject;
        values.Optional = true;
        SRewardTier& tier = rewardTiers[d];
        uint32_t minDrop = 7, maxDrop = 15;
        values.Read(minDrop, "mmMinDrop");
        values.Read(maxDrop, "mmMaxDrop");
        tier.mmMinDrop = static_cast<float>(minDrop);
        tier.mmMaxDrop = static_cast<float>(maxDrop);
        values.Read(tier.mmAvailable, "mmAvailable");
        values.Read(tier.agents, "agents");
    }
}

bool CZLT5SpecialEvents::PuffetHuntEvent::IsRewardAvailableForMap(const std::string& map,
                                                                  uint32_t index) const
{
    if (mapsRotation.empty())
    {
        SKY_LOG("No maps in rotation for event");
        return false;
    }
    return Holds(ListOf(mapsRotation, index), map);
}

const CZLT5SpecialEvents::PuffetHuntEvent::SRewardTier*
CZLT5SpecialEvents::PuffetHuntEvent::Tier(int32_t difficulty) const
{
    if (difficulty < 0 || static_cast<size_t>(difficulty) >= rewardTiers.size())
    {
        SKY_LOG("Puffet Hunt :  no reward tier for difficulty %d", difficulty);
        return nullptr;
    }
    return &rewardTiers[static_cast<size_t>(difficulty)];
}

std::pair<float, float> CZLT5SpecialEvents::PuffetHuntEvent::GetMMDropRange(int32_t difficulty) const
{
    const SRewardTier* tier = Tier(difficulty);
    return tier ? std::make_pair(tier->mmMinDrop, tier->mmMaxDrop) : std::make_pair(0.0f, 0.0f);
}

uint32_t CZLT5SpecialEvents::PuffetHuntEvent::GetMMAvailable(int32_t difficulty) const
{
    const SRewardTier* tier = Tier(difficulty);
    return tier ? tier->mmAvailable : 0;
}

std::unique_ptr<CSpecialEvents::SpecialEvent>
CZLT5SpecialEvents::CreateEvent(const std::string& type, const json_spirit::mObject& object)
{
    if (type == SpecialEventType::Keys[SpecialEventType::Collectible])
        return std::make_unique<CollectibleEvent>(object);
    if (type == SpecialEventType::Keys[SpecialEventType::PuffetHunt])
        return std::make_unique<PuffetHuntEvent>(object);
    return CSpecialEvents::CreateEvent(type, object);
}
