/*
 * Checks the packet that starts a new game, by the menus' route and by the launcher's.
 * MakeNewGamePacket turns a choice into mode files, a difficulty and flags; FinaliseNewGamePacket
 * then changes that same packet, adding the Fast Track file and working out the allowed towers
 * from the rules in the registry. The two must run in that order, since the first leaves Fast
 * Track off and the towers unset. The last test parses launcher strings and expects the packet
 * that both menu steps give together.
 */
#include "Game/Screens/NewGamePacket.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Screens/QuickPlay.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Files = std::vector<std::string>;

// The mode files of every way the menus start a new game, from the most general on.
TEST(NewGamePacket, ModeFilesGoFromTheDefaultsToTheMap)
{
    // Fields a row doesn't name keep the defaults of SNewGameChoice. In each expected list the
    // co-op file comes before the difficulty's, the mastery or game mode file after it, and the
    // map's file last.
    const struct
    {
        const char* what;
        SNewGameChoice choice;
        Files files;
        // The difficulty the packet should carry, which need not be the one asked for: the rows
        // for Vuraravori, Deflation and Sandbox ask for others and get Medium, and so does the
        // out-of-range 7.
        int32_t difficulty;
    } cases[] = {
        {"standard Medium",
         {.mapName = "twin_brook", .difficulty = MediumDifficulty},
         {"Default/Default.mode", "Difficulty/Medium.mode", "Maps/twin_brook.mode"},
         MediumDifficulty},
        {"co-op",
         {.mapName = "z_factor", .difficulty = EasyDifficulty, .coop = true},
         {"Default/Default.mode", "Modes/Coop.mode", "Difficulty/Easy.mode", "Maps/z_factor.mode"},
         EasyDifficulty},
        {"mastery Hard on a class-2 track",
         {.mapName = "lantern_harbour", .difficulty = HardDifficulty, .mastery = true, .masteryLevel = 3},
         {"Default/Default.mode", "Difficulty/Hard.mode", "Modes/Mastery3.mode", "Maps/lantern_harbour.mode"},
         HardDifficulty},
        {"Vuraravori asked on Hard",
         {.mapName = "z_factor", .difficulty = HardDifficulty, .gameMode = CGameProfile::Vuraravori},
         {"Default/Default.mode", "Difficulty/Medium.mode", "Modes/Vuraravori.mode", "Maps/z_factor.mode"},
         MediumDifficulty},
        {"Deflation",
         {.mapName = "z_factor", .difficulty = EasyDifficulty, .gameMode = CGameProfile::Deflation},
         {"Default/Default.mode", "Difficulty/Medium.mode", "Modes/Deflation.mode", "Maps/z_factor.mode"},
         MediumDifficulty},
        {"Sandbox",
         {.mapName = "z_factor", .difficulty = ZarodazezeDifficulty, .gameMode = CGameProfile::Sandbox},
         {"Default/Default.mode", "Difficulty/Medium.mode", "Modes/Sandbox.mode", "Maps/z_factor.mode"},
         MediumDifficulty},
        {"a difficulty outside 0-3",
         {.mapName = "z_factor", .difficulty = 7},
         {"Default/Default.mode", "Difficulty/Medium.mode", "Maps/z_factor.mode"},
         MediumDifficulty},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto packet = MakeNewGamePacket(c.choice);
        EXPECT_EQ(packet->modeFiles, c.files);
        EXPECT_EQ(packet->difficulty, c.difficulty);
        EXPECT_EQ(packet->gameMode, c.choice.gameMode);
        EXPECT_EQ(packet->gameType, StandardGame);
        EXPECT_EQ(packet->mapName, c.choice.mapName);
        EXPECT_EQ(packet->isCoop, c.choice.coop);
        EXPECT_EQ(packet->masteryEnabled, c.choice.mastery);
        // The one mastery row asks for level 3; without mastery the level must be 0.
        EXPECT_EQ(packet->masteryLevel, c.choice.mastery ? 3u : 0u);
        EXPECT_FALSE(packet->fastTrackEnabled);
        // Still unset here, because the tower set depends on rules that only FinaliseNewGamePacket
        // reads, through the registry.
        EXPECT_FALSE(packet->allowedTowers);
    }
}

// Fast Track's file comes after the map's; the towers a game may build are the classic set, or every
// tower, less those its rules lock.
TEST(NewGamePacket, FinalisingAddsFastTrackLastAndTakesOutTheLockedTowers)
{
    ProfileRegistry world;
    world.UseShippedModeFiles();
    // A map made for this test, so that the locked towers are known here and don't hang on a
    // shipped map's rules.
    world.t.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/GameModeDefinitions/Maps/locked_pass.mode",
                         R"({"Rules": {"LockedTowers": ["TackTower", "ZedezoAce"]}})");
    // Tower types are bits of a 64-bit mask, so the two names in the JSON become two bits joined
    // by an or.
    const uint64_t locked = TowerType::TackTower | TowerType::ZedezoAce;
    const SNewGameChoice choice{.mapName = "locked_pass", .difficulty = MediumDifficulty};

    auto fast = MakeNewGamePacket(choice);
    // The three flags are Fast Track, reverse and classic, in that order, as the checks below
    // show.
    FinaliseNewGamePacket(*fast, true, true, false, &world.registry);
    EXPECT_EQ(fast->modeFiles, (Files{"Default/Default.mode", "Difficulty/Medium.mode",
                                      "Maps/locked_pass.mode", "Modes/FastTrack.mode"}));
    EXPECT_TRUE(fast->fastTrackEnabled);
    EXPECT_TRUE(fast->reverseEnabled);
    EXPECT_FALSE(fast->classicEnabled);
    // Without classic the set starts with all 64 bits on, including bits that name no tower, and
    // loses just the two locked ones.
    EXPECT_EQ(fast->allowedTowers, ~locked);

    auto classic = MakeNewGamePacket(choice);
    FinaliseNewGamePacket(*classic, false, false, true, &world.registry);
    EXPECT_EQ(classic->modeFiles.back(), "Maps/locked_pass.mode");
    EXPECT_TRUE(classic->classicEnabled);
    // ZedezoAce is not in the classic set, so only TackTower is really taken out; clearing a bit
    // that is already off changes nothing.
    EXPECT_EQ(classic->allowedTowers, ClassicTowers & ~locked);
    // Spelt out tower by tower, so that a change to the constant can't slip through the check
    // above, which uses the constant itself.
    EXPECT_EQ(ClassicTowers, TowerType::ZodaZuzeve | TowerType::TackTower | TowerType::SniperZedezo |
                                 TowerType::ZodizZedezo | TowerType::BombTower | TowerType::IceTower |
                                 TowerType::SuperZedezo | TowerType::HeliPilot | TowerType::ZedezoEngineer |
                                 TowerType::VuduzuVod);
}

// The launcher's fields start the packets the menus build.
TEST(NewGamePacket, LauncherFieldsGiveTheMenusPackets)
{
    ProfileRegistry world;
    world.UseShippedModeFiles();
    const struct
    {
        // Fields are split by colons: the map, the difficulty, then options, either bare words
        // such as "fasttrack" or pairs such as "mastery=3".
        const char* text;
        SNewGameChoice choice;
        // These aren't part of the choice; the menus' route hands them to FinaliseNewGamePacket.
        bool fastTrack, reverse, classic;
    } cases[] = {
        {"twin_brook:Easy:fasttrack:reverse",
         {.mapName = "twin_brook", .difficulty = EasyDifficulty},
         true,
         true,
         false},
        {"zedezo_lane:Medium:mode=Deflation",
         {.mapName = "zedezo_lane", .difficulty = MediumDifficulty, .gameMode = CGameProfile::Deflation},
         false,
         false,
         false},
        {"z_factor:Easy:mode=Sandbox",
         {.mapName = "z_factor", .difficulty = EasyDifficulty, .gameMode = CGameProfile::Sandbox},
         false,
         false,
         false},
        {"lantern_harbour:Medium:mode=Vuraravori:fasttrack",
         {.mapName = "lantern_harbour", .difficulty = MediumDifficulty, .gameMode = CGameProfile::Vuraravori},
         true,
         false,
         false},
        {"lantern_harbour:Hard:mastery=3:classic",
         {.mapName = "lantern_harbour", .difficulty = HardDifficulty, .mastery = true, .masteryLevel = 3},
         false,
         false,
         true},
        {"z_factor:Hard:coop=1",
         {.mapName = "z_factor", .difficulty = HardDifficulty, .coop = true},
         false,
         false,
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto game = ParseQuickPlayGame(c.text, error);
        ASSERT_TRUE(game) << error;
        // Does in one call what the menus' route does in two, so the result is compared with a
        // finalised packet.
        const auto launched = MakeQuickPlayPacket(*game, &world.registry);
        auto menus = MakeNewGamePacket(c.choice);
        FinaliseNewGamePacket(*menus, c.fastTrack, c.reverse, c.classic, &world.registry);
        // Both sides are computed, so this shows that the routes agree; the literal lists in the
        // first test show that the files are right.
        EXPECT_EQ(launched->modeFiles, menus->modeFiles);
        EXPECT_EQ(launched->difficulty, menus->difficulty);
        EXPECT_EQ(launched->gameMode, menus->gameMode);
        EXPECT_EQ(launched->allowedTowers, menus->allowedTowers);
        EXPECT_EQ(launched->fastTrackEnabled, c.fastTrack);
        EXPECT_EQ(launched->reverseEnabled, c.reverse);
        EXPECT_EQ(launched->classicEnabled, c.classic);
        EXPECT_EQ(launched->masteryEnabled, menus->masteryEnabled);
        EXPECT_EQ(launched->masteryLevel, menus->masteryLevel);
        EXPECT_EQ(launched->isCoop, menus->isCoop);
    }
}
