#include "Support/CoopRelayRun.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace
{
std::string QuickSharedHash(const std::string& result)
{
    const size_t at = result.find("shared=");
    return at == std::string::npos ? "" : result.substr(at + 7);
}

// What a run's lobby started: "TRACK at difficulty N", empty when it started nothing.
std::string QuickStartedGame(const TempFolder& folder)
{
    const std::string log = LauncherLog(folder);
    const std::string marker = "Quick match: starting ";
    const size_t at = log.find(marker);
    return at == std::string::npos ? "" : log.substr(at + marker.size(), log.find('\n', at) - at - marker.size());
}

// The side a run played, from its log's hand-over line.
int QuickSide(const TempFolder& folder)
{
    return LauncherLog(folder).find("linked to the partner, hosting") != std::string::npos ? 0 : 1;
}
} // namespace

// Two games on the default pack meet by quick match through the relay: one hosts, one joins, both
// open the game the host chose from the tracks both accept from the start (z_factor and
// twin_brook, at easy or medium) behind the loading screen and show the welcome popup, alike. Then
// the joiner's tower plays on both, the host gives the joiner 500 from the ally panel, and both
// play round 1.
TEST(CoopQuickGame, TwoGamesMeetByQuickMatchAndOpenTheSameGame)
{
    CTestCoopRelay relay;
    ASSERT_NE(relay.GetPort(), 0) << relay.GetError();
    TempFolder first, second;
    const std::array<SCommandRun, 2> runs =
        RunLauncherPair({&first, &second},
                        [&relay](int)
                        {
                            return "--headless --seed 7 --fixed-dt 0.05 --matchmaking " + relay.GetAddress() +
                                   " --coop quick --script " + ScriptPath("coop_quick.json");
                        });
    EXPECT_NE(QuickSide(first), QuickSide(second)) << "one hosts, one joins";
    for (size_t run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        EXPECT_EQ(runs[run].status, 0);
        EXPECT_EQ(ResultLine(runs[run]).rfind("RESULT none round=1 ", 0), 0u) << ResultLine(runs[run]);
    }
    const std::string started = QuickStartedGame(first);
    EXPECT_TRUE(started.starts_with("z_factor at difficulty ") || started.starts_with("twin_brook at difficulty "))
        << started;
    EXPECT_EQ(QuickStartedGame(second), started);
    EXPECT_FALSE(QuickSharedHash(ResultLine(runs[0])).empty());
    EXPECT_EQ(QuickSharedHash(ResultLine(runs[0])), QuickSharedHash(ResultLine(runs[1])));
}

// --coop takes "quick", "join" or "host:MAP:DIFFICULTY", and not beside a --game game.
TEST(CoopQuickGame, ABadCoopOptionIsRefusedWithTheUsage)
{
    TempFolder folder;
    for (const char* arguments : {"--headless --coop private", "--headless --coop quick --game z_factor:Easy",
                                  "--headless --coop host:z_factor", "--headless --coop host:z_factor:Hardest",
                                  "--headless --coop join --game z_factor:Easy"})
    {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(RunLauncher(folder, arguments).status, 2);
    }
}

namespace
{
// The code a hosting run's log names, once it has one; empty before.
std::string HostedCode(const TempFolder& folder)
{
    const std::string log = LauncherLog(folder);
    const std::string marker = "Private match: hosting under the code ";
    const size_t at = log.find(marker);
    return at == std::string::npos ? "" : log.substr(at + marker.size(), 6);
}

// What a private match's lobby started: "MAP at difficulty N on side S, private game type T, last
// setup FILE"; empty when it started nothing.
std::string PrivateStartedGame(const TempFolder& folder)
{
    const std::string log = LauncherLog(folder);
    const std::string marker = "Co-op lobby: starting ";
    const size_t at = log.find(marker);
    return at == std::string::npos ? "" : log.substr(at + marker.size(), log.find('\n', at) - at - marker.size());
}
} // namespace

// A private match by invite code through the relay: the host's popup makes the code and prints it,
// the joiner types it into the code entry, and both open the host's game, the host on side 0.
TEST(CoopQuickGame, TwoGamesMeetByInviteCode)
{
    CTestCoopRelay relay;
    ASSERT_NE(relay.GetPort(), 0) << relay.GetError();
    TempFolder host, joiner;
    const std::string common = "--headless --seed 3 --fixed-dt 0.05 --matchmaking " + relay.GetAddress();
    SCommandRun hostRun;
    std::thread hosting(
        [&]
        {
            hostRun = RunLauncher(host, common + " --coop host:z_factor:Easy --script " +
                                            ScriptPath("coop_host_code.json"));
        });
    std::string code;
    for (int wait = 0; wait < 1200 && code.empty(); ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        code = HostedCode(host);
    }
    SCommandRun joinRun;
    if (!code.empty())
    {
        std::ifstream source(ScriptPath("coop_join_code.json"));
        std::string script((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
        script.replace(script.find("CODE\\n"), 4, code);
        const std::string joinScript = joiner / "coop_join.json";
        std::ofstream(joinScript) << script;
        joinRun = RunLauncher(joiner, common + " --coop join --script " + joinScript);
    }
    hosting.join();
    ASSERT_EQ(code.size(), 6u) << LauncherLog(host);
    EXPECT_NE(std::find(hostRun.lines.begin(), hostRun.lines.end(), "CODE " + code), hostRun.lines.end());
    EXPECT_EQ(hostRun.status, 0) << ResultLine(hostRun);
    EXPECT_EQ(joinRun.status, 0) << ResultLine(joinRun);
    EXPECT_EQ(PrivateStartedGame(host),
              "z_factor at difficulty 0 on side 0, private game type 5, last setup Maps/z_factor.mode");
    EXPECT_EQ(PrivateStartedGame(joiner),
              "z_factor at difficulty 0 on side 1, private game type 5, last setup Maps/z_factor.mode");
}

// The menu road of a co-op game: from launch, the play building, "COOP", "QuickMatch" and "Play"
// on both games bring them into the same game.
TEST(CoopQuickGame, TheMenuRoadLeadsBothGamesIntoTheGame)
{
    CTestCoopRelay relay;
    ASSERT_NE(relay.GetPort(), 0) << relay.GetError();
    TempFolder first, second;
    const std::array<SCommandRun, 2> runs =
        RunLauncherPair({&first, &second},
                        [&relay](int)
                        {
                            return "--headless --seed 7 --fixed-dt 0.05 --matchmaking " + relay.GetAddress() +
                                   " --script " + ScriptPath("coop_menu_quick.json");
                        });
    for (size_t run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        EXPECT_EQ(runs[run].status, 0) << ResultLine(runs[run]);
        EXPECT_NE(std::find(runs[run].lines.begin(), runs[run].lines.end(), "SCREEN GameScreen"), runs[run].lines.end());
    }
    EXPECT_NE(QuickSide(first), QuickSide(second)) << "one hosts, one joins";
    EXPECT_FALSE(QuickStartedGame(first).empty());
    EXPECT_EQ(QuickStartedGame(second), QuickStartedGame(first));
}
