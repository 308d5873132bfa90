#include "Support/ProfileFixtures.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A rank-26 player ten puffets short of the pop-count achievement, whose rank opens towers the
// profile has never had: their first level-ups are announced after round 1.
void WriteNearlyZarodazezeProfile(const TempFolder& folder)
{
    SPlayerProfileData player;
    MakeLiveProfile(player);
    player.TotalPuffetsPopped = 49'999'990;
    WriteLaunchProfile(folder, player);
}

SCommandRun RunAchievementGame(const TempFolder& folder, const std::string& script)
{
    return RunLauncher(folder, "--headless --seed 1 --fixed-dt 0.05 --game zedezo_lane:Easy --script " + script);
}
} // namespace

// After round 5 the achievement's popup opens with the hall of fame's title and the achievement is
// kept as viewed, the only one; round 10 announces nothing.
TEST(AchievementGameTest, APopCountAchievementIsAnnouncedOnceAfterRoundFive)
{
    TempFolder folder;
    WriteNearlyZarodazezeProfile(folder);
    const SCommandRun run = RunAchievementGame(folder, ScriptPath("achievement.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    for (const std::string& failed : LinesStartingWith(run.lines, "FAILED"))
        ADD_FAILURE() << failed;
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 12 held").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "SKIPPED step 20: no AchievementPopupScreen").size(), 1u);
}

// A round that does not come because a popup holds the game fails with the popup's name, so that a
// script which never closes it says why it stopped.
TEST(AchievementGameTest, ARoundHeldByAPopupFailsNamingThePopup)
{
    TempFolder folder;
    WriteNearlyZarodazezeProfile(folder);
    folder.Write("held.json", R"([
        {"place": "SniperZedezo", "x": 20.0, "y": 130.0, "max_frames": 200},
        {"place": "ZodaZuzeve", "x": 172.0, "y": 212.0},
        "fast_forward", "start_round",
        {"wait": "round_ended", "round": 1, "max_frames": 3000},
        "start_round",
        {"wait": "round_ended", "round": 2, "max_frames": 600}])");
    const SCommandRun run = RunAchievementGame(folder, folder / "held.json");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED step 7: no round end of round 2 within 600 frames "
                                           "(standing: TowerLevelUpScreen)")
                  .size(),
              1u)
        << ResultLine(run);
}
