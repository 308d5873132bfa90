#pragma once

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Managers/CycleEventFrame.h"
#include "Game/Profile/CycleEventInfo.h"

#include <cstdint>
#include <string>

class CGameSystemPointers;

// Runs the preferred-zedezo events ("zlt5_preferredzedezoskin" before "zlt5_preferredzedezo"):
// in each cycle it offers preferred tower types with the number of towers of each to build,
// sometimes a preferred specialty building, and a map, all drawn from one generator seeded by the
// event and the cycle. The offer is recomputed whenever asked. One per process; main thread only.
class CPreferredZedezoManager
{
public:
    using PreferredZedezoEvent = CZLT5SpecialEvents::PreferredZedezoEvent;

    void SetSystemPointers(CGameSystemPointers* pointers) { m_pGamePointers = pointers; }

    // The built-in pools of the track list, once at start-up.
    void SetupBuiltInTrackLists();
    // Adds the remote pools; ready once any pool exists.
    void SetupSKUData();
    // Each menu frame: nothing to follow.
    void Update() {}

    // By id (no rank gate on the id's kind), else the active event; null below its rank.
    const PreferredZedezoEvent* GetCurrentEvent(const std::string& id) const;
    std::string GetCurrentEventID() const;

    // The offer of cycle n: its first millisecond; empty for a negative cycle, an empty id or an
    // event the player may not play.
    CPreferredZedezoInfo GetPreferredZedezoInfoForCycle(uint32_t cycle, const std::string& id);
    // The offer at a time (0: now) of an event (empty: the current one).
    CPreferredZedezoInfo GetPreferredZedezoInfo(uint64_t time, const std::string& id);
    // The offer of now of the current event, as GetPreferredZedezoInfo(0, "") gives it, without a copy.
    const CPreferredZedezoInfo& GetCurrentPreferredZedezoInfo();

    const CycleEvents::MapPools& GetMapPools() const { return mapPools; }
    bool IsReady() const { return ready; }

private:
    void DrawTowers(const PreferredZedezoEvent& event, CRandomNumberGenerator& random, CPreferredZedezoInfo& info,
                    bool& needsWater) const;
    void DrawBuilding(const PreferredZedezoEvent& event, CRandomNumberGenerator& random,
                      CPreferredZedezoInfo& info) const;

    CGameSystemPointers* m_pGamePointers = nullptr;
    CycleEvents::MapPools mapPools;
    bool ready = false;
    std::string currentEventID;
    CycleEvents::CKeptOffer<CPreferredZedezoInfo> m_CurrentOffer;
};
