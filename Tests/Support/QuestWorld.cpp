/*
 * Builds quest JSON and runs a daily quest manager on a clock the test controls. A test writes a
 * quest file, then calls Load, which reads it into a fresh manager held by the registry; the
 * look-ups go through that manager. The constructor replaces the process-wide time source and the
 * destructor restores it.
 */
#include "Support/QuestWorld.h"

#include "Game/Objects/DailyQuests/DailyQuest.h"

std::string QuestEntryJson(const std::string& id, const std::string& type, int32_t target, bool isLong,
                           const std::string& typeData, const std::string& extra)
{
    // The strings are pasted in unescaped: typeData has to be a complete JSON value, and extra
    // brings its own leading comma because the closing brace follows directly.
    std::string json = R"({"_ID": ")" + id + R"(", "Type": ")" + type + R"(", "Target": )" + std::to_string(target) +
                       R"(, "Long": )" + (isLong ? "true" : "false") + R"(, "Reward": {"ZedezoMoney": 10})";
    if (!typeData.empty())
        json += R"(, "TypeData": )" + typeData;
    return json + extra + "}";
}

std::string QuestTableJson(int32_t shorts, int32_t longs)
{
    std::string data;
    for (int32_t k = 0; k < shorts + longs; ++k)
    {
        // With shorts = 2 and longs = 1, k runs 0, 1, 2 and gives s0, s1, l0: the long ids restart
        // at 0.
        const bool isLong = k >= shorts;
        data += (k ? "," : "") + QuestEntryJson((isLong ? "l" : "s") + std::to_string(isLong ? k - shorts : k),
                                                "Earn", 100, isLong);
    }
    return R"({"Data": [)" + data + "]}";
}

QuestWorld::QuestWorld(int32_t day)
{
    // Day 1 gives (86,400 + 43,200) * 1000 = 129,600,000 ms. The source below reads nowMs through
    // this, so a later SetDay moves the clock without installing it again.
    SetDay(day);
    m_replaced = SetUTCTimeSource([this] { return nowMs; });
}

QuestWorld::~QuestWorld()
{
    // The quests leave the event manager while the clock is still the test's.
    delete world.registry.m_pDailyQuestManager;
    // world is destroyed after this body, so its registry must not keep the deleted manager's
    // address.
    world.registry.m_pDailyQuestManager = nullptr;
    SetUTCTimeSource(m_replaced);
}

void QuestWorld::WriteQuestFile(const std::string& json)
{
    world.t.folder.Write(TestFileIO::AssetFolder() + CDailyQuestManager::QuestFile, json);
}

void QuestWorld::WriteQuestTable(const std::vector<std::string>& entries)
{
    std::string data;
    for (const std::string& entry : entries)
        data += (data.empty() ? "" : ",") + entry;
    WriteQuestFile(R"({"Data": [)" + data + "]}");
}

CDailyQuestManager& QuestWorld::Load()
{
    // The earlier manager goes before its successor is built, so references and quest pointers
    // taken from it are stale after this.
    delete world.registry.m_pDailyQuestManager;
    auto* manager = new CDailyQuestManager();
    world.registry.m_pDailyQuestManager = manager;
    manager->SetSystemPointers(&world.registry);
    manager->LoadQuestData();
    return *manager;
}

CDailyQuest* QuestWorld::Find(const std::string& id)
{
    for (const auto& quest : Quests().GetQuests())
        if (quest->GetId() == id)
            return quest.get();
    return nullptr;
}

std::vector<std::string> QuestWorld::ActiveIds()
{
    std::vector<std::string> ids;
    // The first empty slot ends the loop, so a quest behind a gap would not be listed.
    for (int32_t slot = 0; CDailyQuest* quest = Quests().GetActiveQuest(slot); ++slot)
        ids.push_back(quest->GetId());
    return ids;
}

std::vector<std::string> QuestWorld::AnalyticsNames() const
{
    std::vector<std::string> names;
    for (const SAnalyticsEvent& event : analytics.queuedEvents)
        names.push_back(event.name);
    return names;
}
