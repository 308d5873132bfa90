/*
 * Checks how daily quests count, complete and describe themselves. Apart from the first test,
 * which drives two quest objects directly, the tests write a quest table into a QuestWorld, load
 * the manager from it and compare a quest's progress, completion or text. Game events go through
 * the world's event manager, so the subscription of the quests is tested along with their filters.
 * Table-driven tests build a new world for each case, because progress would otherwise carry over.
 */
#include "Game/Objects/DailyQuests/DailyQuestKinds.h"

#include "Game/Factories/PuffetInfo.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/DailyQuests/DailyQuestPopPuffet.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Support/QuestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
constexpr int32_t KindsDay = 20000;

// The one quest of the table, active and counting in a game.
CDailyQuest& ActiveQuest(QuestWorld& quests, const std::string& type, const std::string& typeData,
                         int32_t goal = 1000, const std::string& extra = "")
{
    // The order matters: the table must be written before Load reads it, and the quest must be
    // active and subscribed before a test sends its first event. The default goal of 1000 is above
    // the counts the tests expect, so a quest does not complete by the way. The returned reference
    // is for use while the QuestWorld lives.
    quests.WriteQuestTable({QuestEntryJson("quest", type, goal, false, typeData, extra)});
    CDailyQuestManager& manager = quests.Load();
    manager.UpdateQuests(false);
    manager.SubscribeQuestsToGameEvents(0);
    CDailyQuest* quest = quests.Find("quest");
    EXPECT_TRUE(quest && quest->m_bActive);
    return *quest;
}

// A popped puffet of a type, with status bits and the tower credited with the pop.
struct PoppedPuffet
{
    // The upgrade state is one bit at position a * 5 + b, so each value of a has five places for
    // b. State 3-2 gives bit 17, which is one of the bits the upgrade test at the end of the pop
    // quests expects in the mask.
    PoppedPuffet(uint64_t type, uint32_t status, uint64_t tower = 0, uint32_t a = 0, uint32_t b = 0)
    {
        info.Type = static_cast<uint32_t>(type);
        puffet.Info = &info;
        puffet.ActiveEffects = status;
        puffet.PoppedByTower = {tower, 1u << (a * 5 + b)};
    }
    // The puffet only borrows the info beside it. Taking the pointer out first means that the
    // puffet's own destructor finds no info to work on.
    ~PoppedPuffet() { puffet.Info = nullptr; }
    SPuffetInfo info;
    CPuffet puffet{nullptr, 0.0f, 0.0f};
};
} // namespace

TEST(DailyQuestModel, DaysGoalsAndSaturatingProgress)
{
    CDailyQuestEarnItem shortQuest("short", 5, false, "", false);
    CDailyQuestEarnItem longQuest("long", 0, true, "", false);
    shortQuest.SetStartDay(20000);
    longQuest.SetStartDay(20000);
    // Day 20000 begins at second 20000 * 86,400 = 1,728,000,000. The short quest ends one day
    // (86,400 s) after that and the long one five days (432,000 s) after.
    EXPECT_EQ(shortQuest.GetEndTime(), 1'728'086'400);
    EXPECT_EQ(longQuest.GetEndTime(), 1'728'432'000);
    EXPECT_TRUE(longQuest.IsComplete()) << "a goal of 0 is reached at once";
    EXPECT_FALSE(shortQuest.IsComplete());

    // The amount is unsigned and twice the range of the signed progress, so it must stop at the
    // int32_t maximum. The 7 added next shows that a full counter stays full and does not wrap to
    // a negative number.
    shortQuest.AddProgress(std::numeric_limits<uint32_t>::max());
    shortQuest.AddProgress(7);
    EXPECT_EQ(shortQuest.GetProgress(), std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(shortQuest.IsComplete());

    shortQuest.m_bActive = true;
    shortQuest.m_bClaimed = true;
    // Reset clears the flags, the progress and the start day, but does not work the end time out
    // again from the new start day.
    shortQuest.Reset();
    EXPECT_FALSE(shortQuest.m_bActive || shortQuest.m_bClaimed);
    EXPECT_EQ(shortQuest.GetProgress(), 0);
    EXPECT_EQ(shortQuest.GetStartDay(), 0);
    EXPECT_EQ(shortQuest.GetEndTime(), 1'728'086'400) << "the end time stays";
}

TEST(DailyQuestKinds, TrackQuestsCountTheWinsTheyName)
{
    struct SWin
    {
        int32_t type, difficulty, map;
    };
    // The rows are told apart by the counts they give. "Hard" alone counts two wins, so it is
    // difficulty 2, and with "and above" the win at difficulty 3 joins them. "Special" counts one
    // win, the one of type 2. A setting that is missing or not recognised filters nothing: "and
    // above" without a difficulty and the unknown map class both count all four wins.
    const std::vector<SWin> wins = {{0, 1, 0}, {0, 2, 2}, {0, 3, 4}, {2, 2, 1}};
    struct SCase
    {
        const char* name;
        std::string typeData;
        int32_t counted;
    } cases[] = {
        {"Hard and above", R"({"GameDifficulty": "Hard", "GameDifficultyAndAbove": true})", 3},
        {"Hard only", R"({"GameDifficulty": "Hard"})", 2},
        {"and above alone", R"({"GameDifficultyAndAbove": true})", 4},
        {"advanced maps", R"({"MapDifficulty": "Advanced"})", 1},
        {"extreme maps", R"({"MapDifficulty": "Extreme"})", 1},
        {"unknown map class", R"({"MapDifficulty": "Gigantic"})", 4},
        {"special missions", R"({"Type": "Special"})", 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs a new world, as the same four wins are sent every time.
        QuestWorld quests(KindsDay);
        CDailyQuest& quest = ActiveQuest(quests, "TracksCompleted", c.typeData);
        for (const SWin& win : wins)
            quests.world.events.SendEvent(CTrackCompletedEvent(win.type, win.difficulty, win.map));
        EXPECT_EQ(quest.GetProgress(), c.counted);
    }
}

TEST(DailyQuestKinds, EachKindCountsItsOwnEvents)
{
    using Send = std::function<void(CEventManager&)>;
    const uint64_t groundZero = WeaponType::GroundZero;
    struct SCase
    {
        const char* name;
        const char* type;
        std::string typeData;
        // The events are kept as functions because they have different types and because the world
        // that receives them does not exist yet when the table is built.
        std::vector<Send> events;
        // What one event adds depends on the kind. An ability, an agent or a building adds 1,
        // whatever the building's level, so levels 1 and 3 make 2. Money adds its amount: 30 + 12
        // = 42, and of the cash 100 + 50 only the 100 from the named tower type counts. An agent
        // event whose last argument is true adds nothing.
        int32_t counted;
    } cases[] = {
        {"one ability",
         "SpecialAbility",
         R"({"Ability": "GroundZero"})",
         {[&](CEventManager& e) { e.SendEvent(SFiredSpecialAbilityEvent(static_cast<uint32_t>(groundZero))); },
          [](CEventManager& e) { e.SendEvent(SFiredSpecialAbilityEvent(WeaponType::SpikeStorm)); }},
         1},
        {"an ability of no weapon counts every ability",
         "SpecialAbility",
         R"({"Ability": "NoSuchAbility"})",
         {[](CEventManager& e) { e.SendEvent(SFiredSpecialAbilityEvent(WeaponType::SpikeStorm)); }},
         1},
        {"agents bought in the shop only",
         "BuyAgents",
         "",
         {[](CEventManager& e) { e.SendEvent(CTowerPurchaseAgentEvent(nullptr, TowerType::MeerkatSpy, true)); },
          [](CEventManager& e) { e.SendEvent(CTowerPurchaseAgentEvent(nullptr, TowerType::MeerkatSpy, false)); }},
         1},
        {"agents of one type",
         "BuyAgents",
         R"({"Type": "BeeKeeper"})",
         {[](CEventManager& e) { e.SendEvent(CTowerPurchaseAgentEvent(nullptr, TowerType::MeerkatSpy, false)); },
          [](CEventManager& e) { e.SendEvent(CTowerPurchaseAgentEvent(nullptr, TowerType::BeeKeeper, false)); }},
         1},
        {"earned money",
         "Earn",
         "",
         {[](CEventManager& e) { e.SendEvent(CZedezoMoneyEarned(30)); },
          [](CEventManager& e) { e.SendEvent(CZedezoMoneyEarned(12)); }},
         42},
        {"cash from one tower type",
         "CollectCash",
         R"({"Type": "BananaFarm"})",
         {[](CEventManager& e) { e.SendEvent(SCollectedCashEvent(100, TowerType::BananaFarm, false)); },
          [](CEventManager& e) { e.SendEvent(SCollectedCashEvent(50, TowerType::ZedezoVillage, false)); }},
         100},
        {"specialty buildings, whichever",
         "SpecialityBuilding",
         "",
         {[](CEventManager& e) { e.SendEvent(SSpecialityBuildingPurchasedEvent(TowerType::ZodaZuzeve, 1)); },
          [](CEventManager& e) { e.SendEvent(SSpecialityBuildingPurchasedEvent(TowerType::IceTower, 3)); }},
         2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuestWorld quests(KindsDay);
        CDailyQuest& quest = ActiveQuest(quests, c.type, c.typeData);
        for (const Send& send : c.events)
            send(quests.world.events);
        EXPECT_EQ(quest.GetProgress(), c.counted);
        // The highest count in the table is 100, well below the goal of 1000.
        EXPECT_FALSE(quest.IsComplete());
    }
}

TEST(DailyQuestKinds, EarnCountsTheMoneyOfAClaimedQuest)
{
    QuestWorld quests(KindsDay);
    // The second quest has a goal of 0 and is therefore complete from the start, which lets it be
    // claimed without any event.
    quests.WriteQuestTable({QuestEntryJson("earn", "Earn", 1000, false), QuestEntryJson("done", "Earn", 0, false)});
    CDailyQuestManager& manager = quests.Load();
    manager.UpdateQuests(false);
    const uint32_t before = quests.world.Profile().ZedezoMoney;
    manager.ClaimReward(quests.Find("done"));
    // The size of the reward is not fixed here. It is read from the profile as the difference
    // before and after the claim, in 64 bits so that the subtraction is signed.
    const int64_t added = static_cast<int64_t>(quests.world.Profile().ZedezoMoney) - before;
    EXPECT_GT(added, 0);
    // The reward reaches the quests as earned money, although this test does not call
    // SubscribeQuestsToGameEvents itself.
    EXPECT_EQ(quests.Find("earn")->GetProgress(), added);
    EXPECT_EQ(quests.Find("done")->GetProgress(), added) << "a claimed quest goes on counting";
}

TEST(DailyQuestKinds, SpecialtyQuestIsCompleteWhenNothingIsLeftToBuild)
{
    // With level 3 one building still has a level to go, and the quest stays open. With level 4
    // all of them are at the top and it is complete, although no purchase was sent and the goal of
    // 2 was not reached by counting.
    for (int32_t lastLevel : {3, 4})
    {
        SCOPED_TRACE(lastLevel);
        QuestWorld quests(KindsDay);
        for (const char* file : CDailyQuestSpecialtyBuilding::BuildingFiles)
            quests.world.Profile().Specialties[file] = 4;
        // This must follow the loop, which would otherwise set the level back to 4.
        quests.world.Profile().Specialties["TackResearchCenter.json"] = lastLevel;
        CDailyQuest& quest = ActiveQuest(quests, "SpecialityBuilding", "", 2);
        EXPECT_EQ(quest.IsComplete(), lastLevel == 4);
    }
}

TEST(DailyQuestKinds, PopQuestsTestStatusTypeTowerAndUpgrade)
{
    const uint32_t camo = StatusEffect::Camo;
    const uint32_t regen = StatusEffect::Regen;
    struct SPop
    {
        // A tower of 0 means that no tower is credited with the pop; a and b are its upgrade
        // states on the two paths.
        uint64_t type;
        uint32_t status;
        uint64_t tower;
        uint32_t a, b;
    };
    struct SCase
    {
        const char* name;
        std::string typeData;
        std::vector<SPop> pops;
        // Status flags are alternatives: camo or regen is enough, and a plain puffet fails. An
        // unknown type name is dropped and the other names still work. With a tower named, the
        // tower and both paths must fit: 3-2 counts, 2-2 fails on path A, and a Tack Tower at 4-0
        // fails on the type. Without a tower the paths are ignored, so 0-0 counts although path A
        // asks for 4.
        int32_t counted;
    } cases[] = {
        {"camo or regen",
         R"({"IsCamo": true, "IsRegen": true})",
         {{PuffetType::Red, camo, 0, 0, 0}, {PuffetType::Red, regen, 0, 0, 0}, {PuffetType::Red, 0, 0, 0, 0}},
         2},
        {"types",
         R"({"PuffetTypes": ["Ceramic", "Nonsense", "Lead"]})",
         {{PuffetType::Ceramic, 0, 0, 0, 0}, {PuffetType::Lead, 0, 0, 0, 0}, {PuffetType::Red, 0, 0, 0, 0}},
         2},
        {"tower at upgrade states",
         R"({"WithTower": "ZodaZuzeve", "TowerPathA": [3, 4], "TowerPathB": [0, 1, 2]})",
         {{PuffetType::Red, 0, TowerType::ZodaZuzeve, 3, 2},
          {PuffetType::Red, 0, TowerType::ZodaZuzeve, 2, 2},
          {PuffetType::Red, 0, TowerType::TackTower, 4, 0}},
         1},
        {"the Pro form counts",
         R"({"WithTower": "MeerkatSpy"})",
         {{PuffetType::Red, 0, TowerType::MeerkatSpyPro, 0, 0}, {PuffetType::Red, 0, TowerType::MeerkatSpy, 0, 0}},
         2},
        {"paths without a tower count any pop",
         R"({"TowerPathA": [4]})",
         {{PuffetType::Red, 0, TowerType::TackTower, 0, 0}},
         1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuestWorld quests(KindsDay);
        CDailyQuest& quest = ActiveQuest(quests, "PopPuffet", c.typeData);
        for (const SPop& pop : c.pops)
        {
            // The event carries the address of this puffet, so the object has to live until
            // SendEvent has returned.
            PoppedPuffet popped(pop.type, pop.status, pop.tower, pop.a, pop.b);
            quests.world.events.SendEvent(CPuffetPoppedEvent(&popped.puffet, nullptr, false));
        }
        EXPECT_EQ(quest.GetProgress(), c.counted);
    }

    QuestWorld quests(KindsDay);
    // The cast is unchecked and relies on the table type "PopPuffet" producing this class.
    auto& paths = static_cast<CDailyQuestPopPuffet&>(
        ActiveQuest(quests, "PopPuffet", R"({"WithTower": "ZodaZuzeve", "TowerPathA": [3, 4], "TowerPathB": [0, 1, 2]})"));
    // Every pairing of the two lists sets bit a * 5 + b: path A at 3 with B at 0, 1, 2 gives 15,
    // 16, 17, and A at 4 gives 20, 21, 22.
    EXPECT_EQ(paths.m_UpgradeMask, (1u << 15) | (1u << 16) | (1u << 17) | (1u << 20) | (1u << 21) | (1u << 22));
    EXPECT_EQ(paths.m_ProTowerType, 0u);
}

TEST(DailyQuestKinds, DescriptionsFollowTheirSettings)
{
    struct SCase
    {
        const char* type;
        std::string typeData;
        int32_t goal;
        // The goal is written with thousands separators. DADE, VAZI and DOZ together become one
        // class name, while two of them are listed one by one. Single path values appear as they
        // are (0-2), and the lists 3, 4 and 0, 1, 2 become 3-x. An ability that is not known is
        // shown by its raw name. A goal of 1 for special missions gets a wording without the
        // number.
        const char* text;
    } cases[] = {
        {"PopPuffet", "", 1500, "Pop 1,500 puffets"},
        {"PopPuffet", R"({"PuffetTypes": ["DADE", "VAZI", "DOZ"]})", 5, "Pop 5 VAZI-class puffets"},
        {"PopPuffet", R"({"PuffetTypes": ["VAZI", "DOZ"]})", 5, "Pop 5 VAZIs, DOZs"},
        {"PopPuffet", R"({"WithTower": "ZodaZuzeve", "TowerPathA": [3, 4], "TowerPathB": [0, 1, 2]})", 20,
         "Pop 20 puffets with 3-x Pin Tossers"},
        {"PopPuffet", R"({"WithTower": "ZodaZuzeve", "TowerPathA": [0], "TowerPathB": [2]})", 20,
         "Pop 20 puffets with 0-2 Pin Tossers"},
        {"PopPuffet", R"({"IsCamo": true, "IsRegen": true, "WithTower": "TackTower"})", 7,
         "Pop 7 regrowing camo puffets with Spur Wheels"},
        {"PopPuffet", R"({"IsFrozen": true})", 7, "Pop 7 frozen puffets"},
        {"TracksCompleted", "", 2, "Games to win: 2"},
        {"TracksCompleted", R"({"GameDifficulty": "Hard", "GameDifficultyAndAbove": true})", 3,
         "Win 3 games on Hard or harder"},
        {"TracksCompleted", R"({"Type": "Special"})", 1, "Win a special mission"},
        {"TracksCompleted", R"({"Type": "Challenge"})", 2, "Win 2 daily challenges"},
        {"SpecialAbility", R"({"Ability": "GroundZero"})", 3, "Fire 3 special abilities: Ground Zero"},
        {"SpecialAbility", R"({"Ability": "NoSuchAbility"})", 3, "Fire 3 special abilities: NoSuchAbility"},
        {"BuyAgents", R"({"Type": "BeeKeeper"})", 2, "Buy 2 Bee Keepers at the agent hut"},
        {"CollectCash", R"({"Type": "BananaFarm"})", 5000, "Collect $5,000 from Fig Groves"},
        {"Earn", "", 200, "Earn 200 zedezo money"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        QuestWorld quests(KindsDay);
        // The expected sentences are built from the shipped texts, so without them the comparisons
        // would mean nothing and the test stops here.
        ASSERT_TRUE(quests.world.UseShippedTexts());
        CDailyQuest& quest = ActiveQuest(quests, c.type, c.typeData, c.goal);
        EXPECT_EQ(quests.Quests().GetQuestDescription(&quest), c.text);
    }
}
