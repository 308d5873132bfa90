#pragma once

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Managers/OdysseyManager.h"
#include "Support/ProfileRegistry.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <string>
#include <vector>

// Sets the process's time zone while it lives, and puts the one before back.
struct ScopedTimeZone
{
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    bool hadZone = false;
    std::string saved;
};

// Milliseconds of a UTC date and time ("2026-01-02T10:00:00Z").
int64_t OdysseyUtcMs(const char* when);

// An odyssey event of the list with its definition, running a week from 2026-01-05.
json_spirit::mObject OdysseyEventJson(const std::string& id, const json_spirit::mObject& definition,
                                      int64_t startMs = 1'767'571'200'000, int64_t endMs = 1'768'176'000'000);
// A map entry of a definition; an empty difficulty leaves the key out.
json_spirit::mObject OdysseyMapEntry(const std::string& map, const std::string& difficulty = "");
// A definition of an initial map and paths of these later maps.
json_spirit::mObject OdysseyDefinition(const std::string& initialMap,
                                       const std::vector<std::vector<std::string>>& pathMaps);

// A rank-26 profile on the server clock in its registry with the odyssey manager, an event list,
// the shipped English texts and a track list of four maps in each of pools 0 and 1, three in pool
// 2, one in pools 3 and 4, and ice_flow (pool 0) and challenger_deep (pool 1).
struct OdysseyWorld
{
    // The default pack's track list instead of the fixture's, with the shipped mode files.
    explicit OdysseyWorld(bool shippedTracks = false);
    ~OdysseyWorld();

    void At(const char* when) { world.clock.serverTimeMs = OdysseyUtcMs(when); }
    // The event list holds these events.
    void Events(const json_spirit::mArray& list);
    // The names of a path's maps.
    std::vector<std::string> PathMaps(int32_t path) const;
    std::string Text(uint32_t number) const;

    ProfileRegistry world;
    CZLT5SpecialEvents events;
    COdysseyManager odyssey;
};
