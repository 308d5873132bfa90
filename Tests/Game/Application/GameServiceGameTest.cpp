/*
 * Starts whole launcher processes and judges them by what they leave in their temporary folders:
 * the saved profile, the social file and the log. The first test reads a won game's profile and
 * score list back through the game's own loaders and compares the two. The second runs a host and
 * a joiner on their own threads while the main thread polls both logs to time the invitation. Its
 * log checks rest on the exact wording of the lines the launcher prints.
 */
#include "Game/Profile/PlayerProfileV1.h"
#include "Support/CoopRelayRun.h"
#include "Support/ProfileRegistry.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "Support/TestFileIO.h"
#include "TestPaths.h"
#include "Utilities/JSON/SaveFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace
{
// The game service's file as the game wrote it (in the save format) into the folder's documents.
json_spirit::mObject ReadServiceFile(const TempFolder& run, const std::string& relative)
{
    // CSaveFile reads through an io object and a name relative to the documents, so the run's file
    // is first copied to that place in a test folder.
    TestFileIO files;
    files.folder.Write(TestFileIO::DocumentFolder() + "social.json", run.Read(relative));
    return CSaveFile(files.io.get(), "social.json").Read().object;
}

// When the line first stood in the run's log, polled from the start of the wait.
std::optional<std::chrono::steady_clock::time_point> SeenInLog(const TempFolder& folder, const std::string& line)
{
    // The log is read anew on each call. The time returned is that of the poll that found the
    // line, so it lags the writing by up to one polling interval.
    if (LauncherLog(folder).find(line) == std::string::npos)
        return std::nullopt;
    return std::chrono::steady_clock::now();
}

// Cuts out the text between the marker and the end of its line. With the 22-character marker at
// 100 and the newline at 180, it takes 180 - 100 - 22 = 58 characters from 122. Without a newline
// the count is huge and substr stops at the end of the log.
std::string LobbyStart(const TempFolder& folder)
{
    const std::string log = LauncherLog(folder);
    const std::string marker = "Co-op lobby: starting ";
    const size_t at = log.find(marker);
    return at == std::string::npos ? "" : log.substr(at + marker.size(), log.find('\n', at) - at - marker.size());
}
} // namespace

// A won game submits the player's total pops to "ZLT5_Popped" of the new player's social file.
TEST(GameServiceGameTest, AWonGameLeavesTheTotalPopsOnTheLeaderboard)
{
    TempFolder folder;
    const SCommandRun run =
        RunScriptedGame(folder, SKYRALLY_TEST_PACK_DIR, "TestMap:Easy", ScriptPath("place_and_win.json"));
    ASSERT_EQ(run.status, 0) << ResultLine(run);
    ProfileRegistry player;
    player.t.folder.Write(TestFileIO::DocumentFolder() + "Profile.save",
                          folder.Read("data/skyrally/Documents/Profile.save"));
    ASSERT_TRUE(player.Profile().Load(player.t.io.get(), false));
    // Rules out a comparison of zero with zero further down, which would pass without any pops
    // submitted.
    ASSERT_GT(player.Profile().TotalPuffetsPopped, 0u);

    json_spirit::mObject social = ReadServiceFile(folder, "data/skyrally/Documents/social.json");
    const std::string self = social["player"].get_obj()["id"].get_str();
    EXPECT_EQ(self.rfind("local-", 0), 0u);
    // Stays empty when the board or the player's score is absent, which keeps a missing entry
    // apart from a score of 0.
    std::optional<int64_t> pops;
    for (const auto& board : social["leaderboards"].get_array())
        if (board.get_obj().at("id").get_str() == "ZLT5_Popped")
            for (const auto& score : board.get_obj().at("scores").get_array())
                if (score.get_obj().at("player").get_str() == self)
                    pops = score.get_obj().at("value").get_int64();
    ASSERT_TRUE(pops.has_value());
    EXPECT_EQ(*pops, static_cast<int64_t>(player.Profile().TotalPuffetsPopped));
}

// Two friends meet through the relay: A's host popup invites B through the game service; B's
// service finds the invitation, accepts it, and its main menu opens the join popup within 6 s of
// the invitation; B logs in, takes A's card, and both open the game of private-game type 1.
TEST(GameServiceGameTest, AFriendsInvitationThroughTheRelayLeadsBothIntoTheGame)
{
    CTestCoopRelay relay;
    ASSERT_NE(relay.GetPort(), 0) << relay.GetError();
    TempFolder host, joiner;
    const std::filesystem::path fixtures = std::filesystem::path(SKYRALLY_TEST_DATA_DIR) / "Social";
    std::filesystem::copy_file(fixtures / "player_a.json", host / "player_a.json");
    std::filesystem::copy_file(fixtures / "player_b.json", joiner / "player_b.json");
    const std::string common = "--headless --seed 3 --fixed-dt 0.05 --matchmaking " + relay.GetAddress();
    SCommandRun hostRun;
    SCommandRun joinRun;
    // Both launcher threads raise this while the main thread reads it, hence the atomic. The two
    // SCommandRun results have no such guard and may be read only after the joins.
    std::atomic<int> ended{0};
    std::thread hosting(
        [&]
        {
            hostRun = RunLauncher(host, common + " --social-file " + (host / "player_a.json") +
                                            " --coop host:z_factor:Easy --invite-friend berit-0b22 --script " +
                                            ScriptPath("coop_host_friend.json"));
            ++ended;
        });
    std::thread joining(
        [&]
        {
            joinRun = RunLauncher(joiner, common + " --social-file " + (joiner / "player_b.json") +
                                              " --accept-invites --script " + ScriptPath("coop_join_friend.json"));
            ++ended;
        });
    std::optional<std::chrono::steady_clock::time_point> invited;
    std::optional<std::chrono::steady_clock::time_point> opened;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    // Ends when the popup is seen, when both launchers have ended, or after 240 s. The joiner's
    // log is searched only once the invitation has been seen, so the measured span can't be
    // negative.
    while (!opened && ended < 2 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!invited)
            invited = SeenInLog(host, "Private match: inviting 1 players to gc_alvar-0a11");
        if (invited)
            opened = SeenInLog(joiner, "A co-op invitation through the private-game service 1 opens the join popup");
    }
    // Both joins come before the first assertion that can leave the test: destroying a thread that
    // is still joinable would terminate the whole test program.
    hosting.join();
    joining.join();
    ASSERT_TRUE(invited) << LauncherLog(host);
    ASSERT_TRUE(opened) << LauncherLog(joiner);
    EXPECT_LT(*opened - *invited, std::chrono::seconds(6));
    EXPECT_EQ(hostRun.status, 0) << ResultLine(hostRun);
    EXPECT_EQ(joinRun.status, 0) << ResultLine(joinRun);
    EXPECT_EQ(LobbyStart(host), "z_factor at difficulty 0 on side 0, private game type 1, last setup Maps/z_factor.mode");
    EXPECT_EQ(LobbyStart(joiner),
              "z_factor at difficulty 0 on side 1, private game type 1, last setup Maps/z_factor.mode");
}
