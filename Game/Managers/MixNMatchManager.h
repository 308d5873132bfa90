#pragma once

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Managers/CycleRewardEventManager.h"
#include "Game/Profile/CycleEventInfo.h"

#include <cstdint>
#include <memory>
#include <string>

struct SGameScreenPacket;

// Runs the mix-and-match event ("zlt5_mixnmatch"): each cycle is a game on a map drawn for the
// cycle from the event's pools, with a reward drawn for it; both are drawn once per event. The
// event may carry a Halloween or Christmas theme. One per process; main thread only.
class CMixNMatchManager : public CCycleRewardEventManager
{
public:
    using MixNMatchEvent = CZLT5SpecialEvents::MixNMatchEvent;

    CMixNMatchManager();

    void SetupBuiltInTrackLists();
    // Reads "globalRewardSelectors" and the remote map pools; ready when both are there.
    void SetupSKUData();

    // By id, else the active event; null below its rank.
    const MixNMatchEvent* GetCurrentEvent(const std::string& id) const;

    CMixNMatchInfo GetMixNMatchInfoForCycle(uint32_t cycle, const std::string& id);
    // The cycle at a time (0: now) of an event (empty: the current one), from that event's tables.
    CMixNMatchInfo GetMixNMatchInfo(uint64_t time, const std::string& id);
    // The cycle of now of the current event, as GetMixNMatchInfo(0, "") gives it, without a copy.
    const CMixNMatchInfo& GetCurrentMixNMatchInfo();
    // Of the current event (-1: the current cycle); "zedezo_lane" and an empty reward for none.
    std::string GetMapForCycle(int32_t cycle);
    CGameRewardData GetRewardDataForCycle(int32_t cycle);
    CGameRewardData GetRewardDataForCurrentGame();
    // A game of the active event's cycle on the map; null without an active event.
    std::unique_ptr<SGameScreenPacket> CreateGamePacket(int32_t cycle, const std::string& map) const;

    // The map of the current event's stored cycle.
    std::string GetCurrentMap() { return GetMapForCycle(currentCycle); }

protected:
    const CSpecialEvents::SpecialEvent* FindCurrentEvent(const std::string& id) const override;
    float RefreshHoursOf(const CSpecialEvents::SpecialEvent& event) const override;
    SCycleTables BuildTables(const CSpecialEvents::SpecialEvent& event) const override;

private:
    static std::string MapOfCycle(const SCycleTables* tables, int32_t cycle);

    CycleEvents::MapPools mapPools;
    json_spirit::mObject mapSelectors;
    CycleEvents::CKeptOffer<CMixNMatchInfo> m_CurrentOffer;
};
