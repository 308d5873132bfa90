/*
 * Answers which map, reward and theme the mix-and-match event has in a given cycle. Setup takes
 * two steps: SetupBuiltInTrackLists prepares the map pools, then SetupSKUData reads the selectors
 * and remote pools and sets ready. BuildTables draws a map for each cycle, and later lookups go
 * through TablesFor to the finished tables. The info of the current event is kept in
 * m_CurrentOffer, which both setup steps drop.
 */
#include "Game/Managers/MixNMatchManager.h"

#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

namespace
{
constexpr const char* MixManagerName = "CMixNMatchManager";
constexpr const char* MixModeFile = "special_missions/mix_n_match.mode";

// The two pointers to profile members at the end tie the shared base class to the part of the
// player profile that belongs to this event.
const SCycleRewardKind MixNMatchKind{SpecialEventType::Keys[SpecialEventType::MixNMatch],
                                     MixManagerName,
                                     "Cycle count for mix n match is <=0. Returning...",
                                     "Default reward data not found for the Mix n match event",
                                     "Mix N Match current cycle is larger than the last cycle that the rewards have "
                                     "been assigned to.",
                                     &CPlayerProfileV1::CurrentMixNMatchEvent,
                                     &CPlayerProfileV1::ClearMixNMatchProgress};
} // namespace

CMixNMatchManager::CMixNMatchManager() : CCycleRewardEventManager(MixNMatchKind) {}

void CMixNMatchManager::SetupBuiltInTrackLists()
{
    // A kept offer may name a map from the earlier pools, so it goes before they change.
    m_CurrentOffer.Forget();
    CycleEvents::SetupBuiltInTrackLists(mapPools, m_pGamePointers, MixManagerName);
}

void CMixNMatchManager::SetupSKUData()
{
    m_CurrentOffer.Forget();
    // Emptied before the read, so that an exception leaves no old selectors behind and the check
    // below ends the setup.
    mapSelectors.clear();
    try
    {
        const json_spirit::mObject settings = ReadRewardSelectors();
        mapSelectors = CycleEvents::ReadRemoteMapPools(mapPools, settings, m_pGamePointers, MixManagerName);
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("JSON Error : %s : %s", MixManagerName, error.what());
    }
    if (globalRewardSelectors.empty() || mapSelectors.empty())
    {
        SKY_LOG("MIX N MATCH MANAGER : Reward or map selector is empty... events aint gonna work!!!");
        return;
    }
    currentEventID = GetCurrentEventID();
    currentCycle = GetCurrentCycle();
    ready = true;
}

const CMixNMatchManager::MixNMatchEvent* CMixNMatchManager::GetCurrentEvent(const std::string& id) const
{
    const MixNMatchEvent* event = CycleEvents::FindKindEvent<MixNMatchEvent>(
        m_pGamePointers, id, SpecialEventType::Keys[SpecialEventType::MixNMatch]);
    // An event above the player's rank is treated like no event at all, also by the base class
    // through FindCurrentEvent.
    if (!event || CycleEvents::PlayerRank(m_pGamePointers) < static_cast<int32_t>(event->unlockRank))
        return nullptr;
    return event;
}

const CSpecialEvents::SpecialEvent* CMixNMatchManager::FindCurrentEvent(const std::string& id) const
{
    return GetCurrentEvent(id);
}

float CMixNMatchManager::RefreshHoursOf(const CSpecialEvents::SpecialEvent& event) const
{
    const auto* mix = dynamic_cast<const MixNMatchEvent*>(&event);
    return mix ? mix->refreshHours : 0.0f;
}

SCycleTables CMixNMatchManager::BuildTables(const CSpecialEvents::SpecialEvent& event) const
{
    SCycleTables tables;
    const auto* mix = dynamic_cast<const MixNMatchEvent*>(&event);
    // FillRewardTables has to run first, since the loop below depends on the cycleCount in the
    // tables. The cast gives null for an event of another type, which gets empty tables.
    if (!mix || !FillRewardTables(event, mix->refreshHours, mix->rewardsPool, mix->rewardAmount, tables))
        return tables;
    const std::vector<std::string> pool = CycleEvents::CyclePool(mapPools, mix->mapPool, mix->mapBlacklist, true);
    for (int32_t cycle = 0; cycle < tables.cycleCount; ++cycle)
    {
        // Each cycle has a generator of its own, so its map does not depend on the draws for other
        // cycles. Cycle 0 passes 100 to Seed, cycle 3 passes 400.
        CRandomNumberGenerator random(
            static_cast<int32_t>(CycleEvents::Seed(event, 100u * static_cast<uint32_t>(cycle) + 100u)));
        const uint32_t draw = random.Next();
        // With a pool of 7 maps, a draw of 23 gives index 23 % 7 = 2, the third map. The test for
        // an empty pool also prevents a modulo by zero.
        tables.cycleMaps[cycle] = pool.empty() ? std::string(CycleEvents::FallbackMap) : pool[draw % pool.size()];
    }
    return tables;
}

std::string CMixNMatchManager::MapOfCycle(const SCycleTables* tables, int32_t cycle)
{
    if (!tables || cycle < 0)
        return CycleEvents::FallbackMap;
    const auto found = tables->cycleMaps.find(cycle);
    return found == tables->cycleMaps.end() ? std::string(CycleEvents::FallbackMap) : found->second;
}

std::string CMixNMatchManager::GetMapForCycle(int32_t cycle)
{
    if (cycle == -1)
        cycle = GetCurrentCycle();
    return MapOfCycle(TablesFor(currentEventID), cycle);
}

CGameRewardData CMixNMatchManager::GetRewardDataForCycle(int32_t cycle)
{
    if (cycle == -1)
        cycle = GetCurrentCycle();
    return RewardOfCycle(TablesFor(currentEventID), cycle);
}

CMixNMatchInfo CMixNMatchManager::GetMixNMatchInfoForCycle(uint32_t cycle, const std::string& id)
{
    // Turns the cycle into its start time and lets GetMixNMatchInfo do the rest, so both methods
    // fill the info in the same way. An empty id does not stand for the current event in this
    // step.
    const std::optional<uint64_t> start =
        CycleEvents::PlayableCycleStart(id.empty() ? nullptr : GetCurrentEvent(id), cycle);
    return start ? GetMixNMatchInfo(*start, id) : CMixNMatchInfo();
}

CMixNMatchInfo CMixNMatchManager::GetMixNMatchInfo(uint64_t time, const std::string& id)
{
    // Has to come before the lookup in m_CurrentOffer, which is by time and could not use the 0
    // that means now.
    time = CycleEvents::TimeOrNow(time, m_pGamePointers);
    if (const CMixNMatchInfo* kept = id.empty() ? m_CurrentOffer.At(time, currentEventID) : nullptr)
        return *kept;
    const std::string eventID = ResolveEventID(id, time);
    CMixNMatchInfo info(eventID, -1);
    std::optional<CycleEvents::SCyclePoint> point;
    const auto* event = CycleEvents::EventAtTime<MixNMatchEvent>(eventID, time, point);
    // The info then carries the resolved id with cycle -1, and point is not read.
    if (!event)
        return info;
    CycleEvents::SetCycle(info, *point);
    const SCycleTables* tables = TablesFor(*event);
    info.mapName = MapOfCycle(tables, info.cycle);
    info.halloweenMode = event->halloweenMode;
    info.christmasMode = event->christmasMode;
    info.reward = RewardOfCycle(tables, info.cycle);
    // Only an info asked for without an id is kept; keeping one of a named event would hand it to
    // callers who want the current event.
    if (id.empty())
        m_CurrentOffer.Keep(info, *event, event->refreshHours);
    return info;
}

const CMixNMatchInfo& CMixNMatchManager::GetCurrentMixNMatchInfo()
{
    // The callback passes an empty id, so GetMixNMatchInfo also stores its result in
    // m_CurrentOffer.
    return m_CurrentOffer.Current(CycleEvents::Now(m_pGamePointers), currentEventID,
                                  [this](uint64_t now) { return GetMixNMatchInfo(now, std::string()); });
}

CGameRewardData CMixNMatchManager::GetRewardDataForCurrentGame()
{
    const CGameProfile* game = m_pGamePointers ? m_pGamePointers->m_pGameProfile : nullptr;
    if (!game)
        return RewardForRecord(CGameRewardData(), std::string(), -1);
    // Uses the event, cycle and reward recorded in the running game, because the current cycle may
    // have moved on while it was played.
    const CMixNMatchInfo& record = *game->GetMixNMatchInfo();
    return RewardForRecord(record.reward, record.eventID, record.cycle);
}

std::unique_ptr<SGameScreenPacket> CMixNMatchManager::CreateGamePacket(int32_t cycle, const std::string& map) const
{
    // Finds the event directly instead of through GetCurrentEvent, so the unlock rank plays no
    // part here.
    const MixNMatchEvent* event = CycleEvents::FindKindEvent<MixNMatchEvent>(
        m_pGamePointers, std::string(), SpecialEventType::Keys[SpecialEventType::MixNMatch]);
    if (!event)
    {
        SKY_LOG("Mix N Match: no active event to start a game of");
        return nullptr;
    }
    auto packet = MakeGamePacket(MixNMatchGame, map, MixModeFile);
    packet->mixNMatchEventId = event->id;
    packet->mixNMatchEventCycle = cycle;
    return packet;
}
