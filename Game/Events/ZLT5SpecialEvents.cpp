/*
 * Turns the JSON of timed game events into typed event objects and answers questions about them,
 * such as which maps count on a day or what a difficulty pays. CreateEvent looks the type key up
 * in a table and constructs the matching class; that constructor lets its base take the common
 * fields, then runs its own Read on the metadata through ReadMetadata. A reading error is logged
 * there and does not leave the constructor, so an event can exist with only part of its fields
 * filled and the rest at their defaults. Some constructors then repair what was read, so that
 * tower and reward lists have something to draw from. The query methods are const and work only on
 * the fields filled during construction.
 */
#include "Game/Events/ZLT5SpecialEvents.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Loc/Loc.h"
#include "Math/RandomNumberGenerator.h"
#include "Utilities/Assert.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace
{
// Event times are in milliseconds, so a day index is the elapsed time divided by this: 24 * 60 *
// 60 * 1000.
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
        // A fresh reader for each entry, because it points at the local entry object and must not
        // outlive this pass of the loop.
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
    // With 3 lists, index 4 gives 4 % 3 = 1, the second list. The empty check has to come first,
    // since a modulo by zero is undefined. The pointer is into lists and holds only while that
    // vector is unchanged.
    return lists.empty() ? nullptr : &lists[index % lists.size()];
}

// Reads an event's own keys from its metadata; a missing required key or a wrong type is logged
// and ends the reading, keeping what was read before it. False after such an error.
bool ReadMetadata(json_spirit::mObject& metadata, const char* kind,
                  const std::function<void(JSON_PropertyReader&)>& read)
{
    // Only JSON_PropertyException is caught; anything else thrown by the read leaves the event's
    // constructor. The base part of the event is built before this runs, so errors there are not
    // covered either.
    try
    {
        JSON_PropertyReader reader;
        reader.PropertyObject = &metadata;
        read(reader);
        return true;
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("JSON Error : %s : %s", kind, error.what());
        return false;
    }
}

// The object read from the key, or an empty one when the key is absent.
json_spirit::mObject ReadOptionalObject(JSON_PropertyReader& reader, const std::string& key)
{
    json_spirit::mObject object;
    // The caller's Optional setting is put back afterwards, so the helper can be used in the
    // middle of required reads without changing how the next ones treat a missing key.
    const bool optional = reader.Optional;
    reader.Optional = true;
    reader.Read(object, key);
    reader.Optional = optional;
    return object;
}

// The names of a flag object's members that are true, in key order; a value that is no boolean
// is a wrong type.
std::vector<std::string> ReadFlagNames(const json_spirit::mObject& flags)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : flags)
    {
        bool on = false;
        // The value goes through the typed getter instead of being tested directly, so that a
        // wrong type raises the error ReadMetadata logs.
        GetValueFromObject(&flags, on, name);
        if (on)
            names.push_back(name);
    }
    return names;
}

// The elements of an optional list that are texts with something in them; other elements are skipped.
std::vector<std::string> ReadNonEmptyTexts(JSON_PropertyReader& reader, const std::string& key)
{
    json_spirit::mArray list;
    const bool optional = reader.Optional;
    reader.Optional = true;
    reader.Read(list, key);
    reader.Optional = optional;
    // Filtering by element type here lets a list with a stray number or null still give its usable
    // texts, where a typed read of the whole list could fail on it.
    std::vector<std::string> texts;
    for (const json_spirit::mValue& element : list)
        if (element.type() == json_spirit::str_type && !element.get_str().empty())
            texts.push_back(element.get_str());
    return texts;
}

// An optional comma list ("a,b"), empty pieces dropped.
void ReadCommaList(JSON_PropertyReader& reader, const std::string& key, std::vector<std::string>& out)
{
    std::string text;
    if (!reader.ReadIfPresent(text, key))
        return;
    // Pieces are added to what out already holds, and an absent key leaves out alone. "a,,b"
    // splits into three pieces and adds two, "a" and "b". Spaces are not trimmed here.
    std::vector<std::string> pieces;
    StringHelper::Split(text, ",", pieces);
    for (std::string& piece : pieces)
        if (!piece.empty())
            out.push_back(std::move(piece));
}

// Percent keys are kept as fractions.
void ReadPercent(JSON_PropertyReader& reader, const std::string& key, float& fraction)
{
    // 15 becomes 0.15. When the key is absent the fraction keeps the value it came in with, so the
    // member's default stands.
    float percent = 0.0f;
    if (reader.ReadIfPresent(percent, key))
        fraction = percent * 0.01f;
}

// The match is exact, including case.
bool IsTowerTypeName(const std::string& name)
{
    return std::find_if(std::begin(TowerType::Names), std::end(TowerType::Names),
                        [&name](const char* known) { return name == known; }) != std::end(TowerType::Names);
}

// Removes the names that are no tower type, each with the line; an empty result becomes the
// default tower set.
void ValidateTowers(std::vector<std::string>& towers, const char* removedLine)
{
    // removedLine is used as the format string itself, so it must hold exactly one %s for the
    // name.
    std::erase_if(towers,
                  [removedLine](const std::string& name)
                  {
                      if (IsTowerTypeName(name))
                          return false;
                      SKY_LOG(removedLine, name.c_str());
                      return true;
                  });
    // This also covers a list that was empty from the start because the key was absent or the
    // reading failed before it; callers therefore run the check whatever ReadMetadata returned.
    if (towers.empty())
        towers = CZLT5SpecialEvents::DefaultTowerSet();
}

// A pool that ended up empty, or whose reading failed, holds the default reward too.
void KeepRewardPoolDrawable(bool readWell, std::vector<std::string>& pool, uint32_t& amount, const char* emptyLine)
{
    // The two cases treat amount differently. After a good reading with an empty pool, the amount
    // is forced to 1 along with the default reward. After a failed reading, the default is added
    // to whatever the pool holds and the amount stays as it was, with no second log line because
    // ReadMetadata has already written one.
    if (pool.empty() && readWell)
    {
        pool.push_back(CZLT5SpecialEvents::DefaultRewardName);
        amount = 1;
        SKY_LOG("%s", emptyLine);
    }
    else if (!readWell)
        pool.push_back(CZLT5SpecialEvents::DefaultRewardName);
}

// Upper limit for the reward amount that the crucible and mix n match events accept from their
// metadata; a larger number is cut down to it, a smaller one is kept.
constexpr uint32_t MaxCycleRewards = 3;

// Accepts the null that ListOf returns for an empty rotation and treats it as a list without the
// name.
bool Holds(const std::vector<std::string>* list, const std::string& name)
{
    return list && std::find(list->begin(), list->end(), name) != list->end();
}
} // namespace

CZLT5SpecialEvents::CollectibleEvent::CollectibleEvent(const json_spirit::mObject& object)
    : SpecialEvent(object)
{
    // Runs in the constructor body, after the base has been built and the members have their
    // defaults, so whatever Read does not reach keeps its default.
    ReadMetadata(metadata, "CollectibleEvent", [this](JSON_PropertyReader& reader) { Read(reader); });
}

// The order of reads matters when something is missing. The required keys come first, and a
// missing one ends the reading: without "mapsOnDayIndex", for instance, the rewards are kept but
// the display texts and icons are never read.
void CZLT5SpecialEvents::CollectibleEvent::Read(JSON_PropertyReader& reader)
{
    json_spirit::mObject value;
    reader.Read(value, "value");
    // From here on the reader looks inside "value" and no longer at the metadata itself. It now
    // points at a local object, so it must not be used after this method returns; ReadMetadata
    // drops it straight away.
    reader.PropertyObject = &value;

    json_spirit::mObject rewardData;
    reader.Read(rewardData, "rewarddata");
    JSON_PropertyReader data;
    data.PropertyObject = &rewardData;
    data.Read(rewardLevels, "reward_levels");
    // Both per-difficulty lists may be absent, as their getters have fallbacks. The setting is
    // turned back off below because "rewards" is required again.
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

    // Everything after this line may be absent, and what is absent keeps its default.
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

// A start of 1,000 and a time of 86,401,000 give day 1; anything less than a full day after the
// start gives day 0. The result is -1 while the event is not active, so callers must test for it
// before passing the index on to IsMapOnDay, whose index is unsigned and would wrap to a huge
// number.
int32_t CZLT5SpecialEvents::CollectibleEvent::GetDayIndex(uint64_t time) const
{
    if (!IsActive(time))
        return -1;
    return static_cast<int32_t>((time - start) / MillisecondsPerDay);
}

// The index may run past the configured days, since the lists repeat. With no lists at all, the
// answer is false for any map.
bool CZLT5SpecialEvents::CollectibleEvent::IsMapOnDay(uint32_t index, const std::string& map) const
{
    return Holds(ListOf(mapsOnDayIndex, index), map);
}

std::string CZLT5SpecialEvents::CollectibleEvent::GetValueDescription(uint32_t count, const CLoc& loc) const
{
    // Only a count of exactly 1 takes the single text; 0 takes the multiple one, as in "0 items".
    return StringHelper::Format("%u %s", count,
                                loc.GetText(count == 1 ? valueDescIDSingle : valueDescIDMultiple));
}

// The fallback works per difficulty, not per list. If the metadata gives two numbers, difficulties
// 0 and 1 use them while 2 and 3 still get the built-in 3 and 5. Negative values, and those past
// both lists, give 0.
uint32_t CZLT5SpecialEvents::CollectibleEvent::GetRewardsForDifficulty(int32_t difficulty) const
{
    static constexpr uint32_t BuiltIn[] = {1, 2, 3, 5};
    if (difficulty >= 0 && static_cast<size_t>(difficulty) < rewardsForDifficulty.size())
        return rewardsForDifficulty[static_cast<size_t>(difficulty)];
    if (difficulty >= 0 && static_cast<size_t>(difficulty) < std::size(BuiltIn))
        return BuiltIn[difficulty];
    return 0;
}

// Differs from the rewards getter in having one fallback, 3600, for each difficulty the metadata
// does not cover, negative ones included.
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
    // The repair runs on the values after both reads, so a minimum given alone is also checked
    // against the default maximum. A minimum of 40 with a maximum of 30 becomes 40 to 41; equal
    // values are left as they are.
    if (roundRangeMax < roundRangeMin)
    {
        SKY_LOG("Puffet Hunt :  Invalid max round set");
        roundRangeMax = roundRangeMin + 1;
    }
    reader.Read(respawnTimerSecs, "respawnTimerSecs");

    // Tested on the metadata directly because an optional read would not report that the key is
    // absent, and the absence is logged.
    if (metadata.contains("mapsRotation"))
    {
        json_spirit::mArray rotation;
        reader.Read(rotation, "mapsRotation");
        ReadMapLists(rotation, mapsRotation);
    }
    else
        SKY_LOG("Puffet Hunt :  No maps set for event! ");

    // The tiers are the one required key and are read last, so when they are missing the puffet
    // type, rounds, timer and map rotation are already in place.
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
            // The tier keeps its member defaults here. That is not the same as a tier that is
            // present but empty, which gets the drop range 7 to 15 from below.
            continue;
        }
        tierReader.Read(tierObject, DifficultyNames[d]);
        JSON_PropertyReader values;
        values.PropertyObject = &tierObject;
        values.Optional = true;
        SRewardTier& tier = rewardTiers[d];
        // The drop limits are read as whole numbers and stored as floats, the form GetMMDropRange
        // hands out.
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
    // ListOf and Holds would already answer false for an empty rotation; the early return is there
    // for the log line.
    if (mapsRotation.empty())
    {
        SKY_LOG("No maps in rotation for event");
        return false;
    }
    return Holds(ListOf(mapsRotation, index), map);
}

// Shared range check of the getters below. Null means the difficulty has no tier, and each getter
// turns it into its own zero value. The pointer is into this event and must not outlive it.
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

// Picks one agent name with equal weight per list entry, so a name listed twice is twice as
// likely, and turns it into the tower factory's flag. It returns 0 when there is no tier, no agent
// in it, no factory, or a name the factory gives no flag for, so callers must handle 0.
uint64_t CZLT5SpecialEvents::PuffetHuntEvent::GetRandomAgentRewardForDifficulty(int32_t difficulty,
                                                                              const CGameSystemPointers& pointers,
                                                                              CRandomNumberGenerator& random) const
{
    const SRewardTier* tier = Tier(difficulty);
    if (!tier || tier->agents.empty())
        return 0;
    // The generator is advanced only once an agent list is known to exist. A draw of 8 with 3
    // agents gives 8 % 3 = 2, the third name.
    const std::string& name = tier->agents[random.Next() % tier->agents.size()];
    const uint64_t flag = pointers.m_pTowerFactory ? pointers.m_pTowerFactory->GetFlagFromString(0, name) : 0;
    if (flag == 0)
        SKY_LOG("Couldnt find the tower specified when adding reward data: %s", name.c_str());
    return flag;
}

CZLT5SpecialEvents::PuffetvasionEvent::PuffetvasionEvent(const json_spirit::mObject& object) : SpecialEvent(object)
{
    ReadMetadata(metadata, "PuffetvasionEvent", [this](JSON_PropertyReader& reader) { Read(reader); });
}

void CZLT5SpecialEvents::PuffetvasionEvent::Read(JSON_PropertyReader& reader)
{
    reader.Optional = true;
    reader.Read(track, "track");
    reader.Read(extraRules, "extraRules");
    // Days are numbered from 1 in the key names and the loop ends at the first day lacking either
    // key: with days 1, 2 and 4 present, day 4 is never looked at.
    for (int32_t day = 1;; ++day)
    {
        SDayRewards rewards;
        if (!reader.ReadIfPresent(rewards.rewards, StringHelper::Format("rewards_data_%d", day)) ||
            !reader.ReadIfPresent(rewards.allowedTowers, StringHelper::Format("allowed_towers_%d", day)))
            return;
        // Taken before the push below, which moves the lists out and would leave nothing
        // dependable to count.
        const size_t count = rewards.rewards.size();
        // The outer lists are tested before their first entries are touched. A day that fails is
        // left out without a gap, so the days after it move up one position in the vector.
        if (!rewards.rewards.empty() && !rewards.allowedTowers.empty() && !rewards.rewards[0].empty() &&
            !rewards.allowedTowers[0].empty())
            days.push_back(std::move(rewards));
        // A count other than 7 is only logged; it does not keep the day out of the list.
        if (count != 7)
            SKY_LOG("Incorrect puffetvasion reward count for day %d: %d rewards found.  Event: '%s'", day,
                    static_cast<int32_t>(count), id.c_str());
    }
}

CZLT5SpecialEvents::BossEvent::BossEvent(const json_spirit::mObject& object) : SpecialEvent(object)
{
    ReadMetadata(metadata, "CBossEvent", [this](JSON_PropertyReader& reader) { Read(reader); });
}

void CZLT5SpecialEvents::BossEvent::Read(JSON_PropertyReader& reader)
{
    reader.Optional = true;
    reader.Read(newsData, "newsData");
    reader.Read(wrapAttackData, "wrapAttackData");
    reader.Read(wrapRewardsData, "wrapRewardsData");
    reader.Read(timeAvailableInSecs, "timeAvailableInSecs");
    reader.Read(abilitiesEnabled, "abilitiesEnabled");
    reader.Read(mapSelection, "mapSelection");
    // Read into a local list first, so that only names passing the check reach bossesActive. Their
    // order is kept, as GetBossName rotates through it.
    std::vector<std::string> bosses;
    reader.Read(bosses, "bossesActive");
    for (const std::string& name : bosses)
    {
        if (IsValidBossName(name))
            bossesActive.push_back(name);
        else
            SKY_ASSERT(false, StringHelper::Format("Invalid boss name: %s from SKU", name.c_str()).c_str());
    }
    reader.Read(attackData, "attackData");
    if (!reader.ReadIfPresent(rewardsData, "rewardsData"))
        SKY_ASSERT(false, "No rewards specified for boss event!");
}

bool CZLT5SpecialEvents::BossEvent::IsValidBossName(const std::string& name)
{
    return std::find_if(std::begin(BossTypeNames), std::end(BossTypeNames),
                        [&name](const char* boss) { return name == boss; }) != std::end(BossTypeNames);
}

std::string CZLT5SpecialEvents::BossEvent::GetBossName(uint32_t attack) const
{
    // Guards the modulo below against a zero size; the result is then an empty name. With 3 active
    // bosses, attack 4 gives 4 % 3 = 1, the second boss.
    if (bossesActive.empty())
        return std::string();
    return bossesActive[attack % bossesActive.size()];
}

CZLT5SpecialEvents::LeaderboardEvent::LeaderboardEvent(const json_spirit::mObject& object) : SpecialEvent(object)
{
    ReadMetadata(metadata, "LeaderboardEvent", [this](JSON_PropertyReader& reader) { Read(reader); });
}

void CZLT5SpecialEvents::LeaderboardEvent::Read(JSON_PropertyReader& reader)
{
    reader.Optional = true;
    towers = ReadFlagNames(ReadOptionalObject(reader, "Towers"));
    puffets = ReadFlagNames(ReadOptionalObject(reader, "Puffets"));
    trackTypes = ReadFlagNames(ReadOptionalObject(reader, "TrackType"));
    // Starts from all false, so a difficulty is on only because the metadata turned it on.
    difficulties.fill(false);
    const json_spirit::mObject difficulty = ReadOptionalObject(reader, "Difficulty");
    for (size_t d = 0; d < difficulties.size(); ++d)
        GetValueFromObject(&difficulty, difficulties[d], DifficultyNames[d]);
    if (metadata.contains("Percentiles"))
    {
        const json_spirit::mObject ranks = ReadOptionalObject(reader, "Percentiles");
        // The order of this list fixes the positions in percentiles: 0 is "Zarodazeze" and 3 is
        // "Bronze". A value is pushed for each rank, 0 when the rank is missing, so the positions
        // never shift. Without the "Percentiles" key nothing is added.
        for (const char* rank : {"Zarodazeze", "Gold", "Silver", "Bronze"})
        {
            float percentile = 0.0f;
            GetValueFromObject(&ranks, percentile, rank);
            percentiles.push_back(percentile);
        }
    }
    reader.Read(zarodazezeRewards, "ZarodazezeRewards");
    reader.Read(goldRewards, "GoldRewards");
    reader.Read(silverRewards, "SilverRewards");
    reader.Read(bronzeRewards, "BronzeRewards");
}

CZLT5SpecialEvents::PreferredZedezoEvent::PreferredZedezoEvent(const json_spirit::mObject& object)
    : SpecialEvent(object)
{
    ReadMetadata(metadata, "PreferredZedezoEvent", [this](JSON_PropertyReader& reader) { Read(reader); });
    // Done after ReadMetadata and outside its error handling, so the pool is checked and filled
    // even when the reading stopped early.
    ValidateTowers(towerPool, "Invalid tower type: '%s', removing from pool.");
}

void CZLT5SpecialEvents::PreferredZedezoEvent::Read(JSON_PropertyReader& reader)
{
    reader.Optional = true;
    reader.Read(rankUnlock, "RankUnlock");
    reader.Read(mapSelectors, "Map_Selectors");
    ReadCommaList(reader, "Map_Blacklist", mapBlacklist);
    // The default counts are cleared only when the key is there. An object {"1": true, "3": true}
    // leaves 1 and 3; one that allows none falls through to the single count of 1 below.
    if (metadata.contains("Random_Preferred_Zedezo_Count"))
    {
        const json_spirit::mObject counts = ReadOptionalObject(reader, "Random_Preferred_Zedezo_Count");
        zedezoCounts.clear();
        for (uint32_t count = 1; count <= 3; ++count)
        {
            bool allowed = false;
            if (GetValueFromObject(&counts, allowed, StringHelper::Format("%d", count)) && allowed)
                zedezoCounts.push_back(count);
        }
    }
    if (zedezoCounts.empty())
    {
        SKY_ASSERT(false, "Received no preferred zedezo counts!");
        zedezoCounts.push_back(1);
    }
    // A named "Tower" wins over the random pool and becomes a pool of one; the pool key is then
    // not read. Neither is checked here, as ValidateTowers follows in the constructor.
    std::string tower;
    if (reader.ReadIfPresent(tower, "Tower") && !tower.empty())
        towerPool = {tower};
    else
        towerPool = ReadNonEmptyTexts(reader, "Random_Tower_Pool");
    std::string building;
    // A text other than these three leaves the mode at its default.
    if (reader.ReadIfPresent(building, "Add_Preferred_Building"))
    {
        if (building == "never")
            preferredBuildingMode = ePreferredBuildingMode::Never;
        else if (building == "always")
            preferredBuildingMode = ePreferredBuildingMode::Always;
        else if (building == "random")
            preferredBuildingMode = ePreferredBuildingMode::Random;
    }
    ReadPercent(reader, "Preferred_Zedezo_Discount_Percent", discount);
    ReadPercent(reader, "Preferred_Zedezo_Upgrades_Discount_Percent", upgradesDiscount);
    ReadPercent(reader, "Preferred_Building_Bonus_Percent", buildingBonus);
    reader.Read(minIndividualZedezos, "Min_Individual_Required_Zedezos");
    reader.Read(maxIndividualZedezos, "Max_Individual_Required_Zedezos");
    reader.Read(maxTotalZedezos, "Max_Total_Required_Zedezos");
    reader.Read(refreshHours, "Preferred_Zedezo_Refresh_Hours");
    reader.Read(rewardMultiplier, "Reward_Multiplier");
}

CZLT5SpecialEvents::ZedezoTeamEvent::ZedezoTeamEvent(const json_spirit::mObject& object) : SpecialEvent(object)
{
    ReadMetadata(metadata, "ZedezoTeamEvent", [this](JSON_PropertyReader& reader) { Read(reader); });
    // Turns an empty or wholly unknown team into the default tower set, also after a failed
    // reading.
    ValidateTowers(team, "Invalid tower type: '%s', removing from team.");
}

void CZLT5SpecialEvents::ZedezoTeamEvent::Read(JSON_PropertyReader& reader)
{
    reader.Optional = true;
    reader.Read(rankUnlock, "rank_unlock");
    reader.Read(mapSelectors, "map_selectors");
    ReadCommaList(reader, "map_blacklist", mapBlacklist);
    // Duplicates are dropped with the first occurrence keeping its place: a, b, a gives a, b.
    for (std::string& tower : ReadNonEmptyTexts(reader, "zedezo_team"))
        if (std::find(team.begin(), team.end(), tower) == team.end())
            team.push_back(std::move(tower));
    ReadPercent(reader, "zedezo_discount_percent", discount);
    ReadPercent(reader, "zedezo_upgrades_discount_percent", upgradesDiscount);
    reader.Read(refreshHours, "map_refresh_hours");
    reader.Read(rewardMultiplier, "reward_multiplier");
}

CZLT5SpecialEvents::TheCrucibleEvent::TheCrucibleEvent(const json_spirit::mObject& object) : SpecialEvent(object)
{
    const bool readWell =
        ReadMetadata(metadata, "TheCrucibleEvent", [this](JSON_PropertyReader& reader) { Read(reader); });
    // Needs the result of the reading, since an empty pool after a good reading and a broken
    // reading are repaired differently.
    KeepRewardPoolDrawable(readWell, rewardsPool, rewardAmount, "No rewards specified for the crucible event!");
}

void CZLT5SpecialEvents::TheCrucibleEvent::Read(JSON_PropertyReader& reader)
{
    reader.Optional = true;
    reader.Read(refreshHours, "The_Crucible_Refresh_Hours");
    reader.Read(rewardAmount, "The_Crucible_Reward_Amount");
    // Clamped right after its own read, so the limit holds even if reading the pool below fails.
    // An amount of 5 becomes 3.
    rewardAmount = std::min(rewardAmount, MaxCycleRewards);
    rewardsPool = ReadNonEmptyTexts(reader, "The_Crucible_Rewards_Pool");
}

CZLT5SpecialEvents::MixNMatchEvent::MixNMatchEvent(const json_spirit::mObject& object) : SpecialEvent(object)
{
    const bool readWell =
        ReadMetadata(metadata, "MixNMatchEvent", [this](JSON_PropertyReader& reader) { Read(reader); });
    KeepRewardPoolDrawable(readWell, rewardsPool, rewardAmount, "No rewards specified for the mix n match event!");
}

void CZLT5SpecialEvents::MixNMatchEvent::Read(JSON_PropertyReader& reader)
{
    reader.Optional = true;
    reader.Read(refreshHours, "Mix_N_Match_Refresh_Hours");
    reader.Read(mapPool, "Mix_N_Match_Map_Pool");
    ReadCommaList(reader, "Mix_N_Match_Map_Blacklist", mapBlacklist);
    reader.Read(unlockRank, "Mix_N_Match_Unlock_Rank");
    const json_spirit::mObject settings = ReadOptionalObject(reader, "Mix_N_Match_Optional_Settings");
    GetValueFromObject(&settings, halloweenMode, "HalloweenMode");
    // Halloween has precedence: once it is on, the Christmas setting is not even read, so the
    // metadata cannot switch on both.
    if (!halloweenMode)
        GetValueFromObject(&settings, christmasMode, "ChristmasMode");
    reader.Read(rewardAmount, "Mix_N_Match_Reward_Amount");
    rewardAmount = std::min(rewardAmount, MaxCycleRewards);
    rewardsPool = ReadNonEmptyTexts(reader, "Mix_N_Match_Rewards_Pool");
}

const std::vector<std::string>& CZLT5SpecialEvents::DefaultTowerSet()
{
    // Built once, on the first call, and kept for the rest of the program, so the returned
    // reference stays valid. ValidateTowers copies it.
    static const std::vector<std::string> towers = []
    {
        std::vector<std::string> names;
        // Walks the type indices from first to last inclusive, which relies on TowerType::Names
        // being ordered by the same indices. Road spikes and the exploding pineapple lie inside
        // the range and are skipped by hand, so a new type added between the two ends joins the
        // set unless it is excluded here as well.
        for (uint32_t bit = TowerType::Index::ZodaZuzeve; bit <= TowerType::Index::VuduzuVod; ++bit)
            if (bit != TowerType::Index::RoadSpikes && bit != TowerType::Index::ExplodingPineapple)
                names.emplace_back(TowerType::Names[bit]);
        return names;
    }();
    return towers;
}

namespace
{
using EventMaker = std::unique_ptr<CSpecialEvents::SpecialEvent> (*)(const json_spirit::mObject&);

// Gives the constructors one common function signature, so that a plain table of pointers can hold
// them.
template <class Kind> std::unique_ptr<CSpecialEvents::SpecialEvent> MakeEvent(const json_spirit::mObject& object)
{
    return std::make_unique<Kind>(object);
}

struct SEventKind
{
    // Position of the type's text in SpecialEventType::Keys, not the text itself.
    size_t type;
    EventMaker make;
};
// A new event class needs a row here to be created. The two preferred zedezo types share one
// class, so the object's class alone does not tell them apart.
constexpr SEventKind EventKinds[] = {
    {SpecialEventType::Collectible, &MakeEvent<CZLT5SpecialEvents::CollectibleEvent>},
    {SpecialEventType::Puffetvasion, &MakeEvent<CZLT5SpecialEvents::PuffetvasionEvent>},
    {SpecialEventType::Boss, &MakeEvent<CZLT5SpecialEvents::BossEvent>},
    {SpecialEventType::PuffetHunt, &MakeEvent<CZLT5SpecialEvents::PuffetHuntEvent>},
    {SpecialEventType::WeeklyLeaderboard, &MakeEvent<CZLT5SpecialEvents::LeaderboardEvent>},
    {SpecialEventType::PreferredZedezo, &MakeEvent<CZLT5SpecialEvents::PreferredZedezoEvent>},
    {SpecialEventType::PreferredZedezoSkin, &MakeEvent<CZLT5SpecialEvents::PreferredZedezoEvent>},
    {SpecialEventType::TheCrucible, &MakeEvent<CZLT5SpecialEvents::TheCrucibleEvent>},
    {SpecialEventType::MixNMatch, &MakeEvent<CZLT5SpecialEvents::MixNMatchEvent>},
    {SpecialEventType::ZedezoTeam, &MakeEvent<CZLT5SpecialEvents::ZedezoTeamEvent>},
};
} // namespace

std::unique_ptr<CSpecialEvents::SpecialEvent>
CZLT5SpecialEvents::CreateEvent(const std::string& type, const json_spirit::mObject& object)
{
    // The first matching row decides. A type without a row is passed on to the base class's
    // CreateEvent, which settles what an unlisted type yields.
    for (const SEventKind& kind : EventKinds)
        if (type == SpecialEventType::Keys[kind.type])
            return kind.make(object);
    return CSpecialEvents::CreateEvent(type, object);
}
