#include "Game/Managers/PathWorld.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using PathModifiersTest = PathWorld;

namespace
{
constexpr uint32_t ModifierSeed = 7;
} // namespace

// Each modifier plays rounds 0-3 of three puffets on the four entrances of Fork, from spawn
// index 0: the round's end or set comes first, then each puffet enters and is announced.
TEST_F(PathModifiersTest, FactoryRowsAndTheEntrancesTheyGive)
{
    struct SCase
    {
        const char* json;
        bool reverse;
        const char* entrances; // empty: no modifier is made
        std::vector<std::string> logged;
    };
    const std::vector<SCase> cases = {
        {R"({"type":"pattern","pattern":[[0,1],2]})", false, "010 222 010 222", {}},
        // The round-end choice resets the cursor even to the entrance last used.
        {R"({"type":"pattern","pattern":[[0,1],[1]]})", false, "010 111 010 111", {}},
        {R"({"type":"pattern","pattern":[[2,1,0]]})", false, "210 210 210 210", {}},
        {R"({"type":"pattern","pattern":[0,2.5,1]})",
         false,
         "000 000 111 000",
         {"Patterned path modifier pattern array element 1 contains invalid data type"}},
        {R"({"type":"pattern","pattern":[[0,"x",3]]})",
         false,
         "030 030 030 030",
         {"Patterned path modifier pattern array element [0, 1] contains invalid data type"}},
        // Beyond int32 is no spawn index (it would wrap round to 0).
        {R"({"type":"pattern","pattern":[[2,4294967296]]})",
         false,
         "222 222 222 222",
         {"Patterned path modifier pattern array element [0, 1] contains invalid data type"}},
        {R"({"type":"pattern","pattern":[],"reversePattern":[1]})",
         false,
         "000 000 000 000",
         {"Path modifier has no spawn pattern"}},
        {R"({"type":"pattern","pattern":[0],"reversePattern":[[3],2]})", true, "333 222 333 222", {}},
        {R"({"type":"pattern","pattern":[1]})", true, "111 111 111 111", {}},
        // The randomised modifier acts after each puffet; the first keeps the loaded entrance.
        {R"({"type":"random","pattern":[3],"reversePattern":[0]})", true, "033 333 333 333", {}},
        {R"({"type":"random","pattern":[0,1,2]})", false, "001 201 201 222", {}},
        {R"({"type":"random","pattern":[]})", false, "000 000 000 000", {}},
        {R"({"type":"random","pattern":[1,2.0]})",
         false,
         "011 111 111 111",
         {"Randomised path modifier pattern array element 1 contains invalid data type"}},
        {R"({"pattern":[0]})", false, "", {"Given object has no type for factory to use"}},
        {R"({"type":5,"pattern":[0]})", false, "", {"Object type element is not a string"}},
        {R"({"type":"spiral","pattern":[0]})", false, "", {}},
        {R"({"type":"pattern","reversePattern":[0]})",
         false,
         "",
         {"Patterned path modifier JSON object has no element named \"pattern\""}},
        {R"({"type":"pattern","pattern":{"0":1}})",
         false,
         "",
         {"Patterned path modifier pattern element is not of type array"}},
        {R"({"type":"random"})",
         false,
         "",
         {"Randomised path modifier JSON object has no element named \"pattern\""}},
        {R"({"type":"random","pattern":3})",
         false,
         "",
         {"Randomised path modifier pattern element is not of type array"}},
    };
    ASSERT_TRUE(LoadFork());
    const CPathModifierFactory factory(ModifierSeed);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.json);
        Paths().SetSpawnNode(0);
        log.Clear();
        std::unique_ptr<IPathModifier> modifier = factory.Create(ParseJsonObject(c.json), c.reverse);
        std::string entrances;
        for (int32_t round = 0; modifier && round < 4; ++round)
        {
            modifier->OnRoundEnd(Paths(), round - 1);
            for (int i = 0; i < 3; ++i)
            {
                entrances += std::to_string(Paths().GetSpawnIndex());
                modifier->OnPuffetSpawned(Paths(), round);
            }
            entrances += round < 3 ? " " : "";
        }
        EXPECT_EQ(entrances, c.entrances);
        std::vector<std::string> logged;
        for (const std::string& line : log.Lines())
            if (std::find(logged.begin(), logged.end(), line) == logged.end())
                logged.push_back(line);
        EXPECT_EQ(logged.size(), c.logged.size());
        for (size_t i = 0; i < std::min(logged.size(), c.logged.size()); ++i)
            EXPECT_NE(logged[i].find(c.logged[i]), std::string::npos) << logged[i];
    }
}

// The draw the game replays by: the lowest bits of each 32-bit draw, drawn again when too
// large, from the standard 32-bit Mersenne Twister seeded once.
TEST(RandomisedPathModifier, DrawsReplayFromTheirSeed)
{
    std::mt19937 engine(ModifierSeed);
    std::vector<uint32_t> draws;
    for (int i = 0; i < 12; ++i)
        draws.push_back(CRandomisedPathModifier::DrawBelow(engine, 3));
    // The seed's first draw, 3, is refused.
    EXPECT_EQ(draws, (std::vector<uint32_t>{0, 1, 2, 0, 1, 2, 0, 1, 2, 2, 2, 0}));

    std::mt19937 single(ModifierSeed);
    const std::mt19937 untouched(ModifierSeed);
    EXPECT_EQ(CRandomisedPathModifier::DrawBelow(single, 1), 0u);
    EXPECT_EQ(single, untouched);

    std::mt19937 wide(ModifierSeed);
    for (int i = 0; i < 1000; ++i)
        EXPECT_LT(CRandomisedPathModifier::DrawBelow(wide, 0x80000001u), 0x80000001u);
}

// Two games with one seed see the same entrances, through the events as the game sends them.
TEST_F(PathModifiersTest, TheSameSeedGivesTheSameEntrances)
{
    auto play = [this](uint32_t seed)
    {
        EXPECT_TRUE(LoadFork());
        Paths().AddModifier(CPathModifierFactory(seed).Create(
            ParseJsonObject(R"({"type":"random","pattern":[0,1,2,3]})"), false));
        std::string entrances;
        for (int i = 0; i < 24; ++i)
            entrances += std::to_string(SpawnOne());
        registry->ResetGameObjects();
        return entrances;
    };
    const std::string first = play(ModifierSeed);
    EXPECT_EQ(play(ModifierSeed), first);
    EXPECT_NE(play(ModifierSeed + 1), first);
    EXPECT_EQ(first.find_first_not_of("0123"), std::string::npos);
}
