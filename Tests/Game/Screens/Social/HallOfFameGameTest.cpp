#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// The game service's file as the game left it.
json_spirit::mObject HallOfFameSocialFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json_spirit::mValue value;
    CJSONWrapper(nullptr).ParseJSONData(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), value, true);
    return value.type() == json_spirit::obj_type ? value.get_obj() : json_spirit::mObject();
}
} // namespace

// Player A on the local game service: the village's hall of fame building shows the trophy help
// by itself, then the cards behind their curtains; the leaderboards cycle through their three
// boards, page past their first hundred rows to rank 120 and send Berit a score challenge from
// the friend list; the received achievement challenge, answered from the challenge list, leaves
// the hall of fame at its card.
TEST(HallOfFameGameTest, TheBoardsPageChallengeAFriendAndAnswerAReceivedChallenge)
{
    TempFolder folder;
    const std::filesystem::path social = folder / "player_a.json";
    std::filesystem::copy_file(std::filesystem::path(SKYRALLY_TEST_DATA_DIR) / "Social" / "player_a.json", social);
    const SCommandRun run = RunLauncher(folder, "--headless --seed 1 --fixed-dt 0.05 --social-file " +
                                                    social.string() + " --script " + ScriptPath("hall_of_fame.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED").size(), 0u);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT").size(), 2u);
    for (const char* picture :
         {"hall_of_fame.png", "leaderboard.png", "leaderboard_120.png", "hall_of_fame_moneybags.png"})
        EXPECT_TRUE(std::filesystem::exists(folder / picture)) << picture;

    json_spirit::mObject file = HallOfFameSocialFile(social);
    ASSERT_TRUE(file.count("sent"));
    const json_spirit::mArray& sent = file["sent"].get_array();
    ASSERT_EQ(sent.size(), 1u);
    json_spirit::mObject challenge = sent.front().get_obj();
    EXPECT_EQ(challenge["kind"].get_str(), "score");
    EXPECT_EQ(challenge["target"].get_str(), "ZLT5_Popped");
    EXPECT_EQ(challenge["players"].get_array(), json_spirit::mArray{"berit-0b22"});
}
