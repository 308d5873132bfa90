#pragma once

#include "Game/Utilities/SpecialTimedEventHelper.h"
#include "Math/RandomNumberGenerator.h"
#include "Networking/WMAPI/SpecialEvents.h"
#include "Utilities/JsonSpirit.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CGameSystemPointers;
class CTrackList;
struct SCycleEventInfo;

// What the managers of the events that divide into cycles of hours share: the clock, the rank
// gate, the cycle a time falls in, the seeds of the draws, the map pools of a cycle and the map
// draw with its water rule. Everything a cycle offers depends only on the event's id and start,
// the cycle, the remote settings and the track list, so every device draws the same offer and a
// saved game rebuilds its offer from the event id and cycle alone. No state of its own.
namespace CycleEvents
{
using MapPools = SpecialTimedEventHelper::MapPools;

inline constexpr const char* FallbackMap = "zedezo_lane";
inline constexpr const char* AllMapsPool = "*all_maps";

// The server-corrected clock in UTC ms (0 without a profile).
uint64_t Now(const CGameSystemPointers* pointers);
// The player's rank; -1 without a profile.
int32_t PlayerRank(const CGameSystemPointers* pointers);

// offset + the id's hash + the start's low 32 bits, wrapping in 32 bits.
uint32_t Seed(const CSpecialEvents::SpecialEvent& event, uint32_t offset);

// The cycle a time falls in, with the time the cycle ends; nothing before the start or from the
// end on (a refresh of 0 hours is one endless cycle).
struct SCyclePoint
{
    uint64_t cycle = 0;
    uint64_t nextRefreshTime = 0;
};
std::optional<SCyclePoint> CycleAt(const CSpecialEvents::SpecialEvent& event, float refreshHours, uint64_t time);
// The first millisecond of cycle n.
uint64_t CycleStart(const CSpecialEvents::SpecialEvent& event, float refreshHours, uint32_t cycle);

// The remote "settings" object (empty when missing or not an object).
json_spirit::mObject RemoteSettings();
// The remote pools of "settings"/"bossData"/"mapSelectors", appended to the pools; ids that are
// not tracks of the list are left out with a log line. Returns the selectors object as read.
// Throws JSON_PropertyException for a mistyped member.
json_spirit::mObject AppendRemoteMapPools(MapPools& pools, const json_spirit::mObject& settings,
                                          const CTrackList* tracks);
// The built-in pools from the track list; the manager's JSON error line on a broken list.
void SetupBuiltInTrackLists(MapPools& pools, const CGameSystemPointers* pointers, const char* manager);

// The pool of a cycle: the named pools without repeats, else "*all_maps", less the blacklist;
// "*all_maps" again when nothing is left, and with lastFallback the fallback map after that.
std::vector<std::string> CyclePool(const MapPools& pools, const std::vector<std::string>& selectors,
                                   const std::vector<std::string>& blacklist, bool lastFallback);
// A map drawn from the pool; with needsWater only a map the track list marks as having water
// ("zedezo_lane" when none is left).
std::string DrawMap(CRandomNumberGenerator& random, std::vector<std::string> pool, bool needsWater,
                    const CTrackList* tracks);

// The event of a kind: the one of the id whatever its dates, else the active one of the type.
template <class Event>
const Event* FindKindEvent(const CGameSystemPointers* pointers, const std::string& id, const char* type)
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    if (!events || !pointers)
        return nullptr;
    return dynamic_cast<const Event*>(id.empty() ? events->FindActiveEvent(type, Now(pointers))
                                                 : events->FindEventByID(id));
}

// The event of the id when the time falls in one of its cycles (set in point); null otherwise.
template <class Event>
const Event* EventAtTime(const std::string& id, uint64_t time, std::optional<SCyclePoint>& point)
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const auto* event = events && !id.empty() ? dynamic_cast<const Event*>(events->FindEventByID(id)) : nullptr;
    point = event ? CycleAt(*event, event->refreshHours, time) : std::nullopt;
    return point ? event : nullptr;
}

// The first millisecond of cycle n of an event the player may play; nothing for a negative cycle
// or no event.
template <class Event> std::optional<uint64_t> PlayableCycleStart(const Event* event, uint32_t cycle)
{
    if (!event || static_cast<int32_t>(cycle) < 0)
        return std::nullopt;
    return CycleStart(*event, event->refreshHours, cycle);
}

template <class Event> std::string IdOf(const Event* event)
{
    return event ? event->id : std::string();
}

const CTrackList* TrackListOf(const CGameSystemPointers* pointers);
// An info request's time: 0 stands for now.
uint64_t TimeOrNow(uint64_t time, const CGameSystemPointers* pointers);
// The record's cycle and the end of the cycle.
void SetCycle(SCycleEventInfo& info, const SCyclePoint& point);
// The generator of a cycle's offer (seeded with the cycle, the id's hash and the start).
CRandomNumberGenerator OfferGenerator(const CSpecialEvents::SpecialEvent& event, const SCyclePoint& point);
// The cycle's map from the event's selectors and blacklist, drawn with the water rule.
template <class Event>
std::string DrawCycleMap(CRandomNumberGenerator& random, const MapPools& pools, const Event& event, bool needsWater,
                         const CGameSystemPointers* pointers)
{
    return DrawMap(random, CyclePool(pools, event.mapSelectors, event.mapBlacklist, false), needsWater,
                   TrackListOf(pointers));
}
// The id an info request stands for: the one asked, else the cached current id, looked up again
// when there is none or its event no longer runs at the time.
std::string ResolveEventID(std::string& cachedID, const std::string& id, uint64_t time,
                           const std::function<std::string()>& currentID);
// "settings"/"bossData"/"mapSelectors" into the pools, with the manager's JSON error line on a
// mistyped member; the selectors read.
json_spirit::mObject ReadRemoteMapPools(MapPools& pools, const json_spirit::mObject& settings,
                                        const CGameSystemPointers* pointers, const char* manager);

// The revision of the events alive now (0 for none).
uint64_t EventsRevision();

// The offer of the current event, kept for the rest of the cycle it was worked out for: the menus
// ask for it each frame, and it depends only on the event, the cycle and settings that are read
// again only by the manager's setup (which forgets it).
template <class Info> class CKeptOffer
{
public:
    // The kept offer when it stands for the current event at the time; null otherwise.
    const Info* At(uint64_t time, const std::string& currentID) const
    {
        const bool holds = m_Kept && time >= m_From && time < m_Until && m_Info.eventID == currentID &&
                           m_Revision == EventsRevision();
        return holds ? &m_Info : nullptr;
    }
    // Keeps the offer of a cycle of the event until the cycle or the event ends.
    void Keep(const Info& info, const CSpecialEvents::SpecialEvent& event, float refreshHours)
    {
        m_Info = info;
        m_From = CycleStart(event, refreshHours, static_cast<uint32_t>(info.cycle));
        m_Until = std::min(info.nextRefreshTime, event.end);
        m_Revision = EventsRevision();
        m_Kept = true;
    }
    // The offer of now: the kept one, else the one worked out (and kept when it has an event).
    template <class Compute> const Info& Current(uint64_t now, const std::string& currentID, Compute compute)
    {
        if (const Info* kept = At(now, currentID))
            return *kept;
        Info info = compute(now);
        if (const Info* kept = At(now, currentID))
            return *kept;
        m_Info = std::move(info);
        m_Kept = false;
        return m_Info;
    }
    void Forget() { m_Kept = false; }

private:
    Info m_Info;
    uint64_t m_From = 0;
    uint64_t m_Until = 0;
    uint64_t m_Revision = 0;
    bool m_Kept = false;
};

// The tower type of a name (0 for none).
uint64_t TowerTypeOfName(const CGameSystemPointers* pointers, const std::string& name);
// The tower can stand in water but not on land.
bool IsWaterOnlyTower(const CGameSystemPointers* pointers, uint64_t type);
} // namespace CycleEvents
