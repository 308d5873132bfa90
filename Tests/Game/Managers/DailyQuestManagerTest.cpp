/*
 * Checks the manager that deals daily quests into three slots, keeps their progress in the profile
 * and pays out rewards. A test builds a QuestWorld for a fixed day, writes a quest table, may add
 * profile records, and calls Load before UpdateQuests, which retires quests that ran out, fills
 * free slots and saves. Which quest comes up depends on the day, the slot and a pseudo-random draw
 * between short and long quests, so several tests set the random state to get a known deal.
 */
#include "Game/Managers/DailyQuestManager.h"

#include "Game/Events/RewardEvents.h"
#include "Game/Objects/DailyQuests/DailyQuest.h"
#include "Game/Profile/ProfileEvents.h"
#include "Support/LogCapture.h"
#include "Support/QuestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
// 3 x 20000 is a multiple of 10, so in a table of ten short quests slot k starts its search at
// quest sk.
constexpr int32_t QuestDay = 20000;

// Returns the first queued event of that name, or null if there is none. The pointer refers to the
// recorder's own queue, not to a copy, so use it before more events are queued.
const SAnalyticsEvent* FindAnalytics(const QuestWorld& quests, const std::string& name)
{
    for (const SAnalyticsEvent& event : quests.analytics.queuedEvents)
        if (event.name == name)
            return &event;
    return nullptr;
}

// std::count gives a signed number; the cast lets callers compare it with unsigned literals such
// as 3u.
size_t CountAnalytics(const QuestWorld& quests, const std::string& name)
{
    const std::vector<std::string> names = quests.AnalyticsNames();
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}
} // namespace

TEST(DailyQuestManager, DealsEachSlotFromItsDayPositionSkippingActiveQuests)
{
    struct SCase
    {
        const char* name;
        std::vector<SQuestProgress> records;
        std::vector<std::string> dealt;
    } cases[] = {
        // 3 x 20000 + slot, mod 10: positions 0, 1, 2 among the short quests.
        {"empty profile", {}, {"s0", "s1", "s2"}},
        // s1 holds slot 0 from the profile: slot 1 finds s1 taken and moves on; slot 2 then finds
        // s2 taken too.
        {"active candidate", {{"s1", false, QuestDay, 0}}, {"s1", "s2", "s3"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuestWorld quests(QuestDay);
        quests.WriteQuestFile(QuestTableJson(10, 4));
        // The records must be in the profile before Load, which restores them into the quests.
        quests.world.Profile().QuestProgress = c.records;
        CDailyQuestManager& manager = quests.Load();
        // From state 1 the next draws give r = 71, 94 and 86: three short draws.
        manager.SetRandomState(1);
        manager.UpdateQuests(false);
        EXPECT_EQ(quests.ActiveIds(), c.dealt);
        EXPECT_TRUE(manager.m_bUpdated);
        for (const std::string& id : c.dealt)
            EXPECT_EQ(quests.Find(id)->GetStartDay(), QuestDay);
    }
}

// The generator computes state x 48,271 modulo 2,147,483,647, and r is the new state modulo 100.
// From state 1 the new state is 48,271, so r = 71.
TEST(DailyQuestManager, LengthDrawIsMinimalStandardSeededWithTheDay)
{
    QuestWorld quests(QuestDay);
    quests.WriteQuestFile(QuestTableJson(6, 6));
    CDailyQuestManager& manager = quests.Load();
    EXPECT_EQ(manager.GetRandomState(), static_cast<uint32_t>(QuestDay));
    manager.SetRandomState(1);
    const CDailyQuest* drawn = manager.DrawQuest(0);
    EXPECT_EQ(manager.GetRandomState(), 48'271u);
    ASSERT_NE(drawn, nullptr);
    EXPECT_FALSE(drawn->IsLong()) << "r = 71 draws a short quest";
    // Seeded with day 20000 the first two draws give r = 0: long quests.
    manager.SetRandomState(QuestDay);
    // 20,000 x 48,271 = 965,420,000 is below the modulus, so it stands as it is and ends in 00.
    EXPECT_TRUE(manager.DrawQuest(0)->IsLong());

    // On day 0 the seed 0 becomes 1.
    QuestWorld dayZero(0);
    dayZero.WriteQuestFile(QuestTableJson(6, 6));
    // A state of 0 would stay 0 under multiplication, and each draw would be the same.
    EXPECT_EQ(dayZero.Load().GetRandomState(), 1u);
}

// A finished quest stays in its slot past its day until the reward is claimed, and the claim
// itself triggers the refill.
TEST(DailyQuestManager, FinishedQuestWaitsForItsClaimWhichRefillsTheSlotBeforeReturning)
{
    QuestWorld quests(QuestDay);
    quests.WriteQuestFile(QuestTableJson(10, 4));
    // Complete (100 of 100) but unclaimed since ten days ago.
    quests.world.Profile().QuestProgress = {{"s5", false, QuestDay - 10, 100}};
    CDailyQuestManager& manager = quests.Load();
    manager.SetRandomState(1);
    // Deals the two free slots only, because the unclaimed s5 keeps the first one.
    manager.UpdateQuests(false);
    ASSERT_EQ(quests.ActiveIds().front(), "s5");
    EXPECT_TRUE(manager.HasUnclaimedReward());

    // Listening starts after the first update, so the counts below belong to the claim alone.
    ReceivedEvents<CDailyQuestsUpdated> updates(quests.world.events);
    ReceivedEvents<CZedezoMoneyUpdated> money(quests.world.events);
    const uint32_t before = quests.world.Profile().ZedezoMoney;
    quests.PassSaveSpacing();
    manager.ClaimReward(quests.Find("s5"));
    // The refresh request ran inside the claim: the quest ran out and its slot was dealt again.
    EXPECT_FALSE(quests.Find("s5")->m_bActive);
    EXPECT_EQ(quests.ActiveIds().size(), 3u);
    EXPECT_NE(quests.ActiveIds().front(), "s5");
    EXPECT_GT(quests.world.Profile().ZedezoMoney, before);
    EXPECT_EQ(updates.events.size(), 2u) << "the claim's and the refill's";
    ASSERT_FALSE(money.events.empty());
    // The last money event must carry the balance stored in the profile, reward included.
    EXPECT_EQ(money.events.back().m_zedezoMoney, quests.world.Profile().ZedezoMoney);
    ASSERT_NE(FindAnalytics(quests, "questComplete"), nullptr);
    EXPECT_EQ(FindAnalytics(quests, "questComplete")->parameters.at("questID"), "s5");
    EXPECT_EQ(CountAnalytics(quests, "questExpired"), 0u) << "a claimed quest runs out silently";
    EXPECT_FALSE(manager.HasUnclaimedReward());

    // A second claim of the quest, which ran out and was reset, grants nothing.
    const uint32_t after = quests.world.Profile().ZedezoMoney;
    manager.ClaimReward(quests.Find("s5"));
    EXPECT_EQ(quests.world.Profile().ZedezoMoney, after);
}

// All three quests run out in one update. In the small table the only candidates are the three
// that just ended, so they must be free to be dealt again for three to be active afterwards.
TEST(DailyQuestManager, QuestsThatRunOutTogetherAreEachReplacedInTheirOwnSlot)
{
    struct SCase
    {
        const char* name;
        int32_t shorts;
    } cases[] = {{"ten short quests", 10}, {"three short quests run out of candidates", 3}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuestWorld quests(QuestDay);
        quests.WriteQuestFile(QuestTableJson(c.shorts, 0));
        CDailyQuestManager& manager = quests.Load();
        manager.SetRandomState(1);
        manager.UpdateQuests(false);
        const std::vector<std::string> first = quests.ActiveIds();
        ASSERT_EQ(first.size(), 3u);
        quests.SetDay(QuestDay + 1);
        quests.PassSaveSpacing();
        manager.UpdateQuests(false);
        const std::vector<std::string> second = quests.ActiveIds();
        ASSERT_EQ(second.size(), 3u);
        EXPECT_EQ(std::set<std::string>(second.begin(), second.end()).size(), 3u) << "none dealt twice";
        // Quests that end unfinished are reported, one event each, unlike the claimed one in the
        // test above.
        EXPECT_EQ(CountAnalytics(quests, "questExpired"), 3u);
        const SAnalyticsEvent* expired = FindAnalytics(quests, "questExpired");
        EXPECT_EQ(expired->parameters.at("progress"), "0");
        EXPECT_EQ(expired->parameters.at("goal"), "100");
        if (c.shorts == 10)
        {
            // Slot k on day 20001 starts at position 60003 + k: 3, 4, 5; none of the old ones.
            EXPECT_EQ(second, (std::vector<std::string>{"s3", "s4", "s5"}));
            for (const std::string& id : first)
                EXPECT_EQ(std::count(second.begin(), second.end(), id), 0);
        }
    }
}

// Load takes what it can from the profile: a start day in the future is set to today, a record
// beyond the three slots gets no slot, and one that names no quest in the table is passed over.
TEST(DailyQuestManager, ProfileRecordsRestoreWithinTheirLimits)
{
    QuestWorld quests(QuestDay);
    quests.WriteQuestFile(QuestTableJson(10, 4));
    // A record dated in the future, three more, and one naming no quest.
    quests.world.Profile().QuestProgress = {{"s2", true, QuestDay + 5, 7},
                                            {"s4", false, QuestDay, 1},
                                            {"s6", false, QuestDay, 2},
                                            {"l1", false, QuestDay, 3},
                                            {"gone", false, QuestDay, 9}};
    // Capturing has to begin before Load, where the records are read and the assertion is raised.
    LogCapture log;
    CDailyQuestManager& manager = quests.Load();
    const SAnalyticsEvent* future = FindAnalytics(quests, "questStartedOnFutureDay");
    ASSERT_NE(future, nullptr);
    EXPECT_EQ(future->parameters.at("questID"), "s2");
    EXPECT_EQ(future->parameters.at("currentDay"), "20000");
    EXPECT_EQ(future->parameters.at("questDay"), "20005");
    // Day 20005 becomes 20000, while the claim flag and the progress of the same record are kept.
    EXPECT_EQ(quests.Find("s2")->GetStartDay(), QuestDay);
    EXPECT_TRUE(quests.Find("s2")->m_bClaimed);
    EXPECT_EQ(quests.Find("s2")->GetProgress(), 7);

    // Table order: s2, s4, s6 take the slots; l1 raises the assertion and stays inactive.
    EXPECT_EQ(quests.ActiveIds(), (std::vector<std::string>{"s2", "s4", "s6"}));
    EXPECT_FALSE(quests.Find("l1")->m_bActive);
    EXPECT_EQ(quests.Find("l1")->GetProgress(), 3) << "it keeps what the record said";
    // The one assertion is for l1; the record that names no quest raises none.
    EXPECT_EQ(CountAnalytics(quests, "WMAssert"), 1u);
    EXPECT_TRUE(log.Contains("TOO many quests found in profile data"));

    // The next save writes the active quests only: the record of no quest is gone.
    quests.PassSaveSpacing();
    manager.UpdateQuests(false);
    std::vector<std::string> recorded;
    for (const SQuestProgress& record : quests.world.Profile().QuestProgress)
        recorded.push_back(record.Name);
    // s2 is claimed but now counts as started today, so it still holds its slot.
    EXPECT_EQ(recorded, (std::vector<std::string>{"s2", "s4", "s6"}));
}

TEST(DailyQuestManager, EveryUpdateSavesAndClearsTheProgressMark)
{
    QuestWorld quests(QuestDay);
    quests.WriteQuestFile(QuestTableJson(10, 4));
    CDailyQuestManager& manager = quests.Load();
    manager.UpdateQuests(false);
    // Cleared by hand because the first update dealt quests and set it. The check further down
    // then shows that the second update dealt nothing.
    manager.m_bUpdated = false;
    quests.Find(quests.ActiveIds()[0])->AddProgress(4);
    EXPECT_TRUE(manager.m_bProgressChanged);

    quests.PassSaveSpacing();
    // Read after the spacing has passed, so that the difference of one comes from the update
    // below.
    const uint64_t writes = quests.world.Profile().GetSavedWriteCount();
    manager.UpdateQuests(false);
    EXPECT_EQ(quests.world.Profile().GetSavedWriteCount(), writes + 1) << "saved with nothing changed";
    EXPECT_FALSE(manager.m_bProgressChanged);
    EXPECT_FALSE(manager.m_bUpdated) << "nothing was dealt";
    const SQuestProgress* record = quests.world.Profile().GetQuestRecord(quests.ActiveIds()[0]);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Progress, 4);
    EXPECT_EQ(record->Day, QuestDay);
}

// The same event of 50 cash is sent before, during and after a game, and the progress shows
// whether the quest was listening. The target of 1000 is far enough away that the quest stays
// unfinished throughout.
TEST(DailyQuestManager, InGameQuestsCountOnlyInGamesOutsideSandbox)
{
    QuestWorld quests(QuestDay);
    quests.WriteQuestTable({QuestEntryJson("cash", "CollectCash", 1000, false)});
    CDailyQuestManager& manager = quests.Load();
    manager.UpdateQuests(false);
    CDailyQuest* cash = quests.Find("cash");
    ASSERT_TRUE(cash->m_bActive);
    const auto collect = [&] { quests.world.events.SendEvent(SCollectedCashEvent(50, 0, false)); };

    collect();
    EXPECT_EQ(cash->GetProgress(), 0) << "no game runs";
    manager.SubscribeQuestsToGameEvents(CDailyQuestManager::SandboxMode);
    collect();
    EXPECT_EQ(cash->GetProgress(), 0) << "Sandbox subscribes nothing";
    // Each subscribe is matched by an unsubscribe before the next, here even though Sandbox
    // subscribed nothing.
    manager.UnsubscribeQuestsFromGameEvents();
    manager.SubscribeQuestsToGameEvents(0);
    collect();
    EXPECT_EQ(cash->GetProgress(), 50);
    manager.UnsubscribeQuestsFromGameEvents();
    collect();
    EXPECT_EQ(cash->GetProgress(), 50);
}

// A missing Target ends the reading: a before it is kept and c after it is lost. An unknown type
// costs just that entry, so b after it is still read. A file without a Data table gives no quests.
TEST(DailyQuestManager, BrokenQuestFilesKeepWhatWasReadBefore)
{
    struct SCase
    {
        const char* name;
        std::string file;
        std::vector<std::string> kept;
        const char* logged;
    } cases[] = {
        {"entry without a target",
         R"({"Data": [)" + QuestEntryJson("a", "Earn", 5, false) + R"(, {"_ID": "b", "Type": "Earn", "Reward": {}}, )" +
             QuestEntryJson("c", "Earn", 5, false) + "]}",
         {"a"},
         "Target"},
        {"unknown type", R"({"Data": [)" + QuestEntryJson("a", "Boss", 5, false) + "," +
                             QuestEntryJson("b", "Earn", 5, false) + "]}",
         {"b"}, "unknown type"},
        {"not a table", "[1, 2]", {}, "Data"},
        {"long flag of the wrong type",
         R"({"Data": [)" + QuestEntryJson("a", "Earn", 5, false) +
             R"(, {"_ID": "b", "Type": "Earn", "Target": 5, "Long": 3, "Reward": {}}]})",
         {"a"},
         "Long"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuestWorld quests(QuestDay);
        quests.WriteQuestFile(c.file);
        LogCapture log;
        CDailyQuestManager& manager = quests.Load();
        std::vector<std::string> ids;
        for (const auto& quest : manager.GetQuests())
            ids.push_back(quest->GetId());
        EXPECT_EQ(ids, c.kept);
        EXPECT_TRUE(log.Contains(c.logged));
        // Whatever was read, an update deals what it can and never hangs.
        manager.UpdateQuests(false);
        // No table here has enough quests for three slots, so the search for a candidate has to
        // give up and leave slots empty.
        EXPECT_EQ(quests.ActiveIds().size(), c.kept.size());
    }
}

// A name is looked up by a text id built from the quest's id, and a missing text falls back to the
// bare id with a log line. A DescID in the table chooses the description's text instead.
TEST(DailyQuestManager, QuestTextsAndTheirFallbacks)
{
    QuestWorld quests(QuestDay);
    ASSERT_TRUE(quests.world.UseShippedTexts());
    quests.WriteQuestTable({QuestEntryJson("PopPuffets", "PopPuffet", 1500, false),
                            QuestEntryJson("unnamed", "Earn", 3, false, "",
                                           R"(, "DescID": "LOC_DAILYQUEST_DESC_SPECIALITYBUILDING")")});
    CDailyQuestManager& manager = quests.Load();
    CDailyQuest* pop = quests.Find("PopPuffets");
    CDailyQuest* unnamed = quests.Find("unnamed");
    LogCapture log;
    EXPECT_EQ(manager.GetQuestDisplayName(pop), "Pop Goes the Puffet");
    EXPECT_EQ(manager.GetQuestDisplayName(unnamed), "unnamed");
    EXPECT_TRUE(log.Contains("TEXT ID NOT FOUND (LOC_DAILYQUEST_NAME_unnamed)!"));
    EXPECT_EQ(manager.GetQuestDescription(pop), "Pop 1,500 puffets");
    EXPECT_EQ(manager.GetQuestDescription(unnamed), "Buy or upgrade a specialty building");
    EXPECT_EQ(manager.GetQuestDisplayName(nullptr), "");
    EXPECT_EQ(manager.GetQuestDescription(nullptr), "");
    EXPECT_TRUE(log.Contains("Invalid quest passed to GetQuestDescription"));

    // The time left runs to the quest's end inclusive, then the quest reads as expired.
    pop->SetStartDay(QuestDay);
    // The end time is in seconds and the clock in milliseconds, hence the factor of 1000. At that
    // very second zero time is left; one second later the quest has expired.
    quests.nowMs = pop->GetEndTime() * 1000;
    EXPECT_EQ(manager.GetTimeLeftText(pop), quests.world.texts->FormatTimeSpan(0));
    quests.nowMs += 1000;
    EXPECT_EQ(manager.GetTimeLeftText(pop), "Expired");
}
