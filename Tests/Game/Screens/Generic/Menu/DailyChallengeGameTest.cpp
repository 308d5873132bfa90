#include "Support/ProfileFixtures.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

// A rank-26 player on Monday 2026-03-02 at 09:00: the play menu's daily challenge opens the
// difficulty popup, Easy opens the wheel, a spin draws the map and four towers, and "Play" starts
// the challenge game, which locks the day's Easy challenge. Quit through the pause popup, the
// same draw shows again with the locked notice; a day later the wheel spins afresh.
TEST(DailyChallengeGameTest, ASpunChallengeIsPlayedLockedForTheDayAndFreeTheNext)
{
    TempFolder folder;
    SPlayerProfileData player;
    MakeLiveProfile(player);
    WriteLaunchProfile(folder, player);
    const SCommandRun run = RunLauncher(folder, "--headless --seed 1 --fixed-dt 0.05 --clock 2026-03-02T09:00:00Z "
                                                "--script " +
                                                    ScriptPath("challenge_day.json"));
    std::string dump;
    for (const std::string& line : run.lines)
        dump += line + "\n";
    EXPECT_EQ(run.status, 0) << dump;
    const std::vector<std::string> failed = LinesStartingWith(run.lines, "FAILED");
    EXPECT_TRUE(failed.empty()) << failed.front();
    // The wheel names the drawn map after the spin and again, with the locked notice, once reopened.
    for (const char* step : {"EXPECT step 12 held", "EXPECT step 18 held", "EXPECT step 20 held", "EXPECT step 24 held",
                             "EXPECT step 48 held", "EXPECT step 67 held"})
        EXPECT_EQ(LinesStartingWith(run.lines, step).size(), 1u) << step;
    const std::vector<std::string> games = LinesStartingWith(run.lines, "GAME ");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_NE(games.front().find(" Easy Standard type=Challenge files=Default/Default.mode,Difficulty/Easy.mode,"),
              std::string::npos)
        << games.front();
    EXPECT_NE(games.front().find(".mode,Modes/ChallengeEasy.mode"), std::string::npos) << games.front();
    EXPECT_TRUE(MatchesKeptResult(run, "challenge_day"));
}
