#pragma once

#include "Events/Observer.h"
#include "Game/Profile/GameRewardData.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/StringHelper.h"

#include <cstdint>
#include <string>

class CEventManager;
class CGameSystemPointers;

// One daily quest: a goal to reach within its days, counted from game events by its kind, and a
// reward the player claims once the goal is reached. The quest manager owns every quest for the
// life of the program and decides which are active; the kinds derive from this class and from
// the observer of the one event they count. Main thread only.
class CDailyQuest
{
public:
    static constexpr int64_t SecondsPerDay = 86'400;
    static constexpr int32_t LongQuestDays = 5;

    CDailyQuest(std::string id, int32_t goal, bool isLong, std::string descriptionId, bool descriptionUsesValue);
    virtual ~CDailyQuest() = default;
    CDailyQuest(const CDailyQuest&) = delete;
    CDailyQuest& operator=(const CDailyQuest&) = delete;

    // The events that count at any time, in the front end and in games.
    virtual void SubscribeToEvents(CEventManager* events) {}
    virtual void UnsubscribeFromEvents(CEventManager* events) {}
    // The events that count only while a game runs.
    virtual void SubscribeToGameEvents(CEventManager* events) {}
    virtual void UnsubscribeFromGameEvents(CEventManager* events) {}
    // The kind's settings, from the entry's "TypeData"; the reader's property object is that object.
    virtual void SetTypeDataFromJSON(JSON_PropertyReader reader, const json_spirit::mObject& typeData,
                                     CGameSystemPointers* pointers)
    {
    }
    // The kind's own localised description.
    virtual std::string GetDescription(CGameSystemPointers* pointers) = 0;
    // Recomputes the progress from the profile when the quest becomes active.
    virtual void RefreshProgress(CGameSystemPointers* pointers) {}

    void SetSystemPointers(CGameSystemPointers* pointers) { m_pSystemPointers = pointers; }
    // Replaces the reward by the one of the object; a reward of the tower VuduzuVod holds the quest
    // back from a player who has not unlocked it.
    void ReadReward(const json_spirit::mObject& reward, CGameSystemPointers* pointers);
    // Inactive again: not claimed, no progress, no start day.
    void Reset();
    // Both tell the quest manager that the quest records changed. Progress saturates.
    void AddProgress(uint32_t amount);
    void SetProgress(int32_t value);
    bool IsComplete() const { return m_Progress >= m_Goal; }
    int32_t GetDurationDays() const { return m_bLong ? LongQuestDays : 1; }
    void SetStartDay(int32_t day);
    CGameRewardData GetReward() const { return m_Reward; }

    const std::string& GetId() const { return m_Id; }
    const std::string& GetDescriptionId() const { return m_DescriptionId; }
    bool DescriptionUsesValue() const { return m_bDescriptionUsesValue; }
    bool NeedsVuduzuVod() const { return m_bNeedsVuduzuVod; }
    bool IsLong() const { return m_bLong; }
    int32_t GetGoal() const { return m_Goal; }
    int32_t GetProgress() const { return m_Progress; }
    int32_t GetStartDay() const { return m_StartDay; }
    int64_t GetEndTime() const { return m_EndTime; }

    bool m_bActive = false;
    bool m_bClaimed = false;

protected:
    // The goal with the language's thousands separator.
    std::string GoalText(CGameSystemPointers* pointers) const;
    void MarkNeedsVuduzuVod() { m_bNeedsVuduzuVod = true; }
    const std::string m_Id;

private:
    void MarkProgressChanged();

    const std::string m_DescriptionId;
    bool m_bNeedsVuduzuVod = false;
    const bool m_bDescriptionUsesValue;
    const bool m_bLong;
    CGameRewardData m_Reward;
    const int32_t m_Goal;
    int32_t m_Progress = 0;
    int32_t m_StartDay = 0;
    int64_t m_EndTime = 0;
    CGameSystemPointers* m_pSystemPointers = nullptr;
};

// A quest kind counting one event type: from activation to expiry, or only while a game runs
// (never in Sandbox) when the events are in-game ones.
template <typename Event, bool InGameOnly> class CDailyQuestOf : public CDailyQuest, public CObserver<Event>
{
public:
    using CDailyQuest::CDailyQuest;
    void SubscribeToEvents(CEventManager* events) override
    {
        if (!InGameOnly)
            this->Subscribe(events);
    }
    void UnsubscribeFromEvents(CEventManager* events) override
    {
        if (!InGameOnly)
            this->Unsubscribe(events);
    }
    void SubscribeToGameEvents(CEventManager* events) override
    {
        if (InGameOnly)
            this->Subscribe(events);
    }
    void UnsubscribeFromGameEvents(CEventManager* events) override
    {
        if (InGameOnly)
            this->Unsubscribe(events);
    }
};

// Texts the kinds share; without a localisation every text is empty.
namespace DailyQuestText
{
std::string Text(CGameSystemPointers* pointers, const std::string& id);
// The text of the id, or the fallback when the language has none.
std::string TextOr(CGameSystemPointers* pointers, const std::string& id, const std::string& fallback);
// The text of the id, formatted with the arguments.
template <typename... Args>
std::string FormatId(CGameSystemPointers* pointers, const std::string& id, const Args&... args)
{
    return StringHelper::Format(Text(pointers, id), args...);
}
} // namespace DailyQuestText
