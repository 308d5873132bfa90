#pragma once

#include "Game/Managers/CycleEventFrame.h"
#include "Game/Profile/GameRewardData.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CBasePositionableObject;
class CGameSystemPointers;
class CPlayerProfileV1;
struct SGameScreenPacket;

// The per-cycle tables of one event: the reward names drawn for each whole cycle, their summed
// rewards and, for the kinds that draw them once per event, the maps.
struct SCycleTables
{
    int32_t cycleCount = 0;
    SpecialTimedEventHelper::CycleRewardNames cycleRewardKeys;
    SpecialTimedEventHelper::CycleRewards cycleRewards;
    std::map<int32_t, std::string> cycleMaps;
};

// What sets one cycle-reward kind apart: its event type, log lines and profile keys.
struct SCycleRewardKind
{
    const char* eventType;
    const char* managerName;
    const char* emptyCycleCount;
    const char* missingDefaultReward;
    const char* cycleBeyondRewards;
    std::string CPlayerProfileV1::*currentEventKey;
    void (CPlayerProfileV1::*clearProgress)();
};

// The frame of the events whose cycles each carry a reward drawn once per event (the crucible,
// mix-and-match): follows the active event in the menus, resets the profile's keys of the kind
// when it changes outside a game, and keeps each event's tables, built once per event and
// settings. Another event's tables are its own, so a game of an earlier event keeps its reward.
// Main thread only.
class CCycleRewardEventManager
{
public:
    virtual ~CCycleRewardEventManager() = default;

    void SetSystemPointers(CGameSystemPointers* pointers) { m_pGamePointers = pointers; }

    // Each menu frame.
    void Update();

    // The cycle of the active event at now; -1 for none.
    int32_t GetCurrentCycle() const;
    int32_t RefreshCurrentCycle();
    std::string GetStoredEventID() const { return currentEventID; }
    std::string GetCurrentEventID() const;

    // The reward definition of a key of "globalRewardSelectors", else "default"; empty for none.
    json_spirit::mObject GetRewardDataJSONFromString(const std::string& key) const;
    // The icon row of the current cycle's rewards under the parent.
    void SetupRewards(CBasePositionableObject* parent, float width, float height);
    // "total" (to the event's end) or "cycle" (to the next refresh), as a time-span text.
    std::string GetTimeLeftText(const std::string& which) const;

    bool IsReady() const { return ready; }
    bool IsEventSetUp() const { return eventSetUp; }

protected:
    explicit CCycleRewardEventManager(const SCycleRewardKind& kind)
        : m_Kind(kind), m_EventType(kind.eventType)
    {
    }

    // The event of the kind by id, else the active one, behind the kind's gate.
    virtual const CSpecialEvents::SpecialEvent* FindCurrentEvent(const std::string& id) const = 0;
    virtual float RefreshHoursOf(const CSpecialEvents::SpecialEvent& event) const = 0;
    virtual SCycleTables BuildTables(const CSpecialEvents::SpecialEvent& event) const = 0;

    // The id an info request stands for (the asked one, else the current event's).
    std::string ResolveEventID(const std::string& id, uint64_t time);
    // Clears the settings state and reads "globalRewardSelectors"; the remote settings read.
    json_spirit::mObject ReadRewardSelectors();
    // The reward tables: the cycle count, then rewardsPerCycle names per cycle from the pool.
    bool FillRewardTables(const CSpecialEvents::SpecialEvent& event, float refreshHours,
                          std::vector<std::string> pool, uint32_t rewardsPerCycle, SCycleTables& tables) const;
    // The event's tables, built on first use; null before the settings are ready.
    const SCycleTables* TablesFor(const CSpecialEvents::SpecialEvent& event);
    const SCycleTables* TablesFor(const std::string& eventID);
    // The reward of the record's cycle, else of the current cycle.
    CGameRewardData RewardForRecord(const CGameRewardData& reward, const std::string& eventID, int32_t cycle);
    static CGameRewardData RewardOfCycle(const SCycleTables* tables, int32_t cycle);
    // A Medium, Standard game of the type on the map under the kind's mode file.
    static std::unique_ptr<SGameScreenPacket> MakeGamePacket(int32_t gameType, const std::string& map,
                                                            const char* modeFile);

    CGameSystemPointers* m_pGamePointers = nullptr;
    bool ready = false;
    bool eventSetUp = false;
    std::string currentEventID;
    int32_t currentCycle = -1;
    json_spirit::mObject globalRewardSelectors;

private:
    void SetCurrentEvent(const CSpecialEvents::SpecialEvent& event);

    SCycleRewardKind m_Kind;
    std::string m_EventType;
    std::map<std::string, SCycleTables> m_TablesByEvent;
};
