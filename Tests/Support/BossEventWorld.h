#pragma once

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Managers/BossManager.h"
#include "Support/ProfileRegistry.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int64_t BossHourMs = 3'600'000;
// 2026-03-02T00:00:00Z, the Monday a weekly boss event starts; the event runs a week.
inline constexpr int64_t BossWeekStartMs = 1'772'409'600'000;

// A boss event of the list, by its metadata.
struct SBossEventSpec
{
    std::string id = "boss_week";
    std::vector<std::string> bosses{"Vortex"};
    std::vector<std::string> attacks{"a0"};
    std::vector<std::string> rewards{"r0"};
    std::string mapSelection = "three";
    bool wrapAttacks = false;
    bool wrapRewards = false;
    int64_t timeAvailableInSecs = 0; // 0: the key is left out
    bool abilities = false;
};
json_spirit::mObject BossEventJson(const SBossEventSpec& spec);

// "bossData" with the maps "three" (map_a, map_b, map_c) and "stray" (map_a and a path), five
// attacks a0..a4 of levels 1..5 (a0 Hard and without a health, a<i> of health 1000 i), rewards
// r0..r2 of 100, 200 and 300 zedezo money, and "default" members (level 9, 5 zedezo money,
// zedezo_lane).
json_spirit::mObject BossDataJson();

// A rank-25 profile at 09:00 on the event's first day, the boss manager in its registry, the
// shipped English texts, a track list of zedezo_lane and map_a..map_c, an event list and the
// remote settings.
struct BossEventWorld
{
    BossEventWorld();
    ~BossEventWorld();

    // The remote settings' "bossData", read by the manager.
    void Settings(const json_spirit::mObject& bossData);
    // The event list holds these events; the settings the standard selectors; one Update.
    void Start(const std::vector<SBossEventSpec>& specs);
    // The server clock at hours (and seconds) after the event's start.
    void At(int64_t hoursAfterWeekStart, int64_t extraSeconds = 0);
    SBossRecord& Record() { return world.Profile().Bosses; }
    std::string Text(const std::string& id);

    ProfileRegistry world;
    CZLT5SpecialEvents events;
    CBossManager bosses;
};
