#pragma once

#include "Events/Event.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Profile/GameRewardData.h"
#include "Math/RandomNumberGenerator.h"
#include "Math/RGBA.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <string>
#include <vector>

class CGameSystemPointers;

// The boss event moved on to its next attack (won, or left to run out).
class CBossUpdatedEvent : public IEvent
{
};

// Runs the boss event: follows the active "zlt5_boss" event on the server clock, reads its
// attacks, maps and rewards from the "bossData" selectors of the remote settings, and keeps the
// player's progress in the profile's "Bosses" record. The attack being played gives the boss
// puffets and their abilities their health and level; a game started without an event (the
// simulator, the tests) sets them with SetAttack. It also holds the game's seeded generator for
// boss gameplay draws, so that a run with the same seed gives the same shield timings. One per
// process; main thread only.
class CBossManager
{
public:
    using BossEvent = CZLT5SpecialEvents::BossEvent;

    static constexpr float InvalidTypeHealth = 1000.0f;
    static constexpr uint64_t DefaultTimeAvailableMs = 14'400'000; // four hours
    // Players below this rank take no part in boss events.
    static constexpr int32_t UnlockRank = 25;
    // The map of an event without maps, and of a selector map that is no track.
    static constexpr const char* FallbackMap = "zedezo_lane";

    struct BossAttackData
    {
        float bossHealth = 0.0f; // 0: the boss type's default health
        int32_t difficulty = 0;  // eGameDifficulty
        uint32_t bossLevel = 1;
        json_spirit::mObject additionalRules;
    };

    // The health and level of a boss game started without an event.
    struct SBossAttack
    {
        float BossHealth = 0.0f; // 0: the boss type's default health
        int32_t BossLevel = 1;   // 1-based
    };

    void SetSystemPointers(CGameSystemPointers* pointers) { m_pGamePointers = pointers; }

    // Reads the three selector objects of "settings"."bossData"; events start only when all
    // three are there and not empty.
    void SetupSKUData();
    // Each menu frame: follows the active boss event, resets the profile's progress when the event
    // changes, closes an attack whose window has passed and loads the event's data.
    void Update();

    std::string GetCurrentEventID() const { return currentEventID; }
    // The tracked event, while it is in the event list as a boss event.
    const BossEvent* GetCurrentEvent() const;

    // Selector look-ups, with the "default" member for a name the selectors lack.
    json_spirit::mArray GetMapDataJSONForEvent(const BossEvent* event) const;
    json_spirit::mObject GetAttackDataJSONForEvent(const BossEvent* event, int32_t index) const;
    json_spirit::mObject GetRewardDataJSONForEvent(const BossEvent* event, int32_t index) const;

    // The event's maps repeat.
    std::string GetMapNameForAttackIndex(uint32_t index) const;
    BossAttackData GetAttackDataForEventAttackIndex(int32_t index) const;
    CGameRewardData GetRewardDataForEventAttackIndex(int32_t index) const;
    CGameRewardData GetRewardDataForCurrentEvent() const;
    // The reward of the attack before the current one: the win screen's, after the win advanced.
    CGameRewardData GetRewardDataForJustCompletedEvent() const;

    // 3000, 2500, 2500, 1800 for the four bosses; 1000 with a log line for any other type.
    static float GetDefaultHealthForBossType(uint32_t bossType);
    // The title colour of the boss; white with a log line for any other type.
    static CRGBA GetTextColourForBossType(uint32_t bossType);

    // A won boss game: grants the attack's reward, moves on, and keeps the next attack closed
    // until the beaten one's window would have ended.
    void AwardCurrentAttack();
    // The next attack is not open yet.
    bool IsWaitingForNextAttack() const;
    // How long an attack's window stays open.
    uint64_t GetAttackDurationMs() const { return timeAvailableMs; }
    // Opens the current attack's window when it is new (not seen, not waiting) and saves.
    void OpenAttackWindow();
    // Seconds since the current event's start.
    uint64_t GetTimeIntoCurrentEvent() const;
    // Seconds left in the open window (0 when none is open).
    uint64_t GetSecondsLeftInWindow() const;
    // The time left of the window (or until the next attack), capped by the event's end.
    std::string GetTimeRemainingText(bool shortForm) const;

    // A boss game without an event.
    void SetAttack(const SBossAttack& attack);
    // The attack's health, or the default health of the boss type when the attack gives none.
    float GetBossHealth(uint32_t bossType) const;
    int32_t GetBossLevel() const { return static_cast<int32_t>(bossLevel); }

    void SeedGameplay(uint32_t seed) { m_Gameplay.seed(seed); }
    // A gameplay draw from the game's seeded generator.
    uint32_t NextGameplayDraw() { return m_Gameplay(); }

    // Read by the menus, the game screen, the HUD and the win screen.
    bool eventStarted = false;
    bool singleBoss = true;
    bool bossAbilitiesEnabled = false;
    bool bossPanelsEnabled = true;
    bool selectorsLoaded = false;
    std::string currentEventID;
    std::string mapName;
    std::string bossName;
    float bossHealth = 0.0f;
    int32_t difficulty = 0;
    uint32_t bossLevel = 1;
    json_spirit::mObject additionalRules;
    std::vector<std::string> eventMaps;
    std::vector<CGameRewardData> eventRewards;
    std::vector<BossAttackData> eventAttacks;
    uint32_t bossType = 1; // puffet-type bit; 1 before a boss is known
    int32_t attackIndex = 0;
    uint64_t timeAvailableMs = DefaultTimeAvailableMs;
    json_spirit::mObject mapSelectors;
    json_spirit::mObject attackSelectors;
    json_spirit::mObject rewardSelectors;

private:
    uint64_t Now() const;
    void ClearTrackedEvent();
    void ResetProfileProgress(const std::string& eventID);
    void StartEvent(const BossEvent* event);
    void SetupEventData(const BossEvent& event);
    void LoadAttackData(const BossEvent& event);
    void AdvanceToNextAttack();
    void SaveProfile();
    // A selector map that is a track, else the fallback with a log line.
    std::string CheckedMap(const std::string& map) const;

    CGameSystemPointers* m_pGamePointers = nullptr;
    MinStd m_Gameplay{1};
};
