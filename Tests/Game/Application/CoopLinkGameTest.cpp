#include "Support/CoopRelayRun.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace
{
// The RESULT line's value after "shared=".
std::string SharedHashOf(const std::string& result)
{
    const size_t at = result.find("shared=");
    return at == std::string::npos ? "" : result.substr(at + 7);
}

// The launcher's arguments for one side of TestMap at Easy on the test pack with the modes after
// the side, meeting the other by the link name through the relay, playing the script.
std::string TestPackSide(const CTestCoopRelay& relay, int side, const std::string& modes,
                         const std::string& link, const std::string& script)
{
    return "--headless --seed 7 --fixed-dt 0.05 --asset-root " SKYRALLY_TEST_PACK_DIR
           " --game TestMap:Easy:coop=" +
           std::to_string(side) + modes + " --matchmaking " + relay.GetAddress() + " --coop-link " + link +
           " --script " + ScriptPath(script);
}

// Two launchers on the test pack, side 0 and side 1, each playing the script.
std::array<SCommandRun, 2> RunTestPackPair(const CTestCoopRelay& relay,
                                           const std::array<const TempFolder*, 2>& folders,
                                           const std::string& modes, const std::string& link,
                                           const std::string& script)
{
    return RunLauncherPair(folders, [&](int side) { return TestPackSide(relay, side, modes, link, script); });
}

// The PNG files of the recordings under the run's cache folder.
size_t RecordedFrames(const TempFolder& folder)
{
    size_t frames = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "cache", error))
        if (entry.path().extension() == ".png" &&
            entry.path().parent_path().parent_path().filename() == "recordings")
            ++frames;
    return frames;
}

// Whether a saved game lies anywhere under the run's folder.
bool HasSavedGame(const TempFolder& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path(), error))
        if (entry.path().filename() == "Game.save")
            return true;
    return false;
}
} // namespace

// Two games on the test pack meet through the relay: both leave the loading screen on the other's
// word, each side's tower is built on the other (the host confirming the joiner's), the joiner's
// start request starts round 1 on both and the host starts round 2; they end equal.
TEST(CoopLinkGame, TwoGamesOverTheRelayPlayTogether)
{
    CTestCoopRelay relay;
    ASSERT_NE(relay.GetPort(), 0) << relay.GetError();
    TempFolder host, joiner;
    const std::array<SCommandRun, 2> runs =
        RunTestPackPair(relay, {&host, &joiner}, "", "t1", "coop_link.json");
    for (int side = 0; side < 2; ++side)
    {
        SCOPED_TRACE("side " + std::to_string(side));
        const SCommandRun& run = runs[static_cast<size_t>(side)];
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(ResultLine(run).rfind("RESULT none round=2 ", 0), 0u) << ResultLine(run);
        EXPECT_EQ(LinesStartingWith(run.lines, "ROUND 1 started").size(), 1u);
        EXPECT_NE(LauncherLog(side == 0 ? host : joiner).find("Ping: "), std::string::npos);
    }
    EXPECT_EQ(LinesStartingWith(runs[0].lines, "SENT 19").size(), 1u)
        << "the host confirms the joiner's tower";
    EXPECT_FALSE(SharedHashOf(ResultLine(runs[0])).empty());
    EXPECT_EQ(SharedHashOf(ResultLine(runs[0])), SharedHashOf(ResultLine(runs[1])));
}

// Both games hold the three rounds with the setup's towers and open the co-op win screen, whose
// "Quit" leads both to the freeplay vote. Both sides end every round, and each used to tell the
// other its unchanged lives total at once: the two crossed, each side took the other's older count
// of escapes, and the games ended apart.
TEST(CoopLinkGame, BothGamesWinWithTheSameLivesAndOpenTheCoopWinScreen)
{
    CTestCoopRelay relay;
    ASSERT_NE(relay.GetPort(), 0) << relay.GetError();
    TempFolder host, joiner;
    const std::array<SCommandRun, 2> runs =
        RunTestPackPair(relay, {&host, &joiner}, ":Test/Hold.mode", "hold", "coop_hold_win.json");
    for (const SCommandRun& run : runs)
    {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(ResultLine(run).rfind("RESULT won round=3 ", 0), 0u) << ResultLine(run);
    }
    EXPECT_FALSE(SharedHashOf(ResultLine(runs[0])).empty());
    EXPECT_EQ(SharedHashOf(ResultLine(runs[0])), SharedHashOf(ResultLine(runs[1])));
}

// Under rules without a pause between rounds the rounds start themselves: each side's round end
// goes through the host, whose start the joiner plays though puffets are still on the track.
TEST(CoopLinkGame, WithoutAPauseBetweenRoundsBothGamesPlayTheHostsRounds)
{
    CTestCoopRelay relay;
    ASSERT_NE(relay.GetPort(), 0) << relay.GetError();
    TempFolder host, joiner;
    const std::array<SCommandRun, 2> runs = RunTestPackPair(
        relay, {&host, &joiner}, ":Test/Hold.mode:Test/NoPause.mode", "nopause", "coop_no_pause.json");
    for (int side = 0; side < 2; ++side)
    {
        SCOPED_TRACE("side " + std::to_string(side));
        const SCommandRun& run = runs[static_cast<size_t>(side)];
        EXPECT_EQ(run.status, 0) << testing::PrintToString(run.lines);
        EXPECT_EQ(ResultLine(run).rfind("RESULT none round=3 ", 0), 0u) << ResultLine(run);
        EXPECT_EQ(LinesStartingWith(run.lines, "ROUND 2 started").size(), 1u);
    }
}

// Beside the setup's towers each side builds a tower on its half; the host records from round 1.
// Both win at round 3 and open the co-op win screen, whose "Replay" shows the host's recording
// (behind a loading screen, after which the host's game is still won); both vote to play on, the
// vote closes on both, and both play round 4 alike. Each profile holds the Easy medal of the co-op
// track, and a co-op game leaves no saved game.
TEST(CoopLinkGame, BothWinVoteForFreeplayAndPlayOnWithTheHostsRecording)
{
    CTestCoopRelay relay;
    ASSERT_NE(relay.GetPort(), 0) << relay.GetError();
    TempFolder host, joiner;
    const std::array<SCommandRun, 2> runs =
        RunTestPackPair(relay, {&host, &joiner}, ":Test/Hold.mode", "win", "coop_win.json");
    for (int side = 0; side < 2; ++side)
    {
        SCOPED_TRACE("side " + std::to_string(side));
        const SCommandRun& run = runs[static_cast<size_t>(side)];
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(ResultLine(run).rfind("RESULT won round=4 ", 0), 0u) << ResultLine(run);
        EXPECT_EQ(LinesStartingWith(run.lines, "ROUND 4 started").size(), 1u);
        EXPECT_FALSE(HasSavedGame(side == 0 ? host : joiner));
    }
    EXPECT_GT(RecordedFrames(host), 0u);
    EXPECT_EQ(RecordedFrames(joiner), 0u);
    EXPECT_NE(LauncherLog(host).find("The recording is in "), std::string::npos) << "Replay shows it";
    EXPECT_FALSE(SharedHashOf(ResultLine(runs[0])).empty());
    EXPECT_EQ(SharedHashOf(ResultLine(runs[0])), SharedHashOf(ResultLine(runs[1])));
}

// Without towers, the rounds starting themselves, both lose (in round 4: without a pause the
// rounds overlap) and both retry from round 1, the joiner with the lives of a new game. Then the
// host's process is killed: its link's end reaches the joiner through the relay at once, and the
// joiner shows the disconnect popup naming the relay's host, plays on alone past round 1 and
// presses start (round 1 may have ended before it learnt of the loss, its next round then left to
// its start button), into round 2, and ends as a one-player game.
TEST(CoopLinkGame, BothRetryAfterADefeatAndTheJoinerOfAKilledHostPlaysOnAlone)
{
    CTestCoopRelay relay;
    ASSERT_NE(relay.GetPort(), 0) << relay.GetError();
    TempFolder hostFolder, joinerFolder;
    const std::string modes = ":Test/NoPause.mode";
    CLauncherProcess host(hostFolder, TestPackSide(relay, 0, modes, "retry", "coop_loss_retry.json"));
    CLauncherProcess joiner(joinerFolder, TestPackSide(relay, 1, modes, "retry", "coop_loss_retry.json"));
    // What both games printed, once both have been ended.
    const auto bothLines = [&]
    {
        host.Kill();
        joiner.Kill();
        return "host: " + testing::PrintToString(host.Finish().lines) +
               "\njoiner: " + testing::PrintToString(joiner.Finish().lines);
    };
    // Both have started the restarted game's first round: the host's start has reached the joiner.
    ASSERT_TRUE(host.WaitForLine("ROUND 1 started", 2)) << bothLines();
    ASSERT_TRUE(joiner.WaitForLine("ROUND 1 started", 2)) << bothLines();
    host.Kill();
    // A killed process's connections close only after the system has let go of its memory, which
    // for a sanitized game on a busy machine takes seconds: the host is gone once it is reaped.
    host.Finish();
    const auto gone = CLauncherProcess::Clock::now();
    const auto shown = joiner.WaitForLine("SCREEN GenericConfirmationScreen");
    ASSERT_TRUE(shown) << testing::PrintToString(joiner.Finish().lines);
    EXPECT_LT(*shown - gone, std::chrono::seconds(2));
    const SCommandRun run = joiner.Finish();
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run.lines);
    EXPECT_EQ(LinesStartingWith(run.lines, "ROUND 1 started").size(), 2u) << "played, then retried";
    EXPECT_EQ(ResultLine(run).rfind("RESULT none round=2 ", 0), 0u) << ResultLine(run);
    EXPECT_EQ(SharedHashOf(ResultLine(run)), "") << "a game played alone shares nothing";
    EXPECT_EQ(LinesStartingWith(host.Finish().lines, "ROUND 1 started").size(), 2u);
}

// A bad link name, or a link without a co-op game, is refused with the usage.
TEST(CoopLinkGame, ABadLinkIsRefusedWithTheUsage)
{
    TempFolder folder;
    for (const char* arguments : {"--headless --game TestMap:Easy:coop=1 --coop-link 'two words'",
                                  "--headless --game TestMap:Easy --coop-link t1"})
    {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(RunLauncher(folder, arguments).status, 2);
    }
}
