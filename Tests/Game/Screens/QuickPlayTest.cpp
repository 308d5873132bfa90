#include "Game/Screens/QuickPlay.h"

#include "Game/Profile/GameKinds.h"

#include <gtest/gtest.h>

TEST(QuickPlay, PacketReadsTheModeFilesFromGeneralToExtra)
{
    std::string error;
    const auto game = ParseQuickPlayGame("TestMap:Hard:Test/Hold.mode:Modes/Sandbox.mode", error);
    ASSERT_TRUE(game) << error;
    const auto packet = MakeQuickPlayPacket(*game);
    EXPECT_EQ(packet->mapName, "TestMap");
    EXPECT_EQ(packet->difficulty, HardDifficulty);
    EXPECT_EQ(packet->gameType, StandardGame);
    EXPECT_EQ(packet->gameMode, 0);
    EXPECT_TRUE(packet->isNewGame);
    EXPECT_EQ(packet->modeFiles,
              (std::vector<std::string>{"Default/Default.mode", "Difficulty/Hard.mode", "Maps/TestMap.mode",
                                        "Test/Hold.mode", "Modes/Sandbox.mode"}));
}

TEST(QuickPlay, CoopNamesTheSideAndReadsTheCoopRulesAfterTheDefaults)
{
    std::string error;
    const auto game = ParseQuickPlayGame("TestMap:Easy:coop=1:Test/Hold.mode", error);
    ASSERT_TRUE(game) << error;
    const auto packet = MakeQuickPlayPacket(*game);
    EXPECT_TRUE(packet->isCoop);
    EXPECT_EQ(packet->localPlayerIndex, 1);
    EXPECT_EQ(packet->modeFiles,
              (std::vector<std::string>{"Default/Default.mode", "Modes/Coop.mode", "Difficulty/Easy.mode",
                                        "Maps/TestMap.mode", "Test/Hold.mode"}));
    EXPECT_FALSE(MakeQuickPlayPacket(*ParseQuickPlayGame("TestMap:Easy", error))->isCoop);
}

TEST(QuickPlay, RefusesAGameItCannotStart)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"zedezo_lane", "a map and a difficulty are needed: MAP:DIFFICULTY[:FILE...]"},
        {":Easy", "a map and a difficulty are needed: MAP:DIFFICULTY[:FILE...]"},
        {"zedezo_lane:easy", "unknown difficulty \"easy\" (Easy, Medium, Hard or Zarodazeze)"},
        {"zedezo_lane:", "unknown difficulty \"\" (Easy, Medium, Hard or Zarodazeze)"},
        {"zedezo_lane:Easy:", "an empty mode file name"},
        {"zedezo_lane:Easy::Test/Hold.mode", "an empty mode file name"},
        {"zedezo_lane:Easy:coop=2", "coop= takes the side 0 or 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseQuickPlayGame(c.text, error));
        EXPECT_EQ(error, c.error);
    }
}
