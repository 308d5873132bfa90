#include "Support/ProfileRegistry.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include "Game/Profile/PlayerProfileV1.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
const std::string M1Launch = " --seed 1 --fixed-dt 0.05 --script ";

// The first game's script up to the end of its tenth round, written into the folder: the menus,
// the first towers dragged from the column and upgraded through the upgrade menu.
std::string FirstGameOpening(const TempFolder& folder)
{
    Json::Value script;
    std::ifstream(ScriptPath("m1_win.json")) >> script;
    Json::Value opening(Json::arrayValue);
    for (const Json::Value& step : script)
    {
        opening.append(step);
        if (step.isObject() && step["wait"] == "round_ended" && step["round"] == 10)
            break;
    }
    folder.Write("m1_opening.json", Json::writeString(Json::StreamWriterBuilder(), opening));
    return folder / "m1_opening.json";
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
// stands, the Easy medal is kept, and the game ends in the state its earlier runs ended in.
TEST(M1GameTest, TheFirstGameIsWonFromTheLaunch)
{
    TempFolder headless;
    const SCommandRun run = RunLauncher(headless, "--headless" + M1Launch + ScriptPath("m1_win.json"));
    ExpectLaunchIntoQuickPlay(run);
    EXPECT_EQ(ResultLine(run).rfind("RESULT won round=36 ", 0), 0u) << ResultLine(run);
    EXPECT_TRUE(MatchesKeptResult(run, "m1_win"));
    EXPECT_EQ(LinesStartingWith(run.lines, "CAPTURED win.png").size(), 1u);

    ProfileRegistry player;
    player.t.folder.Write(TestFileIO::DocumentFolder() + "Profile.save",
                          headless.Read("data/skyrally/Documents/Profile.save"));
    ASSERT_TRUE(player.Profile().Load(player.t.io.get(), false));
    const SMapProgress* track = player.Profile().GetMapProgress("zedezo_lane");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetMedals(), SMapProgress::EasyMedal);
}

// In a window (SDL's offscreen driver) the opening of the same script, its first ten rounds, plays
// the first game through the mouse and ends as it does headless (the kept line is a headless run's).
// A window draws every frame, so the whole game is played headless alone; at half the size the
// software rasteriser has a quarter of the pixels to fill, and the script's points land on the
// same controls.
TEST(M1GameTest, TheFirstGamesOpeningPlaysThroughTheMouseInAWindowAsHeadless)
{
    TempFolder window;
    const SCommandRun clicked = RunLauncher(window, " --size 568x320" + M1Launch + FirstGameOpening(window),
                                            "SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(clicked.status, 0);
    EXPECT_EQ(ResultLine(clicked).rfind("RESULT none round=10 ", 0), 0u) << ResultLine(clicked);
    EXPECT_TRUE(MatchesKeptResult(clicked, "m1_opening"));
}

// A player who buys nothing and lets the rounds start themselves loses the first game; the pause
// popup on the way stands and lets the game go on, and the game-over popup stands at the end, in
// the state its earlier runs ended in.
TEST(M1GameTest, AnIdleFirstGameIsLostFromTheLaunch)
{
    TempFolder folder;
    const SCommandRun run = RunLauncher(folder, "--headless" + M1Launch + ScriptPath("m1_loss.json"));
    ExpectLaunchIntoQuickPlay(run);
    EXPECT_EQ(ResultLine(run).rfind("RESULT lost ", 0), 0u) << ResultLine(run);
    EXPECT_TRUE(MatchesKeptResult(run, "m1_loss"));
    for (const char* picture : {"splash.png", "village.png", "playmenu.png", "pause.png", "gameover.png"})
        EXPECT_EQ(LinesStartingWith(run.lines, std::string("CAPTURED ") + picture).size(), 1u) << picture;
}
