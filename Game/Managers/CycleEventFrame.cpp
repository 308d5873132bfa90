/*
 * Turns an event's id, start and refresh hours into a numbered cycle, and that cycle into a
 * repeatable map draw. CycleAt finds the cycle, OfferGenerator seeds a generator from it,
 * CyclePool gathers the candidate maps and DrawMap picks one. The pools belong to the caller and
 * are filled beforehand, from the track list and from the remote settings. Repeatable results
 * depend on the order of the pool as well as on the seed, so a change to either one changes what
 * is offered.
 */
#include "Game/Managers/CycleEventFrame.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Profile/CycleEventInfo.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Utilities/Assert.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <set>

namespace CycleEvents
{
namespace
{
// Keeps the first copy of each id and the order of the rest: a, b, a, c becomes a, b, c. DrawMap
// picks by index, so the order matters.
void RemoveRepeats(std::vector<std::string>& ids)
{
    std::set<std::string> seen;
    std::erase_if(ids, [&seen](const std::string& id) { return !seen.insert(id).second; });
}

// A name without a pool adds nothing, which lets CyclePool see an empty result and fall back.
void AppendPool(std::vector<std::string>& out, const MapPools& pools, const std::string& name)
{
    const auto found = pools.find(name);
    if (found != pools.end())
        out.insert(out.end(), found->second.begin(), found->second.end());
}

// A missing track list or an unknown id counts as having no water.
bool TrackHasWater(const CTrackList* tracks, const std::string& id)
{
    if (!tracks)
        return false;
    for (const auto& [trackID, track] : tracks->Tracks)
        if (trackID == id)
            return track.HasWater;
    return false;
}
} // namespace

uint64_t Now(const CGameSystemPointers* pointers)
{
    const CPlayerProfileV1* profile = pointers ? pointers->m_pPlayerProfile : nullptr;
    // A negative clock value is raised to 0 before the cast; as an unsigned number it would lie
    // far in the future.
    return profile ? static_cast<uint64_t>(std::max<int64_t>(profile->GetClock().GetServerTimeMs(), 0)) : 0;
}

int32_t PlayerRank(const CGameSystemPointers* pointers)
{
    const CPlayerProfileV1* profile = pointers ? pointers->m_pPlayerProfile : nullptr;
    return profile ? profile->Rank : -1;
}

uint32_t Seed(const CSpecialEvents::SpecialEvent& event, uint32_t offset)
{
    // Unsigned arithmetic makes the wrap well defined, and neighbouring cycles of one event get
    // seeds that differ by one.
    return offset + StringHelper::HashDJB2Xor(event.id.c_str()) + static_cast<uint32_t>(event.start);
}

std::optional<SCyclePoint> CycleAt(const CSpecialEvents::SpecialEvent& event, float refreshHours, uint64_t time)
{
    if (time < event.start || time >= event.end)
        return std::nullopt;
    const uint64_t length = SpecialTimedEventHelper::CycleLengthMS(refreshHours);
    SCyclePoint point;
    // With start 1000, length 500 and time 2200, the cycle is 1200 / 500 = 2 and the next refresh
    // is 1000 + 3 * 500 = 2500. The refresh can lie past the event's end, so CKeptOffer caps it.
    point.cycle = length == 0 ? 0 : (time - event.start) / length;
    point.nextRefreshTime = event.start + (point.cycle + 1) * length;
    return point;
}

uint64_t CycleStart(const CSpecialEvents::SpecialEvent& event, float refreshHours, uint32_t cycle)
{
    return event.start + static_cast<uint64_t>(cycle) * SpecialTimedEventHelper::CycleLengthMS(refreshHours);
}

json_spirit::mObject RemoteSettings()
{
    const json_spirit::mValue settings = WMSKUSettings::GetInstance()->GetValue("settings", true);
    // The type is checked first because get_obj throws on a value of another type.
    return settings.type() == json_spirit::obj_type ? settings.get_obj() : json_spirit::mObject();
}

json_spirit::mObject AppendRemoteMapPools(MapPools& pools, const json_spirit::mObject& settings,
                                          const CTrackList* tracks)
{
    JSON_PropertyReader reader;
    reader.Optional = true;
    reader.PropertyObject = &settings;
    json_spirit::mObject bossData;
    reader.Read(bossData, "bossData");
    JSON_PropertyReader selectorsReader;
    selectorsReader.Optional = true;
    selectorsReader.PropertyObject = &bossData;
    json_spirit::mObject selectors;
    selectorsReader.Read(selectors, "mapSelectors");
    for (const auto& [name, value] : selectors)
    {
        if (value.type() != json_spirit::array_type)
        {
            SKY_LOG("Map pool %s is not a list of maps; left out", name.c_str());
            continue;
        }
        // A remote pool with the name of an existing one extends it instead of replacing it.
        std::vector<std::string>& pool = pools[name];
        for (const json_spirit::mValue& id : value.get_array())
        {
            if (id.type() != json_spirit::str_type)
                continue;
            // Without a track list the ids can't be checked and are taken as they come.
            if (tracks && !tracks->HasTrack(id.get_str()))
            {
                SKY_LOG("Map pool %s: '%s' is not a track; left out", name.c_str(), id.get_str().c_str());
                continue;
            }
            pool.push_back(id.get_str());
        }
    }
    return selectors;
}

const CTrackList* TrackListOf(const CGameSystemPointers* pointers)
{
    return pointers ? pointers->m_pTrackList : nullptr;
}

uint64_t TimeOrNow(uint64_t time, const CGameSystemPointers* pointers)
{
    return time == 0 ? Now(pointers) : time;
}

void SetCycle(SCycleEventInfo& info, const SCyclePoint& point)
{
    info.cycle = static_cast<int32_t>(point.cycle);
    info.nextRefreshTime = point.nextRefreshTime;
}

CRandomNumberGenerator OfferGenerator(const CSpecialEvents::SpecialEvent& event, const SCyclePoint& point)
{
    return CRandomNumberGenerator(static_cast<int32_t>(Seed(event, static_cast<uint32_t>(point.cycle))));
}

std::string ResolveEventID(std::string& cachedID, const std::string& id, uint64_t time,
                           const std::function<std::string()>& currentID)
{
    // An id that was asked for is returned as it is and leaves the cached one untouched.
    if (!id.empty())
        return id;
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const CSpecialEvents::SpecialEvent* cached = events && !cachedID.empty() ? events->FindEventByID(cachedID) : nullptr;
    if (!cached || !cached->IsActive(time))
        cachedID = currentID();
    return cachedID;
}

// Both reads that can throw come before the first append, so a mistyped member leaves the pools as
// they were and gives back an empty object.
json_spirit::mObject ReadRemoteMapPools(MapPools& pools, const json_spirit::mObject& settings,
                                        const CGameSystemPointers* pointers, const char* manager)
{
    try
    {
        return AppendRemoteMapPools(pools, settings, TrackListOf(pointers));
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("JSON Error : %s : %s", manager, error.what());
    }
    return {};
}

void SetupBuiltInTrackLists(MapPools& pools, const CGameSystemPointers* pointers, const char* manager)
{
    if (!pointers)
        return;
    try
    {
        SpecialTimedEventHelper::SetupBuiltInTrackLists(pools, *pointers);
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("JSON Error : %s : %s", manager, error.what());
    }
}

std::vector<std::string> CyclePool(const MapPools& pools, const std::vector<std::string>& selectors,
                                   const std::vector<std::string>& blacklist, bool lastFallback)
{
    std::vector<std::string> pool;
    for (const std::string& selector : selectors)
    {
        AppendPool(pool, pools, selector);
        // A map named by two selectors would otherwise fill two places and be drawn twice as
        // often.
        RemoveRepeats(pool);
    }
    // This fallback comes before the blacklist, so the blacklist applies to it too. The one
    // further down comes after and can bring blacklisted maps back: a pool of a and b with both
    // blacklisted ends as the full list.
    if (pool.empty())
        AppendPool(pool, pools, AllMapsPool);
    std::erase_if(pool, [&blacklist](const std::string& id)
                  { return std::find(blacklist.begin(), blacklist.end(), id) != blacklist.end(); });
    if (pool.empty())
    {
        SKY_ASSERT(false, "No maps in map pool!");
        AppendPool(pool, pools, AllMapsPool);
    }
    // Without lastFallback the result can be empty; DrawMap copes with that by returning the
    // fallback map.
    if (pool.empty() && lastFallback)
    {
        SKY_ASSERT(false, "*all_maps is not loaded/empty!");
        pool.emplace_back(FallbackMap);
    }
    return pool;
}

// The pool is taken by value because rejected maps are removed from it during the draw.
std::string DrawMap(CRandomNumberGenerator& random, std::vector<std::string> pool, bool needsWater,
                    const CTrackList* tracks)
{
    if (pool.empty())
    {
        SKY_ASSERT(false, "Track pool empty, cannot pick a random map.");
        return FallbackMap;
    }
    while (!pool.empty())
    {
        // In a pool of a, b, c a draw of 7 gives index 7 % 3 = 1, so b. If b is rejected, the next
        // draw is taken modulo 2 over a, c. Each rejection uses up one more number of the
        // generator, which shifts whatever the caller draws afterwards.
        const std::string candidate = pool[random.Next() % pool.size()];
        if (!needsWater || TrackHasWater(tracks, candidate))
            return candidate;
        // Removes every copy of the id, so the pool shrinks each round and the loop ends.
        std::erase(pool, candidate);
    }
    return FallbackMap;
}

// CKeptOffer stores this number with its offer and stops using the offer once the number differs.
uint64_t EventsRevision()
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    return events ? events->GetRevision() : 0;
}

uint64_t TowerTypeOfName(const CGameSystemPointers* pointers, const std::string& name)
{
    const CTowerFactory* towers = pointers ? pointers->m_pTowerFactory : nullptr;
    return towers ? towers->GetFlagFromString(0, name) : 0;
}

bool IsWaterOnlyTower(const CGameSystemPointers* pointers, uint64_t type)
{
    CTowerFactory* towers = pointers ? pointers->m_pTowerFactory : nullptr;
    // Type 0 is what TowerTypeOfName gives for no tower, so it is not looked up.
    const STowerInfo* info = towers && type != 0 ? towers->GetTowerInfo(type) : nullptr;
    if (!info || !info->Prototype)
        return false;
    const STowerProperties& properties = info->Prototype->m_Properties;
    return properties.CanBePlacedInWater && !properties.CanBePlacedOnLand;
}
} // namespace CycleEvents
