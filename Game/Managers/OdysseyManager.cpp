/*
 * Runs the odyssey, a series of maps played along one chosen path, from a special event's JSON or
 * from a seed that changes weekly. Loading first sorts the track list into difficulty pools, then
 * fills the paths and their rewards from those pools. Choosing a path derives the starting lives
 * and reward totals, and the progress counter then decides which map the next game packet names.
 * The status moves from not started through in progress and path complete to rewards awarded.
 * Changes to the run are written to the player profile, from which a later session reloads the
 * definition first and the progress second.
 */
#include "Game/Managers/OdysseyManager.h"

#include "Analytics/JZAnalytics.h"
#include "Events/EventManager.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/GameRuleFactory.h"
#include "Game/Factories/GameSetupFactory.h"
#include "Game/Factories/LabFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/GameRewardData.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/NewGamePacket.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Loc/Loc.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace
{
constexpr const char* EventType = SpecialEventType::Keys[SpecialEventType::Odyssey];
constexpr uint32_t HoursLeftText = 328;
constexpr const char* StartingLivesItem = "StartingLives";
constexpr float ThumbnailScale = 0.88f;
// Water maps, left out of an odyssey while the tower that plays them is locked.
constexpr const char* WaterOnlyMaps[] = {"ice_flow", "challenger_deep"};
// Counts include the shared first map, so the 3 of path 0 means that map plus two picks.
constexpr int32_t GeneratedMapsPerPath[COdysseyManager::PathCount] = {3, 4, 5};
constexpr uint32_t GeneratedMoney[COdysseyManager::PathCount] = {1000, 2000, 4000};
constexpr uint32_t GeneratedXP[COdysseyManager::PathCount] = {20, 50, 100};
constexpr uint32_t GeneratedTokens[COdysseyManager::PathCount] = {2, 5, 10};

// An optional key is read only when present, and then must have its type.
template <typename T> bool ReadOdysseyKey(JSON_PropertyReader& reader, T& out, const std::string& key)
{
    // On false the output is untouched, so whatever default the caller put there stands.
    if (!reader.PropertyObject || !reader.PropertyObject->contains(key))
        return false;
    reader.Read(out, key);
    return true;
}

// The reader keeps only a pointer to the object, so the object must outlive it. Callers therefore
// pass a named object or an element of an array they still hold.
JSON_PropertyReader OdysseyReaderOf(const json_spirit::mObject& object)
{
    JSON_PropertyReader reader;
    reader.PropertyObject = &object;
    return reader;
}

// A reader on an element that must be an object.
JSON_PropertyReader OdysseyReaderOn(const json_spirit::mValue& value, const std::string& what)
{
    if (value.type() != json_spirit::obj_type)
        throw JSON_PropertyException(what, "is not an object");
    return OdysseyReaderOf(value.get_obj());
}

// Uses the device's time zone, so the weekly seed and the generated end time follow local days,
// not UTC ones.
std::tm LocalCalendar(int64_t utcSeconds)
{
    const auto time = static_cast<std::time_t>(utcSeconds);
    std::tm calendar{};
    localtime_r(&time, &calendar);
    return calendar;
}

// The value is narrowed to 32 bits to match the %d, so times go in as seconds rather than
// milliseconds.
std::string OdysseyIntText(int64_t value)
{
    return StringHelper::Format("%d", static_cast<int32_t>(value));
}

void AddTowerCounts(JSON_PropertyReader& reader, const char* key, std::map<uint64_t, int32_t>& counts)
{
    json_spirit::mArray entries;
    if (!ReadOdysseyKey(reader, entries, key))
        return;
    for (const json_spirit::mValue& entry : entries)
    {
        JSON_PropertyReader element = OdysseyReaderOn(entry, key);
        std::string type;
        uint32_t amount = 0;
        element.Read(type, "Type");
        element.Read(amount, "Amount");
        // Entries of the same type add up: amounts 2 and 3 give 5. The clamp comes before the cast
        // so that one huge amount can't turn negative.
        counts[BitOfName(TowerType::Names, type)] +=
            static_cast<int32_t>(std::min<uint32_t>(amount, INT32_MAX));
    }
}

// Type 0 stands for no tower and is left out, matching the loops in AwardCompletionRewards, so the
// shown count agrees with what is given.
int32_t CountOfTowers(const std::map<uint64_t, int32_t>& counts)
{
    int32_t total = 0;
    for (const auto& [type, count] : counts)
        if (type != 0)
            total += count;
    return total;
}

// The reward layout of an amount: easy below medium, hard from hard on.
std::string SizedLayout(int64_t amount, int64_t medium, int64_t hard, const char* kind)
{
    // The hard limit is tested first. With limits 500 and 1500, 499 is easy, 500 is medium and
    // 1500 is hard. The easy prefix is spelled "rewards_", the other two "reward_", and the
    // strings must match the layout files' names.
    const char* size = amount >= hard ? "reward_hard_" : amount < medium ? "rewards_easy_" : "reward_medium_";
    return std::string(size) + kind + ".json";
}
} // namespace

COdysseyManager::COdysseyManager()
{
    ClearPaths();
}

COdysseyManager::~COdysseyManager() = default;

void COdysseyManager::SetSystemPointers(CGameSystemPointers* pointers)
{
    m_pGamePointers = pointers;
}

// The clock belongs to the profile. Without a profile the time is 0, so an odyssey with an end
// time of 0 or later doesn't count as expired.
int64_t COdysseyManager::NowMs() const
{
    const CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    return profile ? profile->GetClock().GetServerTimeMs() : 0;
}

int32_t COdysseyManager::GetOdysseyEventCount() const
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    return events ? static_cast<int32_t>(events->GetEventsOfType(EventType).size()) : 0;
}

bool COdysseyManager::IsOdysseyEventActive() const
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    // A negative time is raised to 0 first, because the unsigned cast would turn it into a date in
    // the far future.
    return events && events->IsEventActive(EventType, static_cast<uint64_t>(std::max<int64_t>(NowMs(), 0)));
}

// False means either that no event is active, which leaves the current odyssey as it was, or that
// the event's definition couldn't be read.
bool COdysseyManager::LoadActiveOdyssey()
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const CSpecialEvents::SpecialEvent* event =
        events ? events->FindActiveEvent(EventType, static_cast<uint64_t>(std::max<int64_t>(NowMs(), 0)))
               : nullptr;
    if (!event)
    {
        SKY_LOG("No active odysseys were found in event list");
        return false;
    }
    return LoadOdysseyFromEvent(*event);
}

bool COdysseyManager::LoadOdysseyByID(const std::string& id)
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const CSpecialEvents::SpecialEvent* event = events ? events->FindEventByID(id) : nullptr;
    // The lookup goes by ID alone, so the type is checked before the metadata is read as an
    // odyssey.
    if (!event || event->type != EventType)
    {
        SKY_LOG("The odyssey %s is no longer in the event list", id.c_str());
        return false;
    }
    return LoadOdysseyFromEvent(*event);
}

// The pools must be built before the JSON is read, since each map name is checked against them. ID
// and end time are already replaced when the reading fails; Loaded then tells that the paths can't
// be used.
bool COdysseyManager::LoadOdysseyFromEvent(const CSpecialEvents::SpecialEvent& event)
{
    CurrentID = event.id;
    // An end beyond the signed range becomes INT64_MAX. A plain cast would make it negative, and
    // the odyssey would look expired.
    EndTime = static_cast<int64_t>(std::min<uint64_t>(event.end, INT64_MAX));
    WasRandom = false;
    BuildMapPools(event.id);
    Loaded = ReadOdysseyFromJSON(event.metadata, event.id);
    return Loaded;
}

// Rebuilds only the definition: paths, rewards and end time. The player's position in it comes
// from RestoreProgressFromProfile, which must run afterwards.
bool COdysseyManager::LoadOdysseyFromProfile()
{
    const CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    bool result = false;
    if (profile && profile->HasOdysseyInProgress())
    {
        if (profile->Odyssey.WasRandom)
        {
            // A generated odyssey isn't stored map by map; its seed is enough to draw the paths
            // again.
            GenerateOdyssey(static_cast<uint32_t>(profile->Odyssey.RandomSeed));
            result = true;
        }
        else
            result = LoadOdysseyByID(profile->GetOdysseyID());
    }
    Loaded = result;
    return result;
}

// When the profile has no run, only InProgress changes and the other members keep their values.
void COdysseyManager::RestoreProgressFromProfile()
{
    const CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    InProgress = profile && profile->HasOdysseyInProgress();
    if (!InProgress)
        return;
    const SOdysseyRecord& record = profile->Odyssey;
    // A stored number outside the enum is pulled to its nearest end, so -1 becomes
    // OdysseyNotStarted. The path index isn't clamped, as ChosenPath checks its range on each use.
    Status = static_cast<eOdysseyStatus>(
        std::clamp<int32_t>(record.Status, OdysseyNotStarted, OdysseyRewardsAwarded));
    PathIndex = record.PathIndex;
    WasRandom = record.WasRandom;
    RandomSeed = record.RandomSeed;
    for (int32_t path = 0; path < PathCount; ++path)
        Progress[static_cast<size_t>(path)] = profile->GetOdysseyProgress(path);
    Health = record.Health;
    StartTime = record.StartTime;
    SessionCount = record.SessionCount;
    // Last, because it needs the restored PathIndex and the already loaded paths. It leaves Health
    // alone, so the lives lost so far stay lost.
    UpdateStartingLives();
}

void COdysseyManager::ClearPaths()
{
    for (int32_t i = 0; i < PathCount; ++i)
    {
        SOdysseyPath& path = Paths[static_cast<size_t>(i)];
        path.Maps.clear();
        // -1 marks health as not set. ReadPath and GenerateOdyssey replace a negative value with
        // the path's default.
        path.Health = -1;
        Rewards[static_cast<size_t>(i)].Reset();
    }
}

// Sorts the track IDs into one pool per difficulty. The first build for an ID stores the whole
// track list in the profile, and later builds admit only tracks on that stored list, so tracks
// added to the game meanwhile don't enter a running odyssey.
void COdysseyManager::BuildMapPools(const std::string& id)
{
    ClearPaths();
    for (std::vector<std::string>& pool : MapPools)
        pool.clear();
    CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    const CTrackList* trackList = m_pGamePointers ? m_pGamePointers->m_pTrackList : nullptr;
    const std::vector<STrack> tracks = trackList ? trackList->GetTracks() : std::vector<STrack>();
    std::vector<std::string> snapshot = profile ? profile->GetOdysseyTracks(id) : std::vector<std::string>();
    // Empty means that this ID has no stored list yet, or that there is no profile.
    if (snapshot.empty())
    {
        for (const STrack& track : tracks)
            snapshot.push_back(track.ID);
        if (profile)
            profile->SetOdysseyTracks(id, snapshot);
    }
    // Without a profile the tower counts as locked.
    const bool waterTowerUnlocked = profile && profile->IsTowerUnlocked(TowerType::VuduzuVod);
    for (const STrack& track : tracks)
    {
        // The difficulty becomes the pool index below, so values outside 0 to 4 must be dropped
        // here.
        if (track.Difficulty < 0 || track.Difficulty > 4 ||
            std::find(snapshot.begin(), snapshot.end(), track.ID) == snapshot.end())
            continue;
        // Checked after the list is stored, which holds the water maps too. Once the tower is
        // unlocked, they join the pools at the next build.
        if (!waterTowerUnlocked && std::ranges::find(WaterOnlyMaps, track.ID) != std::end(WaterOnlyMaps))
            continue;
        MapPools[static_cast<size_t>(track.Difficulty)].push_back(track.ID);
    }
}

// Draws one map from the pools of the pick type, which is usually the path index. When nothing
// unused is left it falls back in steps: a used map of the same pools, then pool 0, then
// FallbackMap. It therefore always returns a name.
std::string COdysseyManager::PickRandomMap(int32_t pickType, const std::vector<std::string>& excluded)
{
    std::vector<std::string> candidates;
    const auto append = [&](size_t pool)
    { candidates.insert(candidates.end(), MapPools[pool].begin(), MapPools[pool].end()); };
    switch (pickType)
    {
    case 1:
        append(1);
        break;
    case 2:
        append(1);
        append(2);
        break;
    case 3:
        append(2);
        append(3);
        break;
    // Type 0 and unknown types use the easiest pool. No pick type draws from pool 4, though a
    // definition may still name its maps.
    default:
        append(0);
        break;
    }
    std::vector<std::string> allowed;
    for (const std::string& name : candidates)
        if (std::find(excluded.begin(), excluded.end(), name) == excluded.end())
            allowed.push_back(name);
    // With candidates a and b both excluded, both become allowed again: a repeat is preferred to a
    // map of another difficulty.
    if (allowed.empty() && !candidates.empty())
    {
        SKY_LOG("PickRandomMap: every map of pick type %d is used; a used one repeats", pickType);
        allowed = std::move(candidates);
    }
    if (allowed.empty())
    {
        SKY_LOG("PickRandomMap: pick type %d has no maps; the first pool stands in", pickType);
        allowed = MapPools[0];
    }
    // Must return before the draw below, as a remainder by a size of 0 is undefined.
    if (allowed.empty())
    {
        SKY_LOG("PickRandomMap: the odyssey has no maps; %s is played", FallbackMap);
        return FallbackMap;
    }
    // One number is used per pick, so the same seed and pools give the same maps. A draw of 17
    // among 5 names takes index 2.
    return allowed[m_Generator() % allowed.size()];
}

// The map name is required, the difficulty is not. A missing or unknown difficulty becomes the
// PathDifficulty mark, which MapDifficulty later turns into the path's index.
SOdysseyPathMap COdysseyManager::ReadPathMap(JSON_PropertyReader& reader)
{
    SOdysseyPathMap map;
    reader.Read(map.MapName, "Map");
    std::string difficulty;
    if (!ReadOdysseyKey(reader, difficulty, "Difficulty") ||
        !GameDifficultyFromString(difficulty, map.Difficulty))
        map.Difficulty = SOdysseyPathMap::PathDifficulty;
    return map;
}

// Looks through all pools, so a definition may put a map of any difficulty on any path.
bool COdysseyManager::IsInAnyPool(const std::string& name) const
{
    return std::ranges::any_of(MapPools, [&](const std::vector<std::string>& pool)
                               { return std::find(pool.begin(), pool.end(), name) != pool.end(); });
}

// Replaces a name found in no pool, for example a water map while its tower is locked, and keeps
// the entry's difficulty. The used list only steers the replacement; a valid name is accepted even
// when it repeats.
void COdysseyManager::ValidatePathMap(SOdysseyPathMap& map, int32_t pathIndex,
                                      const std::vector<std::string>& used)
{
    if (IsInAnyPool(map.MapName))
        return;
    const std::string replacement = PickRandomMap(pathIndex, used);
    SKY_LOG("The odyssey map %s is no map of its pools; %s is played", map.MapName.c_str(),
            replacement.c_str());
    map.MapName = replacement;
}

// Each key is optional, and an absent one keeps the default of SOdysseyReward.
SOdysseyReward COdysseyManager::ReadReward(JSON_PropertyReader& reader)
{
    SOdysseyReward reward;
    ReadOdysseyKey(reader, reward.ZedezoMoney, "ZedezoMoney");
    ReadOdysseyKey(reader, reward.ZedezoMoneyMultiplier, "ZedezoMoneyMultiplier");
    ReadOdysseyKey(reader, reward.XP, "XP");
    ReadOdysseyKey(reader, reward.XPMultiplier, "XPMultiplier");
    ReadOdysseyKey(reader, reward.Tokens, "Tokens");
    ReadOdysseyKey(reader, reward.TokensMultiplier, "TokensMultiplier");
    ReadOdysseyKey(reader, reward.ZedezoMoneyIgnoreMapRewards, "ZedezoMoneyIgnoreMapRewards");
    ReadOdysseyKey(reader, reward.XPIgnoreMapRewards, "XPIgnoreMapRewards");
    ReadOdysseyKey(reader, reward.TokensIgnoreMapRewards, "TokensIgnoreMapRewards");
    AddTowerCounts(reader, "Agents", reward.Agents);
    AddTowerCounts(reader, "Towers", reward.Towers);
    return reward;
}

// Fills the paths and rewards, and returns false at the first missing or mistyped key. Paths read
// before the fault stay filled, so callers must go by the result. The definition is taken by
// value, which keeps it alive for the readers that point into it.
bool COdysseyManager::ReadOdysseyFromJSON(json_spirit::mObject definition, const std::string& id)
{
    // Seeding from the ID makes replacement maps come out the same each time this event is loaded
    // with the same pools.
    m_Generator.seed(StringHelper::HashDJB2Xor(id.c_str()));
    ClearPaths();
    try
    {
        JSON_PropertyReader reader = OdysseyReaderOf(definition);
        json_spirit::mObject initialObject;
        reader.Read(initialObject, "InitialMap");
        JSON_PropertyReader initialReader = OdysseyReaderOf(initialObject);
        SOdysseyPathMap initial = ReadPathMap(initialReader);
        json_spirit::mArray paths;
        reader.Read(paths, "Paths");
        if (paths.size() > static_cast<size_t>(PathCount))
            SKY_LOG("Odyssey %s has %d paths; only the first %d are read", id.c_str(),
                    static_cast<int32_t>(paths.size()), PathCount);
        // Shared by all paths, so a replacement avoids maps of earlier paths too. GenerateOdyssey
        // instead starts a new list for each path.
        std::vector<std::string> used;
        // With fewer paths than PathCount, the rest stay without maps and BuildGamePacket refuses
        // them.
        for (int32_t i = 0; i < PathCount && static_cast<size_t>(i) < paths.size(); ++i)
        {
            JSON_PropertyReader pathReader = OdysseyReaderOn(paths[static_cast<size_t>(i)], "Paths");
            ReadPath(pathReader, i, initial, used, id);
        }
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("bool COdysseyManager::ReadOdysseyFromJSON(json_spirit::mObject, std::string): %s",
                error.what());
        return false;
    }
    return true;
}

void COdysseyManager::ReadPath(JSON_PropertyReader& reader, int32_t index, SOdysseyPathMap& initial,
                               std::vector<std::string>& used, const std::string& id)
{
    SOdysseyPath& path = Paths[static_cast<size_t>(index)];
    // Set before the first AddPathMap, which uses the index as the pick type for a replacement.
    path.Index = index;
    // A replacement of the initial map stands for the later paths too.
    AddPathMap(path, initial, used);
    json_spirit::mObject pathInfo;
    if (ReadOdysseyKey(reader, pathInfo, "PathInfo"))
    {
        JSON_PropertyReader infoReader = OdysseyReaderOf(pathInfo);
        // A PathInfo without a Health key gives 0. The default at the end applies only while the
        // value is still negative, as when PathInfo is absent.
        path.Health = 0;
        ReadOdysseyKey(infoReader, path.Health, "Health");
    }
    json_spirit::mArray maps;
    // The key is required but may hold an empty array; the path then consists of the initial map
    // alone.
    reader.Read(maps, "MapInfo");
    if (maps.empty())
        SKY_LOG("Odyssey PATH has no maps ODYSSEY ( %s)  PATH (%d)!!!!", id.c_str(), index);
    for (const json_spirit::mValue& entry : maps)
    {
        JSON_PropertyReader mapReader = OdysseyReaderOn(entry, "MapInfo");
        SOdysseyPathMap map = ReadPathMap(mapReader);
        AddPathMap(path, map, used);
    }
    json_spirit::mObject reward;
    if (ReadOdysseyKey(reader, reward, "CompletionReward"))
    {
        JSON_PropertyReader rewardReader = OdysseyReaderOf(reward);
        Rewards[static_cast<size_t>(index)] = ReadReward(rewardReader);
    }
    ReadOdysseyKey(reader, path.AdditionalRules, "AdditionalRules");
    if (path.Health < 0)
        path.Health = DefaultPathHealth[index];
}

// Validation comes first, so that the used list and the path both receive the name that will
// really be played.
void COdysseyManager::AddPathMap(SOdysseyPath& path, SOdysseyPathMap& map, std::vector<std::string>& used)
{
    ValidatePathMap(map, path.Index, used);
    used.push_back(map.MapName);
    path.Maps.push_back(map);
}

// Builds all paths from the seed alone. The order of the draws matters: adding, removing or moving
// a PickRandomMap call would change the maps of runs already saved by their seed.
void COdysseyManager::GenerateOdyssey(uint32_t seed)
{
    WasRandom = true;
    m_Generator.seed(seed);
    // Also clears the paths, which sets their health to -1 so that the defaults below apply.
    BuildMapPools(StringHelper::Format("created_%d", static_cast<int32_t>(seed)));
    const std::string first = PickRandomMap(0, {});
    for (int32_t i = 0; i < PathCount; ++i)
    {
        SOdysseyPath& path = Paths[static_cast<size_t>(i)];
        // Starts again with just the first map, so two paths may share later maps but one path
        // avoids repeats while its pools last.
        std::vector<std::string> used{first};
        path.Maps = {SOdysseyPathMap{first, EasyDifficulty}};
        path.Index = i;
        // Starts at 1 because the first map is already in: path 1 wants 4 maps and draws 3.
        for (int32_t m = 1; m < GeneratedMapsPerPath[i]; ++m)
        {
            // The path index selects the pools, so later paths draw harder maps, yet each map is
            // played at EasyDifficulty.
            std::string name = PickRandomMap(i, used);
            used.push_back(name);
            path.Maps.push_back(SOdysseyPathMap{std::move(name), EasyDifficulty});
        }
        SOdysseyReward& reward = Rewards[static_cast<size_t>(i)];
        reward.Reset();
        reward.ZedezoMoney = GeneratedMoney[i];
        reward.XP = GeneratedXP[i];
        reward.Tokens = GeneratedTokens[i];
        // Money and tokens are the fixed amounts only, while XP adds the maps' own XP to its fixed
        // amount.
        reward.ZedezoMoneyIgnoreMapRewards = true;
        reward.XPIgnoreMapRewards = false;
        reward.TokensIgnoreMapRewards = true;
        if (path.Health < 0)
            path.Health = DefaultPathHealth[i];
    }
    CurrentID = StringHelper::Format("generated_%d", static_cast<int32_t>(seed));
    EndTime = GeneratedEndTimeMs(NowMs() / 1000);
}

// Day of the year minus weekday is the same from Sunday to Saturday, so the seed changes each
// Sunday. With tm_year 124, tm_yday 9 and tm_wday 3, (9 - 3 + 10) / 7 is 2 and the seed is 126;
// the next Sunday, tm_yday 13 and tm_wday 0, gives 3 and 127.
uint32_t COdysseyManager::WeeklySeed(int64_t utcSeconds)
{
    const std::tm local = LocalCalendar(utcSeconds);
    return static_cast<uint32_t>(local.tm_year + (local.tm_yday - local.tm_wday + 10) / 7);
}

int64_t COdysseyManager::GeneratedEndTimeMs(int64_t utcSeconds)
{
    std::tm local = LocalCalendar(utcSeconds);
    // Sunday and Monday run to Tuesday's midnight, the other days to the next Monday's: Wednesday
    // (3) adds 5 days, Saturday (6) adds 2. A day past the month's end is fine, as mktime carries
    // it into the next month.
    local.tm_mday += local.tm_wday == 0 ? 2 : local.tm_wday == 1 ? 1 : 8 - local.tm_wday;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Makes mktime work out daylight saving for the end day itself, which may differ from today's.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local)) * 1000;
}

void COdysseyManager::GenerateWeeklyOdyssey()
{
    const uint32_t seed = WeeklySeed(NowMs() / 1000);
    // Kept for the profile, as the seed is what LoadOdysseyFromProfile needs to rebuild this
    // odyssey.
    RandomSeed = static_cast<int32_t>(seed);
    GenerateOdyssey(seed);
}

// Resets the run and its paths, but leaves Loaded, EndTime, WasRandom, StartTime and SessionCount
// to whoever starts or loads the next one.
void COdysseyManager::ClearProgress()
{
    Status = OdysseyNotStarted;
    InProgress = false;
    CurrentID.clear();
    PathIndex = 0;
    RandomSeed = 0;
    Health = 0;
    Progress = {};
    ClearPaths();
}

void COdysseyManager::StartNewOdyssey()
{
    // Must come before loading, since it wipes the ID, paths and rewards that loading fills in.
    ClearProgress();
    // An active event whose definition is broken also ends here, and the weekly odyssey takes its
    // place.
    if (!LoadActiveOdyssey())
        GenerateWeeklyOdyssey();
    InProgress = true;
    // Needed for the generated case, because GenerateOdyssey doesn't set it.
    Loaded = true;
    SessionCount = 1;
    StartTime = NowMs() / 1000;
    SaveToProfile();
}

// Sets full lives for the path. A negative index ends the run: the lives become 0 and the profile
// is told that no odyssey is in progress.
void COdysseyManager::SelectPath(int32_t path)
{
    PathIndex = path;
    UpdateStartingLives();
    Health = StartingLives;
    if (path < 0)
        InProgress = false;
    SaveToProfile();
}

// Null for an index outside the paths. Callers use this as their check before indexing Rewards or
// Progress with PathIndex.
const SOdysseyPath* COdysseyManager::ChosenPath() const
{
    return PathIndex >= 0 && PathIndex < PathCount ? &Paths[static_cast<size_t>(PathIndex)] : nullptr;
}

int32_t COdysseyManager::ChosenProgress() const
{
    return PathIndex >= 0 && PathIndex < PathCount ? Progress[static_cast<size_t>(PathIndex)] : 0;
}

// The first call only starts the run, so progress stays 0 for the first map. On a path of 3 maps,
// the second and third calls give 1 and 2, and the fourth gives 3 and completes the path.
void COdysseyManager::AdvanceProgress()
{
    const SOdysseyPath* path = ChosenPath();
    if (!path)
    {
        SKY_LOG("AdvanceProgress: no path is chosen");
        return;
    }
    int32_t& progress = Progress[static_cast<size_t>(PathIndex)];
    switch (Status)
    {
    case OdysseyNotStarted:
        Status = OdysseyInProgress;
        break;
    case OdysseyInProgress:
        ++progress;
        if (static_cast<size_t>(progress) == path->Maps.size())
            Status = OdysseyPathComplete;
        break;
    default:
        ++progress;
        break;
    }
    SaveToProfile();
}

// Progress counts finished maps, so on a path of 3 the last map is the one at progress 2. False
// until AdvanceProgress has started the run.
bool COdysseyManager::IsOnLastMapOfPath() const
{
    const SOdysseyPath* path = ChosenPath();
    return Status == OdysseyInProgress && path &&
           path->Maps.size() == static_cast<size_t>(ChosenProgress()) + 1;
}

// The path index doubles as a difficulty: an entry without its own is played at difficulty 2 on
// path 2.
int32_t COdysseyManager::MapDifficulty(const SOdysseyPathMap& map) const
{
    return map.Difficulty == SOdysseyPathMap::PathDifficulty ? PathIndex : map.Difficulty;
}

// The manager owns the returned packet, and the next call destroys it. Null when no path is chosen
// or its maps are all finished, because progress then equals the number of maps.
SGameScreenPacket* COdysseyManager::BuildGamePacket()
{
    m_pPacket.reset();
    const SOdysseyPath* path = ChosenPath();
    const int32_t progress = ChosenProgress();
    if (!path || progress < 0 || static_cast<size_t>(progress) >= path->Maps.size())
    {
        SKY_LOG("BuildGamePacket: path %d has no map at %d; no game starts", PathIndex, progress);
        return nullptr;
    }
    const SOdysseyPathMap& map = path->Maps[static_cast<size_t>(progress)];
    m_pPacket = std::make_unique<SGameScreenPacket>();
    SGameScreenPacket& packet = *m_pPacket;
    packet.difficulty = MapDifficulty(map);
    packet.gameMode = CGameProfile::Standard;
    packet.mapName = map.MapName;
    // Takes the packet itself, so difficulty, mode and map name are filled in first.
    packet.modeFiles = ComposeModeFiles(packet, ModeFile);
    packet.additionalRules = path->AdditionalRules;
    packet.missionTitle.clear();
    packet.missionLocId.clear();
    CBaseFileIO* files = m_pGamePointers ? m_pGamePointers->m_pFileIO : nullptr;
    // An existing odyssey save means the game is continued; without file access it counts as new.
    packet.isNewGame =
        !(files && files->FileExists(CGameProfile::GetSaveFileName(OdysseyGame), files->DocumentPolicy));
    return m_pPacket.get();
}

// Hands out a separate copy that the caller must delete and that outlives later builds. It also
// replaces the packet the manager keeps.
SGameScreenPacket* COdysseyManager::CreateGamePacket()
{
    const SGameScreenPacket* built = BuildGamePacket();
    if (!built)
        return nullptr;
    auto* copy = new SGameScreenPacket();
    *copy = *built;
    return copy;
}

// Extra lives from the player's StartingLives lab item; 0 when the item, its info or a reached
// level is missing.
int32_t COdysseyManager::LabLivesBonus() const
{
    CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    CLabFactory* labs = m_pGamePointers ? m_pGamePointers->m_pLabFactory : nullptr;
    if (!profile || !labs)
        return 0;
    const std::vector<std::string>& items = profile->GetLabItems();
    if (std::find(items.begin(), items.end(), StartingLivesItem) == items.end())
        return 0;
    const SLabInfo* info = labs->GetInfo(std::string(StartingLivesItem) + CLabFactory::Extension);
    if (!info)
        return 0;
    // Negative XP is raised to 0 first, as casting a negative float to unsigned is undefined.
    const uint32_t level =
        info->GetLevel(static_cast<uint32_t>(std::max(0.0f, profile->GetLabXP(StartingLivesItem))));
    // Levels count from 1, so level 1 reads Upgrades[0]. Level 0 would wrap the index, and a level
    // beyond the list would read past its end.
    if (level == 0 || level > info->Upgrades.size())
        return 0;
    return ComposeGameSetup(m_pGamePointers, {}, nullptr, {info->Upgrades[level - 1].FactoryData}).Health;
}

// Also refreshes the reward totals, so both follow PathIndex. Call it after the index or the
// loaded paths change.
void COdysseyManager::UpdateStartingLives()
{
    const SOdysseyPath* path = ChosenPath();
    if (!path)
    {
        StartingLives = 0;
        return;
    }
    CalculatePathRewards();
    StartingLives = path->Health + LabLivesBonus();
}

void COdysseyManager::CalculatePathRewards()
{
    // AddMapRewards adds onto these members, so a second call without the reset would double them.
    MoneyTotal = TokensTotal = XPTotal = AgentCount = TowerCount = 0;
    const SOdysseyPath* path = ChosenPath();
    if (!path)
        return;
    const SOdysseyReward& reward = Rewards[static_cast<size_t>(PathIndex)];
    for (const SOdysseyPathMap& map : path->Maps)
        AddMapRewards(map.MapName, map.Difficulty, PathIndex, reward.ZedezoMoneyIgnoreMapRewards,
                      reward.TokensIgnoreMapRewards, reward.XPIgnoreMapRewards);
    // The fixed amount is added before multiplying: maps worth 300, an addition of 100 and a
    // multiplier of 2 give 800. The sum is done in 64 bits and then limited to the int32_t range.
    const auto scaled = [](int64_t total, uint32_t add, uint32_t multiplier)
    { return static_cast<int32_t>(std::clamp<int64_t>((total + add) * multiplier, 0, INT32_MAX)); };
    MoneyTotal = scaled(MoneyTotal, reward.ZedezoMoney, reward.ZedezoMoneyMultiplier);
    TokensTotal = scaled(TokensTotal, reward.Tokens, reward.TokensMultiplier);
    XPTotal = scaled(XPTotal, reward.XP, reward.XPMultiplier);
    AgentCount = CountOfTowers(reward.Agents);
    TowerCount = CountOfTowers(reward.Towers);
}

// Composes the map's rules just to read its rewards, and adds those not ignored to the running
// totals. A map whose rules can't be made adds nothing, and the other maps still count.
void COdysseyManager::AddMapRewards(const std::string& mapName, int32_t difficulty, int32_t pathIndex,
                                    bool ignoreMoney, bool ignoreTokens, bool ignoreXP)
{
    // Saves composing the rule files when none of their values would be used.
    if (ignoreMoney && ignoreTokens && ignoreXP)
        return;
    const int32_t d = difficulty == SOdysseyPathMap::PathDifficulty ? pathIndex : difficulty;
    const char* difficultyName = GameKindName(GameDifficultyNames, d);
    // The map's file must stay last, because files.back() below names the rules to instantiate.
    const std::vector<std::string> files{"Default/Default.mode",
                                         std::string("Difficulty/") +
                                             (difficultyName ? difficultyName : "Easy") + ".mode",
                                         "Maps/" + mapName + ".mode"};
    CGameRuleFactory factory;
    factory.AssignServices(m_pGamePointers, m_pGamePointers ? m_pGamePointers->m_pTextureManager : nullptr,
                           m_pGamePointers ? m_pGamePointers->m_pFileIO : nullptr);
    if (!factory.Compose(files))
    {
        SKY_LOG("The odyssey map %s has no rules; it adds no reward", mapName.c_str());
        return;
    }
    const std::unique_ptr<CGameRules> rules = factory.InstantiateByName(files.back(), 0);
    if (!rules)
    {
        SKY_LOG("The odyssey map %s has no rules; it adds no reward", mapName.c_str());
        return;
    }
    if (!ignoreMoney)
    {
        const float base = rules->ZedezoMoneyMultiplier * rules->ModeZedezoMoneyMultiplier *
                           static_cast<float>(rules->ZedezoMoney);
        // The base is cut to a whole number before the special modifier applies, and the product
        // is cut again: 10.9 with a modifier of 1.5 gives 10, then 15, not 16.
        const float special =
            CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify);
        MoneyTotal +=
            static_cast<int32_t>(special * static_cast<float>(static_cast<uint32_t>(std::max(base, 0.0f))));
    }
    if (!ignoreTokens)
        TokensTotal += static_cast<int32_t>(rules->Tokens);
    if (!ignoreXP)
        XPTotal += static_cast<int32_t>(rules->XP);
}

uint64_t COdysseyManager::GetAgentRewardType(uint64_t towerType) const
{
    return CGameRewardData::GetProAgentIfUnlocked(towerType, m_pGamePointers);
}

// Pays the totals that CalculatePathRewards left for this path, then the agents and towers. The
// status check and the change at the end make it pay once per completed path, so a repeated call
// does nothing.
void COdysseyManager::AwardCompletionRewards()
{
    CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    const SOdysseyPath* path = ChosenPath();
    if (Status != OdysseyPathComplete || !profile || !path)
        return;
    SendAnalyticsEvent("OdysseyComplete");
    profile->AddZedezoMoney(MoneyTotal, true);
    profile->AddTokens(TokensTotal);
    profile->AddRankXP(static_cast<float>(XPTotal));
    // Sent after the amounts are added, so that the events carry the new balances.
    if (CEventManager* events = m_pGamePointers->m_pEventManager)
    {
        events->SendEvent(CZedezoMoneyUpdated(profile->ZedezoMoney));
        events->SendEvent(CTokensUpdated(profile->Tokens));
    }
    const SOdysseyReward& reward = Rewards[static_cast<size_t>(PathIndex)];
    for (const auto& [type, count] : reward.Agents)
        if (type != 0 && count > 0)
            profile->AddToTowerInventory(GetAgentRewardType(type), static_cast<uint32_t>(count));
    for (const auto& [type, count] : reward.Towers)
        if (type != 0 && count > 0)
            profile->AddToTowerInventory(type, static_cast<uint32_t>(count));
    // Saved together with the amounts, so a restart doesn't find the path still waiting for its
    // rewards.
    Status = OdysseyRewardsAwarded;
    SaveToProfile();
}

void COdysseyManager::ResetOdyssey()
{
    CBaseFileIO* files = m_pGamePointers ? m_pGamePointers->m_pFileIO : nullptr;
    // If the old save stayed, BuildGamePacket would find it and treat the next odyssey's first map
    // as a game to continue.
    if (files)
        CGameProfile::DeleteSave(files, OdysseyGame);
    if (CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr)
        profile->SetOdysseyTracks("", {});
    ClearProgress();
    SaveToProfile();
}

// Writes the run's details only while one is in progress. Otherwise the old ones stay in the
// record, where RestoreProgressFromProfile ignores them. ID, start time and session count are
// written either way.
void COdysseyManager::SaveToProfile()
{
    CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    profile->SetOdysseyInProgress(InProgress);
    profile->SetOdysseyID(CurrentID, PathCount);
    if (InProgress)
    {
        SOdysseyRecord& record = profile->Odyssey;
        record.Status = Status;
        profile->SetOdysseyPathIndex(PathIndex);
        record.WasRandom = WasRandom;
        record.RandomSeed = RandomSeed;
        for (int32_t path = 0; path < PathCount; ++path)
            profile->SetOdysseyProgress(path, Progress[static_cast<size_t>(path)]);
        profile->SetOdysseyHealth(Health);
    }
    profile->Odyssey.StartTime = StartTime;
    profile->Odyssey.SessionCount = SessionCount;
    profile->InternalSave(m_pGamePointers->m_pFileIO, false, false);
}

// Lives below 0 are stored as 0. Outside a run only the member changes and nothing is saved.
void COdysseyManager::RecordGameLives(int32_t lives)
{
    Health = std::max(lives, 0);
    if (InProgress)
        SaveToProfile();
}

// Also true when the profile's run belongs to another odyssey than the loaded one. At the exact
// end time it hasn't expired yet, and the texts and warning below use the same limit.
bool COdysseyManager::HasCurrentOdysseyExpired() const
{
    if (!Loaded)
    {
        SKY_LOG("Checking odyssey expiry before its been loaded!!");
        return false;
    }
    const CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    if (profile && profile->HasOdysseyInProgress() && profile->GetOdysseyID() != CurrentID)
        return true;
    return EndTime < NowMs();
}

// Before anything is loaded, an odyssey counts as available to a player of sufficient rank.
bool COdysseyManager::IsNewOdysseyAvailable() const
{
    const CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    if (!profile || profile->Rank < UnlockRank)
        return false;
    return !Loaded || CurrentID != profile->GetOdysseyID();
}

bool COdysseyManager::IsAboutToExpire() const
{
    // Read once so both comparisons use the same moment. The EndTime >= now test keeps out expired
    // odysseys, whose negative difference would also be below the limit.
    const int64_t now = NowMs();
    return Loaded && InProgress && Status == OdysseyInProgress && EndTime >= now &&
           EndTime - now < ExpiryWarningMs;
}

std::string COdysseyManager::GetTimeLeftText() const
{
    const CLoc* loc = m_pGamePointers ? m_pGamePointers->m_pLoc : nullptr;
    if (!loc)
        return {};
    const int64_t now = NowMs();
    return EndTime >= now ? loc->FormatTimeSpan((EndTime - now) / 1000) : loc->GetText("LOC_ODYSSEY_EXPIRED");
}

std::string COdysseyManager::GetHoursLeftText() const
{
    const CLoc* loc = m_pGamePointers ? m_pGamePointers->m_pLoc : nullptr;
    if (!loc)
        return {};
    // Adds one to the whole hours, so the last hour shows 1 rather than 0: 90 minutes are 5400
    // seconds, which gives 1 and shows 2.
    const int64_t hours = (EndTime - NowMs()) / 1000 / 3600 + 1;
    return StringHelper::FormatDataPattern(loc->GetText(HoursLeftText), static_cast<int32_t>(hours));
}

// The list holds pairs, a layout file followed by its text, so readers must step by two. 3 tokens
// give "reward_medium_tokens.json" and "3"; 5 agents give "reward_hard_agents.json" and "x5". XP
// and towers get no entry.
std::vector<std::string> COdysseyManager::GetRewardIconList() const
{
    std::vector<std::string> icons;
    if (MoneyTotal > 0)
    {
        const float special =
            CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify);
        icons.emplace_back(SizedLayout(MoneyTotal, 500, 1500, "mm"));
        icons.push_back(
            StringHelper::Format("$%d", static_cast<int32_t>(special * static_cast<float>(MoneyTotal))));
    }
    if (TokensTotal > 0)
    {
        icons.emplace_back(SizedLayout(TokensTotal, 2, 4, "tokens"));
        icons.push_back(StringHelper::Format("%d", TokensTotal));
    }
    if (AgentCount > 0)
    {
        icons.emplace_back(SizedLayout(AgentCount, 3, 5, "agents"));
        icons.push_back(StringHelper::Format("x%d", AgentCount));
    }
    return icons;
}

// The caller owns the sprite. One is created even without a texture manager, with null sprite
// info.
CSprite* COdysseyManager::CreateMapThumbnail(CGameSystemPointers* pointers, const std::string& mapName)
{
    CTextureManager* textures = pointers ? pointers->m_pTextureManager : nullptr;
    SSpriteInfo* info =
        textures ? textures->GetSpriteInfoPtr("random_mission_map_thumbs", "random_" + mapName + "_thumb")
                 : nullptr;
    auto* sprite = new CSprite(info, false, 0.0f, 0.0f);
    sprite->SetScale(ThumbnailScale, ThumbnailScale);
    return sprite;
}

void COdysseyManager::SendAnalyticsEvent(const std::string& name) const
{
    SAnalyticsEvent event(name);
    event.AddParameter("Odyssey", CurrentID);
    event.AddParameter("Path", OdysseyIntText(PathIndex));
    event.AddParameter("Progress", OdysseyIntText(ChosenProgress()));
    event.AddParameter("LivesLeft", OdysseyIntText(Health));
    event.AddParameter("StartTime", OdysseyIntText(StartTime));
    // Converted to seconds to match StartTime, which is already kept in seconds.
    event.AddParameter("TimeNow", OdysseyIntText(NowMs() / 1000));
    event.AddParameter("SessionCount", OdysseyIntText(SessionCount));
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, 2);
}
