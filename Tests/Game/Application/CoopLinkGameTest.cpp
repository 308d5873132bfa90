#include "Support/CoopRelayRun.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace
{
// The RESULT line's value after "shared=".
std::string SharedHashOf(const std::string& result)
{
    const size_t at = result.find("shared=");
    return at == std::string::npos ? "" : result.substr(at + 7);
}

// Two launchers on the test pack, side 0 and side 1 of TestMap at Easy with the modes after the
// side, meeting by the link name through the relay, each playing the script.
std::array<SCommandRun, 2> RunTestPackPair(const CTestCoopRelay& relay,
                                           const std::array<const TempFolder*, 2>& folders,
                                           const std::string& modes, const std::string& link,
                                           const std::string& script)
{
    return RunLauncherPair(
        folders,
        [&](int side)
        {
            return "--headless --seed 7 --fixed-dt 0.05 --asset-root " SKYRALLY_TEST_PACK_DIR
                   " --game TestMap:Easy:coop=" +
                   std::to_string(side) + modes + " --matchmaking " + relay.GetAddress() + " --coop-link " +
                   link + " --script " + ScriptPath(script);
        });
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
    for (const SCommandRun& run : runs)
    {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(ResultLine(run).rfind("RESULT none round=3 ", 0), 0u) << ResultLine(run);
        EXPECT_EQ(LinesStartingWith(run.lines, "ROUND 2 started").size(), 1u);
    }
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
