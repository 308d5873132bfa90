#include "Support/ProfileFixtures.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

// A rank-26 player on Monday 2026-03-02 at 09:00 against the local server: "--event-game
// mixnmatch" opens the week's mix-and-match event's third four-hour cycle in the splash's place, a
// Medium, Standard game of the mix-and-match type, as the event's tile starts it.
TEST(EventGameLaunchGameTest, TheMixAndMatchCycleOpensInTheSplashsPlace)
{
    TempFolder folder;
    SPlayerProfileData player;
    MakeLiveProfile(player);
    WriteLaunchProfile(folder, player);
    const SCommandRun run = RunLauncher(folder, "--headless --local-server --seed 1 --fixed-dt 0.05 "
                                                "--clock 2026-03-02T09:00:00Z --event-game mixnmatch --script " +
                                                    ScriptPath("mixnmatch_open.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED").size(), 0u);
    const std::vector<std::string> games = LinesStartingWith(run.lines, "GAME ");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_NE(games.front().find(" Medium Standard type=MixNMatch "), std::string::npos) << games.front();
    EXPECT_NE(games.front().find("files=Default/Default.mode,Difficulty/Medium.mode,special_missions/mix_n_match.mode"),
              std::string::npos)
        << games.front();
}
