#pragma once

#include "Events/Event.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Profile/GameRewardData.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CGameSystemPointers;

// The invasion event the player follows changed (or ended: the new id is empty).
class CPuffetvasionEventChangedEvent : public IEvent
{
public:
    CPuffetvasionEventChangedEvent(std::string previousEventID, std::string newEventID)
        : PreviousEventID(std::move(previousEventID)), NewEventID(std::move(newEventID))
    {
    }
    std::string PreviousEventID;
    std::string NewEventID;
};

// The invasion event moved on to another of its days.
class CPuffetvasionDayChangedEvent : public IEvent
{
public:
    CPuffetvasionDayChangedEvent(int32_t previousDay, int32_t newDay) : PreviousDay(previousDay), NewDay(newDay) {}
    int32_t PreviousDay;
    int32_t NewDay;
};

// Runs the invasion event ("zlt5_puffetvasion"): follows the active event and its day on the server
// clock, builds each day's prizes from the "globalRewardSelectors" of the remote settings, keeps
// the player's progress in the profile's "Puffetvasion" record and grants the prizes of the rounds
// an invasion game reached. A day or event change waits while a game runs, so that the game's
// rounds count for the day it began. One per process; main thread only.
class CPuffetvasionManager
{
public:
    using PuffetvasionEvent = CZLT5SpecialEvents::PuffetvasionEvent;

    static constexpr int64_t DefaultCooldownMs = 7'200'000; // two hours
    static constexpr size_t EmptyPrizeCount = 7;
    // The track of an event whose track is no map of the pack.
    static constexpr const char* FallbackTrack = "zedezo_lane";

    void SetSystemPointers(CGameSystemPointers* pointers) { m_pGamePointers = pointers; }

    // Reads "globalRewardSelectors" and "puffetvasionData" of the settings; events start only with
    // reward selectors.
    void SetupSKUData();
    // Each menu frame: grants prizes left pending by an interrupted game, follows the active event
    // and its day, and posts their changes.
    void Update();
    // The day of the profile's last invasion game.
    void LoadFromProfile();
    // The prizes of an invasion game that did not end (the application was closed), for the next
    // Update to grant.
    void LoadPendingPrizes();

    std::string GetCurrentEventID() const { return currentEventID; }
    // The tracked event, while it is in the event list as an invasion event.
    const PuffetvasionEvent* GetCurrentEvent() const;
    // The event's track when it is a plain name with a map in the pack, else the fallback (logged).
    std::string GetCurrentEventTrack() const;

    uint64_t GetTimeIntoCurrentEventSeconds() const;
    uint64_t GetTimeRemainingInEventSeconds() const;
    // From 1 to a day's length (a full day when the remainder is a whole number of days), or 0.
    uint64_t GetTimeRemainingInDaySeconds() const;
    // The wait after the profile's last invasion game of this event; 0 for another event's.
    uint64_t GetCooldownRemainingSeconds() const;
    std::string GetTimeRemainingInEventText() const;
    std::string GetTimeRemainingInDayText() const;
    std::string GetCooldownRemainingText() const;

    // The prizes of the day (-1: today); seven empty ones without an event or for a day outside it.
    std::vector<CGameRewardData> GetRewardDataForCurrentEvent(int32_t day) const;
    std::vector<CGameRewardData> GetRewardDataForEvent(int32_t day) const;
    // The towers allowed on the day (-1: today; the first day for one outside the event); none
    // without an event or days.
    std::optional<std::vector<std::string>> GetAllowedTowersForCurrentEvent(int32_t day) const;
    // The reward object of a prize id, with "default" for an id the selectors lack.
    json_spirit::mObject GetRewardDataJSONForEvent(const PuffetvasionEvent* event, int32_t day, int32_t index) const;
    json_spirit::mObject GetRewardDataJSONFromString(const std::string& id) const;
    std::vector<CGameRewardData> GetRewardDataFromIds(const std::vector<std::string>& ids) const;

    // The index of the last prize round at or below the round; -1 below the first.
    int32_t GetPrizeIndexForRound(int32_t round) const;
    // A game starts: the profile keeps today's prize ids until its prizes are granted.
    void CacheCurrentPrizes();
    // A game ended or was quit: the prizes between the rounds granted before and the highest reached.
    void AwardPendingPrizes();
    // Grants the prizes of the prize rounds above from up to to (the last prize again for prize
    // rounds beyond the list), then keeps the highest round as granted and saves.
    void AwardPrizesBetweenRounds(const std::vector<CGameRewardData>& prizes, int32_t from, int32_t to);

    int32_t GetDayIndex() const { return dayIndex; }
    bool IsEventStarted() const { return eventStarted; }
    const std::vector<int32_t>& GetPrizeRounds() const { return prizeRounds; }
    int64_t GetCooldownMs() const { return cooldownMs; }
    uint64_t GetDayLengthSeconds() const { return dayLengthSecs; }
    bool AreSelectorsLoaded() const { return selectorsLoaded; }

private:
    uint64_t Now() const;
    bool IsGameRunning() const;
    void StartEvent(const PuffetvasionEvent* event);
    void SetupRewards(const PuffetvasionEvent& event);
    void ResetEventProgress(const std::string& activeID);
    // The day the clock gives, kept inside the event's days.
    int32_t DayFromClock() const;
    std::string TimeText(uint64_t seconds) const;
    void SaveProfile();

    CGameSystemPointers* m_pGamePointers = nullptr;
    uint64_t dayLengthSecs = 86'400;
    int64_t cooldownMs = DefaultCooldownMs;
    std::vector<int32_t> prizeRounds{5, 10, 15, 20, 25, 35, 50};
    std::vector<std::string> pendingPrizeIds;
    int64_t pendingFromRound = 0;
    int64_t pendingToRound = 0;
    bool eventStarted = false;
    bool selectorsLoaded = false;
    bool loadedFromProfile = false;
    std::string currentEventID;
    std::vector<std::vector<CGameRewardData>> dayPrizes;
    int32_t dayIndex = 0;
    json_spirit::mObject globalRewardSelectors;
};
