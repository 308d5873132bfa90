#include "Support/ProfileFixtures.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// On the calendar's hunt weekend a rank-26 player swipes past the crucible's event tile, which
// leads the row, to the first rotation's track on the track screen and Easy on the game mode
// screen: the hunt game explains the hunt at its start (after the start hint and the level-ups the
// player's rank brings), and once closed with its box left on the explanation is kept as seen, so
// the next hunt game shows none.
TEST(PuffetHuntGameTest, TheFirstHuntGameExplainsTheHuntAndTheNextDoesNot)
{
    TempFolder folder;
    WriteLiveLaunchProfile(folder);
    const SCommandRun run = RunLauncher(folder, "--headless --local-server --seed 1 --fixed-dt 0.05 --clock "
                                                "2026-03-07T12:00:00Z --script " +
                                                    ScriptPath("hunt_popup.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    for (const std::string& failed : LinesStartingWith(run.lines, "FAILED"))
        ADD_FAILURE() << failed;
    for (const char* step : {"EXPECT step 25 held", "EXPECT step 28 held",
                             "SKIPPED step 51: no PuffetHuntInfoScreen", "EXPECT step 52 held"})
        EXPECT_EQ(LinesStartingWith(run.lines, step).size(), 1u) << step;
    const std::vector<std::string> games = LinesStartingWith(run.lines, "GAME ");
    ASSERT_EQ(games.size(), 2u);
    for (const std::string& game : games)
    {
        EXPECT_EQ(game.rfind("GAME zedezo_lane Easy Standard type=Standard ", 0), 0u) << game;
        // Its special puffet comes in a round of the event's range, 10 to 20.
        const size_t hunt = game.find(" hunt=");
        ASSERT_NE(hunt, std::string::npos) << game;
        const int round = std::stoi(game.substr(hunt + 6));
        EXPECT_GE(round, 10);
        EXPECT_LE(round, 20);
    }
}
