#pragma once

#include "Game/Managers/DailyQuestManager.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/ProfileRegistry.h"
#include "Utilities/UTCClock.h"

#include <string>
#include <vector>

// One entry of a quest table: a reward of 10 zedezo money and, when given, "TypeData" and more
// keys (",\"Key\": value").
std::string QuestEntryJson(const std::string& id, const std::string& type, int32_t target, bool isLong,
                           const std::string& typeData = "", const std::string& extra = "");
// Ids "s0".."s<shorts-1>" of type Earn and "l0".. of the long ones, the short ones first.
std::string QuestTableJson(int32_t shorts, int32_t longs);

// A profile in its registry with a daily quest manager, on a device clock the test sets, and
// a recording analytics back end.
struct QuestWorld
{
    // The clock reads noon of the day.
    explicit QuestWorld(int32_t day);
    ~QuestWorld();

    void SetDay(int32_t day) { nowMs = (static_cast<int64_t>(day) * 86'400 + 43'200) * 1000; }
    // The quest file the manager reads.
    void WriteQuestFile(const std::string& json);
    void WriteQuestTable(const std::vector<std::string>& entries);
    // A new manager made on the clock's day, in the registry, with the table loaded.
    CDailyQuestManager& Load();
    CDailyQuestManager& Quests() { return *world.registry.m_pDailyQuestManager; }
    CDailyQuest* Find(const std::string& id);
    // The active quests' ids in slot order.
    std::vector<std::string> ActiveIds();
    // Names of the analytics events sent so far.
    std::vector<std::string> AnalyticsNames() const;
    // Lets the profile's next save write at once.
    void PassSaveSpacing() { world.clock.monotonicSeconds += 2.0; }

    ProfileRegistry world;
    AnalyticsRecorder analytics;
    int64_t nowMs = 0;

private:
    UTCTimeSource m_replaced;
};
