#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"
#include "Tests/Game/Screens/TrackSelect/TrackSelectionFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// From the launch on a rank-42 player with 10,000 zedezo money who has beaten the two Beginner
// tracks and has no saved game: the track selection's twin_brook, Easy, Fast Track bought through
// the buy popup and switched on, Reverse on, and "Play" start the game the menus composed.
TEST(GameModeGameTest, TheMenusStartAFastTrackReverseGame)
{
    TempFolder folder;
    WriteTrackProfile(
        folder, 42, {{"zedezo_lane", SMapProgress::EasyMedal}, {"z_factor", SMapProgress::EasyMedal}}, 10000);
    const SCommandRun run = RunLauncher(folder, std::string("--headless --seed 1") + NarrowScriptedView +
                                                    " --script " + ScriptPath("new_game.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "GAME "),
              std::vector<std::string>{"GAME twin_brook Easy Standard type=Standard "
                                       "files=Default/Default.mode,Difficulty/Easy.mode,Maps/twin_brook.mode,"
                                       "Modes/FastTrack.mode"});
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED").size(), 0u);
}

// Short launcher starts of each kind of game, as the menus would start them.
struct SLaunchedGame
{
    const char* game;
    const char* script;
    const char* line;
};

class GameModeLaunchGameTest : public testing::TestWithParam<SLaunchedGame>
{
};

TEST_P(GameModeLaunchGameTest, TheLauncherStartsTheGameTheMenusWould)
{
    TempFolder folder;
    const SCommandRun run =
        RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, GetParam().game, ScriptPath(GetParam().script));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "GAME "), std::vector<std::string>{GetParam().line});
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, GameModeLaunchGameTest,
    testing::Values(
        SLaunchedGame{"zedezo_lane:Medium:mode=Deflation", "game_deflation.json",
                      "GAME zedezo_lane Medium Deflation type=Standard files=Default/Default.mode,"
                      "Difficulty/Medium.mode,Modes/Deflation.mode,Maps/zedezo_lane.mode"},
        SLaunchedGame{"z_factor:Medium:mode=Sandbox", "game_sandbox.json",
                      "GAME z_factor Medium Sandbox type=Standard files=Default/Default.mode,"
                      "Difficulty/Medium.mode,Modes/Sandbox.mode,Maps/z_factor.mode"},
        SLaunchedGame{"hollow_tunnels:Zarodazeze", "game_zarodazeze.json",
                      "GAME hollow_tunnels Zarodazeze Standard type=Standard files=Default/Default.mode,"
                      "Difficulty/Zarodazeze.mode,Maps/hollow_tunnels.mode"},
        SLaunchedGame{"lantern_harbour:Medium:mode=Vuraravori", "game_vuraravori.json",
                      "GAME lantern_harbour Medium Vuraravori type=Standard files=Default/Default.mode,"
                      "Difficulty/Medium.mode,Modes/Vuraravori.mode,Maps/lantern_harbour.mode"}),
    [](const testing::TestParamInfo<SLaunchedGame>& info)
    { return std::string(info.param.script).substr(5, std::string(info.param.script).size() - 10); });
