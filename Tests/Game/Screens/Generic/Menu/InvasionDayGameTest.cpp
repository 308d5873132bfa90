#include "Support/ProfileFixtures.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

// A rank-26 player on the second day of a seven-day invasion whose prizes come at rounds 1 to 7: the
// invasion popup over the village starts the day's game, which is quit through the pause popup
// after round 5; the prizes of rounds 1 to 5 are granted ($210 to $250 on the player's $20,000), the
// play button then waits for the two-hour cooldown. Two hours later a game quit after round 2
// grants nothing and leaves the day's highest round at 5; the next day starts afresh with its own
// prizes.
TEST(InvasionDayGameTest, TheDaysPrizesAreGrantedAtTheQuitAndTheNextDayStartsAfresh)
{
    TempFolder folder;
    SPlayerProfileData player;
    MakeLiveProfile(player);
    WriteLaunchProfile(folder, player);
    const SCommandRun run = RunLauncher(
        folder, "--headless --seed 1 --fixed-dt 0.05 --clock 2026-03-17T09:00:00Z --settings-file " +
                    std::string(SKYRALLY_TEST_DATA_DIR) + "/Settings/invasion_day.json --script " +
                    ScriptPath("invasion_day.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    for (const std::string& failed : LinesStartingWith(run.lines, "FAILED"))
        ADD_FAILURE() << failed;
    EXPECT_EQ(LinesStartingWith(run.lines, "OPENED CPuffetvasionScreen").size(), 3u);
    for (const char* step : {"EXPECT step 8 held", "EXPECT step 26 held", "EXPECT step 29 held", "EXPECT step 32 held",
                             "EXPECT step 45 held", "EXPECT step 50 held"})
        EXPECT_EQ(LinesStartingWith(run.lines, step).size(), 1u) << step;
    const std::vector<std::string> games = LinesStartingWith(run.lines, "GAME ");
    ASSERT_EQ(games.size(), 2u);
    for (const std::string& game : games)
        EXPECT_EQ(game.rfind("GAME zedezo_lane Easy Standard type=Puffetvasion ", 0), 0u) << game;
    EXPECT_TRUE(MatchesKeptResult(run, "invasion_day"));
}
