/*
 * Checks the round factory from two sides: rounds read from files and rounds made by its seeded
 * generator. File tests write a round list, read it by name, and use RoundIndex to choose which
 * round is instantiated. Other tests apply the game's rules to waves before or while they are
 * read. Generator tests set RoundIndex and compare the waves with fixed numbers, or check limits
 * that hold for a whole round. Describe reduces waves to tuples so that both kinds can be compared
 * by ExpectWaves.
 */
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Rounds/RoundWorld.h"

#include <bit>
#include <tuple>

namespace
{
using RoundFactoryTest = RoundWorld;

// A round list as the hints of its entries, "-" for an undefined one.
std::vector<std::string> Hints(const tRoundList& rounds)
{
    std::vector<std::string> hints;
    for (const SRoundInfo& round : rounds)
        hints.push_back(round.Defined ? round.Hint : "-");
    return hints;
}

using tWave = std::tuple<std::string, uint32_t, float, float>; // type, count, start, duration

tWave Describe(const SWaveInfo& wave)
{
    // A wave type without a known bit has no name, and building a string from a null pointer is
    // undefined, so "?" takes its place.
    const char* name = NameOfBit(PuffetType::Names, wave.PuffetType);
    return {name ? name : "?", wave.Count, wave.StartTime, wave.Duration};
}

std::vector<tWave> Describe(const CRound& round)
{
    std::vector<tWave> waves;
    for (const auto& wave : round.GetWaves())
        waves.push_back(Describe(wave->GetInfo()));
    return waves;
}

// The times are compared with a float tolerance, which comparing whole tuples would not allow. The
// size check guards the indexing below; when it fails it leaves this helper alone, and the calling
// test goes on.
void ExpectWaves(const std::vector<tWave>& actual, const std::vector<tWave>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "wave " << i);
        EXPECT_EQ(std::get<0>(actual[i]), std::get<0>(expected[i]));
        EXPECT_EQ(std::get<1>(actual[i]), std::get<1>(expected[i]));
        EXPECT_FLOAT_EQ(std::get<2>(actual[i]), std::get<2>(expected[i]));
        EXPECT_FLOAT_EQ(std::get<3>(actual[i]), std::get<3>(expected[i]));
    }
}

// Count and duration are put in as raw JSON text, so "-3" or "2.5" arrives as a number. The puffet
// name gets quotes, and the remaining keys have fixed values because a wave needs them all.
std::string Wave(const std::string& puffet, const std::string& count = "1", const std::string& duration = "1")
{
    return R"({"Puffet": ")" + puffet + R"(", "IsCamo": false, "IsRegen": false, "Count": )" + count +
           R"(, "StartTime": 0, "Duration": )" + duration + "}";
}
} // namespace

TEST_F(RoundFactoryTest, RoundsGoWhereTheirIndexSaysOrAfterTheLast)
{
    // In the last case a and b take 0 and 1, then c names index 0 and replaces a. d names index 3,
    // which leaves 2 undefined, and e has no index and goes after the last one, at 4. Gaps stay in
    // the list as undefined rounds so that a position is always the round's index.
    const struct
    {
        const char* name;
        std::string rounds;
        std::vector<std::string> expected;
    } cases[] = {
        {"in file order",
         R"({"Hint": "a", "Waves": []}, {"Hint": "b", "Waves": []}, {"Hint": "c", "Waves": []})",
         {"a", "b", "c"}},
        {"one at index 5", R"({"Round": 5, "Hint": "f", "Waves": []})", {"-", "-", "-", "-", "-", "f"}},
        {"an index replaces, then the next goes last",
         R"({"Hint": "a", "Waves": []}, {"Hint": "b", "Waves": []}, {"Round": 0, "Hint": "c", "Waves": []},)"
         R"({"Round": 3, "Hint": "d", "Waves": []}, {"Hint": "e", "Waves": []})",
         {"c", "b", "-", "d", "e"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case has a file of its own, so a list read for one can't be taken for another's.
        const std::string file = std::string(c.name) + ".rounds";
        WriteRounds(file, R"({"Rounds": [)" + c.rounds + "]}");
        tRoundList* rounds = roundFactory.GetInfo(file);
        ASSERT_NE(rounds, nullptr);
        EXPECT_EQ(Hints(*rounds), c.expected);
        // Runs one past the end on purpose: an index outside the list must give null, as an
        // undefined round within it does.
        for (uint32_t index = 0; index <= c.expected.size(); ++index)
        {
            SCOPED_TRACE(testing::Message() << "index " << index);
            // The round to make is not an argument; the factory takes it from RoundIndex, which
            // has to be set before the call.
            roundFactory.RoundIndex = index;
            const std::unique_ptr<CRound> round = roundFactory.InstantiateByName(file, 0);
            const bool defined = index < c.expected.size() && c.expected[index] != "-";
            // This covers both outcomes, and it has to stop the test on a mismatch because the
            // round is dereferenced next.
            ASSERT_EQ(round != nullptr, defined);
            if (defined)
            {
                EXPECT_EQ(round->GetHint(), c.expected[index]);
            }
        }
    }
}

TEST_F(RoundFactoryTest, BadRoundsAreLoggedAndTheRoundsBeforeThemKept)
{
    // There are two kinds of failure here. A bad value ends the reading, so of a, 3, c just a is
    // kept, and a round with a broken wave is dropped whole. An index that is too large costs that
    // round alone: the reading goes on, and b, which has no index, becomes the first round.
    const struct
    {
        const char* name;
        std::string json;
        std::vector<std::string> expected;
        const char* logged;
    } cases[] = {
        {"an empty file", "", {}, "defines no rounds"},
        {"no rounds", R"({})", {}, "defines no rounds"},
        {"an empty list", R"({"Rounds": []})", {}, "defines no rounds"},
        {"rounds not a list", R"({"Rounds": {}})", {}, "\"Rounds\""},
        {"a round not an object",
         R"({"Rounds": [{"Hint": "a", "Waves": []}, 3, {"Hint": "c", "Waves": []}]})",
         {"a"},
         "\"Rounds\""},
        {"a wave without its duration",
         R"({"Rounds": [{"Hint": "a", "Waves": []}, {"Hint": "b", "Waves": [{"Puffet": "Red", "IsCamo": false,)"
         R"("IsRegen": false, "Count": 1, "StartTime": 0}]}]})",
         {"a"},
         "\"Duration\""},
        {"a round without a hint",
         R"({"Rounds": [{"Hint": "a", "Waves": []}, {"Waves": []}]})",
         {"a"},
         "\"Hint\""},
        {"an index past the last",
         R"({"Rounds": [{"Round": 10000, "Hint": "a", "Waves": []}, {"Hint": "b", "Waves": []}]})",
         {"b"},
         "round 10000 is past the last index"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this a line logged for an earlier case could satisfy the checks of this one.
        log.Clear();
        const std::string file = std::string(c.name) + ".rounds";
        WriteRounds(file, c.json);
        tRoundList* rounds = roundFactory.GetInfo(file);
        // The list is empty rather than null even for a file with nothing usable in it.
        ASSERT_NE(rounds, nullptr);
        EXPECT_EQ(Hints(*rounds), c.expected);
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(file)) << testing::PrintToString(log.Lines());
            EXPECT_TRUE(log.Contains(c.logged)) << testing::PrintToString(log.Lines());
        }
    }
    // A file that is not there reads as one without rounds.
    log.Clear();
    tRoundList* missing = roundFactory.GetInfo("missing.rounds");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->empty());
    EXPECT_TRUE(log.Contains("missing.rounds: it defines no rounds")) << testing::PrintToString(log.Lines());
    EXPECT_EQ(roundFactory.Instantiate(nullptr, 0), nullptr);
    EXPECT_TRUE(log.Contains("Instantiate received NULL pointer"));
}

TEST_F(RoundFactoryTest, WavesAreReadWithTheirStrengthAndUnusableValuesMadeHarmless)
{
    // Five waves in one round: a plain one, one with an unknown puffet, one with a negative count,
    // one with no duration, and one whose duration lies just above the smallest allowed.
    WriteRounds("Waves.rounds", R"({"Rounds": [{"Hint": "h", "Waves": [)" + Wave("Blue", "3", "2.5") + "," +
                                    Wave("Nobody", "4") + "," + Wave("Red", "-3") + "," +
                                    Wave("Red", "2", "0") +
                                    R"(, {"Puffet": "Red", "IsCamo": true, "IsRegen": true, "Count": 5,)"
                                    R"( "StartTime": 1.5, "Duration": 0.1000001}]}]})");
    roundFactory.RoundIndex = 0;
    const std::unique_ptr<CRound> round = roundFactory.InstantiateByName("Waves.rounds", 0);
    ASSERT_NE(round, nullptr);
    // The unknown puffet keeps its count of 4 but has no type, and the count of -3 becomes 0. A
    // duration of 0 is raised to 0.1, while 0.1000001 is already above that and stays as it is.
    // All five waves stay in the round, so positions still match the file.
    ExpectWaves(Describe(*round), {{"Blue", 3, 0.0f, 2.5f},
                                   {"?", 4, 0.0f, 1.0f},
                                   {"Red", 0, 0.0f, 1.0f},
                                   {"Red", 2, 0.0f, 0.1f},
                                   {"Red", 5, 1.5f, 0.1000001f}});
    EXPECT_TRUE(round->GetWaves()[4]->GetInfo().IsCamo);
    EXPECT_TRUE(round->GetWaves()[4]->GetInfo().IsRegen);
    // Each puffet counts by its type, Blue as 2 and Red as 1: 6 + 2 + 5 = 13. The four unknown
    // puffets and the wave of none add nothing.
    EXPECT_EQ(round->GetStrengthTotal(), 3 * 2 + 2 * 1 + 5 * 1);
    EXPECT_TRUE(log.Contains("no puffet is called \"Nobody\""));
    EXPECT_TRUE(log.Contains("a wave of -3 puffets spawns none"));
}

TEST_F(RoundFactoryTest, TheRulesShiftWaveTypesForceCamoAndRemoveRegrowth)
{
    // An offset moves a type along the order of puffets and stops at its ends: Blue by -3 stops at
    // Red, and DOZ by +5 stops at DADE. Forced camo looks at the type after the move, so a Ceramic
    // raised to Golden becomes camo when Golden is forced, while a Ceramic left alone does not.
    const struct
    {
        uint32_t type;
        int8_t offset;
        uint32_t forcedCamo;
        bool disableRegen;
        uint32_t expectedType;
        bool expectedCamo, expectedRegen;
    } cases[] = {
        {PuffetType::Ceramic, +1, 0, false, PuffetType::Golden, false, true},
        {PuffetType::Red, -1, 0, false, PuffetType::Red, false, true},
        {PuffetType::Blue, -3, 0, false, PuffetType::Red, false, true},
        {PuffetType::Pink, +2, 0, false, PuffetType::White, false, true},
        {PuffetType::DOZ, +5, 0, false, PuffetType::DADE, false, true},
        {PuffetType::Ceramic, +1, PuffetType::Golden, false, PuffetType::Golden, true, true},
        {PuffetType::Ceramic, 0, PuffetType::Golden, true, PuffetType::Ceramic, false, false},
        {0, 0, 0, false, 0, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.type << " offset " << int(c.offset));
        // Clears the offset left by the case before, which belongs to another type's slot.
        rules.PuffetLevelOffsets = {};
        // Offsets are stored by bit number, so a type of 0x8 uses slot 3. A type of 0 has no bit:
        // countr_zero would give 32 for it, which is no puffet's slot, so the case leaves the
        // offsets empty.
        if (c.type)
            rules.PuffetLevelOffsets[static_cast<size_t>(std::countr_zero(c.type))] = c.offset;
        rules.PuffetsForcedCamo = c.forcedCamo;
        rules.DisableRegenPuffets = c.disableRegen;
        // The wave starts without camo and with regrowth, so that forcing the one and removing the
        // other both show.
        SWaveInfo wave{c.type, false, true, 1, 0.0f, 1.0f};
        roundFactory.ApplyRulesToWave(wave);
        EXPECT_EQ(wave.PuffetType, c.expectedType);
        EXPECT_EQ(wave.IsCamo, c.expectedCamo);
        EXPECT_EQ(wave.IsRegen, c.expectedRegen);
    }

    // Files are read under the rules.
    rules.PuffetLevelOffsets = {};
    // The index is the bit number and not the flag value used in the cases above. The offset has
    // to be set before the file is read.
    rules.PuffetLevelOffsets[PuffetType::Index::Ceramic] = 1;
    WriteRounds("Shifted.rounds", R"({"Rounds": [{"Hint": "h", "Waves": [)" + Wave("Ceramic") + "]}]}");
    roundFactory.RoundIndex = 0;
    const std::unique_ptr<CRound> round = roundFactory.InstantiateByName("Shifted.rounds", 0);
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->GetWaves()[0]->GetInfo().PuffetType, PuffetType::Golden);
}

// The expected waves were worked out apart from the game's code, from the generator's
// definition in single-precision steps.
TEST_F(RoundFactoryTest, FreeplayRoundsFromAFixedSeed)
{
    // The expected numbers belong to this order of calls on one factory, round 85 and then round
    // 200.
    roundFactory.RoundIndex = 85;
    const std::unique_ptr<CRound> at85 = roundFactory.GenerateFreeplayRound();
    // The starts follow from the durations: the second wave starts at 4.626, where the first ends,
    // and the third at 4.626 + 5.643 = 10.269.
    ExpectWaves(Describe(*at85), {{"Ceramic", 27, 0.0f, 4.626216411590576f},
                                  {"VAZI", 10, 4.626216411590576f, 5.643270492553711f},
                                  {"VAZI", 10, 10.269487380981445f, 7.8214592933654785f},
                                  {"Ceramic", 27, 18.090946197509766f, 7.354440689086914f},
                                  {"Ceramic", 30, 25.44538688659668f, 4.859584331512451f},
                                  {"VAZI", 6, 30.30497169494629f, 5.012259483337402f}});
    EXPECT_TRUE(at85->GetHint().empty());

    roundFactory.RoundIndex = 200;
    const std::unique_ptr<CRound> at200 = roundFactory.GenerateFreeplayRound();
    const std::vector<tWave> waves = Describe(*at200);
    ASSERT_EQ(waves.size(), 20u);
    // The first three waves and the last are compared by value; the loop below checks spacing and
    // pace for all twenty.
    ExpectWaves({waves.begin(), waves.begin() + 3}, {{"Ceramic", 72, 0.0f, 5.182637691497803f},
                                                     {"DADE", 7, 5.182637691497803f, 8.797550201416016f},
                                                     {"DOZ", 24, 13.980188369750977f, 5.534355163574219f}});
    ExpectWaves({waves.back()}, {{"DADE", 8, 130.49253845214844f, 11.062255859375f}});
    // Back to back, at a pace between the base interval 0.2 and twice it (Ceramics three
    // times as fast, DADEs four times as slow).
    for (size_t i = 0; i < waves.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "wave " << i);
        const std::string& type = std::get<0>(waves[i]);
        // The first wave has no wave before it to follow on from.
        if (i > 0)
        {
            EXPECT_FLOAT_EQ(std::get<2>(waves[i]), std::get<2>(waves[i - 1]) + std::get<3>(waves[i - 1]));
        }
        // Dividing by the scale brings the types to one measure. An interval of 1.2 between DADEs
        // counts as 0.3, and one of 0.1 between Ceramics also counts as 0.3, so a single pair of
        // limits serves them all.
        const float scale = type == "Ceramic" ? 1.0f / 3.0f : type == "DADE" ? 4.0f : 1.0f;
        const float interval = at200->GetWaves()[i]->GetInterval() / scale;
        // The small allowance covers rounding in the division, which could take an interval of
        // exactly 0.2 just below the limit.
        EXPECT_GE(interval, 0.2f - 1e-6f);
        EXPECT_LE(interval, 0.4f);
    }
}

TEST_F(RoundFactoryTest, EndlessRoundsFromAFixedSeed)
{
    roundFactory.RoundIndex = 20;
    // The round is a temporary that lives until the end of this statement. That is enough, since
    // Describe copies what it needs into tuples.
    const std::vector<tWave> at20 = Describe(*roundFactory.GenerateRandomRound());
    // Each wave shown is a single puffet starting at 0, and the duration is what sets it apart
    // from the next, here by 0.8. Waves 0 to 50 give 51 waves, the last at 50 * 0.8 = 40.
    ASSERT_EQ(at20.size(), 51u);
    ExpectWaves({at20.begin(), at20.begin() + 6}, {{"Red", 1, 0.0f, 0.0f},
                                                   {"Red", 1, 0.0f, 0.8f},
                                                   {"Yellow", 1, 0.0f, 1.6f},
                                                   {"Red", 1, 0.0f, 2.4f},
                                                   {"Red", 1, 0.0f, 3.2f},
                                                   {"Yellow", 1, 0.0f, 4.0f}});
    // Single-precision steps end a little short of 40. The gap is wider than EXPECT_FLOAT_EQ
    // tolerates, so a rounded 40.0f would fail here.
    ExpectWaves({at20.back()}, {{"Green", 1, 0.0f, 39.99998092651367f}});

    roundFactory.RoundIndex = 40;
    const std::unique_ptr<CRound> at40 = roundFactory.GenerateRandomRound();
    const std::vector<tWave> waves = Describe(*at40);
    ASSERT_EQ(waves.size(), 99u);
    // The VAZIs come after the other waves with a spacing of their own, starting again from 0 in
    // steps of 19. The 96 waves before them are 0.6 apart, which puts the last Yellow at about 95
    // * 0.6 = 57.
    ExpectWaves({waves.end() - 4, waves.end()}, {{"Yellow", 1, 0.0f, 56.99995040893555f},
                                                 {"VAZI", 1, 0.0f, 0.0f},
                                                 {"VAZI", 1, 0.0f, 19.0f},
                                                 {"VAZI", 1, 0.0f, 38.0f}});
    int camo = 0, regrow = 0;
    for (const auto& wave : at40->GetWaves())
    {
        // The flags are bools and add as 0 or 1, which makes the sums counts of waves.
        camo += wave->GetInfo().IsCamo;
        regrow += wave->GetInfo().IsRegen;
    }
    EXPECT_EQ(camo, 1);
    EXPECT_EQ(regrow, 17);
}

TEST_F(RoundFactoryTest, TheSameSeedGivesTheSameRounds)
{
    // Plays the same four rounds on a new factory, so that nothing drawn in one run can affect
    // another, and returns all their waves in one list.
    const auto play = [this](uint32_t seed)
    {
        CRoundFactory factory(seed);
        factory.AssignServices(registry.get(), &textures, files.io.get());
        std::vector<tWave> waves;
        // The even indexes make endless rounds and the 3 makes a freeplay round, so the comparison
        // covers both generators drawing in turn from one factory.
        for (const uint32_t index : {100u, 70u, 3u, 90u})
        {
            factory.RoundIndex = index;
            const std::vector<tWave> round =
                Describe(index % 2 ? *factory.GenerateFreeplayRound() : *factory.GenerateRandomRound());
            waves.insert(waves.end(), round.begin(), round.end());
        }
        return waves;
    };
    EXPECT_EQ(play(9), play(9));
    EXPECT_NE(play(9), play(10));
    // 0 is no state of the generator; it starts as 1 does.
    EXPECT_EQ(play(0), play(1));
}

TEST_F(RoundFactoryTest, EndlessRoundsFarOnStillEnd)
{
    // The indexes take two neighbouring rounds and one far beyond them. Each must hold thousands
    // of waves and still come back from the generator.
    for (const uint32_t index : {399u, 400u, 5000u})
    {
        SCOPED_TRACE(index);
        roundFactory.RoundIndex = index;
        const std::unique_ptr<CRound> round = roundFactory.GenerateRandomRound();
        EXPECT_GT(round->GetWaves().size(), 9000u);
        // The duration stays under a minute and a half even at index 5000, so the growing number
        // of waves doesn't stretch the round without limit.
        EXPECT_LT(round->GetDuration(), 90.0f);
    }
}
