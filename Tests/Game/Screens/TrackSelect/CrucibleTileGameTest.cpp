#include "Support/ProfileRegistry.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A rank-20 player who has seen the first-track tip, on the first morning of a crucible week: the
// play menu's new game opens the track selection with the crucible's tile centred first, and its
// tap starts the cycle's game on the crucible's map under the crucible's mode file.
TEST(CrucibleTileGameTest, TheCrucibleTileLeadsTheRowAndStartsItsGame)
{
    TempFolder folder;
    {
        ProfileRegistry player;
        player.Profile().Rank = 20;
        player.Profile().TipsSeen = 1u << 12;
        ASSERT_TRUE(player.Profile().InternalSave(player.t.io.get(), true, true));
        folder.Write("data/skyrally/Documents/Profile.save",
                     player.t.folder.Read(TestFileIO::DocumentFolder() + "Profile.save"));
    }
    const SCommandRun run = RunLauncher(folder, std::string("--headless --seed 1") + NarrowScriptedView +
                                                    " --clock 2026-03-02T09:00:00Z --settings-file " +
                                                    SKYRALLY_TEST_DATA_DIR + "/Settings/crucible.json --script " +
                                                    ScriptPath("crucible.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED").size(), 0u);
    const std::vector<std::string> tiles = LinesStartingWith(run.lines, "TILE ");
    ASSERT_FALSE(tiles.empty());
    EXPECT_EQ(tiles.front().rfind("TILE the_crucible class=-2 locked=0", 0), 0u) << tiles.front();
    const std::vector<std::string> games = LinesStartingWith(run.lines, "GAME ");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games.front().rfind("GAME the_crucible ", 0), 0u) << games.front();
    EXPECT_NE(games.front().find(",special_missions/the_crucible.mode"), std::string::npos) << games.front();
}
