/*
 * Checks how the round manager picks the level for a round, announces and runs it, hands out
 * bonuses and resets. The fixture writes round files, and a test adds their names, sets the rules
 * or the game's mode and starts a round. The hint of the current round tells which file and level
 * it was built from, and a listener records the announced starts. Rules, mode and inventory are
 * shared with the manager, so tests change them between calls.
 */
#include "Events/Observer.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/RoundBonus.h"
#include "Game/Objects/Rounds/RoundWorld.h"

#include <utility>

namespace
{
struct RoundStarts : CObserver<CRoundStartedEvent>
{
    explicit RoundStarts(CEventManager* events) { Subscribe(events); }
    void HandleEvent(CRoundStartedEvent* event) override
    {
        starts.emplace_back(event->Round, event->Duration);
    }
    std::vector<std::pair<int32_t, float>> starts;
};

// Levels.rounds defines levels 0 to 6, each named after its level, with one Red over level + 1
// seconds; Map.rounds defines level 1 only.
class RoundManagerTest : public RoundWorld
{
protected:
    RoundManagerTest()
    {
        // The duration differs by level so that an announced start also tells the level: level 4
        // lasts 5 seconds. The comma goes before every entry but the first to keep the JSON valid.
        std::string levels;
        for (int level = 0; level <= 6; ++level)
            levels += std::string(level ? "," : "") + R"({"Hint": "L)" + std::to_string(level) +
                      R"(", "Waves": [{"Puffet": "Red", "IsCamo": false, "IsRegen": false, "Count": 1,)" +
                      R"( "StartTime": 0, "Duration": )" + std::to_string(level + 1) + "}]}";
        WriteRounds("Levels.rounds", R"({"Rounds": [)" + levels + "]}");
        WriteRounds("Map.rounds",
                    R"({"Rounds": [{"Round": 1, "Hint": "Map", "Waves": [{"Puffet": "Blue",)"
                    R"( "IsCamo": false, "IsRegen": false, "Count": 2, "StartTime": 0, "Duration": 1}]}]})");
    }

    std::string CurrentHint() const
    {
        // The text for no round differs from the empty hint of a made-up round, so a test can tell
        // the two apart.
        return rounds.GetCurrentRound() ? rounds.GetCurrentRound()->GetHint() : "(none)";
    }

    RoundStarts started{&events};
};

// The inventory of the game as (tower type, count) pairs.
std::vector<std::pair<uint64_t, int32_t>> Inventory(const CGameProfile& game)
{
    return {game.m_Inventory.begin(), game.m_Inventory.end()};
}
} // namespace

TEST_F(RoundManagerTest, TheRoundStepSetsTheLevelARoundIsBuiltAt)
{
    rounds.AddRoundFile("Levels.rounds");
    // The expected levels fit 1 + (round - 1) * step, cut to a whole number and held at 0 or
    // above. Step 2 at round 3 gives 5, step 0.5 at round 4 gives 2.5 and so 2, and step 2 at
    // round 0 gives -1 and so 0.
    const struct
    {
        float step;
        int32_t round;
        const char* expected;
    } cases[] = {
        {1.0f, 3, "L3"}, {2.0f, 3, "L5"}, {0.5f, 4, "L2"}, {1.0f, 0, "L0"}, {2.0f, 0, "L0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", round " << c.round);
        rules.RoundStep = c.step;
        rounds.StartRound(c.round);
        EXPECT_EQ(CurrentHint(), c.expected);
        EXPECT_EQ(rounds.GetRoundNumber(), c.round);
    }
}

TEST_F(RoundManagerTest, RoundFilesAreTriedInOrderThenRoundsAreMadeUp)
{
    rounds.AddRoundFile("Map.rounds");
    rounds.AddRoundFile("Levels.rounds");
    rounds.AddRoundFile("Map.rounds");
    EXPECT_EQ(rounds.GetRoundFiles(), std::vector<std::string>({"Map.rounds", "Levels.rounds"}));
    // Both files define round 1 and the one added first wins. Round 2 is missing from it and comes
    // from the second file; round 7 is in neither and gets an empty hint. In Vuraravori mode round
    // 2 is made up although a file defines it.
    const struct
    {
        int32_t round;
        int32_t mode;
        const char* expected;
    } cases[] = {
        {1, CGameProfile::Standard, "Map"},
        {2, CGameProfile::Standard, "L2"},
        {7, CGameProfile::Standard, ""},
        {2, CGameProfile::Vuraravori, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "round " << c.round << ", mode " << c.mode);
        game.m_Mode = c.mode;
        rounds.StartRound(c.round);
        EXPECT_EQ(CurrentHint(), c.expected);
        EXPECT_FALSE(rounds.IsRoundComplete());
    }
    // A made-up round of the endless mode is single puffets from the start.
    for (const auto& wave : rounds.GetCurrentRound()->GetWaves())
    {
        // These are the waves of the last table row, so the Vuraravori case has to stay last.
        EXPECT_EQ(wave->GetInfo().Count, 1u);
        EXPECT_EQ(wave->GetInfo().StartTime, 0.0f);
    }
}

TEST_F(RoundManagerTest, AStartIsAnnouncedWithTheRoundsNumberAndDuration)
{
    rounds.AddRoundFile("Levels.rounds");
    EXPECT_TRUE(rounds.IsRoundComplete());
    EXPECT_EQ(rounds.GetRoundDuration(), 0.0f);
    rounds.StartRound(4);
    // A negative round starts nothing and leaves the number at 4, so the next round is 5.
    rounds.StartRound(-1);
    rounds.StartNextRound();
    EXPECT_EQ(started.starts, (std::vector<std::pair<int32_t, float>>{{4, 5.0f}, {5, 6.0f}}));
    EXPECT_TRUE(rounds.IsRoundRunning());
    EXPECT_EQ(rounds.GetStrengthTotal(), 1);
    EXPECT_EQ(rounds.GetRoundDuration(), 6.0f);
}

TEST_F(RoundManagerTest, TheRoundRunsEachStepUntilTheGameHasFinished)
{
    rounds.AddRoundFile("Levels.rounds");
    rounds.StartRound(0);
    game.m_Finished = true;
    // Two seconds, twice the duration of level 0, would spawn the puffet if the finished game did
    // not hold the round back.
    for (int i = 0; i < 120; ++i)
        registry->ProcessGameObjects(Step(1.0f / 60.0f));
    EXPECT_EQ(news.spawned, 0);
    game.m_Finished = false;
    for (int i = 0; i < 70; ++i)
        registry->ProcessGameObjects(Step(1.0f / 60.0f));
    EXPECT_EQ(news.spawned, 1);
    EXPECT_TRUE(rounds.IsRoundComplete());
}

TEST_F(RoundManagerTest, PeriodicBonusesComeWhenTheirPeriodDividesTheRound)
{
    rounds.SetPeriodicBonus(
        5, std::make_unique<CInventoryTowerRoundBonus>(registry.get(), TowerType::IceTower, 1));
    rounds.SetPeriodicBonus(
        0, std::make_unique<CInventoryTowerRoundBonus>(registry.get(), TowerType::BombTower, 2));
    // A bonus of the same period replaces the earlier one.
    rounds.SetPeriodicBonus(
        3, std::make_unique<CInventoryTowerRoundBonus>(registry.get(), TowerType::IceTower, 1));
    rounds.SetPeriodicBonus(
        3, std::make_unique<CInventoryTowerRoundBonus>(registry.get(), TowerType::GlueGunner, 1));
    // IceTower ends at 3 from period 5 alone; had the replaced bonus of period 3 stayed, it would
    // have 8. Period 0 applies only at round 0.
    for (uint32_t round = 0; round <= 12; ++round)
        rounds.ApplyPeriodicBonuses(round);
    // Period 5 at rounds 0, 5 and 10; period 3 at 0, 3, 6, 9 and 12; period 0 at round 0.
    EXPECT_EQ(Inventory(game),
              (std::vector<std::pair<uint64_t, int32_t>>{
                  {TowerType::BombTower, 2}, {TowerType::IceTower, 3}, {TowerType::GlueGunner, 5}}));

    rounds.Reset();
    game.m_Inventory.clear();
    rounds.ApplyPeriodicBonuses(10);
    EXPECT_TRUE(game.m_Inventory.empty());
}

TEST_F(RoundManagerTest, FreeTowersArriveEverySecondRoundFromTheModesSecond)
{
    const struct
    {
        int32_t offset;
        bool newGame;
    } cases[] = {{0, true}, {3, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "offset " << c.offset << (c.newGame ? ", new game" : ", loaded game"));
        game.m_Inventory.clear();
        rules.FreeTowersSecondRound = true;
        rules.StartRoundOffset = c.offset;
        rounds.ResetRoundBonuses(c.newGame);
        EXPECT_EQ(game.m_Inventory[TowerType::ZodaZuzeve], c.newGame ? 1 : 0);
        // Reading the count with [] may add an entry of 0, which the loop below would list as an
        // arrival.
        game.m_Inventory.clear();

        std::vector<std::pair<uint32_t, uint64_t>> arrivals; // round, tower type
        // The last tower comes at offset + 2 + 2 * 19, round 43 for offset 3; running to 50 shows
        // that nothing follows it.
        for (uint32_t round = 0; round <= 50; ++round)
        {
            rounds.ApplyRoundBonus(round);
            for (const auto& [tower, count] : game.m_Inventory)
                arrivals.emplace_back(round, tower);
            game.m_Inventory.clear();
        }
        ASSERT_EQ(arrivals.size(), 20u);
        EXPECT_EQ(arrivals.front(), std::make_pair(uint32_t(c.offset + 2), uint64_t(TowerType::TackTower)));
        EXPECT_EQ(arrivals.back(), std::make_pair(uint32_t(c.offset + 40), uint64_t(TowerType::VuduzuVod)));
        for (size_t i = 0; i < arrivals.size(); ++i)
        {
            EXPECT_EQ(arrivals[i].first, c.offset + 2 + 2 * i);
            EXPECT_NE(arrivals[i].second, TowerType::RoadSpikes);
            EXPECT_NE(arrivals[i].second, TowerType::ExplodingPineapple);
            if (i > 0)
            {
                EXPECT_GT(arrivals[i].second, arrivals[i - 1].second);
            }
        }
    }

    // Without the rule nothing is given, though the bonuses stay stored.
    rules.FreeTowersSecondRound = false;
    // The offset is still 3 from the last case, so round 5 is one that gave a tower with the rule
    // on.
    rounds.ApplyRoundBonus(5);
    EXPECT_TRUE(game.m_Inventory.empty());
}

TEST_F(RoundManagerTest, AResetEndsTheRoundAndForgetsTheFiles)
{
    rounds.AddRoundFile("Levels.rounds");
    rounds.StartRound(3);
    rounds.Reset();
    EXPECT_EQ(rounds.GetCurrentRound(), nullptr);
    EXPECT_TRUE(rounds.GetRoundFiles().empty());
    EXPECT_FALSE(rounds.IsRoundRunning());
    EXPECT_EQ(rounds.GetRoundNumber(), 0);
    // Round files are read afresh after the bonuses are reset.
    WriteRounds("Levels.rounds", R"({"Rounds": [{"Hint": "new", "Waves": []}]})");
    rounds.AddRoundFile("Levels.rounds");
    rounds.StartRound(0);
    // Reset forgot the file's name but not its contents, so adding it again still yields the old
    // text.
    EXPECT_EQ(CurrentHint(), "L0");
    // This drops the contents read before while the list of files stays, so the next start finds
    // the new text without adding the file again.
    rounds.ResetRoundBonuses(true);
    rounds.StartRound(0);
    EXPECT_EQ(CurrentHint(), "new");
}
