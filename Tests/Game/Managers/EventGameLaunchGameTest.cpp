#include "Support/ProfileFixtures.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The launcher's event game of the kind for the live profile at that Monday's 09:00, played by the
// script.
SCommandRun RunEventGame(const std::string& kind, const std::string& script)
{
    TempFolder folder;
    SPlayerProfileData player;
    MakeLiveProfile(player);
    WriteLaunchProfile(folder, player);
    return RunLauncher(folder, "--headless --local-server --seed 1 --fixed-dt 0.05 --clock 2026-03-02T09:00:00Z "
                               "--event-game " +
                                   kind + " --script " + ScriptPath(script));
}
} // namespace

// A rank-26 player on Monday 2026-03-02 at 09:00 against the local server: "--event-game
// mixnmatch" opens the week's mix-and-match event's third four-hour cycle in the splash's place, a
// Medium, Standard game of the mix-and-match type, as the event's tile starts it.
TEST(EventGameLaunchGameTest, TheMixAndMatchCycleOpensInTheSplashsPlace)
{
    const SCommandRun run = RunEventGame("mixnmatch", "mixnmatch_open.json");
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED").size(), 0u);
    const std::vector<std::string> games = LinesStartingWith(run.lines, "GAME ");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_NE(games.front().find(" Medium Standard type=MixNMatch "), std::string::npos) << games.front();
    EXPECT_NE(games.front().find("files=Default/Default.mode,Difficulty/Medium.mode,special_missions/mix_n_match.mode"),
              std::string::npos)
        << games.front();
}

// The same player at the same moment: "--event-game crucible" opens the crucible's third
// four-hour cycle on its own map. A tower put down in the left basin takes the crucible: the
// dummy tower turns to it and fires its boost, the left plinth glows, the right one stays dark,
// and the placement is reported with its side.
TEST(EventGameLaunchGameTest, ATowerPutInTheCrucibleLightsItsSidesPlinth)
{
    const SCommandRun run = RunEventGame("crucible", "crucible_place.json");
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED").size(), 0u);
    const std::vector<std::string> games = LinesStartingWith(run.lines, "GAME ");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_NE(games.front().find("the_crucible Medium Standard type=TheCrucible "), std::string::npos)
        << games.front();
    EXPECT_EQ(LinesStartingWith(run.lines, "ANALYTICS TheCrucibleTowerPlaced "),
              std::vector<std::string>{"ANALYTICS TheCrucibleTowerPlaced Round=1 Side=Left Tower=ZodaZuzeve"});
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT").size(), 2u);
}

// The same player at the same moment opens that day's preferred-zedezo offer from the game mode
// screen of its map: the offer asks for one IceTower on zedezo_lane, and the tower panel of the
// game marks the IceTower's button, and only it.
TEST(EventGameLaunchGameTest, ThePreferredOffersTowersAreMarkedOnTheTowerPanel)
{
    TempFolder folder;
    WriteLiveLaunchProfile(folder);
    const SCommandRun run = RunLauncher(
        folder, "--headless --local-server --seed 1 --fixed-dt 0.05 --clock 2026-03-02T09:00:00Z --script " +
                    ScriptPath("preferred_panel.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    for (const std::string& failed : LinesStartingWith(run.lines, "FAILED"))
        ADD_FAILURE() << failed;
    const std::vector<std::string> games = LinesStartingWith(run.lines, "GAME ");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games.front().rfind("GAME zedezo_lane Medium Standard type=Standard ", 0), 0u) << games.front();
    EXPECT_EQ(LinesStartingWith(run.lines, "ANALYTICS PrefZedezoStart ").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 22 held").size(), 1u);
}
