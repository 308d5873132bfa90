#pragma once

#include "Game/Profile/GameRewardData.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One cycle of a rotating event, as the event's manager describes it. A record made from an id
// and a cycle alone is empty: it is valid only once the manager filled in the cycle's data.
struct SCycleEventInfo
{
    SCycleEventInfo() = default;
    SCycleEventInfo(std::string id, int32_t eventCycle, std::string map = "")
        : mapName(std::move(map)), eventID(std::move(id)), cycle(eventCycle)
    {
    }

    // Names the event and cycle and carries the cycle's map and end.
    bool IsValid() const
    {
        return !eventID.empty() && cycle >= 0 && !mapName.empty() && nextRefreshTime != 0;
    }

    std::string mapName;
    uint64_t nextRefreshTime = 0; // UTC ms at which the cycle ends
    std::string eventID;
    int32_t cycle = -1;
};

// Towers the player is asked to build on the cycle's map.
struct CPreferredZedezoInfo : SCycleEventInfo
{
    using SCycleEventInfo::SCycleEventInfo;

    // Also asks for at least one tower.
    bool IsValid() const
    {
        return SCycleEventInfo::IsValid() && !towers.empty() && towers.begin()->second != 0;
    }

    std::map<std::string, int32_t> towers; // tower type name → number required
    std::string preferredBuilding;         // specialty building; empty: none
    bool isSkinEvent = false;
    float discount = 0.0f;
    float upgradesDiscount = 0.0f;
    float rewardMultiplier = 1.0f;
    float buildingBonus = 0.0f;
};

// A team of towers the player plays the cycle's map with.
struct CZedezoTeamInfo : SCycleEventInfo
{
    using SCycleEventInfo::SCycleEventInfo;

    std::vector<std::string> teamTowers; // tower type names
    float discount = 0.0f;
    float upgradesDiscount = 0.0f;
    float rewardMultiplier = 4.0f;
};

struct CTheCrucibleInfo : SCycleEventInfo
{
    CTheCrucibleInfo() : SCycleEventInfo("", -1, "the_crucible") {}
    CTheCrucibleInfo(std::string id, int32_t eventCycle)
        : SCycleEventInfo(std::move(id), eventCycle, "the_crucible")
    {
    }

    CGameRewardData reward;
};

struct CMixNMatchInfo : SCycleEventInfo
{
    CMixNMatchInfo() : SCycleEventInfo("", -1, "zedezo_lane") {}
    CMixNMatchInfo(std::string id, int32_t eventCycle)
        : SCycleEventInfo(std::move(id), eventCycle, "zedezo_lane")
    {
    }

    bool halloweenMode = false;
    bool christmasMode = false;
    CGameRewardData reward;
};
