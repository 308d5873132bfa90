#include "Support/ProfileRegistry.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include "Game/Profile/PlayerProfileV1.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace
{
const std::string M1Launch = " --seed 1 --fixed-dt 0.05 --script ";

// Two whole games take minutes each: they are played side by side, each in its own folder.
std::pair<SCommandRun, SCommandRun> RunTwoAtOnce(const TempFolder& first, const std::string& firstArguments,
                                                 const TempFolder& second, const std::string& secondArguments,
                                                 const std::string& secondEnvironment = "")
{
    auto other = std::async(std::launch::async,
                            [&] { return RunLauncher(second, secondArguments, secondEnvironment); });
    SCommandRun run = RunLauncher(first, firstArguments);
    return {std::move(run), other.get()};
}

// A fresh profile from the launch: splash, village and quick play's game open once each.
void ExpectLaunchIntoQuickPlay(const SCommandRun& run)
{
    EXPECT_EQ(run.status, 0);
    for (const char* screen : {"JZSplashScreen", "MainMenuScreen", "GameScreen"})
        EXPECT_EQ(LinesStartingWith(run.lines, std::string("SCREEN ") + screen).size(), 1u) << screen;
}
} // namespace

// The first game of a fresh profile, played from the launch through the menus and the HUD alone:
// quick play opens zedezo_lane on Easy, and towers dragged from the column, upgraded through the
// upgrade menu, and path tacks laid for the camo rounds hold to the last round. The win popup
// stands and the Easy medal is kept; in a window (SDL's offscreen driver) the same script plays
// through the mouse and ends the same way.
TEST(M1GameTest, TheFirstGameIsWonFromTheLaunchHeadlessAndThroughTheMouse)
{
    TempFolder headless, window;
    const std::string script = ScriptPath("m1_win.json");
    const auto [run, clicked] = RunTwoAtOnce(headless, "--headless" + M1Launch + script, window,
                                             M1Launch + script, "SDL_VIDEODRIVER=offscreen");
    ExpectLaunchIntoQuickPlay(run);
    EXPECT_EQ(ResultLine(run).rfind("RESULT won round=36 ", 0), 0u) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "CAPTURED win.png").size(), 1u);
    EXPECT_EQ(clicked.status, 0);
    EXPECT_EQ(ResultLine(clicked), ResultLine(run));

    ProfileRegistry player;
    player.t.folder.Write(TestFileIO::DocumentFolder() + "Profile.save",
                          headless.Read("data/skyrally/Documents/Profile.save"));
    ASSERT_TRUE(player.Profile().Load(player.t.io.get(), false));
    const SMapProgress* track = player.Profile().GetMapProgress("zedezo_lane");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetMedals(), SMapProgress::EasyMedal);
}

// Two headless runs of the win script end in the same state.
TEST(M1GameTest, TheFirstGameIsWonTheSameWayTwice)
{
    TempFolder first, second;
    const std::string arguments = "--headless" + M1Launch + ScriptPath("m1_win.json");
    const auto [run, again] = RunTwoAtOnce(first, arguments, second, arguments);
    EXPECT_EQ(ResultLine(run).rfind("RESULT won round=36 ", 0), 0u) << ResultLine(run);
    EXPECT_EQ(ResultLine(again), ResultLine(run));
}

// A player who buys nothing and lets the rounds start themselves loses the first game; the pause
// popup on the way stands and lets the game go on, and the game-over popup stands at the end. A
// second run loses the same way.
TEST(M1GameTest, AnIdleFirstGameIsLostFromTheLaunch)
{
    TempFolder first, second;
    const std::string arguments = "--headless" + M1Launch + ScriptPath("m1_loss.json");
    const auto [run, again] = RunTwoAtOnce(first, arguments, second, arguments);
    ExpectLaunchIntoQuickPlay(run);
    EXPECT_EQ(ResultLine(run).rfind("RESULT lost ", 0), 0u) << ResultLine(run);
    for (const char* picture : {"splash.png", "village.png", "playmenu.png", "pause.png", "gameover.png"})
        EXPECT_EQ(LinesStartingWith(run.lines, std::string("CAPTURED ") + picture).size(), 1u) << picture;
    EXPECT_EQ(ResultLine(again), ResultLine(run));
}
