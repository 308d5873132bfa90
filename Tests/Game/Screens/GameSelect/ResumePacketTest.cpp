/*
 * Checks how a saved game profile is turned into the packet that starts that game again. The first
 * two tests fill a profile by hand, with no registry behind it, and look at the mode files, the
 * allowed towers and the map names and mission ids that give no packet. The last test goes the
 * whole way: one profile is set up from a packet and saved, a second one loads that save, and the
 * packet made from it is compared with the first.
 */
#include "Game/Screens/GameSelect/ResumePacket.h"

#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

TEST(ResumePacketTest, TheSavedGameGivesItsModeFilesInOrder)
{
    LogCapture log;
    struct Case
    {
        const char* name;
        // Type, difficulty and mode are plain integers, so a row can hold a value the packet maker
        // does not handle, such as mode 7 or difficulty 9.
        int32_t type;
        int32_t difficulty;
        int32_t mode;
        bool mastery;
        bool fastTrack;
        bool classic;
        std::vector<std::string> files;
        // Empty means the packet must carry no tower set at all, although every row's profile has
        // one saved.
        std::optional<uint64_t> allowedTowers;
        // The packet's type and mode differ from the saved ones where a fallback is expected: mode
        // 7 becomes 0, and BossGame becomes StandardGame.
        int32_t packetType;
        int32_t packetMode;
        // Null means the log is not checked for that row, not that it must be empty.
        const char* logged;
    };
    // The order is default, difficulty, mode, mastery, map, then what builds on the map: fast
    // track, the mission or the challenge. The second row, for example, has mode 2 and mastery
    // level 3, so Deflation and Mastery3 stand before the map, and FastTrack and missions/42.txt
    // after it. An unknown difficulty just drops its file and leaves the others in place.
    const Case cases[] = {
        {"standard",
         StandardGame,
         HardDifficulty,
         0,
         false,
         false,
         false,
         {"Default/Default.mode", "Difficulty/Hard.mode", "Maps/zedezo_lane.mode"},
         std::nullopt,
         StandardGame,
         0,
         nullptr},
        {"fast track after the map, before the mission",
         RandomGame,
         EasyDifficulty,
         2,
         true,
         true,
         false,
         {"Default/Default.mode", "Difficulty/Easy.mode", "Modes/Deflation.mode", "Modes/Mastery3.mode",
          "Maps/zedezo_lane.mode", "Modes/FastTrack.mode", "missions/42.txt"},
         std::nullopt,
         RandomGame,
         2,
         nullptr},
        {"special mission",
         SpecialGame,
         MediumDifficulty,
         1,
         false,
         false,
         false,
         {"Default/Default.mode", "Difficulty/Medium.mode", "Modes/Vuraravori.mode", "Maps/zedezo_lane.mode",
          "special_missions/42.mode"},
         std::nullopt,
         SpecialGame,
         1,
         nullptr},
        {"challenge keeps its towers",
         ChallengeGame,
         ZarodazezeDifficulty,
         0,
         false,
         false,
         false,
         {"Default/Default.mode", "Difficulty/Zarodazeze.mode", "Maps/zedezo_lane.mode",
          "Modes/ChallengeZarodazeze.mode"},
         0x15,
         ChallengeGame,
         0,
         nullptr},
        {"classic forces its towers",
         ChallengeGame,
         EasyDifficulty,
         0,
         false,
         false,
         true,
         {"Default/Default.mode", "Difficulty/Easy.mode", "Maps/zedezo_lane.mode",
          "Modes/ChallengeEasy.mode"},
         ClassicTowers,
         ChallengeGame,
         0,
         nullptr},
        {"unknown mode plays as standard",
         StandardGame,
         EasyDifficulty,
         7,
         false,
         false,
         false,
         {"Default/Default.mode", "Difficulty/Easy.mode", "Maps/zedezo_lane.mode"},
         std::nullopt,
         StandardGame,
         0,
         "Unhandled game mode: 7."},
        {"unknown difficulty",
         StandardGame,
         9,
         0,
         false,
         false,
         false,
         {"Default/Default.mode", "Maps/zedezo_lane.mode"},
         std::nullopt,
         StandardGame,
         0,
         "Trying to load a game with no difficulty"},
        {"unknown type",
         BossGame,
         EasyDifficulty,
         0,
         false,
         false,
         false,
         {"Default/Default.mode", "Difficulty/Easy.mode", "Maps/zedezo_lane.mode"},
         std::nullopt,
         StandardGame,
         0,
         "Unhandled game type: 5."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One capture serves all rows, so it is emptied here; a row then finds just the messages
        // logged during its own pass.
        log.Clear();
        CGameProfile saved(nullptr);
        saved.m_GameType = c.type;
        saved.m_Difficulty = c.difficulty;
        saved.m_Mode = c.mode;
        saved.m_Mastery = c.mastery;
        // The level is set in every row, but Mastery3.mode is expected only where m_Mastery is
        // true. The mission id works the same way: a standard or challenge game has one saved and
        // must still add no file for it.
        saved.m_MasteryLevel = 3;
        saved.m_FastTrackEnabled = c.fastTrack;
        saved.m_ClassicEnabled = c.classic;
        saved.m_MapName = "zedezo_lane";
        saved.m_MissionId = "42";
        // The saved 0x15 comes back only in the challenge row without classic. With classic on,
        // ClassicTowers replaces it, and the other types leave the packet's set empty.
        saved.m_AllowedTowers = 0x15;
        const auto packet = MakeResumePacket(saved);
        ASSERT_NE(packet, nullptr);
        // Comparing the whole vector catches a wrong order and an extra file as well as a missing
        // one.
        EXPECT_EQ(packet->modeFiles, c.files);
        EXPECT_EQ(packet->allowedTowers, c.allowedTowers);
        EXPECT_EQ(packet->gameType, c.packetType);
        EXPECT_EQ(packet->gameMode, c.packetMode);
        EXPECT_EQ(packet->fastTrackEnabled, c.fastTrack);
        EXPECT_FALSE(packet->isNewGame);
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
}

TEST(ResumePacketTest, NamesThatLeaveTheSetupFolderAreNotResumed)
{
    LogCapture log;
    // Each pair has one bad half and one good one, so a single bad name must be enough to refuse
    // the game. The pair with ".." shows that a name without any slash can be refused too.
    for (const auto& [map, mission] : {std::pair{"../Profile", "1"}, std::pair{"zedezo_lane", "../../x"},
                                       std::pair{"", "1"}, std::pair{"..", "1"}})
    {
        SCOPED_TRACE(std::string(map) + " " + mission);
        CGameProfile saved(nullptr);
        // A random game puts its mission id into a file path, as in missions/42.txt, so both names
        // matter here.
        saved.m_GameType = RandomGame;
        saved.m_MapName = map;
        saved.m_MissionId = mission;
        EXPECT_EQ(MakeResumePacket(saved), nullptr);
    }
    // A random mission is a number of its files, a special mission's id a plain word.
    const struct
    {
        int32_t type;
        const char* mission;
        bool resumed;
    } missions[] = {
        {RandomGame, "249", true},   {RandomGame, "250", false},     {RandomGame, "-1", false},
        {RandomGame, "7x", false},   {RandomGame, "", false},        {SpecialGame, "no_escape", true},
        {SpecialGame, "a b", false}, {SpecialGame, "x.mode", false}, {SpecialGame, "", false}};
    for (const auto& c : missions)
    {
        SCOPED_TRACE(c.mission);
        CGameProfile saved(nullptr);
        saved.m_GameType = c.type;
        saved.m_MapName = "zedezo_lane";
        saved.m_MissionId = c.mission;
        EXPECT_EQ(MakeResumePacket(saved) != nullptr, c.resumed);
    }
    // The log is not cleared in this test, so the message may come from any refusal in either
    // loop.
    EXPECT_TRUE(log.Contains("plain name"));
}

// A round trip through the save: whatever the second profile's packet holds must have been written
// by Save and read back by Load.
TEST(ResumePacketTest, AFastTrackGameResumesWithFastTrackAndItsEvents)
{
    // Declared before both profiles, so it is destroyed after them; they share its registry, which
    // is how the second finds what the first saved.
    ProfileRegistry p;
    SGameScreenPacket started;
    started.mapName = "zedezo_lane";
    started.fastTrackEnabled = true;
    started.reverseEnabled = true;
    started.collectibleEventId = "figs";
    started.collectibleReward = 4;
    started.puffetHuntEventId = "hunt";
    started.puffetHuntType = 8;
    started.puffetHuntRound = 12;
    started.additionalRules["Rules"] = json_spirit::mObject{{"Hunted", 8}};
    CGameProfile game(&p.registry);
    game.SetupFromPacket(started, nullptr);
    // Set after the setup, so this is the name that gets saved whatever the setup left there. An
    // empty map name would give no packet below.
    game.m_MapName = "zedezo_lane";
    ASSERT_TRUE(game.Save());

    // Loading into a new object keeps values still in the first profile's memory from hiding a
    // field that was not saved.
    CGameProfile saved(&p.registry);
    ASSERT_TRUE(saved.Load(StandardGame, false));
    const auto packet = MakeResumePacket(saved);
    ASSERT_NE(packet, nullptr);
    EXPECT_TRUE(packet->fastTrackEnabled);
    EXPECT_TRUE(packet->reverseEnabled);
    // A standard game adds no mission file, so fast track comes last here, unlike in the random
    // game of the table above.
    EXPECT_EQ(packet->modeFiles.back(), "Modes/FastTrack.mode");
    EXPECT_EQ(packet->collectibleEventId, "figs");
    EXPECT_EQ(packet->collectibleReward, 4);
    EXPECT_EQ(packet->puffetHuntEventId, "hunt");
    EXPECT_EQ(packet->puffetHuntRound, 12);
    EXPECT_EQ(packet->additionalRules, started.additionalRules);
}
