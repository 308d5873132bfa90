/*
 * Builds the record of a team event for a moment or a cycle: its discounts and reward multiplier,
 * the tower names that resolve to a type, and a map drawn to suit them. SetupSKUData reads the map
 * pools first and then the current event's id; a request without an id is first looked up in
 * m_CurrentOffer under that id. Both setup methods forget the kept record, since its map was drawn
 * from the pools they fill.
 */
#include "Game/Managers/ZedezoTeamManager.h"

#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace
{
constexpr const char* TeamManagerName = "CZedezoTeamManager";
} // namespace

void CZedezoTeamManager::SetupBuiltInTrackLists()
{
    m_CurrentOffer.Forget();
    CycleEvents::SetupBuiltInTrackLists(mapPools, m_pGamePointers, TeamManagerName);
}

void CZedezoTeamManager::SetupSKUData()
{
    // Stays false when no map pool was read, and currentEventID then stays empty too.
    ready = false;
    currentEventID.clear();
    m_CurrentOffer.Forget();
    CycleEvents::ReadRemoteMapPools(mapPools, CycleEvents::RemoteSettings(), m_pGamePointers, TeamManagerName);
    if (mapPools.empty())
    {
        SKY_LOG("ZEDEZO TEAM MANAGER : Map selector is empty... events aint gonna work!!!");
        return;
    }
    currentEventID = GetCurrentEventID();
    ready = true;
}

// The rank check covers an event asked for by id as well as the active one, so an id above the
// player's rank gives null just like one that is not found.
const CZedezoTeamManager::ZedezoTeamEvent* CZedezoTeamManager::GetCurrentEvent(const std::string& id) const
{
    const ZedezoTeamEvent* event = CycleEvents::FindKindEvent<ZedezoTeamEvent>(
        m_pGamePointers, id, SpecialEventType::Keys[SpecialEventType::ZedezoTeam]);
    if (!event || CycleEvents::PlayerRank(m_pGamePointers) < static_cast<int32_t>(event->rankUnlock))
        return nullptr;
    return event;
}

std::string CZedezoTeamManager::GetCurrentEventID() const
{
    return CycleEvents::IdOf(GetCurrentEvent(std::string()));
}

CZedezoTeamInfo CZedezoTeamManager::GetZedezoTeamInfoForCycle(uint32_t cycle, const std::string& id)
{
    const std::optional<uint64_t> start =
        CycleEvents::PlayableCycleStart(id.empty() ? nullptr : GetCurrentEvent(id), cycle);
    return start ? GetZedezoTeamInfo(*start, id) : CZedezoTeamInfo();
}

CZedezoTeamInfo CZedezoTeamManager::GetZedezoTeamInfo(uint64_t time, const std::string& id)
{
    time = CycleEvents::TimeOrNow(time, m_pGamePointers);
    // Only a request without an id may use the kept record; a named event is worked out afresh
    // each time.
    if (const CZedezoTeamInfo* kept = id.empty() ? m_CurrentOffer.At(time, currentEventID) : nullptr)
        return *kept;
    const std::string eventID =
        CycleEvents::ResolveEventID(currentEventID, id, time, [this] { return GetCurrentEventID(); });
    CZedezoTeamInfo info(eventID, -1);
    std::optional<CycleEvents::SCyclePoint> point;
    const auto* event = CycleEvents::EventAtTime<ZedezoTeamEvent>(eventID, time, point);
    if (!event)
        return info;
    info.discount = event->discount;
    info.upgradesDiscount = event->upgradesDiscount;
    info.rewardMultiplier = event->rewardMultiplier;
    CycleEvents::SetCycle(info, *point);
    CRandomNumberGenerator random = CycleEvents::OfferGenerator(*event, *point);
    bool needsWater = false;
    // The whole team is gone through before the map is drawn, because one tower that stands only
    // in water is enough to require a water map.
    for (const std::string& name : event->team)
    {
        const uint64_t type = CycleEvents::TowerTypeOfName(m_pGamePointers, name);
        if (type == 0)
        {
            SKY_ASSERT(false, StringHelper::Format("Invalid tower type: '%s', current vector size: %d", name.c_str(),
                                                   static_cast<int32_t>(info.teamTowers.size()))
                                  .c_str());
            // A name without a tower type is left out of the record and has no say in the choice
            // of map.
            continue;
        }
        needsWater = needsWater || CycleEvents::IsWaterOnlyTower(m_pGamePointers, type);
        info.teamTowers.push_back(name);
    }
    info.mapName = CycleEvents::DrawCycleMap(random, mapPools, *event, needsWater, m_pGamePointers);
    if (id.empty())
        m_CurrentOffer.Keep(info, *event, event->refreshHours);
    return info;
}

const CZedezoTeamInfo& CZedezoTeamManager::GetCurrentZedezoTeamInfo()
{
    return m_CurrentOffer.Current(CycleEvents::Now(m_pGamePointers), currentEventID,
                                  [this](uint64_t now) { return GetZedezoTeamInfo(now, std::string()); });
}
