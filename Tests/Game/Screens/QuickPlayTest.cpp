/*
 * Checks how a one-line game description becomes a packet that can start a game. The text is
 * parsed first, giving either a game or an error message, and the parsed game is then turned into
 * a packet against a profile registry. The tests follow both steps for valid texts, with the order
 * of the mode files as the main result, and compare the exact message for texts that are refused.
 */
#include "Game/Screens/QuickPlay.h"

#include "Game/Profile/GameKinds.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

TEST(QuickPlay, PacketReadsTheModeFilesFromGeneralToExtra)
{
    std::string error;
    // The fields after the map and the difficulty are optional and separated by colons; here one
    // names a mode file and the other is a flag.
    const auto game = ParseQuickPlayGame("TestMap:Hard:Test/Hold.mode:fasttrack", error);
    ASSERT_TRUE(game) << error;
    ProfileRegistry world;
    const auto packet = MakeQuickPlayPacket(*game, &world.registry);
    EXPECT_EQ(packet->mapName, "TestMap");
    EXPECT_EQ(packet->difficulty, HardDifficulty);
    EXPECT_EQ(packet->gameType, StandardGame);
    EXPECT_EQ(packet->gameMode, 0);
    EXPECT_TRUE(packet->isNewGame);
    // The list runs from the defaults through difficulty and map to the file named in the text.
    // The fasttrack flag adds its own file at the very end.
    EXPECT_EQ(packet->modeFiles,
              (std::vector<std::string>{"Default/Default.mode", "Difficulty/Hard.mode", "Maps/TestMap.mode",
                                        "Test/Hold.mode", "Modes/FastTrack.mode"}));
}

TEST(QuickPlay, CoopNamesTheSideAndReadsTheCoopRulesAfterTheDefaults)
{
    std::string error;
    const auto game = ParseQuickPlayGame("TestMap:Easy:coop=1:Test/Hold.mode", error);
    ASSERT_TRUE(game) << error;
    ProfileRegistry world;
    const auto packet = MakeQuickPlayPacket(*game, &world.registry);
    EXPECT_TRUE(packet->isCoop);
    EXPECT_EQ(packet->localPlayerIndex, 1);
    // The co-op file stands second, straight after the defaults, although the text names coop
    // after the difficulty. Its place comes from the kind of file, not from the order of the
    // fields.
    EXPECT_EQ(packet->modeFiles,
              (std::vector<std::string>{"Default/Default.mode", "Modes/Coop.mode", "Difficulty/Easy.mode",
                                        "Maps/TestMap.mode", "Test/Hold.mode"}));
    // Without a coop field the packet is for a single player.
    EXPECT_FALSE(MakeQuickPlayPacket(*ParseQuickPlayGame("TestMap:Easy", error), &world.registry)->isCoop);
}

TEST(QuickPlay, RefusesAGameItCannotStart)
{
    // Names are matched with their case, so easy and sandbox are refused. Numbers must fill the
    // whole value, so 2x is no level, and 0 and 6 lie just outside the range 1 to 5. The last rows
    // hold fields that are valid alone but not together.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"zedezo_lane", "a map and a difficulty are needed: MAP:DIFFICULTY[:FIELD...]"},
        {":Easy", "a map and a difficulty are needed: MAP:DIFFICULTY[:FIELD...]"},
        {"zedezo_lane:easy", "unknown difficulty \"easy\" (Easy, Medium, Hard or Zarodazeze)"},
        {"zedezo_lane:", "unknown difficulty \"\" (Easy, Medium, Hard or Zarodazeze)"},
        {"zedezo_lane:Easy:", "an empty field"},
        {"zedezo_lane:Easy::Test/Hold.mode", "an empty field"},
        {"zedezo_lane:Easy:coop=2", "coop= takes the side 0 or 1"},
        {"zedezo_lane:Easy:turbo", "unknown field \"turbo\""},
        {"zedezo_lane:Easy:Test/Hold.txt", "unknown field \"Test/Hold.txt\""},
        {"zedezo_lane:Easy:mode=Standard", "mode= takes Vuraravori, Deflation or Sandbox"},
        {"zedezo_lane:Easy:mode=sandbox", "mode= takes Vuraravori, Deflation or Sandbox"},
        {"zedezo_lane:Easy:mastery=0", "mastery= takes a level from 1 to 5"},
        {"zedezo_lane:Easy:mastery=6", "mastery= takes a level from 1 to 5"},
        {"zedezo_lane:Easy:mastery=2x", "mastery= takes a level from 1 to 5"},
        {"zedezo_lane:Easy:mode=Sandbox:coop=0", "mode= is not played in co-op or in mastery mode"},
        {"zedezo_lane:Easy:mode=Deflation:mastery=1", "mode= is not played in co-op or in mastery mode"},
        {"zedezo_lane:Easy:mastery=1:coop=0", "mastery= is not played in co-op"},
        {"zedezo_lane:Easy:mode=Sandbox:fasttrack",
         "fasttrack goes with a standard or Vuraravori game of one player outside mastery mode"},
        {"zedezo_lane:Easy:coop=1:fasttrack",
         "fasttrack goes with a standard or Vuraravori game of one player outside mastery mode"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseQuickPlayGame(c.text, error));
        EXPECT_EQ(error, c.error);
    }
}
