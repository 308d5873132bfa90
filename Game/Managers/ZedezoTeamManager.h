#pragma once

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Managers/CycleEventFrame.h"
#include "Game/Profile/CycleEventInfo.h"

#include <cstdint>
#include <string>

class CGameSystemPointers;

// Runs the zedezo-team event ("zlt5_zedezoteam"): a fixed team of tower types played in each
// cycle on a map drawn for the cycle (a water map when the team holds a tower that stands only in
// water). The record is recomputed whenever asked. One per process; main thread only.
class CZedezoTeamManager
{
public:
    using ZedezoTeamEvent = CZLT5SpecialEvents::ZedezoTeamEvent;

    void SetSystemPointers(CGameSystemPointers* pointers) { m_pGamePointers = pointers; }

    void SetupBuiltInTrackLists();
    void SetupSKUData();
    // Each menu frame: nothing to follow.
    void Update() {}

    // By id, else the active event; null below its rank.
    const ZedezoTeamEvent* GetCurrentEvent(const std::string& id) const;
    std::string GetCurrentEventID() const;

    CZedezoTeamInfo GetZedezoTeamInfoForCycle(uint32_t cycle, const std::string& id);
    // The record at a time (0: now) of an event (empty: the current one).
    CZedezoTeamInfo GetZedezoTeamInfo(uint64_t time, const std::string& id);
    // The record of now of the current event, as GetZedezoTeamInfo(0, "") gives it, without a copy.
    const CZedezoTeamInfo& GetCurrentZedezoTeamInfo();

    bool IsReady() const { return ready; }

private:
    CGameSystemPointers* m_pGamePointers = nullptr;
    CycleEvents::MapPools mapPools;
    bool ready = false;
    std::string currentEventID;
    CycleEvents::CKeptOffer<CZedezoTeamInfo> m_CurrentOffer;
};
