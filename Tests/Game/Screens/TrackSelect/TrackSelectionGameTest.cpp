#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "Tests/Game/Screens/TrackSelect/TrackSelectionFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// From the launch on a rank-20 player who has beaten zedezo_lane and z_factor: the play menu's new
// game opens the track selection screen, whose tiles follow the unlock rules of the shipped list; a
// swipe moves along the row to a tile a tap finds by its map, and back leaves for the village.
TEST(TrackSelectionGameTest, NewGameShowsTheShippedTracksByTheirRulesAndBackLeavesForTheVillage)
{
    TempFolder folder;
    WriteTrackProfile(folder, 20,
                      {{"zedezo_lane", SMapProgress::EasyMedal}, {"z_factor", SMapProgress::EasyMedal}});
    const SCommandRun run = RunLauncher(folder, std::string("--headless --seed 1") + NarrowScriptedView +
                                                    " --script " + ScriptPath("tracks.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    const std::vector<std::string> tiles = LinesStartingWith(run.lines, "TILE ");
    EXPECT_EQ(tiles,
              (std::vector<std::string>{
                  "TILE zedezo_lane class=0 locked=0 text=\"\"",
                  "TILE z_factor class=0 locked=0 text=\"\"",
                  "TILE twin_brook class=1 locked=0 text=\"\"",
                  "TILE lantern_harbour class=2 locked=1 text=\"Beat 1 more Intermediate track to unlock\"",
                  "TILE hollow_tunnels class=3 locked=0 text=\"\"",
              }));
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED").size(), 0u);
    EXPECT_EQ(LinesStartingWith(run.lines, "SCREEN MainMenuScreen").size(), 2u);
}
