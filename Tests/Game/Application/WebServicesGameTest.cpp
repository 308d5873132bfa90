/*
 * Runs the built launcher and the skyweb tool as separate processes and judges them by exit
 * status, log text and printed lines. HeadlessWebRun prepares the environment those processes
 * inherit, Run starts the launcher, and Log then reads what that run wrote, so Log has a meaning
 * only after Run. The environment belongs to the whole test process and outlives the struct, which
 * is why each test makes its own HeadlessWebRun first.
 */
#include "Support/SkySimRun.h"
#include "Support/TempFolder.h"
#include "Support/WebApiFixture.h"
#include "Support/WebServicesServer.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The game headless on the shipped content, its documents and cache in a temporary folder and no
// client key of the machine's.
struct HeadlessWebRun
{
    // The folder is declared last but is still built before this body runs, so its paths can be
    // used here.
    HeadlessWebRun()
    {
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        unsetenv("SKYRALLY_WM_CLIENT_KEY");
    }
    int Run(const std::vector<std::string>& extra, const char* frames = "300")
    {
        // The default 300 frames of 0.05 s make 15 s of game time.
        std::vector<std::string> arguments = {SKYRALLY_LAUNCHER, "--headless", "--size",   "568x320",
                                              "--fixed-dt",      "0.05",       "--frames", frames};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return RunProgram(arguments, root.Path());
    }
    std::string Log() const { return root.Read("cache/skyrally/skyrally.log"); }

    TempFolder root;
};

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(WebServicesGameTest, WithTheLocalServerTheGameSyncsItsServerTime)
{
    HeadlessWebRun run;
    ASSERT_EQ(run.Run({"--local-server"}), 0);
    const std::string log = run.Log();
    EXPECT_NE(log.find("Web services: hosts from"), std::string::npos) << log;
    EXPECT_NE(log.find("Server time synced: offset"), std::string::npos) << log;
    EXPECT_EQ(log.find("Server time: attempt"), std::string::npos) << log;
    EXPECT_TRUE(run.root.Exists("cache/skyrally/web_services.log"));
}

TEST(WebServicesGameTest, WithoutServicesTheGameSaysOnceThatItIsOffline)
{
    HeadlessWebRun run;
    ASSERT_EQ(run.Run({}), 0);
    const std::string log = run.Log();
    EXPECT_EQ(Count(log, "Web services: none configured; the game works offline"), 1u) << log;
    EXPECT_EQ(log.find("Server time synced"), std::string::npos) << log;
}

// On the synthetic clock the frames wait for a slow reply, so even a run of three frames sees it.
TEST(WebServicesGameTest, OnTheSyntheticClockFramesWaitForAWebReply)
{
    HeadlessWebRun run;
    WebServicesServer server;
    // Three frames cover only 0.15 s of game time against a reply held back for 3 s, so the sync
    // can be logged only if the frames wait.
    ASSERT_TRUE(server.Start({"--delay-ms", "3000"}, WebApiFixture::ClientKey)) << server.Error();
    // Must come after the HeadlessWebRun is made, as its constructor removes this variable.
    setenv("SKYRALLY_WM_CLIENT_KEY", WebApiFixture::ClientKey, 1);
    const int status = run.Run({"--services", server.GetServicesFile()}, "3");
    // Removed before the status is asserted, because a failing ASSERT leaves the test at once and
    // the key would stay set for later tests.
    unsetenv("SKYRALLY_WM_CLIENT_KEY");
    ASSERT_EQ(status, 0);
    const std::string log = run.Log();
    EXPECT_NE(log.find("Server time synced: offset"), std::string::npos) << log;
    EXPECT_EQ(server.LoggedRequests().size(), 1u);
}

TEST(SkyWebGameTest, TimeAgainstTheLocalServerIsSynced)
{
    HeadlessWebRun run;
    const SCommandRun result = RunCommand(std::string(SKYRALLY_SKYWEB) + " --local-server time");
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.lines.size(), 1u);
    // A search from the end limited to position 0 matches only a line that begins with this text.
    EXPECT_EQ(result.lines[0].rfind("synced offset_ms=", 0), 0u) << result.lines[0];
    EXPECT_NE(result.lines[0].find(" sends=1"), std::string::npos) << result.lines[0];
}
