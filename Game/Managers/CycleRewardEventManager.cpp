/*
 * Follows the active event of one kind and works out which of its reward cycles is running, what
 * that cycle pays and how long it lasts. Update compares the active event with the id stored in
 * the profile, then hands it to SetCurrentEvent, which fixes the id and cycle and builds the
 * tables. Later lookups go through TablesFor, which calls the subclass's BuildTables once per
 * event id and keeps the result. ReadRewardSelectors empties all of this state, so it has to run
 * before the subclass's tables are built from new settings.
 */
#include "Game/Managers/CycleRewardEventManager.h"

#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Utilities/Assert.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

namespace
{
// Stands in wherever a cycle has no drawn names. It is itself looked up in globalRewardSelectors,
// so "default" takes over if the settings lack it.
constexpr const char* DefaultRewardKey = "zedezoMoney_100";
} // namespace

void CCycleRewardEventManager::Update()
{
    CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    if (!profile || !events)
        return;
    // Each menu frame: nothing is copied or allocated while the event stays the same.
    static const std::string NoEvent;
    const CSpecialEvents::SpecialEvent* active =
        events->FindActiveEvent(m_EventType, CycleEvents::Now(m_pGamePointers));
    // Both arms are existing const strings, so the reference binds without a copy. A temporary
    // empty string in place of NoEvent would force one each frame.
    const std::string& activeID = active ? active->id : NoEvent;
    // An event that ends with no successor also counts as a change: the empty id differs from the
    // stored one, so progress is cleared once and the empty id saved. While a game screen exists
    // the profile is left alone, and the comparison is made again in later frames.
    if (activeID != profile->*m_Kind.currentEventKey && !m_pGamePointers->m_pGameScreen)
    {
        (profile->*m_Kind.clearProgress)();
        profile->*m_Kind.currentEventKey = activeID;
        profile->InternalSave(m_pGamePointers->m_pFileIO, false, false);
        eventSetUp = false;
    }
    if (!active)
    {
        eventSetUp = false;
        return;
    }
    // Separate from the profile check above: after a restart in the same event the stored id
    // already matches, so progress is kept, yet the event still has to be set up here.
    if (ready && !eventSetUp)
    {
        SetCurrentEvent(*active);
        eventSetUp = true;
    }
}

void CCycleRewardEventManager::SetCurrentEvent(const CSpecialEvents::SpecialEvent& event)
{
    currentEventID = event.id;
    currentCycle = GetCurrentCycle();
    // The result is dropped on purpose: the call builds the tables now, so that later lookups find
    // them in the map.
    TablesFor(event);
}

std::string CCycleRewardEventManager::GetCurrentEventID() const
{
    const CSpecialEvents::SpecialEvent* event = FindCurrentEvent(std::string());
    return event ? event->id : std::string();
}

int32_t CCycleRewardEventManager::GetCurrentCycle() const
{
    const CSpecialEvents::SpecialEvent* event = FindCurrentEvent(std::string());
    if (!event)
        return -1;
    const uint64_t now = CycleEvents::Now(m_pGamePointers);
    const uint64_t length = SpecialTimedEventHelper::CycleLengthMS(RefreshHoursOf(*event));
    // The times are unsigned milliseconds, so a clock before the start must be caught before the
    // subtraction wraps round. With 24-hour cycles (86,400,000 ms), 180,000,000 ms after the start
    // gives cycle 2. The result is not capped at the event's cycle count, so users of the tables
    // check the range themselves.
    return length == 0 || now < event->start ? 0 : static_cast<int32_t>((now - event->start) / length);
}

int32_t CCycleRewardEventManager::RefreshCurrentCycle()
{
    currentCycle = GetCurrentCycle();
    return currentCycle;
}

std::string CCycleRewardEventManager::ResolveEventID(const std::string& id, uint64_t time)
{
    return CycleEvents::ResolveEventID(currentEventID, id, time, [this] { return GetCurrentEventID(); });
}

json_spirit::mObject CCycleRewardEventManager::ReadRewardSelectors()
{
    // Tables drawn from the old selectors must not outlive them, so everything goes together.
    // Clearing the map also ends the life of every pointer TablesFor has handed out. The flag is
    // still false on return, and TablesFor gives null until it is set.
    ready = false;
    currentEventID.clear();
    currentCycle = -1;
    eventSetUp = false;
    globalRewardSelectors.clear();
    m_TablesByEvent.clear();
    const json_spirit::mObject settings = CycleEvents::RemoteSettings();
    JSON_PropertyReader reader;
    reader.Optional = true;
    reader.PropertyObject = &settings;
    reader.Read(globalRewardSelectors, "globalRewardSelectors");
    return settings;
}

bool CCycleRewardEventManager::FillRewardTables(const CSpecialEvents::SpecialEvent& event, float refreshHours,
                                                std::vector<std::string> pool, uint32_t rewardsPerCycle,
                                                SCycleTables& tables) const
{
    const uint64_t seconds = static_cast<uint64_t>(static_cast<double>(refreshHours) * 3600.0);
    const uint64_t length = event.end > event.start ? (event.end - event.start) / 1000 : 0;
    // Only whole cycles count: a 7-day event (604,800 s) refreshed every 48 hours (172,800 s)
    // gives 3, and its last day has no table entry. An event shorter than one cycle gives 0 and
    // fails below with the reward tables unfilled.
    tables.cycleCount = seconds == 0 ? 0 : static_cast<int32_t>(length / seconds);
    if (tables.cycleCount < 1)
    {
        SKY_ASSERT(false, m_Kind.emptyCycleCount);
        tables.cycleCount = 0;
        return false;
    }
    SpecialTimedEventHelper::PopulateCycleRewardsHelper(event, pool, DefaultRewardKey,
                                                        static_cast<uint32_t>(tables.cycleCount), rewardsPerCycle,
                                                        m_pGamePointers, tables.cycleRewardKeys, tables.cycleRewards,
                                                        globalRewardSelectors);
    return true;
}

const SCycleTables* CCycleRewardEventManager::TablesFor(const CSpecialEvents::SpecialEvent& event)
{
    if (!ready)
        return nullptr;
    auto found = m_TablesByEvent.find(event.id);
    // Whatever BuildTables returns is kept, even empty tables, so a failed build is not repeated
    // each call. Map nodes do not move, so earlier pointers survive the insertion.
    if (found == m_TablesByEvent.end())
        found = m_TablesByEvent.emplace(event.id, BuildTables(event)).first;
    return &found->second;
}

const SCycleTables* CCycleRewardEventManager::TablesFor(const std::string& eventID)
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const CSpecialEvents::SpecialEvent* event = events && !eventID.empty() ? events->FindEventByID(eventID) : nullptr;
    // An id belonging to another kind of event is refused, as BuildTables would read it by the
    // wrong rules.
    return event && event->type == m_Kind.eventType ? TablesFor(*event) : nullptr;
}

CGameRewardData CCycleRewardEventManager::RewardOfCycle(const SCycleTables* tables, int32_t cycle)
{
    if (!tables || cycle < 0)
        return {};
    const auto found = tables->cycleRewards.find(cycle);
    return found == tables->cycleRewards.end() ? CGameRewardData() : found->second;
}

CGameRewardData CCycleRewardEventManager::RewardForRecord(const CGameRewardData& reward, const std::string& eventID,
                                                          int32_t cycle)
{
    if (!reward.IsEmpty())
        return reward;
    // A record that names its event and cycle is answered from that event alone: if the event is
    // unknown the reward is empty, and the current cycle is not used instead.
    if (cycle >= 0 && !eventID.empty())
        return RewardOfCycle(TablesFor(eventID), cycle);
    return RewardOfCycle(TablesFor(currentEventID), GetCurrentCycle());
}

json_spirit::mObject CCycleRewardEventManager::GetRewardDataJSONFromString(const std::string& key) const
{
    if (key.empty())
        return {};
    auto found = globalRewardSelectors.find(key);
    if (found == globalRewardSelectors.end())
    {
        SKY_LOG("GetRewardDataJSONForEvent object not found %s...using default", key.c_str());
        found = globalRewardSelectors.find("default");
    }
    // Reached with the asked key or with "default". A key that exists but holds something other
    // than an object yields an empty object and is not retried with "default".
    if (found == globalRewardSelectors.end() || found->second.type() != json_spirit::obj_type)
    {
        SKY_ASSERT(false, m_Kind.missingDefaultReward);
        return {};
    }
    return found->second.get_obj();
}

void CCycleRewardEventManager::SetupRewards(CBasePositionableObject* parent, float width, float height)
{
    const int32_t cycle = RefreshCurrentCycle();
    const SCycleTables* tables = TablesFor(currentEventID);
    std::vector<std::string> keys;
    // The cycle may be -1 with no event, or lie past the last whole cycle, so both ends are
    // checked before indexing.
    if (tables && cycle >= 0 && static_cast<size_t>(cycle) < tables->cycleRewardKeys.size())
        keys = tables->cycleRewardKeys[static_cast<size_t>(cycle)];
    else
    {
        SKY_ASSERT(false, m_Kind.cycleBeyondRewards);
        keys = {DefaultRewardKey};
    }
    std::vector<CGameRewardData> rewards;
    for (const std::string& key : keys)
        rewards.push_back(CGameRewardData::ReadFromJSON(GetRewardDataJSONFromString(key), m_pGamePointers, true));
    if (parent && m_pGamePointers)
        SpecialTimedEventHelper::SetupRewardsHelper(*parent, width, height, *m_pGamePointers, std::move(rewards));
}

std::string CCycleRewardEventManager::GetTimeLeftText(const std::string& which) const
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    // Works from the id and cycle stored at set-up, not from a fresh search, so nothing is timed
    // before SetCurrentEvent or RefreshCurrentCycle has found a cycle. With no event, "cycle"
    // gives zero seconds, as does an unknown word.
    const CSpecialEvents::SpecialEvent* event =
        events && !currentEventID.empty() && currentCycle != -1 ? events->FindEventByID(currentEventID) : nullptr;
    if (event && event->type != m_Kind.eventType)
        event = nullptr;
    uint64_t seconds = 0;
    if (which == "total")
        seconds = SpecialTimedEventHelper::GetSecondsUntilEventEnd(event);
    else if (which == "cycle")
        seconds = event ? SpecialTimedEventHelper::GetSecondsUntilNextRefresh(event, RefreshHoursOf(*event)) : 0;
    return m_pGamePointers ? SpecialTimedEventHelper::GetTimeSpanText(seconds, *m_pGamePointers) : std::string();
}

std::unique_ptr<SGameScreenPacket> CCycleRewardEventManager::MakeGamePacket(int32_t gameType, const std::string& map,
                                                                          const char* modeFile)
{
    auto packet = std::make_unique<SGameScreenPacket>();
    // The difficulty is given twice, as a file name here and as MediumDifficulty below, and the
    // two have to agree.
    packet->modeFiles = {"Default/Default.mode", std::string("Difficulty/") + "Medium" + ".mode", modeFile};
    packet->gameType = gameType;
    packet->missionId = map;
    packet->missionTitle = map;
    packet->missionLocId = map;
    packet->mapName = map;
    packet->difficulty = MediumDifficulty;
    packet->gameMode = CGameProfile::Standard;
    return packet;
}
