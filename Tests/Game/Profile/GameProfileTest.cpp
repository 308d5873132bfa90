/*
 * Checks how a game's record is filled, changed and read back, and how the packet that starts a
 * game carries its options. A record is built on the registry of a test world, SetupFromPacket
 * copies the packet and the setup into it, and the money calls report each new balance through the
 * world's events. The remaining tests need no record: they cover save file names, the tables that
 * turn names into numbers and back, and the packet's defaults and copying. Fixture tests start
 * from a fresh world, so no balance or inventory passes from one to the next.
 */
#include "Game/Profile/GameProfile.h"

#include "Game/Factories/GameSetupFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The order of the members matters. The record takes the address of the world's registry and the
// listener takes the world's events, so the world has to be declared first: it is then built
// before both and destroyed after them.
class GameProfileTest : public testing::Test
{
protected:
    ProfileRegistry world;
    CGameProfile record{&world.registry, 0};
    ReceivedEvents<CMoneyUpdatedEvent> cash{world.events};
};
} // namespace

// Every record value of the packet, and the setup's lives, cash, round and inventory; the
// packet's fast-track option is the round flow's, not the record's.
TEST_F(GameProfileTest, SetupFromPacketCopiesThePacketAndTheSetup)
{
    SGameScreenPacket packet;
    packet.difficulty = HardDifficulty;
    packet.gameMode = CGameProfile::Deflation;
    packet.gameType = ChallengeGame;
    packet.allowedTowers = 0xA408EEu;
    packet.missionId = "7";
    packet.missionLocId = "LOC_MISSION_7";
    packet.mapName = "TestMap";
    packet.fastTrackEnabled = true;
    packet.reverseEnabled = true;
    packet.classicEnabled = true;
    packet.masteryEnabled = true;
    packet.masteryLevel = 3;
    packet.puffetHuntEventId = "hunt1";
    packet.puffetHuntType = 0x10000;
    packet.puffetHuntRound = 12;
    packet.puffetHuntMMAward = 40;
    packet.puffetHuntRespawnTime = 3600;
    // Given as a JSON object here, but the record keeps it as text. The check on RulesStr below
    // therefore compares the exact compact spelling, without spaces.
    packet.additionalRules = json_spirit::mObject{{"Rules", json_spirit::mObject{{"TargetRound", 20}}}};
    packet.preferredZedezoEventId = "pz";
    packet.preferredZedezoEventCycle = 4;
    packet.collectibleEventId = "shells";
    packet.collectibleReward = 3;
    packet.allyName = "Ally";
    packet.allyLabItems = {"BigPuffetSabotage"};
    packet.allyLabXP = {900};
    SGameSetup setup;
    setup.Health = 150;
    setup.Money = 650.0f;
    setup.StartRound = 3;
    // One of these three entries reaches the record. Tower id 0 is dropped although its count is
    // 5, and BombTower is dropped because its count is 0, which leaves TestTower with 2.
    setup.Inventory = {{TowerType::TestTower, 2}, {0, 5}, {TowerType::BombTower, 0}};

    record.SetupFromPacket(packet, &setup);

    EXPECT_EQ(record.m_Difficulty, HardDifficulty);
    EXPECT_EQ(record.m_Mode, CGameProfile::Deflation);
    EXPECT_EQ(record.m_GameType, ChallengeGame);
    EXPECT_EQ(record.m_AllowedTowers, 0xA408EEu);
    EXPECT_EQ(record.m_MissionId, "7");
    EXPECT_EQ(record.m_MissionLocId, "LOC_MISSION_7");
    EXPECT_EQ(record.m_MapName, "TestMap");
    // Kept, so that a resumed game plays its fast track again.
    EXPECT_TRUE(record.m_FastTrackEnabled);
    // The packet's masteryEnabled arrives as m_Mastery. The three flags share one check, so a
    // failure here does not tell which of them was lost.
    EXPECT_TRUE(record.m_ReverseEnabled && record.m_ClassicEnabled && record.m_Mastery);
    EXPECT_EQ(record.m_MasteryLevel, 3u);
    EXPECT_EQ(record.m_Hunt.EventID, "hunt1");
    EXPECT_EQ(record.m_Hunt.Type, 0x10000);
    EXPECT_EQ(record.m_Hunt.Round, 12);
    EXPECT_EQ(record.m_Hunt.RulesStr, R"({"Rules":{"TargetRound":20}})");
    EXPECT_EQ(record.GetPreferredZedezoInfo()->eventID, "pz");
    EXPECT_EQ(record.GetPreferredZedezoInfo()->cycle, 4);
    EXPECT_EQ(record.m_CollectibleEventID, "shells");
    EXPECT_EQ(record.m_CollectibleReward, 3);
    EXPECT_EQ(record.m_PartnerName, "Ally");
    EXPECT_EQ(record.m_PartnerLoadout.LabXP, std::vector<int32_t>{900});
    EXPECT_EQ(record.m_Health, 150);
    // The setup holds the money as a float and the record compares as a double. 650 is exact in
    // both, so plain equality works; an amount such as 0.1f would not match 0.1.
    EXPECT_EQ(record.m_Cash, 650.0);
    EXPECT_EQ(record.m_CurrentRound, 3);
    EXPECT_EQ(record.m_Inventory, (std::map<uint64_t, int32_t>{{TowerType::TestTower, 2}}));
}

// A record without events holds empty ones: never null, never valid; an event is valid only
// once its cycle's data is there.
TEST_F(GameProfileTest, EventRecordsAreNeverNull)
{
    // These four are ASSERT checks because the lines below dereference the pointers; a null has to
    // end the test here instead of crashing it.
    ASSERT_NE(record.GetPreferredZedezoInfo(), nullptr);
    ASSERT_NE(record.GetZedezoTeamInfo(), nullptr);
    ASSERT_NE(record.GetTheCrucibleInfo(), nullptr);
    ASSERT_NE(record.GetMixNMatchInfo(), nullptr);
    EXPECT_FALSE(record.GetPreferredZedezoInfo()->IsValid());
    // A cycle of -1 marks the empty record. The Crucible's map name is already set without an
    // event, so a filled map name is no sign that an event exists.
    EXPECT_EQ(record.GetZedezoTeamInfo()->cycle, -1);
    EXPECT_EQ(record.GetTheCrucibleInfo()->mapName, "the_crucible");

    // Bound by reference, so the assignment replaces the contents of the record's own object and
    // the pointer the getter returned stays good.
    CPreferredZedezoInfo& preferred = *record.GetPreferredZedezoInfo();
    preferred = CPreferredZedezoInfo("pz", 2);
    preferred.mapName = "zedezo_lane";
    preferred.nextRefreshTime = 1000;
    // Id, cycle, map and refresh time are all set at this point and still do not suffice; the
    // single tower entry added next is what turns the answer to true.
    EXPECT_FALSE(preferred.IsValid()) << "no towers asked for";
    preferred.towers["TestTower"] = 2;
    EXPECT_TRUE(preferred.IsValid());
}

TEST_F(GameProfileTest, ClearHuntEventLeavesNoHunt)
{
    // Starts from values unlike the cleared ones, so that a field left out by the clearing would
    // show up in the comparison with a default record.
    record.m_Hunt = {"hunt1", 0x10000, 4, 2, 10, 1.0f, 2.0f, TowerType::MeerkatSpy, 60, "{}"};
    record.ClearHuntEvent();
    EXPECT_EQ(record.m_Hunt, SGameHuntRecord());
    // The cleared state is not all zeros: the type goes back to 1 and the round to -1. Code that
    // tests for "no hunt" against 0 would misread it.
    EXPECT_EQ(record.m_Hunt.Type, 1);
    EXPECT_EQ(record.m_Hunt.Round, -1);
}

// Each change announces the cash; amounts that are not positive numbers change nothing.
TEST_F(GameProfileTest, CashNeverDropsBelowZeroAndIsAnnounced)
{
    // Written straight into the field, which sends no event and gives the first step a known
    // balance.
    record.m_Cash = 100.0;
    struct SStep
    {
        bool add;
        double amount;
        // The balance expected after the step, which is also the balance the next step starts
        // from.
        double cash;
    };
    // The rows run in order on one record, so moving one changes the numbers after it: 100 + 50 =
    // 150, three ignored additions, 150 - 20 = 130, one ignored removal, then 130 - 1000 stops at
    // 0. NaN compares false with everything, so a guard written as "amount <= 0" would let it
    // through, whereas "not greater than 0" rejects it.
    const SStep steps[] = {
        {true, 50.0, 150.0},
        {true, -30.0, 150.0},
        {true, std::numeric_limits<double>::quiet_NaN(), 150.0},
        {true, 0.0, 150.0},
        {false, 20.0, 130.0},
        {false, -20.0, 130.0},
        {false, 1000.0, 0.0},
        {false, std::numeric_limits<double>::infinity(), 0.0},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(testing::Message() << (step.add ? "AddMoney " : "RemoveMoney ") << step.amount);
        // Emptied before the call so that the count below covers this step alone.
        cash.events.clear();
        if (step.add)
            record.AddMoney(step.amount);
        else
            record.RemoveMoney(step.amount);
        EXPECT_EQ(record.m_Cash, step.cash);
        // One event is expected for the ignored amounts as well, carrying the unchanged balance.
        // Listeners therefore can't take an event as proof that the cash moved.
        ASSERT_EQ(cash.events.size(), 1u);
        EXPECT_EQ(cash.events[0].m_cash, step.cash);
    }
}

TEST_F(GameProfileTest, InventoryCountsTakesAndFindsAgents)
{
    world.DefineTower({.name = "TestTower"});
    // The agent flag of the definition separates the two towers: two TestTowers in the inventory
    // do not count as an agent, one MeerkatSpy does.
    world.DefineTower({.name = "MeerkatSpy", .agent = true});
    EXPECT_EQ(record.GetInventoryCount(TowerType::TestTower), 0u);
    // Taking from an empty inventory fails and must not leave a count of -1 behind; the two
    // additions that follow would then give 1 instead of 2.
    EXPECT_FALSE(record.TakeInventoryAgent(TowerType::TestTower));
    record.AddToInventory(TowerType::TestTower);
    record.AddToInventory(TowerType::TestTower);
    EXPECT_EQ(record.GetInventoryCount(TowerType::TestTower), 2u);
    EXPECT_FALSE(record.HasAgentInInventory());

    record.AddToInventory(TowerType::MeerkatSpy);
    EXPECT_TRUE(record.HasAgentInInventory());
    EXPECT_TRUE(record.TakeInventoryAgent(TowerType::MeerkatSpy));
    EXPECT_FALSE(record.TakeInventoryAgent(TowerType::MeerkatSpy));
    EXPECT_EQ(record.GetInventoryCount(TowerType::MeerkatSpy), 0u);
    EXPECT_FALSE(record.HasAgentInInventory()) << "an agent used up is no longer there";
}

// Of the types listed, Odyssey and Puffetvasion games have a save file of their own, and the
// others share Game.save. The raw numbers -1 and 9 get the shared name too, so the call yields a
// usable name for them instead of failing.
TEST(GameProfileNames, SaveFileOfEachGameType)
{
    const std::pair<int32_t, const char*> rows[] = {
        {StandardGame, "Game.save"},
        {RandomGame, "Game.save"},
        {SpecialGame, "Game.save"},
        {ChallengeGame, "Game.save"},
        {OdysseyGame, "Odyssey.save"},
        {BossGame, "Game.save"},
        {PuffetvasionGame, "Puffetvasion.save"},
        {TheCrucibleGame, "Game.save"},
        {MixNMatchGame, "Game.save"},
        {-1, "Game.save"},
        {9, "Game.save"},
    };
    for (const auto& [type, name] : rows)
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(CGameProfile::GetSaveFileName(type), name);
    }
}

// Names in and out: mode 1 reads under its old name too; unknown names leave the value alone.
TEST(GameProfileNames, KindsReadTheirNames)
{
    struct SRow
    {
        // The three readers share this signature: the result tells whether the name was known, and
        // the number goes out through the reference.
        bool (*fromString)(std::string_view, int32_t&);
        const char* name;
        bool known;
        int32_t value;
    };
    const SRow rows[] = {
        {GameTypeFromString, "MixNMatch", true, MixNMatchGame},
        {GameTypeFromString, "Arcade", false, -7},
        {GameModeFromString, "Vuraravori", true, CGameProfile::Vuraravori},
        {GameModeFromString, "Apopalypse", true, CGameProfile::Vuraravori},
        {GameModeFromString, "sandbox", false, -7},
        {GameDifficultyFromString, "Zarodazeze", true, ZarodazezeDifficulty},
        {GameDifficultyFromString, "", false, -7},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Set anew for each row to a number that no known row expects, so a reader that writes
        // something on an unknown name is caught.
        int32_t value = -7;
        EXPECT_EQ(row.fromString(row.name, value), row.known);
        EXPECT_EQ(value, row.value);
    }
    // Only the current name is written out, although "Apopalypse" is still read as the same mode.
    // Reading an old name and writing it again therefore changes the text.
    EXPECT_STREQ(GameKindName(GameModeNames, CGameProfile::Vuraravori), "Vuraravori");
    // Numbers without a name give null, so a caller has to check before using the result as a
    // string.
    EXPECT_EQ(GameKindName(GameDifficultyNames, 4), nullptr);
    EXPECT_EQ(GameKindName(GameTypeNames, -1), nullptr);
}

// A packet starts with no hunt, no events and no tower mask; copying one carries its mask, or the
// lack of one, over.
TEST(GameScreenPacket, DefaultsAndCopies)
{
    SGameScreenPacket packet;
    EXPECT_EQ(packet.gameType, StandardGame);
    EXPECT_TRUE(packet.isNewGame);
    EXPECT_EQ(packet.bossType, 1);
    EXPECT_EQ(packet.puffetHuntType, 1);
    EXPECT_EQ(packet.puffetHuntRound, -1);
    for (int32_t cycle : {packet.preferredZedezoEventCycle, packet.theCrucibleEventCycle,
                          packet.mixNMatchEventCycle, packet.zedezoTeamEventCycle})
        EXPECT_EQ(cycle, -1);
    for (const std::string* text : {&packet.missionId, &packet.missionTitle, &packet.missionLocId, &packet.mapName,
                                    &packet.puffetvasionEventId, &packet.puffetHuntEventId, &packet.allyName})
        EXPECT_TRUE(text->empty());
    EXPECT_TRUE(packet.modeFiles.empty());
    EXPECT_TRUE(packet.allySpecialties.empty());
    EXPECT_TRUE(packet.additionalRules.empty());
    EXPECT_EQ(packet.dummyTower, nullptr);
    EXPECT_FALSE(packet.allowedTowers.has_value());
    EXPECT_FALSE(packet.HasPuffetHunt());
    packet.puffetHuntEventId = "hunt";
    EXPECT_FALSE(packet.HasPuffetHunt()) << "an id alone is no hunt";
    // Type and round now differ from their defaults of 1 and -1, and together with the id they
    // make a hunt.
    packet.puffetHuntType = 0x10000;
    packet.puffetHuntRound = 5;
    EXPECT_TRUE(packet.HasPuffetHunt());

    SGameScreenPacket masked;
    masked.allowedTowers = 0xA408EEu;
    // From here the mask goes through each direction of assignment: set over unset, unset over
    // set, and a packet onto itself.
    SGameScreenPacket copy = packet;
    copy = masked;
    EXPECT_EQ(copy.allowedTowers, 0xA408EEu);
    // The target holds a mask now, so the assignment has to remove it and not merely overwrite it
    // when the source has one.
    copy = packet;
    EXPECT_FALSE(copy.allowedTowers.has_value());

    masked.modeFiles = {"Default/Default.mode"};
    // The alias turns the next line into a self-assignment. An operator that empties its target
    // before copying would lose both the mask and the mode files here.
    SGameScreenPacket& same = masked;
    masked = same;
    EXPECT_EQ(masked.allowedTowers, 0xA408EEu) << "assigned to itself it stays";
    EXPECT_EQ(masked.modeFiles, std::vector<std::string>{"Default/Default.mode"});
}
