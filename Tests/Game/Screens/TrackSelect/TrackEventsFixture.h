/*
 * Sets up event tests in two stages: the constructor parses the JSON and links registry and
 * managers both ways, then the test loads the events and settings it wants from the parsed object.
 */
#pragma once

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "TestPaths.h"
#include "Utilities/JsonSpirit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// Scales hours to clock milliseconds: hour 7.5 of the week is the week start plus 27,000,000.
inline constexpr int64_t TrackEventsHourMs = 3'600'000;
inline constexpr int64_t TrackEventsWeekStartMs = 1'772'409'600'000; // 2026-03-02T00:00:00Z

// The events of "Events/track_events.json" (a week of each kind from Monday 2026-03-02) with the
// four cycle managers in the registry, taken out again at the end.
struct TrackEventManagers
{
    explicit TrackEventManagers(CGameSystemPointers& pointers) : registry(pointers)
    {
        std::ifstream file(std::string(SKYRALLY_TEST_DATA_DIR) + "/Events/track_events.json");
        std::stringstream text;
        text << file.rdbuf();
        json_spirit::mValue value;
        EXPECT_TRUE(json_spirit::read(text.str(), value));
        // The failed check above does not stop the constructor; a missing or malformed file leaves
        // a null value, and get_obj throws here.
        fixture = value.get_obj();
        registry.m_pCrucibleManager = &crucible;
        registry.m_pMixNMatchManager = &mix;
        registry.m_pPreferredZedezoManager = &preferred;
        registry.m_pZedezoTeamManager = &team;
        crucible.SetSystemPointers(&registry);
        mix.SetSystemPointers(&registry);
        preferred.SetSystemPointers(&registry);
        team.SetSystemPointers(&registry);
    }
    ~TrackEventManagers()
    {
        // Runs before the members are destroyed, so the registry never points at a dead manager.
        registry.m_pCrucibleManager = nullptr;
        registry.m_pMixNMatchManager = nullptr;
        registry.m_pPreferredZedezoManager = nullptr;
        registry.m_pZedezoTeamManager = nullptr;
    }
    // A copy's destructor would clear the registry while the original was still in use.
    TrackEventManagers(const TrackEventManagers&) = delete;
    TrackEventManagers& operator=(const TrackEventManagers&) = delete;

    // Must outlive this object, whose destructor writes to it.
    CGameSystemPointers& registry;
    // Tests may edit this before loading events from it.
    json_spirit::mObject fixture;
    CZLT5SpecialEvents events;
    CTheCrucibleManager crucible;
    CMixNMatchManager mix;
    CPreferredZedezoManager preferred;
    CZedezoTeamManager team;
};
