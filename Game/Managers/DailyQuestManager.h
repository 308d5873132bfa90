#pragma once

#include "Events/Event.h"
#include "Events/Observer.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CDailyQuest;
class CGameSystemPointers;
class JSON_PropertyReader;

// The active daily quests changed: screens that show them deal them again.
class CDailyQuestsUpdated : public IEvent
{
};

// Asks the quest manager to bring its quests up to date with the day (sent after a claim).
class CDailyQuestRefreshRequest : public IEvent
{
};

// Runs the daily quests: reads the quest table once, keeps three quests active, one per slot,
// restores them from the profile's quest records and has the profile writer store them back,
// expires the quests that ran out and deals new ones each day (UTC days of the device clock),
// grants a claimed reward and builds the texts the quest screens show. Main thread only, inside
// the game's synchronous deliveries.
class CDailyQuestManager : public CObserver<CDailyQuestRefreshRequest>
{
public:
    static constexpr const char* QuestFile = "Assets/JSON/Challenges/DailyQuests.json";
    static constexpr size_t SlotCount = 3;
    static constexpr int32_t SandboxMode = 3;
    // One draw in five is for a long quest.
    static constexpr uint32_t LongDrawPercent = 20;

    // Today from the clock; the length draws are seeded with it.
    CDailyQuestManager();
    ~CDailyQuestManager() override;

    // The whole UTC days since 1970 of the device clock.
    static int32_t CurrentDay();

    void SetSystemPointers(CGameSystemPointers* pointers) { m_pSystemPointers = pointers; }
    // Reads the quest table and activates the quests the profile records. Once, after the profile.
    void LoadQuestData();
    void PopulateQuestsFromProfile();
    // The daily step: expiries and refills for today, then a save; tells the screens when the
    // active quests changed.
    void UpdateQuests(bool fromProfile);
    void HandleEvent(CDailyQuestRefreshRequest* event, bool& consumed) override;
    bool ExpireQuests();
    bool FillActiveQuests();
    // The quest for a slot whose table position starts at base; null when no quest is free.
    CDailyQuest* DrawQuest(int32_t base);
    // Null for a type that names no kind.
    static std::unique_ptr<CDailyQuest> CreateQuest(const std::string& type, const std::string& id, int32_t goal,
                                                    bool isLong, const std::string& descriptionId,
                                                    bool descriptionUsesValue);
    // Before the profile is replaced by another: every quest inactive.
    void ClearActiveQuests();
    void SubscribeQuestsToGameEvents(int32_t gameMode);
    void UnsubscribeQuestsFromGameEvents();
    // The profile writer's call: one record per active quest, in slot order.
    void WriteQuestsToProfile();
    CDailyQuest* GetActiveQuest(int32_t index) const;
    bool HasUnclaimedReward() const;
    // Grants the reward of an active quest not yet claimed, saves, and brings the quests up to
    // date before it returns.
    void ClaimReward(CDailyQuest* quest);

    std::string GetQuestDisplayName(CDailyQuest* quest) const;
    std::string GetQuestDescription(CDailyQuest* quest) const;
    std::string GetTimeLeftText(CDailyQuest* quest) const;

    const std::vector<std::unique_ptr<CDailyQuest>>& GetQuests() const { return m_Quests; }
    int32_t GetToday() const { return m_Today; }
    uint32_t GetRandomState() const { return m_RandomState; }
    void SetRandomState(uint32_t state) { m_RandomState = state; }

    // Set when an update changed the active quests; the quest popup clears it.
    bool m_bUpdated = false;
    // Set when a quest's progress changed; cleared by each save that writes the quests.
    bool m_bProgressChanged = false;

private:
    // Active, refreshed and subscribed, starting today.
    void StartQuest(CDailyQuest* quest);
    bool IsInActiveList(const CDailyQuest* quest) const;
    CDailyQuest* DrawOfLength(bool isLong, int32_t base) const;
    bool IsDrawable(const CDailyQuest* quest) const;
    void SaveProfile();
    void ReadQuestTable();
    // One entry of the quest table; an unknown type is logged and left out.
    void ReadQuest(JSON_PropertyReader& reader);

    CGameSystemPointers* m_pSystemPointers = nullptr;
    std::vector<std::unique_ptr<CDailyQuest>> m_Quests;
    std::list<CDailyQuest*> m_ActiveQuests;
    int32_t m_Today = 0;
    int32_t m_LongCount = 0;
    int32_t m_ShortCount = 0;
    uint32_t m_RandomState = 1;
};
