#include "Support/ProfileFixtures.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A rank-26 player sets out on the bronze path of a three-map odyssey whose games end at round 6:
// the play menu opens the path screen, Continue and the start question open zedezo_lane, whose win
// leads back through the win popup to the path screen. With the clock moved to twelve hours before
// the odyssey ends, the village warns of the end and the play menu's odyssey button carries its
// "!" sash; back in, z_factor and twin_brook are won the same way. The third win completes the
// path: the path screen opens the chest, the results fly in and a tap collects them, and the
// profile holds the path's $300, 2 tokens and 500 XP on top of what the wins had brought.
TEST(OdysseyRunGameTest, ThreeWonMapsCompleteThePathAndItsRewardsAreCollected)
{
    TempFolder folder;
    WriteLiveLaunchProfile(folder);
    const SCommandRun run = RunLauncher(
        folder, std::string("--headless --seed 1 --fixed-dt 0.05 --clock 2026-01-08T10:00:00Z --settings-file ") +
                    SKYRALLY_TEST_DATA_DIR + "/Settings/odyssey_sprint.json --script " +
                    ScriptPath("odyssey_run.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    for (const std::string& failed : LinesStartingWith(run.lines, "FAILED"))
        ADD_FAILURE() << failed;
    for (const char* step : {"EXPECT step 24 held", "EXPECT step 33 held", "EXPECT step 39 held", "EXPECT step 44 held",
                             "EXPECT step 52 held", "EXPECT step 59 held", "EXPECT step 66 held", "EXPECT step 75 held",
                             "EXPECT step 82 held", "EXPECT step 85 held", "EXPECT step 91 held"})
        EXPECT_EQ(LinesStartingWith(run.lines, step).size(), 1u) << step;
    const std::vector<std::string> games = LinesStartingWith(run.lines, "GAME ");
    ASSERT_EQ(games.size(), 3u);
    const char* maps[] = {"zedezo_lane", "z_factor", "twin_brook"};
    for (size_t i = 0; i < games.size(); ++i)
        EXPECT_EQ(games[i].rfind(std::string("GAME ") + maps[i] + " Easy Standard type=Odyssey ", 0), 0u) << games[i];
    EXPECT_TRUE(MatchesKeptResult(run, "odyssey_run"));
}
