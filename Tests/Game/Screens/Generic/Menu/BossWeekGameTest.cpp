#include "Support/ProfileFixtures.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

// A rank-26 player on Monday 2026-03-02 at 09:00 against the local server: the village's news
// building shows the week's boss, whose popup names the Vortex, the first attack's reward and its
// four-hour window; "Fight" counts the attempt and opens the first attack, the Vortex on
// zedezo_lane on Easy. Two long-range shooters and a pin tower pop it; the win pays the attack's
// reward and moves on to the second attack with the attempts cleared, whose popup back in the
// village waits for the next window; closed and reopened from the news building once the clock
// has reached it, the popup lets the player fight at once.
TEST(BossWeekGameTest, TheWeeksFirstAttackIsWonAndTheNextOpensAfterTheWait)
{
    TempFolder folder;
    SPlayerProfileData player;
    MakeLiveProfile(player);
    WriteLaunchProfile(folder, player);
    const SCommandRun run =
        RunLauncher(folder, "--headless --local-server --seed 1 --fixed-dt 0.05 --clock 2026-03-02T09:00:00Z "
                            "--script " +
                                ScriptPath("boss_week.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED"), std::vector<std::string>{}) << testing::PrintToString(LinesStartingWith(run.lines, "SKIPPED"));
    for (const char* step :
         {"EXPECT step 15 held", "EXPECT step 18 held", "EXPECT step 23 held", "EXPECT step 32 held",
          "EXPECT step 33 held", "EXPECT step 41 held", "EXPECT step 46 held", "EXPECT step 49 held"})
        EXPECT_EQ(LinesStartingWith(run.lines, step).size(), 1u) << step;
    // The news building rotates its items: each reopening taps until the boss's item is shown.
    EXPECT_EQ(LinesStartingWith(run.lines, "POPUP BossFightPopUp after ").size(), 2u);
    const std::vector<std::string> games = LinesStartingWith(run.lines, "GAME ");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games.front().rfind("GAME zedezo_lane Easy Standard type=Boss ", 0), 0u) << games.front();
    EXPECT_TRUE(MatchesKeptResult(run, "boss_week"));
}
